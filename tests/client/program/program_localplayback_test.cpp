// The real program's local playback page on the files its own local
// recording wrote (the demo's strategy for the first recorder's first two
// channels, files of two minutes shortened by the time scale): the home tile
// opens the page, a checked channel marks today, a day search draws the
// channel's span, play turns the idle window into moving pictures with a
// title clock that goes on, and a click on the time line near the span's
// end seeks there; while the channel still records, the span begins at the
// first closed part of today and a click on a closed part plays it.
// Restarted under another zone, the same recordings are drawn at that
// zone's hours.
#include "program_support.h"

#include <cmath>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QTimeZone>

using namespace programtest;

namespace {

// The program's 1280 x 800 screen, as the screenshots the test saves show
// it: the home tab and its local playback tile, the page's tree band, the
// calendar's day cells, the search, play buttons, the first window (its
// picture and title clock) and the time line's first row.
const QPoint kHomeTab(217, 28), kLocalTile(homeTileX(2), 225);
const QPoint kSearchButton(130, 750), kPlayButton(767, 593);
const QPoint kPicture(400, 150);
const QRect kClock(475, 69, 140, 14);
const QColor kIdle(18, 27, 35), kRowFill(199, 214, 222);
const int kTimeLineLeft = 383, kTimeLineRight = 1272, kFirstRowY = 677;
const QPoint kZoomPlus(1243, 651);
const QString kRowTime = QStringLiteral("yyyyMMdd hh:mm:ss");
const QString kClockTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString outPath(const QString& name) { return outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"); }

QPoint dayCell(const QDate& day)
{
    const int index = QDate(day.year(), day.month(), 1).dayOfWeek() % 7 + day.day() - 1;
    return QPoint(qRound(29 + (index % 7) * 34.0), qRound(506 + (index / 7) * 33.6));
}

bool marked(const QImage& shot, const QDate& day)
{
    const QPoint c = dayCell(day);
    int n = 0;
    for (int y = c.y() + 2; y <= c.y() + 14; ++y)
        for (int x = c.x() + 2; x <= c.x() + 16; ++x) {
            const QColor p = shot.pixelColor(x, y);
            n += p.red() > 235 && p.green() > 60 && p.green() < 110 && p.blue() < 40;
        }
    return n >= 5;
}

// Seconds of closed files per channel in the day tables of Local.db.
QMap<quint64, int> closedSeconds(const QString& db)
{
    QMap<quint64, int> out;
    if (!QFileInfo::exists(db))
        return out;
    const QStringList tables =
        runTool(QStringLiteral("sqlite3"),
                {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                 QStringLiteral("select name from sqlite_master where type='table' and name like "
                                "'TLocalRecordFileInfo_%' order by name;")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& t : tables) {
        const QStringList lines =
            runTool(QStringLiteral("sqlite3"),
                    {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                     QStringLiteral("select ChannelId, StartTime, EndTime from %1 where EndTime is not null;")
                         .arg(t.trimmed())})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.size() != 3)
                continue;
            const QDateTime a = QDateTime::fromString(f.at(1), kRowTime), b = QDateTime::fromString(f.at(2), kRowTime);
            if (a.isValid() && b.isValid())
                out[f.at(0).toULongLong()] += int(a.secsTo(b));
        }
    }
    return out;
}

// The earliest start of a closed file in the day tables (kept as UTC).
QDateTime firstStart(const QString& db)
{
    QDateTime first;
    const QStringList tables =
        runTool(QStringLiteral("sqlite3"),
                {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                 QStringLiteral("select name from sqlite_master where type='table' and name like "
                                "'TLocalRecordFileInfo_%' order by name;")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& t : tables) {
        QDateTime start = QDateTime::fromString(
            runTool(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                                                QStringLiteral("select min(StartTime) from %1 where EndTime is not null;")
                                                    .arg(t.trimmed())})
                .trimmed(),
            kRowTime);
        start.setTimeSpec(Qt::UTC);
        if (start.isValid() && (!first.isValid() || start < first))
            first = start;
    }
    return first;
}

// The closed parts of today of the first recorded channel, in local time
// and in order: the day table of today holds the parts opened today.
QList<QPair<QDateTime, QDateTime>> closedParts(const QString& db, const QDate& day)
{
    QList<QPair<QDateTime, QDateTime>> out;
    const QString table = QStringLiteral("TLocalRecordFileInfo_") + day.toString(QStringLiteral("yyyyMMdd"));
    const QStringList lines =
        runTool(QStringLiteral("sqlite3"),
                {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                 QStringLiteral("select StartTime, EndTime from %1 where EndTime is not null and ChannelId = "
                                "(select min(ChannelId) from %1) order by StartTime;")
                     .arg(table)})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList f = line.trimmed().split(QLatin1Char('|'));
        if (f.size() != 2)
            continue;
        QDateTime a = QDateTime::fromString(f.at(0), kRowTime), b = QDateTime::fromString(f.at(1), kRowTime);
        a.setTimeSpec(Qt::UTC);
        b.setTimeSpec(Qt::UTC);
        if (a.isValid() && b.isValid() && a.toLocalTime().date() == day && b.toLocalTime().date() == day)
            out.append({a.toLocalTime(), b.toLocalTime()});
    }
    return out;
}

