// A full live grid starting at once: 64 sub-stream and 16 main-stream
// instances are created, given their tile windows, started and fed from
// several threads together, as a grid page opening all its tiles does, and
// every one must show its pictures in its own X window. Repeated a few
// rounds so the process-wide pieces (the player's X connections and EGL
// displays, the expose watch, the task pool) are met both fresh and warm.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ZTPlay.h"
#include "view_fixture.h"

using namespace zt_view_test;

namespace {

struct Tile {
    ZTPLAY_HANDLE h = nullptr;
    Window win = 0;
    const MediaSpec* spec = nullptr;
    const std::vector<AccessUnit>* aus = nullptr;
    std::mutex m;
    std::set<int32_t> shown;

    static int on_render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* t = static_cast<Tile*>(user);
        std::lock_guard<std::mutex> lock(t->m);
        t->shown.insert(pic->Head.FrameNo);
        return 1; // the player draws it
    }
    size_t shown_count()
    {
        std::lock_guard<std::mutex> lock(m);
        return shown.size();
    }
};

// Runs fn(i) for i in [0, n) on `threads` threads at once.
template <class Fn> void in_parallel(int n, int threads, Fn fn)
{
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i; (i = next.fetch_add(1)) < n;)
                fn(i);
        });
    for (std::thread& t : pool)
        t.join();
}

// Read before any test ran: a value of the user's own is kept by the player.
const bool g_rasterizer_threads_from_user = std::getenv("LP_NUM_THREADS") != nullptr;

// Mesa's software rasterizer threads of this process (named "llvmpipe-N").
int rasterizer_threads()
{
    int n = 0;
    DIR* d = opendir("/proc/self/task");
    if (!d)
        return 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        n += name.compare(0, 9, "llvmpipe-") == 0 ? 1 : 0;
    }
    closedir(d);
    return n;
}

MediaSpec grid_spec(int w, int h, const char* colour)
{
    MediaSpec s;
    s.width = w;
    s.height = h;
    s.frames = 6;
    s.gop = 3;
    s.source = std::string("color=c=") + colour;
    return s;
}

} // namespace

TEST(GridStart, EightyLiveInstancesStartTogetherInTheirWindowsAndShowEveryPicture)
{
    XConnection x;
    if (!x.get())
        GTEST_SKIP() << "no X server";
    ZTPlayInitPlayLib(4, 0, nullptr);

    const MediaSpec sub = grid_spec(640, 360, "red");
    const MediaSpec main = grid_spec(1920, 1080, "lime");
    const std::vector<AccessUnit> sub_aus = access_units(sub);
    const std::vector<AccessUnit> main_aus = access_units(main);
    ASSERT_EQ(sub_aus.size(), size_t(sub.frames));
    ASSERT_EQ(main_aus.size(), size_t(main.frames));

    constexpr int kTiles = 80, kMain = 16, kCols = 10, kTileW = 96, kTileH = 72;
    bool redirected = false;
    const Window grid = kept_window(x, kCols * kTileW, (kTiles / kCols) * kTileH, redirected);
    ASSERT_NE(grid, 0u);

    const uint64_t t0 = 1700000000000000ull;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        std::vector<std::unique_ptr<Tile>> tiles(kTiles);
        for (int i = 0; i < kTiles; ++i) {
            auto t = std::make_unique<Tile>();
            const bool is_main = i % (kTiles / kMain) == 0;
            t->spec = is_main ? &main : &sub;
            t->aus = is_main ? &main_aus : &sub_aus;
            // Fresh tile windows each round, as a grid page opening again.
            t->win = XCreateSimpleWindow(x.get(), grid, (i % kCols) * kTileW, (i / kCols) * kTileH, kTileW, kTileH,
                                         0, 0, WhitePixel(x.get(), DefaultScreen(x.get())));
            XMapWindow(x.get(), t->win);
            tiles[i] = std::move(t);
        }
        XSync(x.get(), False);

        // Create, bind, start and feed, every tile on its own thread's turn:
        // no instance waits for another to be up.
        std::atomic<int> start_failures{0}, input_failures{0};
        in_parallel(kTiles, 8, [&](int i) {
            Tile& t = *tiles[i];
            t.h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
            if (!t.h) {
                ++start_failures;
                return;
            }
            ZTPlayWndExParam wnd{};
            ZTPlaySetPlayWndEx(t.h, reinterpret_cast<void*>(t.win), &wnd);
            ZTPlaySetCushionRange(t.h, 1, 200);
            ZTPlayManyCallbacks cbs{};
            cbs.user = &t;
            cbs.video_render = &Tile::on_render;
            ZTPlayRegisterManyCallbacks(t.h, &cbs);
            if (ZTPlayStartPlay(t.h) != 0)
                ++start_failures;
            for (size_t k = 0; k < t.aus->size(); ++k) {
                std::vector<uint8_t> f = make_frame((*t.aus)[k], *t.spec, int32_t(k + 1), t0 + k * 40000u);
                if (ZTPlayInputNetFrame(t.h, as_frame(f), int(f.size())) != 0)
                    ++input_failures;
            }
        });
        EXPECT_EQ(start_failures.load(), 0);
        EXPECT_EQ(input_failures.load(), 0);

        const bool all_shown = eventually(
            [&] {
                for (auto& t : tiles)
                    if (t->shown_count() < t->aus->size())
                        return false;
                return true;
            },
            60000);
        if (!all_shown) {
            for (int i = 0; i < kTiles; ++i)
                if (tiles[i]->shown_count() < tiles[i]->aus->size())
                    ADD_FAILURE() << "tile " << i << " showed " << tiles[i]->shown_count() << " of "
                                  << tiles[i]->aus->size();
        }

        // One rasterizer thread per display of the player (at most eight and
        // the offscreen one): before, each display kept one per core, all
        // woken for every tile's small draw.
        if (!g_rasterizer_threads_from_user) {
            EXPECT_LE(rasterizer_threads(), 9);
        }

        // Every tile's picture reached its own window on the server.
        for (int i = 0; i < kTiles; i += 7) {
            const bool is_main = tiles[i]->spec == &main;
            EXPECT_TRUE(eventually([&] {
                Rgb p = x.pixel(tiles[i]->win, kTileW / 2, kTileH / 2);
                return is_main ? is_green(p) : is_red(p);
            }, 20000)) << "tile " << i;
        }

        in_parallel(kTiles, 8, [&](int i) {
            Tile& t = *tiles[i];
            if (!t.h)
                return;
            ZTPlayStopPlay(t.h);
            ZTPlayDestroyPlayInstance(t.h);
            t.h = nullptr;
        });
        for (auto& t : tiles)
            XDestroyWindow(x.get(), t->win);
        XSync(x.get(), False);
    }
    XDestroyWindow(x.get(), grid);
    XSync(x.get(), False);
}
