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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

const QPoint kHomeTab(217, 28), kFaceTile(homeTileX(18), 490);
// The copy dialog over three recorders: its select-all box and Save.
const QPoint kCopyAllBox(476, 359), kCopySave(660, 418);

QList<QJsonObject> loggedBodies(const QString& file, const char* device, const char* path);

// The reads the first recorder answered on the linkage page: a read that
// works says nothing on screen, so its requests in the face log tell.
int pageReads(const QString& log)
{
    int n = 0;
    for (const char* path : {"/API/AI/FDGroup/Get", "/API/AI/Setup/PVD/Get", "/API/AI/FDAttendance/Get"})
        n += loggedBodies(log, "sim1", path).size();
    return n;
}

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

} // namespace

TEST(ProgramAiLinkage, AChannelsLatchTimeAndSwitchSavedReachTheRecorder)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("ailinkage"));
    ASSERT_TRUE(f.ok());
    const QString store = f.home() + QStringLiteral("/ai");
    QDir().mkpath(store);
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ai-recorder"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--ai-lacks-pidlcd"), QStringLiteral("2"), QStringLiteral("--device-channels"),
                QStringLiteral("2:12"), QStringLiteral("--ai-store"), store, QStringLiteral("--face-log"), log});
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
    ASSERT_TRUE(openFromHome(x, kHomeTab, kFaceTile, list, QStringLiteral("ailinkage-no-page")));
    // Tab 2: the first AI recorder listed once online.
    x.click(QPoint(503, 77));
    ASSERT_TRUE(waitPaced([&] { return !textRows(x.grab(), 40, 260, 100, 400).isEmpty(); }, kWaitMs))
        << describe(x, QStringLiteral("ailinkage-list"));
    auto loads = [&] { return pageReads(log); };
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

namespace {

// The requests of the simulator's face log of that device and path, bodies in order.
QList<QJsonObject> loggedBodies(const QString& file, const char* device, const char* path)
{
    QList<QJsonObject> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        if (r.value("device").toString() == QLatin1String(device) && r.value("path").toString() == QLatin1String(path))
            out << QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
    }
    return out;
}

} // namespace

