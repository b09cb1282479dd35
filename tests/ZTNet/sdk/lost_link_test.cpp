// Devices that fail slowly or oddly: every way a login or a session ends
// gives the application its final status. Runs with ZT_TIME_SCALE, so the
// time-outs of the SDK (15 s replies, 5 s heartbeats) pass in a tenth.
#include "http_login_support.h"
#include "../live/live_fixture.h"
#include "util/net_reactor.h"
#include "util/net_task.h"
#include "Base/sl_task.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

using namespace http_login_test;
using namespace std::chrono_literals;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::HttpFaults;
using zt_devsim::HeartbeatFault;
using zt_devsim::Hostile;
using zt_devsim::LoginMode;
using zt_devsim::HttpReplyFault;

namespace {

// The first request of an HTTP-API login ("/API/Login/Range") ends in
// transport (no answer in time, a reply over the limits, a closed
// connection): without a private-protocol attempt to follow, the login
// reports its failure and the close, once per round.
TEST(HttpLoginFirstRequest, TransportFailureReportsFinalStatus)
{
    struct Case {
        const char* name;
        HttpReplyFault fault;
        uint8_t mask;
    } cases[] = {
        {"never answers", HttpReplyFault::Silent, 2},
        {"closes", HttpReplyFault::Close, 2},
        {"100 MB body", HttpReplyFault::HugeBody, 2},
        {"1 MB header line", HttpReplyFault::HugeHeader, 2},
        {"1 MB challenge", HttpReplyFault::HugeChallenge, 2},
        {"trickles", HttpReplyFault::Trickle, 2},
        {"closes, over HTTPS", HttpReplyFault::Close, 4},
        {"never answers, either scheme", HttpReplyFault::Silent, 6},
    };
    const std::vector<uint32_t> expected = {ZTNetTypeNone,      ZTNetMsgConnectStart,  ZTNetMsgLoginFail,
                                            ZTNetMsgConnectClosed, ZTNetMsgConnectStart, ZTNetMsgLoginFail,
                                            ZTNetMsgConnectClosed};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device dev(DeviceConfig{});
        HttpFaults f;
        f.reply_faults["/API/Login/Range"] = c.fault;
        f.trickle_ms = 200;
        dev.set_http_faults(f);
        Recorder rec;
        void* h = start_connection(dev, c.mask, rec);
        ConnGuard guard(h);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(rec.wait([&] { return rec.statuses.size() >= expected.size(); }, 30s))
            << ::testing::PrintToString(rec.status_list());
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(rec.status_list(), expected);
        ZTNetConnectionStop(&h);
    }
}

// A device that sends one byte every 2 s (here 200 ms, the time-outs scaled
// alike): each message must arrive whole within the receive time-out, so
// the login fails with its status instead of hanging for good.
TEST(Trickle, PrivateLoginFailsWithStatus)
{
    Device dev(DeviceConfig{});
    zt_devsim::Faults f;
    f.trickle_ms = 200;
    dev.set_faults(f);
    Recorder rec;
    void* h = start_connection(dev, 1, rec);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(rec.wait([&] {
        return std::find(rec.statuses.begin(), rec.statuses.end(), ZTNetMsgLoginFail) != rec.statuses.end();
    }, 10s)) << ::testing::PrintToString(rec.status_list());
    auto s = rec.status_list();
    EXPECT_EQ(std::count(s.begin(), s.end(), ZTNetMsgLoginSuccess), 0);
    ZTNetConnectionStop(&h);
}

// A logged-in device that starts trickling: its heartbeat reply never
// arrives whole in time, the session ends as lost (status 3).
TEST(Trickle, RunningSessionEndsAsLost)
{
    Device dev(DeviceConfig{});
    Recorder rec;
    void* h = start_connection(dev, 1, rec);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(rec.wait([&] {
        return std::find(rec.statuses.begin(), rec.statuses.end(), ZTNetMsgLoginSuccess) != rec.statuses.end();
    }));
    zt_devsim::Faults f;
    f.trickle_ms = 200;
    dev.set_faults(f);
    EXPECT_TRUE(rec.wait([&] {
        return std::find(rec.statuses.begin(), rec.statuses.end(), ZTNetMsgConnectClosed) != rec.statuses.end();
    }, 10s)) << ::testing::PrintToString(rec.status_list());
    dev.set_faults(zt_devsim::Faults());
    ZTNetConnectionStop(&h);
}

