// Helpers of the tests of the views for hosts other than the desktop
// client: synthetic I420 pictures of coloured stripes with any pitch, their
// expected colours (BT.601, computed here), waiting for display passes, and
// a Qt application whose event loop stands for the main queue.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "zt_frame.h"
#include "zt_main_queue.h"
#include "zt_test_env.h"

namespace hosts_test {

struct Yuv {
    uint8_t y, u, v;
};

// Eight flat colours, none of them black (the bars are black).
inline const Yuv* stripe_colours()
{
    static const Yuv c[8] = {{81, 90, 240},   {145, 54, 34},   {41, 240, 110}, {210, 16, 146},
                             {170, 166, 16},  {106, 202, 222}, {235, 128, 128}, {128, 128, 128}};
    return c;
}

struct Rgb {
    int r, g, b;
};

// BT.601 studio range, as libyuv converts.
inline Rgb to_rgb(Yuv c)
{
    const double y = 1.164 * (c.y - 16), u = c.u - 128.0, v = c.v - 128.0;
    auto clamp = [](double x) { return int(std::lround(x < 0 ? 0 : x > 255 ? 255 : x)); };
    return {clamp(y + 1.596 * v), clamp(y - 0.391 * u - 0.813 * v), clamp(y + 2.018 * u)};
}

// A picture of vertical stripes `stripe` pixels wide, cycling through the
// eight colours, with the given pitches; padding bytes are 0 so a picture
// read with the wrong pitch shows it.
struct StripePicture {
    int width = 0, height = 0, stripe = 0;
    std::vector<uint8_t> y, u, v;
    __ZT_PICTURE_S__ pic{};

    StripePicture(int w, int h, int stripe_width, int pitch = 0, int pitch_uv = 0) : width(w), height(h), stripe(stripe_width)
    {
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        pitch = pitch ? pitch : w;
        pitch_uv = pitch_uv ? pitch_uv : cw;
        y.assign(size_t(pitch) * h, 0);
        u.assign(size_t(pitch_uv) * ch, 0);
        v.assign(size_t(pitch_uv) * ch, 0);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                y[size_t(r) * pitch + x] = colour_at(x).y;
        for (int r = 0; r < ch; ++r)
            for (int x = 0; x < cw; ++x) {
                u[size_t(r) * pitch_uv + x] = colour_at(2 * x).u;
                v[size_t(r) * pitch_uv + x] = colour_at(2 * x).v;
            }
        pic.Dec.pY = y.data();
        pic.Dec.pU = u.data();
        pic.Dec.pV = v.data();
        pic.Dec.Width = uint32_t(w);
        pic.Dec.Height = uint32_t(h);
        pic.Dec.PitchY = uint32_t(pitch);
        pic.Dec.PitchUV = uint32_t(pitch_uv);
    }
    Yuv colour_at(int x) const { return stripe_colours()[(x / stripe) % 8]; }
    // Whether column x lies at least `margin` pixels inside its stripe (and
    // inside its chroma pair), where filtering cannot mix in a neighbour.
    bool well_inside(double x, double margin) const
    {
        if (x < margin || x > width - margin)
            return false;
        const double in = std::fmod(x, double(stripe));
        return in >= margin && in <= stripe - margin;
    }
};

inline bool near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline Rgb pixel(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

// Waits until `done` holds, running the Qt event loop when there is one.
inline bool wait_for(const std::function<bool()>& done, int ms = 5000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A QGuiApplication on the offscreen platform whose event loop is the main
// queue, as a Qt host installs it. The application stays until the process
// ends: the offscreen platform leaves its screen behind when the
// application is destroyed, which the leak checker would report.
struct QtMain {
    static void post(zt_main_work_fn work, void* ctx, void*)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [work, ctx] { work(ctx); }, Qt::QueuedConnection);
    }
    QtMain()
    {
        static int argc = 1;
        static char name[] = "hosts_test";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance())
            new QGuiApplication(argc, argv);
        zt_main_queue_install(&QtMain::post, nullptr);
    }
    ~QtMain()
    {
        // Nothing queued is left unrun.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        zt_main_queue_install(nullptr, nullptr);
    }
};

inline void save_png(const std::vector<uint8_t>& rgba, int w, int h, const std::string& name)
{
    std::string dir = zt_test::binary_dir() + "/host-frames";
    std::system(("mkdir -p '" + dir + "'").c_str());
    QImage(rgba.data(), w, h, w * 4, QImage::Format_RGBA8888).save(QString::fromStdString(dir + "/" + name + ".png"));
}

} // namespace hosts_test
