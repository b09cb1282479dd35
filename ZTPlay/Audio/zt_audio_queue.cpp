/*
 * Implements output and input queues on PortAudio, with one thread per queue moving buffers
 * between the client and the device. run() takes the oldest waiting buffer, lets play() empty it
 * or capture() fill it, and passes it to the callback, which may enqueue it again. Without a
 * usable device the same path runs against a real-time clock, optionally with a raw PCM file as
 * source or sink. The queue's mutex guards the waiting list, the running flag and the volume. The
 * client allocates buffers before it starts the queue, and disposing ends the thread before
 * releasing them.
 */
#include "Audio/zt_audio_queue.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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
    // Kept per direction: a machine with speakers but no microphone plays on the device and
    // captures from the null device.
    bool output = false, input = false;

    // Runs its body once; ready() calls it with the mutex held.
    void init()
    {
        if (tried)
            return;
        tried = true;
        const char* forced = std::getenv("ZT_AUDIO_DEVICE");
        // "none" stands for a machine without any device: the null device too.
        if (forced && (std::strcmp(forced, "null") == 0 || std::strcmp(forced, "none") == 0))
            return;
        ok = Pa_Initialize() == paNoError;
        if (!ok)
            return;
        output = Pa_GetDefaultOutputDevice() != paNoDevice;
        input = Pa_GetDefaultInputDevice() != paNoDevice;
        if (!output && !input) {
            // Undoes the initialisation here; clearing ok keeps the destructor from doing it
            // again.
            Pa_Terminate();
            ok = false;
        }
    }
    bool ready(bool for_input)
    {
        std::lock_guard<std::mutex> lock(mutex);
        init();
        return ok && (for_input ? input : output);
    }
    ~PortAudioHost()
    {
        if (ok)
            Pa_Terminate();
    }
};

// The raw PCM files of the null devices: the microphone's source and the
// copy of what is played.
FILE* open_env_file(const char* name, const char* mode)
{
    // An unset or empty variable means no file. A failed open gives null as well, and the queue
    // then works without a file.
    const char* path = std::getenv(name);
    return path && *path ? std::fopen(path, mode) : nullptr;
}

PortAudioHost& host()
{
    // A function-local static is constructed once, even when the first calls come from several
    // threads.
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
    // Buffers waiting for the thread, oldest first; for input they wait to be filled.
    std::deque<zt_aq_buffer*> queued;
    // Owns the buffer structures until the queue is disposed; the sample memory inside them is
    // freed separately.
    std::vector<std::unique_ptr<zt_aq_buffer>> buffers;
    bool running = false;
    float volume = 1.0f;
    std::thread thread;

    // Fixed at creation; run() uses it to choose between capture() and play().
    bool input = false;
    PaStream* stream = nullptr;
    std::vector<int16_t> scaled;
    FILE* null_file = nullptr; // input: the source; output: the copy

    // Null device clock: where the frames played so far end in real time.
    std::chrono::steady_clock::time_point clock_start;
    // Frames counted since clock_start; zero makes the next wait start a new clock.
    uint64_t clock_frames = 0;

    void run();
    void play(zt_aq_buffer* b, bool starved);
    void capture(zt_aq_buffer* b);
    // Waits until `frames` more frames are due in real time; false when stopped.
    bool wait_real_time(uint32_t frames, bool starved);
};

// Paces the null device. At 8000 Hz, 480 frames last 60 ms, so successive calls wait until 60, 120
// and 180 ms after the clock's start.
bool zt_audio_queue::wait_real_time(uint32_t frames, bool starved)
{
    auto now = std::chrono::steady_clock::now();
    // After running dry the device has been idle: real time continues from
    // now. A late thread with buffers waiting catches up.
    if (clock_frames == 0 || starved) {
        auto due = clock_start + std::chrono::duration<double>(clock_frames / format.sample_rate);
        // If the last deadline is still ahead, the list was empty only for a moment and the clock
        // goes on unchanged.
        if (clock_frames == 0 || now > due) {
            clock_start = now;
            clock_frames = 0;
        }
    }
    clock_frames += frames;
    // A deadline already past returns at once, which is how a late thread catches up.
    auto due = clock_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(clock_frames / format.sample_rate));
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate ends the wait early on a stop; other notifications, such as an enqueue, leave
    // it waiting.
    wake.wait_until(lock, due, [this] { return !running; });
    return running;
}

