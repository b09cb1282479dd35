// The live page's tools through the real program against the simulator
// program's recorder, whose first camera steers: the PTZ disc held and let
// go inside and outside its ring (a stop each time), and the tile menu's
// snapshot and manual recording, read back by ffprobe with the recording's
// index row. Then, logged in to the simulator's light camera from the login
// dialog's device page: the flood light button reaches the camera, and the
// camera's own change moves the button back.
#include "program_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QTest>

using namespace programtest;

namespace {

// The start layout's first tile and the side panel's PTZ choice and the
// disc's "up" sector on the program's 1280 x 800 screen.
const QPoint kPtzChoice(143, 80);
const QPoint kDiscUp(128, 130);
const QPoint kAboveTheDisc(128, 40);
// The device page of the 720 x 480 login frame: the middle of the address
// field, and the distance to each next field, from the frame's corner.
constexpr int kDeviceAddressY = 105;
constexpr int kDeviceFieldStep = 56;
// The bar under the grid: its play-all button, and the flood light button
// of a selected channel that has one (after the red-blue light, before the
// siren).
const QPoint kPlayAll(349, 711);
const QRect kLightButton(493, 693, 36, 36);
// The switch of the light's panel (brightness beside it) under the bar.
const QPoint kLightSwitch(289, 754);

// The simulator's PTZ lines for channel 0's "up": starts (arg 0) or stops (arg 1).
int ptzUp(SimRun& sim, bool stop)
{
    return sim.log().count(QRegularExpression(QStringLiteral("^ptz 1 ch 0 arg %1$").arg(stop ? 1 : 0),
                                              QRegularExpression::MultilineOption));
}

QString probe(const QString& file, const QString& entries)
{
    return runTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                               QStringLiteral("v:0"), QStringLiteral("-show_entries"), entries,
                                               QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
        .trimmed();
}

// Logs in to the light camera (the simulator's second device) from the
// login dialog's device page, selects its tile and switches its flood light
// on; the camera switches it off itself.
void lightsOfTheCamera(AppFolder& f, XServer& x, SimRun& sim)
{
    {
        QSettings ini(f.appDir() + QStringLiteral("/zentor.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Login/LastLoginType"), true);
    }
    const quint16 camera = quint16(sim.port() + 1);
    ClientRun run(f, &x);
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    run.setEnv(QStringLiteral("ZT_P2P_MAP"), QStringLiteral("127.0.0.1=127.0.0.1:%1").arg(camera));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitWindow(x, kLoginFrame)) << run.output().toStdString();
    const XServer::Window frame = x.windowOfSize(kLoginFrame);
    ASSERT_TRUE(x.waitForFocus(frame.id, kWaitMs));
    QThread::msleep(400);
    const QPoint o = frame.geometry.topLeft();
    const QStringList fields{QStringLiteral("127.0.0.1"), QString::number(camera), QStringLiteral("admin"),
                             QStringLiteral("123456")};
    for (int i = 0; i < fields.size(); ++i) {
        x.click(o + QPoint(480, kDeviceAddressY + i * kDeviceFieldStep));
        QThread::msleep(250);
        x.type(fields.at(i));
    }
    x.key("Return");
    ASSERT_TRUE(waitMainWindow(x, 60000)) << run.output().toStdString();
    // The bar's play-all button opens the camera's channel, where the page
    // does not open it by itself (one already playing goes on as it is); a
    // second press if no picture came of the first.
    x.click(kPlayAll);
    if (!x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, kInFirstTile); }, 8000))
        x.click(kPlayAll);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, kInFirstTile); }, kWaitMs))
        << describe(x, QStringLiteral("tools-light-camera")) << sim.log().right(2000).toStdString();
    x.click(kInFirstTile);
    QTest::qWait(1500);
    x.grab().save(outputDir() + QStringLiteral("/tools-light-before.png"));
    const QImage off = x.grab().copy(kLightButton);
    // Its icon on the bar's background.
    EXPECT_LT(pixelsNear(off, off.rect(), off.pixelColor(0, 0)), off.width() * off.height() - 50)
        << "the flood light button is shown";
    auto lightLines = [&](const char* on) {
        return sim.log().count(QRegularExpression(QStringLiteral("light CH1 .*\"floodlight_switch\":%1").arg(QLatin1String(on))));
    };
    // The button opens the light's panel, whose switch turns it on.
    x.click(kLightButton.center());
    QTest::qWait(1000);
    x.click(kLightSwitch);
    x.move(kInFirstTile); // no hover look on the button
    EXPECT_TRUE(QTest::qWaitFor([&] { return lightLines("true") > 0; }, kWaitMs)) << sim.log().right(2000).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.grab().copy(kLightButton) != off; }, kWaitMs)) << "the button is on";
    x.grab().save(outputDir() + QStringLiteral("/tools-light-on.png"));
    // Switched off on the camera: its report turns the button off.
    sim.command(QStringLiteral("light 2 0 0"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().contains(QStringLiteral("ok light 2 0 0")); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.grab().copy(kLightButton) == off; }, kWaitMs))
        << "the button is off again";
    x.grab().save(outputDir() + QStringLiteral("/tools-light-off.png"));
    // A device login closes without the question.
    x.close(mainWindow(x).id);
    x.waitFor([&](const QList<XServer::Window>&) {
        run.output();
        return !run.running() || hasWindow(x, kConfirmFrame);
    }, 5000);
    if (hasWindow(x, kConfirmFrame))
        pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));
}

} // namespace

