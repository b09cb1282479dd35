// Live preview of the maker's devices through the facade into an X window
// (run under xvfb-run -a): the simulator's test pattern read back, stream
// switches as the simulator sees them, snapshots, proportion and view area.
#include "ztbackend_util.h"

#include "qt_sdk_wrapper.h"
#include "zt_player_ops.h"
#include "zt_sdk_wrapper.h"
#include "ztdev.h"
#include "ztdevbase.h"
#include "ztdevevents.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <list>
#include <mutex>
#include <thread>

#include "x_window.h"
#include "zt_command.h"

using namespace std::chrono_literals;

// The network SDK's preview start, wrapped (this program's definition comes
// first): while held, a start returns only once its stream has reported the
// open as failed, as a start that a busy machine keeps from returning does.
namespace hold {
// Turned on by the refusal test for its second round; while it is off, the wrapped start passes
// calls straight through.
std::atomic<bool> on{false};
// Grows for the whole process and is not reset, so a reader takes its value beforehand and
// compares.
std::atomic<int> failed{0};
// The record's callbacks share its user: all pass through the relay.
struct Relay {
    // The caller's own callbacks and user, as they stood in its parameters; each callback may be
    // null and is checked before it is called.
    ZTNetStreamDataCallback data;
    ZTNetStreamStatusCallback status;
    ZTNetStreamHttpStatusCallback http;
    void* user;
};
std::mutex relays_mutex;
// A list, because a stream is given the address of its element: adding a later relay leaves the
// earlier ones where they are, which a vector would not promise.
std::list<Relay> relays; // for the process: a session may call back until its stop
void data(void* frame, uint32_t length, void* user)
{
    auto* r = static_cast<Relay*>(user);
    if (r->data)
        r->data(frame, length, r->user);
}
void status(uint32_t id, void* user)
{
    auto* r = static_cast<Relay*>(user);
    if (r->status)
        r->status(id, r->user);
    // Counted after the callback above has returned, so a held start that sees the count move
    // knows the receiver's side has already been given the failure.
    if (id == 203)
        ++failed;
}
void http(const char* text, void* user)
{
    auto* r = static_cast<Relay*>(user);
    if (r->http)
        r->http(text, r->user);
}
using Start = void* (*)(void*, const ZTNetPreviewParam*);
// RTLD_NEXT looks past this program's own definition to the SDK's. A plain lookup of the name
// could find the wrapper again and recurse without end.
Start real() { return reinterpret_cast<Start>(dlsym(RTLD_NEXT, "ZTNetStartPreviewV1")); }
} // namespace hold

// The latency the facade last asked for a stream requester, passed on.
namespace latency {
// In milliseconds, as passed to the SDK. The test looks at whether it is zero (frames at once) or
// more (frames may come late).
std::atomic<uint32_t> last{0};
std::atomic<int> calls{0};
// Counts every nonzero result, including the -1 given when the SDK's function was not found.
std::atomic<int> refused{0};
using Set = int32_t (*)(void*, void*, uint32_t);
} // namespace latency

// Only a shared network SDK can be wrapped by name; with the SDKs linked in
// statically (an optimised build with tests) the cases that watch its calls
// check the rest.
#ifdef ZT_SDK_SHARED
constexpr bool kWatchesSdkCalls = true;

// Unless held, the call goes on unchanged. While held, the callbacks are swapped for the relay's
// in a copy of the parameters, and the handle is kept back until a failure has been counted or the
// time is up.
extern "C" void* ZTNetStartPreviewV1(void* connection, const ZTNetPreviewParam* param)
{
    static const hold::Start start = hold::real();
    if (!start)
        return nullptr;
    if (!hold::on || !param)
        return start(connection, param);
    // The caller's record is const, so the relay goes into a copy; fields not replaced below keep
    // the caller's values.
    ZTNetPreviewParam p = *param;
    {
        // The lock covers both the adding and the back() below, so a start on another thread
        // cannot slip its relay in between and have this stream use it.
        std::lock_guard<std::mutex> lock(hold::relays_mutex);
        hold::relays.push_back({param->data_callback, param->status_callback, param->http_status_callback, param->user});
        p.data_callback = hold::data;
        p.status_callback = hold::status;
        p.http_status_callback = hold::http;
        p.user = &hold::relays.back();
    }
    // Read before the real start, because the failure may be reported while that call is still
    // running; read afterwards, it would already include it and the loop would wait out its ten
    // seconds.
    const int before = hold::failed;
    void* h = start(connection, &p);
    // Ends at once for a null handle, otherwise at the first counted failure or after ten seconds.
    // The count is shared by all streams, so the refusal test starts one stream at a time.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         h && hold::failed == before && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return h;
}

