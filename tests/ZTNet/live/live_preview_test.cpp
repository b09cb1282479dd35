// Live preview against the simulated device on loopback: one device stream
// per channel and stream shared by its requesters, over TCP packs, V1 frames
// on AES-256-GCM connections (encrypted and clear) and UDP; the device's
// refusals and cuts; key-frame requests and bit rate.
#include "live_fixture.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace livetest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::Faults;
using zt_devsim::LoginMode;
using zt_devsim::MediaKind;

namespace {

class SdkEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        ZTNetInit();
    }
    void TearDown() override { ZTNetRelease(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new SdkEnv);

int opened_streams(const Device& d)
{
    int n = 0;
    for (const auto& o : d.live_opens())
        n += o.result == 0;
    return n;
}

struct ShareCase {
    const char* name;
    LoginMode login;
    bool v1_encrypted;
    uint32_t transport;
    MediaKind media;
};

void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

class SharedStream : public ::testing::TestWithParam<ShareCase> {};

} // namespace

TEST_P(SharedStream, TwoRequestersOneDeviceStream)
{
    const ShareCase& c = GetParam();
    DeviceConfig cfg;
    cfg.login = c.login;
    cfg.v1_frames_encrypted = c.v1_encrypted;
    cfg.media = c.media;
    cfg.audio = true;
    cfg.width = 320;
    cfg.height = 180;
    Device dev(cfg);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login()) << c.name;

    Requester a, b;
    ZTNetPreviewParam ra = a.record(1, 1, c.transport, true);
    a.handle = ZTNetStartPreviewV1(conn.handle, &ra);
    ASSERT_NE(a.handle, nullptr);
    ASSERT_TRUE(a.wait_frames(12)) << c.name;

    ZTNetPreviewParam rb = b.record(1, 1, c.transport, true);
    b.handle = ZTNetStartPreviewV1(conn.handle, &rb);
    ASSERT_NE(b.handle, nullptr);
    ASSERT_TRUE(b.wait_frames(30)) << c.name;
    ASSERT_TRUE(a.wait_frames(60)) << c.name;

    EXPECT_EQ(opened_streams(dev), 1) << c.name << ": the second requester shares the stream";
    EXPECT_GE(dev.key_frame_requests(), 1) << "the join asks for a key frame";

    // The first requester saw the whole opening; the joiner 202 and 209
    // with its first frame, which is a key frame.
    auto sa = a.status_copy();
    ASSERT_GE(sa.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(sa.begin(), sa.begin() + 3),
              (std::vector<uint32_t>{ZTNetMsgPreviewOpenStream, ZTNetMsgPreviewOpenStreamSuccess,
                                     ZTNetMsgPreviewNetworkFrameArrive}));
    auto sb = b.status_copy();
    ASSERT_GE(sb.size(), 2u);
    EXPECT_EQ(std::vector<uint32_t>(sb.begin(), sb.begin() + 2),
              (std::vector<uint32_t>{ZTNetMsgPreviewOpenStreamSuccess, ZTNetMsgPreviewNetworkFrameArrive}));
    EXPECT_EQ(b.statuses_at_first_frame, 2u) << "202 and 209 come before the joiner's first frame";
    auto fa = a.frame_copy();
    auto fb = b.frame_copy();
    EXPECT_EQ(fa.front().kind, 'I');
    EXPECT_EQ(fb.front().kind, 'I') << "the joiner starts at a key frame";
    EXPECT_EQ(fa.front().codec, c.media == MediaKind::H265 ? 7 : 1);
    EXPECT_TRUE(std::any_of(fa.begin(), fa.end(), [](const Got& g) { return g.kind == 'A'; })) << "audio passes";
    EXPECT_TRUE(std::any_of(fa.begin(), fa.end(), [](const Got& g) { return g.kind == 'P'; }));

    const uint64_t rate = ZTNetGetPreviewBitRate(conn.handle, a.handle);
    EXPECT_GT(rate, 10000u) << "bits per second of the stream";

    ZTNetStopPreview(conn.handle, &a.handle);
    EXPECT_EQ(a.handle, nullptr);
    const size_t b_before = b.frame_copy().size();
    ASSERT_TRUE(b.wait_frames(b_before + 10)) << "the other requester keeps the stream";
    ZTNetStopPreview(conn.handle, &b.handle);
    EXPECT_EQ(b.handle, nullptr);
    ASSERT_TRUE(dev.wait([&] { return dev.live_streams_running() == 0; }, 5s)) << "the device stream ended";

    fa = a.frame_copy();
    fb = b.frame_copy();
    auto sent = dev.sent_frames(1);
    expect_frames_as_sent(fa, sent, "first");
    expect_frames_as_sent(fb, sent, "joiner");
    if (c.transport == 0) {
        // Loopback TCP loses nothing.
        expect_no_lost_pictures(fa, "first");
        expect_no_lost_pictures(fb, "joiner");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transports, SharedStream,
    ::testing::Values(ShareCase{"tcp_packs_h264", LoginMode::Plain, true, 0, MediaKind::H264},
                      ShareCase{"tcp_packs_h265", LoginMode::Plain, true, 0, MediaKind::H265},
                      ShareCase{"gcm_v1_encrypted", LoginMode::SrpGcm, true, 0, MediaKind::H264},
                      ShareCase{"gcm_v1_clear", LoginMode::SrpGcm, false, 0, MediaKind::H265},
                      ShareCase{"udp_packs", LoginMode::Plain, true, 1, MediaKind::H264}),
    [](const ::testing::TestParamInfo<ShareCase>& i) { return std::string(i.param.name); });