// The column of the first row at which the whole day's view (twelve
// divisions of two hours from midnight, 67 pixels each on this screen: its
// scale reads 00:00 at 382, 02:00 at 449) draws a local time.
int dayColumn(const QTime& t)
{
    constexpr int kDivision = 67;
    return kTimeLineLeft + int(double(QTime(0, 0).secsTo(t)) * kDivision / 7200.0 + 0.5);
}

// The columns of the time line's first row that are not its plain fill.
QPair<int, int> spanColumns(const QImage& shot)
{
    int first = -1, last = -1;
    for (int x = kTimeLineLeft; x <= kTimeLineRight; ++x) {
        const QColor p = shot.pixelColor(x, kFirstRowY + 4);
        if (qAbs(p.red() - kRowFill.red()) + qAbs(p.green() - kRowFill.green()) + qAbs(p.blue() - kRowFill.blue()) > 30) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

TEST(ProgramLocalPlayback, ACheckedChannelMarksTodayAndAWindowPlaysItsRecordingAndSeeks)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("local playback"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 1, {QStringLiteral("--media-kbps"), QStringLiteral("600")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    const QString db = f.appDir() + QStringLiteral("/sqldatabase/Local.db");
    const QString folder = f.home() + QStringLiteral("/zentor/localRecordFile");
    ASSERT_TRUE(demoLocalRecording(f, sim.port(), db, folder));
    // A row an older program wrote (times of its frames in UTC, its save
    // time local) and no mark: this start takes it through each earlier
    // basis once and keeps it on UTC.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    const QString oldTable = QStringLiteral("TLocalRecordFileInfo_") + yesterday;
    int rc = -1;
    runTool(QStringLiteral("sqlite3"),
            {db, QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, GroupDevId INTEGER, ChannelId "
                                "INTEGER, filePath TEXT, SaveTime TEXT, StartTime TEXT, EndTime TEXT, Factory INTEGER, "
                                "SaveStartTime TEXT); INSERT INTO %1 VALUES (1, 1, 999999, '/gone/999999_0_x.rf', "
                                "'%2 10:00:01', '%2 09:00:00', '%2 10:00:00', 0, '%2 09:00:00');")
                     .arg(oldTable, yesterday)},
            &rc);
    ASSERT_EQ(rc, 0);

    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    {
        const QDate day = QDate::fromString(yesterday, QStringLiteral("yyyyMMdd"));
        const QString want = yesterday + QStringLiteral(" 09:00:00|") + yesterday + QStringLiteral(" 10:00:00|") +
                             QDateTime(day, QTime(10, 0, 1)).toUTC().toString(kRowTime) +
                             QStringLiteral("|local clips,local,utc");
        const QString query = QStringLiteral("select StartTime, EndTime, SaveTime, (select group_concat(Basis) from "
                                             "TLocalRecordTimeBasis) from %1;")
                                  .arg(oldTable);
        QString got;
        EXPECT_TRUE(waitPaced([&] {
            got = runTool(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db, query})
                      .trimmed();
            return got == want;
        }, 30000)) << got.toStdString() << " for " << want.toStdString();
        // Gone again: its hour would count as closed recording below.
        runTool(QStringLiteral("sqlite3"),
                {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db, QStringLiteral("DROP TABLE %1;").arg(oldTable)});
    }
    // A minute of closed files of one channel: a span the time line's finest
    // zoom shows some pixels wide.
    ASSERT_TRUE(waitPaced([&] {
        for (int s : closedSeconds(db))
            if (s >= 60)
                return true;
        return false;
    }, 180000)) << run.output().right(4000).toStdString();

    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        const QColor c = x.grab().pixelColor(kLocalTile + QPoint(0, 40));
        return c.blue() > 120 && c.red() < 90;
    }, kWaitMs)) << describe(x, QStringLiteral("local-home"));
    x.click(kLocalTile);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        return shot.pixelColor(kPicture) == kIdle && qGray(shot.pixelColor(kPicture.x(), 73).rgb()) > 230;
    }, kWaitMs)) << describe(x, QStringLiteral("local-page"));
    x.grab().save(outPath(QStringLiteral("local-playback-page")));

    // The tree: the top group, the recorder's group, its channels; the first
    // recorded channel checked marks today.
    QList<int> rows;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        rows = textRows(x.grab(), 60, 240, 125, 430);
        return rows.size() >= 6;
    }, kWaitMs)) << describe(x, QStringLiteral("local-tree"));
    const QDate today = QDate::currentDate();
    x.click(QPoint(83, rows.at(2)));
    const bool todayMarked = x.waitFor([&](const QList<XServer::Window>&) { return marked(x.grab(), today); }, kWaitMs);
    x.grab().save(outPath(QStringLiteral("local-playback-marks")));
    ASSERT_TRUE(todayMarked) << describe(x, QStringLiteral("local-marks"));

    // The day search draws the channel's span on the first row.
    x.click(kSearchButton);
    QPair<int, int> span;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        span = spanColumns(x.grab());
        return span.first >= 0;
    }, kWaitMs)) << describe(x, QStringLiteral("local-span"));
    x.grab().save(outPath(QStringLiteral("local-playback-span")));
    // The channel's tick and the day's search leave the console alone.
    EXPECT_FALSE(run.output().contains(QLatin1String("BadMatch"))) << run.output().right(4000).toStdString();

    // Play: moving pictures and a clock that goes on.
    const QImage idleClock = x.grab().copy(kClock);
    x.click(kPlayButton);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, kPicture); }, kWaitMs))
        << describe(x, QStringLiteral("local-picture"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(kClock) != idleClock; }, 10000))
        << describe(x, QStringLiteral("local-clock"));
    x.grab().save(outPath(QStringLiteral("local-playback-playing")));
    const QImage clock = x.grab().copy(kClock);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(kClock) != clock; }, 10000))
        << "the title clock stood still";

    // The finest zoom around the play pointer, then a click near the span's
    // end: the clock jumps ahead.
    for (int i = 0; i < 5; ++i) {
        x.click(kZoomPlus);
        QThread::msleep(300);
    }
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        span = spanColumns(x.grab());
        return span.first >= 0 && span.second - span.first >= 10;
    }, 10000)) << describe(x, QStringLiteral("local-zoomed"));
    x.grab().save(outPath(QStringLiteral("local-playback-zoomed")));
    const int target = span.second - 3;
    x.click(QPoint(target, kFirstRowY + 4));
    // The clock is read from the program's own title text in the picture:
    // its pixels change on every second, so a jump is judged on the time
    // the row's pointer shows; the pointer stands near the click afterwards.
    const bool seeked = x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        int pointer = -1;
        for (int px = kTimeLineLeft; px <= kTimeLineRight; ++px) {
            const QColor p = shot.pixelColor(px, kFirstRowY + 4);
            if (qGray(p.rgb()) < 60)
                pointer = px;
        }
        return pointer >= target - 4;
    }, 15000);
    x.grab().save(outPath(QStringLiteral("local-playback-seeked")));
    EXPECT_TRUE(seeked) << describe(x, QStringLiteral("local-seek"));

    // The channel still records: its closed parts of today are drawn before
    // the part being written (the span begins at the first of them), and a
    // click on one plays it (the pointer comes back to it). The finest zoom
    // shows five-minute divisions from the five minutes its pointer was in
    // when zoomed, just after play began at the first part.
    const QList<QPair<QDateTime, QDateTime>> closed = closedParts(db, today);
    ASSERT_FALSE(closed.isEmpty());
    const int firstSec = QTime(0, 0).secsTo(closed.first().first.time());
    QString parts;
    for (const auto& c : closed)
        parts += c.first.toString(QStringLiteral("hh:mm:ss-")) + c.second.toString(QStringLiteral("hh:mm:ss "));
    SCOPED_TRACE("closed parts of today: " + parts.toStdString() + "; drawn from column " +
                 std::to_string(span.first));
    const auto colAt = [](int sec, int view) { return kTimeLineLeft + int(std::lround((sec - view) * 67 / 300.0)); };
    int view = -1;
    // (The day's last hour shows from 23:00 whatever the pointer.)
    for (int v : {qMin(firstSec / 300 * 300, 23 * 3600), qMin(firstSec / 300 * 300 + 300, 23 * 3600)})
        if (view < 0 && qAbs(qMax(kTimeLineLeft, colAt(firstSec, v)) - span.first) <= 2)
            view = v;
    ASSERT_GE(view, 0) << "drawn from column " << span.first << ", the first closed part of today begins "
                       << closed.first().first.toString(Qt::ISODate).toStdString() << " (column "
                       << colAt(firstSec, firstSec / 300 * 300) << ")";
    // The time the line gives a column, as the line reckons it.
    const auto secAt = [view](int col) { return view + 60 * (col - kTimeLineLeft) * 5 / 67; };
    int partCol = -1;
    for (int k = closed.size() - 1; k >= 0 && partCol < 0; --k) {
        const int a = QTime(0, 0).secsTo(closed.at(k).first.time()), b = QTime(0, 0).secsTo(closed.at(k).second.time());
        for (int col = qMax(kTimeLineLeft, colAt(a, view) - 2); col <= colAt(b, view) + 2 && col < target - 6; ++col)
            if (secAt(col) >= a + 2 && secAt(col) <= b - 2) {
                partCol = col;
                break;
            }
    }
    ASSERT_GE(partCol, 0) << "no column inside a closed part";
    x.click(QPoint(partCol, kFirstRowY + 4));
    int pointerCol = -1;
    const bool back = x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        pointerCol = -1;
        for (int px = kTimeLineLeft; px <= kTimeLineRight; ++px)
            if (qGray(shot.pixelColor(px, kFirstRowY + 4).rgb()) < 60)
                pointerCol = px;
        return pointerCol >= partCol - 2 && pointerCol <= partCol + 4;
    }, 15000);
    x.grab().save(outPath(QStringLiteral("local-playback-closed-part")));
    EXPECT_TRUE(back) << "clicked column " << partCol << ", the pointer at " << pointerCol
                      << describe(x, QStringLiteral("local-closed-part"));
    run.kill();

    // The computer's zone changes (the program's own, as a traveller's
    // laptop): the recordings are drawn at the new zone's hours, on the day
    // they fall on there.
    const QByteArray here = QTimeZone::systemTimeZoneId();
    const QByteArray there = here == "America/New_York" ? QByteArray("Asia/Kolkata") : QByteArray("America/New_York");
    const QTimeZone zone(there);
    ASSERT_TRUE(zone.isValid());
    const QDateTime first = firstStart(db);
    ASSERT_TRUE(first.isValid());
    const QDateTime thereFirst = first.toTimeZone(zone);
    const int want = dayColumn(thereFirst.time()), old = dayColumn(first.toLocalTime().time());
    ASSERT_GT(qAbs(want - old), 20) << "the zones draw the same hours";
    ClientRun moved(f, &x);
    moved.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
    moved.setEnv(QStringLiteral("TZ"), QString::fromLatin1(there));
    ASSERT_NO_FATAL_FAILURE(startAndLogIn(x, moved));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        const QColor c = x.grab().pixelColor(kLocalTile + QPoint(0, 40));
        return c.blue() > 120 && c.red() < 90;
    }, kWaitMs)) << describe(x, QStringLiteral("moved-home"));
    x.click(kLocalTile);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        return shot.pixelColor(kPicture) == kIdle && qGray(shot.pixelColor(kPicture.x(), 73).rgb()) > 230;
    }, kWaitMs)) << describe(x, QStringLiteral("moved-page"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        rows = textRows(x.grab(), 60, 240, 125, 430);
        return rows.size() >= 6;
    }, kWaitMs)) << describe(x, QStringLiteral("moved-tree"));
    const QDate thereToday = QDateTime::currentDateTimeUtc().toTimeZone(zone).date();
    ASSERT_EQ(thereFirst.date(), thereToday) << "recorded on the day shown";
    x.click(QPoint(83, rows.at(2)));
    const bool thereMarked =
        x.waitFor([&](const QList<XServer::Window>&) { return marked(x.grab(), thereToday); }, kWaitMs);
    x.grab().save(outPath(QStringLiteral("local-playback-moved-marks")));
    ASSERT_TRUE(thereMarked) << describe(x, QStringLiteral("moved-marks"));
    x.click(kSearchButton);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        span = spanColumns(x.grab());
        return span.first >= 0;
    }, kWaitMs)) << describe(x, QStringLiteral("moved-span"));
    x.grab().save(outPath(QStringLiteral("local-playback-moved-span")));
    EXPECT_LE(qAbs(span.first - want), 4) << "drawn from column " << span.first << ", recorded at "
                                          << thereFirst.toString(Qt::ISODate).toStdString() << " (column " << want
                                          << "; the first zone's hours: " << old << ")";
    moved.kill();
}
