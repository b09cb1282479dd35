// Frames made by ffmpeg, fed one by one into a play instance with the real
// decoder: every frame gives one picture through the render callback, and
// each picture hashes like ffmpeg's own decode (-f framemd5).
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

#include "Base/zt_decode_gate.h"
#include "PlayInstance/NetStreamPlay.h"
#include "PlayInstance/PlayCounters.h"
#include "ZTPlay.h"
#include "zt_media_fixture.h"

using namespace zt_test;

namespace {

std::string md5_hex(const std::vector<uint8_t>& data)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

// ffmpeg's framemd5 of an elementary stream: one hash per decoded picture.
std::vector<std::string> reference_md5(const std::string& es, Codec c)
{
    std::string path = es + ".framemd5";
    cached_file(path, [&](const std::string& tmp) {
        return run_command(std::string("ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -f ") +
                           codec_name(c) + " -i " + shell_quote(es) + " -f framemd5 " + shell_quote(tmp));
    });
    std::vector<std::string> out;
    std::istringstream in(std::string(reinterpret_cast<const char*>(read_file(path).data()), read_file(path).size()));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        auto comma = line.rfind(',');
        if (comma != std::string::npos)
            out.push_back(line.substr(comma + 2));
    }
    return out;
}

// The picture's planes as a tightly packed 4:2:0 frame, as framemd5 hashes it.
std::vector<uint8_t> packed(const __ZT_DEC_FRAME_S__& d)
{
    std::vector<uint8_t> b;
    size_t w = d.Width, h = d.Height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    b.reserve(w * h + 2 * cw * ch);
    for (size_t r = 0; r < h; ++r)
        b.insert(b.end(), d.pY + r * d.PitchY, d.pY + r * d.PitchY + w);
    for (const uint8_t* plane : {d.pU, d.pV})
        for (size_t r = 0; r < ch; ++r)
            b.insert(b.end(), plane + r * d.PitchUV, plane + r * d.PitchUV + cw);
    return b;
}

struct Seen {
    int no;
    uint32_t w, h;
    std::string md5;
};

struct Collector {
    std::mutex m;
    std::vector<Seen> pictures; // first showing of each picture
    static int render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* self = static_cast<Collector*>(user);
        std::lock_guard<std::mutex> lock(self->m);
        if (self->pictures.empty() || self->pictures.back().no != pic->Head.FrameNo)
            self->pictures.push_back({pic->Head.FrameNo, pic->Dec.Width, pic->Dec.Height, md5_hex(packed(pic->Dec))});
        return 0; // consumed: nothing for the player to draw
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m);
        return pictures.size();
    }
    // The frame number of the last picture shown other than black (0: none).
    int last_no()
    {
        std::lock_guard<std::mutex> lock(m);
        for (auto it = pictures.rbegin(); it != pictures.rend(); ++it)
            if (it->no != 0)
                return it->no;
        return 0;
    }
};

void ignore_bmp(const PICTURE_RENDER_INFO*, void*) {}

struct Segment {
    MediaSpec spec;
    int removed; // index of an access unit lost on the way, -1 none
};


} // namespace

