// Local file play and conversion against ffmpeg on the same input.
//
// The record-file benchmark's stream (1080p25 H.264 of about 4 Mbit/s, its
// ten-second libx264 clip repeated, here to one minute) is written to .mp4
// and .dat through ZTPlayInputRecordFile. Then, interleaved, three runs
// each of:
// - playing the .mp4 through a local-file instance as fast as it decodes
//   (render callback only, no view), process CPU per frame, against
//   `ffmpeg -threads 1 -i same.mp4 -f null -` (its CPU per frame);
// - converting a .dat of the same minute ten times over (ten minutes, about
//   320 MB) to .mp4 (ZTPlayConvertFileStart, until 100), process CPU (the
//   wall times, mostly the disk's, printed beside), against
//   `ffmpeg -f h264 -framerate 25 -i same.h264 -c copy` (a copy of one
//   minute lasted about as long as ffmpeg's start, so the difference of the
//   two was mostly noise).
// Best of three each. Goals: play at most 1.1 times ffmpeg's CPU per frame,
// conversion at most 1.0 times ffmpeg's copy, every converted file read
// whole by `ffprobe`. ffmpeg's figures hold its start (loading its
// libraries, opening and probing the file), which ours do not: one-frame
// runs of the same commands each round measure it, and both are judged
// without it (the whole runs' ratios printed beside). Last line: one JSON
// object.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>
#include <cstdlib>

#include "ZTPlay.h"
#include "zt_command.h"
#include "zt_media_fixture.h"

extern char** environ;

using namespace zt_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClipSeconds = 10;
constexpr int kRepeats = 6; // one minute
constexpr int kConvertRepeats = 10; // of that minute
constexpr int kRuns = 3;
constexpr uint64_t kEpoch = 1700000000000000ull;

std::string cache()
{
    std::string d = env_or("ZT_BENCH_CACHE_DIR", "./bench-cache");
    ::mkdir(d.c_str(), 0755);
    return d;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double process_cpu()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The same clip as the record-file benchmark, repeated to kRepeats.
std::string make_source()
{
    std::string clip = cache() + "/testsrc2_1080p25_4M_" + std::to_string(kClipSeconds) + "s.h264";
    cached_file(clip, [&](const std::string& tmp) {
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -t " +
                           std::to_string(kClipSeconds) +
                           " -pix_fmt yuv420p -c:v libx264 -preset veryfast -b:v 4M -maxrate 4M -bufsize 8M -bf 0 -g 25"
                           " -x264-params repeat-headers=1 -f h264 " + shell_quote(tmp));
    });
    std::string full = cache() + "/testsrc2_1080p25_4M_" + std::to_string(kClipSeconds * kRepeats) + "s.h264";
    cached_file(full, [&](const std::string& tmp) {
        std::string cmd = "cat";
        for (int i = 0; i < kRepeats; ++i)
            cmd += " " + shell_quote(clip);
        return run_command(cmd + " > " + shell_quote(tmp));
    });
    return full;
}

// Runs a program; its CPU seconds (user and system) and wall seconds.
bool run_measured(const std::vector<std::string>& args, double& cpu, double& wall)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto t0 = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid)
        return false;
    wall = seconds_since(t0);
    cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Play {
    std::mutex m;
    std::condition_variable cv;
    std::atomic<int> pictures{0};
    bool ended = false;
    static int render(__ZT_PICTURE_S__*, void* user, void*)
    {
        auto* p = static_cast<Play*>(user);
        ++p->pictures;
        p->cv.notify_all();
        return 0;
    }
    static void message(unsigned msg, void* user)
    {
        auto* p = static_cast<Play*>(user);
        if (msg != ZTPLAY_MSG_FILE_PLAY_END)
            return;
        std::lock_guard<std::mutex> l(p->m);
        p->ended = true;
        p->cv.notify_all();
    }
    static void no_bmp(const PICTURE_RENDER_INFO*, void*) {}
};

// CPU seconds of playing a file to its end through a local-file instance.
double play_once(const std::string& path, int frames)
{
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
    Play p;
    ZTPlayManyCallbacks cbs{};
    cbs.user = &p;
    cbs.video_render = &Play::render;
    ZTPlayRegisterManyCallbacks(h, &cbs);
    PictureCallbackParam pc{};
    pc.callback = &Play::no_bmp; // an output without a view
    ZTPlayRegisterPictureCallback(h, &pc);
    ZTPlaySetCallbackMessageEx(h, &Play::message, &p);
    if (ZTPlayOpenPlayFile(h, path.c_str()) != 0) {
        ZTPlayDestroyPlayInstance(h);
        return -1;
    }
    const double cpu0 = process_cpu();
    ZTPlayStartPlay(h);
    ZTPlaySetPlayModeEx(h, ZTPLAY_MODE_FAST16, 1);
    {
        std::unique_lock<std::mutex> l(p.m);
        p.cv.wait(l, [&] { return p.ended && p.pictures.load() >= frames; });
    }
    const double cpu = process_cpu() - cpu0;
    ZTPlayStopPlay(h);
    ZTPlayDestroyPlayInstance(h);
    return cpu;
}

