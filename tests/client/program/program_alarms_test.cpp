// The alarm road through the real program against the simulator program:
// the demo's linkage store (motion of the first channel linked to pop-up,
// recording and sound) read at start, the simulator's motion opening the
// alarm video window with moving video, the alarm log row, the status bar's
// alarm button opening the panel, and the alarm recording's file with its
// index row.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTest>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

QString sqlite(const QString& db, const QString& statements)
{
    return runTool(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), db, statements},
                   nullptr)
        .trimmed();
}

XServer::Window windowTitled(const XServer& x, const QString& title)
{
    for (const XServer::Window& w : x.windows())
        if (w.title == title)
            return w;
    return XServer::Window();
}

// Colours of a grid of points in the area: a picture has many, an empty
// screen a few.
int colours(const QImage& shot, const QRect& area)
{
    QSet<QRgb> seen;
    for (int y = area.top(); y < area.bottom(); y += 6)
        for (int x = area.left(); x < area.right(); x += 6)
            seen.insert(shot.pixel(x, y) & 0xF8F8F8);
    return seen.size();
}

QString ffprobeCodec(const QString& path)
{
    return runTool(QStringLiteral("ffprobe"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                    QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
                    QStringLiteral("csv=p=0"), path},
                   nullptr)
        .trimmed();
}

} // namespace

TEST(ProgramAlarms, LinkedMotionPopsUpItsVideoOpensThePanelLogsAndRecordsAFileWithItsIndexRow)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("alarms"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 1, {QStringLiteral("--alarm-demo"), QStringLiteral("2")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString alarmDb = f.appDir() + QStringLiteral("/sqldatabase/Alarm.db");
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()), QStringLiteral("1"),
                                  QStringLiteral("admin"), QStringLiteral("123456"), QStringLiteral("0"),
                                  QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), alarmDb,
                                  f.appDir() + QStringLiteral("/Alarm.db")},
                                 nullptr);
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added")) && demo.contains(QStringLiteral("linked")))
        << demo.toStdString();
    // The store as the demo wrote it: the first channel's motion linked.
    const QString linked = sqlite(alarmDb, QStringLiteral("SELECT ChannelID FROM TChannelAlarmConfig WHERE AlarmType = 0 "
                                                          "AND TriggerPopup = 1 AND TriggerRecord = 1 AND TriggerSound = 1;"));
    ASSERT_FALSE(linked.isEmpty());
    EXPECT_EQ(sqlite(alarmDb, QStringLiteral("SELECT COUNT(*) FROM TChannelAlarmConfig;")), QStringLiteral("12"));

    XServer x;
    ClientRun run(f, &x);
    // The recorder streams at the real rate: the SDK's time-outs at their length.
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame, kWaitMs)) << run.output().toStdString();
    registerAdmin(x, kPassword, true);
    ASSERT_TRUE(waitMainWindow(x, kWaitMs)) << run.output().toStdString();

    // The simulator's motion on that channel opens the alarm video window,
    // which shows the channel's moving picture.
    XServer::Window popup;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        run.output();
        popup = windowTitled(x, QStringLiteral("Alarm video"));
        return popup.id != 0;
    }, 120000)) << describe(x, QStringLiteral("alarms-no-popup")) << sim.log().right(3000).toStdString()
                << run.output().right(3000).toStdString();
    const QRect video = popup.geometry.adjusted(10, 40, -10, -40);
    QImage first;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        popup = windowTitled(x, QStringLiteral("Alarm video"));
        const QImage shot = x.grab();
        if (colours(shot, video) < 40)
            return false;
        if (first.isNull()) {
            first = shot.copy(video);
            return false;
        }
        return shot.copy(video) != first;
    }, 60000)) << describe(x, QStringLiteral("alarms-popup-video"));
    x.grab().save(outputDir() + QStringLiteral("/alarms-popup.png"));

    // The alarm log row of the channel.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return sqlite(alarmDb, QStringLiteral("SELECT COUNT(*) FROM TAlarmLog WHERE GroupChannelID = %1;").arg(linked))
                   .toInt() > 0;
    }, 60000)) << sqlite(alarmDb, QStringLiteral("SELECT * FROM TAlarmLog;")).toStdString();

    // The alarm recording ends after its 30 s with its index row, and its
    // file plays.
    const QString localDb = f.appDir() + QStringLiteral("/sqldatabase/Local.db");
    QString file;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QString tables = sqlite(localDb, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                              "name LIKE 'TLocalAlarmRecordFileInfo_%';"));
        for (const QString& t : tables.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            file = sqlite(localDb, QStringLiteral("SELECT filePath FROM %1 WHERE ChannelId = %2 AND EndTime IS NOT NULL "
                                                  "AND EndTime > StartTime ORDER BY ID LIMIT 1;")
                                       .arg(t, linked));
            if (!file.isEmpty())
                return true;
        }
        return false;
    }, 120000)) << run.output().right(3000).toStdString();
    if (!file.isEmpty()) {
        EXPECT_TRUE(file.contains(QStringLiteral("video/Alarm Record"))) << file.toStdString();
        EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
        EXPECT_EQ(ffprobeCodec(file), QStringLiteral("h264")) << file.toStdString();
    }

    // The status bar's "Alarm" button opens the panel over the page.
    const XServer::Window main = mainWindow(x);
    const QRect bar(main.geometry.left(), main.geometry.bottom() - 40, main.geometry.width(), 40);
    const QRect panelArea(main.geometry.left(), main.geometry.bottom() - 230, main.geometry.width(), 180);
    const QImage before = x.grab().copy(panelArea);
    x.click(QPoint(bar.left() + 45, main.geometry.bottom() - 14));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(panelArea) != before; }, kWaitMs))
        << describe(x, QStringLiteral("alarms-panel"));
    x.grab().save(outputDir() + QStringLiteral("/alarms-panel.png"));

    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
    QFile log(outputDir() + QStringLiteral("/alarms.log"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(run.output().toUtf8());
}
