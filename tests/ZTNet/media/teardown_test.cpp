// Playback and talk the application never stops before it stops its
// connection: they are stopped and freed with it (ASan and LSan see neither
// a leak nor a use after free), nothing reaches their callbacks afterwards,
// and the old handles get each export's failure value.
#include "media_fixture.h"

using namespace mediatest;
using livetest::Connection;
using zt_devsim::Device;

namespace {

struct Counter {
    std::mutex m;
    std::condition_variable cv;
    size_t calls = 0;

    void hit()
    {
        std::lock_guard<std::mutex> lk(m);
        ++calls;
        cv.notify_all();
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lk(m);
        return calls;
    }
    bool wait_calls(size_t n)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, 15s, [&] { return calls >= n; });
    }
    static void on_talk_data(void*, uint32_t, void* u) { static_cast<Counter*>(u)->hit(); }
    static void on_status(uint32_t, void* u) { static_cast<Counter*>(u)->hit(); }
    static void on_text(const char*, void* u) { static_cast<Counter*>(u)->hit(); }
};

} // namespace

TEST(MediaTeardown, SessionsLeftRunningGoWithTheConnection)
{
    Device dev(sim());
    dev.recordings().make(1, kBegin, 2000, 1);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());

    // Playback that takes a few frames and then waits for the application
    // to ask for more: the session stays open on the device.
    Receiver r;
    r.take_until = 5;
    ZTNetRecordPlayParamEx rec = r.record(1, kBegin, kBegin + 600000000ull);
    void* play = ZTNetStartRecordPlayEx(conn.handle, &rec);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(r.wait_frames(5));

    // Full-duplex talk.
    Counter talk;
    ZTNetDualtalkParam trec;
    std::memset(&trec, 0, sizeof trec);
    trec.data_callback = &Counter::on_talk_data;
    trec.status_callback = &Counter::on_status;
    trec.http_status_callback = &Counter::on_text;
    trec.user = &talk;
    trec.talk_protocol = 1;
    trec.full_duplex = 1;
    trec.channel = 2;
    void* tk = ZTNetStartDualtalk(conn.handle, &trec);
    ASSERT_NE(tk, nullptr);
    ASSERT_TRUE(wait_sessions(dev, 143, 1));
    ASSERT_TRUE(talk.wait_calls(1));

    ZTNetConnectionStop(&conn.handle);
    EXPECT_EQ(conn.handle, nullptr);
    size_t play_after;
    {
        std::lock_guard<std::mutex> lk(r.m);
        play_after = r.frames.size() + r.statuses.size() + r.texts.size() + size_t(r.ends + r.control_frames);
    }
    const size_t talk_after = talk.count();

    // The device goes on sending talk audio until it sees the socket close;
    // nothing of it may reach the freed sessions' callbacks.
    std::this_thread::sleep_for(300ms);
    {
        std::lock_guard<std::mutex> lk(r.m);
        EXPECT_EQ(r.frames.size() + r.statuses.size() + r.texts.size() + size_t(r.ends + r.control_frames),
                  play_after)
            << "a playback callback after the teardown returned";
    }
    EXPECT_EQ(talk.count(), talk_after) << "a talk callback after the teardown returned";

    // The old handles: failure values, nothing touched.
    ZTNetReqRecordData(play);
    ZTNetReplayRecordData(play);
    ZTNetReqRecordPlayCtrol(play, 1);
    ZTNetTimeRange range{dt(kBegin), dt(kBegin + 1000000ull)};
    ZTNetReposRecordData(play, &range);
    ZTNetReverseRecordData(play, &range, 21);
    EXPECT_EQ(ZTNetPauseRecordPlay(play), -1);
    EXPECT_EQ(ZTNetResumeRecordPlay(play), -1);
    Bytes frame(40 + 160, 0);
    uint32_t len = 160;
    std::memcpy(frame.data() + 12, &len, 4);
    EXPECT_EQ(ZTNetSendDualtalkData(tk, frame.data()), 0);
    void* h = play;
    ZTNetStopRecordPlay(&h);
    EXPECT_EQ(h, play) << "a stale stop leaves the slot as it is";
    ZTNetStopCaptureIFrame(&h);
    EXPECT_EQ(h, play);
    h = tk;
    ZTNetStopDualtalk(&h);
    EXPECT_EQ(h, tk);
    // Nor does any other media stop touch them.
    ZTNetStopDownloadRecord(&h);
    ZTNetStopDownloadPicture(&h);
    ZTNetStopDownloadFile(&h);
    ZTNetStopGetPicture(&h);
    EXPECT_EQ(h, tk);
}

// A session stopped by the application before the teardown is not stopped
// twice, and its handle is dead once stopped.
TEST(MediaTeardown, StoppedHandleIsDeadToo)
{
    Device dev(sim());
    dev.recordings().make(1, kBegin, 200, 1);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    Receiver r;
    r.take_until = 3;
    ZTNetRecordPlayParamEx rec = r.record(1, kBegin, kBegin + 60000000ull);
    void* play = ZTNetStartRecordPlayEx(conn.handle, &rec);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(r.wait_frames(3));
    void* h = play;
    ZTNetStopRecordPlay(&h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(ZTNetPauseRecordPlay(play), -1);
    h = play;
    ZTNetStopRecordPlay(&h); // a second stop of the same handle
    EXPECT_EQ(h, play);
}
