/*
 * Plays PCM blocks through an output queue by cycling a fixed set of buffers between free_ and the
 * queue. WriteData() takes a free buffer, fills it and enqueues it; AppleCallbackFun() runs on the
 * queue's thread and puts the finished buffer back. queue_mutex_ guards free_ between the two
 * threads. The queue owns the buffers, so the pointers in free_ are valid only until Close()
 * disposes of it.
 */
#include "Audio/apple/AppleAudioPlay.h"

#include <algorithm>
#include <cstring>

AppleAudioPlay::AppleAudioPlay() : BaseAudio(kPlay) {}

AppleAudioPlay::~AppleAudioPlay() { Close(); }

int AppleAudioPlay::Open()
{
    if (queue_)
        return 0;
    zt_aq_format f{};
    f.sample_rate = play_rate_;
    f.format_flags = 12;
    f.channels_per_frame = uint32_t(play_channels_);
    // Every decoder here produces 16-bit PCM, whatever the frame head claims.
    f.bits_per_channel = 16;
    f.bytes_per_frame = f.bytes_per_packet = f.channels_per_frame * 2;
    f.frames_per_packet = 1;
    zt_aq_ref q = nullptr;
    if (play_rate_ <= 0 || play_channels_ <= 0 || zt_aq_new_output(&f, AppleCallbackFun, this, &q) != 0)
        return -1;
    std::deque<zt_aq_buffer*> buffers;
    for (int i = 0; i < kBufferCount; ++i) {
        zt_aq_buffer* b = nullptr;
        if (zt_aq_allocate_buffer(q, kBlockBytes, &b) != 0) {
            zt_aq_dispose(q, true);
            return -1;
        }
        b->mAudioDataByteSize = kBlockBytes;
        buffers.push_back(b);
    }
    // One buffer of silence starts the cycle and the other 19 are free; the callback's test for
    // the last buffer relies on this split.
    zt_aq_buffer* first = buffers.front();
    buffers.pop_front();
    std::memset(first->mAudioData, 0, kBlockBytes);
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        free_ = std::move(buffers);
        // Published before the start, because Close() on the failure path disposes of whatever
        // queue_ holds.
        queue_ = q;
    }
    zt_aq_enqueue(q, first);
    if (zt_aq_start(q) != 0) {
        Close();
        return -1;
    }
    // SetVolume() writes the gain without looking at mute_, so SetMute() has to come second for a
    // mute to hold.
    SetVolume(volume_);
    SetMute(mute_);
    pending_ = false;
    return 0;
}

int AppleAudioPlay::Close()
{
    zt_aq_ref q;
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        q = queue_;
        queue_ = nullptr;
    }
    // Disposing joins the callback thread, which takes queue_mutex_.
    if (q)
        zt_aq_dispose(q, true);
    std::lock_guard<std::mutex> lock(queue_mutex_);
    free_.clear();
    // Settings do not survive a close: the next open starts at volume 50 and unmuted.
    volume_ = 50;
    mute_ = false;
    pending_ = false;
    return 0;
}

int AppleAudioPlay::WriteData(const uint8_t* data, int length)
{
    // The open comes before the data check, so even an empty block opens the queue.
    if (!queue_ && Open() != 0)
        return -1;
    if (!data || length <= 0)
        return 0;
    zt_aq_buffer* b;
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        if (free_.empty())
            return 0; // the device is behind: drop this block
        b = free_.front();
        free_.pop_front();
    }
    // One call fills at most one buffer; bytes beyond its capacity are not played.
    uint32_t n = std::min<uint32_t>(uint32_t(length), b->mAudioDataBytesCapacity);
    std::memcpy(b->mAudioData, data, n);
    b->mAudioDataByteSize = n;
    zt_aq_enqueue(queue_, b);
    return 0;
}

void AppleAudioPlay::apply_volume()
{
    // Volume is a percentage: 50 gives a gain of 0.5 and 150 is held at 1.0.
    float v = mute_ ? 0.0f : std::clamp(volume_ / 100.0f, 0.0f, 1.0f);
    zt_aq_set_volume(queue_, v);
}

int AppleAudioPlay::SetVolume(int volume)
{
    volume_ = volume;
    if (queue_) {
        zt_aq_set_volume(queue_, std::clamp(volume / 100.0f, 0.0f, 1.0f));
    } else {
        pending_ = true;
    }
    return 0;
}

int AppleAudioPlay::SetMute(bool mute)
{
    mute_ = mute;
    if (queue_)
        apply_volume();
    else
        pending_ = true;
    return 0;
}

void AppleAudioPlay::AppleCallbackFun(void* user, zt_aq_ref queue, zt_aq_buffer* buffer)
{
    auto* self = static_cast<AppleAudioPlay*>(user);
    if (!self)
        return;
    // Enqueuing below takes the queue's own mutex while this one is held. That works because the
    // queue calls back with its mutex released; keep this lock order.
    std::lock_guard<std::mutex> lock(self->queue_mutex_);
    if (int(self->free_.size()) >= kBufferCount - 1) {
        // The last queued buffer finished: keep the device fed with silence.
        std::memset(buffer->mAudioData, 0, buffer->mAudioDataBytesCapacity);
        // WriteData() may have left a shorter size here, so the silent buffer is set back to full
        // length.
        buffer->mAudioDataByteSize = buffer->mAudioDataBytesCapacity;
        zt_aq_enqueue(queue, buffer);
    } else {
        self->free_.push_back(buffer);
    }
}

int AppleAudioPlay::FreeBufferCount()
{
    std::lock_guard<std::mutex> lock(queue_mutex_);
    return int(free_.size());
}
