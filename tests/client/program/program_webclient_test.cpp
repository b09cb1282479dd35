// The real program's web client window against the simulator program's two
// demo recorders, as a new user meets them: the recorder without the HTTP
// API (the private protocol) gets the built-in client, behind the busy box
// until the device's login reply is in; the client asks the channel
// information, then the status of all channels; its motion page shows the
// simulator's values and a sensitivity saved changes only its byte of the
// simulator's dump; the network page masks the passwords. The HTTPS
// recorder gets its own page, logged in by the session, token and language
// cookies of the program's login. The program ends with its leak check on.
// In a normal run the walk through the built-in client's pages prints nothing.
#include "program_support.h"

#include "zt_devsim/param_records.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace programtest;

namespace {

// The program's 1280 x 800 screen: the home tab and its Device tile, the
// device table's rows by name (status dot and remote settings button of the
// first, "HTTPS recorder"; "Recorder 1" a row below); the web window is 964 x 768 on a screen this
// narrow, the busy box 130 x 89. Inside the web window (from its top left)
// the built-in client's sensitivity choice, its Save button and the
// network page's entry, as the screenshots the test saves show them.
const QPoint kHomeTab(217, 28), kDeviceTile(homeTileX(6), 505), kStatusDot(599, 173), kSettingsButton(1137, 174);
const QPoint kRowStep(0, 28);
const QSize kWebWindow(964, 768), kBusyBox(130, 89);
const QPoint kSensitivity(538, 150), kSave(919, 632), kNav(100, 400), kNetworkEntry(73, 112);

QString outPath(const QString& name) { return outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"); }

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QPoint inWeb(const XServer& x, const QPoint& p) { return x.windowOfSize(kWebWindow).geometry.topLeft() + p; }

// The demo's two recorders, as scripts/start adds them: the second over its HTTP API.
void addDemoRecorders(const AppFolder& f, const SimRun& sim)
{
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    qputenv("ZT_DEMO_HTTPS_RECORDER", "2");
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("2"), QStringLiteral("admin"), QStringLiteral("123456")});
    qunsetenv("ZT_DEMO_HTTPS_RECORDER");
    ASSERT_TRUE(demo.contains(QStringLiteral("2 device(s) added"))) << demo.toStdString();
}

} // namespace

