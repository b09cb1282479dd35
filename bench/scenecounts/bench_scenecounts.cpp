// The people-counting page at scale, under Xvfb: a simulated AI recorder in a
// child process (its work not counted) with 64 counting channels, each on a
// sub stream (640x360, about 0.6 Mbit/s, 25 fps), and 16 channel groups,
// pushing its counts 20 times a second on its alarm-information stream. The
// client's own page (ztAIScene) picks it: one page of 16 tiles shown, the
// other 48 streaming on hidden pages, the counts panel and the hourly table
// following the pushes and the poll. The page's group grid, hidden, streams
// the members of its selected group (the recorder's group 0 holds every
// channel), as the page does.
//
// Phases, interleaved in every round:
//  - scene: the 64 tiles play and the pushes run; this process's CPU;
//  - reference: ffmpeg -threads 1 -re -f null on as many streams as the
//    client decodes (the 16 shown; the clip the simulator sends), on the
//    client's CPUs, its CPU read from the running processes from 3 s after
//    the last one's start (past start-up and probing) over the same time,
//    per frame it decoded in that window; the tiles of both grids are
//    closed meanwhile; beside it, not judged, ffmpeg on all 64 streams on
//    every CPU given, counted the same way;
//  - idle: the page shown, tiles closed, no pushes.
// The device runs on a CPU of its own in every phase, the client on the
// others (see planCpus).
// A probe thread posts an event every 10 ms; the main thread records how
// late each arrives, in the scene and idle phases.
//
// Usage (under xvfb-run -a -s "-screen 0 1920x1080x24"):
//   bench_scenecounts [seconds per phase (default 6)] [rounds (default 3)]
// Last line: one JSON object; goals: CPU per decoded picture at most 1.2
// times ffmpeg's per frame decoded (16 streams on the client's CPUs), scene
// probe p99 at most twice max(idle p99, 1 ms).
#include "../bench_process.h"
#include "../bench_xclient.h"
#include "media.h"
#include "tile_rig.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_scene.h"
#include "zt_devsim/session_dirs.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "globalarg.h"
#include "ztdbsettings.h"
#include "ztsdkguard.h"
#include "ztstartup.h"
#include "ztaiscene.h"
#include "ztaiscenescreen.h"
#include "ztchanneldata.h"
#include "ztscenegroupchannel.h"
#include "ztscenepreview.h"
#include "ztvideoscreenlayout.h"

#include "PlayInstance/PlayCounters.h"

#include <QApplication>
#include <QAuthenticator>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kChannels = 64, kGroups = 16, kShown = 16, kFps = 25, kGop = 25, kKbps = 600;
constexpr uint16_t kW = 640, kH = 360;
constexpr int kPushMs = 50; // 20 a second
constexpr double kGoalRatio = 1.2;
constexpr int kReferenceLeadS = 3;
const QEvent::Type kProbe = QEvent::Type(QEvent::User + 733);

QElapsedTimer g_clock;

struct ProbeEvent : QEvent {
    explicit ProbeEvent(qint64 ns) : QEvent(kProbe), postedNs(ns) {}
    qint64 postedNs;
};

class ProbeReceiver : public QObject
{
public:
    std::vector<double>* sink = nullptr; // milliseconds late

protected:
    void customEvent(QEvent* e) override
    {
        if (e->type() == kProbe && sink)
            sink->push_back((g_clock.nsecsElapsed() - static_cast<ProbeEvent*>(e)->postedNs) / 1e6);
    }
};

// The CPUs a list such as "13" or "13-14,16" names; false when the variable
// is unset or names none.
bool cpusFromEnv(const char* name, cpu_set_t& set)
{
    CPU_ZERO(&set);
    const QByteArray list = qgetenv(name);
    for (const QByteArray& part : list.split(',')) {
        const QList<QByteArray> ends = part.trimmed().split('-');
        bool ok1 = false, ok2 = false;
        const int a = ends.value(0).toInt(&ok1), b = ends.size() > 1 ? ends.value(1).toInt(&ok2) : a;
        if (ok1 && (ends.size() == 1 || ok2))
            for (int c = a; c <= b && c < CPU_SETSIZE; ++c)
                CPU_SET(c, &set);
    }
    return CPU_COUNT(&set) > 0;
}

