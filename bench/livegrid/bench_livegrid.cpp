// The live grid at scale through the client's own classes, under Xvfb: 64
// simulator sub streams (640x360, about 0.6 Mbit/s) in one grid of 64 tiles
// (ZTVideoScreen, PreviewVideoFrame, PreviewVideo, device object, facade,
// backend, network SDK, player into the tiles' native windows) plus 16 main
// streams (1920x1080, about 4 Mbit/s) in two further client processes of 8
// tiles each (the main-stream cap of 8 is per process). The mix is the one
// of the SDK-level live benchmark (bench_live). The simulator runs in a
// child process, so its work is not counted.
//
// Phases, interleaved in every round, the others paused meanwhile:
//  - grid: all 80 tiles play; CPU of the three client processes;
//  - reference: ffmpeg -threads 1 -f null on the same streams, one process
//    per stream, read at the live rate (-re); CPU of those processes over
//    the same window as the client's, from 3 s after their start;
//  - four windows: the 64 sub streams on a 4-window layout (60 tiles on
//    hidden pages, which decode and take their pictures but put nothing);
//    CPU of the grid process, frames lost over all 64 players.
// Once, between rounds, the SDK-level benchmark runs (its own simulator and
// players without windows); its CPU per stream for the mix is reported.
// Frames lost: a window starts and ends with the simulator holding every
// channel's pictures back (streams open, nothing sent) until the players
// have drained, so the frames sent in it are exactly those between the two
// holds, and every one of them has been drawn, dropped or is still held
// when the settle after it ends (at most 3 s, printed). Lost are the
// frames sent in the window minus the new pictures drawn up to that settle
// (a picture drawn again not counted), by place from the player SDK's own
// counts of each process: not received (network), dropped at the input
// after a missing frame or refused, dropped by a full input queue (whole
// groups), not decoded, not drawn, cleared, and still held by the players
// when the settle ended; what was on its way at the window's end (in the
// socket, held by the players) is shown beside. The client's CPU is
// counted from the window's start to the settle's end, over the window's
// time. The reference kept up in a round when every one of its streams
// decoded the live rate's frames over the window (within 0.4 s); frames
// lost count against the goal in every round. The X server's CPU
// over the grid phase is shown beside the client's.
//
// Usage (under xvfb-run -a -s "-screen 0 1920x1080x24"):
//   bench_livegrid [seconds per phase (default 6)] [rounds (default 2)]
// Last line: one JSON object, the goals judged (client CPU per stream at
// most 1.1 times ffmpeg's; in a round where ffmpeg fell behind the live
// rate against the CPU its streams that kept up took, or per picture when no
// stream of a kind kept up; no frame lost in any round, the rounds where ffmpeg kept up counted
// beside), with the figures of each round.
#include "media.h"
#include "tile_rig.h"
#include "../bench_xclient.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/session_dirs.h"
#include "../bench_process.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "globalarg.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "ztchanneldata.h"
#include "ztdbsettings.h"
#include "ztsdkguard.h"
#include "ztstartup.h"
#include "ztvideoscreen.h"
#include "ztvideoscreen_tile.h"
#include "ztvideoscreenlayout.h"

#include "ZTPlay.h"
#include "PlayInstance/PlayCounters.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSub = 64, kMain = 16, kMainPerProcess = 8, kFps = 25, kGop = 25;
constexpr uint16_t kSubW = 640, kSubH = 360, kMainW = 1920, kMainH = 1080;
constexpr int kSubKbps = 600, kMainKbps = 4000;
constexpr double kGoalRatio = 1.1;

// --- render passes and the player's counts --------------------------------
// Counted in memory shared with the parent (a file mapping), so the parent
// reads the children's counts as they grow; a child copies its player
// counts there every 50 ms.
struct SharedCounts {
    std::atomic<uint64_t> drawCalls;
    zt_play_counters::Counts sdk;
};
SharedCounts* g_shared = nullptr;
std::atomic<uint64_t>* g_rendered = nullptr;

zt_play_counters::Counts operator-(const zt_play_counters::Counts& a, const zt_play_counters::Counts& b)
{
    zt_play_counters::Counts d;
    d.taken = a.taken - b.taken;
    d.gap_dropped = a.gap_dropped - b.gap_dropped;
    d.refused = a.refused - b.refused;
    d.overflow_dropped = a.overflow_dropped - b.overflow_dropped;
    d.cleared = a.cleared - b.cleared;
    d.decode_failed = a.decode_failed - b.decode_failed;
    d.decoded = a.decoded - b.decoded;
    d.discarded = a.discarded - b.discarded;
    d.shown = a.shown - b.shown;
    d.render_failed = a.render_failed - b.render_failed;
    return d;
}

// Video frames the players hold (queued, being decoded, decoded and not yet
// drawn): taken in and not yet gone one way or another.
long queuedIn(const zt_play_counters::Counts& c)
{
    return long(c.taken - c.gap_dropped - c.refused - c.overflow_dropped - c.cleared - c.decode_failed -
                c.discarded - c.shown);
}

zt_play_counters::Counts& operator+=(zt_play_counters::Counts& a, const zt_play_counters::Counts& b)
{
    a.taken += b.taken;
    a.gap_dropped += b.gap_dropped;
    a.refused += b.refused;
    a.overflow_dropped += b.overflow_dropped;
    a.cleared += b.cleared;
    a.decode_failed += b.decode_failed;
    a.decoded += b.decoded;
    a.discarded += b.discarded;
    a.shown += b.shown;
    a.render_failed += b.render_failed;
    return a;
}

struct DrawHook {
    ZTPlaySdkwrapperDrawCallback callback;
    void* user;
};