// Notes the value, forwards the call and hands back the SDK's own result, so the facade behaves as
// it would without the wrapper.
extern "C" int32_t ZTNetSetPreviewLatency(void* connection, void* handle, uint32_t ms)
{
    static const latency::Set set = reinterpret_cast<latency::Set>(dlsym(RTLD_NEXT, "ZTNetSetPreviewLatency"));
    latency::last = ms;
    ++latency::calls;
    const int32_t r = set ? set(connection, handle, ms) : -1;
    if (r != 0)
        ++latency::refused;
    return r;
}

#else
// Without the wrappers the counters above stay at zero, so tests must ask this flag before
// expecting them to move.
constexpr bool kWatchesSdkCalls = false;
#endif

namespace {

// The simulator's picture and the window have the same 16:9 size, so a fraction of the window is
// the same fraction of the picture until a view area or proportion is set.
constexpr int kWidth = 640, kHeight = 360;

// Collects what the facade posts. Qt delivers these events on the thread that runs pump(), the
// same one that reads the list, so the list has no lock.
class Receiver : public QObject {
public:
    std::vector<std::pair<int, std::string>> events;
    void customEvent(QEvent* e) override
    {
        // An event of another class, or one without data, is still recorded, with an empty text.
        auto* d = dynamic_cast<QDevDataEvent*>(e);
        events.emplace_back(int(e->type()), d && d->GetData() ? d->GetData() : "");
    }
    // Runs the Qt event loop until ready() holds or the time is up. The last call of ready()
    // decides, so a condition met in the final round still counts.
    bool pump(const std::function<bool()>& ready, std::chrono::milliseconds timeout = 20s)
    {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < timeout.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(5ms);
        }
        return ready();
    }
    // Looks through everything received since the list was last cleared; a test that waits for the
    // same status again has to clear the list first, or the old event satisfies it.
    bool has(int type, const std::string& status)
    {
        for (const auto& e : events)
            if (e.first == type && zttest::parse(e.second)["status"].asString() == status)
                return true;
        return false;
    }
};

struct Rgb {
    int r, g, b;
};

