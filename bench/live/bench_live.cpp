// Live preview at scale: 64 sub streams (320x180) and 16 main streams
// (1280x720), H.264 at 25 frames per second, from the device simulator (a
// child process, so its work is not counted) over the private protocol
// through ZTNet live preview into one play instance each, decoding without a
// window.
//
// Figures: CPU of this process per stream, frames lost on the way (gaps in
// the frame numbers delivered) and pictures not shown, p99 latency from the
// simulator's send time (the frame head's wall clock) to the render
// callback; and the reference: `ffmpeg -threads 1 -f null` decoding the same
// two streams, as CPU per stream at 25 frames per second. The goal is an
// overhead beyond decoding below 20 %. A second phase of half the time
// measures live preview alone (frames received, handed to no player).
//
// Usage: bench_live [seconds]   (default 10). Last line: one JSON object.
#include "ZTNet.h"
#include "ZTPlay.h"
#include "media.h"
#include "zt_devsim/devsim.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono;

namespace {

constexpr int kSub = 64, kMain = 16, kFps = 25, kGop = 25;
constexpr uint16_t kSubW = 320, kSubH = 180, kMainW = 1280, kMainH = 720;

uint64_t wall_us()
{
    return uint64_t(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

double cpu_seconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

double load_average()
{
    double l = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &l) != 1)
            l = 0;
        std::fclose(f);
    }
    return l;
}

zt_devsim::DeviceConfig device_config(uint16_t w, uint16_t h, int channels)
{
    zt_devsim::DeviceConfig c;
    c.media = zt_devsim::MediaKind::H264;
    c.width = w;
    c.height = h;
    c.fps = kFps;
    c.gop = kGop;
    c.channels = channels;
    c.record_sent = false;
    c.udp = false;
    return c;
}

// Child: the two simulated devices; their ports go up the pipe, and the
// child lives until the pipe closes.
[[noreturn]] void run_devices(int wfd, int rfd)
{
    zt_devsim::Device sub(device_config(kSubW, kSubH, kSub));
    zt_devsim::Device main(device_config(kMainW, kMainH, kMain));
    uint16_t ports[2] = {sub.port(), main.port()};
    if (write(wfd, ports, sizeof ports) != sizeof ports)
        _exit(1);
    char c;
    while (read(rfd, &c, 1) > 0) {
    }
    _exit(0);
}

// Second phase: frames still arrive through live preview but go to no
// player, which leaves the network side's own share.
std::atomic<bool> g_no_play{false};

struct Stream {
    ZTPLAY_HANDLE play = nullptr;
    void* preview = nullptr;
    std::mutex m;
    bool measuring = false;
    int32_t last_no = -1;
    long delivered = 0, lost = 0, fed = 0, refused = 0;
    int32_t last_shown = -1;
    long shown = 0;
    std::vector<uint32_t> latency_us;

    static void on_data(void* f, uint32_t len, void* user)
    {
        auto* s = static_cast<Stream*>(user);
        const uint8_t* p = static_cast<const uint8_t*>(f);
        if (p[4] != 'A') {
            int32_t no;
            std::memcpy(&no, p + 8, 4);
            std::lock_guard<std::mutex> l(s->m);
            if (s->last_no >= 0 && no > s->last_no + 1 && s->measuring)
                s->lost += no - s->last_no - 1;
            s->last_no = no;
            if (s->measuring)
                ++s->delivered, ++s->fed;
        }
        if (g_no_play)
            return;
        if (ZTPlayInputNetFrame(s->play, static_cast<__ZT_FRAME_S__*>(f), int(len)) != 0) {
            std::lock_guard<std::mutex> l(s->m);
            ++s->refused;
        }
    }
    static void on_status(uint32_t, void*) {}
    static int on_render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* s = static_cast<Stream*>(user);
        const uint64_t now = wall_us();
        std::lock_guard<std::mutex> l(s->m);
        if (pic->Head.FrameNo != s->last_shown) {
            s->last_shown = pic->Head.FrameNo;
            if (s->measuring) {
                ++s->shown;
                if (now > pic->Head.Time)
                    s->latency_us.push_back(uint32_t(std::min<uint64_t>(now - pic->Head.Time, 0xFFFFFFFFu)));
            }
        }
        return 0; // the application's: nothing for the player to draw
    }
};

