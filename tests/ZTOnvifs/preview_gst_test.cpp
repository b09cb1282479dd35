// Previews from GStreamer's RTSP server (Digest) through the device session:
// every mount reaches the data callback with the frame heads the preview
// writes, and ffmpeg decodes the payloads to exactly the pictures of the
// served clip.
#include "preview_fixture.h"
#include "zt_media_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace onvif_test;

namespace {

struct Mount {
    const char* name;
    uint8_t codec;         // video codec number in the heads
    const char* demuxer;   // ffmpeg's reader for the gathered payloads
    bool audio;
    int width, height;     // what the heads carry: the SPS's, else the encoder configuration's (JPEG)
};

class GstPreview : public ::testing::TestWithParam<Mount> {
protected:
    static void SetUpTestSuite() { ZTOnvifInit(); }
    static void TearDownTestSuite() { ZTOnvifRelease(); }
};

std::string clip_path(const std::string& mount)
{
    return zt_test::cache_dir() + "/onvif_" + mount + "_320x240_4s_r25.mkv";
}

std::vector<std::string> md5_lines(const std::string& cmd)
{
    std::vector<std::string> out;
    std::istringstream in(zt_test::command_output(cmd));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // "stream, dts, pts, duration, size, md5": keep size and md5
        std::size_t p = 0;
        for (int i = 0; i < 4 && p != std::string::npos; ++i)
            p = line.find(',', p + 1);
        out.push_back(p == std::string::npos ? line : line.substr(p + 1));
    }
    return out;
}

} // namespace

TEST_P(GstPreview, FramesReachTheCallbackAndDecodeToTheServedPictures)
{
    const Mount& m = GetParam();
    std::string cfg = std::string(R"({"profiles": 1, "gst": [")") + m.name + R"("], "stream_paths": [")" + m.name +
                      R"("], "cache": ")" + zt_test::cache_dir() + R"("})";
    OnvifSim sim(cfg);
    ASSERT_GT(sim.rtsp_port(), 0);
    ConnRecorder conn;
    void* dev = login(sim, conn);
    ASSERT_NE(dev, nullptr);

    PreviewRecorder rec;
    ZTNetPreviewParam pp = rec.param(0);
    int32_t index = ZTOnvifStartPreview(dev, &pp);
    ASSERT_GT(index, 0);
    // The clip holds 100 frames (4 s at 25/s).
    EXPECT_TRUE(rec.wait([&] { return rec.video_count() >= 75; }, 30000)) << rec.video_count() << " video frames";
    ZTOnvifStopPreview(dev, index);
    size_t after = 0;
    {
        std::lock_guard<std::mutex> l(rec.m);
        after = rec.frames.size();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ZTOnvifConnectionStop(&dev);

    std::lock_guard<std::mutex> l(rec.m);
    EXPECT_EQ(rec.frames.size(), after) << "frames after the stop";
    ASSERT_GE(rec.statuses.size(), 2u);
    EXPECT_EQ(rec.statuses[0], 201u);
    EXPECT_EQ(rec.statuses[1], 202u);
    for (size_t i = 2; i < rec.statuses.size(); ++i)
        EXPECT_EQ(rec.statuses[i], 204u) << "only the clip's end may follow";

    std::string es = sim.dir() + "/payloads." + m.demuxer;
    std::ofstream out(es, std::ios::binary);
    int32_t lastVideo = 0;
    uint64_t lastTime = 0;
    size_t audio = 0, audioBytes = 0;
    for (const Frame& f : rec.frames) {
        SCOPED_TRACE(f.head.FrameNo);
        ASSERT_EQ(std::memcmp(f.head.Magic, "ZTFm", 4), 0);
        EXPECT_EQ(f.head.FrameSize, f.length - 40);
        EXPECT_EQ(f.head.Channel & 0x7F, 0);
        EXPECT_EQ(f.head.Time, f.head.Pts);
        if (f.head.FrameType == 'A') {
            ++audio;
            audioBytes += f.payload.size();
            EXPECT_EQ(f.head.Codec, ZT_ACODEC_PCMU);
            EXPECT_EQ(f.head.AudioHead.SampleRate, 8000u);
            EXPECT_EQ(f.head.AudioHead.Channels, 1);
            EXPECT_EQ(f.head.AudioHead.BitsPerSample, 16);
            EXPECT_EQ(f.head.AudioHead.PackLen, f.head.FrameSize);
            EXPECT_EQ(f.head.FrameNo, lastVideo) << "audio carries the last video number";
            continue;
        }
        EXPECT_EQ(f.head.FrameNo, lastVideo + 1);
        if (lastVideo == 0)
            EXPECT_EQ(f.head.FrameType, 'I');
        EXPECT_TRUE(f.head.FrameType == 'I' || f.head.FrameType == 'P');
        lastVideo = f.head.FrameNo;
        EXPECT_EQ(f.head.Codec, m.codec);
        EXPECT_EQ(f.head.VideoHead.Width, m.width);
        EXPECT_EQ(f.head.VideoHead.Height, m.height);
        EXPECT_EQ(f.head.VideoHead.FrameRate, 25);
        EXPECT_EQ(f.head.VideoHead.Reserved, 1);
        EXPECT_EQ(f.head.VideoHead.Flags, 0);
        // Times follow the RTP clock; the first sender report may move them a little.
        EXPECT_GE(f.head.Time + 100000, lastTime);
        EXPECT_LT(f.head.Time, lastTime + 200000 + (lastTime ? 0 : f.head.Time));
        lastTime = f.head.Time;
        if (m.codec != ZT_VCODEC_JPEG_RTP) {
            ASSERT_GE(f.payload.size(), 5u);
            EXPECT_EQ(std::memcmp(f.payload.data(), "\0\0\0\1", 4), 0);
        } else {
            ASSERT_GE(f.payload.size(), 4u);
            EXPECT_EQ(f.payload[0], 0xFF);
            EXPECT_EQ(f.payload[1], 0xD8);
        }
        out.write(reinterpret_cast<const char*>(f.payload.data()), static_cast<std::streamsize>(f.payload.size()));
    }
    out.close();
    if (m.audio) // 8000 bytes a second beside at least 3 s of video
        EXPECT_GT(audioBytes, 16000u) << audio << " audio frames";
    else
        EXPECT_EQ(audio, 0u);

    // Decoded pictures equal the clip's own, frame for frame.
    std::string pix = m.codec == ZT_VCODEC_JPEG_RTP ? "yuvj420p" : "yuv420p";
    auto got = md5_lines("ffmpeg -v error -f " + std::string(m.demuxer) + " -i " + zt_test::shell_quote(es) +
                         " -pix_fmt " + pix + " -f framemd5 - 2>/dev/null");
    auto want = md5_lines("ffmpeg -v error -i " + zt_test::shell_quote(clip_path(m.name)) + " -map 0:v -pix_fmt " +
                          pix + " -f framemd5 - 2>/dev/null");
    ASSERT_EQ(got.size(), static_cast<size_t>(lastVideo));
    ASSERT_GE(want.size(), got.size());
    want.resize(got.size());
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Mounts, GstPreview,
                         ::testing::Values(Mount{"h264", ZT_VCODEC_H264, "h264", false, 320, 240},
                                           Mount{"h265", ZT_VCODEC_H265, "hevc", false, 320, 240},
                                           Mount{"mjpeg", ZT_VCODEC_JPEG_RTP, "mjpeg", false, 1920, 1080},
                                           Mount{"h264pcmu", ZT_VCODEC_H264, "h264", true, 320, 240}),
                         [](const ::testing::TestParamInfo<Mount>& i) { return std::string(i.param.name); });
