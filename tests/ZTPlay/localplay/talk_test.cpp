// Two-way talk in the player: a 1 kHz tone through the null microphone
// (ZT_AUDIO_INPUT_FILE) comes out as talk frames whose payloads ffmpeg
// decodes to a 1 kHz tone, for A-law, G.726-32 and AAC; the microphone
// level; and device audio played by the talk instance into the null
// output's copy (ZT_AUDIO_OUTPUT_FILE).
#include "localplay_fixture.h"

#include <cstdlib>

#include "Audio/apple/AppleAudioRecord.h"

using namespace lp_test;

namespace {

// Collects what the talk instance hands out. Frames are copied, as they are examined after the
// callback returns. Only on_frame wakes a waiter, since no test waits for a level.
struct Talk {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int> levels;
    static int on_frame(int length, const char* data, void* user)
    {
        auto* t = static_cast<Talk*>(user);
        std::lock_guard<std::mutex> lock(t->m);
        t->frames.emplace_back(data, data + length);
        t->cv.notify_all();
        return 0;
    }
    static void on_level(int level, int, void* user)
    {
        auto* t = static_cast<Talk*>(user);
        std::lock_guard<std::mutex> lock(t->m);
        t->levels.push_back(level);
    }
    // n counts all frames since this object was made, not those still to come. A caller waiting
    // for a new frame passes the old count plus one.
    bool wait_frames(size_t n, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, timeout, [&] { return frames.size() >= n; });
    }
};

// The peak frequency and RMS of raw PCM, by numpy.
std::pair<double, double> tone_of(const std::string& pcm, int rate, double skip = 0.0)
{
    std::string out = zt_test::command_output("/usr/bin/python3 " +
                                              zt_test::shell_quote(zt_test::source_dir() +
                                                                   "/tests/ZTPlay/localplay/tone_peak.py") +
                                              " " + zt_test::shell_quote(pcm) + " " + std::to_string(rate) + " " +
                                              std::to_string(skip));
    // If the script prints nothing, both values stay 0 and the frequency and strength checks of
    // the callers fail.
    double hz = 0, rms = 0;
    std::sscanf(out.c_str(), "%lf %lf", &hz, &rms);
    return {hz, rms};
}

std::string make_tone(const ScratchDir& dir, double seconds, int hz = 1000, double amplitude = 0.5)
{
    // The name depends on the frequency alone, so two tones of the same frequency in one directory
    // overwrite each other. The samples are 16-bit mono at 8000 Hz, 16000 bytes per second.
    const std::string path = dir.path("tone_" + std::to_string(hz) + ".s16");
    EXPECT_TRUE(zt_test::run_command(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i " +
        zt_test::shell_quote("aevalsrc=" + std::to_string(amplitude) + "*sin(2*PI*" + std::to_string(hz) +
                             "*t):s=8000:d=" + std::to_string(seconds)) +
        " -f s16le -ac 1 " + zt_test::shell_quote(path)));
    return path;
}

// These variables belong to the whole process and stay set after a test, so a later test that
// wants silence has to unset the input file itself.
void set_input(const std::string& path)
{
    setenv("ZT_AUDIO_DEVICE", "null", 1);
    setenv("ZT_AUDIO_INPUT_FILE", path.c_str(), 1);
}

} // namespace

