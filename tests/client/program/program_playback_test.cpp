// The real program's remote playback page against the simulator program
// with the demo's recorder (recordings of the last days, played at their
// own pace): the home tile opens the page, a checked channel marks exactly
// the simulator's recording days of the month, a day click draws the day's
// bars, play shows moving pictures with a title clock that goes on, stop
// ends it, the operation log holds the start and stop (sqlite3 on the log
// database), and a switch to the live page stops a playing window (the
// simulator's log). Two recorders' channels played in step, sped up and
// clipped into downloads by time.
#include "program_support.h"

#include <QDate>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QVector>
#include <QSet>
#include <QThread>


using namespace programtest;

namespace {

// The program's 1280 x 800 screen: the home tab and its remote playback
// tile, the page's tabs, and on the page the tree's first channel box (its
// rows found on the screen), the calendar's day cells, the time line's first
// row, the play and stop buttons and the first window (its picture and title
// clock), as the screenshots the test saves show them.
const QPoint kHomeTab(217, 28), kPlaybackTile(homeTileX(1), 225), kPlaybackTab(277, 28), kLiveTab(336, 28);
const QPoint kPlayButton(440, 597), kStopButton(487, 597), kSyncButton(343, 597), kClipButton(390, 597),
    kFasterButton(630, 597);
const QPoint kPicture(400, 150);
const QRect kClock(560, 66, 140, 14);
const QRect kPattern(460, 170, 125, 57);
const QColor kIdle(18, 27, 35), kRowFill(199, 214, 222), kBarFull(56, 162, 229);
const int kTimeLineLeft = 390, kTimeLineDay = 804, kFirstRowY = 678;

QString outPath(const QString& name) { return outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"); }

// The centre of a day's cell: the month's first row begins on the Sunday
// on or before its first day.
QPoint dayCell(const QDate& day)
{
    const int index = QDate(day.year(), day.month(), 1).dayOfWeek() % 7 + day.day() - 1;
    return QPoint(qRound(32 + (index % 7) * 197 / 6.0), 538 + (index / 7) * 27);
}

// A marked day: the orange corner of its cell.
bool marked(const QImage& shot, const QDate& day)
{
    const QPoint c = dayCell(day);
    int n = 0;
    for (int y = c.y() + 3; y <= c.y() + 9; ++y)
        for (int x = c.x() + 3; x <= c.x() + 12; ++x) {
            const QColor p = shot.pixelColor(x, y);
            n += p.red() > 235 && p.green() > 60 && p.green() < 110 && p.blue() < 40;
        }
    return n >= 5;
}

QSet<int> markedDays(const QImage& shot, const QDate& month)
{
    QSet<int> out;
    for (int d = 1; d <= month.daysInMonth(); ++d)
        if (marked(shot, QDate(month.year(), month.month(), d)))
            out << d;
    return out;
}

// The calendar opens on the month of the computer's own date, the simulated
// recorder keeps UTC: for some hours around a month's end the two months
// differ, and the calendar's month arrows step it to the recorder's month.
void showMonthOf(XServer& x, const QDate& recorderDay)
{
    const QDate local = QDate::currentDate();
    const int steps = (recorderDay.year() - local.year()) * 12 + recorderDay.month() - local.month();
    for (int i = 0; i < qAbs(steps); ++i) {
        x.click(steps < 0 ? QPoint(33, 493) : QPoint(128, 493));
        QThread::msleep(300);
    }
}

// The simulator's recordings of the last three days and of today up to its
// start (--recorded-days 3): a file at each of these times that ended a
// minute before the start.
const QTime kSlots[] = {QTime(8, 0), QTime(12, 30), QTime(19, 15)};
QList<QTime> recordedTimes(const QDate& day, const QDateTime& start)
{
    QList<QTime> out;
    if (day < start.date().addDays(-3) || day > start.date())
        return out;
    for (const QTime& t : kSlots)
        if (QDateTime(day, t, Qt::UTC).addSecs(60) < start)
            out << t;
    return out;
}

int barX(const QTime& t) { return kTimeLineLeft + qRound(t.msecsSinceStartOfDay() / 1000.0 * kTimeLineDay / 86400.0); }

bool barAt(const QImage& shot, const QTime& t)
{
    for (int x = barX(t) - 1; x <= barX(t) + 1; ++x)
        if (shot.pixelColor(x, kFirstRowY) != kRowFill)
            return true;
    return false;
}

QImage area(const XServer& x, const QRect& r) { return x.grab().copy(r); }

// The remote playback rows of the operation log (type 8), in order: "3" a
// start, "4" a stop, with the channel's name.
QStringList playbackLogRows(const QString& db)
{
    return runTool(QStringLiteral("sqlite3"),
                   {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                    QStringLiteral("SELECT Content || '|' || ChannelName FROM TOperationLog WHERE LogType = 8 ORDER BY ID;")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(ProgramRemotePlayback, TheHomeTileOpensThePageAndAWindowPlaysADaysRecordingUntilThePageSwitch)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("remote playback"));
    ASSERT_TRUE(f.ok());
    const QDateTime simStart = QDateTime::currentDateTimeUtc();
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--recorded-days"), QStringLiteral("3"), QStringLiteral("--playback-real-time")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();
    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame)) << run.output().toStdString();
    registerAdmin(x, kPassword, true);
    ASSERT_TRUE(waitMainWindow(x)) << run.output().toStdString();

    // Home tab, then its remote playback tile: the page with its idle windows.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        const QColor c = x.grab().pixelColor(kPlaybackTile + QPoint(0, 40));
        return c.blue() > 120 && c.red() < 90;
    }, kWaitMs)) << describe(x, QStringLiteral("playback-home"));
    x.click(kPlaybackTile);
    // The first window's light title bar over its idle picture (the live
    // page's tiles have no title bar).
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        return shot.pixelColor(kPicture) == kIdle && qGray(shot.pixelColor(kPicture.x(), 73).rgb()) > 230;
    }, kWaitMs)) << describe(x, QStringLiteral("playback-page"));

    // The recorder's four channels under its group; the first one checked.
    QList<int> rows;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        rows = textRows(x.grab(), 60, 240, 125, 455);
        return rows.size() >= 6;
    }, kWaitMs)) << describe(x, QStringLiteral("playback-tree"));
    // The last whole recorded day, and its month: on the first of a month
    // (the recorder's UTC day) the month before, where its recordings are.
    const QDate day = simStart.date().addDays(-1);
    showMonthOf(x, day);
    x.click(QPoint(88, rows.at(2)));
    QSet<int> expected;
    for (int d = 1; d <= day.daysInMonth(); ++d)
        if (!recordedTimes(QDate(day.year(), day.month(), d), simStart).isEmpty())
            expected << d;
    // The month search marks exactly the simulator's days of that month.
    QSet<int> marks;
    const bool allMarked = x.waitFor([&](const QList<XServer::Window>&) {
        marks = markedDays(x.grab(), day);
        return marks == expected;
    }, kWaitMs);
    x.grab().save(outPath(QStringLiteral("playback-month-marks")));
    ASSERT_TRUE(allMarked) << marks.size() << " days marked of " << expected.size() << "; "
                           << describe(x, QStringLiteral("playback-marks"));

    // A click on the last whole recorded day: its bars at the recordings' times.
    const QList<QTime> times = recordedTimes(day, simStart);
    ASSERT_FALSE(times.isEmpty());
    x.click(dayCell(day));
    const bool drawn = x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        for (const QTime& t : times)
            if (!barAt(shot, t))
                return false;
        return true;
    }, kWaitMs);
    x.grab().save(outPath(QStringLiteral("playback-day-bars")));
    ASSERT_TRUE(drawn) << describe(x, QStringLiteral("playback-bars"));
    EXPECT_FALSE(barAt(x.grab(), QTime(10, 0))) << "nothing between the recordings";
    EXPECT_FALSE(barAt(x.grab(), QTime(3, 0)));

    // Play in the selected first window: moving pictures, a title clock
    // that goes on with the stream, a session open at the device (a jump
    // over a gap between files closes one and opens the next).
    auto opens = [&] { return sim.log().count(QStringLiteral("playback open ch=0")); };
    auto closes = [&] { return sim.log().count(QStringLiteral("playback close ch=0")); };
    const QImage idleClock = area(x, kClock);
    x.click(kPlayButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opens() > 0; }, kWaitMs)) << sim.log().right(2000).toStdString();
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, kPicture); }, kWaitMs))
        << describe(x, QStringLiteral("playback-picture")) << run.output().right(4000).toStdString();
    // The clock shows a time, then the next one.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return area(x, kClock) != idleClock; }, 10000))
        << describe(x, QStringLiteral("playback-clock"));
    x.grab().save(outPath(QStringLiteral("playback-playing")));
    const QImage clock = area(x, kClock), pattern = area(x, kPattern);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return area(x, kClock) != clock; }, 10000))
        << "the title clock stood still";
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return area(x, kPattern) != pattern; }, 10000))
        << "the picture stood still";
    EXPECT_GT(opens(), closes()) << "a session plays";

    // Stop: the window idle again, every session closed at the device.
    x.click(kStopButton);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().pixelColor(kPicture) == kIdle; },
                          kWaitMs))
        << describe(x, QStringLiteral("playback-stopped"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes() == opens(); }, kWaitMs)) << sim.log().right(2000).toStdString();
    const QString db = f.appDir() + QStringLiteral("/sqldatabase/Alarm.db");
    QStringList log;
    EXPECT_TRUE(waitPaced([&] {
        log = playbackLogRows(db);
        return log.size() >= 2;
    }, kWaitMs));
    ASSERT_GE(log.size(), 2) << log.join(QLatin1Char(' ')).toStdString();
    // A start and a stop of the same, named channel.
    EXPECT_TRUE(log.at(0).startsWith(QLatin1String("3|")) && log.at(0).size() > 2) << log.at(0).toStdString();
    EXPECT_EQ(log.at(1), QStringLiteral("4|") + log.at(0).mid(2));

    // Playing again, then the live page: the switch stops the window.
    const int before = opens();
    x.click(kPlayButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opens() > before && opens() > closes(); }, kWaitMs))
        << sim.log().right(2000).toStdString();
    x.click(kLiveTab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes() == opens(); }, kWaitMs)) << sim.log().right(2000).toStdString();
    x.grab().save(outPath(QStringLiteral("playback-live-page")));
    EXPECT_TRUE(waitPaced([&] { return playbackLogRows(db).size() >= 4; }, kWaitMs))
        << playbackLogRows(db).join(QLatin1Char(' ')).toStdString();
    run.kill();
}