// Fills the buffer to its capacity in whole frames, ignoring the size it came with: 960 bytes of
// 16-bit mono take 480 frames.
void zt_audio_queue::capture(zt_aq_buffer* b)
{
    const uint32_t frames = b->mAudioDataBytesCapacity / format.bytes_per_frame;
    const uint32_t bytes = frames * format.bytes_per_frame;
    b->mAudioDataByteSize = bytes;
    // A failed read keeps its samples while the stream is still active; once it is inactive the
    // buffer is replaced by silence.
    if (stream) {
        // Overflow only means samples were lost meanwhile.
        if (Pa_ReadStream(stream, b->mAudioData, frames) != paNoError && Pa_IsStreamActive(stream) != 1)
            std::memset(b->mAudioData, 0, bytes);
        return;
    }
    // starved is passed as false because a microphone does not pause when the client is slow: the
    // clock runs on and the delayed buffers follow without waiting.
    if (!wait_real_time(frames, false))
        return;
    // At the end of the file the read comes up short and the rest becomes silence: with 100 bytes
    // left for a 960-byte buffer, 860 are zeroed. Later buffers are silent throughout.
    size_t got = null_file ? std::fread(b->mAudioData, 1, bytes, null_file) : 0;
    std::memset(static_cast<uint8_t*>(b->mAudioData) + got, 0, bytes - got);
}

void zt_audio_queue::play(zt_aq_buffer* b, bool starved)
{
    uint32_t bytes = std::min(b->mAudioDataByteSize, b->mAudioDataBytesCapacity);
    uint32_t frames = bytes / format.bytes_per_frame;
    // An empty buffer, or one shorter than a frame, goes straight back to the callback and takes
    // no time.
    if (frames == 0)
        return;
    if (stream) {
        const int16_t* src = static_cast<const int16_t*>(b->mAudioData);
        size_t n = size_t(frames) * format.channels_per_frame;
        float gain;
        {
            // Only the copy is made under the lock, so a volume change need not wait for the
            // device.
            std::lock_guard<std::mutex> lock(mutex);
            gain = volume;
        }
        if (gain < 1.0f) {
            scaled.resize(n);
            for (size_t i = 0; i < n; ++i)
                scaled[i] = int16_t(std::lrint(src[i] * gain));
            src = scaled.data();
        }
        // Underflow only means the device played silence meanwhile.
        Pa_WriteStream(stream, src, frames);
        return;
    }
    // The file receives samples with the volume applied, so a muted queue writes zeros and keeps
    // its timing.
    if (null_file) {
        const int16_t* src = static_cast<const int16_t*>(b->mAudioData);
        size_t n = size_t(frames) * format.channels_per_frame;
        float gain;
        {
            std::lock_guard<std::mutex> lock(mutex);
            gain = volume;
        }
        scaled.resize(n);
        for (size_t i = 0; i < n; ++i)
            scaled[i] = gain < 1.0f ? int16_t(std::lrint(src[i] * gain)) : src[i];
        std::fwrite(scaled.data(), 2, n, null_file);
        // Flushed per buffer, so the file can be read while the queue is still playing.
        std::fflush(null_file);
    }
    wait_real_time(frames, starved);
}

void zt_audio_queue::run()
{
    for (;;) {
        zt_aq_buffer* b;
        bool starved;
        {
            // The lock covers only the choice of the next buffer; the device work below runs
            // without it, so clients can enqueue meanwhile.
            std::unique_lock<std::mutex> lock(mutex);
            // Read before the wait, because after it the list has an entry again.
            starved = queued.empty();
            wake.wait(lock, [this] { return !running || !queued.empty(); });
            if (!running)
                return;
            b = queued.front();
            queued.pop_front();
        }
        if (input)
            capture(b);
        else
            play(b, starved);
        {
            // Once stopped, the buffer just handled is not reported: a stop means no further
            // callbacks.
            std::lock_guard<std::mutex> lock(mutex);
            if (!running)
                return;
        }
        // For output the buffer is now free to refill; for input it holds fresh samples. The mutex
        // is not held, so the callback may enqueue directly.
        if (callback)
            callback(user, this, b);
    }
}

