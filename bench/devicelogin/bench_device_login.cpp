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
// per device at the plateau. Reference, in the same run: the network SDK's
// 1 000-connection login benchmark (bench_netsdk, plain mode, its own
// simulator child), run before and after the client's storm; its median
// figures count. A second reference, interleaved with the first, logs the
// same identities as the client (the fleet's profiles and accounts, HTTP
// check on, alarms subscribed): its figures are printed beside the first.
// Ratios client over bare SDK: latency p99 (goal at most
// 1.5), threads per device (1.05), memory per device (2); event loop p99
// under a tenth and max under half of the login tick (500 ms).
//
// usage: bench_device_login [--count N] [--profiles nvr,dvr6,ipc,http]
#include "../bench_client.h"
#include "../bench_process.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "client_databases.h"
#include "cxmllanguage.h"
#include "device_fixture.h"
#include "deviceiteminfo.h"
#include "globalarg.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "ztdbsettings.h"
#include "ztequipmentmodel.h"
#include "ztsdkguard.h"
#include "ztuser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kLoginTickMs = 500;

QElapsedTimer g_clock;
// Login calls of the staggered login by its position in the run (the run
// walks the device ids in order), as the device list logs them.
QHash<int, double> g_loginCalls;
double g_firstCall = -1, g_lastCall = -1;

