// The attendance time line in its frame: the axis mapping, the zoom levels
// and window moves driven by the frame's buttons, a press choosing the date
// and the release choosing the time and record (records in either order),
// and a week of bars photographed with the colours of the working hours.
#include "attendance_test_env.h"

#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "sstoolbutton.h"
#include "ztattendancescroll.h"
#include "ztattendancetablemodel.h"
#include "ztattendancetimeline.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace timelinetest {

using attendancetest::PinnedClock;

const QDate kMon(2025, 3, 3);

QList<QDate> lineDays(const QDate& first, int n)
{
    QList<QDate> d;
    for (int i = 0; i < n; ++i)
        d << first.addDays(i);
    return d;
}

struct Rec {
    int day;
    const char* start;
    const char* end;
    int endDays;
    const char* uuid;
};

QJsonObject lineSnap(qint64 person, const QDate& first, const Rec& r)
{
    auto at = [](const QDate& d, const char* t) {
        return QDateTime(d, QTime::fromString(QLatin1String(t), QStringLiteral("hh:mm:ss")), Qt::UTC)
            .toSecsSinceEpoch();
    };
    const QDate d = first.addDays(r.day);
    return QJsonObject{{"MatchedFaceId", person},
                       {"StartTime", at(d, r.start)},
                       {"EndTime", at(d.addDays(r.endDays), r.end)},
                       {"Chn", r.day % 2},
                       {"UUId", r.uuid}};
}

// The search's table holding one person's records, sent in the given order.
void seedLine(qint64 person, const QList<QDate>& dates, const QList<Rec>& recs, bool newestFirst)
{
    ZTAttendanceTableModel* table = Model_ServiceLocator::getAttendModel();
    table->clearAttendances();
    table->personIds.clear();
    table->setPersonInfo({QJsonObject{{"Id", person}, {"GrpId", 1}, {"Name", "Ann"}}}, {{1, QJsonObject{{"Name", "Staff"}}}});
    table->updateHeaderData(dates);
    table->setInitTime(QTime(8, 30), QTime(17, 30), {6, 7});
    QJsonArray page;
    for (const Rec& r : recs)
        page.append(lineSnap(person, dates.first(), r));
    if (newestFirst) {
        QJsonArray rev;
        for (int i = page.size() - 1; i >= 0; --i)
            rev.append(page.at(i));
        page = rev;
    }
    table->setInfo(page);
}

const QList<Rec> kWeekRecs = {
    {0, "08:30:00", "08:31:00", 0, "mon-a"}, {0, "12:00:00", "12:02:00", 0, "mon-b"},
    {0, "17:25:00", "17:30:00", 0, "mon-c"}, {1, "08:29:59", "09:10:00", 0, "tue-a"},
    {1, "16:00:00", "18:00:00", 0, "tue-b"}, {2, "09:00:00", "12:00:00", 0, "wed-a"},
    {4, "07:00:00", "08:00:00", 0, "fri-a"}, {4, "23:50:00", "00:20:00", 1, "fri-b"},
};

struct Frame {
    modeltest::Registry registry;
    PinnedClock clock{QDateTime(kMon.addDays(30), QTime(12, 0), Qt::UTC)};
    std::unique_ptr<ZTAttendanceScroll> frame;
    ZTAttendanceTimeLine* line = nullptr;

    Frame()
    {
        frame = std::make_unique<ZTAttendanceScroll>(nullptr);
        frame->resize(900, 600);
        frame->show();
        line = frame->m_pTimeLine;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void load(qint64 person, const QList<QDate>& dates)
    {
        frame->m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        line->updateData(person, dates, QTime(8, 30), QTime(17, 30));
        line->repaint();
        frame->repaint();
    }
    void click(SSToolButton* b, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(b, Qt::LeftButton);
    }
    QString window() const
    {
        return QString("%1 %2 %3-%4 /%5 M%6")
            .arg(line->m_nZoomLevel)
            .arg(line->m_AxisStartTime.toString("hh:mm"))
            .arg(line->m_nFirstUnit)
            .arg(line->m_nLastUnit)
            .arg(line->m_nUnitsPerDay)
            .arg(line->m_nMinutesPerUnit);
    }
    int xOf(const QTime& t) const { return line->m_nLeftMargin + line->ChangeTimeToPos(t.hour(), t.minute(), t.second()); }
    // A press on a row's bar band, the release at the given time of day.
    void pick(int row, const QTime& t, int yOffset = 3)
    {
        const int y = row * line->m_nRowHeight + yOffset;
        QTest::mousePress(line, Qt::LeftButton, {}, QPoint(400, y));
        QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(xOf(t), y));
    }
};

