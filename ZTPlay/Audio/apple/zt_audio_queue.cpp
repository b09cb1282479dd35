/*
 * Implements an output queue on PortAudio, with a thread per queue and a timed null device when no
 * stream can be opened. Buffers are enqueued by the client, taken in order by run(), consumed by
 * play() and handed back through the callback. The queue's mutex guards the waiting list, the
 * running flag and the volume. Create the queue, allocate buffers, then start it; disposing stops
 * the thread before anything is freed.
 */
#include "Audio/apple/zt_audio_queue.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// PortAudio is initialised once per process and only when a queue asks for
// it; a machine without a device keeps the answer so later queues go
// straight to the null device.
struct PortAudioHost {
    std::mutex mutex;
    bool tried = false;
    bool ok = false;

    bool ready()
    {
        // Queues may be created on different threads; the lock makes the single attempt complete
        // before another caller reads its result.
        std::lock_guard<std::mutex> lock(mutex);
        if (!tried) {
            tried = true;
            const char* forced = std::getenv("ZT_AUDIO_DEVICE");
            if (forced && std::strcmp(forced, "null") == 0)
                return ok = false;
            ok = Pa_Initialize() == paNoError;
            if (ok && Pa_GetDefaultOutputDevice() == paNoDevice) {
                // Balances the successful initialisation at once; with ok false the destructor
                // does not terminate a second time.
                Pa_Terminate();
                ok = false;
            }
        }
        return ok;
    }
    ~PortAudioHost()
    {
        if (ok)
            Pa_Terminate();
    }
};

PortAudioHost& host()
{
    // Built on first use and destroyed at process exit, which is when PortAudio is shut down.
    static PortAudioHost h;
    return h;
}

} // namespace

struct zt_audio_queue {
    zt_aq_format format{};
    zt_aq_output_callback callback = nullptr;
    void* user = nullptr;

    std::mutex mutex;
    std::condition_variable wake;
    // Borrowed pointers in playing order; ownership stays with the list below.
    std::deque<zt_aq_buffer*> queued;
    std::vector<std::unique_ptr<zt_aq_buffer>> buffers;
    bool running = false;
    float volume = 1.0f;
    std::thread thread;

    PaStream* stream = nullptr;
    // Scratch space for volume scaling, kept between buffers to avoid repeated allocation.
    std::vector<int16_t> scaled;

    // Null device clock: where the frames played so far end in real time.
    std::chrono::steady_clock::time_point clock_start;
    uint64_t clock_frames = 0;

    void run();
    void play(zt_aq_buffer* b, bool starved);
};

// Consumes one buffer and returns when the device has accepted it or, without a device, when its
// playing time is over.
void zt_audio_queue::play(zt_aq_buffer* b, bool starved)
{
    uint32_t bytes = std::min(b->mAudioDataByteSize, b->mAudioDataBytesCapacity);
    // A trailing partial frame is ignored: 961 bytes of 16-bit mono are 480 frames.
    uint32_t frames = bytes / format.bytes_per_frame;
    if (frames == 0)
        return;
    if (stream) {
        const int16_t* src = static_cast<const int16_t*>(b->mAudioData);
        size_t n = size_t(frames) * format.channels_per_frame;
        float gain;
        {
            // The gain is copied so that the lock is not held during the blocking write.
            std::lock_guard<std::mutex> lock(mutex);
            gain = volume;
        }
        if (gain < 1.0f) {
            // Scaling goes to a separate array, which leaves the client's buffer unchanged.
            scaled.resize(n);
            for (size_t i = 0; i < n; ++i)
                scaled[i] = int16_t(std::lrint(src[i] * gain));
            src = scaled.data();
        }
        // Underflow only means the device played silence meanwhile.
        Pa_WriteStream(stream, src, frames);
        return;
    }
    auto now = std::chrono::steady_clock::now();
    // After running dry the device has been playing silence: real time
    // continues from now. A late thread with buffers waiting catches up.
    if (clock_frames == 0 || starved) {
        auto due = clock_start + std::chrono::duration<double>(clock_frames / format.sample_rate);
        // A queue that ran dry only briefly, before its last deadline, keeps its clock; otherwise
        // the idle time would be counted as playing time.
        if (clock_frames == 0 || now > due) {
            clock_start = now;
            clock_frames = 0;
        }
    }
    clock_frames += frames;
    // Deadlines are computed from the clock's start and not from the last wake-up, so small delays
    // do not add up. At 8000 Hz, buffers of 480 frames end at 60 ms, 120 ms and so on.
    auto due = clock_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(clock_frames / format.sample_rate));
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait_until(lock, due, [this] { return !running; });
}