void countedDraw(void* context, void* user)
{
    auto* hook = static_cast<DrawHook*>(user);
    if (g_rendered)
        g_rendered->fetch_add(1, std::memory_order_relaxed);
    hook->callback(context, hook->user);
}

SharedCounts* mapCounts(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || ftruncate(fd, sizeof(SharedCounts)) != 0)
        return nullptr;
    void* p = mmap(nullptr, sizeof(SharedCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<SharedCounts*>(p);
}

zt_play_counters::Counts sharedSdk(const SharedCounts* c)
{
    zt_play_counters::Counts n;
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(&n, const_cast<const zt_play_counters::Counts*>(&c->sdk), sizeof n);
    return n;
}

// --- CPU of processes ------------------------------------------------------

// The cores this process may run on (taskset), which the machine's others share.
long coresAllowed()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? long(CPU_COUNT(&set)) : sysconf(_SC_NPROCESSORS_ONLN);
}

// The X server of DISPLAY, from its lock file; 0 when not found. Every
// player's picture goes through it, so its CPU is shown beside ours.
qint64 xServerPid()
{
    const QString d = qEnvironmentVariable("DISPLAY");
    const int colon = d.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(d.mid(colon + 1).section(QLatin1Char('.'), 0, 0)));
    return lock.open(QIODevice::ReadOnly) ? QString::fromLatin1(lock.readAll()).trimmed().toLongLong() : 0;
}

// --- the simulator child ---------------------------------------------------

zt_devsim::DeviceConfig deviceConfig(uint16_t w, uint16_t h, int kbps, int channels)
{
    zt_devsim::DeviceConfig c;
    c.media = zt_devsim::MediaKind::H264;
    c.media_kbps = kbps;
    c.width = w;
    c.height = h;
    c.fps = kFps;
    c.gop = kGop;
    c.channels = channels;
    c.udp = false;
    // Counted, not kept: a digest of every frame would cost the simulator a
    // pass over each payload, and a copy of the list each time it is asked.
    c.record_sent = false;
    return c;
}

struct SimCounts {
    uint64_t sentSub = 0, sentMain = 0;
    uint32_t runningSub = 0, runningMain = 0;
};

uint64_t sentOf(zt_devsim::Device& d)
{
    uint64_t n = 0;
    for (const zt_devsim::LiveOpen& o : d.live_opens())
        n += d.sent_frame_count(o.stream);
    return n;
}

SimCounts countsOf(zt_devsim::Device& sub, zt_devsim::Device& main)
{
    SimCounts n;
    n.sentSub = sentOf(sub);
    n.sentMain = sentOf(main);
    n.runningSub = uint32_t(sub.live_streams_running());
    n.runningMain = uint32_t(main.live_streams_running());
    return n;
}

// Both devices; their ports go up the pipe, then one count record per
// request byte, until the pipe closes: 'c' counts; 'h' holds every
// channel's pictures back (streams open, nothing sent: a window's frames
// can all reach the screen before they are counted) and counts once no
// sender is between its look at the hold and its send; 'r' sends again
// (from a key frame) and counts.
[[noreturn]] void runDevices(int wfd, int rfd)
{
    zt_devsim::Device sub(deviceConfig(kSubW, kSubH, kSubKbps, kSub));
    zt_devsim::Device main(deviceConfig(kMainW, kMainH, kMainKbps, kMain));
    uint16_t ports[2] = {sub.port(), main.port()};
    if (write(wfd, ports, sizeof ports) != sizeof ports)
        _exit(1);
    char c;
    while (read(rfd, &c, 1) > 0) {
        if (c == 'h' || c == 'r') {
            for (int i = 0; i < kSub; ++i)
                sub.withhold_live_frames(i, c == 'h');
            for (int i = 0; i < kMain; ++i)
                main.withhold_live_frames(i, c == 'h');
        }
        SimCounts n = countsOf(sub, main);
        if (c == 'h') {
            // A sender that looked before the hold sends one more frame
            // within its period; counted when the counts stay for 60 ms.
            for (int same = 0; same < 12;) {
                usleep(5000);
                const SimCounts m = countsOf(sub, main);
                same = m.sentSub == n.sentSub && m.sentMain == n.sentMain ? same + 1 : 0;
                n = m;
            }
        }
        if (write(wfd, &n, sizeof n) != sizeof n)
            _exit(1);
    }
    zt_devsim::remove_session_dirs(); // _exit skips the devices' destructors
    _exit(0);
}

struct Simulator {
    pid_t pid = -1;
    int up = -1, down = -1;
    uint16_t ports[2] = {};
    SimCounts ask(char c)
    {
        SimCounts n;
        if (write(down, &c, 1) != 1 || read(up, &n, sizeof n) != sizeof n)
            std::fprintf(stderr, "simulator gone\n");
        return n;
    }
    SimCounts counts() { return ask('c'); }
    SimCounts hold() { return ask('h'); }
    SimCounts release() { return ask('r'); }
};

// --- the client side -------------------------------------------------------

// The client's registry, a device logged in to the simulator and a window
// holding one grid of tiles.
struct ClientGrid {
    tiletest::Rig rig;
    DeviceIteminfo* device = nullptr;
    QWidget window;
    ZTVideoScreen* grid = nullptr;
    QList<ztChannelData*> channels;

