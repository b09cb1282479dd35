// What the recorded-media tests share: a simulated device with a recording
// of real H.264, a logged-in connection, a playback receiver and helpers to
// read the device's side back.
#pragma once
#include "live_fixture.h"

#include "zt_devsim/media_sessions.h"
#include "zt_devsim/recordings.h"
#include "zt_command.h"
#include "zt_datetime.h"
#include "zt_test_env.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace mediatest {

using namespace std::chrono_literals;
using zt_devsim::Bytes;

constexpr uint64_t kBegin = 1615111200000000ull; // 2021-03-07 10:00:00 UTC

inline uint32_t u32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline DateTime dt(uint64_t us) { return zt_test::date_time_of(us); }

inline uint64_t us_of(const uint8_t* p)
{
    std::tm tm{};
    tm.tm_year = (p[0] | (p[1] << 8)) - 1900;
    tm.tm_mon = p[2] - 1;
    tm.tm_mday = p[3];
    tm.tm_hour = p[4];
    tm.tm_min = p[5];
    tm.tm_sec = p[6];
    return uint64_t(timegm(&tm)) * 1000000ull;
}

inline zt_devsim::DeviceConfig sim(zt_devsim::LoginMode mode = zt_devsim::LoginMode::Plain)
{
    zt_devsim::DeviceConfig cfg;
    cfg.login = mode;
    cfg.media = zt_devsim::MediaKind::H264;
    cfg.width = 160;
    cfg.height = 120;
    cfg.fps = 25;
    cfg.gop = 25;
    return cfg;
}

struct Frame {
    char kind;
    int32_t number;
    uint64_t time_us;
    uint64_t digest;
    uint32_t length; // payload
};

inline Frame frame_of(const uint8_t* p, size_t len)
{
    Frame f{char(p[4]), 0, 0, zt_devsim::payload_digest(p + 40, len - 40), uint32_t(len - 40)};
    std::memcpy(&f.number, p + 8, 4);
    std::memcpy(&f.time_us, p + 16, 8);
    return f;
}

// A playback receiver: records frames, statuses and texts; refuses frames
// once `take_until` frames were taken (0: takes all).
class Receiver {
public:
    std::mutex m;
    std::condition_variable cv;
    std::vector<Frame> frames;
    std::vector<uint32_t> statuses;
    std::vector<std::string> texts;
    int ends = 0;
    int control_frames = 0;
    int32_t control_number = -1;
    std::atomic<size_t> take_until{0};

    static int32_t on_data(void* f, uint32_t len, void* user)
    {
        auto* r = static_cast<Receiver*>(user);
        std::lock_guard<std::mutex> lk(r->m);
        if (!f) {
            ++r->ends;
        } else if (len == 0) {
            ++r->control_frames;
            std::memcpy(&r->control_number, static_cast<uint8_t*>(f) + 8, 4);
        } else {
            r->frames.push_back(frame_of(static_cast<uint8_t*>(f), len));
        }
        r->cv.notify_all();
        const size_t lim = r->take_until.load();
        return f && lim && r->frames.size() >= lim ? 0 : 1;
    }
    static void on_status(uint32_t id, void* user)
    {
        auto* r = static_cast<Receiver*>(user);
        std::lock_guard<std::mutex> lk(r->m);
        r->statuses.push_back(id);
        r->cv.notify_all();
    }
    static void on_text(const char* t, void* user)
    {
        auto* r = static_cast<Receiver*>(user);
        std::lock_guard<std::mutex> lk(r->m);
        r->texts.push_back(t ? t : "");
        r->cv.notify_all();
    }
    ZTNetRecordPlayParamEx record(uint32_t channel, uint64_t begin, uint64_t end, uint8_t code = 0)
    {
        ZTNetRecordPlayParamEx p;
        std::memset(&p, 0, sizeof p);
        p.channel = channel;
        p.record_type = 0xFF;
        p.begin = dt(begin);
        p.end = dt(end);
        p.data_callback = &Receiver::on_data;
        p.status_callback = &Receiver::on_status;
        p.http_status_callback = &Receiver::on_text;
        p.user = this;
        p.control_code = code;
        return p;
    }
    bool wait(const std::function<bool()>& ready, std::chrono::milliseconds t = 20s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, ready);
    }
    bool wait_frames(size_t n, std::chrono::milliseconds t = 20s)
    {
        return wait([&] { return frames.size() >= n; }, t);
    }
    bool wait_status(uint32_t id, int times = 1, std::chrono::milliseconds t = 20s)
    {
        return wait([&] { return std::count(statuses.begin(), statuses.end(), id) >= times; }, t);
    }
    std::vector<Frame> frame_copy()
    {
        std::lock_guard<std::mutex> lk(m);
        return frames;
    }
    std::vector<uint32_t> status_copy()
    {
        std::lock_guard<std::mutex> lk(m);
        return statuses;
    }
};

inline std::vector<zt_devsim::MediaSession> sessions_of(zt_devsim::Device& d, uint16_t type)
{
    std::vector<zt_devsim::MediaSession> out;
    for (auto& s : d.media_sessions().sessions())
        if (s.open_type == type)
            out.push_back(s);
    return out;
}

inline bool wait_sessions(zt_devsim::Device& d, uint16_t type, size_t n, std::chrono::milliseconds t = 20s)
{
    return d.media_sessions().wait(
        [&](const std::vector<zt_devsim::MediaSession>& v) {
            return size_t(std::count_if(v.begin(), v.end(), [&](const auto& s) { return s.open_type == type; })) >= n;
        },
        t);
}

// The frames the device recorded as sent in its sessions of a type, in order.
inline std::vector<zt_devsim::MediaSentUnit> frames_sent(zt_devsim::Device& d, uint16_t type)
{
    std::vector<zt_devsim::MediaSentUnit> out;
    for (auto& s : sessions_of(d, type))
        for (auto& u : s.sent)
            if (u.kind)
                out.push_back(u);
    return out;
}

// Stops a session when a test leaves early, before its receiver goes.
struct StopGuard {
    void** handle;
    void (*stop)(void**);
    ~StopGuard()
    {
        if (*handle)
            stop(handle);
    }
};

// The device's key requests ("/API/Web/Get_Private_Key") from `from` on,
// and the shortest time between two of them.
inline size_t key_requests(zt_devsim::Device& d, size_t from, std::chrono::milliseconds& shortest_gap)
{
    std::vector<std::chrono::steady_clock::time_point> at;
    const auto all = d.http_requests();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].target == "/API/Web/Get_Private_Key")
            at.push_back(all[i].at);
    shortest_gap = std::chrono::milliseconds::max();
    for (size_t i = 1; i < at.size(); ++i)
        shortest_gap = std::min(shortest_gap, std::chrono::duration_cast<std::chrono::milliseconds>(at[i] - at[i - 1]));
    return at.size();
}

// A fresh folder of this process under /tmp: a download's path must fit the
// SDK's field for it whatever the checkout path.
inline std::string temp_dir(const std::string& name)
{
    const std::string base = zt_test::short_temp_dir();
    std::string d = base + "/" + name + "-" + std::to_string(::getpid());
    std::string cmd = "rm -rf '" + d + "' && mkdir -p '" + d + "'";
    if (std::system(cmd.c_str()) != 0)
        return base;
    return d;
}

} // namespace mediatest
