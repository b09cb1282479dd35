// The attendance detail dialog over a searched week: the person's fields, the
// day's on-duty and off-duty records with pictures and statuses whatever
// order the device sent the records in, the table of the day's records with
// its check-all box and play buttons, day switching and its ends, and the
// calendar's language. Driven by mouse and key events in a shown frame.
#include "attendance_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "popup_spy.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztattendance.h"
#include "ztappsettings.h"
#include "ztattendancedetail.h"
#include "ztattendancedetaildelegate.h"
#include "ztattendancedetailtablemodel.h"
#include "ztattendancetablemodel.h"
#include "ztfacedevbtn.h"
#include "ztfacepicwidget.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace detaildialogtest {

using attendancetest::PinnedClock;

const QDate kMonday(2025, 3, 3);

QList<QDate> detailWeek()
{
    QList<QDate> d;
    for (int i = 0; i < 7; ++i)
        d << kMonday.addDays(i);
    return d;
}

QByteArray detailPng(const QColor& colour)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

struct Snap {
    int day; // days after Monday
    const char* start;
    const char* end;
    int endDays; // the end this many days after the start's date
    const char* uuid;
    int channel;
};

qint64 secs(const QDate& d, const char* t)
{
    return QDateTime(d, QTime::fromString(QLatin1String(t), QStringLiteral("hh:mm:ss")), Qt::UTC).toSecsSinceEpoch();
}

// Ann's week, in time order: Monday on time, Tuesday late and early, Wednesday
// one record, Thursday none, Friday into Saturday's first minutes.
const Snap kWeek[] = {
    {0, "08:30:00", "08:31:00", 0, "mon-a", 0}, {0, "12:00:00", "12:02:00", 0, "mon-b", 1},
    {0, "17:25:00", "17:30:00", 0, "mon-c", 0}, {1, "08:30:01", "08:40:00", 0, "tue-a", 0},
    {1, "17:00:00", "17:29:59", 0, "tue-b", 1}, {2, "09:00:00", "09:05:00", 0, "wed-a", 1},
    {4, "08:00:00", "08:05:00", 0, "fri-a", 0}, {4, "23:50:00", "00:20:00", 1, "fri-b", 1},
};

QColor colourOf(const char* uuid)
{
    return QColor(qHash(QByteArray(uuid)) % 200, 40, 200);
}

struct Week {
    modeltest::Registry registry;
    zt_fake::FakeDevices devices;
    DeviceIteminfo* device = nullptr;
    QString front, back;
    std::unique_ptr<PinnedClock> clock;
    QList<QJsonObject> snaps; // the snapped faces as the search returned them, with pictures

    bool newestFirst;

    // newestFirst: the device answers with the latest record first.
    explicit Week(bool newest) : newestFirst(newest)
    {
        zt_fake::DeviceSpec spec;
        spec.id = 91;
        spec.name = "Gate";
        device = devices.addDevice(spec);
        front = Model_ServiceLocator::getChName(devices.addChannel(9100, device, 0));
        back = Model_ServiceLocator::getChName(devices.addChannel(9101, device, 1));
        clock = std::make_unique<PinnedClock>(QDateTime(kMonday.addDays(10), QTime(9, 0), Qt::UTC));
    }

    // The search's results in the shared table, as the page leaves them
    // (the page empties the table when it is made).
    void search()
    {
        snaps.clear();
        ZTAttendanceTableModel* table = Model_ServiceLocator::getAttendModel();
        table->clearAttendances();
        table->personIds.clear();
        table->setPersonInfo({QJsonObject{{"Id", 5}, {"GrpId", 2}, {"Name", "Ann"}},
                              QJsonObject{{"Id", 6}, {"GrpId", 2}, {"Name", "Bob"}}},
                             {{2, QJsonObject{{"Name", "Staff"}}}});
        table->updateHeaderData(detailWeek());
        table->setInitTime(QTime(8, 30), QTime(17, 30), {6, 7});
        QJsonArray page;
        for (const Snap& s : kWeek) {
            const QDate d = kMonday.addDays(s.day);
            const QJsonObject o{{"MatchedFaceId", 5},
                                {"StartTime", secs(d, s.start)},
                                {"EndTime", secs(d.addDays(s.endDays), s.end)},
                                {"Chn", s.channel},
                                {"UUId", s.uuid},
                                {"Background", QString::fromLatin1(detailPng(colourOf(s.uuid)).toBase64())}};
            page.append(o);
            snaps.append(o);
        }
        if (newestFirst) {
            QJsonArray reversed;
            for (int i = page.size() - 1; i >= 0; --i)
                reversed.append(page.at(i));
            page = reversed;
        }
        table->setInfo(page);
        table->setFailInfo({6});
    }
};

