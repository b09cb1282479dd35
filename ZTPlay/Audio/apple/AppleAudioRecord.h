// Microphone capture over an input queue: 20 buffers of 960 bytes of
// 16-bit PCM; the input callback gathers the samples, encodes every two
// blocks (G.711 A-law, G.726 or AAC) into one talk frame for the talk-frame
// callback and reports the microphone level. Everything runs on the input
// queue's thread; a capture object needs no lock.
#pragma once

#include <cstdint>
#include <vector>

#include "Audio/BaseAudio.h"
#include "Audio/zt_audio_queue.h"

typedef int (*zt_talk_frame_callback)(int length, const char* frame, void* user);
typedef void (*zt_level_callback)(int level, int reserved, void* user);

class AppleAudioRecord : public BaseAudio {
public:
    static constexpr int kBufferCount = 20;
    static constexpr int kMaxPayload = 2008;

    AppleAudioRecord();
    ~AppleAudioRecord() override;

    int Open() override;
    int Close() override;

    // Capture format and encoder of a talk; codec 10 AAC, 36..39 G.726,
    // anything else G.711 A-law.
    void Configure(int sample_rate, int bits, int codec);
    // The default format when none is set: 8000 Hz, 16 bits, mono, A-law.
    void SetDefaultFormat();
    bool HasFormat() const { return cap_rate_ != 0; }
    void SetTalkCallback(zt_talk_frame_callback cb, void* user);
    void SetLevelCallback(zt_level_callback cb, void* user);

    static void AppleCallbackFun(void* user, zt_aq_ref queue, zt_aq_buffer* buffer);
    // Level of n bytes of 16-bit samples: 0 for silence, 93 for full scale.
    static int Level(const uint8_t* pcm, size_t n);

    zt_aq_ref Queue() const { return queue_; }
    int PcmBlockSize() const { return pcm_block_size_; }

private:
    void Process(const uint8_t* data, size_t n);
    // 0 sent (or consumed without a callback), -1 an encode error.
    int EncodeAndSend(const uint8_t* blocks);
    int EncodePacket(const int16_t* pcm, int samples, uint8_t* out, int room);

    zt_aq_ref queue_ = nullptr;
    zt_talk_frame_callback talk_cb_ = nullptr;
    void* talk_user_ = nullptr;
    zt_level_callback level_cb_ = nullptr;
    void* level_user_ = nullptr;
    int32_t frame_no_ = 0;
    bool printed_ = false;
    uint8_t frame_[ZT_FRAME_HEAD_LEN + kMaxPayload] = {};
    std::vector<int16_t> samples_;
};
