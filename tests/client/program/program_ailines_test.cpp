// The line-crossing page through the real program against the simulator
// program: the AI setup tab, the line-crossing button, rule 2 chosen, a new
// line dragged with the real mouse over the snapshot, a direction chosen,
// Save: the recorder stores the line in device coordinates of the drag and
// rules 1 and 3 as they were.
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

const QPoint kLinesHomeTab(217, 28), kLinesFaceTile(homeTileX(18), 490);

QJsonObject lastSet(const QString& log, const QString& path)
{
    QJsonObject sent;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return sent;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        if (r.value("path").toString() == path)
            sent = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
    }
    return sent;
}

} // namespace

TEST(ProgramAiSetup, ALineCrossingLineDraggedAndSaved)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("ailines"));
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
    ASSERT_TRUE(openFromHome(x, kLinesHomeTab, kLinesFaceTile, list, QStringLiteral("ailines-no-page")));
    x.click(QPoint(303, 77));
    QThread::msleep(1500);
    EXPECT_TRUE(waitPaced([&] { return textRows(x.grab(), 40, 260, 100, 400).size() == 1; }, kWaitMs))
        << describe(x, QStringLiteral("ailines-list"));
    x.click(QPoint(60, 116));
    ASSERT_TRUE(waitPaced([&] { return aiSetupReads(log) >= 1; }, kWaitMs))
        << describe(x, QStringLiteral("ailines-no-load"));
    QThread::msleep(1500);
    x.click(QPoint(793, 110)); // Line crossing
    ASSERT_TRUE(waitPaced([&] { return aiSetupReads(log) >= 2; }, kWaitMs))
        << describe(x, QStringLiteral("ailines-no-lcd"));
    QThread::msleep(1000);
    // Rule 2 (the box lists 1, 2, 3, 4).
    x.click(QPoint(576, 409));
    QThread::msleep(400);
    x.key("Down");
    x.key("Return");
    QThread::msleep(400);
    // A new line dragged over the snapshot with the real mouse.
    const QRect picture(752, 161, 320, 240);
    const QPoint from(40, 200), to(280, 60);
    x.press(picture.topLeft() + from);
    for (int i = 1; i <= 12; ++i) {
        x.move(picture.topLeft() + from + (to - from) * i / 12);
        QThread::msleep(40);
    }
    x.release(picture.topLeft() + to);
    QThread::msleep(300);
    // Direction B->A (the second entry).
    x.click(QPoint(576, 492));
    QThread::msleep(400);
    x.key("Down");
    x.key("Return");
    QThread::msleep(400);
    x.grab().save(outputDir() + QStringLiteral("/ailines-drawn.png"));
    x.click(QPoint(336, 556)); // Save
    QJsonObject sent;
    ASSERT_TRUE(waitPaced([&] {
        sent = lastSet(log, QStringLiteral("/API/AI/Setup/LCD/Set"));
        return !sent.isEmpty();
    }, kWaitMs)) << describe(x, QStringLiteral("ailines-not-saved"));
    EXPECT_TRUE(run.waitForOutput(QStringLiteral("pop-up: \"Saved.\""), kWaitMs));
    const QJsonObject rules =
        sent["data"].toObject()["channel_info"].toObject()["CH1"].toObject()["rule_info"].toObject();
    const QJsonObject two = rules["rule_number2"].toObject();
    EXPECT_EQ(two["rule_line"].toObject(), (QJsonObject{{"x1", from.x() * 1000 / 320},
                                                        {"y1", from.y() * 1000 / 240},
                                                        {"x2", to.x() * 1000 / 320},
                                                        {"y2", to.y() * 1000 / 240}}));
    EXPECT_EQ(two["rule_type"].toString(), QStringLiteral("B->A"));
    EXPECT_EQ(rules["rule_number1"].toObject()["rule_line"].toObject(),
              (QJsonObject{{"x1", 150}, {"y1", 400}, {"x2", 850}, {"y2", 450}}));
    EXPECT_EQ(rules["rule_number3"].toObject()["rule_line"].toObject(),
              (QJsonObject{{"x1", 300}, {"y1", 150}, {"x2", 700}, {"y2", 850}}));
    // The picture shows the new line in yellow across the blue quarter
    // (one antialiased pixel wide: anything with red and green in it there).
    const QImage shot = x.grab();
    shot.save(outputDir() + QStringLiteral("/ailines-saved.png"));
    int yellow = 0;
    for (int i = 2; i < 10; ++i) {
        const QPoint p = picture.topLeft() + from + (to - from) * i / 20;
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = shot.pixelColor(p.x() + dx, p.y());
            yellow += c.red() > 90 && c.green() > 90;
        }
    }
    EXPECT_GT(yellow, 4) << describe(x, QStringLiteral("ailines-no-line"));
}
