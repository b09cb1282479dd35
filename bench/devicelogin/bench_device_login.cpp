// The scale check of the device objects: a base.db with 1 000 devices
// (fixture writer) against 1 000 simulator identities (NVR, DVR and IPC
// profiles over the private protocol, HTTP-API cameras), logged in by the
// real registry, device list, staggered login, device objects, facade,
// backend and network SDK. The simulator is a child process (zt_devsim
// --fleet), so the figures of this process are the client's alone.
//
// Figures: time from the first login call until all are online beside the
// floor the schedule sets (its last login call); per-device login latency
// (login call to online) p50 and p99; main-thread event-loop latency p99 and
// max from a 10 ms probe timer during the storm; threads and resident memory
// per device 2 s and 10 s after the last came online. Reference, in the
// same run: the network SDK's login benchmark (bench_netsdk) over the same
// identities (the fleet's profiles and accounts, HTTP check on, alarms
// subscribed), its connections started on the staggered login's schedule,
// run before and after the client's storm; its medians count. Latency is
// judged over the private-protocol identities on both sides; the HTTP-API
// identities' figures are printed beside. The SDK's plain-mode run (its own
// simple devices, all at once) is printed beside too, not judged.
// Ratios client over bare SDK: latency p99 (goal at most 1.5), threads per
// device (1.05, or at most 0.05 a device) and memory per device (2) at both
// moments, 2 s (the plateau)
// and 10 s after the last came online; event loop p99 under a tenth and max
// under half of the login tick.
//
// usage: bench_device_login [--count N] [--profiles nvr,dvr6,ipc,http]
#include "../bench_client.h"
#include "../bench_process.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "client_databases.h"
#include "cxmllanguage.h"
#include "device_fixture.h"
#include "deviceiteminfo.h"
#include "ztdevevents.h"
#include "globalarg.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "ztdbsettings.h"
#include "ztequipmentmodel.h"
#include "ztsdkguard.h"
#include "ztuser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kLoginTickMs = ZTEquipmentModel::kLoginStepMs;

QElapsedTimer g_clock;
// Login calls of the staggered login by device id, as the device list
// announces them (its loginCalled signal; no log setting can hide it).
QHash<qint64, double> g_loginCalls;
double g_firstCall = -1, g_lastCall = -1;

void loginCalled(qint64 id)
{
    const double now = g_clock.nsecsElapsed() / 1e6;
    g_loginCalls.insert(id, now);
    if (g_firstCall < 0)
        g_firstCall = now;
    g_lastCall = now;
}

