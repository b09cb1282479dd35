// The face attendance table through the real program against the simulator
// program: the home tile opens the page; the recorder checked in its tree,
// the allow list chosen in the group picker and its persons checked, the
// past week set in the date editor and searched: a row per person with a
// code per day; a row click draws the person's bars, a bar plays in the
// event player, a row click while it plays is refused, full screen plays
// the recording in a player of its own; the export is read by openpyxl and
// opened by LibreOffice.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include "zt_devsim/face_attendance.h"
#include "zt_devsim/face_snapped.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QElapsedTimer>
#include <QThread>
#include <QSet>
#include <QDateTime>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {
const QPoint kTableHomeTab(217, 28);
// The page's busy box while it waits on the recorder.
const QSize kBusyBox(130, 89);
// The time line's part of the screen: its axis' left border at x 675, 30
// pixels to the hour at the widest zoom; the scroll area's viewport.
const int kAxisX = 675;
const QRect kTimeLineView(kAxisX + 2, 423, 1245 - kAxisX - 2, 297);

// One bar seen on the time line: its middle on the screen and its colour.
struct Bar {
    QPoint at;
    bool red = false;
};

// The pure green and red runs of the time line's view, one per bar.
QList<Bar> barsOn(const QImage& shot)
{
    QList<Bar> bars;
    QSet<int> seen;
    for (int x = kTimeLineView.left(); x <= kTimeLineView.right(); ++x)
        for (int y = kTimeLineView.top(); y <= kTimeLineView.bottom(); ++y) {
            const QRgb c = shot.pixel(x, y) & 0xffffff;
            if ((c != 0x00ff00 && c != 0xff0000) || seen.contains(y * 4096 + x))
                continue;
            // The bar's extent from here: right and down while the colour holds.
            int r = x, b = y;
            while (r + 1 <= kTimeLineView.right() && (shot.pixel(r + 1, y) & 0xffffff) == c)
                ++r;
            while (b + 1 <= kTimeLineView.bottom() && (shot.pixel(x, b + 1) & 0xffffff) == c)
                ++b;
            for (int i = x; i <= r; ++i)
                for (int j = y; j <= b; ++j)
                    seen.insert(j * 4096 + i);
            bars << Bar{QPoint((x + r) / 2, (y + b) / 2), c == 0xff0000};
        }
    return bars;
}

// The x of the black marks that cross the whole view (the duty times).
QList<int> marksOn(const QImage& shot)
{
    QList<int> xs;
    for (int x = kTimeLineView.left(); x <= kTimeLineView.right(); ++x) {
        int black = 0;
        for (int y = kTimeLineView.top(); y <= kTimeLineView.bottom(); ++y)
            black += (shot.pixel(x, y) & 0xffffff) == 0;
        if (black > kTimeLineView.height() * 9 / 10 && (xs.isEmpty() || xs.last() < x - 3))
            xs << x;
    }
    return xs;
}
QPoint tableTile()
{
    return QPoint(homeTileX(21), 235);
}
} // namespace