// Live media that trickles: the private protocol wants each pack whole
// within its receive time-out, so the stream is given up with the lost-link
// status instead of freezing without one; the stream protocol counts its
// receive time-out from the last byte, so a stream whose bytes keep coming
// stays open past several time-outs.
TEST(Trickle, LiveStreamClosedOnThePrivateProtocolKeptOnTheStreamProtocol)
{
    sdk_init();
    for (uint8_t mask : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(mask == 0 ? "private protocol" : "stream protocol");
        Device dev(DeviceConfig{});
        livetest::Connection conn(dev.port(), mask);
        ASSERT_TRUE(conn.wait_login());
        livetest::Requester r;
        ZTNetPreviewParam p = r.record(0, 0, 0, true);
        r.handle = ZTNetStartPreviewV1(conn.handle, &p);
        ASSERT_NE(r.handle, nullptr);
        ASSERT_TRUE(r.wait_frames(3));
        const size_t closed_before = size_t(std::count(r.statuses.begin(), r.statuses.end(), ZTNetMsgPreviewStreamClosed));
        zt_devsim::Faults f;
        f.trickle_media_ms = 200;
        dev.set_faults(f);
        if (mask == 0) {
            EXPECT_TRUE(r.wait_status(ZTNetMsgPreviewStreamClosed, int(closed_before) + 1, 15s))
                << ::testing::PrintToString(r.status_copy());
        } else {
            // Three receive time-outs (16 s each, a tenth here) with a byte
            // every 2 s: no close.
            EXPECT_FALSE(r.wait_status(ZTNetMsgPreviewStreamClosed, int(closed_before) + 1, 5s))
                << ::testing::PrintToString(r.status_copy());
            std::lock_guard<std::mutex> lk(r.m);
            EXPECT_EQ(std::find_if(r.texts.begin(), r.texts.end(),
                                   [](const std::string& t) { return t.find("network closed") != std::string::npos; }),
                      r.texts.end());
        }
        dev.set_faults(zt_devsim::Faults());
        ZTNetStopPreview(conn.handle, &r.handle);
    }
}

// Statuses of one preview requester with the time each arrived.
struct TimedStatuses {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<uint32_t, std::chrono::steady_clock::time_point>> got;
    static void on_status(uint32_t id, void* user)
    {
        auto* t = static_cast<TimedStatuses*>(user);
        {
            std::lock_guard<std::mutex> lk(t->m);
            t->got.emplace_back(id, std::chrono::steady_clock::now());
        }
        t->cv.notify_all();
    }
    static void on_data(void*, uint32_t, void*) {}
    ZTNetPreviewParam record()
    {
        ZTNetPreviewParam p;
        std::memset(&p, 0, sizeof p);
        p.auto_reconnect = 1;
        p.data_callback = &TimedStatuses::on_data;
        p.status_callback = &TimedStatuses::on_status;
        p.user = this;
        return p;
    }
    size_t count(uint32_t id)
    {
        std::lock_guard<std::mutex> lk(m);
        return size_t(std::count_if(got.begin(), got.end(), [&](auto& g) { return g.first == id; }));
    }
    bool wait_count(uint32_t id, size_t n, std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] {
            return size_t(std::count_if(got.begin(), got.end(), [&](auto& g) { return g.first == id; })) >= n;
        });
    }
    std::vector<std::chrono::steady_clock::time_point> times_of(uint32_t id)
    {
        std::lock_guard<std::mutex> lk(m);
        std::vector<std::chrono::steady_clock::time_point> out;
        for (auto& g : got)
            if (g.first == id)
                out.push_back(g.second);
        return out;
    }
};

