// Remote playback against the simulator's recordings: the open request as
// the device reads it, frames equal to the recorded ones, flow control,
// repositioning, play modes, refusals, reopening after a drop, the
// key-frame capture and the stream protocol of HTTP-API devices.
#include "media_fixture.h"

#include "HttpAPI/Net/src/zt_time_scale.h"

#include "media/dev_record_play.h"

using namespace mediatest;
using livetest::Connection;
using zt_devsim::Device;
using zt_devsim::LoginMode;
using zt_devsim::MediaFaults;

namespace {

constexpr int kChannel = 1;

// Returns the frames as the device holds them, which is what the received ones are compared with.
std::vector<Bytes> make_recording(Device& d, int frames)
{
    d.recordings().make(kChannel, kBegin, frames, 1);
    return d.recordings().frames(kChannel);
}

// A device with a recording of channel 1 and a connection logging in to it.
struct Rig {
    explicit Rig(LoginMode mode = LoginMode::Plain, int frames = 100, uint8_t mask = 0)
        : dev(sim(mode)), recorded(make_recording(dev, frames)), conn(dev.port(), mask)
    {
    }
    // The order of these members matters: the device must exist before the recording is made in
    // it, and the recording before the connection logs in. Destruction runs the other way, so the
    // connection goes before its device.
    Device dev;
    std::vector<Bytes> recorded;
    Connection conn;
};

// Compares got with the recording from index from onwards, one by one, so a lost, repeated or
// reordered frame shows at its position. An empty got passes, so callers make sure that frames
// arrived. A failed ASSERT here marks the test as failed but does not stop the caller.
void expect_recorded(const std::vector<Frame>& got, const std::vector<Bytes>& rec, size_t from, const char* who)
{
    // Keeps rec[from + i] within the recording, and fails when more frames arrived than were
    // recorded.
    ASSERT_LE(from + got.size(), rec.size()) << who;
    for (size_t i = 0; i < got.size(); ++i) {
        const Frame want = frame_of(rec[from + i].data(), rec[from + i].size());
        ASSERT_EQ(got[i].number, want.number) << who << " frame " << i;
        ASSERT_EQ(got[i].digest, want.digest) << who << " frame " << i;
        ASSERT_EQ(got[i].time_us, want.time_us) << who << " frame " << i;
    }
}

size_t count_msgs(const zt_devsim::MediaSession& s, uint16_t type, uint16_t sub)
{
    // Type and sub must both match: 122/121 asks for data and 122/122 stops it, so type alone
    // would mix the two.
    return size_t(std::count(s.messages.begin(), s.messages.end(), std::make_pair(type, sub)));
}

class PlaybackModes : public ::testing::TestWithParam<LoginMode> {};

} // namespace

TEST_P(PlaybackModes, OpensAndDeliversTheRecordingAsRecorded)
{
    Rig s(GetParam());
    ASSERT_TRUE(s.conn.wait_login());
    Receiver r;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
    rec.stream_type = 1;
    // A value that is easy to recognise, looked for at offset 64 of the open request below.
    rec.extension_word = 0xA5A5;
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(r.wait_status(ZTNetMsgRecordPlayIFrameEnd));
    // The end seen by the receiver is waited for separately from the status, so that the stop
    // below cannot cut off either of them.
    ASSERT_TRUE(r.wait([&] { return r.ends == 1; }));
    ZTNetStopRecordPlay(&h);
    EXPECT_EQ(h, nullptr);

    auto opens = sessions_of(s.dev, 121);
    ASSERT_EQ(opens.size(), 1u);
    const Bytes& p = opens[0].open_payload;
    // The last field checked begins at offset 64 and takes 4 bytes, which makes 68.
    ASSERT_EQ(p.size(), 68u);
    auto logins = s.dev.logins();
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(u32(p.data()), logins.back().granted_session_word);
    EXPECT_EQ(u32(p.data() + 4), uint32_t(kChannel));
    EXPECT_EQ(u32(p.data() + 8), 0xFFu);
    // Begin and end are 8-byte times at offsets 12 and 20, so the stream type follows at 28.
    EXPECT_EQ(us_of(p.data() + 12), kBegin);
    EXPECT_EQ(us_of(p.data() + 20), kBegin + 60000000ull);
    EXPECT_EQ(p[28], 1);
    EXPECT_EQ(u32(p.data() + 64), 0xA5A5u);
    // Of the three login modes, only SrpGcm opens the stream as V1.
    EXPECT_EQ(opens[0].v1, GetParam() == LoginMode::SrpGcm);
    EXPECT_GE(count_msgs(opens[0], 122, 121), 1u) << "data asked for";

    auto frames = r.frame_copy();
    ASSERT_EQ(frames.size(), s.recorded.size());
    expect_recorded(frames, s.recorded, 0, "playback");
    auto st = r.status_copy();
    // Three statuses open the list in a fixed order and the closing one ends it. What comes
    // between is left open, so the list is not compared as a whole.
    ASSERT_GE(st.size(), 4u);
    EXPECT_EQ(std::vector<uint32_t>(st.begin(), st.begin() + 3),
              (std::vector<uint32_t>{ZTNetMsgRecordPlayOpenStream, ZTNetMsgRecordPlayOpenStreamSuccess,
                                     ZTNetMsgRecordPlayNetworkFrameArrive}));
    EXPECT_EQ(st.back(), uint32_t(ZTNetMsgRecordPlayClosed));
}

