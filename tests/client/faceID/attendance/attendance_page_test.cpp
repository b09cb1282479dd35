// The face attendance page against a face recorder of the simulator on
// loopback (its HTTP API): channels checked in the page's tree, a face group
// chosen in its picker, the strip's pictures checked, Search; the requests
// the device received, the table's codes per day, the paging of the chain
// and of the strip, deletes, the options panel and the export read back by
// openpyxl.
#include "face_test_support.h"

#include "alarmgrpwidget.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "face_sim_device.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "facerequests.h"
#include "faceoption.h"
#include "model_servicelocator.h"
#include "ztattendanceconfigtable.h"
#include "popup_spy.h"
#include "selattendancepicdialog.h"
#include "sstoolbutton.h"
#include "waitingdialog.h"
#include "ztattendance.h"
#include "ztattendanceboardtypes.h"
#include "ztattendancetabledelegate.h"
#include "ztattendancetablemodel.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztattendancecomparewidget.h"
#include "ztattendancedetail.h"
#include "ztattendancescroll.h"
#include "ztattendancetimeline.h"
#include "ztattendancefaceimagewidget.h"
#include "ztdatetimeedit.h"
#include "ztfacedevbtn.h"
#include "ztfaceplaybackwidget.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztwaitbox.h"
#include "ztxpcombobox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_attendance.h"
#include "zt_devsim/face_library.h"
#include "zt_devsim/face_snapped.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimeEdit>
#include <QToolTip>

#include <gtest/gtest.h>
#include <algorithm>

#include <QRegularExpression>

namespace {

// A past week, Monday 14 to Sunday 20 December 2026.
const QDate kMonday(2026, 12, 14);

int64_t wallAt(const QDate& day, int h, int m)
{
    return QDateTime(day, QTime(h, m), Qt::UTC).toSecsSinceEpoch();
}

zt_devsim::SnappedFace sighting(const std::string& uuid, int64_t person, int64_t group, int channel, int64_t start)
{
    zt_devsim::SnappedFace f;
    f.uuid = uuid;
    f.channel = channel;
    f.start = start;
    f.duration = 60;
    f.person = person;
    f.person_group = group;
    f.similarity = 90;
    return f;
}

QString sheetText(const QString& file)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import openpyxl,sys\n"
                             "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                             "for r in ws.iter_rows(min_row=1,max_row=ws.max_row):\n"
                             "  print('|'.join('' if c.value is None else str(c.value) for c in r))\n"),
              file});
    if (!py.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
}

struct AttendancePage : ::testing::Test {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice rec{devices, 91, QStringLiteral("Duty NVR")};
    zt_fake::PopupSpy popups;
    ztTreeModel* tree = nullptr;
    ztGroupData* group = nullptr;
    QList<ztChannelData*> channels;
    std::unique_ptr<ZTAttendance> page;

    void SetUp() override
    {
        ASSERT_TRUE(rec.ok);
        tree = Model_ServiceLocator::getGroupModel();
        group = devices.addGroup(9100, QStringLiteral("Duty NVR"));
        group->m_nOffline = 0;
        group->m_bFaceSupport = true;
        devices.attach(tree->getRoot()->childAt(0) ? tree->getRoot()->childAt(0) : tree->getRoot(), group);
        for (int ch = 0; ch < 2; ++ch) {
            channels << devices.addChannel(9101 + ch, rec.device, ch, 9100);
            devices.attach(group, channels.last());
        }
        // Ann and Bob in the allow list, Cid a visitor, Dan on the block list.
        const struct { int64_t id; int64_t group; const char* name; } people[] = {
            {3001, 2, "Ann"}, {3002, 2, "Bob"}, {3003, 5, "Cid"}, {3004, 3, "Dan"}};
        for (const auto& p : people) {
            zt_devsim::LibraryFace f;
            f.id = p.id;
            f.group = p.group;
            f.name = p.name;
            f.image = facetest::picture(QColor(40 + 30 * int(p.id % 7), 90, 200)).toStdString();
            zt_devsim::add_library_face(rec.sim->face_api(), f);
        }
        page = std::make_unique<ZTAttendance>(nullptr);
        page->resize(1280, 800);
        page->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        page.reset();
        tree->clearChkForAttendance();
    }
    Ui::ZTAttendance* ui() const { return page->form(); }

    // Ann: on time Monday, late Tuesday, absent Wednesday, early Thursday,
    // late and early Friday; Cid (not in the allow list) every day.
    void week(bool newestFirst = false)
    {
        std::vector<zt_devsim::SnappedFace> faces;
        const int on[] = {8 * 60 + 20, 8 * 60 + 45, -1, 8 * 60, 8 * 60 + 50};
        const int off[] = {17 * 60 + 40, 17 * 60 + 35, -1, 16 * 60, 16 * 60 + 30};
        for (int d = 0; d < 5; ++d) {
            const QDate day = kMonday.addDays(d);
            if (on[d] >= 0) {
                faces.push_back(sighting("ann-in-" + std::to_string(d), 3001, 2, 0, wallAt(day, on[d] / 60, on[d] % 60)));
                faces.push_back(sighting("ann-out-" + std::to_string(d), 3001, 2, 1, wallAt(day, off[d] / 60, off[d] % 60)));
            }
            faces.push_back(sighting("cid-" + std::to_string(d), 3003, 5, 0, wallAt(day, 9, 0)));
        }
        zt_devsim::set_snapped_faces(*rec.sim, faces);
        zt_devsim::set_snapped_newest_first(*rec.sim, newestFirst);
    }
    void range(const QDate& from, const QDate& to)
    {
        page->options()->startEdit()->setDate(from);
        page->options()->endEdit()->setDate(to);
    }
    // A real press and release on the check box of a tree row.
    void clickCheck(ztItemData* node)
    {
        ZtTreeView* view = ui()->treeView;
        view->expandAll();
        QApplication::processEvents();
        auto* proxy = static_cast<ztTreeModelProxy*>(view->model());
        const QModelIndex idx = proxy->mapFromSource(tree->getModelIndex(node));
        ASSERT_TRUE(idx.isValid());
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.rect = view->visualRect(idx);
        opt.widget = view;
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }
    // Opens the group picker, checks the groups of these names and closes
    // it: the strip then shows the first page of their persons.
    void chooseGroups(const QStringList& names)
    {
        QTest::mouseClick(ui()->m_pBtnSelGroup, Qt::LeftButton);
        AlarmGrpWidget* picker = page->groupPicker();
        ASSERT_TRUE(picker->isVisible());
        for (int i = 0; i < picker->m_pListAlarmGrp->count(); ++i) {
            QListWidgetItem* item = picker->m_pListAlarmGrp->item(i);
            if (!names.contains(item->text()) || item->checkState() == Qt::Checked)
                continue;
            QListWidget* list = picker->m_pListAlarmGrp;
            QStyleOptionViewItem opt;
            opt.initFrom(list);
            opt.rect = list->visualItemRect(item);
            opt.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
            EXPECT_EQ(item->checkState(), Qt::Checked) << item->text().toStdString();
        }
        // Closing the pop-up runs the request and its busy indicator.
        picker->close();
        EXPECT_TRUE(clienttest::waitFor([&] { return !page->waitDialog(); }, 20000));
    }
    // The allow list's persons over the week, on both channels.
    void searchTheWeek()
    {
        week();
        range(kMonday, kMonday.addDays(6));
        clickCheck(group);
        chooseGroups({QStringLiteral("Allow list")});
        checkAllPictures();
        search();
    }
    void checkAllPictures()
    {
        ui()->m_pCheckAll->click();
    }
    void search()
    {
        QTest::mouseClick(ui()->m_pBtnSearch, Qt::LeftButton);
        EXPECT_TRUE(clienttest::waitFor([&] { return !page->waitDialog(); }, 20000));
    }
    QList<QJsonObject> bodies(const char* msgType) const
    {
        QList<QJsonObject> out;
        for (const zt_devsim::FaceRequest& q : rec.sim->face_api().requests()) {
            const QJsonObject b = QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object();
            if (b.value(QStringLiteral("msgType")).toString() == QLatin1String(msgType))
                out << b;
        }
        return out;
    }
    ZTAttendanceTableModel* table() const { return Model_ServiceLocator::getAttendModel(); }
    // The row's codes per date column and its three totals.
    QString rowText(int row) const
    {
        ZTAttendanceTableModel* m = table();
        QStringList cells;
        for (int c = 1; c < m->columnCount(); ++c) {
            if (c == 3)
                continue;
            const QModelIndex i = m->index(row, c);
            const QVariant code = i.data(ZTAttendanceTableModel::CodeRole);
            cells << (code.isValid() ? code.toString() : i.data().toString());
        }
        return cells.join(QLatin1Char('|'));
    }
    QStringList stripNames() const
    {
        QList<QJsonObject> all;
        ui()->m_pComparePic->getSelPic(all, false);
        QStringList names;
        for (const QJsonObject& f : all)
            names << f.value(QStringLiteral("Name")).toString();
        names.sort();
        return names;
    }
};

} // namespace