TEST(ProgramWebClient, TheRecordersSettingsOpenTheBuiltInClientOrTheirOwnPageLoggedIn)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("web client"));
    ASSERT_TRUE(f.ok());
    QTemporaryDir params;
    SimRun sim(QStringLiteral("123456"), 2, {QStringLiteral("--param-records"), params.path()});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_NO_FATAL_FAILURE(addDemoRecorders(f, sim));
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    // Home tab, its Device tile: the device table with both recorders online.
    auto homeShown = [&] {
        const QColor c = x.grab().pixelColor(kDeviceTile + QPoint(0, 30));
        return c.blue() > 120 && c.red() < 90;
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        return homeShown();
    }, kWaitMs)) << describe(x, QStringLiteral("web-home"));
    x.click(kDeviceTile);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage shot = x.grab();
        for (const QPoint& dot : {kStatusDot, kStatusDot + kRowStep}) {
            const QColor c = shot.pixelColor(dot);
            if (c.green() <= 150 || c.red() >= 120)
                return false;
        }
        return true;
    }, 60000)) << describe(x, QStringLiteral("web-rows-online"));
    x.grab().save(outPath(QStringLiteral("web-device-table")));

    // The recorder without the HTTP API: the busy box, the built-in client
    // in the web window; the box goes once the login reply is in.
    const int logAtClick = sim.log().size(), outAtClick = run.output().size();
    x.click(kSettingsButton + kRowStep);
    ASSERT_TRUE(waitWindow(x, kBusyBox)) << describe(x, QStringLiteral("web-busy"));
    ASSERT_TRUE(waitWindow(x, kWebWindow)) << describe(x, QStringLiteral("web-builtin-window"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, kBusyBox); }, 60000))
        << describe(x, QStringLiteral("web-busy-stays"));
    // The window's log names what it sends the client: the login reply.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return run.output().mid(outAtClick).contains(QStringLiteral("sendmsgtoweb m: 0 s: 101"));
    }, kWaitMs))
        << run.output().right(3000).toStdString();
    // The channel information first, then the status of all channels.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return sim.log().mid(logAtClick).contains(QStringLiteral("sim1 status request 610"));
    }, kWaitMs)) << sim.log().right(2000).toStdString();
    const QString asked = sim.log().mid(logAtClick);
    const int info = asked.indexOf(QStringLiteral("sim1 status request 611"));
    EXPECT_GE(info, 0) << asked.toStdString();
    EXPECT_LT(info, asked.indexOf(QStringLiteral("sim1 status request 610")));

    // The motion page with the simulator's values: the sensitivity one step
    // on (the choice's own keyboard), Save: only that byte of the dump.
    const QString motion = params.path() + QStringLiteral("/sim1/516/0.bin");
    const QString motionBefore = params.path() + QStringLiteral("/motion-before.bin");
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.output().mid(outAtClick).contains(QStringLiteral("sendmsgtoweb m: 5 s: 0 page: 516")); },
                                kWaitMs))
        << describe(x, QStringLiteral("web-builtin-read"));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("web-builtin-motion")));
    ASSERT_TRUE(QFile::copy(motion, motionBefore));
    x.click(inWeb(x, kSensitivity));
    QThread::msleep(800);
    x.key("Down");
    x.key("Return");
    QThread::msleep(500);
    const int logAtSave = sim.log().size(), outAtSave = run.output().size();
    x.click(inWeb(x, kSave));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.log().mid(logAtSave).contains(QStringLiteral("param set 516 ")); }, kWaitMs))
        << describe(x, QStringLiteral("web-builtin-save")) << sim.log().right(2000).toStdString();
    QByteArray before = bytesOf(motionBefore), after;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        after = bytesOf(motion);
        return after.size() == before.size() && after != before;
    }, kWaitMs));
    // The client is told: the set's answer (its text is on the screenshot).
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return run.output().mid(outAtSave).contains(QStringLiteral("sendmsgtoweb m: 5 s: 1 page: 516"));
    }, kWaitMs));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("web-builtin-motion-saved")));
    ASSERT_EQ(after.size(), before.size());
    QList<int> changed;
    for (int i = 0; i < after.size(); ++i)
        if (after.at(i) != before.at(i))
            changed << i;
    ASSERT_EQ(changed, QList<int>{8});
    EXPECT_EQ(int(quint8(after.at(8))), int(quint8(before.at(8))) + 1) << "one step down the list";

    // The network page: the simulator's values, its secrets as dots. Its
    // entry is down the navigation: scrolled to its end.
    {
        QProcess wheel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.name());
        wheel.setProcessEnvironment(env);
        const QPoint at = inWeb(x, kNav);
        wheel.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                                QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("40"),
                                                QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("5"),
                                                QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("4"),
                                                QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("4")});
        wheel.waitForFinished(20000);
    }
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("web-builtin-nav-end")));
    x.click(inWeb(x, kNetworkEntry));
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.output().mid(outAtSave).contains(QStringLiteral("sendmsgtoweb m: 5 s: 0 page: 511")); },
                                kWaitMs))
        << describe(x, QStringLiteral("web-builtin-network"));
    settledWeb(x, kWebWindow).save(outPath(QStringLiteral("web-builtin-network")));
    for (const std::string& secret : zt_devsim::network_secrets())
        EXPECT_FALSE(run.output().contains(QString::fromStdString(secret))) << secret;

    x.close(x.windowOfSize(kWebWindow).id);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, kWebWindow); }, kWaitMs))
        << describe(x, QStringLiteral("web-builtin-stays"));

    // The HTTPS recorder: its own page over HTTPS, logged in with the three cookies.
    const int before2 = sim.log().size();
    x.click(kSettingsButton);
    ASSERT_TRUE(waitWindow(x, kWebWindow)) << describe(x, QStringLiteral("web-window"));
    auto pageLine = [&] {
        const QString log = sim.log().mid(before2);
        const int at = log.indexOf(QStringLiteral("own web page, cookies: "));
        return at < 0 ? QString() : log.mid(at).section(QLatin1Char('\n'), 0, 0);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pageLine().isEmpty(); }, 60000))
        << describe(x, QStringLiteral("web-own-page")) << sim.log().right(2000).toStdString();
    const QString line = pageLine();
    for (const char* name : {"session", "token", "lg"})
        EXPECT_TRUE(line.contains(QLatin1String(name))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(", logged in"))) << line.toStdString();
    // The page drawn: the device's heading on white.
    const QRect page = x.windowOfSize(kWebWindow).geometry;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        return pixelsNear(x.grab(), page.adjusted(10, 10, -10, -10), QColor(255, 255, 255)) > 100000;
    }, kWaitMs)) << describe(x, QStringLiteral("web-own-page-drawn"));
    QThread::msleep(1000);
    x.grab().save(outPath(QStringLiteral("web-own-page")));

    x.close(x.windowOfSize(kWebWindow).id);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, kWebWindow); }, kWaitMs))
        << describe(x, QStringLiteral("web-window-stays"));
    x.close(mainWindow(x).id);
    pressInFrame(x, kConfirmFrame, "Return");
    ASSERT_TRUE(run.waitFinished(60000));
    // Ended normally; the leak check found nothing of the web window (the
    // engine's own objects are suppressed by its module). Other leaks at the
    // end are not this test's: their report fails the exit code only.
    const QString out = run.output();
    EXPECT_FALSE(run.crashed());
    EXPECT_FALSE(out.contains(QStringLiteral("ERROR: AddressSanitizer"))) << out.right(6000).toStdString();
    const int leaks = out.indexOf(QStringLiteral("ERROR: LeakSanitizer"));
    if (leaks < 0) {
        EXPECT_EQ(run.exitCode(), 0) << out.right(6000).toStdString();
    }
    for (const char* ours : {"client/webclient/", "ztWeb", "webWriteFile"})
        EXPECT_FALSE(leaks >= 0 && out.mid(leaks).contains(QLatin1String(ours))) << ours << out.mid(leaks, 6000).toStdString();
    // The session's secrets stay out of the program's output.
    EXPECT_FALSE(run.output().contains(QStringLiteral("123456"))) << "the account's password";
}

