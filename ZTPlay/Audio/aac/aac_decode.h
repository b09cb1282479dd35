// AAC decoder for device audio in ADTS transport, over libavcodec.
#pragma once

#include <cstdint>

class ZTAudioBuffer;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;

class aac_decode {
public:
    aac_decode();
    ~aac_decode();
    aac_decode(const aac_decode&) = delete;
    aac_decode& operator=(const aac_decode&) = delete;

    bool ok() const { return ctx_ != nullptr; }
    // Decodes the whole ADTS frames in data and appends their samples as
    // interleaved 16-bit PCM to out (which grows as needed). Returns the
    // number of samples appended, or -1 when the bytes are not whole ADTS
    // frames or the decoder rejects one (samples of earlier frames stay).
    int decode(const uint8_t* data, int length, ZTAudioBuffer& out);
    // Format of the last decoded frame (0 before the first).
    int channels() const { return channels_; }
    int sample_rate() const { return sample_rate_; }

private:
    int drain(ZTAudioBuffer& out);

    AVCodecContext* ctx_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int channels_ = 0;
    int sample_rate_ = 0;
};
