// The alarm road through the real program against the simulator program:
// the demo's linkage store (motion of the first channel linked to pop-up,
// recording and sound) read at start, the simulator's motion opening the
// alarm video window with moving video, the alarm log row, the status bar's
// alarm button opening the panel, the alarm recording's file with its index
// row; then the home tile's alarm linkage page links another channel, whose
// next motion pops up and records as well.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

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
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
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
    // The recorder streams at the real rate: the SDK's time-outs no shorter than half their length.
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("2"));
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
    EXPECT_TRUE(waitPaced([&] {
        return sqlite(alarmDb, QStringLiteral("SELECT COUNT(*) FROM TAlarmLog WHERE GroupChannelID = %1;").arg(linked))
                   .toInt() > 0;
    }, 60000)) << sqlite(alarmDb, QStringLiteral("SELECT * FROM TAlarmLog;")).toStdString();

    // The status bar's "Alarm" button opens the panel over the page.
    const XServer::Window main = mainWindow(x);
    const QRect bar(main.geometry.left(), main.geometry.bottom() - 40, main.geometry.width(), 40);
    const QRect panelArea(main.geometry.left(), main.geometry.bottom() - 230, main.geometry.width(), 180);
    const QImage before = x.grab().copy(panelArea);
    x.click(QPoint(bar.left() + 45, main.geometry.bottom() - 14));
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return x.grab().copy(panelArea) != before; }, kWaitMs))
        << describe(x, QStringLiteral("alarms-panel"));
    x.grab().save(outputDir() + QStringLiteral("/alarms-panel.png"));

    // The panel's own button closes it; the pop-up switch goes off for the
    // page, and the pop-up window is closed.
    const QImage panelShown = x.grab().copy(panelArea);
    x.click(QPoint(1232, main.geometry.bottom() - 215));
    const QPoint popupSwitch(1194, main.geometry.bottom() - 11);
    // The bar goes back to the bottom as the panel closes.
    EXPECT_TRUE(waitRedrawn(x, panelArea, panelShown)) << describe(x, QStringLiteral("alarms-panel-stays"));
    x.click(popupSwitch);
    x.close(windowTitled(x, QStringLiteral("Alarm video")).id);
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return windowTitled(x, QStringLiteral("Alarm video")).id == 0;
    }, kWaitMs)) << describe(x, QStringLiteral("alarms-popup-closed"));

    // A disk fault of the recorder (every tenth alarm of the simulator's
    // demo) raises the red strip on the status bar, left of its buttons; a
    // click on it lists the fault and Escape acknowledges it: the list and
    // the strip go.
    const XServer::Window mw = mainWindow(x);
    const QRect right(mw.geometry.left() + 300, mw.geometry.bottom() - 40, mw.geometry.width() - 300, 41);
    const QColor red(0xe4, 0x33, 0x33);
    QRect strip;
    auto findStrip = [&] {
        const QImage shot = x.grab();
        strip = QRect();
        for (int y = right.top(); y <= right.bottom(); y += 2)
            for (int px = right.left(); px <= right.right(); px += 2)
                if (pixelsNear(shot, QRect(px, y, 1, 1), red) == 1)
                    strip = strip.isNull() ? QRect(px, y, 1, 1) : strip.united(QRect(px, y, 1, 1));
        return strip.width() > 150 && strip.height() > 20;
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        run.output();
        return findStrip();
    }, 120000)) << describe(x, QStringLiteral("alarms-disk-strip")) << sim.log().right(2000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/alarms-disk-strip.png"));
    const int windows = x.windows().size();
    x.click(QPoint(strip.left() + 60, strip.center().y()));
    XServer::Window list;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        if (ws.size() <= windows)
            return false;
        list = ws.last();
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("alarms-disk-list"));
    x.grab().save(outputDir() + QStringLiteral("/alarms-disk-list.png"));
    ASSERT_TRUE(x.waitForFocus(list.id, kWaitMs)) << describe(x, QStringLiteral("alarms-disk-list-focus"));
    x.key("Escape");
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const XServer::Window& w : ws)
            if (w.id == list.id)
                return false;
        return !findStrip();
    }, kWaitMs)) << describe(x, QStringLiteral("alarms-disk-acknowledged"));

    // The home tile "Alarm linkage" opens its page; another channel of the
    // recorder gets motion linked to recording and pop-up, and Save writes it.
    const QPoint homeTab(217, 28), alarmTile(homeTileX(7), 505);
    const QRect page(mw.geometry.left(), mw.geometry.top() + 60, mw.geometry.width(), mw.geometry.height() - 120);
    const QImage beforeHome = x.grab().copy(page);
    x.click(homeTab);
    EXPECT_TRUE(waitRedrawn(x, page, beforeHome)) << describe(x, QStringLiteral("alarms-home-tab"));
    x.grab().save(outputDir() + QStringLiteral("/alarms-home.png"));
    // The switches stand right of the 260-pixel tree.
    const QPoint saveButton(1240, 748), recordSwitch(378, 140), popupOnSwitch(378, 166);
    // The page's Refresh button is blue; Save turns blue once a channel is chosen.
    auto blue = [&](const QPoint& p) {
        const QColor c = x.grab().pixelColor(p);
        return c.blue() > 150 && c.red() < 80;
    };
    // Later disk faults raise the strip again over the page's buttons: its
    // close button discards it.
    auto dismissStrip = [&] {
        if (findStrip())
            x.click(QPoint(strip.right() - 20, strip.center().y()));
    };
    auto saveEnabled = [&] {
        dismissStrip();
        return blue(saveButton - QPoint(18, 0));
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(alarmTile);
        QThread::msleep(800);
        dismissStrip();
        return blue(QPoint(1072, 740)) && !saveEnabled();
    }, kWaitMs)) << describe(x, QStringLiteral("alarms-linkage-page"));
    x.grab().save(outputDir() + QStringLiteral("/alarms-linkage-page.png"));
    // The tree opens by double clicks: the top group, then the recorder.
    QList<int> rows;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        rows = textRows(x.grab(), 40, 200, 95, 400);
        if (rows.size() >= 6)
            return true;
        if (!rows.isEmpty())
            doubleClick(x, 90, rows.last());
        QThread::msleep(700);
        rows = textRows(x.grab(), 40, 200, 95, 400);
        return rows.size() >= 6;
    }, kWaitMs)) << describe(x, QStringLiteral("alarms-linkage-tree"));
    // A channel the demo did not link (the top group, the recorder, then its channels).
    x.click(QPoint(120, rows.at(3)));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return saveEnabled(); }, kWaitMs))
        << describe(x, QStringLiteral("alarms-linkage-channel"));
    const QRect switches(recordSwitch.x() - 30, recordSwitch.y() - 12, 60, popupOnSwitch.y() - recordSwitch.y() + 24);
    const QImage switchesBefore = x.grab().copy(switches);
    x.click(recordSwitch);
    x.click(popupOnSwitch);
    EXPECT_TRUE(waitRedrawn(x, switches, switchesBefore)) << describe(x, QStringLiteral("alarms-linkage-switches"));
    x.grab().save(outputDir() + QStringLiteral("/alarms-linkage-switched.png"));
    dismissStrip();
    x.click(saveButton);
    // The row's triggers in the "Alarm" database.
    QString newlyLinked;
    EXPECT_TRUE(waitPaced([&] {
        newlyLinked = sqlite(alarmDb, QStringLiteral("SELECT ChannelID FROM TChannelAlarmConfig WHERE AlarmType = 0 AND "
                                                     "TriggerRecord = 1 AND TriggerPopup = 1 AND TriggerSound = 0 AND "
                                                     "ChannelID <> %1;")
                                          .arg(linked));
        return !newlyLinked.isEmpty();
    }, kWaitMs)) << describe(x, QStringLiteral("alarms-linkage-saved"));
    x.grab().save(outputDir() + QStringLiteral("/alarms-linkage-saved.png"));
    // The recorder is logged in over its private protocol, which keeps a
    // push subscription: one sent after the save (once the recorder's own
    // came back before it) turns on the motion push of a linked channel.
    const QRegularExpressionMatch pushed =
        QRegularExpression(QStringLiteral("setPushSubscribe (\\{.*\\})$"), QRegularExpression::MultilineOption)
            .match(sim.log());
    if (pushed.hasMatch()) {
        const QJsonArray motion = QJsonDocument::fromJson(pushed.captured(1).toUtf8())
                                      .object()
                                      .value(QStringLiteral("MotionAlarm"))
                                      .toObject()
                                      .value(QStringLiteral("ChnFlags"))
                                      .toArray();
        EXPECT_TRUE(!motion.isEmpty() && motion.at(0).toInt() != 0) << pushed.captured(1).toStdString();
    }

    // Pop-ups on again (once the saved message has gone from over the
    // switch): the next motion of each linked channel shows in the alarm
    // video window, two tiles of moving video.
    const XServer::Window message = x.windowOfSize(QSize(220, 165));
    if (message.id != 0 && message.geometry.contains(popupSwitch)) {
        x.click(QPoint(message.geometry.right() - 21, message.geometry.top() + 15));
        EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
            return !x.windowOfSize(QSize(220, 165)).geometry.contains(popupSwitch);
        }, kWaitMs)) << describe(x, QStringLiteral("alarms-message-gone"));
    }
    QThread::msleep(500);
    x.click(popupSwitch);
    auto videoTiles = [&](const XServer::Window& w) {
        const QImage shot = x.grab();
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            const QRect tile(w.geometry.left() + 10 + (i % 2) * 352, w.geometry.top() + 66 + (i / 2) * 288, 330, 240);
            n += colours(shot, tile) >= 40;
        }
        return n;
    };
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        run.output();
        const XServer::Window w = windowTitled(x, QStringLiteral("Alarm video"));
        return w.id != 0 && videoTiles(w) >= 2;
    }, 120000)) << describe(x, QStringLiteral("alarms-two-channels")) << sim.log().right(2000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/alarms-two-channels.png"));


    // The alarm recording ends after its length (30 s, scaled) with its index row, and its
    // file plays.
    const QString localDb = f.appDir() + QStringLiteral("/sqldatabase/Local.db");
    QString file;
    EXPECT_TRUE(waitPaced([&] {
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
    // The newly linked channel records too.
    EXPECT_TRUE(waitPaced([&] {
        const QString tables = sqlite(localDb, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                              "name LIKE 'TLocalAlarmRecordFileInfo_%';"));
        for (const QString& t : tables.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!sqlite(localDb, QStringLiteral("SELECT ID FROM %1 WHERE ChannelId = %2;").arg(t, newlyLinked)).isEmpty())
                return true;
        return false;
    }, 120000)) << run.output().right(3000).toStdString();
    if (!file.isEmpty()) {
        EXPECT_TRUE(file.contains(QStringLiteral("video/Alarm Record"))) << file.toStdString();
        EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
        EXPECT_EQ(ffprobeCodec(file), QStringLiteral("h264")) << file.toStdString();
        // The row (UTC), the file's name and day folder and the alarm's log
        // row (local time) name one moment, in any zone.
        const QString day = QFileInfo(file).dir().dirName();
        const QString start = sqlite(localDb, QStringLiteral("SELECT StartTime FROM TLocalAlarmRecordFileInfo_%1 WHERE "
                                                             "filePath = '%2';")
                                                  .arg(day, QString(file).replace(QLatin1Char('\''), QStringLiteral("''"))));
        const QRegularExpressionMatch named =
            QRegularExpression(QStringLiteral("_(\\d{14})(_|\\.)")).match(QFileInfo(file).fileName());
        ASSERT_TRUE(named.hasMatch()) << file.toStdString();
        const QDateTime nameTime = QDateTime::fromString(named.captured(1), QStringLiteral("yyyyMMddHHmmss"));
        QDateTime rowTime = QDateTime::fromString(start, QStringLiteral("yyyyMMdd hh:mm:ss"));
        rowTime.setTimeSpec(Qt::UTC); // the index keeps UTC
        ASSERT_TRUE(rowTime.isValid()) << start.toStdString();
        EXPECT_LE(qAbs(nameTime.secsTo(rowTime)), 5) << start.toStdString() << " " << file.toStdString();
        EXPECT_EQ(nameTime.toString(QStringLiteral("yyyyMMdd")), day);
        const QDateTime logged = QDateTime::fromString(
            sqlite(alarmDb, QStringLiteral("SELECT HappenTime FROM TAlarmLog WHERE GroupChannelID = %1 ORDER BY ID LIMIT 1;")
                                .arg(linked)),
            QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        ASSERT_TRUE(logged.isValid());
        EXPECT_LE(qAbs(logged.secsTo(rowTime)), 120) << logged.toString().toStdString() << " " << start.toStdString();
        EXPECT_LE(qAbs(logged.secsTo(QDateTime::currentDateTime())), 600) << "the log row is local time";
    }

    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
    QFile log(outputDir() + QStringLiteral("/alarms.log"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(run.output().toUtf8());
}
