// Decoding cost of one play instance against ffmpeg on the same input, and
// 16 live 1080p instances at once.
//
// 1. Camera-like 1080p25 H.264 and H.265 streams (a moving test picture
//    under noise, about 5 Mbit/s, no B frames; 400 frames made by ffmpeg
//    and cached, played five times over: 2000 frames) are fed frame by
//    frame into one live instance (real time, empty render callback). Its
//    CPU per picture (and pictures per second) is set against
//    `ffmpeg -threads 1 -benchmark -f <codec> -i in -f null -` decoding the
//    same 2000 frames, in rounds that alternate the two (medians and spread).
// 2. 16 live instances (cushion 200 ms) each take the H.264 stream at 25
//    frames per second: total CPU of the process and the p99 deviation of
//    the intervals between shown pictures from the frames' 40 ms.
// Usage: bench_player [rounds (default 3)]. Last line: one JSON object, the
// goals judged.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "Base/zt_cpus.h"
#include "ZTPlay.h"
#include "zt_media_fixture.h"
#include "../bench_process.h"

using namespace zt_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClipFrames = 400;
constexpr int kLoops = 5; // 2000 frames a measurement
constexpr int kFps = 25;
constexpr int kKbps = 5000;
const int kLiveInstances = std::getenv("ZT_BENCH_LIVE") ? std::atoi(std::getenv("ZT_BENCH_LIVE")) : 16;
constexpr int kLiveSeconds = 8;
constexpr uint64_t kEpoch = 1700000000000000ull;

std::string cache()
{
    std::string d = env_or("ZT_BENCH_CACHE_DIR", "./bench-cache");
    ::mkdir(d.c_str(), 0755);
    return d;
}

// A camera-like 1080p25 elementary stream, one key frame a second, no B
// frames, headers with every key frame (so copies of it follow each other).
std::string make_clip(Codec c)
{
    const std::string rate = std::to_string(kKbps);
    std::string path = cache() + "/camera_1080p25_n" + std::to_string(kClipFrames) + "_b" + rate + "." + codec_name(c);
    cached_file(path, [&](const std::string& tmp) {
        std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                          "'testsrc2=size=1920x1080:rate=25,noise=alls=10:allf=t' -frames:v " +
                          std::to_string(kClipFrames) + " -pix_fmt yuv420p -b:v " + rate + "k -maxrate " + rate +
                          "k -bufsize " + std::to_string(2 * kKbps) + "k ";
        if (c == Codec::H264)
            cmd += "-c:v libx264 -preset veryfast -bf 0 -g 25 -keyint_min 25 -sc_threshold 0 "
                   "-x264-params repeat-headers=1 -f h264 ";
        else
            cmd += "-c:v libx265 -preset ultrafast -x265-params "
                   "log-level=error:bframes=0:keyint=25:min-keyint=25:scenecut=0:repeat-headers=1 -f hevc ";
        return run_command(cmd + shell_quote(tmp));
    });
    return path;
}

// The clip played kLoops times over, as one file for ffmpeg.
std::string make_stream(Codec c)
{
    const std::string clip = make_clip(c);
    const std::string path = clip + ".x" + std::to_string(kLoops);
    cached_file(path, [&](const std::string& tmp) {
        std::string cmd = "cat";
        for (int i = 0; i < kLoops; ++i)
            cmd += " " + shell_quote(clip);
        return run_command(cmd + " > " + shell_quote(tmp));
    });
    return path;
}

struct Frames {
    std::vector<std::vector<uint8_t>> frames;
};

Frames frames_of(const std::string& es, Codec c)
{
    Frames f;
    std::vector<AccessUnit> aus = load_access_units(es, c);
    int no = 0;
    for (const AccessUnit& au : aus) {
        if (no == 0 && !au.key)
            continue;
        ++no;
        f.frames.push_back(make_frame(au.data, frame_codec(c), au.key ? 'I' : 'P', no, 1920, 1080,
                                      kEpoch + uint64_t(no) * 40000, kFps));
    }
    return f;
}

struct Run {
    double fps = 0;        // pictures per second of wall time
    double cpu_us = 0;     // CPU per picture
};

// ffmpeg's own single-threaded decode: from its rtime, utime and stime.
Run ffmpeg_run(const std::string& es, Codec c, size_t frames)
{
    std::string out = command_output(std::string("ffmpeg -nostdin -hide_banner -threads 1 -benchmark -f ") +
                                     codec_name(c) + " -i " + shell_quote(es) + " -f null - 2>&1");
    size_t r = out.rfind("rtime="), u = out.rfind("utime="), st = out.rfind("stime=");
    Run run;
    if (r == std::string::npos || u == std::string::npos || st == std::string::npos)
        return run;
    double rtime = std::atof(out.c_str() + r + 6);
    double cpu = std::atof(out.c_str() + u + 6) + std::atof(out.c_str() + st + 6);
    run.fps = rtime > 0 ? double(frames) / rtime : 0;
    run.cpu_us = 1e6 * cpu / double(frames);
    return run;
}

void no_bmp(const PICTURE_RENDER_INFO*, void*) {}

