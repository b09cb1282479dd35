// The loading chain after an account login on a base.db with 1 000 devices,
// their groups and 16 000 channels: from initServices to event 1039 at the
// main window (device list built, tree built, logins started), against the
// sqlcipher tool reading the same three tables of the same file. Runs
// interleave; the best of each counts. Last line: one JSON object; "ratio"
// is chain time / tool time (goal: at most 5).
#include "../bench_client.h"
#include "client_databases.h"
#include "cxmllanguage.h"
#include "databasework.h"
#include "device_fixture.h"
#include "globalarg.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "ztdbsettings.h"
#include "ztequipmentmodel.h"
#include "zttreemodel.h"
#include "ztuser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 5;
// Only ever goes up. chain() compares it with a snapshot, so one count serves all runs without a
// reset.
int g_ready = 0;

class ReadyCounter : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Type(Model_ServiceLocator::kServicesReadyEvent))
            ++g_ready;
        // False lets the event go on to the window. The filter sees it first, but processEvents
        // returns only after the window has handled it, so chain() times that work too.
        return false;
    }
};

void quiet(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // Keeps warnings and worse, on stderr, so that stdout carries only the result line.
    if (type != QtInfoMsg && type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}


// One chain on a fresh registry; milliseconds, or -1.
double chain()
{
    auto* registry = new Model_ServiceLocator(nullptr);
    Model_ServiceLocator::m_pthis = registry;
    Model_ServiceLocator::createUserServices();
    ZTUser admin;
    admin.ID = 1;
    admin.Name = QStringLiteral("admin");
    admin.Type = 0;
    Model_ServiceLocator::setCurUser(&admin);
    Model_ServiceLocator::createServices();
    // Taken before initServices, so an event delivered during that call also ends the wait.
    const int before = g_ready;
    QElapsedTimer t;
    t.start();
    Model_ServiceLocator::initServices();
    // Gives up after 120 s. The limit is tested between passes, so one long handler can overrun
    // it.
    while (g_ready == before && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = g_ready > before ? t.nsecsElapsed() / 1e6 : -1;
    // Checked after the clock is read and before the registry goes. A load that ends early with
    // too few rows gives -1 and cannot pass for a fast run.
    const bool whole = Model_ServiceLocator::getDevicesModel()->devices().size() == 1000 &&
                       Model_ServiceLocator::getGroupModel()->getmChannel().size() == 16000;
    delete registry;
    // Drains what is still queued, so it neither adds to the next run's time nor counts as its
    // ready event.
    QCoreApplication::processEvents();
    return whole ? ms : -1;
}

double tool(const zt_fake::ClientDatabases& dbs)
{
    QElapsedTimer t;
    t.start();
    int code = -1;
    const QString out = dbs.sqlcipher(
        QStringLiteral("SELECT * FROM TDevice; SELECT ID, Name, parentID FROM TGroup; SELECT * FROM TGroupChannel;"),
        &code);
    const double ms = t.nsecsElapsed() / 1e6;
    // 1000 devices and 16000 channels make 17000 lines; the group rows come on top, hence at least
    // and not equal.
    return code == 0 && out.count(QLatin1Char('\n')) >= 17000 ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform and HOME must be set before QApplication is constructed, as Qt picks its
    // platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("HOME", QFile::encodeName(root.path()));
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    if (!startClientIn(root))
        return 1;

    zt_fake::ClientDatabases dbs(appDir());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 1000;
    spec.channelsPerDevice = 16;
    if (!dbs.ok() || !zt_fake::DeviceFixture::write(dbs, spec)) {
        std::fprintf(stderr, "cannot make the fixture\n");
        return 1;
    }
    auto* main = new MainWindow(nullptr);
    // Must be in place before the first chain(), which would otherwise wait out its limit and
    // return -1.
    main->installEventFilter(new ReadyCounter);
    Model_ServiceLocator::setMainWnd(main);

    double bestChain = 1e18, bestTool = 1e18;
    for (int i = 0; i < kRuns; ++i) {
        const double c = chain();
        const double t = tool(dbs);
        // Stops at the first failure, since a -1 would win every std::min below.
        if (c < 0 || t < 0) {
            std::fprintf(stderr, "run %d failed (chain %.1f, tool %.1f)\n", i, c, t);
            return 1;
        }
        bestChain = std::min(bestChain, c);
        bestTool = std::min(bestTool, t);
        std::fprintf(stderr, "run %d: chain %.1f ms, tool %.1f ms\n", i, c, t);
    }
    delete main;
    const double ratio = bestChain / bestTool;
    std::printf("{\"bench\":\"registry_load\",\"devices\":1000,\"channels\":16000,\"chain_ms\":%.1f,"
                "\"sqlcipher_ms\":%.1f,\"ratio\":%.2f,\"goal\":5,\"met\":%s}\n",
                bestChain, bestTool, ratio, ratio <= 5 ? "true" : "false");
    // Exit code 0 means goal met, 2 too slow, 1 no valid measurement: 400 ms against 100 ms gives
    // 4 and 0, 600 ms gives 6 and 2.
    return ratio <= 5 ? 0 : 2;
}
