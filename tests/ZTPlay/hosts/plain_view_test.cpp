// The plain view of the other hosts (CSafariRender without fisheye),
// offscreen: the picture with its proportion bars and the zoom projection,
// pictures with a wider pitch and odd sizes, the client's draw function on
// the main thread, and the OSD texts painted with QtGui at their RECT in
// their colour, painted anew when their text or colour changes.
#include "hosts_fixture.h"
#include "ZTPlay.h"

#include <QFont>
#include <QPainter>

#include <mutex>
#include <set>

#include "Video/safari/AppleRenderImplView.h"
#include "Video/safari/SafariRender.h"
#include "Video/zt_osd_text.h"

using namespace hosts_test;

// Fontconfig keeps caches of its own that a process never tears down while
// its QGuiApplication lives (see QtMain).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

// Hands the picture over and waits for the display pass it asked for.
Frame show(CSafariRender& render, StripePicture& p)
{
    AppleRenderImplView* view = render.GetPlainView();
    const int before = view->DisplayCount();
    bool rendered = false;
    EXPECT_EQ(render.Update(&p.pic, rendered, nullptr), 0);
    EXPECT_TRUE(rendered);
    EXPECT_TRUE(wait_for([&] { return view->DisplayCount() > before; }));
    Frame f;
    EXPECT_TRUE(view->ReadLastFrame(f.rgba, f.width, f.height));
    return f;
}

struct Geometry {
    const char* name;
    int pic_w, pic_h, view_w, view_h;
    int proportion;
    RECT area; // zoom area in picture pixels, all 0 for none
    // The first and last view rows the picture covers, and the picture
    // columns at the view's left and right edges.
    int row0, row1;
    double col_left, col_right;
};

} // namespace

TEST(PlainView, PictureBarsAndZoomProjection)
{
    const Geometry cases[] = {
        {"whole", 640, 360, 320, 240, ZT_PROPORTION_FULL_WINDOW, {}, 0, 240, 0, 640},
        // 1080 x 960 / 1920 = 540 rows drawn, 90 black rows above and below.
        {"picture_proportion", 1920, 1080, 960, 720, ZT_PROPORTION_PICTURE, {}, 90, 630, 0, 1920},
        // The shown part {480, 0, 1440, 1080} of 1920 x 1080 in 960 x 540:
        // projection 240..720 across, so picture columns 480..1440 fill it.
        {"zoom", 1920, 1080, 960, 540, ZT_PROPORTION_FULL_WINDOW, {480, 0, 1440, 1080}, 0, 540, 480, 1440},
    };
    for (const Geometry& g : cases) {
        SCOPED_TRACE(g.name);
        CSafariRender render(nullptr, false, nullptr, nullptr);
        AppleRenderImplView* view = render.GetPlainView();
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->IsWindowed());
        view->SetFrameSize(g.view_w, g.view_h);
        view->EnableReadBack(true);
        render.RenderActualProportion(g.proportion);
        StripePicture p(g.pic_w, g.pic_h, g.pic_w / 16);
        Frame f = show(render, p);
        if (g.area.right) {
            render.AdjustViewArea(g.area.left, g.area.right, g.area.top, g.area.bottom);
            show(render, p); // the new projection comes with this pass
            f = show(render, p);
        }
        ASSERT_EQ(f.width, g.view_w);
        ASSERT_EQ(f.height, g.view_h);
        int checked = 0, rows = 0;
        for (int y : {0, g.view_h / 2, g.view_h - 1}) {
            const bool inside = y >= g.row0 && y < g.row1;
            rows += inside;
            for (int x = 0; x < g.view_w; ++x) {
                const double col = g.col_left + (x + 0.5) * (g.col_right - g.col_left) / g.view_w;
                Rgb got = pixel(f.rgba, f.width, x, y);
                if (!inside) {
                    ASSERT_TRUE(near(got, {0, 0, 0}, 0)) << "bar at " << x << "," << y;
                } else if (p.well_inside(col, 4)) {
                    ASSERT_TRUE(near(got, to_rgb(p.colour_at(int(col))), 3))
                        << x << "," << y << " col " << col << ": " << got.r << " " << got.g << " " << got.b;
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, rows * g.view_w * 6 / 10);
        if (g.row0 > 0) {
            EXPECT_TRUE(near(pixel(f.rgba, f.width, g.view_w / 2, g.row0 - 1), {0, 0, 0}, 0));
        }
        save_png(f.rgba, f.width, f.height, std::string("plain_") + g.name);
    }
}

// Pictures of the same size, first tight, then with a wider pitch: both are
// shown alike (a wider pitch used to give -1 until the size changed). Odd
// sizes with padding too.
TEST(PlainView, WiderPitchAndOddSizes)
{
    CSafariRender render(nullptr, false, nullptr, nullptr);
    AppleRenderImplView* view = render.GetPlainView();
    view->SetFrameSize(320, 180);
    view->EnableReadBack(true);
    StripePicture tight(640, 360, 40);
    StripePicture padded(640, 360, 40, 704, 352);
    Frame a = show(render, tight);
    Frame b = show(render, padded);
    EXPECT_EQ(a.rgba, b.rgba);
    Frame c = show(render, tight);
    EXPECT_EQ(a.rgba, c.rgba);
    int w = 0, h = 0;
    render.GetPicSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);

    for (int pitch : {0, 352}) {
        StripePicture odd(321, 243, 40, pitch, pitch / 2);
        view->SetFrameSize(321, 243);
        Frame f = show(render, odd);
        ASSERT_EQ(f.width, 321);
        for (int x = 0; x < 321; ++x) {
            if (odd.well_inside(x + 0.5, 4)) {
                ASSERT_TRUE(near(pixel(f.rgba, 321, x, 121), to_rgb(odd.colour_at(x)), 3)) << pitch << " x " << x;
            }
        }
    }

    // Pictures the view cannot take: -1, nothing drawn, the view goes on.
    StripePicture bad(64, 64, 8);
    bad.pic.Dec.PitchY = 32;
    bool rendered = true;
    EXPECT_EQ(render.Update(&bad.pic, rendered, nullptr), -1);
    EXPECT_FALSE(rendered);
    bad.pic.Dec.PitchY = 64;
    bad.pic.Dec.pV = nullptr; // two-plane pictures are not for this view
    EXPECT_EQ(render.Update(&bad.pic, rendered, nullptr), -1);
}

