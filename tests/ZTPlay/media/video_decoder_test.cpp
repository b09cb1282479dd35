#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "Decoder/FFmpegDecoder.h"
#include "Decoder/VideoDecodeWrapper.h"
#include "zt_media_fixture.h"
#include "ZTPlay.h"

using namespace zt_test;

namespace {

struct Planes {
    int w = 0, h = 0;
    std::vector<uint8_t> y, u, v; // tightly packed, chroma (w+1)/2 x (h+1)/2
};

Planes copy_planes(const __ZT_DEC_FRAME_S__& d)
{
    Planes p;
    p.w = d.Width;
    p.h = d.Height;
    int cw = (p.w + 1) / 2, ch = (p.h + 1) / 2;
    for (int r = 0; r < p.h; ++r)
        p.y.insert(p.y.end(), d.pY + size_t(r) * d.PitchY, d.pY + size_t(r) * d.PitchY + p.w);
    for (int r = 0; r < ch; ++r) {
        p.u.insert(p.u.end(), d.pU + size_t(r) * d.PitchUV, d.pU + size_t(r) * d.PitchUV + cw);
        p.v.insert(p.v.end(), d.pV + size_t(r) * d.PitchUV, d.pV + size_t(r) * d.PitchUV + cw);
    }
    return p;
}

// Reference pictures of a planar 8-bit 4:2:0 raw file.
std::vector<Planes> load_reference_420(const std::string& path, int w, int h)
{
    std::vector<uint8_t> raw = read_file(path);
    int cw = (w + 1) / 2, ch = (h + 1) / 2;
    size_t ys = size_t(w) * h, cs = size_t(cw) * ch, fs = ys + 2 * cs;
    std::vector<Planes> out;
    for (size_t off = 0; off + fs <= raw.size(); off += fs) {
        Planes p;
        p.w = w;
        p.h = h;
        p.y.assign(raw.begin() + off, raw.begin() + off + ys);
        p.u.assign(raw.begin() + off + ys, raw.begin() + off + ys + cs);
        p.v.assign(raw.begin() + off + ys + cs, raw.begin() + off + fs);
        out.push_back(std::move(p));
    }
    return out;
}

// First row where two planes of `row` bytes per line differ, -1 if none.
int first_bad_row(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int row)
{
    if (a.size() != b.size())
        return -2;
    for (size_t r = 0; r * row < a.size(); ++r)
        if (std::memcmp(a.data() + r * row, b.data() + r * row, row) != 0)
            return static_cast<int>(r);
    return -1;
}

void expect_same_picture(const Planes& got, const Planes& ref, const std::string& what)
{
    ASSERT_EQ(got.w, ref.w) << what;
    ASSERT_EQ(got.h, ref.h) << what;
    int cw = (ref.w + 1) / 2;
    EXPECT_EQ(first_bad_row(got.y, ref.y, ref.w), -1) << what << " Y";
    EXPECT_EQ(first_bad_row(got.u, ref.u, cw), -1) << what << " U";
    EXPECT_EQ(first_bad_row(got.v, ref.v, cw), -1) << what << " V";
}

double mean_abs_diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double s = 0;
    for (size_t i = 0; i < a.size(); ++i)
        s += std::abs(int(a[i]) - int(b[i]));
    return s / a.size();
}

struct DecodeLib {
    DecodeLib() { CFFmpegDecoderBase::LoadDll(nullptr); }
};

class VideoDecoder : public ::testing::Test {
protected:
    DecodeLib lib;
    VideoDecodeWrapper wrapper;

    // Decodes one access unit; returns the result and the copied picture.
    int decode(const AccessUnit& au, const MediaSpec& s, int number, Planes* got, char kind = 0, int codec = -1)
    {
        std::vector<uint8_t> buf = make_frame(au, s, number);
        if (kind)
            as_frame(buf)->FrameType = static_cast<uint8_t>(kind);
        if (codec >= 0)
            as_frame(buf)->Codec = static_cast<uint8_t>(codec);
        __ZT_DEC_FRAME_S__ out{};
        int rc = wrapper.DecodeVideoFrame(as_frame(buf), &out, true);
        if (rc == 0 && got)
            *got = copy_planes(out);
        return rc;
    }
};


} // namespace