// A normal run (the debug category off, as the demo runs): the operator
// walks the built-in client's pages and the console stays silent; the
// window's page traffic is the program's debug lines.
TEST(ProgramWebClient, WalkingTheBuiltInClientsPagesLeavesTheConsoleSilent)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("web quiet"));
    ASSERT_TRUE(f.ok());
    QTemporaryDir params;
    SimRun sim(QStringLiteral("123456"), 2, {QStringLiteral("--param-records"), params.path()});
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_NO_FATAL_FAILURE(addDemoRecorders(f, sim));
    XServer x;
    ClientRun run(f, &x);
    run.unsetEnv(QStringLiteral("QT_LOGGING_RULES"));
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    auto homeShown = [&] {
        const QColor c = x.grab().pixelColor(kDeviceTile + QPoint(0, 30));
        return c.blue() > 120 && c.red() < 90;
    };
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(kHomeTab);
        QThread::msleep(500);
        return homeShown();
    }, kWaitMs)) << describe(x, QStringLiteral("web-quiet-home"));
    x.click(kDeviceTile);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QColor c = x.grab().pixelColor(kStatusDot + kRowStep);
        return c.green() > 150 && c.red() < 120;
    }, 60000)) << describe(x, QStringLiteral("web-quiet-row"));
    x.click(kSettingsButton + kRowStep);
    ASSERT_TRUE(waitWindow(x, kWebWindow)) << describe(x, QStringLiteral("web-quiet-window"));
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) { return !hasWindow(x, kBusyBox); }, 60000))
        << describe(x, QStringLiteral("web-quiet-busy"));
    const int from = run.output().size();
    const QImage first = settledWeb(x, kWebWindow);
    // The first ten entries of the page list, one every 1.5 s (each page
    // queries the recorder; a run printed some 200 lines a minute so).
    for (int i = 0; i < 10; ++i) {
        x.click(inWeb(x, QPoint(83, 97 + 23 * i)));
        QThread::msleep(1500);
    }
    const QImage last = settledWeb(x, kWebWindow);
    last.save(outPath(QStringLiteral("web-quiet-walk")));
    EXPECT_NE(first, last) << "the walk showed other pages";
    const QString printed = run.output().mid(from);
    EXPECT_TRUE(printed.trimmed().isEmpty()) << printed.left(3000).toStdString();
}