std::string cpuList(const cpu_set_t& set)
{
    std::string s;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            s += (s.empty() ? "" : ",") + std::to_string(c);
    return s;
}

// The recorder is another machine: its 64 senders must not share the
// client's cores in the scene phase when the reference phase has none. By
// default the device runs on the last of the CPUs the benchmark was started
// on and the client on the others, in every phase; the reference, more than
// one core's work, runs on them all while the device idles.
// ZT_BENCH_CLIENT_CPUS and ZT_BENCH_DEVICE_CPUS name others (both set to all
// of them is the old sharing).
cpu_set_t g_startCpus, g_clientCpus, g_deviceCpus;

void planCpus()
{
    sched_getaffinity(0, sizeof g_startCpus, &g_startCpus);
    g_clientCpus = g_deviceCpus = g_startCpus;
    if (CPU_COUNT(&g_startCpus) >= 2) {
        int last = CPU_SETSIZE - 1;
        while (!CPU_ISSET(last, &g_startCpus))
            --last;
        CPU_ZERO(&g_deviceCpus);
        CPU_SET(last, &g_deviceCpus);
        CPU_CLR(last, &g_clientCpus);
    }
    cpu_set_t named;
    if (cpusFromEnv("ZT_BENCH_CLIENT_CPUS", named))
        g_clientCpus = named;
    if (cpusFromEnv("ZT_BENCH_DEVICE_CPUS", named))
        g_deviceCpus = named;
}

// --- the simulator child ---------------------------------------------------

// Its port goes up the pipe; then per request byte: 'p' pushes on, 's' off,
// 'c' the pushes delivered so far (and the live streams running), until the
// pipe closes.
struct SimCounts {
    uint64_t pushed = 0;
    uint64_t sent = 0; // video frames sent on the live streams
    uint32_t streams = 0;
};

[[noreturn]] void runRecorder(int wfd, int rfd)
{
    sched_setaffinity(0, sizeof g_deviceCpus, &g_deviceCpus);
    zt_devsim::DeviceConfig c;
    c.media = zt_devsim::MediaKind::H264;
    c.media_kbps = kKbps;
    c.width = kW;
    c.height = kH;
    c.fps = kFps;
    c.gop = kGop;
    c.channels = kChannels;
    c.udp = false;
    c.record_sent = false;
    c.face_api = true;
    c.name = "bench AI recorder";
    zt_devsim::Device device(c);
    zt_devsim::scene_configure(device.face_api(), kChannels, kGroups);
    for (unsigned i = 0; i < 32; ++i)
        zt_devsim::scene_step(device.face_api(), i);
    const uint16_t port = device.port();
    if (write(wfd, &port, sizeof port) != sizeof port)
        _exit(1);
    std::atomic<bool> pushing{false}, stop{false};
    std::atomic<uint64_t> pushed{0};
    std::thread pusher([&] {
        auto next = std::chrono::steady_clock::now();
        unsigned round = 32;
        while (!stop) {
            next += std::chrono::milliseconds(kPushMs);
            std::this_thread::sleep_until(next);
            if (!pushing)
                continue;
            zt_devsim::scene_step(device.face_api(), round++);
            if (zt_devsim::push_cc_report(device) > 0)
                ++pushed;
        }
    });
    char ch;
    while (read(rfd, &ch, 1) > 0) {
        if (ch == 'p' || ch == 's')
            pushing = ch == 'p';
        SimCounts n;
        n.pushed = pushed;
        n.streams = uint32_t(device.live_streams_running());
        for (const zt_devsim::LiveOpen& o : device.live_opens())
            n.sent += device.sent_frame_count(o.stream);
        if (write(wfd, &n, sizeof n) != sizeof n)
            break;
    }
    stop = true;
    pusher.join();
    zt_devsim::remove_session_dirs(); // _exit skips the device's destructor
    _exit(0);
}

