// The face statistics tab against the simulator's AI recorder on loopback:
// channels checked by clicks in the tab's tree, the search then the read of
// all records, bars per slot and pie shares and legend rows per group from
// the recorder's own records, the group pick list, the failures by their
// texts, a tab of another kind on the same device left alone, and the
// workbook read back by openpyxl.
#include "statistics_rig.h"

#include "cxmllanguage.h"
#include "ztdataanalysiscross.h"
#include "ztdataanalysisface.h"

#include "zt_devsim/face_statistics.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <map>

QT_CHARTS_USE_NAMESPACE

namespace {

struct FaceRecorder : stattest::Recorder {
    std::unique_ptr<ztDataAnalysisFace> tab;
    int waits = 0, stops = 0;

    FaceRecorder()
    {
        tab = std::make_unique<ztDataAnalysisFace>(nullptr);
        QObject::connect(tab.get(), &ztStatisticsTab::startWaitsig, [this] { ++waits; });
        QObject::connect(tab.get(), &ztStatisticsTab::stopWaitsig, [this] { ++stops; });
        tab->resize(1000, 700);
        tab->show();
    }
    template <class T> T* child(const char* name) { return tab->findChild<T*>(QLatin1String(name)); }
    void click(ztItemData* node) { stattest::clickBox(child<ZtTreeView>("m_pFaceTree"), node); }
    void search() { QTest::mouseClick(child<QPushButton>("m_FaceSearch"), Qt::LeftButton); }
    QList<QPair<QString, QJsonObject>> face() const { return requests("/API/AI/FaceStatistics/"); }
    bool shown() { return child<QPushButton>("m_ExportFace")->isVisible(); }
    void month(int y, int m)
    {
        child<QComboBox>("comboBox_FaceType")->setCurrentIndex(2);
        child<QDateTimeEdit>("dateTimeEdit_Face")->setDate(QDate(y, m, 10));
    }
};

struct Expected {
    std::vector<int> perSlot;
    std::map<int64_t, int> groups;
    int total = 0;
};

// The recorder's records of a month, counted per day and group.
Expected monthOf(int y, int m, const std::vector<int>& chn, const std::vector<int64_t>& groups)
{
    const QDate first(y, m, 1);
    const int64_t start = QDateTime(first, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const int64_t end = QDateTime(first.addMonths(1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - 1;
    Expected e;
    e.perSlot.assign(size_t(first.daysInMonth()), 0);
    for (const zt_devsim::FaceStatisticsRecord& r : zt_devsim::face_statistics_records(start, end, chn, groups)) {
        ++e.perSlot[size_t(QDateTime::fromSecsSinceEpoch(r.time, Qt::UTC).date().day() - 1)];
        ++e.groups[r.group];
        ++e.total;
    }
    return e;
}

QList<int> barsOf(QChart* chart)
{
    QList<int> out;
    for (QAbstractSeries* s : chart->series())
        if (auto* bars = qobject_cast<QBarSeries*>(s))
            for (QBarSet* set : bars->barSets())
                for (int i = 0; i < set->count(); ++i)
                    out << int(set->at(i));
    return out;
}

} // namespace

// A year of a busy recorder is far past the device reader's cap in one
// reply: the records come a slice at a time and are counted whole.
TEST(StatisticsFace, ManyRecordsComeInSlicesAndCountWhole)
{
    FaceRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.tab->setRecordsPerRequest(1000);
    w.click(w.ch[0]);
    w.click(w.ch[1]);
    w.month(2024, 2);
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.shown(); }, 30000)) << w.popups.lastText().toStdString();
    const Expected e = monthOf(2024, 2, {0, 1}, {});
    ASSERT_GT(e.total, 2000);
    const auto reqs = w.face();
    const int slices = (e.total + 999) / 1000;
    ASSERT_EQ(reqs.size(), 1 + slices);
    for (int i = 0; i < slices; ++i)
        EXPECT_EQ(reqs[1 + i].second.value("data").toObject(),
                  (QJsonObject{{"StartIndex", i * 1000}, {"Count", qMin(1000, e.total - i * 1000)}, {"Engine", 1}}))
            << i;
    EXPECT_EQ(w.tab->recordCount(), e.total);
    EXPECT_EQ(barsOf(w.tab->barChart()), QList<int>(e.perSlot.begin(), e.perSlot.end()));
    EXPECT_EQ(w.popups.count(), 0);
}