bool nearRgb(QRgb px, QColor c)
{
    return std::abs(qRed(px) - c.red()) < 40 && std::abs(qGreen(px) - c.green()) < 40 && std::abs(qBlue(px) - c.blue()) < 40;
}

} // namespace timelinetest

// The axis of 12 divisions from x 70, 60 pixels each in the page's frame:
// times to pixels at two levels, pixels back to times, and the window moves
// and zoom steps of the frame's buttons with their ends.
TEST(AttendanceTimeLine, AxisZoomAndWindowMoves)
{
    using namespace timelinetest;
    Frame f;
    ZTAttendanceTimeLine* t = f.line;
    ASSERT_EQ(t->size(), QSize(880, 775));
    ASSERT_EQ(t->m_nUnitWidth, 60);
    const struct {
        int h, m, s;
        int offset;
    } level0[] = {{0, 0, 0, 0}, {2, 0, 0, 60}, {8, 30, 0, 255}, {17, 30, 0, 525}, {23, 59, 59, 720}, {0, 1, 0, 1}};
    for (const auto& r : level0)
        EXPECT_EQ(t->ChangeTimeToPos(r.h, r.m, r.s), r.offset) << r.h << ":" << r.m << ":" << r.s;
    EXPECT_LT(t->ChangeTimeToPos(-1, -1, -1), 0);
    QTime at(0, 0);
    EXPECT_TRUE(t->GetCurTimeByPos(130, at));
    EXPECT_EQ(at, QTime(2, 0));
    at = QTime(0, 0);
    EXPECT_FALSE(t->GetCurTimeByPos(790, at));
    EXPECT_FALSE(t->GetCurTimeByPos(69, at));
    EXPECT_EQ(at, QTime(0, 0));

    ZTAttendanceScroll& s = *f.frame;
    const struct Step {
        SSToolButton* button;
        int times;
        const char* window;
    } steps[] = {
        {s.m_pPrevBtn, 1, "0 00:00 0-0 /0 M120"}, // no move before the first zoom change
        {s.m_pNextBtn, 1, "0 00:00 0-0 /0 M120"},
        {s.m_pZoomSubBtn, 1, "0 00:00 0-0 /0 M120"}, // coarsest already
        {s.m_pZoomSumBtn, 1, "1 00:00 0-12 /24 M60"},
        {s.m_pPrevBtn, 1, "1 00:00 0-12 /24 M60"},
        {s.m_pNextBtn, 12, "1 12:00 12-24 /24 M60"},
        {s.m_pNextBtn, 1, "1 12:00 12-24 /24 M60"},
        {s.m_pZoomSumBtn, 1, "2 12:00 24-36 /48 M30"},
        {s.m_pNextBtn, 12, "2 18:00 36-48 /48 M30"},
        {s.m_pZoomSubBtn, 1, "1 12:00 12-24 /24 M60"}, // 24:00 less 12 hours
        {s.m_pPrevBtn, 3, "1 09:00 9-21 /24 M60"},
        {s.m_pZoomSumBtn, 1, "2 09:00 18-30 /48 M30"},
        {s.m_pZoomSumBtn, 1, "3 09:00 36-48 /96 M15"},
        {s.m_pZoomSumBtn, 1, "4 09:00 54-66 /144 M10"},
        {s.m_pZoomSumBtn, 1, "5 09:00 108-120 /288 M5"},
        {s.m_pZoomSumBtn, 1, "5 09:00 108-120 /288 M5"}, // finest already
        {s.m_pPrevBtn, 1, "5 08:55 107-119 /288 M5"},
        {s.m_pZoomSubBtn, 5, "0 00:00 0-12 /12 M120"},
    };
    for (const Step& st : steps) {
        f.click(st.button, st.times);
        EXPECT_EQ(f.window(), QLatin1String(st.window)) << st.button->objectName().toStdString() << " x" << st.times;
    }
    // At level 3 from 06:00 the on-duty time is 150 minutes, ten divisions, in.
    f.click(s.m_pZoomSumBtn, 3);
    f.click(s.m_pNextBtn, 24);
    ASSERT_EQ(f.window(), QLatin1String("3 06:00 24-36 /96 M15"));
    EXPECT_EQ(t->ChangeTimeToPos(8, 30, 0), 600);
    EXPECT_LT(t->ChangeTimeToPos(5, 0, 0), 0);
    at = QTime(0, 0);
    EXPECT_TRUE(t->GetCurTimeByPos(70 + 600, at));
    EXPECT_EQ(at, QTime(8, 30));
    f.click(s.m_pZoomSubBtn, 3);
}

