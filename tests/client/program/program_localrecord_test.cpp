// The real program recording locally as the demo sets it up (the first
// recorder's first two channels, the week-long strategy, files of two
// minutes shortened by the time scale), killed with SIGKILL once files have
// closed: closed files keep their rows with times (sqlite3) and play
// (ffprobe); the files the kill cut are repaired at the next start, play to
// within a few seconds of the kill, and recording goes on. A save folder on
// a small disk of its own that fills up and gets room again, then a kill
// during an alarm and a manual recording.
#include "program_support.h"
#include "zt_small_disk.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>

using zt_fake::AppFolder;
using zt_fake::ClientRun;
using namespace programtest;

namespace programtest {
extern std::string g_mountNsError;
}

namespace {

// One file row of the day tables.
struct FileRow {
    qint64 id = 0;
    quint64 channel = 0;
    QString path;
    QDateTime start, end; // end invalid while the file is open
};

const QString kRowTime = QStringLiteral("yyyyMMdd hh:mm:ss");

// A row's time: UTC text, as local time; invalid for an empty one.
QDateTime rowTime(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, kRowTime);
    if (!t.isValid())
        return QDateTime();
    t.setTimeSpec(Qt::UTC);
    return t.toLocalTime();
}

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
            r.start = rowTime(f.at(3));
            r.end = rowTime(f.at(4));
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
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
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
        const bool ready = waitPaced([&] {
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
        run.sendSignal(SIGKILL);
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
        const bool repaired = waitPaced([&] {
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
        const bool resumed = waitPaced([&] {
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
            const QDateTime end = rowTime(e.trimmed());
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
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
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
        run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("20"));
        ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
        ASSERT_TRUE(waitPaced([&] { return closedAlarmRows(db, linked, &secondAlarmEnd) >= 2; }, 180000))
            << run.output().right(4000).toStdString();
        // Passes after the second alarm recording ended: a scheduled file of
        // the channel that began after it, and closed, shows the schedule on.
        const bool goesOn = waitPaced([&] {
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
        run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("20"));
        ASSERT_NO_FATAL_FAILURE(startAndLogIn(x, run));
        const bool resumed = waitPaced([&] {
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
        if (i > 0 && r.id <= lastId) {
            EXPECT_LE(mine.at(i - 1).end.secsTo(r.start), 3) << "no gap in the schedule" << describeRows(mine).toStdString();
        }
    }
}

namespace {

int countOf(const QString& text, const QString& what)
{
    return text.count(what);
}

// Red text pixels of the status bar's message, left of its buttons.
int statusTextPixels(const QImage& shot)
{
    int n = 0;
    for (int y = shot.height() - 25; y < shot.height() - 5; ++y)
        for (int x = 90; x < 600 && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            n += c.red() > 170 && c.green() < 120 && c.blue() < 120;
        }
    return n;
}

} // namespace

// The save folder is a small disk of its own (a tmpfs) with overwrite off:
// filled up while both demo channels record, recording stops with one
// message and the status bar's text; once room comes back the next pass
// records again, and no message more. Every file the run left plays
// (ffprobe) and has its row with its times (read with sqlcipher). Then a
// kill during an alarm and a manual recording, and the next start.
TEST(ProgramLocalRecording, AFullSaveFolderStopsOnceRoomResumesAndKilledAlarmAndManualRecordingsPlay)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    if (!g_mountNsError.empty())
        GTEST_SKIP() << "no mount namespace of the test's own: " << g_mountNsError;
    zt_test::SmallDisk disk(96u << 20);
    if (!disk.ok())
        GTEST_SKIP() << "a tmpfs cannot be mounted here (it needs root)";
    AppFolder f(QStringLiteral("full disk"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 1,
               {QStringLiteral("--media-kbps"), QStringLiteral("600"), QStringLiteral("--alarm-demo"), QStringLiteral("3")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    const QString db = f.appDir() + QStringLiteral("/sqldatabase/Local.db");
    const QString folder = QString::fromStdString(disk.path("records"));
    const QString alarmDb = f.appDir() + QStringLiteral("/sqldatabase/Alarm.db");
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    // The demo's recording, and its first channel's motion linked to recording.
    const QString demo = runTool(
        qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
        {f.appDir() + QStringLiteral("/zentor.ini"), f.appDir() + QStringLiteral("/sqldatabase/base.db"),
         f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()), QStringLiteral("1"), QStringLiteral("admin"),
         QStringLiteral("123456"), QStringLiteral("0"), db, f.appDir() + QStringLiteral("/Local.db"), folder, alarmDb,
         f.appDir() + QStringLiteral("/Alarm.db")});
    ASSERT_TRUE(demo.contains(QStringLiteral("local recording of 2 channel(s)")) && demo.contains(QStringLiteral("linked")))
        << demo.toStdString();
    {
        // A reserve the small disk can hold, and no overwrite: a full folder
        // stops recording.
        QSettings ini(f.appDir() + QStringLiteral("/zentor.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("LocalRecordSaveMng/1/reservedSize"), 16);
        ini.setValue(QStringLiteral("localRecord/overwriteIndex"), -1);
        // No alarm pop-up over the window the test clicks in.
        ini.setValue(QStringLiteral("function-customize/AlarmPopup"), false);
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
    }
    const QString fullText = QStringLiteral("pop-up: \"Every save folder is full");
    const auto openChannels = [&] {
        QMap<quint64, int> open;
        for (const FileRow& r : fileRows(db))
            if (!r.end.isValid())
                ++open[r.channel];
        return open.size();
    };

    XServer x;
    {
        ClientRun run(f, &x);
        run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
        ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
        ASSERT_TRUE(waitPaced([&] { return openChannels() == 2; }, 120000))
            << describeRows(fileRows(db)).toStdString() << run.output().right(4000).toStdString();
        QTest::qWait(3000);

        // Full: every file closes, nothing grows, one message.
        disk.fill(8ll << 20);
        ASSERT_TRUE(waitPaced([&] { return openChannels() == 0; }, 60000))
            << describeRows(fileRows(db)).toStdString() << run.output().right(4000).toStdString();
        const QList<FileRow> stopped = fileRows(db);
        qint64 lastId = 0;
        for (const FileRow& r : stopped)
            lastId = qMax(lastId, r.id);
        QTest::qWait(12000); // passes and scans while full
        EXPECT_EQ(openChannels(), 0) << "nothing starts while the folder is full";
        EXPECT_EQ(fileRows(db).size(), stopped.size()) << describeRows(fileRows(db)).toStdString();
        EXPECT_EQ(countOf(run.output(), fullText), 1) << run.output().right(4000).toStdString();
        const QImage full = x.grab();
        full.save(outputDir() + QStringLiteral("/full-disk-stopped.png"));
        EXPECT_GT(statusTextPixels(full), 50) << "the status bar says so while it lasts";

        // Room again: both channels record within a pass, no message more.
        disk.release();
        const bool resumed = waitPaced([&] {
            QMap<quint64, int> fresh;
            for (const FileRow& r : fileRows(db))
                if (r.id > lastId)
                    ++fresh[r.channel];
            return fresh.size() == 2;
        }, 40000);
        EXPECT_TRUE(resumed) << describeRows(fileRows(db)).toStdString() << run.output().right(4000).toStdString();
        QTest::qWait(4000);
        EXPECT_EQ(countOf(run.output(), fullText), 1);
        const QImage room = x.grab();
        room.save(outputDir() + QStringLiteral("/full-disk-resumed.png"));
        EXPECT_EQ(statusTextPixels(room), 0);
        x.close(mainWindow(x).id);
        pressInFrame(x, kConfirmFrame, "Return");
        EXPECT_TRUE(run.waitFinished(60000));
    }

    // Every record file of the run plays and has its row with its times.
    int code = -1;
    const QString listed =
        runTool(QStringLiteral("sqlcipher"),
                {db, QStringLiteral("select group_concat(name, ' ') from sqlite_master where type = 'table' and name "
                                    "like 'TLocalRecordFileInfo_%';")},
                &code)
            .trimmed();
    ASSERT_EQ(code, 0) << listed.toStdString();
    QMap<QString, QString> rows; // path -> "start|end"
    for (const QString& t : listed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString out = runTool(QStringLiteral("sqlcipher"),
                                    {db, QStringLiteral("select filePath, ifnull(StartTime, ''), ifnull(EndTime, '') "
                                                        "from %1;")
                                             .arg(t)},
                                    &code);
        ASSERT_EQ(code, 0) << out.toStdString();
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int bar = line.indexOf(QLatin1Char('|'));
            rows.insert(line.left(bar), line.mid(bar + 1));
        }
    }
    int files = 0;
    QDirIterator it(folder, {QStringLiteral("*.mp4"), QStringLiteral("*.avi"), QStringLiteral("*.rf"),
                             QStringLiteral("*.lf")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        ++files;
        ASSERT_TRUE(rows.contains(path)) << "no row";
        const QStringList times = rows.value(path).split(QLatin1Char('|'));
        ASSERT_EQ(times.size(), 2);
        EXPECT_FALSE(times.at(0).isEmpty() || times.at(1).isEmpty()) << "a row without times";
        EXPECT_GT(playSeconds(path), 0.0);
    }
    EXPECT_GE(files, 4) << "files before the disk filled up and after";

    // A kill while an alarm recording (the linked channel's motion) and a
    // manual one (the tile menu's) are under way: the next start gives both
    // rows their files' times, as local playback lists them, and both play.
    const QString sql3 = QStringLiteral("sqlite3");
    const auto query = [&](const QString& statement) {
        return runTool(sql3, {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db, statement}).trimmed();
    };
    const auto alarmTables = [&] {
        return query(QStringLiteral("select name from sqlite_master where type='table' and name like "
                                    "'TLocalAlarmRecordFileInfo_%';"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // "table|id|path" of the open alarm rows and open manual rows.
    const auto openRows = [&](bool alarm) {
        QStringList out;
        const QStringList tables = alarm ? alarmTables() : QStringList{QStringLiteral("TLocalManualRecordFileInfo")};
        for (const QString& t : tables)
            for (const QString& line :
                 query(QStringLiteral("select '%1', ID, filePath from %1 where EndTime is null or EndTime = '';").arg(t))
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                out << line;
        return out;
    };
    QStringList cut;
    {
        ClientRun run(f, &x);
        run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
        ASSERT_NO_FATAL_FAILURE(startAndLogIn(x, run));
        const QList<int> tree = channelRowsOfTheTree(x, QStringLiteral("full-disk-tree"));
        ASSERT_GE(tree.size(), 4) << describe(x, QStringLiteral("full-disk-tree-rows"));
        ASSERT_TRUE(playFirstChannel(x, tree, sim)) << sim.log().right(2000).toStdString();
        ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, kInFirstTile); }, kWaitMs))
            << describe(x, QStringLiteral("full-disk-first-tile"));
        ASSERT_TRUE(tileMenu(x, kMenuRecord)) << describe(x, QStringLiteral("full-disk-tile-menu"));
        // What a file holds on disk: an MP4 being written keeps room for its
        // index beyond its samples, a hole its apparent size counts.
        const auto onDisk = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : qint64(0);
        };
        // More than a second of pictures named by the file's index as
        // other players read it while it is written (the journal the next
        // start finishes it from names at least as much): its bytes on disk
        // say little of that, they pass 100 kB within about a second. An
        // alarm recording lasts three seconds under this time scale.
        const auto grown = [&](const QStringList& rows) {
            for (const QString& r : rows) {
                const QString path = r.section(QLatin1Char('|'), 2);
                if (onDisk(path) > 100000 && playSeconds(path) > 1.2)
                    return true;
            }
            return false;
        };
        // The manual recording first: it lasts until the kill, while the
        // alarm one may end within the probe of the other, so the kill
        // follows the alarm's check at once.
        const bool bothUnderWay = waitPaced([&] { return grown(openRows(false)) && grown(openRows(true)); }, 90000);
        ASSERT_TRUE(bothUnderWay) << openRows(true).join(' ').toStdString() << " / " << openRows(false).join(' ').toStdString()
                                  << run.output().right(4000).toStdString();
        run.sendSignal(SIGKILL);
        run.waitFinished(10000);
        for (bool alarm : {true, false})
            for (const QString& r : openRows(alarm))
                if (onDisk(r.section(QLatin1Char('|'), 2)) > 100000)
                    cut << r;
    }
    ASSERT_GE(cut.size(), 2) << cut.join(' ').toStdString();
    {
        ClientRun run(f, &x);
        run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("10"));
        ASSERT_NO_FATAL_FAILURE(startAndLogIn(x, run));
        const auto times = [&](const QString& r) {
            return query(QStringLiteral("select ifnull(StartTime, '') || '|' || ifnull(EndTime, '') from %1 where ID = %2;")
                             .arg(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1)));
        };
        const bool repaired = waitPaced([&] {
            for (const QString& r : cut) {
                const QStringList t = times(r).split(QLatin1Char('|'));
                if (t.size() != 2 || t.at(0).isEmpty() || t.at(1).isEmpty())
                    return false;
            }
            return true;
        }, 90000);
        QStringList seen;
        for (const QString& r : cut)
            seen << r + QStringLiteral(" -> ") + times(r);
        EXPECT_TRUE(repaired) << seen.join('\n').toStdString() << run.output().right(4000).toStdString();
        for (const QString& r : cut) {
            SCOPED_TRACE(r.toStdString());
            const QStringList t = times(r).split(QLatin1Char('|'));
            ASSERT_EQ(t.size(), 2);
            const QDateTime start = rowTime(t.at(0)), end = rowTime(t.at(1));
            const double secs = playSeconds(r.section(QLatin1Char('|'), 2));
            EXPECT_GT(secs, 1.0) << "it plays";
            EXPECT_NEAR(secs, double(start.secsTo(end)), 3.0) << "the row's times are the file's";
        }
        x.close(mainWindow(x).id);
        pressInFrame(x, kConfirmFrame, "Return");
        EXPECT_TRUE(run.waitFinished(60000));
    }
}