TEST_F(AttendancePage, AGroupsPersonsSearchedOverAWeekShowTheirCodesPerDay)
{
    week();
    range(kMonday, kMonday.addDays(6));
    clickCheck(group);
    EXPECT_EQ(page->currentDevice(), rec.device);
    EXPECT_FALSE(ui()->m_pWidDevName->isHidden());
    EXPECT_EQ(ui()->m_pWidDevName->name(), QStringLiteral("Duty NVR"));
    chooseGroups({QStringLiteral("Allow list")});
    EXPECT_EQ(stripNames(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
    EXPECT_EQ(bodies("AI_getAddedFacesId").value(0).value("data").toObject().value("GrpId").toArray(), QJsonArray{2});
    checkAllPictures();
    search();

    // The search body as the device received it.
    const QList<QJsonObject> searches = bodies("AI_searchSnapedFaces");
    ASSERT_EQ(searches.size(), 1);
    QJsonObject data = searches[0].value("data").toObject();
    const QJsonArray faces = data.take("FaceInfo").toArray();
    // Numbered as the board's steps are.
    const QString searchId = data.take("MsgId").toString();
    EXPECT_TRUE(QRegularExpression("^Attendance_SearchSnapedFaces_[0-9]+_VMS$").match(searchId).hasMatch()) << searchId.toStdString();
    EXPECT_EQ(data, (QJsonObject{
                                 {"StartTime", "2026-12-14 00:00:00"},
                                 {"EndTime", "2026-12-20 23:59:59"},
                                 {"Chn", QJsonArray{0, 1}},
                                 {"Similarity", 70},
                                 {"Engine", 0},
                                 {"count", 2},
                                 {"AlarmGroup", QJsonArray()}}));
    ASSERT_EQ(faces.size(), 2);
    for (const QJsonValue& f : faces)
        EXPECT_FALSE(f.toObject().value("Image1").toString().isEmpty()) << "the library records go whole";
    const QList<QJsonObject> pages = bodies("AI_getSnapedFaces");
    ASSERT_EQ(pages.size(), 1);
    QJsonObject page0 = pages[0].value("data").toObject();
    const QString pageId = page0.take("MsgId").toString();
    EXPECT_TRUE(QRegularExpression("^Attendance_GetSnapedFaces_[0-9]+_VMS$").match(pageId).hasMatch()) << pageId.toStdString();
    EXPECT_NE(pageId.section('_', 2, 2), searchId.section('_', 2, 2));
    EXPECT_EQ(page0,
              (QJsonObject{{"Engine", 0}, {"MatchedFaces", 1},
                           {"StartIndex", 0}, {"Count", 8}, {"SimpleInfo", 0}, {"WithFaceImage", 0},
                           {"WithBodyImage", 0}, {"WithBackgroud", 1}, {"WithFeature", 0}}));

    // Ann by day (Monday to Sunday), then late, leave early, absence; Bob,
    // seen never, absent on every working day.
    ASSERT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(rowText(0), QStringLiteral("Ann|Allow list|1|2|8|4|6|16|16|2|2|1"));
    EXPECT_EQ(rowText(1), QStringLiteral("Bob|Allow list|8|8|8|8|8|16|16|0|0|5"));
    EXPECT_EQ(table()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("12.14"));
    // The heading text, capitalised (the lower-case word is for compounds).
    EXPECT_EQ(table()->headerData(2, Qt::Horizontal).toString(), LoadStringFromID(722));
    ASSERT_EQ(table()->columnCount(), 14) << "4 person columns, 7 days, 3 totals";
    for (int c = 0; c < 14; ++c)
        EXPECT_FALSE(ui()->tableView->isColumnHidden(c)) << c;
    EXPECT_EQ(popups.count(), 0) << popups.lastText().toStdString();
    // The rest days' grey word has its legend entry beside the marks.
    EXPECT_EQ(ui()->m_pLabRestSample->text(), LoadStringFromID(9519));
    EXPECT_EQ(ui()->m_pLabRest->text(), LoadStringFromID(10528));
    EXPECT_TRUE(ui()->m_pLabRest->isVisible() && ui()->m_pLabRestSample->isVisible());
    ui()->tableView->grab().save(QStringLiteral("%1/attendance-week.png").arg(clienttest::outputDir()));
    page->grab().save(QStringLiteral("%1/attendance-week-page.png").arg(clienttest::outputDir()));
}

TEST_F(AttendancePage, ARangeOverTheYearsEndShowsItsDaysAndARangeTooLongIsRefusedBesideItsFields)
{
    ZtClock::setClock([] { return QDateTime(QDate(2027, 1, 4), QTime(12, 0)); });
    // Ann late on the last day of the year, on time on the first of the next.
    zt_devsim::set_snapped_faces(*rec.sim, {sighting("in-1", 3001, 2, 0, wallAt({2026, 12, 31}, 9, 10)),
                                            sighting("out-1", 3001, 2, 1, wallAt({2026, 12, 31}, 17, 40)),
                                            sighting("in-2", 3001, 2, 0, wallAt({2027, 1, 1}, 8, 20)),
                                            sighting("out-2", 3001, 2, 1, wallAt({2027, 1, 1}, 17, 40))});
    range({2026, 12, 21}, {2027, 1, 1});
    clickCheck(group);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    search();
    ASSERT_EQ(table()->rowCount(), 2);
    ASSERT_EQ(table()->columnCount(), 4 + 12 + 3);
    EXPECT_EQ(table()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("12.21"));
    EXPECT_EQ(table()->headerData(15, Qt::Horizontal).toString(), QStringLiteral("1.1"));
    for (int c = 0; c < 19; ++c)
        EXPECT_FALSE(ui()->tableView->isColumnHidden(c)) << c;
    EXPECT_EQ(rowText(0), QStringLiteral("Ann|Allow list|8|8|8|8|8|16|16|8|8|8|2|1|1|0|8"));
    EXPECT_EQ(rowText(1), QStringLiteral("Bob|Allow list|8|8|8|8|8|16|16|8|8|8|8|8|0|0|10"));
    EXPECT_EQ(popups.count(), 0) << popups.lastText().toStdString();

    // A whole year: said beside the dates and on Search, nothing asked.
    const int asked = bodies("AI_searchSnapedFaces").size();
    range({2026, 1, 1}, {2026, 12, 31});
    EXPECT_EQ(page->options()->findChild<QLabel*>(QStringLiteral("m_pLabRangeError"))->text(),
              LoadStringFromID(10351).arg(31));
    popups.clear();
    QTest::mouseClick(ui()->m_pBtnSearch, Qt::LeftButton);
    EXPECT_EQ(popups.lastText(), LoadStringFromID(10351).arg(31));
    EXPECT_EQ(bodies("AI_searchSnapedFaces").size(), asked);
    ZtClock::setClock({});
}

TEST_F(AttendancePage, RecordsNewestFirstJudgeTheSame)
{
    week(true);
    range(kMonday, kMonday.addDays(6));
    clickCheck(group);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    search();
    ASSERT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(rowText(0), QStringLiteral("Ann|Allow list|1|2|8|4|6|16|16|2|2|1"));

    // Only the checked channel is searched: Ann's arrivals alone; one
    // before on-duty is no attendance. (A check in the tree empties the strip.)
    clickCheck(channels[1]);
    EXPECT_TRUE(stripNames().isEmpty());
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    search();
    EXPECT_EQ(bodies("AI_searchSnapedFaces").value(1).value("data").toObject().value("Chn").toArray(), QJsonArray{0});
    EXPECT_EQ(rowText(0), QStringLiteral("Ann|Allow list|8|6|8|8|6|16|16|2|2|3"));
}

TEST_F(AttendancePage, ShortPagesLoseNothingAndAnEmptyPageEndsTheChain)
{
    // 450 sightings of Ann: pages of 200, 200 and 50 asked; the device
    // answers at most 7 records a page.
    std::vector<zt_devsim::SnappedFace> faces;
    for (int i = 0; i < 450; ++i)
        faces.push_back(sighting("s" + std::to_string(i), 3001, 2, i % 2, wallAt(kMonday, 8, 0) + i * 60));
    zt_devsim::set_snapped_faces(*rec.sim, faces);
    range(kMonday, kMonday);
    clickCheck(group);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();

    search();
    QList<int> asked;
    for (const QJsonObject& b : bodies("AI_getSnapedFaces"))
        asked << b.value("data").toObject().value("Count").toInt();
    EXPECT_EQ(asked, (QList<int>{200, 200, 50}));
    EXPECT_EQ(page->m_snapList.size(), 450);

    zt_devsim::set_snapped_page_limit(*rec.sim, 7);
    const int before = bodies("AI_getSnapedFaces").size();
    search();
    QList<int> starts;
    const QList<QJsonObject> all = bodies("AI_getSnapedFaces");
    for (int i = before; i < all.size(); ++i)
        starts << all[i].value("data").toObject().value("StartIndex").toInt();
    EXPECT_EQ(starts.size(), 65) << "450 records, 7 a page";
    EXPECT_EQ(starts.value(1), 7);
    EXPECT_EQ(starts.last(), 448);
    EXPECT_EQ(page->m_snapList.size(), 450) << "nothing lost";
    EXPECT_EQ(table()->rowCount(), 2);
}

TEST_F(AttendancePage, SearchChecksAndTheirMessages)
{
    week();
    const struct {
        const char* what;
        int message;
    } cases[] = {{"no picture checked", 1456}, {"no channel checked", 626}};
    // No picture.
    clickCheck(group);
    QTest::mouseClick(ui()->m_pBtnSearch, Qt::LeftButton);
    EXPECT_TRUE(popups.showedText(cases[0].message)) << cases[0].what;
    // Pictures, then the channels unchecked.
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    clickCheck(group);
    ASSERT_TRUE(tree->attendanceCheckLs().isEmpty());
    popups.clear();
    QTest::mouseClick(ui()->m_pBtnSearch, Qt::LeftButton);
    EXPECT_TRUE(popups.showedText(cases[1].message)) << cases[1].what;
    EXPECT_TRUE(bodies("AI_searchSnapedFaces").isEmpty());
    // The device answers "Result" 1: its message, the indicator closes.
    clickCheck(group);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    rec.sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::ResultError);
    popups.clear();
    search();
    EXPECT_TRUE(popups.showedText(1312));
    EXPECT_EQ(page->waitDialog(), nullptr);
}

// The attendance table's search, by its own button, against every form of
// answer its device speaks: what the operator is told (once), that the wait
// ends, and what the table then holds (the week's persons once answered).
// One row (the search), one column per form.
TEST_F(AttendancePage, TheSearchAgainstEveryAnswerForm)
{
    using zt_devsim::AnswerForm;
    searchTheWeek();
    const int found = table()->rowCount();
    ASSERT_GT(found, 0);
    for (AnswerForm form : zt_devsim::all_answer_forms()) {
        const std::string name = zt_devsim::answer_form_name(form);
        const bool failed = zt_devsim::answer_form_refuses(form) || form == AnswerForm::Cut ||
                            form == AnswerForm::Held || form == AnswerForm::Sized;
        zt_devsim::AnswerFormSpec spec;
        spec.form = form;
        spec.hold_ms = 9000;           // past the page's shortened watchdog
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        spec.times = 1;
        rec.sim->face_api().set_answer_form("/API/AI/SnapedFaces/Search", spec);
        popups.clear();
        search();
        QTest::qWait(300); // a second copy would come meanwhile
        const std::string said = popups.lastText().toStdString() + " | " + name;
        EXPECT_EQ(page->waitDialog(), nullptr) << said;
        if (failed) {
            EXPECT_EQ(popups.count(), 1) << said;
            EXPECT_FALSE(popups.lastText().isEmpty()) << said;
        } else {
            EXPECT_EQ(popups.count(), 0) << said;
            EXPECT_EQ(table()->rowCount(), found) << said;
        }
        rec.sim->face_api().clear_answer_forms();
    }
}

TEST_F(AttendancePage, NoAnswerIsEndedByTheWatchdog)
{
    week();
    clickCheck(group);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    rec.sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::NoAnswer);
    rec.sim->face_api().set_no_answer_ms(9000);
    QElapsedTimer t;
    t.start();
    search();
    EXPECT_EQ(page->waitDialog(), nullptr);
    // 60 s scaled by ZT_TIME_SCALE, before the device's connection ends.
    EXPECT_LT(t.elapsed(), 8500);
    // Said, by the request's own time-out or the page's: the table alone,
    // left empty, would read as nobody seen.
    EXPECT_TRUE(popups.showedText(1312) || popups.showedText(1515));
}

