// Snapshots of the shown picture in every picture type, to files and to
// buffers, on an odd picture size; and logo pictures from BMP files as
// ffmpeg writes them (bottom-up, padded rows), top-down and refused forms.
#include "localplay_fixture.h"

using namespace lp_test;

namespace {

std::vector<uint8_t> bytes_of(const std::string& path) { return zt_test::read_file(path); }

// Copies four bytes instead of casting, because BMP fields such as the one at offset 2 are not
// 4-byte aligned. BMP stores them little-endian, so the value is right on a little-endian host.
// There is no bounds check: the caller needs at least at + 4 bytes in b.
int32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// ffmpeg's reading of an image file as packed R, G, B.
std::vector<uint8_t> ffmpeg_rgb(const std::string& path)
{
    // The raw pixels land beside the input and replace an earlier result of the same name. A
    // failed run gives an empty vector, which can't equal a real picture in the comparisons below.
    std::string out = path + ".rgb";
    if (!zt_test::run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + zt_test::shell_quote(path) +
                              " -f rawvideo -pix_fmt rgb24 " + zt_test::shell_quote(out)))
        return {};
    return zt_test::read_file(out);
}

// Pictures of different size, or two empty ones, give 1e9 rather than 0, so a failed ffmpeg read
// can't slip under an upper limit in EXPECT_LT.
double mean_abs_diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double s = 0;
    for (size_t i = 0; i < a.size(); ++i)
        s += std::abs(int(a[i]) - int(b[i]));
    return s / double(a.size());
}

// Receives pictures from ZTPlayCapturePictureToBuf. The callback copies the bytes together with
// their type, so the test can compare them after the callback has returned.
struct Buffers {
    std::mutex m;
    std::vector<std::pair<int, std::vector<uint8_t>>> got;
    static void on_buffer(unsigned char* data, unsigned length, int type, void* user)
    {
        auto* b = static_cast<Buffers*>(user);
        std::lock_guard<std::mutex> lock(b->m);
        b->got.emplace_back(type, std::vector<uint8_t>(data, data + length));
    }
};

} // namespace