    bool open(quint16 port, int channelCount, int first, int count, int streamType, const QRect& where)
    {
        device = rig.device(1, channelCount, QStringLiteral("127.0.0.1"), port);
        if (!rig.online(device, 60000))
            return false;
        for (int i = 0; i < channelCount; ++i)
            rig.setCaps(device, i, {});
        for (int i = first; i < first + count; ++i) {
            ztChannelData* c = rig.channel(device, i);
            c->m_streamType = streamType;
            channels << c;
        }
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        grid = new ZTVideoScreen(&window);
        box->addWidget(grid);
        // The grid asks for the layout of its windows; answered as the live
        // page does.
        QObject::connect(grid, &ZTVideoScreen::ChangeScreenLayoutRequest, grid,
                         [this](int windows) { setWindows(windows); });
        setWindows(count);
        window.setGeometry(where);
        window.show();
        ZTVideoScreenLayoutManager* m = ZTVideoScreenLayoutManager::instance();
        grid->openChannels(channels, m->indexForWindows(count), true);
        return true;
    }
    void setWindows(int windows)
    {
        ZTVideoScreenLayoutManager* m = ZTVideoScreenLayoutManager::instance();
        grid->setLayout(*m->getLayout(m->indexForWindows(windows)));
    }
    void pause()
    {
        for (PreviewVideoFrame* t : grid->videoList())
            if (PreviewVideo* v = ztgrid::video(t))
                v->pausePlayer();
    }
    void resume()
    {
        for (PreviewVideoFrame* t : grid->videoList())
            if (PreviewVideo* v = ztgrid::video(t))
                v->startPreview();
    }
    int playing() const
    {
        int n = 0;
        for (PreviewVideoFrame* t : grid->videoList())
            n += ztgrid::playing(t) ? 1 : 0;
        return n;
    }
};

// Runs the event loop for ms, asleep while nothing happens: a loop of
// processEvents calls would poll, and its CPU would count as the client's.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A child process of main tiles: commands on standard input, one a line.
int runTiles(const QStringList& a)
{
    const quint16 port = quint16(a.value(0).toUInt());
    const int first = a.value(1).toInt(), count = a.value(2).toInt();
    const QRect where(a.value(3).toInt(), a.value(4).toInt(), a.value(5).toInt(), a.value(6).toInt());
    g_shared = mapCounts(a.value(7));
    g_rendered = g_shared ? &g_shared->drawCalls : nullptr;
    QTimer publish;
    QObject::connect(&publish, &QTimer::timeout, [] {
        if (!g_shared)
            return;
        const zt_play_counters::Counts n = zt_play_counters::read();
        std::memcpy(&g_shared->sdk, &n, sizeof n);
        std::atomic_thread_fence(std::memory_order_release);
    });
    publish.start(50);
    ClientGrid client;
    if (!client.open(port, kMain, first, count, 0, where)) {
        std::printf("login failed\n");
        std::fflush(stdout);
        return 1;
    }
    std::printf("playing %d\n", client.playing());
    std::fflush(stdout);
    QSocketNotifier in(0, QSocketNotifier::Read);
    std::string pending;
    // Asleep between commands: processEvents in a loop would return at
    // once while nothing is pending and spin on a core.
    QEventLoop loop;
    QObject::connect(&in, &QSocketNotifier::activated, [&] {
        char buf[256];
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n <= 0) {
            loop.quit();
            return;
        }
        pending.append(buf, size_t(n));
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            const std::string cmd = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (cmd == "pause")
                client.pause();
            else if (cmd == "resume")
                client.resume();
            else if (cmd == "quit")
                loop.quit();
        }
    });
    loop.exec();
    client.pause();
    return 0;
}

// --- the reference ---------------------------------------------------------

// The clip the simulator sends, repeated for `seconds` (a raw stream does
// not loop in ffmpeg).
bool writeStream(const zt_devsim::Clip& clip, const QString& path, int seconds)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || clip.units.empty())
        return false;
    const size_t frames = size_t(seconds) * size_t(kFps);
    for (size_t i = 0; i < frames; ++i) {
        const auto& u = clip.units[i % clip.units.size()];
        f.write(reinterpret_cast<const char*>(u.data()), qint64(u.size()));
    }
    return true;
}

// ffmpeg -threads 1 -f null on every stream at once, each read at the live
// rate (-re), measured as the client is: from 3 s after the start (past its
// start-up and probing, which are no decoding) over `seconds`, CPU read from
// the running processes; the cores they used.
struct Reference {
    double cores = 0;   // over the measured window
    double cpuUsPerFrame = 0;
    double stretch = 0; // the live rate's frames over those decoded in the window: above 1, ffmpeg fell behind
    double slowestStretch = 0; // the same for the stream furthest behind
    int behind = 0;     // streams more than the tolerance behind the live rate
    // The cores of all 80 streams at the CPU its streams that kept up took
    // (sub and main apart); 0 when no stream of a kind kept up.
    double keptUpCores = 0;
    bool keptUp() const { return stretch > 0 && behind == 0; }
};

// -progress reports every 0.2 s: a stream within two reports and a frame
// of the live rate over the window kept up.
constexpr double kKeptUpToleranceS = 0.4;

constexpr int kReferenceLeadS = 3;

// The longest drain after a window: a frame not drawn by then is lost.
constexpr int kSettleMs = 3000;

// Frames a running ffmpeg has decoded: its -progress lines in `path`.
long progressFrames(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    long frames = 0;
    while (std::getline(in, line))
        if (line.compare(0, 6, "frame=") == 0)
            frames = std::atol(line.c_str() + 6);
    return frames;
}