// One frame in gives one picture out, and every plane equals ffmpeg's own
// decode row by row (odd sizes included: their last chroma column and row).
TEST_F(VideoDecoder, EveryFrameDecodesToFfmpegsPicture)
{
    const MediaSpec cases[] = {
        media_spec(Codec::H264, 320, 240, 12, 6),
        media_spec(Codec::H265, 320, 240, 12, 6),
        media_spec(Codec::MJPEG, 320, 240, 6, 1),
        media_spec(Codec::MJPEG, 66, 50, 4, 1, "yuvj420p", "format=yuv444p,crop=65:49:0:0", 65, 49),
    };
    for (const MediaSpec& s : cases) {
        std::string es = make_elementary_stream(s);
        ASSERT_FALSE(es.empty()) << spec_key(s);
        std::vector<AccessUnit> aus = load_access_units(es, s.codec);
        std::vector<Planes> ref = load_reference_420(reference_decode(es, s.codec), s.pic_width(), s.pic_height());
        ASSERT_EQ(aus.size(), size_t(s.frames)) << spec_key(s);
        ASSERT_EQ(ref.size(), size_t(s.frames)) << spec_key(s);
        VideoDecodeWrapper fresh;
        for (size_t i = 0; i < aus.size(); ++i) {
            std::vector<uint8_t> buf = make_frame(aus[i], s, int(i) + 1);
            __ZT_DEC_FRAME_S__ out{};
            ASSERT_EQ(fresh.DecodeVideoFrame(as_frame(buf), &out, true), 0) << spec_key(s) << " frame " << i;
            EXPECT_EQ(out.hDecFrame, nullptr);
            expect_same_picture(copy_planes(out), ref[i], spec_key(s) + " frame " + std::to_string(i));
        }
    }
}

// Pictures that are not 8-bit 4:2:0 are converted, never read as if they
// were: luma stays exact, chroma is ffmpeg's 4:2:0 conversion within a small
// filter difference (a misread layout differs by tens of levels).
TEST_F(VideoDecoder, OtherLayoutsAndDepthsBecomeI420)
{
    struct Case {
        MediaSpec s;
        const char* ref_fmt; // ffmpeg's conversion to compare chroma against
        double luma_tolerance;
    } cases[] = {
        {media_spec(Codec::MJPEG, 320, 240, 3, 1, "yuvj422p"), "yuvj420p", 0.0},
        {media_spec(Codec::MJPEG, 320, 240, 3, 1, "yuvj444p"), "yuvj420p", 0.0},
        {media_spec(Codec::MJPEG, 66, 50, 2, 1, "yuvj422p", "format=yuv444p,crop=65:49:0:0", 65, 49), "yuvj420p", 0.0},
        {media_spec(Codec::H264, 320, 240, 4, 4, "yuv420p10le"), "yuv420p", 1.0},
        {media_spec(Codec::H265, 320, 240, 4, 4, "yuv422p10le"), "yuv420p", 1.0},
    };
    for (const Case& c : cases) {
        const MediaSpec& s = c.s;
        std::string es = make_elementary_stream(s);
        ASSERT_FALSE(es.empty()) << spec_key(s);
        std::vector<AccessUnit> aus = load_access_units(es, s.codec);
        std::vector<Planes> ref =
            load_reference_420(reference_decode(es, s.codec, c.ref_fmt), s.pic_width(), s.pic_height());
        ASSERT_EQ(aus.size(), size_t(s.frames));
        ASSERT_EQ(ref.size(), size_t(s.frames));
        VideoDecodeWrapper fresh;
        for (size_t i = 0; i < aus.size(); ++i) {
            std::vector<uint8_t> buf = make_frame(aus[i], s, int(i) + 1);
            __ZT_DEC_FRAME_S__ out{};
            ASSERT_EQ(fresh.DecodeVideoFrame(as_frame(buf), &out, true), 0) << spec_key(s);
            ASSERT_NE(out.pV, nullptr);
            EXPECT_EQ(out.PitchUV, (out.Width + 1) / 2) << spec_key(s);
            Planes got = copy_planes(out);
            ASSERT_EQ(got.w, ref[i].w);
            ASSERT_EQ(got.h, ref[i].h);
            if (c.luma_tolerance == 0.0)
                EXPECT_EQ(first_bad_row(got.y, ref[i].y, got.w), -1) << spec_key(s);
            else
                EXPECT_LT(mean_abs_diff(got.y, ref[i].y), c.luma_tolerance) << spec_key(s);
            EXPECT_LT(mean_abs_diff(got.u, ref[i].u), 3.0) << spec_key(s);
            EXPECT_LT(mean_abs_diff(got.v, ref[i].v), 3.0) << spec_key(s);
        }
    }
}