struct Shown {
    std::mutex m;
    std::condition_variable cv;
    int last_no = -1;
    int count = 0;
    int wake_at = -1; // the count a waiting feeder wants (-1: none waits)
    std::vector<Clock::time_point> at; // first showing of each picture
    bool keep_times = false;
    static int render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* self = static_cast<Shown*>(user);
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(self->m);
            if (pic->Head.FrameNo != self->last_no) {
                self->last_no = pic->Head.FrameNo;
                ++self->count;
                if (self->keep_times)
                    self->at.push_back(Clock::now());
                if (self->wake_at >= 0 && self->count >= self->wake_at) {
                    self->wake_at = -1;
                    wake = true;
                }
            }
        }
        if (wake)
            self->cv.notify_one();
        return 0; // the application drew it: nothing for the player to do
    }
    int shown()
    {
        std::lock_guard<std::mutex> lock(m);
        return count;
    }
    // Waits until `n` pictures were shown; false after the deadline.
    bool wait_for_count(int n, Clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m);
        while (count < n) {
            wake_at = n;
            if (cv.wait_until(lock, deadline) == std::cv_status::timeout && count < n) {
                wake_at = -1;
                return false;
            }
        }
        return true;
    }
};

ZTPLAY_HANDLE make_live(Shown& shown)
{
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(2);
    ZTPlayManyCallbacks cbs{};
    cbs.user = &shown;
    cbs.video_render = &Shown::render;
    ZTPlayRegisterManyCallbacks(h, &cbs);
    PictureCallbackParam pic{};
    pic.callback = no_bmp; // no window: pictures go to the application
    ZTPlayRegisterPictureCallback(h, &pic);
    return h;
}

// One real-time instance decodes as fast as it can; the feeder keeps at
// most 50 frames ahead of the screen, as a network session honouring -1
// would, and sleeps until 25 of them were shown (no polling of its own in
// the player's figure).
Run player_run(Frames& in)
{
    Shown shown;
    ZTPLAY_HANDLE h = make_live(shown);
    ZTPlayStartPlay(h);
    const double c0 = cpu_seconds();
    auto t0 = Clock::now();
    const auto deadline = t0 + std::chrono::seconds(120);
    const int want = int(in.frames.size());
    int fed = 0;
    for (auto& f : in.frames) {
        if (fed - shown.shown() >= 50 && !shown.wait_for_count(fed - 25, deadline))
            break;
        ZTPlayInputNetFrame(h, as_frame(f), int(f.size()));
        ++fed;
    }
    shown.wait_for_count(want, deadline);
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = cpu_seconds() - c0;
    ZTPlayStopPlay(h);
    ZTPlayDestroyPlayInstance(h);
    Run run;
    if (shown.shown() == want) {
        run.fps = want / secs;
        run.cpu_us = 1e6 * cpu / want;
    }
    return run;
}

struct LiveResult {
    double cpu_percent = 0; // 100 = one core
    double p99_jitter_ms = 0;
    double median_interval_ms = 0;
    int pictures = 0;
};

