/*
 * Collects microphone PCM from an input queue and turns each pair of blocks into one talk frame.
 * The queue's thread enters through AppleCallbackFun(); Process() gathers bytes in play_buffer_,
 * reports the level and calls EncodeAndSend(), which encodes both blocks behind a common head and
 * hands the result to the talk callback. The format and the callbacks are plain fields read by
 * that thread, so set them before Open().
 */
#include "Audio/apple/AppleAudioRecord.h"
#include "Base/zt_play_log.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/time.h>

#include <spandsp/telephony.h>
#include <spandsp/bit_operations.h>
#include <spandsp/g711.h>
#include <spandsp/g726.h>

#include "Audio/aac/aac_encode.h"

namespace {

// Zero doubles as the answer "not a G.726 codec", which Configure() and EncodeAndSend() both test.
int g726_bit_rate(int codec)
{
    switch (codec) {
    case ZT_ACODEC_G726_16: return 16000;
    case ZT_ACODEC_G726_24: return 24000;
    case ZT_ACODEC_G726_32: return 32000;
    case ZT_ACODEC_G726_40: return 40000;
    default: return 0;
    }
}

// Wall-clock time in microseconds but with millisecond steps: 1234567 becomes 1234000.
uint64_t now_ms_in_us()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (uint64_t(tv.tv_sec) * 1000u + uint64_t(tv.tv_usec) / 1000u) * 1000u;
}

// Writes the 4-byte head of one encoded block: two fixed bytes, then the data length in 16-bit
// words, low byte first. For 480 bytes that is 240 words, stored as F0 00.
void put_packet_head(uint8_t* p, int data_bytes)
{
    p[0] = 0x00;
    p[1] = 0x01;
    const uint16_t words = uint16_t(data_bytes / 2);
    p[2] = uint8_t(words & 0xFF);
    p[3] = uint8_t(words >> 8);
}

} // namespace

AppleAudioRecord::AppleAudioRecord() : BaseAudio(kCapture) {}

AppleAudioRecord::~AppleAudioRecord() { Close(); }

void AppleAudioRecord::SetDefaultFormat()
{
    cap_channels_ = 1;
    cap_bits_ = 16;
    cap_rate_ = 8000;
    cap_codec_ = ZT_ACODEC_PCMA;
    pcm_block_size_ = kBlockBytes;
}

void AppleAudioRecord::Configure(int sample_rate, int bits, int codec)
{
    cap_channels_ = 1;
    cap_bits_ = bits;
    cap_rate_ = sample_rate;
    pcm_block_size_ = kBlockBytes;
    if (codec == ZT_ACODEC_AAC) {
        aac_enc_ = std::make_unique<aac_encode>();
        // The result is not checked here; is_open() below tells whether it worked, and
        // EncodePacket() asks again for each block.
        aac_enc_->open(sample_rate, 1, bits, 2);
        // Without an encoder every pair of blocks gives an empty payload.
        if (aac_enc_->is_open())
            pcm_block_size_ = aac_enc_->pcm_frame_size();
        cap_codec_ = ZT_ACODEC_AAC;
    } else if (int rate = g726_bit_rate(codec)) {
        cap_codec_ = codec;
        // A second Configure() would otherwise leak the state of the earlier encoder.
        if (g726_enc_)
            g726_free(g726_enc_);
        g726_enc_ = g726_init(nullptr, rate, G726_ENCODING_LINEAR, G726_PACKING_LEFT);
    } else {
        cap_codec_ = ZT_ACODEC_PCMA;
    }
}

void AppleAudioRecord::SetTalkCallback(zt_talk_frame_callback cb, void* user)
{
    talk_cb_ = cb;
    talk_user_ = user;
}

void AppleAudioRecord::SetLevelCallback(zt_level_callback cb, void* user)
{
    level_cb_ = cb;
    level_user_ = user;
}

int AppleAudioRecord::Open()
{
    if (queue_)
        return 0;
    zt_aq_format f{};
    f.sample_rate = cap_rate_;
    f.format_flags = 12;
    f.channels_per_frame = uint32_t(cap_channels_);
    // The input queue accepts 16 bits only, so another value in cap_bits_ makes the open fail.
    f.bits_per_channel = uint32_t(cap_bits_);
    f.bytes_per_frame = f.bytes_per_packet = f.channels_per_frame * f.bits_per_channel / 8;
    f.frames_per_packet = 1;
    zt_aq_ref q = nullptr;
    if (cap_rate_ <= 0 || zt_aq_new_input(&f, AppleCallbackFun, this, &q) != 0)
        return -1;
    for (int i = 0; i < kBufferCount; ++i) {
        zt_aq_buffer* b = nullptr;
        if (zt_aq_allocate_buffer(q, kBlockBytes, &b) != 0) {
            zt_aq_dispose(q, true);
            return -1;
        }
        // An input queue needs empty buffers to fill, so all of them are handed over before the
        // start.
        zt_aq_enqueue(q, b);
    }
    queue_ = q;
    if (zt_aq_start(q) != 0) {
        Close();
        return -1;
    }
    return 0;
}

int AppleAudioRecord::Close()
{
    // Once this returns no callback is running or will follow. The join also means that Close()
    // must not be called from the talk or level callback, which run on the thread being joined.
    zt_aq_ref q = queue_;
    queue_ = nullptr;
    if (q)
        zt_aq_dispose(q, true); // joins the input thread
    return 0;
}

void AppleAudioRecord::AppleCallbackFun(void* user, zt_aq_ref queue, zt_aq_buffer* buffer)
{
    auto* self = static_cast<AppleAudioRecord*>(user);
    if (!self)
        return;
    // Encoding and the user callbacks run inside this call, and the buffer returns to the queue
    // only afterwards; the spare buffers cover that time.
    self->Process(static_cast<const uint8_t*>(buffer->mAudioData), buffer->mAudioDataByteSize);
    zt_aq_enqueue(queue, buffer);
}