void messages(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    static const QRegularExpression call(QStringLiteral("^loginDevice \"[^\"]*\" (\\d+)$"));
    if (type == QtDebugMsg && msg.startsWith(QLatin1String("loginDevice \""))) {
        const QRegularExpressionMatch m = call.match(msg);
        if (m.hasMatch()) {
            const double now = g_clock.nsecsElapsed() / 1e6;
            g_loginCalls.insert(m.captured(1).toInt(), now);
            if (g_firstCall < 0)
                g_firstCall = now;
            g_lastCall = now;
        }
        return;
    }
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

struct Reference {
    double p99 = -1, threads = -1, rssKib = -1;
};

// One run of the network SDK's benchmark; figures per connection. With
// profiles, over the fleet identities of those profiles.
Reference netsdk(int count, const QString& profiles = QString())
{
    QProcess p;
    QStringList args{QStringLiteral("--count"), QString::number(count), QStringLiteral("--mode"),
                     QStringLiteral("plain")};
    if (!profiles.isEmpty())
        args << QStringLiteral("--profiles") << profiles;
    p.start(QStringLiteral(ZT_BENCH_NETSDK), args);
    Reference r;
    if (!p.waitForFinished(300000))
        return r;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    static const QRegularExpression latency(QStringLiteral("login latency:.*p99 ([0-9.]+) ms"));
    for (const QString& l : lines) {
        const QRegularExpressionMatch m = latency.match(l);
        if (m.hasMatch())
            r.p99 = m.captured(1).toDouble();
    }
    if (!lines.isEmpty()) {
        const QJsonObject o = QJsonDocument::fromJson(lines.last().toUtf8()).object();
        r.threads = o.value("threads_per_connection").toDouble(-1);
        r.rssKib = o.value("rss_kib_per_connection").toDouble(-1);
    }
    return r;
}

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

    std::vector<Reference> refs{netsdk(count)};
    std::vector<Reference> sameRefs{netsdk(count, profiles)};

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
    const long rssBefore = proc_status_field("VmRSS:");
    const long heapBefore = heapInUseKib();

    // Online times by device id, taken from the devices' announcements.
    QHash<qint64, double> onlineAt;
    QList<DeviceIteminfo*> wired;
    auto wire = [&] {
        ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
        if (!m)
            return;
        for (DeviceIteminfo* d : m->devices()) {
            if (wired.contains(d))
                continue;
            wired << d;
            QObject::connect(d, &DeviceIteminfo::sendConnectStatus, d, [&onlineAt, d](int status, bool, int) {
                if (status == 1 && !onlineAt.contains(d->m_ID))
                    onlineAt.insert(d->m_ID, g_clock.nsecsElapsed() / 1e6);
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

    Model_ServiceLocator::initServices();
    probeClock.start();
    probe.start();
    QElapsedTimer t;
    t.start();
    const qint64 limitMs = qint64(count / 5 + 1) * qint64(kLoginTickMs) + 120000;
    while (onlineAt.size() < count && t.elapsed() < limitMs) {
        wire();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    probe.stop();
    const bool all = onlineAt.size() == count;
    // The plateau: every session in its loop.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const long threadsOnline = proc_status_field("Threads:");
    const long rssOnline = proc_status_field("VmRSS:");
    const long heapOnline = heapInUseKib();
    // And once nothing has been asked of any device for a while (the
    // idle HTTP connections closed): 10 s after all came online.
    while (settle.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const long rssIdle = proc_status_field("VmRSS:");
    const long heapIdle = heapInUseKib();
    double lastOnline = 0;
    for (double v : onlineAt)
        lastOnline = std::max(lastOnline, v);

    std::vector<double> latency;
    auto idsInOrder = Model_ServiceLocator::getDevicesModel()->devices().keys();
    std::sort(idsInOrder.begin(), idsInOrder.end());
    for (int i = 0; i < idsInOrder.size(); ++i)
        if (g_loginCalls.contains(i) && onlineAt.contains(qint64(idsInOrder.at(i))))
            latency.push_back(onlineAt.value(qint64(idsInOrder.at(i))) - g_loginCalls.value(i));

    Model_ServiceLocator::getDevicesModel()->LogoutAllDevice();
    QCoreApplication::processEvents();
    sim.terminate();
    sim.waitForFinished(30000);
    for (int i = 0; i < 2; ++i) {
        refs.push_back(netsdk(count));
        sameRefs.push_back(netsdk(count, profiles));
    }

    auto medianOf = [&](double Reference::*field, const std::vector<Reference>& runs = {}) {
        std::vector<double> v;
        for (const Reference& r : runs.empty() ? refs : runs)
            if (r.*field >= 0)
                v.push_back(r.*field);
        return quantile(v, 0.5);
    };
    const double refP99 = medianOf(&Reference::p99);
    const double refThreads = medianOf(&Reference::threads);
    const double refRss = medianOf(&Reference::rssKib);
    const double sameP99 = medianOf(&Reference::p99, sameRefs);
    const double sameThreads = medianOf(&Reference::threads, sameRefs);
    const double sameRss = medianOf(&Reference::rssKib, sameRefs);

    const double allOnlineMs = all ? lastOnline - g_firstCall : -1;
    const double floorMs = g_lastCall - g_firstCall;
    const double p50 = quantile(latency, 0.5), p99 = quantile(latency, 0.99);
    const double loopP99 = quantile(lateness, 0.99);
    const double loopMax = lateness.empty() ? -1 : *std::max_element(lateness.begin(), lateness.end());
    const double threadsPerDevice = double(threadsOnline - threadsBefore) / count;
    const double rssPerDevice = double(rssOnline - rssBefore) / count;
    const double heapPerDevice = double(heapOnline - heapBefore) / count;
    const double rssIdlePerDevice = double(rssIdle - rssBefore) / count;
    const double heapIdlePerDevice = double(heapIdle - heapBefore) / count;
    const double latencyRatio = refP99 > 0 ? p99 / refP99 : -1;
    const double threadsRatio = refThreads > 0 ? threadsPerDevice / refThreads : -1;
    const double rssRatio = refRss > 0 ? rssPerDevice / refRss : -1;
    const bool met = all && latencyRatio >= 0 && latencyRatio <= 1.5 && threadsRatio >= 0 && threadsRatio <= 1.05
                     && rssRatio >= 0 && rssRatio <= 2 && loopP99 < kLoginTickMs / 10 && loopMax < kLoginTickMs / 2;

    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("devices: %d (%s), online %d\n", count, qPrintable(profiles), int(onlineAt.size()));
    std::printf("all online after the first login call: %.1f ms (the schedule's last call at %.1f ms)\n", allOnlineMs,
                floorMs);
    std::printf("login latency (call to online): p50 %.1f ms, p99 %.1f ms; SDK p99 %.1f ms\n", p50, p99, refP99);
    std::printf("event loop lateness of a 10 ms probe: p99 %.1f ms, max %.1f ms (%zu samples)\n", loopP99, loopMax,
                lateness.size());
    std::printf("per device: %.2f threads (SDK %.2f), %.1f KiB (SDK %.1f), of it %.1f KiB allocated\n",
                threadsPerDevice, refThreads, rssPerDevice, refRss, heapPerDevice);
    std::printf("per device 10 s after all came online: %.1f KiB, of it %.1f KiB allocated\n", rssIdlePerDevice,
                heapIdlePerDevice);
    std::printf("SDK over the same identities: login p99 %.1f ms, %.2f threads, %.1f KiB per connection\n", sameP99,
                sameThreads, sameRss);
    std::printf("{\"bench\":\"device_login\",\"devices\":%d,\"online\":%d,\"profiles\":\"%s\","
                "\"all_online_ms\":%.1f,\"schedule_floor_ms\":%.1f,\"login_p50_ms\":%.1f,\"login_p99_ms\":%.1f,"
                "\"sdk_login_p99_ms\":%.1f,\"latency_p99_ratio\":%.2f,\"event_loop_p99_ms\":%.1f,"
                "\"event_loop_max_ms\":%.1f,\"login_tick_ms\":%.0f,\"threads_per_device\":%.3f,"
                "\"sdk_threads_per_connection\":%.3f,\"threads_ratio\":%.2f,\"rss_kib_per_device\":%.1f,"
                "\"sdk_rss_kib_per_connection\":%.1f,\"rss_ratio\":%.2f,\"heap_kib_per_device\":%.1f,"
                "\"rss_kib_per_device_idle\":%.1f,\"heap_kib_per_device_idle\":%.1f,"
                "\"sdk_same_identities\":{\"login_p99_ms\":%.1f,\"threads_per_connection\":%.3f,"
                "\"rss_kib_per_connection\":%.1f,\"rss_ratio\":%.2f},\"reference_runs\":%zu,"
                "\"goals\":{\"latency_p99_ratio\":1.5,\"threads_ratio\":1.05,\"rss_ratio\":2,"
                "\"event_loop_p99_ms\":50,\"event_loop_max_ms\":250},\"met\":%s,\"load_average\":%.1f}\n",
                count, int(onlineAt.size()), qPrintable(profiles), allOnlineMs, floorMs, p50, p99, refP99,
                latencyRatio, loopP99, loopMax, kLoginTickMs, threadsPerDevice, refThreads, threadsRatio,
                rssPerDevice, refRss, rssRatio, heapPerDevice, rssIdlePerDevice, heapIdlePerDevice, sameP99, sameThreads, sameRss,
                sameRss > 0 ? rssPerDevice / sameRss : -1.0, refs.size(), met ? "true" : "false", load[0]);
    std::fflush(stdout);
    std::_Exit(all ? 0 : 1); // the registry's teardown of 1 000 devices is not measured
}