INSTANTIATE_TEST_SUITE_P(Logins, PlaybackModes, ::testing::Values(LoginMode::Plain, LoginMode::SrpOfb, LoginMode::SrpGcm),
                         [](const auto& i) { return std::string(i.param == LoginMode::Plain ? "Plain"
                                                                : i.param == LoginMode::SrpOfb ? "SrpOfb" : "SrpGcm"); });

TEST(Playback, SendsOnlyWhileTheReceiverWantsData)
{
    // Long enough that the stop message reaches the device before all frames are sent. With a
    // short recording, everything could already be on its way.
    Rig s(LoginMode::Plain, 1000);
    ASSERT_TRUE(s.conn.wait_login());
    Receiver r;
    // The receiver takes data up to this number of frames and then refuses. Setting it to 0 later
    // lifts the limit.
    r.take_until = 10;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_TRUE(r.wait_frames(10));
    ASSERT_TRUE(wait_sessions(s.dev, 121, 1));
    ASSERT_TRUE(s.dev.media_sessions().wait(
        [](const auto& v) { return !v.empty() && count_msgs(v[0], 122, 122) >= 1; }, 10s));
    // Frames sent before the device read the stop message may still arrive. The first pause lets
    // them in, and the second shows that the count no longer moves.
    std::this_thread::sleep_for(500ms);
    const size_t paused = r.frame_copy().size();
    EXPECT_LT(paused, s.recorded.size()) << "the device stopped sending";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(r.frame_copy().size(), paused) << "nothing more while not wanted";
    EXPECT_EQ(count_msgs(sessions_of(s.dev, 121)[0], 122, 122), 1u) << "one stop-data message";

    // The limit goes first: a request made while it still holds would bring frames that are
    // refused again.
    r.take_until = 0;
    ZTNetReqRecordData(h);
    ASSERT_TRUE(r.wait_frames(s.recorded.size()));
    // One request came with the open and one from the call above.
    EXPECT_GE(count_msgs(sessions_of(s.dev, 121)[0], 122, 121), 2u);
    ZTNetStopRecordPlay(&h);
    expect_recorded(r.frame_copy(), s.recorded, 0, "paused playback");
}

// The receiver refuses a frame, then asks for data again from its own
// thread while the next frame (already on its way) is being handed over,
// so the session's data lock is held: the request is kept, not dropped,
// and the playback runs to its end.
TEST(Playback, ARequestWhileAFrameIsHandedOverIsKept)
{
    Rig s(LoginMode::Plain, 250);
    ASSERT_TRUE(s.conn.wait_login());
    MediaFaults f;
    // The device sends three more frames after the hold. Without them no 11th frame would arrive
    // while data is on hold, and the callback below would not get into its waiting state.
    f.frames_after_hold = 3;
    s.dev.media_sessions().set_faults(f);
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        int frames = 0;
        bool inside = false, asked = false;
        static int32_t on_data(void* fr, uint32_t len, void* user)
        {
            auto* g = static_cast<Gate*>(user);
            std::unique_lock<std::mutex> lk(g->m);
            // Calls without a frame are accepted but not counted, so frames holds the number of
            // real frames.
            if (!fr || len == 0)
                return 1;
            const int n = ++g->frames;
            // The refused frame has already been counted, so the total still reaches 250 without
            // it being handed over again.
            if (n == 10)
                return 0; // full: hold
            if (n == 11) {
                // Held here until the other thread has asked for data.
                g->inside = true;
                g->cv.notify_all();
                // The wait releases g->m, so the test can see inside and set asked. The callback
                // itself has not returned, which keeps the session in the middle of handing over
                // the frame.
                g->cv.wait(lk, [&] { return g->asked; });
            }
            g->cv.notify_all();
            return 1;
        }
    } g;
    Receiver r;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
    // r only supplies the channel and the times. Its callbacks are replaced, so flow control
    // depends on Gate alone.
    rec.data_callback = &Gate::on_data;
    rec.status_callback = nullptr;
    rec.http_status_callback = nullptr;
    rec.quiet_marker = &g; // no statuses through the connection either
    rec.user = &g;
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_NE(h, nullptr);
    {
        std::unique_lock<std::mutex> lk(g.m);
        ASSERT_TRUE(g.cv.wait_for(lk, 20s, [&] { return g.inside; }));
    }
    // This call has to return while the callback is still blocked. asked is set only afterwards,
    // so a request that waited for the frame to be finished would hang here until the playback is
    // stopped.
    ZTNetReqRecordData(h);
    {
        std::lock_guard<std::mutex> lk(g.m);
        g.asked = true;
    }
    g.cv.notify_all();
    std::unique_lock<std::mutex> lk(g.m);
    EXPECT_TRUE(g.cv.wait_for(lk, 20s, [&] { return g.frames >= 250; })) << g.frames << " frames, then stalled";
    // Unlocked before the stop, since a callback still running needs this mutex to finish.
    lk.unlock();
    ZTNetStopRecordPlay(&h);
    auto opens = sessions_of(s.dev, 121);
    // A single open shows that the stream went on by itself and was not rescued by a reopening.
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_GE(count_msgs(opens[0], 122, 122), 1u) << "the hold reached the device";
}

