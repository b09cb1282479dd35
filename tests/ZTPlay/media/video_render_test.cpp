/*
 * Checks the path from a decoded I420 picture to what the client sees: callback bitmaps, snapshot
 * files, layout rectangles, overlays and the OpenGL view. Pictures are either filled by hand with
 * fixed Y, U and V values or decoded from a one-frame red stream, then pushed through the wrapper
 * or handed straight to a renderer. Results are judged from outside where possible, by letting
 * ffprobe and ffmpeg read the written files and by comparing pixels with loose red limits. The
 * client callbacks are plain functions or captureless lambdas, so they report back through the
 * user pointer into small structs on the test's stack.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "Decoder/FFmpegDecoder.h"
#include "Decoder/VideoDecodeWrapper.h"
#include "Video/VideoRenderWrapper.h"
#include "Video/apple/AppleRender.h"
#include "Video/safari/SafariRender.h"
#include "Video/zt_png.h"
#include "Video/zt_snapshot.h"
#include "zt_media_fixture.h"

using namespace zt_test;

namespace {

// An owned I420 picture as the play instance queues it.
struct OwnedPicture {
    // One block holds the picture header followed by the Y, U and V planes, and the plane pointers
    // in the header point into this same block. Moving the struct keeps the heap buffer and so the
    // pointers, but a copy would still point into the original's memory.
    std::vector<uint8_t> mem;
    __ZT_PICTURE_S__* pic() { return reinterpret_cast<__ZT_PICTURE_S__*>(mem.data()); }
};

// Lays the planes out without padding, so each pitch equals the plane's width and a whole plane
// can be filled with one call.
OwnedPicture make_picture(int w, int h, uint8_t y, uint8_t u, uint8_t v)
{
    // Chroma sizes round up, so an odd picture keeps a chroma sample for its last column and row:
    // 33 x 17 gives 17 x 9. The planes then take 561 + 2 * 153 = 867 bytes after the header.
    int cw = (w + 1) / 2, ch = (h + 1) / 2;
    OwnedPicture p;
    p.mem.assign(ZT_PICTURE_HEAD_LEN + size_t(w) * h + 2 * size_t(cw) * ch, 0);
    __ZT_PICTURE_S__* pic = p.pic();
    // Only the frame header of this empty frame is kept. Its last argument, 1234567, is what the
    // picture callback test later expects back as the time.
    std::vector<uint8_t> head = make_frame({}, ZT_VCODEC_H264, 'I', 1, w, h, 1234567);
    std::memcpy(&pic->Head, head.data(), ZT_FRAME_HEAD_LEN);
    pic->Dec.pY = p.mem.data() + ZT_PICTURE_HEAD_LEN;
    pic->Dec.pU = pic->Dec.pY + size_t(w) * h;
    pic->Dec.pV = pic->Dec.pU + size_t(cw) * ch;
    pic->Dec.Width = w;
    pic->Dec.Height = h;
    pic->Dec.PitchY = w;
    pic->Dec.PitchUV = cw;
    std::memset(pic->Dec.pY, y, size_t(w) * h);
    std::memset(pic->Dec.pU, u, size_t(cw) * ch);
    std::memset(pic->Dec.pV, v, size_t(cw) * ch);
    return p;
}

// A picture decoded from an ffmpeg-made pure red stream.
OwnedPicture decoded_red(Codec codec, int w, int h)
{
    CFFmpegDecoderBase::LoadDll(nullptr);
    MediaSpec s;
    s.codec = codec;
    s.width = w;
    s.height = h;
    s.frames = 1;
    s.gop = 1;
    s.source = "color=c=red";
    std::vector<AccessUnit> aus = access_units(s);
    EXPECT_EQ(aus.size(), 1u);
    // Built before the check for an empty stream, so a failed encode still returns a picture with
    // valid plane pointers. The checks here are EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    OwnedPicture p = make_picture(w, h, 0, 0, 0);
    if (aus.empty())
        return p;
    std::vector<uint8_t> buf = make_frame(aus[0], s, 1);
    VideoDecodeWrapper dec;
    __ZT_DEC_FRAME_S__ out{};
    EXPECT_EQ(dec.DecodeVideoFrame(as_frame(buf), &out, true), 0);
    __ZT_PICTURE_S__* pic = p.pic();
    int cw = (w + 1) / 2;
    // Rows are copied one at a time because the decoder's pitch may be larger than the width,
    // while the target rows are packed. The copy is finished while the decoder still exists, so
    // the returned picture does not depend on its buffers.
    for (int r = 0; r < h; ++r)
        std::memcpy(pic->Dec.pY + r * w, out.pY + r * out.PitchY, w);
    for (int r = 0; r < (h + 1) / 2; ++r) {
        std::memcpy(pic->Dec.pU + r * cw, out.pU + r * out.PitchUV, cw);
        std::memcpy(pic->Dec.pV + r * cw, out.pV + r * out.PitchUV, cw);
    }
    return p;
}

// The limits leave room for the loss of YUV conversion and of the codecs. Red as Y 81, U 90, V 240
// comes back as about 254, 0, 0.
void expect_red(const uint8_t* rgb, const char* what)
{
    EXPECT_GT(rgb[0], 230) << what;
    EXPECT_LT(rgb[1], 25) << what;
    EXPECT_LT(rgb[2], 25) << what;
}

// ffprobe's "width,height,codec" of an image file.
std::string probe(const std::string& path)
{
    return command_output("ffprobe -v error -show_entries stream=width,height,codec_name -of csv=p=0 " +
                          shell_quote(path));
}

// The image decoded by ffmpeg as packed R, G, B.
std::vector<uint8_t> ffmpeg_rgb(const std::string& path, const char* pix_fmt = "rgb24")
{
    std::string raw = path + "." + pix_fmt + ".raw";
    EXPECT_TRUE(run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + shell_quote(path) +
                            " -f rawvideo -pix_fmt " + pix_fmt + " " + shell_quote(raw)));
    return read_file(raw);
}

// The process id in the name keeps test processes that run at the same time from overwriting each
// other's files.
std::string temp_path(const std::string& name) { return cache_dir() + "/" + std::to_string(::getpid()) + "_" + name; }

struct BmpSeen {
    int calls = 0;
    std::vector<uint8_t> data;
    uint64_t value = 0;
};

// Copies the bytes out, so the test can examine them after Update has returned without relying on
// the callback's buffer.
void bmp_callback(const PICTURE_RENDER_INFO* info, void* user)
{
    auto* s = static_cast<BmpSeen*>(user);
    ++s->calls;
    s->data.assign(info->data, info->data + info->length);
    s->value = info->time;
}

// Copies instead of casting because the BMP fields read with it sit at offsets such as 2, 10 and
// 22, which are not aligned for a 32-bit load. The result is in host byte order, so it matches the
// file on a little-endian host.
int32_t le32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// A red picture stays red on the way to the picture callback: a top-down
// 24-bit BMP with B, G, R pixels.
TEST(VideoRender, PictureCallbackGetsTopDownBmpInBgrOrder)
{
    for (Codec codec : {Codec::H264, Codec::MJPEG}) {
        SCOPED_TRACE(codec_name(codec));
        OwnedPicture red = decoded_red(codec, 64, 48);
        VideoRenderWrapper wrapper(ZT_APP_TYPE_DESKTOP);
        BmpSeen seen;
        wrapper.RegisterPictureCallback(bmp_callback, &seen);
        ASSERT_EQ(wrapper.Update(red.pic(), nullptr), 0);
        // The count is checked right after Update, so the callback has to run inside that call and
        // not later on another thread.
        ASSERT_EQ(seen.calls, 1);
        ASSERT_EQ(seen.data.size(), 64u * 48 * 3 + 54);
        const uint8_t* b = seen.data.data();
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b + 2), 64 * 48 * 3 + 54);
        EXPECT_EQ(le32(b + 10), 54);
        EXPECT_EQ(le32(b + 14), 40);
        EXPECT_EQ(le32(b + 18), 64);
        // In a BMP a negative height marks rows stored from the top down, so pixel 0 after the
        // headers is the top left one.
        EXPECT_EQ(le32(b + 22), -48);
        EXPECT_EQ(b[28], 24);
        EXPECT_EQ(le32(b + 34), 64 * 48 * 3);
        EXPECT_EQ(seen.value, 1234567u);
        // A step of 97 in rows of 64 moves 33 columns on each time, so the 32 samples fall in
        // different columns instead of running down one.
        for (size_t px = 0; px < 64u * 48; px += 97) {
            const uint8_t* p = b + 54 + px * 3;
            uint8_t rgb[3] = {p[2], p[1], p[0]};
            expect_red(rgb, "bmp pixel");
        }
    }
}

// Snapshots of a red picture: PNG and baseline JPEG files that ffprobe
// opens with the right size and ffmpeg decodes as red, PNG in memory for
// the callbacks, JPEG 2000 only for other type-2 names.
TEST(VideoRender, SnapshotsKeepColoursAndOpenEverywhere)
{
    OwnedPicture red = decoded_red(Codec::H264, 64, 48);
    const __ZT_DEC_FRAME_S__* dec = &red.pic()->Dec;

    // The type alone does not decide the format: the three names that share the JPEG type differ
    // in extension, and the one ending in jp2 becomes JPEG 2000. The upper-case JPEG name must be
    // treated like jpg.
    struct Case {
        const char* name;
        int type;
        const char* codec;
    } cases[] = {
        {"shot.png", ZT_PICTURE_PNG, "png"},
        {"shot.jpg", ZT_PICTURE_JPEG, "mjpeg"},
        {"shot.JPEG", ZT_PICTURE_JPEG, "mjpeg"},
        {"shot.jp2", ZT_PICTURE_JPEG, "jpeg2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = temp_path(c.name);
        _CAPTURE_CALLBACK_PARAM_ req{};
        req.mode = ZT_CAPTURE_TO_FILE;
        // The request only borrows the string, so path has to live until SaveImage returns.
        req.path = path.c_str();
        req.picture_type = c.type;
        ASSERT_TRUE(CSafariRender::SaveImage(dec, req));
        // The file is read as soon as SaveImage returns, so it has to be fully written by then.
        EXPECT_EQ(probe(path), std::string(c.codec) + ",64,48\n");
        std::vector<uint8_t> rgb = ffmpeg_rgb(path);
        ASSERT_EQ(rgb.size(), 64u * 48 * 3);
        for (size_t px = 0; px < 64u * 48; px += 101)
            expect_red(&rgb[px * 3], "decoded pixel");
        std::vector<uint8_t> bytes = read_file(path);
        if (std::string(c.codec) == "mjpeg") {
            // Baseline: a SOF0 frame header and no progressive SOF2.
            bool sof0 = false, sof2 = false;
            // Walks the JPEG segments from just after the two-byte start marker. A segment is
            // 0xFF, a marker byte and a big-endian length that counts its own two bytes, so a
            // length of 17 moves i on by 19. The loop bound keeps the reads up to i + 3 inside the
            // file.
            for (size_t i = 2; i + 4 < bytes.size();) {
                if (bytes[i] != 0xFF)
                    break;
                uint8_t m = bytes[i + 1];
                sof0 |= m == 0xC0;
                sof2 |= m == 0xC2;
                // Entropy-coded data follows the start-of-scan segment and cannot be stepped
                // through by lengths. The frame header comes before it, so the walk can end here.
                if (m == 0xDA)
                    break;
                i += 2 + ((bytes[i + 2] << 8) | bytes[i + 3]);
            }
            EXPECT_TRUE(sof0);
            EXPECT_FALSE(sof2);
        }
        ::unlink(path.c_str());
        ::unlink((path + ".rgb24.raw").c_str());
    }

    // In memory: PNG bytes for the buffer and the thumbnail callbacks.
    struct Mem {
        std::vector<uint8_t> data;
        // Holds whichever extra value the callback delivers: the picture type for the buffer
        // callback, the request's value for the thumbnail callback. It starts at -1 so that a
        // callback that never ran does not pass for a real answer.
        long long third = -1;
    } mem;
    _CAPTURE_CALLBACK_PARAM_ req{};
    req.mode = ZT_CAPTURE_TO_BUFFER;
    req.buffer_callback = [](unsigned char* d, unsigned n, int type, void* u) {
        auto* m = static_cast<Mem*>(u);
        m->data.assign(d, d + n);
        m->third = type;
    };
    req.user = &mem;
    req.picture_type = ZT_PICTURE_PNG;
    ASSERT_TRUE(CSafariRender::SaveImage(dec, req));
    ASSERT_GT(mem.data.size(), 8u);
    EXPECT_EQ(std::memcmp(mem.data.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(mem.third, ZT_PICTURE_PNG);

    // The same request is used again, so the PNG type and the user pointer set above still apply,
    // and the thumbnail overwrites the bytes of the buffer capture.
    req.mode = ZT_CAPTURE_TO_THUMBNAIL;
    req.thumbnail_callback = [](void* d, int n, uint64_t t, void* u) {
        auto* m = static_cast<Mem*>(u);
        m->data.assign(static_cast<uint8_t*>(d), static_cast<uint8_t*>(d) + n);
        m->third = static_cast<long long>(t);
    };
    req.value = 987654321;
    ASSERT_TRUE(CSafariRender::SaveImage(dec, req));
    EXPECT_EQ(mem.third, 987654321);
    // The captured bytes are written out unchanged so that ffprobe and ffmpeg can judge them like
    // a snapshot file.
    std::string png = temp_path("mem.png");
    std::FILE* f = std::fopen(png.c_str(), "wb");
    std::fwrite(mem.data.data(), 1, mem.data.size(), f);
    std::fclose(f);
    EXPECT_EQ(probe(png), "png,64,48\n");
    expect_red(ffmpeg_rgb(png).data(), "memory png");
    ::unlink(png.c_str());
    ::unlink((png + ".rgb24.raw").c_str());

    // A mode other than the three used above is refused, and so is a file whose directory does not
    // exist. Both give false.
    req.mode = 7;
    EXPECT_FALSE(CSafariRender::SaveImage(dec, req));
    req.mode = ZT_CAPTURE_TO_FILE;
    req.path = "/nonexistent-dir/x.png";
    EXPECT_FALSE(CSafariRender::SaveImage(dec, req));
}

// Odd widths and heights: the last pixel column and row take their colour
// from the last chroma column and row, in the BMP and in snapshots.
TEST(VideoRender, OddSizesKeepLastChromaColumnAndRow)
{
    // Column 32 takes its colour from chroma column 16 and row 16 from chroma row 8. Halving
    // without rounding up would give 16 x 8 and miss exactly these samples.
    const int w = 33, h = 17, cw = 17, ch = 9;
    OwnedPicture p = make_picture(w, h, 128, 128, 128); // grey
    __ZT_DEC_FRAME_S__& d = p.pic()->Dec;
    for (int r = 0; r < ch; ++r) { // last chroma column red
        d.pU[r * cw + cw - 1] = 90;
        d.pV[r * cw + cw - 1] = 240;
    }
    for (int c = 0; c < cw; ++c) { // last chroma row red
        d.pU[(ch - 1) * cw + c] = 90;
        d.pV[(ch - 1) * cw + c] = 240;
    }
    // Luma becomes the same everywhere, so only chroma tells red from grey: 81 with 90 and 240 is
    // red, 81 with 128 and 128 is a dark grey of about 76.
    std::fill(d.pY, d.pY + w * h, 81);

    auto check = [&](const std::vector<uint8_t>& rgb, bool bgr, const char* what) {
        auto px = [&](int x, int y) {
            const uint8_t* q = &rgb[(size_t(y) * w + x) * 3];
            // Each call overwrites this one buffer, so a returned pointer must be used up before
            // the next call to px. The checks below do so one by one.
            static uint8_t out[3];
            out[0] = bgr ? q[2] : q[0];
            out[1] = q[1];
            out[2] = bgr ? q[0] : q[2];
            return out;
        };
        expect_red(px(w - 1, 0), what);     // last column
        expect_red(px(0, h - 1), what);     // last row
        expect_red(px(w - 1, h - 1), what); // corner
        // Pixel (10, 5) reads chroma (5, 2), well away from the red column and row, so its red and
        // blue must stay nearly equal.
        const uint8_t* inner = px(10, 5);
        EXPECT_LT(std::abs(int(inner[0]) - int(inner[2])), 10) << what; // grey inside
    };

    VideoRenderWrapper wrapper(ZT_APP_TYPE_DESKTOP);
    BmpSeen seen;
    wrapper.RegisterPictureCallback(bmp_callback, &seen);
    ASSERT_EQ(wrapper.Update(p.pic(), nullptr), 0);
    // A row is 99 bytes here, not a multiple of four, so this size also shows that rows arrive
    // without padding: 1683 + 54 = 1737 bytes.
    ASSERT_EQ(seen.data.size(), size_t(w) * h * 3 + 54);
    check(std::vector<uint8_t>(seen.data.begin() + 54, seen.data.end()), true, "bmp");

    std::string path = temp_path("odd.png");
    _CAPTURE_CALLBACK_PARAM_ req{};
    req.mode = ZT_CAPTURE_TO_FILE;
    req.path = path.c_str();
    req.picture_type = ZT_PICTURE_PNG;
    ASSERT_TRUE(CSafariRender::SaveImage(&d, req));
    EXPECT_EQ(probe(path), "png,33,17\n");
    check(ffmpeg_rgb(path), false, "png");
    ::unlink(path.c_str());
    ::unlink((path + ".rgb24.raw").c_str());
}

// Proportion modes and the zoomed part, in 64-bit integer arithmetic.
TEST(VideoRender, PictureAndTargetRectangles)
{
    // The expected rectangles come from whole-number division with the same margin on both sides.
    // For 1920 x 1080 in 1000 x 1000 the height is 562, the margin (1000 - 562) / 2 = 219 and the
    // bottom 1000 - 219 = 781. In 1000 x 200 the width is 355, the margin 322 and the right edge
    // 678. An unknown mode such as 9, or a picture of size 0 x 0, fills the window.
    struct Case {
        int pic_w, pic_h, mode, win_w, win_h;
        RECT blt;
    } cases[] = {
        {1920, 1080, ZT_PROPORTION_PICTURE, 1000, 1000, {0, 219, 1000, 781}},
        {1920, 1080, ZT_PROPORTION_PICTURE, 1000, 200, {322, 0, 678, 200}},
        {1920, 1080, ZT_PROPORTION_16_9, 1600, 900, {0, 0, 1600, 900}},
        {1920, 1080, ZT_PROPORTION_16_9, 1000, 1000, {0, 219, 1000, 781}},
        {1920, 1080, ZT_PROPORTION_4_3, 1000, 1000, {0, 125, 1000, 875}},
        {1920, 1080, ZT_PROPORTION_4_3, 1600, 900, {200, 0, 1400, 900}},
        {1920, 1080, ZT_PROPORTION_FULL_WINDOW, 640, 480, {0, 0, 640, 480}},
        {1920, 1080, 9, 640, 480, {0, 0, 640, 480}},
        {0, 0, ZT_PROPORTION_PICTURE, 640, 480, {0, 0, 640, 480}}, // no picture yet
    };
    for (const Case& c : cases) {
        // A new renderer for each case, so no size, mode or zoom carries over from the one before.
        CSafariRender r(nullptr, false, nullptr, nullptr);
        r.SetPicSize(c.pic_w, c.pic_h);
        r.RenderActualProportion(c.mode);
        RECT pic, blt, window{0, 0, c.win_w, c.win_h};
        r.GetPicRectAndBltRect(pic, blt, window);
        EXPECT_EQ(pic.right, c.pic_w);
        EXPECT_EQ(pic.bottom, c.pic_h);
        EXPECT_EQ(blt.left, c.blt.left) << c.mode << " " << c.win_w << "x" << c.win_h;
        EXPECT_EQ(blt.top, c.blt.top) << c.mode << " " << c.win_w << "x" << c.win_h;
        EXPECT_EQ(blt.right, c.blt.right) << c.mode << " " << c.win_w << "x" << c.win_h;
        EXPECT_EQ(blt.bottom, c.blt.bottom) << c.mode << " " << c.win_w << "x" << c.win_h;
    }

    // Zoom: the middle half of a 1920 x 1080 picture, and back to whole.
    CSafariRender r(nullptr, false, nullptr, nullptr);
    r.SetPicSize(1920, 1080);
    // The arguments run left, right, top, bottom, unlike the order of RECT, as the checks on pic
    // below show.
    EXPECT_EQ(r.AdjustViewArea(480, 1440, 0, 1080), 0);
    EXPECT_TRUE(r.IsZoomed());
    EXPECT_EQ(r.GetViewAreaChangeCount(), 1);
    RECT pic, blt, window{0, 0, 800, 600};
    r.GetPicRectAndBltRect(pic, blt, window);
    EXPECT_EQ(pic.left, 480);
    EXPECT_EQ(pic.right, 1440);
    EXPECT_EQ(pic.top, 0);
    EXPECT_EQ(pic.bottom, 1080);
    // The proportion follows the zoomed part, not the whole picture: 600 * 960 / 1080 = 533 wide,
    // margin (800 - 533) / 2 = 133, right edge 667. The whole picture would have filled the width
    // of 800.
    r.RenderActualProportion(ZT_PROPORTION_PICTURE); // 960 x 1080 shown in 800 x 600
    r.GetPicRectAndBltRect(pic, blt, window);
    EXPECT_EQ(blt.left, 133);
    EXPECT_EQ(blt.right, 667);
    // Going back to the full area ends the zoom but still counts as a change, so the counter
    // reaches 2.
    EXPECT_EQ(r.AdjustViewArea(0, 1920, 0, 1080), 0);
    EXPECT_FALSE(r.IsZoomed());
    EXPECT_EQ(r.GetViewAreaChangeCount(), 2);
}

// A 5 x 3 half-transparent PNG of the pixel layout, made once by ffmpeg,
// with the PNG library loaded to read it.
static std::string overlay_png(const char* fmt)
{
    zt_png::load_dll(nullptr);
    const std::string path = cache_dir() + "/overlay_" + fmt + ".png";
    EXPECT_TRUE(cached_file(path, [&](const std::string& tmp) {
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                           "'color=c=0x40A0F0@0.5:s=5x3,format=rgba' -frames:v 1 -update 1 -f image2 -c:v png "
                           "-pix_fmt " +
                           std::string(fmt) + " " + shell_quote(tmp));
    })) << path;
    return path;
}

// Overlay pictures of every PNG layout arrive as RGBA rows equal to
// ffmpeg's own decode; slots 1..23 are handed out lowest first.
TEST(VideoRender, OverlayPicturesFromPng)
{
    const char* formats[] = {"rgba", "rgb24", "gray", "pal8", "rgb48be", "ya8", "monob"};
    for (const char* fmt : formats) {
        SCOPED_TRACE(fmt);
        const std::string path = overlay_png(fmt);
        std::vector<uint8_t> png = read_file(path);
        // The reference is asked for as RGBA whatever layout the PNG has, which gives 5 * 3 * 4 =
        // 60 bytes to compare one to one.
        std::vector<uint8_t> ref = ffmpeg_rgb(path, "rgba");
        ASSERT_EQ(ref.size(), 5u * 3 * 4);
        CSafariRender r(nullptr, false, nullptr, nullptr);
        int h = r.UploadPictureFromMemory(reinterpret_cast<const char*>(png.data()), int(png.size()));
        ASSERT_EQ(h, 1);
        const auto pic = r.GetOverlayPicture(h);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->Width, 5u);
        EXPECT_EQ(pic->Height, 3u);
        // A pitch of 20 is five pixels of four bytes with no padding, which is why the loop below
        // can compare by one flat index. HasAlpha is 1 even for layouts without alpha, such as
        // rgb24.
        EXPECT_EQ(pic->PitchY, 20u);
        EXPECT_EQ(pic->HasAlpha, 1);
        // A difference of 1 is allowed because two decoders may round differently, for instance
        // when 16-bit samples are reduced to 8 bits.
        for (size_t i = 0; i < ref.size(); ++i)
            EXPECT_LE(std::abs(int(pic->pY[i]) - int(ref[i])), 1) << "byte " << i;
    }

    // Slots: 23 handles, then -1; a freed handle is reused first.
    std::vector<uint8_t> png = read_file(overlay_png("rgba"));
    const char* data = reinterpret_cast<const char*>(png.data());
    CSafariRender r(nullptr, false, nullptr, nullptr);
    for (int i = 1; i <= 23; ++i)
        ASSERT_EQ(r.UploadPictureFromMemory(data, int(png.size())), i);
    EXPECT_EQ(r.UploadPictureFromMemory(data, int(png.size())), -1);
    EXPECT_EQ(r.DeletePicture(5), 0);
    EXPECT_EQ(r.GetOverlayPicture(5), nullptr);
    EXPECT_EQ(r.UploadPictureFromMemory(data, int(png.size())), 5);
    // Handles outside 1 to 23 are not an error to delete: 0 and 24, just past either end, both
    // answer 0.
    EXPECT_EQ(r.DeletePicture(0), 0);
    EXPECT_EQ(r.DeletePicture(24), 0);
    EXPECT_EQ(r.GetOverlayPicture(24), nullptr);

    // Bytes that do not decode get a handle whose picture is null (drawing
    // it fails); deleting it frees the slot. Nothing at all gets none.
    CSafariRender fresh(nullptr, false, nullptr, nullptr);
    std::vector<uint8_t> cut(png.begin(), png.begin() + png.size() / 2);
    EXPECT_EQ(fresh.UploadPictureFromMemory(reinterpret_cast<const char*>(cut.data()), int(cut.size())), 1);
    EXPECT_EQ(fresh.UploadPictureFromMemory("not a png at all", 16), 2);
    // Seven bytes are fewer than the eight of the PNG signature, yet the upload still takes a
    // slot.
    EXPECT_EQ(fresh.UploadPictureFromMemory(data, 7), 3);
    for (int h : {1, 2, 3})
        EXPECT_EQ(fresh.GetOverlayPicture(h), nullptr) << h;
    EXPECT_EQ(fresh.UploadPictureFromMemory(data, 0), -1);
    EXPECT_EQ(fresh.UploadPictureFromMemory(nullptr, 16), -1);
    // Slots 1 to 3 stay taken although their pictures are null, and the two refused uploads took
    // none, so the next handle is 4.
    EXPECT_EQ(fresh.UploadPictureFromMemory(data, int(png.size())), 4);
    EXPECT_NE(fresh.GetOverlayPicture(4), nullptr);
    EXPECT_EQ(fresh.DeletePicture(2), 0);
    EXPECT_EQ(fresh.UploadPictureFromMemory(data, int(png.size())), 2);
    EXPECT_NE(fresh.GetOverlayPicture(2), nullptr);
}

// A picture being drawn on a stream's thread stays whole while the client
// deletes and uploads its handle from another: the drawer holds it.
TEST(VideoRender, OverlayPictureHeldByItsDrawerOutlivesItsDelete)
{
    std::vector<uint8_t> png = read_file(overlay_png("rgba"));
    const char* data = reinterpret_cast<const char*>(png.data());
    CSafariRender r(nullptr, false, nullptr, nullptr);
    ASSERT_EQ(r.UploadPictureFromMemory(data, int(png.size())), 1);
    std::atomic<bool> done{false};
    std::atomic<long> taken{0}, drawn{0};
    std::thread drawer([&] {
        while (!done) {
            // The local variable keeps hold of the picture for the whole pass, so the pixels read
            // below must stay valid even after the other thread has deleted the handle.
            const auto pic = r.GetOverlayPicture(1);
            // Null is normal here: it is what the drawer sees between a delete and the next
            // upload.
            if (!pic) {
                std::this_thread::yield();
                continue;
            }
            // Counted after the picture is held and before its pixels are read, so the main
            // thread's delete is released just as the reading starts.
            ++taken;
            unsigned sum = 0;
            for (uint32_t i = 0; i < pic->PitchY * pic->Height; ++i)
                sum += pic->pY[i];
            drawn += sum != 0;
        }
    });
    // Each round deletes the picture once the drawer has taken it, so the
    // delete comes while it is drawn: left to chance, the drawer seldom met
    // the short moment between an upload and the next delete.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < 300; ++i) {
        const long before = taken;
        while (taken == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // Failures in this loop are recorded and followed by a break. An ASSERT would return from
        // the test with the thread still joinable, and destroying such a std::thread ends the
        // process.
        if (taken == before) {
            ADD_FAILURE() << "round " << i << ": the drawer never took the picture";
            break;
        }
        const int deleted = r.DeletePicture(1);
        const int handle = r.UploadPictureFromMemory(data, int(png.size()));
        if (deleted != 0 || handle != 1) {
            ADD_FAILURE() << "round " << i << ": delete " << deleted << ", upload " << handle;
            break;
        }
    }
    // Must come before the join, since the drawer leaves its loop only on this flag.
    done = true;
    drawer.join();
    EXPECT_GT(drawn.load(), 0);
}

// Overlay lists longer than the view's vertex array are drawn in pieces
// that each fit: 64 lines or 32 rectangles per call.
TEST(VideoRender, OverlayListsGoToTheViewInPiecesThatFit)
{
    std::vector<zt_rect> items(150, zt_rect{0.1f, 0.1f, 0.9f, 0.9f});
    // The last piece carries the remainder, as in 150 = 64 + 64 + 22 and 65 = 32 + 32 + 1. An
    // empty list still makes one call, with a count of 0.
    struct Case {
        int count, per_call;
        std::vector<int> pieces;
    } cases[] = {
        {150, ZT_OVERLAY_MAX_LINES, {64, 64, 22}},
        {64, ZT_OVERLAY_MAX_LINES, {64}},
        {65, ZT_OVERLAY_MAX_RECTS, {32, 32, 1}},
        {0, ZT_OVERLAY_MAX_RECTS, {0}},
    };
    for (const Case& c : cases) {
        std::vector<int> seen;
        // Moves on by the size of each piece, so a gap, an overlap or a wrong order between pieces
        // shows up as a pointer mismatch.
        const zt_rect* expect_at = items.data();
        int rc = zt_draw_in_pieces(items.data(), c.count, c.per_call, [&](const zt_rect* p, int n) {
            EXPECT_EQ(p, expect_at);
            expect_at += n;
            seen.push_back(n);
            return 0;
        });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(seen, c.pieces) << c.count;
    }
    int calls = 0;
    // The comma expression counts the call and returns 0, so a piece that did get through would
    // count as drawn. The count staying at 0 proves that a negative length and a null list are
    // refused beforehand.
    auto count_calls = [&](const zt_rect*, int) { return ++calls, 0; };
    EXPECT_EQ(zt_draw_in_pieces(items.data(), -1, 64, count_calls), -1);
    EXPECT_EQ(zt_draw_in_pieces(nullptr, 3, 64, count_calls), -1);
    EXPECT_EQ(calls, 0);
    // A failing piece makes the whole call fail with -1.
    EXPECT_EQ(zt_draw_in_pieces(items.data(), 100, 32, [](const zt_rect*, int) { return -1; }), -1);

    CAppleRender apple(nullptr, false, nullptr, nullptr);
    EXPECT_EQ(apple.DrawLine(items.data(), 150), 0);
    EXPECT_EQ(apple.DrawRect(items.data(), 150), 0);
    EXPECT_EQ(apple.DrawSolidRect(items.data(), 150, 0.5f), 0);
    EXPECT_EQ(apple.DrawLine(items.data(), -3), -1);
}

// The client's render callback sees each picture first: 0 keeps it from
// the picture callback, 1 lets it through, anything else is a failure.
// Capture requests are freed either way.
TEST(VideoRender, RenderCallbackDecidesFirst)
{
    OwnedPicture p = make_picture(16, 8, 81, 90, 240);
    // Works in both directions: result is the answer the callback is to give, the other two fields
    // record what it saw.
    struct Seen {
        int calls = 0;
        int result = 0;
        size_t requests = 0;
    } seen;
    ZTPlayManyCallbacks cbs{};
    cbs.user = &seen;
    cbs.video_render = [](__ZT_PICTURE_S__* pic, void* user, void* requests) {
        auto* req = static_cast<std::vector<_CAPTURE_PICTURE_INFO_*>*>(requests);
        auto* s = static_cast<Seen*>(user);
        ++s->calls;
        s->requests = req ? req->size() : 0;
        EXPECT_EQ(pic->Dec.Width, 16u);
        return s->result;
    };
    VideoRenderWrapper wrapper(ZT_APP_TYPE_DESKTOP);
    wrapper.RegisterManyCallbacks(&cbs);
    BmpSeen bmp;
    wrapper.RegisterPictureCallback(bmp_callback, &bmp);

    // The three arrays are read by the same index. An answer of 0 gives Update 0 and no bitmap, 1
    // gives 0 and one bitmap, while 2 and -1 give -2. The bitmap counts are running totals, so
    // they stay at 1 for the last two rounds.
    const int results[] = {0, 1, 2, -1};
    const int expected[] = {0, 0, -2, -2};
    const int bmp_calls[] = {0, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        seen.result = results[i];
        // Built anew in each round because Update deletes the entries and empties the vector. They
        // must come from new for that reason.
        std::vector<_CAPTURE_PICTURE_INFO_*> requests{new _CAPTURE_PICTURE_INFO_(), new _CAPTURE_PICTURE_INFO_()};
        EXPECT_EQ(wrapper.Update(p.pic(), &requests), expected[i]) << results[i];
        EXPECT_EQ(seen.requests, 2u);
        EXPECT_TRUE(requests.empty()); // entries deleted (ASan reports leaks)
        EXPECT_EQ(bmp.calls, bmp_calls[i]) << results[i];
    }
}

// A stream switching between fisheye and normal pictures is told once per
// change; the decoded part gets the frame's channel.
TEST(VideoRender, FisheyeStreamChangesAreReported)
{
    // Declared before the wrapper and so destroyed after it, which keeps the callback's user
    // pointer valid for the wrapper's whole life.
    std::vector<unsigned> messages;
    VideoRenderWrapper wrapper(ZT_APP_TYPE_DESKTOP);
    wrapper.SetMessageCallback([](unsigned m, void* u) { static_cast<std::vector<unsigned>*>(u)->push_back(m); },
                               &messages);
    OwnedPicture p = make_picture(16, 8, 81, 90, 240);
    // The header's channel carries an extra high bit, 3 | 0x80 = 131, and the decoded part must
    // receive plain 3.
    p.pic()->Head.Channel = 3 | 0x80;
    // A stream starting with a normal picture reports nothing. Traced through, the changes are
    // false to true (34), true to false (35) and false to true again (34), and the repeats stay
    // silent.
    const bool fisheye[] = {false, true, true, false, false, true};
    for (bool f : fisheye) {
        p.pic()->Head.VideoHead.Flags = f ? ZT_VFLAG_FISHEYE : 0;
        EXPECT_EQ(wrapper.Update(p.pic(), nullptr), 0);
    }
    EXPECT_EQ(messages, (std::vector<unsigned>{34, 35, 34}));
    EXPECT_EQ(p.pic()->Dec.Channel, 3);
    EXPECT_TRUE(wrapper.HasFirstPicture());
}

// Without a window nothing is drawn and the forwarders answer as if there
// were nothing to do; the drawing calls fail.
TEST(VideoRender, WrapperWithoutWindow)
{
    VideoRenderWrapper wrapper(ZT_APP_TYPE_DESKTOP);
    EXPECT_EQ(wrapper.SetPlayWnd(nullptr, nullptr), 0);
    EXPECT_FALSE(wrapper.HasView());
    EXPECT_EQ(wrapper.GetRender(), nullptr);
    __osd_info_t osd{};
    EXPECT_EQ(wrapper.SetOsdString(0, osd), 0);
    EXPECT_EQ(wrapper.RegisterSdkwrapperDrawCallback(nullptr, nullptr), -1);
    EXPECT_EQ(wrapper.UploadPictureFromMemory("x", 1), -1);
    zt_rect r{0, 0, 1, 1};
    EXPECT_EQ(wrapper.DrawLine(&r, 1), -1);
    EXPECT_EQ(wrapper.DrawPicture(1, &r, 1.0f), -1);
    // Values no picture could have, so the check on w shows that the call answers 0 without
    // writing a size.
    int w = -7, h = -7;
    EXPECT_EQ(wrapper.GetPlayPicSize(&w, &h), 0);
    EXPECT_EQ(w, -7);
    OwnedPicture p = make_picture(16, 8, 81, 90, 240);
    EXPECT_EQ(wrapper.Update(p.pic(), nullptr), 0);
    EXPECT_EQ(wrapper.FishSetMode(3), 0);
    EXPECT_EQ(wrapper.FishControl(nullptr), 0);
}

// Switching the fisheye layout on a plain-video application replaces the
// renderer; OSD texts, callbacks, proportion and pictures move with it.
TEST(VideoRender, RendererSwitchCarriesOverlayState)
{
    zt_png::load_dll(nullptr);
    // Only a non-null address is needed for the wrapper to create a renderer, and this test sends
    // no picture to draw. Declared before the wrapper, it also outlives it.
    int fake_window = 0;
    VideoRenderWrapper wrapper(0);
    ASSERT_EQ(wrapper.SetPlayWnd(&fake_window, nullptr), 0);
    CBaseRender* first = wrapper.GetRender();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsFisheye());

    __osd_info_t osd{};
    std::strcpy(osd.text, "Gate 1");
    // Index 35 is accepted and 36 refused, so 35 is the last text slot and a good one to follow
    // through the switch.
    EXPECT_EQ(wrapper.SetOsdString(35, osd), 0);
    EXPECT_EQ(wrapper.SetOsdString(36, osd), -1);
    wrapper.RenderActualProportion(ZT_PROPORTION_16_9);
    auto draw = [](void*, void*) {};
    EXPECT_EQ(wrapper.RegisterSdkwrapperDrawCallback(draw, &fake_window), 0);
    std::string path = cache_dir() + "/overlay_switch.png";
    ASSERT_TRUE(cached_file(path, [&](const std::string& tmp) {
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=blue:s=4x4 "
                           "-frames:v 1 -update 1 -f image2 -c:v png " +
                           shell_quote(tmp));
    }));
    std::vector<uint8_t> png = read_file(path);
    int handle = wrapper.UploadPictureFromMemory(reinterpret_cast<const char*>(png.data()), int(png.size()));
    ASSERT_EQ(handle, 1);

    ASSERT_EQ(wrapper.FishSetMode(3), 0);
    // The renderer has to be fetched again, because the switch replaced the one that first points
    // to.
    CBaseRender* second = wrapper.GetRender();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsFisheye());
    EXPECT_EQ(wrapper.CurrentFishMode(), 3);
    __osd_info_t all[ZT_OSD_MAX];
    bool used[ZT_OSD_MAX];
    EXPECT_EQ(wrapper.GetAllOsdstring(all, used), 0);
    EXPECT_TRUE(used[35]);
    EXPECT_STREQ(all[35].text, "Gate 1");
    EXPECT_FALSE(used[0]);
    EXPECT_EQ(second->GetProportionMode(), ZT_PROPORTION_16_9);
    // The client keeps using the handle it got before the switch, so the new renderer must hold
    // the picture under the same number.
    ASSERT_NE(second->GetOverlayPicture(handle), nullptr);
    EXPECT_EQ(second->GetOverlayPicture(handle)->Width, 4u);

    // Back to no dewarping: a plain renderer again, pictures still there.
    ASSERT_EQ(wrapper.FishSetMode(ZT_FISHEYE_COMB_NONE), 0);
    EXPECT_FALSE(wrapper.GetRender()->IsFisheye());
    EXPECT_NE(wrapper.GetRender()->GetOverlayPicture(handle), nullptr);
}

// Through the OpenGL view (offscreen without a window): the picture is
// drawn red and the client's overlays land inside the same frame, also
// when their lists are longer than one draw call of the view takes.
TEST(VideoRender, AppleRenderDrawsPictureAndOverlays)
{
    OwnedPicture red = decoded_red(Codec::H264, 64, 48);
    CAppleRender render(nullptr, false, nullptr, nullptr);
    MacRenderImplView* view = render.GetImplView();
    ASSERT_NE(view, nullptr);
    // The size, the reshape and the read-back are set before Update, because the frame read later
    // is the one drawn during that call.
    view->SetFrameSize(64, 48);
    view->reshape();
    view->EnableReadBack(true);

    // The lambda cannot capture, so it reaches the renderer through this struct. Results are
    // joined with OR, so one failed drawing call leaves a non-zero value that later successes
    // cannot clear.
    struct Ctx {
        CAppleRender* render;
        int calls = 0;
        int results = 0;
    } ctx{&render};
    render.RegisterSdkwrapperDrawCallback(
        [](void*, void* user) {
            auto* c = static_cast<Ctx*>(user);
            ++c->calls;
            zt_color green{0.0f, 1.0f, 0.0f};
            c->results |= c->render->SetColor(&green);
            // 100 filled rectangles over the right half: more than fit in one call.
            std::vector<zt_rect> rects(100, zt_rect{0.5f, 0.0f, 1.0f, 1.0f});
            c->results |= c->render->DrawSolidRect(rects.data(), int(rects.size()), 1.0f);
            std::vector<zt_rect> lines(150, zt_rect{0.6f, 0.1f, 0.9f, 0.1f});
            c->results |= c->render->DrawLine(lines.data(), int(lines.size()));
        },
        &ctx);
    bool rendered = false;
    ASSERT_EQ(render.Update(red.pic(), rendered, nullptr), 0);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(view->ReadLastFrame(rgba, w, h));
    EXPECT_TRUE(rendered);
    EXPECT_EQ(ctx.calls, 1);
    EXPECT_EQ(ctx.results, 0);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    int pw = 0, ph = 0;
    render.GetPicSize(pw, ph);
    EXPECT_EQ(pw, 64);
    EXPECT_EQ(ph, 48);
    // The frame read back is taken as packed RGBA, four bytes a pixel and w pixels a row.
    auto px = [&](int x, int y) { return &rgba[(size_t(y) * w + x) * 4]; };
    expect_red(px(10, 24), "left half");
    // The rectangles cover columns 32 to 63, so (50, 30) must be green while (10, 24) above still
    // shows the picture. The lines lie near row 5 and do not affect either sample.
    const uint8_t* g = px(50, 30);
    EXPECT_LT(g[0], 25);
    EXPECT_GT(g[1], 230);
    EXPECT_LT(g[2], 25);
}
