// The live attendance board under a face recorder's load: a simulated
// recorder in a child process (over its HTTP API) with 5 000 library persons
// and 20 000 of today's matched snapshots of 3 000 of them. The board's first
// lookup cycle (face ids per group, the snapshots in pages, the library
// records of everyone seen), then a minute of pushed faces, 50 a second, a
// third of them persons not seen before (looked up together by the board),
// the others carded persons moving to the front. The pushes are the
// simulator's own push bodies, queued from another thread to the device
// object's host as the device object's face-alarm event hands them on (the
// SDK's alarm stream itself is not in the run: the device is reached over
// its HTTP API only).
// Phases of pushes interleave with phases of the board idle. A probe thread
// posts an event every 10 ms; the main thread records how late each arrives.
//
// Then a storm: someone standing in front of a camera, the recorder pushing
// 20 000 matched snapshots of one carded person in one push every 6 s (the
// simulator's storm records and body); at its end a SIGTERM, taken as the
// client takes it (ZtTerminationSignals), while the storm goes on.
//
// Usage (under xvfb-run -a -s "-screen 0 1920x1080x24", or offscreen):
//   bench_attendanceboard [seconds of pushes per round (default 20)] [rounds (default 3)]
//                         [seconds of storm (default 30)]
// Last line: one JSON object; goal: the p99 delay of the cycle, of the
// pushes and of the storm each at most twice max(idle p99, 1 ms), the
// process's largest VmRSS in the storm at most twice its VmRSS with the
// board idle, and the SIGTERM answered within 5 s. Beside it, the cycle's
// three longest events of the main thread; ZT_BENCH_STALLS=<µs> lists them all.
#include "../bench_ai_recorder.h"
#include "ztdevevents.h"
#include "ztaisceneattendance.h"
#include "ztaiscenewidgetshow.h"
#include "ztappsettings.h"
#include "ztterminationsignals.h"

#include "zt_devsim/face_library.h"
#include "zt_devsim/face_snapped.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <thread>
#include <csignal>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace {

constexpr int kPersons = 5000, kSeen = 3000, kSnapshots = 20000, kChannels = 4;
constexpr int64_t kFirstId = 10001;
constexpr int kPushMs = 20; // 50 a second
constexpr int kStormRecords = 20000, kStormEveryMs = 6000;
const int64_t kGroups[] = {2, 3, 5}; // the theme's groups when none is stored
const QString kPushHead = QStringLiteral("{\"report type\": 1}");

// The device's clock: local wall time written as UTC seconds.
int64_t deviceNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return int64_t(timegm(&local));
}

uint32_t colourOf(int64_t person)
{
    static const uint32_t palette[] = {0x3366cc, 0xcc6633, 0x66cc33, 0x9933cc, 0x33cccc, 0xcccc33, 0xcc3366, 0x666699};
    return palette[size_t(person) % 8];
}

[[noreturn]] void runChild(int wfd, int rfd, const std::string& cache)
{
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = kChannels;
    cfg.name = "bench face recorder";
    zt_devsim::Device device(cfg);
    for (int i = 0; i < kPersons; ++i) {
        zt_devsim::LibraryFace f;
        f.id = kFirstId + i;
        f.group = kGroups[i % 3];
        f.name = "Person " + std::to_string(f.id);
        f.image = zt_devsim::colour_jpeg_base64(colourOf(f.id), 96, 112, cache);
        zt_devsim::add_library_face(device.face_api(), f);
    }
    // Today's snapshots of the first 3 000 persons, from midnight to now.
    const int64_t now = deviceNow(), midnight = now - now % 86400;
    const int64_t span = std::max<int64_t>(60, now - midnight - 1);
    std::vector<zt_devsim::SnappedFace> faces;
    faces.reserve(kSnapshots);
    for (int i = 0; i < kSnapshots; ++i) {
        zt_devsim::SnappedFace f;
        f.uuid = "s" + std::to_string(i);
        const int64_t person = kFirstId + i % kSeen;
        f.channel = i % kChannels;
        f.start = midnight + 1 + span * i / kSnapshots;
        f.person = person;
        f.person_group = kGroups[(person - kFirstId) % 3];
        f.similarity = 90;
        f.colour = colourOf(person);
        faces.push_back(f);
    }
    zt_devsim::set_snapped_faces(device, faces);
    zt_devsim::warm_snapped_pictures(device);
    serveUntilClosed(device, wfd, rfd);
}

