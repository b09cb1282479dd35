// ONVIF previews at 1080p: H.264 at 25 frames per second from GStreamer's
// RTSP server (in the simulated camera, a child process whose work is not
// counted) through the ONVIF SDK into live play instances, 1 and 8 streams
// at once, against ffmpeg on the same mount in the same run:
//   decode:       `ffmpeg -rtsp_transport tcp -i rtsp://... -f null -`
//   receive only: the SDK's frames to no player, against `... -c copy -f null -`
// The phases are interleaved (ours, ffmpeg's, for 1 then for 8 streams);
// each plays the whole clip, so every stream is due the same frames.
//
// Figures: CPU per stream and the ratios ours / ffmpeg's (goals: decode at
// most 1.1, receive at most 1.0), frames lost (clip frames not delivered)
// and pictures not shown. Both sides are judged over the same window of
// each phase, from 2 s after its start to 1 s before the clip's end, as CPU
// per second: ffmpeg's start (process start, RTSP handshake and probing)
// was most of a one-stream copy's whole run, so a run less a one-frame run
// left a few tens of milliseconds to judge. ffmpeg's window is its live
// threads' run time. The whole runs, and those less a one-frame run of as
// many processes, are printed beside. A phase in which a stream receives
// no frame fails: it has no ratio.
//
// Usage: bench_onvif [clip seconds]   (default 10, at least 5). Last line: one JSON object.
#include "ZTOnvif.h"
#include "ZTPlay.h"
#include "../bench_process.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono;

