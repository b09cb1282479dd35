// Pacing measured on the clock: these run alone (no other test shares the
// cores), and judge the median and most intervals rather than every one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../core/stream_fixture.h"

using namespace zt_fixture;
using namespace std::chrono;

namespace {

struct PaceRun {
    double median_interval = 0;
    int within = 0, pictures = 0; // pictures within 3 ms of their 40 ms slot
    std::string off;
    bool good() const { return std::abs(median_interval - 40.0) <= 3.0 && within * 10 >= pictures * 9; }
};

// A live stream with a little network buffer: three frames ahead, then one
// every 40 ms. 120 ms stays below the cushion, so no catch-up.
PaceRun live_run()
{
    PaceRun run;
    Instance in(ZTPLAY_KIND_NET_STREAM);
    ZTPlaySetCushionRange(in.h, 1, 200);
    auto frame = [](int i) { return video(i % 25 == 1 ? 'I' : 'P', i, i * 40000ull); };
    for (int i = 1; i <= 3; ++i)
        in.feed(frame(i));
    ZTPlayStartPlay(in.h);
    std::thread feeder([&] {
        auto t0 = Clock::now();
        for (int i = 4; i <= 80; ++i) {
            std::this_thread::sleep_until(t0 + milliseconds(40 * (i - 3)));
            in.feed(frame(i));
        }
    });
    feeder.join();
    EXPECT_TRUE(wait_until([&] { return in.render->distinct().size() >= 78; }));
    auto iv = intervals(in.render->snapshot());
    if (iv.size() < 70)
        return run;
    iv.erase(iv.begin(), iv.begin() + 2); // the start, while the pool warms up
    run.median_interval = median(iv);

    // Each picture against its slot on a 40 ms grid, the grid placed by
    // its neighbours: one pass that a loaded machine starts late costs one
    // picture here, not two intervals, and a clock restarted after it (3 ms
    // late or more) only moves the grid.
    std::vector<double> phase; // shown time minus 40 ms per frame number
    int first_no = 0;
    Clock::time_point first{};
    for (const Rendered& r : in.render->snapshot()) {
        if (r.width == 32 || (!phase.empty() && r.no == first_no + (int)phase.size() - 1))
            continue;
        if (phase.empty()) {
            first = r.at;
            first_no = r.no;
        }
        if (r.no != first_no + (int)phase.size())
            break; // every frame is shown in order; a gap is caught by the median
        phase.push_back(duration<double, std::milli>(r.at - first).count() - 40.0 * (r.no - first_no));
    }
    for (size_t i = 2; i < phase.size(); ++i) {
        size_t lo = i >= 5 ? i - 3 : 2, hi = std::min(phase.size(), lo + 7);
        double local = median(std::vector<double>(phase.begin() + (long)lo, phase.begin() + (long)hi));
        ++run.pictures;
        if (std::abs(phase[i] - local) <= 3.0)
            ++run.within;
        else
            run.off += " " + std::to_string((int)std::lround(phase[i] - local));
    }
    return run;
}

} // namespace

TEST(Pacing, PicturesFortyMillisecondsApartAreShownFortyApart)
{
    // A pacing fault shows in every run; a machine busy with other work
    // seldom spoils two runs in a row.
    PaceRun run = live_run();
    if (!run.good())
        run = live_run();
    EXPECT_NEAR(run.median_interval, 40.0, 3.0);
    EXPECT_GE(run.within * 10, run.pictures * 9) << "most pictures within 3 ms of their slot; off by:" << run.off;
}

TEST(Pacing, CushionShortensIntervalsAsQueueRunsAhead)
{
    // Live: 350 ms of frames kept queued ahead of the picture on screen.
    Instance in(ZTPLAY_KIND_NET_STREAM);
    ZTPlaySetCushionRange(in.h, 1, 200);
    std::atomic<int> next{1};
    auto feed_one = [&] {
        int i = next.fetch_add(1);
        in.feed(video(i % 50 == 1 ? 'I' : 'P', i, i * 40000ull));
    };
    for (int i = 0; i < 10; ++i)
        feed_one();
    in.render->on_render = [&](__ZT_PICTURE_S__* pic) {
        // Keep the newest queued frame 9 frames ahead of the picture shown.
        while (next.load() <= pic->Head.FrameNo + 9 && next.load() <= 80)
            feed_one();
    };
    ZTPlayStartPlay(in.h);
    ASSERT_TRUE(wait_until([&] { return in.render->distinct().size() >= 60; }));
    auto iv = intervals(in.render->snapshot());
    iv.erase(iv.begin(), iv.begin() + 5);
    iv.resize(50);
    // Backlog after taking a picture: 8 frames, 320 ms: in [1.5 c, 2 c) gives 34 ms.
    EXPECT_NEAR(median(iv), 34.0, 2.5);
}