// Each test gets its own simulator, window and logged-in facade, once per codec. SetUp ends only
// when the login has been reported, so test bodies can start previews straight away.
class PreviewTest : public ::testing::TestWithParam<zt_devsim::MediaKind> {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
        zt_test::pin_gl_drivers();
        // Both SDKs are set up once per process, by the first test that finds a display; the
        // function-local static keeps later tests from repeating it.
        static bool once = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)once;
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
        window = zt_test::open_test_window(dpy, kWidth, kHeight);
        zt_devsim::DeviceConfig cfg;
        cfg.media = GetParam();
        cfg.width = kWidth;
        cfg.height = kHeight;
        dev = std::make_unique<zt_devsim::Device>(cfg);
        facade = devBase::createDev(VendorType_ZT);
        // Kept in a member, as the connect parameters point into its text and the reconnect test
        // logs in with it again. The port is the one this test's simulator listens on.
        request = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                  R"(, "user": "admin", "password": "123456"})";
        _Connect_Params_ c;
        c.receiver = &receiver;
        c.json = request.c_str();
        facade->startConnect(c);
        // A fatal failure here keeps the test body from running, so no test works on a facade that
        // is not logged in.
        ASSERT_TRUE(receiver.pump([&] { return receiver.has(DevEvent_ConnectStatus, "success"); }));
    }
    // Also runs after a skip or a failed SetUp, hence the null checks. The facade goes first,
    // while the simulator it talks to and the window it draws into still exist.
    void TearDown() override
    {
        if (facade)
            devBase::destroyDev(&facade);
        dev.reset();
        if (dpy) {
            XDestroyWindow(dpy, window);
            XCloseDisplay(dpy);
        }
    }
    void* start(const char* json)
    {
        _Stream_Params_ p;
        p.receiver = &receiver;
        p.json = json;
        // The X window's id itself travels in the pointer; it is not an address.
        p.view = reinterpret_cast<void*>(static_cast<uintptr_t>(window));
        return facade->startPreview(p);
    }
    // Reads the window back until check() holds, for a while.
    bool shows(const std::function<bool(const std::vector<uint32_t>&, int, int)>& check, std::string& seen)
    {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
            // Keeps facade events flowing while the window is polled, so a later check of the
            // receiver finds them.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (zt_test::read_child(dpy, window, px, w, h) && check(px, w, h))
                return true;
            std::this_thread::sleep_for(100ms);
        }
        // Written on failure only: the size of the last picture read, or 0x0 if none was read, for
        // the failure message.
        seen = std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    // Takes the pixel at fractions of the width and height. In 640x360, (0.2, 0.8) is column 128
    // of row 288, index 288 * 640 + 128 = 184448. Fractions must stay below 1, as 1.0 would lie
    // outside the row or the picture.
    static Rgb at(const std::vector<uint32_t>& px, int w, double fx, double fy, int h)
    {
        uint32_t v = px[size_t(int(fy * h)) * size_t(w) + size_t(int(fx * w))];
        return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
    }
    // Video coding shifts colours, so each channel has a margin: on is above 170, off below 90,
    // and values between match neither. (200, 40, 30) passes as red; (200, 120, 30) passes as
    // nothing.
    static bool is(Rgb c, bool r, bool g, bool b)
    {
        auto ok = [](int v, bool on) { return on ? v > 170 : v < 90; };
        return ok(c.r, r) && ok(c.g, g) && ok(c.b, b);
    }

    Display* dpy = nullptr;
    Window window = 0;
    std::unique_ptr<zt_devsim::Device> dev;
    devBase* facade = nullptr;
    // A member, so it outlives the facade that posts to it, which TearDown destroys before the
    // members go.
    Receiver receiver;
    std::string request;
};

} // namespace