namespace {

constexpr int kFps = 25;
// The judged window of a phase: from this long after its start to a second
// before the clip's end.
constexpr double kWarmS = 2.0;

std::string source_dir()
{
    const char* v = std::getenv("ZT_SOURCE_DIR");
    return v && *v ? v : ZT_BENCH_SOURCE_DIR;
}

std::string cache_dir()
{
    const char* v = std::getenv("ZT_BENCH_CACHE");
    std::string d = v && *v ? v : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.cache/zt_onvif";
    std::string cmd = "mkdir -p '" + d + "'";
    if (std::system(cmd.c_str()) != 0)
        return "/tmp";
    return d;
}

// The simulated camera with the GStreamer mount, until the pipe closes.
struct Camera {
    pid_t pid = -1;
    int in = -1;
    int soap = 0, rtsp = 0;
    bool start(int seconds)
    {
        int a[2], b[2];
        if (pipe(a) != 0 || pipe(b) != 0)
            return false;
        std::string cfg = R"({"profiles": 1, "gst": ["h264"], "stream_paths": ["h264"], "gst_size": "1920x1080", )"
                          R"("gst_seconds": )" +
                          std::to_string(seconds) + R"(, "cache": ")" + cache_dir() + R"("})";
        std::string script = source_dir() + "/tools/onvifsim/onvifsim.py";
        pid = fork();
        if (pid == 0) {
            dup2(a[0], 0);
            dup2(b[1], 1);
            close(a[1]);
            close(b[0]);
            execl("/usr/bin/python3", "python3", script.c_str(), "--config", cfg.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(a[0]);
        close(b[1]);
        in = a[1];
        FILE* f = fdopen(b[0], "r");
        char line[256] = {0};
        int snap = 0;
        // The first start makes the 1080p clip with ffmpeg: allow it time.
        bool ok = f && fgets(line, sizeof line, f) && std::sscanf(line, "READY %d %d %d", &soap, &snap, &rtsp) == 3;
        if (f)
            fclose(f);
        return ok && rtsp > 0;
    }
    ~Camera()
    {
        if (in >= 0)
            close(in);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
};

struct Stream {
    ZTPLAY_HANDLE play = nullptr;
    int32_t index = -1;
    std::mutex m;
    long video = 0, shown = 0, refused = 0;
    int32_t last_shown = -1;
    bool ended = false;
    steady_clock::time_point last_frame = steady_clock::now();

    static void on_data(void* f, uint32_t len, void* user)
    {
        auto* s = static_cast<Stream*>(user);
        const uint8_t* p = static_cast<const uint8_t*>(f);
        {
            std::lock_guard<std::mutex> l(s->m);
            if (p[4] != 'A')
                ++s->video;
            s->last_frame = steady_clock::now();
        }
        if (s->play && ZTPlayInputNetFrame(s->play, static_cast<__ZT_FRAME_S__*>(f), int(len)) != 0) {
            std::lock_guard<std::mutex> l(s->m);
            ++s->refused;
        }
    }
    static void on_status(uint32_t status, void* user)
    {
        auto* s = static_cast<Stream*>(user);
        std::lock_guard<std::mutex> l(s->m);
        if (status == 204)
            s->ended = true;
    }
    static int on_render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* s = static_cast<Stream*>(user);
        std::lock_guard<std::mutex> l(s->m);
        if (pic->Head.FrameNo != s->last_shown) {
            s->last_shown = pic->Head.FrameNo;
            ++s->shown;
        }
        // Done here: no window to draw into, and the player's copy of each
        // picture for its picture callback (an RGB image a live view never
        // asks for) is not work the reference does.
        return 0;
    }
};

void no_bmp(const PICTURE_RENDER_INFO*, void*) {}

struct Result {
    double cpu_per_stream = 0;
    double window_cpu_per_stream_s = 0; // CPU s per s of the judged window
    long lost = 0, not_shown = 0, refused = 0;
    int silent = 0; // streams that received no video frame
};

// n previews of the clip through the SDK, with or without players.
Result run_sdk(void* dev, int n, bool play, int seconds)
{
    std::vector<Stream> streams(static_cast<size_t>(n));
    const double cpu0 = cpu_seconds();
    for (auto& s : streams) {
        if (play) {
            s.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
            ZTPlayManyCallbacks cbs{};
            cbs.user = &s;
            cbs.video_render = &Stream::on_render;
            ZTPlayRegisterManyCallbacks(s.play, &cbs);
            PictureCallbackParam pic{};
            pic.callback = no_bmp; // no window: pictures go to the application
            ZTPlayRegisterPictureCallback(s.play, &pic);
            ZTPlayStartPlay(s.play);
        }
        ZTNetPreviewParam pp{};
        pp.data_callback = &Stream::on_data;
        pp.status_callback = &Stream::on_status;
        pp.user = &s;
        s.index = ZTOnvifStartPreview(dev, &pp);
    }
    const long due = long(seconds) * kFps;
    const auto started = steady_clock::now();
    const auto deadline = started + std::chrono::seconds(seconds + 15);
    const auto window_from = started + duration_cast<steady_clock::duration>(duration<double>(kWarmS));
    const auto window_to = started + std::chrono::seconds(seconds - 1);
    double w0 = -1, w1 = -1;
    steady_clock::time_point t0, t1;
    // Until every stream has had its clip (or ended, or went quiet).
    for (;;) {
        std::this_thread::sleep_for(milliseconds(50));
        const auto now = steady_clock::now();
        if (w0 < 0 && now >= window_from) {
            w0 = cpu_seconds();
            t0 = now;
        }
        if (w0 >= 0 && w1 < 0 && now >= window_to) {
            w1 = cpu_seconds();
            t1 = now;
        }
        bool all = true;
        for (auto& s : streams) {
            std::lock_guard<std::mutex> l(s.m);
            bool quiet = s.video > 0 && steady_clock::now() - s.last_frame > milliseconds(1500);
            all = all && (s.video >= due || s.ended || quiet);
        }
        if (all || steady_clock::now() > deadline)
            break;
    }
    // CPU up to the clip's end; the wait for the last pictures is not counted
    // (the player redraws its last picture while it waits).
    const double cpu1 = cpu_seconds();
    if (play)
        std::this_thread::sleep_for(milliseconds(1000));
    Result r;
    for (auto& s : streams) {
        ZTOnvifStopPreview(dev, s.index);
        std::lock_guard<std::mutex> l(s.m);
        r.lost += std::max(0L, due - s.video);
        if (s.video == 0)
            ++r.silent;
        if (play)
            r.not_shown += std::max(0L, s.video - s.shown);
        r.refused += s.refused;
    }
    r.cpu_per_stream = (cpu1 - cpu0) / n;
    if (w1 >= 0 && t1 > t0)
        r.window_cpu_per_stream_s = (w1 - w0) / duration<double>(t1 - t0).count() / n;
    for (auto& s : streams)
        if (s.play) {
            ZTPlayStopPlay(s.play);
            ZTPlayDestroyPlayInstance(s.play);
        }
    return r;
}

// n ffmpeg processes on the same mount; their CPU per stream. With
// one_frame, each stops after its first frame: its start. *window (when
// asked): their CPU per stream per second over the judged window.
double run_ffmpeg(int rtsp_port, int n, bool copy, int seconds, bool one_frame = false, double* window = nullptr)
{
    std::string url = "rtsp://admin:123456@127.0.0.1:" + std::to_string(rtsp_port) + "/h264";
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        pid_t p = fork();
        if (p == 0) {
            std::string t = std::to_string(seconds + 1);
            const char* limit = one_frame ? "-frames:v" : "-t";
            const char* amount = one_frame ? "1" : t.c_str();
            if (copy)
                execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-rtsp_transport", "tcp", "-i",
                       url.c_str(), limit, amount, "-c", "copy", "-f", "null", "-", (char*)nullptr);
            else // one decoding thread, as the player decodes a stream on one
                execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-rtsp_transport", "tcp",
                       "-i", url.c_str(), limit, amount, "-f", "null", "-", (char*)nullptr);
            _exit(127);
        }
        pids.push_back(p);
    }
    if (window) {
        auto threads_cpu = [&] {
            double sum = 0;
            for (pid_t p : pids)
                sum += std::max(0.0, thread_cpu_seconds_of(p));
            return sum;
        };
        const auto started = steady_clock::now();
        std::this_thread::sleep_until(started + duration_cast<steady_clock::duration>(duration<double>(kWarmS)));
        const auto t0 = steady_clock::now();
        const double a = threads_cpu();
        std::this_thread::sleep_until(started + std::chrono::seconds(seconds - 1));
        const auto t1 = steady_clock::now();
        const double b = threads_cpu();
        *window = t1 > t0 ? (b - a) / duration<double>(t1 - t0).count() / n : 0;
    }
    double cpu = 0;
    for (pid_t p : pids) {
        int status = 0;
        rusage ru{};
        if (wait4(p, &status, 0, &ru) == p)
            cpu += ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    }
    return cpu / n;
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 10;
    Camera cam;
    if (!cam.start(seconds)) {
        std::fprintf(stderr, "the simulated camera did not start\n");
        return 1;
    }
    ZTPlayInitPlayLib(4, 0, nullptr);
    ZTOnvifInit();
    std::atomic<bool> online{false};
    ZTNetConnectionParam cp{};
    cp.address = "127.0.0.1";
    cp.port = cam.soap;
    cp.user = "admin";
    cp.password = "123456";
    cp.user_data = &online;
    cp.status_callback_old = [](uint32_t s, void* u) {
        if (s == 101)
            static_cast<std::atomic<bool>*>(u)->store(true);
    };
    void* dev = ZTOnvifConnectionStart(&cp);
    for (int i = 0; i < 1000 && !online.load(); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    if (!online.load()) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }

    struct Row {
        int n;
        Result play, recv;
        double ff_decode, ff_copy;           // whole runs
        double ff_decode_start, ff_copy_start; // one-frame runs
        double ff_decode_window, ff_copy_window; // CPU s per s of the judged window
        double ff_decode_net() const { return ff_decode - ff_decode_start; }
        double ff_copy_net() const { return ff_copy - ff_copy_start; }
    };
    // Ours over ffmpeg's without its start; -1 where the phase has no figure.
    auto ratio = [](const Result& ours, double ff) { return ours.silent == 0 && ff > 0 ? ours.cpu_per_stream / ff : -1.0; };
    // The judged one: both over the same window of their phase.
    auto window_ratio = [](const Result& ours, double ff) {
        return ours.silent == 0 && ff > 0 && ours.window_cpu_per_stream_s > 0 ? ours.window_cpu_per_stream_s / ff : -1.0;
    };
    std::vector<Row> rows;
    long lost = 0, not_shown = 0, refused = 0;
    int silent = 0;
    for (int n : {1, 8}) {
        Row row{};
        row.n = n;
        row.play = run_sdk(dev, n, true, seconds);
        row.ff_decode = run_ffmpeg(cam.rtsp, n, false, seconds, false, &row.ff_decode_window);
        row.ff_decode_start = run_ffmpeg(cam.rtsp, n, false, seconds, true);
        row.recv = run_sdk(dev, n, false, seconds);
        row.ff_copy = run_ffmpeg(cam.rtsp, n, true, seconds, false, &row.ff_copy_window);
        row.ff_copy_start = run_ffmpeg(cam.rtsp, n, true, seconds, true);
        lost += row.play.lost + row.recv.lost;
        not_shown += row.play.not_shown;
        refused += row.play.refused;
        silent += row.play.silent + row.recv.silent;
        auto figure = [](const Result& r, double ours_ratio) {
            char b[64];
            if (r.silent > 0)
                std::snprintf(b, sizeof b, "FAILED, %d stream(s) received nothing", r.silent);
            else
                std::snprintf(b, sizeof b, "judged ratio %.2f", ours_ratio);
            return std::string(b);
        };
        std::printf("%d stream(s) of 1080p25 H.264, %d s: decode %.4f s CPU a second per stream in the window "
                    "(ffmpeg %.4f; whole runs %.3f s, ffmpeg %.3f s without its start, %.3f s whole; %s), receive "
                    "%.4f s a second (ffmpeg -c copy %.4f; whole runs %.3f s, ffmpeg %.3f s without its start, %.3f s "
                    "whole; %s), frames lost %ld, pictures not shown %ld\n",
                    n, seconds, row.play.window_cpu_per_stream_s, row.ff_decode_window, row.play.cpu_per_stream,
                    row.ff_decode_net(), row.ff_decode,
                    figure(row.play, window_ratio(row.play, row.ff_decode_window)).c_str(),
                    row.recv.window_cpu_per_stream_s, row.ff_copy_window, row.recv.cpu_per_stream, row.ff_copy_net(),
                    row.ff_copy, figure(row.recv, window_ratio(row.recv, row.ff_copy_window)).c_str(),
                    row.play.lost + row.recv.lost, row.play.not_shown);
        rows.push_back(row);
    }
    ZTOnvifConnectionStop(&dev);
    ZTOnvifRelease();
    ZTPlayDeinitPlayLib();