// The dialog as the page opens it, in its frame, shown.
struct Opened {
    ZTAttendance page{nullptr};
    ZTAttendanceDetail* detail = nullptr;
    std::unique_ptr<Dialog_Base> frame;
    Ui::ZTAttendanceDetail* ui = nullptr;

    Opened(Week& w, qint64 person, QList<QJsonObject> persons, QList<QJsonObject> libPics)
    {
        w.search();
        detail = new ZTAttendanceDetail(&page);
        detail->m_nPersonId = person;
        detail->m_pDevice = w.device;
        detail->m_DateList = detailWeek();
        detail->m_PersonList = persons;
        detail->m_LibPicList = libPics;
        detail->m_SnapPicList = w.snaps;
        detail->m_pDetailModel->checkedRows.clear();
        detail->updateData();
        frame = std::make_unique<Dialog_Base>(detail, LoadStringFromID(1011), nullptr, true, 0);
        frame->show();
        ui = detail->form();
        QTest::mouseClick(ui->m_pWidDuty, Qt::LeftButton);
    }
    ~Opened() { frame.reset(); }

    QString status(QLineEdit* line) const { return line->text(); }
    void next() { QTest::mouseClick(ui->m_pBtnNextDay, Qt::LeftButton); }
    void prev() { QTest::mouseClick(ui->m_pBtnPrevDay, Qt::LeftButton); }
    QPoint cellCentre(int row, int column) const { return ui->tableView->visualRect(ui->tableView->model()->index(row, column)).center(); }
    void clickCheck(int row)
    {
        QStyleOptionViewItem opt;
        opt.rect = ui->tableView->visualRect(ui->tableView->model()->index(row, 0));
        QTest::mouseClick(ui->tableView->viewport(), Qt::LeftButton, {}, detail->m_pDelegate->getCheckBoxRect(opt).center());
    }
};

QJsonObject ann()
{
    return QJsonObject{{"Id", 5},       {"Age", 34},          {"Sex", 1},           {"Country", "Norway"},
                       {"Nation", "NO"}, {"NativePlace", "Bergen"}, {"IdCode", "X-17"}, {"Job", "Nurse"},
                       {"Phone", "555"}, {"Email", "ann@example.org"}, {"Domicile", "Oslo"}, {"Remark", "night shifts"}};
}

QJsonObject annPicture()
{
    return QJsonObject{{"Id", 5}, {"Image1", QString::fromLatin1(detailPng(Qt::yellow).toBase64())}};
}

QImage iconOf(const char* name)
{
    return QPixmap(ResFun::GetPngResUrlByName(QLatin1String(name), true)).toImage();
}

QRgb centre(ZTFacePicWidget* w)
{
    const QImage& img = w->picture();
    return img.isNull() ? 0 : img.pixel(img.width() / 2, img.height() / 2);
}

} // namespace detaildialogtest

