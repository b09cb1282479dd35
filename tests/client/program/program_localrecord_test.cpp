// The real program recording locally as the demo sets it up (the first
// recorder's first two channels, the week-long strategy, files of two
// minutes shortened by the time scale), killed with SIGKILL once files have
// closed: closed files keep their rows with times (sqlite3) and play
// (ffprobe); the files the kill cut are repaired at the next start, play to
// within a few seconds of the kill, and recording goes on.
#include "program_support.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTest>

#include <signal.h>

using zt_fake::AppFolder;
using zt_fake::ClientRun;
using namespace programtest;

namespace {

// One file row of the day tables.
struct FileRow {
    qint64 id = 0;
    quint64 channel = 0;
    QString path;
    QDateTime start, end; // end invalid while the file is open
};

const QString kRowTime = QStringLiteral("yyyyMMdd hh:mm:ss");

QList<FileRow> fileRows(const QString& db)
{
    QList<FileRow> out;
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
                     QStringLiteral("select ID, ChannelId, filePath, StartTime, ifnull(EndTime, '') from %1 order by ID;")
                         .arg(t.trimmed())})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.size() != 5)
                continue;
            FileRow r;
            r.id = f.at(0).toLongLong();
            r.channel = f.at(1).toULongLong();
            r.path = f.at(2);
            r.start = QDateTime::fromString(f.at(3), kRowTime);
            r.end = QDateTime::fromString(f.at(4), kRowTime);
            out << r;
        }
    }
    return out;
}

// Seconds of media ffprobe reads in a file, -1 when it cannot read it.
double playSeconds(const QString& path)
{
    int code = 0;
    const QString out = runTool(QStringLiteral("ffprobe"),
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                 QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
                                &code)
                            .trimmed();
    bool ok = false;
    const double d = out.toDouble(&ok);
    return code == 0 && ok ? d : -1;
}

QString describeRows(const QList<FileRow>& rows)
{
    QString s;
    for (const FileRow& r : rows)
        s += QStringLiteral("\n%1 ch %2 %3 .. %4 %5")
                 .arg(r.id)
                 .arg(r.channel)
                 .arg(r.start.toString(kRowTime), r.end.isValid() ? r.end.toString(kRowTime) : QStringLiteral("open"),
                      r.path);
    return s;
}

} // namespace

