// A requester of live preview that records what reaches it, and a logged-in
// connection to a simulated device.
#pragma once
#include "ZTNet.h"
#include "zt_devsim/devsim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace livetest {

using namespace std::chrono_literals;

// A received frame reduced to what the tests compare: a digest stands in for the payload, so no
// frame bytes are kept.
struct Got {
    char kind;
    int32_t number;
    uint32_t length;
    uint64_t digest;
    uint8_t codec;
};

// The callbacks and the waiting test share the vectors under m. The object's own address is handed
// out as the user pointer, so it must stay alive and in place until its preview is stopped.
class Requester {
public:
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> statuses;
    std::vector<Got> frames;
    std::vector<std::string> texts;
    // Statuses seen before the first frame, and how many statuses came before it.
    size_t statuses_at_first_frame = 0;
    void* handle = nullptr;

    // The frame begins with a 40-byte header: kind at byte 4, codec at 5, number at 8 to 11.
    // Length and digest cover only what follows, so a len of 1040 is recorded as 1000.
    static void on_data(void* f, uint32_t len, void* user)
    {
        auto* r = static_cast<Requester*>(user);
        const uint8_t* p = static_cast<const uint8_t*>(f);
        // The digest is worked out before the lock is taken, which keeps a waiting test from being
        // held up by it.
        Got g{char(p[4]), 0, len - 40, zt_devsim::payload_digest(p + 40, len - 40), p[5]};
        std::memcpy(&g.number, p + 8, 4);
        {
            std::lock_guard<std::mutex> lk(r->m);
            // Taken before the push, while frames is still empty, so it is set once. With 202 and
            // 209 already in, it becomes 2.
            if (r->frames.empty())
                r->statuses_at_first_frame = r->statuses.size();
            r->frames.push_back(g);
        }
        r->cv.notify_all();
    }
    static void on_status(uint32_t id, void* user)
    {
        auto* r = static_cast<Requester*>(user);
        {
            std::lock_guard<std::mutex> lk(r->m);
            r->statuses.push_back(id);
        }
        r->cv.notify_all();
    }
    static void on_text(const char* t, void* user)
    {
        auto* r = static_cast<Requester*>(user);
        {
            std::lock_guard<std::mutex> lk(r->m);
            // A null text is stored as an empty one, since a std::string can't be built from null.
            r->texts.push_back(t ? t : "");
        }
        r->cv.notify_all();
    }

    ZTNetPreviewParam record(uint32_t channel, uint8_t stream_type, uint32_t transport, bool reconnect)
    {
        ZTNetPreviewParam p;
        // Fields not set below stay zero. A test may still replace the callbacks and user in the
        // returned record before starting.
        std::memset(&p, 0, sizeof p);
        p.channel = channel;
        p.stream_type = stream_type;
        p.transport = transport;
        p.auto_reconnect = reconnect ? 1 : 0;
        p.data_callback = &Requester::on_data;
        p.status_callback = &Requester::on_status;
        p.http_status_callback = &Requester::on_text;
        p.user = this;
        return p;
    }

    // ready runs with m held, so it must read the vectors directly; calling status_copy() or
    // frame_copy() inside it would lock m twice. Returns false if the time runs out first.
    bool wait(const std::function<bool()>& ready, std::chrono::milliseconds t = 15s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, ready);
    }
    bool wait_frames(size_t n, std::chrono::milliseconds t = 15s)
    {
        // Audio frames count towards n as well as pictures.
        return wait([&] { return frames.size() >= n; }, t);
    }
    bool wait_status(uint32_t id, int times = 1, std::chrono::milliseconds t = 15s)
    {
        // Counts from the first status on, not from this call, so earlier occurrences satisfy it
        // at once.
        return wait([&] { return std::count(statuses.begin(), statuses.end(), id) >= times; }, t);
    }
    std::vector<uint32_t> status_copy()
    {
        std::lock_guard<std::mutex> lk(m);
        return statuses;
    }
    std::vector<Got> frame_copy()
    {
        std::lock_guard<std::mutex> lk(m);
        return frames;
    }
};

