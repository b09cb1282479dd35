// What we write is what other programs read: ffprobe, ffmpeg, mediainfo and
// GStreamer see the codecs, sizes, frame counts and durations of the
// recording, decode it without a complaint, and the pictures are the very
// pictures of the source stream.
#include "recordfile_test_util.h"

using namespace rf_test;
using zt_test::AudioCodec;
using zt_test::Codec;

namespace {

struct ToolCase {
    const char* name;
    const char* ext;
    Codec video;
    AudioCodec audio;
    const char* video_codec; // ffprobe's name
    const char* audio_codec;
    const char* mi_video; // mediainfo's format (AVI: by the compressor code)
    const char* mi_audio;   // empty: mediainfo and GStreamer do not know the code
};

const char* es_format(Codec c) { return c == Codec::H264 ? "h264" : c == Codec::H265 ? "hevc" : "mjpeg"; }

std::vector<int64_t> packet_dts(const std::string& path, const std::string& stream)
{
    Json::Value p = ffprobe(path, "-select_streams " + stream + " -show_packets -show_entries packet=dts_time,dts");
    std::vector<int64_t> dts;
    for (const auto& pk : p["packets"])
        dts.push_back(pk["dts"].isString() ? std::stoll(pk["dts"].asString()) : pk["dts"].asInt64());
    return dts;
}

std::string gstreamer_play(const std::string& path, bool mp4, bool audio, bool decode_audio)
{
    // Each "d." takes the next pad the demuxer offers.
    std::string cmd = "timeout 120 gst-launch-1.0 -q filesrc location=" + zt_test::shell_quote(path) + " ! " +
                      (mp4 ? "qtdemux" : "avidemux") + " name=d d. ! queue ! decodebin ! fakesink sync=false";
    if (audio)
        cmd += std::string(" d. ! queue ! ") + (decode_audio ? "decodebin ! " : "") + "fakesink sync=false";
    return zt_test::command_output(quiet(cmd + "; echo exit=$?"));
}

} // namespace