// The device answers the open's handshake with a wrong proof: a failure that
// came with a reply waits 2000 ms, then the 1000 ms of every failed open,
// before the next attempt (here scaled to a tenth).
TEST(PreviewRetry, FailureWithReplyWaitsTheRefusalTime)
{
    sdk_init();
    DeviceConfig cfg;
    cfg.login = zt_devsim::LoginMode::SrpGcm;
    Device dev(cfg);
    livetest::Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    zt_devsim::Faults f;
    f.srp_bad_m2 = true;
    dev.set_faults(f);
    TimedStatuses st;
    ZTNetPreviewParam p = st.record();
    void* h = ZTNetStartPreviewV1(conn.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(st.wait_count(ZTNetMsgPreviewOpenStream, 4, 20s));
    ZTNetStopPreview(conn.handle, &h);
    auto opens = st.times_of(ZTNetMsgPreviewOpenStream);
    EXPECT_EQ(st.count(ZTNetMsgPreviewOpenStreamSuccess), 0u);
    for (size_t i = 1; i < opens.size(); ++i)
        EXPECT_GE(opens[i] - opens[i - 1], std::chrono::milliseconds(270)) << "attempt " << i;
}

// A key request ("/API/Web/Get_Private_Key") that fails, with auto
// reconnect: the passes are a second apart (scaled), never a tight loop of 204.
TEST(PreviewRetry, FailingKeyRequestIsNotATightLoop)
{
    sdk_init();
    Device dev(DeviceConfig{});
    HttpFaults hf;
    hf.bodies["/API/Web/Get_Private_Key"] = "{\"id_keys\":[]}";
    dev.set_http_faults(hf);
    livetest::Connection conn(dev.port(), 2);
    ASSERT_TRUE(conn.wait_login());
    TimedStatuses st;
    ZTNetPreviewParam p = st.record();
    void* h = ZTNetStartPreviewV1(conn.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(st.wait_count(ZTNetMsgPreviewStreamClosed, 3, 20s));
    std::this_thread::sleep_for(1s);
    ZTNetStopPreview(conn.handle, &h);
    auto closes = st.times_of(ZTNetMsgPreviewStreamClosed);
    // About ten passes in the second (plus the first three): far from a flood.
    EXPECT_LE(closes.size(), 20u);
    for (size_t i = 1; i < closes.size(); ++i)
        EXPECT_GE(closes[i] - closes[i - 1], std::chrono::milliseconds(90)) << "pass " << i;
    EXPECT_GE(requests_to(dev, "/API/Web/Get_Private_Key").size(), 3u);
}

// ---------------------------------------------------------------- shared threads
// Logged-in sessions are read and kept alive by a few shared reactors; the
// blocking steps of a round run on a bounded set of pool tasks.

// Inside Recorder::wait (its mutex held).
size_t count_of_locked(Recorder& rec, uint32_t id)
{
    return size_t(std::count(rec.statuses.begin(), rec.statuses.end(), id));
}

size_t count_of(Recorder& rec, uint32_t id)
{
    std::lock_guard<std::mutex> lk(rec.mu);
    return count_of_locked(rec, id);
}

// Threads of this process that are not the simulated device's own.
size_t client_threads()
{
    size_t n = 0;
    DIR* d = ::opendir("/proc/self/task");
    if (!d)
        return 0;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        // A thread that ended since the listing has no name left to read.
        if (!std::getline(f, name) || name.empty())
            continue;
        n += name.rfind("devsim", 0) != 0;
    }
    ::closedir(d);
    return n;
}

// 200 connections to one device: logging in, heartbeats and a loss of all
// of them at once never take more threads than the bounded job tasks and
// the reactors, where each connection used to hold one of its own.
TEST(SharedThreads, TwoHundredConnectionsStayWithinTheBound)
{
    sdk_init();
    Device dev(DeviceConfig{});
    const size_t before = client_threads();
    const size_t bound = ztnet::conn_job_workers() + ztnet::Reactor::max_reactors() + 8;
    constexpr size_t kCount = 200;
    std::vector<std::unique_ptr<Recorder>> recs;
    std::vector<void*> handles;
    struct StopAll {
        std::vector<void*>& hs;
        ~StopAll()
        {
            for (void*& h : hs)
                ZTNetConnectionStop(&h);
        }
    } stop_all{handles};
    for (size_t i = 0; i < kCount; ++i) {
        recs.push_back(std::make_unique<Recorder>());
        handles.push_back(start_connection(dev, 1, *recs.back(), 1));
        ASSERT_NE(handles.back(), nullptr);
    }
    size_t peak = before;
    auto all_have = [&](uint32_t id, size_t n) {
        for (auto& r : recs)
            if (count_of(*r, id) < n)
                return false;
        return true;
    };
    auto wait_all = [&](uint32_t id, size_t n, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!all_have(id, n) && std::chrono::steady_clock::now() < end) {
            peak = std::max(peak, client_threads());
            std::this_thread::sleep_for(20ms);
        }
        return all_have(id, n);
    };
    EXPECT_TRUE(wait_all(ZTNetMsgLoginSuccess, 1, 120s));
    // Four heartbeat periods (scaled) with every session running.
    const auto steady_end = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < steady_end) {
        peak = std::max(peak, client_threads());
        std::this_thread::sleep_for(20ms);
    }
    for (size_t i = 0; i < kCount; ++i)
        EXPECT_EQ(count_of(*recs[i], ZTNetMsgConnectClosed), 0u) << "connection " << i;
    // All lost at once, all back.
    dev.drop_connections();
    EXPECT_TRUE(wait_all(ZTNetMsgConnectClosed, 1, 60s));
    EXPECT_TRUE(wait_all(ZTNetMsgLoginSuccess, 2, 120s));
    EXPECT_LE(peak - before, bound) << "threads before " << before << ", peak " << peak;
}