// A search no answer ever ends (the recorder reached over its face session,
// which carries nothing now: no request time-out of its own) ends by the
// page's time-out, and says so: the table alone, left empty, would read as
// nobody seen.
TEST_F(AttendancePage, ASearchNobodyAnswersEndsAtThePagesTimeOutAndSaysSo)
{
    week();
    range(kMonday, kMonday.addDays(6));
    clickCheck(group);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    const int transport = rec.device->m_IsHttps;
    rec.device->m_IsHttps = 2;
    popups.clear();
    QElapsedTimer t;
    t.start();
    search();
    rec.device->m_IsHttps = transport;
    EXPECT_EQ(page->waitDialog(), nullptr);
    // 60 s shortened tenfold.
    EXPECT_GE(t.elapsed(), 5000);
    EXPECT_TRUE(popups.showedText(1515));
    EXPECT_EQ(popups.count(), 1);
    EXPECT_EQ(table()->rowCount(), 0);
}

// The recorder's hub also carries other pages' requests: one of them
// failing while the search waits ends nothing of the search's (its wait
// goes on and the table fills); the page's own failure still ends it.
TEST_F(AttendancePage, AnotherPagesFailedRequestLeavesTheSearchRunning)
{
    week();
    range(kMonday, kMonday.addDays(6));
    clickCheck(group);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    auto* hub = qobject_cast<FaceOperateObj*>(rec.device->m_pFaceObj);
    ASSERT_TRUE(hub);
    // The search's answer comes late; meanwhile the device refuses the
    // repeat-visitors page's read of some snapshots.
    rec.sim->face_api().set_no_answer_ms(1500);
    rec.sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::Late);
    rec.sim->face_api().set_fault("/API/AI/SnapedFaces/GetById", zt_devsim::FaceFault::ResultError);
    int othersFailed = 0;
    bool waitingAfterIt = false;
    QObject watch;
    QObject::connect(hub, &FaceOperateObj::Req_Failed, &watch, [&](const QString& id) {
        if (id != QLatin1String("Repeat_GetSnapedFacesById_VMS"))
            return;
        ++othersFailed;
        waitingAfterIt = page->waitDialog() != nullptr;
    });
    QTimer::singleShot(200, hub, [&] {
        const ZtFaceRequest& read = ZtFaceRequests::VisitorFaces;
        hub->sendFaceRequest(rec.device, QLatin1String(read.path),
                             FaceApiMessage::make(QStringLiteral("AI_getSnapedFacesById"),
                                                  QStringLiteral("Repeat_GetSnapedFacesById_VMS"),
                                                  {{QStringLiteral("Engine"), 0}, {QStringLiteral("UUIds"), QJsonArray{QStringLiteral("x")}}}),
                             read.index);
    });
    search();
    EXPECT_EQ(othersFailed, 1);
    EXPECT_TRUE(waitingAfterIt) << "the search still waited after the other request failed";
    ASSERT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(rowText(0), QStringLiteral("Ann|Allow list|1|2|8|4|6|16|16|2|2|1"));

    // Its own request failing ends its wait at once, well before the watchdog.
    rec.sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::NotJson);
    QElapsedTimer t;
    t.start();
    search();
    EXPECT_EQ(page->waitDialog(), nullptr);
    EXPECT_LT(t.elapsed(), 4000);
}

TEST_F(AttendancePage, RefreshWithOffDutyBeforeOnDutyIsRefusedWhileTheTimeLineShowsAPerson)
{
    ui()->OnTime->setTime(QTime(9, 0));
    ui()->OffTime->setTime(QTime(8, 0));
    QTest::mouseClick(ui()->m_pBtnRefresh, Qt::LeftButton);
    EXPECT_FALSE(popups.showedText(1349)) << "no person on the time line";
    EXPECT_EQ(table()->onDutyTime, QTime(9, 0)) << "the model has the new times";
    EXPECT_EQ(page->m_offDutyTime, QTime(8, 0));

    searchTheWeek();
    QTableView* view = ui()->tableView;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(table()->index(0, 1)).center());
    ZTAttendanceTimeLine* line = ui()->m_pChart->m_pTimeLine;
    ASSERT_FALSE(line->m_RecordMap.isEmpty());
    QTest::mouseClick(ui()->m_pBtnRefresh, Qt::LeftButton);
    EXPECT_TRUE(popups.showedText(1349));
    ui()->OnTime->setTime(QTime(8, 0));
    ui()->OffTime->setTime(QTime(17, 0));
    QTest::mouseClick(ui()->m_pBtnRefresh, Qt::LeftButton);
    EXPECT_EQ(line->m_OnDutyTime, QTime(8, 0));
    EXPECT_EQ(line->m_OffDutyTime, QTime(17, 0));
}