TEST(Talk, MicrophoneToneBecomesTalkFramesInEveryCodec)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    ScratchDir dir;
    const std::string tone = make_tone(dir, 2.0);
    // A block of 960 PCM bytes is 480 samples, or 60 ms. A-law makes 480 bytes of it and G.726-32,
    // at 4 bits per sample, 240. With the 4-byte header a packet is 484 or 244 bytes, and a frame
    // of two packets 968 or 488. AAC takes 1024 samples per block and its size varies.
    struct Case {
        const char* name;
        int codec;
        int frame_codec;
        int block;       // PCM bytes per block
        size_t payload;  // 0: varies (AAC)
        uint8_t head[4]; // each packet's header
        uint16_t pack_len;
        const char* ffmpeg_format;
    } cases[] = {
        {"A-law", 1, ZT_ACODEC_PCMA, 960, 2 * (4 + 480), {0x00, 0x01, 0xF0, 0x00}, 484, "alaw"},
        {"G.726-32", 38, ZT_ACODEC_G726_32, 960, 2 * (4 + 240), {0x00, 0x01, 0x78, 0x00}, 244, "g726"},
        {"AAC", 10, ZT_ACODEC_AAC, 2048, 0, {0, 0, 0, 0}, 0, "aac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_input(tone);
        ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_DUAL_TALK);
        ASSERT_NE(h, nullptr);
        Talk talk;
        // The frame callback goes first: a level callback set before it has nothing to attach to.
        ASSERT_EQ(ZTPlayRegisterSetDualCallback(h, &Talk::on_frame, &talk), 0);
        ASSERT_EQ(ZTPlayRegisterSetAudioDbCallback(h, &Talk::on_level, &talk), 0);
        AudioTalkConfig_t cfg{8000, 16, c.codec, 1, 0};
        ASSERT_EQ(ZTPlayStartDualTalk(h, &cfg), 0);
        // 1.5 s of the tone: every frame holds two blocks.
        const size_t want = size_t(1.5 * 16000 / (2 * c.block));
        ASSERT_TRUE(talk.wait_frames(want, 10s));
        ASSERT_EQ(ZTPlayStopDualTalk(h), 0);
        ZTPlayDestroyPlayInstance(h);

        std::vector<uint8_t> stream;
        std::lock_guard<std::mutex> lock(talk.m);
        for (size_t i = 0; i < talk.frames.size(); ++i) {
            const std::vector<uint8_t>& f = talk.frames[i];
            ASSERT_GE(f.size(), size_t(ZT_FRAME_HEAD_LEN));
            const __ZT_FRAME_S__* hd = head(f);
            EXPECT_EQ(std::memcmp(hd->Magic, "ZTFm", 4), 0);
            EXPECT_EQ(hd->FrameType, 'A');
            EXPECT_EQ(hd->Codec, c.frame_codec);
            EXPECT_EQ(hd->FrameNo, int32_t(i + 1)) << "numbered from 1";
            EXPECT_EQ(hd->FrameSize, f.size() - ZT_FRAME_HEAD_LEN);
            EXPECT_EQ(hd->Time, hd->Pts);
            EXPECT_EQ(hd->Time % 1000, 0u) << "whole milliseconds";
            EXPECT_EQ(hd->AudioHead.SampleRate, 8000u);
            EXPECT_EQ(hd->AudioHead.Channels, 1);
            EXPECT_EQ(hd->AudioHead.BitsPerSample, 16);
            const uint8_t* p = f.data() + ZT_FRAME_HEAD_LEN;
            if (c.payload) {
                ASSERT_EQ(hd->FrameSize, c.payload);
                EXPECT_EQ(hd->AudioHead.PackLen, c.pack_len);
                const size_t half = c.payload / 2;
                EXPECT_EQ(std::memcmp(p, c.head, 4), 0);
                EXPECT_EQ(std::memcmp(p + half, c.head, 4), 0);
                // The 4-byte packet headers are left out, because ffmpeg's raw alaw and g726
                // inputs would decode them as sound.
                stream.insert(stream.end(), p + 4, p + half);
                stream.insert(stream.end(), p + half + 4, p + c.payload);
            } else {
                // Two ADTS frames; PackLen is the second one's length + 4.
                ASSERT_GT(hd->FrameSize, 14u);
                ASSERT_LE(hd->FrameSize, 2008u);
                ASSERT_EQ(p[0], 0xFF);
                // The ADTS frame length has 13 bits: the low 2 of byte 3, all of byte 4 and the
                // top 3 of byte 5. With 0 in those 2 bits, byte 4 = 0x20 and byte 5 = 0x5F it is
                // 256 + 2 = 258. It includes the header, so the second frame starts at that
                // offset.
                size_t first = (size_t(p[3] & 3) << 11) | (size_t(p[4]) << 3) | (p[5] >> 5);
                // Has to hold before p[first] is read, or the index could lie past the payload.
                ASSERT_LT(first, hd->FrameSize);
                EXPECT_EQ(p[first], 0xFF);
                EXPECT_EQ(hd->AudioHead.PackLen, hd->FrameSize - first + 4);
                stream.insert(stream.end(), p, p + hd->FrameSize);
            }
        }
        const std::string enc = dir.path(std::string("talk.") + c.ffmpeg_format);
        const std::string pcm = dir.path(std::string("talk_") + c.ffmpeg_format + ".s16");
        ASSERT_TRUE(write_bytes(enc, stream));
        // ADTS headers carry rate and channels, so AAC needs no more options. Raw A-law and G.726
        // carry neither, and G.726 also needs its code size, 4 bits for 32 kbit/s.
        std::string in = std::string(c.ffmpeg_format) == "aac" ? " -f aac" : std::string(" -f ") + c.ffmpeg_format +
                                                                                 " -ar 8000 -ac 1" +
                                                                                 (c.codec == 38 ? " -code_size 4" : "");
        ASSERT_TRUE(zt_test::run_command("ffmpeg -nostdin -hide_banner -loglevel error -y" + in + " -i " +
                                         zt_test::shell_quote(enc) + " -f s16le -ar 8000 -ac 1 " +
                                         zt_test::shell_quote(pcm)));
        auto [hz, rms] = tone_of(pcm, 8000, 0.2);
        EXPECT_NEAR(hz, 1000.0, 15.0);
        // A sine of half full scale has an RMS near 11585, so 3000 leaves wide room for coding
        // loss and still rules out near silence.
        EXPECT_GT(rms, 3000.0) << "the tone's strength came through";
        ASSERT_FALSE(talk.levels.empty());
        // A sine of half full scale: mean |sample| 10430, level 83.
        EXPECT_NEAR(talk.levels[talk.levels.size() / 2], 83, 2);
    }
}