TEST(Playback, RepositionWaitsForTheDeviceThenForReplay)
{
    Rig s(LoginMode::Plain, 250);
    ASSERT_TRUE(s.conn.wait_login());
    Receiver r;
    r.take_until = 20;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_TRUE(r.wait_frames(20));
    // Lets frames already under way arrive, so that the count taken after the seek stands still.
    std::this_thread::sleep_for(300ms);
    ZTNetTimeRange range{dt(kBegin + 6000000ull), dt(kBegin + 60000000ull)};
    ZTNetReposRecordData(h, &range); // returns once the device acknowledged
    auto sess = sessions_of(s.dev, 121);
    ASSERT_EQ(sess.size(), 1u);
    EXPECT_EQ(count_msgs(sess[0], 123, 0), 1u);
    const size_t before = r.frame_copy().size();
    // The receiver would now take any number of frames. That the count stays the same shows the
    // session itself holding them back until the replay call.
    r.take_until = 0;
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(r.frame_copy().size(), before) << "the receiver waits for the replay";
    ZTNetReplayRecordData(h);
    ASSERT_TRUE(r.wait_frames(before + 10));
    ZTNetStopRecordPlay(&h);
    auto f = r.frame_copy();
    const Frame& first = f[before];
    EXPECT_EQ(first.kind, 'I');
    EXPECT_EQ(first.time_us, kBegin + 6000000ull) << "from the key frame of the new time";
    // Frames are 40 ms apart, as 25 of them lie between key frames one second apart. Six seconds
    // are therefore 150 frames, and index 150 is frame number 151, a key frame (1 + 6 * 25).
    expect_recorded(std::vector<Frame>(f.begin() + long(before), f.end()), s.recorded, 150, "after repositioning");
}

TEST(Playback, PlayModes)
{
    struct Case {
        uint8_t code;
        const char* name;
        std::vector<int32_t> numbers; // frame numbers expected first
        bool day_start;
    };
    // 250 frames numbered from 1, key frames 1, 26, 51, ... 226.
    const std::vector<Case> cases = {
        {1, "key frames", {1, 26, 51, 76, 101}, false},
        {3, "skip 2", {1, 76, 151, 226}, false},
        {21, "reverse from the day", {226, 176, 126, 76}, true},
    };
    Rig s(LoginMode::Plain, 250);
    ASSERT_TRUE(s.conn.wait_login());
    // The device keeps the sessions of earlier cases in its list, so seen is the index of the
    // session that belongs to the current case.
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver r;
        ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull, c.code);
        void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
        StopGuard guard{&h, ZTNetStopRecordPlay};
        // Also makes the indexing of f below valid, as at least this many frames are there.
        ASSERT_TRUE(r.wait_frames(c.numbers.size()));
        ASSERT_TRUE(wait_sessions(s.dev, 121, seen + 1));
        ZTNetStopRecordPlay(&h);
        auto sess = sessions_of(s.dev, 121)[seen++];
        auto f = r.frame_copy();
        for (size_t i = 0; i < c.numbers.size(); ++i)
            EXPECT_EQ(f[i].number, c.numbers[i]) << i;
        for (const Frame& x : f)
            EXPECT_EQ(x.kind, 'I');
        ASSERT_FALSE(sess.messages.empty());
        // The mode must be the first message in the session, ahead of any request for data.
        EXPECT_EQ(sess.messages[0], std::make_pair(uint16_t(124), uint16_t(c.code)));
        const uint64_t open_begin = us_of(sess.open_payload.data() + 12);
        if (c.day_start) {
            // The day has 86,400,000,000 microseconds, so a remainder of 0 is midnight. The time
            // really asked for travels in the mode message instead, whose 16 bytes have room for
            // two times and begin with kBegin.
            EXPECT_EQ(open_begin % 86400000000ull, 0u) << "the open asks from 00:00:00";
            ASSERT_EQ(sess.message_payloads[0].size(), 16u);
            EXPECT_EQ(us_of(sess.message_payloads[0].data()), kBegin);
        } else {
            EXPECT_EQ(open_begin, kBegin);
        }
    }
}

