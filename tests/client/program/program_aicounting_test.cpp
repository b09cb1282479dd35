// The cross-counting page through the real program against the simulator
// program: the AI setup tab, cross counting, channel 4 (no rule yet), a line
// dragged with the real mouse shows its derived area; Save stores the line
// and the area around it; Reset count zeroes the channel's counts once, and
// the next Save does not reset them again. The people counting
// configuration's rule button of channel 1 then opens the counting-rule
// editor over that channel's live picture with its line and area.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

const QPoint kCountHomeTab(217, 28), kCountFaceTile(homeTileX(18), 490);
// The cross-counting button, the page's channel box, Save and Reset count,
// and the snapshot on the page (root coordinates of the program's window).
const QPoint kCcButton(913, 110), kChannelBox(576, 157), kSaveButton(336, 632), kResetButton(516, 632);
const QRect kPicture(752, 161, 320, 240);
// The people-counting tile, its first recorder, the configuration button and
// channel 1's rule button in the configuration's channel table.
const QPoint kSceneTile(homeTileX(20), 235), kSceneRecorder(80, 85), kSceneSetup(549, 79), kRuleButton(957, 268);

// The Set bodies of a path in the order sent, and the reset events.
QList<QJsonObject> logged(const QString& log, const QString& path)
{
    QList<QJsonObject> out;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        if (path.isEmpty() && r.value("event").toString() == QLatin1String("reset_count"))
            out << r;
        else if (!path.isEmpty() && r.value("path").toString() == path)
            out << QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
    }
    return out;
}

QJsonObject channelOf(const QJsonObject& body, const char* key)
{
    return body["data"].toObject()["channel_info"].toObject()[QLatin1String(key)].toObject();
}

} // namespace