// A device that stops answering is lost after five heartbeat periods: not
// earlier (four heartbeats go unanswered first), and not much later.
TEST(SharedThreads, AMutedDeviceIsLostOnTime)
{
    Device dev(DeviceConfig{});
    Recorder rec;
    void* h = start_connection(dev, 1, rec);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgLoginSuccess) > 0; }));
    // One answered heartbeat first, so the session is in its steady beat.
    const auto beats = [&] {
        size_t n = 0;
        for (const auto& m : dev.messages())
            n += m.type == 32;
        return n;
    };
    const auto t_wait = std::chrono::steady_clock::now() + 10s;
    while (beats() < 1 && std::chrono::steady_clock::now() < t_wait)
        std::this_thread::sleep_for(10ms);
    ASSERT_GE(beats(), 1u);
    zt_devsim::Faults f;
    f.heartbeat = HeartbeatFault::Mute;
    dev.set_faults(f);
    const size_t beats_at_mute = beats();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgConnectClosed) > 0; }, 20s))
        << ::testing::PrintToString(rec.status_list());
    const auto took = std::chrono::steady_clock::now() - t0;
    // The last answer came at most one period (500 ms scaled) before the
    // mute; the loss follows five periods after it.
    EXPECT_GE(took, 1900ms);
    EXPECT_LE(took, 8s);
    const size_t unanswered = beats() - beats_at_mute;
    EXPECT_GE(unanswered, 3u);
    EXPECT_LE(unanswered, 4u); // the fifth is not sent
}

// Messages that arrive in many small pieces are read whole, in every wire
// mode; a device that closes in the middle of a message is lost (status 3)
// and the connection logs in again once it behaves.
TEST(SharedThreads, PiecesAreReadWholeAndAClosedHalfMessageIsALoss)
{
    for (LoginMode mode : {LoginMode::Plain, LoginMode::Scrambled, LoginMode::SrpOfb, LoginMode::SrpGcm}) {
        SCOPED_TRACE(zt_devsim::login_mode_name(mode));
        DeviceConfig cfg;
        cfg.login = mode;
        Device dev(cfg);
        Recorder rec;
        void* h = start_connection(dev, 1, rec, 1);
        ConnGuard guard(h);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgLoginSuccess) > 0; }));
        // A byte every few ms: a report takes a good part of the receive
        // time-out (1.5 s scaled) in hundreds of reads. The envelopes of the
        // SRP modes add 272 or 400 bytes to every message.
        const bool srp = mode == LoginMode::SrpOfb || mode == LoginMode::SrpGcm;
        zt_devsim::Faults slow;
        slow.trickle_ms = srp ? 1 : 4;
        dev.set_faults(slow);
        zt_devsim::Bytes payload(srp ? 120 : 200);
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = uint8_t(i * 7 + 1);
        // The device counts the login done just after its reply went.
        int pushed = 0;
        for (int i = 0; i < 500 && pushed == 0; ++i) {
            pushed = dev.push_report(611, payload);
            if (!pushed)
                std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(pushed, 1);
        ASSERT_TRUE(rec.wait([&] { return !rec.event_kinds.empty(); }, 10s));
        {
            std::lock_guard<std::mutex> lk(rec.mu);
            ASSERT_EQ(rec.event_kinds.size(), 1u);
            EXPECT_EQ(rec.event_kinds[0], 611);
            EXPECT_EQ(rec.events[0], std::string(payload.begin(), payload.end()));
        }
        EXPECT_EQ(count_of(rec, ZTNetMsgConnectClosed), 0u);
        // Cut in the middle: the next heartbeat's answer announces more
        // than the device sends before it closes.
        zt_devsim::Faults cut;
        cut.hostile = Hostile::TruncatedMessage;
        dev.set_faults(cut);
        EXPECT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgConnectClosed) > 0; }, 10s))
            << ::testing::PrintToString(rec.status_list());
        dev.set_faults(zt_devsim::Faults());
        EXPECT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgLoginSuccess) >= 2; }, 20s))
            << ::testing::PrintToString(rec.status_list());
        ZTNetConnectionStop(&h);
    }
}