struct Convert {
    std::mutex m;
    std::condition_variable cv;
    int last = 0;
    static int status(int s, void* user)
    {
        auto* c = static_cast<Convert*>(user);
        std::lock_guard<std::mutex> l(c->m);
        c->last = s;
        c->cv.notify_all();
        return 0;
    }
};

// CPU seconds of this process converting source to target (wall seconds
// in wall); -1 when it failed.
double convert_once(const std::string& source, const std::string& target, double& wall)
{
    ::unlink(target.c_str());
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
    Convert c;
    auto t0 = Clock::now();
    const double cpu0 = process_cpu();
    if (ZTPlayConvertFileStart(h, source.c_str(), target.c_str(), &c, &Convert::status) != 0) {
        ZTPlayDestroyPlayInstance(h);
        return -1;
    }
    {
        std::unique_lock<std::mutex> l(c.m);
        c.cv.wait(l, [&] { return c.last == 100 || c.last < 0; });
    }
    const double cpu = process_cpu() - cpu0;
    wall = seconds_since(t0);
    ZTPlayConvertFileStop(h);
    ZTPlayDestroyPlayInstance(h);
    return c.last == 100 ? cpu : -1;
}

} // namespace

int main()
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const std::string es = make_source();
    std::vector<uint8_t> bytes = read_file(es);
    std::vector<AccessUnit> units = split_annexb(bytes, false);
    bytes.clear();
    const int frames = int(units.size());
    const std::string mp4 = cache() + "/localplay_source.mp4";
    for (const std::string& path : {mp4}) {
        void* f = ZTPlayCreateRecordFile(path.c_str());
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        for (int i = 0; i < frames; ++i) {
            std::vector<uint8_t> fr = make_frame(units[size_t(i)].data, ZT_VCODEC_H264, units[size_t(i)].key ? 'I' : 'P',
                                                 i + 1, 1920, 1080, kEpoch + uint64_t(i) * 40000);
            ZTPlayInputRecordFile(f, as_frame(fr), int(fr.size()));
        }
        ZTPlayDestroyRecordFile(f);
    }
    const std::string long_es = cache() + "/testsrc2_1080p25_4M_" +
                                std::to_string(kClipSeconds * kRepeats * kConvertRepeats) + "s.h264";
    cached_file(long_es, [&](const std::string& tmp) {
        std::string cmd = "cat";
        for (int i = 0; i < kConvertRepeats; ++i)
            cmd += " " + shell_quote(es);
        return run_command(cmd + " > " + shell_quote(tmp));
    });
    const std::string dat = cache() + "/localplay_convert_source.dat";
    const int convert_frames = frames * kConvertRepeats;
    if (void* f = ZTPlayCreateRecordFile(dat.c_str())) {
        for (int i = 0; i < convert_frames; ++i) {
            const AccessUnit& u = units[size_t(i % frames)];
            std::vector<uint8_t> fr =
                make_frame(u.data, ZT_VCODEC_H264, u.key ? 'I' : 'P', i + 1, 1920, 1080, kEpoch + uint64_t(i) * 40000);
            ZTPlayInputRecordFile(f, as_frame(fr), int(fr.size()));
        }
        ZTPlayDestroyRecordFile(f);
    } else {
        std::fprintf(stderr, "cannot write %s\n", dat.c_str());
        return 1;
    }
    units.clear();

    double play = 1e9, ff_play = 1e9, ff_start = 1e9, conv = 1e9, ff_copy = 1e9, ff_copy_start = 1e9;
    double conv_wall = 1e9, ff_copy_wall = 1e9;
    int converted_frames = -1;
    const std::string out_ours = cache() + "/localplay_converted.mp4", out_ff = cache() + "/localplay_ffmpeg.mp4";
    for (int run = 0; run < kRuns; ++run) {
        double cpu = play_once(mp4, frames);
        if (cpu > 0)
            play = std::min(play, cpu);
        double ff_cpu = 0, ff_wall = 0, copy_cpu = 0, copy_wall = 0;
        if (run_measured({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i", mp4, "-f",
                          "null", "-"},
                         ff_cpu, ff_wall))
            ff_play = std::min(ff_play, ff_cpu);
        double start_cpu = 0, start_wall = 0;
        if (run_measured({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i", mp4,
                          "-frames:v", "1", "-f", "null", "-"},
                         start_cpu, start_wall))
            ff_start = std::min(ff_start, start_cpu);
        double wall = 0;
        const double conv_cpu = convert_once(dat, out_ours, wall);
        if (conv_cpu > 0) {
            conv = std::min(conv, conv_cpu);
            conv_wall = std::min(conv_wall, wall);
        }
        // Every converted file must hold every frame.
        const std::string probed = conv_cpu > 0 ? command_output("ffprobe -v error -count_frames -select_streams v:0 "
                                                             "-show_entries stream=nb_read_frames -of csv=p=0 " +
                                                             shell_quote(out_ours))
                                            : std::string();
        const int got = probed.empty() ? -1 : std::atoi(probed.c_str());
        converted_frames = run == 0 ? got : std::min(converted_frames, got);
        if (run_measured({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "h264", "-framerate", "25",
                          "-i", long_es, "-c", "copy", out_ff},
                         copy_cpu, copy_wall)) {
            ff_copy = std::min(ff_copy, copy_cpu);
            ff_copy_wall = std::min(ff_copy_wall, copy_wall);
        }
        double copy_start_cpu = 0, copy_start_wall = 0;
        if (run_measured({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "h264", "-framerate",
                          "25", "-i", long_es, "-frames:v", "1", "-c", "copy", out_ff},
                         copy_start_cpu, copy_start_wall))
            ff_copy_start = std::min(ff_copy_start, copy_start_cpu);
        std::fprintf(stderr,
                     "run %d: play %.2f s cpu, ffmpeg %.2f s cpu (one frame %.2f s); convert %.3f s cpu, %.3f s wall "
                     "(%d frames read back), ffmpeg copy %.3f s cpu, %.3f s wall (one frame %.3f s cpu)\n",
                     run, cpu, ff_cpu, start_cpu, conv_cpu, wall, got, copy_cpu, copy_wall, copy_start_cpu);
    }
    const double play_us = play * 1e6 / frames, ff_us = ff_play * 1e6 / frames;
    const double ff_net_us = (ff_play - (ff_start < ff_play ? ff_start : 0)) * 1e6 / frames;
    const double ff_copy_net = ff_copy - (ff_copy_start < ff_copy ? ff_copy_start : 0);
    const double play_judged = play_us / ff_net_us, convert_judged = ff_copy_net > 0 ? conv / ff_copy_net : -1;
    const bool all_read = converted_frames == convert_frames;
    const bool play_met = play < 1e9 && ff_play < 1e9 && play_judged <= 1.1;
    const bool convert_met = conv < 1e9 && all_read && convert_judged > 0 && convert_judged <= 1.0;
    double load[1] = {-1};
    ::getloadavg(load, 1);
    std::printf("{\"frames\":%d,\"play_cpu_us_per_frame\":%.1f,\"ffmpeg_decode_cpu_us_per_frame\":%.1f,"
                "\"play_ratio\":%.3f,\"play_goal\":1.1,\"ffmpeg_start_cpu_s\":%.3f,"
                "\"play_ratio_without_ffmpeg_start\":%.3f,\"play_met\":%s,\"convert_cpu_s\":%.3f,"
                "\"ffmpeg_copy_cpu_s\":%.3f,\"ffmpeg_copy_start_cpu_s\":%.3f,\"convert_wall_s\":%.3f,"
                "\"ffmpeg_copy_wall_s\":%.3f,\"convert_ratio\":%.3f,"
                "\"convert_ratio_without_ffmpeg_start\":%.3f,\"converted_frames_read\":%d,\"convert_goal\":1.0,"
                "\"convert_met\":%s,\"judged\":\"without ffmpeg's start\",\"met\":%s,\"load_average\":%.1f,"
                "\"cores\":%u}\n",
                frames, play_us, ff_us, play_us / ff_us, ff_start, play_judged, play_met ? "true" : "false", conv,
                ff_copy, ff_copy_start, conv_wall, ff_copy_wall, conv / ff_copy, convert_judged, converted_frames, convert_met ? "true" : "false",
                play_met && convert_met ? "true" : "false", load[0], std::thread::hardware_concurrency());
    ZTPlayDeinitPlayLib();
    // 2: a goal missed; 1: a run that failed (no play, conversion or reference measured).
    if (play >= 1e9 || ff_play >= 1e9 || conv >= 1e9)
        return 1;
    return play_met && convert_met ? 0 : 2;
}