// Each day of the week as the duty page shows it, for records sent oldest
// first and newest first alike: on duty the earliest start, off duty the
// latest end (a record into the next day ends latest).
TEST(AttendanceDetailDialog, DutyPageOfEveryDayInEitherOrder)
{
    using namespace detaildialogtest;
    for (bool newestFirst : {false, true}) {
        SCOPED_TRACE(newestFirst ? "newest first" : "oldest first");
        Week w(newestFirst);
        Opened d(w, 5, {ann()}, {annPicture()});
        struct Day {
            const char* on;
            const char* onPic;
            int onStatus;
            const char* onIcon;
            const char* off;
            const char* offPic;
            int offStatus;
            const char* offIcon;
            int rows;
        };
        const Day days[] = {
            {"08:30:00", "mon-a", 159, "faceID/attendance_normal", "17:30:00", "mon-c", 159, "faceID/attendance_normal", 3},
            {"08:30:01", "tue-a", 1337, "faceID/attendance_late", "17:29:59", "tue-b", 1338, "faceID/attendance_leaveearly", 2},
            {"09:00:00", "wed-a", 1337, "faceID/attendance_late", "", nullptr, 1339, "faceID/attendance_absence", 1},
            {"", nullptr, 1339, "faceID/attendance_absence", "", nullptr, 1339, "faceID/attendance_absence", 0},
            {"08:00:00", "fri-a", 159, "faceID/attendance_normal", "00:20:00", "fri-b", 159, "faceID/attendance_normal", 2},
            {"", nullptr, 159, "faceID/attendance_normal", "", nullptr, 159, "faceID/attendance_normal", 0},
            {"", nullptr, 159, "faceID/attendance_normal", "", nullptr, 159, "faceID/attendance_normal", 0},
        };
        if (!newestFirst)
            d.frame->grab().save(clienttest::outputDir() + "/attendance_detail_duty.png");
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(kMonday.addDays(i).toString(Qt::ISODate).toStdString());
            const Day& e = days[i];
            EXPECT_EQ(d.ui->m_pDateTime->date(), kMonday.addDays(i));
            EXPECT_EQ(d.ui->m_pLineTimeOn->text(), QLatin1String(e.on));
            EXPECT_EQ(d.ui->m_pLineTimeOff->text(), QLatin1String(e.off));
            EXPECT_EQ(d.ui->m_pLineStateOn->text(), LoadStringFromID(e.onStatus));
            EXPECT_EQ(d.ui->m_pLineStateOff->text(), LoadStringFromID(e.offStatus));
            EXPECT_EQ(d.ui->m_pStateOn->pixmap(Qt::ReturnByValue).toImage(), iconOf(e.onIcon));
            EXPECT_EQ(d.ui->m_pStateOff->pixmap(Qt::ReturnByValue).toImage(), iconOf(e.offIcon));
            EXPECT_EQ(centre(d.ui->m_pFacePicOn), e.onPic ? colourOf(e.onPic).rgb() : 0u);
            EXPECT_EQ(centre(d.ui->m_pFacePicOff), e.offPic ? colourOf(e.offPic).rgb() : 0u);
            EXPECT_EQ(d.ui->tableView->model()->rowCount(), e.rows);
            d.next();
        }
        // The rows of Monday name the channels and follow the device's order.
        for (int i = 0; i < 7; ++i)
            d.prev();
        QAbstractItemModel* m = d.ui->tableView->model();
        ASSERT_EQ(m->rowCount(), 3);
        QStringList rows;
        for (int r = 0; r < 3; ++r)
            rows << m->index(r, 1).data().toString() + "|" + m->index(r, 2).data().toString() + "|" +
                        m->index(r, 3).data().toString();
        QStringList expected{w.front + "|2025-03-03 08:30:00|2025-03-03 08:31:00",
                             w.back + "|2025-03-03 12:00:00|2025-03-03 12:02:00",
                             w.front + "|2025-03-03 17:25:00|2025-03-03 17:30:00"};
        if (newestFirst)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected);
    }
}