TEST(Playback, ControlAndRestartFrames)
{
    Rig s(LoginMode::Plain, 250);
    ASSERT_TRUE(s.conn.wait_login());
    Receiver r;
    r.take_until = 5;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
    // Checked at the end of the test through the number of the control frame.
    rec.restart_after_seek = 1;
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_TRUE(r.wait_frames(5));
    ZTNetReqRecordPlayCtrol(h, 5);
    // No range is given, so nothing is sent, although 21 is a valid reverse code.
    ZTNetReverseRecordData(h, nullptr, 21);
    ZTNetTimeRange range{dt(kBegin), dt(kBegin + 1000000ull)};
    ZTNetReverseRecordData(h, &range, 19); // not a reverse code: nothing
    // The reverse codes run from 20 to 26, so 27 is refused just above them as 19 was just below.
    ZTNetReverseRecordData(h, &range, 27);
    // Pause and resume return -1 even for a running playback, the same value a null handle gives.
    EXPECT_EQ(ZTNetPauseRecordPlay(h), -1);
    EXPECT_EQ(ZTNetResumeRecordPlay(h), -1);
    ASSERT_TRUE(s.dev.media_sessions().wait(
        [](const auto& v) { return !v.empty() && count_msgs(v[0], 124, 5) == 1; }, 10s));
    ZTNetStopRecordPlay(&h);
    auto sess = sessions_of(s.dev, 121)[0];
    // Requests for data may be in the list as well. Only messages of type 124 are looked at, and
    // of these only code 5 is allowed.
    for (auto& m : sess.messages)
        EXPECT_FALSE(m.first == 124 && m.second != 5) << "only the control code went out";
    std::lock_guard<std::mutex> lk(r.m);
    EXPECT_EQ(r.control_frames, 1);
    EXPECT_EQ(r.control_number, 1) << "restart after a seek: frame number 1";
}

TEST(Playback, RefusalsAsOneTable)
{
    struct Case {
        uint16_t code;
        uint32_t status;
        bool retries;
    };
    // Different codes can lead to one status: 50 and 407 both report missing rights. Only 69, too
    // many playbacks, is tried again.
    const std::vector<Case> cases = {
        {69, ZTNetMsgOverMaxPlaybackNum, true},    {50, ZTNetMsgNoPlaybackAuth, false},
        {407, ZTNetMsgNoPlaybackAuth, false},      {68, ZTNetMsgNoBandWidth, false},
        {322, ZTNetMsgRecordPlayDevicePlayback, false}, {325, ZTNetMsgRecordPlayHDDFormat, false},
        {360, ZTNetMsgIsModifyHdd, false},         {409, ZTMetMsgPreviewActivateFaile, false},
    };
    Rig s;
    ASSERT_TRUE(s.conn.wait_login());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MediaFaults f;
        f.playback_result = c.code;
        s.dev.media_sessions().set_faults(f);
        // All cases share one device, so sessions are counted from here: a refused case adds
        // exactly one, a retried one at least two.
        const size_t before = sessions_of(s.dev, 121).size();
        Receiver r;
        ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
        void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
        StopGuard guard{&h, ZTNetStopRecordPlay};
        ASSERT_TRUE(r.wait_status(ZTNetMsgRecordPlayOpenStreamFail));
        if (c.retries) {
            EXPECT_TRUE(wait_sessions(s.dev, 121, before + 2, 10s)) << "opened again";
        } else {
            // Gives an unwanted second open time to appear before the count below.
            std::this_thread::sleep_for(800ms);
        }
        ZTNetStopRecordPlay(&h);
        auto st = r.status_copy();
        ASSERT_GE(st.size(), 3u);
        EXPECT_EQ(st[0], uint32_t(ZTNetMsgRecordPlayOpenStream));
        // The specific reason comes between the two general statuses, so a caller knows it before
        // it hears that the open failed.
        EXPECT_EQ(st[1], c.status);
        EXPECT_EQ(st[2], uint32_t(ZTNetMsgRecordPlayOpenStreamFail));
        if (!c.retries) {
            EXPECT_EQ(sessions_of(s.dev, 121).size(), before + 1) << "no second open";
        }
    }
}