TEST(StatisticsFace, BarsAndPieFollowTheRecordersOwnRecords)
{
    FaceRecorder w;
    ASSERT_TRUE(w.rec.ok);
    EXPECT_FALSE(w.shown()) << "hidden until a result";
    w.click(w.ch[0]);
    w.click(w.ch[1]);
    ASSERT_EQ(w.tab->selectedDevice(), w.rec.device);
    w.month(2024, 2);
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.shown(); }, 30000)) << w.popups.lastText().toStdString();
    EXPECT_EQ(w.popups.count(), 0);
    EXPECT_EQ(w.waits, 2);
    EXPECT_EQ(w.stops, w.waits + 1) << "each reply closes the waiting, the read once more";

    const auto reqs = w.face();
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[0].first, QStringLiteral("/API/AI/FaceStatistics/Search"));
    const QJsonObject q = reqs[0].second.value("data").toObject();
    EXPECT_EQ(q.value("Engine").toInt(), 1);
    EXPECT_EQ(q.value("StartTime").toString(), QStringLiteral("2024-02-01 00:00:00"));
    EXPECT_EQ(q.value("EndTime").toString(), QStringLiteral("2024-02-29 23:59:59"));
    EXPECT_EQ(q.value("Chn").toArray(), (QJsonArray{0, 1}));
    EXPECT_EQ(q.value("Group").toArray(), QJsonArray());
    const Expected e = monthOf(2024, 2, {0, 1}, {});
    ASSERT_GT(e.total, 0);
    EXPECT_EQ(reqs[1].first, QStringLiteral("/API/AI/FaceStatistics/Get"));
    EXPECT_EQ(reqs[1].second.value("data").toObject(),
              (QJsonObject{{"StartIndex", 0}, {"Count", e.total}, {"Engine", 1}}));

    EXPECT_EQ(w.tab->recordCount(), e.total);
    EXPECT_EQ(w.tab->slotLabels().size(), 29);
    EXPECT_EQ(barsOf(w.tab->barChart()), QList<int>(e.perSlot.begin(), e.perSlot.end()));
    // The five listed groups and the one the device does not list.
    ASSERT_EQ(e.groups.size(), 6u);
    ASSERT_EQ(w.tab->pieChart()->series().size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(w.tab->pieChart()->series().first());
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->count(), 6);
    auto* legend = w.child<QListWidget>("m_pieListWidget");
    ASSERT_EQ(legend->count(), 6);
    int i = 0;
    for (const auto& g : e.groups) {
        // A group the device does not list is named by its number, not left blank.
        const QString name = g.first == zt_devsim::kFaceStatisticsUnlistedGroup
                                 ? LoadStringFromID(10323).arg(g.first)
                                 : w.rec.device->m_FaceGroups.value(g.first).value("Name").toString();
        EXPECT_EQ(pie->slices().at(i)->label(), name);
        EXPECT_DOUBLE_EQ(pie->slices().at(i)->value(), double(g.second) / e.total);
        QWidget* row = legend->itemWidget(legend->item(i));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->findChild<QLabel*>("labGroupName")->text(), name);
        EXPECT_EQ(row->findChild<QLabel*>("labPercentage")->text(),
                  QStringLiteral("%1%").arg(100.0 * g.second / e.total, 0, 'f', 2));
        EXPECT_EQ(row->findChild<QLabel*>("labCount")->text(), QString::number(g.second));
        ++i;
    }

    // A channel of another device stays out of "Chn" (the tree keeps one
    // device's channels), and only channel 1 counts after unchecking 0.
    w.click(w.ch[0]);
    ASSERT_EQ(w.tab->selectedDevice(), w.rec.device) << "channel 1 stays checked";
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.face().size() == 4 && w.shown(); }, 30000));
    EXPECT_EQ(w.face()[2].second.value("data").toObject().value("Chn").toArray(), QJsonArray{1});
    const Expected one = monthOf(2024, 2, {1}, {});
    EXPECT_EQ(barsOf(w.tab->barChart()), QList<int>(one.perSlot.begin(), one.perSlot.end()));

    QImage grab = w.tab->grab().toImage();
    grab.save(QDir::tempPath() + QStringLiteral("/statistics-face.png"));
    EXPECT_FALSE(grab.isNull());
}