TEST_F(AttendancePage, StripPagesDeletesAndTheGroupPickerKeepsItsChecks)
{
    // 14 persons on the block list: two pages of 12 and 2 (Dan first).
    for (int i = 0; i < 13; ++i) {
        zt_devsim::LibraryFace f;
        f.id = 4001 + i;
        f.group = 3;
        f.name = "Guard " + std::to_string(i + 1);
        f.image = facetest::picture(QColor(200, 40 + 10 * i, 90)).toStdString();
        zt_devsim::add_library_face(rec.sim->face_api(), f);
    }
    week();
    range(kMonday, kMonday.addDays(1));
    clickCheck(group);
    chooseGroups({QStringLiteral("Block list"), QStringLiteral("Allow list")});
    EXPECT_EQ(ui()->m_pLabPage->text(), QStringLiteral("/2"));
    EXPECT_FALSE(ui()->m_pBtnNext->isHidden());
    EXPECT_EQ(stripNames().size(), 12);
    QTest::mouseClick(ui()->m_pBtnNext, Qt::LeftButton);
    EXPECT_TRUE(clienttest::waitFor([&] { return stripNames().size() == 4; }, 10000));
    QTest::mouseClick(ui()->m_pBtnNext, Qt::LeftButton);
    QTest::qWait(200);
    EXPECT_EQ(ui()->m_pLinePage->text(), QStringLiteral("2")) << "next on the last page does nothing";
    // Return with a page out of range: message 195; in range: that page.
    ui()->m_pLinePage->setText(QStringLiteral("3"));
    QTest::keyClick(page.get(), Qt::Key_Return);
    EXPECT_TRUE(popups.showedText(195));
    ui()->m_pLinePage->setText(QStringLiteral("1"));
    QTest::keyClick(page.get(), Qt::Key_Return);
    EXPECT_TRUE(clienttest::waitFor([&] { return stripNames().size() == 12; }, 10000));
    // An empty page field comes into range first.
    ui()->m_pLinePage->clear();
    QTest::mouseClick(ui()->m_pBtnNext, Qt::LeftButton);
    EXPECT_EQ(ui()->m_pLinePage->text(), QStringLiteral("2"));
    EXPECT_TRUE(clienttest::waitFor([&] { return stripNames().size() == 4; }, 10000));

    // Page 1, search, then delete Ann: her row goes, the rest stay.
    QTest::mouseClick(ui()->m_pBtnFirst, Qt::LeftButton);
    EXPECT_TRUE(clienttest::waitFor([&] { return stripNames().size() == 12; }, 10000));
    checkAllPictures();
    search();
    EXPECT_EQ(table()->rowCount(), 16) << "both pages' persons";
    const QList<ztAttendanceFaceImageWidget*> tiles = ui()->m_pComparePic->tiles();
    ui()->m_pCheckAll->click(); // all off
    int ann = -1;
    for (int i = 0; i < tiles.size(); ++i)
        if (ui()->m_pComparePic->recordOf(tiles[i]).value("Name").toString() == QLatin1String("Ann"))
            ann = i;
    ASSERT_GE(ann, 0);
    tiles[ann]->checkBox()->click();
    EXPECT_TRUE(ui()->m_pBtnDeleteSel->isEnabled());
    QTest::mouseClick(ui()->m_pBtnDeleteSel, Qt::LeftButton);
    EXPECT_EQ(table()->rowCount(), 15);
    for (int row = 0; row < table()->rowCount(); ++row)
        EXPECT_NE(table()->index(row, 1).data().toString(), QStringLiteral("Ann"));
    auto* hub = qobject_cast<FaceOperateObj*>(rec.device->m_pFaceObj);
    EXPECT_EQ(hub->m_attendFaceArray.size(), 15) << "the hub's list follows the delete";
    EXPECT_EQ(page->m_groupFaceIds, hub->m_attendFaceArray);
    EXPECT_TRUE(clienttest::waitFor([&] { return stripNames().size() == 12 && !stripNames().contains("Ann"); }, 10000))
        << stripNames().join(',').toStdString();
    EXPECT_EQ(ui()->m_pLabPage->text(), QStringLiteral("/2"));

    // The picker opened again keeps its checks.
    QTest::mouseClick(ui()->m_pBtnSelGroup, Qt::LeftButton);
    int checked = 0;
    for (int i = 0; i < page->groupPicker()->m_pListAlarmGrp->count(); ++i)
        checked += page->groupPicker()->m_pListAlarmGrp->item(i)->checkState() == Qt::Checked;
    EXPECT_EQ(checked, 2);
    page->groupPicker()->hide();
    EXPECT_TRUE(clienttest::waitFor([&] { return !page->waitDialog(); }, 20000));
}

// The group picker opens inside the screen, beside its button: above it,
// ending level with its bottom, where there is room; below it where the
// button stands near the screen's top (it opened past the top edge there).
TEST_F(AttendancePage, TheGroupPickerOpensInsideTheScreenBesideItsButton)
{
    clickCheck(group);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QPushButton* button = ui()->m_pBtnPopUpTime;
    const int buttonBottomInPage = button->mapTo(page.get(), QPoint(0, button->height())).y();
    const struct {
        const char* name;
        int pageTop;
        bool above;
    } cases[] = {
        {"the page low on the screen", area.bottom() - 10 - buttonBottomInPage, true},
        {"the button near the screen's top", area.top() + 40 - buttonBottomInPage, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->move(area.left(), c.pageTop);
        QApplication::processEvents();
        QTest::mouseClick(ui()->m_pBtnSelGroup, Qt::LeftButton);
        AlarmGrpWidget* picker = page->groupPicker();
        ASSERT_TRUE(picker->isVisible());
        const QRect r = picker->frameGeometry();
        const int buttonBottom = button->mapToGlobal(QPoint(0, button->height())).y();
        EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        if (c.above)
            EXPECT_EQ(r.bottom() + 1, buttonBottom);
        else
            EXPECT_EQ(r.top(), buttonBottom);
        picker->close();
        EXPECT_TRUE(clienttest::waitFor([&] { return !page->waitDialog(); }, 20000));
    }
}

TEST_F(AttendancePage, SelectAllTicksEveryPageAndTheSearchFetchesThePersonsNeverShown)
{
    // Dan and 29 guards on the block list: pages of 12, 12 and 6.
    for (int i = 0; i < 29; ++i) {
        zt_devsim::LibraryFace f;
        f.id = 5001 + i;
        f.group = 3;
        f.name = "Guard " + std::to_string(i + 1);
        f.image = facetest::picture(QColor(200, 40 + 5 * i, 90)).toStdString();
        zt_devsim::add_library_face(rec.sim->face_api(), f);
    }
    std::vector<zt_devsim::SnappedFace> faces;
    faces.push_back(sighting("g29", 5029, 3, 0, wallAt(kMonday, 8, 10)));
    zt_devsim::set_snapped_faces(*rec.sim, faces);
    range(kMonday, kMonday.addDays(1));
    clickCheck(group);
    chooseGroups({QStringLiteral("Block list")});
    ASSERT_EQ(ui()->m_pLabPage->text(), QStringLiteral("/3"));
    ASSERT_EQ(stripNames().size(), 12);
    const auto tilesChecked = [&] {
        int n = 0;
        for (ztAttendanceFaceImageWidget* t : ui()->m_pComparePic->tiles())
            n += t->isSel();
        return n;
    };
    const auto stripHas = [&](const QString& name) { return stripNames().contains(name); };

    ui()->m_pCheckAll->click();
    EXPECT_EQ(ui()->m_pCheckAll->checkState(), Qt::Checked);
    QTest::mouseClick(ui()->m_pBtnNext, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return stripHas(QStringLiteral("Guard 12")); }, 10000));
    EXPECT_EQ(tilesChecked(), 12) << "the second page comes ticked";
    EXPECT_EQ(ui()->m_pCheckAll->checkState(), Qt::Checked);
    // One person off on page 2: the box reads partly, the tick stays over a flip back.
    ztAttendanceFaceImageWidget* off = nullptr;
    for (ztAttendanceFaceImageWidget* t : ui()->m_pComparePic->tiles())
        if (ui()->m_pComparePic->recordOf(t).value("Name").toString() == QLatin1String("Guard 12"))
            off = t;
    ASSERT_TRUE(off);
    off->checkBox()->click();
    EXPECT_EQ(ui()->m_pCheckAll->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(ui()->m_pBtnFirst, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return stripHas(QStringLiteral("Dan")); }, 10000));
    EXPECT_EQ(tilesChecked(), 12);
    EXPECT_EQ(ui()->m_pCheckAll->checkState(), Qt::PartiallyChecked);

    // Page 3 was never shown: its persons are fetched before the search.
    const int fetchedBefore = bodies("AI_getAddedFacesById").size();
    search();
    const QList<QJsonObject> fetches = bodies("AI_getAddedFacesById").mid(fetchedBefore);
    ASSERT_EQ(fetches.size(), 1);
    QJsonArray expectFetched;
    for (int i = 23; i < 29; ++i)
        expectFetched.append(5001 + i);
    EXPECT_EQ(fetches[0].value("data").toObject().value("FacesId").toArray(), expectFetched);
    const QList<QJsonObject> searches = bodies("AI_searchSnapedFaces");
    ASSERT_EQ(searches.size(), 1);
    const QJsonArray sent = searches[0].value("data").toObject().value("FaceInfo").toArray();
    QSet<qint64> sentIds;
    for (const QJsonValue& v : sent)
        sentIds.insert(v.toObject().value("Id").toVariant().toLongLong());
    EXPECT_EQ(sentIds.size(), 29);
    EXPECT_FALSE(sentIds.contains(5012)) << "Guard 12 was unticked";
    EXPECT_TRUE(sentIds.contains(3004) && sentIds.contains(5029));
    ASSERT_EQ(table()->rowCount(), 29);
    QStringList rows;
    for (int row = 0; row < table()->rowCount(); ++row)
        rows << table()->index(row, 1).data().toString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Guard 29")) && rows.contains(QStringLiteral("Dan")));
    EXPECT_FALSE(rows.contains(QStringLiteral("Guard 12")));

    // The detail of a person of page 3, opened while page 1 is shown, has his library picture.
    const int guard29 = int(rows.indexOf(QStringLiteral("Guard 29")));
    QTableView* view = ui()->tableView;
    view->scrollTo(table()->index(guard29, 3));
    QApplication::processEvents();
    const QRect button = view->visualRect(table()->index(guard29, 3));
    ZTAttendanceDetail* shown = nullptr;
    bool libPic = false;
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    QTimer::singleShot(0, [&] {
        clienttest::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<Dialog_Base*>(w) && w->isVisible())
                    if (auto* d = w->findChild<ZTAttendanceDetail*>())
                        shown = d;
            return shown != nullptr;
        }, 10000);
        if (!shown)
            return;
        EXPECT_EQ(shown->m_nPersonId, 5029);
        for (const QJsonObject& r : shown->m_LibPicList)
            libPic = libPic || (r.value("Id").toVariant().toLongLong() == 5029 && !r.value("Image1").toString().isEmpty());
        QMetaObject::invokeMethod(shown->window(), "reject", Qt::QueuedConnection);
    });
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(libPic);

    // "Select all" again, then Dan (page 1) and Guard 29 (page 3) off
    // by their tiles: a delete takes the 28 ticked persons of every page.
    ui()->m_pCheckAll->click();
    EXPECT_EQ(ui()->m_pCheckAll->checkState(), Qt::Checked);
    const auto untick = [&](const char* name) {
        for (ztAttendanceFaceImageWidget* t : ui()->m_pComparePic->tiles())
            if (ui()->m_pComparePic->recordOf(t).value("Name").toString() == QLatin1String(name))
                t->checkBox()->click();
    };
    untick("Dan");
    QTest::mouseClick(ui()->m_pBtnLast, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return stripHas(QStringLiteral("Guard 29")); }, 10000));
    untick("Guard 29");
    QTest::mouseClick(ui()->m_pBtnDeleteSel, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return stripNames() == QStringList({"Dan", "Guard 29"}); }, 10000))
        << stripNames().join(',').toStdString();
    QStringList left;
    for (const QJsonValue& v : page->m_groupFaceIds)
        left << QString::number(v.toVariant().toLongLong());
    EXPECT_EQ(left, QStringList({"3004", "5029"}));
    EXPECT_EQ(ui()->m_pCheckAll->checkState(), Qt::Unchecked);
    EXPECT_FALSE(ui()->m_pBtnDeleteSel->isEnabled());
}