TEST(ProgramLiveTools, TheDiscStopsWhereverLetGoAndTheTileMenuSnapsAndRecords)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("live tools"));
    ASSERT_TRUE(f.ok());
    // The recorder, and a camera with a flood light over the HTTP API.
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ptz-channel"), QStringLiteral("0"), QStringLiteral("--http-camera"), QStringLiteral("2"),
                QStringLiteral("--stdin-commands")});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456")});
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();
    XServer x;
    ClientRun run(f, &x);
    // The recorder streams at the real rate: the SDK's time-outs at their length.
    run.setEnv(QStringLiteral("ZT_TIME_SCALE"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QList<int> rows = channelRowsOfTheTree(x, QStringLiteral("tools-tree"));
    ASSERT_GE(rows.size(), 4) << describe(x, QStringLiteral("tools-tree-rows"));
    ASSERT_TRUE(playFirstChannel(x, rows, sim)) << sim.log().toStdString();
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return showsPicture(x, kInFirstTile); }, kWaitMs))
        << describe(x, QStringLiteral("tools-first-tile"));
    x.click(kInFirstTile);
    x.click(kPtzChoice);

    // The disc takes presses once the selected channel's abilities are in.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        x.press(kDiscUp);
        QTest::qWait(300);
        x.release(kDiscUp);
        return QTest::qWaitFor([&] { return ptzUp(sim, false) > 0; }, 2000);
    }, kWaitMs)) << describe(x, QStringLiteral("tools-ptz-disc")) << sim.log().right(2000).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ptzUp(sim, true) >= ptzUp(sim, false); }, kWaitMs));
    x.grab().save(outputDir() + QStringLiteral("/tools-ptz-panel.png"));
    // Held, then let go inside the ring; then let go above the disc: each
    // press starts "up" once and each release stops it.
    for (const QPoint& letGo : {kDiscUp, kAboveTheDisc}) {
        const int starts = ptzUp(sim, false), stops = ptzUp(sim, true);
        x.press(kDiscUp);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ptzUp(sim, false) == starts + 1; }, kWaitMs));
        QTest::qWait(500);
        x.release(letGo);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ptzUp(sim, true) == stops + 1; }, kWaitMs))
            << "released at " << letGo.x() << "," << letGo.y() << "\n" << sim.log().right(1000).toStdString();
    }

    // The tile menu's snapshot: a picture of the stream, named by the
    // channel, in the day's folder of manual captures.
    const QString pictures = f.dataDir() + QStringLiteral("/picture/Manual Capture");
    ASSERT_TRUE(tileMenu(x, kMenuSnapshot));
    QStringList shots;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        shots = filesUnder(pictures, QStringLiteral("*.png"));
        return !shots.isEmpty();
    }, kWaitMs)) << run.output().right(3000).toStdString();

    // A manual recording of a few seconds: its file plays and its index row
    // holds its span.
    const QString videos = f.dataDir() + QStringLiteral("/video/Manual Record");
    ASSERT_TRUE(tileMenu(x, kMenuRecord));
    QStringList records;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        records = filesUnder(videos, QStringLiteral("*.mp4"));
        return !records.isEmpty();
    }, kWaitMs)) << describe(x, QStringLiteral("tools-recording")) << run.output().right(3000).toStdString();
    QTest::qWait(5000);
    x.grab().save(outputDir() + QStringLiteral("/tools-recording.png"));
    ASSERT_TRUE(tileMenu(x, kMenuRecord));
    const QString localDb = f.appDir() + QStringLiteral("/sqldatabase/Local.db");
    QString row;
    EXPECT_TRUE(waitPaced([&] {
        row = runTool(QStringLiteral("sqlite3"),
                      {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), localDb,
                       QStringLiteral("SELECT filePath, StartTime, EndTime FROM TLocalManualRecordFileInfo "
                                      "WHERE EndTime IS NOT NULL AND EndTime > StartTime;")})
                  .trimmed();
        return !row.isEmpty() && !row.contains(QStringLiteral("Error"));
    }, kWaitMs)) << row.toStdString() << run.output().right(3000).toStdString();
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    EXPECT_TRUE(run.waitFinished(60000));

    lightsOfTheCamera(f, x, sim);

    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(row.startsWith(records.at(0) + QLatin1Char('|'))) << row.toStdString();
    const double seconds = probe(records.at(0), QStringLiteral("format=duration")).toDouble();
    EXPECT_GT(seconds, 3.0) << records.at(0).toStdString();
    EXPECT_LT(seconds, 30.0);
    const QString size = probe(records.at(0), QStringLiteral("stream=width,height"));
    EXPECT_FALSE(size.isEmpty());
    ASSERT_EQ(shots.size(), 1);
    EXPECT_EQ(probe(shots.at(0), QStringLiteral("stream=width,height")), size) << "the snapshot is the stream's size";
    EXPECT_TRUE(QFileInfo(shots.at(0)).fileName().contains(QStringLiteral("Analog 1_Recorder 1")));
}