TEST(Talk, LevelOfSilenceAndFullScaleAndAStartWithoutMicrophone)
{
    std::vector<uint8_t> silence(1920, 0), square(1920);
    for (size_t i = 0; i + 1 < square.size(); i += 2) {
        // Eight samples high and eight low. Using -32767 rather than -32768 gives every sample the
        // same magnitude.
        int16_t s = (i / 2) % 16 < 8 ? 32767 : -32767;
        std::memcpy(&square[i], &s, 2);
    }
    EXPECT_EQ(AppleAudioRecord::Level(silence.data(), silence.size()), 0);
    EXPECT_EQ(AppleAudioRecord::Level(square.data(), square.size()), 93);

    // The null microphone without a file gives silence, level 0.
    setenv("ZT_AUDIO_DEVICE", "null", 1);
    // The codec test leaves this variable set when both run in one process, and the microphone
    // would then play its tone.
    unsetenv("ZT_AUDIO_INPUT_FILE");
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_DUAL_TALK);
    Talk talk;
    EXPECT_EQ(ZTPlayRegisterSetAudioDbCallback(h, &Talk::on_level, &talk), 0) << "nothing to set it on yet";
    ASSERT_EQ(ZTPlayRegisterSetDualCallback(h, &Talk::on_frame, &talk), 0);
    // Set again now that a frame callback exists. The earlier call returned 0 but had nothing to
    // act on.
    ASSERT_EQ(ZTPlayRegisterSetAudioDbCallback(h, &Talk::on_level, &talk), 0);
    // A sample rate of 0 makes the start fail, and the same handle still starts with a valid
    // format afterwards.
    AudioTalkConfig_t bad{0, 16, 1, 1, 0};
    EXPECT_EQ(ZTPlayStartDualTalk(h, &bad), -1) << "no microphone for that format";
    AudioTalkConfig_t cfg{8000, 16, 1, 1, 0};
    ASSERT_EQ(ZTPlayStartDualTalk(h, &cfg), 0);
    ASSERT_TRUE(talk.wait_frames(2, 5s));
    ZTPlayStopDualTalk(h);
    {
        std::lock_guard<std::mutex> lock(talk.m);
        ASSERT_FALSE(talk.levels.empty());
        EXPECT_EQ(talk.levels.front(), 0);
    }
    // Frame numbers go on across a stop and a start.
    size_t before;
    {
        std::lock_guard<std::mutex> lock(talk.m);
        before = talk.frames.size();
    }
    ASSERT_EQ(ZTPlayStartDualTalk(h, &cfg), 0);
    ASSERT_TRUE(talk.wait_frames(before + 1, 5s));
    ZTPlayStopDualTalk(h);
    {
        std::lock_guard<std::mutex> lock(talk.m);
        // frames is never cleared, so index before is the first frame after the restart. With 3
        // frames before, frames[3] must carry number 4 and not 1.
        EXPECT_EQ(head(talk.frames[before])->FrameNo, int32_t(before + 1));
    }
    // Video is not a talk instance's business.
    std::vector<uint8_t> v = zt_test::make_frame({0, 0, 0, 1, 0x65}, ZT_VCODEC_H264, 'I', 1, 16, 16);
    EXPECT_EQ(ZTPlayInputNetFrame(h, zt_test::as_frame(v), int(v.size())), -1);
    ZTPlayDestroyPlayInstance(h);
}