// A lost 'P' frame breaks the reference chain: nothing is shown until the
// next key frame, which then decodes exactly. A stream that starts with
// 'P' frames shows nothing before its first key frame either.
TEST_F(VideoDecoder, GapInPredictedFramesWaitsForKeyFrame)
{
    for (Codec codec : {Codec::H264, Codec::H265}) {
        MediaSpec s = media_spec(codec, 320, 240, 15, 5);
        std::string es = make_elementary_stream(s);
        std::vector<AccessUnit> aus = load_access_units(es, codec);
        std::vector<Planes> ref = load_reference_420(reference_decode(es, codec), s.width, s.height);
        ASSERT_EQ(aus.size(), 15u);
        ASSERT_TRUE(aus[5].key && aus[10].key && !aus[7].key);
        VideoDecodeWrapper w;
        auto feed = [&](size_t i, Planes* got) {
            std::vector<uint8_t> buf = make_frame(aus[i], s, int(i) + 1);
            __ZT_DEC_FRAME_S__ out{};
            int rc = w.DecodeVideoFrame(as_frame(buf), &out, true);
            if (rc == 0 && got)
                *got = copy_planes(out);
            return rc;
        };
        // Joining at a 'P' frame: refused until the key frame at 5.
        for (size_t i = 2; i < 5; ++i)
            EXPECT_EQ(feed(i, nullptr), -1) << i;
        for (size_t i = 5; i < 7; ++i) {
            Planes got;
            ASSERT_EQ(feed(i, &got), 0) << i;
            expect_same_picture(got, ref[i], "after join " + std::to_string(i));
        }
        // Frame 7 (number 8) is lost: frames 8 and 9 give nothing.
        EXPECT_EQ(feed(8, nullptr), -1);
        EXPECT_EQ(feed(9, nullptr), -1);
        for (size_t i = 10; i < 15; ++i) {
            Planes got;
            ASSERT_EQ(feed(i, &got), 0) << i;
            expect_same_picture(got, ref[i], "after gap " + std::to_string(i));
        }
    }
}

// A change of codec or picture size in mid-stream gets a new decoder and
// decoding goes on with exact pictures.
TEST_F(VideoDecoder, CodecAndSizeChangesKeepDecoding)
{
    const MediaSpec parts[] = {
        media_spec(Codec::H264, 320, 240, 4, 4),
        media_spec(Codec::H265, 320, 240, 4, 4),
        media_spec(Codec::H264, 176, 144, 4, 4),
        media_spec(Codec::MJPEG, 176, 144, 2, 1),
        media_spec(Codec::H264, 320, 240, 4, 4),
    };
    int number = 1;
    for (const MediaSpec& s : parts) {
        std::string es = make_elementary_stream(s);
        std::vector<AccessUnit> aus = load_access_units(es, s.codec);
        std::vector<Planes> ref = load_reference_420(reference_decode(es, s.codec), s.width, s.height);
        ASSERT_EQ(aus.size(), size_t(s.frames));
        for (size_t i = 0; i < aus.size(); ++i) {
            Planes got;
            ASSERT_EQ(decode(aus[i], s, number++, &got), 0) << spec_key(s) << " " << i;
            expect_same_picture(got, ref[i], spec_key(s) + " " + std::to_string(i));
        }
    }
}

// Codec numbers 2/9 and 8/10 share one decoder class; 1 after 2 does not.
TEST(VideoDecodeWrapperRules, CodecClasses)
{
    EXPECT_EQ(VideoDecodeWrapper::CodecClass(9), 2);
    EXPECT_EQ(VideoDecodeWrapper::CodecClass(10), 8);
    EXPECT_EQ(VideoDecodeWrapper::CodecClass(1), 1);
    EXPECT_EQ(VideoDecodeWrapper::CodecClass(7), 7);
    EXPECT_EQ(VideoDecodeWrapper::CodecClass(4), 4);
}

