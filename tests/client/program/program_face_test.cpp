// Face alarms through the real program against the simulator program: a
// recorder over its own protocol (the face session) and one over its HTTP
// API log in and are asked for their face groups on their transports; the
// live page's face button shows the strip, a pushed burst of faces and
// objects fills it with cards in their group colours, and the face-picture
// folder is empty again once the cards are shown.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

// The requests of the simulator's face log: device, transport, path, body.
QList<QJsonObject> faceLog(const QString& file)
{
    QList<QJsonObject> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

bool askedGroups(const QList<QJsonObject>& log, const char* device, const char* transport)
{
    for (const QJsonObject& r : log) {
        const QJsonObject body = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
        if (r.value("device").toString() == QLatin1String(device) && r.value("transport").toString() == QLatin1String(transport)
            && body.value("msgType").toString() == QLatin1String("AI_getGroupConfig")
            && body.value("data").toObject().value("MsgId").toString() == QLatin1String("FDGroup_getInitGroupConfig_VMS"))
            return true;
    }
    return false;
}

// The face button: the 10-pixel column in the live page's button colour at
// the main window's right edge.
QPoint faceButton(const QImage& shot, const QRect& main)
{
    const QColor button(149, 165, 185);
    for (int x = main.right() - 2; x > main.right() - 60; --x) {
        int run = 0;
        for (int y = main.top() + 100; y < main.bottom() - 100; y += 4)
            run += pixelsNear(shot, QRect(x, y, 1, 1), button);
        if (run > 20)
            return QPoint(x - 3, main.center().y());
    }
    return QPoint();
}

} // namespace

TEST(ProgramFaceAlarms, TwoFaceDevicesAskTheirGroupsAndABurstFillsTheStrip)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("faces"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--face-device"), QStringLiteral("1"), QStringLiteral("--face-api"), QStringLiteral("1"),
                QStringLiteral("--ai-recorder"), QStringLiteral("2"), QStringLiteral("--face-log"), log,
                QStringLiteral("--stdin-commands")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2"));
    demo.setProcessEnvironment(env);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
               {f.appDir() + QStringLiteral("/zentor.ini"), f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()), QStringLiteral("2"),
                QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.waitForFinished(30000));
    ASSERT_TRUE(QString::fromUtf8(demo.readAll()).contains(QStringLiteral("2 device(s) added")));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kRegisterFrame, kWaitMs)) << run.output().toStdString();
    registerAdmin(x, kPassword, true);
    ASSERT_TRUE(waitMainWindow(x, kWaitMs)) << run.output().toStdString();

    // Each device is asked for its groups on its own transport.
    EXPECT_TRUE(waitPaced([&] {
        const QList<QJsonObject> l = faceLog(log);
        return askedGroups(l, "sim1", "session") && askedGroups(l, "sim2", "http");
    }, 90000)) << sim.log().right(2000).toStdString();

    // The face button shows once a face-alarm device is in; it shows the strip.
    const XServer::Window main = mainWindow(x);
    QPoint button;
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        button = faceButton(x.grab(), main.geometry);
        return !button.isNull();
    }, 60000)) << describe(x, QStringLiteral("faces-no-button"));
    x.click(button);
    const QRect strip(main.geometry.right() - 300, main.geometry.top() + 50, 290, main.geometry.height() - 130);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return pixelsNear(x.grab(), strip, QColor(213, 230, 239)) > 1500;
    }, kWaitMs)) << describe(x, QStringLiteral("faces-no-strip"));

    // A burst: matched (allow list, green), unmatched, an object, matched
    // (block list, red), unmatched, an object; five per tick, each new card on top.
    sim.command(QStringLiteral("faces 1 0 6"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().contains(QStringLiteral("ok faces 1 0 6")); }, kWaitMs))
        << sim.log().right(2000).toStdString();
    // The view stays at the top: the newest three (an object, an unmatched
    // face, the block list's red card) are in view.
    EXPECT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), strip, QColor(228, 51, 51)) > 500; }, 60000))
        << describe(x, QStringLiteral("faces-no-red-card")) << sim.log().right(2000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/faces-strip-burst.png"));
    // One more, of the allow list: its green card comes on top.
    sim.command(QStringLiteral("faces 1 1 1"));
    EXPECT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), strip, QColor(51, 228, 51)) > 500; }, 60000))
        << describe(x, QStringLiteral("faces-no-green-card")) << sim.log().right(2000).toStdString();
    x.grab().save(outputDir() + QStringLiteral("/faces-strip.png"));

    // Every record shown: the face-picture folder is empty again.
    const QDir folder(f.home() + QStringLiteral("/zentor/facePicChche"));
    EXPECT_TRUE(folder.exists());
    EXPECT_TRUE(waitPaced([&] { return folder.entryList({QStringLiteral("*.face")}, QDir::Files).isEmpty(); }, 30000))
        << folder.entryList().join(QLatin1Char(' ')).toStdString();
}
