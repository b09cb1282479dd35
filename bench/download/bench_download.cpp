// Recorded media at speed: a ten-minute 1080p25 H.264 recording (camera-like,
// about 4 Mbit/s; the clip made by ffmpeg once and cached, the recording's
// bytes cached beside it) on a simulated device in a child process, so its
// work is not counted.
//
// Download, in rounds, each round interleaving:
//  - ours: the recorded file downloaded by file (private protocol, packs)
//    into .mp4, then into .dat; wall time to the file's end and CPU of this
//    process;
//  - reference: curl fetching the same bytes from a loopback HTTP server
//    (in the child, sendfile) into a file in the same folder; wall time and
//    curl's own CPU.
// Figures (medians): MiB/s of each and the throughput ratio ours/curl (goal:
// at least 0.5), CPU ms per MiB of each, and the simulated device's CPU per
// MiB while it sends ours (what the chain costs on the other side).
//
// Playback: 16 playbacks of the recording at once, each into a remote
// playback play instance (no window; pictures handed to the application),
// flow-controlled by the instance (refusal above 200 queued frames stops
// the data, the drain message asks for more). Figures: frames lost (gaps in
// the frame numbers delivered), pictures shown of the frames delivered in
// the same window (drawn in it or just after), CPU in cores.
//
// Usage: bench_download [rounds (default 3)] [playback seconds (default 10)].
// Last line: one JSON object.
#include "ZTNet.h"
#include "ZTPlay.h"
#include "media.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/session_dirs.h"
#include "zt_devsim/recordings.h"
#include "zt_datetime.h"
#include "../bench_net.h"
#include "../bench_process.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono;

namespace {

constexpr uint16_t kW = 1920, kH = 1080;
constexpr int kFps = 25, kGop = 25, kKbps = 4000;
constexpr int kFrames = 10 * 60 * kFps;
constexpr int kPlaybacks = 16;
constexpr uint64_t kBegin = 1615111200000000ull; // 2021-03-07 10:00:00 UTC

struct Shared {
    uint16_t device_port = 0, http_port = 0;
    uint64_t begin_us = 0, end_us = 0, size = 0;
};

// The recording's bytes (frame heads and payloads, as the device sends
// them) in a file of the cache, written once.
std::string recording_file(zt_devsim::Recordings& rec, const zt_devsim::RecordedFile& f)
{
    const std::string path = zt_devsim::media_cache_dir("") + "/bench_download_" + std::to_string(kKbps) + "k_" +
                             std::to_string(kFrames) + ".bin";
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) == f.size)
        return path;
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        const auto held = rec.shared_frames(0);
        const std::vector<zt_devsim::Bytes>& frames = *held;
        for (size_t i = f.first; i < f.first + f.count; ++i)
            out.write(reinterpret_cast<const char*>(frames[i].data()), std::streamsize(frames[i].size()));
    }
    ::rename(tmp.c_str(), path.c_str());
    return path;
}

// A loopback HTTP server of one file: every request gets the whole file.
void serve_http(int lfd, std::string path)
{
    for (;;) {
        int fd = accept(lfd, nullptr, nullptr);
        if (fd < 0)
            return;
        std::string req;
        char buf[2048];
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            req.append(buf, size_t(n));
        }
        int file = open(path.c_str(), O_RDONLY);
        struct stat st{};
        fstat(file, &st);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(st.st_size) + "\r\nConnection: close\r\n\r\n";
        if (send(fd, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size())) {
            off_t off = 0;
            while (off < st.st_size && sendfile(fd, file, &off, size_t(st.st_size - off)) > 0) {
            }
        }
        close(file);
        close(fd);
    }
}

// Child: the device and the HTTP server; what the parent needs goes up the
// pipe, and the child lives until the pipe closes.
[[noreturn]] void run_child(int wfd, int rfd)
{
    zt_devsim::DeviceConfig c;
    c.media = zt_devsim::MediaKind::H264;
    c.media_kbps = kKbps;
    c.width = kW;
    c.height = kH;
    c.fps = kFps;
    c.gop = kGop;
    c.channels = 1;
    c.record_sent = false;
    c.udp = false;
    zt_devsim::Device dev(c);
    dev.recordings().make(0, kBegin, kFrames, 1);
    const auto files = dev.recordings().files(0);
    if (files.size() != 1)
        _exit(1);
    const std::string path = recording_file(dev.recordings(), files[0]);
    Shared s;
    const int lfd = listenOnLoopback(4, &s.http_port);
    if (lfd < 0)
        _exit(1);
    std::thread(serve_http, lfd, path).detach();
    s.device_port = dev.port();
    s.begin_us = files[0].begin_us;
    s.end_us = files[0].end_us;
    s.size = files[0].size;
    if (write(wfd, &s, sizeof s) != sizeof s)
        _exit(1);
    char ch;
    while (read(rfd, &ch, 1) > 0) {
    }
    zt_devsim::remove_session_dirs(); // _exit skips the devices' destructors
    _exit(0);
}

