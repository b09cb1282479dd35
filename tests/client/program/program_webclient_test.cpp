// The real program's web client window against the simulator program's
// recorder over its HTTP API (HTTPS), as the demo adds it: the device
// table's settings button opens the device's own page, logged in by the
// session, token and language cookies of the program's login; the program
// ends with its leak check on.
#include "program_support.h"

#include <QThread>

using namespace programtest;

namespace {

// The program's 1280 x 800 screen: the home tab and its Device tile, the
// device table's first row (its status dot and remote settings button); the
// web window is 964 x 768 on a screen this narrow.
const QPoint kHomeTab(217, 28), kDeviceTile(111, 505), kStatusDot(599, 173), kSettingsButton(1137, 174);
const QSize kWebWindow(964, 768);

QString outPath(const QString& name) { return outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"); }

} // namespace

TEST(ProgramWebClient, TheHttpsRecordersSettingsOpenItsOwnPageLoggedIn)
{
    if (!simulatorBuilt())
        GTEST_SKIP() << "the simulator programs are not built";
    AppFolder f(QStringLiteral("web client"));
    ASSERT_TRUE(f.ok());
    SimRun sim(QStringLiteral("123456"), 1);
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    QDir().mkpath(f.appDir() + QStringLiteral("/sqldatabase"));
    // The demo's recorder over its HTTP API, as scripts/start adds it.
    qputenv("ZT_DEMO_HTTPS_RECORDER", "1");
    const QString demo = runTool(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/zt_demo_devices"),
                                 {f.appDir() + QStringLiteral("/zentor.ini"),
                                  f.appDir() + QStringLiteral("/sqldatabase/base.db"),
                                  f.appDir() + QStringLiteral("/base.db"), QString::number(sim.port()),
                                  QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("123456")});
    qunsetenv("ZT_DEMO_HTTPS_RECORDER");
    ASSERT_TRUE(demo.contains(QStringLiteral("1 device(s) added"))) << demo.toStdString();
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));

    // Home tab, its Device tile: the device table with the recorder online.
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
        const QColor c = x.grab().pixelColor(kStatusDot);
        return c.green() > 150 && c.red() < 120;
    }, 60000)) << describe(x, QStringLiteral("web-row-online"));

    // The settings button: the web window, the device's page over HTTPS,
    // logged in with the three cookies.
    const int before = sim.log().size();
    x.click(kSettingsButton);
    ASSERT_TRUE(waitWindow(x, kWebWindow)) << describe(x, QStringLiteral("web-window"));
    auto pageLine = [&] {
        const QString log = sim.log().mid(before);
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
    if (leaks < 0)
        EXPECT_EQ(run.exitCode(), 0) << out.right(6000).toStdString();
    for (const char* ours : {"client/webclient/", "ztWeb", "webWriteFile"})
        EXPECT_FALSE(leaks >= 0 && out.mid(leaks).contains(QLatin1String(ours))) << ours << out.mid(leaks, 6000).toStdString();
    // The session's secrets stay out of the program's output.
    EXPECT_FALSE(run.output().contains(QStringLiteral("123456"))) << "the account's password";
}