// Times the main thread's events while the cycle is recorded: the longest
// are printed beside the probe (with about 60 probe events in a cycle, a
// stall the probe misses in one run it meets in the next). With
// ZT_BENCH_STALLS=<µs> every event longer than that (200 µs if not a number),
// with those it holds indented, goes to stderr, for finding what holds a turn.
class StallApp : public QApplication
{
public:
    using QApplication::QApplication;
    struct Stall {
        qint64 startNs, ns;
        int depth, type;
        QString receiver;
    };
    bool watch = false;
    bool detail = false;
    qint64 minNs = 200000;
    QElapsedTimer clock;
    std::vector<Stall> stalls;
    std::vector<double> turnsMs; // the events the event loop itself dispatched
    int depth = 0;

    bool notify(QObject* o, QEvent* e) override
    {
        if (!watch || QThread::currentThread() != thread())
            return QApplication::notify(o, e);
        // Before the event: it may delete its receiver.
        const int type = e->type();
        const char* cls = detail ? o->metaObject()->className() : "";
        const QString name = detail ? o->objectName() : QString();
        const qint64 start = clock.nsecsElapsed();
        ++depth;
        const bool r = QApplication::notify(o, e);
        --depth;
        const qint64 ns = clock.nsecsElapsed() - start;
        if (depth == 0)
            turnsMs.push_back(ns / 1e6);
        if (detail && ns > minNs && depth < 8)
            stalls.push_back({start, ns, depth, type, QString::fromLatin1(cls) + QLatin1Char(' ') + name});
        return r;
    }
    // The three longest events, longest first.
    std::vector<double> longest()
    {
        std::vector<double> v = turnsMs;
        std::sort(v.begin(), v.end(), std::greater<double>());
        v.resize(std::min<size_t>(v.size(), 3));
        return v;
    }
    void print()
    {
        std::sort(stalls.begin(), stalls.end(), [](const Stall& a, const Stall& b) {
            return a.startNs < b.startNs || (a.startNs == b.startNs && a.depth < b.depth);
        });
        for (const Stall& s : stalls)
            std::fprintf(stderr, "stall %9.3f ms %*s%.3f ms event %d %s\n", s.startNs / 1e6, 2 * s.depth, "", s.ns / 1e6,
                         s.type, qPrintable(s.receiver));
        stalls.clear();
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int pushS = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int idleS = std::max(2, pushS / 2);
    const int stormS = argc > 3 ? std::max(6, std::atoi(argv[3])) : 30;
    QTemporaryDir cacheDir; // the pictures both processes make
    const std::string cache = QFile::encodeName(cacheDir.path()).toStdString();
    int stopChild = -1;
    const int port = forkSimulator([&](int w, int r) { runChild(w, r, cache); }, &stopChild);
    if (port == 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("HOME", QFile::encodeName(root.path()));
    StallApp app(argc, argv);
    app.clock.start();
    app.detail = !qEnvironmentVariableIsEmpty("ZT_BENCH_STALLS");
    if (qEnvironmentVariableIntValue("ZT_BENCH_STALLS") > 0)
        app.minNs = qEnvironmentVariableIntValue("ZT_BENCH_STALLS") * 1000LL;
    if (!startBenchClient(root))
        return 1;
    ZTAppSettings::instance()->m_bAIEdition = true;

    // The recorder online over its HTTP API with face operations, its groups
    // and channels in the tree, as after its login.
    DeviceIteminfo* d = addHttpApiRecorder(904, QStringLiteral("Bench face recorder"), port, true);
    if (!d)
        return 1;
    addTreeChannels(d, kChannels, QStringLiteral("Gate "));

    EventProbe probe;
    std::atomic<bool> stop{false}, pushing{false};
    // The pushes: every third a person not seen today, the others carded ones.
    std::atomic<long> pushed{0}, pushedNew{0};
    std::thread feeder([&] {
        std::mt19937 random(7);
        int64_t nextNew = kFirstId + kSeen;
        auto next = std::chrono::steady_clock::now();
        long n = 0;
        while (!stop) {
            next += std::chrono::milliseconds(kPushMs);
            std::this_thread::sleep_until(next);
            if (!pushing)
                continue;
            const bool fresh = n++ % 3 == 2 && nextNew < kFirstId + kPersons;
            const int64_t person = fresh ? nextNew++ : kFirstId + int64_t(random() % kSeen);
            zt_devsim::FaceAlarmRecord r;
            r.kind = zt_devsim::FaceAlarmRecord::MatchedFace;
            r.channel = int(person % kChannels);
            r.group = kGroups[(person - kFirstId) % 3];
            r.face_id = person;
            r.name = "Person " + std::to_string(person);
            r.similarity = 91;
            r.colour = colourOf(person);
            const QByteArray body = QByteArray::fromStdString(zt_devsim::face_alarm_body({r}, cache));
            // As a push comes: read on its own thread, taken by the device
            // object on the main thread.
            const QByteArray head = kPushHead.toLatin1();
            QCoreApplication::postEvent(d, new QFaceAlarmEvent(head.constData(), body.constData(), body.size(), d,
                                                               QFaceAlarmEvent::read(head.constData(), body.constData(), body.size())));
            ++pushed;
            pushedNew += fresh ? 1 : 0;
        }
    });

    // The storm: one carded person, 20 000 snapshots a push, every 6 s; the
    // body made and read on this thread, as the SDK's alarm thread reads it.
    std::atomic<bool> storming{false};
    std::atomic<long> storms{0};
    std::thread stormer([&] {
        zt_devsim::FaceStorm storm;
        storm.face_id = kFirstId;
        storm.group = kGroups[0];
        storm.name = "Person " + std::to_string(kFirstId);
        storm.records = kStormRecords;
        storm.span_s = kStormEveryMs / 1000;
        while (!stop) {
            if (!storming) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStormEveryMs);
            const QByteArray body =
                QByteArray::fromStdString(zt_devsim::face_alarm_body(zt_devsim::face_storm_records(storm), cache));
            const QByteArray head = kPushHead.toLatin1();
            QCoreApplication::postEvent(d, new QFaceAlarmEvent(head.constData(), body.constData(), body.size(), d,
                                                               QFaceAlarmEvent::read(head.constData(), body.constData(), body.size())));
            ++storms;
            while (!stop && storming && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // SIGTERM as the client takes it: its handler runs on the main thread.
    std::atomic<bool> terminated{false};
    ZtTerminationSignals termination([&](int) { terminated = true; });

    // The first cycle, from the board's start to its cards and tiles.
    std::vector<double> cycleProbe, pushProbe, idleProbe, pushRoundP99, idleRoundP99;
    std::atomic<int> cycles{0};
    QElapsedTimer cycleClock;
    cycleClock.start();
    ztAISceneAttendance board(nullptr);
    QObject::connect(&board, &ztAISceneAttendance::cycleFinished, [&] { ++cycles; });
    board.resize(1400, 900);
    board.show();
    // The board's own making and first show (its window exposed and painted)
    // are not the cycle's; the probe's events queued meanwhile are not counted.
    waitFor([&] { return board.windowHandle() && board.windowHandle()->isExposed(); }, 20000, 1);
    const double openMs = cycleClock.nsecsElapsed() / 1e6;
    probe.record(&cycleProbe);
    app.watch = true;
    perf_control("enable\n");
    bool ok = waitFor([&] { return cycles > 0; }, 300000, 5);
    const double cycleMs = cycleClock.nsecsElapsed() / 1e6;
    // The probe's events held by the cycle's last work still count.
    runFor(30);
    probe.sink = nullptr;
    perf_control("disable\n");
    app.watch = false;
    app.print();
    const std::vector<double> longestTurns = app.longest();
    const int seenPersons = board.m_mapAttendanceObj.size();
    const int cardsShown = int(board.m_pWidFaceShow->cards().size());
    ok = ok && board.currentDevice() == d && seenPersons == kSeen;
    if (!ok)
        std::fprintf(stderr, "the cycle saw %d persons of %d (%d cycles)\n", seenPersons, kSeen, int(cycles));
    runFor(1000);

    double pushSeconds = 0, pushCpu = 0, idleCpu = 0, idleSeconds = 0;
    const long before = pushed;
    for (int r = 0; r < rounds && ok; ++r) {
        std::vector<double> phase;
        QElapsedTimer wall;
        wall.start();
        double c = cpu_seconds();
        perf_control("enable\n");
        pushing = true;
        probe.record(&phase);
        runFor(pushS * 1000);
        probe.sink = nullptr;
        pushing = false;
        perf_control("disable\n");
        pushSeconds += wall.nsecsElapsed() / 1e9;
        pushCpu += cpu_seconds() - c;
        pushRoundP99.push_back(p99(phase));
        pushProbe.insert(pushProbe.end(), phase.begin(), phase.end());
        runFor(6000); // the last new persons' lookup (every 5 s)
        phase.clear();
        wall.restart();
        c = cpu_seconds();
        probe.record(&phase);
        runFor(idleS * 1000);
        probe.sink = nullptr;
        idleSeconds += wall.nsecsElapsed() / 1e9;
        idleCpu += cpu_seconds() - c;
        idleRoundP99.push_back(p99(phase));
        idleProbe.insert(idleProbe.end(), phase.begin(), phase.end());
        std::fprintf(stderr, "round %d: pushes p99 %.2f ms, idle p99 %.2f ms, persons %d, load %.1f\n", r + 1,
                     pushRoundP99.back(), idleRoundP99.back(), int(board.m_mapAttendanceObj.size()), load_average());
    }
    // The storm, after the board idle: the probe, and the process's memory
    // sampled every 100 ms, against the idle board's.
    std::vector<double> stormProbe;
    long idleRssKb = 0, stormRssKb = 0;
    double termMs = -1;
    if (ok) {
        runFor(2000);
        idleRssKb = proc_status_field("VmRSS:");
        stormRssKb = idleRssKb;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout,
                         [&] { stormRssKb = std::max(stormRssKb, proc_status_field("VmRSS:")); });
        sampler.start(100);
        storming = true;
        probe.record(&stormProbe);
        runFor(stormS * 1000);
        probe.sink = nullptr;
        // A SIGTERM in the storm: how long until the main thread takes it.
        QElapsedTimer term;
        term.start();
        ::kill(::getpid(), SIGTERM);
        if (waitFor([&] { return bool(terminated); }, 20000, 1))
            termMs = term.nsecsElapsed() / 1e6;
        storming = false;
        sampler.stop();
        std::fprintf(stderr, "storm: %ld pushes of %d, p99 %.2f ms, VmRSS idle %ld kB, storm max %ld kB, "
                     "left out %lld, SIGTERM taken after %.0f ms\n",
                     long(storms), kStormRecords, p99(stormProbe), idleRssKb, stormRssKb,
                     (long long)board.droppedPushesTotal(), termMs);
    }
    stop = true;
    feeder.join();
    stormer.join();
    probe.stop();
    close(stopChild);
    const long pushes = pushed - before;

    const int personsAfter = board.m_mapAttendanceObj.size();
    // Every new person pushed got a record from the library.
    ok = ok && personsAfter == kSeen + int(pushedNew);

    const double idle99 = p99(idleProbe), cycle99 = p99(cycleProbe), push99 = p99(pushProbe);
    const double limit = 2 * std::max(idle99, 1.0);
    const double storm99 = p99(stormProbe);
    const bool stormMet = storms > 0 && storm99 <= limit && stormRssKb <= 2 * idleRssKb && termMs >= 0 &&
                          termMs <= 5000;
    const bool met = ok && cycle99 <= limit && push99 <= limit && stormMet;
    auto list = [](const std::vector<double>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            char b[32];
            std::snprintf(b, sizeof b, "%s%.3f", i ? "," : "", v[i]);
            s += b;
        }
        return s + "]";
    };
    std::printf("{\"bench\":\"attendanceboard\",\"ok\":%s,\"library_persons\":%d,\"snapshots\":%d,\"seen_persons\":%d,"
                "\"cards_shown\":%d,\"open_ms\":%.0f,\"cycle_ms\":%.0f,\"cycle_longest_events_ms\":%s,\"pushes_per_s\":%.1f,\"new_persons_pushed\":%ld,"
                "\"persons_after\":%d,\"cycle_probe_p99_ms\":%.3f,\"push_probe_p99_ms\":%.3f,\"idle_probe_p99_ms\":%.3f,"
                "\"push_round_p99_ms\":%s,\"idle_round_p99_ms\":%s,\"push_probe_max_ms\":%.3f,\"probe_limit_ms\":%.3f,"
                "\"push_cpu_percent\":%.1f,\"idle_cpu_percent\":%.1f,\"storm_pushes\":%ld,\"storm_records\":%d,"
                "\"storm_probe_p99_ms\":%.3f,\"storm_probe_max_ms\":%.3f,\"idle_rss_kb\":%ld,\"storm_rss_max_kb\":%ld,"
                "\"storm_left_out\":%lld,\"sigterm_ms\":%.0f,\"load_average\":%.2f,\"met\":%s}\n",
                ok ? "true" : "false", kPersons, kSnapshots, seenPersons, cardsShown, openMs, cycleMs - openMs,
                list(longestTurns).c_str(),
                pushSeconds > 0 ? pushes / pushSeconds : 0.0, long(pushedNew), personsAfter, cycle99, push99, idle99,
                list(pushRoundP99).c_str(), list(idleRoundP99).c_str(),
                pushProbe.empty() ? 0.0 : *std::max_element(pushProbe.begin(), pushProbe.end()), limit,
                pushSeconds > 0 ? 100 * pushCpu / pushSeconds : 0.0, idleSeconds > 0 ? 100 * idleCpu / idleSeconds : 0.0,
                long(storms), kStormRecords, storm99,
                stormProbe.empty() ? 0.0 : *std::max_element(stormProbe.begin(), stormProbe.end()), idleRssKb,
                stormRssKb, (long long)board.droppedPushesTotal(), termMs, load_average(), met ? "true" : "false");
    std::fflush(stdout);
    root.remove(); // _exit skips their destructors
    cacheDir.remove();
    _exit(met ? 0 : 2);
}