// A logout or a reset while half a message is in: the stop does not wait
// for the rest, reports nothing more than its own status, and a reset
// logs in afresh.
TEST(SharedThreads, LogoutDuringAReceive)
{
    Device dev(DeviceConfig{});
    Recorder rec;
    void* h = start_connection(dev, 1, rec);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgLoginSuccess) > 0; }));
    // The device's sender ends when its write into the closed socket fails.
    std::thread sender;
    auto half_in = [&] {
        zt_devsim::Faults f;
        f.trickle_ms = 50; // 20 bytes a second: a 116-byte report needs 5.8 s
        dev.set_faults(f);
        sender = std::thread([&dev] { dev.push_report(611, zt_devsim::Bytes(100, 0x11)); });
        std::this_thread::sleep_for(400ms);
        dev.set_faults(zt_devsim::Faults());
    };
    half_in();
    const int reset = ZTNetResetConnection(h);
    sender.join();
    ASSERT_EQ(reset, 1);
    EXPECT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgLoginSuccess) >= 2; }, 20s))
        << ::testing::PrintToString(rec.status_list());
    {
        // The reset's own status between the two logins, never a loss.
        auto s = rec.status_list();
        auto first = std::find(s.begin(), s.end(), uint32_t(ZTNetMsgLoginSuccess));
        auto second = std::find(first + 1, s.end(), uint32_t(ZTNetMsgLoginSuccess));
        EXPECT_EQ(std::count(first, second, uint32_t(ZTNetMsgConnectReset)), 1) << ::testing::PrintToString(s);
        EXPECT_EQ(std::count(s.begin(), s.end(), uint32_t(ZTNetMsgConnectClosed)), 0) << ::testing::PrintToString(s);
    }

    std::this_thread::sleep_for(300ms);
    half_in();
    const size_t seen = rec.status_list().size();
    const auto t0 = std::chrono::steady_clock::now();
    ZTNetConnectionStop(&h);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
    sender.join();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(rec.status_list().size(), seen) << ::testing::PrintToString(rec.status_list());
    {
        std::lock_guard<std::mutex> lk(rec.mu);
        EXPECT_TRUE(rec.event_kinds.empty());
    }
}


// The HTTP check, as the client's device objects start every connection
// (both HTTP schemes, then the private protocol): the logins take only the
// bounded job tasks, and a logged-in HTTP-API session (heartbeats and the
// long-polled event check) holds no thread, where each held one.
TEST(SharedThreads, HttpCheckedConnectionsStayWithinTheBound)
{
    sdk_init();
    DeviceConfig http_cfg;
    http_cfg.http_event_hold_ms = 300;
    Device http_dev(http_cfg);
    Device private_dev(DeviceConfig{});
    HttpFaults no_api;
    no_api.range_not_found = true;
    private_dev.set_http_faults(no_api);
    const size_t before = client_threads();
    const size_t bound = ztnet::conn_job_workers() + ztnet::Reactor::max_reactors() + 8;
    constexpr size_t kEach = 100;
    std::vector<std::unique_ptr<Recorder>> recs;
    std::vector<void*> handles;
    struct StopAll {
        std::vector<void*>& hs;
        ~StopAll()
        {
            for (void*& h : hs)
                ZTNetConnectionStop(&h);
        }
    } stop_all{handles};
    for (size_t i = 0; i < 2 * kEach; ++i) {
        recs.push_back(std::make_unique<Recorder>());
        handles.push_back(start_connection(i % 2 ? private_dev : http_dev, 7, *recs.back(), 1));
        ASSERT_NE(handles.back(), nullptr);
    }
    size_t peak = before;
    auto logged_in = [&](size_t i, size_t n) {
        std::lock_guard<std::mutex> lk(recs[i]->mu);
        return (i % 2 ? count_of_locked(*recs[i], ZTNetMsgLoginSuccess) : recs[i]->logins.size()) >= n;
    };
    auto wait_all = [&](size_t n, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        auto all = [&] {
            for (size_t i = 0; i < recs.size(); ++i)
                if (!logged_in(i, n))
                    return false;
            return true;
        };
        while (!all() && std::chrono::steady_clock::now() < end) {
            peak = std::max(peak, client_threads());
            std::this_thread::sleep_for(20ms);
        }
        return all();
    };
    ASSERT_TRUE(wait_all(1, 120s));
    // Heartbeats (1.1 s scaled) and event checks go on in every session.
    const size_t checks_at_login = requests_to(http_dev, "/API/Event/Check").size();
    const auto steady_end = std::chrono::steady_clock::now() + 2500ms;
    while (std::chrono::steady_clock::now() < steady_end) {
        peak = std::max(peak, client_threads());
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_GE(requests_to(http_dev, "/API/Event/Check").size(), checks_at_login + 3 * kEach);
    EXPECT_GE(requests_to(http_dev, "/API/Login/Heartbeat").size(), kEach);
    for (size_t i = 0; i < recs.size(); ++i)
        EXPECT_EQ(count_of(*recs[i], ZTNetMsgConnectClosed), 0u) << "connection " << i;
    {
        std::lock_guard<std::mutex> lk(recs[0]->mu);
        EXPECT_FALSE(recs[0]->events.empty());
    }
    // All lost at once, all back.
    http_dev.drop_connections();
    private_dev.drop_connections();
    EXPECT_TRUE(wait_all(2, 120s));
    EXPECT_LE(peak - before, bound) << "threads before " << before << ", peak " << peak;
}

// An HTTP-API device that stops answering its event check: the session is
// lost once the reply's time-out (15 s, scaled) has passed, reported once,
// and logged in again when the device answers again; a stop while a check
// waits for its reply returns at once.
TEST(SharedThreads, AnHttpDeviceThatStopsAnsweringIsLost)
{
    DeviceConfig cfg;
    cfg.http_event_hold_ms = 200;
    Device dev(cfg);
    Recorder rec;
    void* h = start_connection(dev, 2, rec, 1);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(rec.wait([&] { return !rec.logins.empty(); }));
    ASSERT_TRUE(dev.wait([&] { return requests_to(dev, "/API/Event/Check").size() >= 2; }, 10s));
    HttpFaults mute;
    mute.reply_faults["/API/Event/Check"] = HttpReplyFault::Silent;
    dev.set_http_faults(mute);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgConnectClosed) > 0; }, 20s))
        << ::testing::PrintToString(rec.status_list());
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, 1400ms);
    EXPECT_LE(took, 6s);
    dev.set_http_faults(HttpFaults());
    ASSERT_TRUE(rec.wait([&] { return rec.logins.size() >= 2; }, 20s)) << ::testing::PrintToString(rec.status_list());
    EXPECT_EQ(count_of(rec, ZTNetMsgConnectClosed), 1u);

    // Muted again: the stop does not wait for the check's time-out, and
    // nothing is reported after it.
    ASSERT_TRUE(dev.wait([&] { return requests_to(dev, "/API/Event/Check").size() >= 4; }, 10s));
    dev.set_http_faults(mute);
    std::this_thread::sleep_for(400ms);
    const size_t seen = rec.status_list().size();
    const auto t1 = std::chrono::steady_clock::now();
    ZTNetConnectionStop(&h);
    EXPECT_LE(std::chrono::steady_clock::now() - t1, 1s);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(rec.status_list().size(), seen) << ::testing::PrintToString(rec.status_list());
}

