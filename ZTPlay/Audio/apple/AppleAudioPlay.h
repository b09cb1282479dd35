// Playback object over an output queue: 20 buffers of 960 bytes reused in
// turn; the queue opens lazily with the playback format of the first block.
#pragma once

#include <deque>
#include <mutex>

#include "Audio/BaseAudio.h"
#include "Audio/zt_audio_queue.h"

class AppleAudioPlay : public BaseAudio {
public:
    static constexpr int kBufferCount = 20;

    AppleAudioPlay();
    ~AppleAudioPlay() override;

    int WriteData(const uint8_t* data, int length) override;
    int SetVolume(int volume) override;
    int GetVolume() override
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        return volume_;
    }
    int SetMute(bool mute) override;
    int GetMute() override
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        return mute_ ? 1 : 0;
    }
    int Open() override;
    int Close() override;

    static void AppleCallbackFun(void* user, zt_aq_ref queue, zt_aq_buffer* buffer);

    // For tests and diagnostics: the open queue (or null), free buffers.
    zt_aq_ref Queue() const { return queue_; }
    int FreeBufferCount();

private:
    void apply_volume();

    zt_aq_ref queue_ = nullptr;
    std::mutex queue_mutex_;
    std::deque<zt_aq_buffer*> free_;
    int volume_ = 50;
    bool mute_ = false;
    bool pending_ = false;
};
