// Previews from GStreamer's RTSP server (Digest) through the device session:
// every mount reaches the data callback with the frame heads the preview
// writes, one frame per picture and a key frame per random access point as
// ffprobe counts them in the served clip (several slices per picture, H.265
// IDR_N_LP and open-GOP CRA, a cropped size), and ffmpeg decodes the
// payloads to exactly the pictures of the clip.
#include "preview_fixture.h"
#include "zt_media_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

using namespace onvif_test;

namespace {

struct Mount {
    const char* name;
    uint8_t codec;         // video codec number in the heads
    const char* demuxer;   // ffmpeg's reader for the gathered payloads
    bool audio;
    int width, height;     // the stream's displayed size: what the heads and the profile carry
    bool reordered;        // B frames: times go back and forth
};

class GstPreview : public ::testing::TestWithParam<Mount> {
protected:
    static void SetUpTestSuite() { ZTOnvifInit(); }
    static void TearDownTestSuite() { ZTOnvifRelease(); }
};

std::string clip_path(const Mount& m)
{
    return zt_test::cache_dir() + "/onvif_" + m.name + "_" + std::to_string(m.width) + "x" +
           std::to_string(m.height) + "_4s_r25_v2.mkv";
}

// ffprobe's packets of the clip's video: (pictures, key frames).
std::pair<size_t, size_t> probe_counts(const std::string& clip)
{
    std::istringstream in(zt_test::command_output("ffprobe -v error -select_streams v -show_entries packet=flags "
                                                  "-of csv=p=0 " + zt_test::shell_quote(clip)));
    std::string line;
    size_t packets = 0, keys = 0;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        ++packets;
        keys += line.find('K') != std::string::npos;
    }
    return {packets, keys};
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

// The frame without the parameter sets that the server repeats between the
// slices of a key picture: legal in a frame, but ffmpeg's raw H.264 reader
// would take each as the start of a new picture. They repeat the ones in
// front, so the pictures stay the same.
std::vector<uint8_t> without_inner_parameter_sets(const std::vector<uint8_t>& f)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 4 <= f.size(); ++i)
        if (f[i] == 0 && f[i + 1] == 0 && f[i + 2] == 0 && f[i + 3] == 1)
            starts.push_back(i);
    std::vector<uint8_t> out;
    bool slice = false;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] : f.size();
        int type = starts[k] + 4 < f.size() ? f[starts[k] + 4] & 0x1F : 0;
        if (slice && (type == 7 || type == 8))
            continue;
        slice = slice || (type >= 1 && type <= 5);
        out.insert(out.end(), f.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                   f.begin() + static_cast<std::ptrdiff_t>(end));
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
    // The whole clip (100 pictures, 4 s at 25/s), served from its start.
    std::pair<size_t, size_t> want = probe_counts(clip_path(m));
    ASSERT_EQ(want.first, 100u);
    EXPECT_TRUE(rec.wait([&] { return rec.video_count() >= want.first; }, 30000)) << rec.video_count()
                                                                                  << " video frames";
    // Nothing beyond the clip follows.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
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
    size_t keys = 0;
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
        if (lastVideo == 0) {
            EXPECT_EQ(f.head.FrameType, 'I');
        }
        EXPECT_TRUE(f.head.FrameType == 'I' || f.head.FrameType == 'P');
        keys += f.head.FrameType == 'I';
        lastVideo = f.head.FrameNo;
        EXPECT_EQ(f.head.Codec, m.codec);
        EXPECT_EQ(f.head.VideoHead.Width, m.width);
        EXPECT_EQ(f.head.VideoHead.Height, m.height);
        EXPECT_EQ(f.head.VideoHead.FrameRate, 25);
        EXPECT_EQ(f.head.VideoHead.Reserved, 1);
        EXPECT_EQ(f.head.VideoHead.Flags, 0);
        // Times follow the RTP clock; the first sender report may move them a
        // little, B frames (decoding order) go back by up to three pictures.
        uint64_t back = m.reordered ? 250000 : 100000;
        EXPECT_GE(f.head.Time + back, lastTime);
        EXPECT_LT(f.head.Time, lastTime + 100000 + back + (lastTime ? 0 : f.head.Time));
        lastTime = f.head.Time;
        if (m.codec != ZT_VCODEC_JPEG_RTP) {
            ASSERT_GE(f.payload.size(), 5u);
            EXPECT_EQ(std::memcmp(f.payload.data(), "\0\0\0\1", 4), 0);
        } else {
            ASSERT_GE(f.payload.size(), 4u);
            EXPECT_EQ(f.payload[0], 0xFF);
            EXPECT_EQ(f.payload[1], 0xD8);
        }
        std::vector<uint8_t> es = m.codec == ZT_VCODEC_H264 ? without_inner_parameter_sets(f.payload) : f.payload;
        out.write(reinterpret_cast<const char*>(es.data()), static_cast<std::streamsize>(es.size()));
    }
    out.close();
    EXPECT_EQ(static_cast<size_t>(lastVideo), want.first) << "one frame per picture";
    EXPECT_EQ(keys, want.second) << "one key frame per random access point";
    // The profile announces the stream's own size.
    for (const Json::Value& r : sim.requests()) {
        if (r["op"].asString() != "GetProfiles" || !r.isMember("file"))
            continue;
        std::string answer = sim.file(std::regex_replace(r["file"].asString(), std::regex("\\.xml$"), ".answer"));
        std::smatch size;
        ASSERT_TRUE(std::regex_search(answer, size, std::regex("<tt:Width>(\\d+)</tt:Width><tt:Height>(\\d+)")))
            << answer.substr(0, 300);
        EXPECT_EQ(std::stoi(size[1]), m.width);
        EXPECT_EQ(std::stoi(size[2]), m.height);
    }
    if (m.audio) // 8000 bytes a second beside at least 3 s of video
        EXPECT_GT(audioBytes, 16000u) << audio << " audio frames";
    else
        EXPECT_EQ(audio, 0u);

    // Decoded pictures equal the clip's own, frame for frame.
    std::string pix = m.codec == ZT_VCODEC_JPEG_RTP ? "yuvj420p" : "yuv420p";
    auto got = md5_lines("ffmpeg -v error -f " + std::string(m.demuxer) + " -i " + zt_test::shell_quote(es) +
                         " -pix_fmt " + pix + " -f framemd5 - 2>/dev/null");
    auto clip = md5_lines("ffmpeg -v error -i " + zt_test::shell_quote(clip_path(m)) + " -map 0:v -pix_fmt " +
                          pix + " -f framemd5 - 2>/dev/null");
    ASSERT_EQ(got.size(), static_cast<size_t>(lastVideo));
    EXPECT_EQ(got, clip);
}

INSTANTIATE_TEST_SUITE_P(Mounts, GstPreview,
                         ::testing::Values(Mount{"h264", ZT_VCODEC_H264, "h264", false, 320, 240, false},
                                           Mount{"h264slices", ZT_VCODEC_H264, "h264", false, 320, 240, false},
                                           Mount{"h264crop", ZT_VCODEC_H264, "h264", false, 640, 360, false},
                                           Mount{"h265", ZT_VCODEC_H265, "hevc", false, 320, 240, false},
                                           Mount{"h265cra", ZT_VCODEC_H265, "hevc", false, 320, 240, true},
                                           Mount{"mjpeg", ZT_VCODEC_JPEG_RTP, "mjpeg", false, 320, 240, false},
                                           Mount{"h264pcmu", ZT_VCODEC_H264, "h264", true, 320, 240, false}),
                         [](const ::testing::TestParamInfo<Mount>& i) { return std::string(i.param.name); });
