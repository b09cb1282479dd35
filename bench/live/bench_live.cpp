// Live preview at scale: 64 sub streams (640x360, about 0.6 Mbit/s) and 16
// main streams (1920x1080, about 4 Mbit/s), camera-like H.264 at 25 frames
// per second (a moving test picture under noise, no B frames), from the
// device simulator (a child process, so its work is not counted) over the
// private protocol through ZTNet live preview into one play instance each,
// decoding without a window.
//
// Phases, interleaved in every round (ours, network alone, reference):
//  - ours: the play instances started and fed; CPU of this process;
//  - network alone: the same previews, frames handed to no player (no
//    player started);
//  - reference: the same streams decoded together by libavcodec, paced at
//    25 frames per second, N decoders dealt round-robin to as many threads
//    as the machine has cores; CPU of those threads.
// Figures (medians over the rounds, spread printed): CPU per stream of
// ours, of the reference and of the network alone, overhead over the
// reference, frames lost on the way (gaps in the frame numbers delivered),
// pictures not shown, latency from the simulator's send time (the frame
// head's wall clock) to the render callback, p50 and p99.
//
// Usage: bench_live [seconds per phase (default 6)] [rounds (default 3)].
// ZT_BENCH_CUSHION_MS=200 paces the instances as the client's live window
// does (a cushion of 200 ms); without it they render in real time.
// ZT_BENCH_STREAMS="sub,main": fewer streams (the goals are for 64 and 16).
// ZT_BENCH_SETTLE_MS: time between starting the players and measuring
// (6000). Measuring starts in the steady state: each start opens 80
// decoders, and libavcodec's first allocations of its tables and picture
// pools (about 100 000 page faults, slow on a virtual machine) leave the
// 1080p streams behind for their first 3 to 5 s; the reference keeps its
// decoders open across rounds. ZT_BENCH_SETTLE_MS=1500 counts that in.
// Goals: CPU per stream at most 1.2 x the reference's, no frame lost, and
// the latency's p99 at most 1.2 x the reference's lateness p99 in the same
// run (each at least 10 ms); the absolute latencies are printed, not judged.
// Last line: one JSON object, the goals judged.
#include "ZTNet.h"
#include "ZTPlay.h"
#include "media.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/session_dirs.h"
#include "../bench_net.h"
#include "../bench_process.h"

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

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace std::chrono;

namespace {

constexpr int kFps = 25, kGop = 25;
// Streams of each kind; ZT_BENCH_STREAMS="sub,main" (each at least 1) asks
// for fewer, to tell a tail that comes from too little CPU from one of ours.
int g_sub = 64, g_main = 16;
constexpr uint16_t kSubW = 640, kSubH = 360, kMainW = 1920, kMainH = 1080;
constexpr int kSubKbps = 600, kMainKbps = 4000;

uint64_t wall_us()
{
    return uint64_t(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

zt_devsim::DeviceConfig device_config(uint16_t w, uint16_t h, int kbps, int channels)
{
    zt_devsim::DeviceConfig c;
    c.media = zt_devsim::MediaKind::H264;
    c.media_kbps = kbps;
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
    zt_devsim::Device sub(device_config(kSubW, kSubH, kSubKbps, g_sub));
    zt_devsim::Device main(device_config(kMainW, kMainH, kMainKbps, g_main));
    uint16_t ports[2] = {sub.port(), main.port()};
    if (write(wfd, ports, sizeof ports) != sizeof ports)
        _exit(1);
    char c;
    while (read(rfd, &c, 1) > 0) {
    }
    zt_devsim::remove_session_dirs(); // _exit skips the devices' destructors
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
    // The two legs of each latency: send to delivery by the network SDK,
    // delivery to render; and whether the picture came in the phase's
    // first two seconds (the tail of a start is told apart from a steady one).
    std::vector<uint32_t> network_us, player_us;
    std::vector<uint8_t> early;
    std::vector<uint64_t> rendered_at_us;
    uint64_t phase_start_us = 0;
    uint64_t arrived_us[64] = {}; // by frame number modulo 64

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
            s->arrived_us[uint32_t(no) % 64] = wall_us();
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
                if (now > pic->Head.Time) {
                    auto us = [](uint64_t d) { return uint32_t(std::min<uint64_t>(d, 0xFFFFFFFFu)); };
                    const uint64_t arrived = s->arrived_us[uint32_t(pic->Head.FrameNo) % 64];
                    s->latency_us.push_back(us(now - pic->Head.Time));
                    s->network_us.push_back(arrived > pic->Head.Time ? us(arrived - pic->Head.Time) : 0);
                    s->player_us.push_back(now > arrived ? us(now - arrived) : 0);
                    s->early.push_back(now < s->phase_start_us + 2000000 ? 1 : 0);
                    s->rendered_at_us.push_back(now);
                }
            }
        }
        return 0; // the application's: nothing for the player to draw
    }
};