TEST(RecordFileOutsideTools, ReadByFfprobeMediainfoAndGstreamer)
{
    const ToolCase cases[] = {
        {"mp4 H.264 + AAC", "mp4", Codec::H264, AudioCodec::AAC, "h264", "aac", "AVC", "AAC"},
        {"mp4 H.265 + A-law", "mp4", Codec::H265, AudioCodec::ALAW, "hevc", "pcm_alaw", "HEVC", "ADPCM"},
        {"mp4 H.264 + G.726 as A-law", "mp4", Codec::H264, AudioCodec::G726_32, "h264", "pcm_alaw", "AVC", "ADPCM"},
        {"mp4 MJPEG", "mp4", Codec::MJPEG, AudioCodec::None, "mjpeg", "", "JPEG", ""},
        {"avi H.264", "avi", Codec::H264, AudioCodec::None, "h264", "", "AVC", ""},
        {"avi H.264 + A-law", "avi", Codec::H264, AudioCodec::ALAW, "h264", "pcm_alaw", "AVC", "ADPCM"},
        {"avi H.265", "avi", Codec::H265, AudioCodec::None, "hevc", "", "H.265", ""},
        {"avi H.265 + A-law", "avi", Codec::H265, AudioCodec::ALAW, "hevc", "pcm_alaw", "H.265", "ADPCM"},
        {"avi MJPEG", "avi", Codec::MJPEG, AudioCodec::None, "mjpeg", "", "JPEG", ""},
        {"avi MJPEG + A-law", "avi", Codec::MJPEG, AudioCodec::ALAW, "mjpeg", "pcm_alaw", "JPEG", "ADPCM"},
        // ADTS AAC (0x1600) is known to ffmpeg, not to mediainfo or GStreamer.
        {"avi H.264 + AAC", "avi", Codec::H264, AudioCodec::AAC, "h264", "aac", "AVC", ""},
    };
    ScratchDir dir;
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = 50;
        zt_test::MediaSpec v = zt_test::media_spec(c.video, 320, 240, frames, 25);
        Frames in = zt_test::av_frames(v, zt_test::audio_spec(c.audio, 2.0), kBase);
        ASSERT_FALSE(in.empty());
        std::string path = dir.path(std::string("t.") + c.ext);
        ASSERT_EQ(write_record(path, in), 0);
        const bool mp4 = std::string(c.ext) == "mp4";
        const bool audio = c.audio != AudioCodec::None;

        Json::Value probe = ffprobe(path);
        Json::Value vs = probe_stream(probe, "video");
        EXPECT_EQ(vs["codec_name"].asString(), c.video_codec);
        EXPECT_EQ(vs["width"].asInt(), 320);
        EXPECT_EQ(vs["height"].asInt(), 240);
        EXPECT_EQ(std::stoi(vs["nb_frames"].asString()), frames);
        EXPECT_NEAR(std::stod(vs["duration"].asString()), frames / 25.0, 0.001)
            << "from the first frame to one frame after the last";
        if (audio) {
            Json::Value as = probe_stream(probe, "audio");
            EXPECT_EQ(as["codec_name"].asString(), c.audio_codec);
            EXPECT_EQ(std::stoi(as["sample_rate"].asString()), c.audio == AudioCodec::AAC ? 16000 : 8000);
        } else {
            EXPECT_TRUE(probe_stream(probe, "audio").isNull());
        }

        for (const std::string stream : {"v:0", "a:0"}) {
            if (stream == "a:0" && !audio)
                continue;
            std::vector<int64_t> dts = packet_dts(path, stream);
            EXPECT_FALSE(dts.empty()) << stream;
            for (size_t i = 1; i < dts.size(); ++i)
                ASSERT_LT(dts[i - 1], dts[i]) << stream << " packet " << i;
        }
        EXPECT_EQ(decode_errors(path), "");

        std::string es = zt_test::make_elementary_stream(v);
        std::vector<std::string> want = framemd5(std::string("-f ") + es_format(c.video) + " -i " + zt_test::shell_quote(es));
        std::vector<std::string> got = framemd5("-i " + zt_test::shell_quote(path));
        EXPECT_EQ(want.size(), size_t(frames));
        EXPECT_EQ(got, want);

        Json::Value mv = mediainfo_track(path, "Video");
        EXPECT_EQ(mv["Format"].asString(), c.mi_video);
        EXPECT_EQ(mv["FrameCount"].asString(), std::to_string(frames));
        EXPECT_NEAR(std::stod(mv.get("Duration", "0").asString()), frames / 25.0, 0.05);
        const bool known = *c.mi_audio != 0;
        if (audio && known) {
            EXPECT_EQ(mediainfo_track(path, "Audio")["Format"].asString(), c.mi_audio);
        }

        // The sound is the 440 Hz tone for its whole length, to ffmpeg,
        // GStreamer and mediainfo.
        if (audio) {
            const int rate = c.audio == AudioCodec::AAC ? 16000 : 8000;
            std::vector<int16_t> pcm = ffmpeg_pcm(path, dir.path("ff.s16"), rate);
            EXPECT_NEAR(double(pcm.size()) / rate, frames / 25.0, 0.07);
            EXPECT_GT(tone_share(pcm, 440, rate), 0.9) << "ffmpeg hears the tone";
            if (known) {
                std::vector<int16_t> gst = gstreamer_pcm(path, mp4, dir.path("gst.s16"), rate);
                EXPECT_NEAR(double(gst.size()) / rate, frames / 25.0, 0.07);
                EXPECT_GT(tone_share(gst, 440, rate), 0.9) << "GStreamer hears the tone";
                EXPECT_NEAR(std::stod(mediainfo_track(path, "Audio").get("Duration", "0").asString()), frames / 25.0,
                            0.07);
            }
        }
        EXPECT_NEAR(discoverer_seconds(path), frames / 25.0, 0.07);

        std::string gst = gstreamer_play(path, mp4, audio, known);
        EXPECT_NE(gst.find("exit=0"), std::string::npos) << gst;
        EXPECT_EQ(gst.find("ERROR"), std::string::npos) << gst;
    }
}
