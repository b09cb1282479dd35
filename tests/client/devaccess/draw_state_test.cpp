// What a video window's draw callback reads on the player's render thread
// (the remote playback window and the record player share it): the rule of
// what is drawn in each mode, and a draw thread drawing through the device
// facade from its snapshots while the GUI side changes modes, resizes the
// window and closes and reopens sessions.
#include "devaccess_util.h"

#include "recording_backend.h"
#include "ztdevbase.h"
#include "ztvideodrawstate.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace rb = recording_backend;
using devtest::Receiver;

namespace {

void* const kSession = reinterpret_cast<void*>(0x5e55);

} // namespace

TEST(VideoDrawState, EachModeDrawsItsOwnRectangleAsFractionsOfTheArea)
{
    using S = ZtVideoDrawState::Snapshot;
    auto with = [](void (*edit)(S&)) {
        S s;
        s.handle = kSession;
        s.area = QSize(400, 200);
        s.zoomRect = QRect(QPoint(100, 50), QPoint(200, 100));
        s.shotRect = QRect(QPoint(40, 20), QPoint(80, 40));
        edit(s);
        return s;
    };
    struct Case {
        const char* name;
        S state;
        bool drawn;
        float left, top, right, bottom;
    } cases[] = {
        {"zoom", with([](S& s) { s.zoom = true; }), true, 0.25f, 0.25f, 0.5f, 0.5f},
        {"region snapshot", with([](S& s) { s.shot = true; }), true, 0.1f, 0.1f, 0.2f, 0.2f},
        {"no mode", with([](S&) {}), false, 0, 0, 0, 0},
        {"fisheye over zoom", with([](S& s) { s.zoom = s.fisheye = true; }), false, 0, 0, 0, 0},
        {"no session", with([](S& s) { s.zoom = true, s.handle = nullptr; }), false, 0, 0, 0, 0},
        {"no area yet", with([](S& s) { s.zoom = true, s.area = QSize(); }), false, 0, 0, 0, 0},
        {"an empty zoom rectangle", with([](S& s) { s.zoom = true, s.zoomRect = QRect(0, 0, 0, 0); }), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float l = -1, t = -1, r = -1, b = -1;
        ASSERT_EQ(c.state.fractions(l, t, r, b), c.drawn);
        if (c.drawn) {
            EXPECT_FLOAT_EQ(l, c.left);
            EXPECT_FLOAT_EQ(t, c.top);
            EXPECT_FLOAT_EQ(r, c.right);
            EXPECT_FLOAT_EQ(b, c.bottom);
        }
    }
    ZtVideoDrawState state;
    S s = with([](S& s) { s.zoom = true; });
    state.publish(s);
    EXPECT_EQ(state.snapshot().handle, kSession);
    state.clearHandle();
    EXPECT_EQ(state.snapshot().handle, nullptr);
    EXPECT_TRUE(state.snapshot().zoom) << "only the session goes";
}

// The GUI side publishes whole states whose rectangles are fixed fractions
// of the area (zoom a quarter to a half, region an eighth to three
// quarters), so any drawing made of two states' parts shows other
// fractions; sessions close and reopen under the drawing; after the last
// close nothing more is drawn.
TEST(VideoDrawState, ADrawThreadDrawsWholeSnapshotsWhileModesSizesAndSessionsChange)
{
    rb::reset();
    Receiver receiver;
    devBase* dev = devBase::createDev(VendorType_ZT);
    _Connect_Params_ c;
    c.receiver = &receiver;
    c.json = R"({"ip or id":"127.0.0.1"})";
    dev->startConnect(c);
    auto open = [&] {
        _Stream_Params_ p;
        p.receiver = &receiver;
        p.json = R"({"channel":0})";
        return dev->startRemotePlay(p);
    };

    std::atomic<int> drawn{0}, foreign{0};
    rb::onCall("zt_draw_rect", [&](const rb::Call& call, void*) {
        const auto* r = reinterpret_cast<const zt_rect*>(call.raw.at(1));
        const bool zoom = r->left == 0.25f && r->top == 0.25f && r->right == 0.5f && r->bottom == 0.5f;
        const bool shot = r->left == 0.125f && r->top == 0.125f && r->right == 0.75f && r->bottom == 0.75f;
        if (!zoom && !shot)
            ++foreign;
        ++drawn;
    });

    ZtVideoDrawState state;
    std::atomic<bool> stop{false};
    std::atomic<long> rounds{0};
    // What both windows' callbacks do on every picture.
    std::thread player([&] {
        while (!stop) {
            const ZtVideoDrawState::Snapshot s = state.snapshot();
            zt_rect r{};
            if (s.facade && s.fractions(r.left, r.top, r.right, r.bottom))
                static_cast<devBase*>(s.facade)->drawRect(s.handle, zt_color{1, 0, 0}, &r, 1);
            ++rounds;
        }
    });
    auto waitRounds = [&](long n) {
        const long until = rounds + n;
        ASSERT_TRUE(devtest::waitFor([&] { return rounds >= until; }, 20000));
    };

    void* session = open();
    ASSERT_TRUE(session);
    for (int i = 0; i < 400; ++i) {
        ZtVideoDrawState::Snapshot s;
        const int w = 8 * (40 + i % 37), h = 8 * (25 + i % 23);
        s.area = QSize(w, h);
        s.zoomRect = QRect(QPoint(w / 4, h / 4), QPoint(w / 2, h / 2));
        s.shotRect = QRect(QPoint(w / 8, h / 8), QPoint(w * 3 / 4, h * 3 / 4));
        s.zoom = i % 4 == 0 || i % 4 == 2;
        s.shot = i % 4 == 1;
        s.fisheye = i % 4 == 2;
        s.facade = dev;
        s.handle = session;
        state.publish(s);
        if (i % 9 == 8) {
            // A close: the drawing lets the session go first.
            state.clearHandle();
            dev->stopRemotePlay(session);
            session = open();
            ASSERT_TRUE(session);
        }
        if (i % 50 == 0)
            waitRounds(20);
    }
    state.clearHandle();
    dev->stopRemotePlay(session);
    waitRounds(50);
    const int last = drawn;
    waitRounds(200);
    stop = true;
    player.join();
    EXPECT_EQ(drawn, last) << "drawn after the last close";
    EXPECT_GT(last, 0);
    EXPECT_EQ(foreign, 0) << "drawings made of two states";
    devBase::destroyDev(&dev);
    rb::reset();
}
