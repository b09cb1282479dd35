// Net stream, net file and decode-only instances: queue limits, flow
// control, drop policy, gap handling, messages, pacing and play modes.
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "PlayInstance/PlayCounters.h"
#include "stream_fixture.h"

using namespace zt_fixture;
using namespace std::chrono;

TEST(PlayInterface, KindsAndNullHandles)
{
    // The three refused kinds stay in the table because their null handle also goes through the
    // destroy call at the end of the loop, which must return 0 for it.
    struct Case {
        unsigned kind;
        bool made;
    } cases[] = {{1, true}, {2, true}, {5, false}, {6, true}, {8, false}, {100, false}};
    for (const Case& c : cases) {
        ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(c.kind);
        EXPECT_EQ(h != nullptr, c.made) << "kind " << c.kind;
        if (h) {
            // The cast holds only as long as a handle is the address of the CPlayInstance itself.
            EXPECT_EQ(static_cast<CPlayInstance*>(h)->Kind(), (int)c.kind);
        }
        EXPECT_EQ(ZTPlayDestroyPlayInstance(h), 0);
    }
    // Null handles get no uniform answer: starting returns -1, destroying returns 0, and the
    // getters return 0, which a caller cannot tell from a real zero.
    EXPECT_EQ(ZTPlayGetCurPlayedTime(nullptr), 0u);
    EXPECT_EQ(ZTPlayStartPlay(nullptr), -1);
    EXPECT_EQ(ZTPlayDestroyPlayInstance(nullptr), 0);
    EXPECT_EQ(ZTPlayGetMute_s(nullptr), 0);
    EXPECT_EQ(ZTPlayWindowInZoomStatus(nullptr), 0);
    EXPECT_EQ(ZTPlayGetKeyFrameCount(nullptr), 0);

    ZTPLAY_HANDLE live = ZTPlayCreatePlayInstance(2);
    AudioTalkConfig_t cfg{};
    // Handle and config are both valid here, so the -1 comes from the instance kind and not from
    // an argument check.
    EXPECT_EQ(ZTPlayStartDualTalk(live, &cfg), -1) << "base default";
    EXPECT_EQ(ZTPlayWindowInZoomStatus(live), 0);
    EXPECT_EQ(ZTPlayGetPosImage(live), -1);
    ZTPlaySetZoomCallback(live, nullptr);
    EXPECT_EQ(ZTPlayRegisterSetAudioDbCallback(live, [](int, int, void*) {}, nullptr), -1);
    // 50 is the volume before anything was set. Setting 70 and closing the sound must lead back to
    // 50, so a volume does not outlive a close, even though no sound was opened here.
    EXPECT_EQ(ZTPlayGetPlayVolume_s(live), 50);
    EXPECT_EQ(ZTPlaySetPlayVolume_s(live, 70), 0);
    EXPECT_EQ(ZTPlayGetPlayVolume_s(live), 70);
    EXPECT_EQ(ZTPlayCloseSound(live), 0);
    EXPECT_EQ(ZTPlayGetPlayVolume_s(live), 50) << "50 and not muted after every close";
    ZTPlayFrameInfo info;
    // No frame has been fed yet, and the call still succeeds and reports a frame rate of 0. A
    // missing output struct, in contrast, is an error, as the next call shows.
    EXPECT_EQ(ZTPlayGetNetFrameInfo(live, &info), 0);
    EXPECT_EQ(info.frame_rate, 0);
    EXPECT_EQ(ZTPlayGetFrameInfo(live, nullptr), -1);
    ZTPlayDestroyPlayInstance(live);

    // The call takes no length, so the caller's buffer has to hold the whole version string and
    // its terminator.
    char version[24];
    EXPECT_EQ(ZTPlayGetSDKVesion(version), 0);
    EXPECT_EQ(ZTPlayGetSDKVesion(nullptr), -1);
    EXPECT_EQ(ZTPlaySetMaxHardwareDecodeNumber(-5), 0);
    EXPECT_EQ(ZTPlayCreateRecordFile("no_extension"), nullptr);
    EXPECT_EQ(ZTPlayDeinitPlayLib(), 0);
    EXPECT_EQ(ZTPlayDeinitPlayLib(), 0) << "a second release finds nothing";
}

