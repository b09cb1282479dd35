// zt_player_demo: logs in to one device over the network SDK, shows one
// channel live through a play instance of the player SDK, and reports what
// happens, through the SDKs' C interfaces only (ZTNet.h, ZTPlay.h).
// Ends on Ctrl-C, when its window is closed, or after --seconds.
#include "ZTNet.h"
#include "ZTPlay.h"
#include "status_text.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Last: Xlib defines None, Status and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using clk = std::chrono::steady_clock;
using namespace std::chrono_literals;

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

const char* kUsage = R"(usage: zt_player_demo [options]

Logs in to a device, prints the login status ids with their names, starts
live preview of one channel and prints once a second the frames received
and pictures shown per second and the status changes. Without options it
logs in to the first device of zt_devsim (127.0.0.1:9101, account admin).

With an X display the pictures are drawn in a window; closing it ends the
program, as does Ctrl-C. Without DISPLAY the pictures are rendered
offscreen and the same figures are printed.

options:
  --address A    device address (default 127.0.0.1)
  --port N       device port (default 9101)
  --user U       account name (default admin)
  --password P   account password (default 123456, the simulator's;
                 ZT_DEMO_PASSWORD in the environment also sets it)
  --channel N    channel to show (default 0)
  --seconds N    end after N seconds (default 0: run until stopped)
  --help         this text

exit status: 0 logged in and pictures shown, 1 not logged in, 2 bad option,
3 logged in but no picture shown
)";

struct Options {
    std::string address = "127.0.0.1";
    int port = 9101;
    std::string user = "admin";
    std::string password = "123456";
    int channel = 0;
    int seconds = 0;
};

bool parse_int(const char* s, int lo, int hi, int& out)
{
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < lo || v > hi)
        return false;
    out = int(v);
    return true;
}

// 0 parsed, 1 help shown, 2 bad option.
int parse(int argc, char** argv, Options& o)
{
    if (const char* p = std::getenv("ZT_DEMO_PASSWORD"))
        o.password = p;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = v != nullptr;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 1;
        } else if (a == "--address" && ok) {
            o.address = v;
        } else if (a == "--port" && ok) {
            ok = parse_int(v, 1, 65535, o.port);
        } else if (a == "--user" && ok) {
            o.user = v;
        } else if (a == "--password" && ok) {
            o.password = v;
        } else if (a == "--channel" && ok) {
            ok = parse_int(v, 0, 255, o.channel);
        } else if (a == "--seconds" && ok) {
            ok = parse_int(v, 0, 86400, o.seconds);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "zt_player_demo: bad option %s (see --help)\n", a.c_str());
            return 2;
        }
        ++i;
    }
    return 0;
}

// What the SDK threads report, printed by the main thread in arrival order.
struct Events {
    std::mutex m;
    std::deque<std::string> lines;
    std::atomic<bool> logged_in{false};
    std::atomic<bool> refused{false};
    std::atomic<uint32_t> last_connection_status{0};

    void add(std::string line)
    {
        std::lock_guard<std::mutex> l(m);
        lines.push_back(std::move(line));
    }
    void print()
    {
        std::deque<std::string> out;
        {
            std::lock_guard<std::mutex> l(m);
            out.swap(lines);
        }
        for (const std::string& s : out)
            std::printf("%s\n", s.c_str());
        std::fflush(stdout);
    }
};

std::string status_line(const char* who, uint32_t id, zt_demo::StatusKind kind)
{
    const char* name = zt_demo::status_text(id, kind);
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s status %u %s", who, id, name ? name : "(no name)");
    return buf;
}

// A refusal the device will repeat: retrying cannot help.
bool is_refusal(uint32_t id)
{
    return (id >= ZTNetMsgLoginUserLogined && id <= ZTNetMsgLoginForceCloseBrowser && id != ZTNetMsgLoginFail) ||
           id == ZTNetMsgAdminIsLogin || (id >= ZTNetMsgLoginFailOrBlock && id <= ZTNetMsgIllegalParam);
}

void on_connection_status(uint32_t id, void*, void* user)
{
    auto* e = static_cast<Events*>(user);
    e->last_connection_status = id;
    e->add(status_line("connection", id, zt_demo::StatusKind::Connection));
    if (id == ZTNetMsgLoginSuccess)
        e->logged_in = true;
    else if (id == ZTNetMsgConnectClosed || id == ZTNetMsgConnectFail)
        e->logged_in = false;
    else if (is_refusal(id))
        e->refused = true;
}

