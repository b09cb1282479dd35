// Decoding speed of one play instance against ffmpeg on the same input, and
// 16 live 1080p instances at once.
//
// 1. A 1080p25 H.264 and an H.265 stream made by ffmpeg are fed frame by
//    frame into one live instance (real time, empty render callback); its
//    pictures per second are set against
//    `ffmpeg -threads 1 -benchmark -i in -f null -` run on the same file.
// 2. 16 live instances (cushion 200 ms) each take the H.264 stream at 25
//    frames per second: total CPU of the process and the p99 deviation of
//    the intervals between shown pictures from the frames' 40 ms.
// Last line: one JSON object.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "ZTPlay.h"
#include "zt_media_fixture.h"

using namespace zt_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSeconds = 10;
constexpr int kFps = 25;
constexpr int kLiveInstances = 16;
constexpr int kLiveSeconds = 8;
constexpr uint64_t kEpoch = 1700000000000000ull;

std::string cache()
{
    std::string d = env_or("ZT_BENCH_CACHE_DIR", "./bench-cache");
    ::mkdir(d.c_str(), 0755);
    return d;
}

// A 1080p25 elementary stream, one key frame a second, no B frames.
std::string make_stream(Codec c)
{
    std::string path = cache() + "/testsrc_1080p25_" + std::to_string(kSeconds) + "s." + codec_name(c);
    cached_file(path, [&](const std::string& tmp) {
        std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -t " +
                          std::to_string(kSeconds) + " -pix_fmt yuv420p -bf 0 -g 25 ";
        if (c == Codec::H264)
            cmd += "-c:v libx264 -preset veryfast -f h264 ";
        else
            cmd += "-c:v libx265 -preset ultrafast -x265-params log-level=error:bframes=0 -f hevc ";
        return run_command(cmd + shell_quote(tmp));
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
        ++no;
        f.frames.push_back(make_frame(au.data, frame_codec(c), au.key ? 'I' : 'P', no, 1920, 1080,
                                      kEpoch + uint64_t(no) * 40000, kFps));
    }
    return f;
}

// ffmpeg's own single-threaded decode: frames per second from its rtime.
double ffmpeg_fps(const std::string& es, Codec c, size_t frames)
{
    std::string out = command_output(std::string("ffmpeg -nostdin -hide_banner -threads 1 -benchmark -f ") +
                                     codec_name(c) + " -i " + shell_quote(es) + " -f null - 2>&1");
    size_t at = out.rfind("rtime=");
    if (at == std::string::npos)
        return 0;
    double rtime = std::atof(out.c_str() + at + 6);
    return rtime > 0 ? double(frames) / rtime : 0;
}

void no_bmp(const PICTURE_RENDER_INFO*, void*) {}

struct Shown {
    std::mutex m;
    int last_no = -1;
    int count = 0;
    std::vector<Clock::time_point> at; // first showing of each picture
    bool keep_times = false;
    static int render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* self = static_cast<Shown*>(user);
        std::lock_guard<std::mutex> lock(self->m);
        if (pic->Head.FrameNo != self->last_no) {
            self->last_no = pic->Head.FrameNo;
            ++self->count;
            if (self->keep_times)
                self->at.push_back(Clock::now());
        }
        return 0; // the application drew it: nothing for the player to do
    }
    int shown()
    {
        std::lock_guard<std::mutex> lock(m);
        return count;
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

// One real-time instance decodes as fast as it can; the feeder keeps its
// queue short as a network session honouring -1 would.
double player_fps(Frames& in)
{
    Shown shown;
    ZTPLAY_HANDLE h = make_live(shown);
    ZTPlayStartPlay(h);
    auto t0 = Clock::now();
    for (auto& f : in.frames) {
        while (ZTPlayGetNetPlayBufNum(h) >= 50)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ZTPlayInputNetFrame(h, as_frame(f), int(f.size()));
    }
    const int want = int(in.frames.size());
    while (shown.shown() < want && Clock::now() - t0 < std::chrono::seconds(120))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    ZTPlayStopPlay(h);
    ZTPlayDestroyPlayInstance(h);
    return shown.shown() == want ? want / secs : 0;
}

double cpu_seconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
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

} // namespace

int main()
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    struct Row {
        const char* name;
        Codec codec;
        double player = 0, ffmpeg = 0;
        size_t frames = 0;
    } rows[] = {{"h264", Codec::H264}, {"h265", Codec::H265}};
    Frames h264;
    for (Row& r : rows) {
        std::string es = make_stream(r.codec);
        Frames f = frames_of(es, r.codec);
        r.frames = f.frames.size();
        if (r.frames == 0) {
            std::fprintf(stderr, "no %s stream\n", r.name);
            return 1;
        }
        // Best of two runs each, alternating, so both see the same machine.
        for (int run = 0; run < 2; ++run) {
            r.ffmpeg = std::max(r.ffmpeg, ffmpeg_fps(es, r.codec, r.frames));
            r.player = std::max(r.player, player_fps(f));
        }
        std::printf("%s 1080p: player %.1f fps, ffmpeg -threads 1 %.1f fps, ratio %.3f (%zu frames)\n", r.name,
                    r.player, r.ffmpeg, r.ffmpeg > 0 ? r.player / r.ffmpeg : 0.0, r.frames);
        std::fflush(stdout);
        if (r.codec == Codec::H264)
            h264 = std::move(f);
    }
    LiveResult live = live_instances(h264);
    std::printf("%d live 1080p25 instances: cpu %.0f %% of one core, p99 jitter %.2f ms, median interval %.2f ms, "
                "%d pictures\n",
                kLiveInstances, live.cpu_percent, live.p99_jitter_ms, live.median_interval_ms, live.pictures);
    std::printf("{\"h264_player_fps\":%.1f,\"h264_ffmpeg_fps\":%.1f,\"h264_ratio\":%.3f,"
                "\"h265_player_fps\":%.1f,\"h265_ffmpeg_fps\":%.1f,\"h265_ratio\":%.3f,"
                "\"live_instances\":%d,\"live_cpu_percent\":%.1f,\"live_p99_jitter_ms\":%.2f,"
                "\"live_median_interval_ms\":%.2f,\"live_pictures\":%d,\"cores\":%u,\"load_average\":%.1f}\n",
                rows[0].player, rows[0].ffmpeg, rows[0].ffmpeg > 0 ? rows[0].player / rows[0].ffmpeg : 0.0,
                rows[1].player, rows[1].ffmpeg, rows[1].ffmpeg > 0 ? rows[1].player / rows[1].ffmpeg : 0.0,
                kLiveInstances, live.cpu_percent, live.p99_jitter_ms, live.median_interval_ms, live.pictures,
                std::thread::hardware_concurrency(), load_average());
    ZTPlayDeinitPlayLib();
    return 0;
}