    const double d1 = window_ratio(rows[0].play, rows[0].ff_decode_window),
                 d8 = window_ratio(rows[1].play, rows[1].ff_decode_window);
    const double r1 = window_ratio(rows[0].recv, rows[0].ff_copy_window),
                 r8 = window_ratio(rows[1].recv, rows[1].ff_copy_window);
    // Beside, not judged: the whole runs against ffmpeg's less its start.
    const double wd1 = ratio(rows[0].play, rows[0].ff_decode_net()), wd8 = ratio(rows[1].play, rows[1].ff_decode_net());
    const double wr1 = ratio(rows[0].recv, rows[0].ff_copy_net()), wr8 = ratio(rows[1].recv, rows[1].ff_copy_net());
    const bool met = silent == 0 && lost == 0 && d1 >= 0 && d1 <= 1.1 && d8 >= 0 && d8 <= 1.1 && r1 >= 0 && r1 <= 1.0 &&
                     r8 >= 0 && r8 <= 1.0;
    std::printf("{\"clip_seconds\":%d,\"width\":1920,\"height\":1080,\"fps\":%d,"
                "\"cpu_s_per_stream_1\":%.3f,\"ffmpeg_cpu_s_per_stream_1\":%.3f,\"ffmpeg_whole_cpu_s_per_stream_1\":%.3f,"
                "\"cpu_ratio_1\":%.3f,"
                "\"cpu_s_per_stream_8\":%.3f,\"ffmpeg_cpu_s_per_stream_8\":%.3f,\"ffmpeg_whole_cpu_s_per_stream_8\":%.3f,"
                "\"cpu_ratio_8\":%.3f,\"cpu_ratio_goal\":1.1,"
                "\"recv_cpu_s_per_stream_1\":%.3f,\"ffmpeg_copy_cpu_s_per_stream_1\":%.3f,"
                "\"ffmpeg_copy_whole_cpu_s_per_stream_1\":%.3f,\"recv_ratio_1\":%.3f,"
                "\"recv_cpu_s_per_stream_8\":%.3f,\"ffmpeg_copy_cpu_s_per_stream_8\":%.3f,"
                "\"ffmpeg_copy_whole_cpu_s_per_stream_8\":%.3f,\"recv_ratio_8\":%.3f,"
                "\"recv_ratio_goal\":1.0,\"judged\":\"CPU a second over each phase's window\","
                "\"window_cpu_s_a_second_1\":%.4f,\"ffmpeg_window_cpu_s_a_second_1\":%.4f,"
                "\"window_cpu_s_a_second_8\":%.4f,\"ffmpeg_window_cpu_s_a_second_8\":%.4f,"
                "\"recv_window_cpu_s_a_second_1\":%.4f,\"ffmpeg_copy_window_cpu_s_a_second_1\":%.4f,"
                "\"recv_window_cpu_s_a_second_8\":%.4f,\"ffmpeg_copy_window_cpu_s_a_second_8\":%.4f,"
                "\"whole_cpu_ratio_1\":%.3f,\"whole_cpu_ratio_8\":%.3f,\"whole_recv_ratio_1\":%.3f,"
                "\"whole_recv_ratio_8\":%.3f,\"streams_silent\":%d,\"frames_lost\":%ld,"
                "\"frames_lost_goal\":0,\"pictures_not_shown\":%ld,"
                "\"refused_by_player\":%ld,\"met\":%s,\"cores\":%u,\"load_average\":%.1f}\n",
                seconds, kFps, rows[0].play.cpu_per_stream, rows[0].ff_decode_net(), rows[0].ff_decode, d1,
                rows[1].play.cpu_per_stream, rows[1].ff_decode_net(), rows[1].ff_decode, d8,
                rows[0].recv.cpu_per_stream, rows[0].ff_copy_net(), rows[0].ff_copy, r1, rows[1].recv.cpu_per_stream,
                rows[1].ff_copy_net(), rows[1].ff_copy, r8, rows[0].play.window_cpu_per_stream_s,
                rows[0].ff_decode_window, rows[1].play.window_cpu_per_stream_s, rows[1].ff_decode_window,
                rows[0].recv.window_cpu_per_stream_s, rows[0].ff_copy_window, rows[1].recv.window_cpu_per_stream_s,
                rows[1].ff_copy_window, wd1, wd8, wr1, wr8, silent, lost, not_shown, refused, met ? "true" : "false",
                std::thread::hardware_concurrency(), load_average());
    std::fflush(stdout);
    if (silent > 0)
        return 1; // a phase without frames measured nothing
    return met ? 0 : 2;
}
