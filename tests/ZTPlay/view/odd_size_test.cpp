// Odd picture sizes through a live play instance: ffmpeg-made streams of
// 640x361, 641x360 and 641x361 go in by ZTPlayInputNetFrame, every picture
// block comes from a guard-page allocator with canaries (libyuv writes into
// them, where the sanitizers cannot look), and what comes back out equals
// ffmpeg's own decode, last chroma column and row included: the queued
// picture (render callback), the offscreen view and the picture callback's
// BMP.
#include <gtest/gtest.h>

#include <libyuv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "zt_test_env.h"
#include "Frame/zt_picture_cache.h"
#include "PlayInstance/NetStreamPlay.h"
#include "Video/VideoRenderWrapper.h"
#include "Video/apple/AppleRender.h"
#include "view_fixture.h"

using namespace zt_view_test;

namespace {

// Every block ends where a PROT_NONE page begins; the bytes between the
// block's end and that page (it starts 16-aligned) hold a canary checked on
// release. A write past the end faults or spoils the canary.
class GuardAllocator {
public:
    static constexpr uint8_t kCanary = 0xA5;

    // The hooks are process-wide, so an instance must be created after this object and destroyed
    // before it goes.
    GuardAllocator() { zt_picture_set_allocator(&GuardAllocator::alloc, &GuardAllocator::release); }
    ~GuardAllocator() { zt_picture_set_allocator(nullptr, nullptr); }

    static int blocks() { return s_blocks.load(); }
    static int spoiled() { return s_spoiled.load(); }
    static int outstanding()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return int(s_live.size());
    }

private:
    struct Mapping {
        uint8_t* base;
        size_t total;
        size_t size;
    };

    // Puts the block at the end of its own mapping, right against the guard page. With 4096-byte
    // pages, size 100 rounds to 112 and the mapping is 8192 bytes: the guard starts at offset
    // 4096, the block at 3984, and the 12 bytes after the block's 100 are canary. Rounding to 16
    // keeps the start aligned, and the canary covers the gap that rounding leaves, where a stray
    // write would not fault.
    static void* alloc(size_t size)
    {
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        const size_t rounded = (size + 15) & ~size_t(15);
        const size_t total = (rounded + page - 1) / page * page + page;
        void* m = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return nullptr;
        uint8_t* base = static_cast<uint8_t*>(m);
        uint8_t* guard = base + total - page;
        ::mprotect(guard, page, PROT_NONE);
        uint8_t* block = guard - rounded;
        std::memset(block + size, kCanary, rounded - size);
        std::lock_guard<std::mutex> lock(s_mutex);
        s_live[block] = {base, total, size};
        ++s_blocks;
        return block;
    }

    // Looks the block up, checks its canary and unmaps it. A spoiled block counts once, however
    // many bytes changed.
    static void release(void* p)
    {
        Mapping m;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            auto it = s_live.find(p);
            if (it == s_live.end()) {
                std::free(p); // made before the allocator was set
                return;
            }
            m = it->second;
            // The entry goes before the unmapping. In the other order, another thread could be
            // given the same address by mmap and have its new entry erased here.
            s_live.erase(it);
        }
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        const uint8_t* end = m.base + m.total - page;
        for (const uint8_t* c = static_cast<uint8_t*>(p) + m.size; c < end; ++c)
            if (*c != kCanary) {
                ++s_spoiled;
                break;
            }
        ::munmap(m.base, m.total);
    }

    static std::mutex s_mutex;
    static std::map<void*, Mapping> s_live;
    // Static, so the counts carry over from one stream to the next: the test compares blocks with
    // a value taken beforehand, and a spoiled block stays counted for the streams after it.
    static std::atomic<int> s_blocks, s_spoiled;
};

std::mutex GuardAllocator::s_mutex;
std::map<void*, GuardAllocator::Mapping> GuardAllocator::s_live;
std::atomic<int> GuardAllocator::s_blocks{0}, GuardAllocator::s_spoiled{0};

// Tightly packed I420 planes of one picture.
struct Planes {
    int w = 0, h = 0;
    std::vector<uint8_t> bytes;
    // Rounded up, so an odd last column keeps its own chroma sample: 641 gives 321, and 361 rows
    // give 181.
    int cw() const { return (w + 1) / 2; }
    int ch() const { return (h + 1) / 2; }
    const uint8_t* y() const { return bytes.data(); }
    const uint8_t* u() const { return bytes.data() + size_t(w) * h; }
    const uint8_t* v() const { return u() + size_t(cw()) * ch(); }
};