// Frames the decoder must not see are refused before decoding.
TEST_F(VideoDecoder, RefusesBadFrames)
{
    MediaSpec s = media_spec(Codec::H264, 320, 240, 4, 4);
    std::vector<AccessUnit> aus = access_units(s);
    ASSERT_EQ(aus.size(), 4u);

    struct Case {
        const char* what;
        void (*mutate)(std::vector<uint8_t>&);
    } cases[] = {
        {"bad magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"three-byte start code",
         [](std::vector<uint8_t>& b) {
             b.erase(b.begin() + ZT_FRAME_HEAD_LEN);
             as_frame(b)->FrameSize -= 1;
         }},
        {"codec 3", [](std::vector<uint8_t>& b) { as_frame(b)->Codec = 3; }},
        {"codec 11", [](std::vector<uint8_t>& b) { as_frame(b)->Codec = 11; }},
        {"empty payload",
         [](std::vector<uint8_t>& b) {
             b.resize(ZT_FRAME_HEAD_LEN);
             as_frame(b)->FrameSize = 0;
         }},
    };
    for (const Case& c : cases) {
        VideoDecodeWrapper w;
        std::vector<uint8_t> buf = make_frame(aus[0], s, 1);
        c.mutate(buf);
        __ZT_DEC_FRAME_S__ out{};
        EXPECT_EQ(w.DecodeVideoFrame(as_frame(buf), &out, true), -1) << c.what;
        EXPECT_EQ(w.DecodeVideoFrame(as_frame(buf), &out, true), -1) << c.what << " again";
    }
    // The same key frame intact decodes; the wrapper is not poisoned.
    VideoDecodeWrapper w;
    std::vector<uint8_t> buf = make_frame(aus[0], s, 1);
    __ZT_DEC_FRAME_S__ out{};
    EXPECT_EQ(w.DecodeVideoFrame(as_frame(buf), &out, true), 0);
    EXPECT_EQ(w.DecodeVideoFrame(nullptr, &out, true), -1);
    EXPECT_EQ(w.DecodeVideoFrame(as_frame(buf), nullptr, true), -1);
}

// A corrupted key frame is a decode error: -1, and the following 'P'
// frames wait for the next key frame.
TEST_F(VideoDecoder, DecodeErrorWaitsForKeyFrame)
{
    MediaSpec s = media_spec(Codec::MJPEG, 320, 240, 2, 1);
    std::vector<AccessUnit> aus = access_units(s);
    ASSERT_EQ(aus.size(), 2u);
    AccessUnit broken = aus[0];
    broken.data.resize(8); // SOI and a cut marker
    EXPECT_EQ(decode(broken, s, 1, nullptr), -1);
    Planes got;
    EXPECT_EQ(decode(aus[1], s, 2, &got), 0);
}

// The client's own decoder fills a buffer laid out as a picture; odd sizes
// get room for their last chroma column and row.
TEST_F(VideoDecoder, ClientDecodeCallbackGetsWholePicture)
{
    struct Seen {
        int calls = 0;
        int result = 0;
    } seen;
    ZTPlayManyCallbacks cbs{};
    cbs.user = &seen;
    cbs.video_decode = [](__ZT_FRAME_S__* f, void* picture, void* user) {
        auto* buf = static_cast<unsigned char*>(picture);
        auto* s = static_cast<Seen*>(user);
        ++s->calls;
        auto* pic = reinterpret_cast<__ZT_PICTURE_S__*>(buf);
        EXPECT_EQ(std::memcmp(&pic->Head, f, ZT_FRAME_HEAD_LEN), 0);
        EXPECT_EQ(pic->Dec.pY, buf + ZT_PICTURE_HEAD_LEN);
        uint32_t w = pic->Dec.Width, h = pic->Dec.Height;
        EXPECT_EQ(pic->Dec.PitchUV, (w + 1) / 2);
        // Write every byte of the picture: ASan catches a short buffer.
        std::memset(pic->Dec.pY, 0x10, size_t(w) * h);
        std::memset(pic->Dec.pU, 0x20, size_t((w + 1) / 2) * ((h + 1) / 2));
        std::memset(pic->Dec.pV, 0x30, size_t((w + 1) / 2) * ((h + 1) / 2));
        pic->Dec.hDecFrame = buf; // must be cleared by the wrapper
        return s->result;
    };
    wrapper.RegisterManyCallbacks(&cbs);
    std::vector<uint8_t> payload = {1, 2, 3};
    std::vector<uint8_t> buf = make_frame(payload, ZT_VCODEC_H264, 'I', 1, 33, 17);
    as_frame(buf)->Channel = 5;
    __ZT_DEC_FRAME_S__ out{};
    ASSERT_EQ(wrapper.DecodeVideoFrame(as_frame(buf), &out, true), 0);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(out.Width, 33u);
    EXPECT_EQ(out.Height, 17u);
    EXPECT_EQ(out.Channel, 5);
    EXPECT_EQ(out.hDecFrame, nullptr);
    EXPECT_EQ(out.pV[17 * 9 - 1], 0x30);
    seen.result = 1;
    EXPECT_EQ(wrapper.DecodeVideoFrame(as_frame(buf), &out, true), -1);
}

