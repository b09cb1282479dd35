// X window helpers for tests that read back what the player drew.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

// Last: Xlib defines None, Status and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef ZT_HAVE_XCOMPOSITE
#include <X11/extensions/Xcomposite.h>
#endif

namespace zt_test {

// Mesa unloads its drivers at eglTerminate; kept loaded, what they hold
// at exit is reported with names and can be told apart from ours.
inline void pin_gl_drivers()
{
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE);
}

// A mapped top-level window at 0,0. Other tests' windows share the screen and
// may cover it: redirected, it keeps its own contents (and the player's child's).
inline Window open_test_window(Display* dpy, int width, int height)
{
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
    XMapWindow(dpy, w);
#ifdef ZT_HAVE_XCOMPOSITE
    int composite_event = 0, composite_error = 0;
    if (XCompositeQueryExtension(dpy, &composite_event, &composite_error))
        XCompositeRedirectWindow(dpy, w, CompositeRedirectAutomatic);
#endif
    XSync(dpy, False);
    return w;
}

// A window as it shows on the screen (its children's pictures included),
// read back as 0xRRGGBB pixels.
inline bool read_window(Display* dpy, Window window, std::vector<uint32_t>& px, int& w, int& h)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, window, &a) || a.width <= 0 || a.height <= 0 || a.map_state != IsViewable)
        return false;
    XImage* img = XGetImage(dpy, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!img)
        return false;
    w = a.width;
    h = a.height;
    px.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * size_t(w) + size_t(x)] = uint32_t(XGetPixel(img, x, y) & 0xFFFFFF);
    XDestroyImage(img);
    return true;
}

// The player's child window of parent, read back as 0xRRGGBB pixels.
inline bool read_child(Display* dpy, Window parent, std::vector<uint32_t>& px, int& w, int& h)
{
    Window root = 0, up = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &kids, &n) || n == 0)
        return false;
    Window child = kids[0];
    XFree(kids);
    return read_window(dpy, child, px, w, h);
}

// Whether the player's child of parent shows the simulator's test pattern
// (quadrants red, green, blue, white). A loaded machine may show a picture a
// moment after rendering it: read back until the pattern is there, for a
// while. seen: the quadrants' colours last read and the window's size.
inline bool test_pattern_shown(Display* dpy, Window parent, std::string& seen)
{
    struct Want {
        const char* name;
        double fx, fy;
        bool r, g, b;
    };
    const Want want[] = {{"top left red", 0.2, 0.2, true, false, false},
                         {"top right green", 0.8, 0.2, false, true, false},
                         {"bottom left blue", 0.2, 0.8, false, false, true},
                         {"bottom right white", 0.8, 0.8, true, true, true}};
    auto ok = [](int v, bool on) { return on ? v > 170 : v < 90; };
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    bool shown = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !shown && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        if (!read_child(dpy, parent, px, w, h))
            continue;
        shown = true;
        seen.clear();
        for (const Want& q : want) {
            uint32_t v = px[size_t(int(q.fy * h)) * size_t(w) + size_t(int(q.fx * w))];
            int r = int((v >> 16) & 0xFF), g = int((v >> 8) & 0xFF), b = int(v & 0xFF);
            shown = shown && ok(r, q.r) && ok(g, q.g) && ok(b, q.b);
            seen += std::string(q.name) + ": " + std::to_string(r) + "," + std::to_string(g) + "," +
                    std::to_string(b) + "; ";
        }
    }
    seen += "in a " + std::to_string(w) + "x" + std::to_string(h) + " window";
    return shown;
}

} // namespace zt_test
