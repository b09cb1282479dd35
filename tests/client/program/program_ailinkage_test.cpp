// The AI alarm linkage page through the real program against the simulator
// program: two AI recorders over their HTTP API (the second with twelve
// channels and no perimeter intrusion or line crossing). The home tile opens
// the face configuration page, its third tab the linkage page: the first
// recorder's face groups in the policy table; on pedestrian and vehicle
// detection a channel's latch time and a switch are changed and saved, and
// the simulator keeps both for that channel only; the attendance tab.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

const QPoint kHomeTab(217, 28), kFaceTile(homeTileX(18), 490);

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

} // namespace

TEST(ProgramAiLinkage, AChannelsLatchTimeAndSwitchSavedReachTheRecorder)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("ailinkage"));
    ASSERT_TRUE(f.ok());
    const QString store = f.home() + QStringLiteral("/ai");
    QDir().mkpath(store);
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ai-recorder"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--ai-lacks-pidlcd"), QStringLiteral("2"), QStringLiteral("--device-channels"),
                QStringLiteral("2:12"), QStringLiteral("--ai-store"), store});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(),
                                 {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("1")}}));

    XServer x;
    ClientRun run(f, &x);
    // Real time: the recorders' HTTP sessions hold their event polls longer
    // than a shortened client time-out would wait.
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QRect list(20, 110, 180, 300);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        x.click(kFaceTile);
        QThread::msleep(1500);
        return pixelsNear(x.grab(), list, QColor(255, 255, 255)) > 20000;
    }, kWaitMs)) << describe(x, QStringLiteral("ailinkage-no-page"));
    // Tab 2: the first AI recorder listed once online.
    x.click(QPoint(503, 77));
    ASSERT_TRUE(waitPaced([&] { return !textRows(x.grab(), 40, 260, 100, 400).isEmpty(); }, kWaitMs))
        << describe(x, QStringLiteral("ailinkage-list"));
    auto loads = [&] { return run.output().count(QStringLiteral("pop-up: \"Loaded.\"")); };
    // The first recorder: its face groups in the policy table.
    x.click(QPoint(90, 115));
    ASSERT_TRUE(waitPaced([&] { return loads() >= 1; }, kWaitMs)) << describe(x, QStringLiteral("ailinkage-no-groups"));
    QThread::msleep(800);
    x.grab().save(outputDir() + QStringLiteral("/ailinkage-groups.png"));
    x.click(QPoint(643, 110));
    ASSERT_TRUE(waitPaced([&] { return loads() >= 2; }, kWaitMs)) << describe(x, QStringLiteral("ailinkage-no-shared"));
    QThread::msleep(800);
    x.grab().save(outputDir() + QStringLiteral("/ailinkage-shared.png"));
    // Channel 1: the latch time one step on (10 s to 30 s) and full screen
    // switched on, then Save.
    x.click(QPoint(463, 243));
    QThread::msleep(600);
    x.key("Down");
    x.key("Return");
    QThread::msleep(400);
    x.click(QPoint(457, 408));
    QThread::msleep(600);
    x.click(QPoint(336, 680));
    ASSERT_TRUE(run.waitForOutput(QStringLiteral("pop-up: \"Saved.\""), kWaitMs)) << describe(x, QStringLiteral("ailinkage-not-saved"));
    const QJsonObject kept = readJson(store + QStringLiteral("/sim1-ai.json")).value("PVD|AlarmConfig").toObject();
    const QJsonObject ch1 = kept.value("CH1").toObject(), ch4 = kept.value("CH4").toObject();
    EXPECT_EQ(ch1.value("latch_time").toString(), QStringLiteral("30")) << QJsonDocument(kept).toJson().toStdString();
    EXPECT_TRUE(ch1.value("full_screen").toBool());
    EXPECT_EQ(ch1.value("post_recording").toString(), QStringLiteral("30"));
    // The other channels hold what they held.
    EXPECT_EQ(ch4.value("latch_time").toString(), QStringLiteral("10"));
    EXPECT_FALSE(ch4.value("full_screen").toBool());
    EXPECT_TRUE(ch4.value("show_message").toBool());
    x.grab().save(outputDir() + QStringLiteral("/ailinkage-saved.png"));
    x.click(QPoint(1184, 110));
    ASSERT_TRUE(waitPaced([&] { return loads() >= 3; }, kWaitMs)) << describe(x, QStringLiteral("ailinkage-no-attendance"));
    QThread::msleep(800);
    x.grab().save(outputDir() + QStringLiteral("/ailinkage-attendance.png"));
}