TEST(NetFilePlay, FlowControlRefusesAbove200AndReportsDrain)
{
    // The instance is not started until all 300 frames are in, so nothing drains the queue and the
    // counts below are exact.
    Instance in(ZTPLAY_KIND_NET_FILE);
    Messages msgs;
    ZTPlaySetCallbackMessageEx(in.h, &Messages::cb, &msgs);
    int refused = 0, first_refused = 0;
    for (int i = 1; i <= 300; ++i) {
        int rc = in.feed(video(i % 25 == 1 ? 'I' : 'P', i, i * 40000ull));
        if (rc == -1) {
            if (!refused)
                first_refused = i;
            ++refused;
        } else {
            EXPECT_EQ(rc, 0);
        }
    }
    // The length is compared with 200 before the new frame is added: frame 201 finds 200 queued
    // and gets 0, frame 202 finds 201 and gets -1. Frames 202 to 300 make the 99 refusals. Since
    // those frames are queued too, -1 asks the feeder to pause; sending the same frame again would
    // queue it twice.
    EXPECT_EQ(first_refused, 202) << "the 202nd frame finds 201 queued";
    EXPECT_EQ(refused, 99);
    EXPECT_EQ(ZTPlayGetNetPlayBufNum(in.h), 300) << "refused frames are queued all the same";

    ZTPlayStartPlay(in.h);
    // At 2.5 ms each the 300 pictures take about 750 ms; at the normal 40 ms they would need 12 s.
    ZTPlaySetPlayModeEx(in.h, ZTPLAY_MODE_FAST16, 1); // drain fast: 2.5 ms per picture
    ASSERT_TRUE(wait_until([&] { return msgs.count(ZTPLAY_MSG_NET_FILE_NOT_ENOUGH) == 1; }));
    // Nobody feeds any more, so the queue can only have shrunk since the message was sent. An
    // upper bound can therefore be checked late, an exact length could not.
    EXPECT_LE(ZTPlayGetNetPlayBufNum(in.h), 99);
    ASSERT_TRUE(wait_until([&] { return ZTPlayGetNetPlayBufNum(in.h) == 0; }));
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(msgs.count(ZTPLAY_MSG_NET_FILE_NOT_ENOUGH), 1) << "once until the next -1";
}

TEST(NetStreamPlay, LiveNeverSendsDrainMessage)
{
    // Same course as the net file test above with only the kind changed: 230 frames are enough to
    // get -1 (from the 202nd on) but stay below the 250 at which a live queue starts to drop.
    Instance in(ZTPLAY_KIND_NET_STREAM);
    Messages msgs;
    ZTPlaySetCallbackMessageEx(in.h, &Messages::cb, &msgs);
    int last = 0;
    for (int i = 1; i <= 230; ++i)
        last = in.feed(video(i == 1 ? 'I' : 'P', i, i * 40000ull));
    EXPECT_EQ(last, -1);
    ZTPlayStartPlay(in.h);
    ASSERT_TRUE(wait_until([&] { return ZTPlayGetNetPlayBufNum(in.h) == 0; }));
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(msgs.count(ZTPLAY_MSG_NET_FILE_NOT_ENOUGH), 0);
}