// The face-group policies of the first AI recorder through the real program:
// a deletable group renamed, its alarm switched off and its policy turned by
// its status icon, a channel's buzzer changed in its linkage editor and
// saved there; then Copy writes the first recorder's AI settings to the
// second (which holds the same groups). The first recorder got every group
// whole with the edits; the second got the same groups and keeps the other
// functions' settings written to it.
TEST(ProgramAiLinkage, FaceGroupPoliciesEditedSavedAndCopiedToTheSecondRecorder)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("aipolicies"));
    ASSERT_TRUE(f.ok());
    const QString store = f.home() + QStringLiteral("/ai");
    QDir().mkpath(store);
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ai-recorder"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--face-extra-groups"), QStringLiteral("1:3"), QStringLiteral("--face-extra-groups"),
                QStringLiteral("2:3"), QStringLiteral("--ai-store"), store,
                QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(),
                                 {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("1")},
                                  {QStringLiteral("ZT_DEMO_AI_RECORDER"), QStringLiteral("2")}}));
    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QRect list(20, 110, 180, 300);
    ASSERT_TRUE(openFromHome(x, kHomeTab, kFaceTile, list, QStringLiteral("aipolicies-no-page")));
    x.click(QPoint(503, 77));
    ASSERT_TRUE(waitPaced([&] { return textRows(x.grab(), 40, 260, 100, 400).size() >= 2; }, kWaitMs))
        << describe(x, QStringLiteral("aipolicies-list"));
    auto loads = [&] { return pageReads(log); };
    x.click(QPoint(90, 115));
    ASSERT_TRUE(waitPaced([&] { return loads() >= 1; }, kWaitMs)) << describe(x, QStringLiteral("aipolicies-no-groups"));
    QThread::msleep(800);
    x.grab().save(outputDir() + QStringLiteral("/aipolicies-table.png"));
    // Group 7 (deletable, row 7): renamed, its alarm off, its policy turned.
    const int row7 = 419;
    x.click(QPoint(500, row7));
    QThread::msleep(300);
    x.key("End");
    for (int i = 0; i < 8; ++i)
        x.key("BackSpace");
    x.type(QStringLiteral("Night staff"));
    x.key("Return");
    QThread::msleep(300);
    x.click(QPoint(590, row7));
    QThread::msleep(600);
    x.click(QPoint(346, row7));
    QThread::msleep(600);
    x.grab().save(outputDir() + QStringLiteral("/aipolicies-edited.png"));
    // Its linkage editor: channel 2's siren one step on and FTP upload on, Save.
    const int modifiesBefore = loggedBodies(log, "sim1", "/API/AI/FDGroup/Modify").size();
    x.click(QPoint(952, row7));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const XServer::Window& w : ws)
            if (w.geometry.width() > 300 && w.geometry.width() < 600 && w.geometry.height() > 300 && w.geometry.height() < 500)
                return true;
        return false;
    }, kWaitMs)) << describe(x, QStringLiteral("aipolicies-no-editor"));
    QThread::msleep(800);
    x.click(QPoint(661, 230));
    QThread::msleep(400);
    x.key("Down");
    x.key("Return");
    QThread::msleep(400);
    x.click(QPoint(661, 265));
    QThread::msleep(400);
    x.key("Down");
    x.key("Return");
    QThread::msleep(400);
    x.click(QPoint(635, 453));
    QThread::msleep(600);
    x.grab().save(outputDir() + QStringLiteral("/aipolicies-editor.png"));
    x.click(QPoint(678, 518));
    ASSERT_TRUE(waitPaced([&] { return loggedBodies(log, "sim1", "/API/AI/FDGroup/Modify").size() > modifiesBefore; }, kWaitMs))
        << describe(x, QStringLiteral("aipolicies-not-saved"));
    ASSERT_TRUE(run.waitForOutput(QStringLiteral("pop-up: \"Saved.\""), kWaitMs)) << describe(x, QStringLiteral("aipolicies-no-saved"));
    QThread::msleep(500);
    x.click(QPoint(768, 518));
    QThread::msleep(800);
    // What the first recorder got: every group whole, with the edits.
    const QJsonObject saved = loggedBodies(log, "sim1", "/API/AI/FDGroup/Modify").last();
    const QJsonArray groups = saved.value("data").toObject().value("Group").toArray();
    ASSERT_EQ(groups.size(), 8) << QJsonDocument(saved).toJson().toStdString();
    for (int i = 0; i < groups.size(); ++i) {
        const QJsonObject g = groups.at(i).toObject();
        EXPECT_EQ(g.value("Priority").toInt(), g.value("Id").toInt()) << "a member the client does not read, kept " << i;
        EXPECT_FALSE(g.value("AlarmOut").toObject().isEmpty()) << i;
    }
    const QJsonObject g7 = groups.at(6).toObject();
    EXPECT_EQ(g7.value("Id").toInt(), 7);
    EXPECT_EQ(g7.value("Name").toString(), QStringLiteral("Night staff"));
    EXPECT_EQ(g7.value("EnableAlarm").toInt(), 0);
    EXPECT_EQ(g7.value("Policy").toInt(), 0) << "turned from the block list by its icon";
    const QJsonObject link = g7.value("PolicyConfigs").toArray().at(0).toObject();
    EXPECT_EQ(link.value("ChnBuzzerOpt").toArray(), QJsonArray({0, 2, 2, 3})) << "channel 2's siren";
    EXPECT_EQ(link.value("UploadToFtp").toArray(), QJsonArray({2})) << "channel 2's FTP upload";
    EXPECT_EQ(link.value("AlarmSchedule").toArray().size(), 4);
    EXPECT_EQ(groups.at(5).toObject().value("Name").toString(), QStringLiteral("Group 6")) << "the other groups as they were";

    // Copy: the first recorder's AI settings to the second.
    x.click(QPoint(229, 745));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const XServer::Window& w : ws)
            if (w.geometry.width() > 150 && w.geometry.width() < 400 && w.geometry.height() > 100 && w.geometry.height() < 300)
                return true;
        return false;
    }, kWaitMs)) << describe(x, QStringLiteral("aipolicies-no-copy"));
    QThread::msleep(800);
    x.click(QPoint(650, 385));
    QThread::msleep(400);
    x.grab().save(outputDir() + QStringLiteral("/aipolicies-copy.png"));
    x.click(QPoint(610, 418));
    // Writing over the other recorder's settings is asked first.
    pressInFrame(x, kConfirmFrame, "Return");
    // The end names the target and what it took.
    ASSERT_TRUE(run.waitForOutput(QStringLiteral("pop-up: \"The settings were copied to the devices."), kWaitMs))
        << describe(x, QStringLiteral("aipolicies-not-copied"))
        << run.output().split(QLatin1Char('\n')).filter(QStringLiteral("pop-up")).join(QLatin1Char('\n')).toStdString();
    const QList<QJsonObject> copied = loggedBodies(log, "sim2", "/API/AI/FDGroup/Modify");
    ASSERT_FALSE(copied.isEmpty());
    EXPECT_EQ(copied.last().value("data").toObject().value("Group").toArray(), groups) << "the same groups, whole";
    // The other functions' settings were written to the second, which keeps them.
    EXPECT_FALSE(readJson(store + QStringLiteral("/sim2-ai.json")).isEmpty());
    EXPECT_TRUE(readJson(store + QStringLiteral("/sim1-ai.json")).isEmpty()) << "nothing written to the source";
    x.grab().save(outputDir() + QStringLiteral("/aipolicies-copied.png"));
}

