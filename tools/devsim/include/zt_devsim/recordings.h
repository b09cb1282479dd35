/*
 * The simulated device's recordings and talk over the stream protocol.
 *
 * How it works
 * - Each channel may hold one recording: frames (40-byte head and payload)
 *   stamped with device times, cut into recorded files at key frames. A
 *   recording is made from the device's media (make) or given whole (set).
 * - Playback (message type 2) sends the frames of a time range: all of them
 *   at speed 0, key frames with skips at 1..9, key frames backwards at
 *   negative speeds (from the range's end time on the start date back to
 *   its start). Download (type 3) sends one recorded file (record id, disk
 *   event id) or a time range. Both send "need_frame_num" frames, then a
 *   type 4, and wait for the client's type 5 before the next batch; type 7
 *   ends the stream, type 6 when the range holds nothing.
 * - Talk (type 11) answers with "encrypt_length", or result 411 while
 *   another talk to the same target (a channel, or -1 for the device) is
 *   open; it keeps every audio payload it receives and sends an A-law tone
 *   of 1 kHz as type 8 frames.
 * - Faults close a stream after a number of frames or refuse every open.
 */
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zt_devsim/devsim.h"

namespace zt_devsim {

struct RecordedFile {
    uint32_t disk_event_id = 0;
    uint32_t record_id = 0;
    uint32_t record_type = 1;
    uint64_t begin_us = 0, end_us = 0; // device times of its first and last frame
    uint64_t size = 0;                 // bytes the device sends for it (heads and payloads)
    size_t first = 0, count = 0;       // its frames in the recording
    // Cells of the picture with motion: bit c of word r for column c of row
    // r of a 22 x 15 grid. A smart search finds the file when its region
    // shares a cell with these.
    std::array<uint32_t, 18> motion{};
};

// One recorded file of make_segments: frames from begin_us on.
struct RecordedSegment {
    uint64_t begin_us = 0;
    int frames = 25;
    uint32_t record_type = 1; // 1 continuous, 2 motion (the search's type bits)
    std::array<uint32_t, 18> motion{}; // cells with motion (RecordedFile::motion)
};

struct RecordingFaults {
    int close_after_frames = 0; // non-zero: a playback or download closes after this many frames
    int refuse_result = 0;      // non-zero: every open (2, 3, 11) is answered with this result
};

// One open request of playback, download or talk as the device got it.
struct RecordedOpen {
    int connection = 0;
    int type = 0;
    std::string body; // its JSON
    int result = 0;
    int frames_sent = 0;
    int batches = 0;  // type 4 messages sent
};

struct TalkRecord {
    int connection = 0;
    int channel = -1;               // -1: the device itself
    std::vector<Bytes> frames;      // every audio payload received (decrypted)
    int tone_frames_sent = 0;
};

class Recordings {
public:
    explicit Recordings(const DeviceConfig& config);
    ~Recordings();
    Recordings(const Recordings&) = delete;
    Recordings& operator=(const Recordings&) = delete;

    // A recording of `frames` frames of the device's media from begin_us at
    // its frame rate, cut into `files` recorded files at key frames.
    void make(int channel, uint64_t begin_us, int frames, int files);
    // A recording of separate files (days apart, say), one per segment, in
    // the order given (begin times ascending).
    void make_segments(int channel, const std::vector<RecordedSegment>& segments);
    // A recording of given frames (times in their heads), cut before each
    // frame index of `file_starts` (0 implied).
    void set(int channel, std::vector<Bytes> frames, const std::vector<size_t>& file_starts = {});
    std::vector<RecordedFile> files(int channel) const;
    std::vector<Bytes> frames(int channel) const;
    // The same without a copy (a recording is never changed, only replaced).
    std::shared_ptr<const std::vector<Bytes>> shared_frames(int channel) const;

    void set_faults(const RecordingFaults& f);
    std::vector<RecordedOpen> opens() const;
    std::vector<TalkRecord> talks() const;
    // The device ends every open talk (its own menu took the line): the
    // talk connections close. Returns how many talks it ended.
    int close_talks();
    bool wait(const std::function<bool()>& ready, std::chrono::milliseconds timeout) const;

    struct Impl;
    Impl& impl() { return *d_; }

private:
    static std::vector<Bytes> make_frames(const DeviceConfig& c, int channel, uint64_t begin_us, int count);
    std::unique_ptr<Impl> d_;
};

} // namespace zt_devsim
