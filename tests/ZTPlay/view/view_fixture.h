// Helpers of the video view tests: pictures decoded from ffmpeg-made
// streams, plain X windows, and what the X server shows in them.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef ZT_HAVE_XCOMPOSITE
#include <X11/extensions/Xcomposite.h>
#endif

#include "Decoder/FFmpegDecoder.h"
#include "Decoder/VideoDecodeWrapper.h"
#include "zt_media_fixture.h"

namespace zt_view_test {

using namespace zt_test;

// An I420 picture that owns its planes, as the play instance queues it.
struct Picture {
    std::vector<uint8_t> mem;
    __ZT_PICTURE_S__* pic() { return reinterpret_cast<__ZT_PICTURE_S__*>(mem.data()); }
};

inline Picture copy_picture(const __ZT_DEC_FRAME_S__& d, const std::vector<uint8_t>& frame)
{
    const int w = int(d.Width), h = int(d.Height), cw = (w + 1) / 2, ch = (h + 1) / 2;
    Picture p;
    p.mem.assign(ZT_PICTURE_HEAD_LEN + size_t(w) * h + 2 * size_t(cw) * ch, 0);
    __ZT_PICTURE_S__* pic = p.pic();
    std::memcpy(&pic->Head, frame.data(), ZT_FRAME_HEAD_LEN);
    pic->Dec = d;
    pic->Dec.hDecFrame = nullptr;
    pic->Dec.pY = p.mem.data() + ZT_PICTURE_HEAD_LEN;
    pic->Dec.pU = pic->Dec.pY + size_t(w) * h;
    pic->Dec.pV = pic->Dec.pU + size_t(cw) * ch;
    pic->Dec.PitchY = uint32_t(w);
    pic->Dec.PitchUV = uint32_t(cw);
    for (int r = 0; r < h; ++r)
        std::memcpy(pic->Dec.pY + size_t(r) * w, d.pY + size_t(r) * d.PitchY, w);
    for (int r = 0; r < ch; ++r) {
        std::memcpy(pic->Dec.pU + size_t(r) * cw, d.pU + size_t(r) * d.PitchUV, cw);
        std::memcpy(pic->Dec.pV + size_t(r) * cw, d.pV + size_t(r) * d.PitchUV, cw);
    }
    return p;
}

// Every picture of an ffmpeg-made stream, decoded by the player's decoder.
inline std::vector<Picture> decode_pictures(const MediaSpec& s)
{
    CFFmpegDecoderBase::LoadDll(nullptr);
    std::vector<Picture> out;
    VideoDecodeWrapper dec;
    std::vector<AccessUnit> aus = access_units(s);
    for (size_t i = 0; i < aus.size(); ++i) {
        std::vector<uint8_t> frame = make_frame(aus[i], s, int32_t(i + 1));
        __ZT_DEC_FRAME_S__ d{};
        if (dec.DecodeVideoFrame(as_frame(frame), &d, true) == 0 && d.pV)
            out.push_back(copy_picture(d, frame));
    }
    return out;
}

inline std::vector<Picture> red_pictures(int w, int h, int frames = 3, Codec codec = Codec::H264)
{
    MediaSpec s;
    s.codec = codec;
    s.width = w;
    s.height = h;
    s.frames = frames;
    s.gop = frames;
    s.source = "color=c=red";
    return decode_pictures(s);
}

struct Rgb {
    int r, g, b;
};

inline bool is_red(Rgb p) { return p.r > 200 && p.g < 40 && p.b < 40; }
inline bool is_black(Rgb p) { return p.r < 10 && p.g < 10 && p.b < 10; }
inline bool is_green(Rgb p) { return p.r < 40 && p.g > 200 && p.b < 40; }

// A read-back frame: RGBA rows, top row first.
struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    Rgb at(int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// An X connection of the test's own, standing for the client's toolkit.
class XConnection {
public:
    XConnection() : d_(XOpenDisplay(nullptr)) {}
    ~XConnection()
    {
        if (d_)
            XCloseDisplay(d_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    Display* get() const { return d_; }

    // A plain mapped top-level window (the client's video widget).
    Window make_window(int w, int h, Window parent = 0)
    {
        Window win = XCreateSimpleWindow(d_, parent ? parent : DefaultRootWindow(d_), 0, 0, unsigned(w), unsigned(h),
                                         0, 0, WhitePixel(d_, DefaultScreen(d_)));
        XMapWindow(d_, win);
        XSync(d_, False);
        return win;
    }

    // What the server shows at (x, y) of a window, children included.
    Rgb pixel(Window win, int x, int y)
    {
        XImage* img = XGetImage(d_, win, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img)
            return {-1, -1, -1};
        unsigned long v = XGetPixel(img, 0, 0);
        auto channel = [v](unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return int((v >> shift) & mask);
        };
        Rgb p{channel(img->red_mask), channel(img->green_mask), channel(img->blue_mask)};
        XDestroyImage(img);
        return p;
    }

    bool geometry(Window win, int& w, int& h)
    {
        Window root;
        int x, y;
        unsigned uw, uh, bw, depth;
        if (!XGetGeometry(d_, win, &root, &x, &y, &uw, &uh, &bw, &depth))
            return false;
        w = int(uw);
        h = int(uh);
        return true;
    }

    Window parent_of(Window win)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d_, win, &root, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        return parent;
    }

private:
    Display* d_;
};

// The client's video window. Other test processes share the server and
// their windows may cover this one: redirected, the server keeps its
// contents (and its children's) for XGetImage. redirected: whether it is.
inline Window kept_window(XConnection& x, int w, int h, bool& redirected)
{
    Window win = x.make_window(w, h);
#ifdef ZT_HAVE_XCOMPOSITE
    int event = 0, error = 0;
    if (XCompositeQueryExtension(x.get(), &event, &error)) {
        XCompositeRedirectWindow(x.get(), win, CompositeRedirectAutomatic);
        redirected = true;
    }
#endif
    XSync(x.get(), False);
    return win;
}

// The server shows another client's drawing once it processed its requests:
// poll instead of assuming an order between connections.
inline bool eventually(const std::function<bool()>& pred, int timeout_ms = 5000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A yellow opaque PNG made by ffmpeg.
inline std::vector<uint8_t> yellow_png()
{
    std::string path = cache_dir() + "/view_yellow_8x8.png";
    cached_file(path, [](const std::string& tmp) {
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=yellow:s=8x8 "
                           "-frames:v 1 -pix_fmt rgba -update 1 -f image2 -c:v png " +
                           shell_quote(tmp));
    });
    return read_file(path);
}

} // namespace zt_view_test