// An HTTP check that gets no answer on either scheme: the private protocol
// still logs in once both checks have timed out, and a stop while a check
// waits returns at once.
TEST(SharedThreads, AFailedHttpCheckStillLogsInOverThePrivateProtocol)
{
    Device dev(DeviceConfig{});
    HttpFaults silent;
    silent.reply_faults["/API/Login/Range"] = HttpReplyFault::Silent;
    dev.set_http_faults(silent);
    Recorder rec;
    void* h = start_connection(dev, 7, rec, 1);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgLoginSuccess) > 0; }, 20s))
        << ::testing::PrintToString(rec.status_list());
    // Both schemes checked, and checked again before the classic login that
    // follows the refused SRP-6 one (a check without an answer is no "no").
    EXPECT_GE(requests_to(dev, "/API/Login/Range").size(), 2u);
    {
        std::lock_guard<std::mutex> lk(rec.mu);
        EXPECT_TRUE(rec.logins.empty());
    }
    ZTNetConnectionStop(&h);

    Recorder rec2;
    void* h2 = start_connection(dev, 7, rec2, 1);
    ConnGuard guard2(h2);
    ASSERT_NE(h2, nullptr);
    ASSERT_TRUE(dev.wait([&] { return requests_to(dev, "/API/Login/Range").size() >= 3; }, 10s));
    const auto t0 = std::chrono::steady_clock::now();
    ZTNetConnectionStop(&h2);
    EXPECT_LE(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_EQ(count_of(rec2, ZTNetMsgLoginSuccess), 0u);
}