TEST(AttendanceOptions, RangesAndWeekdays)
{
    modeltest::Registry r;
    QWidget host;
    FaceOption o(&host);
    EXPECT_EQ(o.getRestDays(), (QList<int>{6, 7}));
    EXPECT_EQ(o.getRestDays(), (QList<int>{6, 7})) << "not doubled";
    EXPECT_EQ(o.getAllDate(), QList<QDate>{QDate::currentDate()});
    struct Case {
        QDate from, to;
        int count;
        QDate last;
    } cases[] = {
        {{2026, 3, 3}, {2026, 3, 17}, 15, {2026, 3, 17}},
        {{2026, 1, 15}, {2026, 2, 14}, 31, {2026, 2, 14}},
        // 32 days: refused whole, never listed without its last day.
        {{2026, 1, 15}, {2026, 2, 15}, 0, {}},
        {{2026, 1, 15}, {2026, 2, 16}, 0, {}},
        {{2026, 2, 27}, {2026, 3, 29}, 31, {2026, 3, 29}},
        {{2026, 2, 27}, {2026, 3, 30}, 0, {}},
        {{2026, 3, 10}, {2026, 3, 9}, 0, {}},
        // Over a year's end, as any other range.
        {{2026, 12, 28}, {2027, 1, 3}, 7, {2027, 1, 3}},
        {{2026, 12, 21}, {2027, 1, 1}, 12, {2027, 1, 1}},
        {{2026, 12, 31}, {2027, 1, 1}, 2, {2027, 1, 1}},
        {{2026, 12, 31}, {2027, 1, 30}, 31, {2027, 1, 30}},
        {{2027, 1, 1}, {2026, 12, 31}, 0, {}},
        // Over February into the second month after the start.
        {{2026, 1, 31}, {2026, 3, 2}, 31, {2026, 3, 2}},
        {{2028, 1, 31}, {2028, 3, 2}, 0, {}},
        {{2026, 1, 15}, {2026, 3, 10}, 0, {}},
        {{2026, 1, 1}, {2026, 12, 31}, 0, {}},
    };
    QLabel* refusal = o.findChild<QLabel*>(QStringLiteral("m_pLabRangeError"));
    ASSERT_NE(refusal, nullptr);
    o.show();
    for (const Case& c : cases) {
        o.startEdit()->setDate(c.from);
        o.endEdit()->setDate(c.to);
        const std::string what = c.from.toString(Qt::ISODate).toStdString() + " " + c.to.toString(Qt::ISODate).toStdString();
        const QList<QDate> dates = o.getAllDate();
        EXPECT_EQ(dates.size(), c.count) << what;
        if (c.count) {
            EXPECT_EQ(dates.first(), c.from) << what;
            EXPECT_EQ(dates.last(), c.last) << what;
            for (int i = 1; i < dates.size(); ++i)
                EXPECT_EQ(dates.at(i - 1).addDays(1), dates.at(i)) << what;
        }
        // A refused range is said beside the fields, and why.
        EXPECT_EQ(o.rangeError().isEmpty(), c.count > 0) << what;
        EXPECT_EQ(refusal->isVisible(), c.count == 0) << what;
        EXPECT_EQ(refusal->text(), c.count ? QString() : (c.to < c.from ? LoadStringFromID(10350) : LoadStringFromID(10351).arg(31))) << what;
    }
    o.hide();
    for (QCheckBox* b : o.dayBoxes())
        b->setChecked(true);
    EXPECT_TRUE(o.getRestDays().isEmpty());
    for (QCheckBox* b : o.dayBoxes())
        b->setChecked(false);
    EXPECT_EQ(o.getRestDays(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    o.startEdit()->setDate({2026, 3, 2});
    o.endEdit()->setDate({2026, 3, 8});
    EXPECT_EQ(o.getAllDate().size(), 7) << "rest days stay in the dates";
    o.show();
    o.close();
    EXPECT_TRUE(o.isHidden());
    EXPECT_EQ(o.getStartTime(), QDate(2026, 3, 2)) << "closing keeps the settings";
}

TEST_F(AttendancePage, ExportWritesTheTableAndOnlyTheSearchedPersons)
{
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        FAIL() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    searchTheWeek();
    // A board feeding the shared model meanwhile changes no cell.
    table()->setBoardInfo(QJsonArray{QJsonObject{{"MatchedFaceId", 3002}, {"StartTime", double(wallAt(kMonday, 8, 0))},
                                                 {"EndTime", double(wallAt(kMonday, 18, 0))}, {"Chn", 0}, {"SnapId", "b1"}},
                                     QJsonObject{{"MatchedFaceId", 3003}, {"StartTime", double(wallAt(kMonday, 8, 0))},
                                                 {"EndTime", double(wallAt(kMonday, 18, 0))}, {"Chn", 0}, {"SnapId", "b2"}}});
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/first.last-XXXXXX"));
    const QString chosen = dir.path() + QStringLiteral("/att.2024");
    facetest::answerFileDialog({chosen});
    QTest::mouseClick(ui()->m_pBtnExport, Qt::LeftButton);
    const QString file = dir.path() + QStringLiteral("/att.xlsx");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(popups.showedText(481));
    const QString n = LoadStringFromID(159), late = LoadStringFromID(1337), early = LoadStringFromID(1338),
                  absent = LoadStringFromID(1339), rest = LoadStringFromID(9519);
    const QStringList expected{
        QStringList{LoadStringFromID(157), LoadStringFromID(761), LoadStringFromID(722), "12.14", "12.15", "12.16",
                    "12.17", "12.18", "12.19", "12.20", late, early, absent}
            .join('|'),
        QStringList{"1", "Ann", "Allow list", n, late, absent, early, late + ", " + early, rest, rest, "2", "2", "1"}.join('|'),
        QStringList{"2", "Bob", "Allow list", absent, absent, absent, absent, absent, rest, rest, "0", "0", "5"}.join('|')};
    EXPECT_EQ(sheetText(file), expected.join('\n'));
    // "No." and the totals are numbers a spreadsheet adds, each total the
    // count of its word in the row's days.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import openpyxl,sys\n"
                             "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                             "words=sys.argv[2:5]\n"
                             "for r in ws.iter_rows(min_row=2,max_row=ws.max_row,values_only=True):\n"
                             "  nums=[r[0]]+list(r[-3:])\n"
                             "  ok=all(isinstance(v,(int,float)) and not isinstance(v,bool) for v in nums)\n"
                             "  days=r[3:-3]\n"
                             "  counts=[sum(1 for d in days if w in str(d).split(', ')) for w in words]\n"
                             "  print(ok, counts==list(r[-3:]))\n"),
              file, late, early, absent});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("True True\nTrue True"));
    table()->clearBoardInfo();
}