// One session goes through all the steps, and each relies on the state the last one left: the
// snapshot, for instance, needs the main stream back after the mosaic.
TEST_P(PreviewTest, PatternSwitchesSnapshotAndLogout)
{
    void* session = start(R"({"channel": 0, "stream type": "main stream", "auto connect": 1})");
    ASSERT_NE(session, nullptr);
    std::string seen;
    // The pattern's quarters are red, green, blue and white, read left to right and top to bottom.
    // All four are needed to tell a right picture from a flipped or shifted one.
    EXPECT_TRUE(shows([&](const std::vector<uint32_t>& px, int w, int h) {
        return is(at(px, w, 0.2, 0.2, h), true, false, false) && is(at(px, w, 0.8, 0.2, h), false, true, false) &&
               is(at(px, w, 0.2, 0.8, h), false, false, true) && is(at(px, w, 0.8, 0.8, h), true, true, true);
    }, seen)) << seen;
    EXPECT_TRUE(receiver.pump([&] { return receiver.has(DevEvent_Preview, "network frame arrieved"); }, 5s));

    // The same stream again: no new open at the device.
    const size_t opens = dev->live_opens().size();
    EXPECT_EQ(qt_switch_stream_type(VendorType_ZT, session, R"({"stream type": "main stream"})"), 0);
    // Gives an unwanted open time to reach the simulator; compared at once, the count could match
    // merely because the open was still on its way.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(dev->live_opens().size(), opens);
    EXPECT_EQ(qt_switch_stream_type(VendorType_ZT, session, "not json"), -3);
    // The zero-channel mosaic.
    EXPECT_EQ(qt_switch_stream_type(VendorType_ZT, session, R"({"stream type": "zero stream"})"), 0);
    ASSERT_TRUE(dev->wait([&] { return dev->live_opens().size() > opens; }, 10s));
    EXPECT_EQ(dev->live_opens().back().stream_type, 4);
    EXPECT_EQ(qt_switch_stream_type(VendorType_ZT, session, R"({"stream type": "main stream"})"), 0);
    ASSERT_TRUE(dev->wait([&] { return dev->live_opens().size() > opens + 1; }, 10s));
    EXPECT_EQ(dev->live_opens().back().stream_type, 0);

    // A request that is not JSON starts nothing; the running session stays.
    EXPECT_EQ(start("{not json"), nullptr);
    EXPECT_TRUE(static_cast<ztDev*>(facade)->isSessionExist(session));

    // Snapshot: a PNG of the stream's size.
    const std::string png = std::string(std::getenv("ZT_TEST_BINARY_DIR") ? std::getenv("ZT_TEST_BINARY_DIR") : "/tmp") +
                            "/ztbackend_snapshot_" + std::to_string(int(GetParam())) + ".png";
    // A picture left by an earlier run would otherwise satisfy the probe below.
    std::remove(png.c_str());
    // The main stream was only just reopened; the snapshot waits until its red corner is back in
    // the window.
    ASSERT_TRUE(shows([&](const std::vector<uint32_t>& px, int w, int h) {
        return is(at(px, w, 0.2, 0.2, h), true, false, false);
    }, seen));
    EXPECT_EQ(qt_capture_picture(VendorType_ZT, session, (R"({"picture name": ")" + png + "\"}").c_str()), 0);
    std::string probe;
    // The file may be finished after the capture call has returned. ffprobe prints nothing for a
    // missing or unreadable picture, so an empty answer means another try, up to fifty of them.
    for (int i = 0; i < 50 && probe.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        probe = zt_test::command_output("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" +
                                        png + "' 2>/dev/null");
    }
    EXPECT_EQ(probe, "png," + std::to_string(kWidth) + "," + std::to_string(kHeight) + "\n");

    // Local recording of the stream, and the file's time range read back.
    const std::string rec = png.substr(0, png.size() - 4) + ".dat";
    std::remove(rec.c_str());
    EXPECT_EQ(qt_start_record(VendorType_ZT, session, (R"({"file name": ")" + rec + R"(", "max single file size": 64})").c_str()), 0);
    // Several key frames' worth (the stream was just reopened by the switches above).
    std::this_thread::sleep_for(3s);
    record_ex_param times{};
    EXPECT_EQ(qt_stop_record(VendorType_ZT, session, &times), 0);
    EXPECT_GT(times.end_time, times.begin_time);
    char range[512];
    ASSERT_EQ(zt_get_file_time(rec.c_str(), range, int(sizeof range)), 0);
    const Json::Value r = zttest::parse(range);
    const uint64_t begin_ms = r["begin time millisecond"].asUInt64(), end_ms = r["end time millisecond"].asUInt64();
    EXPECT_GT(begin_ms, 0u) << range;
    EXPECT_GE(end_ms, begin_ms) << range;
    // utc_text takes microseconds, hence the factor of 1000 on the file's milliseconds.
    EXPECT_EQ(r["begin time"].asString(), ztbackend::utc_text(begin_ms * 1000)) << range;
    // Eight bytes cannot hold the JSON answer: a short buffer is refused with -6 and not filled
    // with a cut text.
    EXPECT_EQ(zt_get_file_time(rec.c_str(), range, 8), -6);
    EXPECT_GT(zt_get_file_key_frame_count(rec.c_str()), 0);
    EXPECT_EQ(qt_start_record(VendorType_ZT, session, "{"), -3);
    // The short stop: the times are dropped, the file is closed whole.
    const std::string rec2 = png.substr(0, png.size() - 4) + "_2.dat";
    std::remove(rec2.c_str());
    EXPECT_EQ(zt_start_record(session, (R"({"file name": ")" + rec2 + "\"}").c_str()), 0);
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(zt_stop_record(session), 0);
    EXPECT_EQ(zt_get_file_time(rec2.c_str(), range, int(sizeof range)), 0);
    EXPECT_GT(zt_get_file_key_frame_count(rec2.c_str()), 0);

    // View area: the top left quarter fills the window (red everywhere).
    zt_rect quarter{0.0f, 0.0f, 0.5f, 0.5f};
    // Left, top, right and bottom as fractions of the picture.
    EXPECT_EQ(qt_adjust_render_frame_rect(VendorType_ZT, session, &quarter), 0);
    // With the quarter enlarged, window point (0.6, 0.3) shows picture point (0.3, 0.15), which is
    // red. Without the view area, that point would be green and (0.3, 0.8) blue, so these two
    // prove the change.
    EXPECT_TRUE(shows([&](const std::vector<uint32_t>& px, int w, int h) {
        // Away from the moving pattern at the picture's centre.
        return is(at(px, w, 0.1, 0.1, h), true, false, false) && is(at(px, w, 0.6, 0.3, h), true, false, false) &&
               is(at(px, w, 0.3, 0.8, h), true, false, false);
    }, seen)) << "view area " << seen;
    zt_rect whole{0.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(qt_adjust_render_frame_rect(VendorType_ZT, session, &whole), 0);
    // 4:3 in a 16:9 window: black bars left and right.
    EXPECT_EQ(zt_set_video_proportion(session, R"({"proportion": "4:3 proportion"})"), 0);
    // A 4:3 picture 360 high is 480 wide, leaving (640 - 480) / 2 = 80 columns of black on each
    // side. Columns 19 and 620 lie in the bars, column 192 in the red quarter.
    EXPECT_TRUE(shows([&](const std::vector<uint32_t>& px, int w, int h) {
        return is(at(px, w, 0.03, 0.5, h), false, false, false) && is(at(px, w, 0.97, 0.5, h), false, false, false) &&
               is(at(px, w, 0.3, 0.2, h), true, false, false);
    }, seen)) << "proportion " << seen;
    EXPECT_EQ(zt_set_video_proportion(session, "not json"), -3);

    // Logout closes every stream at the device; stopping afterwards is harmless.
    void* second = start(R"({"channel": 1, "stream type": "sub stream"})");
    ASSERT_NE(second, nullptr);
    // Both streams must be running first, or the count of zero expected after the logout could be
    // met without anything having been closed.
    ASSERT_TRUE(dev->wait([&] { return dev->live_streams_running() >= 2; }, 10s));
    facade->stopConnect();
    EXPECT_TRUE(dev->wait([&] { return dev->live_streams_running() == 0; }, 10s)) << dev->live_streams_running();
    facade->stopPreview(session);
    facade->stopPreview(session);
    facade->stopPreview(second);
}

