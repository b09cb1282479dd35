// The AI setup tab through the real program against the simulator program:
// two AI recorders over their HTTP API; the home
// tile opens the face configuration page, its AI setup tab lists the two AI
// recorders, a click reads face detection (ranges first, then the
// settings) and shows channel 1 over its moving snapshot with the
// recorder's area drawn; on channel 2, which has no area, four clicks draw
// one and Save sends it: the recorder gets the corners the clicks give
// through the picture-to-device mapping.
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

const QPoint kAiHomeTab(217, 28), kAiFaceTile(homeTileX(18), 490);

} // namespace

TEST(ProgramAiSetup, TheTabDrawsAndSavesAFaceDetectionArea)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("aisetup"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ai-recorder"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(),
                                 {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("1")},
                                  {QStringLiteral("ZT_DEMO_AI_RECORDER"), QStringLiteral("2")}}));

    XServer x;
    ClientRun run(f, &x);
    // Real time: the recorders' HTTP sessions hold their event polls longer
    // than a shortened client time-out would wait.
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QRect list(20, 110, 180, 300);
    ASSERT_TRUE(openFromHome(x, kAiHomeTab, kAiFaceTile, list, QStringLiteral("aisetup-no-page")));
    // The AI setup tab lists the two AI recorders (two text rows in the list).
    x.click(QPoint(303, 77));
    QThread::msleep(1500);
    // Each takes a row once it is online (the list follows their status).
    EXPECT_TRUE(waitPaced([&] { return textRows(x.grab(), 40, 260, 100, 400).size() == 2; }, kWaitMs))
        << describe(x, QStringLiteral("aisetup-list"));
    x.grab().save(outputDir() + QStringLiteral("/aisetup-tab.png"));

    // The first recorder: its face detection ranges, then its settings.
    x.click(QPoint(60, 116));
    ASSERT_TRUE(waitPaced([&] { return aiSetupReads(log) >= 1; }, kWaitMs)) << describe(x, QStringLiteral("aisetup-no-load"));
    QStringList asked;
    {
        QFile f2(log);
        ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
        for (const QByteArray& line : f2.readAll().split('\n')) {
            const QString path = QJsonDocument::fromJson(line).object().value("path").toString();
            if (path.startsWith(QLatin1String("/API/AI/Setup/")))
                asked << path;
        }
    }
    EXPECT_EQ(asked, (QStringList{"/API/AI/Setup/FD/Range", "/API/AI/Setup/FD/Get"}));
    // The page announced channel 1: the snapshot stream opens on it.
    EXPECT_TRUE(run.waitForOutput(QStringLiteral("open stream success"), kWaitMs));
    // Channel 1 over the snapshot: the area's top side (device y 200 of
    // 1000 is picture y 48) in yellow, antialiased over two rows at half
    // strength on the red and green quarters of the picture; the picture moves.
    const QRect picture(758, 161, 320, 240);
    const QRect topSide(picture.left() + 74, picture.top() + 46, 172, 5);
    auto yellow = [&](const QImage& shot) {
        int n = 0;
        for (int y = topSide.top(); y <= topSide.bottom(); ++y)
            for (int px = topSide.left(); px <= topSide.right(); ++px) {
                const QColor c = shot.pixelColor(px, y);
                n += c.red() > 100 && c.green() > 100 && c.blue() < 60;
            }
        return n;
    };
    ASSERT_TRUE(waitPaced([&] { return yellow(x.grab()) > 200; }, kWaitMs)) << describe(x, QStringLiteral("aisetup-no-area"));
    const QImage first = x.grab();
    first.save(outputDir() + QStringLiteral("/aisetup-fd1.png"));
    EXPECT_TRUE(waitPaced([&] { return x.grab().copy(picture) != first.copy(picture); }, 5000)) << "the snapshot moves";
    x.grab().save(outputDir() + QStringLiteral("/aisetup-fd2.png"));

    // Channel 2 (no area): four clicks, then Save.
    x.click(QPoint(582, 157));
    QThread::msleep(500);
    x.key("Down");
    x.key("Return");
    QThread::msleep(800);
    const QPoint corners[] = {{40, 40}, {280, 40}, {280, 200}, {40, 200}};
    for (const QPoint& c : corners) {
        x.click(picture.topLeft() + c);
        QThread::msleep(200);
    }
    QThread::msleep(300);
    x.grab().save(outputDir() + QStringLiteral("/aisetup-drawn.png"));
    x.click(QPoint(326, 672)); // Save, under the rows channel 2 shows
    QJsonObject sent;
    ASSERT_TRUE(waitPaced([&] {
        QFile f3(log);
        if (!f3.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : f3.readAll().split('\n')) {
            const QJsonObject r = QJsonDocument::fromJson(line).object();
            if (r.value("path").toString() == QLatin1String("/API/AI/Setup/FD/Set"))
                sent = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
        }
        return !sent.isEmpty();
    }, kWaitMs)) << describe(x, QStringLiteral("aisetup-not-saved"));
    const QJsonObject rect = sent["data"].toObject()["channel_info"].toObject()["CH2"].toObject()["rule_info"]
                                 .toObject()["rule_number1"].toObject()["rule_rect"].toObject();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rect.value(QStringLiteral("x%1").arg(i + 1)).toInt(), corners[i].x() * 1000 / 320) << i;
        EXPECT_EQ(rect.value(QStringLiteral("y%1").arg(i + 1)).toInt(), corners[i].y() * 1000 / 240) << i;
    }
    EXPECT_TRUE(run.waitForOutput(QStringLiteral("pop-up: \"Saved.\""), kWaitMs));
    x.grab().save(outputDir() + QStringLiteral("/aisetup-saved.png"));
}