void messages(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type != QtInfoMsg && type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// Figures of one run of the network SDK's benchmark, per connection.
struct Reference {
    double p50 = -1, p99 = -1;         // the private-protocol connections (all of them in plain mode)
    double httpP50 = -1, httpP99 = -1; // the HTTP-API ones
    double threads = -1, rssKib = -1;  // 2 s after the last came online (paced; 200 ms all at once)
    double threadsIdle = -1, rssIdleKib = -1; // 10 s after (paced only)
};

// One run: with profiles over the fleet identities of those profiles on the
// staggered login's schedule, else plain mode with all started at once.
Reference netsdk(int count, const QString& profiles = QString())
{
    QProcess p;
    QStringList args{QStringLiteral("--count"), QString::number(count), QStringLiteral("--mode"),
                     QStringLiteral("plain"), QStringLiteral("--profiles"),
                     profiles.isEmpty() ? QStringLiteral("none") : profiles};
    if (!profiles.isEmpty()) {
        if (count > ZTEquipmentModel::kLoginAtOnce)
            args << QStringLiteral("--pace")
                 << QStringLiteral("%1,%2").arg(ZTEquipmentModel::kLoginsPerStep).arg(ZTEquipmentModel::kLoginStepMs);
    }
    p.start(QStringLiteral(ZT_BENCH_NETSDK), args);
    Reference r;
    if (!p.waitForFinished(count * 1000 + 300000))
        return r;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return r;
    const QJsonObject o = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    const QJsonObject own = o.value(QLatin1String("private_login_latency")).toObject();
    const QJsonObject latency = profiles.isEmpty() || own.value(QLatin1String("connections")).toInt() == 0
                                    ? o.value(QLatin1String("login_latency")).toObject()
                                    : own;
    const QJsonObject http = o.value(QLatin1String("http_login_latency")).toObject();
    r.p50 = latency.value(QLatin1String("p50_ms")).toDouble(-1);
    r.p99 = latency.value(QLatin1String("p99_ms")).toDouble(-1);
    if (http.value(QLatin1String("connections")).toInt() > 0) {
        r.httpP50 = http.value(QLatin1String("p50_ms")).toDouble(-1);
        r.httpP99 = http.value(QLatin1String("p99_ms")).toDouble(-1);
    }
    r.threads = o.value(QLatin1String("threads_per_connection")).toDouble(-1);
    r.rssKib = o.value(QLatin1String("rss_kib_per_connection")).toDouble(-1);
    r.threadsIdle = o.value(QLatin1String("threads_per_connection_idle")).toDouble(-1);
    r.rssIdleKib = o.value(QLatin1String("rss_kib_per_connection_idle")).toDouble(-1);
    return r;
}

// Median and spread of one figure over the runs that gave it.
struct Spread {
    double median = -1, min = -1, max = -1;
};

Spread spreadOf(const std::vector<Reference>& runs, double Reference::*field)
{
    std::vector<double> v;
    for (const Reference& r : runs)
        if (r.*field >= 0)
            v.push_back(r.*field);
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {median(v), v.front(), v.back()};
}

double ratio(double client, double sdk) { return client >= 0 && sdk > 0 ? client / sdk : -1; }

// When each device object last took a connection status from its facade:
// splits a login's latency into the way there (SDK, backend, queue) and the
// device object's own handling up to its online announcement.
class StatusEventClock : public QObject {
public:
    QHash<QObject*, double> takenAt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (int(event->type()) == DevEvent_ConnectStatus)
            takenAt.insert(watched, g_clock.nsecsElapsed() / 1e6);
        return false;
    }
};

struct Identity {
    QString profile, user, password;
    int port = 0;
};

// Starts the fleet; its identities once its list says "ready".
QList<Identity> startFleet(QProcess& sim, int count, const QString& profiles, const QString& listFile)
{
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(ZT_DEVSIM_PROGRAM), {QStringLiteral("--fleet"), QString::number(count),
                                                  QStringLiteral("--profiles"), profiles, QStringLiteral("--list"),
                                                  listFile});
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000 && sim.state() != QProcess::NotRunning) {
        QFile f(listFile);
        if (f.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
            if (!lines.isEmpty() && lines.last() == QLatin1String("ready")) {
                QList<Identity> ids;
                for (int i = 0; i + 1 < lines.size(); ++i) {
                    const QStringList c = lines.at(i).split('\t');
                    if (c.size() == 5)
                        ids.append(Identity{c.at(1), c.at(3), c.at(4), c.at(2).toInt()});
                }
                return ids;
            }
        }
        sim.waitForFinished(200);
    }
    return {};
}

// Bytes the allocator has handed out and not had back (small and mapped
// blocks): the part of the resident memory that is the program's own objects.
long heapInUseKib()
{
    const struct mallinfo2 m = ::mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}

// This process's threads by name (what each thread calls itself; unnamed
// ones carry the program's name).
std::map<std::string, int> threadNames()
{
    std::map<std::string, int> names;
    DIR* d = ::opendir("/proc/self/task");
    if (!d)
        return names;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        if (std::getline(in, name))
            ++names[name];
    }
    ::closedir(d);
    return names;
}

// The names whose count changed from `before` to `after`, "name +n" each.
std::string threadsAdded(const std::map<std::string, int>& before, const std::map<std::string, int>& after)
{
    std::string out;
    std::map<std::string, int> all = before;
    for (const auto& a : after)
        all.emplace(a.first, 0);
    for (const auto& a : all) {
        const auto b = before.find(a.first);
        const auto n = after.find(a.first);
        const int d = (n == after.end() ? 0 : n->second) - (b == before.end() ? 0 : b->second);
        if (d != 0)
            out += (out.empty() ? "" : ", ") + ("\"" + a.first + "\" " + (d > 0 ? "+" : "") + std::to_string(d));
    }
    return out.empty() ? "none" : out;
}