namespace {

// The four windows' title clocks and pictures (2 x 2 layout).
QPoint windowOffset(int window) { return QPoint((window % 2) * 504, (window / 2) * 254); }
QRect clockOf(int window) { return kClock.translated(windowOffset(window)); }

// The clip range's fill in a time-line row: its first and last column.
bool clipFill(const QImage& shot, int y, int& from, int& to)
{
    from = to = -1;
    for (int px = kTimeLineLeft; px < 1275; ++px) {
        const QColor c = shot.pixelColor(px, y);
        if (c.blue() > c.red() + 30 && c != kRowFill) {
            if (from < 0)
                from = px;
            to = px;
        }
    }
    return from >= 0;
}

double probeSeconds(const QString& file)
{
    return runTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                               QStringLiteral("format=duration"), QStringLiteral("-of"),
                                               QStringLiteral("csv=p=0"), file})
        .trimmed()
        .toDouble();
}

} // namespace

// The demo's two recorders (recordings of 30 s), the first two channels of
// each checked on the remote playback page and yesterday searched into the
// four windows: sync play plays them together (title clocks within a second
// of each other), a speed step reaches every device session (the
// simulator's log), a clip marked on the time line (its start handle drawn
// down over the four rows, its times typed in the handles' editors) is
// downloaded by time for each window, and the files last about the span.
TEST(ProgramRemotePlayback, FourChannelsOfTwoRecordersPlayInStepSpeedUpAndAClipIsDownloadedByTime)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("sync playback"), AppFolder::Home::Short);
    ASSERT_TRUE(f.ok());
    const QDateTime simStart = QDateTime::currentDateTimeUtc();
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--recorded-days"), QStringLiteral("1"), QStringLiteral("--recorded-seconds"),
                QStringLiteral("30"), QStringLiteral("--playback-real-time")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("2"), QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("2 device(s) added"))) << demo.toStdString();
    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        const QColor c = x.grab().pixelColor(kPlaybackTile + QPoint(0, 40));
        return c.blue() > 120 && c.red() < 90;
    }, kWaitMs)) << describe(x, QStringLiteral("sync-home"));
    x.click(kPlaybackTile);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        return shot.pixelColor(kPicture) == kIdle && qGray(shot.pixelColor(kPicture.x(), 73).rgb()) > 230;
    }, kWaitMs)) << describe(x, QStringLiteral("sync-page"));

    // Root, each recorder's group and its four channels: the first two
    // channels of each recorder checked, one month search at a time (its
    // wait dialog holds the page until it ends).
    QList<int> rows;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        rows = textRows(x.grab(), 60, 240, 125, 455);
        return rows.size() >= 11;
    }, kWaitMs)) << describe(x, QStringLiteral("sync-tree"));
    const QDate today = simStart.date(), day = today.addDays(-1);
    showMonthOf(x, day);
    for (int row : {2, 3, 7, 8}) {
        x.click(QPoint(88, rows.at(row)));
        ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
            return ws.size() == 1 && marked(x.grab(), day);
        }, kWaitMs)) << describe(x, QStringLiteral("sync-month-%1").arg(row));
    }
    // Yesterday: its three recordings in every window's row.
    x.click(dayCell(day));
    const int rowY[] = {678, 703, 728, 753};
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        for (int y : rowY)
            for (const QTime& t : kSlots) {
                bool bar = false;
                for (int px = barX(t) - 1; px <= barX(t) + 1; ++px)
                    bar = bar || shot.pixelColor(px, y) != kRowFill;
                if (!bar)
                    return false;
            }
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("sync-day-bars"));
    x.grab().save(outPath(QStringLiteral("sync-day-bars")));

    // Sync play, then play: four sessions, two on each recorder, and four
    // moving pictures.
    QImage idle[4];
    for (int w = 0; w < 4; ++w)
        idle[w] = area(x, clockOf(w));
    x.click(kSyncButton);
    x.click(kPlayButton);
    const QStringList sessions = {QStringLiteral("sim1: playback %1 ch=0"), QStringLiteral("sim1: playback %1 ch=1"),
                                  QStringLiteral("sim2: playback %1 ch=0"), QStringLiteral("sim2: playback %1 ch=1")};
    auto every = [&](const QString& what, int from) {
        const QString log = sim.log().mid(from);
        for (const QString& s : sessions)
            if (!log.contains(s.arg(what)))
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return every(QStringLiteral("open"), 0); }, kWaitMs))
        << sim.log().right(3000).toStdString();
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        for (int w = 0; w < 4; ++w)
            if (shot.copy(clockOf(w)) == idle[w] || !showsPicture(x, kPicture + windowOffset(w)))
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("sync-pictures"));
    // Started together, the windows may take a moment to agree on a busy
    // machine: the checks begin at the first screen whose four clocks show
    // one time.
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        const QImage first = shot.copy(clockOf(0));
        for (int w = 1; w < 4; ++w)
            if (shot.copy(clockOf(w)) != first)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("sync-agree"));
    // In step: every window's title clock shows what window 1's showed
    // within a second, and the clocks go on.
    struct Shot {
        qint64 ms;
        QImage clock[4];
    };
    QVector<Shot> shots;
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 4000) {
        const QImage shot = x.grab();
        Shot s{watch.elapsed(), {}};
        for (int w = 0; w < 4; ++w)
            s.clock[w] = shot.copy(clockOf(w));
        shots << s;
        QThread::msleep(100);
    }
    x.grab().save(outPath(QStringLiteral("sync-in-step")));
    int changes = 0;
    for (int k = 1; k < shots.size(); ++k)
        changes += shots[k].clock[0] != shots[k - 1].clock[0];
    EXPECT_GE(changes, 2) << "the clocks stood still";
    int apart = 0;
    for (const Shot& s : shots)
        for (int w = 1; w < 4; ++w) {
            bool near = false;
            for (const Shot& t : shots)
                near = near || (qAbs(t.ms - s.ms) <= 1000 && t.clock[0] == s.clock[w]);
            apart += !near;
        }
    EXPECT_EQ(apart, 0) << "title clocks more than a second apart, of " << shots.size() << " screens";

    // Faster twice (the client paces 2x itself, 4x asks the device for key
    // frames): every session of both recorders gets the speed request.
    const int beforeSpeed = sim.log().size();
    x.click(kFasterButton);
    QThread::msleep(300);
    x.click(kFasterButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return every(QStringLiteral("speed"), beforeSpeed); }, kWaitMs))
        << sim.log().mid(beforeSpeed).right(3000).toStdString();
    x.grab().save(outPath(QStringLiteral("sync-faster")));

    // Clip mode proposes half an hour from the play position in window 1's
    // row; its start handle drawn down to the fourth row takes all four.
    x.click(kClipButton);
    int xs = -1, xe = -1;
    // Half an hour is some 17 columns of the day's scale.
    auto rangeShown = [&](int y) {
        return x.waitFor([&](const QList<XServer::Window>&) { return clipFill(x.grab(), y, xs, xe) && xe - xs >= 10; },
                         kWaitMs);
    };
    ASSERT_TRUE(rangeShown(684)) << describe(x, QStringLiteral("sync-clip-range"));
    x.press(QPoint(xs + 2, 680));
    for (int y = 684; y <= 756; y += 6) {
        x.move(QPoint(xs + 2, y));
        QThread::msleep(30);
    }
    x.release(QPoint(xs + 2, 756));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        int a = 0, b = 0;
        const QImage shot = x.grab();
        for (int y : rowY)
            if (!clipFill(shot, y + 4, a, b))
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("sync-clip-rows"));
    // A double click on each handle opens its time editor: 08:00:05 to 08:00:20.
    const QSize editor(329, 238);
    for (const bool start : {true, false}) {
        ASSERT_TRUE(rangeShown(684)) << describe(x, QStringLiteral("sync-clip-handles"));
        doubleClick(x, start ? xs + 2 : xe + 3, 680);
        ASSERT_TRUE(waitWindow(x, editor));
        ASSERT_TRUE(x.waitForFocus(x.windowOfSize(editor).id, kWaitMs));
        const QString typed = start ? QStringLiteral("080005") : QStringLiteral("080020");
        x.type(typed);
        x.grab().save(outPath(QStringLiteral("sync-clip-editor-") + typed));
        x.key("Return");
        ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, editor); }, kWaitMs))
            << describe(x, QStringLiteral("sync-editor-stays"));
    }
    x.grab().save(outPath(QStringLiteral("sync-clip-marked")));

    // The clip button again: the download by time of the span for each
    // window into the download folder, each file about the span's 15 s
    // (the device sends the end second whole).
    x.click(kClipButton);
    const QSize download(450, 471);
    ASSERT_TRUE(waitWindow(x, download));
    const QPoint dialog = x.windowOfSize(download).geometry.topLeft();
    x.grab().save(outPath(QStringLiteral("sync-download")));
    x.click(dialog + QPoint(333, 451));
    const QString folder = f.home() + QStringLiteral("/zentor/video");
    QStringList files;
    const bool done = x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        for (int b = 0; b < 4; ++b)
            if (pixelsNear(shot, QRect(dialog + QPoint(30, 125 + 74 * b), QSize(90, 6)), kBarFull) < 300)
                return false;
        return true;
    }, 120000);
    x.grab().save(outPath(QStringLiteral("sync-downloaded")));
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    ASSERT_TRUE(done) << files.join(QLatin1Char(' ')).toStdString() << "; " << describe(x, QStringLiteral("sync-download-run"));
    ASSERT_EQ(files.size(), 4) << files.join(QLatin1Char(' ')).toStdString();
    for (const QString& file : files)
        EXPECT_NEAR(probeSeconds(file), 15.5, 1.5) << file.toStdString();


    // The dialog closed, Stop ends every session at both recorders.
    x.key("Escape");
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, download); }, kWaitMs))
        << describe(x, QStringLiteral("sync-download-stays"));
    x.click(kStopButton);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QString log = sim.log();
        for (const QString& s : sessions)
            if (log.count(s.arg(QStringLiteral("open"))) != log.count(s.arg(QStringLiteral("close"))))
                return false;
        return true;
    }, kWaitMs)) << sim.log().right(3000).toStdString();
    run.kill();
}