// A play mode asked while the stream is not open (the device refuses the
// open for now: too many playbacks) goes out with the open that succeeds.
TEST(Playback, AModeAskedWhileTheStreamOpensGoesOutWithTheOpen)
{
    Rig s(LoginMode::Plain, 250);
    ASSERT_TRUE(s.conn.wait_login());
    MediaFaults f;
    // A refusal that is retried, so the session keeps trying to open while the mode is asked for.
    f.playback_result = 69;
    s.dev.media_sessions().set_faults(f);
    Receiver r;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_TRUE(r.wait_status(ZTNetMsgRecordPlayOpenStreamFail));
    ZTNetReqRecordPlayCtrol(h, 3);
    // Lifted only after the mode was asked for. In the other order the stream might already be
    // open by then, and the request would go out on a running stream.
    s.dev.media_sessions().set_faults(MediaFaults{});
    ASSERT_TRUE(r.wait_frames(3));
    ASSERT_TRUE(s.dev.media_sessions().wait(
        [](const auto& v) { return !v.empty() && count_msgs(v.back(), 124, 3) == 1; }, 10s));
    ZTNetStopRecordPlay(&h);
    auto f3 = r.frame_copy();
    // Key frames 26 and 51 are left out right after frame 1, so the mode was in force from the
    // start and not switched on later.
    EXPECT_EQ(f3.at(1).number, 76) << "skip 2 from the first frame";
}

TEST(Playback, ADroppedStreamReopensAtTheLastKeyFrame)
{
    Rig s(LoginMode::SrpOfb, 250);
    ASSERT_TRUE(s.conn.wait_login());
    MediaFaults f;
    // Frame 60 lies between the key frames 51 and 76, so the reopening has to go back to 51.
    f.drop_after_frames = 60;
    s.dev.media_sessions().set_faults(f);
    Receiver r;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_TRUE(r.wait_status(ZTNetMsgRecordPlayIFrameEnd));
    ZTNetStopRecordPlay(&h);
    auto opens = sessions_of(s.dev, 121);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_TRUE(opens[0].closed_by_fault);
    // The last key frame before the drop is the 51st frame, 2 s in.
    EXPECT_EQ(us_of(opens[1].open_payload.data() + 12), kBegin + 2000000ull);
    auto fr = r.frame_copy();
    // No exact count: the second stream begins at frame 51 again, so frames 51 to 60 can arrive
    // twice.
    ASSERT_GE(fr.size(), 60u);
    EXPECT_EQ(fr.back().number, 250);
}

// Each receive has its own time-out: a stream whose bytes keep coming,
// however slowly one message arrives, is read on in the one stream; only a
// silent one is given up and opened again at its last key frame.
TEST(Playback, ASlowLinkKeepsItsStreamASilentOneReopens)
{
    struct Case {
        const char* name;
        MediaFaults faults;
        size_t opens;
    };
    MediaFaults fast;
    MediaFaults trickle;
    // Twelve bytes a third of a receive time-out apart: the message takes
    // four time-outs, no byte waits more than a third of one.
    trickle.trickle_after_frames = 40;
    trickle.trickle_bytes = 12;
    trickle.trickle_ms = int(zt::scaled_ms(5000));
    MediaFaults silent;
    // After 60 frames no more bytes come, and the receive time-out is the only sign of it.
    silent.stall_after_frames = 60;
    const Case cases[] = {
        {"a fast link", fast, 1},
        {"a trickling link", trickle, 1},
        {"a link that goes silent", silent, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig s(LoginMode::Plain, 250);
        ASSERT_TRUE(s.conn.wait_login());
        s.dev.media_sessions().set_faults(c.faults);
        Receiver r;
        ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
        void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
        StopGuard guard{&h, ZTNetStopRecordPlay};
        ASSERT_NE(h, nullptr);
        // The trickling message alone takes 12 pauses of 5 s. At the test's time scale, a fifth,
        // that is 12 s, well within this limit.
        ASSERT_TRUE(r.wait_status(ZTNetMsgRecordPlayIFrameEnd, 1, 90s));
        ZTNetStopRecordPlay(&h);
        const auto opens = sessions_of(s.dev, 121);
        ASSERT_EQ(opens.size(), c.opens);
        if (c.faults.trickle_after_frames) {
            // Makes sure the slow message really took place. Without it the case would pass as a
            // second fast link.
            EXPECT_TRUE(opens[0].trickled_by_fault);
        }
        const auto frames = r.frame_copy();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().number, 250) << "played to the end";
        // A reopened stream repeats frames from the last key frame, so only a stream opened once
        // can be compared from beginning to end.
        if (c.opens == 1) {
            ASSERT_EQ(frames.size(), s.recorded.size());
            expect_recorded(frames, s.recorded, 0, c.name);
        }
    }
}

