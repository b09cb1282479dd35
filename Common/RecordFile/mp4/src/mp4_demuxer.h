// Reads MP4 files: our own record files (samples plus the 'free' box that
// keeps every frame head), our own files still held by their writer (the
// interim index for the tracks, the journal for the samples and their
// heads), and fragmented MP4 files of other writers (moof/traf/trun), for
// which it makes the frame heads itself. Any other MP4 file is refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "atom_trak.h"
#include "atom_trex.h"
#include "mp4_journal.h"
#include "mp4file.h"

struct Mp4FragmentSample {
    uint64_t offset;
    uint64_t time; // track time scale while parsing, microseconds afterwards
    uint32_t size;
    bool key;
    uint32_t since_key;
};

class mp4_demuxer {
public:
    mp4_demuxer() = default;
    ~mp4_demuxer() { close(); }
    mp4_demuxer(const mp4_demuxer&) = delete;
    mp4_demuxer& operator=(const mp4_demuxer&) = delete;

    // 0; -1 not readable; -2 not found; -3 access denied; -5 another maker's file.
    int open(const char* path);
    // A file of ours that its writer still holds: every sample its journal
    // names (all but the last second written), read without touching the
    // file or the journal. 0 or -1.
    int open_growing(const char* path);
    // Reads a growing file again at the same reading position: what was
    // written since becomes readable; a file closed meanwhile reads as the
    // finished file. 0, or -1 when it can no longer be read (closed).
    int refresh();
    bool growing() const { return growing_; }
    void close();
    // -5 another maker's file, 0 ours, -6 unknown.
    int get_mp4_file_type();
    // Next frame (head and payload) into `frame` of capacity `size`; size
    // becomes the frame's length. 0 or -1.
    int ReadFrame(void* frame, int& size);
    int SeekByTime(uint64_t time);
    int SeekByKeyFrameIndex(int index);
    int GetKeyFrameCount() { return get_total_key_frame_count(); }
    int get_total_key_frame_count();
    int GetTimeRange(uint64_t& begin, uint64_t& end);

    // The reader's box loop: the boxes between the current position and
    // `end` as children of `parent`. 0, or -1 for a malformed box.
    static int read_atom_tag(atom_basic* parent, mp4file& file, long long end, atom_trak* track);

    bool fragmented() const { return root_ && root_->fragmented_; }
    atom_trak* video_track() { return video_; }
    atom_trak* audio_track() { return audio_; }
    const std::vector<Mp4FragmentSample>& video_samples() const { return video_samples_; }
    const std::vector<Mp4FragmentSample>& audio_samples() const { return audio_samples_; }
    int fps() const { return fps_; }

    // Every sample of the tracks read has been read (a failed ReadFrame
    // then met the end, not damage).
    bool at_end() const;

private:
    int open_as(const char* path, bool growing);
    int do_after_read_all(long long size);
    // The samples and frame heads of a growing file from its journal.
    bool take_journal(atom_trak* t);
    int parse_fmp4_file(long long size);
    int parse_default_atom(long long end);
    void build_key_index();
    // Heads for the samples whose records a cut 'free' box lost, made from
    // the last record and the sample tables. False when none can be made.
    bool complete_records(atom_trak* t);
    int read_own_video(size_t i, uint8_t* frame, int& size);
    int read_own_audio(size_t i, uint8_t* frame, int& size);
    int read_fragment_video(uint8_t* frame, int& size);
    int read_fragment_audio(uint8_t* frame, int& size);
    const uint8_t* record(atom_trak* t, size_t i) const;

    mp4file file_;
    atom_basic* root_ = nullptr;
    atom_trak* audio_ = nullptr;
    atom_trak* video_ = nullptr;
    // A sound track whose samples are passed over (no records to read them by).
    atom_trak* skipped_ = nullptr;
    bool mark_next_frame_ = true;
    uint64_t pending_jump_ = 0;
    int fps_ = 0;
    long long file_size_ = 0;
    bool growing_ = false;
    std::string path_;
    std::vector<mp4_journal_entry> journal_;

    // fragment parsing
    atom_trak* cur_track_ = nullptr;
    uint64_t base_data_offset_ = 0;
    uint64_t moof_start_ = 0;
    uint64_t data_end_ = 0;
    uint32_t sample_description_index_ = 0;
    uint32_t default_duration_ = 0, default_size_ = 0, default_flags_ = 0;
    uint64_t base_decode_time_ = 0;
    uint64_t video_next_time_ = 0, audio_next_time_ = 0;
    atom_trex* audio_trex_ = nullptr;
    atom_trex* video_trex_ = nullptr;
    std::vector<Mp4FragmentSample> audio_samples_, video_samples_;
    size_t audio_cursor_ = 0, video_cursor_ = 0;
};

// Length prefixes of a sample in memory to start codes, in place; false
// when the lengths do not add up to the sample.
bool zt_write_mp4_to_annexb(uint8_t* data, size_t len);