// A stop that comes just as a round hands over to what follows (the retry
// wait after a refusal, the round after a lost session, over either
// protocol) waits for all of the round still under way, so nothing of the
// task touches the connection once the stop has freed it (AddressSanitizer
// and ThreadSanitizer see it if it does). The stop follows the status at
// once while the callback's thread lingers a few microseconds more, a
// little longer each run, so the stop meets the hand-over at each of its
// steps.
TEST(SharedThreads, AStopAsTheRoundHandsOverWaitsForAllOfIt)
{
    sdk_init();
    struct Case {
        const char* name;
        uint8_t mask;
        const char* password;  // null: the right one
        uint16_t login_result; // a private-protocol refusal
        bool lose_session;     // logs in, then the device drops the session
        uint32_t stop_after;
    };
    const Case cases[] = {
        {"refused private login", 1, nullptr, 13, false, ZTNetMsgIpFilter},
        {"refused HTTP login", 2, "not-the-password", 0, false, ZTNetMsgConnectClosed},
        {"lost private session", 1, nullptr, 0, true, ZTNetMsgConnectClosed},
        {"lost HTTP session", 2, nullptr, 0, true, ZTNetMsgConnectClosed},
    };
    constexpr int kRuns = 80;
    // One connection's life: its statuses, and the moment its stop starts.
    struct Life {
        Recorder rec;
        uint32_t stop_after = 0;
        std::chrono::microseconds linger{0};
        std::atomic<bool> due{false};
        bool logged_in = false;
        size_t seen_at_stop = 0;
        std::chrono::steady_clock::duration stop_took{};

        static void on_status(uint32_t s, void* info, void* u)
        {
            auto* l = static_cast<Life*>(u);
            Recorder::on_status(s, info, &l->rec);
            if (s != l->stop_after || l->due.exchange(true))
                return;
            for (const auto until = std::chrono::steady_clock::now() + l->linger;
                 std::chrono::steady_clock::now() < until;) {
            }
        }
        static void on_http(uint32_t s, const char* dev, const char* ch, void* u)
        {
            Recorder::on_http(s, dev, ch, &static_cast<Life*>(u)->rec);
        }
    };
    std::vector<std::vector<std::unique_ptr<Life>>> lives(std::size(cases));
    std::vector<std::thread> workers;
    for (size_t k = 0; k < std::size(cases); ++k)
        workers.emplace_back([&c = cases[k], &mine = lives[k]] {
            Device dev(DeviceConfig{});
            if (c.login_result) {
                zt_devsim::Faults f;
                f.login_result = c.login_result;
                dev.set_faults(f);
            }
            for (int i = 0; i < kRuns; ++i) {
                mine.push_back(std::make_unique<Life>());
                Life& l = *mine.back();
                l.stop_after = c.stop_after;
                l.linger = std::chrono::microseconds((i * 37) % 600);
                void* h = start_connection(dev, c.mask, l.rec, 1, c.password, [&l](ZTNetConnectionParam& p) {
                    p.user_data = &l;
                    p.status_callback = &Life::on_status;
                    p.http_callback = &Life::on_http;
                    p.alarm_callback = nullptr;
                });
                if (!h)
                    return;
                if (c.lose_session) {
                    l.logged_in = l.rec.wait([&] {
                        return c.mask == 1 ? count_of_locked(l.rec, ZTNetMsgLoginSuccess) > 0 : !l.rec.logins.empty();
                    });
                    if (l.logged_in)
                        dev.drop_connections();
                }
                for (const auto end = std::chrono::steady_clock::now() + 10s;
                     !l.due && std::chrono::steady_clock::now() < end;)
                    std::this_thread::yield();
                const auto t0 = std::chrono::steady_clock::now();
                ZTNetConnectionStop(&h);
                l.stop_took = std::chrono::steady_clock::now() - t0;
                l.seen_at_stop = l.rec.status_list().size();
            }
        });
    for (std::thread& t : workers)
        t.join();
    // Longer than the retry wait (500 ms scaled): a timer left behind would
    // have fired by now.
    std::this_thread::sleep_for(800ms);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        ASSERT_EQ(lives[k].size(), size_t(kRuns));
        for (size_t i = 0; i < lives[k].size(); ++i) {
            Life& l = *lives[k][i];
            SCOPED_TRACE(i);
            if (cases[k].lose_session) {
                EXPECT_TRUE(l.logged_in);
            }
            EXPECT_TRUE(l.due) << ::testing::PrintToString(l.rec.status_list());
            // The stop waits for the rest of the round, not for a retry wait.
            EXPECT_LT(l.stop_took, 2s);
            EXPECT_EQ(l.rec.status_list().size(), l.seen_at_stop);
        }
    }
}

// No thread can be had for a task of the SDK pool while one stands.
struct RefuseThreads {
    RefuseThreads() { sl_task_debug::refuse_tasks(true); }
    ~RefuseThreads() { sl_task_debug::refuse_tasks(false); }
};