// A day with one record after a day with an off-duty record: the off-duty
// block is emptied. The person's own fields and picture; "Sex" 2 leaves the line empty.
TEST(AttendanceDetailDialog, PersonPageAndOneRecordDay)
{
    using namespace detaildialogtest;
    Week w(false);
    {
        Opened d(w, 5, {ann()}, {annPicture()});
        EXPECT_EQ(d.ui->stackedWidget->currentIndex(), 1);
        QTest::mouseClick(d.ui->m_pWidInfo, Qt::LeftButton);
        EXPECT_EQ(d.ui->stackedWidget->currentIndex(), 0);
        const std::pair<QLineEdit*, QString> fields[] = {
            {d.ui->m_pLineGroup, "Staff"},     {d.ui->m_pLineName, "Ann"},          {d.ui->m_pLineAge, "34"},
            {d.ui->m_pLineSex, LoadStringFromID(1018)}, {d.ui->m_pLineCountry, "Norway"}, {d.ui->m_pLineNationality, "NO"},
            {d.ui->m_pLineNative, "Bergen"},   {d.ui->m_pLineIDCode, "X-17"},       {d.ui->m_pLineOccupa, "Nurse"},
            {d.ui->m_pLinePhoneNum, "555"},    {d.ui->m_pLineEmail, "ann@example.org"}, {d.ui->m_pLineResidence, "Oslo"},
            {d.ui->m_pLineRemark, "night shifts"},
        };
        for (const auto& f : fields)
            EXPECT_EQ(f.first->text(), f.second) << f.first->objectName().toStdString();
        EXPECT_EQ(centre(d.ui->m_pFacePic), QColor(Qt::yellow).rgb());
        EXPECT_TRUE(d.ui->m_pLineAge->isReadOnly());

        QTest::mouseClick(d.ui->m_pWidDuty, Qt::LeftButton);
        d.next();
        ASSERT_EQ(d.ui->m_pLineTimeOff->text(), "17:29:59");
        d.next();
        EXPECT_EQ(d.ui->m_pLineTimeOff->text(), "");
        EXPECT_EQ(centre(d.ui->m_pFacePicOff), 0u);
        EXPECT_EQ(d.ui->m_pLineStateOff->text(), LoadStringFromID(1339));
    }
    // No library record or picture: the day is shown all the same.
    QJsonObject other = ann();
    other["Sex"] = 2;
    Opened d(w, 5, {other}, {});
    EXPECT_EQ(d.ui->m_pLineSex->text(), "");
    EXPECT_EQ(centre(d.ui->m_pFacePic), 0u);
    EXPECT_EQ(d.ui->m_pLineTimeOn->text(), "08:30:00");
    EXPECT_EQ(d.ui->tableView->model()->rowCount(), 3);
    Opened bob(w, 6, {QJsonObject{{"Id", 6}, {"Sex", 0}}}, {});
    EXPECT_EQ(bob.ui->m_pLineSex->text(), LoadStringFromID(1017));
    EXPECT_EQ(bob.ui->m_pLineName->text(), "Bob");
    EXPECT_EQ(bob.ui->tableView->model()->rowCount(), 0);
    EXPECT_EQ(bob.ui->m_pLineStateOn->text(), LoadStringFromID(1339));
}

// Previous at the first date and next at the last do nothing; the date edit
// moves the day within the range, and outside it says so and stays.
TEST(AttendanceDetailDialog, DaySwitchingAndItsEnds)
{
    using namespace detaildialogtest;
    Week w(false);
    Opened d(w, 5, {ann()}, {annPicture()});
    zt_fake::PopupSpy popups;
    d.prev();
    EXPECT_EQ(d.detail->m_nCurDayIndex, 0);
    EXPECT_EQ(d.ui->m_pDateTime->date(), kMonday);
    for (int i = 0; i < 10; ++i)
        d.next();
    EXPECT_EQ(d.detail->m_nCurDayIndex, 6);
    EXPECT_EQ(d.ui->m_pDateTime->date(), kMonday.addDays(6));
    for (int i = 0; i < 4; ++i)
        d.prev();
    EXPECT_EQ(d.ui->m_pDateTime->date(), kMonday.addDays(2));
    EXPECT_EQ(popups.count(), 0);

    QDateEdit* edit = d.ui->m_pDateTime;
    edit->setFocus();
    edit->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(d.detail->m_nCurDayIndex, 3);
    EXPECT_EQ(d.ui->tableView->model()->rowCount(), 0);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(d.detail->m_nCurDayIndex, 4);
    EXPECT_EQ(d.ui->m_pLineTimeOn->text(), "08:00:00");

    edit->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_TRUE(popups.showedText(9890));
    EXPECT_EQ(popups.count(), 1);
    EXPECT_EQ(d.detail->m_nCurDayIndex, 4);
    EXPECT_EQ(edit->date(), kMonday.addDays(4));
    EXPECT_EQ(d.ui->m_pLineTimeOn->text(), "08:00:00");
}