TEST(ProgramAiSetup, ACountingLineDrawnSavedAndTheCountsReset)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("aicounting"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 1, {QStringLiteral("--ai-recorder"), QStringLiteral("1"), QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(), {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("1")}}, 1));

    XServer x;
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QRect list(20, 110, 180, 300);
    ASSERT_TRUE(openFromHome(x, kCountHomeTab, kCountFaceTile, list, QStringLiteral("aicounting-no-page")));
    x.click(QPoint(303, 77));
    QThread::msleep(1500);
    EXPECT_TRUE(waitPaced([&] { return textRows(x.grab(), 40, 260, 100, 400).size() == 1; }, kWaitMs))
        << describe(x, QStringLiteral("aicounting-list"));
    x.click(QPoint(60, 116));
    ASSERT_TRUE(waitPaced([&] { return aiSetupReads(log) >= 1; }, kWaitMs))
        << describe(x, QStringLiteral("aicounting-no-load"));
    QThread::msleep(1500);
    x.click(kCcButton);
    ASSERT_TRUE(waitPaced([&] { return aiSetupReads(log) >= 2; }, kWaitMs))
        << describe(x, QStringLiteral("aicounting-no-cc"));
    QThread::msleep(1000);
    x.grab().save(outputDir() + QStringLiteral("/aicounting-ch1.png"));
    // Channel 4: the fourth entry of the channel box.
    x.click(kChannelBox);
    QThread::msleep(400);
    for (int i = 0; i < 3; ++i)
        x.key("Down");
    x.key("Return");
    QThread::msleep(800);
    // A level line dragged with the real mouse over the snapshot.
    const QPoint from(60, 120), to(260, 120);
    x.press(kPicture.topLeft() + from);
    for (int i = 1; i <= 12; ++i) {
        x.move(kPicture.topLeft() + from + (to - from) * i / 12);
        QThread::msleep(40);
    }
    x.release(kPicture.topLeft() + to);
    QThread::msleep(500);
    // The derived area: its top side 75 device units (18 pixels) above the
    // line, three quarters of the line long, in yellow.
    const QImage drawn = x.grab();
    drawn.save(outputDir() + QStringLiteral("/aicounting-drawn.png"));
    int yellow = 0;
    for (int px = 100; px <= 220; ++px)
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = drawn.pixelColor(kPicture.topLeft() + QPoint(px, 102 + dy));
            // Antialiased over the red and green quarters: red and green in it.
            yellow += c.red() > 100 && c.green() > 100 && c.blue() < 60;
        }
    EXPECT_GT(yellow, 60) << describe(x, QStringLiteral("aicounting-no-area"));

    x.click(kSaveButton);
    ASSERT_TRUE(waitPaced([&] { return logged(log, QStringLiteral("/API/AI/Setup/CrossCount/Set")).size() == 1; },
                          kWaitMs))
        << describe(x, QStringLiteral("aicounting-not-saved"));
    EXPECT_TRUE(run.waitForOutput(QStringLiteral("pop-up: \"Saved.\""), kWaitMs));
    const QJsonObject rule = channelOf(logged(log, QStringLiteral("/API/AI/Setup/CrossCount/Set")).at(0), "CH4")["rule_info"]
                                 .toObject()["rule_number1"].toObject();
    const int x1 = from.x() * 1000 / 320, x2 = to.x() * 1000 / 320, y = from.y() * 1000 / 240;
    EXPECT_EQ(rule["rule_line"].toObject(), (QJsonObject{{"x1", x1}, {"y1", y}, {"x2", x2}, {"y2", y}}));
    const int t = int(0.375 * (x2 - x1)), mid = (x1 + x2) / 2;
    EXPECT_EQ(rule["rule_rect"].toObject(), (QJsonObject{{"x1", mid + t}, {"y1", y + 75}, {"x2", mid - t}, {"y2", y + 75},
                                                         {"x3", mid - t}, {"y3", y - 75}, {"x4", mid + t}, {"y4", y - 75}}));
    EXPECT_FALSE(channelOf(logged(log, QStringLiteral("/API/AI/Setup/CrossCount/Set")).at(0), "CH4")["reset_count"].toBool());
    EXPECT_TRUE(logged(log, QString()).isEmpty());

    // Reset count: one Set carrying the reset; the device's counts of
    // channel 4 are zero afterwards.
    x.click(kResetButton);
    ASSERT_TRUE(waitPaced([&] { return logged(log, QString()).size() == 1; }, kWaitMs))
        << describe(x, QStringLiteral("aicounting-no-reset"));
    const QJsonObject reset = logged(log, QString()).at(0);
    EXPECT_EQ(reset["channel"].toInt(), 4);
    EXPECT_EQ(reset["enter"].toInt(), 0);
    EXPECT_EQ(reset["exit"].toInt(), 0);
    EXPECT_TRUE(channelOf(logged(log, QStringLiteral("/API/AI/Setup/CrossCount/Set")).at(1), "CH4")["reset_count"].toBool());
    EXPECT_TRUE(run.waitForOutput(QStringLiteral("pop-up: \"Saved.\""), kWaitMs));
    QThread::msleep(3500);
    // The next Save does not reset again.
    x.click(kSaveButton);
    ASSERT_TRUE(waitPaced([&] { return logged(log, QStringLiteral("/API/AI/Setup/CrossCount/Set")).size() == 3; },
                          kWaitMs))
        << describe(x, QStringLiteral("aicounting-no-second-save"));
    EXPECT_FALSE(channelOf(logged(log, QStringLiteral("/API/AI/Setup/CrossCount/Set")).at(2), "CH4")["reset_count"].toBool());
    QThread::msleep(500);
    EXPECT_EQ(logged(log, QString()).size(), 1);
    x.grab().save(outputDir() + QStringLiteral("/aicounting-saved.png"));

    // The people counting configuration: channel 1's rule button opens the
    // counting-rule editor over the channel's live picture, its line drawn.
    const QRect sceneList(12, 70, 250, 680);
    ASSERT_TRUE(waitPaced([&] {
        x.click(kCountHomeTab);
        QThread::msleep(500);
        x.click(kSceneTile);
        QThread::msleep(1500);
        return pixelsNear(x.grab(), sceneList, QColor(255, 255, 255)) > 100000;
    }, kWaitMs)) << describe(x, QStringLiteral("aicounting-no-scene"));
    auto askedConfig = [&] {
        QFile lf(log);
        return lf.open(QIODevice::ReadOnly) && lf.readAll().contains("/API/AI/Scenario/CC/Config/Get");
    };
    ASSERT_TRUE(waitPaced([&] {
        if (!askedConfig()) {
            x.click(kSceneRecorder);
            QThread::msleep(1000);
        }
        return askedConfig();
    }, 90000)) << describe(x, QStringLiteral("aicounting-no-scene-device"));
    QThread::msleep(1500);
    ASSERT_TRUE(waitPaced([&] {
        x.click(kSceneSetup);
        QThread::msleep(700);
        return pixelsNear(x.grab(), QRect(1180, 730, 80, 20), QColor(255, 255, 255)) > 200;
    }, kWaitMs)) << describe(x, QStringLiteral("aicounting-no-config"));
    QThread::msleep(1500);
    x.grab().save(outputDir() + QStringLiteral("/aicounting-config.png"));
    const int ranges = logged(log, QStringLiteral("/API/AI/Setup/CrossCount/Range")).size();
    x.click(kRuleButton);
    ASSERT_TRUE(waitPaced([&] { return logged(log, QStringLiteral("/API/AI/Setup/CrossCount/Range")).size() > ranges; },
                          kWaitMs))
        << describe(x, QStringLiteral("aicounting-no-editor")) << run.output().right(6000).toStdString();
    // The live picture replaces the gray placeholder and moves; the stored
    // area's top side shows in yellow over the red quarter.
    auto count = [](const QImage& img, const QRect& r, auto want) {
        int n = 0;
        for (int yy = r.top(); yy <= r.bottom(); ++yy)
            for (int xx = r.left(); xx <= r.right(); ++xx)
                n += want(img.pixelColor(xx, yy));
        return n;
    };
    const QRect red(800, 250, 200, 150);
    EXPECT_TRUE(waitPaced([&] {
        return count(x.grab(), red, [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }) > 20000;
    }, kWaitMs)) << describe(x, QStringLiteral("aicounting-editor-no-video"));
    const QImage editor = x.grab();
    editor.save(outputDir() + QStringLiteral("/aicounting-editor.png"));
    EXPECT_GT(count(editor, QRect(1045, 514, 95, 7),
                    [](QColor c) { return c.red() > 200 && c.green() > 100 && c.blue() < 60; }),
              40)
        << "the counting area's top side";
    EXPECT_TRUE(waitPaced([&] { return x.grab().copy(QRect(1140, 480, 130, 180)) != editor.copy(QRect(1140, 480, 130, 180)); },
                          5000))
        << "the editor's picture moves";
    // Closing the dialog closes the editor's stream.
    const int closed = run.count(QStringLiteral("close video"));
    x.key("Escape");
    EXPECT_TRUE(waitPaced([&] { return run.count(QStringLiteral("close video")) > closed; }, kWaitMs))
        << describe(x, QStringLiteral("aicounting-editor-stays"));
}