TEST(NetStreamPlay, OverflowDropsOlderHalfResumingAtKeyFrame)
{
    // At its frame limit L a queue keeps the newer half and resumes at the
    // next key frame (L/2 + 5 here); an earlier I frame (L/2 - 24) goes back
    // in front of a refresh frame as a decode-only reference.
    struct Case {
        const char* name;
        unsigned kind;
        int limit;
        char key_kind; // the first key frame after the halfway point
    } cases[] = {{"live, I frame", ZTPLAY_KIND_NET_STREAM, 250, 'I'},
                 {"live, refresh frame", ZTPLAY_KIND_NET_STREAM, 250, 'V'},
                 {"remote playback, refresh frame", ZTPLAY_KIND_NET_FILE, 10000, 'V'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instance in(c.kind);
        in.render->output = false; // nothing decodes: frames only queue
        const int ref_i = c.limit / 2 - 24, key = c.limit / 2 + 5;
        const bool put_back = c.key_kind == 'V';
        for (int i = 1; i <= c.limit; ++i) {
            char kind = (i == 1 || i == ref_i) ? 'I' : i == key ? c.key_kind : 'P';
            in.feed(video(kind, i, i * 40000ull));
        }
        // Exactly the limit still fits. The drop is set off by the one frame fed after this check.
        ASSERT_EQ(ZTPlayGetNetPlayBufNum(in.h), c.limit);
        const zt_play_counters::Counts before = zt_play_counters::read();
        in.feed(video('P', c.limit + 1, (c.limit + 1) * 40000ull));
        EXPECT_EQ(ZTPlayGetNetPlayBufNum(in.h), c.limit - key + 1 + 1 + (put_back ? 1 : 0));
        // Every frame before the key frame is counted lost to the queue,
        // but the I frame put back for it.
        EXPECT_EQ(zt_play_counters::read().overflow_dropped - before.overflow_dropped,
                  uint64_t(key - 1 - (put_back ? 1 : 0)));

        // Output comes on only now, after the queue was counted. Turned on with the instance
        // started earlier, decoding would take frames away while they are being counted.
        in.render->output = true;
        ZTPlayStartPlay(in.h);
        ASSERT_TRUE(wait_until([&] { return in.dec->snapshot().size() >= 2; }));
        auto d = in.dec->snapshot();
        EXPECT_EQ(d[0].no, put_back ? ref_i : key);
        EXPECT_EQ(d[0].decode_only, put_back);
        if (put_back) {
            EXPECT_EQ(d[1].no, key);
            EXPECT_EQ(d[1].kind, 'V');
            ASSERT_TRUE(wait_until([&] { return !in.render->distinct().empty(); }));
            EXPECT_EQ(in.render->distinct().front(), key) << "the put-back I frame is not shown";
        }
    }
}

TEST(NetStreamPlay, GapInPFramesSkipsToNextKeyFrame)
{
    Instance in(ZTPLAY_KIND_NET_STREAM);
    ZTPlayStartPlay(in.h);
    const zt_play_counters::Counts before = zt_play_counters::read();
    const char kinds[] = "IPPPPPPIPP";
    for (int i = 1; i <= 10; ++i) {
        if (i == 4)
            continue; // lost on the way
        in.feed(video(kinds[i - 1], i, i * 40000ull));
    }
    ASSERT_TRUE(wait_until([&] { return in.render->distinct().size() >= 6; }));
    // Six pictures are also reached when wrong ones are among them. The pause lets late or extra
    // pictures arrive before the exact list is compared.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(in.render->distinct(), (std::vector<int>{1, 2, 3, 8, 9, 10}));
    // Where each frame went, as the benchmarks count it: nine taken, three
    // dropped for the gap, six drawn once each however often drawn again.
    const zt_play_counters::Counts after = zt_play_counters::read();
    // The counts have to add up: 9 taken = 3 dropped for the gap + 6 decoded, with none failed.
    // The lost frame 4 was never fed and appears nowhere.
    EXPECT_EQ(after.taken - before.taken, 9u);
    EXPECT_EQ(after.gap_dropped - before.gap_dropped, 3u);
    EXPECT_EQ(after.decoded - before.decoded, 6u);
    EXPECT_EQ(after.shown - before.shown, 6u);
    EXPECT_EQ(after.decode_failed - before.decode_failed, 0u);
}

TEST(NetStreamPlay, MessageCallbackMayStopItsInstance)
{
    // The end-of-data message comes from the decode pass; a client that
    // stops (and asks the queue length of) the instance from it must not hang.
    Instance in(ZTPLAY_KIND_NET_FILE);
    Messages msgs;
    // Atomic because the hook runs on the thread that sends the message while the test thread
    // polls it. The fetch_add lets only the first end message call stop, so a repeated one does
    // not stop again.
    std::atomic<int> stopped{0};
    msgs.hook = [&](unsigned m) {
        if (m == ZTPLAY_MSG_FILE_PLAY_END && stopped.fetch_add(1) == 0) {
            // Both calls go back into the instance from its own callback. If the message were sent
            // with a lock held that these calls need, they would wait for their own thread.
            ZTPlayGetNetPlayBufNum(in.h);
            ZTPlayStopPlay(in.h);
        }
    };
    ZTPlaySetCallbackMessageEx(in.h, &Messages::cb, &msgs);
    ZTPlayStartPlay(in.h);
    for (int i = 1; i <= 5; ++i)
        in.feed(video(i == 1 ? 'I' : 'P', i, i * 40000ull));
    // A null frame of length 0 marks the end of the data. It is what makes the play-end message
    // come once the five frames are used up.
    ZTPlayInputNetFrame(in.h, nullptr, 0);
    EXPECT_TRUE(wait_until([&] { return stopped.load() >= 1; }));
    // The counter goes up before the hook calls stop, so the stop inside the callback may still be
    // running here. This second one from another thread must also return, whichever of them comes
    // first.
    auto done = std::async(std::launch::async, [&] { return ZTPlayStopPlay(in.h); });
    EXPECT_EQ(done.wait_for(seconds(10)), std::future_status::ready);
}

TEST(NetStreamPlay, ResourceShortageStopsEveryInstanceAndReportsOnce)
{
    Instance a(ZTPLAY_KIND_NET_STREAM), b(ZTPLAY_KIND_NET_STREAM);
    Messages ma, mb;
    ZTPlaySetCallbackMessageEx(a.h, &Messages::cb, &ma);
    ZTPlaySetCallbackMessageEx(b.h, &Messages::cb, &mb);
    ZTPlayStartPlay(a.h);
    ZTPlayStartPlay(b.h);
    // Set before the first frame, so that the very first decode attempt fails.
    a.dec->result = -2; // the decoder cannot be created
    a.feed(video('I', 1, 40000));
    ASSERT_TRUE(wait_until([&] { return ma.count(ZTPLAY_MSG_CREATE_DECODER_FAILED) == 1; }));
    // Without output b would hold its frames in the queue. A length of 0 below therefore means
    // they were discarded on input and not that they were decoded.
    b.render->output = false;
    for (int i = 1; i <= 5; ++i) {
        // Input still returns 0 during the shortage although the frame is thrown away, so the
        // return value does not tell a feeder about it.
        EXPECT_EQ(b.feed(video(i == 1 ? 'I' : 'P', i, i * 40000ull)), 0);
        a.feed(video('P', i + 1, i * 40000ull));
    }
    EXPECT_EQ(ZTPlayGetNetPlayBufNum(b.h), 0) << "no instance queues during a shortage";
    // Either instance may be the one that gets the message, so the sum is checked: ten more inputs
    // on two instances, one message.
    EXPECT_EQ(ma.count(21) + mb.count(21), 1) << "reported once until re-armed";

    ZTPlayClearFlag(0); // re-arms the message, keeps the shortage
    b.feed(video('I', 6, 6 * 40000ull));
    EXPECT_EQ(ZTPlayGetNetPlayBufNum(b.h), 0);
    EXPECT_EQ(mb.count(21), 1);

    // Clearing with 1 ends the shortage itself. Frame 7 is then the only one queued, as frames 1
    // to 6 of b were discarded and are not brought back.
    ZTPlayClearFlag(1);
    b.feed(video('I', 7, 7 * 40000ull));
    EXPECT_EQ(ZTPlayGetNetPlayBufNum(b.h), 1);
}

TEST(NetStreamPlay, PictureThatCannotBeCopiedIsNotShown)
{
    // The copy of a decoded picture fails: that picture is dropped (no
    // planes nobody filled on screen), it is no resource shortage, and the
    // pictures after it are shown.
    LiveInstance in(0);
    Messages m;
    ZTPlaySetCallbackMessageEx(in.h, &Messages::cb, &m);
    // The decoder call for picture 3 itself goes through; it is the planes it hands over that
    // cannot be copied.
    in.dec->bad_planes = 3;
    const zt_play_counters::Counts before = zt_play_counters::read();
    for (int i = 1; i <= 6; ++i)
        in.feed(video(i == 1 ? 'I' : 'P', i, i * 40000ull));
    // Waiting for six decoded frames and for picture 6 on screen makes sure that picture 3 has had
    // its turn, so its absence below means it was dropped and is not just late.
    ASSERT_TRUE(wait_until([&] { return in.dec->snapshot().size() == 6u && !in.render->distinct().empty() &&
                                        in.render->distinct().back() == 6; }));
    EXPECT_EQ(zt_play_counters::read().decode_failed - before.decode_failed, 1u) << "counted lost at decoding";
    const std::vector<int> shown = in.render->distinct();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 3), 0) << "the picture without planes";
    EXPECT_EQ(m.count(21), 0) << "no resource shortage";
    EXPECT_EQ(ZTPlayGetNetPlayBufNum(in.h), 0);
}

