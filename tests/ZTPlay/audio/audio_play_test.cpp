// Playback: bad device frames, pre-roll and hand-over, volume and mute, the
// queue model and the null device's real-time rate, the AAC encoder.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Audio/AudioRenderWrapper.h"
#include "Audio/ZTAudioBuffer.h"
#include "Audio/aac/aac_decode.h"
#include "Audio/aac/aac_encode.h"
#include "Audio/apple/AppleAudioPlay.h"
#include "Audio/zt_audio_queue.h"
#include "audio_test_util.h"
#include "zt_command.h"

using namespace zt_audio_test;

namespace {

// Keep the tests off any real sound card; one test clears it again.
const int kForceNull = setenv("ZT_AUDIO_DEVICE", "null", 0);

std::vector<uint8_t> alaw_frame(int rate = 8000, int bits = 16, size_t len = 320, int pack = 160)
{
    std::vector<uint8_t> payload(len, 0xD5); // A-law near-silence
    return make_frame(ZT_ACODEC_PCMA, rate, 1, bits, pack, payload.data(), payload.size());
}

AppleAudioPlay* player(AudioRenderWrapper& w) { return static_cast<AppleAudioPlay*>(w.PlayObject()); }

std::vector<uint8_t> aac_file(const std::string& name, const std::string& args)
{
    return read_file(media(name, "-f lavfi -i \"sine=frequency=1000:sample_rate=48000:duration=1\" " + args));
}

} // namespace

// A frame whose packets do not add up, or that is not AAC, fails alone: the
// next good frame plays as usual.
TEST(AudioPlay, BadFramesFailAloneAndDoNotAbort)
{
    auto adts = adts_frames(aac_file("bad.aac", "-ac 1 -c:a aac -b:a 64k -f adts"));
    ASSERT_GT(adts.size(), 10u);
    std::vector<uint8_t> truncated(adts[5].begin(), adts[5].begin() + long(adts[5].size() / 2));
    std::vector<uint8_t> not_adts(200, 0x00);
    struct Case {
        const char* name;
        std::vector<uint8_t> bad;
        std::vector<uint8_t> good;
    } cases[] = {
        {"payload not a multiple of the pack length", alaw_frame(8000, 16, 300, 160), alaw_frame()},
        {"pack length 0", alaw_frame(8000, 16, 320, 0), alaw_frame()},
        {"bytes that are not ADTS",
         make_frame(ZT_ACODEC_AAC, 48000, 1, 16, 200, not_adts.data(), not_adts.size()),
         make_frame(ZT_ACODEC_AAC, 48000, 1, 16, int(adts[6].size()), adts[6].data(), adts[6].size())},
        {"ADTS frame cut short",
         make_frame(ZT_ACODEC_AAC, 48000, 1, 16, int(truncated.size()), truncated.data(), truncated.size()),
         make_frame(ZT_ACODEC_AAC, 48000, 1, 16, int(adts[7].size()), adts[7].data(), adts[7].size())},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        PcmCollector pcm(0);
        AudioRenderWrapper w;
        w.SetCallbacks(pcm.block);
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(w.Update(head(c.good)), 0);
        size_t before = pcm.pcm.size();
        ASSERT_GT(before, 0u);
        EXPECT_EQ(w.Update(head(c.bad)), -1);
        EXPECT_EQ(w.Update(head(c.good)), 0);
        EXPECT_GT(pcm.pcm.size(), before);
    }
}