TEST(LiveDecode, OnePicturePerFrameEqualToFfmpegsDecode)
{
    ZTPlayInitPlayLib(4, 0, nullptr); // the desktop client
    const MediaSpec h264 = media_spec(Codec::H264, 320, 240, 12, 6);
    const MediaSpec h265 = media_spec(Codec::H265, 320, 240, 12, 6);
    const MediaSpec mjpeg = media_spec(Codec::MJPEG, 320, 240, 6, 1);
    struct Case {
        const char* name;
        unsigned kind;
        std::vector<Segment> segments;
    } cases[] = {
        {"h264 live", ZTPLAY_KIND_NET_STREAM, {{h264, -1}}},
        {"h265 live", ZTPLAY_KIND_NET_STREAM, {{h265, -1}}},
        {"mjpeg live", ZTPLAY_KIND_NET_STREAM, {{mjpeg, -1}}},
        // A lost P frame: nothing until the next key frame, which decodes clean.
        {"h264 lost P frame", ZTPLAY_KIND_NET_STREAM, {{h264, 2}}},
        {"h265 lost P frame", ZTPLAY_KIND_NET_STREAM, {{h265, 8}}},
        // The stream changes codec and size under the same instance.
        {"codec and size changes",
         ZTPLAY_KIND_NET_STREAM,
         {{media_spec(Codec::H264, 320, 240, 6, 6), -1},
          {media_spec(Codec::H265, 176, 144, 6, 3), -1},
          {media_spec(Codec::MJPEG, 160, 120, 3, 1), -1},
          {media_spec(Codec::H264, 352, 288, 6, 6), -1}}},
        // Decode-only play: no view, no picture callback, paced pictures to the render callback.
        {"h264 decode only", ZTPLAY_KIND_DECODE, {{h264, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> frames;
        std::vector<Seen> expected;
        int number = 0;
        for (const Segment& seg : c.segments) {
            std::string es = make_elementary_stream(seg.spec);
            ASSERT_FALSE(es.empty()) << spec_key(seg.spec);
            std::vector<AccessUnit> aus = load_access_units(es, seg.spec.codec);
            std::vector<std::string> ref = reference_md5(es, seg.spec.codec);
            ASSERT_EQ(aus.size(), size_t(seg.spec.frames));
            ASSERT_EQ(ref.size(), aus.size());
            bool gap = false;
            for (size_t i = 0; i < aus.size(); ++i) {
                ++number;
                if (int(i) == seg.removed) {
                    ASSERT_FALSE(aus[i].key) << "remove a P frame";
                    gap = true;
                    continue;
                }
                if (aus[i].key)
                    gap = false;
                frames.push_back(make_frame(aus[i], seg.spec, number, 1700000000000000ull + number * 40000ull));
                if (!gap)
                    expected.push_back({number, uint32_t(seg.spec.width), uint32_t(seg.spec.height), ref[i]});
            }
        }

        Collector seen;
        ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(c.kind);
        ASSERT_NE(h, nullptr);
        ZTPlayManyCallbacks cbs{};
        cbs.user = &seen;
        cbs.video_render = &Collector::render;
        ZTPlayRegisterManyCallbacks(h, &cbs);
        if (c.kind == ZTPLAY_KIND_NET_STREAM) {
            // Live view without a window hands its pictures to the client.
            PictureCallbackParam pic{};
            pic.callback = ignore_bmp;
            ZTPlayRegisterPictureCallback(h, &pic);
        }
        ASSERT_EQ(ZTPlayStartPlay(h), 0);
        for (auto& f : frames)
            EXPECT_EQ(ZTPlayInputNetFrame(h, as_frame(f), int(f.size())), 0);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (seen.count() < expected.size() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(150)); // nothing more may come
        ZTPlayStopPlay(h);
        ZTPlayDestroyPlayInstance(h);

        std::lock_guard<std::mutex> lock(seen.m);
        ASSERT_EQ(seen.pictures.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(seen.pictures[i].no, expected[i].no) << "picture " << i;
            EXPECT_EQ(seen.pictures[i].w, expected[i].w) << "picture " << i;
            EXPECT_EQ(seen.pictures[i].h, expected[i].h) << "picture " << i;
            EXPECT_EQ(seen.pictures[i].md5, expected[i].md5) << "frame " << expected[i].no;
        }
    }
}

// Streams decode through the process's decode gate: while its one pass is
// held, no stream gets a picture and their decoders wait in line; let go,
// every stream gets every picture.
TEST(LiveDecode, StreamsWaitAtAFullDecodeGateAndAllDecodeOnceItOpens)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const MediaSpec spec = media_spec(Codec::H264, 320, 240, 12, 6);
    const std::string es = make_elementary_stream(spec);
    ASSERT_FALSE(es.empty());
    const std::vector<AccessUnit> aus = load_access_units(es, spec.codec);
    ASSERT_EQ(aus.size(), size_t(spec.frames));
    constexpr int kStreams = 4;
    zt_decode_gate::set_limit_for_test(1);
    zt_decode_gate::Account held;
    zt_decode_gate::enter(held);
    std::vector<Collector> seen(kStreams);
    std::vector<ZTPLAY_HANDLE> handles;
    for (int s = 0; s < kStreams; ++s) {
        ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        ASSERT_NE(h, nullptr);
        ZTPlayManyCallbacks cbs{};
        cbs.user = &seen[s];
        cbs.video_render = &Collector::render;
        ZTPlayRegisterManyCallbacks(h, &cbs);
        PictureCallbackParam pic{};
        pic.callback = ignore_bmp;
        ZTPlayRegisterPictureCallback(h, &pic);
        ASSERT_EQ(ZTPlayStartPlay(h), 0);
        handles.push_back(h);
        for (size_t i = 0; i < aus.size(); ++i) {
            std::vector<uint8_t> f = make_frame(aus[i], spec, int(i + 1), 1700000000000000ull + (i + 1) * 40000ull);
            EXPECT_EQ(ZTPlayInputNetFrame(h, as_frame(f), int(f.size())), 0);
        }
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (zt_decode_gate::waiting_for_test() < size_t(kStreams) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(zt_decode_gate::waiting_for_test(), size_t(kStreams));
    for (Collector& c : seen)
        EXPECT_EQ(c.count(), 0u);
    zt_decode_gate::leave(held, 0);
    end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (Collector& c : seen)
        while (c.count() < aus.size() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (ZTPLAY_HANDLE h : handles) {
        ZTPlayStopPlay(h);
        ZTPlayDestroyPlayInstance(h);
    }
    zt_decode_gate::set_limit_for_test(0);
    for (int s = 0; s < kStreams; ++s)
        EXPECT_EQ(seen[s].count(), aus.size()) << "stream " << s;
}

// A hidden view decodes nothing: the frames before each newer key frame go
// undecoded, and once shown again the newest frame is decoded from the kept
// key frame (or from where the decoder stopped) and shown, nothing in between
// (black may stand in meanwhile); every later frame follows. Frames a full
// queue dropped meanwhile break the chain: the next key frame is waited for.
// With the sound open every picture is wanted and it decodes on as before.
TEST(LiveDecode, AHiddenViewDecodesNothingAndShowsTheNewestPictureOnceShownAgain)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const MediaSpec short_gop = media_spec(Codec::H264, 320, 240, 36, 6); // key frames 1, 7, 13, ...
    const MediaSpec long_gop = media_spec(Codec::H264, 320, 240, 320, 300); // key frames 1, 301
    struct Case {
        const char* name;
        const MediaSpec& spec;
        int hide_after, show_after; // frame numbers
        bool sound;
        uint64_t skipped;
        int next_shown; // the first frame shown once shown again
    } cases[] = {
        // Key frames 7, 13 and 19 come while hidden: 7 to 18 are never decoded.
        {"key frames while hidden", short_gop, 6, 22, false, 12, 22},
        {"no key frame while hidden", short_gop, 8, 12, false, 0, 12},
        // The queue of 250 frames overflows at frame 257.
        {"a full queue while hidden", long_gop, 6, 270, false, 0, 301},
        {"sound open", short_gop, 6, 22, true, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MediaSpec& spec = c.spec;
        const std::string es = make_elementary_stream(spec);
        ASSERT_FALSE(es.empty());
        const std::vector<AccessUnit> aus = load_access_units(es, spec.codec);
        const std::vector<std::string> ref = reference_md5(es, spec.codec);
        ASSERT_EQ(aus.size(), size_t(spec.frames));
        ASSERT_EQ(ref.size(), aus.size());
        Collector seen;
        ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        ASSERT_NE(h, nullptr);
        ZTPlayManyCallbacks cbs{};
        cbs.user = &seen;
        cbs.video_render = &Collector::render;
        ZTPlayRegisterManyCallbacks(h, &cbs);
        PictureCallbackParam pic{};
        pic.callback = ignore_bmp;
        ZTPlayRegisterPictureCallback(h, &pic);
        ZTPlaySetCushionRange(h, 1, 200); // paced as the client's live views are
        ASSERT_EQ(ZTPlayStartPlay(h), 0);
        if (c.sound) {
            ASSERT_EQ(ZTPlayOpenSound(h), 0);
        }
        auto feed = [&](int from, int to) {
            for (int n = from; n <= to; ++n) {
                std::vector<uint8_t> f = make_frame(aus[n - 1], spec, n, 1700000000000000ull + n * 40000ull);
                ZTPlayInputNetFrame(h, as_frame(f), int(f.size()));
            }
        };
        auto wait_for = [&](int no) {
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (seen.last_no() != no && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return seen.last_no() == no;
        };
        feed(1, c.hide_after);
        ASSERT_TRUE(wait_for(c.hide_after));

        const zt_play_counters::Counts k0 = zt_play_counters::read();
        EXPECT_EQ(ZTPlayKeepsFramesOnly(h), 0) << "shown";
        ASSERT_EQ(ZTPlaySetViewHidden(h, 1), 0);
        // Its frames may come late only while it decodes none of them.
        EXPECT_EQ(ZTPlayKeepsFramesOnly(h), c.sound ? 0 : 1) << "hidden";
        feed(c.hide_after + 1, c.show_after);
        if (c.sound) {
            ASSERT_TRUE(wait_for(c.show_after));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const zt_play_counters::Counts k1 = zt_play_counters::read();
        EXPECT_EQ(k1.hidden_skipped - k0.hidden_skipped, c.skipped);
        if (!c.sound) {
            EXPECT_EQ(k1.decoded - k0.decoded, 0u);
            EXPECT_EQ(seen.last_no(), c.hide_after) << "nothing new shown while hidden";
        }
        ASSERT_EQ(ZTPlaySetViewHidden(h, 0), 0);
        EXPECT_EQ(ZTPlayKeepsFramesOnly(h), 0) << "shown again";
        if (c.next_shown <= c.show_after) {
            ASSERT_TRUE(wait_for(c.show_after));
        }
        feed(c.show_after + 1, spec.frames);
        ASSERT_TRUE(wait_for(spec.frames));
        ZTPlayStopPlay(h);
        ZTPlayDestroyPlayInstance(h);

        std::vector<int> expected;
        for (int n = 1; n <= spec.frames; ++n)
            if (n <= c.hide_after || n >= c.next_shown)
                expected.push_back(n);
        std::lock_guard<std::mutex> lock(seen.m);
        std::vector<int> shown;
        for (const Seen& p : seen.pictures) {
            if (p.no == 0)
                continue; // black
            shown.push_back(p.no);
            EXPECT_EQ(p.md5, ref[size_t(p.no - 1)]) << "frame " << p.no;
        }
        EXPECT_EQ(shown, expected);
    }
}