TEST(ProgramAttendanceTable, AGroupsDayShowsCodesAndTheExportReadsBack)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("attendancetable"));
    // The recorder's wall clock when it makes its timetable.
    const int64_t wall = zt_devsim::device_wall_now(std::time(nullptr));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--face-api"), QStringLiteral("1"), QStringLiteral("--face-device"), QStringLiteral("1"),
                QStringLiteral("--attendance"), QStringLiteral("1:5"), QStringLiteral("--recorded-days"),
                QStringLiteral("3"), QStringLiteral("--playback-real-time"), QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(), {}, 1));

    XServer x;
    ClientRun run(f, &x);
    // The face session's time-outs at their real length: scaled down, four
    // unanswered heartbeats took a second, less than a loaded machine's
    // simulator takes to make a page of sightings with their scene pictures
    // (it answers the heartbeats after it), and the session dropped the
    // page's answer as it opened again; the table stayed white.
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    x.click(kTableHomeTab);
    QThread::msleep(1000);
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-home.png"));
    ASSERT_TRUE(openFromHome(x, kTableHomeTab, tableTile(), QRect(0, 60, 260, 300),
                             QStringLiteral("attendancetable-no-page"), 5000));
    // The recorder checked in the tree once it is online: its name shows
    // above the table.
    const QRect deviceName(275, 75, 300, 30);
    const QColor panel = x.grab().pixelColor(300, 90);
    x.click(QPoint(21, 104));
    QThread::msleep(800);
    ASSERT_TRUE(waitPaced([&] {
        x.click(QPoint(60, 122));
        QThread::msleep(1500);
        const QImage shot = x.grab();
        return pixelsNear(shot, deviceName, panel) < deviceName.width() * deviceName.height() - 60;
    }, 90000)) << describe(x, QStringLiteral("attendancetable-no-device"));
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-tree.png"));

    // The group picker: the allow list ticked, closed with Escape.
    // It opens once the recorder's groups, asked at its login, are in: the
    // button is clicked again every two seconds until it does.
    const QList<unsigned long> before = windowIds(x);
    XServer::Window picker;
    QElapsedTimer sinceClick;
    ASSERT_TRUE(waitPaced([&] {
        for (const XServer::Window& w : x.windows())
            if (!before.contains(w.id) && w.geometry.width() < 600)
                picker = w;
        if (picker.id == 0 && (!sinceClick.isValid() || sinceClick.elapsed() > 2000)) {
            x.click(QPoint(246, 376));
            sinceClick.start();
        }
        return picker.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("attendancetable-no-picker"));
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-picker.png"));
    x.click(picker.geometry.topLeft() + QPoint(11, 46));
    QThread::msleep(500);
    x.key("Escape");
    ASSERT_TRUE(waitPaced([&] { return !windowIds(x).contains(picker.id); }, kWaitMs))
        << describe(x, QStringLiteral("attendancetable-picker-stays"));
    // The strip fills with the allow list's persons (their pictures).
    const QRect strip(12, 428, 232, 260);
    const QColor empty = x.grab().pixelColor(120, 600);
    ASSERT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), strip, empty) < strip.width() * strip.height() * 9 / 10; },
                          kWaitMs))
        << describe(x, QStringLiteral("attendancetable-no-strip"));
    // "Select all" once the busy box has gone (while it shows it holds the
    // input: a click then is lost, and Search finds nobody checked); the
    // click shows as the tiles' ticks.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, kBusyBox); }, kWaitMs))
        << describe(x, QStringLiteral("attendancetable-busy-stays"));
    const QImage unticked = x.grab().copy(strip);
    x.click(QPoint(18, 716));
    ASSERT_TRUE(waitRedrawn(x, strip, unticked)) << describe(x, QStringLiteral("attendancetable-not-ticked"));
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-strip.png"));

    // The past week through the search options: the start date's day
    // stepped back six times (early in a month back to its first day, since
    // a range stays within one year).
    const QDate today = QDate::currentDate();
    const QDate from = today.day() > 6 ? today.addDays(-6) : QDate(today.year(), today.month(), 1);
    const QList<unsigned long> beforeOptions = windowIds(x);
    x.click(QPoint(190, 407));
    XServer::Window options;
    ASSERT_TRUE(waitPaced([&] {
        for (const XServer::Window& w : x.windows())
            if (!beforeOptions.contains(w.id))
                options = w;
        return options.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("attendancetable-no-options"));
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-options.png"));
    x.click(options.geometry.topLeft() + QPoint(220, 22));
    for (int i = 0; i < from.daysTo(today); ++i)
        x.key("Down");
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-range.png"));
    // Closed before Search is clicked: a click while the pop-up is still up
    // only closes it.
    x.key("Escape");
    ASSERT_TRUE(waitPaced([&] { return !windowIds(x).contains(options.id); }, kWaitMs))
        << describe(x, QStringLiteral("attendancetable-options-stay"));

    // The week searched: a row per person with its codes.
    x.click(QPoint(215, 743));
    const QRect rows(274, 130, 984, 120);
    ASSERT_TRUE(waitPaced([&] {
        return pixelsNear(x.grab(), rows, QColor(255, 255, 255)) < rows.width() * rows.height() - 3000;
    }, kWaitMs)) << [&] {
        // Every request with its transport and time, to line up with the screen.
        QStringList lines;
        for (const QJsonObject& r : faceLog(log))
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(QDateTime::fromMSecsSinceEpoch(qint64(r.value(QStringLiteral("wall_ms")).toDouble()))
                                  .toString(QStringLiteral("HH:mm:ss.zzz")),
                              r.value(QStringLiteral("transport")).toString(),
                              r.value(QStringLiteral("path")).toString(),
                              QJsonDocument::fromJson(r.value(QStringLiteral("body")).toString().toUtf8())
                                  .object().value(QStringLiteral("msgType")).toString());
        return "the recorder's face requests:\n" + lines.join(QLatin1Char('\n')).toStdString() + "\n";
    }() << describe(x, QStringLiteral("attendancetable-no-rows"));
    QThread::msleep(1000);
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-rows.png"));
    const QStringList searches = [&] {
        QStringList out;
        for (const auto& r : faceLogRequests(log, {QStringLiteral("/API/AI/SnapedFaces"), QStringLiteral("AI_")}))
            out << r.second.value(QStringLiteral("msgType")).toString();
        return out;
    }();
    EXPECT_TRUE(searches.contains(QStringLiteral("AI_searchSnapedFaces"))) << searches.join(',').toStdString();
    // The snapped faces are fetched once the search found some: none yet in
    // the first hours of a month, whose range starts that day.
    const std::vector<zt_devsim::SnappedFace> seen = [&] {
        std::vector<zt_devsim::AttendancePerson> people;
        for (int i = 0; i < 5; ++i)
            people.push_back({7001 + i, 2});
        return zt_devsim::attendance_sightings(people, 4, wall, 14);
    }();
    const int64_t fromSecs = QDateTime(from, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const bool anyInRange = std::any_of(seen.begin(), seen.end(), [&](const zt_devsim::SnappedFace& f) {
        return f.start >= fromSecs && f.start + 80 < wall;
    });
    if (anyInRange) {
        EXPECT_TRUE(searches.contains(QStringLiteral("AI_getSnapedFaces"))) << searches.join(',').toStdString();
    }

    // A row click draws the person's bars on the time line, a row per date,
    // 30 pixels to the hour: green for a sighting before on-duty or after
    // off-duty, red between the two marks (08:30 and 17:30). The person is
    // one with a sighting of the last three days that the recorder holds,
    // better one who was also late or left early in the range.
    auto between = [](const zt_devsim::SnappedFace& f) {
        const int t = int(f.start % 86400);
        return t > 8 * 3600 + 30 * 60 && t + int(f.duration) < 17 * 3600 + 30 * 60;
    };
    int person = -1;
    zt_devsim::SnappedFace played;
    for (int p = 0; p < 5; ++p) {
        const zt_devsim::SnappedFace* last = nullptr;
        bool red = false;
        for (const zt_devsim::SnappedFace& f : seen)
            if (f.person == 7001 + p && f.start >= fromSecs) {
                red = red || between(f);
                if (f.start >= wall - 3 * 86400 && f.start + 80 < wall && !between(f))
                    last = &f;
            }
        if (last && (person < 0 || red)) {
            person = p;
            played = *last;
            if (red)
                break;
        }
    }
    if (person < 0)
        GTEST_SKIP() << "no sighting of the last three days has been recorded yet";
    const QRect chart(605, 423, 655, 295);
    const QImage idle = x.grab().copy(chart);
    x.click(QPoint(375, 143 + 28 * person));
    ASSERT_TRUE(waitRedrawn(x, chart, idle)) << describe(x, QStringLiteral("attendancetable-no-bars"));
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-timeline.png"));
    const QList<int> marks = marksOn(x.grab());
    ASSERT_EQ(marks.size(), 2) << describe(x, QStringLiteral("attendancetable-no-marks"));
    EXPECT_NEAR(marks[0], kAxisX + 255, 2) << "on-duty at 08:30";
    EXPECT_NEAR(marks[1], kAxisX + 525, 2) << "off-duty at 17:30";
    // Page by page down the dates (the view takes the keys once clicked
    // beside the rows): each date's bars where its sightings are.
    const int dates = int(from.daysTo(today)) + 1;
    const int rowHeight = std::max(25, (775 - 30) / dates);
    QSet<int> drawn, shown;
    QPoint playAt;
    int page = 0, offset = 0;
    bool red = false;
    for (;; ++page) {
        const QImage shot = x.grab();
        offset = std::min(page * kTimeLineView.height(), 775 - kTimeLineView.height());
        for (int i = 0; i < int(seen.size()); ++i) {
            const int row = int(from.daysTo(QDateTime::fromSecsSinceEpoch(seen[i].start, Qt::UTC).date()));
            if (seen[i].person == 7001 + person && row >= 0 && row < dates && row * rowHeight >= offset &&
                row * rowHeight + 11 <= offset + kTimeLineView.height())
                shown.insert(i);
        }
        for (const Bar& b : barsOn(shot)) {
            const QDate date = from.addDays((b.at.y() - kTimeLineView.top() + offset) / rowHeight);
            bool matched = false;
            for (const zt_devsim::SnappedFace& f : seen) {
                const QDateTime at = QDateTime::fromSecsSinceEpoch(f.start, Qt::UTC);
                const int x0 = kAxisX + int(at.time().msecsSinceStartOfDay() / 120000);
                if (f.person != 7001 + person || at.date() != date || std::abs(b.at.x() - x0) > 2)
                    continue;
                matched = true;
                drawn.insert(int(&f - seen.data()));
                red = red || b.red;
                EXPECT_EQ(b.red, between(f)) << at.toString(Qt::ISODate).toStdString();
                EXPECT_EQ(b.red, b.at.x() > marks[0] && b.at.x() < marks[1]) << at.toString(Qt::ISODate).toStdString();
                if (f.uuid == played.uuid)
                    playAt = QPoint(b.at.x(), b.at.y() - kTimeLineView.top() + offset); // on the time line
            }
            EXPECT_TRUE(matched) << "a bar without a sighting at " << b.at.x() << "," << b.at.y() << " of "
                                 << date.toString(Qt::ISODate).toStdString();
        }
        if (offset == 775 - kTimeLineView.height())
            break;
        // Beside the first row, inside the view (a single date's row, on a
        // month's first day, is taller than the view).
        if (page == 0)
            x.click(QPoint(kAxisX - 35, kTimeLineView.top() + std::min(rowHeight, kTimeLineView.height()) / 2 + 10));
        x.key("Next");
        ASSERT_TRUE(waitRedrawn(x, chart, shot.copy(chart))) << describe(x, QStringLiteral("attendancetable-no-page"));
    }
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-timeline-end.png"));
    EXPECT_EQ(drawn, shown) << "every sighting in view drawn";
    // Two or more where the device has them: a month's first morning has
    // only its clock-in so far.
    size_t available = 0;
    for (const zt_devsim::SnappedFace& f : seen)
        if (f.person == 7001 + person && QDateTime::fromSecsSinceEpoch(f.start, Qt::UTC).date() >= from)
            ++available;
    EXPECT_GE(drawn.size(), std::min<size_t>(2, available));
    bool lateOrEarly = false;
    for (int i : shown)
        lateOrEarly = lateOrEarly || between(seen[size_t(i)]);
    EXPECT_EQ(red, lateOrEarly) << "a red bar for each arrival late or leaving early in view";
    ASSERT_FALSE(playAt.isNull()) << describe(x, QStringLiteral("attendancetable-no-played-bar"));
    // Back up the dates until that bar is in view.
    while (playAt.y() < offset) {
        const QImage before = x.grab().copy(chart);
        x.key("Prior");
        offset = std::max(0, offset - kTimeLineView.height());
        ASSERT_TRUE(waitRedrawn(x, chart, before)) << describe(x, QStringLiteral("attendancetable-no-page-back"));
    }
    playAt.ry() += kTimeLineView.top() - offset;

    // A click on the bar plays its recording in the event player: the
    // picture leaves the idle black and moves.
    const QRect video(280, 430, 310, 280);
    const QImage still = x.grab().copy(video);
    x.click(playAt);
    QImage was;
    int changes = 0;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage now = x.grab().copy(video);
        if (now != still && !was.isNull() && now != was)
            ++changes;
        was = now;
        QThread::msleep(50);
        return changes >= 2;
    }, 60000)) << describe(x, QStringLiteral("attendancetable-still-player"));
    // Paused at once: a snapshot's recording lasts a second or two.
    x.click(QPoint(318, 734));
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-playing.png"));

    // While it plays (paused) a row click is refused with a warning (stop
    // the playback first), and the time line keeps the person's bars.
    const QImage bars = x.grab().copy(kTimeLineView);
    x.click(QPoint(375, 143 + 28 * ((person + 1) % 5)));
    EXPECT_TRUE(run.waitForOutput(QStringLiteral("pop-up: \"Stop the playback first.\""), kWaitMs))
        << describe(x, QStringLiteral("attendancetable-no-warning"));
    // The warning's toast may lie over the time line for its moment (its
    // time is scaled down here): the line is looked at once it has gone.
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(kTimeLineView) == bars; },
                          kWaitMs))
        << "the time line keeps its person; " << describe(x, QStringLiteral("attendancetable-other-person"));

    // Full screen from the event player: the recording opens in a player of
    // its own, 1027 x 768 under its title bar, and plays; the small one stops.
    const QList<unsigned long> beforeFull = windowIds(x);
    x.click(QPoint(583, 734));
    XServer::Window full;
    ASSERT_TRUE(waitPaced([&] {
        for (const XServer::Window& w : x.windows())
            if (!beforeFull.contains(w.id) && w.geometry.width() == 1027)
                full = w;
        return full.id != 0;
    }, kWaitMs)) << describe(x, QStringLiteral("attendancetable-no-full-screen"));
    EXPECT_EQ(full.geometry.height(), 768 + 30) << "the player and the frame's title bar";
    const QRect fullVideo = full.geometry.intersected(QRect(0, 0, 1280, 800)).adjusted(40, 60, -40, -120);
    QImage fullWas;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage now = x.grab().copy(fullVideo);
        const bool moved = !fullWas.isNull() && now != fullWas &&
                           pixelsNear(x.grab(), fullVideo, QColor(0xee, 0x11, 0x11)) > 2000;
        fullWas = now;
        QThread::msleep(100);
        return moved;
    }, kWaitMs)) << describe(x, QStringLiteral("attendancetable-still-full-screen"));
    // It goes on at the played record's time, where the small player stood:
    // the pointer of its time bar comes to that record's tick on the bar
    // (it starts at 00:00 and follows the play clock's first tick).
    const QRect fullBar = full.geometry.intersected(QRect(0, 0, 1280, 800));
    const QRect barBand(fullBar.left(), fullBar.bottom() - 60, fullBar.width(), 61);
    auto columnsOf = [&](const QImage& shot, QColor c, int least) {
        QSet<int> xs;
        for (int px = barBand.left(); px <= barBand.right(); ++px)
            if (pixelsNear(shot, QRect(px, barBand.top(), 1, barBand.height()), c) >= least)
                xs.insert(px);
        return xs;
    };
    QSet<int> ticks, pointer;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        ticks += columnsOf(shot, QColor(0, 255, 0), 1);
        pointer = columnsOf(shot, QColor(0, 43, 54), 15);
        for (int p : pointer)
            for (int t : ticks)
                if (std::abs(p - t) <= 3)
                    return true;
        QThread::msleep(100);
        return false;
    }, kWaitMs)) << describe(x, QStringLiteral("attendancetable-full-screen-pointer-elsewhere"));
    x.grab().save(outputDir() + QStringLiteral("/attendancetable-full-screen.png"));
    x.close(full.id);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.id == full.id)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("attendancetable-full-screen-stays"));

    // Export: the file dialog, a name typed, saved; read back by openpyxl.
    const QString xlsx = f.home() + QStringLiteral("/week.xlsx");
    const QList<unsigned long> beforeDialog = windowIds(x);
    x.click(QPoint(1211, 90));
    ASSERT_TRUE(waitPaced([&] { return windowIds(x).size() > beforeDialog.size(); }, kWaitMs))
        << describe(x, QStringLiteral("attendancetable-no-file-dialog"));
    QThread::msleep(1000);
    x.key("ctrl+a");
    x.type(f.home() + QStringLiteral("/week"));
    x.key("Return");
    ASSERT_TRUE(waitPaced([&] { return QFile::exists(xlsx); }, kWaitMs)) << describe(x, QStringLiteral("attendancetable-no-file"));
    const QString sheet = runTool(QStringLiteral("/usr/bin/python3"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("import openpyxl,sys\n"
                                                  "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                  "for r in ws.iter_rows():\n"
                                                  "  print('|'.join('' if c.value is None else str(c.value) for c in r))\n"),
                                   xlsx});
    const QStringList lines = sheet.trimmed().split(QLatin1Char('\n'));
    QStringList days;
    for (QDate d = from; d <= today; d = d.addDays(1))
        days << d.toString(QStringLiteral("M.d")); // as the page's header shows it
    ASSERT_GE(lines.size(), 2) << sheet.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("No.|Name|Group|%1|Late|Leave early|Absence").arg(days.join('|')));
    ASSERT_EQ(lines.size(), 6) << sheet.toStdString();
    // Each past day's code as the recorder's timetable made it; Saturday and
    // Sunday are rest days and read so.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("%1|Employee %1|Allow list|").arg(i))) << lines[i].toStdString();
        const QStringList cells = lines[i].split(QLatin1Char('|'));
        for (QDate d = from; d < today; d = d.addDays(1)) {
            const int64_t day = d.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
            const char* want = d.dayOfWeek() < 6 ? "Normal" : "Rest";
            if (d.dayOfWeek() < 6)
                switch (zt_devsim::attendance_day(size_t(i - 1), day)) {
                case zt_devsim::AttendanceDay::Late: want = "Late"; break;
                case zt_devsim::AttendanceDay::LeaveEarly: want = "Leave early"; break;
                case zt_devsim::AttendanceDay::Absent: want = "Absence"; break;
                default: break;
                }
            EXPECT_EQ(cells.value(3 + int(from.daysTo(d))), QLatin1String(want))
                << "Employee " << i << " on " << d.toString(Qt::ISODate).toStdString();
        }
    }
    // LibreOffice opens it: converted to CSV, the same cells.
    const QString outDir = f.home() + QStringLiteral("/csv");
    runTool(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                                        QStringLiteral("--outdir"), outDir, xlsx});
    QFile csv(outDir + QStringLiteral("/week.csv"));
    if (QFileInfo::exists(QStringLiteral("/usr/bin/soffice"))) {
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "LibreOffice did not open the export";
        EXPECT_EQ(QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n')).value(0).replace(QLatin1Char(','), QLatin1Char('|')),
                  lines[0]);
    }
}
