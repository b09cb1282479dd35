// AAC-LC encoder for microphone audio, over libavcodec, with ADTS output.
// The encoder is primed when it opens, so every block of frame-length
// samples given to encode() comes back as exactly one ADTS frame.
#pragma once

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class aac_encode {
public:
    aac_encode() = default;
    ~aac_encode();
    aac_encode(const aac_encode&) = delete;
    aac_encode& operator=(const aac_encode&) = delete;

    // Opens the encoder for 16-bit PCM; object type 2 is AAC-LC. The bit rate
    // is sample rate x channels x channels x bits. 0, or -1 with a log line.
    int open(int sample_rate, int channels, int bits, int object_type);
    void close();
    bool is_open() const { return ctx_ != nullptr; }
    // Bytes of 16-bit PCM in one input block (frame length x channels x 2); 0 when closed.
    int pcm_frame_size() const { return pcm_frame_size_; }
    // Encodes one block of interleaved samples (frame length x channels of
    // them) into out; returns the ADTS bytes written, 0 when the frame does
    // not fit in room, -1 on an encoder error or a wrong block size.
    int encode(const int16_t* pcm, int samples, uint8_t* out, int room);

private:
    int send(const int16_t* pcm);
    int receive(uint8_t* out, int room);

    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int pcm_frame_size_ = 0;
    int channels_ = 0;
    int object_type_ = 2;
    int rate_index_ = 0;
};
