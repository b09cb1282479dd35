// Devices that fail slowly or oddly: every way a login or a session ends
// gives the application its final status. Runs with ZT_TIME_SCALE, so the
// time-outs of the SDK (15 s replies, 5 s heartbeats) pass in a tenth.
#include "http_login_support.h"
#include "../live/live_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace http_login_test;
using namespace std::chrono_literals;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::HttpFaults;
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

// Live media that trickles, over the private protocol and over the stream
// protocol: only whole packs and packets count as life, so the stream is
// given up with the lost-link status instead of freezing without one.
TEST(Trickle, LiveStreamIsReportedClosed)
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
        EXPECT_TRUE(r.wait_status(ZTNetMsgPreviewStreamClosed, int(closed_before) + 1, 15s))
            << ::testing::PrintToString(r.status_copy());
        if (mask == 2) {
            std::lock_guard<std::mutex> lk(r.m);
            EXPECT_NE(std::find_if(r.texts.begin(), r.texts.end(),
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

} // namespace
