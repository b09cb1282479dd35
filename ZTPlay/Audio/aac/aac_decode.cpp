/*
 * Decodes a run of ADTS frames with FFmpeg and appends interleaved 16-bit samples to the caller's
 * buffer. Each frame is cut out by the length in its header, sent to the decoder, and followed at
 * once by collecting all the output that is ready. The codec context, packet and frame are reused
 * from call to call.
 */
#include "Audio/aac/aac_decode.h"
#include "Base/zt_play_log.h"

#include "Audio/ZTAudioBuffer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

int16_t to_s16(float v)
{
    long s = std::lrintf(v * 32768.0f);
    return int16_t(s > 32767 ? 32767 : (s < -32768 ? -32768 : s));
}

// Length of the ADTS frame at p, or 0 when p does not start one.
int adts_frame_length(const uint8_t* p, int avail)
{
    // The mask checks the sync bits and the layer, which must be 0, and ignores the MPEG version
    // and checksum bits.
    if (avail < 7 || p[0] != 0xFF || (p[1] & 0xF6) != 0xF0)
        return 0;
    // The 13-bit length includes the header: 0x80, 0x2E, 0x7F in bytes 3 to 5 give 368 + 3 = 371.
    // The header has 9 bytes with a checksum and 7 without, so a smaller length is invalid.
    int len = ((p[3] & 0x03) << 11) | (p[4] << 3) | (p[5] >> 5);
    int head = (p[1] & 0x01) ? 7 : 9;
    return len >= head ? len : 0;
}

} // namespace

aac_decode::aac_decode()
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (!codec)
        return;
    ctx_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!ctx_ || !packet_ || !frame_ || avcodec_open2(ctx_, codec, nullptr) < 0) {
        ZTPLAY_LOG_AT(zt::kLogError, "===vorn [aac decode]:Unable to open the aac decoder\n");
        // This also sets ctx_ to null, and decode() then refuses each call before it touches the
        // packet or frame.
        avcodec_free_context(&ctx_);
    }
}

aac_decode::~aac_decode()
{
    avcodec_free_context(&ctx_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
}

int aac_decode::drain(ZTAudioBuffer& out)
{
    int samples = 0;
    for (;;) {
        int r = avcodec_receive_frame(ctx_, frame_);
        // EAGAIN only means that the decoder wants more input, so zero samples is a valid result
        // here.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return samples;
        if (r < 0)
            return -1;
        int ch = frame_->ch_layout.nb_channels;
        int n = frame_->nb_samples;
        channels_ = ch;
        sample_rate_ = frame_->sample_rate;
        // Counts all channels: 1024 stereo samples make 2048 values, or 4096 bytes.
        size_t count = size_t(n) * ch;
        out.ensureWritableBytes(count * 2);
        // The write position may be odd after a client decoder: store bytewise.
        uint8_t* dst = out.beginWrite();
        auto put = [&dst](int16_t s) {
            std::memcpy(dst, &s, 2);
            dst += 2;
        };
        auto fmt = AVSampleFormat(frame_->format);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < ch; ++c) {
                // Planar formats keep one array per channel, the others mix the channels in
                // data[0]. Both come out interleaved.
                switch (fmt) {
                case AV_SAMPLE_FMT_FLTP: put(to_s16(reinterpret_cast<const float*>(frame_->extended_data[c])[i])); break;
                case AV_SAMPLE_FMT_FLT: put(to_s16(reinterpret_cast<const float*>(frame_->data[0])[i * ch + c])); break;
                case AV_SAMPLE_FMT_S16P: put(reinterpret_cast<const int16_t*>(frame_->extended_data[c])[i]); break;
                case AV_SAMPLE_FMT_S16: put(reinterpret_cast<const int16_t*>(frame_->data[0])[i * ch + c]); break;
                // Leaves before hasWritten(), so nothing from this frame becomes readable.
                default: av_frame_unref(frame_); return -1;
                }
            }
        }
        out.hasWritten(count * 2);
        samples += int(count);
        av_frame_unref(frame_);
    }
}

int aac_decode::decode(const uint8_t* data, int length, ZTAudioBuffer& out)
{
    if (!ctx_ || !data || length <= 0)
        return -1;
    int samples = 0;
    int pos = 0;
    while (pos < length) {
        int len = adts_frame_length(data + pos, length - pos);
        // A damaged or cut-off frame ends the call, though samples of earlier frames are already
        // in `out`.
        if (len == 0 || len > length - pos)
            return -1;
        // Copied instead of pointing at the caller's data, because FFmpeg needs padding after the
        // input, which av_new_packet() provides.
        if (av_new_packet(packet_, len) < 0)
            return -1;
        std::memcpy(packet_->data, data + pos, len);
        int r = avcodec_send_packet(ctx_, packet_);
        av_packet_unref(packet_);
        if (r < 0)
            return -1;
        // Emptying the decoder after each packet keeps it ready to accept the next one.
        int n = drain(out);
        if (n < 0)
            return -1;
        samples += n;
        pos += len;
    }
    return samples;
}