// A frame that carries no packets (FrameSize 0) decodes nothing and reads
// nothing beyond its 40-byte head, whatever its pack length says.
TEST(AudioPlay, FrameWithoutPayloadReadsOnlyItsHead)
{
    const struct {
        int codec, pack;
    } cases[] = {{ZT_ACODEC_PCMA, 164}, {ZT_ACODEC_PCMU, 4}, {ZT_ACODEC_G726_32, 84}, {ZT_ACODEC_AAC, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        PcmCollector pcm(0);
        AudioRenderWrapper w;
        w.SetCallbacks(pcm.block);
        std::vector<uint8_t> empty = make_frame(c.codec, 8000, 1, 16, c.pack, nullptr, 0);
        ASSERT_EQ(empty.size(), size_t(ZT_FRAME_HEAD_LEN)); // the heap block ends with the head
        EXPECT_EQ(w.Update(head(empty)), 0);
        EXPECT_EQ(w.Update(head(empty)), 0);
        EXPECT_TRUE(pcm.pcm.empty());
    }
    // Then a frame with packets still plays.
    PcmCollector pcm(0);
    AudioRenderWrapper w;
    w.SetCallbacks(pcm.block);
    std::vector<uint8_t> empty = make_frame(ZT_ACODEC_PCMA, 8000, 1, 16, 160, nullptr, 0);
    EXPECT_EQ(w.Update(head(empty)), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.Update(head(alaw_frame())), 0);
    EXPECT_GT(pcm.pcm.size(), 0u);
}

// Several AAC frames in one packet decode to far more PCM than the room made
// per frame: the buffer grows and every sample arrives.
TEST(AudioPlay, LargeAacPacketDecodesWhole)
{
    std::string enc = media("big.aac", "-f lavfi -i \"sine=frequency=1000:sample_rate=48000:duration=1\" "
                                       "-ac 2 -c:a aac -b:a 16k -f adts");
    std::string dec = media("big.s16", "-i " + zt_test::shell_quote(enc) + " -ac 2 -f s16le");
    auto adts = adts_frames(read_file(enc));
    auto expected = to_samples(read_file(dec));
    ASSERT_GE(adts.size(), 40u);
    std::vector<uint8_t> packet;
    for (size_t i = 0; i < 40; ++i)
        packet.insert(packet.end(), adts[i].begin(), adts[i].end());
    ASSERT_LT(packet.size() * 8, 40u * 1024 * 2 * 2); // more PCM than 8 x payload

    PcmCollector pcm(0);
    AudioRenderWrapper w;
    w.SetCallbacks(pcm.block);
    auto f = make_frame(ZT_ACODEC_AAC, 48000, 2, 16, int(packet.size()), packet.data(), packet.size());
    ASSERT_EQ(w.Update(head(f)), 0);
    auto got = to_samples(pcm.pcm);
    ASSERT_EQ(got.size(), 40u * 1024 * 2);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_LE(std::abs(int(got[i]) - int(expected[i])), 2) << i;
}

// Decoders make 16-bit samples, so the queue plays 16-bit whatever the head says.
TEST(AudioPlay, PlaysSixteenBitWhateverTheHeadSays)
{
    for (int bits : {8, 16, 24}) {
        SCOPED_TRACE(bits);
        AudioRenderWrapper w;
        auto f = alaw_frame(8000, bits);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(w.Update(head(f)), 0);
        ASSERT_NE(player(w)->Queue(), nullptr);
        const zt_aq_format* fmt = zt_aq_get_format(player(w)->Queue());
        EXPECT_EQ(fmt->bits_per_channel, 16u);
        EXPECT_EQ(fmt->bytes_per_frame, 2u);
        EXPECT_EQ(fmt->sample_rate, 8000.0);
    }
}

// Nothing plays before 1920 bytes are buffered; the PCM callback's answer
// decides whether the device gets the PCM too.
TEST(AudioPlay, PreRollAndPcmHandOver)
{
    struct Case {
        int answer;
        bool device_opens;
        int result;
    } cases[] = {{0, false, 0}, {1, true, 0}, {7, false, -1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.answer);
        PcmCollector pcm(c.answer);
        AudioRenderWrapper w;
        w.SetCallbacks(pcm.block);
        auto f = alaw_frame();
        EXPECT_EQ(w.Update(head(f)), 0);
        EXPECT_EQ(w.Update(head(f)), 0);
        EXPECT_EQ(pcm.calls, 0); // 1280 bytes: still pre-rolling
        EXPECT_EQ(w.Update(head(f)), c.result);
        EXPECT_EQ(pcm.calls, 1);
        EXPECT_EQ(pcm.pcm.size(), 1920u);
        EXPECT_EQ(player(w)->Queue() != nullptr, c.device_opens);
    }
}

TEST(AudioPlay, VolumeAndMute)
{
    AudioRenderWrapper w;
    // Held by the wrapper until there is a device, then applied at open.
    EXPECT_EQ(w.SetVolume(30), 0);
    EXPECT_EQ(w.SetMute(true), 0);
    EXPECT_EQ(w.GetVolume(), 30);
    EXPECT_EQ(w.GetMute(), 1);
    auto f = alaw_frame();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(w.Update(head(f)), 0);
    zt_aq_ref q = player(w)->Queue();
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(zt_aq_get_volume(q), 0.0f);
    EXPECT_EQ(w.SetMute(false), 0);
    EXPECT_FLOAT_EQ(zt_aq_get_volume(q), 0.3f);

    struct Step {
        const char* op;
        int value;
        float queue_volume;
    } steps[] = {{"volume", 150, 1.0f}, {"volume", -10, 0.0f}, {"volume", 40, 0.4f},
                 {"mute", 1, 0.0f},     {"mute", 0, 0.4f},     {"volume", 100, 1.0f}};
    for (auto& s : steps) {
        SCOPED_TRACE(std::string(s.op) + " " + std::to_string(s.value));
        if (std::string(s.op) == "volume")
            EXPECT_EQ(w.SetVolume(s.value), 0);
        else
            EXPECT_EQ(w.SetMute(s.value != 0), 0);
        EXPECT_FLOAT_EQ(zt_aq_get_volume(q), s.queue_volume);
    }
    EXPECT_EQ(w.GetVolume(), 100);
}

// A new sample rate restarts the playback object; its queue reopens with it.
TEST(AudioPlay, FormatChangeReopensQueue)
{
    AudioRenderWrapper w;
    for (int rate : {8000, 16000}) {
        auto f = alaw_frame(rate);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(w.Update(head(f)), 0);
        ASSERT_NE(player(w)->Queue(), nullptr);
        EXPECT_EQ(zt_aq_get_format(player(w)->Queue())->sample_rate, double(rate));
    }
}

// With no data the last queued buffer comes back as silence, so the device
// never runs dry and all others stay free.
TEST(AudioPlay, IdleQueueCyclesSilence)
{
    AudioRenderWrapper w;
    auto f = alaw_frame(48000);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(w.Update(head(f)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // 30 blocks at 48 kHz
    EXPECT_EQ(player(w)->FreeBufferCount(), AppleAudioPlay::kBufferCount - 1);
}

namespace {

struct Counter {
    std::mutex m;
    std::condition_variable cv;
    int played = 0;
    int enqueued = 0;
    int total = 0;
};

void refill(void* user, zt_aq_ref q, zt_aq_buffer* b)
{
    auto* c = static_cast<Counter*>(user);
    std::lock_guard<std::mutex> lock(c->m);
    ++c->played;
    if (c->enqueued < c->total) {
        ++c->enqueued;
        zt_aq_enqueue(q, b);
    }
    c->cv.notify_all();
}

zt_aq_format mono16(double rate)
{
    zt_aq_format f{};
    f.sample_rate = rate;
    f.format_flags = 12;
    f.channels_per_frame = 1;
    f.bits_per_channel = 16;
    f.bytes_per_frame = f.bytes_per_packet = 2;
    f.frames_per_packet = 1;
    return f;
}

} // namespace

// The null device consumes buffers at the real-time rate: 20 s of audio take 20 s.
TEST(AudioQueue, NullDevicePlaysInRealTime)
{
    zt_aq_format f = mono16(48000); // 960 bytes = 10 ms
    Counter c;
    c.total = 2000;
    zt_aq_ref q = nullptr;
    ASSERT_EQ(zt_aq_new_output(&f, refill, &c, &q), 0);
    ASSERT_TRUE(zt_aq_is_null_device(q));
    for (int i = 0; i < 20; ++i) {
        zt_aq_buffer* b = nullptr;
        ASSERT_EQ(zt_aq_allocate_buffer(q, 960, &b), 0);
        b->mAudioDataByteSize = 960;
        zt_aq_enqueue(q, b);
        ++c.enqueued;
    }
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(zt_aq_start(q), 0);
    {
        std::unique_lock<std::mutex> lock(c.m);
        ASSERT_TRUE(c.cv.wait_for(lock, std::chrono::seconds(40), [&] { return c.played >= c.total; }));
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    zt_aq_dispose(q, true);
    EXPECT_NEAR(secs, 20.0, 0.4);
}

TEST(AudioQueue, RejectsFormatsItCannotPlay)
{
    zt_aq_ref q = nullptr;
    zt_aq_format f = mono16(8000);
    f.bits_per_channel = 8;
    EXPECT_EQ(zt_aq_new_output(&f, nullptr, nullptr, &q), -1);
    f = mono16(0);
    EXPECT_EQ(zt_aq_new_output(&f, nullptr, nullptr, &q), -1);
    f = mono16(8000);
    f.channels_per_frame = 0;
    EXPECT_EQ(zt_aq_new_output(&f, nullptr, nullptr, &q), -1);
}

// Without the override the queue picks a device itself (the null device on a
// machine without sound) and plays.
TEST(AudioQueue, OpensWithoutForcedDevice)
{
    unsetenv("ZT_AUDIO_DEVICE");
    zt_aq_format f = mono16(48000);
    Counter c;
    c.total = 10;
    zt_aq_ref q = nullptr;
    ASSERT_EQ(zt_aq_new_output(&f, refill, &c, &q), 0);
    zt_aq_buffer* b = nullptr;
    ASSERT_EQ(zt_aq_allocate_buffer(q, 960, &b), 0);
    b->mAudioDataByteSize = 960;
    zt_aq_enqueue(q, b);
    c.enqueued = 1;
    ASSERT_EQ(zt_aq_start(q), 0);
    {
        std::unique_lock<std::mutex> lock(c.m);
        EXPECT_TRUE(c.cv.wait_for(lock, std::chrono::seconds(10), [&] { return c.played >= c.total; }));
    }
    zt_aq_dispose(q, true);
}

// Every block of 1024 samples comes out as one ADTS frame at once; ffprobe
// and our decoder read the result.
TEST(AacEncode, OneBlockInOneAdtsFrameOut)
{
    aac_encode enc;
    ASSERT_EQ(enc.open(8000, 1, 16, 2), 0);
    ASSERT_EQ(enc.pcm_frame_size(), 2048);
    const int blocks = 50;
    std::vector<uint8_t> stream;
    std::vector<int16_t> pcm(1024);
    for (int k = 0; k < blocks; ++k) {
        for (int i = 0; i < 1024; ++i)
            pcm[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * (k * 1024 + i) / 8000.0));
        uint8_t out[2008];
        int n = enc.encode(pcm.data(), 1024, out, sizeof out);
        ASSERT_GT(n, 7) << "block " << k;
        ASSERT_EQ(out[0], 0xFF);
        ASSERT_EQ(out[1] & 0xF6, 0xF0);
        int len = ((out[3] & 3) << 11) | (out[4] << 3) | (out[5] >> 5);
        ASSERT_EQ(len, n) << "one whole ADTS frame per block";
        stream.insert(stream.end(), out, out + n);
    }
    EXPECT_EQ(enc.encode(pcm.data(), 1000, stream.data(), 2008), -1);

    std::string path = zt_test::cache_dir() + "/audio_encoded_by_us.aac";
    FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fwrite(stream.data(), 1, stream.size(), fp);
    std::fclose(fp);
    std::string probe = "ffprobe -v error -count_frames -select_streams a:0 -show_entries "
                        "stream=codec_name,sample_rate,channels,nb_read_frames -of csv=p=0 " + zt_test::shell_quote(path);
    EXPECT_EQ(zt_test::command_output(probe), "aac,8000,1," + std::to_string(blocks) + "\n");

    aac_decode dec;
    ZTAudioBuffer out(2048);
    EXPECT_EQ(dec.decode(stream.data(), int(stream.size()), out), blocks * 1024);
    EXPECT_EQ(dec.sample_rate(), 8000);
}

TEST(AacEncode, RefusesWhatItCannotEncode)
{
    aac_encode enc;
    EXPECT_EQ(enc.open(8001, 1, 16, 2), -1);
    EXPECT_EQ(enc.open(8000, 1, 16, 5), -1);
    EXPECT_FALSE(enc.is_open());
    EXPECT_EQ(enc.pcm_frame_size(), 0);
    int16_t pcm[1024] = {};
    uint8_t out[16];
    EXPECT_EQ(enc.encode(pcm, 1024, out, sizeof out), -1);
}

TEST(ZTAudioBuffer, ReusesReadSpaceBeforeGrowing)
{
    ZTAudioBuffer b(16);
    uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    b.append(data, 12);
    b.hasRead(10);
    b.append(data, 12); // 4 writable + 10 read: compacts instead of growing
    EXPECT_EQ(b.readableBytes(), 14u);
    EXPECT_EQ(b.peek()[0], 11);
    EXPECT_EQ(b.peek()[2], 1);
    b.append(data, 12); // does not fit: grows
    EXPECT_EQ(b.readableBytes(), 26u);
    b.append(nullptr, 5);
    EXPECT_EQ(b.readableBytes(), 26u);
}
