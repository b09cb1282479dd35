// The live page's tools through the real program against the simulator
// program's recorder, whose first camera steers: the PTZ disc held and let
// go inside and outside its ring (a stop each time), and the tile menu's
// snapshot and manual recording, read back by ffprobe with the recording's
// index row.
#include "program_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

using namespace programtest;

namespace {

// The start layout's first tile and the side panel's PTZ choice and the
// disc's "up" sector on the program's 1280 x 800 screen.
const QPoint kInFirstTile(400, 250);
const QPoint kPtzChoice(143, 80);
const QPoint kDiscUp(128, 130);
const QPoint kAboveTheDisc(128, 40);
// The tile menu's entries, from the point it was opened at.
const QPoint kMenuSnapshot(86, 62);
const QPoint kMenuRecord(102, 102);

// The simulator's PTZ lines for channel 0's "up": starts (arg 0) or stops (arg 1).
int ptzUp(SimRun& sim, bool stop)
{
    return sim.log().count(QRegularExpression(QStringLiteral("^ptz 1 ch 0 arg %1$").arg(stop ? 1 : 0),
                                              QRegularExpression::MultilineOption));
}

// Opens the first tile's menu and clicks one of its entries.
void tileMenu(XServer& x, const QPoint& entry)
{
    const int windows = x.windows().size();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(kInFirstTile.x()),
                                        QString::number(kInFirstTile.y()), QStringLiteral("click"), QStringLiteral("3")});
    p.waitForFinished(20000);
    // The menu is a window of its own.
    x.waitFor([&](const QList<XServer::Window>& ws) { return ws.size() > windows; }, kWaitMs);
    QTest::qWait(300);
    x.click(kInFirstTile + entry);
}

QStringList filesUnder(const QString& dir, const QString& pattern)
{
    QStringList found;
    QDirIterator it(dir, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

QString probe(const QString& file, const QString& entries)
{
    return runTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                               QStringLiteral("v:0"), QStringLiteral("-show_entries"), entries,
                                               QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
        .trimmed();
}

} // namespace

TEST(ProgramLiveTools, TheDiscStopsWhereverLetGoAndTheTileMenuSnapsAndRecords)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("live tools"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 1, {QStringLiteral("--ptz-channel"), QStringLiteral("0")});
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
    tileMenu(x, kMenuSnapshot);
    QStringList shots;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        shots = filesUnder(pictures, QStringLiteral("*.png"));
        return !shots.isEmpty();
    }, kWaitMs)) << run.output().right(3000).toStdString();

    // A manual recording of a few seconds: its file plays and its index row
    // holds its span.
    const QString videos = f.dataDir() + QStringLiteral("/video/Manual Record");
    tileMenu(x, kMenuRecord);
    QStringList records;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        records = filesUnder(videos, QStringLiteral("*.mp4"));
        return !records.isEmpty();
    }, kWaitMs)) << describe(x, QStringLiteral("tools-recording")) << run.output().right(3000).toStdString();
    QTest::qWait(5000);
    x.grab().save(outputDir() + QStringLiteral("/tools-recording.png"));
    tileMenu(x, kMenuRecord);
    const QString localDb = f.appDir() + QStringLiteral("/sqldatabase/Local.db");
    QString row;
    EXPECT_TRUE(QTest::qWaitFor([&] {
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