void on_http_status(uint32_t id, const char*, const char*, void* user)
{
    auto* e = static_cast<Events*>(user);
    e->last_connection_status = id;
    e->add(status_line("connection", id, zt_demo::StatusKind::Connection));
    if (id == ZTNetMsgHttpLoginSuccess || id == ZTNetMsgHttpsLoginSuccess)
        e->logged_in = true;
}

void on_report(uint16_t kind, void*, uint32_t length, void* user)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "report kind %u (%u bytes)", kind, length);
    static_cast<Events*>(user)->add(buf);
}

// One live view: frames from the preview go into the play instance, which
// decodes them and draws into the window (or offscreen).
struct Live {
    ZTPLAY_HANDLE play = nullptr;
    Events* events = nullptr;
    std::atomic<uint64_t> frames{0};   // frames the preview delivered
    std::atomic<uint64_t> pictures{0}; // pictures the player rendered
    std::atomic<uint32_t> last_status{0};
    std::atomic<int> width{0}, height{0}; // of the last picture
    std::atomic<int32_t> last_number{0};  // frame number of the last picture counted

    static void on_data(void* frame, uint32_t length, void* user)
    {
        auto* l = static_cast<Live*>(user);
        if (!frame || length < ZT_FRAME_HEAD_LEN || length > uint32_t(INT32_MAX))
            return;
        ++l->frames;
        // The player copies the frame before it returns.
        ZTPlayInputNetFrame(l->play, static_cast<__ZT_FRAME_S__*>(frame), int(length));
    }
    static void on_status(uint32_t id, void* user)
    {
        auto* l = static_cast<Live*>(user);
        l->last_status = id;
        l->events->add(status_line("preview", id, zt_demo::StatusKind::Preview));
    }
    static int on_render(__ZT_PICTURE_S__* picture, void* user, void*)
    {
        auto* l = static_cast<Live*>(user);
        // Passes without a new picture draw the last one again: count each once.
        if (!picture || (l->pictures && picture->Head.FrameNo == l->last_number))
            return 1;
        l->last_number = picture->Head.FrameNo;
        l->width = int(picture->Dec.Width);
        l->height = int(picture->Dec.Height);
        ++l->pictures;
        return 1; // the player draws it as usual
    }
    // Headless: the pictures, rendered to RGB, end here.
    static void on_picture(const PICTURE_RENDER_INFO*, void*) {}
};

// The demo's window: a plain X window the player draws into.
struct DemoWindow {
    Display* dpy = nullptr;
    ::Window win = 0;
    Atom wm_delete = 0;
    bool closed = false;
    bool destroyed = false; // by someone else: nothing left to destroy