TEST(Playback, RepeatedTimeOutsWhileWantingDataEndTheStream)
{
    Rig s(LoginMode::Plain, 250);
    ASSERT_TRUE(s.conn.wait_login());
    MediaFaults f;
    f.stall_after_frames = 60;
    s.dev.media_sessions().set_faults(f);
    Receiver r;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    // Three receive time-outs (15 s, scaled) with data wanted, then a new open.
    ASSERT_TRUE(r.wait_status(ZTNetMsgRecordPlayIFrameEnd, 1, 60s));
    ZTNetStopRecordPlay(&h);
    auto opens = sessions_of(s.dev, 121);
    ASSERT_EQ(opens.size(), 2u);
    // The two flags tell a silent link from a closed one: the reopening must come from the
    // time-outs, not from a lost connection.
    EXPECT_TRUE(opens[0].stalled_by_fault);
    EXPECT_FALSE(opens[0].closed_by_fault);
    // Data asked for at the open, then again after each of the first two time-outs.
    EXPECT_EQ(count_msgs(opens[0], 122, 121), 3u);
    EXPECT_EQ(us_of(opens[1].open_payload.data() + 12), kBegin + 2000000ull) << "from the last key frame";
    auto fr = r.frame_copy();
    ASSERT_GE(fr.size(), 60u);
    EXPECT_EQ(fr.back().number, 250);
}

// A frame that stops halfway for longer than the receive deadline: the
// session asks for data again and reads on from the start of that frame's
// message, never from its middle; nothing is lost, garbled or reopened
// (packs, and V1 frames in their envelopes).
TEST(Playback, AMessageCutByTheDeadlineIsReadWholeAfterTheNewRequest)
{
    for (LoginMode mode : {LoginMode::Plain, LoginMode::SrpGcm}) {
        SCOPED_TRACE(mode == LoginMode::Plain ? "packs" : "V1 frames");
        Rig s(mode, 120);
        ASSERT_TRUE(s.conn.wait_login());
        MediaFaults f;
        f.pause_mid_frame_after_frames = 40;
        // One and a half deadlines: the pause outlasts the first but ends before a second, so data
        // is asked for again once and the third time-out, which would reopen the stream, is not
        // reached.
        f.pause_mid_frame_ms = int(zt::scaled_ms(15000)) * 3 / 2;
        s.dev.media_sessions().set_faults(f);
        Receiver r;
        ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
        void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
        StopGuard guard{&h, ZTNetStopRecordPlay};
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(r.wait_status(ZTNetMsgRecordPlayIFrameEnd, 1, 60s));
        ZTNetStopRecordPlay(&h);
        auto opens = sessions_of(s.dev, 121);
        ASSERT_EQ(opens.size(), 1u) << "read on, not reopened";
        EXPECT_TRUE(opens[0].paused_by_fault);
        EXPECT_GE(count_msgs(opens[0], 122, 121), 2u) << "data asked again after the deadline";
        const auto frames = r.frame_copy();
        // Equal counts rule out a frame handed over twice, which reading again from the start of
        // the message could otherwise cause.
        ASSERT_EQ(frames.size(), s.recorded.size());
        expect_recorded(frames, s.recorded, 0, "cut by the deadline");
    }
}