// Copies row by row, because the decoder's pitch may be wider than the picture. Dropping the
// padding makes the planes comparable byte for byte, and the copy stays valid after the player has
// released the picture.
Planes packed(const __ZT_DEC_FRAME_S__& d)
{
    Planes p;
    p.w = int(d.Width);
    p.h = int(d.Height);
    for (int r = 0; r < p.h; ++r)
        p.bytes.insert(p.bytes.end(), d.pY + size_t(r) * d.PitchY, d.pY + size_t(r) * d.PitchY + p.w);
    for (const uint8_t* plane : {d.pU, d.pV})
        for (int r = 0; r < p.ch(); ++r)
            p.bytes.insert(p.bytes.end(), plane + size_t(r) * d.PitchUV, plane + size_t(r) * d.PitchUV + p.cw());
    return p;
}

// ffmpeg's decode of the stream, as 4:2:0 planes of each picture: MJPEG
// pictures decode to 4:2:0 directly, 4:4:4 H.264 ones are brought down the
// way the player's decoder does it.
std::vector<Planes> reference_planes(const MediaSpec& s, bool yuv444)
{
    std::string es = make_elementary_stream(s);
    std::vector<uint8_t> raw = read_file(reference_decode(es, s.codec));
    const int w = s.pic_width(), h = s.pic_height(), cw = (w + 1) / 2, ch = (h + 1) / 2;
    // Bytes of one picture in the raw file. For 641 x 361, 4:4:4 takes 3 * 231401 = 694203 and
    // 4:2:0 takes 231401 + 2 * 321 * 181 = 347603.
    const size_t in = yuv444 ? 3 * size_t(w) * h : size_t(w) * h + 2 * size_t(cw) * ch;
    std::vector<Planes> out;
    for (size_t at = 0; at + in <= raw.size(); at += in) {
        Planes p;
        p.w = w;
        p.h = h;
        if (!yuv444) {
            p.bytes.assign(raw.begin() + long(at), raw.begin() + long(at + in));
        } else {
            p.bytes.resize(size_t(w) * h + 2 * size_t(cw) * ch);
            const uint8_t* y = raw.data() + at;
            // The 4:4:4 chroma planes are as wide as the luma, hence stride w on the input side,
            // while the output chroma uses cw.
            libyuv::I444ToI420(y, w, y + size_t(w) * h, w, y + 2 * size_t(w) * h, w, p.bytes.data(), w,
                               p.bytes.data() + size_t(w) * h, cw, p.bytes.data() + size_t(w) * h + size_t(cw) * ch,
                               cw, w, h);
        }
        out.push_back(std::move(p));
    }
    return out;
}

// Where two pictures differ first, by plane, row and column; "" when equal.
std::string first_difference(const Planes& got, const Planes& want)
{
    // Sizes come first, as the loops below index both pictures with the dimensions of got.
    if (got.w != want.w || got.h != want.h)
        return "size " + std::to_string(got.w) + "x" + std::to_string(got.h);
    struct Plane {
        const char* name;
        const uint8_t *a, *b;
        int w, h;
    } planes[] = {{"Y", got.y(), want.y(), got.w, got.h},
                  {"U", got.u(), want.u(), got.cw(), got.ch()},
                  {"V", got.v(), want.v(), got.cw(), got.ch()}};
    for (const Plane& p : planes)
        for (int r = 0; r < p.h; ++r)
            for (int c = 0; c < p.w; ++c)
                if (p.a[size_t(r) * p.w + c] != p.b[size_t(r) * p.w + c])
                    return std::string(p.name) + " row " + std::to_string(r) + " column " + std::to_string(c) +
                           " of " + std::to_string(p.w) + "x" + std::to_string(p.h);
    return "";
}

struct Sink {
    std::mutex m;
    std::map<int, Planes> pictures; // by frame number, first showing
    std::map<uint64_t, std::vector<uint8_t>> bmps; // by frame time
    int draw = 1; // what the render callback answers