void no_bmp(const PICTURE_RENDER_INFO*, void*) {}

double thread_cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The reference: every stream decoded by a libavcodec decoder of its own
// (one thread each, as the player's), all paced at 25 frames per second,
// the decoders dealt round-robin to `threads` threads. Returns the CPU of
// those threads in cores over the phase.
struct RefStream {
    const zt_devsim::Clip* clip = nullptr;
    AVCodecContext* ctx = nullptr;
    size_t pos = 0;
};

// lateness: per decoded picture, from the time its frame was due (as the
// simulator sends it) to the end of its decoding, in microseconds. On a
// loaded machine this is the floor that the scheduler alone puts under our
// send-to-render latency.
double reference_cores(std::vector<RefStream>& streams, int threads, double seconds, long& decoded,
                       std::vector<uint32_t>& lateness)
{
    std::atomic<long> pictures{0};
    std::vector<double> cpu(size_t(threads), 0.0);
    std::vector<std::vector<uint32_t>> late{size_t(threads)};
    const auto t0 = steady_clock::now() + milliseconds(20);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            AVPacket* pkt = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            std::vector<uint8_t> padded;
            const double c0 = thread_cpu_seconds();
            // Each stream's frames come at a phase of their own, as the
            // simulator's streams, which start one after another.
            const int ticks = int(seconds * kFps);
            const int64_t period = 1000000 / kFps;
            std::vector<size_t> mine;
            for (size_t i = size_t(t); i < streams.size(); i += size_t(threads))
                mine.push_back(i);
            for (int k = 0; k < ticks; ++k) {
                for (size_t i : mine) {
                    const auto due =
                        t0 + microseconds(int64_t(k) * period + int64_t(i) * period / int64_t(streams.size()));
                    std::this_thread::sleep_until(due);
                    RefStream& s = streams[i];
                    const auto& unit = s.clip->units[s.pos % s.clip->units.size()];
                    ++s.pos;
                    padded.assign(unit.begin(), unit.end());
                    padded.resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
                    pkt->data = padded.data();
                    pkt->size = int(unit.size());
                    if (avcodec_send_packet(s.ctx, pkt) == 0 && avcodec_receive_frame(s.ctx, frame) == 0) {
                        ++pictures;
                        av_frame_unref(frame);
                        late[size_t(t)].push_back(
                            uint32_t(duration_cast<microseconds>(steady_clock::now() - due).count()));
                    }
                }
            }
            cpu[size_t(t)] = thread_cpu_seconds() - c0;
            av_frame_free(&frame);
            av_packet_free(&pkt);
        });
    }
    for (auto& th : pool)
        th.join();
    decoded += pictures.load();
    for (const auto& v : late)
        lateness.insert(lateness.end(), v.begin(), v.end());
    double total = 0;
    for (double c : cpu)
        total += c;
    return total / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* counts = std::getenv("ZT_BENCH_STREAMS")) {
        int sub = 0, main = 0;
        if (std::sscanf(counts, "%d,%d", &sub, &main) == 2 && sub >= 1 && main >= 1 && sub <= 64 && main <= 16) {
            g_sub = sub;
            g_main = main;
        }
    }
    const int phase_s = argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int n = g_sub + g_main;
    const char* cushion_env = std::getenv("ZT_BENCH_CUSHION_MS");
    const int cushion_ms = cushion_env ? std::atoi(cushion_env) : 0;
    const char* settle_env = std::getenv("ZT_BENCH_SETTLE_MS");
    const int settle_ms = settle_env ? std::max(0, std::atoi(settle_env)) : 6000;
    // Made here first (cached on disk) so the child only reads the cache.
    auto sub_clip = zt_devsim::media_clip(false, kSubW, kSubH, kFps, kGop, "", kSubKbps);
    auto main_clip = zt_devsim::media_clip(false, kMainW, kMainH, kFps, kGop, "", kMainKbps);
    if (!sub_clip || !main_clip) {
        std::fprintf(stderr, "ffmpeg could not make the streams\n");
        return 1;
    }
    auto kbps_of = [](const zt_devsim::Clip& c) {
        size_t bytes = 0;
        for (const auto& u : c.units)
            bytes += u.size();
        return double(bytes) * 8 * kFps / double(c.units.size()) / 1000.0;
    };

    // Reference decoders, one per stream, opened once.
    std::vector<RefStream> ref_streams(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        RefStream& r = ref_streams[size_t(i)];
        r.clip = i < g_sub ? sub_clip.get() : main_clip.get();
        r.ctx = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
        r.ctx->thread_count = 1;
        if (avcodec_open2(r.ctx, avcodec_find_decoder(AV_CODEC_ID_H264), nullptr) < 0) {
            std::fprintf(stderr, "no H.264 decoder\n");
            return 1;
        }
    }
    const int ref_threads = int(std::max(1u, std::thread::hardware_concurrency()));

    uint16_t ports[2] = {};
    int stopChild = -1;
    pid_t child = -1;
    if (!forkSimulatorWith(run_devices, &ports, &stopChild, &child)) {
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
    g_no_play = true;
    std::vector<Stream> streams(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Stream& s = streams[size_t(i)];
        s.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        ZTPlayManyCallbacks cbs{};
        cbs.user = &s;
        cbs.video_render = &Stream::on_render;
        ZTPlayRegisterManyCallbacks(s.play, &cbs);
        PictureCallbackParam pic{};
        pic.callback = no_bmp; // no window: pictures go to the application
        ZTPlayRegisterPictureCallback(s.play, &pic);
        if (cushion_ms > 0)
            ZTPlaySetCushionRange(s.play, 1, cushion_ms);
        const bool is_sub = i < g_sub;
        ZTNetPreviewParam pp;
        std::memset(&pp, 0, sizeof pp);
        pp.channel = uint32_t(is_sub ? i : i - g_sub);
        pp.stream_type = is_sub ? 1 : 0;
        pp.auto_reconnect = 1;
        pp.data_callback = &Stream::on_data;
        pp.status_callback = &Stream::on_status;
        pp.user = &s;
        s.preview = ZTNetStartPreviewV1(is_sub ? sub_conn.handle : main_conn.handle, &pp);
    }
    std::this_thread::sleep_for(seconds(2)); // every stream open

    std::vector<double> ours, net, ref, overhead, player_overhead, ours_us, ref_us, picture_overhead;
    long ref_pictures = 0;
    std::vector<uint32_t> ref_lateness;
    auto shown_now = [&] {
        long k = 0;
        for (auto& s : streams) {
            std::lock_guard<std::mutex> l(s.m);
            k += s.shown;
        }
        return k;
    };
    for (int round = 0; round < rounds; ++round) {
        // Ours: players started; settle past the first key frame first.
        for (auto& s : streams)
            ZTPlayStartPlay(s.play);
        g_no_play = false;
        std::this_thread::sleep_for(milliseconds(settle_ms));
        for (auto& s : streams) {
            std::lock_guard<std::mutex> l(s.m);
            s.measuring = true;
            s.phase_start_us = wall_us();
        }
        const long shown0 = shown_now();
        double c0 = cpu_seconds();
        auto t0 = steady_clock::now();
        std::this_thread::sleep_for(seconds(phase_s));
        const double a_cpu = cpu_seconds() - c0;
        const double a = a_cpu / duration<double>(steady_clock::now() - t0).count();
        const long a_pictures = shown_now() - shown0;
        for (auto& s : streams) {
            std::lock_guard<std::mutex> l(s.m);
            s.measuring = false;
        }
        g_no_play = true;
        for (auto& s : streams)
            ZTPlayStopPlay(s.play);

        // The network alone: the same previews, no player.
        std::this_thread::sleep_for(milliseconds(300));
        c0 = cpu_seconds();
        t0 = steady_clock::now();
        std::this_thread::sleep_for(seconds(phase_s));
        const double nw = (cpu_seconds() - c0) / duration<double>(steady_clock::now() - t0).count();

        // The reference, on the same machine in the same minute.
        const long ref0 = ref_pictures;
        const double b = reference_cores(ref_streams, ref_threads, phase_s, ref_pictures, ref_lateness);
        const long b_pictures = ref_pictures - ref0;
        // Per picture as well: a player that falls behind shows fewer.
        const double a_us = a_pictures > 0 ? 1e6 * a_cpu / double(a_pictures) : 0;
        const double b_us = b_pictures > 0 ? 1e6 * b * phase_s / double(b_pictures) : 0;
        ours_us.push_back(a_us);
        ref_us.push_back(b_us);
        picture_overhead.push_back(b_us > 0 ? a_us / b_us - 1.0 : 0);

        ours.push_back(a);
        net.push_back(nw);
        ref.push_back(b);
        overhead.push_back(b > 0 ? a / b - 1.0 : 0);
        player_overhead.push_back(b > 0 ? (a - nw) / b - 1.0 : 0);
        std::printf("round %d: ours %.2f %%, network alone %.2f %%, reference %.2f %% of a core per stream; "
                    "per picture ours %.0f us (%ld shown), reference %.0f us (%ld decoded)\n",
                    round + 1, 100.0 * a / n, 100.0 * nw / n, 100.0 * b / n, a_us, a_pictures, b_us, b_pictures);
        std::fflush(stdout);
    }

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
        void* conn = &s < &streams[g_sub] ? sub_conn.handle : main_conn.handle;
        ZTNetStopPreview(conn, &s.preview);
        ZTPlayStopPlay(s.play);
        ZTPlayDestroyPlayInstance(s.play);
    }
    ZTNetConnectionStop(&sub_conn.handle);
    ZTNetConnectionStop(&main_conn.handle);
    close(stopChild);
    waitpid(child, nullptr, 0);
    for (auto& r : ref_streams)
        avcodec_free_context(&r.ctx);

    auto p99_of = [&](int from, int to) {
        std::vector<uint32_t> v;
        for (int i = from; i < to; ++i) {
            std::lock_guard<std::mutex> l(streams[size_t(i)].m);
            v.insert(v.end(), streams[size_t(i)].latency_us.begin(), streams[size_t(i)].latency_us.end());
        }
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(v.size() * 0.99))] / 1000.0;
    };
    const double p99_sub = p99_of(0, g_sub), p99_main = p99_of(g_sub, n);
    // Where the tail is: the legs, and the latencies after each phase's
    // first two seconds.
    std::vector<uint32_t> net_leg, player_leg, steady;
    for (auto& s : streams) {
        std::lock_guard<std::mutex> l(s.m);
        net_leg.insert(net_leg.end(), s.network_us.begin(), s.network_us.end());
        player_leg.insert(player_leg.end(), s.player_us.begin(), s.player_us.end());
        for (size_t i = 0; i < s.latency_us.size(); ++i)
            if (!s.early[i])
                steady.push_back(s.latency_us[i]);
    }
    auto pct_ms = [](std::vector<uint32_t>& v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(double(v.size()) * q))] / 1000.0;
    };
    const double net_p50 = pct_ms(net_leg, 0.5), net_p99 = pct_ms(net_leg, 0.99);
    const double player_p50 = pct_ms(player_leg, 0.5), player_p99 = pct_ms(player_leg, 0.99);
    const double steady_p50 = pct_ms(steady, 0.5), steady_p99 = pct_ms(steady, 0.99);
    // ZT_BENCH_LATENCY_FILE: every measured picture as "stream rendered_us
    // latency_us delivery_to_render_us", to see whether a tail grows over a
    // phase (too little CPU) or comes in spikes (a late wake-up).
    if (const char* path = std::getenv("ZT_BENCH_LATENCY_FILE")) {
        if (FILE* f = std::fopen(path, "w")) {
            for (int i = 0; i < n; ++i) {
                Stream& st = streams[size_t(i)];
                std::lock_guard<std::mutex> l(st.m);
                for (size_t k = 0; k < st.latency_us.size(); ++k)
                    std::fprintf(f, "%d %llu %u %u\n", i, (unsigned long long)st.rendered_at_us[k], st.latency_us[k],
                                 st.player_us[k]);
            }
            std::fclose(f);
        }
    }
    const double ref_late_p50 = pct_ms(ref_lateness, 0.5), ref_late_p99 = pct_ms(ref_lateness, 0.99);
    std::sort(lat.begin(), lat.end());
    const double p99_ms = lat.empty() ? 0 : lat[std::min(lat.size() - 1, size_t(lat.size() * 0.99))] / 1000.0;
    const double p50_ms = lat.empty() ? 0 : lat[lat.size() / 2] / 1000.0;
    auto yes = [](bool met) { return met ? "true" : "false"; };
    // Lateness is judged against the reference's in the same run, whose
    // decoders meet the same cores and load; under a floor of a quarter
    // frame a ratio would judge noise. The absolute figures are printed beside.
    const double late_floor_ms = 10.0, late_goal = 1.2;
    const double late99_ratio = p99_ms / std::max(ref_late_p99, late_floor_ms);
    const double late50_ratio = p50_ms / std::max(ref_late_p50, late_floor_ms);
    const bool lat99_met = late99_ratio <= late_goal;
    auto lo = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    auto hi = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    const double m_ours = median(ours), m_net = median(net), m_ref = median(ref);
    const double m_over = median(overhead), m_pover = median(player_overhead);
    std::printf("%d streams (%d sub %dx%d at %.0f kbit/s, %d main %dx%d at %.0f kbit/s), %d rounds of %d s:\n", n,
                g_sub, kSubW, kSubH, kbps_of(*sub_clip), g_main, kMainW, kMainH, kbps_of(*main_clip), rounds, phase_s);
    std::printf("cpu per stream: ours %.2f %% (%.2f..%.2f), reference (libavcodec, %d decoders on %d threads) "
                "%.2f %% (%.2f..%.2f), network alone %.2f %%\n",
                100.0 * m_ours / n, 100.0 * lo(ours) / n, 100.0 * hi(ours) / n, n, ref_threads, 100.0 * m_ref / n,
                100.0 * lo(ref) / n, 100.0 * hi(ref) / n, 100.0 * m_net / n);
    std::printf("overhead over the reference %.1f %% (%.1f..%.1f), players alone %.1f %%; per picture %.0f us "
                "against %.0f us, overhead %.1f %% (%.1f..%.1f)\n",
                100.0 * m_over, 100.0 * lo(overhead), 100.0 * hi(overhead), 100.0 * m_pover, median(ours_us),
                median(ref_us), 100.0 * median(picture_overhead), 100.0 * lo(picture_overhead),
                100.0 * hi(picture_overhead));
    std::printf("frames delivered %ld, lost %ld, pictures shown %ld, refused by the player %ld, "
                "latency p50 %.1f ms p99 %.1f ms (sub %.1f, main %.1f)\n",
                delivered, lost, shown, refused, p50_ms, p99_ms, p99_sub, p99_main);
    std::printf("latency legs: send to delivery p50 %.1f ms p99 %.1f ms, delivery to render p50 %.1f ms p99 %.1f ms; "
                "after each phase's first 2 s p50 %.1f ms p99 %.1f ms; reference, due to decoded p50 %.1f ms p99 %.1f ms\n",
                net_p50, net_p99, player_p50, player_p99, steady_p50, steady_p99, ref_late_p50, ref_late_p99);
    std::printf("{\"streams\":%d,\"sub_streams\":%d,\"main_streams\":%d,\"sub_kbps\":%.0f,\"main_kbps\":%.0f,"
                "\"rounds\":%d,\"phase_seconds\":%d,"
                "\"cpu_percent_per_stream\":%.3f,\"cpu_percent_per_stream_min\":%.3f,\"cpu_percent_per_stream_max\":%.3f,"
                "\"reference_cpu_percent_per_stream\":%.3f,\"reference_min\":%.3f,\"reference_max\":%.3f,"
                "\"reference_threads\":%d,\"network_cpu_percent_per_stream\":%.3f,"
                "\"overhead_percent\":%.1f,\"overhead_min\":%.1f,\"overhead_max\":%.1f,\"player_overhead_percent\":%.1f,"
                "\"overhead_goal_percent\":20,\"cpu_us_per_picture\":%.1f,\"reference_cpu_us_per_picture\":%.1f,"
                "\"picture_overhead_percent\":%.1f,\"picture_overhead_min\":%.1f,\"picture_overhead_max\":%.1f,"
                "\"frames_delivered\":%ld,\"frames_lost\":%ld,\"pictures_shown\":%ld,\"pictures_not_shown\":%ld,"
                "\"latency_p50_ms\":%.1f,\"latency_p99_ms\":%.1f,\"latency_p99_ratio\":%.3f,\"latency_p50_ratio\":%.3f,"
                "\"latency_ratio_goal\":%.1f,\"latency_ratio_floor_ms\":%.0f,"
                "\"network_latency_p50_ms\":%.1f,\"network_latency_p99_ms\":%.1f,\"player_latency_p50_ms\":%.1f,"
                "\"player_latency_p99_ms\":%.1f,\"steady_latency_p50_ms\":%.1f,\"steady_latency_p99_ms\":%.1f,"
                "\"reference_latency_p50_ms\":%.1f,\"reference_latency_p99_ms\":%.1f,"
                "\"cushion_ms\":%d,\"settle_ms\":%d,\"overhead_goal_met\":%s,\"no_frame_lost\":%s,"
                "\"latency_p99_ratio_met\":%s,\"cores\":%u,\"load_average\":%.1f}\n",
                n, g_sub, g_main, kbps_of(*sub_clip), kbps_of(*main_clip), rounds, phase_s, 100.0 * m_ours / n,
                100.0 * lo(ours) / n, 100.0 * hi(ours) / n, 100.0 * m_ref / n, 100.0 * lo(ref) / n,
                100.0 * hi(ref) / n, ref_threads, 100.0 * m_net / n, 100.0 * m_over, 100.0 * lo(overhead),
                100.0 * hi(overhead), 100.0 * m_pover, median(ours_us), median(ref_us),
                100.0 * median(picture_overhead), 100.0 * lo(picture_overhead), 100.0 * hi(picture_overhead), delivered, lost, shown, std::max(0L, delivered - shown),
                p50_ms, p99_ms, late99_ratio, late50_ratio, late_goal, late_floor_ms, net_p50, net_p99, player_p50,
                player_p99, steady_p50, steady_p99, ref_late_p50, ref_late_p99, cushion_ms, settle_ms, yes(m_over <= 0.20),
                yes(lost == 0), yes(lat99_met), std::thread::hardware_concurrency(), load_average());
    ZTNetRelease();
    ZTPlayDeinitPlayLib();
    return m_over <= 0.20 && lost == 0 && lat99_met ? 0 : 2;
}