namespace {

struct DrawCalls {
    std::mutex m;
    int calls = 0;
    unsigned width = 0, height = 0, x = 0, y = 0;
    bool context = false;
    std::set<std::thread::id> threads;
    static void on(void* context, unsigned w, unsigned h, void* user, unsigned x, unsigned y)
    {
        auto* d = static_cast<DrawCalls*>(user);
        std::lock_guard<std::mutex> lock(d->m);
        ++d->calls;
        d->width = w, d->height = h, d->x = x, d->y = y;
        d->context = context != nullptr;
        d->threads.insert(std::this_thread::get_id());
    }
};

__osd_info_t entry(const char* text, unsigned char r, unsigned char g, unsigned char b, RECT rect, int size = 20)
{
    __osd_info_t e{};
    std::strcpy(e.font_name, "DejaVu Sans");
    e.font_size = size;
    e.r = r, e.g = g, e.b = b;
    e.rect.left = rect.left, e.rect.top = rect.top, e.rect.right = rect.right, e.rect.bottom = rect.bottom;
    std::strncpy(e.text, text, sizeof e.text - 1);
    return e;
}

// What the frame shows inside a box, as RGBA rows.
std::vector<uint8_t> crop(const Frame& f, const RECT& r)
{
    std::vector<uint8_t> out;
    for (int y = r.top; y < r.bottom; ++y)
        out.insert(out.end(), f.rgba.begin() + (size_t(y) * f.width + r.left) * 4,
                   f.rgba.begin() + (size_t(y) * f.width + r.right) * 4);
    return out;
}

// The entry's text painted independently of the view with QPainter, over
// a black background.
std::vector<uint8_t> painted(const __osd_info_t& e)
{
    const int w = e.rect.right - e.rect.left, h = e.rect.bottom - e.rect.top;
    QImage img(w, h, QImage::Format_RGBA8888);
    img.fill(Qt::black);
    QPainter p(&img);
    QFont font(QString::fromUtf8(e.font_name));
    font.setPixelSize(e.font_size);
    p.setFont(font);
    p.setPen(QColor(e.r, e.g, e.b));
    p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(e.text));
    p.end();
    return std::vector<uint8_t>(img.constBits(), img.constBits() + size_t(w) * h * 4);
}

int max_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Pixels of the text's colour (within a few levels) inside the box.
int text_pixels(const std::vector<uint8_t>& box, Rgb colour)
{
    int n = 0;
    for (size_t i = 0; i + 3 < box.size(); i += 4)
        n += near({box[i], box[i + 1], box[i + 2]}, colour, 8);
    return n;
}

} // namespace