    static int render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* s = static_cast<Sink*>(user);
        std::lock_guard<std::mutex> lock(s->m);
        // A picture may be rendered again, so the first copy is kept and repeats cost nothing.
        if (!s->pictures.count(pic->Head.FrameNo))
            s->pictures[pic->Head.FrameNo] = packed(pic->Dec);
        return s->draw;
    }
    static void bmp(const PICTURE_RENDER_INFO* info, void* user)
    {
        auto* s = static_cast<Sink*>(user);
        std::lock_guard<std::mutex> lock(s->m);
        // Empty results are skipped, so bmp_count counts frame times that really brought a BMP.
        if (info->data && info->length > 0)
            s->bmps[info->time].assign(info->data, info->data + info->length);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m);
        return pictures.size();
    }
    size_t bmp_count()
    {
        std::lock_guard<std::mutex> lock(m);
        return bmps.size();
    }
};

struct Stream {
    const char* name;
    MediaSpec spec;
    bool yuv444;
};

// An even source cropped to the odd size; the last three columns blue and
// the last three rows green, so the view's edges can be told apart.
Stream odd_stream(const char* name, Codec codec, int w, int h, bool yuv444)
{
    // Blue is drawn first and green over it, so the bottom right corner is green. The edge checks
    // therefore sample the last column well above the bottom.
    const std::string edges = ",drawbox=x=iw-3:y=0:w=3:h=ih:color=blue:t=fill,drawbox=x=0:y=ih-3:w=iw:h=3:color=lime:t=fill";
    // The source size is rounded up to even, 641 x 361 coming from 642 x 362. Converting to 4:4:4
    // before the crop allows odd sizes without shared chroma samples, and the edges are drawn
    // after the crop so that they lie on the final picture.
    MediaSpec s = media_spec(codec, (w + 1) / 2 * 2, (h + 1) / 2 * 2, 4, 2, yuv444 ? "yuv444p" : "yuvj420p",
                             "format=yuv444p,crop=" + std::to_string(w) + ":" + std::to_string(h) + ":0:0" + edges, w,
                             h);
    return {name, s, yuv444};
}

constexpr uint64_t kStart = 1700000000000000ull;

// Numbers frames from 1 and spaces them 40000 apart from kStart; the lookups by number and by time
// below rely on both. A failed ASSERT here leaves feed but not the calling test.
void feed(ZTPLAY_HANDLE h, const MediaSpec& s)
{
    std::vector<AccessUnit> aus = access_units(s);
    ASSERT_EQ(aus.size(), size_t(s.frames));
    for (size_t i = 0; i < aus.size(); ++i) {
        std::vector<uint8_t> f = make_frame(aus[i], s, int32_t(i + 1), kStart + i * 40000u);
        ASSERT_EQ(ZTPlayInputNetFrame(h, as_frame(f), int(f.size())), 0) << "frame " << i + 1;
    }
}

// Loose bounds, as compression and the YUV conversion move the colour away from pure blue.
bool is_blue(Rgb p) { return p.b > 150 && p.r < 100 && p.g < 100; }

} // namespace