TEST(Snapshot, EveryPictureTypeOfAnOddPicture)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    // Both sides are odd, so a BMP row needs padding (195 bytes to 196) and each chroma plane
    // rounds up to 33 x 25. An even size would hide mistakes in either.
    const int w = 65, h = 49;
    zt_test::MediaSpec spec = zt_test::media_spec(zt_test::Codec::MJPEG, 66, 50, 2, 1, "yuvj420p",
                                                  "format=yuv444p,crop=65:49:0:0", w, h);
    std::string es = zt_test::make_elementary_stream(spec);
    ASSERT_FALSE(es.empty());
    std::vector<std::vector<uint8_t>> ref = reference_pictures(es, spec.codec, w, h);
    ASSERT_EQ(ref.size(), 2u);
    Frames frames = stream_frames(spec, utc(2024, 1, 2, 3, 4, 5));

    ZTPLAY_HANDLE live = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    Pictures pics;
    pics.attach(live);
    ScratchDir dir;
    EXPECT_EQ(ZTPlayCapturePicture(live, dir.path("early.bmp").c_str()), -1) << "not started";
    ASSERT_EQ(ZTPlayStartPlay(live), 0);
    EXPECT_EQ(ZTPlayCapturePicture(live, dir.path("early.bmp").c_str()), -1) << "nothing decoded yet";
    // Only the second frame is sent, so the picture on show has to equal ref[1] and not ref[0].
    std::vector<uint8_t> f = frames[1];
    ASSERT_EQ(ZTPlayInputNetFrame(live, zt_test::as_frame(f), int(f.size())), 0);
    // The predicate runs with pics.m already held, so it reads seen directly. Calling pics.count()
    // here would lock the same mutex a second time.
    ASSERT_TRUE(pics.wait([&] { return !pics.seen.empty(); }, 5000ms));
    const std::vector<uint8_t>& want = ref[1];

    const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    // Sizes for 65 x 49: BMP 54 + 196 * 49 = 9658 bytes, RGB24 65 * 49 * 3 = 9555 without padding,
    // YUV 3185 + 2 * 33 * 25 = 4835. Encoded images vary in size, so they are known by their first
    // bytes. A name without an extension is expected to give JPEG 2000.
    struct Case {
        const char* name;
        size_t size; // 0: an encoded image
        const char* magic;
    } cases[] = {
        {"shot.bmp", 54 + size_t((w * 3 + 3) & ~3) * h, "BM"},
        {"shot.rgb24", size_t(w) * h * 3, nullptr},
        {"shot.yuv420", size_t(w) * h + 2 * cw * ch, nullptr},
        {"shot.png", 0, "\x89PNG"},
        {"shot.jpg", 0, "\xFF\xD8"},
        {"shot.jpeg", 0, "\xFF\xD8"},
        {"shot.jp2", 0, "\0\0\0\x0cjP  "},
        {"shot", 0, "\0\0\0\x0cjP  "},
    };
    std::map<std::string, std::vector<uint8_t>> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path(c.name);
        ASSERT_EQ(ZTPlayCapturePicture(live, path.c_str()), 0);
        std::vector<uint8_t> b = bytes_of(path);
        if (c.size) {
            EXPECT_EQ(b.size(), c.size);
        }
        if (c.magic) {
            // The JPEG 2000 signature begins with zero bytes, where strlen would stop at 0 and the
            // comparison would pass on anything. Its length of 8 is therefore given by hand.
            size_t n = std::string(c.name) == "shot.jp2" || std::string(c.name) == "shot" ? 8 : std::strlen(c.magic);
            ASSERT_GE(b.size(), n);
            EXPECT_EQ(std::memcmp(b.data(), c.magic, n), 0);
        }
        files[c.name] = b;
    }
    // The planes as decoded; BMP, RGB24 and PNG hold the same B, G, R
    // pixels, which ffmpeg reads upright in the right order.
    EXPECT_EQ(files["shot.yuv420"], want);
    // The RGB24 file holds B, G, R, while ffmpeg_rgb gives R, G, B, so the outer bytes of each
    // pixel change places before the comparisons.
    const std::vector<uint8_t>& bgr = files["shot.rgb24"];
    std::vector<uint8_t> rgb(bgr.size());
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
        rgb[i] = bgr[i + 2];
        rgb[i + 1] = bgr[i + 1];
        rgb[i + 2] = bgr[i];
    }
    std::vector<uint8_t> bmp = files["shot.bmp"];
    // Offsets 2, 18 and 22 of a BMP hold the file size, the width and the height. A height of -49
    // marks the first stored row as the top one.
    EXPECT_EQ(le32(bmp, 2), int32_t(bmp.size()));
    EXPECT_EQ(le32(bmp, 18), w);
    EXPECT_EQ(le32(bmp, 22), -h) << "top-down rows";
    EXPECT_EQ(ffmpeg_rgb(dir.path("shot.bmp")), rgb);
    EXPECT_EQ(ffmpeg_rgb(dir.path("shot.png")), rgb);
    // JPEG loses detail, so it gets a mean difference limit, where BMP and PNG must match byte for
    // byte.
    EXPECT_LT(mean_abs_diff(ffmpeg_rgb(dir.path("shot.jpg")), rgb), 15.0) << "a swapped or skewed picture is far off";
    // Baseline JPEG: a start-of-frame 0 marker.
    const std::vector<uint8_t>& jpg = files["shot.jpg"];
    bool sof0 = false;
    // Coded JPEG data puts a zero byte or a restart marker after an FF, so picture content can't
    // produce FF C0 by chance there.
    for (size_t i = 0; i + 1 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0)
            sof0 = true;
    EXPECT_TRUE(sof0);
    // The folders don't exist, and the capture fails rather than creating them.
    EXPECT_EQ(ZTPlayCapturePicture(live, dir.path("missing/dir/x.bmp").c_str()), -1);

    // To a buffer: the same bytes as the files, handed over before the call returns.
    Buffers buf;
    // No wait follows the call: the entry has to be in buf.got already. Testing for an empty list
    // first keeps back() valid.
    for (int type : {0, 1, 3, 4}) {
        ASSERT_EQ(ZTPlayCapturePictureToBuf(live, &Buffers::on_buffer, &buf, type), 0);
        std::lock_guard<std::mutex> lock(buf.m);
        ASSERT_FALSE(buf.got.empty());
        EXPECT_EQ(buf.got.back().first, type);
    }
    {
        std::lock_guard<std::mutex> lock(buf.m);
        ASSERT_EQ(buf.got.size(), 4u);
        EXPECT_EQ(buf.got[0].second, files["shot.bmp"]);
        // The PNG is checked by its signature and a length above 8, while the three uncompressed
        // types are compared whole with their files.
        EXPECT_EQ(buf.got[1].second.size() > 8 && std::memcmp(buf.got[1].second.data(), "\x89PNG", 4) == 0, true);
        EXPECT_EQ(buf.got[2].second, files["shot.rgb24"]);
        EXPECT_EQ(buf.got[3].second, files["shot.yuv420"]);
    }
    ZTPlayStopPlay(live);
    ZTPlayDestroyPlayInstance(live);
}