// After an acknowledged seek the pending mark is gone: a later stall's
// time-outs reopen at the last key frame received, not at the seek point.
TEST(Playback, AStallAfterASeekReopensAtTheLastKeyFrame)
{
    Rig s(LoginMode::Plain, 250);
    ASSERT_TRUE(s.conn.wait_login());
    MediaFaults f;
    // The silence has to begin after the seek and beyond one more key frame. If it came sooner,
    // the last key frame would be the one at the seek point and the two reopening times could not
    // be told apart.
    f.stall_after_frames = 90;
    s.dev.media_sessions().set_faults(f);
    Receiver r;
    r.take_until = 20;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_TRUE(r.wait_frames(20));
    const uint64_t seek_us = kBegin + 6000000ull;
    ZTNetTimeRange range{dt(seek_us), dt(kBegin + 60000000ull)};
    ZTNetReposRecordData(h, &range);
    // The limit is lifted before the replay, so the frames after the seek are all taken.
    r.take_until = 0;
    ZTNetReplayRecordData(h);
    // Waits for the second open rather than the end of the playback, as only its start time
    // matters.
    ASSERT_TRUE(wait_sessions(s.dev, 121, 2, 60s));
    ZTNetStopRecordPlay(&h);
    auto opens = sessions_of(s.dev, 121);
    ASSERT_GE(opens.size(), 2u);
    EXPECT_TRUE(opens[0].stalled_by_fault);
    const uint64_t reopened = us_of(opens[1].open_payload.data() + 12);
    EXPECT_NE(reopened, seek_us) << "reopened at the old seek point";
    // Strictly later, so a key frame received after the seek point has moved the place to resume
    // from.
    EXPECT_GT(reopened, seek_us);
    bool a_key_frame = false;
    for (const Frame& x : r.frame_copy())
        a_key_frame = a_key_frame || (x.kind == 'I' && x.time_us == reopened);
    EXPECT_TRUE(a_key_frame) << "from a key frame received after the seek";
    EXPECT_GE(count_msgs(opens[0], 122, 121), 2u) << "data asked again before reopening";
}

TEST(Playback, KeyFrameCaptureDeliversKeyFramesAndRepositions)
{
    Rig s(LoginMode::Plain, 250);
    ASSERT_TRUE(s.conn.wait_login());
    Receiver r;
    ZTNetRecordPlayParamEx ex = r.record(kChannel, kBegin, kBegin + 60000000ull);
    ZTNetRecordPlayParam rec;
    // Copies the leading part of the longer record into the shorter one. This depends on both
    // structures beginning with the same fields in the same layout.
    std::memcpy(&rec, &ex, sizeof rec);
    void* h = ZTNetStartCaptureIFrame(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopCaptureIFrame};
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(r.wait_frames(3));
    ZTNetTimeRange range{dt(kBegin + 8000000ull), dt(kBegin + 9000000ull)};
    ZTNetReposIFrameData(h, &range);
    const size_t before = r.frame_copy().size();
    ZTNetReplayIFrameData(h);
    // Looks for the key frame at 8 s anywhere after the seek, not just first, because frames of
    // the old position may still come in between. It is frame 201 (1 + 8 * 25).
    ASSERT_TRUE(r.wait([&] {
        return std::any_of(r.frames.begin() + long(before), r.frames.end(),
                           [](const Frame& x) { return x.time_us == kBegin + 8000000ull; });
    }));
    ZTNetStopCaptureIFrame(&h);
    EXPECT_EQ(h, nullptr);
    for (const Frame& x : r.frame_copy())
        EXPECT_EQ(x.kind, 'I');
    auto sess = sessions_of(s.dev, 404);
    ASSERT_EQ(sess.size(), 1u);
    // Key-frame capture has its own messages: the session is 404 and the seek 405, where playback
    // uses 121 and 123.
    EXPECT_EQ(count_msgs(sess[0], 405, 0), 1u);
    EXPECT_EQ(count_msgs(sess[0], 122, 121), 0u) << "no flow control in key-frame mode";
}

TEST(Playback, NullHandlesDoNothing)
{
    void* h = nullptr;
    // Both forms of nothing are tried: the address of a null handle, and no address at all.
    ZTNetStopRecordPlay(&h);
    ZTNetStopRecordPlay(nullptr);
    ZTNetReqRecordData(nullptr);
    ZTNetReplayRecordData(nullptr);
    ZTNetReqRecordPlayCtrol(nullptr, 1);
    EXPECT_EQ(ZTNetPauseRecordPlay(nullptr), -1);
    EXPECT_EQ(ZTNetStartRecordPlayEx(nullptr, nullptr), nullptr);
}

TEST(Playback, AFailedKeyRequestWaitsBeforeTheNext)
{
    Rig s(LoginMode::Plain, 100, 2);
    ASSERT_TRUE(s.conn.wait_login());
    zt_devsim::HttpFaults hf;
    // The reply arrives in good form but lists no keys, so the playback cannot go on and has to
    // ask again.
    hf.bodies["/API/Web/Get_Private_Key"] = "{\"id_keys\":[]}";
    s.dev.set_http_faults(hf);
    // Requests made during the login come before this mark and are not counted.
    const size_t before = s.dev.http_requests().size();
    Receiver r;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull, 0);
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_NE(h, nullptr);
    std::this_thread::sleep_for(1500ms);
    ZTNetStopRecordPlay(&h);
    // 1 s between attempts (200 ms at the test's time scale), not at once.
    std::chrono::milliseconds gap;
    const size_t n = key_requests(s.dev, before, gap);
    EXPECT_GE(n, 2u);
    // Attempts at 0, 200, ... 1400 ms make 8 within the 1500 ms sleep, and 9 leaves one to spare.
    // Without a pause between them there would be far more.
    EXPECT_LE(n, 9u);
    // Ten milliseconds below the nominal 200, to allow for timer rounding.
    EXPECT_GE(gap.count(), 190);
    EXPECT_TRUE(r.frame_copy().empty());
}