TEST(OddPictureSize, LiveInstanceGivesFfmpegsPicturesInsideTheirBlocks)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const Stream streams[] = {
        odd_stream("mjpeg 640x361", Codec::MJPEG, 640, 361, false),
        odd_stream("mjpeg 641x360", Codec::MJPEG, 641, 360, false),
        odd_stream("mjpeg 641x361", Codec::MJPEG, 641, 361, false),
        // 4:4:4 H.264 carries odd sizes too; the decoder brings it to 4:2:0.
        odd_stream("h264 4:4:4 641x361", Codec::H264, 641, 361, true),
    };
    for (const Stream& st : streams) {
        SCOPED_TRACE(st.name);
        const MediaSpec& s = st.spec;
        const int w = s.pic_width(), h = s.pic_height();
        std::vector<Planes> want = reference_planes(s, st.yuv444);
        ASSERT_EQ(want.size(), size_t(s.frames)) << spec_key(s);

        // Lives for one stream and is set before the first instance, so that the player's picture
        // blocks come from it.
        GuardAllocator guard;
        const int blocks_before = GuardAllocator::blocks();

        // Into an offscreen view of the picture's own size.
        Sink sink;
        ZTPLAY_HANDLE live = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        ASSERT_NE(live, nullptr);
        ZTPlayWndExParam options{};
        ASSERT_EQ(ZTPlaySetPlayWndEx(live, zt_test::no_such_window(), &options), 0);
        auto* play = static_cast<CNetStreamPlay*>(static_cast<CPlayInstance*>(live));
        auto* render = dynamic_cast<CAppleRender*>(play->RenderWrapperForTest()->GetRender());
        ASSERT_NE(render, nullptr);
        MacRenderImplView* view = render->GetImplView();
        // One view pixel per picture pixel, so the picture's last column and row can be read
        // without scaling.
        view->SetFrameSize(w, h);
        view->reshape();
        view->EnableReadBack(true);
        ZTPlayManyCallbacks cbs{};
        cbs.user = &sink;
        cbs.video_render = &Sink::render;
        ASSERT_EQ(ZTPlayRegisterManyCallbacks(live, &cbs), 0);
        ASSERT_EQ(ZTPlayStartPlay(live), 0);
        feed(live, s);
        EXPECT_TRUE(eventually([&] { return sink.count() == want.size(); }, 20000))
            << sink.count() << " of " << want.size() << " pictures";
        ZTPlayStopPlay(live);
        Frame f;
        // Read after the stop, when the last picture is settled, and before the destroy, since the
        // view was reached through the instance.
        ASSERT_TRUE(view->ReadLastFrame(f.rgba, f.width, f.height));
        ZTPlayDestroyPlayInstance(live);

        {
            std::lock_guard<std::mutex> lock(sink.m);
            for (size_t i = 0; i < want.size(); ++i) {
                // Frame numbers start at 1 and the reference list at 0.
                auto it = sink.pictures.find(int(i + 1));
                ASSERT_NE(it, sink.pictures.end()) << "picture " << i + 1;
                EXPECT_EQ(first_difference(it->second, want[i]), "") << "picture " << i + 1;
            }
        }
        ASSERT_EQ(f.width, w);
        ASSERT_EQ(f.height, h);
        // For 641 x 361 this reads column 640 at rows 90 and 180, clear of the green rows at the
        // bottom.
        for (int y : {h / 4, h / 2})
            EXPECT_TRUE(is_blue(f.at(w - 1, y))) << "last column at row " << y;
        for (int x : {w / 4, w / 2})
            EXPECT_TRUE(is_green(f.at(x, h - 1))) << "last row at column " << x;

        // Into the picture callback: the BMP is libyuv's RGB of the same planes.
        Sink bmps;
        // The second instance gets no view and no render callback, so the picture callback is its
        // one output.
        live = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        ASSERT_NE(live, nullptr);
        PictureCallbackParam pc{};
        pc.callback = &Sink::bmp;
        pc.user = &bmps;
        ASSERT_EQ(ZTPlayRegisterPictureCallback(live, &pc), 0);
        ASSERT_EQ(ZTPlayStartPlay(live), 0);
        feed(live, s);
        EXPECT_TRUE(eventually([&] { return bmps.bmp_count() >= want.size(); }, 20000))
            << bmps.bmp_count() << " of " << want.size() << " BMPs";
        ZTPlayStopPlay(live);
        ZTPlayDestroyPlayInstance(live);
        {
            std::lock_guard<std::mutex> lock(bmps.m);
            const Planes& last = want.back();
            std::vector<uint8_t> rgb(size_t(w) * h * 3);
            // libyuv's RGB24 lies in memory as blue, green, red, the same order as the pixels of a
            // 24-bit BMP.
            libyuv::I420ToRGB24(last.y(), w, last.u(), last.cw(), last.v(), last.cw(), rgb.data(), w * 3, w, h);
            auto it = bmps.bmps.find(kStart + (want.size() - 1) * 40000u);
            ASSERT_NE(it, bmps.bmps.end()) << "no BMP of the last picture";
            const std::vector<uint8_t>& bmp = it->second;
            // The 54 bytes are the 14-byte file header and the 40-byte info header, so a 641 x 361
            // BMP is 694203 + 54 = 694257 bytes. Width sits at offset 18 and height at 22.
            ASSERT_EQ(bmp.size(), rgb.size() + 54);
            int32_t bw, bh;
            std::memcpy(&bw, bmp.data() + 18, 4);
            std::memcpy(&bh, bmp.data() + 22, 4);
            EXPECT_EQ(bw, w);
            // A negative height means the rows run from top to bottom, which lets the pixels be
            // compared directly, without flipping.
            EXPECT_EQ(bh, -h);
            EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), bmp.begin() + 54)) << "BMP pixels of the last picture";
        }

        EXPECT_GT(GuardAllocator::blocks(), blocks_before) << "pictures did not come from the guard allocator";
        // Checked once both instances are destroyed: by then each picture block must have been
        // given back.
        EXPECT_EQ(GuardAllocator::outstanding(), 0);
        EXPECT_EQ(GuardAllocator::spoiled(), 0) << "a write past the end of a picture block";
    }
}