TEST(VideoDecoderLib, StartCodeRewriteAndLimits)
{
    // Two length-prefixed NAL units become start-code NAL units.
    std::vector<uint8_t> avcc = {0, 0, 0, 2, 0x65, 0xAA, 0, 0, 0, 1, 0x41};
    zt_write_mp4_to_annexb(avcc.data(), unsigned(avcc.size()));
    EXPECT_EQ(avcc, (std::vector<uint8_t>{0, 0, 0, 1, 0x65, 0xAA, 0, 0, 0, 1, 0x41}));
    // A length running past the end is not followed.
    std::vector<uint8_t> bogus = {0, 0, 0, 9, 0x65, 0xAA};
    std::vector<uint8_t> copy = bogus;
    zt_write_mp4_to_annexb(bogus.data(), unsigned(bogus.size()));
    EXPECT_EQ(bogus, copy);

    EXPECT_EQ(CFFmpegDecoderBase::SetMaxHardwareDecodeNumber(-5), 0);
    EXPECT_EQ(CFFmpegDecoderBase::SetMaxHardwareDecodeNumber(3), 3);
    EXPECT_EQ(CFFmpegDecoderBase::ZTFreeAVFrame(nullptr), 0);

    CFFmpegDecoderAndRender stub(false, nullptr);
    __ZT_FRAME_S__ f{};
    __ZT_DEC_FRAME_S__ out{};
    EXPECT_EQ(stub.Init(&f), -1);
    EXPECT_EQ(stub.DecodeFrame(&f, &out), -1);
}

namespace {

std::vector<std::pair<int, std::string>> g_playLog;
std::mutex g_playLogMutex;

void on_play_log(int level, const char* line, void*)
{
    std::lock_guard<std::mutex> lock(g_playLogMutex);
    g_playLog.emplace_back(level, line);
}

} // namespace

// The decoder's first-picture line never reaches the console; with a log
// callback at the debug level it arrives there, without its line end.
TEST_F(VideoDecoder, DiagnosticLinesGoToTheLogCallbackOnly)
{
    const MediaSpec s = media_spec(Codec::H264, 320, 240, 3, 3);
    std::vector<AccessUnit> aus = load_access_units(make_elementary_stream(s), s.codec);
    ASSERT_FALSE(aus.empty());
    for (int level : {0, 3, 4}) {
        SCOPED_TRACE(level);
        {
            std::lock_guard<std::mutex> lock(g_playLogMutex);
            g_playLog.clear();
        }
        ZTPlaySetLogCallback(level ? on_play_log : nullptr, level, nullptr);
        char name[] = "/tmp/play-stdout-XXXXXX";
        int fd = mkstemp(name);
        unlink(name);
        fflush(stdout);
        int saved = dup(1);
        dup2(fd, 1);
        int decoded = 0;
        {
            VideoDecodeWrapper fresh;
            for (size_t i = 0; i < aus.size(); ++i) {
                std::vector<uint8_t> buf = make_frame(aus[i], s, int(i) + 1);
                __ZT_DEC_FRAME_S__ out{};
                decoded += fresh.DecodeVideoFrame(as_frame(buf), &out, true) == 0;
            }
        }
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
        std::string printed;
        lseek(fd, 0, SEEK_SET);
        char b[4096];
        for (ssize_t n; (n = read(fd, b, sizeof b)) > 0;)
            printed.append(b, size_t(n));
        close(fd);
        EXPECT_EQ(decoded, int(aus.size()));
        EXPECT_EQ(printed, "") << "nothing on the console";
        std::lock_guard<std::mutex> lock(g_playLogMutex);
        bool found = false;
        for (const auto& l : g_playLog) {
            if (l.second.find("===vorn ffmpeg decoder channel:") != std::string::npos) {
                found = true;
                EXPECT_EQ(l.first, 4);
                EXPECT_NE(l.second.back(), '\n');
            }
            EXPECT_LE(l.first, level) << l.second;
        }
        EXPECT_EQ(found, level == 4);
    }
    ZTPlaySetLogCallback(nullptr, 0, nullptr);
}