TEST(NetStreamPlay, CushionRuleForTwoHundredMilliseconds)
{
    // The catch-up rule itself, for a cushion of 200 ms and pictures 40 ms apart.
    struct Case {
        // Up to the cushion the interval stays at 40000 us. The rows above it lie on one line, 40
        // us less per millisecond over 200: 250 ms is 50 over, 50 x 40 = 2000, giving 38000; 450
        // ms is 250 over, giving 30000.
        int backlog_ms;
        int64_t interval_us;
    } cases[] = {{100, 40000}, {199, 40000}, {250, 38000}, {350, 34000}, {450, 30000}};
    for (const Case& c : cases) {
        CNetStreamPlay::PaceInput in;
        in.last = 1000000;
        in.t = in.last + 40000;
        in.cushion = true;
        in.cushion_ms = 200;
        // The backlog is the time from the last picture to the newest queued one, so it is set
        // through time stamps and not through a number of frames.
        in.newest = in.last + c.backlog_ms * 1000ull;
        EXPECT_EQ(CNetStreamPlay::PaceInterval(in), c.interval_us) << c.backlog_ms << " ms queued";
    }
}

TEST(NetStreamPlay, RealTimeRendersAtOnce)
{
    Instance in(ZTPLAY_KIND_NET_STREAM); // no cushion range: real time
    ZTPlayStartPlay(in.h);
    auto t0 = Clock::now();
    // Paced by their time stamps the 30 pictures would take 29 s. The 2 s limit below can only be
    // met if the stamps are ignored.
    for (int i = 1; i <= 30; ++i)
        in.feed(video(i == 1 ? 'I' : 'P', i, i * 1000000ull)); // a second apart
    ASSERT_TRUE(wait_until([&] { return in.render->distinct().size() == 30; }, 3000));
    EXPECT_LT(duration_cast<milliseconds>(Clock::now() - t0).count(), 2000);
    EXPECT_EQ(ZTPlaySetPlayMode(in.h, ZTPLAY_MODE_FAST4), -1) << "no speeds in real time";
}