TEST(LivePreview, ReconnectionSettingSeparatesStreams)
{
    DeviceConfig cfg;
    Device dev(cfg);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    Requester a, b;
    ZTNetPreviewParam ra = a.record(0, 0, 0, true);
    ZTNetPreviewParam rb = b.record(0, 0, 0, false);
    a.handle = ZTNetStartPreviewV1(conn.handle, &ra);
    b.handle = ZTNetStartPreviewV1(conn.handle, &rb);
    ASSERT_TRUE(a.wait_frames(3));
    ASSERT_TRUE(b.wait_frames(3));
    EXPECT_EQ(opened_streams(dev), 2);
    EXPECT_EQ(dev.key_frame_requests(), 0) << "nobody joined a running stream";

    // Key-frame request: message 87 with the channel and stream type.
    EXPECT_EQ(ZTNetForceIFrame(conn.handle, 0, 0), 1);
    ASSERT_TRUE(dev.wait_for_message(87, 5s));
    for (const auto& m : dev.messages())
        if (m.type == 87) {
            ASSERT_EQ(m.payload.size(), 12u);
            EXPECT_EQ(m.payload[0], 0);
        }
    ZTNetStopPreview(conn.handle, &a.handle);
    ZTNetStopPreview(conn.handle, &b.handle);

    void* none = nullptr;
    ZTNetStopPreview(conn.handle, &none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(ZTNetGetPreviewBitRate(conn.handle, nullptr), 0u);
    EXPECT_EQ(ZTNetStartPreviewV1(nullptr, &ra), nullptr);
    EXPECT_EQ(ZTNetStartPreviewV1(conn.handle, nullptr), nullptr);
}

// The device refuses the open: its reason, then 203; with reconnection the
// session tries again and opens once the device lets it.
struct RefusalCase {
    const char* name;
    uint16_t code;
    uint32_t transport;
    uint32_t reason; // 0: none
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, ReportedAndRetried)
{
    const RefusalCase& c = GetParam();
    Device dev(DeviceConfig{});
    Faults f;
    if (c.transport == 1)
        f.udp_open_result = c.code;
    else
        f.media_open_result = c.code;
    dev.set_faults(f);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());

    Requester r;
    ZTNetPreviewParam rec = r.record(2, 0, c.transport, true);
    r.handle = ZTNetStartPreviewV1(conn.handle, &rec);
    ASSERT_NE(r.handle, nullptr);
    ASSERT_TRUE(r.wait_status(ZTNetMsgPreviewOpenStreamFail, 2)) << c.name << ": the session tries again";
    auto s = r.status_copy();
    std::vector<uint32_t> want = {ZTNetMsgPreviewOpenStream};
    if (c.reason)
        want.push_back(c.reason);
    want.push_back(ZTNetMsgPreviewOpenStreamFail);
    want.push_back(ZTNetMsgPreviewOpenStream);
    ASSERT_GE(s.size(), want.size());
    EXPECT_EQ(std::vector<uint32_t>(s.begin(), s.begin() + long(want.size())), want) << c.name;

    dev.set_faults(Faults{});
    ASSERT_TRUE(r.wait_frames(5)) << c.name << ": opens once the device allows it";
    EXPECT_EQ(r.frame_copy().front().kind, 'I');
    ZTNetStopPreview(conn.handle, &r.handle);
    auto opens = dev.live_opens();
    ASSERT_GE(opens.size(), 3u);
    EXPECT_EQ(opens[0].result, c.code);
    EXPECT_EQ(opens[0].udp, c.transport == 1);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Refusal,
    ::testing::Values(RefusalCase{"too_many_65", 65, 0, ZTNetMsgPreviewMaxPrevNumErr},
                      RefusalCase{"playback_322", 322, 0, ZTNetMsgRecordPlayDevicePlayback},
                      RefusalCase{"bandwidth_68", 68, 0, ZTNetMsgNoBandWidth},
                      RefusalCase{"no_right_50", 50, 0, ZTNetMsgNoPreviewAuth},
                      RefusalCase{"no_right_408", 408, 0, ZTNetMsgNoPreviewAuth},
                      RefusalCase{"activate_409", 409, 0, ZTMetMsgPreviewActivateFaile},
                      RefusalCase{"other_7", 7, 0, 0},
                      RefusalCase{"udp_too_many_65", 65, 1, ZTNetMsgPreviewMaxPrevNumErr},
                      RefusalCase{"udp_no_right_50", 50, 1, ZTNetMsgNoPreviewAuth}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

TEST(LivePreview, RefusalWithoutReconnectionEndsAfterOnePass)
{
    Device dev(DeviceConfig{});
    Faults f;
    f.media_open_result = 65;
    dev.set_faults(f);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    Requester r;
    ZTNetPreviewParam rec = r.record(0, 1, 0, false);
    r.handle = ZTNetStartPreviewV1(conn.handle, &rec);
    ASSERT_TRUE(r.wait_status(ZTNetMsgPreviewOpenStreamFail));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(r.status_copy(), (std::vector<uint32_t>{ZTNetMsgPreviewOpenStream, ZTNetMsgPreviewMaxPrevNumErr,
                                                       ZTNetMsgPreviewOpenStreamFail}));
    EXPECT_EQ(dev.live_opens().size(), 1u);

    // The pass is over: a new requester of the same stream gets a stream of
    // its own, not the ended one.
    dev.set_faults(Faults{});
    Requester late;
    ZTNetPreviewParam lrec = late.record(0, 1, 0, false);
    late.handle = ZTNetStartPreviewV1(conn.handle, &lrec);
    ASSERT_TRUE(late.wait_frames(3));
    EXPECT_EQ(late.status_copy().front(), ZTNetMsgPreviewOpenStream);
    EXPECT_EQ(r.frame_copy().size(), 0u);
    ZTNetStopPreview(conn.handle, &late.handle);
    ZTNetStopPreview(conn.handle, &r.handle);
    EXPECT_EQ(dev.live_opens().size(), 2u);
}

// The device cuts the stream: 204, then the session opens again and the
// frames go on from a key frame, each one as the device sent it.
TEST(LivePreview, CutStreamIsReportedAndReopened)
{
    DeviceConfig cfg;
    cfg.media = MediaKind::H264;
    cfg.width = 320;
    cfg.height = 180;
    Device dev(cfg);
    Faults f;
    f.live_cut_after_frames = 20;
    dev.set_faults(f);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    Requester r;
    ZTNetPreviewParam rec = r.record(0, 0, 0, true);
    r.handle = ZTNetStartPreviewV1(conn.handle, &rec);
    ASSERT_TRUE(r.wait_status(ZTNetMsgPreviewStreamClosed, 2));
    ASSERT_TRUE(r.wait_status(ZTNetMsgPreviewOpenStreamSuccess, 3));
    ZTNetStopPreview(conn.handle, &r.handle);
    auto s = r.status_copy();
    const std::vector<uint32_t> pass = {ZTNetMsgPreviewOpenStream, ZTNetMsgPreviewOpenStreamSuccess,
                                        ZTNetMsgPreviewNetworkFrameArrive, ZTNetMsgPreviewStreamClosed};
    ASSERT_GE(s.size(), 8u);
    EXPECT_EQ(std::vector<uint32_t>(s.begin(), s.begin() + 4), pass);
    EXPECT_EQ(std::vector<uint32_t>(s.begin() + 4, s.begin() + 8), pass);
    auto got = r.frame_copy();
    // Every picture of the first two streams arrived, each as sent.
    for (int stream = 1; stream <= 2; ++stream) {
        auto sent = dev.sent_frames(stream);
        ASSERT_EQ(sent.size(), 20u);
        std::vector<Got> part;
        size_t start = 0;
        for (size_t i = 0, k = 0; i < got.size(); ++i)
            if (got[i].number == 0 && ++k == size_t(stream))
                start = i;
        for (size_t i = start; i < got.size() && part.size() < sent.size(); ++i)
            part.push_back(got[i]);
        ASSERT_EQ(part.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(part[i].digest, sent[i].digest) << "stream " << stream << " frame " << i;
    }
}

// Hostile pack sequences from the device: what cannot be placed is ignored
// and only the frame it belongs to can be lost; a lost 'P' frame costs that
// frame alone, never the rest of its group of pictures.
TEST(LivePreview, HostilePacksCostNoMoreThanTheirFrame)
{
    using zt_devsim::Hostile;
    struct Case {
        const char* name;
        Hostile hostile;
        bool p_frames_lost; // the P frames numbered 3, 13, ... are lost
    } cases[] = {
        {"repeated pack", Hostile::PackDuplicate, false},
        {"frame as one pack above the unit", Hostile::PackOneOversize, false},
        {"rogue pack past the frame's count", Hostile::PackRogue, false},
        {"pack count of 65535", Hostile::PackCount65535, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceConfig cfg;
        cfg.gop = 10;
        cfg.fps = 50;
        Device dev(cfg);
        zt_devsim::Faults f;
        f.hostile = c.hostile;
        dev.set_faults(f);
        Connection conn(dev.port());
        ASSERT_TRUE(conn.wait_login());
        Requester r;
        ZTNetPreviewParam p = r.record(0, 0, 0, true);
        r.handle = ZTNetStartPreviewV1(conn.handle, &p);
        ASSERT_NE(r.handle, nullptr);
        ASSERT_TRUE(r.wait_frames(30, 20s)) << r.frame_copy().size() << " frames";
        ZTNetStopPreview(conn.handle, &r.handle);
        auto got = r.frame_copy();
        auto sent = dev.sent_frames(1);
        expect_frames_as_sent(got, sent, c.name);
        // Every picture from the first key frame on, but the lost ones.
        int32_t expect = got.front().number;
        for (const auto& g : got) {
            if (c.p_frames_lost)
                while (expect % 10 == 3)
                    ++expect;
            EXPECT_EQ(g.number, expect) << "picture missing before " << g.number;
            expect = g.number + 1;
        }
    }
}

// A 4K key frame says so once (326) until the picture size changes; a
// first-generation record joins the same stream as the full record.
TEST(LivePreview, LargePictureOnceAndOldRecordJoins)
{
    DeviceConfig cfg;
    cfg.width = 3840;
    cfg.height = 2160;
    cfg.gop = 5;
    Device dev(cfg);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    Requester a, b;
    ZTNetPreviewParam ra = a.record(0, 0, 0, true);
    a.handle = ZTNetStartPreviewV1(conn.handle, &ra);
    ASSERT_TRUE(a.wait_frames(16)) << "three key frames and more";
    ZTNetPreviewParam full = b.record(0, 0, 0, true);
    ZTNetPreviewParamOld old;
    std::memcpy(&old, &full, sizeof old);
    b.handle = ZTNetStartPreview(conn.handle, &old);
    ASSERT_NE(b.handle, nullptr);
    ASSERT_TRUE(b.wait_frames(3));
    ZTNetStopPreview(conn.handle, &a.handle);
    ZTNetStopPreview(conn.handle, &b.handle);
    auto s = a.status_copy();
    EXPECT_EQ(std::count(s.begin(), s.end(), 326u), 1) << "one 326 while the size stays";
    EXPECT_EQ(opened_streams(dev), 1);
    EXPECT_EQ(b.frame_copy().front().kind, 'I');
}

// A frame is handed to its requesters as soon as its last pack is in, not
// when the next frame begins: at two frames a second each one arrives long
// before the device sends the next.
TEST(LivePreview, FrameDeliveredBeforeTheNextIsSent)
{
    DeviceConfig cfg;
    cfg.fps = 2;
    cfg.gop = 2;
    cfg.width = 640;
    cfg.height = 360;
    Device dev(cfg);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    struct Arrivals {
        std::mutex m;
        std::vector<std::pair<uint64_t, uint64_t>> sent_and_got; // wall-clock µs
        static void on_data(void* f, uint32_t len, void* user)
        {
            if (len < 40)
                return;
            auto* a = static_cast<Arrivals*>(user);
            uint64_t sent;
            std::memcpy(&sent, static_cast<const uint8_t*>(f) + 16, 8);
            const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
            std::lock_guard<std::mutex> lk(a->m);
            a->sent_and_got.emplace_back(sent, now);
        }
        static void on_status(uint32_t, void*) {}
    } arrivals;
    Requester r;
    ZTNetPreviewParam rec = r.record(0, 0, 0, true);
    rec.data_callback = &Arrivals::on_data;
    rec.status_callback = &Arrivals::on_status;
    rec.http_status_callback = nullptr;
    rec.user = &arrivals;
    r.handle = ZTNetStartPreviewV1(conn.handle, &rec);
    ASSERT_NE(r.handle, nullptr);
    for (int i = 0; i < 100; ++i) {
        {
            std::lock_guard<std::mutex> lk(arrivals.m);
            if (arrivals.sent_and_got.size() >= 4)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ZTNetStopPreview(conn.handle, &r.handle);
    std::lock_guard<std::mutex> lk(arrivals.m);
    ASSERT_GE(arrivals.sent_and_got.size(), 4u);
    for (const auto& sg : arrivals.sent_and_got) {
        ASSERT_GE(sg.second, sg.first);
        EXPECT_LT(sg.second - sg.first, 250000u) << "a frame waited for the next one, sent 500 ms later";
    }
}

// The device sends no picture before the one ahead of it has reached the
// requester: a frame kept until the next frame's first pack would never be
// in, whatever the machine's load. Key frames span several packs.
TEST(LivePreview, EachFrameArrivesBeforeTheDeviceSendsTheNext)
{
    Requester r;
    std::atomic<bool> released{false};
    std::atomic<int> late{0};
    DeviceConfig cfg;
    cfg.gop = 2;
    cfg.before_live_frame = [&](int number) {
        if (number == 0)
            return;
        if (!r.wait([&] { return released.load() || r.frames.size() >= size_t(number); }, 20s))
            ++late;
    };
    Device dev(cfg);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    ZTNetPreviewParam rec = r.record(0, 0, 0, false);
    r.handle = ZTNetStartPreviewV1(conn.handle, &rec);
    ASSERT_NE(r.handle, nullptr);
    EXPECT_TRUE(r.wait_frames(6, 120s));
    released = true;
    r.cv.notify_all();
    ZTNetStopPreview(conn.handle, &r.handle);
    EXPECT_EQ(late.load(), 0) << "a frame waited for the next frame's first pack";
    const auto got = r.frame_copy();
    ASSERT_GE(got.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(got[i].number, int32_t(i));
}

// Frames as a requester's callback got them, with their arrival times.
struct LateArrivals {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<Got, std::chrono::steady_clock::time_point>> got;
    static void on_data(void* f, uint32_t len, void* user)
    {
        if (len < 40)
            return;
        auto* a = static_cast<LateArrivals*>(user);
        const uint8_t* p = static_cast<const uint8_t*>(f);
        Got g{char(p[4]), 0, len - 40, zt_devsim::payload_digest(p + 40, len - 40), p[5]};
        std::memcpy(&g.number, p + 8, 4);
        {
            std::lock_guard<std::mutex> lk(a->m);
            a->got.emplace_back(g, std::chrono::steady_clock::now());
        }
        a->cv.notify_all();
    }
    static void on_status(uint32_t, void*) {}
    // r's stream on the connection, its frames coming here.
    void* start(Requester& r, void* connection)
    {
        ZTNetPreviewParam rec = r.record(0, 0, 0, true);
        rec.data_callback = &LateArrivals::on_data;
        rec.status_callback = &LateArrivals::on_status;
        rec.http_status_callback = nullptr;
        rec.user = this;
        return ZTNetStartPreviewV1(connection, &rec);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lk(m);
        return got.size();
    }
    bool wait_count(size_t n, std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] { return got.size() >= n; });
    }
};

// A requester that only keeps its frames (a hidden view) lets the stream
// read them in batches: the frames come in bursts a latency apart, none
// lost, each as the device sent it; asked for its frames at once again, it
// gets what came meanwhile at once, not at the end of the batch's wait.
TEST(LivePreview, FramesTakenLateComeInBatchesAndNoneIsLost)
{
    DeviceConfig cfg; // 25 frames a second over TCP packs
    cfg.record_sent = true;
    Device dev(cfg);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    LateArrivals a;
    Requester r;
    r.handle = a.start(r, conn.handle);
    ASSERT_NE(r.handle, nullptr);
    ASSERT_TRUE(a.wait_count(5, 15s));
    int dummy = 0;
    EXPECT_EQ(ZTNetSetPreviewLatency(conn.handle, &dummy, 800), -1) << "an unknown handle";
    ASSERT_EQ(ZTNetSetPreviewLatency(conn.handle, r.handle, 800), 0);
    const size_t from = a.count();
    // About three batches.
    std::this_thread::sleep_for(2500ms);
    // Right after a batch the stream waits again: asked now, the frames come
    // at once instead of 800 ms later.
    const size_t before = a.count();
    ASSERT_TRUE(a.wait_count(before + 1, 5s));
    std::this_thread::sleep_for(150ms);
    const size_t settled = a.count();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(ZTNetSetPreviewLatency(conn.handle, r.handle, 0), 0);
    ASSERT_TRUE(a.wait_count(settled + 1, 5s));
    std::chrono::steady_clock::time_point resumed;
    {
        std::lock_guard<std::mutex> lk(a.m);
        resumed = a.got[settled].second;
    }
    EXPECT_LT(resumed - asked, 400ms) << "the frames come meanwhile waited for the batch";
    ASSERT_TRUE(a.wait_count(a.count() + 10, 15s));
    ZTNetStopPreview(conn.handle, &r.handle);

    std::vector<Got> got;
    size_t close_together = 0, batched = 0;
    std::chrono::steady_clock::duration longest{};
    {
        std::lock_guard<std::mutex> lk(a.m);
        for (size_t i = 0; i < a.got.size(); ++i) {
            got.push_back(a.got[i].first);
            if (i <= from || i >= before)
                continue;
            const auto gap = a.got[i].second - a.got[i - 1].second;
            ++batched;
            close_together += gap < 5ms ? 1 : 0;
            longest = std::max(longest, gap);
        }
    }
    ASSERT_GE(batched, 20u) << "frames went on coming while taken late";
    // 25 a second read every 800 ms: all but about one in twenty come
    // right behind the one before.
    EXPECT_GE(close_together * 10, batched * 7) << close_together << " of " << batched << " in bursts";
    EXPECT_GE(longest, 400ms) << "no wait between the bursts";
    expect_no_lost_pictures(got, "late requester");
    expect_frames_as_sent(got, dev.sent_frames(1), "late requester");
}

// A stream fast enough to fill the socket's buffer within the latency asked
// is read in shorter batches: the device's sending never waits on a full
// window, and still nothing is lost.
TEST(LivePreview, AFastStreamTakenLateComesInBatchesItsSocketCanHold)
{
    DeviceConfig cfg;
    cfg.fps = 500; // key frames only, about 1.5 MB a second
    cfg.gop = 1;
    cfg.record_sent = true;
    Device dev(cfg);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    LateArrivals a;
    Requester r;
    r.handle = a.start(r, conn.handle);
    ASSERT_NE(r.handle, nullptr);
    ASSERT_TRUE(a.wait_count(50, 15s));
    ASSERT_EQ(ZTNetSetPreviewLatency(conn.handle, r.handle, 1000), 0);
    const size_t from = a.count();
    std::this_thread::sleep_for(3000ms);
    const size_t to = a.count();
    ZTNetStopPreview(conn.handle, &r.handle);

    std::vector<Got> got;
    std::vector<std::chrono::steady_clock::duration> pauses;
    {
        std::lock_guard<std::mutex> lk(a.m);
        for (size_t i = 0; i < a.got.size(); ++i) {
            got.push_back(a.got[i].first);
            if (i > from && i < to) {
                const auto gap = a.got[i].second - a.got[i - 1].second;
                if (gap >= 20ms)
                    pauses.push_back(gap);
            }
        }
    }
    ASSERT_GE(to - from, 200u) << "frames went on coming while taken late";
    ASSERT_GE(pauses.size(), 3u) << "the stream was not read in batches";
    std::sort(pauses.begin(), pauses.end());
    // A quarter of its buffer fills in about a tenth of a second at this
    // rate; waiting the whole second asked would fill it.
    const auto median = std::chrono::duration_cast<std::chrono::milliseconds>(pauses[pauses.size() / 2]);
    EXPECT_LT(median, 500ms) << "batches " << median.count() << " ms apart, as far as the latency asked";
    expect_no_lost_pictures(got, "fast late requester");
    expect_frames_as_sent(got, dev.sent_frames(1), "fast late requester");
}