void raiseNofile(rlim_t want)
{
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0)
        return;
    r.rlim_cur = std::min(std::max(r.rlim_cur, want), r.rlim_max);
    setrlimit(RLIMIT_NOFILE, &r);
}

} // namespace

int main(int argc, char** argv)
{
    int count = 1000;
    QString profiles = QStringLiteral("nvr,dvr6,ipc,http");
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--count"))
            count = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--profiles"))
            profiles = QString::fromLocal8Bit(argv[i + 1]);
    }
    raiseNofile(rlim_t(count) * 4 + 512);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("HOME", QFile::encodeName(root.path()));
    QApplication app(argc, argv);
    g_clock.start();
    qInstallMessageHandler(messages);
    if (!startClientIn(root))
        return 1;

    // The judged reference and the plain one, interleaved around the storm.
    std::vector<Reference> sameRefs{netsdk(count, profiles)};
    std::vector<Reference> refs{netsdk(count)};

    QProcess sim;
    const QList<Identity> ids = startFleet(sim, count, profiles, root.filePath("fleet.txt"));
    if (ids.size() != count) {
        std::fprintf(stderr, "the simulator started %d of %d identities\n", int(ids.size()), count);
        return 1;
    }
    zt_fake::ClientDatabases dbs(appDir());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = count;
    spec.channelsPerDevice = 4;
    spec.address = QStringLiteral("127.0.0.1");
    spec.enableHttpCheck = 1;
    for (const Identity& id : ids) {
        spec.ports << id.port;
        spec.users << id.user;
        spec.passwords << id.password;
    }
    if (!dbs.ok() || !zt_fake::DeviceFixture::write(dbs, spec)) {
        std::fprintf(stderr, "cannot make the fixture\n");
        return 1;
    }
    ZtSdkGuard::initAll();
    // A pin file of this run: the one beside the program keeps the
    // certificates of earlier runs' simulators on the same ports.
    zt::zt_http_set_cert_pin_file(root.filePath(QStringLiteral("pins.txt")).toStdString());
    auto* main = new MainWindow(nullptr);
    Model_ServiceLocator::setMainWnd(main);
    auto* registry = new Model_ServiceLocator(nullptr);
    Model_ServiceLocator::m_pthis = registry;
    Model_ServiceLocator::zt_nLoginType = 0;
    Model_ServiceLocator::createUserServices();
    ZTUser admin;
    admin.ID = 1;
    admin.Name = QStringLiteral("admin");
    admin.Type = 0;
    Model_ServiceLocator::setCurUser(&admin);
    Model_ServiceLocator::createServices();
    QCoreApplication::processEvents();
    const long threadsBefore = proc_status_field("Threads:");
    const std::map<std::string, int> namesBefore = threadNames();
    const long rssBefore = proc_status_field("VmRSS:");
    const long heapBefore = heapInUseKib();

    // Online times by device id, taken from the devices' announcements, and
    // when the status that made each online reached its device object.
    QHash<qint64, double> onlineAt, statusTakenAt;
    StatusEventClock statusClock;
    QSet<DeviceIteminfo*> wired;
    auto wire = [&] {
        ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
        if (!m || m->devices().size() == wired.size())
            return;
        for (DeviceIteminfo* d : m->devices()) {
            if (wired.contains(d))
                continue;
            wired << d;
            d->installEventFilter(&statusClock);
            QObject::connect(d, &DeviceIteminfo::sendConnectStatus, d,
                             [&onlineAt, &statusTakenAt, &statusClock, d](int status, bool, int) {
                                 if (status == 1 && !onlineAt.contains(d->m_ID)) {
                                     onlineAt.insert(d->m_ID, g_clock.nsecsElapsed() / 1e6);
                                     statusTakenAt.insert(d->m_ID, statusClock.takenAt.value(d, -1));
                                 }
                             });
        }
    };
    // The probe: how late a 10 ms timer fires on the main thread.
    std::vector<double> lateness;
    QElapsedTimer probeClock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double ms = probeClock.nsecsElapsed() / 1e6;
        probeClock.restart();
        if (g_firstCall >= 0 && onlineAt.size() < count)
            lateness.push_back(std::max(0.0, ms - 10));
    });

    ZTEquipmentModel* devicesModel = Model_ServiceLocator::getDevicesModel();
    if (!devicesModel) {
        std::fprintf(stderr, "no device list after the services started\n");
        return 1;
    }
    QObject::connect(devicesModel, &ZTEquipmentModel::loginCalled, &app, &loginCalled, Qt::DirectConnection);
    Model_ServiceLocator::initServices();
    // CPU of the client and of the simulator from the first login to the
    // plateau (the logins' HTTPS follow-ups and their handshakes included).
    const double cpuStart = cpu_seconds(), simCpuStart = cpu_seconds_of(long(sim.processId()));
    probeClock.start();
    probe.start();
    QElapsedTimer t;
    t.start();
    const qint64 limitMs = qint64(count / ZTEquipmentModel::kLoginsPerStep + 1) * qint64(kLoginTickMs) + 120000;
    // The main thread sleeps between events as in the program's own loop
    // (the probe wakes it every 10 ms); a spinning one would take a core
    // from the SDK's threads.
    while (onlineAt.size() < count && t.elapsed() < limitMs) {
        wire();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    probe.stop();
    const bool all = onlineAt.size() == count;
    // The plateau: every session in its loop.
    QElapsedTimer settle;
    settle.start();
    auto runUntil = [&settle](qint64 ms) {
        QEventLoop loop;
        QTimer::singleShot(int(std::max<qint64>(0, ms - settle.elapsed())), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    };
    runUntil(2000);
    const double cpuStorm = cpu_seconds() - cpuStart;
    const double simCpuStorm = cpu_seconds_of(long(sim.processId())) - simCpuStart;
    const long threadsOnline = proc_status_field("Threads:");
    const std::map<std::string, int> namesOnline = threadNames();
    const long rssOnline = proc_status_field("VmRSS:");
    const long heapOnline = heapInUseKib();
    // And once nothing has been asked of any device for a while (the
    // idle HTTP connections closed): 10 s after all came online.
    runUntil(10000);
    const long rssIdle = proc_status_field("VmRSS:");
    const long threadsIdle = proc_status_field("Threads:");
    const std::map<std::string, int> namesIdle = threadNames();
    const long heapIdle = heapInUseKib();
    double lastOnline = 0;
    for (double v : onlineAt)
        lastOnline = std::max(lastOnline, v);

    // Device i (by id) has the fleet's identity i; the HTTP-API ones apart.
    std::vector<double> latency, ownLatency, httpLatency, ownToStatus, ownHandling;
    auto idsInOrder = Model_ServiceLocator::getDevicesModel()->devices().keys();
    std::sort(idsInOrder.begin(), idsInOrder.end());
    for (int i = 0; i < idsInOrder.size(); ++i)
        if (g_loginCalls.contains(qint64(idsInOrder.at(i))) && onlineAt.contains(qint64(idsInOrder.at(i)))) {
            const double call = g_loginCalls.value(qint64(idsInOrder.at(i)));
            const double ms = onlineAt.value(qint64(idsInOrder.at(i))) - call;
            latency.push_back(ms);
            const bool http = i < ids.size() && ids.at(i).profile == QLatin1String("http");
            (http ? httpLatency : ownLatency).push_back(ms);
            const double taken = statusTakenAt.value(qint64(idsInOrder.at(i)), -1);
            if (!http && taken >= 0) {
                ownToStatus.push_back(taken - call);
                ownHandling.push_back(onlineAt.value(qint64(idsInOrder.at(i))) - taken);
            }
        }

    Model_ServiceLocator::getDevicesModel()->LogoutAllDevice();
    QCoreApplication::processEvents();
    sim.terminate();
    sim.waitForFinished(30000);
    for (int i = 0; i < 2; ++i) {
        sameRefs.push_back(netsdk(count, profiles));
        refs.push_back(netsdk(count));
    }

    const Spread sdkP50 = spreadOf(sameRefs, &Reference::p50), sdkP99 = spreadOf(sameRefs, &Reference::p99),
                 sdkHttpP99 = spreadOf(sameRefs, &Reference::httpP99),
                 sdkThreads = spreadOf(sameRefs, &Reference::threads),
                 sdkRss = spreadOf(sameRefs, &Reference::rssKib),
                 sdkThreadsIdle = spreadOf(sameRefs, &Reference::threadsIdle),
                 sdkRssIdle = spreadOf(sameRefs, &Reference::rssIdleKib);
    const Spread plainP99 = spreadOf(refs, &Reference::p99), plainThreads = spreadOf(refs, &Reference::threads),
                 plainRss = spreadOf(refs, &Reference::rssKib);

    const double allOnlineMs = all ? lastOnline - g_firstCall : -1;
    const double floorMs = g_lastCall - g_firstCall;
    const double p50 = quantile(latency, 0.5), p99 = quantile(latency, 0.99);
    const double ownP50 = quantile(ownLatency, 0.5), ownP99 = quantile(ownLatency, 0.99);
    const double httpP50 = quantile(httpLatency, 0.5), httpP99 = quantile(httpLatency, 0.99);
    const double loopP99 = quantile(lateness, 0.99);
    const double loopMax = lateness.empty() ? -1 : *std::max_element(lateness.begin(), lateness.end());
    const double threadsPerDevice = double(threadsOnline - threadsBefore) / count;
    const double threadsIdlePerDevice = double(threadsIdle - threadsBefore) / count;
    const double rssPerDevice = double(rssOnline - rssBefore) / count;
    const double heapPerDevice = double(heapOnline - heapBefore) / count;
    const double rssIdlePerDevice = double(rssIdle - rssBefore) / count;
    const double heapIdlePerDevice = double(heapIdle - heapBefore) / count;
    const double latencyRatio = ratio(ownP99, sdkP99.median);
    const double threadsRatio = ratio(threadsPerDevice, sdkThreads.median);
    const double rssRatio = ratio(rssPerDevice, sdkRss.median);
    // Memory is judged at the burst's plateau (2 s after the last login, the
    // device HTTP connections of the logins' follow-up requests still kept)
    // and once they have closed (10 s after). No login call or probe sample
    // seen is a failure, not a figure.
    const double rssRatioIdle = ratio(rssIdlePerDevice, sdkRssIdle.median);
    const double threadsRatioIdle = ratio(threadsIdlePerDevice, sdkThreadsIdle.median);
    // Threads: at most 1.05 of the SDK's, and within the bound the SDK's
    // benchmark holds it to, 0.05 a device. The SDK's own are a few shared
    // ones, so a thread the client adds beside them shows in the ratio.
    auto threadsOk = [](double ratio, double perDevice) {
        return ratio >= 0 && ratio <= 1.05 && perDevice >= 0 && perDevice <= 0.05;
    };
    const bool met = all && !g_loginCalls.isEmpty() && !lateness.empty() && latencyRatio >= 0 && latencyRatio <= 1.5
                     && threadsOk(threadsRatio, threadsPerDevice) && rssRatio >= 0 && rssRatio <= 2
                     && threadsOk(threadsRatioIdle, threadsIdlePerDevice) && rssRatioIdle >= 0 && rssRatioIdle <= 2
                     && loopP99 < kLoginTickMs / 10 && loopMax < kLoginTickMs / 2;

    QStringList ownProfiles;
    for (const QString& p : profiles.split(',', Qt::SkipEmptyParts))
        if (p != QLatin1String("http"))
            ownProfiles << p;
    const QString judged = ownProfiles.join(',');
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("devices: %d (%s), online %d\n", count, qPrintable(profiles), int(onlineAt.size()));
    std::printf("identities: the client logs in all %d; the SDK reference the same, on the same schedule (%d every "
                "%d ms); latency judged over the private-protocol ones (%s) on both sides\n",
                count, ZTEquipmentModel::kLoginsPerStep, ZTEquipmentModel::kLoginStepMs, qPrintable(judged));
    std::printf("all online after the first login call: %.1f ms (the schedule's last call at %.1f ms)\n", allOnlineMs,
                floorMs);
    std::printf("login latency (call to online), all: p50 %.1f ms, p99 %.1f ms\n", p50, p99);
    std::printf("  private protocol: client p50 %.1f ms, p99 %.1f ms; SDK p50 %.1f ms, p99 %.1f ms (%.1f..%.1f) "
                "-> ratio %.2f\n",
                ownP50, ownP99, sdkP50.median, sdkP99.median, sdkP99.min, sdkP99.max, latencyRatio);
    std::printf("    of it until the device object takes the status: p50 %.1f ms, p99 %.1f ms; its handling to "
                "online: p50 %.1f ms, p99 %.1f ms\n",
                quantile(ownToStatus, 0.5), quantile(ownToStatus, 0.99), quantile(ownHandling, 0.5),
                quantile(ownHandling, 0.99));
    std::printf("  HTTP API (not judged): client p50 %.1f ms, p99 %.1f ms; SDK p99 %.1f ms (%.1f..%.1f) -> ratio %.2f\n",
                httpP50, httpP99, sdkHttpP99.median, sdkHttpP99.min, sdkHttpP99.max, ratio(httpP99, sdkHttpP99.median));
    std::printf("event loop lateness of a 10 ms probe: p99 %.1f ms, max %.1f ms (%zu samples)\n", loopP99, loopMax,
                lateness.size());
    std::printf("CPU from the first login to the plateau (not judged): client %.1f s, simulator %.1f s\n", cpuStorm,
                simCpuStorm);
    std::printf("2 s after the last came online, the plateau (judged), per device: %.3f threads (SDK %.3f, %.3f..%.3f -> %.2f), %.1f KiB "
                "(SDK %.1f, %.1f..%.1f -> %.2f), of it %.1f KiB allocated\n",
                threadsPerDevice, sdkThreads.median, sdkThreads.min, sdkThreads.max, threadsRatio, rssPerDevice,
                sdkRss.median, sdkRss.min, sdkRss.max, rssRatio, heapPerDevice);
    std::printf("threads added by name (not judged): at the plateau %s; 10 s after %s\n",
                threadsAdded(namesBefore, namesOnline).c_str(), threadsAdded(namesBefore, namesIdle).c_str());
    std::printf("10 s after, connections closed (judged), per device: %.3f threads (SDK %.3f -> %.2f), %.1f KiB (SDK %.1f, %.1f..%.1f -> %.2f), of "
                "it %.1f KiB allocated\n",
                threadsIdlePerDevice, sdkThreadsIdle.median, ratio(threadsIdlePerDevice, sdkThreadsIdle.median),
                rssIdlePerDevice, sdkRssIdle.median, sdkRssIdle.min, sdkRssIdle.max,
                ratio(rssIdlePerDevice, sdkRssIdle.median), heapIdlePerDevice);
    std::printf("SDK plain mode, own devices all at once (not judged): login p99 %.1f ms (%.1f..%.1f), %.3f threads, "
                "%.1f KiB per connection\n",
                plainP99.median, plainP99.min, plainP99.max, plainThreads.median, plainRss.median);
    std::printf("{\"bench\":\"device_login\",\"devices\":%d,\"online\":%d,\"profiles\":\"%s\","
                "\"all_online_ms\":%.1f,\"schedule_floor_ms\":%.1f,\"login_p50_ms\":%.1f,\"login_p99_ms\":%.1f,"
                "\"judged_profiles\":\"%s\",\"login_private_p50_ms\":%.1f,\"login_private_p99_ms\":%.1f,"
                "\"login_http_p50_ms\":%.1f,\"login_http_p99_ms\":%.1f,"
                "\"login_private_to_status_event_p50_p99_ms\":[%.1f,%.1f],\"login_private_status_to_online_p50_p99_ms\":[%.1f,%.1f],"
                "\"sdk_login_p50_ms\":%.1f,\"sdk_login_p99_ms\":%.1f,\"sdk_login_p99_ms_spread\":[%.1f,%.1f],"
                "\"sdk_http_login_p99_ms\":%.1f,\"http_latency_p99_ratio\":%.2f,"
                "\"latency_p99_ratio\":%.2f,\"event_loop_p99_ms\":%.1f,"
                "\"event_loop_max_ms\":%.1f,\"client_cpu_s\":%.1f,\"simulator_cpu_s\":%.1f,"
                "\"login_tick_ms\":%.0f,\"logins_per_tick\":%d,"
                "\"threads_per_device\":%.3f,\"sdk_threads_per_connection\":%.3f,"
                "\"sdk_threads_per_connection_spread\":[%.3f,%.3f],\"threads_ratio\":%.2f,"
                "\"rss_kib_per_device\":%.1f,\"sdk_rss_kib_per_connection\":%.1f,"
                "\"sdk_rss_kib_per_connection_spread\":[%.1f,%.1f],\"rss_ratio\":%.2f,\"heap_kib_per_device\":%.1f,"
                "\"threads_per_device_idle\":%.3f,\"sdk_threads_per_connection_idle\":%.3f,"
                "\"threads_ratio_idle\":%.2f,\"rss_kib_per_device_idle\":%.1f,"
                "\"sdk_rss_kib_per_connection_idle\":%.1f,\"sdk_rss_kib_per_connection_idle_spread\":[%.1f,%.1f],"
                "\"rss_ratio_idle\":%.2f,\"heap_kib_per_device_idle\":%.1f,"
                "\"sdk_plain\":{\"login_p99_ms\":%.1f,\"threads_per_connection\":%.3f,"
                "\"rss_kib_per_connection\":%.1f,\"latency_p99_ratio\":%.2f,\"threads_ratio\":%.2f,"
                "\"rss_ratio\":%.2f},\"reference_runs\":%zu,"
                "\"goals\":{\"latency_p99_ratio\":1.5,\"threads_ratio\":1.05,\"threads_per_device\":0.05,\"rss_ratio\":2,"
                "\"event_loop_p99_ms\":%.0f,\"event_loop_max_ms\":%.0f},\"met\":%s,\"load_average\":%.1f}\n",
                count, int(onlineAt.size()), qPrintable(profiles), allOnlineMs, floorMs, p50, p99, qPrintable(judged),
                ownP50, ownP99, httpP50, httpP99, quantile(ownToStatus, 0.5), quantile(ownToStatus, 0.99),
                quantile(ownHandling, 0.5), quantile(ownHandling, 0.99), sdkP50.median, sdkP99.median, sdkP99.min, sdkP99.max,
                sdkHttpP99.median, ratio(httpP99, sdkHttpP99.median), latencyRatio, loopP99, loopMax, cpuStorm,
                simCpuStorm, kLoginTickMs,
                ZTEquipmentModel::kLoginsPerStep, threadsPerDevice, sdkThreads.median, sdkThreads.min,
                sdkThreads.max, threadsRatio, rssPerDevice, sdkRss.median, sdkRss.min, sdkRss.max, rssRatio,
                heapPerDevice, threadsIdlePerDevice, sdkThreadsIdle.median,
                ratio(threadsIdlePerDevice, sdkThreadsIdle.median), rssIdlePerDevice, sdkRssIdle.median,
                sdkRssIdle.min, sdkRssIdle.max, ratio(rssIdlePerDevice, sdkRssIdle.median), heapIdlePerDevice,
                plainP99.median, plainThreads.median, plainRss.median, ratio(p99, plainP99.median),
                ratio(threadsPerDevice, plainThreads.median), ratio(rssPerDevice, plainRss.median), sameRefs.size(),
                kLoginTickMs / 10, kLoginTickMs / 2, met ? "true" : "false", load[0]);
    std::fflush(stdout);
    root.remove(); // _Exit skips its destructor, and the databases'
    QDir(QFileInfo(dbs.basePath()).path()).removeRecursively();
    std::_Exit(!all ? 1 : met ? 0 : 2); // the registry's teardown of 1 000 devices is not measured
}