TEST(NetFilePlay, PacingLimitsAndSpeeds)
{
    struct Case {
        const char* name;
        int mode;
        uint64_t gap_us;
        // Key pictures may lie far apart, so a wide gap between two of them counts in fast mode:
        // 2000000 / 4 = 500000. Between P pictures the same gap is taken as a break and replaced
        // by 40000, and 40000 / 4 = 10000. At normal speed the 2 s gap is replaced even between
        // key pictures, as is a gap of zero.
        bool keys;
        int64_t expect_us;
    } cases[] = {
        {"normal, 2 s gap", 1, 2000000, true, 40000},
        {"fast4, key pictures 2 s apart", 17, 2000000, true, 500000},
        {"fast4, P pictures 2 s apart", 17, 2000000, false, 10000},
        {"slow2", 4, 40000, false, 80000},
        {"fast16", 19, 40000, false, 2500},
        {"zero gap", 1, 0, false, 40000},
    };
    for (const Case& c : cases) {
        CNetStreamPlay::PaceInput in;
        in.last = 5000000;
        in.t = in.last + c.gap_us;
        in.key = in.last_key = c.keys;
        in.mode = c.mode;
        in.speed_factors = true;
        EXPECT_EQ(CNetStreamPlay::PaceInterval(in), c.expect_us) << c.name;
    }
    // Time stamps fall in reverse play: 8960000 - 9000000 is -40000, and neither a negative
    // interval nor a wrapped unsigned one may come out of it.
    CNetStreamPlay::PaceInput rev;
    rev.reverse = true;
    rev.last = 9000000;
    rev.t = 8960000;
    rev.speed_factors = true;
    EXPECT_EQ(CNetStreamPlay::PaceInterval(rev), 40000) << "reverse paces by the absolute difference";
}