// A press on the top 12 pixels of a row chooses its date; the release picks,
// by the time under the pointer, the earliest-starting record of that date
// that ends later, whichever order the device sent them in, and offers it
// with its start moved to that time.
TEST(AttendanceTimeLine, PressAndReleasePickDateTimeAndRecord)
{
    using namespace timelinetest;
    for (bool newestFirst : {false, true}) {
        SCOPED_TRACE(newestFirst ? "newest first" : "oldest first");
        Frame f;
        const QList<QDate> dates = lineDays(kMon, 7);
        seedLine(5, dates, kWeekRecs, newestFirst);
        f.load(5, dates);
        ZTAttendanceTimeLine* t = f.line;
        const int h = t->m_nRowHeight;
        ASSERT_EQ(h, (775 - 30) / 7);
        QSignalSpy offered(t, &ZTAttendanceTimeLine::readyPlay);

        const struct {
            int row;
            QTime at;
            int yOffset;
            const char* picked; // nullptr: nothing offered
            QTime start;
        } cases[] = {
            {0, QTime(12, 0), 0, "mon-b", QTime(12, 0)},
            {0, QTime(12, 0), 11, "mon-b", QTime(12, 0)},
            {0, QTime(12, 0), 12, nullptr, {}},          // below the bar band
            {1, QTime(12, 0), h - 1, nullptr, {}},
            {0, QTime(8, 30), 3, "mon-a", QTime(8, 30)},
            {0, QTime(10, 0), 3, "mon-b", QTime(10, 0)}, // in a gap: the next record
            {0, QTime(18, 0), 3, nullptr, {}},           // after the day's last end
            {1, QTime(9, 0), 3, "tue-a", QTime(9, 0)},
            {1, QTime(17, 0), 3, "tue-b", QTime(17, 0)},
            {3, QTime(9, 0), 3, nullptr, {}},            // a day without records
            {4, QTime(23, 56), 3, "fri-b", QTime(23, 56)}, // runs past midnight
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("row %1 at %2 y+%3").arg(c.row).arg(c.at.toString()).arg(c.yOffset).toStdString());
            offered.clear();
            f.pick(c.row, c.at, c.yOffset);
            if (!c.picked) {
                EXPECT_EQ(offered.count(), 0);
                continue;
            }
            ASSERT_EQ(offered.count(), 1);
            EXPECT_TRUE(t->m_bRowSelected);
            EXPECT_EQ(t->m_SelectedDate, dates.at(c.row));
            const auto r = offered.at(0).at(0).value<ZTAttendanceObj::HumanType>();
            EXPECT_EQ(r.snapId.toString(), QLatin1String(c.picked));
            EXPECT_EQ(r.startTime, c.start);
            EXPECT_EQ(r.startDateTime.date(), dates.at(c.row));
        }
        // The press chooses the date, the release only the time: a release
        // over Monday's row after a press on Tuesday's plays Tuesday.
        offered.clear();
        QTest::mousePress(t, Qt::LeftButton, {}, QPoint(400, h + 2));
        QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(f.xOf(QTime(16, 30)), 2));
        ASSERT_EQ(offered.count(), 1);
        EXPECT_EQ(offered.at(0).at(0).value<ZTAttendanceObj::HumanType>().snapId.toString(), "tue-b");
        // Left of the axis counts as midnight: the day's first record from 00:00.
        offered.clear();
        QTest::mousePress(t, Qt::LeftButton, {}, QPoint(400, 2));
        QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(30, 2));
        ASSERT_EQ(offered.count(), 1);
        EXPECT_EQ(offered.at(0).at(0).value<ZTAttendanceObj::HumanType>().snapId.toString(), "mon-a");
        EXPECT_EQ(offered.at(0).at(0).value<ZTAttendanceObj::HumanType>().startTime, QTime(0, 0));
        // The date row is red while chosen; a press beside every band clears the choice.
        // (Checked after the short bars below.)
        {
            // A snapshot of one second, drawn 30 s long on the pixel its start
            // rounds to: a click on any pixel of its bar plays it, from its
            // start when the pixel reads past its own end; one pixel further
            // on is the gap after it.
            Frame g;
            seedLine(6, dates, {{0, "17:37:50", "17:37:51", 0, "short"}, {0, "17:52:10", "17:52:11", 0, "next"}},
                     newestFirst);
            g.load(6, dates);
            QSignalSpy shortOffered(g.line, &ZTAttendanceTimeLine::readyPlay);
            const int barX = g.xOf(QTime(17, 37, 50));
            ASSERT_EQ(barX, g.xOf(QTime(17, 38, 20))) << "one pixel at the widest zoom";
            QTime read(0, 0);
            ASSERT_TRUE(g.line->GetCurTimeByPos(barX, read));
            ASSERT_GT(read, QTime(17, 37, 51)) << "the pixel reads past the snapshot's end";
            QTest::mousePress(g.line, Qt::LeftButton, {}, QPoint(barX, 3));
            QTest::mouseRelease(g.line, Qt::LeftButton, {}, QPoint(barX, 3));
            ASSERT_EQ(shortOffered.count(), 1);
            auto r = shortOffered.at(0).at(0).value<ZTAttendanceObj::HumanType>();
            EXPECT_EQ(r.snapId.toString(), "short");
            EXPECT_EQ(r.startTime, QTime(17, 37, 50));
            EXPECT_EQ(r.endTime, QTime(17, 37, 51));
            shortOffered.clear();
            QTest::mousePress(g.line, Qt::LeftButton, {}, QPoint(barX + 2, 3));
            QTest::mouseRelease(g.line, Qt::LeftButton, {}, QPoint(barX + 2, 3));
            ASSERT_EQ(shortOffered.count(), 1);
            r = shortOffered.at(0).at(0).value<ZTAttendanceObj::HumanType>();
            EXPECT_EQ(r.snapId.toString(), "next");
            QTime gap(0, 0);
            g.line->GetCurTimeByPos(barX + 2, gap);
            EXPECT_EQ(r.startTime, gap) << "a click in the gap plays from its own time";
            seedLine(5, dates, kWeekRecs, newestFirst);
            f.load(5, dates);
        }
        QTest::mousePress(t, Qt::LeftButton, {}, QPoint(400, 6 * h + 20));
        EXPECT_FALSE(t->m_bRowSelected);
        offered.clear();
        QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(f.xOf(QTime(9, 0)), 2));
        EXPECT_EQ(offered.count(), 0);
    }
}