TEST(StatisticsFace, PickedGroupsAreSentAndCounted)
{
    FaceRecorder w;
    ASSERT_TRUE(w.rec.ok);
    // Without a device there is nothing to pick from.
    QTest::mouseClick(w.child<QPushButton>("m_btnGroup"), Qt::LeftButton);
    EXPECT_TRUE(w.popups.showedText(642));
    w.click(w.ch[0]);
    QTest::mouseClick(w.child<QPushButton>("m_btnGroup"), Qt::LeftButton);
    QListWidget* list = w.tab->groupList();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 5);
    const auto items = list->findItems(QStringLiteral("Block list"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(items[0]).center());
    EXPECT_EQ(items[0]->checkState(), Qt::Checked);
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_TRUE(clienttest::waitFor([&] { return !list->isVisible(); }, 5000));
    EXPECT_EQ(w.tab->selectedGroups(), QList<qint64>{3});

    w.month(2023, 11);
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.shown(); }, 30000)) << w.popups.lastText().toStdString();
    EXPECT_EQ(w.face()[0].second.value("data").toObject().value("Group").toArray(), QJsonArray{3});
    const Expected e = monthOf(2023, 11, {0}, {3});
    EXPECT_EQ(barsOf(w.tab->barChart()), QList<int>(e.perSlot.begin(), e.perSlot.end()));
    // Every group of the device is in the legend, those without records at 0.
    EXPECT_EQ(w.child<QListWidget>("m_pieListWidget")->count(), 5);
    EXPECT_EQ(w.tab->groupTotals().value(3), e.total);
    EXPECT_EQ(w.tab->groupTotals().value(2), 0);

    // The checks stay when the popup opens again for the same device.
    QTest::mouseClick(w.child<QPushButton>("m_btnGroup"), Qt::LeftButton);
    EXPECT_EQ(list->findItems(QStringLiteral("Block list"), Qt::MatchExactly)[0]->checkState(), Qt::Checked);
    QTest::keyClick(list, Qt::Key_Escape);
}

// A picked group goes out by its own id, all 64 bits of it: past 2^53 a
// double would send its neighbour's.
TEST(StatisticsFace, PickedGroupsGoOutByTheirWholeIds)
{
    const qint64 big = (qint64(1) << 53) + 1;
    const struct {
        const char* name;
        qint64 id;
    } cases[] = {{"Block list", 3}, {"Far group", big}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaceRecorder w;
        ASSERT_TRUE(w.rec.ok);
        w.rec.device->m_FaceGroups.insert(big - 1, QJsonObject{{"Id", big - 1}, {"Name", "Near group"}, {"Policy", 0}});
        w.rec.device->m_FaceGroups.insert(big, QJsonObject{{"Id", big}, {"Name", "Far group"}, {"Policy", 0}});
        w.click(w.ch[0]);
        QTest::mouseClick(w.child<QPushButton>("m_btnGroup"), Qt::LeftButton);
        QListWidget* list = w.tab->groupList();
        ASSERT_TRUE(list->isVisible());
        const auto items = list->findItems(QLatin1String(c.name), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(items[0]).center());
        QTest::keyClick(list, Qt::Key_Escape);
        ASSERT_TRUE(clienttest::waitFor([&] { return !list->isVisible(); }, 5000));
        EXPECT_EQ(w.tab->selectedGroups(), QList<qint64>{c.id});
        w.month(2023, 11);
        w.search();
        ASSERT_TRUE(clienttest::waitFor([&] { return !w.face().isEmpty(); }, 30000));
        const QJsonArray sent = w.face()[0].second.value("data").toObject().value("Group").toArray();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].toVariant().toLongLong(), c.id);
        // The search ends, records or not, before the tab goes.
        EXPECT_TRUE(clienttest::waitFor([&] { return w.waits > 0 && w.stops >= w.waits; }, 30000));
    }
}