namespace {

// A 33 x 17 picture of four colours (red, green / blue, white) as ffmpeg
// writes a BMP: 24 bits, bottom-up rows padded to 4 bytes.
std::string quadrant_bmp(const std::string& dir, const std::string& pix_fmt, const char* name)
{
    std::string path = dir + "/" + name;
    // The white background is left as the bottom right quarter. The colour borders lie at x = 16
    // and y = 8, both even, so no 2 x 2 chroma block mixes two colours and the 4:2:0 comparison
    // stays tight.
    std::string src = "color=c=white:s=33x17,format=rgb24,drawbox=x=0:y=0:w=16:h=8:color=red:t=fill,"
                      "drawbox=x=16:y=0:w=17:h=8:color=lime:t=fill,drawbox=x=0:y=8:w=16:h=9:color=blue:t=fill";
    if (!zt_test::run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i " +
                              zt_test::shell_quote(src) + " -frames:v 1 -pix_fmt " + pix_fmt + " " +
                              zt_test::shell_quote(path)))
        return "";
    return path;
}

// The same pixels with top-down rows (a negative height).
std::vector<uint8_t> top_down(const std::vector<uint8_t>& bmp)
{
    std::vector<uint8_t> out(bmp);
    // Needs a bottom-up picture: with a negative height the loop would copy nothing. For 33 x 17
    // the stride is 99 rounded up to 100, and row 0 of the result comes from stored row 16.
    const int32_t w = le32(bmp, 18), h = le32(bmp, 22);
    const uint32_t offset = uint32_t(le32(bmp, 10));
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(out.data() + offset + size_t(r) * stride, bmp.data() + offset + size_t(h - 1 - r) * stride, stride);
    // The sign has to change along with the row order. Reversed rows under a positive height would
    // be an upside-down picture, not the same one.
    int32_t neg = -h;
    std::memcpy(out.data() + 22, &neg, 4);
    return out;
}

// The logo shown at the start, or none within a short wait.
bool logo_of(const std::vector<uint8_t>& bmp, int length, Picture& out)
{
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    Pictures pics;
    pics.attach(h);
    // attach() has already registered a picture callback without a logo. This second registration
    // replaces it and comes before the start, when the logo is to be shown. The length is passed
    // apart from the vector, so a case can claim fewer bytes than it holds.
    PictureCallbackParam pc{};
    pc.callback = &Pictures::ignore_bmp;
    pc.logo_bmp = bmp.data();
    pc.logo_length = length;
    ZTPlayRegisterPictureCallback(h, &pc);
    ZTPlayStartPlay(h);
    // A shown logo ends the wait at once, while a refused one costs the full 500 ms.
    bool shown = pics.wait([&] { return !pics.seen.empty(); }, 500ms);
    if (shown)
        out = pics.seen.front();
    ZTPlayStopPlay(h);
    ZTPlayDestroyPlayInstance(h);
    return shown;
}

} // namespace