TEST(ProgramLocalRecording, FilesCutByAKillAreRepairedAtTheNextStartAndRecordingGoesOn)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("local recording"));
    ASSERT_TRUE(f.ok());
    // A camera's bit rate: the start-up repair passes over files of 100 KB
    // and less, which a few seconds of a plain test picture would be.
    SimRun sim(QStringLiteral("123456"), 1, {QStringLiteral("--media-kbps"), QStringLiteral("600")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    const QString db = f.appDir() + QStringLiteral("/sqldatabase/Local.db");
    const QString folder = f.home() + QStringLiteral("/zentor/localRecordFile");
    ASSERT_TRUE(demoLocalRecording(f, sim.port(), db, folder));

    XServer x;
    QList<FileRow> atKill;
    QDateTime killedAt;
    {
        ClientRun run(f, &x);
        // Two-minute files last 12 s; the streams' own time-outs stay long
        // enough for the simulator's real-rate streams.
        run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
        ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
        // Both channels have closed a file and record the next one (an open
        // row has no times yet); the kill comes a few seconds into it.
        const bool ready = QTest::qWaitFor([&] {
            const QList<FileRow> rows = fileRows(db);
            QMap<quint64, int> closed, open;
            QDateTime lastEnd;
            for (const FileRow& r : rows) {
                ++(r.end.isValid() ? closed : open)[r.channel];
                if (r.end.isValid() && (!lastEnd.isValid() || r.end > lastEnd))
                    lastEnd = r.end;
            }
            if (closed.size() < 2 || open.size() < 2)
                return false;
            const qint64 into = lastEnd.secsTo(QDateTime::currentDateTime());
            return into >= 4 && into <= 7;
        }, 120000);
        ASSERT_TRUE(ready) << describeRows(fileRows(db)).toStdString() << run.output().right(4000).toStdString();
        ::kill(pid_t(run.pid()), SIGKILL);
        killedAt = QDateTime::currentDateTime();
        run.waitFinished(10000);
        atKill = fileRows(db);
        x.grab().save(outputDir() + QStringLiteral("/local-recording-before-kill.png"));
    }

    QList<FileRow> cut;
    for (const FileRow& r : atKill) {
        if (!r.end.isValid()) {
            cut << r;
            continue;
        }
        SCOPED_TRACE(r.path.toStdString());
        EXPECT_TRUE(r.path.startsWith(folder + QLatin1Char('/') + r.start.toString(QStringLiteral("yyyyMMdd")) +
                                      QLatin1Char('/')));
        EXPECT_GE(r.end, r.start);
        const double secs = playSeconds(r.path);
        EXPECT_GT(secs, 1.0);
        EXPECT_NEAR(secs, double(r.start.secsTo(r.end)), 3.0) << "the row's times are the file's";
    }
    ASSERT_EQ(cut.size(), 2) << describeRows(atKill).toStdString();
    qint64 lastId = 0;
    for (const FileRow& r : atKill)
        lastId = qMax(lastId, r.id);

    // The next start repairs the cut files and records on.
    {
        ClientRun run(f, &x);
        run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
        ASSERT_NO_FATAL_FAILURE(startAndLogIn(x, run));
        const bool repaired = QTest::qWaitFor([&] {
            int done = 0;
            for (const FileRow& r : fileRows(db))
                for (const FileRow& c : cut)
                    done += r.id == c.id && r.end.isValid();
            return done == cut.size();
        }, 60000);
        const QList<FileRow> after = fileRows(db);
        ASSERT_TRUE(repaired) << describeRows(after).toStdString() << run.output().right(4000).toStdString();
        for (const FileRow& c : cut)
            for (const FileRow& r : after) {
                if (r.id != c.id)
                    continue;
                SCOPED_TRACE(r.path.toStdString());
                // The file's name carries the second it began.
                const QString stamp = QFileInfo(r.path).completeBaseName().right(14);
                const QDateTime named = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddhhmmss"));
                ASSERT_TRUE(named.isValid()) << stamp.toStdString();
                ASSERT_TRUE(r.start.isValid());
                EXPECT_LE(qAbs(r.start.secsTo(named)), 3) << "the repaired start is the file's";
                const double secs = playSeconds(r.path);
                EXPECT_GT(secs, 1.0);
                EXPECT_LE(qAbs(r.end.secsTo(killedAt)), 5) << "the repaired end is near the kill";
                EXPECT_NEAR(secs, double(named.secsTo(killedAt)), 5.0) << "it plays to near the kill";
            }
        const bool resumed = QTest::qWaitFor([&] {
            QMap<quint64, int> fresh;
            for (const FileRow& r : fileRows(db))
                if (r.id > lastId)
                    ++fresh[r.channel];
            return fresh.size() == 2;
        }, 120000);
        EXPECT_TRUE(resumed) << describeRows(fileRows(db)).toStdString();
        x.grab().save(outputDir() + QStringLiteral("/local-recording-resumed.png"));
        run.kill();
    }
}

namespace {

// Closed alarm rows of a channel (every day table).
int closedAlarmRows(const QString& db, quint64 channel, QDateTime* lastEnd)
{
    int n = 0;
    const QStringList tables =
        runTool(QStringLiteral("sqlite3"),
                {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                 QStringLiteral("select name from sqlite_master where type='table' and name like "
                                "'TLocalAlarmRecordFileInfo_%';")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& t : tables) {
        const QStringList ends =
            runTool(QStringLiteral("sqlite3"),
                    {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db,
                     QStringLiteral("select EndTime from %1 where ChannelId = %2 and EndTime is not null;")
                         .arg(t.trimmed())
                         .arg(channel)})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& e : ends) {
            ++n;
            const QDateTime end = QDateTime::fromString(e.trimmed(), kRowTime);
            if (lastEnd && end.isValid() && (!lastEnd->isValid() || end > *lastEnd))
                *lastEnd = end;
        }
    }
    return n;
}

} // namespace

// The demo's scheduled first channel also has its motion linked to
// recording: two of its alarm recordings end, and its scheduled recording
// goes on through both and after a restart, its files continuous and
// playable, its plan row untouched.
TEST(ProgramLocalRecording, AScheduleSurvivesTwoAlarmRecordingsAndARestart)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("schedule and alarms"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--media-kbps"), QStringLiteral("600"), QStringLiteral("--alarm-demo"), QStringLiteral("2")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    const QString db = f.appDir() + QStringLiteral("/sqldatabase/Local.db");
    const QString folder = f.home() + QStringLiteral("/zentor/localRecordFile");
    const QString alarmDb = f.appDir() + QStringLiteral("/sqldatabase/Alarm.db");
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(
        qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
        {f.appDir() + QStringLiteral("/zentor.ini"), f.appDir() + QStringLiteral("/sqldatabase/base.db"),
         f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()), QStringLiteral("1"), QStringLiteral("admin"),
         QStringLiteral("123456"), QStringLiteral("0"), db, f.appDir() + QStringLiteral("/Local.db"), folder, alarmDb,
         f.appDir() + QStringLiteral("/Alarm.db")});
    ASSERT_TRUE(demo.contains(QStringLiteral("local recording of 2 channel(s)")) && demo.contains(QStringLiteral("linked")))
        << demo.toStdString();
    const QString sql3 = QStringLiteral("sqlite3");
    const auto query = [&](const QString& file, const QString& statement) {
        return runTool(sql3, {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), file, statement}).trimmed();
    };
    const quint64 linked =
        query(alarmDb, QStringLiteral("select ChannelID from TChannelAlarmConfig where AlarmType = 0 and TriggerRecord = 1;"))
            .toULongLong();
    ASSERT_NE(linked, 0u);
    const QString plan =
        query(db, QStringLiteral("select StrategyID from TLocalRecordSchedule where ChannelID = %1;").arg(linked));
    ASSERT_FALSE(plan.isEmpty()) << "the linked channel is a scheduled one";

    XServer x;
    QDateTime secondAlarmEnd;
    qint64 lastId = 0;
    {
        ClientRun run(f, &x);
        run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
        ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
        ASSERT_TRUE(QTest::qWaitFor([&] { return closedAlarmRows(db, linked, &secondAlarmEnd) >= 2; }, 180000))
            << run.output().right(4000).toStdString();
        // Passes after the second alarm recording ended: a scheduled file of
        // the channel that began after it, and closed, shows the schedule on.
        const bool goesOn = QTest::qWaitFor([&] {
            for (const FileRow& r : fileRows(db))
                if (r.channel == linked && r.end.isValid() && r.start > secondAlarmEnd.addSecs(2))
                    return true;
            return false;
        }, 90000);
        EXPECT_TRUE(goesOn) << describeRows(fileRows(db)).toStdString() << run.output().right(4000).toStdString();
        x.grab().save(outputDir() + QStringLiteral("/schedule-after-alarms.png"));
        EXPECT_EQ(query(db, QStringLiteral("select StrategyID from TLocalRecordSchedule where ChannelID = %1;").arg(linked)),
                  plan);
        for (const FileRow& r : fileRows(db))
            lastId = qMax(lastId, r.id);
        x.close(mainWindow(x).id);
        pressInFrame(x, kConfirmFrame, "Return");
        EXPECT_TRUE(run.waitFinished(60000));
    }
    // After the restart (the alarm-and-manual row of the channel loaded with
    // its schedule) the channel records on schedule again.
    EXPECT_FALSE(query(db, QStringLiteral("select ChannelID from TAlarmAndManualSchedule where ChannelID = %1;")
                               .arg(linked))
                     .isEmpty());
    {
        ClientRun run(f, &x);
        run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
        ASSERT_NO_FATAL_FAILURE(startAndLogIn(x, run));
        const bool resumed = QTest::qWaitFor([&] {
            for (const FileRow& r : fileRows(db))
                if (r.channel == linked && r.id > lastId && r.end.isValid())
                    return true;
            return false;
        }, 120000);
        EXPECT_TRUE(resumed) << describeRows(fileRows(db)).toStdString() << run.output().right(4000).toStdString();
        x.grab().save(outputDir() + QStringLiteral("/schedule-after-restart.png"));
        run.kill();
    }

    // The channel's closed files: each plays as long as its row says, and
    // within a run each begins where the one before ended.
    QList<FileRow> mine;
    for (const FileRow& r : fileRows(db))
        if (r.channel == linked && r.end.isValid())
            mine << r;
    ASSERT_GE(mine.size(), 3) << describeRows(fileRows(db)).toStdString();
    for (int i = 0; i < mine.size(); ++i) {
        const FileRow& r = mine.at(i);
        SCOPED_TRACE(r.path.toStdString());
        // (A file begun just before a close is short.)
        const double secs = playSeconds(r.path);
        EXPECT_GT(secs, 0.0);
        EXPECT_NEAR(secs, double(r.start.secsTo(r.end)), 3.0);
        if (i > 0 && r.id <= lastId)
            EXPECT_LE(mine.at(i - 1).end.secsTo(r.start), 3) << "no gap in the schedule" << describeRows(mine).toStdString();
    }
}