struct Simulator {
    int up = -1, down = -1;
    uint16_t port = 0;
    SimCounts ask(char c)
    {
        SimCounts n;
        if (write(down, &c, 1) != 1 || read(up, &n, sizeof n) != sizeof n)
            std::fprintf(stderr, "simulator gone\n");
        return n;
    }
};

// --- the reference ---------------------------------------------------------

bool writeStream(const zt_devsim::Clip& clip, const QString& path, int seconds)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || clip.units.empty())
        return false;
    for (size_t i = 0; i < size_t(seconds) * size_t(kFps); ++i) {
        const auto& u = clip.units[i % clip.units.size()];
        f.write(reinterpret_cast<const char*>(u.data()), qint64(u.size()));
    }
    return true;
}

// The last frame count ffmpeg wrote to its -progress file (0 before the
// first).
long progressFrames(const std::string& path)
{
    std::ifstream in(path);
    long frames = 0;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 6, "frame=") == 0)
            frames = std::atol(line.c_str() + 6);
    return frames;
}

// What ffmpeg took for `streams` copies of the stream read at the live rate,
// over `seconds` from kReferenceLeadS after the last one's start: its CPU
// (cores) and the frames it decoded meanwhile (a second, all streams
// together). The processes start one by one, each running its own -t, so
// the first may end inside the window: the frames are counted, not assumed.
struct FfmpegRun {
    double cores = 0;
    double fps = 0;
};