// A connection that logged in; stopped on destruction.
class Connection {
public:
    // protocol_mask 0: the private protocol; 2: the device HTTP API.
    explicit Connection(uint16_t port, uint8_t protocol_mask = 0, const std::string& user = "admin",
                        const std::string& password = "123456")
        : user_(user), password_(password)
    {
        ZTNetConnectionParam p;
        std::memset(&p, 0, sizeof p);
        p.address = "127.0.0.1";
        p.port = port;
        // Pointers into the members rather than the arguments, so they stay valid for the object's
        // whole life.
        p.user = user_.c_str();
        p.password = password_.c_str();
        p.auto_reconnect = 1;
        // A status may arrive before the start call returns. The callbacks use only m, cv and
        // logged_in, which are built before this body runs.
        p.user_data = this;
        p.status_callback = &Connection::on_status;
        p.protocol_mask = protocol_mask;
        p.http_callback = &Connection::on_http;
        handle = ZTNetConnectionStartV1(&p);
    }
    // Stops while the mutex and condition variable still exist, as members are destroyed only
    // after this body.
    ~Connection() { ZTNetConnectionStop(&handle); }
    bool wait_login(std::chrono::milliseconds t = 15s)
    {
        std::unique_lock<std::mutex> lk(m);
        // Tests the current state: a login followed by a close before this call makes it wait for
        // the next login.
        return cv.wait_for(lk, t, [&] { return logged_in; });
    }
    void* handle = nullptr;

private:
    static void on_status(uint32_t id, void*, void* user)
    {
        auto* c = static_cast<Connection*>(user);
        if (getenv("LIVETEST_VERBOSE"))
            fprintf(stderr, "connection status %u\n", id);
        {
            std::lock_guard<std::mutex> lk(c->m);
            // Any of the three successes counts, so wait_login() works the same for each protocol
            // mask.
            if (id == ZTNetMsgLoginSuccess || id == ZTNetMsgHttpLoginSuccess || id == ZTNetMsgHttpsLoginSuccess)
                c->logged_in = true;
            if (id == ZTNetMsgConnectClosed)
                c->logged_in = false;
        }
        c->cv.notify_all();
    }
    // The HTTP-API login reports 151 or 152 here, with the device's texts.
    static void on_http(uint32_t id, const char*, const char*, void* user) { on_status(id, nullptr, user); }
    std::string user_, password_;
    std::mutex m;
    std::condition_variable cv;
    bool logged_in = false;
};

// Every delivered frame must be one the device sent, byte for byte.
inline void expect_frames_as_sent(const std::vector<Got>& got, const std::vector<zt_devsim::SentFrame>& sent,
                                  const char* who)
{
    // Keyed by kind and number, so an audio frame and a picture with the same number stay apart. A
    // repeated key keeps the last digest, so sent should hold a single stream.
    std::map<std::pair<char, int32_t>, uint64_t> by_no;
    for (const auto& s : sent)
        by_no[{s.kind, s.number}] = s.digest;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(got.empty()) << who;
    size_t checked = 0;
    for (const auto& g : got) {
        auto it = by_no.find({g.kind, g.number});
        ASSERT_NE(it, by_no.end()) << who << ": a frame the device never sent, " << g.kind << g.number;
        EXPECT_EQ(it->second, g.digest) << who << ": payload of " << g.kind << g.number << " differs";
        ++checked;
    }
    EXPECT_EQ(checked, got.size());
}

// The pictures a requester got follow each other without a gap.
inline void expect_no_lost_pictures(const std::vector<Got>& got, const char* who)
{
    // Below zero until the first picture, which may have any number, so a joiner can start at 40.
    // After 40 and 41, a 43 fails because 42 was due, and checking goes on from 43.
    int32_t last = -1;
    for (const auto& g : got) {
        // Audio is left out of the picture sequence, so it neither fills a gap nor makes one.
        if (g.kind == 'A')
            continue;
        if (last >= 0) {
            EXPECT_EQ(g.number, last + 1) << who << ": picture lost before " << g.number;
        }
        last = g.number;
    }
}

} // namespace livetest
