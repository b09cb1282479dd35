// One track: the 'trak' box, the bookkeeping of its samples while it is
// written, and what the reader learns about it.
#pragma once
#include <cstdint>
#include <vector>

#include "atom_basic.h"

enum ZTTrakType { ZT_TRAK_UNKNOWN = -1, ZT_TRAK_VIDEO = 0, ZT_TRAK_AUDIO = 1 };

// Codec of a read track.
enum {
    MP4_CODEC_UNKNOWN = -1,
    MP4_CODEC_H264 = 0,
    MP4_CODEC_H265 = 1,
    MP4_CODEC_MPEG4 = 2, // MPEG-4 Visual: not played
    MP4_CODEC_AAC = 3,
    MP4_CODEC_MJPEG = 4, // 'mp4v' whose 'esds' names JPEG
};

// How a written video track is described.
enum mp4_video_kind { MP4_VIDEO_H264, MP4_VIDEO_H265, MP4_VIDEO_MJPEG, MP4_VIDEO_OTHER };

constexpr int MP4_PRIVATE_RECORD = 48;

// One written sample.
struct mp4_sample {
    uint64_t offset;
    int64_t duration;
    uint32_t size;
    int32_t chunk_samples; // on a chunk's first sample: samples in the chunk
    int32_t chunk_no;      // on a chunk's first sample: 1-based chunk number
    uint32_t count;        // always 1
    int32_t sync;          // 1 key frame, 2 other
};

// One sample as the reader finds it in the tables.
struct mp4_read_sample {
    uint32_t kind; // 'I', 'P' or 'A'
    int32_t size;
    uint64_t offset;
    int64_t duration;
};

struct mp4_key_entry {
    uint64_t time;
    uint64_t offset;
    uint64_t key_offset;
    uint8_t reference_only;
};

class mp4_muxer;
class atom_stsc;
class atom_stsz;
class atom_stco;

class atom_trak : public atom_basic {
public:
    atom_trak(mp4file& file, ZTTrakType type, int codec, unsigned timescale, int a, int b, void* muxer);
    ~atom_trak() override;
    int read(long long size, atom_trak* trak) override;

    // --- writing ---
    // Appends a sample record; returns the size.
    int update_samle_info(long long offset, int size, long long duration, bool key);
    // The duration of the newest sample, known once the next one arrived.
    void set_last_duration(long long duration);
    // The chunks are kept as the samples arrive: nothing to do.
    void build_chunks_write() {}
    // Creates the boxes below 'trak'.
    void build_atoms();
    // Keeps the first 48 bytes of a frame (head and start of the payload).
    bool add_private_record(const uint8_t* frame, size_t frame_len);
    const std::vector<mp4_sample>& samples() const { return samples_; }
    mp4_video_kind video_kind() const;
    // G.711 is written the QuickTime way for uncompressed sound: a table
    // sample is one sample of sound (a byte per channel), a frame is a
    // chunk. Players that take a table sample for a sound sample (GStreamer)
    // play it at its length only so.
    bool raw_audio() const { return trak_type_ == ZT_TRAK_AUDIO && (codec_ == 1 || codec_ == 2); }
    // Sound samples of a raw-audio frame of `bytes`.
    uint32_t raw_samples(uint64_t bytes) const { return uint32_t(bytes / (channels_ ? channels_ : 1)); }

    // --- reading ---
    void build_chunks_read();

    ZTTrakType trak_type_;
    uint32_t track_id_ = 0;
    int codec_;
    uint32_t language_ = 0x55C4;
    uint32_t timescale_;
    int64_t duration_ = 0;
    uint32_t channels_ = 1;
    uint32_t bits_per_sample_ = 16;
    uint64_t total_bytes_ = 0;
    uint32_t height_ = 0;
    uint32_t width_ = 0;
    int32_t stts_sample_count_ = 0;
    uint64_t stsz_sample_count_ = 0;
    uint64_t chunk_count_ = 0;
    int32_t has_keyframes = 0;
    int first_frame_size_ = 1024;
    std::vector<uint8_t> first_frame_;
    bool first_frame_cut_ = false; // the saved bytes end inside the frame
    std::vector<uint8_t> private_data_;

    std::vector<mp4_read_sample> read_samples_;
    std::vector<mp4_key_entry> key_index_;
    size_t read_cursor_ = 0;
    int codec_id_ = MP4_CODEC_UNKNOWN;
    uint32_t media_timescale_ = 0;
    uint32_t video_width_ = 0;
    uint32_t video_height_ = 0;
    uint32_t avg_bitrate_ = 0;
    uint32_t audio_channels_ = 0;
    uint32_t audio_sample_size_ = 0;
    uint32_t aac_profile_ = 0;
    uint32_t sampling_index_ = 0;
    uint32_t sample_rate_ = 0;
    uint32_t channel_config_ = 0;
    bool aac_config_ = false; // the audio fields come from an AudioSpecificConfig
    mp4_muxer* muxer_ = nullptr;

    // The sample tables kept while writing, big-endian as they lie in the
    // boxes, so that each index appends only the samples since the last:
    // every part that no later sample changes. The newest sample's
    // duration and the open chunk's count are added when serialised.
    struct kept_tables {
        std::vector<uint8_t> stts;  // closed runs of durations
        uint32_t run_count = 0;     // the open run over settled durations
        uint32_t run_delta = 0;
        std::vector<uint8_t> stsz;  // every size
        bool same_size = true;
        std::vector<uint8_t> stss;  // numbers of the key samples
        std::vector<uint8_t> stco;  // chunk offsets, 32 bits
        std::vector<uint8_t> co64;  // the same, 64 bits, made once needed
        std::vector<uint64_t> offsets;
        std::vector<uint8_t> stsc;  // entries of closed chunks
        uint32_t stsc_entries = 0;
        uint32_t stsc_last = 0;     // samples per chunk of the last entry
        size_t chunk_head = 0;      // the open chunk's first sample
        uint64_t chunk_bytes = 0;
    };
    const kept_tables& tables() const { return tables_; }
    // Samples per chunk as 'stsc' writes it, for the chunk starting at `head`.
    uint32_t chunk_entry(size_t head) const;
    // Fills co64 up to every chunk.
    void widen_offsets();

private:
    void keep_sample();
    void build_stbl_tag(atom_basic* stbl);
    void build_raw_chunks_read(atom_stsc* stsc, atom_stsz* stsz, atom_stco* stco);
    std::vector<mp4_sample> samples_;
    kept_tables tables_;
};