TEST_F(AttendancePage, TheHubHandsTheGroupPicturesToThePage)
{
    auto* hub = qobject_cast<FaceOperateObj*>(rec.device->m_pFaceObj);
    ASSERT_TRUE(hub);
    clickCheck(group);
    QSignalSpy ready(hub, &FaceOperateObj::attendanceGroupPicsReady);
    hub->getAttendanceGrpFace(QJsonArray{3001, 3004}, QStringLiteral("Add_GroupPic_VMS"));
    ASSERT_TRUE(clienttest::waitFor([&] { return ready.count() == 1; }, 10000)) << "over the device's HTTP API";
    EXPECT_EQ(hub->m_attendGroupPics.size(), 2);
    EXPECT_EQ(stripNames(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Dan")}));
    EXPECT_EQ(bodies("AI_getAddedFacesById").value(0).value("data").toObject().value("MsgId").toString(),
              QStringLiteral("Add_GroupPic_VMS"));
}

TEST_F(AttendancePage, ARowClickLoadsTheTimeLineABarPlaysAndTheDetailButtonOpensTheDays)
{
    searchTheWeek();
    ASSERT_EQ(table()->rowCount(), 2);
    QTableView* view = ui()->tableView;
    const QRect cell = view->visualRect(table()->index(0, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ZTAttendanceTimeLine* line = ui()->m_pChart->m_pTimeLine;
    EXPECT_EQ(line->m_nPersonId, 3001);
    EXPECT_EQ(line->m_RecordMap.size(), 8) << "Ann's records of the week";
    EXPECT_EQ(line->m_DateList.size(), 7);
    ui()->m_pChart->grab().save(QStringLiteral("%1/attendance-timeline.png").arg(clienttest::outputDir()));

    // Tuesday's leaving record chosen on the line: it plays on its channel
    // (channel 1) from the chosen time to its end.
    ZTAttendanceObj::HumanType out;
    for (const ZTAttendanceObj::HumanType& r : line->m_RecordMap.values(kMonday.addDays(1)))
        if (r.snapId.toString() == QLatin1String("ann-out-1"))
            out = r;
    ASSERT_TRUE(out.snapId.isValid());
    line->m_SelectedDate = kMonday.addDays(1);
    emit line->readyPlay(out);
    ZTFacePlaybackWidget* player = ui()->m_pVideo;
    EXPECT_EQ(player->channel(), channels[1]);
    EXPECT_EQ(player->begin(), QDateTime(kMonday.addDays(1), QTime(17, 35), Qt::UTC));
    EXPECT_EQ(player->end(), QDateTime(kMonday.addDays(1), QTime(17, 36), Qt::UTC));
    if (player->isPlaying())
        player->OnStopBtnClick();

    // The detail button of Bob's row opens his days; a row click meanwhile
    // reaches nothing.
    const QRect button = view->visualRect(table()->index(1, 3));
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    ZTAttendanceDetail* shown = nullptr;
    QTimer::singleShot(0, [&] {
        clienttest::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<Dialog_Base*>(w) && w->isVisible())
                    if (auto* d = w->findChild<ZTAttendanceDetail*>())
                        shown = d;
            return shown != nullptr;
        }, 10000);
        if (!shown)
            return;
        EXPECT_TRUE(view->signalsBlocked());
        EXPECT_EQ(shown->m_nPersonId, 3002);
        EXPECT_EQ(shown->m_DateList.size(), 7);
        QMetaObject::invokeMethod(shown->window(), "reject", Qt::QueuedConnection);
    });
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(clienttest::waitFor([&] { return !view->signalsBlocked(); }, 5000)) << "unblocked after the dialog";
}

TEST_F(AttendancePage, PersonsPickedByPictureFillTheStripAndACancelKeepsIt)
{
    week();
    range(kMonday, kMonday.addDays(6));
    clickCheck(group);
    ui()->m_pComBoxGroup->setCurrentIndex(1);
    // The picker: its first group's pictures all ticked, then OK (or Cancel).
    auto pick = [&](bool ok) {
        // Polled: the picker's constructor waits for its first group before
        // its frame shows.
        QTimer poll;
        bool done = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done)
                return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<Dialog_Base*>(w) && w->isVisible())
                    if (auto* picker = w->findChild<SelAttendancePicDialog*>()) {
                        if (picker->m_pWaitBox->isOpen())
                            return;
                        done = true;
                        EXPECT_EQ(FaceOperateObj::s_EngineType, 1);
                        if (!ok) {
                            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
                            return;
                        }
                        picker->m_pChkAll->click();
                        QTest::mouseClick(picker->m_pBtnOK, Qt::LeftButton);
                        return;
                    }
        });
        poll.start(100);
        QTest::mouseClick(ui()->m_pBtnSelGroup, Qt::LeftButton);
        EXPECT_TRUE(done);
    };
    pick(true);
    EXPECT_FALSE(page->m_bGroupMode);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    const QStringList picked = stripNames();
    ASSERT_FALSE(picked.isEmpty());
    EXPECT_EQ(page->m_personPics.size(), picked.size());
    EXPECT_EQ(ui()->m_pLabPage->text(), QStringLiteral("/1"));
    pick(false);
    EXPECT_EQ(stripNames(), picked) << "a cancel keeps the strip";
    // The picked persons are searched like a group's.
    checkAllPictures();
    search();
    EXPECT_EQ(table()->rowCount(), picked.size());
}

// A group of the tree holding channels of two recorders: checked, it makes
// its first channel's recorder the page's, and the search asks that recorder
// for its own channels only; the other recorder is asked nothing.
TEST_F(AttendancePage, ChannelsOfASecondRecorderAreLeftOutOfTheSearch)
{
    zt_fake::FaceSimDevice gate{devices, 92, QStringLiteral("Gate NVR")};
    ASSERT_TRUE(gate.ok);
    ztGroupData* lobby = devices.addGroup(9200, QStringLiteral("Lobby"));
    lobby->m_nOffline = 0;
    lobby->m_bFaceSupport = true;
    devices.attach(group->m_parent, lobby);
    devices.attach(lobby, devices.addChannel(9201, rec.device, 1, 9200));
    devices.attach(lobby, devices.addChannel(9202, gate.device, 3, 9200));
    devices.attach(lobby, devices.addChannel(9203, rec.device, 0, 9200));
    // A page made after the tree grew (the tree takes no rows added behind it).
    page.reset();
    page = std::make_unique<ZTAttendance>(nullptr);
    page->resize(1280, 800);
    page->show();
    week();
    range(kMonday, kMonday.addDays(6));
    clickCheck(lobby);
    ASSERT_EQ(page->currentDevice(), rec.device);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    search();
    const QList<QJsonObject> searches = bodies("AI_searchSnapedFaces");
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].value("data").toObject().value("Chn").toArray(), (QJsonArray{1, 0}))
        << "the recorder's channels in the check list's order, the gate's channel 3 left out";
    EXPECT_TRUE(gate.sim->face_api().requests().empty()) << "the other recorder is asked nothing";
    ASSERT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(rowText(0), QStringLiteral("Ann|Allow list|1|2|8|4|6|16|16|2|2|1"));
}

// The demo's day on the table as on the board: its six designed persons share
// their pictures with six employees of the library (the same colours), and a
// comparison by a person's own library record finds that person's sightings,
// not the first library face with the same picture.
TEST_F(AttendancePage, ThePersonsOfTheDemosDayAreFoundByTheirOwnRecords)
{
    zt_devsim::seed_employees(rec.sim->face_api(), 6, std::string());
    const int64_t wall = wallAt(kMonday, 20, 0);
    zt_devsim::set_snapped_faces(*rec.sim, zt_devsim::board_day_sightings(rec.sim->face_api(), 2, wall, std::string()));
    range(kMonday, kMonday);
    clickCheck(group);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    search();
    const QStringList designed{"Ada Early", "Ben Punctual", "Cleo Late", "Dan Leaves Early", "Eve Late And Early",
                               "Finn Seen Once"};
    int found = 0;
    for (int row = 0; row < table()->rowCount(); ++row) {
        const QString text = rowText(row);
        const QString name = text.section('|', 0, 0);
        if (!designed.contains(name))
            continue;
        ++found;
        // Seen once, never clocked out: absence by the rules, as on the board.
        if (name == QLatin1String("Finn Seen Once"))
            continue;
        EXPECT_NE(text.section('|', 2, 2), QStringLiteral("8")) << text.toStdString() << ": seen that day";
    }
    EXPECT_EQ(found, 6);
}

