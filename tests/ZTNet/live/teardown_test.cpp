// Previews the application never stops before it stops its connection (or
// releases the SDK): they are stopped, waited for and freed with it (ASan
// and LSan see neither a leak nor a use after free), nothing reaches their
// requesters afterwards, the device sees their streams end, and the exports
// reject the old handles.
#include "live_fixture.h"

#include <thread>

using namespace livetest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::MediaKind;

// The SDK is set up once for the binary, in live_preview_test.cpp.
namespace {

enum class TearDownBy { connection_stop, sdk_release };

struct TeardownCase {
    const char* name;
    uint8_t protocol_mask; // 0 the private protocol (TCP streams), 2 the HTTP API
    TearDownBy by;
};

void PrintTo(const TeardownCase& c, std::ostream* os) { *os << c.name; }

class LeftRunning : public ::testing::TestWithParam<TeardownCase> {};

size_t calls(Requester& r)
{
    std::lock_guard<std::mutex> lk(r.m);
    return r.frames.size() + r.statuses.size() + r.texts.size();
}

} // namespace

TEST_P(LeftRunning, StoppedAndFreedWithTheConnection)
{
    const TeardownCase& c = GetParam();
    DeviceConfig cfg;
    cfg.media = MediaKind::H264;
    cfg.width = 320;
    cfg.height = 180;
    Device dev(cfg);
    Connection conn(dev.port(), c.protocol_mask);
    ASSERT_TRUE(conn.wait_login());

    // Two streams, one of them shared by two requesters.
    Requester a, b, other;
    ZTNetPreviewParam ra = a.record(1, 1, 0, true);
    ZTNetPreviewParam rb = b.record(1, 1, 0, true);
    ZTNetPreviewParam ro = other.record(2, 1, 0, true);
    a.handle = ZTNetStartPreviewV1(conn.handle, &ra);
    ASSERT_NE(a.handle, nullptr);
    ASSERT_TRUE(a.wait_frames(5));
    b.handle = ZTNetStartPreviewV1(conn.handle, &rb);
    other.handle = ZTNetStartPreviewV1(conn.handle, &ro);
    ASSERT_NE(b.handle, nullptr);
    ASSERT_NE(other.handle, nullptr);
    ASSERT_TRUE(b.wait_frames(5));
    ASSERT_TRUE(other.wait_frames(5));
    ASSERT_EQ(dev.live_streams_running(), 2);

    void* const old = conn.handle;
    if (c.by == TearDownBy::connection_stop) {
        ZTNetConnectionStop(&conn.handle);
        EXPECT_EQ(conn.handle, nullptr);
    } else {
        // The handle stays with the application; release frees it anyway.
        ZTNetRelease();
        ZTNetInit();
    }
    const size_t after[] = {calls(a), calls(b), calls(other)};

    EXPECT_TRUE(dev.wait([&] { return dev.live_streams_running() == 0; }, 5s)) << "the device saw every stream end";
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(calls(a), after[0]) << "a callback after the teardown returned";
    EXPECT_EQ(calls(b), after[1]) << "a callback after the teardown returned";
    EXPECT_EQ(calls(other), after[2]) << "a callback after the teardown returned";

    // The old handles are rejected: nothing is touched, the failure values.
    for (Requester* r : {&a, &b, &other}) {
        void* h = r->handle;
        ZTNetStopPreview(old, &h);
        EXPECT_EQ(h, r->handle) << "a stop on a freed connection does nothing";
        EXPECT_EQ(ZTNetGetPreviewBitRate(old, h), 0u);
    }
    EXPECT_EQ(ZTNetForceIFrame(old, 1, 1), 0);
    uint8_t info[64];
    EXPECT_EQ(ZTNetGetDevInfo(old, info, sizeof info), 0);
    EXPECT_EQ(ZTNetSetAutoReconect(old, 0), 0);
    void* slot = old;
    ZTNetConnectionStop(&slot); // a second stop of the same handle
    EXPECT_EQ(slot, old);
    // The Connection's own stop at the end of the scope is rejected too
    // (released case) or sees a null slot.
}

INSTANTIATE_TEST_SUITE_P(
    Teardown, LeftRunning,
    ::testing::Values(TeardownCase{"tcp_connection_stop", 0, TearDownBy::connection_stop},
                      TeardownCase{"http_api_connection_stop", 2, TearDownBy::connection_stop},
                      TeardownCase{"tcp_sdk_release", 0, TearDownBy::sdk_release},
                      TeardownCase{"http_api_sdk_release", 2, TearDownBy::sdk_release}),
    [](const ::testing::TestParamInfo<TeardownCase>& i) { return std::string(i.param.name); });

// A new connection after the teardown works as before and knows none of the
// old requesters.
TEST(LeftRunningAfter, NewConnectionStartsClean)
{
    DeviceConfig cfg;
    cfg.media = MediaKind::H264;
    cfg.width = 320;
    cfg.height = 180;
    Device dev(cfg);
    void* stale = nullptr;
    Requester old_requester; // outlives the connection that calls it
    {
        Connection first(dev.port());
        ASSERT_TRUE(first.wait_login());
        Requester& r = old_requester;
        ZTNetPreviewParam rec = r.record(1, 1, 0, true);
        r.handle = ZTNetStartPreviewV1(first.handle, &rec);
        ASSERT_TRUE(r.wait_frames(3));
        stale = r.handle;
        // The Connection's destructor stops it with the preview running.
    }
    Connection second(dev.port());
    ASSERT_TRUE(second.wait_login());
    void* h = stale;
    ZTNetStopPreview(second.handle, &h); // not one of the new connection's
    Requester r;
    ZTNetPreviewParam rec = r.record(1, 1, 0, true);
    r.handle = ZTNetStartPreviewV1(second.handle, &rec);
    ASSERT_NE(r.handle, nullptr);
    ASSERT_TRUE(r.wait_frames(3));
    ZTNetStopPreview(second.handle, &r.handle);
    EXPECT_EQ(r.handle, nullptr);
    EXPECT_TRUE(dev.wait([&] { return dev.live_streams_running() == 0; }, 5s));
}