TEST(StatisticsFace, FailuresShowTheirTextsAndCloseTheWaiting)
{
    FaceRecorder w;
    ASSERT_TRUE(w.rec.ok);
    // A cross-counting tab on the same device takes none of these replies.
    auto cross = std::make_unique<ztDataAnalysisCross>(nullptr);
    int crossStops = 0;
    QObject::connect(cross.get(), &ztStatisticsTab::stopWaitsig, [&] { ++crossStops; });
    cross->setRequestDevice(w.rec.device);

    w.click(w.ch[0]);
    w.month(2024, 5);
    struct Case {
        const char* path;
        zt_devsim::FaceFault fault;
        int text;
    } cases[] = {
        {"/API/AI/FaceStatistics/Search", zt_devsim::FaceFault::ResultError, 1518},
        {"/API/AI/FaceStatistics/Get", zt_devsim::FaceFault::ResultError, 1519},
        {"/API/AI/FaceStatistics/Search", zt_devsim::FaceFault::NotJson, 1515},
    };
    for (const Case& c : cases) {
        w.rec.sim->face_api().set_fault(c.path, c.fault);
        w.popups.clear();
        w.search();
        ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() > 0; }, 30000)) << c.path;
        EXPECT_TRUE(w.popups.showedText(c.text)) << c.path << " " << w.popups.lastText().toStdString();
        EXPECT_GE(w.stops, w.waits) << c.path;
        EXPECT_FALSE(w.shown()) << c.path;
        w.rec.sim->face_api().set_fault(c.path, zt_devsim::FaceFault::None);
    }
    EXPECT_EQ(crossStops, 0);

    // A span without records.
    w.popups.clear();
    w.child<QComboBox>("comboBox_FaceType")->setCurrentIndex(0);
    w.child<QDateTimeEdit>("dateTimeEdit_Face")->setDate(QDate(1999, 12, 31));
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() > 0; }, 30000));
    EXPECT_TRUE(w.popups.showedText(1520)) << w.popups.lastText().toStdString();

    // Refused before anything is posted.
    const int posted = w.face().size();
    const int waits = w.waits;
    w.rec.device->m_SupportFaceConfig = false;
    w.search();
    EXPECT_TRUE(w.popups.showedText(1791));
    w.rec.device->m_SupportFaceConfig = true;
    w.rec.device->m_IsHttps = 2;
    w.search();
    EXPECT_TRUE(w.popups.showedText(1637));
    w.rec.device->m_IsHttps = 0;
    w.click(w.ch[0]);
    w.search();
    EXPECT_EQ(w.face().size(), posted);
    EXPECT_EQ(w.waits, waits);
}

TEST(StatisticsFace, ExportHoldsSlotsGroupsAndTheSummary)
{
    FaceRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.click(w.ch[0]);
    w.child<QComboBox>("comboBox_FaceType")->setCurrentIndex(3); // quarterly
    w.child<QDateTimeEdit>("dateTimeEdit_Face")->setDate(QDate(2023, 11, 20));
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.shown(); }, 30000)) << w.popups.lastText().toStdString();
    EXPECT_EQ(w.tab->slotLabels(), (QStringList{"10", "11", "12"}));
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        FAIL() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/face.a.b.XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(w.tab->exportTo(dir.path() + QStringLiteral("/faces.q4.2023")));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\n"
                                                   "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                   "for r in ws.iter_rows(min_row=1,max_row=ws.max_row,max_col=10):\n"
                                                   "  print('|'.join('' if c.value is None else type(c.value).__name__+':'+str(c.value) for c in r))\n"),
              dir.path() + QStringLiteral("/faces.xlsx")});
    ASSERT_TRUE(py.waitForFinished(30000));
    // Per month of the quarter: each group's count and the month's total.
    std::map<int, std::map<int64_t, int>> per;
    std::map<int64_t, int> totals;
    int all = 0;
    for (int m = 10; m <= 12; ++m) {
        const Expected e = monthOf(2023, m, {0}, {});
        for (const auto& g : e.groups) {
            per[m][g.first] = g.second;
            totals[g.first] += g.second;
        }
        all += e.total;
    }
    // Every group of the records has its column, a group the device does not
    // list by its number; the summary follows the last group in every row
    // and is the sum of the row; the totals stand under their own headers.
    QStringList header{QStringLiteral("str:Start Time"), QStringLiteral("str:End Time")};
    for (const auto& t : totals)
        header << QStringLiteral("str:") + (t.first >= 1 && t.first <= 5 ? QStringList{"Stranger", "Allow list", "Block list", "Internal", "Visitors"}.at(int(t.first) - 1)
                                                                        : LoadStringFromID(10323).arg(t.first));
    header << QStringLiteral("str:Summary");
    auto padded = [](QStringList cells) {
        while (cells.size() < 10)
            cells << QString();
        return cells.join('|');
    };
    QStringList want{padded(header)};
    const QString ends[] = {"2023-10-31 23:59:59", "2023-11-30 23:59:59", "2023-12-31 23:59:59"};
    for (int m = 10; m <= 12; ++m) {
        QStringList row{QStringLiteral("datetime:2023-%1-01 00:00:00").arg(m), QStringLiteral("datetime:%1").arg(ends[m - 10])};
        int sum = 0;
        for (const auto& t : totals) {
            row << QStringLiteral("int:%1").arg(per[m][t.first]);
            sum += per[m][t.first];
        }
        row << QStringLiteral("int:%1").arg(sum);
        want << padded(row);
    }
    want << padded({});
    QStringList summary{QStringLiteral("str:Summary"), QString()};
    for (const auto& t : totals)
        summary << QStringLiteral("int:%1").arg(t.second);
    summary << QStringLiteral("int:%1").arg(all);
    want << padded(summary);
    // The headers name the groups as the legend on the page does.
    auto* legend = w.child<QListWidget>("m_pieListWidget");
    ASSERT_EQ(legend->count(), int(totals.size()));
    for (int i = 0; i < legend->count(); ++i)
        EXPECT_EQ(QStringLiteral("str:") + legend->itemWidget(legend->item(i))->findChild<QLabel*>("labGroupName")->text(),
                  header.at(2 + i));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(), want.join('\n').toStdString());

    // Saved like any file of the user: the mode the umask leaves, not owner-only.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.path() + QStringLiteral("/faces.xlsx")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    EXPECT_FALSE(w.tab->exportTo(QStringLiteral("/proc/no/such/faces")));
    EXPECT_TRUE(w.popups.showedText(481));
}