TEST(Playback, OverTheStreamProtocol)
{
    Rig s(LoginMode::Plain, 500, 2);
    // The text is built only when the assertion fails. It lists the HTTP requests so far, which
    // show where the login stopped.
    ASSERT_TRUE(s.conn.wait_login()) << [&] {
        std::string t;
        for (auto& q : s.dev.http_requests())
            t += q.method + " " + q.target + " " + std::to_string(q.status) + "\n";
        return t;
    }();
    Receiver r;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull, 0);
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(r.wait_frames(200)) << [&] {
        std::string t;
        for (auto& x : r.texts)
            t += x + "\n";
        for (auto x : r.status_copy())
            t += std::to_string(x) + " ";
        return t + " frames " + std::to_string(r.frame_copy().size());
    }();
    // Batches of 200: the next comes after request-more.
    bool asked = false;
    for (int i = 0; i < 100 && !asked; ++i) {
        // Asked again every 50 ms for at most 5 s, because a request may come while a batch is
        // still running. The 500 frames need three batches: 200, 200 and 100.
        ZTNetReqRecordData(h);
        std::this_thread::sleep_for(50ms);
        asked = r.frame_copy().size() >= 500;
    }
    ASSERT_TRUE(r.wait_frames(500));
    ZTNetStopRecordPlay(&h);
    expect_recorded(r.frame_copy(), s.recorded, 0, "stream protocol");
    auto opens = s.dev.recordings().opens();
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens[0].type, 2);
    EXPECT_GE(opens[0].batches, 2);
    EXPECT_NE(opens[0].body.find("\"need_frame_num\":200"), std::string::npos) << opens[0].body;
}

TEST(Playback, ControlCodesTable)
{
    struct Case {
        int code;
        int speed;
        const char* name;
    };
    // The forward codes shown keep their value as speed, and the reverse ones give 19 minus the
    // code: 20 is -1 and 26 is -7. Speed 0 is ambiguous: normal play, the empty codes 10 and 19,
    // and the codes outside the range all give it, so only the message tells them apart.
    const Case cases[] = {{0, 0, "normal"},       {1, 1, "I continuous"},  {2, 2, "I skip 1"},
                          {9, 9, "I skip 8"},     {10, 0, "empty"},        {19, 0, "empty"},
                          {20, -1, "reverse I continuous"}, {21, -2, "reverse I skip 1"},
                          {26, -7, "reverse I skip 6"},     {27, 0, "err msg"}, {-1, 0, "err msg"}};
    for (const Case& c : cases) {
        EXPECT_EQ(DevRecordPlay::speed_control_of(c.code), c.speed) << c.code;
        EXPECT_STREQ(DevRecordPlayBase::get_playback_control_msg(c.code), c.name) << c.code;
    }
}

TEST(Playback, AnIdleReceiverKeepsTheStreamAlive)
{
    // Enough frames that most of the recording is still to be sent while the receiver is idle.
    Rig s(LoginMode::Plain, 1000);
    ASSERT_TRUE(s.conn.wait_login());
    Receiver r;
    r.take_until = 5;
    ZTNetRecordPlayParamEx rec = r.record(kChannel, kBegin, kBegin + 60000000ull);
    void* h = ZTNetStartRecordPlayEx(s.conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopRecordPlay};
    ASSERT_TRUE(r.wait_frames(5));
    // Nothing wanted: after the receive time-out (15 s, scaled) a keep-alive.
    ASSERT_TRUE(s.dev.media_sessions().wait(
        [](const auto& v) { return !v.empty() && count_msgs(v[0], 32, 0) >= 1; }, 20s));
    EXPECT_EQ(sessions_of(s.dev, 121).size(), 1u) << "the stream stays open";
    r.take_until = 0;
    ZTNetReqRecordData(h);
    // The rest must arrive over the stream that was kept, so the device still had its position
    // after the idle time.
    ASSERT_TRUE(r.wait_frames(s.recorded.size()));
    ZTNetStopRecordPlay(&h);
}
