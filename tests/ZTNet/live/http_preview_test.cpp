// Live preview of a device logged in over the HTTP API: a stream key from
// "/API/Web/Get_Private_Key", then the stream protocol on the device port;
// one stream shared by its requesters, and the device's refusal of the open
// reported and retried.
#include "live_fixture.h"

using namespace livetest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::Faults;
using zt_devsim::MediaKind;

namespace {

// Matches the whole target exactly, so a request to any other path on the device adds nothing.
int key_requests(const Device& dev)
{
    int n = 0;
    for (const auto& r : dev.http_requests())
        n += r.target == "/API/Web/Get_Private_Key";
    return n;
}

// Refused attempts are in live_opens() too, with their own code, so only result 0 counts as a
// stream.
int opened_streams(const Device& d)
{
    int n = 0;
    for (const auto& o : d.live_opens())
        n += o.result == 0;
    return n;
}

// The parameter is the device's http_encryption setting; both values run through the same test
// body.
class HttpPreview : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(HttpPreview, TwoRequestersOneStream)
{
    DeviceConfig cfg;
    cfg.media = MediaKind::H264;
    cfg.audio = true;
    cfg.width = 320;
    cfg.height = 180;
    cfg.http_encryption = GetParam();
    Device dev(cfg);
    // Mask 2 selects the HTTP API login; the default of 0 would test the private protocol instead.
    Connection conn(dev.port(), 2);
    ASSERT_TRUE(conn.wait_login());

    Requester a, b;
    ZTNetPreviewParam ra = a.record(1, 1, 0, true);
    a.handle = ZTNetStartPreviewV1(conn.handle, &ra);
    ASSERT_NE(a.handle, nullptr);
    // The first stream has to be delivering before b starts, so that b joins a running stream.
    ASSERT_TRUE(a.wait_frames(12));
    ZTNetPreviewParam rb = b.record(1, 1, 0, true);
    b.handle = ZTNetStartPreviewV1(conn.handle, &rb);
    ASSERT_NE(b.handle, nullptr);
    ASSERT_TRUE(b.wait_frames(30));
    // Asked before the stops, because ZTNetStopPreview sets the handle it is given to null.
    EXPECT_GT(ZTNetGetPreviewBitRate(conn.handle, b.handle), 10000u);
    ZTNetStopPreview(conn.handle, &a.handle);
    ZTNetStopPreview(conn.handle, &b.handle);
    // The device stream ends only when both requesters have left. Waiting for that here means the
    // counts and sent frames read below no longer change.
    ASSERT_TRUE(dev.wait([&] { return dev.live_streams_running() == 0; }, 5s));

    EXPECT_EQ(opened_streams(dev), 1) << "one stream for both requesters";
    EXPECT_EQ(key_requests(dev), 1);
    auto streams = dev.streams();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].clear_bodies, !GetParam()) << "v1 (clear) when the device does not encrypt";
    EXPECT_NE(streams[0].open_body.find("Substream"), std::string::npos);

    auto fa = a.frame_copy();
    auto fb = b.frame_copy();
    EXPECT_EQ(fa.front().kind, 'I');
    EXPECT_EQ(fb.front().kind, 'I') << "the joiner starts at a key frame";
    // Streams are numbered from 1 in the order opened, so this is the one both requesters shared.
    auto sent = dev.sent_frames(1);
    expect_frames_as_sent(fa, sent, "first");
    expect_frames_as_sent(fb, sent, "joiner");
    expect_no_lost_pictures(fa, "first");
    expect_no_lost_pictures(fb, "joiner");
    bool opened = false;
    for (const auto& t : a.texts)
        opened = opened || t.find("open stream success") != std::string::npos;
    EXPECT_TRUE(opened) << "status texts of the stream reach the requester";
}

INSTANTIATE_TEST_SUITE_P(Encryption, HttpPreview, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "encrypted" : "clear");
                         });

// The device refuses the stream ("no authority"): 309, 203 and 204, then a
// new key and a new try, which opens once the device allows it.
TEST(HttpPreviewRefusal, ReportedAndRetried)
{
    DeviceConfig cfg;
    Device dev(cfg);
    // Set before the preview starts, so the very first open already meets the refusal.
    Faults f;
    f.stream_open_result = 408;
    dev.set_faults(f);
    Connection conn(dev.port(), 2);
    ASSERT_TRUE(conn.wait_login());
    Requester r;
    // Reconnection must be on here: without it the session ends after one refused pass and the
    // second failure would not come.
    ZTNetPreviewParam rec = r.record(0, 0, 0, true);
    r.handle = ZTNetStartPreviewV1(conn.handle, &rec);
    ASSERT_NE(r.handle, nullptr);
    // Kept in a variable so that the statuses can be copied after the wait and printed if it timed
    // out.
    const bool retried = r.wait_status(ZTNetMsgPreviewOpenStreamFail, 2);
    auto s = r.status_copy();
    ASSERT_TRUE(retried) << ::testing::PrintToString(s) << " " << ::testing::PrintToString(r.texts);
    ASSERT_GE(s.size(), 3u);
    // Only the first pass is compared, since the retry has already added statuses of its own.
    EXPECT_EQ(std::vector<uint32_t>(s.begin(), s.begin() + 3),
              (std::vector<uint32_t>{ZTNetMsgNoPreviewAuth, ZTNetMsgPreviewOpenStreamFail, ZTNetMsgPreviewStreamClosed}));
    // A lower bound, because further retries may have run by the time this is read.
    EXPECT_GE(key_requests(dev), 2) << "a new key for the new try";
    // Clearing the faults while the session is still retrying lets a later try open, with no new
    // start call.
    dev.set_faults(Faults{});
    ASSERT_TRUE(r.wait_frames(5));
    ZTNetStopPreview(conn.handle, &r.handle);
    bool told = false;
    for (const auto& t : r.texts)
        told = told || t.find("no authority") != std::string::npos;
    EXPECT_TRUE(told);
}