TEST(StatisticsFace, TheLegendFollowsAGroupRenamedOnTheRecorder)
{
    FaceRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.click(w.ch[0]);
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.shown(); }, 30000)) << w.popups.lastText().toStdString();
    auto* legend = w.child<QListWidget>("m_pieListWidget");
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < legend->count(); ++i)
            out << legend->itemWidget(legend->item(i))->findChild<QLabel*>("labGroupName")->text();
        return out;
    };
    ASSERT_TRUE(names().contains(QStringLiteral("Visitors")));
    // Renamed on the recorder; the group list is read again.
    std::vector<zt_devsim::FaceGroup> groups = zt_devsim::standard_face_groups();
    for (zt_devsim::FaceGroup& g : groups)
        if (g.name == "Visitors")
            g.name = "Guests";
    w.rec.sim->face_api().set_groups(groups);
    QTest::mouseClick(w.tab->findChild<QToolButton*>("m_btnRefresh"), Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return names().contains(QStringLiteral("Guests")); }, 20000))
        << names().join(',').toStdString();
    EXPECT_FALSE(names().contains(QStringLiteral("Visitors")));
    EXPECT_FALSE(names().contains(QString())) << "every row has a name";
    // Renamed again while the page is open: the next search reads the
    // groups again by itself.
    for (zt_devsim::FaceGroup& g : groups)
        if (g.name == "Guests")
            g.name = "Callers";
    w.rec.sim->face_api().set_groups(groups);
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.shown() && names().contains(QStringLiteral("Callers")); }, 20000))
        << names().join(',').toStdString();
    EXPECT_FALSE(names().contains(QStringLiteral("Guests")));
}

TEST(StatisticsFace, TheGroupListsRefreshReadsTheDevicesGroupsAgain)
{
    FaceRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.click(w.ch[0]);
    QTest::mouseClick(w.child<QPushButton>("m_btnGroup"), Qt::LeftButton);
    QListWidget* list = w.tab->groupList();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 5);
    // The recorder now has a sixth group.
    std::vector<zt_devsim::FaceGroup> groups = zt_devsim::standard_face_groups();
    groups.push_back({6, "Contractors"});
    w.rec.sim->face_api().set_groups(groups);
    QTest::mouseClick(w.tab->findChild<QToolButton*>("m_btnRefresh"), Qt::LeftButton);
    EXPECT_EQ(w.tab->groupTitle()->text(), LoadStringFromID(1347));
    ASSERT_TRUE(clienttest::waitFor([&] { return list->count() == 6; }, 20000))
        << w.tab->groupTitle()->text().toStdString();
    EXPECT_EQ(list->findItems(QStringLiteral("Contractors"), Qt::MatchExactly).size(), 1);
    EXPECT_EQ(w.tab->groupTitle()->text(), LoadStringFromID(1348));
}