// A record counts for the date it starts on, whatever the rules store's
// clock-in window: the demo's designed persons read as designed, Staff 1-4
// seen at 06:20 are today's at 07:29, and an evening shift's clock-out after
// midnight is the next day's (one sighting before on-duty: absent there).
TEST_F(AttendancePage, EachRecordCountsForTheDateItStartsOn)
{
    ztAttendanceConfigTable* store = Model_ServiceLocator::getAttentanceConfigData();
    const basic before = store->getbasic();
    struct Restore {
        ztAttendanceConfigTable* store;
        basic rules;
        ~Restore()
        {
            store->insertBasicRulesData(rules);
            ZtClock::setClock({});
        }
    } restore{store, before};
    const QDate tuesday = kMonday.addDays(1);
    std::vector<zt_devsim::SnappedFace> staffSeen;
    for (int k = 0; k < 4; ++k) {
        zt_devsim::LibraryFace f;
        f.id = 1001 + k;
        f.group = 2;
        f.name = "Staff " + std::to_string(k + 1);
        f.image = facetest::picture(QColor(200, 60 + 40 * k, 90)).toStdString();
        zt_devsim::add_library_face(rec.sim->face_api(), f);
        for (int m : {20 + 2 * k, 30})
            staffSeen.push_back(sighting("staff-" + std::to_string(k) + "-" + std::to_string(m), f.id, 2, k % 2,
                                         wallAt(tuesday, 6, m)));
    }
    std::vector<zt_devsim::SnappedFace> demoDay =
        zt_devsim::board_day_sightings(rec.sim->face_api(), 2, wallAt(kMonday, 20, 0), std::string());
    demoDay.insert(demoDay.end(), staffSeen.begin(), staffSeen.end());
    struct Row {
        const char* name;
        const char* codes; // Monday, Tuesday, then late, leave early, absence
    };
    struct Case {
        const char* what;
        QTime on, off, windowStart, windowEnd;
        QDateTime clock; // invalid: the system's
        std::vector<zt_devsim::SnappedFace> faces;
        std::vector<Row> rows;
    };
    const std::vector<Case> cases{
        {"the demo's day, Tuesday 07:29", QTime(8, 30), QTime(17, 30), QTime(7, 30), QTime(8, 30),
         QDateTime(tuesday, QTime(7, 29)), demoDay,
         {{"Ada Early", "1|0|0|0|0"},
          {"Ben Punctual", "1|0|0|0|0"},
          {"Cleo Late", "2|0|1|0|0"},
          {"Dan Leaves Early", "4|0|0|1|0"},
          {"Eve Late And Early", "6|0|1|1|0"},
          {"Finn Seen Once", "8|0|0|0|1"},
          {"Staff 1", "8|1|0|0|1"},
          {"Staff 2", "8|1|0|0|1"},
          {"Staff 3", "8|1|0|0|1"},
          {"Staff 4", "8|1|0|0|1"}}},
        {"the same day under the store's old window at 08:00", QTime(8, 30), QTime(17, 30), QTime(8, 0),
         QTime(8, 30), QDateTime(tuesday, QTime(7, 29)), demoDay,
         {{"Ada Early", "1|0|0|0|0"}, {"Staff 1", "8|1|0|0|1"}}},
        {"an evening shift 14:00-23:30", QTime(14, 0), QTime(23, 30), QTime(12, 0), QTime(15, 0), QDateTime(),
         {sighting("ann-in", 3001, 2, 0, wallAt(kMonday, 13, 50)), sighting("ann-out", 3001, 2, 1, wallAt(tuesday, 0, 10)),
          sighting("bob-in", 3002, 2, 0, wallAt(tuesday, 13, 55)),
          sighting("bob-out", 3002, 2, 1, wallAt(tuesday, 23, 40))},
         {{"Ann", "8|8|0|0|2"}, {"Bob", "8|1|0|0|1"}}},
    };
    range(kMonday, tuesday);
    clickCheck(group);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        basic rules = before;
        rules.On_duty_time = c.on;
        rules.Off_duty_time = c.off;
        rules.In_effective_start = c.windowStart;
        rules.In_effective_end = c.windowEnd;
        store->insertBasicRulesData(rules);
        const QDateTime clock = c.clock;
        if (clock.isValid())
            ZtClock::setClock([clock] { return clock; });
        else
            ZtClock::setClock({});
        zt_devsim::set_snapped_faces(*rec.sim, c.faces);
        ui()->OnTime->setTime(c.on);
        ui()->OffTime->setTime(c.off);
        QTest::mouseClick(ui()->m_pBtnRefresh, Qt::LeftButton);
        chooseGroups({QStringLiteral("Allow list")});
        checkAllPictures();
        search();
        QMap<QString, QString> shown;
        for (int row = 0; row < table()->rowCount(); ++row) {
            const QString text = rowText(row);
            shown.insert(text.section('|', 0, 0), text.section('|', 2));
        }
        for (const Row& r : c.rows) {
            SCOPED_TRACE(r.name);
            ASSERT_TRUE(shown.contains(QString::fromUtf8(r.name)));
            EXPECT_EQ(shown.value(QString::fromUtf8(r.name)).toStdString(), r.codes);
        }
    }
}

// The table's today on a recorder whose day goes on: a face it pushed is
// found by its search, and a sighting it is still to see is found once its
// time has come, not before.
TEST_F(AttendancePage, TheTablesTodayFindsWhatTheRecorderPushedAndSawSince)
{
    const std::time_t t = std::time(nullptr);
    const int64_t wall = zt_devsim::device_wall_now(t);
    const QDate today = QDateTime::fromSecsSinceEpoch(wall, Qt::UTC).date();
    const int64_t midnight = QDateTime(today, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    if (wall - midnight > 23 * 3600 + 50 * 60 || wall - midnight < 5 * 60)
        GTEST_SKIP() << "too close to midnight";
    struct Restore {
        ~Restore() { ZtClock::setClock({}); }
    } restore;
    // Before on-duty: the day runs, an arrival reads on time.
    const QDateTime clock(today, QTime(7, 29));
    ZtClock::setClock([clock] { return clock; });
    zt_devsim::set_snapped_faces(*rec.sim, {});
    zt_devsim::FaceAlarmRecord pushed;
    pushed.kind = zt_devsim::FaceAlarmRecord::MatchedFace;
    pushed.group = 2;
    pushed.face_id = 3001;
    pushed.name = "Ann";
    pushed.similarity = 91;
    // At 06:25, or just now where the recorder's day is younger: a search
    // finds a face once the recorder's clock has passed it.
    pushed.time = std::min<int64_t>(midnight + 6 * 3600 + 25 * 60, wall - 60);
    ASSERT_GE(zt_devsim::push_face_alarms(*rec.sim, {pushed}), 1);
    const int64_t soon = wall + 3;
    zt_devsim::schedule_snapped_faces(*rec.sim, {sighting("bob-soon", 3002, 2, 0, soon)});
    range(today, today);
    // Every weekday worked, on duty late in the evening: whenever the test
    // runs, an arrival today is on time.
    for (QCheckBox* b : page->options()->dayBoxes())
        b->setChecked(true);
    ui()->OnTime->setTime(QTime(23, 58));
    ui()->OffTime->setTime(QTime(23, 59));
    QTest::mouseClick(ui()->m_pBtnRefresh, Qt::LeftButton);
    clickCheck(group);
    struct Step {
        const char* what;
        bool afterBobsTime;
        const char* ann; // today's code, then late, leave early, absence
        const char* bob;
    };
    const Step steps[] = {
        {"before Bob's sighting", false, "1|0|0|0", "0|0|0|0"},
        {"after it", true, "1|0|0|0", "1|0|0|0"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.afterBobsTime) {
            ASSERT_TRUE(clienttest::waitFor([&] { return zt_devsim::device_wall_now(std::time(nullptr)) > soon; }, 10000));
        }
        chooseGroups({QStringLiteral("Allow list")});
        checkAllPictures();
        search();
        QMap<QString, QString> shown;
        for (int row = 0; row < table()->rowCount(); ++row) {
            const QString text = rowText(row);
            shown.insert(text.section('|', 0, 0), text.section('|', 2));
        }
        EXPECT_EQ(shown.value(QStringLiteral("Ann")).toStdString(), st.ann) << "the pushed face";
        EXPECT_EQ(shown.value(QStringLiteral("Bob")).toStdString(), st.bob);
    }
}

// The device's count of a search is read as a whole number in range: a
// fraction, a number past any count or a negative one is said and nothing
// is read; a count past the table's bound is read up to it and said; the
// device's own count reads as it always did.
TEST_F(AttendancePage, ASearchsCountIsAWholeNumberAndBounded)
{
    zt_devsim::set_snapped_faces(*rec.sim, {sighting("ann-in", 3001, 2, 0, wallAt(kMonday, 8, 20)),
                                            sighting("ann-out", 3001, 2, 1, wallAt(kMonday, 17, 40)),
                                            sighting("bob-in", 3002, 2, 0, wallAt(kMonday, 9, 0))});
    range(kMonday, kMonday);
    clickCheck(group);
    struct Case {
        const char* count; // as the device answers it; empty: its own (3)
        int pages;         // page requests sent
        int rows;
        QString said;      // the message, empty: none
    };
    const Case cases[] = {
        {"", 1, 2, QString()},
        {"7.5", 0, 0, LoadStringFromID(10605)},
        {"1e300", 0, 0, LoadStringFromID(10605)},
        {"-3", 0, 0, LoadStringFromID(10605)},
        {"\"3\"", 1, 2, QString()},
        {"25000", 2, 2, LoadStringFromID(10526).arg(25000).arg(10000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        zt_devsim::set_snapped_search_count(*rec.sim, c.count);
        chooseGroups({QStringLiteral("Allow list")});
        checkAllPictures();
        const int pagesBefore = bodies("AI_getSnapedFaces").size();
        popups.clear();
        search();
        EXPECT_EQ(bodies("AI_getSnapedFaces").size() - pagesBefore, c.pages);
        EXPECT_EQ(table()->rowCount(), c.rows);
        if (c.said.isEmpty())
            EXPECT_EQ(popups.count(), 0) << popups.lastText().toStdString();
        else
            EXPECT_EQ(popups.lastText(), c.said);
    }
    zt_devsim::set_snapped_search_count(*rec.sim, "");
}

// The export writes what the page shows: its day headers ("1.1", not
// "01.01") and a blank where a day has no code yet (today before off-duty,
// not "No record").
TEST_F(AttendancePage, TheExportShowsTheDaysAndBlanksAsThePageDoes)
{
    // The install provides openpyxl (scripts/deps.txt): missing, it is a fault of the machine.
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}), 0)
        << "python3-openpyxl is not installed";
    ZtClock::setClock([] { return QDateTime(QDate(2027, 1, 1), QTime(12, 0)); });
    zt_devsim::set_snapped_faces(*rec.sim, {sighting("in-1", 3001, 2, 0, wallAt({2026, 12, 31}, 8, 20)),
                                            sighting("out-1", 3001, 2, 1, wallAt({2026, 12, 31}, 17, 40))});
    range({2026, 12, 31}, {2027, 1, 1});
    clickCheck(group);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    search();
    ASSERT_EQ(table()->rowCount(), 2);
    QTemporaryDir dir;
    facetest::answerFileDialog({dir.path() + QStringLiteral("/days")});
    QTest::mouseClick(ui()->m_pBtnExport, Qt::LeftButton);
    const QString file = dir.path() + QStringLiteral("/days.xlsx");
    ASSERT_TRUE(QFileInfo::exists(file));
    const QStringList lines = sheetText(file).split('\n');
    ZtClock::setClock({});
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].section('|', 3, 4), QStringLiteral("12.31|1.1"));
    EXPECT_EQ(lines[1].section('|', 1, 4), QStringLiteral("Ann|Allow list|%1|").arg(LoadStringFromID(159)))
        << "today not judged yet is blank, as on the page";
    EXPECT_EQ(rowText(0).section('|', 3, 3), QStringLiteral("0")) << "the page has no code for today";
}

// The export writes the days of the range the options panel holds when it
// runs, each under its own heading: a range changed after the search gets
// its own day headings, and the count headings stay after the last day.
TEST_F(AttendancePage, TheExportHeadsEveryColumnOfTheRangeItWrites)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}), 0)
        << "python3-openpyxl is not installed";
    ZtClock::setClock([] { return QDateTime(QDate(2027, 1, 1), QTime(12, 0)); });
    zt_devsim::set_snapped_faces(*rec.sim, {sighting("in-1", 3001, 2, 0, wallAt({2026, 12, 31}, 8, 20)),
                                            sighting("out-1", 3001, 2, 1, wallAt({2026, 12, 31}, 17, 40))});
    range({2026, 12, 31}, {2027, 1, 1});
    clickCheck(group);
    chooseGroups({QStringLiteral("Allow list")});
    checkAllPictures();
    search();
    ASSERT_EQ(table()->rowCount(), 2);
    const QString late = LoadStringFromID(1337), early = LoadStringFromID(1338), absent = LoadStringFromID(1339);
    struct Case {
        const char* name;
        QDate from, to;
        QString heads; // the day and count headings, columns 4 on
        QString ann;   // Ann's day cells
    };
    const Case cases[] = {
        {"the range searched", {2026, 12, 31}, {2027, 1, 1}, QStringList{"12.31", "1.1", late, early, absent}.join('|'),
         LoadStringFromID(159) + QStringLiteral("|")},
        {"a day more before it, set after the search", {2026, 12, 30}, {2027, 1, 1},
         QStringList{"12.30", "12.31", "1.1", late, early, absent}.join('|'), QStringLiteral("|") + LoadStringFromID(159) + QStringLiteral("|")},
        {"one day of it, set after the search", {2026, 12, 31}, {2026, 12, 31}, QStringList{"12.31", late, early, absent}.join('|'),
         LoadStringFromID(159)},
    };
    QTemporaryDir dir;
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        range(c.from, c.to);
        const QString base = dir.path() + QStringLiteral("/days%1").arg(++k);
        facetest::answerFileDialog({base});
        QTest::mouseClick(ui()->m_pBtnExport, Qt::LeftButton);
        const QString file = base + QStringLiteral(".xlsx");
        ASSERT_TRUE(QFileInfo::exists(file));
        const QStringList lines = sheetText(file).split('\n');
        ASSERT_EQ(lines.size(), 3);
        const int days = int(c.from.daysTo(c.to)) + 1;
        EXPECT_EQ(lines[0].section('|', 3), c.heads);
        EXPECT_EQ(lines[1].section('|', 1, 2), QStringLiteral("Ann|Allow list"));
        EXPECT_EQ(lines[1].section('|', 3, 2 + days), c.ann);
    }
    ZtClock::setClock({});
}

// After a search the name and group columns take their entries (and
// headings, as the details column its own) whole at the page's default size; a name longer than their
// bound is elided and whole in its cell's tooltip, which a name shown whole
// does not bring up.
TEST_F(AttendancePage, NamesAndGroupsFitTheirColumnsAndALongerNameIsWholeInItsTooltip)
{
    zt_devsim::seed_employees(rec.sim->face_api(), 6, std::string());
    zt_devsim::set_snapped_faces(*rec.sim,
                                 zt_devsim::board_day_sightings(rec.sim->face_api(), 2, wallAt(kMonday, 20, 0), std::string()));
    range(kMonday, kMonday.addDays(6));
    clickCheck(group);
    QTableView* view = ui()->tableView;
    const int margin = (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) * 2;
    const auto fits = [&](const QModelIndex& i) {
        return view->fontMetrics().horizontalAdvance(i.data().toString()) <= view->columnWidth(i.column()) - margin;
    };
    // The tooltip a hover over the cell brings up.
    const auto tooltipOf = [&](const QModelIndex& i) {
        QToolTip::hideText();
        EXPECT_TRUE(clienttest::waitFor([] { return !QToolTip::isVisible(); }, 5000));
        const QPoint at = view->visualRect(i).center();
        QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &hover);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString longName = QStringLiteral("Bartholomew ").repeated(17).trimmed(); // 203 letters
    struct Case {
        const char* name;
        bool withLongName;
    };
    for (const Case& c : {Case{"the simulator's persons", false}, Case{"and one with a 203-letter name", true}}) {
        SCOPED_TRACE(c.name);
        if (c.withLongName) {
            zt_devsim::LibraryFace f;
            f.id = 3099;
            f.group = 2;
            f.name = longName.toStdString();
            f.image = facetest::picture(Qt::darkCyan).toStdString();
            zt_devsim::add_library_face(rec.sim->face_api(), f);
        }
        chooseGroups({QStringLiteral("Allow list")});
        checkAllPictures();
        search();
        ASSERT_EQ(table()->rowCount(), c.withLongName ? 15 : 14) << "Ann, Bob, six employees, six designed persons";
        for (int row = 0; row < table()->rowCount(); ++row) {
            const QModelIndex name = table()->index(row, 1), grp = table()->index(row, 2);
            SCOPED_TRACE(name.data().toString().left(40).toStdString());
            EXPECT_TRUE(fits(grp)) << view->columnWidth(2);
            if (name.data().toString() == longName) {
                EXPECT_FALSE(fits(name)) << "bounded: " << view->columnWidth(1);
                EXPECT_EQ(tooltipOf(name).toStdString(), longName.toStdString());
            } else {
                EXPECT_TRUE(fits(name)) << view->columnWidth(1);
                EXPECT_EQ(tooltipOf(name).toStdString(), "");
            }
        }
        for (int col : {1, 2, 3})
            EXPECT_LE(view->fontMetrics().horizontalAdvance(table()->headerData(col, Qt::Horizontal).toString()),
                      view->columnWidth(col) - margin);
        // The long name leaves room for the days: its column stays within a third of the table.
        EXPECT_LE(view->columnWidth(1), view->viewport()->width() / 3);
        page->grab().save(QStringLiteral("%1/attendance-names-%2.png").arg(clienttest::outputDir()).arg(c.withLongName));
    }
}
