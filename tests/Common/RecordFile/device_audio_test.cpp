// Sound as the devices send it (two 20 ms blocks per frame, each opening
// with its 4-byte header; G.711 A-law or G.726) written to MP4 and AVI:
// ffprobe, ffmpeg, mediainfo and GStreamer find the right duration and
// sample count and hear the tone, not the headers; our reader gives the
// frames back. Video payloads that open with a 4-byte start code are stored
// as they came.
#include "recordfile_test_util.h"

using namespace rf_test;
using zt_test::AudioCodec;
using zt_test::Codec;

namespace {

constexpr double kToneHz = 440;
constexpr int kRate = 8000;
constexpr double kSeconds = 2.0;

// The tone's 20 ms blocks, two to a frame, each behind its header.
Frames device_audio(AudioCodec c)
{
    std::vector<std::vector<uint8_t>> blocks = zt_test::audio_payloads(zt_test::audio_spec(c, kSeconds));
    const uint8_t codec = c == AudioCodec::ALAW ? ZT_ACODEC_PCMA : ZT_ACODEC_G726_32;
    Frames out;
    for (size_t k = 0; k + 1 < blocks.size(); k += 2) {
        std::vector<uint8_t> payload;
        for (size_t b = k; b < k + 2; ++b) {
            const uint16_t words = uint16_t(blocks[b].size() / 2);
            const uint8_t hdr[4] = {0x00, 0x01, uint8_t(words), uint8_t(words >> 8)};
            payload.insert(payload.end(), hdr, hdr + 4);
            payload.insert(payload.end(), blocks[b].begin(), blocks[b].end());
        }
        std::vector<uint8_t> f = zt_test::make_audio_frame(payload, codec, kRate, int32_t(k / 2), kBase + k * 20000);
        reinterpret_cast<__ZT_FRAME_S__*>(f.data())->AudioHead.PackLen = uint16_t(blocks[k].size() + 4);
        out.push_back(std::move(f));
    }
    return out;
}

// Video and sound interleaved by time, video first at equal times.
Frames interleave(const Frames& video, const Frames& audio)
{
    Frames out;
    size_t a = 0;
    for (const auto& v : video) {
        while (a < audio.size() && head(audio[a])->Time < head(v)->Time)
            out.push_back(audio[a++]);
        out.push_back(v);
    }
    while (a < audio.size())
        out.push_back(audio[a++]);
    return out;
}

} // namespace