FfmpegRun ffmpegRun(const QString& stream, const QString& dir, int seconds, long& failed, int streams,
                    const cpu_set_t& cpus)
{
    std::vector<pid_t> pids;
    std::vector<std::string> progress;
    const std::string in = QFile::encodeName(stream).toStdString();
    const std::string t = std::to_string(seconds + kReferenceLeadS + 1);
    for (int i = 0; i < streams; ++i) {
        progress.push_back(QFile::encodeName(dir + QStringLiteral("/progress-%1.txt").arg(i)).toStdString());
        ::unlink(progress.back().c_str());
        const pid_t p = fork();
        if (p == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            sched_setaffinity(0, sizeof cpus, &cpus);
            execlp("ffmpeg", "ffmpeg", "-nostdin", "-threads", "1", "-re", "-framerate", "25", "-f", "h264", "-i",
                   in.c_str(), "-t", t.c_str(), "-stats_period", "0.1", "-progress", progress.back().c_str(), "-f",
                   "null", "-", static_cast<char*>(nullptr));
            _exit(127);
        }
        pids.push_back(p);
    }
    auto cpu = [&] {
        double s = 0;
        for (pid_t p : pids)
            s += cpu_seconds_of_or_0(p);
        return s;
    };
    auto frames = [&] {
        long n = 0;
        for (const std::string& f : progress)
            n += progressFrames(f);
        return n;
    };
    runFor(kReferenceLeadS * 1000);
    QElapsedTimer wall;
    wall.start();
    const double c0 = cpu();
    const long f0 = frames();
    runFor(seconds * 1000);
    const double c1 = cpu();
    const long f1 = frames();
    const double w = wall.nsecsElapsed() / 1e9;
    for (pid_t p : pids) {
        int status = 0;
        while (waitpid(p, &status, WNOHANG) == 0)
            runFor(50);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    for (const std::string& f : progress)
        ::unlink(f.c_str());
    return {(c1 - c0) / w, double(f1 - f0) / w};
}

// --- the client ------------------------------------------------------------

// The HTTP session of the recorder's API, as the login follow-ups open it.
bool openHttp(DeviceIteminfo* d)
{
    QNetworkAccessManager net;
    QObject::connect(&net, &QNetworkAccessManager::authenticationRequired, [](QNetworkReply*, QAuthenticator* a) {
        a->setUser(QStringLiteral("admin"));
        a->setPassword(QStringLiteral("123456"));
    });
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/API/Web/Login").arg(d->m_HttpPort)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = net.post(request, QByteArray("{}"));
    waitFor([reply] { return reply->isFinished(); }, 20000);
    const QByteArray cookie = reply->rawHeader("Set-Cookie");
    d->m_Cookie = QString::fromLatin1(cookie.left(cookie.indexOf(';')));
    d->m_Httptoken = QString::fromLatin1(reply->rawHeader("X-csrftoken"));
    reply->deleteLater();
    return !d->m_Cookie.isEmpty();
}

int streaming(const ztAISceneScreen* grid)
{
    int n = 0;
    for (const ztScenePreview* t : grid->tiles())
        n += t->isStreaming() ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    const int phaseS = argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (!haveXServer())
        return 1;
    QTemporaryDir work;
    // Made here first (cached on disk) so the child only reads it.
    const std::shared_ptr<const zt_devsim::Clip> clip = zt_devsim::media_clip(false, kW, kH, kFps, kGop, "", kKbps);
    const QString stream = work.filePath("sub.h264");
    if (!clip || !writeStream(*clip, stream, phaseS + kReferenceLeadS + 4)) {
        std::fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }
    planCpus();
    Simulator sim;
    {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0)
            return 1;
        if (fork() == 0) {
            close(up[0]);
            close(down[1]);
            runRecorder(up[1], down[0]);
        }
        close(up[1]);
        close(down[0]);
        sim.up = up[0];
        sim.down = down[1];
        if (read(sim.up, &sim.port, sizeof sim.port) != sizeof sim.port) {
            std::fprintf(stderr, "the simulator did not start\n");
            return 1;
        }
    }
    // The page's threads are all made after this and keep its CPUs.
    sched_setaffinity(0, sizeof g_clientCpus, &g_clientCpus);

    const QString settings = useXClientHome(work);
    // The rig's databases get a temporary folder of their own, which the
    // _Exit at the end would leave behind: made inside the work folder, they
    // go with it.
    QDir().mkpath(work.path() + QStringLiteral("/tmp"));
    qputenv("TMPDIR", QFile::encodeName(work.path() + QStringLiteral("/tmp")));
    QApplication app(argc, argv);
    startXClient(settings);
    ZtStartup::takeShortTurns(); // as the program's start does
    ZtSdkGuard::initAll();
    qInstallMessageHandler(criticalMessagesOnly);
    tiletest::Rig rig;
    if (!rig.ok())
        return 1;
    DeviceIteminfo* d = rig.device(1, kChannels, QStringLiteral("127.0.0.1"), sim.port);
    if (!rig.online(d, 60000)) {
        std::fprintf(stderr, "no login to the simulator\n");
        return 1;
    }
    for (int i = 0; i < kChannels; ++i)
        rig.setCaps(d, i, {});
    d->m_Name = QStringLiteral("Bench AI recorder");
    d->m_SupportCcScenario = true;
    d->m_IsHttps = 0;
    d->m_HttpIp = QStringLiteral("127.0.0.1");
    d->m_HttpPort = sim.port;
    if (!d->m_pFaceObj)
        d->m_pFaceObj = new FaceOperateObj(d);
    d->httpClient();
    if (!openHttp(d)) {
        std::fprintf(stderr, "no HTTP session on the simulator\n");
        return 1;
    }
    auto* hub = qobject_cast<FaceOperateObj*>(d->m_pFaceObj);
    std::atomic<long> reports{0};
    if (hub)
        QObject::connect(hub, &FaceOperateObj::QueryFaceScene, [&](QJsonObject) { ++reports; });

    ztAIScene page(nullptr);
    page.resize(1600, 900);
    page.show();
    ztSceneGroupChannel* view = page.m_pGroupChanelScene;
    ztAISceneScreen* grid = view->m_ChannelScreen;
    if (page.m_pListGroup->count() != 1) {
        std::fprintf(stderr, "the page lists %d devices\n", page.m_pListGroup->count());
        return 1;
    }
    page.OnSingleClicked(page.m_pListGroup->item(0));
    if (!waitFor([&] { return streaming(grid) == kChannels; }, 60000)) {
        std::fprintf(stderr, "%d of %d tiles streaming (%d tiles)\n", streaming(grid), kChannels,
                     int(grid->tiles().size()));
        return 1;
    }
    // One page of 16 tiles shown (a layout change opens and closes no stream).
    ZTVideoScreenLayoutManager* layouts = ZTVideoScreenLayoutManager::instance();
    grid->setLayout(*layouts->getLayout(layouts->indexForWindows(kShown)));
    runFor(500);
    int visible = 0;
    for (ztScenePreview* t : grid->tiles())
        visible += t->isVisible() ? 1 : 0;

    ProbeReceiver probe;
    g_clock.start();
    std::atomic<bool> stop{false};
    std::thread prober([&] {
        auto next = std::chrono::steady_clock::now();
        while (!stop) {
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
            QCoreApplication::postEvent(&probe, new ProbeEvent(g_clock.nsecsElapsed()));
        }
    });
    // Both grids of the page: the group page's (hidden) streams the members
    // of its selected group too.
    const ztAISceneScreen* groupGrid = view->m_GroupScreen;
    const int groupTiles = streaming(groupGrid);
    auto closeTiles = [&] {
        for (ztAISceneScreen* g : {grid, view->m_GroupScreen})
            for (ztScenePreview* t : g->tiles())
                t->stopPreview();
    };
    auto openTiles = [&] {
        for (ztAISceneScreen* g : {grid, view->m_GroupScreen})
            for (ztScenePreview* t : g->tiles())
                t->startPreview();
        return waitFor([&] { return streaming(grid) == kChannels && streaming(groupGrid) == groupTiles; }, 30000);
    };
    // Warm-up: pushes reach the page.
    sim.ask('p');
    const bool pushesSeen = waitFor([&] { return reports > 20; }, 20000);
    runFor(2000);

    std::vector<double> sceneProbe, idleProbe, ratios, sceneRoundP99, idleRoundP99;
    std::vector<double> oursPerStream, ffPerStream, sentFps, decodedFps, shownFps;
    std::vector<double> pictureRatios, ffShownPerStream, pictureRatiosShown, ffShownFps, ffAllFps;
    uint32_t streamsOpen = 0;
    long ffFailed = 0, pushesSent = 0, reportsTaken = 0;
    double pushSeconds = 0;
    bool ok = pushesSeen;
    for (int r = 0; r < rounds && ok; ++r) {
        // Scene.
        std::vector<double> phase;
        const SimCounts p0 = sim.ask('p');
        const long rep0 = reports;
        QElapsedTimer wall;
        wall.start();
        double c = cpu_seconds();
        const zt_play_counters::Counts k0 = zt_play_counters::read();
        perf_control("enable\n");
        probe.sink = &phase;
        runFor(phaseS * 1000);
        probe.sink = nullptr;
        perf_control("disable\n");
        const double seconds = wall.nsecsElapsed() / 1e9;
        const double cores = (cpu_seconds() - c) / seconds;
        const zt_play_counters::Counts k1 = zt_play_counters::read();
        const SimCounts p1 = sim.ask('s');
        sentFps.push_back(double(p1.sent - p0.sent) / seconds / kChannels);
        decodedFps.push_back(double(k1.decoded - k0.decoded) / seconds / kChannels);
        shownFps.push_back(double(k1.shown - k0.shown) / seconds / kChannels);
        streamsOpen = p1.streams;
        ok = p1.streams >= uint32_t(kChannels) && streaming(grid) == kChannels;
        pushesSent += long(p1.pushed - p0.pushed);
        reportsTaken += reports - rep0;
        pushSeconds += phaseS;
        sceneRoundP99.push_back(p99(phase));
        sceneProbe.insert(sceneProbe.end(), phase.begin(), phase.end());
        const double ours = 100 * cores / kChannels;
        oursPerStream.push_back(ours);

        // Reference, tiles closed: ffmpeg decoding as many streams as the
        // client decodes, on the client's CPUs (a paced decoder's CPU per
        // frame grows as its cores idle between frames, so the like for like
        // is the same number of decoders on the same cores).
        closeTiles();
        const double pictures = decodedFps.back();
        const FfmpegRun shown = ffmpegRun(stream, work.path(), phaseS, ffFailed, kShown, g_clientCpus);
        const double ff16 = 100 * shown.cores / kShown;
        ffShownPerStream.push_back(ff16);
        ffShownFps.push_back(shown.fps / kShown);
        pictureRatiosShown.push_back(ff16 > 0 && pictures > 0 && shown.fps > 0
                                         ? (ours / pictures) / (ff16 / (shown.fps / kShown))
                                         : 0);
        // Beside it, not judged: ffmpeg on all 64 streams on every CPU given,
        // per stream and per frame decoded inside the window.
        long failedBeside = 0;
        const FfmpegRun all = ffmpegRun(stream, work.path(), phaseS, failedBeside, kChannels, g_startCpus);
        const double ff = 100 * all.cores / kChannels;
        ffPerStream.push_back(ff);
        ffAllFps.push_back(all.fps / kChannels);
        ratios.push_back(ff > 0 ? ours / ff : 0);
        pictureRatios.push_back(ff > 0 && pictures > 0 && all.fps > 0 ? (ours / pictures) / (ff / (all.fps / kChannels))
                                                                      : 0);

        // Idle.
        phase.clear();
        runFor(500);
        probe.sink = &phase;
        runFor(phaseS * 1000);
        probe.sink = nullptr;
        idleRoundP99.push_back(p99(phase));
        idleProbe.insert(idleProbe.end(), phase.begin(), phase.end());
        std::printf("round %d: client %.2f %% of a core per stream, %.3f per decoded picture against ffmpeg on "
                    "%d streams (%.2f %%, %.1f frames a stream and second), %.3f against ffmpeg on %d (%.2f %%, %.1f); "
                    "probe p99 scene %.2f ms, idle %.2f ms; %.1f frames sent and %.1f decoded a stream and second; "
                    "%ld threads; load %.1f\n",
                    r + 1, ours, pictureRatiosShown.back(), kShown, ff16, ffShownFps.back(), pictureRatios.back(),
                    kChannels, ff, ffAllFps.back(), sceneRoundP99.back(), idleRoundP99.back(), sentFps.back(),
                    decodedFps.back(), proc_status_field("Threads:"), load_average());
        std::fflush(stdout);
        if (r + 1 < rounds && !openTiles())
            ok = false;
        runFor(2000); // past the streams' start
    }
    stop = true;
    prober.join();
    close(sim.down);

    const double ratio = median(ratios);
    // Judged like for like: the client decodes only the shown streams'
    // pictures (the rest are received and kept), so its CPU is set against
    // ffmpeg's per decoded frame on as many streams and the same cores.
    const double pictureRatio = median(pictureRatiosShown);
    const double scene99 = p99(sceneProbe), idle99 = p99(idleProbe);
    const double limit = 2 * std::max(idle99, 1.0);
    const bool cpuMet = ok && ffFailed == 0 && pictureRatio > 0 && pictureRatio <= kGoalRatio;
    const bool probeMet = ok && scene99 <= limit;
    auto list = [](const std::vector<double>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            char b[32];
            std::snprintf(b, sizeof b, "%s%.3f", i ? "," : "", v[i]);
            s += b;
        }
        return s + "]";
    };
    std::printf("group page's grid (hidden): %d tiles streaming\n", groupTiles);
    std::printf("judged: against ffmpeg on %d streams on the client's CPUs (%.2f %% of a core a stream), per decoded "
                "picture %.3f (rounds %s); beside: ffmpeg on %d streams on all CPUs %.3f (rounds %s)\n",
                kShown, median(ffShownPerStream), pictureRatio, list(pictureRatiosShown).c_str(), kChannels,
                median(pictureRatios), list(pictureRatios).c_str());
    std::printf("per stream and second: %.1f frames sent, %.1f pictures decoded, %.1f drawn; the recorder sent %u streams\n",
                median(sentFps), median(decodedFps), median(shownFps), streamsOpen);
    std::printf("pushes %.1f a second sent, %.1f taken by the page; %d tiles shown of %d streaming\n",
                pushSeconds > 0 ? pushesSent / pushSeconds : 0.0, pushSeconds > 0 ? reportsTaken / pushSeconds : 0.0,
                visible, kChannels);
    std::printf("{\"bench\":\"scenecounts\",\"ok\":%s,\"channels\":%d,\"groups\":%d,\"tiles_shown\":%d,"
                "\"rounds\":%d,\"phase_seconds\":%d,\"pushes_per_s\":%.1f,\"reports_taken_per_s\":%.1f,"
                "\"cpu_percent_per_stream\":%.3f,\"ffmpeg_cpu_percent_per_stream\":%.3f,\"ratio_to_ffmpeg\":%.3f,"
                "\"ratio_rounds\":%s,\"ratio_goal\":%.1f,\"ffmpeg_failures\":%ld,\"scene_probe_p99_ms\":%.3f,"
                "\"idle_probe_p99_ms\":%.3f,\"scene_probe_p50_ms\":%.3f,\"idle_probe_p50_ms\":%.3f,"
                "\"probe_limit_ms\":%.3f,\"decoded_fps_per_stream\":%.1f,\"drawn_fps_per_stream\":%.1f,"
                "\"recorder_streams\":%u,\"group_grid_tiles\":%d,\"ratio_per_decoded_picture\":%.3f,\"judged\":\"ratio_per_decoded_picture\",\"judged_against_streams\":%d,\"cpu_goal_met\":%s,\"probe_goal_met\":%s,\"load_average\":%.2f,"
                "\"client_cpus\":\"%s\",\"device_cpus\":\"%s\",\"reference_cpus\":\"%s\","
                "\"ratio_per_decoded_picture_to_%d_streams\":%.3f,\"ffmpeg_fps_per_stream\":%.2f,\"ffmpeg_%d_fps_per_stream\":%.2f}\n",
                ok ? "true" : "false", kChannels, kGroups, visible, int(ratios.size()), phaseS,
                pushSeconds > 0 ? pushesSent / pushSeconds : 0.0, pushSeconds > 0 ? reportsTaken / pushSeconds : 0.0,
                median(oursPerStream), median(ffPerStream), ratio, list(ratios).c_str(), kGoalRatio, ffFailed,
                scene99, idle99, median(sceneProbe), median(idleProbe), limit, median(decodedFps), median(shownFps), streamsOpen, groupTiles, pictureRatio, kShown, cpuMet ? "true" : "false",
                probeMet ? "true" : "false", load_average(), cpuList(g_clientCpus).c_str(), cpuList(g_deviceCpus).c_str(),
                cpuList(g_startCpus).c_str(), kChannels, median(pictureRatios), median(ffShownFps), kChannels,
                median(ffAllFps));
    std::fflush(stdout);
    work.remove(); // _Exit skips its destructor
    std::_Exit(cpuMet && probeMet ? 0 : 2);
}