TEST(Talk, DeviceAudioIsPlayed)
{
    ScratchDir dir;
    const std::string tone = make_tone(dir, 1.0, 1000, 0.5);
    // The tone as a device sends it: A-law frames of 20 ms.
    const std::string alaw = dir.path("device.alaw");
    ASSERT_TRUE(zt_test::run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f s16le -ar 8000 -ac 1 -i " +
                                     zt_test::shell_quote(tone) + " -f alaw " + zt_test::shell_quote(alaw)));
    std::vector<uint8_t> data = zt_test::read_file(alaw);
    const std::string played = dir.path("played.s16");
    setenv("ZT_AUDIO_DEVICE", "null", 1);
    // Set before the instance is made, so that its output is copied to the file from the
    // beginning.
    setenv("ZT_AUDIO_OUTPUT_FILE", played.c_str(), 1);
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_DUAL_TALK);
    int n = 0;
    // A-law is one byte per sample, so 160 bytes are 20 ms at 8000 Hz, and the 1 s tone gives 50
    // frames. A shorter rest at the end is not sent. No start call is made: the talk instance
    // takes device audio as it is.
    for (size_t pos = 0; pos + 160 <= data.size(); pos += 160, ++n) {
        __ZT_FRAME_S__ hd{};
        std::memcpy(hd.Magic, "ZTFm", 4);
        hd.FrameType = 'A';
        hd.Codec = ZT_ACODEC_PCMA;
        hd.FrameNo = n;
        hd.FrameSize = 160;
        hd.AudioHead.SampleRate = 8000;
        hd.AudioHead.Channels = 1;
        hd.AudioHead.BitsPerSample = 16;
        // The payload is one packet without the 4-byte header that the talk frames carry, so
        // PackLen equals FrameSize.
        hd.AudioHead.PackLen = 160;
        std::vector<uint8_t> f(sizeof hd + 160);
        std::memcpy(f.data(), &hd, sizeof hd);
        std::memcpy(f.data() + sizeof hd, data.data() + pos, 160);
        ASSERT_EQ(ZTPlayInputNetFrame(h, zt_test::as_frame(f), int(f.size())), 0);
        // Slightly faster than the 20 ms each frame lasts, so the output is not left waiting for
        // data.
        std::this_thread::sleep_for(15ms); // about the device's pace
    }
    // Gives audio still queued time to be played before the instance is destroyed and the file is
    // read.
    std::this_thread::sleep_for(300ms);
    ZTPlayDestroyPlayInstance(h);
    // Keeps later tests in this process from writing to a file in this test's directory.
    unsetenv("ZT_AUDIO_OUTPUT_FILE");
    auto [hz, rms] = tone_of(played, 8000, 0.3);
    EXPECT_NEAR(hz, 1000.0, 15.0);
    EXPECT_GT(rms, 1000.0);
}