    bool open(int width, int height)
    {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name || !(dpy = XOpenDisplay(nullptr)))
            return false;
        win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, unsigned(width), unsigned(height), 0, 0,
                                  BlackPixel(dpy, DefaultScreen(dpy)));
        XStoreName(dpy, win, "zt_player_demo");
        wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(dpy, win, &wm_delete, 1);
        XSelectInput(dpy, win, StructureNotifyMask);
        XMapWindow(dpy, win);
        XSync(dpy, False);
        return true;
    }
    // Handles what arrived; true once the window was closed.
    bool poll()
    {
        while (dpy && !closed && XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == ClientMessage && Atom(ev.xclient.data.l[0]) == wm_delete)
                closed = true;
            if (ev.type == DestroyNotify && ev.xdestroywindow.window == win)
                closed = destroyed = true;
        }
        return closed;
    }
    void close()
    {
        if (!dpy)
            return;
        if (!destroyed)
            XDestroyWindow(dpy, win);
        XCloseDisplay(dpy);
        dpy = nullptr;
    }
    void* view() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(win)); }
};

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (int r = parse(argc, argv, opt))
        return r == 1 ? 0 : 2;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);

    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr); // as the desktop client does

    DemoWindow window;
    const bool windowed = window.open(640, 360);
    if (windowed)
        std::printf("zt_player_demo: window 0x%lx on %s\n", static_cast<unsigned long>(window.win),
                    DisplayString(window.dpy));
    else
        std::printf("zt_player_demo: no X display, rendering offscreen\n");

    Events events;
    Live live;
    live.events = &events;
    live.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    if (!live.play) {
        std::fprintf(stderr, "zt_player_demo: no play instance\n");
        window.close();
        ZTPlayDeinitPlayLib();
        ZTNetRelease();
        return 1;
    }
    ZTPlayManyCallbacks cbs{};
    cbs.user = &live;
    cbs.video_render = &Live::on_render;
    ZTPlayRegisterManyCallbacks(live.play, &cbs);
    if (windowed) {
        ZTPlaySetPlayWnd(live.play, window.view());
    } else {
        PictureCallbackParam pp{};
        pp.callback = &Live::on_picture;
        pp.user = &live;
        ZTPlayRegisterPictureCallback(live.play, &pp);
    }
    ZTPlaySetCushionRange(live.play, 1, 200);
    ZTPlayStartPlay(live.play);

    ZTNetConnectionParam p{};
    p.address = opt.address.c_str();
    p.port = opt.port;
    p.user = opt.user.c_str();
    p.password = opt.password.c_str();
    p.user_data = &events;
    p.auto_reconnect = 1; // ride out a device restart, as the client does
    p.alarm_callback = &on_report;
    p.subscribe_alarm = 1;
    p.http_callback = &on_http_status;
    p.status_callback = &on_connection_status;
    std::printf("zt_player_demo: logging in to %s:%d as %s\n", opt.address.c_str(), opt.port, opt.user.c_str());
    std::fflush(stdout);
    void* conn = ZTNetConnectionStartV1(&p);
    // The SDK keeps its own copy; ours goes now.
    std::fill(opt.password.begin(), opt.password.end(), '\0');

    int result = 0;
    void* preview = nullptr;
    if (!conn) {
        std::fprintf(stderr, "zt_player_demo: the connection could not be started\n");
        result = 1;
    } else {
        // The preview waits for the login itself and opens again after a loss.
        ZTNetPreviewParam pv{};
        pv.channel = uint32_t(opt.channel);
        pv.stream_type = 0; // main stream
        pv.auto_reconnect = 1;
        pv.data_callback = &Live::on_data;
        pv.user = &live;
        pv.status_callback = &Live::on_status;
        preview = ZTNetStartPreviewV1(conn, &pv);
        if (!preview)
            std::printf("zt_player_demo: live preview could not be started\n");
    }

    const auto start = clk::now();
    const auto login_deadline = start + 20s;
    auto next_report = start + 1s;
    bool was_logged_in = false, ever_logged_in = false;
    uint64_t frames_before = 0, pictures_before = 0;
    while (conn && !g_stop && !window.poll()) {
        std::this_thread::sleep_for(50ms);
        events.print();
        const bool in = events.logged_in;
        if (in != was_logged_in) {
            std::printf("zt_player_demo: %s\n", in ? "logged in" : "not logged in");
            was_logged_in = in;
            ever_logged_in = ever_logged_in || in;
        }
        if (events.refused) {
            std::printf("zt_player_demo: the device refused the login\n");
            result = 1;
            break;
        }
        const auto now = clk::now();
        if (!ever_logged_in && now >= login_deadline) {
            std::printf("zt_player_demo: no login within 20 s\n");
            result = 1;
            break;
        }
        if (now >= next_report) {
            next_report += 1s;
            const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now - start).count();
            const uint64_t frames = live.frames, pictures = live.pictures;
            const int w = live.width, h = live.height;
            const uint64_t bits = preview ? ZTNetGetPreviewBitRate(conn, preview) : 0;
            const uint32_t st = live.last_status;
            const char* name = zt_demo::status_text(st, zt_demo::StatusKind::Preview);
            std::printf("[%3llds] %s, %llu frames/s received, %llu pictures/s shown, %dx%d, %llu kbit/s, preview %s\n",
                        static_cast<long long>(secs), in ? "logged in" : "not logged in",
                        static_cast<unsigned long long>(frames - frames_before),
                        static_cast<unsigned long long>(pictures - pictures_before), w, h,
                        static_cast<unsigned long long>(bits / 1000), name ? name : "not started");
            std::fflush(stdout);
            frames_before = frames;
            pictures_before = pictures;
        }
        if (opt.seconds && now - start >= std::chrono::seconds(opt.seconds))
            break;
    }
    if (conn && result == 0 && !ever_logged_in)
        result = 1;

    std::printf("zt_player_demo: stopping\n");
    std::fflush(stdout);
    // No frame may arrive once the instance is stopped: the preview goes first.
    ZTNetStopPreview(conn, &preview);
    ZTPlayStopPlay(live.play);
    ZTNetConnectionStop(&conn);
    events.print();
    ZTPlayDestroyPlayInstance(live.play);
    live.play = nullptr;
    window.close();
    ZTPlayDeinitPlayLib();
    ZTNetRelease();
    const uint64_t frames = live.frames, pictures = live.pictures;
    std::printf("zt_player_demo: %llu frames received, %llu pictures shown\n",
                static_cast<unsigned long long>(frames), static_cast<unsigned long long>(pictures));
    if (result == 0 && pictures == 0)
        result = 3;
    std::printf("zt_player_demo: %s\n", result == 0   ? "done"
                                         : result == 3 ? "ended without a picture"
                                                       : "ended without a login");
    return result;
}
