// A requester that stops its own preview from inside its callbacks: the stop
// returns at once (it used to wait for the very thread it ran on), nothing
// reaches the requester afterwards, a requester sharing the stream keeps it,
// and the connection still stops cleanly.
#include "live_fixture.h"

#include <atomic>
#include <thread>

using namespace livetest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;

// The SDK is set up once for the binary, in live_preview_test.cpp.
namespace {

// Stops its own preview from the first callback that matches.
struct SelfStopper {
    void* connection = nullptr;
    std::atomic<void*> handle{nullptr};
    bool from_data = true;    // else from the status 209
    std::atomic<int> stops{0};
    std::atomic<int> calls_after{0};
    std::atomic<int64_t> stop_us{-1};

    void stop()
    {
        if (stops.fetch_add(1) > 0) {
            ++calls_after;
            return;
        }
        // The first frame may be reported while the start is still returning
        // (a busy machine): the handle to stop is the start's answer.
        void* h = nullptr;
        for (const auto until = std::chrono::steady_clock::now() + 10s;
             !(h = handle.load()) && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(1ms);
        const auto t0 = std::chrono::steady_clock::now();
        ZTNetStopPreview(connection, &h);
        handle = h;
        stop_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    }
    static void on_data(void*, uint32_t, void* user)
    {
        auto* s = static_cast<SelfStopper*>(user);
        if (s->from_data)
            s->stop();
        else if (s->stops.load() > 0)
            ++s->calls_after;
    }
    static void on_status(uint32_t id, void* user)
    {
        auto* s = static_cast<SelfStopper*>(user);
        if (!s->from_data && id == ZTNetMsgPreviewNetworkFrameArrive)
            s->stop();
        else if (s->stops.load() > 0)
            ++s->calls_after;
    }
    ZTNetPreviewParam record(uint32_t transport)
    {
        ZTNetPreviewParam p;
        std::memset(&p, 0, sizeof p);
        p.channel = 1;
        p.stream_type = 1;
        p.transport = transport;
        p.auto_reconnect = 1;
        p.data_callback = &SelfStopper::on_data;
        p.status_callback = &SelfStopper::on_status;
        p.user = this;
        return p;
    }
};

struct StopCase {
    const char* name;
    uint8_t protocol_mask; // 0 private protocol, 2 HTTP API
    uint32_t transport;
    bool from_data;
    bool shared;           // a second requester shares the stream
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class CallbackStop : public ::testing::TestWithParam<StopCase> {};

bool wait_for(const std::function<bool()>& ready, std::chrono::milliseconds t)
{
    const auto end = std::chrono::steady_clock::now() + t;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

} // namespace

TEST_P(CallbackStop, ReturnsWithoutWaitingForItself)
{
    const StopCase& c = GetParam();
    DeviceConfig cfg;
    cfg.width = 320;
    cfg.height = 180;
    Device dev(cfg);
    auto conn = std::make_unique<Connection>(dev.port(), c.protocol_mask);
    ASSERT_TRUE(conn->wait_login()) << c.name;

    Requester other;
    if (c.shared) {
        ZTNetPreviewParam ro = other.record(1, 1, c.transport, true);
        other.handle = ZTNetStartPreviewV1(conn->handle, &ro);
        ASSERT_NE(other.handle, nullptr);
        ASSERT_TRUE(other.wait_frames(3)) << c.name;
    }

    SelfStopper s;
    s.connection = conn->handle;
    s.from_data = c.from_data;
    ZTNetPreviewParam rs = s.record(c.transport);
    void* started = ZTNetStartPreviewV1(conn->handle, &rs);
    ASSERT_NE(started, nullptr);
    s.handle = started;

    ASSERT_TRUE(wait_for([&] { return s.stop_us.load() >= 0; }, 15s)) << c.name << ": the stop returned";
    EXPECT_LT(s.stop_us.load(), 1000000) << c.name << ": within a second";
    EXPECT_EQ(s.handle.load(), nullptr) << c.name;

    if (c.shared) {
        const size_t before = other.frame_copy().size();
        ASSERT_TRUE(other.wait_frames(before + 10)) << c.name << ": the other requester keeps the stream";
        ZTNetStopPreview(conn->handle, &other.handle);
    } else {
        // The stream ends by itself; nobody waited for it.
        EXPECT_TRUE(dev.wait([&] { return dev.live_streams_running() == 0; }, 5s)) << c.name;
    }
    EXPECT_EQ(s.stops.load(), 1) << c.name << ": no callback after the stop";
    EXPECT_EQ(s.calls_after.load(), 0) << c.name;

    // A new preview of the same stream opens after the abandoned one.
    Requester again;
    ZTNetPreviewParam ra = again.record(1, 1, c.transport, true);
    again.handle = ZTNetStartPreviewV1(conn->handle, &ra);
    ASSERT_NE(again.handle, nullptr);
    ASSERT_TRUE(again.wait_frames(3)) << c.name;
    ZTNetStopPreview(conn->handle, &again.handle);
    conn.reset();
    EXPECT_TRUE(dev.wait([&] { return dev.live_streams_running() == 0; }, 5s)) << c.name;
}

TEST(CallbackStopAtClose, ConnectionStopsWhileTheAbandonedStreamEnds)
{
    // The self-stopped stream is still ending when the connection stops: the
    // connection waits for it instead of freeing what it uses.
    DeviceConfig cfg;
    cfg.width = 320;
    cfg.height = 180;
    Device dev(cfg);
    auto conn = std::make_unique<Connection>(dev.port());
    ASSERT_TRUE(conn->wait_login());
    SelfStopper s;
    s.connection = conn->handle;
    ZTNetPreviewParam rs = s.record(0);
    void* started = ZTNetStartPreviewV1(conn->handle, &rs);
    ASSERT_NE(started, nullptr);
    s.handle = started;
    ASSERT_TRUE(wait_for([&] { return s.stop_us.load() >= 0; }, 15s));
    conn.reset();
    EXPECT_TRUE(dev.wait([&] { return dev.live_streams_running() == 0; }, 5s));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CallbackStop,
    ::testing::Values(StopCase{"tcp_data", 0, 0, true, false}, StopCase{"tcp_status", 0, 0, false, false},
                      StopCase{"udp_data", 0, 1, true, false}, StopCase{"tcp_shared", 0, 0, true, true},
                      StopCase{"http_data", 2, 0, true, false}, StopCase{"http_shared", 2, 0, true, true}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });
