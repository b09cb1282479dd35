/*
 * Turns fixed-size blocks of interleaved 16-bit PCM into AAC frames, each behind a 7-byte ADTS
 * head. open() builds the codec context plus one frame and one packet that are reused for each
 * block, then primes the encoder. encode() checks the block size and passes the samples through
 * send() and receive(), in that order. These steps share the members without a lock, so calls on
 * one object must not overlap.
 */
#include "Audio/aac/aac_encode.h"
#include "Base/zt_play_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The position in this table is the ADTS sampling-frequency index, so the order must stay: 44100
// gives 4 and 8000 gives 11.
const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

void log_failure(const char* what, int ret)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(ret, text, sizeof text);
    ZTPLAY_LOG_AT(zt::kLogError, "===vorn [aac encode]:%s, ret = 0x%x, error is %s\n", what, unsigned(ret), text);
}

} // namespace

aac_encode::~aac_encode() { close(); }

void aac_encode::close()
{
    // These free functions accept null and reset the pointer, so close() also works on an object
    // that is half open or already closed.
    avcodec_free_context(&ctx_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    pcm_frame_size_ = 0;
}

int aac_encode::open(int sample_rate, int channels, int bits, int object_type)
{
    close();
    rate_index_ = -1;
    for (int i = 0; i < int(sizeof kRates / sizeof kRates[0]); ++i)
        if (kRates[i] == sample_rate)
            rate_index_ = i;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec || rate_index_ < 0 || channels < 1 || channels > 2 || object_type != 2) {
        log_failure("Unable to open fdkaac encoder", AVERROR(EINVAL));
        return -1;
    }
    ctx_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!ctx_ || !frame_ || !packet_) {
        log_failure("Unable to open fdkaac encoder", AVERROR(ENOMEM));
        close();
        return -1;
    }
    object_type_ = object_type;
    channels_ = channels;
    ctx_->profile = FF_PROFILE_AAC_LOW;
    ctx_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx_->sample_rate = sample_rate;
    av_channel_layout_default(&ctx_->ch_layout, channels);
    // 8000 Hz mono with 16 bits asks for 128000 bits per second; the cast keeps the product in 64
    // bits.
    ctx_->bit_rate = int64_t(sample_rate) * channels * channels * bits;
    int r = avcodec_open2(ctx_, codec, nullptr);
    if (r < 0) {
        log_failure("Unable to open fdkaac encoder", r);
        close();
        return -1;
    }
    frame_->nb_samples = ctx_->frame_size;
    frame_->format = ctx_->sample_fmt;
    frame_->sample_rate = sample_rate;
    av_channel_layout_copy(&frame_->ch_layout, &ctx_->ch_layout);
    // The buffer is sized from nb_samples, format and channel layout, so all three must be set
    // before this call.
    if ((r = av_frame_get_buffer(frame_, 0)) < 0) {
        log_failure("Unable to initialize the aacEncEncode", r);
        close();
        return -1;
    }
    // The encoder holds back its first block as look-ahead; one block of
    // silence now makes every later block produce its frame at once.
    std::vector<int16_t> silence(size_t(ctx_->frame_size) * channels, 0);
    if ((r = send(silence.data())) < 0) {
        log_failure("Unable to initialize the aacEncEncode", r);
        close();
        return -1;
    }
    // EAGAIN only means that the silence gave no packet yet; a packet that does come out holds no
    // caller samples and is dropped.
    r = avcodec_receive_packet(ctx_, packet_);
    if (r >= 0)
        av_packet_unref(packet_);
    else if (r != AVERROR(EAGAIN)) {
        log_failure("Unable to initialize the aacEncEncode", r);
        close();
        return -1;
    }
    // Set last, so it is non-zero only after a complete open. A frame length of 1024 in mono gives
    // 2048 bytes.
    pcm_frame_size_ = ctx_->frame_size * channels * 2;
    ZTPLAY_LOG_AT(zt::kLogDebug, "===vorn [aac encode]:max pcm frame length is %d\n", pcm_frame_size_);
    return 0;
}

int aac_encode::send(const int16_t* pcm)
{
    // The encoder may still hold a reference to the samples of the previous block; this gives the
    // frame a buffer of its own before they are overwritten.
    int r = av_frame_make_writable(frame_);
    if (r < 0)
        return r;
    int n = ctx_->frame_size;
    for (int c = 0; c < channels_; ++c) {
        // Input is interleaved but the encoder wants one float plane per channel. The scale maps
        // -32768 to -1.0 and 16384 to 0.5.
        float* dst = reinterpret_cast<float*>(frame_->extended_data[c]);
        for (int i = 0; i < n; ++i)
            dst[i] = pcm[i * channels_ + c] / 32768.0f;
    }
    return avcodec_send_frame(ctx_, frame_);
}

int aac_encode::receive(uint8_t* out, int room)
{
    int r = avcodec_receive_packet(ctx_, packet_);
    if (r < 0)
        return r == AVERROR(EAGAIN) ? 0 : -1;
    // The ADTS length includes its own 7 bytes and has 13 bits, so 8191 is the largest frame that
    // can be described.
    int len = packet_->size + 7;
    int written = 0;
    if (len <= room && len < (1 << 13)) {
        int profile = object_type_ - 1;
        out[0] = 0xFF;
        out[1] = 0xF1; // MPEG-4, layer 0, no CRC
        out[2] = uint8_t((profile << 6) | (rate_index_ << 2) | (channels_ >> 2));
        // The length is spread over three bytes: for mono and 300 bytes they are 0x40, 0x25 and
        // 0x9F.
        out[3] = uint8_t(((channels_ & 3) << 6) | (len >> 11));
        out[4] = uint8_t((len >> 3) & 0xFF);
        out[5] = uint8_t(((len & 7) << 5) | 0x1F);
        out[6] = 0xFC; // buffer fullness 0x7FF (variable rate), one raw block
        std::memcpy(out + 7, packet_->data, packet_->size);
        written = len;
    }
    // Also reached when the frame did not fit: that frame is lost and the next call starts with an
    // empty packet.
    av_packet_unref(packet_);
    return written;
}

int aac_encode::encode(const int16_t* pcm, int samples, uint8_t* out, int room)
{
    // samples counts all channels together, so stereo with a frame length of 1024 needs 2048.
    if (!ctx_ || !pcm || !out || samples != ctx_->frame_size * channels_)
        return -1;
    if (send(pcm) < 0)
        return -1;
    return receive(out, room);
}