namespace {

// Shared by both directions. It fails only on a bad format or a null out pointer; a missing device
// still gives a working queue.
int new_queue(const zt_aq_format* format, zt_aq_output_callback callback, void* user, zt_aq_ref* out, bool input)
{
    // The rest of the code handles samples as int16_t and divides by bytes_per_frame, so both are
    // settled here. Stereo must state 4 bytes per frame.
    if (!format || !out || format->sample_rate < 1.0 || format->channels_per_frame == 0 ||
        format->bits_per_channel != 16 ||
        format->bytes_per_frame != format->channels_per_frame * 2)
        return -1;
    auto q = std::make_unique<zt_audio_queue>();
    q->format = *format;
    q->callback = callback;
    q->user = user;
    q->input = input;
    if (host().ready(input)) {
        int channels = int(format->channels_per_frame);
        // The direction is chosen by which channel count is zero. Without a stream callback
        // PortAudio works in blocking mode, as the read and write calls need.
        PaError err = Pa_OpenDefaultStream(&q->stream, input ? channels : 0, input ? 0 : channels, paInt16,
                                           format->sample_rate, paFramesPerBufferUnspecified, nullptr, nullptr);
        if (err != paNoError)
            q->stream = nullptr;
    }
    // Files serve the null device only. Output is opened for appending, so several queues in turn
    // extend one file, while each input queue reads from the beginning.
    if (!q->stream)
        q->null_file = open_env_file(input ? "ZT_AUDIO_INPUT_FILE" : "ZT_AUDIO_OUTPUT_FILE", input ? "rb" : "ab");
    *out = q.release();
    return 0;
}

} // namespace

int zt_aq_new_output(const zt_aq_format* format, zt_aq_output_callback callback, void* user,
                     zt_aq_ref* out)
{
    return new_queue(format, callback, user, out, false);
}

// The callback gets each buffer after it has been filled and must enqueue it again to keep it in
// use.
int zt_aq_new_input(const zt_aq_format* format, zt_aq_output_callback callback, void* user, zt_aq_ref* out)
{
    return new_queue(format, callback, user, out, true);
}

int zt_aq_allocate_buffer(zt_aq_ref q, uint32_t capacity, zt_aq_buffer** out)
{
    if (!q || !out || capacity == 0)
        return -1;
    auto b = std::make_unique<zt_aq_buffer>();
    // Zeroed memory, so a buffer that is enqueued before being written holds silence.
    b->mAudioData = std::calloc(1, capacity);
    if (!b->mAudioData)
        return -1;
    b->mAudioDataBytesCapacity = capacity;
    // An output client must set this before enqueuing; capture() sets it itself.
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
    // Works on a stopped queue as well, which lets clients line up buffers before the start.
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
    // Starting twice is harmless and does not create a second thread.
    if (q->running)
        return 0;
    // On failure running stays false and no thread exists, so the queue can still be disposed
    // normally.
    if (q->stream && Pa_StartStream(q->stream) != paNoError)
        return -1;
    // run() returns when it finds this false, so it is set before the thread is created.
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
        // The lock ends with this block: holding it through the join would leave the thread unable
        // to take the mutex and finish.
        std::lock_guard<std::mutex> lock(q->mutex);
        q->running = false;
        // Applies whatever immediate says; the structures themselves stay owned by the queue.
        q->queued.clear();
        q->wake.notify_all();
    }
    // A thread cannot join itself, so a queue must not be stopped or disposed from its own
    // callback.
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
    // Comes first because the thread uses the stream, the file and the sample memory released
    // below.
    zt_aq_stop(q, immediate);
    if (q->stream)
        Pa_CloseStream(q->stream);
    if (q->null_file)
        std::fclose(q->null_file);
    // The structures go with the queue, but their calloc memory has to be freed by hand. Any
    // buffer pointer the client still holds is invalid from here on.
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
    // Gains above 1 are held at 1, so samples are never amplified. Only play() reads the value;
    // capture is unaffected.
    q->volume = std::clamp(volume, 0.0f, 1.0f);
    return 0;
}

float zt_aq_get_volume(zt_aq_ref q)
{
    // A negative result cannot be a real volume, so it marks a null queue.
    if (!q)
        return -1.0f;
    std::lock_guard<std::mutex> lock(q->mutex);
    return q->volume;
}

const zt_aq_format* zt_aq_get_format(zt_aq_ref q) { return q ? &q->format : nullptr; }

// False for a null queue; true when the queue runs on the clock, with or without a file.
bool zt_aq_is_null_device(zt_aq_ref q) { return q && !q->stream; }