// A live stream decodes and draws on one worker of its own, paced or not:
// the pictures the timer line paces are drawn there too, not handed to
// another pool worker each time. A pass that meets its worker busy may go
// to the pool (one picture now and then on a loaded machine).
TEST(NetStreamPlay, LiveStreamDecodesAndRendersOnOneWorker)
{
    struct Case {
        const char* name;
        int cushion_ms; // 0: real time
    } cases[] = {{"real time", 0}, {"paced with a cushion", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveInstance in(c.cushion_ms);
        const int n = 40;
        const auto t0 = Clock::now();
        for (int i = 1; i <= n; ++i) {
            // Each frame is timed from the common start t0, so a late wake-up does not push back
            // all the frames after it, and the feed keeps to the 40 ms of the time stamps.
            std::this_thread::sleep_until(t0 + milliseconds(40 * (i - 1)));
            in.feed(video(i == 1 ? 'I' : 'P', i, i * 40000ull));
        }
        ASSERT_TRUE(wait_until([&] { return (int)in.render->distinct().size() == n; }));
        auto d = in.dec->snapshot();
        ASSERT_EQ((int)d.size(), n);
        // Decoding has to stay on one thread without exception; only drawing is given the small
        // allowance below.
        for (const Decoded& x : d)
            EXPECT_EQ(x.thread, d.front().thread) << "frame " << x.no << " decoded elsewhere";
        int away = 0;
        for (const Rendered& r : in.render->snapshot())
            if (r.thread != d.front().thread)
                ++away;
        EXPECT_LE(away, 3) << "pictures drawn away from the decoding worker";
    }
}

// An overlay or view change is drawn at once, not with the next repeat of
// the shown picture (one and a half frame intervals on: 1.5 s here).
TEST(NetStreamPlay, OverlayOrViewChangeRedrawsTheShownPicture)
{
    struct Case {
        const char* name;
        std::function<void(ZTPLAY_HANDLE)> change;
    } cases[] = {
        {"osd text", [](ZTPLAY_HANDLE h) { __osd_info_t osd{}; ZTPlaySetOsdString(h, 1, &osd); }},
        {"osd removed", [](ZTPLAY_HANDLE h) { ZTPlayRemoveOsdstring(h, 1); }},
        {"view area", [](ZTPLAY_HANDLE h) { ZTPlayAdjustViewArea(h, 0, 8, 0, 8); }},
        {"proportion", [](ZTPLAY_HANDLE h) { ZTPlayRenderActualProportion(h, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveInstance in(0);
        in.feed(video('I', 1, 0));
        // The distance of one second sets the repeat interval to 1.5 s, far enough from an
        // immediate redraw to tell the two apart.
        in.feed(video('P', 2, 1000000)); // a second apart
        ASSERT_TRUE(wait_until([&] { return in.render->distinct().size() == 2; }));
        // Counts every draw, repeats included, so r[drawn] below is the first draw after this
        // point.
        const size_t drawn = in.render->snapshot().size();
        // Changed until it shows: the repeat may not be armed yet at first.
        ASSERT_TRUE(wait_until([&] {
            c.change(in.h);
            return in.render->snapshot().size() > drawn;
        }));
        auto r = in.render->snapshot();
        // The redraw must show picture 2 again, and less than 1000 ms after the draw before it;
        // the ordinary repeat would come after 1500 ms.
        EXPECT_EQ(r[drawn].no, 2);
        EXPECT_LT(duration_cast<milliseconds>(r[drawn].at - r[drawn - 1].at).count(), 1000);
    }
}

// A decoder that delivers each picture just in time must not make it wait
// behind the 40 ms repeat of the shown picture: 200 pictures at 2 ms each
// take well under a second, not 200 / 2.5 x 40 ms.
TEST(NetStreamPlay, JustInTimePicturesDoNotWaitForRepeats)
{
    struct Case {
        const char* name;
        unsigned kind;
        int mode; // 0: real time
    } cases[] = {{"live, real time", ZTPLAY_KIND_NET_STREAM, 0},
                 {"remote playback, 16 times faster", ZTPLAY_KIND_NET_FILE, ZTPLAY_MODE_FAST16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instance in(c.kind);
        // 200 pictures at 2 ms are 400 ms of decoding, and pacing at 2.5 ms makes 500 ms. The
        // limit of 2000 ms lies between that and the 3.2 s of waiting for repeats.
        in.dec->delay_us = 2000;
        ZTPlayStartPlay(in.h);
        if (c.mode)
            ZTPlaySetPlayModeEx(in.h, c.mode, 1);
        // The frames are fed without a pause; 200 is just low enough that none is refused and none
        // is dropped.
        for (int i = 1; i <= 200; ++i)
            in.feed(video(i % 50 == 1 ? 'I' : 'P', i, i * 40000ull));
        ASSERT_TRUE(wait_until([&] { return in.render->distinct().size() == 200; }, 15000));
        auto r = in.render->snapshot();
        // Measured from the first draw to the last, so the time to start up does not count.
        double ms = duration<double, std::milli>(r.back().at - r.front().at).count();
        EXPECT_LT(ms, 2000.0);
    }
}

TEST(NetFilePlay, FastModeWithFlag0ShowsKeyFramesOnly)
{
    struct Case {
        int flag;
        std::vector<int> shown;
    } cases[] = {{0, {1, 6, 11}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}};
    for (const Case& c : cases) {
        Instance in(ZTPLAY_KIND_NET_FILE);
        ZTPlayStartPlay(in.h);
        ZTPlaySetPlayModeEx(in.h, ZTPLAY_MODE_FAST4, c.flag);
        for (int i = 1; i <= 12; ++i)
            in.feed(video((i % 5 == 1) ? 'I' : 'P', i, i * 40000ull));
        ASSERT_TRUE(wait_until([&] { return in.render->distinct().size() >= c.shown.size(); })) << c.flag;
        // At four times the speed 12 pictures take about 120 ms, so pictures that should have been
        // left out would have appeared by the end of this pause.
        std::this_thread::sleep_for(milliseconds(200));
        EXPECT_EQ(in.render->distinct(), c.shown) << "flag " << c.flag;
    }
}

TEST(NetFilePlay, SingleFrameAndPause)
{
    Instance in(ZTPLAY_KIND_NET_FILE);
    ZTPlayStartPlay(in.h);
    for (int i = 1; i <= 40; ++i)
        in.feed(video(i == 1 ? 'I' : 'P', i, i * 40000ull));
    ASSERT_TRUE(wait_until([&] { return in.render->distinct().size() >= 3; }));
    ZTPlaySetPlayMode(in.h, ZTPLAY_MODE_PAUSE);
    // A picture already on its way when the pause is set may still be drawn, so the count is taken
    // after a short wait. About 1.4 s of pictures are left in the queue then, and a standstill
    // cannot come from running dry.
    std::this_thread::sleep_for(milliseconds(100));
    size_t paused_at = in.render->distinct().size();
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(in.render->distinct().size(), paused_at) << "no new picture while paused";
    // distinct() leaves out repeats and snapshot() keeps them, so more draws than distinct
    // pictures means the shown one was drawn again.
    EXPECT_GT(in.render->snapshot().size(), paused_at) << "the shown picture is rendered again";

    ZTPlaySetPlayMode(in.h, ZTPLAY_MODE_SINGLE_FRAME);
    ASSERT_TRUE(wait_until([&] { return in.render->distinct().size() == paused_at + 1; }));
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(in.render->distinct().size(), paused_at + 1) << "exactly one more picture";
    // The single step falls back to pause by itself; the caller does not have to set it.
    EXPECT_EQ(ZTPlayGetPlayMode(in.h), ZTPLAY_MODE_PAUSE);

    ZTPlaySetPlayMode(in.h, ZTPLAY_MODE_NORMAL);
    EXPECT_TRUE(wait_until([&] { return in.render->distinct().size() >= paused_at + 5; }));
}

TEST(NetStreamPlay, BlackScreenModeIgnoresInput)
{
    Instance in(ZTPLAY_KIND_NET_STREAM);
    ZTPlaySetCushionRange(in.h, 1, 200);
    ZTPlayStartPlay(in.h);
    ZTPlaySetPlayMode(in.h, ZTPLAY_MODE_BLACK);
    EXPECT_EQ(in.feed(video('I', 1, 40000)), 0);
    EXPECT_EQ(ZTPlayGetNetPlayBufNum(in.h), 0);
    std::this_thread::sleep_for(milliseconds(400));
    auto r = in.render->snapshot();
    // About 13 draws fit into 400 ms at 30 ms each. Five are demanded so that the median below has
    // intervals to work on.
    ASSERT_GE(r.size(), 5u);
    for (auto& x : r)
        EXPECT_EQ(x.width, 32u) << "only the black picture";
    std::vector<double> iv;
    for (size_t i = 1; i < r.size(); ++i)
        iv.push_back(duration<double, std::milli>(r[i].at - r[i - 1].at).count());
    // The median and the margin of 8 ms keep a few late draws on a loaded machine from failing the
    // test.
    EXPECT_NEAR(median(iv), 30.0, 8.0);

    ZTPlaySetPlayMode(in.h, ZTPLAY_MODE_NORMAL);
    for (int i = 1; i <= 5; ++i)
        in.feed(video(i == 1 ? 'I' : 'P', i, i * 40000ull));
    EXPECT_TRUE(wait_until([&] { return in.render->distinct().size() >= 5; }));
}

TEST(NetStreamPlay, StopDoesNotWaitForADistantRender)
{
    Instance in(ZTPLAY_KIND_NET_FILE);
    ZTPlayStartPlay(in.h);
    in.feed(video('I', 1, 0));
    in.feed(video('I', 2, 500000)); // due 500 ms after the first
    ASSERT_TRUE(wait_until([&] { return in.render->distinct().size() == 1; }));
    // The second picture is now still up to 500 ms away. A stop that waited for its turn would
    // exceed the 250 ms allowed.
    auto t0 = Clock::now();
    ZTPlayStopPlay(in.h);
    EXPECT_LT(duration_cast<milliseconds>(Clock::now() - t0).count(), 250);
}

TEST(NetStreamPlay, InstanceWithoutOutputFollowsInputAndFrameLimit)
{
    Instance in(ZTPLAY_KIND_NET_STREAM);
    in.render->output = false;
    ZTPlaySetNetPlayBufNum(in.h, 200); // below 251: no change
    // By the overflow rule, frame 251 makes the queue drop to the key frame after the halfway
    // point, 151, leaving 101 frames. The remaining 49 bring it to 150.
    for (int i = 1; i <= 300; ++i)
        in.feed(video(i % 50 == 1 ? 'I' : 'P', i, i * 40000ull));
    EXPECT_LT(ZTPlayGetNetPlayBufNum(in.h), 250);
    // Nothing was drawn, so the played time follows the last frame fed: number 300, which is 300 x
    // 40000 us past the base time.
    EXPECT_EQ(ZTPlayGetCurPlayedTime(in.h), 1700000000000000ull + 300 * 40000ull);

    Instance big(ZTPLAY_KIND_NET_STREAM);
    big.render->output = false;
    // Raising the limit works, unlike the 200 above: 400 frames stay queued where the default of
    // 250 would already have dropped some.
    ZTPlaySetNetPlayBufNum(big.h, 400);
    for (int i = 1; i <= 400; ++i)
        big.feed(video(i == 1 ? 'I' : 'P', i, i * 40000ull));
    EXPECT_EQ(ZTPlayGetNetPlayBufNum(big.h), 400);
}

TEST(DecodePlay, DecodesWithoutAnyOutput)
{
    Instance in(ZTPLAY_KIND_DECODE);
    // The switch that keeps a live stream from decoding has no effect on this kind; all ten frames
    // must reach the decoder.
    in.render->output = false;
    ZTPlayStartPlay(in.h);
    for (int i = 1; i <= 10; ++i)
        in.feed(video(i == 1 ? 'I' : 'P', i, i * 40000ull));
    EXPECT_TRUE(wait_until([&] { return in.dec->snapshot().size() == 10; }));
}

TEST(NetStreamPlay, ManyNalUnitsAreCopiedWithinBounds)
{
    // A key frame with 2000 NAL units behind 3-byte codes: its standard form
    // is far beyond the 64 spare bytes of a plain copy.
    Instance in(ZTPLAY_KIND_NET_STREAM);
    Frame f = video('I', 1, 40000, 0);
    f.bytes.resize(ZT_FRAME_HEAD_LEN);
    // Each unit is 5 bytes here and 6 in standard form, so the payload grows from 10000 to 12000
    // bytes.
    for (int i = 0; i < 2000; ++i)
        f.bytes.insert(f.bytes.end(), {0, 0, 1, 0x65, 0x11});
    // The header has to match the replaced payload; a size larger than the bytes handed in is
    // refused, as the last check shows.
    f.head()->FrameSize = (uint32_t)(f.bytes.size() - ZT_FRAME_HEAD_LEN);
    std::vector<uint8_t> seen;
    struct Grab : FakeDecoder {
        std::vector<uint8_t>* out;
        int Decode(__ZT_FRAME_S__* fr, __ZT_DEC_FRAME_S__* o) override
        {
            // The frame is copied as the decoder receives it, with the length taken from its
            // header, so the size check below also covers the updated FrameSize. The base call
            // that follows produces the picture the test waits for.
            const uint8_t* b = reinterpret_cast<const uint8_t*>(fr);
            out->assign(b, b + ZT_FRAME_HEAD_LEN + fr->FrameSize);
            return FakeDecoder::Decode(fr, o);
        }
    };
    auto* g = new Grab;
    g->out = &seen;
    // The unique_ptr takes over g, so it must not be deleted here. The exchange comes before the
    // start, while no decode pass is using the decoder.
    in.play->ReplacePartsForTest(std::unique_ptr<StreamDecoder>(g), nullptr);
    ZTPlayStartPlay(in.h);
    EXPECT_EQ(in.feed(f), 0);
    // Once a picture is on screen its frame has been through Decode, so seen is filled by then.
    ASSERT_TRUE(wait_until([&] { return !in.render->distinct().empty(); }));
    ASSERT_EQ(seen.size(), ZT_FRAME_HEAD_LEN + 2000u * 6);
    EXPECT_EQ(std::vector<uint8_t>(seen.begin() + 40, seen.begin() + 46), (std::vector<uint8_t>{0, 0, 0, 1, 0x65, 0x11}));

    Frame bad = video('P', 2, 80000);
    // The header claims 100000 bytes, more than the buffer holds. The frame must be turned away on
    // input, before anything is read by that length.
    bad.head()->FrameSize = 100000; // more than was handed in
    EXPECT_EQ(in.feed(bad), -1);
}