// The face-group policies copied from the first recorder to two others, the
// last of which refuses them with a scalar Result: the run ends naming that
// recorder, not saying everything was copied; the other keeps the groups.
TEST(ProgramAiLinkage, ACopyToTwoRecordersOneRefusingEndsByNamingIt)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("aicopyrefused"));
    ASSERT_TRUE(f.ok());
    const QString store = f.home() + QStringLiteral("/ai");
    QDir().mkpath(store);
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 3,
               {QStringLiteral("--ai-recorder"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--ai-recorder"), QStringLiteral("3"), QStringLiteral("--face-refuses"),
                QStringLiteral("3:/API/AI/FDGroup/Modify"), QStringLiteral("--ai-store"), store,
                QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(),
                                 {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("1")},
                                  {QStringLiteral("ZT_DEMO_AI_RECORDER"), QStringLiteral("2,3")}},
                                 3));
    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QRect list(20, 110, 180, 300);
    ASSERT_TRUE(openFromHome(x, kHomeTab, kFaceTile, list, QStringLiteral("aicopyrefused-no-page")));
    x.click(QPoint(503, 77));
    ASSERT_TRUE(waitPaced([&] { return textRows(x.grab(), 40, 260, 100, 400).size() >= 3; }, kWaitMs))
        << describe(x, QStringLiteral("aicopyrefused-list"));
    x.click(QPoint(90, 115));
    ASSERT_TRUE(waitPaced([&] { return pageReads(log) >= 1; }, kWaitMs))
        << describe(x, QStringLiteral("aicopyrefused-no-groups"));
    QThread::msleep(800);
    // Copy: both other recorders ticked with the select-all box.
    x.click(QPoint(229, 745));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const XServer::Window& w : ws)
            if (w.geometry.width() > 150 && w.geometry.width() < 500 && w.geometry.height() > 100 && w.geometry.height() < 300)
                return true;
        return false;
    }, kWaitMs)) << describe(x, QStringLiteral("aicopyrefused-no-copy"));
    QThread::msleep(800);
    x.grab().save(outputDir() + QStringLiteral("/aicopyrefused-dialog.png"));
    x.click(kCopyAllBox);
    QThread::msleep(400);
    x.grab().save(outputDir() + QStringLiteral("/aicopyrefused-ticked.png"));
    x.click(kCopySave);
    pressInFrame(x, kConfirmFrame, "Return");
    // The end names each target with what it took; the third's face
    // detection is named as not written, with the device's code.
    const QString named = QStringLiteral("pop-up: \"The copy ended, but not everything was written:");
    ASSERT_TRUE(run.waitForOutput(named, kWaitMs))
        << describe(x, QStringLiteral("aicopyrefused-not-named"))
        << run.output().split(QLatin1Char('\n')).filter(QStringLiteral("pop-up")).join(QLatin1Char('\n')).toStdString();
    const QString said = run.output().mid(run.output().indexOf(named), 1000);
    EXPECT_TRUE(said.contains(QStringLiteral("AI recorder 3: written: "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("; not written: Face detection ("))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("AI recorder 2: written: nothing"))) << said.toStdString();
    EXPECT_FALSE(run.output().contains(QStringLiteral("pop-up: \"The settings were copied to the devices.")));
    // Both were written; the second keeps the groups, the third refused them.
    const QList<QJsonObject> second = loggedBodies(log, "sim2", "/API/AI/FDGroup/Modify");
    const QList<QJsonObject> third = loggedBodies(log, "sim3", "/API/AI/FDGroup/Modify");
    ASSERT_EQ(second.size(), 1);
    ASSERT_EQ(third.size(), 1);
    EXPECT_EQ(second.at(0).value("data").toObject().value("Group").toArray(),
              third.at(0).value("data").toObject().value("Group").toArray());
    EXPECT_FALSE(readJson(store + QStringLiteral("/sim2-ai.json")).isEmpty());
    x.grab().save(outputDir() + QStringLiteral("/aicopyrefused-end.png"));
}