TEST(RecordFileDeviceAudio, BlocksWithHeadersPlayAsTheToneEverywhere)
{
    struct Case {
        const char* ext;
        AudioCodec audio;
    };
    const Case cases[] = {
        {"mp4", AudioCodec::ALAW},
        {"mp4", AudioCodec::G726_32},
        {"avi", AudioCodec::ALAW},
        // G.726 goes into AVI as A-law: no tag plays it alike everywhere.
        {"avi", AudioCodec::G726_32},
    };
    ScratchDir dir;
    const int frames = 50;
    zt_test::MediaSpec v = zt_test::media_spec(Codec::H264, 320, 240, frames, 25);
    const Frames video = zt_test::av_frames(v, zt_test::AudioSpec(), kBase);
    for (const Case& c : cases) {
        const bool g726 = c.audio == AudioCodec::G726_32;
        SCOPED_TRACE(std::string(c.ext) + (g726 ? " G.726" : " A-law"));
        const Frames audio = device_audio(c.audio);
        ASSERT_EQ(audio.size(), size_t(kSeconds * 25));
        const Frames in = interleave(video, audio);
        const std::string path = dir.path(std::string("dev.") + c.ext);
        ASSERT_EQ(write_record(path, in), 0);
        const bool mp4 = std::string(c.ext) == "mp4";

        Json::Value probe = ffprobe(path, "-count_frames -show_streams -show_format");
        Json::Value as = probe_stream(probe, "audio");
        EXPECT_EQ(as["codec_name"].asString(), "pcm_alaw");
        EXPECT_EQ(std::stoi(as["sample_rate"].asString()), kRate);
        // AVI's sound stream has no duration field: its chunks at its rate.
        double seconds = as.isMember("duration") ? std::stod(as["duration"].asString()) : 0;
        if (!as.isMember("duration")) {
            int num = 0, den = 1;
            std::sscanf(as["time_base"].asCString(), "%d/%d", &num, &den);
            seconds = std::stod(as["nb_frames"].asString()) * num / den;
        }
        EXPECT_NEAR(seconds, kSeconds, 0.021);
        EXPECT_EQ(std::stoi(probe_stream(probe, "video")["nb_read_frames"].asString()), frames);
        EXPECT_EQ(decode_errors(path), "");

        std::vector<int16_t> pcm = ffmpeg_pcm(path, dir.path("ff.s16"));
        EXPECT_NEAR(double(pcm.size()), kSeconds * kRate, 161) << "no header bytes taken for sound";
        EXPECT_GT(tone_share(pcm, kToneHz, kRate), 0.9) << "ffmpeg hears the tone";

        std::vector<int16_t> gst = gstreamer_pcm(path, mp4, dir.path("gst.s16"));
        EXPECT_NEAR(double(gst.size()), kSeconds * kRate, 161);
        EXPECT_GT(tone_share(gst, kToneHz, kRate), 0.9) << "GStreamer hears the tone";
        EXPECT_NEAR(discoverer_seconds(path), kSeconds, 0.05);

        Json::Value ma = mediainfo_track(path, "Audio");
        EXPECT_FALSE(ma.isNull());
        EXPECT_EQ(ma["SamplingRate"].asString(), "8000");
        EXPECT_NEAR(std::stod(ma.get("Duration", "0").asString()), kSeconds, 0.05);
        EXPECT_EQ(mediainfo_track(path, "Video")["FrameCount"].asString(), std::to_string(frames));

        // Our reader gives the sound back: A-law as sent (the headers in
        // place again; AVI a frame per block), G.726 as the A-law it was
        // stored as, a 20 ms block still a block.
        Frames got = read_record(path);
        EXPECT_TRUE(same_frames(mp4 ? mp4_form(video) : video, video_only(got)));
        Frames got_audio = audio_only(got);
        if (mp4 && !g726) {
            EXPECT_TRUE(same_frames(audio, got_audio));
            continue;
        }
        ASSERT_EQ(got_audio.size(), audio.size() * (mp4 ? 1 : 2));
        std::vector<uint8_t> sent, back;
        for (const auto& f : audio)
            sent.insert(sent.end(), f.begin() + ZT_FRAME_HEAD_LEN, f.end());
        size_t alaw_bytes = 0;
        for (size_t i = 0; i < got_audio.size(); ++i) {
            const __ZT_FRAME_S__* h = head(got_audio[i]);
            EXPECT_EQ(h->Codec, ZT_ACODEC_PCMA);
            EXPECT_EQ(h->Time, head(audio[mp4 ? i : i / 2])->Time);
            EXPECT_EQ(h->AudioHead.PackLen, g726 ? 160 : 164);
            alaw_bytes += h->FrameSize;
            back.insert(back.end(), got_audio[i].begin() + ZT_FRAME_HEAD_LEN, got_audio[i].end());
        }
        if (g726)
            EXPECT_EQ(alaw_bytes, size_t(kSeconds * kRate));
        else
            EXPECT_EQ(back, sent);
    }
}

TEST(RecordFileDeviceAudio, PayloadOpeningWithAFourByteCodeIsStoredAsItCame)
{
    // A key frame as libx264 makes it: SPS behind 00 00 00 01, the later
    // units behind 00 00 01. The private format and AVI keep it byte for
    // byte; MP4 stores each unit length-prefixed, which other players read.
    ScratchDir dir;
    zt_test::MediaSpec v = zt_test::media_spec(Codec::H264, 320, 240, 20, 10);
    const Frames in = zt_test::av_frames(v, zt_test::AudioSpec(), kBase);
    bool mixed = false;
    for (const auto& f : in) {
        const uint8_t* p = f.data() + ZT_FRAME_HEAD_LEN;
        const std::vector<uint8_t> tail(p + 4, f.data() + f.size());
        const uint8_t three[4] = {0, 0, 1, 0};
        mixed |= p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1 &&
                 std::search(tail.begin(), tail.end(), three, three + 3) != tail.end();
    }
    ASSERT_TRUE(mixed) << "the fixture has such frames";
    for (const char* ext : {"dat", "avi", "mp4"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.path(std::string("as_is.") + ext);
        ASSERT_EQ(write_record(path, in), 0);
        EXPECT_TRUE(same_frames(std::string(ext) == "mp4" ? mp4_form(in) : standard_form(in), read_record(path)));
        if (std::string(ext) != "dat") {
            EXPECT_EQ(decode_errors(path), "");
            EXPECT_EQ(framemd5("-i " + zt_test::shell_quote(path)).size(), in.size());
        }
    }
    // The private format's bytes are the frames received.
    const std::string dat = dir.path("as_is.dat");
    EXPECT_TRUE(same_frames(in, read_record(dat)));
}
