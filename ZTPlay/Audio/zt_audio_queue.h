/*
 * Audio output queue: the model of an AudioToolbox output queue over
 * PortAudio. The owner allocates a fixed set of buffers, fills them and
 * enqueues them; the queue plays them in order on its own callback thread
 * and hands every played buffer back through the output callback, where the
 * owner may refill and enqueue it again.
 *
 * Samples are 16-bit signed linear PCM, interleaved. When no sound device
 * can be opened (or ZT_AUDIO_DEVICE=null is set) the queue runs on a null
 * device that consumes buffers at the real-time rate of the format, so
 * timing behaves as with a sound card.
 *
 * The callback runs on the queue's thread; it may enqueue buffers but must
 * not stop or dispose the queue.
 *
 * An input queue has the same model the other way round: the owner
 * enqueues empty buffers, the queue fills each with captured PCM and hands
 * it to the input callback. Without an input device (or with
 * ZT_AUDIO_DEVICE=null) a null device delivers buffers at the real-time
 * rate: silence, or the raw 16-bit PCM of the file ZT_AUDIO_INPUT_FILE
 * (silence after its end). The null output device appends what it plays,
 * after volume, to the file ZT_AUDIO_OUTPUT_FILE when that is set.
 */
#pragma once

#include <cstdint>

struct zt_aq_buffer {
    void* mAudioData;
    uint32_t mAudioDataBytesCapacity;
    uint32_t mAudioDataByteSize;
};

struct zt_aq_format {
    double sample_rate;
    uint32_t format_flags; // 12: signed integer, packed
    uint32_t bytes_per_packet;
    uint32_t frames_per_packet;
    uint32_t bytes_per_frame;
    uint32_t channels_per_frame;
    uint32_t bits_per_channel;
};

struct zt_audio_queue;
typedef zt_audio_queue* zt_aq_ref;
typedef void (*zt_aq_output_callback)(void* user, zt_aq_ref queue, zt_aq_buffer* buffer);

// Creates a stopped output queue; 0, or -1 for a format it cannot play.
int zt_aq_new_output(const zt_aq_format* format, zt_aq_output_callback callback, void* user,
                     zt_aq_ref* out);
// Creates a stopped input queue; 0, or -1 for a format it cannot capture.
int zt_aq_new_input(const zt_aq_format* format, zt_aq_output_callback callback, void* user, zt_aq_ref* out);
// Allocates a buffer owned by the queue (freed by dispose); 0 or -1.
int zt_aq_allocate_buffer(zt_aq_ref queue, uint32_t capacity, zt_aq_buffer** out);
// Appends a filled buffer to the play order; 0 or -1.
int zt_aq_enqueue(zt_aq_ref queue, zt_aq_buffer* buffer);
int zt_aq_start(zt_aq_ref queue);
// Stops playing; queued buffers are dropped without callbacks. Joins the
// callback thread, so never call it from the callback.
int zt_aq_stop(zt_aq_ref queue, bool immediate);
// Stops the queue and frees it with its buffers.
int zt_aq_dispose(zt_aq_ref queue, bool immediate);
// Gain 0.0 to 1.0 applied to what is played.
int zt_aq_set_volume(zt_aq_ref queue, float volume);
float zt_aq_get_volume(zt_aq_ref queue);
const zt_aq_format* zt_aq_get_format(zt_aq_ref queue);
bool zt_aq_is_null_device(zt_aq_ref queue);