struct Run {
    double seconds = 0, cpu = 0;
    bool ok = false;
};

uint64_t file_size(const std::string& p)
{
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Ours: the recorded file by file into `path`; done at the file's end.
Run download(void* conn, const Shared& s, const std::string& path)
{
    struct Wait {
        std::mutex m;
        std::condition_variable cv;
        bool ok = false, closed = false;
        static void on_status(uint32_t code, uint32_t, uint32_t, void* user)
        {
            auto* w = static_cast<Wait*>(user);
            std::lock_guard<std::mutex> lk(w->m);
            if (code == ZTNetMsgDownloadRecordOK)
                w->ok = true;
            if (code == ZTNetMsgDownloadRecordClosed || code == ZTNetMsgDownloadRecordFail ||
                code == ZTNetMsgDownloadRecordNoFile || code == ZTNetMsgDownloadRecordStoreFail)
                w->closed = true;
            w->cv.notify_all();
        }
    } w;
    RecordDetailRsp e{};
    e.size = sizeof e;
    e.begin = zt_test::date_time_of(s.begin_us);
    e.end = zt_test::date_time_of(s.end_us);
    e.record_type = 1;
    e.file_size = uint32_t(s.size);
    char target[512] = {};
    std::snprintf(target, sizeof target, "%s", path.c_str());
    ZTNetDownloadByFileParam p;
    std::memset(&p, 0, sizeof p);
    p.channel = 0;
    p.entry_form = 1;
    p.entries = &e;
    p.targets = &target;
    p.count = 1;
    p.status_callback = &Wait::on_status;
    p.user = &w;
    Run r;
    const double c0 = cpu_seconds();
    const auto t0 = steady_clock::now();
    void* h = ZTNetStartDownloadByFile(conn, &p);
    if (!h)
        return r;
    {
        std::unique_lock<std::mutex> lk(w.m);
        w.cv.wait_for(lk, seconds(600), [&] { return w.ok || w.closed; });
        r.ok = w.ok;
    }
    r.seconds = duration<double>(steady_clock::now() - t0).count();
    ZTNetStopDownloadFile(&h);
    r.cpu = cpu_seconds() - c0;
    return r;
}

// The reference: curl into `path`; its own CPU.
Run curl(uint16_t port, const std::string& path)
{
    Run r;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/recording";
    const auto t0 = steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execlp("curl", "curl", "-s", "-o", path.c_str(), url.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid)
        return r;
    r.seconds = duration<double>(steady_clock::now() - t0).count();
    r.cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// One playback into one play instance.
struct Playback {
    ZTPLAY_HANDLE play = nullptr;
    std::atomic<void*> handle{nullptr};
    std::mutex m;
    bool measuring = false;
    int32_t last_no = -1;
    long delivered = 0, lost = 0, shown = 0;
    int32_t last_shown = -1;
    // The frames delivered in the window, by number: the pictures shown are
    // counted over the same frames, whenever they are drawn.
    int32_t win_first = -1, win_last = -1;

    static int32_t on_data(void* f, uint32_t len, void* user)
    {
        auto* s = static_cast<Playback*>(user);
        if (!f || len == 0)
            return 1; // the end mark, a control frame
        const uint8_t* p = static_cast<const uint8_t*>(f);
        if (p[4] != 'A') {
            int32_t no;
            std::memcpy(&no, p + 8, 4);
            std::lock_guard<std::mutex> l(s->m);
            if (s->measuring) {
                if (s->last_no >= 0 && no > s->last_no + 1)
                    s->lost += no - s->last_no - 1;
                ++s->delivered;
                if (s->win_first < 0)
                    s->win_first = no;
                s->win_last = no;
            }
            s->last_no = no;
        }
        // Above 200 queued frames the instance takes the frame and asks for
        // a pause; its drain message asks for more.
        return ZTPlayInputNetFrame(s->play, static_cast<__ZT_FRAME_S__*>(f), int(len)) == -1 ? 0 : 1;
    }
    static void on_status(uint32_t, void*) {}
    static void on_message(unsigned msg, void* user)
    {
        auto* s = static_cast<Playback*>(user);
        if (msg == 1)
            ZTNetReqRecordData(s->handle.load());
    }
    static int on_render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* s = static_cast<Playback*>(user);
        std::lock_guard<std::mutex> l(s->m);
        const int32_t no = pic->Head.FrameNo;
        if (no != s->last_shown) {
            s->last_shown = no;
            if (s->win_first >= 0 && no >= s->win_first && no <= s->win_last)
                ++s->shown;
        }
        return 0;
    }
};

void no_bmp(const PICTURE_RENDER_INFO*, void*) {}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int play_s = argc > 2 ? std::max(2, std::atoi(argv[2])) : 10;
    signal(SIGPIPE, SIG_IGN);
    // Made here first (cached on disk) so the child only reads the cache.
    auto clip = zt_devsim::media_clip(false, kW, kH, kFps, kGop, "", kKbps);
    if (!clip) {
        std::fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }
    Shared s;
    int stopChild = -1;
    pid_t child = -1;
    if (!forkSimulatorWith(run_child, &s, &stopChild, &child)) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    const double mib = double(s.size) / (1024.0 * 1024.0);
    const char* tmpdir = std::getenv("TMPDIR");
    std::string dir = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/bench_download_XXXXXX";
    if (!mkdtemp(&dir[0])) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr);
    Conn conn;
    if (!conn.start(s.device_port)) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }

    std::vector<double> mp4_mibs, dat_mibs, curl_mibs, mp4_ms, dat_ms, curl_ms, ratio_mp4, ratio_dat, device_ms;
    bool all_ok = true;
    for (int round = 0; round < rounds; ++round) {
        const std::string mp4 = dir + "/ours.mp4", dat = dir + "/ours.dat", ref = dir + "/curl.bin";
        const double d0 = cpu_seconds_of(child);
        const Run a = download(conn.handle, s, mp4);
        device_ms.push_back(1000.0 * (cpu_seconds_of(child) - d0) / mib);
        const uint64_t a_size = file_size(mp4);
        ::unlink(mp4.c_str());
        const Run b = download(conn.handle, s, dat);
        const uint64_t b_size = file_size(dat);
        ::unlink(dat.c_str());
        const Run c = curl(s.http_port, ref);
        const uint64_t c_size = file_size(ref);
        ::unlink(ref.c_str());
        all_ok = all_ok && a.ok && b.ok && c.ok && c_size == s.size;
        const double am = mib / a.seconds, bm = mib / b.seconds, cm = mib / c.seconds;
        mp4_mibs.push_back(am);
        dat_mibs.push_back(bm);
        curl_mibs.push_back(cm);
        mp4_ms.push_back(1000.0 * a.cpu / mib);
        dat_ms.push_back(1000.0 * b.cpu / mib);
        curl_ms.push_back(1000.0 * c.cpu / mib);
        ratio_mp4.push_back(am / cm);
        ratio_dat.push_back(bm / cm);
        std::printf("round %d: .mp4 %.0f MiB/s (%.2f ms CPU/MiB, file %.1f MiB), .dat %.0f MiB/s (%.2f ms/MiB, file "
                    "%.1f MiB), curl %.0f MiB/s (%.2f ms/MiB); the device spent %.2f ms/MiB on the .mp4 run%s\n",
                    round + 1, am, mp4_ms.back(), a_size / 1048576.0, bm, dat_ms.back(), b_size / 1048576.0, cm,
                    curl_ms.back(), device_ms.back(), a.ok && b.ok && c.ok ? "" : " (a run failed)");
        std::fflush(stdout);
    }

    // 16 playbacks at once.
    std::vector<Playback> plays(kPlaybacks);
    for (auto& p : plays) {
        p.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_FILE);
        ZTPlayManyCallbacks cbs{};
        cbs.user = &p;
        cbs.video_render = &Playback::on_render;
        ZTPlayRegisterManyCallbacks(p.play, &cbs);
        PictureCallbackParam pic{};
        pic.callback = no_bmp;
        ZTPlayRegisterPictureCallback(p.play, &pic);
        ZTPlaySetCallbackMessageEx(p.play, &Playback::on_message, &p);
        ZTPlayStartPlay(p.play);
        ZTNetRecordPlayParamEx r;
        std::memset(&r, 0, sizeof r);
        r.channel = 0;
        r.record_type = 0xFF;
        r.begin = zt_test::date_time_of(s.begin_us);
        r.end = zt_test::date_time_of(s.end_us);
        r.data_callback = &Playback::on_data;
        r.status_callback = &Playback::on_status;
        r.user = &p;
        p.handle = ZTNetStartRecordPlayEx(conn.handle, &r);
    }
    std::this_thread::sleep_for(seconds(2)); // every playback open and past its first key frame
    for (auto& p : plays) {
        std::lock_guard<std::mutex> l(p.m);
        p.measuring = true;
    }
    const double c0 = cpu_seconds();
    const auto t0 = steady_clock::now();
    std::this_thread::sleep_for(seconds(play_s));
    const double play_cores = (cpu_seconds() - c0) / duration<double>(steady_clock::now() - t0).count();
    long delivered = 0, lost = 0, shown = 0;
    for (auto& p : plays) {
        std::lock_guard<std::mutex> l(p.m);
        p.measuring = false;
        delivered += p.delivered;
        lost += p.lost;
    }
    // The window's frames are still queued in the instances (up to 200 a
    // playback, eight seconds at the live rate): they are counted as they
    // are drawn, until every playback has drawn past the window's last
    // frame or a drawn picture stood still for two seconds.
    long progress = 0;
    auto drawnPast = [&] {
        bool all = true;
        long n = 0, at = 0;
        for (auto& p : plays) {
            std::lock_guard<std::mutex> l(p.m);
            all = all && p.last_shown >= p.win_last;
            n += p.shown;
            at += p.last_shown;
        }
        shown = n;
        progress = at;
        return all;
    };
    long before = -1;
    for (int still = 0; !drawnPast() && still < 20;) {
        std::this_thread::sleep_for(milliseconds(100));
        still = progress == before ? still + 1 : 0;
        before = progress;
    }
    for (auto& p : plays) {
        void* h = p.handle.exchange(nullptr);
        ZTNetStopRecordPlay(&h);
        ZTPlayStopPlay(p.play);
        ZTPlayDestroyPlayInstance(p.play);
    }
    ZTNetConnectionStop(&conn.handle);
    close(stopChild);
    waitpid(child, nullptr, 0);
    ::rmdir(dir.c_str());

    const double r_mp4 = median(ratio_mp4), r_dat = median(ratio_dat);
    const bool met = all_ok && r_mp4 >= 0.5 && r_dat >= 0.5 && lost == 0;
    std::printf("recording %.1f MiB (%d frames of %dx%d at about %d kbit/s), %d rounds\n", mib, kFrames, kW, kH, kKbps,
                rounds);
    std::printf("download by file: .mp4 %.0f MiB/s, .dat %.0f MiB/s, curl %.0f MiB/s; ratio .mp4 %.2f, .dat %.2f "
                "(goal at least 0.5); CPU per MiB .mp4 %.2f ms, .dat %.2f ms, curl %.2f ms; the simulated device "
                "%.2f ms\n",
                median(mp4_mibs), median(dat_mibs), median(curl_mibs), r_mp4, r_dat, median(mp4_ms), median(dat_ms),
                median(curl_ms), median(device_ms));
    std::printf("%d playbacks for %d s: frames delivered %ld (%.1f per second each), lost %ld, pictures shown of "
                "those frames %ld, CPU %.2f cores\n",
                kPlaybacks, play_s, delivered, double(delivered) / kPlaybacks / play_s, lost, shown, play_cores);
    std::printf("{\"recording_mib\":%.1f,\"frames\":%d,\"kbps\":%d,\"rounds\":%d,\"all_ok\":%s,"
                "\"mp4_mib_per_s\":%.1f,\"dat_mib_per_s\":%.1f,\"curl_mib_per_s\":%.1f,"
                "\"ratio_mp4\":%.3f,\"ratio_mp4_min\":%.3f,\"ratio_dat\":%.3f,\"ratio_dat_min\":%.3f,\"ratio_goal\":0.5,"
                "\"mp4_cpu_ms_per_mib\":%.3f,\"dat_cpu_ms_per_mib\":%.3f,\"curl_cpu_ms_per_mib\":%.3f,\"device_cpu_ms_per_mib\":%.3f,"
                "\"playbacks\":%d,\"playback_seconds\":%d,\"playback_frames_delivered\":%ld,"
                "\"playback_frames_lost\":%ld,\"playback_pictures_shown\":%ld,\"playback_cpu_cores\":%.3f,"
                "\"goal_met\":%s,\"cores\":%u,\"load_average\":%.1f}\n",
                mib, kFrames, kKbps, rounds, all_ok ? "true" : "false", median(mp4_mibs), median(dat_mibs),
                median(curl_mibs), r_mp4, *std::min_element(ratio_mp4.begin(), ratio_mp4.end()), r_dat,
                *std::min_element(ratio_dat.begin(), ratio_dat.end()), median(mp4_ms), median(dat_ms),
                median(curl_ms), median(device_ms), kPlaybacks, play_s, delivered, lost, shown, play_cores,
                met ? "true" : "false", std::thread::hardware_concurrency(), load_average());
    ZTNetRelease();
    ZTPlayDeinitPlayLib();
    return met ? 0 : 2;
}