TEST(Snapshot, LogoFromBmpUprightOddWidthAndRefusedForms)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    ScratchDir dir;
    std::string bmp24 = quadrant_bmp(dir.path(""), "bgr24", "q24.bmp");
    std::string bmp32 = quadrant_bmp(dir.path(""), "bgra", "q32.bmp");
    ASSERT_FALSE(bmp24.empty());
    ASSERT_FALSE(bmp32.empty());
    std::vector<uint8_t> bottom_up = zt_test::read_file(bmp24);
    ASSERT_GT(le32(bottom_up, 22), 0) << "ffmpeg writes bottom-up rows";
    // ffmpeg's own 4:2:0 planes of the picture, the reference of the logo.
    std::string ref = dir.path("q.yuv");
    ASSERT_TRUE(zt_test::run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + zt_test::shell_quote(bmp24) +
                                     " -f rawvideo -pix_fmt yuv420p " + zt_test::shell_quote(ref)));
    std::vector<uint8_t> want = zt_test::read_file(ref);

    // The 17 rows of 100 bytes need 1700 bytes of pixels, so a length 4 short leaves one row
    // incomplete. The last case is all 0x42, the letter B: its first byte fits a BMP and its
    // second does not.
    struct Case {
        const char* name;
        std::vector<uint8_t> bmp;
        int length;
        bool shown;
    } cases[] = {
        {"bottom-up, padded rows", bottom_up, int(bottom_up.size()), true},
        {"top-down", top_down(bottom_up), int(bottom_up.size()), true},
        {"rows cut off by the length", bottom_up, int(bottom_up.size()) - 4, false},
        {"header only", bottom_up, 54, false},
        {"32 bits per pixel", zt_test::read_file(bmp32), int(zt_test::read_file(bmp32).size()), false},
        {"not a BMP", std::vector<uint8_t>(2000, 0x42), 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture logo;
        ASSERT_EQ(logo_of(c.bmp, c.length, logo), c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(logo.w, 33);
        EXPECT_EQ(logo.h, 17);
        EXPECT_EQ(logo.no, 0);
        // 33 * 17 + 2 * 17 * 9 = 867 bytes. This is an ASSERT because the two samples below are
        // read by index.
        ASSERT_EQ(logo.yuv.size(), want.size());
        // libyuv and swscale round differently; a skewed or flipped
        // picture would be far off.
        EXPECT_LT(mean_abs_diff(logo.yuv, want), 3.0);
        EXPECT_NEAR(logo.yuv[0], want[0], 3) << "red at the top left";
        // Index 33 * 16 + 32 = 560 is the last of the 561 luma samples. A picture flipped top to
        // bottom would have blue at index 0 and green here.
        EXPECT_NEAR(logo.yuv[33 * 16 + 32], want[33 * 16 + 32], 3) << "white at the bottom right";
    }
}

TEST(Snapshot, ThumbnailCallbackTakesEveryDecodedPictureInsteadOfTheView)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    zt_test::MediaSpec spec = zt_test::media_spec(zt_test::Codec::H264, 64, 48, 4, 2);
    Frames frames = stream_frames(spec, utc(2024, 1, 3, 0, 0, 0));
    ZTPLAY_HANDLE live = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    Pictures pics;
    pics.attach(live);
    struct Got {
        std::mutex m;
        std::vector<uint64_t> times;
        static void on(void* data, int size, uint64_t time, void* user)
        {
            auto* g = static_cast<Got*>(user);
            // In a callback ASSERT_GT leaves only the callback. The time is then not recorded, so
            // the wait for the full count fails as well.
            ASSERT_GT(size, 8);
            EXPECT_EQ(std::memcmp(data, "\x89PNG", 4), 0);
            std::lock_guard<std::mutex> lock(g->m);
            g->times.push_back(time);
        }
    } got;
    ASSERT_EQ(ZTPlaySetCapturePictureCallback(live, 1, &Got::on, &got), 0);
    ASSERT_EQ(ZTPlayStartPlay(live), 0);
    for (auto f : frames)
        ASSERT_EQ(ZTPlayInputNetFrame(live, zt_test::as_frame(f), int(f.size())), 0);
    // Got has no condition variable, so its count is polled under its lock.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(got.m);
        return got.times.size() == frames.size();
    }, 5000ms));
    ZTPlayStopPlay(live);
    ZTPlayDestroyPlayInstance(live);
    EXPECT_EQ(pics.count(), 0u) << "nothing rendered";
    // Comparing by index checks the order of the callbacks as well as their times.
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(got.times[i], head(frames[i])->Time);
}