void zt_audio_queue::run()
{
    for (;;) {
        zt_aq_buffer* b;
        bool starved;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Must be read before the wait, since afterwards the list is no longer empty.
            starved = queued.empty();
            wake.wait(lock, [this] { return !running || !queued.empty(); });
            if (!running)
                return;
            b = queued.front();
            queued.pop_front();
        }
        play(b, starved);
        {
            // A stop during playback ends the thread here, without a callback for that buffer.
            std::lock_guard<std::mutex> lock(mutex);
            if (!running)
                return;
        }
        // Called with the mutex released, because the callback may enqueue a buffer and that takes
        // the same mutex.
        if (callback)
            callback(user, this, b);
    }
}

int zt_aq_new_output(const zt_aq_format* format, zt_aq_output_callback callback, void* user,
                     zt_aq_ref* out)
{
    // Only 16-bit interleaved samples are accepted. The frame size check also guarantees that the
    // division in play() is never by zero.
    if (!format || !out || format->sample_rate < 1.0 || format->channels_per_frame == 0 ||
        format->bits_per_channel != 16 ||
        format->bytes_per_frame != format->channels_per_frame * 2)
        return -1;
    auto q = std::make_unique<zt_audio_queue>();
    q->format = *format;
    q->callback = callback;
    q->user = user;
    if (host().ready()) {
        // Passing no stream callback selects PortAudio's blocking interface, which play() writes
        // to. A failed open is not an error: the queue falls back to the null device.
        PaError err = Pa_OpenDefaultStream(&q->stream, 0, int(format->channels_per_frame), paInt16,
                                           format->sample_rate, paFramesPerBufferUnspecified,
                                           nullptr, nullptr);
        if (err != paNoError)
            q->stream = nullptr;
    }
    *out = q.release();
    return 0;
}

int zt_aq_allocate_buffer(zt_aq_ref q, uint32_t capacity, zt_aq_buffer** out)
{
    if (!q || !out || capacity == 0)
        return -1;
    auto b = std::make_unique<zt_aq_buffer>();
    // The memory starts as silence and belongs to the queue until it is disposed.
    b->mAudioData = std::calloc(1, capacity);
    if (!b->mAudioData)
        return -1;
    b->mAudioDataBytesCapacity = capacity;
    // The client sets the size before enqueuing; a buffer left at zero is returned without
    // playing.
    b->mAudioDataByteSize = 0;
    *out = b.get();
    std::lock_guard<std::mutex> lock(q->mutex);
    q->buffers.push_back(std::move(b));
    return 0;
}

int zt_aq_enqueue(zt_aq_ref q, zt_aq_buffer* b)
{
    if (!q || !b)
        return -1;
    // Allowed before the start too: the buffers simply wait in the list.
    std::lock_guard<std::mutex> lock(q->mutex);
    q->queued.push_back(b);
    q->wake.notify_all();
    return 0;
}

int zt_aq_start(zt_aq_ref q)
{
    if (!q)
        return -1;
    std::lock_guard<std::mutex> lock(q->mutex);
    if (q->running)
        return 0;
    if (q->stream && Pa_StartStream(q->stream) != paNoError)
        return -1;
    // Set before the thread exists, since run() leaves as soon as it sees false. The thread cannot
    // read it until this function releases the mutex.
    q->running = true;
    q->clock_frames = 0;
    q->thread = std::thread([q] { q->run(); });
    return 0;
}

int zt_aq_stop(zt_aq_ref q, bool immediate)
{
    if (!q)
        return -1;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        q->running = false;
        // Waiting buffers are dropped without a callback whatever immediate says; the flag only
        // decides how the device stream ends.
        q->queued.clear();
        q->wake.notify_all();
    }
    // Joined outside the lock, because run() needs the mutex to leave. A callback must not stop
    // its own queue, as it runs on this thread.
    if (q->thread.joinable())
        q->thread.join();
    if (q->stream && !Pa_IsStreamStopped(q->stream))
        immediate ? Pa_AbortStream(q->stream) : Pa_StopStream(q->stream);
    return 0;
}

int zt_aq_dispose(zt_aq_ref q, bool immediate)
{
    if (!q)
        return -1;
    // After this no thread touches the stream or the buffers, so they can be released.
    zt_aq_stop(q, immediate);
    if (q->stream)
        Pa_CloseStream(q->stream);
    for (auto& b : q->buffers)
        std::free(b->mAudioData);
    delete q;
    return 0;
}

int zt_aq_set_volume(zt_aq_ref q, float volume)
{
    if (!q)
        return -1;
    std::lock_guard<std::mutex> lock(q->mutex);
    // Takes effect from the next buffer; the one being written keeps its gain.
    q->volume = std::clamp(volume, 0.0f, 1.0f);
    return 0;
}

float zt_aq_get_volume(zt_aq_ref q)
{
    if (!q)
        return -1.0f;
    std::lock_guard<std::mutex> lock(q->mutex);
    return q->volume;
}

// The pointer refers into the queue and is valid until it is disposed.
const zt_aq_format* zt_aq_get_format(zt_aq_ref q) { return q ? &q->format : nullptr; }

bool zt_aq_is_null_device(zt_aq_ref q) { return q && !q->stream; }
