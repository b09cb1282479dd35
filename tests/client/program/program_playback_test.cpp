// The real program's remote playback page against the simulator program
// with the demo's recorder (recordings of the last days, played at their
// own pace): the home tile opens the page, a checked channel marks exactly
// the simulator's recording days of the month, a day click draws the day's
// bars, play shows moving pictures with a title clock that goes on, stop
// ends it, the operation log holds the start and stop (sqlite3 on the log
// database), and a switch to the live page stops a playing window (the
// simulator's log).
#include "program_support.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QThread>

using namespace programtest;

namespace {

// The program's 1280 x 800 screen: the home tab and its remote playback
// tile, the page's tabs, and on the page the tree's first channel box (its
// rows found on the screen), the calendar's day cells, the time line's first
// row, the play and stop buttons and the first window (its picture and title
// clock), as the screenshots the test saves show them.
const QPoint kHomeTab(217, 28), kPlaybackTile(309, 225), kPlaybackTab(277, 28), kLiveTab(336, 28);
const QPoint kPlayButton(440, 597), kStopButton(487, 597);
const QPoint kPicture(400, 150);
const QRect kClock(560, 66, 140, 14);
const QRect kPattern(460, 170, 125, 57);
const QColor kIdle(18, 27, 35), kRowFill(199, 214, 222);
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
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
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
    // The device's times are UTC: the program's calendar and clock too.
    run.setEnv(QStringLiteral("TZ"), QStringLiteral("UTC"));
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
    const QDate today = simStart.date();
    x.click(QPoint(88, rows.at(2)));
    QSet<int> expected;
    for (int d = 1; d <= today.daysInMonth(); ++d)
        if (!recordedTimes(QDate(today.year(), today.month(), d), simStart).isEmpty())
            expected << d;
    // The month search marks exactly the simulator's days of this month.
    QSet<int> marks;
    const bool allMarked = x.waitFor([&](const QList<XServer::Window>&) {
        marks = markedDays(x.grab(), today);
        return marks == expected;
    }, kWaitMs);
    x.grab().save(outPath(QStringLiteral("playback-month-marks")));
    ASSERT_TRUE(allMarked) << marks.size() << " days marked of " << expected.size() << "; "
                           << describe(x, QStringLiteral("playback-marks"));

    // A click on the last whole recorded day: its bars at the recordings' times.
    QDate day = today.addDays(-1);
    if (day.month() != today.month())
        day = today;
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
    EXPECT_TRUE(QTest::qWaitFor([&] {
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return playbackLogRows(db).size() >= 4; }, kWaitMs))
        << playbackLogRows(db).join(QLatin1Char(' ')).toStdString();
    run.kill();
}