Reference ffmpegRun(const QString& sub, const QString& main, const QString& dir, int seconds, long& failed)
{
    std::vector<pid_t> pids;
    std::vector<std::string> progress;
    const std::string t = std::to_string(seconds + kReferenceLeadS + 1);
    for (int i = 0; i < kSub + kMain; ++i) {
        const std::string in = QFile::encodeName(i < kSub ? sub : main).toStdString();
        progress.push_back(QFile::encodeName(dir).toStdString() + "/progress" + std::to_string(i));
        std::remove(progress.back().c_str());
        const pid_t p = fork();
        if (p == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            execlp("ffmpeg", "ffmpeg", "-nostdin", "-threads", "1", "-re", "-framerate", "25", "-f", "h264", "-i",
                   in.c_str(), "-t", t.c_str(), "-stats_period", "0.2", "-progress", progress.back().c_str(), "-f",
                   "null", "-", static_cast<char*>(nullptr));
            _exit(127);
        }
        pids.push_back(p);
    }
    auto sample = [&](double& cpu, long& frames, std::vector<long>& each, std::vector<double>& cpuEach) {
        cpu = 0;
        frames = 0;
        each.assign(pids.size(), 0);
        cpuEach.assign(pids.size(), 0);
        for (size_t i = 0; i < pids.size(); ++i) {
            cpuEach[i] = cpu_seconds_of_or_0(pids[i]);
            cpu += cpuEach[i];
            each[i] = progressFrames(progress[i]);
            frames += each[i];
        }
    };
    usleep(useconds_t(kReferenceLeadS) * 1000000u);
    double c0 = 0, c1 = 0;
    long f0 = 0, f1 = 0;
    std::vector<long> e0, e1;
    std::vector<double> ce0, ce1;
    QElapsedTimer wall;
    wall.start();
    sample(c0, f0, e0, ce0);
    usleep(useconds_t(seconds) * 1000000u);
    sample(c1, f1, e1, ce1);
    const double w = wall.nsecsElapsed() / 1e9;
    for (pid_t p : pids) {
        int status = 0;
        waitpid(p, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    Reference r;
    r.cores = (c1 - c0) / w;
    const long frames = f1 - f0;
    r.cpuUsPerFrame = frames > 0 ? 1e6 * (c1 - c0) / double(frames) : 0;
    // -progress reports in steps of 0.2 s: a stream that kept up decoded
    // the live rate's frames within that.
    r.stretch = frames > 0 ? double(pids.size()) * w * kFps / double(frames) : 0;
    double keptCpu[2] = {0, 0};
    int kept[2] = {0, 0};
    for (size_t i = 0; i < pids.size(); ++i) {
        const long n = e1[i] - e0[i];
        const double s = n > 0 ? w * kFps / double(n) : 99;
        r.slowestStretch = std::max(r.slowestStretch, s);
        const int kind = int(i) < kSub ? 0 : 1;
        if (double(n) < (w - kKeptUpToleranceS) * kFps) {
            ++r.behind;
        } else {
            keptCpu[kind] += ce1[i] - ce0[i];
            ++kept[kind];
        }
    }
    if (kept[0] > 0 && kept[1] > 0)
        r.keptUpCores = (kSub * keptCpu[0] / kept[0] + kMain * keptCpu[1] / kept[1]) / w;
    return r;
}

// The SDK-level live benchmark once: its JSON line.
QJsonObject sdkBenchmark(int seconds)
{
    QProcess p;
    p.start(QStringLiteral(ZT_BENCH_LIVE), {QString::number(seconds), QStringLiteral("1")});
    if (!p.waitForFinished(600000))
        return {};
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(lines.last().toUtf8()).object();
}

struct Phase {
    double cores = 0;      // all client processes measured
    double gridCores = 0;  // the grid process alone
    double seconds = 0;
    double xCores = 0;     // the X server
    long sent = 0, rendered = 0; // rendered: draw calls, a picture drawn again included
    long received = 0;     // video frames the players took of those sent
    long queuedStart = 0; // the players' counts of frames held after the drain before the window (their lead)
    long queuedEnd = 0;   // frames the players held at the window's end beyond that
    long networkEnd = 0;   // sent and not yet taken by the players at the window's end
    long heldAfter = 0;    // still held by the players when the settle ended
    double settleStartMs = 0, settleEndMs = 0; // the drains before and after the window
    zt_play_counters::Counts sdk; // from the window's start to the settle's end
};

// Frames lost by where they were lost: after the window the simulator holds
// every picture back and the players drain, so a frame sent in the window
// and drawn a moment after it is no loss; a frame still held when the
// settle ends is counted lost (held_after_settle), as one never taken
// (network). What was on its way at the window's end is shown beside.
struct Losses {
    long network = 0, gap = 0, refused = 0, inputQueue = 0, decoder = 0, render = 0, cleared = 0, held = 0,
         unaccounted = 0, total = 0;
    long inFlightNetwork = 0, inFlightPlayers = 0; // at the window's end, drawn in the settle or counted above
    Losses& operator+=(const Losses& o)
    {
        network += o.network;
        gap += o.gap;
        refused += o.refused;
        inputQueue += o.inputQueue;
        decoder += o.decoder;
        render += o.render;
        cleared += o.cleared;
        held += o.held;
        unaccounted += o.unaccounted;
        total += o.total;
        inFlightNetwork += o.inFlightNetwork;
        inFlightPlayers += o.inFlightPlayers;
        return *this;
    }
};

Losses lossesOf(const Phase& ph)
{
    Losses l;
    l.total = std::max(0L, ph.sent - long(ph.sdk.shown));
    l.network = std::max(0L, ph.sent - ph.received);
    l.gap = long(ph.sdk.gap_dropped);
    l.refused = long(ph.sdk.refused);
    l.inputQueue = long(ph.sdk.overflow_dropped);
    l.decoder = long(ph.sdk.decode_failed);
    l.render = long(ph.sdk.render_failed + ph.sdk.discarded);
    l.cleared = long(ph.sdk.cleared);
    l.held = std::max(0L, ph.heldAfter);
    // Zero unless a count of the players missed a frame or counted one twice.
    l.unaccounted = l.total - (l.network + l.gap + l.refused + l.inputQueue + l.decoder + l.render + l.cleared + l.held);
    l.inFlightNetwork = std::max(0L, ph.networkEnd);
    l.inFlightPlayers = std::max(0L, ph.queuedEnd);
    return l;
}

std::string lossesJson(const Losses& l)
{
    char b[400];
    std::snprintf(b, sizeof b,
                  "{\"network\":%ld,\"input_gap\":%ld,\"input_refused\":%ld,\"input_queue\":%ld,\"decoder\":%ld,"
                  "\"render\":%ld,\"cleared\":%ld,\"held_after_settle\":%ld,\"unaccounted\":%ld}",
                  l.network, l.gap, l.refused, l.inputQueue, l.decoder, l.render, l.cleared, l.held, l.unaccounted);
    return b;
}

// On their way at the window's end (drawn during the settle unless counted lost).
std::string inFlightJson(const Losses& l)
{
    char b[96];
    std::snprintf(b, sizeof b, "{\"network\":%ld,\"players\":%ld}", l.inFlightNetwork, l.inFlightPlayers);
    return b;
}

} // namespace

extern "C" int __real_ZTPlayRegisterSdkwrapperDrawCallback(ZTPLAY_HANDLE h, ZTPlaySdkwrapperDrawCallback callback,
                                                           void* user);

extern "C" int __wrap_ZTPlayRegisterSdkwrapperDrawCallback(ZTPLAY_HANDLE h, ZTPlaySdkwrapperDrawCallback callback,
                                                           void* user)
{
    if (!callback)
        return __real_ZTPlayRegisterSdkwrapperDrawCallback(h, callback, user);
    // Kept for the process: a player may call it until it is destroyed.
    auto* hook = new DrawHook{callback, user};
    return __real_ZTPlayRegisterSdkwrapperDrawCallback(h, &countedDraw, hook);
}

int main(int argc, char** argv)
{
    const bool tiles = argc > 1 && std::strcmp(argv[1], "--tiles") == 0;
    const int phaseS = !tiles && argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;
    const int rounds = !tiles && argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    if (!haveXServer())
        return 1;

    QTemporaryDir work;
    Simulator sim;
    std::shared_ptr<const zt_devsim::Clip> subClip, mainClip;
    if (!tiles) {
        // Made here first (cached on disk) so the simulator child only reads them.
        subClip = zt_devsim::media_clip(false, kSubW, kSubH, kFps, kGop, "", kSubKbps);
        mainClip = zt_devsim::media_clip(false, kMainW, kMainH, kFps, kGop, "", kMainKbps);
        if (!subClip || !mainClip) {
            std::fprintf(stderr, "ffmpeg could not make the streams\n");
            return 1;
        }
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0)
            return 1;
        sim.pid = fork();
        if (sim.pid == 0) {
            close(up[0]);
            close(down[1]);
            runDevices(up[1], down[0]);
        }
        close(up[1]);
        close(down[0]);
        sim.up = up[0];
        sim.down = down[1];
        if (read(sim.up, sim.ports, sizeof sim.ports) != sizeof sim.ports) {
            std::fprintf(stderr, "simulator did not start\n");
            return 1;
        }
    }

    // Each process its own home and settings, as a fresh installation.
    const QString settings = useXClientHome(work);
    QApplication app(argc, argv);
    startXClient(settings);
    ZtStartup::takeShortTurns(); // as the program's start does
    ZtSdkGuard::initAll();
    qInstallMessageHandler(criticalMessagesOnly);

    if (tiles) {
        QStringList a;
        for (int i = 2; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return runTiles(a);
    }

    std::atomic<uint64_t> ownRendered{0};
    g_rendered = &ownRendered;
    const QString subFile = work.path() + QStringLiteral("/sub.h264");
    const QString mainFile = work.path() + QStringLiteral("/main.h264");
    if (!writeStream(*subClip, subFile, phaseS + kReferenceLeadS + 2) ||
        !writeStream(*mainClip, mainFile, phaseS + kReferenceLeadS + 2))
        return 1;

    // The grid of 64 sub streams.
    auto grid = std::make_unique<ClientGrid>();
    if (!grid->open(sim.ports[0], kSub, 0, kSub, 1, QRect(0, 0, 1280, 720))) {
        std::fprintf(stderr, "the grid's device did not log in\n");
        return 1;
    }
    // The main tiles, two processes of eight.
    struct MainProcess {
        QProcess p;
        SharedCounts* counts = nullptr;
    };
    MainProcess mains[kMain / kMainPerProcess];
    for (int i = 0; i < kMain / kMainPerProcess; ++i) {
        const QString counter = work.path() + QStringLiteral("/rendered%1").arg(i);
        mains[i].counts = mapCounts(counter);
        mains[i].p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mains[i].p.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--tiles"), QString::number(sim.ports[1]),
                          QString::number(i * kMainPerProcess), QString::number(kMainPerProcess),
                          QStringLiteral("1280"), QString::number(i * 540), QStringLiteral("640"),
                          QStringLiteral("540"), counter});
    }
    auto tell = [&](const char* cmd) {
        for (MainProcess& m : mains) {
            m.p.write(cmd);
            m.p.write("\n");
            m.p.waitForBytesWritten(5000);
        }
    };
    auto allRunning = [&](uint32_t sub, uint32_t main) {
        return clienttest::waitFor(
            [&] {
                const SimCounts n = sim.counts();
                return n.runningSub == sub && n.runningMain == main;
            },
            180000);
    };
    if (!allRunning(kSub, kMain)) {
        const SimCounts n = sim.counts();
        std::fprintf(stderr, "streams running: %u sub, %u main\n", n.runningSub, n.runningMain);
        return 1;
    }

    auto rendered = [&](bool withMains) {
        uint64_t n = ownRendered.load();
        if (withMains)
            for (MainProcess& m : mains)
                n += m.counts ? m.counts->drawCalls.load() : 0;
        return n;
    };
    auto playerCounts = [&](bool withMains) {
        zt_play_counters::Counts n = zt_play_counters::read();
        if (withMains)
            for (MainProcess& m : mains)
                if (m.counts)
                    n += sharedSdk(m.counts);
        return n;
    };
    auto cpu = [&](bool withMains) {
        double c = cpu_seconds();
        if (withMains)
            for (MainProcess& m : mains)
                c += cpu_seconds_of_or_0(m.p.processId());
        return c;
    };
    const qint64 xPid = xServerPid();
    // Until the players' counts stayed for 200 ms (the tile processes
    // publish every 50 ms; a picture drawn again changes nothing); with
    // `sent` frames since `from`, also until the players took them all and
    // hold no more than at `from` (the counts' own lead of frames taken
    // over frames gone, from before the first window, stays). At most
    // kSettleMs.
    auto settle = [&](bool withMains, const zt_play_counters::Counts& from, long sent, double& ms) {
        QElapsedTimer t;
        t.start();
        zt_play_counters::Counts last = playerCounts(withMains);
        qint64 changed = 0;
        for (;;) {
            wait(20);
            const zt_play_counters::Counts n = playerCounts(withMains);
            const bool drained =
                sent < 0 || (queuedIn(n) <= queuedIn(from) && long(n.taken - from.taken) >= sent);
            if (std::memcmp(&n, &last, sizeof n) != 0 || !drained)
                changed = t.elapsed();
            last = n;
            if ((drained && t.elapsed() - changed >= 200) || t.elapsed() >= kSettleMs)
                break;
        }
        ms = double(t.elapsed());
        return last;
    };
    auto measure = [&](bool withMains) {
        Phase ph;
        wait(3000); // past the first key frames and the players' start
        // The window starts with nothing on its way: pictures held back,
        // the players drained, then sent again (from a key frame).
        const SimCounts s0 = sim.hold();
        const zt_play_counters::Counts p0 = settle(withMains, zt_play_counters::Counts(), -1, ph.settleStartMs);
        const uint64_t r0 = rendered(withMains);
        ph.queuedStart = queuedIn(p0);
        const double c0 = cpu(withMains), g0 = cpu_seconds(), x0 = cpu_seconds_of_or_0(xPid);
        QElapsedTimer t;
        t.start();
        sim.release();
        if (withMains)
            perf_control("enable\n");
        wait(phaseS * 1000);
        ph.seconds = t.nsecsElapsed() / 1e9; // frames are sent until the hold is asked for
        const SimCounts s1 = sim.hold();
        ph.sent = long(s1.sentSub - s0.sentSub) + (withMains ? long(s1.sentMain - s0.sentMain) : 0);
        const zt_play_counters::Counts in1 = playerCounts(withMains);
        ph.queuedEnd = queuedIn(in1) - queuedIn(p0);
        ph.networkEnd = ph.sent - long(in1.taken - p0.taken);
        // The window's last frames are drawn in the settle: their CPU is
        // the window's (over the window's time).
        const zt_play_counters::Counts p1 = settle(withMains, p0, ph.sent, ph.settleEndMs);
        if (withMains)
            perf_control("disable\n");
        ph.cores = (cpu(withMains) - c0) / ph.seconds;
        ph.gridCores = (cpu_seconds() - g0) / ph.seconds;
        ph.xCores = xPid ? (cpu_seconds_of_or_0(xPid) - x0) / ph.seconds : 0;
        ph.rendered = long(rendered(withMains) - r0);
        ph.sdk = p1 - p0;
        ph.received = long(p1.taken - p0.taken);
        ph.heldAfter = queuedIn(p1) - queuedIn(p0);
        sim.release();
        return ph;
    };
    auto pauseAll = [&] {
        grid->pause();
        tell("pause");
        allRunning(0, 0);
    };
    auto resumeAll = [&](bool withMains) {
        grid->resume();
        if (withMains)
            tell("resume");
        allRunning(kSub, withMains ? kMain : 0);
    };

    std::vector<double> ours, ref, ratio, perPicture, judged, gridPerSub, fourPerSub, oursUs, refUs, xPer, stretch;
    std::vector<double> keptUpRatio;
    long roundsPerPicture = 0, roundsKeptUpStreams = 0;
    long lost = 0, sentAll = 0, renderedAll = 0, shownAll = 0, fourLost = 0, ffmpegFailed = 0;
    double settleMax = 0;
    long lostKeptUp = 0, roundsKeptUp = 0;
    Losses places, fourPlaces;
    std::string roundsJson;
    const double loadAtStart = load_average();
    QJsonObject sdk;
    for (int round = 0; round < rounds; ++round) {
        // All 80 tiles.
        const Phase a = measure(true);
        pauseAll();

        // ffmpeg on the same streams.
        const Reference ff = ffmpegRun(subFile, mainFile, work.path(), phaseS, ffmpegFailed);
        const double b = ff.cores;
        if (round == 0)
            sdk = sdkBenchmark(phaseS);

        // The 64 sub streams on four windows, 60 tiles on hidden pages.
        grid->setWindows(4);
        resumeAll(false);
        const Phase c = measure(false);
        grid->pause();
        allRunning(0, 0);
        grid->setWindows(kSub);
        resumeAll(true);

        // Per picture as well: players that fall behind render fewer.
        oursUs.push_back(a.sdk.shown > 0 ? 1e6 * a.cores * a.seconds / double(a.sdk.shown) : 0);
        refUs.push_back(ff.cpuUsPerFrame);
        stretch.push_back(ff.stretch);
        xPer.push_back(a.xCores / (kSub + kMain));
        ours.push_back(a.cores / (kSub + kMain));
        ref.push_back(b / (kSub + kMain));
        ratio.push_back(b > 0 ? a.cores / b : 0);
        perPicture.push_back(refUs.back() > 0 ? oursUs.back() / refUs.back() : 0);
        // A stream of the reference that fell behind decoded fewer frames
        // than the live rate sent, then catches up flat out with its state
        // warm, while the client drew them all at the live rate (its losses
        // judged apart). Such a round is judged against ffmpeg's streams
        // that kept up, at their CPU for all 80 (sub and main streams apart),
        // or per picture where no stream of a kind kept up.
        const bool fellBehind = !ff.keptUp() && ff.stretch > 1.0;
        keptUpRatio.push_back(ff.keptUpCores > 0 ? a.cores / ff.keptUpCores : 0);
        const char* how = !fellBehind ? "per stream" : ff.keptUpCores > 0 ? "against the streams that kept up"
                                                                           : "per picture";
        judged.push_back(!fellBehind ? ratio.back() : ff.keptUpCores > 0 ? keptUpRatio.back() : perPicture.back());
        roundsPerPicture += fellBehind && ff.keptUpCores <= 0;
        roundsKeptUpStreams += fellBehind && ff.keptUpCores > 0;
        gridPerSub.push_back(a.gridCores / kSub);
        fourPerSub.push_back(c.gridCores / kSub);
        const Losses l = lossesOf(a);
        places += l;
        lost += l.total;
        if (ff.keptUp()) {
            lostKeptUp += l.total;
            ++roundsKeptUp;
        }
        sentAll += a.sent;
        renderedAll += a.rendered;
        shownAll += long(a.sdk.shown);
        // Tiles on hidden pages take their pictures and put nothing: lost
        // are the frames of all 64 players that no render pass took.
        const Losses fl = lossesOf(c);
        fourLost += fl.total;
        fourPlaces += fl;
        settleMax = std::max({settleMax, a.settleEndMs, c.settleEndMs});
        const double load = load_average();
        char rj[1400];
        std::snprintf(rj, sizeof rj,
                      "%s{\"ratio\":%.3f,\"ratio_per_picture\":%.3f,\"judged_ratio\":%.3f,"
                      "\"ratio_to_streams_kept_up\":%.3f,\"judged\":\"%s\",\"sent\":%ld,\"shown\":%lu,\"lost\":%ld,\"lost_by_place\":%s,"
                      "\"in_flight_at_window_end\":%s,\"settle_ms_before\":%.0f,\"settle_ms_after\":%.0f,"
                      "\"players_counts_lead_after_drain\":%ld,\"frames_held_by_players_at_end\":%ld,"
                      "\"four_window_sent\":%ld,\"four_window_lost\":%ld,\"four_window_in_flight_at_window_end\":%s,"
                      "\"four_window_settle_ms_after\":%.0f,"
                      "\"ffmpeg_live_frames_over_decoded\":%.3f,\"ffmpeg_slowest_stream\":%.3f,\"ffmpeg_streams_behind\":%d,"
                      "\"ffmpeg_kept_up\":%s,\"load_average\":%.1f}",
                      roundsJson.empty() ? "" : ",", ratio.back(), perPicture.back(), judged.back(),
                      keptUpRatio.back(), how, a.sent, (unsigned long)a.sdk.shown, l.total,
                      lossesJson(l).c_str(), inFlightJson(l).c_str(), a.settleStartMs, a.settleEndMs, a.queuedStart,
                      a.queuedEnd, c.sent, fl.total, inFlightJson(fl).c_str(), c.settleEndMs, ff.stretch,
                      ff.slowestStretch, ff.behind, ff.keptUp() ? "true" : "false", load);
        roundsJson += rj;
        std::printf("round %d: client %.2f %% of a core per stream (grid process %.2f %% per sub stream), ffmpeg "
                    "%.2f %% (%s, slowest stream %.2f, %d behind); ratio per stream %.3f, per picture %.3f, to "
                    "ffmpeg's streams that kept up %.3f, judged %s; sent %ld, new pictures drawn %lu (draw calls %ld), "
                    "lost %ld %s, on their way at the window's end %s and drawn within the settle of %.0f ms (drain "
                    "before the window %.0f ms); four windows: %.2f %% "
                    "per sub stream, sent %ld, draw calls of the four shown %ld, lost %ld %s, on their way at the "
                    "end %s, settle %.0f ms; load %.1f\n",
                    round + 1, 100.0 * ours.back(), 100.0 * gridPerSub.back(), 100.0 * ref.back(),
                    ff.keptUp() ? "kept up" : "fell behind", ff.slowestStretch, ff.behind, ratio.back(),
                    perPicture.back(), keptUpRatio.back(), how, a.sent,
                    (unsigned long)a.sdk.shown, a.rendered, l.total, lossesJson(l).c_str(), inFlightJson(l).c_str(),
                    a.settleEndMs, a.settleStartMs, 100.0 * fourPerSub.back(), c.sent, c.rendered,
                    fl.total, lossesJson(fl).c_str(), inFlightJson(fl).c_str(), c.settleEndMs, load);
        std::fflush(stdout);
    }
    tell("quit");
    for (MainProcess& m : mains)
        m.p.waitForFinished(30000);
    grid.reset();
    close(sim.down);
    waitpid(sim.pid, nullptr, 0);

    const double mOurs = median(ours), mRef = median(ref), mRatio = median(ratio), mJudged = median(judged);
    const double sdkPerStream = sdk.value(QStringLiteral("cpu_percent_per_stream")).toDouble(-1);
    auto yes = [](bool met) { return met ? "true" : "false"; };
    std::printf("%d streams (%d sub %dx%d, %d main %dx%d, %d fps) through the client's grid and tiles, %d rounds "
                "of %d s:\n",
                kSub + kMain, kSub, kSubW, kSubH, kMain, kMainW, kMainH, kFps, rounds, phaseS);
    std::printf("cpu per stream: client %.2f %%, ffmpeg -threads 1 %.2f %% (ratio %.2f, goal %.1f), SDK-level "
                "benchmark %.2f %%\n",
                100.0 * mOurs, 100.0 * mRef, mRatio, kGoalRatio, sdkPerStream);
    std::printf("cpu per stream of the X server meanwhile: %.2f %%\n", 100.0 * median(xPer));
    // ffmpeg reads at the live rate: a round in which one of its streams
    // fell behind means the machine could not keep up with it either, and
    // its CPU figure of that round is not a fair reference.
    const double ffStretch = median(stretch);
    std::printf("ffmpeg decoded the live rate's frames in %.2f times their time; every stream kept up in %ld of %d "
                "rounds\n",
                ffStretch, roundsKeptUp, rounds);
    std::printf("cpu per picture: client %.0f us (new pictures drawn), ffmpeg %.0f us (decoded), ratio %.3f\n",
                median(oursUs), median(refUs), median(perPicture));
    std::printf("judged: %.3f (goal %.1f); of %d rounds, ffmpeg fell behind the live rate in %ld judged against its "
                "streams that kept up and %ld per picture, the others per stream\n",
                mJudged, kGoalRatio, rounds, roundsKeptUpStreams, roundsPerPicture);
    std::printf("frames sent %ld, new pictures drawn %ld (draw calls %ld), lost %ld %s (on their way at the windows' "
                "ends %s, drawn within a settle of at most %.0f ms, cap %d ms), lost in rounds where ffmpeg kept up "
                "%ld; 64 sub streams on 4 windows: %.2f %% per stream (on 64 windows %.2f %%), lost %ld, by place %s\n",
                sentAll, shownAll, renderedAll, lost, lossesJson(places).c_str(), inFlightJson(places).c_str(),
                settleMax, kSettleMs, lostKeptUp, 100.0 * median(fourPerSub), 100.0 * median(gridPerSub), fourLost,
                lossesJson(fourPlaces).c_str());
    // Losses are judged in every round: a machine that cannot keep up with
    // ffmpeg still owes the operator every frame the recorder sent, shown
    // late or counted where it went. The kept-up rounds' figure is beside.
    const bool noneLost = lost == 0;
    const bool ratioMet = mJudged <= kGoalRatio && mJudged > 0;
    std::printf("{\"streams\":%d,\"sub_streams\":%d,\"main_streams\":%d,\"client_processes\":%d,\"rounds\":%d,"
                "\"phase_seconds\":%d,\"cpu_percent_per_stream\":%.3f,\"ffmpeg_cpu_percent_per_stream\":%.3f,"
                "\"ratio_to_ffmpeg\":%.3f,\"ratio_per_picture\":%.3f,\"judged_ratio\":%.3f,"
                "\"rounds_judged_against_streams_kept_up\":%ld,\"rounds_judged_per_picture\":%ld,"
                "\"ratio_goal\":%.1f,\"sdk_benchmark_cpu_percent_per_stream\":%.3f,"
                "\"x_server_cpu_percent_per_stream\":%.3f,\"cpu_us_per_picture\":%.1f,\"ffmpeg_cpu_us_per_frame\":%.1f,"
                "\"grid_process_cpu_percent_per_sub_stream\":%.3f,\"frames_sent\":%ld,\"frames_shown\":%ld,"
                "\"draw_calls\":%ld,\"frames_lost\":%ld,\"frames_lost_by_place\":%s,"
                "\"in_flight_at_window_end\":%s,\"settle_ms_max\":%.0f,\"settle_cap_ms\":%d,"
                "\"frames_lost_where_ffmpeg_kept_up\":%ld,\"rounds_ffmpeg_kept_up\":%ld,"
                "\"four_window_cpu_percent_per_sub_stream\":%.3f,\"four_window_frames_lost\":%ld,"
                "\"four_window_lost_by_place\":%s,\"ffmpeg_failures\":%ld,\"ffmpeg_live_frames_over_decoded\":%.3f,"
                "\"ratio_goal_met\":%s,\"no_frame_lost\":%s,\"cores\":%ld,"
                "\"lp_num_threads\":\"%s\",\"load_average_start\":%.1f,\"load_average\":%.1f,\"per_round\":[%s]}\n",
                kSub + kMain, kSub, kMain, 1 + kMain / kMainPerProcess, rounds, phaseS, 100.0 * mOurs, 100.0 * mRef,
                mRatio, median(perPicture), mJudged, roundsKeptUpStreams, roundsPerPicture, kGoalRatio, sdkPerStream, 100.0 * median(xPer), median(oursUs), median(refUs),
                100.0 * median(gridPerSub), sentAll, shownAll, renderedAll, lost, lossesJson(places).c_str(),
                inFlightJson(places).c_str(), settleMax, kSettleMs, lostKeptUp, roundsKeptUp, 100.0 * median(fourPerSub), fourLost, lossesJson(fourPlaces).c_str(),
                ffmpegFailed, ffStretch, yes(ratioMet), yes(noneLost),
                coresAllowed(), qgetenv("LP_NUM_THREADS").constData(),
                loadAtStart, load_average(), roundsJson.c_str());
    return ratioMet && noneLost ? 0 : 2;
}