void no_bmp(const PICTURE_RENDER_INFO*, void*) {}

struct Conn {
    void* handle = nullptr;
    std::atomic<bool> logged_in{false};
    static void on_status(uint32_t id, void*, void* user)
    {
        if (id == ZTNetMsgLoginSuccess)
            static_cast<Conn*>(user)->logged_in = true;
    }
    bool start(uint16_t port)
    {
        ZTNetConnectionParam p;
        std::memset(&p, 0, sizeof p);
        p.address = "127.0.0.1";
        p.port = port;
        p.user = "admin";
        p.password = "123456";
        p.auto_reconnect = 1;
        p.user_data = this;
        p.status_callback = &Conn::on_status;
        handle = ZTNetConnectionStartV1(&p);
        for (int i = 0; i < 300 && !logged_in; ++i)
            std::this_thread::sleep_for(milliseconds(100));
        return logged_in;
    }
};

// ffmpeg's single-threaded decode of the stream, as the share of one core
// it needs at 25 frames per second.
double ffmpeg_core_share(uint16_t w, uint16_t h)
{
    auto clip = zt_devsim::media_clip(false, w, h, kFps, kGop, "");
    if (!clip)
        return 0;
    char path[] = "/tmp/bench_live_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    close(fd);
    const int loops = 5;
    {
        std::ofstream out(path, std::ios::binary);
        for (int k = 0; k < loops; ++k)
            for (const auto& u : clip->units)
                out.write(reinterpret_cast<const char*>(u.data()), std::streamsize(u.size()));
    }
    const size_t frames = clip->units.size() * loops;
    double best = 0;
    for (int run = 0; run < 2; ++run) {
        std::string cmd = std::string("ffmpeg -nostdin -hide_banner -threads 1 -benchmark -f h264 -i ") + path +
                          " -f null - 2>&1";
        std::string text;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                text.append(buf, n);
            pclose(p);
        }
        size_t u = text.rfind("utime="), s = text.rfind("stime=");
        if (u == std::string::npos || s == std::string::npos)
            continue;
        double cpu = std::atof(text.c_str() + u + 6) + std::atof(text.c_str() + s + 6);
        double share = cpu / double(frames) * kFps;
        best = best == 0 ? share : std::min(best, share);
    }
    unlink(path);
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int run_s = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    // Made here first so the child only reads the cache.
    const double ref_sub = ffmpeg_core_share(kSubW, kSubH);
    const double ref_main = ffmpeg_core_share(kMainW, kMainH);
    if (ref_sub <= 0 || ref_main <= 0) {
        std::fprintf(stderr, "ffmpeg reference failed\n");
        return 1;
    }

    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0)
        return 1;
    pid_t child = fork();
    if (child == 0) {
        close(up[0]);
        close(down[1]);
        run_devices(up[1], down[0]);
    }
    close(up[1]);
    close(down[0]);
    uint16_t ports[2] = {};
    if (read(up[0], ports, sizeof ports) != sizeof ports) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }

    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr);
    Conn sub_conn, main_conn;
    if (!sub_conn.start(ports[0]) || !main_conn.start(ports[1])) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    std::vector<Stream> streams(kSub + kMain);
    for (int i = 0; i < kSub + kMain; ++i) {
        Stream& s = streams[size_t(i)];
        s.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        ZTPlayManyCallbacks cbs{};
        cbs.user = &s;
        cbs.video_render = &Stream::on_render;
        ZTPlayRegisterManyCallbacks(s.play, &cbs);
        PictureCallbackParam pic{};
        pic.callback = no_bmp; // no window: pictures go to the application
        ZTPlayRegisterPictureCallback(s.play, &pic);
        ZTPlayStartPlay(s.play);
        const bool is_sub = i < kSub;
        ZTNetPreviewParam pp;
        std::memset(&pp, 0, sizeof pp);
        pp.channel = uint32_t(is_sub ? i : i - kSub);
        pp.stream_type = is_sub ? 1 : 0;
        pp.auto_reconnect = 1;
        pp.data_callback = &Stream::on_data;
        pp.status_callback = &Stream::on_status;
        pp.user = &s;
        s.preview = ZTNetStartPreviewV1(is_sub ? sub_conn.handle : main_conn.handle, &pp);
    }
    // Settle: every stream open and past its first pictures.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (auto& s : streams) {
        std::lock_guard<std::mutex> l(s.m);
        s.measuring = true;
    }
    const double cpu0 = cpu_seconds();
    const auto t0 = steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(run_s));
    const double cpu = cpu_seconds() - cpu0;
    const double wall = duration<double>(steady_clock::now() - t0).count();
    for (auto& s : streams) {
        std::lock_guard<std::mutex> l(s.m);
        s.measuring = false;
    }

    // The network side alone, for half the time.
    g_no_play = true;
    std::this_thread::sleep_for(milliseconds(500));
    const double ncpu0 = cpu_seconds();
    const auto nt0 = steady_clock::now();
    std::this_thread::sleep_for(milliseconds(run_s * 500));
    const double net_share = (cpu_seconds() - ncpu0) / duration<double>(steady_clock::now() - nt0).count();

    long delivered = 0, lost = 0, shown = 0, refused = 0;
    std::vector<uint32_t> lat;
    for (auto& s : streams) {
        std::lock_guard<std::mutex> l(s.m);
        delivered += s.delivered;
        lost += s.lost;
        shown += s.shown;
        refused += s.refused;
        lat.insert(lat.end(), s.latency_us.begin(), s.latency_us.end());
    }
    for (auto& s : streams) {
        void* conn = &s < &streams[kSub] ? sub_conn.handle : main_conn.handle;
        ZTNetStopPreview(conn, &s.preview);
        ZTPlayStopPlay(s.play);
        ZTPlayDestroyPlayInstance(s.play);
    }
    ZTNetConnectionStop(&sub_conn.handle);
    ZTNetConnectionStop(&main_conn.handle);
    close(down[1]);
    waitpid(child, nullptr, 0);

    std::sort(lat.begin(), lat.end());
    const double p99_ms = lat.empty() ? 0 : lat[std::min(lat.size() - 1, size_t(lat.size() * 0.99))] / 1000.0;
    const double p50_ms = lat.empty() ? 0 : lat[lat.size() / 2] / 1000.0;
    const int n = kSub + kMain;
    const double ours = cpu / wall;                       // cores
    const double ref = kSub * ref_sub + kMain * ref_main; // cores
    const double overhead = ref > 0 ? ours / ref - 1.0 : 0;
    const long expected = long(n * kFps * wall);
    std::printf("%d streams (%d sub %dx%d, %d main %dx%d) for %.1f s: cpu %.1f %% of a core per stream "
                "(ffmpeg -threads 1: sub %.2f %%, main %.2f %%), overhead %.1f %%\n",
                n, kSub, kSubW, kSubH, kMain, kMainW, kMainH, wall, 100.0 * ours / n, 100.0 * ref_sub,
                100.0 * ref_main, 100.0 * overhead);
    std::printf("network side alone (live preview without players): %.2f %% of a core per stream\n",
                100.0 * net_share / n);
    std::printf("frames delivered %ld of about %ld, lost %ld, pictures shown %ld, refused by the player %ld, "
                "latency p50 %.1f ms p99 %.1f ms\n",
                delivered, expected, lost, shown, refused, p50_ms, p99_ms);
    std::printf("{\"streams\":%d,\"sub_streams\":%d,\"main_streams\":%d,\"seconds\":%.1f,"
                "\"cpu_percent_per_stream\":%.2f,\"ffmpeg_cpu_percent_sub\":%.3f,\"ffmpeg_cpu_percent_main\":%.3f,"
                "\"ffmpeg_cpu_percent_per_stream\":%.2f,\"network_cpu_percent_per_stream\":%.3f,\"overhead_percent\":%.1f,\"overhead_goal_percent\":20,"
                "\"frames_delivered\":%ld,\"frames_lost\":%ld,\"pictures_shown\":%ld,\"pictures_not_shown\":%ld,"
                "\"latency_p50_ms\":%.1f,\"latency_p99_ms\":%.1f,\"cores\":%u,\"load_average\":%.1f}\n",
                n, kSub, kMain, wall, 100.0 * ours / n, 100.0 * ref_sub, 100.0 * ref_main, 100.0 * ref / n,
                100.0 * net_share / n, 100.0 * overhead, delivered, lost, shown, std::max(0L, delivered - shown), p50_ms, p99_ms,
                std::thread::hardware_concurrency(), load_average());
    ZTNetRelease();
    ZTPlayDeinitPlayLib();
    return 0;
}