// A week as the page shows it: red bars inside the working hours, green
// outside them and across midnight, the duty marks, nothing on days without
// records; a person the table does not hold clears the line.
TEST(AttendanceTimeLine, WeekScreenshot)
{
    using namespace timelinetest;
    Frame f;
    const QList<QDate> dates = lineDays(kMon, 7);
    seedLine(5, dates, kWeekRecs, true);
    f.load(5, dates);
    const QImage shot = f.frame->grab().toImage();
    shot.save(clienttest::outputDir() + "/attendance_timeline_week.png");
    const int h = f.line->m_nRowHeight;
    const int top = 30; // the scroll area's place in the frame
    auto px = [&](const QTime& t, int row, int dy = 5) { return shot.pixel(f.xOf(t), top + row * h + dy); };
    const QColor red(255, 0, 0), green(0, 255, 0);
    EXPECT_TRUE(nearRgb(px(QTime(12, 1), 0), red));               // inside the hours
    EXPECT_TRUE(nearRgb(px(QTime(17, 27), 0), red));              // ends exactly at off duty
    EXPECT_TRUE(nearRgb(px(QTime(9, 0), 1), green));              // starts a second early
    EXPECT_TRUE(nearRgb(px(QTime(17, 0), 1), green));             // ends after off duty
    EXPECT_TRUE(nearRgb(px(QTime(10, 30), 2), red));              // 09:00-12:00, the whole span
    EXPECT_TRUE(nearRgb(px(QTime(11, 50), 2), red));
    EXPECT_TRUE(nearRgb(px(QTime(7, 30), 4), green));             // before on duty
    EXPECT_TRUE(nearRgb(px(QTime(23, 56), 4), green));            // into Saturday
    EXPECT_TRUE(nearRgb(shot.pixel(f.line->m_nLeftMargin + 12 * 60 + 4, top + 4 * h + 5), green)); // past 24:00
    EXPECT_FALSE(nearRgb(px(QTime(14, 0), 0), red));              // no bar between records
    for (int row : {3, 5}) // the days without records (Sunday lies below the frame's view)
        for (int hour = 1; hour < 24; hour += 2) {
            const QRgb p = px(QTime(hour, 10), row, 2);
            EXPECT_FALSE(nearRgb(p, red) || nearRgb(p, green)) << row << " " << hour;
        }
    // The duty marks run the whole height; the axis' labels sit below.
    for (const QTime& duty : {QTime(8, 30), QTime(17, 30)}) {
        EXPECT_EQ(f.line->m_nOnDutyX, f.xOf(QTime(8, 30)));
        EXPECT_EQ(f.line->m_nOffDutyX, f.xOf(QTime(17, 30)));
        int darkest = 255;
        for (int x = f.xOf(duty) - 1; x <= f.xOf(duty) + 1; ++x)
            darkest = std::min(darkest, qGray(shot.pixel(x, top + 3 * h + 40)));
        EXPECT_LT(darkest, 60);
    }
    int dark = 0;
    for (int x = 60; x < 800; ++x)
        for (int y = 600 - 31; y < 600 - 18; ++y)
            dark += qGray(shot.pixel(x, y)) < 80;
    EXPECT_GT(dark, 100); // the hour labels and ticks

    // The duty labels above follow the window as the screen shows it after
    // each move: on a 12:00-24:00 axis only the off-duty label, at 17:30.
    f.click(f.frame->m_pZoomSumBtn);
    f.click(f.frame->m_pNextBtn, 12);
    EXPECT_EQ(f.line->m_nOnDutyX, -1);
    EXPECT_EQ(f.line->m_nOffDutyX, f.xOf(QTime(17, 30)));
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(f.frame->winId()).toImage();
    shown.save(clienttest::outputDir() + "/attendance_timeline_afternoon.png");
    auto inkIn = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = 8; y <= 17; ++y)
                n += qGray(shown.pixel(x, y)) < 100;
        return n;
    };
    const int off = f.xOf(QTime(17, 30));
    EXPECT_GT(inkIn(off - 12, off + 22), 10);
    EXPECT_EQ(inkIn(60, off - 14), 0);
    EXPECT_EQ(inkIn(off + 24, 820), 0);
    // Wednesday's morning record ends at the window's start: no bar over its date.
    for (int x = 0; x < 68; ++x)
        EXPECT_FALSE(nearRgb(shown.pixel(x, 30 + 2 * h + 5), QColor(255, 0, 0))) << x;
    f.click(f.frame->m_pZoomSubBtn);

    f.load(77, dates);
    EXPECT_TRUE(f.line->m_DateList.isEmpty());
    EXPECT_TRUE(f.line->m_RecordMap.isEmpty());
}