bool within(const std::function<bool()>& done, std::chrono::seconds limit)
{
    for (const auto end = std::chrono::steady_clock::now() + limit; !done();) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Connections post their jobs while no thread can be had for another job
// worker: with the one worker busy, every job waits its turn and runs once,
// in its poster's order; with none at all, a job goes back to its own
// poster. No job waits for a worker that never comes, and none is run or
// given up by another connection's post.
TEST(SharedThreads, JobsPostedWithNoThreadToBeHadRunOnceOrGoBackToTheirPoster)
{
    // The workers of earlier cases linger a while before they go.
    ASSERT_TRUE(within([] { return ztnet::conn_jobs_running() == 0; }, 30s));
    constexpr int kPosters = 4;
    constexpr int kJobs = 300;
    struct Poster {
        std::vector<char> taken = std::vector<char>(kJobs, 0);
        std::mutex m;
        std::vector<int> ran; // job numbers in the order they ran
    };
    for (const bool busy_worker : {true, false}) {
        SCOPED_TRACE(busy_worker ? "the one worker busy" : "no worker");
        ztnet::Event gate(true, false), gate_held(true, false);
        if (busy_worker) {
            ASSERT_TRUE(ztnet::post_conn_job([&] {
                gate_held.set();
                gate.wait(ztnet::Event::kInfinite);
            }));
            ASSERT_EQ(gate_held.wait(10000), 1);
        }
        std::vector<std::unique_ptr<Poster>> posters;
        for (int p = 0; p < kPosters; ++p)
            posters.push_back(std::make_unique<Poster>());
        {
            RefuseThreads refuse;
            std::vector<std::thread> threads;
            for (auto& poster : posters)
                threads.emplace_back([&me = *poster] {
                    for (int j = 0; j < kJobs; ++j)
                        me.taken[size_t(j)] = ztnet::post_conn_job([&me, j] {
                            std::lock_guard<std::mutex> lk(me.m);
                            me.ran.push_back(j);
                        });
                });
            for (std::thread& t : threads)
                t.join();
        }
        gate.set();
        size_t taken = 0;
        for (auto& poster : posters)
            taken += size_t(std::count(poster->taken.begin(), poster->taken.end(), 1));
        const auto ran = [&] {
            size_t n = 0;
            for (auto& poster : posters) {
                std::lock_guard<std::mutex> lk(poster->m);
                n += poster->ran.size();
            }
            return n;
        };
        EXPECT_TRUE(within([&] { return ran() >= taken; }, 30s)) << ran() << " of " << taken << " taken jobs ran";
        // Long enough for a job given back, or run twice, to show.
        std::this_thread::sleep_for(200ms);
        if (busy_worker) {
            EXPECT_EQ(taken, size_t(kPosters * kJobs)) << "a busy worker takes every job in turn";
        }
        for (size_t p = 0; p < posters.size(); ++p) {
            SCOPED_TRACE(p);
            Poster& me = *posters[p];
            std::vector<int> expected;
            for (int j = 0; j < kJobs; ++j)
                if (me.taken[size_t(j)])
                    expected.push_back(j);
            std::lock_guard<std::mutex> lk(me.m);
            EXPECT_EQ(me.ran, expected);
        }
        ASSERT_TRUE(within([] { return ztnet::conn_jobs_running() == 0; }, 30s));
    }
}

// A session lost while no thread can be had for a job: its clean-up, the
// next round, a refused login's wait and the round after it go on on the
// threads they come from, and the connection is back once the device takes
// logins again, instead of ending without a word.
TEST(SharedThreads, ALostSessionComesBackWhileNoThreadCanBeHad)
{
    Device dev(DeviceConfig{});
    Recorder rec;
    void* h = start_connection(dev, 1, rec, 1);
    ConnGuard guard(h);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgLoginSuccess) == 1; }));
    // The login's worker lingers a while before it goes.
    ASSERT_TRUE(within([] { return ztnet::conn_jobs_running() == 0; }, 30s));
    zt_devsim::Faults busy;
    busy.login_result = 66; // too many users: refused, tried again after the wait
    dev.set_faults(busy);
    {
        RefuseThreads refuse;
        dev.drop_connections();
        ASSERT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgOverMaxUser) == 1; }, 10s))
            << ::testing::PrintToString(rec.status_list());
        dev.set_faults(zt_devsim::Faults());
        EXPECT_TRUE(rec.wait([&] { return count_of_locked(rec, ZTNetMsgLoginSuccess) == 2; }, 10s))
            << ::testing::PrintToString(rec.status_list());
    }
    EXPECT_EQ(count_of(rec, ZTNetMsgConnectClosed), 1u);
    ZTNetConnectionStop(&h);
}

} // namespace