// The backend ends the device's live previews itself at logout: their
// contexts leave the facade's session map then, so fifty reconnects with a
// preview open each time leave nothing behind (ASan sees the contexts go).
// A hidden view that only keeps its frames lets them come late; with its
// sound open, or shown again, it takes them at once, and shows the stream.
TEST_P(PreviewTest, AHiddenViewsFramesMayComeLateUntilSoundOrShowingNeedsThem)
{
    void* session = start(R"({"channel": 0, "stream type": "sub stream", "auto connect": 1})");
    ASSERT_NE(session, nullptr);
    std::string seen;
    auto pattern = [&] {
        return shows([&](const std::vector<uint32_t>& px, int w, int h) {
            return is(at(px, w, 0.2, 0.2, h), true, false, false) && is(at(px, w, 0.8, 0.8, h), true, true, true);
        }, seen);
    };
    ASSERT_TRUE(pattern()) << seen;
    // The counters are shared by all tests of the process, so only their change is checked.
    const int refused = latency::refused;
    // The order matters, as each step starts from the state the last one left: the view stays
    // hidden while the sound opens and closes, so late frames are allowed, then not, then allowed
    // again, until the view is shown.
    struct Step {
        const char* what;
        std::function<int()> act;
        bool late;
    } steps[] = {
        {"hidden", [&] { return qt_set_play_mode(VendorType_ZT, session, R"({"operation type": "view hidden"})"); }, true},
        {"sound opened", [&] { return qt_open_sound(VendorType_ZT, session); }, false},
        {"sound closed", [&] { return qt_close_sound(VendorType_ZT, session); }, true},
        {"shown", [&] { return qt_set_play_mode(VendorType_ZT, session, R"({"operation type": "view shown"})"); }, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        const int calls = latency::calls;
        EXPECT_EQ(st.act(), 0);
        if (kWatchesSdkCalls) {
            // The count must move on every step; the value alone could be a leftover from an
            // earlier call.
            EXPECT_GT(latency::calls.load(), calls) << "the network SDK was told";
            EXPECT_EQ(latency::last.load() > 0, st.late);
        }
    }
    EXPECT_EQ(latency::refused.load(), refused) << "the network SDK knew the requester";
    EXPECT_TRUE(pattern()) << "shown again: " << seen;
    facade->stopPreview(session);
}

TEST_P(PreviewTest, SessionMapBoundedOverReconnects)
{
    // The map is shared by all facades, so entries are counted by owner, and under its mutex
    // because other threads may change it.
    auto owned = [&] {
        std::lock_guard<std::mutex> l(devBase::m_mutex);
        size_t n = 0;
        for (const auto& e : devBase::m_previews)
            n += e.first->owner == facade;
        return n;
    };
    for (int cycle = 0; cycle < 50; ++cycle) {
        SCOPED_TRACE(cycle);
        void* session = start(R"({"channel": 0, "stream type": "sub stream"})");
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(owned(), 1u);
        facade->stopConnect();
        // Checked without waiting: the entries have to be gone by the time stopConnect returns.
        EXPECT_EQ(owned(), 0u);
        // A window that stops its preview afterwards finds nothing to stop.
        facade->stopPreview(session);
        // Otherwise the success of the previous login would end the wait below at once, before the
        // new connection is up.
        receiver.events.clear();
        _Connect_Params_ c;
        c.receiver = &receiver;
        c.json = request.c_str();
        facade->startConnect(c);
        ASSERT_TRUE(receiver.pump([&] { return receiver.has(DevEvent_ConnectStatus, "success"); }));
    }
    EXPECT_EQ(owned(), 0u);
}

TEST_P(PreviewTest, StopTwiceAndRefusals)
{
    void* session = start(R"({"channel": 0})");
    ASSERT_NE(session, nullptr);
    facade->stopPreview(session);
    facade->stopPreview(session);
    EXPECT_FALSE(static_cast<ztDev*>(facade)->isSessionExist(session));
    // The device refuses the open: the reason arrives as event 1003.
    struct Refusal {
        // The result the simulator gives to a media open, next to the status text the receiver
        // must get for it. The texts are compared exactly, spelling included.
        uint16_t code;
        const char* text;
    } refusals[] = {{65, "max preivew number"}, {68, "not enough bandwidth"}, {50, "no authority"},
                    {322, "device playback"}, {409, "preview active failed"}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.text);
        zt_devsim::Faults f;
        f.media_open_result = r.code;
        dev->set_faults(f);
        receiver.events.clear();
        void* s = start(R"({"channel": 0, "stream type": "sub stream"})");
        // A refused open still gives a session; the refusal comes later as an event, and the
        // session has to be stopped like any other.
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(receiver.pump([&] { return receiver.has(DevEvent_Preview, r.text); }, 10s));
        facade->stopPreview(s);
    }
    // The same refusals reported before the start returns: they still reach
    // the receiver.
    if (!kWatchesSdkCalls)
        return;
    ASSERT_NE(hold::real(), nullptr) << "the network SDK is a shared library in this build";
    hold::on = true;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(std::string("before the start returns: ") + r.text);
        zt_devsim::Faults f;
        f.media_open_result = r.code;
        dev->set_faults(f);
        receiver.events.clear();
        // Taken before the start, so that the growth checked below shows the refusal was reported
        // while the start was still held.
        const int failed = hold::failed;
        void* s = start(R"({"channel": 0, "stream type": "sub stream"})");
        ASSERT_NE(s, nullptr);
        EXPECT_GT(hold::failed, failed) << "the start returned before the refusal";
        EXPECT_TRUE(receiver.pump([&] { return receiver.has(DevEvent_Preview, r.text); }, 10s));
        facade->stopPreview(s);
    }
    // Left on, it would make every later successful start wait the full ten seconds, since no
    // failure would come to release it.
    hold::on = false;
}

