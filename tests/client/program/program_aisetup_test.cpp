// The AI setup tab through the real program against the simulator program:
// two AI recorders over their HTTP API; the home
// tile opens the face configuration page, its AI setup tab lists the two AI
// recorders, and a click reads face detection (ranges first, then the
// settings), shows it and opens the snapshot stream of channel 1.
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

const QPoint kAiHomeTab(217, 28), kAiFaceTile(1165, 490);

} // namespace

TEST(ProgramAiSetup, TheTabListsTheAiRecordersAndLoadsFaceDetection)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("aisetup"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ai-recorder"), QStringLiteral("1"), QStringLiteral("--ai-recorder"), QStringLiteral("2"),
                QStringLiteral("--face-log"), log});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZT_DEMO_AI_RECORDER"), QStringLiteral("2"));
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
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QRect list(20, 110, 180, 300);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kAiHomeTab);
        QThread::msleep(500);
        x.click(kAiFaceTile);
        QThread::msleep(1500);
        return pixelsNear(x.grab(), list, QColor(255, 255, 255)) > 20000;
    }, kWaitMs)) << describe(x, QStringLiteral("aisetup-no-page"));
    // The AI setup tab lists the two AI recorders (two text rows in the list).
    x.click(QPoint(303, 77));
    QThread::msleep(1500);
    // Each takes a row once it is online (the list follows their status).
    EXPECT_TRUE(waitPaced([&] { return textRows(x.grab(), 40, 260, 100, 400).size() == 2; }, kWaitMs))
        << describe(x, QStringLiteral("aisetup-list"));
    x.grab().save(outputDir() + QStringLiteral("/aisetup-tab.png"));

    // The first recorder: its face detection ranges, then its settings.
    x.click(QPoint(60, 116));
    ASSERT_TRUE(run.waitForOutput(QStringLiteral("pop-up: \"Loaded.\""), kWaitMs))
        << describe(x, QStringLiteral("aisetup-no-load"));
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
    x.grab().save(outputDir() + QStringLiteral("/aisetup-fd.png"));
}