// The face statistics search and its record slices against every form of
// answer the device speaks: what the operator is told, whether a chart is
// shown, and that the busy wait ends. One row per road, one column per form.
TEST(StatisticsFace, EveryRoadAgainstEveryForm)
{
    using zt_devsim::AnswerForm;
    for (AnswerForm form : zt_devsim::all_answer_forms()) {
        const std::string name = zt_devsim::answer_form_name(form);
        const bool transport = form == AnswerForm::Http500 || form == AnswerForm::Cut || form == AnswerForm::Held ||
                               form == AnswerForm::Sized;
        const bool refused = zt_devsim::answer_form_refuses(form) && !transport;
        const struct {
            const char* path;
            int refusal;
        } roads[] = {{"/API/AI/FaceStatistics/Search", 1518}, {"/API/AI/FaceStatistics/Get", 1519}};
        for (const auto& road : roads) {
            FaceRecorder w;
            ASSERT_TRUE(w.rec.ok);
            w.click(w.ch[0]);
            w.month(2024, 5);
            zt_devsim::AnswerFormSpec spec;
            spec.form = form;
            spec.hold_ms = 7000;           // past the client's shortened time-out
            spec.bytes = 9u * 1024 * 1024; // past the reply cap
            w.rec.sim->face_api().set_answer_form(road.path, spec);
            w.search();
            const std::string said = " | " + name + " " + road.path;
            if (refused || transport) {
                ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() > 0; }, 30000)) << said;
                QTest::qWait(100);
                EXPECT_EQ(w.popups.count(), 1) << w.popups.lastText().toStdString() << said;
                if (refused) {
                    EXPECT_TRUE(w.popups.showedText(road.refusal)) << w.popups.lastText().toStdString() << said;
                }
                EXPECT_FALSE(w.shown()) << said;
            } else {
                ASSERT_TRUE(clienttest::waitFor([&] { return w.shown(); }, 30000))
                    << w.popups.lastText().toStdString() << said;
                EXPECT_EQ(w.popups.count(), 0) << w.popups.lastText().toStdString() << said;
            }
            EXPECT_TRUE(clienttest::waitFor([&] { return w.stops >= w.waits; }, 30000)) << said;
        }
    }
}

// The room's table for the face tab: the search and the slices it turns
// through (several here), each against every form the recorder answers in.
TEST(StatisticsFace, EachRoadAgainstEveryAnswerForm)
{
    FaceRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.click(w.ch[0]);
    w.month(2024, 5);
    w.tab->setRecordsPerRequest(40);
    const auto shown = [&] { return w.shown(); };
    stattest::playRoad(w, "search", "/API/AI/FaceStatistics/Search", 1518, w.waits, w.stops, [&] { w.search(); },
                       shown);
    stattest::playRoad(w, "slices", "/API/AI/FaceStatistics/Get", 1519, w.waits, w.stops, [&] { w.search(); },
                       shown);
}

// Today's report: the recorder has seen no face of the hours still to come,
// so the bars of those hours stay empty, and the faces counted are those up
// to now (the page draws what the device sent).
TEST(StatisticsFace, TodayEndsAtThePresentHour)
{
    FaceRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.click(w.ch[0]);
    const QDateTime now = QDateTime::currentDateTime();
    if (QDateTime(now.date(), QTime(0, 0)).secsTo(QDateTime(now.date().addDays(1), QTime(0, 0))) != 86400)
        GTEST_SKIP() << "the clocks change today";
    w.child<QComboBox>("comboBox_FaceType")->setCurrentIndex(0); // daily
    w.child<QDateTimeEdit>("dateTimeEdit_Face")->setDate(now.date());
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.shown(); }, 30000)) << w.popups.lastText().toStdString();
    const QList<int> bars = barsOf(w.tab->barChart());
    ASSERT_EQ(bars.size(), 24);
    // The hour may turn while the search runs.
    const int hour = QDateTime::currentDateTime().time().hour();
    int counted = 0;
    for (int h = 0; h < 24; ++h) {
        if (h > hour) {
            EXPECT_EQ(bars[h], 0) << "hour " << h << " has not come";
        }
        counted += bars[h];
    }
    EXPECT_EQ(counted, w.tab->recordCount());
    const int64_t midnight = QDateTime(now.date(), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const auto upToNow = zt_devsim::face_statistics_records(midnight, midnight + 86399, {0}, {});
    ASSERT_FALSE(upToNow.empty() && hour > 0);
    if (!upToNow.empty()) {
        EXPECT_LE(upToNow.back().time, QDateTime(QDateTime::currentDateTime().date(), QDateTime::currentDateTime().time(),
                                             Qt::UTC).toSecsSinceEpoch());
    }
}