// Averages the absolute sample values and maps them to decibels on a 96 dB scale, as a percentage.
// A mean of 328 is about -46 dB against 65535, which gives 50 of 96 and a level of 52.
int AppleAudioRecord::Level(const uint8_t* pcm, size_t n)
{
    const size_t count = n / 2;
    if (count == 0)
        return 0;
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        int16_t s;
        // Copied bytewise because pcm need not be aligned for 16-bit access.
        std::memcpy(&s, pcm + 2 * i, 2);
        sum += uint64_t(std::abs(int(s)));
    }
    const double mean = double(sum) / double(count);
    // The logarithm of zero is not finite, so digital silence is answered directly.
    const double c = mean > 0 ? (20.0 * std::log10(mean / 65535.0) + 96.0) * 100.0 : 0.0;
    return int(c / 96.0);
}

void AppleAudioRecord::Process(const uint8_t* data, size_t n)
{
    if (!running_)
        return;
    // Capture buffers and encoder blocks differ in size, so bytes wait here until a pair is
    // complete. With AAC blocks of 2048 bytes a pair is 4096: five buffers of 960 give 4800, and
    // 704 stay for the next frame.
    play_buffer_.append(data, n);
    const size_t pair = size_t(pcm_block_size_) * 2;
    // A block size of zero would make the pair empty and this loop endless.
    while (pcm_block_size_ > 0 && play_buffer_.readableBytes() >= pair) {
        if (level_cb_)
            level_cb_(Level(play_buffer_.peek(), pair), 0, level_user_);
        if (EncodeAndSend(play_buffer_.peek()) != 0) {
            // After an encode error all gathered audio is dropped, and collecting starts afresh
            // with the next buffer.
            play_buffer_.retrieveAll();
            break;
        }
        play_buffer_.hasRead(pair);
    }
}

// Returns the encoded bytes, or -2 when there is no encoder, which the caller treats as an empty
// payload; other results of zero or less abort the frame.
int AppleAudioRecord::EncodePacket(const int16_t* pcm, int samples, uint8_t* out, int room)
{
    switch (cap_codec_) {
    case ZT_ACODEC_PCMA:
        // A-law gives one byte per sample.
        if (room < samples)
            return 0;
        return g711_encode(alaw_enc_, out, pcm, samples);
    case ZT_ACODEC_AAC:
        return aac_enc_ && aac_enc_->is_open() ? aac_enc_->encode(pcm, samples, out, room) : -2;
    default:
        if (!g726_enc_)
            return -2;
        if (room < samples) // 5 bits a sample at most
            return 0;
        return g726_encode(g726_enc_, out, pcm, samples);
    }
}

int AppleAudioRecord::EncodeAndSend(const uint8_t* blocks)
{
    const int b = pcm_block_size_;
    const int samples = b / 2;
    samples_.resize(size_t(samples) * 2);
    // The copy gives the encoders properly aligned 16-bit samples.
    std::memcpy(samples_.data(), blocks, size_t(b) * 2);
    uint8_t* payload = frame_ + ZT_FRAME_HEAD_LEN;
    int length = 0, second = 0;
    const bool aac = cap_codec_ == ZT_ACODEC_AAC;
    if (cap_codec_ != ZT_ACODEC_PCMA && !aac && !g726_bit_rate(cap_codec_))
        return -1;
    for (int k = 0; k < 2; ++k) {
        // ADTS frames carry their own length, so only the other codecs get the 4-byte head.
        const int head = aac ? 0 : 4;
        int n = EncodePacket(samples_.data() + size_t(k) * size_t(samples), samples, payload + length + head,
                             kMaxPayload - length - head);
        if (n == -2) {
            // No encoder: an empty payload.
            length = second = 0;
            break;
        }
        if (n <= 0)
            return -1;
        if (head)
            put_packet_head(payload + length, n);
        length += head + n;
        second = n;
    }
    // Without a listener the blocks are still encoded and count as consumed, but no frame number
    // is used up.
    if (!talk_cb_)
        return 0;
    __ZT_FRAME_S__ h{};
    std::memcpy(h.Magic, ZT_FRAME_MAGIC, 4);
    h.FrameType = ZT_FRAME_KIND_A;
    h.Codec = uint8_t(cap_codec_);
    // Incremented before use, so the first frame is number 1.
    h.FrameNo = ++frame_no_;
    h.FrameSize = uint32_t(length);
    h.Time = h.Pts = now_ms_in_us();
    h.AudioHead.SampleRate = uint32_t(cap_rate_);
    h.AudioHead.Channels = 1;
    h.AudioHead.BitsPerSample = uint8_t(cap_bits_);
    // Describes the second block alone, with its head: 480 bytes of A-law give 484, while
    // FrameSize covers both blocks and is 968.
    h.AudioHead.PackLen = uint16_t(second + 4);
    // The payload was encoded in place right behind this spot, so head and payload are now
    // contiguous.
    std::memcpy(frame_, &h, sizeof h);
    if (!printed_) {
        printed_ = true;
        ZTPLAY_LOG_AT(zt::kLogInfo, "===vorn [audio record]:channel:%d, bit_per_sample:%d, sample_rate:%d, encode:%d\n", cap_channels_,
                    cap_bits_, cap_rate_, cap_codec_);
    }
    // frame_ is overwritten by the next pair, so the callback must use or copy the bytes before it
    // returns.
    talk_cb_(ZT_FRAME_HEAD_LEN + length, reinterpret_cast<const char*>(frame_), talk_user_);
    return 0;
}