// In the page the frame is narrower than its time line (655 pixels on a
// 1280-pixel screen), so a late mark can lie under the buttons on the right:
// its label stays whole, just left of them, while one far from them stays
// centred over its mark. The frame's own painting is read without its
// buttons on top, at the windows where 17:30 met them.
TEST(AttendanceTimeLine, DutyLabelsKeepClearOfTheButtons)
{
    using namespace timelinetest;
    Frame f;
    const QList<QDate> dates = lineDays(kMon, 7);
    seedLine(5, dates, kWeekRecs, false);
    f.frame->resize(655, 600);
    f.load(5, dates);
    ZTAttendanceScroll& s = *f.frame;
    const int buttonsLeft = s.m_pNextBtn->geometry().left();
    ASSERT_EQ(buttonsLeft, 655 - 69);
    ASSERT_LT(s.m_pNextBtn->geometry().left(), s.m_pZoomSumBtn->geometry().left());
    const struct {
        int finer, later, earlier;
        const char* window;
        int offDutyX;
        bool onDutyShown;
    } cases[] = {
        {0, 0, 0, "0 00:00 0-0 /0 M120", 595, true},    // the whole day
        {1, 8, 0, "1 08:00 8-20 /24 M60", 640, true},   // under the later-window button
        {1, 10, 0, "2 13:00 26-38 /48 M30", 610, false}, // under the finer-zoom button
        {0, 0, 3, "2 11:30 23-35 /48 M30", 790, false},  // beyond the frame: not in view, no label
    };
    for (const auto& c : cases) {
        f.click(s.m_pZoomSumBtn, c.finer);
        f.click(s.m_pNextBtn, c.later);
        f.click(s.m_pPrevBtn, c.earlier);
        ASSERT_EQ(f.window(), QLatin1String(c.window));
        ASSERT_EQ(f.line->m_nOffDutyX, c.offDutyX) << c.window;
        QImage own(s.size(), QImage::Format_RGB32);
        s.render(&own, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        auto ink = [&](int x0, int x1, int y0, int y1) {
            int n = 0;
            for (int x = std::max(0, x0); x <= std::min(own.width() - 1, x1); ++x)
                for (int y = y0; y <= y1; ++y)
                    n += qGray(own.pixel(x, y)) < 100;
            return n;
        };
        const bool inView = c.offDutyX < s.width();
        EXPECT_EQ(ink(buttonsLeft - 1, own.width() - 1, 0, 29), 0) << c.window;
        EXPECT_EQ(ink(buttonsLeft - 40, buttonsLeft - 2, 8, 17) > 10, inView) << c.window;
        // The strip between the moved label and the on-duty one is empty:
        // the whole label moved, not just its end.
        const int onDuty = f.xOf(QTime(8, 30));
        EXPECT_EQ(ink(c.onDutyShown ? onDuty + 24 : 60, buttonsLeft - 42, 8, 17), 0) << c.window;
        if (c.onDutyShown) {
            EXPECT_GT(ink(onDuty - 12, onDuty + 22, 8, 17), 10) << c.window;
        }
    }
    // Wide again, a mark clear of the buttons has its label centred over it.
    f.click(s.m_pZoomSubBtn, 2);
    s.resize(900, 600);
    s.repaint();
    QImage wide(s.size(), QImage::Format_RGB32);
    s.render(&wide, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    int left = wide.width(), right = -1;
    for (int x = 400; x < 800; ++x)
        for (int y = 8; y <= 17; ++y)
            if (qGray(wide.pixel(x, y)) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0);
    EXPECT_NEAR((left + right) / 2.0, 595 + 5, 4) << left << ".." << right;
}

// Short records are drawn 30 s long only when they start and end within one
// minute of the clock; the last night of a year runs past midnight too.
TEST(AttendanceTimeLine, ShortRecordsAndYearEnd)
{
    using namespace timelinetest;
    Frame f;
    const QList<QDate> dates = lineDays(kMon, 4);
    seedLine(5, dates,
         {{0, "08:00:05", "08:00:10", 0, "a"},
          {1, "08:00:10", "08:00:55", 0, "b"},
          {2, "08:00:40", "08:01:05", 0, "c"},
          {3, "08:20:00", "09:20:00", 0, "d"}},
         false);
    f.load(5, dates);
    f.click(f.frame->m_pZoomSumBtn, 5);
    f.click(f.frame->m_pNextBtn, 96); // 08:00 to 09:00, five seconds a pixel
    ASSERT_EQ(f.line->m_AxisStartTime, QTime(8, 0));
    const QImage shot = f.line->grab().toImage();
    const int h = f.line->m_nRowHeight;
    auto greenAt = [&](const QTime& t, int row) { return nearRgb(shot.pixel(f.xOf(t), row * h + 5), QColor(0, 255, 0)); };
    EXPECT_TRUE(greenAt(QTime(8, 0, 30), 0));
    EXPECT_FALSE(greenAt(QTime(8, 0, 45), 0));
    EXPECT_TRUE(greenAt(QTime(8, 0, 35), 1));
    EXPECT_FALSE(greenAt(QTime(8, 0, 50), 1));
    EXPECT_TRUE(greenAt(QTime(8, 1, 0), 2));
    EXPECT_TRUE(greenAt(QTime(8, 50), 3)); // an hour long, drawn an hour long

    f.click(f.frame->m_pZoomSubBtn, 5);
    const QList<QDate> yearEnd = lineDays(QDate(2025, 12, 31), 1);
    seedLine(8, yearEnd, {{0, "23:50:00", "00:10:00", 1, "n"}}, false);
    f.load(8, yearEnd);
    const QImage night = f.line->grab().toImage();
    EXPECT_TRUE(nearRgb(night.pixel(f.xOf(QTime(23, 55)), 5), QColor(0, 255, 0)));
    EXPECT_TRUE(nearRgb(night.pixel(f.line->m_nLeftMargin + 12 * 60 + 3, 5), QColor(0, 255, 0)));
    const QRgb noon = night.pixel(f.xOf(QTime(12, 0)), 5);
    EXPECT_FALSE(nearRgb(noon, QColor(0, 255, 0)) || nearRgb(noon, QColor(255, 0, 0)));
}