// Remote playback speeds on the clock: frames 40 ms apart, shown at the
// mode's multiple of that.
TEST(Pacing, SpeedModesStretchAndShrinkIntervals)
{
    struct Case {
        int mode;
        int flag;
        double interval_ms;
    } cases[] = {{ZTPLAY_MODE_NORMAL, 0, 40}, {ZTPLAY_MODE_SLOW2, 0, 80}, {ZTPLAY_MODE_FAST2, 0, 20},
                 {ZTPLAY_MODE_FAST4, 1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        auto run = [&] {
            Instance in(ZTPLAY_KIND_NET_FILE);
            ZTPlayStartPlay(in.h);
            ZTPlaySetPlayModeEx(in.h, c.mode, c.flag);
            for (int i = 1; i <= 30; ++i)
                in.feed(video(i % 10 == 1 ? 'I' : 'P', i, i * 40000ull));
            EXPECT_TRUE(wait_until([&] { return in.render->distinct().size() >= 30; }));
            auto iv = intervals(in.render->snapshot());
            if (iv.size() > 2)
                iv.erase(iv.begin(), iv.begin() + 2);
            return median(iv);
        };
        double got = run();
        if (std::abs(got - c.interval_ms) > 3.0)
            got = run(); // a busy machine, not the pacing, spoils one run
        EXPECT_NEAR(got, c.interval_ms, 3.0);
    }
}

// A running stream is drawn once per picture: the shown picture is drawn
// again only when no new one has come within one and a half frame
// intervals, and then every 40 ms while the stream stalls.
TEST(NetStreamPlay, OneRenderPerPictureAndRepeatsOnStall)
{
    struct Case {
        const char* name;
        int cushion_ms; // 0: real time
        int interval_ms;
        int ahead; // frames the network holds ahead
    } cases[] = {{"real time", 0, 40, 0},
                 {"paced with a cushion", 200, 40, 0},
                 // Slower than 15 a second: the next picture is queued long
                 // before it is due, and still nothing is drawn in between.
                 {"paced, 10 pictures a second, one frame ahead", 200, 100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveInstance in(c.cushion_ms);
        const int n = 30;
        std::vector<Clock::time_point> fed(n + 1);
        const auto t0 = Clock::now();
        for (int i = 1; i <= n; ++i) {
            std::this_thread::sleep_until(t0 + milliseconds(c.interval_ms * std::max(0, i - 1 - c.ahead)));
            fed[i] = Clock::now();
            in.feed(video(i == 1 ? 'I' : 'P', i, i * 1000ull * (uint64_t)c.interval_ms));
        }
        std::this_thread::sleep_for(milliseconds(std::max(400, 5 * c.interval_ms))); // the stream stalls
        auto r = in.render->snapshot();
        std::vector<std::vector<Clock::time_point>> shown(n + 1);
        for (const Rendered& x : r)
            if (x.no >= 1 && x.no <= n)
                shown[x.no].push_back(x.at);
        int judged = 0;
        for (int i = 1; i < n; ++i) {
            ASSERT_FALSE(shown[i].empty()) << "picture " << i;
            // A feeder that overslept leaves a real gap, which may be repeated.
            if (fed[i + 1] - fed[i] > milliseconds(c.interval_ms + 10))
                continue;
            ++judged;
            EXPECT_EQ(shown[i].size(), 1u) << "picture " << i << " drawn again while the next was on its way";
        }
        EXPECT_GE(judged, n / 2);
        const auto& last = shown[n];
        ASSERT_GE(last.size(), 4u) << "the stalled picture is drawn again";
        auto ms = [](Clock::duration d) { return duration<double, std::milli>(d).count(); };
        EXPECT_GE(ms(last[1] - last[0]), 55.0) << "the first repeat waits one and a half frame intervals";
        for (size_t k = 2; k < last.size(); ++k)
            EXPECT_NEAR(ms(last[k] - last[k - 1]), 40.0, 15.0) << "repeat " << k;
    }
}