LiveResult live_instances(Frames& in)
{
    std::vector<Shown> shown(kLiveInstances);
    std::vector<ZTPLAY_HANDLE> hs;
    for (auto& s : shown) {
        s.keep_times = true;
        ZTPLAY_HANDLE h = make_live(s);
        ZTPlaySetCushionRange(h, 1, 200);
        hs.push_back(h);
    }
    const size_t total = std::min(in.frames.size(), size_t(kLiveSeconds * kFps));
    // Three frames of network buffer, then one frame every 40 ms.
    for (size_t i = 0; i < 3; ++i)
        for (auto h : hs)
            ZTPlayInputNetFrame(h, as_frame(in.frames[i]), int(in.frames[i].size()));
    for (auto h : hs)
        ZTPlayStartPlay(h);
    double cpu0 = cpu_seconds();
    auto t0 = Clock::now();
    for (size_t i = 3; i < total; ++i) {
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(40 * (i - 2)));
        for (auto h : hs)
            ZTPlayInputNetFrame(h, as_frame(in.frames[i]), int(in.frames[i].size()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    double cpu = cpu_seconds() - cpu0;
    for (auto h : hs) {
        ZTPlayStopPlay(h);
        ZTPlayDestroyPlayInstance(h);
    }
    LiveResult r;
    r.cpu_percent = 100.0 * cpu / wall;
    std::vector<double> dev, iv;
    for (auto& s : shown) {
        r.pictures += s.count;
        for (size_t i = 3; i < s.at.size(); ++i) { // past the start
            double ms = std::chrono::duration<double, std::milli>(s.at[i] - s.at[i - 1]).count();
            iv.push_back(ms);
            dev.push_back(std::fabs(ms - 40.0));
        }
    }
    std::sort(dev.begin(), dev.end());
    std::sort(iv.begin(), iv.end());
    if (!dev.empty()) {
        r.p99_jitter_ms = dev[std::min(dev.size() - 1, size_t(dev.size() * 0.99))];
        r.median_interval_ms = iv[iv.size() / 2];
    }
    return r;
}

// The machine's 1-minute load when the run ended: the figures mean little
// on a machine busy with other work.
} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3; // 0: the live instances only
    ZTPlayInitPlayLib(4, 0, nullptr);
    struct Row {
        const char* name;
        Codec codec;
        std::vector<double> ratio{}, player_us{}, ffmpeg_us{}, player_fps{}, ffmpeg_fps{};
        size_t frames = 0;
        double kbps = 0;
    } rows[] = {{"h264", Codec::H264}, {"h265", Codec::H265}};
    Frames h264;
    for (Row& r : rows) {
        std::string es = make_stream(r.codec);
        Frames f = frames_of(es, r.codec);
        r.frames = f.frames.size();
        if (rounds == 0) {
            if (r.codec == Codec::H264)
                h264 = std::move(f);
            continue;
        }
        if (r.frames < 2000) {
            std::fprintf(stderr, "no %s stream of 2000 frames\n", r.name);
            return 1;
        }
        size_t bytes = 0;
        for (auto& fr : f.frames)
            bytes += fr.size() - 40;
        r.kbps = double(bytes) * 8 * kFps / double(r.frames) / 1000.0;
        // Alternating rounds, so both see the same machine.
        for (int round = 0; round < rounds; ++round) {
            Run a = player_run(f);
            Run b = ffmpeg_run(es, r.codec, r.frames);
            r.player_us.push_back(a.cpu_us);
            r.ffmpeg_us.push_back(b.cpu_us);
            r.player_fps.push_back(a.fps);
            r.ffmpeg_fps.push_back(b.fps);
            r.ratio.push_back(a.cpu_us > 0 ? b.cpu_us / a.cpu_us : 0);
        }
        std::printf("%s 1080p at %.0f kbit/s, %zu frames: CPU per picture player %.0f us, ffmpeg -threads 1 %.0f us, "
                    "ratio %.3f (%.3f..%.3f); player %.1f fps, ffmpeg %.1f fps\n",
                    r.name, r.kbps, r.frames, median(r.player_us), median(r.ffmpeg_us), median(r.ratio),
                    *std::min_element(r.ratio.begin(), r.ratio.end()), *std::max_element(r.ratio.begin(), r.ratio.end()),
                    median(r.player_fps), median(r.ffmpeg_fps));
        std::fflush(stdout);
        if (r.codec == Codec::H264)
            h264 = std::move(f);
    }
    LiveResult live = live_instances(h264);
    std::printf("%d live 1080p25 instances: cpu %.0f %% of one core, p99 jitter %.2f ms, median interval %.2f ms, "
                "%d pictures\n",
                kLiveInstances, live.cpu_percent, live.p99_jitter_ms, live.median_interval_ms, live.pictures);
    auto yes = [](bool met) { return met ? "true" : "false"; };
    auto lo = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); };
    auto hi = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    std::printf("{\"frames\":%zu,\"rounds\":%d,\"h264_kbps\":%.0f,\"h264_player_cpu_us\":%.1f,\"h264_ffmpeg_cpu_us\":%.1f,"
                "\"h264_ratio\":%.3f,\"h264_ratio_min\":%.3f,\"h264_ratio_max\":%.3f,"
                "\"h264_player_fps\":%.1f,\"h264_ffmpeg_fps\":%.1f,"
                "\"h265_kbps\":%.0f,\"h265_player_cpu_us\":%.1f,\"h265_ffmpeg_cpu_us\":%.1f,"
                "\"h265_ratio\":%.3f,\"h265_ratio_min\":%.3f,\"h265_ratio_max\":%.3f,"
                "\"h265_player_fps\":%.1f,\"h265_ffmpeg_fps\":%.1f,\"ratio_goal\":0.95,"
                "\"h264_goal_met\":%s,\"h265_goal_met\":%s,"
                "\"live_instances\":%d,\"live_cpu_percent\":%.1f,\"live_p99_jitter_ms\":%.2f,"
                "\"live_median_interval_ms\":%.2f,\"live_pictures\":%d,\"cores\":%u,\"load_average\":%.1f}\n",
                rows[0].frames, rounds, rows[0].kbps, median(rows[0].player_us), median(rows[0].ffmpeg_us),
                median(rows[0].ratio), lo(rows[0].ratio), hi(rows[0].ratio), median(rows[0].player_fps),
                median(rows[0].ffmpeg_fps), rows[1].kbps, median(rows[1].player_us), median(rows[1].ffmpeg_us),
                median(rows[1].ratio), lo(rows[1].ratio), hi(rows[1].ratio), median(rows[1].player_fps),
                median(rows[1].ffmpeg_fps), yes(median(rows[0].ratio) >= 0.95), yes(median(rows[1].ratio) >= 0.95),
                kLiveInstances, live.cpu_percent, live.p99_jitter_ms,
                live.median_interval_ms, live.pictures, unsigned(zt_usable_cpus()), load_average());
    ZTPlayDeinitPlayLib();
    return median(rows[0].ratio) >= 0.95 && median(rows[1].ratio) >= 0.95 ? 0 : 2;
}
