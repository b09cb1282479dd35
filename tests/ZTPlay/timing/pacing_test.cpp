// Pacing measured on the clock: these run alone (no other test shares the
// cores), and judge the median and most intervals rather than every one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../core/stream_fixture.h"

using namespace zt_fixture;
using namespace std::chrono;

namespace {

int count_within(const std::vector<double>& iv, double centre, double tolerance)
{
    return (int)std::count_if(iv.begin(), iv.end(), [&](double x) { return std::abs(x - centre) <= tolerance; });
}

} // namespace

TEST(Pacing, PicturesFortyMillisecondsApartAreShownFortyApart)
{
    Instance in(ZTPLAY_KIND_NET_STREAM);
    ZTPlaySetCushionRange(in.h, 1, 200);
    // A live stream with a little network buffer: three frames ahead, then
    // one every 40 ms. 120 ms stays below the cushion, so no catch-up.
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
    ASSERT_TRUE(wait_until([&] { return in.render->distinct().size() >= 78; }));
    auto iv = intervals(in.render->snapshot());
    ASSERT_GE(iv.size(), 70u);
    iv.erase(iv.begin(), iv.begin() + 2); // the start, while the pool warms up
    EXPECT_NEAR(median(iv), 40.0, 3.0);

    // Each picture against its slot on a 40 ms grid: one pass that a loaded
    // machine starts late costs one picture here, not two intervals.
    std::vector<double> shown_at; // ms since the first picture, per frame number
    std::vector<int> numbers;
    Clock::time_point first{};
    for (const Rendered& r : in.render->snapshot()) {
        if (r.width == 32 || (!numbers.empty() && numbers.back() == r.no))
            continue;
        if (numbers.empty())
            first = r.at;
        numbers.push_back(r.no);
        shown_at.push_back(duration<double, std::milli>(r.at - first).count());
    }
    std::vector<double> residual;
    for (size_t i = 2; i < shown_at.size(); ++i)
        residual.push_back(shown_at[i] - 40.0 * (numbers[i] - numbers[0]));
    double offset = median(residual);
    std::string off;
    int within = 0;
    for (double r : residual) {
        if (std::abs(r - offset) <= 3.0)
            ++within;
        else
            off += " " + std::to_string((int)std::lround(r - offset));
    }
    EXPECT_GE(within * 10, (int)residual.size() * 9) << "most pictures within 3 ms of their slot; off by:" << off;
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
    EXPECT_GE(count_within(iv, 34.0, 3.0) * 10, (int)iv.size() * 8);
}