// A date typed into the date edit, year first, moves the day once it is
// finished. Beside it: the arrow keys step the day (the test above).
TEST(AttendanceDetailDialog, ATypedDateMovesTheDay)
{
    using namespace detaildialogtest;
    const struct {
        const char* what;
        const char* typed;
        int index; // the day shown after
    } cases[] = {
        {"a day of the range", "2025-3-4", 1},
        {"the last day of the range", "2025-3-9", 6},
        {"a day mid-week", "2025-3-7", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Week w(false);
        Opened d(w, 5, {ann()}, {annPicture()});
        zt_fake::PopupSpy popups;
        QDateEdit* edit = d.ui->m_pDateTime;
        const int index = c.index;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QLatin1String(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(d.detail->m_nCurDayIndex, index);
        EXPECT_EQ(edit->date(), kMonday.addDays(index));
        EXPECT_EQ(popups.count(), 0);
    }
}

// Rows checked one by one move the header box through partly checked to
// checked; the box checks all rows from partly checked, unchecks all from
// checked; a day switch starts without checks. The play button plays its row.
TEST(AttendanceDetailDialog, ChecksWithTheHeaderBoxAndPlayButtons)
{
    using namespace detaildialogtest;
    Week w(false);
    Opened d(w, 5, {ann()}, {annPicture()});
    ZTAttendanceDetailTableModel* m = d.detail->m_pDetailModel;
    QCheckBox* box = d.detail->m_pHeaderChk;
    ASSERT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isTristate());
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    QSignalSpy boxChanges(box, &QCheckBox::stateChanged);

    d.clickCheck(1);
    EXPECT_EQ(m->getChkLs(), QList<int>{1});
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    d.clickCheck(0);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    d.clickCheck(2);
    EXPECT_EQ(m->getChkLs(), (QList<int>{1, 0, 2}));
    EXPECT_EQ(box->checkState(), Qt::Checked);
    d.clickCheck(0);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(boxChanges.count(), 0); // the box followed without a signal of its own

    QSignalSpy applied(d.detail, &ZTAttendanceDetail::headerViewStateChange);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(m->getChkLs(), (QList<int>{0, 1, 2}));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_TRUE(m->getChkLs().isEmpty());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    ASSERT_EQ(applied.count(), 3);
    EXPECT_EQ(applied.at(0).at(0).toInt(), 2);
    EXPECT_EQ(applied.at(1).at(0).toInt(), 0);
    EXPECT_EQ(applied.at(2).at(0).toInt(), 2);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(m->index(r, 0).data(ZTAttendanceDetailTableModel::CheckRole).toBool());

    d.next();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_TRUE(m->getChkLs().isEmpty());

    // Tuesday's second row is played by the page over its span; a click
    // beside the button plays nothing.
    QTest::mouseClick(d.ui->tableView->viewport(), Qt::LeftButton, {}, d.cellCentre(1, 4));
    EXPECT_EQ(d.page.m_curPicId.toString(), "tue-b");
    EXPECT_EQ(d.page.m_startTime, QDateTime(kMonday.addDays(1), QTime(17, 0), Qt::UTC));
    EXPECT_EQ(d.page.m_endTime, QDateTime(kMonday.addDays(1), QTime(17, 29, 59), Qt::UTC));
    d.page.m_curPicId = -1;
    const QRect cell = d.ui->tableView->visualRect(m->index(0, 4));
    QTest::mouseClick(d.ui->tableView->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, cell.center().y()));
    EXPECT_EQ(d.page.m_curPicId, QVariant(-1));
}

// The calendar pop-up speaks the program's language (any country).
TEST(AttendanceDetailDialog, CalendarLanguageTable)
{
    using namespace detaildialogtest;
    Week w(false);
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    ASSERT_NE(s, nullptr);
    const QString key = s->languageCurrent.key();
    const QVariant before = ZTAppSettingItemBase::settings()->value(key);
    const std::pair<unsigned, QLocale::Language> table[] = {
        {1, QLocale::English},      {2, QLocale::Chinese},     {4, QLocale::Russian},    {8, QLocale::German},
        {16, QLocale::Ukrainian},   {32, QLocale::Italian},    {64, QLocale::Greek},     {128, QLocale::Polish},
        {256, QLocale::French},     {512, QLocale::Spanish},   {1024, QLocale::Polish},  {2048, QLocale::Korean},
        {4096, QLocale::Turkish},   {8192, QLocale::Portuguese}, {16384, QLocale::Portuguese}, {32768, QLocale::Dutch},
        {65536, QLocale::Chinese},  {131072, QLocale::Japanese}, {262144, QLocale::English}, {524288, QLocale::English},
        {3, QLocale::English},
    };
    QWidget page;
    for (const auto& row : table) {
        ZTAppSettingItemBase::settings()->setValue(key, row.first);
        ZTAttendanceDetail detail(&page);
        EXPECT_EQ(detail.form()->m_pDateTime->calendarWidget()->locale().language(), row.second) << row.first;
        EXPECT_TRUE(detail.form()->m_pDateTime->calendarPopup());
    }
    if (before.isValid())
        ZTAppSettingItemBase::settings()->setValue(key, before);
    else
        ZTAppSettingItemBase::settings()->remove(key);
}