TEST(PlainView, OsdTextsAtTheirRectInTheirColourAndPaintedAnew)
{
    QtMain qt;
    ASSERT_NE(zt_osd_text_painter_installed(), nullptr) << "the Qt painter is linked in";
    const int W = 480, H = 270;
    CSafariRender render(nullptr, false, nullptr, nullptr);
    AppleRenderImplView* view = render.GetPlainView();
    view->SetFrameSize(W, H);
    view->EnableReadBack(true);
    DrawCalls draws;
    ASSERT_EQ(render.RegisterDrawFun(&DrawCalls::on, &draws, nullptr), 0);
    render.RenderActualProportion(ZT_PROPORTION_PICTURE);
    // A black picture of 4:3 in a 16:9 view: bars left and right.
    StripePicture black(640, 480, 640);
    std::fill(black.y.begin(), black.y.end(), 16);
    std::fill(black.u.begin(), black.u.end(), 128);
    std::fill(black.v.begin(), black.v.end(), 128);

    const RECT box0{20, 10, 260, 42}, box1{200, 200, 460, 240};
    __osd_info_t gate1 = entry("Gate 1", 255, 255, 0, box0);
    __osd_info_t lobby = entry("Lobby cam", 0, 255, 255, box1, 24);
    ASSERT_EQ(render.SetOsdString(0, gate1), 0);
    ASSERT_EQ(render.SetOsdString(35, lobby), 0);
    Frame f = show(render, black);
    save_png(f.rgba, W, H, "osd_gate1");
    EXPECT_LE(max_difference(crop(f, box0), painted(gate1)), 4);
    EXPECT_LE(max_difference(crop(f, box1), painted(lobby)), 4);
    EXPECT_GT(text_pixels(crop(f, box0), {255, 255, 0}), 40);
    EXPECT_GT(text_pixels(crop(f, box1), {0, 255, 255}), 40);
    // Nothing outside the two boxes but the black picture and its bars.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool in0 = x >= box0.left && x < box0.right && y >= box0.top && y < box0.bottom;
            const bool in1 = x >= box1.left && x < box1.right && y >= box1.top && y < box1.bottom;
            if (!in0 && !in1) {
                ASSERT_TRUE(near(pixel(f.rgba, W, x, y), {0, 0, 0}, 0)) << x << "," << y;
            }
        }

    // The draw function ran on the main thread with the picture's corner.
    {
        std::lock_guard<std::mutex> lock(draws.m);
        EXPECT_GE(draws.calls, 1);
        EXPECT_EQ(draws.width, unsigned(W));
        EXPECT_EQ(draws.height, unsigned(H));
        EXPECT_EQ(draws.x, unsigned((W - H * 4 / 3) / 2));
        EXPECT_EQ(draws.y, 0u);
        EXPECT_TRUE(draws.context);
        EXPECT_EQ(draws.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }

    // A new text in the same box is shown: the old one is gone.
    __osd_info_t gate2 = entry("Gate 2", 255, 255, 0, box0);
    ASSERT_EQ(render.SetOsdString(0, gate2), 0);
    f = show(render, black);
    save_png(f.rgba, W, H, "osd_gate2");
    EXPECT_LE(max_difference(crop(f, box0), painted(gate2)), 4);
    EXPECT_GT(max_difference(crop(f, box0), painted(gate1)), 100);
    // A new colour alone, too.
    __osd_info_t red = entry("Gate 2", 255, 0, 0, box0);
    ASSERT_EQ(render.SetOsdString(0, red), 0);
    f = show(render, black);
    EXPECT_LE(max_difference(crop(f, box0), painted(red)), 4);
    EXPECT_EQ(text_pixels(crop(f, box0), {255, 255, 0}), 0);

    // Removed: gone at the next pass; the other stays.
    ASSERT_EQ(render.RemoveOsdstring(35), 0);
    f = show(render, black);
    EXPECT_EQ(text_pixels(crop(f, box1), {0, 255, 255}), 0);
    EXPECT_LE(max_difference(crop(f, box0), painted(red)), 4);

    // A resized view lays its texts out again, at the same view pixels.
    view->SetFrameSize(400, 300);
    f = show(render, black);
    ASSERT_EQ(f.width, 400);
    EXPECT_LE(max_difference(crop(f, box0), painted(red)), 4);
    save_png(f.rgba, f.width, f.height, "osd_resized");
}

// Without a QGuiApplication the picture is still shown, the texts are not,
// and one line says why.
TEST(PlainView, NoGuiApplicationMeansNoTextsAndOneLine)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    CSafariRender render(nullptr, false, nullptr, nullptr);
    AppleRenderImplView* view = render.GetPlainView();
    view->SetFrameSize(160, 90);
    view->EnableReadBack(true);
    StripePicture p(160, 90, 20);
    ASSERT_EQ(render.SetOsdString(3, entry("Gate 1", 255, 255, 0, {0, 0, 160, 40})), 0);
    static std::string logged;
    logged.clear();
    ZTPlaySetLogCallback([](int, const char* l, void*) { logged += std::string(l) + "\n"; }, 4, nullptr);
    testing::internal::CaptureStdout();
    Frame f;
    for (int i = 0; i < 3; ++i)
        f = show(render, p);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the player prints nothing";
    ZTPlaySetLogCallback(nullptr, 0, nullptr);
    const std::string out = logged;
    const std::string line = "OSD texts need a QGuiApplication in the process: no texts are drawn";
    size_t first = out.find(line);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(line, first + 1), std::string::npos) << "said once";
    for (int x = 0; x < 160; ++x) {
        if (p.well_inside(x + 0.5, 4)) {
            ASSERT_TRUE(near(pixel(f.rgba, 160, x, 20), to_rgb(p.colour_at(x)), 3)) << x;
        }
    }
}
