// Writes one MP4 record file: 'ftyp', then one 'mdat' that takes every
// frame's payload as a sample the moment it arrives, and at close 'moov'
// and the 'free' box of private track data. While it is written, an
// interim 'moov' of the samples so far (without the private box) lies
// behind them, past room for about a second and a half of samples, the
// 'mdat' reaching up to it; it is written again each second of media: a
// copy taken after a crash, or of a file a full disk cut, plays in other
// players up to about its last second. Our reader never takes such a file
// for a finished one (no private box); its journal (mp4_journal.h) lets it
// finish the file with every sample written. The close writes 'moov'
// right after the samples and cuts the file there; on a full disk that
// stays full it leaves the interim index (and the journal). A file that
// got no sample is removed at close.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "RecordFile/AudioBlocks.h"
#include "mp4_journal.h"
#include "mp4file.h"

class atom_basic;
class atom_trak;
class atom_mdat;

class mp4_muxer {
public:
    explicit mp4_muxer(const char* path = nullptr);
    ~mp4_muxer();
    mp4_muxer(const mp4_muxer&) = delete;
    mp4_muxer& operator=(const mp4_muxer&) = delete;

    // Finishes any open file, then creates `path` (0, -1, -2 or -3).
    int open(const char* path);
    // One frame (head and payload). 0 written; -1 when it could not be
    // converted or written, or when its audio has no sample rate.
    int WriteFrame(void* frame, int& len);
    // Finishes the file. 0, or -1 when it could not be completed.
    int close();
    // Writing behind: samples go to the disk in large blocks, at the latest
    // with the journal (each key frame, each second of media), instead of
    // one write each. A failing write then fails the whole file, not the
    // sample alone: for copies that are thrown away on any failure.
    void set_write_behind(bool on) { write_behind_ = on; }
    // Finishes a file whose writer died, from its journal: the tables of
    // every journaled sample, the bytes after the last one cut off. 0, or
    // -1 without a usable journal or while a writer holds the file.
    static int recover(const char* path);

    std::vector<atom_trak*> tracks() const;
    int next_track_id() const { return next_track_id_; }
    int take_track_id() { return next_track_id_++; }

private:
    int add_video_track(unsigned timescale, int width, int height, int codec);
    int add_audio_track(unsigned sample_rate, int channels, int bits, int codec);
    int build_root_atom();
    // 'moov' with its 'mvhd' first, made with the root when needed.
    atom_basic* moov_atom();
    int write_sample(const char* data, int len, const char* head, int head_len, unsigned long long time, int kind,
                     int codec);
    // The private box of the frame heads, to lie at `at`, appended to out.
    // Only the first record of each track (`first`): the interim index's,
    // from which a reader without the journal dates the samples the
    // index names.
    void free_tag(uint64_t at, std::vector<uint8_t>& out, bool first = false);
    // Writes the final index after the samples and cuts the file there.
    int finish_file();
    // Closes the tables of every track for writing them; `bytes`: sample bytes.
    void finish_tracks(uint64_t& bytes);
    // The interim index after a video sample, when one is due.
    void maybe_write_index(unsigned long long time, int kind);
    // Writes the interim 'moov' at least `need` bytes past the samples (and
    // past the one before), then makes 'mdat' reach up to it. Every step
    // leaves a file other players read. 0, or -1 (the file is unharmed).
    int write_index(uint64_t need);
    void reset();
    // The tables' part of a sample whose bytes are in the file.
    int add_to_tables(long long pos, int written, unsigned long long time, int kind, const char* head, int head_len);
    int replay(const std::vector<mp4_journal_entry>& entries, long long file_size, long long& end);

    mp4file file_;
    std::string path_; // of a file this writer created
    atom_basic* root_ = nullptr;
    atom_mdat* mdat_ = nullptr;
    atom_trak* atom_trak_audio_ = nullptr;
    atom_trak* atom_trak_video_ = nullptr;
    uint32_t audio_timescale_ = 0;
    uint32_t video_timescale_ = 90000;
    uint64_t last_video_time_ = 0;
    uint64_t last_audio_time_ = 0;
    bool have_last_video_ = false;
    bool have_last_audio_ = false;
    int video_fps_ = 25;
    bool h264_ = true;
    int next_track_id_ = 1;
    bool video_added_ = false;
    bool audio_added_ = false;
    ZTG726ToALaw g726_;
    std::vector<uint8_t> converted_;
    std::vector<uint8_t> stripped_;
    mp4_journal journal_;
    uint64_t last_journal_time_ = 0;
    bool journaled_ = false;
    bool write_behind_ = false;
    // The interim index: where it lies, where it ends (0: none), the end of
    // the samples it names, its size; the media time of the last one due.
    uint64_t index_pos_ = 0;
    uint64_t index_end_ = 0;
    uint64_t index_samples_end_ = 0;
    uint64_t index_size_ = 0;
    uint64_t index_time_ = 0;
};

// Start-code payload to length-prefixed units in the file; the bytes
// written, or -1 when a write failed.
int ff_avc_parse_nal_units(const unsigned char* data, int len, mp4file& file);
// Reads a length-prefixed sample of `len` bytes into `out` in start-code
// form. Returns the total the lengths add up to: more than len when they
// do not fit the sample; -1 when it could not be read.
int ff_avc_unparse_nal_units(char* out, int len, mp4file& file);