INSTANTIATE_TEST_SUITE_P(Codecs, PreviewTest, ::testing::Values(zt_devsim::MediaKind::H264, zt_devsim::MediaKind::H265),
                         [](const ::testing::TestParamInfo<zt_devsim::MediaKind>& i) {
                             // Names the cases by codec, so they read as h264 and h265 in the test
                             // list instead of 0 and 1.
                             return std::string(i.param == zt_devsim::MediaKind::H264 ? "h264" : "h265");
                         });

// ---------------------------------------------------------------------------- word tables

TEST(ZtBackendPlayerWords, FisheyeProportionAndViewArea)
{
    // Speed is a tenth of the number given and is not capped: 5 gives 0.5, 20 gives 2.0. Zoom is 1
    // for in, -1 for out and 0 for other operations, even with "stop". Only the exact word "start"
    // sets the flag; "Start" or no flag leaves it false.
    struct Ptz {
        const char* json;
        int result, code;
        float speed, zoom;
        bool start;
    } ptz[] = {
        {R"({"operation": "zoom out", "speed": 5, "flag": "stop"})", 0, 9, 0.5f, -1.0f, false},
        {R"({"operation": "zoom in", "speed": 10, "flag": "start"})", 0, 8, 1.0f, 1.0f, true},
        {R"({"operation": "left", "speed": 3, "flag": "start"})", 0, 0, 0.3f, 0.0f, true},
        {R"({"operation": "down right", "speed": 0, "flag": "Start"})", 0, 7, 0.0f, 0.0f, false},
        {R"({"operation": "auto scan", "speed": 20})", 0, 10, 2.0f, 0.0f, false},
        {R"({"operation": "sideways"})", -3, 0, 0, 0, false},
        {"not json", -3, 0, 0, 0, false},
    };
    for (const Ptz& c : ptz) {
        SCOPED_TRACE(c.json);
        _FISH_CONTROL_REQ_S_ r;
        ASSERT_EQ(ztbackend::fisheye_ptz_request(c.json, r), c.result);
        // After a refusal the request's contents are not looked at, so the remaining columns of
        // those rows mean nothing.
        if (c.result != 0)
            continue;
        EXPECT_EQ(r.kind, ZT_FISH_REQ_PTZ);
        EXPECT_EQ(r.u.ptz.operation, c.code);
        EXPECT_FLOAT_EQ(r.u.ptz.speed, c.speed);
        EXPECT_FLOAT_EQ(r.u.ptz.k, c.zoom);
        EXPECT_EQ(r.u.ptz.start, c.start);
    }
    const char* mouse[] = {"mouse move", "mouse wheel", "mouse lbutton down", "mouse lbutton up",
                           "mouse lbutton dbclick", "mouse rbutton dbclick"};
    // The place in the list is the event code expected: "mouse wheel" has to give 1.
    for (int i = 0; i < 6; ++i) {
        _FISH_CONTROL_REQ_S_ r;
        std::string j = std::string(R"({"mouse flag": ")") + mouse[i] + R"(", "mouse x": 0.25, "mouse y": 0.5, "mouse delta": 1.5})";
        ASSERT_EQ(ztbackend::fisheye_mouse_request(j.c_str(), r), 0) << mouse[i];
        EXPECT_EQ(r.kind, ZT_FISH_REQ_MOUSE);
        EXPECT_EQ(r.u.mouse.event, i);
        EXPECT_FLOAT_EQ(r.u.mouse.x, 0.25f);
        EXPECT_FLOAT_EQ(r.u.mouse.y, 0.5f);
        EXPECT_FLOAT_EQ(r.u.mouse.delta, 1.5f);
    }
    _FISH_CONTROL_REQ_S_ r;
    EXPECT_EQ(ztbackend::fisheye_mouse_request(R"({"mouse flag": "mouse hover"})", r), -3);

    // An unknown word such as "stretched" is accepted and falls back to mode 0; text that is not
    // JSON is refused with -3.
    const struct { const char* word; int mode; } proportions[] = {
        {"full window", 0}, {"picture proportion", 1}, {"4:3 proportion", 2}, {"16:9 proportion", 3}, {"stretched", 0}};
    for (const auto& p : proportions) {
        // Starts at a value no word gives, so a call that leaves it unwritten is noticed.
        int mode = -1;
        EXPECT_EQ(ztbackend::proportion_mode((std::string(R"({"proportion": ")") + p.word + "\"}").c_str(), mode), 0);
        EXPECT_EQ(mode, p.mode) << p.word;
    }
    int mode = 0;
    EXPECT_EQ(ztbackend::proportion_mode("[", mode), -3);

    int area[4];
    // Fractions become pixels, and the order changes from left, top, right, bottom to left, right,
    // top, bottom: 0.25 * 1920 = 480, 0.75 * 1920 = 1440, then 0 and 1080.
    ztbackend::view_area(zt_rect{0.25f, 0.0f, 0.75f, 1.0f}, 1920, 1080, area);
    EXPECT_EQ(std::vector<int>(area, area + 4), (std::vector<int>{480, 1440, 0, 1080}));

    // The player's codes do not map by a fixed offset, so each is listed; -7 gets the same general
    // -2 as -1.
    const struct { int player, backend; } opens[] = {{0, 0}, {-6, -16}, {-5, -15}, {-4, -10}, {-3, -9}, {-2, -8}, {-1, -2}, {-7, -2}};
    for (const auto& o : opens)
        EXPECT_EQ(ztbackend::file_open_result(o.player), o.backend) << o.player;
    // Microseconds are rounded to the nearest second: 499999 stays in the second, 500000 moves to
    // the next.
    EXPECT_EQ(ztbackend::utc_text(1765929600000000ull + 499999), "2025-12-17 00:00:00");
    EXPECT_EQ(ztbackend::utc_text(1765929600000000ull + 500000), "2025-12-17 00:00:01");
}

// Null handles and missing files give error values instead of crashing. Most calls return -5, but
// those that return a time, a frame or a count give 0.
TEST(ZtBackendPlayerWords, SessionArgumentsWithoutPlayer)
{
    EXPECT_EQ(zt_open_sound(nullptr), -5);
    EXPECT_EQ(zt_set_volume(nullptr, 3), -5);
    EXPECT_EQ(zt_stop_record(nullptr), -5);
    EXPECT_EQ(zt_stop_record_ex(nullptr, nullptr), -5);
    EXPECT_EQ(zt_set_color(nullptr, nullptr), -5);
    EXPECT_EQ(zt_stop_preview(nullptr), -5);
    EXPECT_EQ(zt_get_current_time_millisecond(nullptr), 0);
    char buffer[8];
    EXPECT_EQ(zt_get_stream_info(nullptr, buffer, 8), -5);
    EXPECT_LT(zt_get_file_time("/nonexistent/file.zt", buffer, 8), 0);
    EXPECT_EQ(zt_get_file_key_frame_count("/nonexistent/file.zt"), 0);
    // Starts as true, so the check below shows that the call itself cleared it.
    bool ok = true;
    EXPECT_EQ(zt_get_decoded_frame(nullptr, &ok), 0);
    EXPECT_FALSE(ok);
}
