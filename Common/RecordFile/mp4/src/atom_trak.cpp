/*
 * Keeps the sample bookkeeping of one track while it is written, builds the boxes below 'trak',
 * and turns parsed tables back into a flat sample list. On writing, update_samle_info puts a
 * sample into samples_ and keep_sample extends tables_ from it, so that settled entries are not
 * made again. The newest duration stays open until the next sample comes, so set_last_duration has
 * to run before the next update_samle_info. On reading, the child boxes are parsed first and
 * build_chunks_read then joins them into read_samples_.
 */
#include "atom_trak.h"

#include "mp4_demuxer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "atom_audio.h"
#include "atom_avcC.h"
#include "atom_dinf.h"
#include "atom_dref.h"
#include "atom_esds.h"
#include "atom_hdlr.h"
#include "atom_hvcC.h"
#include "atom_mdhd.h"
#include "atom_mdia.h"
#include "atom_minf.h"
#include "atom_smhd.h"
#include "atom_stbl.h"
#include "atom_stco.h"
#include "atom_stsc.h"
#include "atom_stsd.h"
#include "atom_stss.h"
#include "atom_stsz.h"
#include "atom_stts.h"
#include "atom_tkhd.h"
#include "atom_video.h"
#include "atom_vmhd.h"
#include "mp4_muxer.h"

namespace {
// Limit for adding to an open chunk. A single sample larger than this still gets a chunk, of its
// own.
constexpr uint32_t kMaxChunkBytes = 0xFFFFF;
}

// a and b are width and height for video, channels and bits per sample for sound, where values
// that are not positive become 1 and 16. A track number is drawn from the muxer just for a file
// open for writing.
atom_trak::atom_trak(mp4file& file, ZTTrakType type, int codec, unsigned timescale, int a, int b, void* muxer)
    : atom_basic(file, "trak"), trak_type_(type), codec_(codec), timescale_(timescale)
{
    if (type == ZT_TRAK_VIDEO) {
        width_ = uint32_t(a);
        height_ = uint32_t(b);
    } else if (type == ZT_TRAK_AUDIO) {
        channels_ = a > 0 ? uint32_t(a) : 1;
        bits_per_sample_ = b > 0 ? uint32_t(b) : 16;
    }
    muxer_ = static_cast<mp4_muxer*>(muxer);
    if (muxer_ && file.is_open() && !file.is_read()) {
        track_id_ = uint32_t(muxer_->take_track_id());
        first_frame_size_ = 1024;
    }
}

atom_trak::~atom_trak() {}

mp4_video_kind atom_trak::video_kind() const
{
    switch (codec_) {
    case 1: case 2: case 9: return MP4_VIDEO_H264;
    case 7: case 8: case 10: return MP4_VIDEO_H265;
    case 4: case 5: return MP4_VIDEO_MJPEG;
    default: return MP4_VIDEO_OTHER;
    }
}

int atom_trak::read(long long size, atom_trak* trak)
{
    // file_pos_ is the start of the payload, so the sum is its end. The tables refer to each other
    // and may come in any order, so they are joined after the last child box.
    int rc = mp4_demuxer::read_atom_tag(this, file_, (long long)file_pos_ + size, this);
    build_chunks_read();
    return rc;
}

// --- writing -------------------------------------------------------------------

int atom_trak::update_samle_info(long long offset, int size, long long duration, bool key)
{
    // Doubling plus 2048 keeps the copying rare in a long recording: room for 2048 samples, then
    // 6144, then 14336.
    if (samples_.size() == samples_.capacity())
        samples_.reserve(samples_.size() * 2 + 2048);
    // Negative means not known yet: the duration of the sample before stands in until
    // set_last_duration replaces it.
    if (duration < 0)
        duration = samples_.empty() ? 0 : samples_.back().duration;
    samples_.push_back(mp4_sample{uint64_t(offset), duration, uint32_t(size), 1, 0, 1, key ? 1 : 2});
    if (key)
        ++has_keyframes;
    // Has to follow the push_back: it works on the last element and settles the one before it.
    keep_sample();
    ++stts_sample_count_;
    ++stsz_sample_count_;
    total_bytes_ += uint64_t(size);
    duration_ += duration;
    return size;
}

void atom_trak::set_last_duration(long long duration)
{
    if (samples_.empty())
        return;
    mp4_sample& s = samples_.back();
    // Negative again means not known: the sample before lends its duration, and a lone sample gets
    // 0.
    if (duration < 0)
        duration = samples_.size() >= 2 ? samples_[samples_.size() - 2].duration : 0;
    // Takes the provisional value out of the sum: 3600 replaced by 3000 lowers duration_ by 600.
    duration_ += duration - s.duration;
    s.duration = duration;
}

namespace {
void kept_put32(std::vector<uint8_t>& b, uint32_t v)
{
    const uint8_t x[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    b.insert(b.end(), x, x + 4);
}
} // namespace

// head must be a chunk's first sample, since chunk_samples is kept up to date only there. In raw
// sound a chunk is one frame and the count comes from its bytes: 320 bytes in 2 channels give 160.
uint32_t atom_trak::chunk_entry(size_t head) const
{
    const mp4_sample& s = samples_[head];
    return raw_audio() ? raw_samples(s.size) : uint32_t(s.chunk_samples);
}

void atom_trak::widen_offsets()
{
    kept_tables& k = tables_;
    // At 8 bytes an offset the size of co64 tells how many are done, so a repeated call appends
    // just the missing ones.
    for (size_t i = k.co64.size() / 8; i < k.offsets.size(); ++i) {
        kept_put32(k.co64, uint32_t(k.offsets[i] >> 32));
        kept_put32(k.co64, uint32_t(k.offsets[i]));
    }
}

// The newest sample into the kept tables; the one before it now has its
// final duration.
void atom_trak::keep_sample()
{
    kept_tables& k = tables_;
    const size_t i = samples_.size() - 1;
    mp4_sample& s = samples_[i];
    // Equal durations lengthen the open run, another one closes it into stts. After four samples
    // of which the first three last 3600, 3600 and 3000, stts holds (2, 3600) and the run (1,
    // 3000) is open.
    if (i > 0) {
        const uint32_t d = uint32_t(samples_[i - 1].duration);
        if (k.run_count && k.run_delta == d) {
            k.run_count += samples_[i - 1].count;
        } else {
            if (k.run_count) {
                kept_put32(k.stts, k.run_count);
                kept_put32(k.stts, k.run_delta);
            }
            k.run_count = samples_[i - 1].count;
            k.run_delta = d;
        }
    }
    // Sizes are stored even while they are all equal, because a later sample may still differ.
    kept_put32(k.stsz, s.size);
    if (s.size != samples_[0].size)
        k.same_size = false;
    if (s.sync == 1)
        kept_put32(k.stss, uint32_t(i + 1));
    // A chunk takes the samples that follow each other in the file, up to
    // its most bytes; uncompressed sound is a chunk per frame.
    const bool opens = i == 0 || raw_audio() || s.offset != samples_[k.chunk_head].offset + k.chunk_bytes ||
                       k.chunk_bytes + s.size > kMaxChunkBytes;
    // The sample lies right behind the open chunk: with the head at 1000 and 500 bytes so far, at
    // 1500. The chunk's count grows on its first sample, not on this one.
    if (!opens) {
        s.chunk_no = 0;
        s.chunk_samples = 1;
        k.chunk_bytes += s.size;
        samples_[k.chunk_head].chunk_samples += int32_t(s.count);
        return;
    }
    // The chunk before is closed now and its count final. An entry is needed just where the count
    // changes: closed chunks of 5, 5 and 3 samples give entries for chunks 1 and 3.
    if (i > 0) {
        const uint32_t per = chunk_entry(k.chunk_head);
        if (!k.stsc_entries || k.stsc_last != per) {
            kept_put32(k.stsc, uint32_t(samples_[k.chunk_head].chunk_no));
            kept_put32(k.stsc, per);
            kept_put32(k.stsc, 1);
            ++k.stsc_entries;
            k.stsc_last = per;
        }
    }
    s.chunk_no = int32_t(++chunk_count_);
    s.chunk_samples = int32_t(s.count);
    k.chunk_head = i;
    k.chunk_bytes = s.size;
    k.offsets.push_back(s.offset);
    // Keeps the low 32 bits only; offsets holds the full value from which widen_offsets makes the
    // 64-bit table.
    kept_put32(k.stco, uint32_t(s.offset));
    // Once the 64-bit table was begun it has to follow each new chunk, or it would lack the latest
    // ones.
    if (!k.co64.empty())
        widen_offsets();
}

bool atom_trak::add_private_record(const uint8_t* frame, size_t frame_len)
{
    const size_t held = private_data_.size() / MP4_PRIVATE_RECORD;
    // With the room reserved up front the insert below needs no memory, so a failed reserve
    // returns false and leaves the records as they were.
    if (private_data_.size() + MP4_PRIVATE_RECORD > private_data_.capacity()) {
        try {
            private_data_.reserve((held * 2 + 2048) * MP4_PRIVATE_RECORD);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // A shorter frame is filled up with zeros, so that record i starts at i * MP4_PRIVATE_RECORD.
    uint8_t rec[MP4_PRIVATE_RECORD] = {0};
    std::memcpy(rec, frame, std::min<size_t>(frame_len, MP4_PRIVATE_RECORD));
    private_data_.insert(private_data_.end(), rec, rec + MP4_PRIVATE_RECORD);
    return true;
}

void atom_trak::build_stbl_tag(atom_basic* stbl)
{
    atom_stsd* stsd = new atom_stsd(file_, this);
    stbl->add_child(stsd);
    if (trak_type_ == ZT_TRAK_VIDEO) {
        switch (video_kind()) {
        case MP4_VIDEO_H265: {
            atom_video* v = new atom_video(file_, this, "hvc1");
            stsd->add_child(v);
            v->add_child(new atom_hvcC(file_, this));
            break;
        }
        case MP4_VIDEO_MJPEG: {
            atom_video* v = new atom_video(file_, this, "mp4v");
            stsd->add_child(v);
            v->add_child(new atom_esds(file_, this, MP4_OBJECT_JPEG));
            break;
        }
        case MP4_VIDEO_H264: {
            atom_video* v = new atom_video(file_, this, "avc1");
            stsd->add_child(v);
            v->add_child(new atom_avcC(file_, this));
            break;
        }
        default:
            stsd->add_child(new atom_video(file_, this, "avc1"));
            break;
        }
    } else {
        atom_audio* a = new atom_audio(file_, this);
        stsd->add_child(a);
        // Codec numbers depend on the track type: 10 selects AAC here but H.265 in video_kind, so
        // trak_type_ has to be tested first.
        if (codec_ == 10)
            a->add_child(new atom_esds(file_, this, MP4_OBJECT_AAC));
    }
    stbl->add_child(new atom_stts(file_, this));
    // When each sample is a key frame the box is left out, since a track without 'stss' has sync
    // samples only.
    if (trak_type_ == ZT_TRAK_VIDEO && has_keyframes > 0 && size_t(has_keyframes) < samples_.size())
        stbl->add_child(new atom_stss(file_, this));
    stbl->add_child(new atom_stsc(file_, this));
    stbl->add_child(new atom_stsz(file_, this));
    stbl->add_child(new atom_stco(file_, this));
}

// Looks at has_keyframes and samples_ as they are now, so the call decides whether the track gets
// an 'stss'.
void atom_trak::build_atoms()
{
    add_child(new atom_tkhd(file_, this));
    atom_mdia* mdia = new atom_mdia(file_);
    add_child(mdia);
    mdia->add_child(new atom_mdhd(file_, this));
    mdia->add_child(new atom_hdlr(file_, this));
    atom_minf* minf = new atom_minf(file_);
    mdia->add_child(minf);
    if (trak_type_ == ZT_TRAK_VIDEO)
        minf->add_child(new atom_vmhd(file_));
    else
        minf->add_child(new atom_smhd(file_));
    atom_dinf* dinf = new atom_dinf(file_);
    minf->add_child(dinf);
    dinf->add_child(new atom_dref(file_));
    atom_stbl* stbl = new atom_stbl(file_);
    minf->add_child(stbl);
    build_stbl_tag(stbl);
}

// --- reading -------------------------------------------------------------------

void atom_trak::build_chunks_read()
{
    read_samples_.clear();
    auto* stts = static_cast<atom_stts*>(find_child_atom("stts"));
    auto* stsc = static_cast<atom_stsc*>(find_child_atom("stsc"));
    auto* stsz = static_cast<atom_stsz*>(find_child_atom("stsz"));
    auto* stco = static_cast<atom_stco*>(find_child_atom("stco"));
    if (!stco)
        stco = static_cast<atom_stco*>(find_child_atom("co64"));
    auto* stss = static_cast<atom_stss*>(find_child_atom("stss"));
    // Without one of these four tables no sample can be placed, and the list stays empty.
    if (!stts || !stsc || !stsz || !stco)
        return;
    // A constant size of a few bytes is a sample of uncompressed sound,
    // never a frame of ours.
    if (trak_type_ == ZT_TRAK_AUDIO && stsz->sample_size_ > 0 && stsz->sample_size_ <= 8) {
        build_raw_chunks_read(stsc, stsz, stco);
        return;
    }
    const uint64_t total = stsz_sample_count_;
    const long long file_size = file_.known_size();
    const bool have_stss = stss && !stss->entries_.empty();
    // Sample numbers in 'stss' count from 1, but a table that begins with 0 is taken as counting
    // from 0. With entries 1 and 26, j = 0 and j = 25 become key frames.
    const uint32_t base = have_stss && stss->entries_[0] > 0 ? 1 : 0;
    const bool lookup = trak_type_ == ZT_TRAK_VIDEO && have_stss;
    // Without an 'stss' the samples are all marked 'I', those of a sound track too.
    const uint32_t plain = !have_stss ? 'I' : (trak_type_ == ZT_TRAK_VIDEO ? 'P' : 'A');
    size_t key = 0, stsc_i = 0, stts_i = 0;
    uint64_t stts_used = 0, j = 0;
    try {
        for (size_t i = 0; i < stco->offsets_.size() && j < total && !stsc->entries_.empty(); ++i) {
            // An 'stsc' entry holds from its first_chunk until the next entry begins; chunk
            // numbers count from 1 and i from 0.
            while (stsc_i + 1 < stsc->entries_.size() && stsc->entries_[stsc_i + 1].first_chunk == i + 1)
                ++stsc_i;
            const uint32_t per_chunk = stsc->entries_[stsc_i].samples_per_chunk;
            uint64_t offset = stco->offsets_[i];
            for (uint32_t k = 0; k < per_chunk && j < total; ++k, ++j) {
                mp4_read_sample r;
                if (lookup) {
                    r.kind = 'P';
                    if (key < stss->entries_.size() && base + j == stss->entries_[key]) {
                        r.kind = 'I';
                        ++key;
                    }
                } else {
                    r.kind = plain;
                }
                uint32_t size = stsz->sample_size_;
                if (size == 0) {
                    // The size table is shorter than its count: the samples found so far are kept.
                    if (j >= stsz->sizes_.size())
                        return;
                    size = stsz->sizes_[size_t(j)];
                }
                r.size = int32_t(size);
                r.offset = offset;
                // A sample that lies beyond the file cannot be read.
                if (file_size >= 0 && (size > 0x7FFFFFFFu || offset + size > uint64_t(file_size)))
                    return;
                offset += size;
                r.duration = 0;
                if (stts_i < stts->entries_.size()) {
                    r.duration = stts->entries_[stts_i].delta;
                    // The last run is not left when its count is used up, so samples beyond the
                    // table go on with its delta.
                    if (++stts_used >= stts->entries_[stts_i].count && stts_i + 1 < stts->entries_.size()) {
                        ++stts_i;
                        stts_used = 0;
                    }
                }
                read_samples_.push_back(r);
            }
        }
    } catch (const std::bad_alloc&) {
        // Out of memory gives an empty list, not one that stops somewhere.
        read_samples_.clear();
    }
}

void atom_trak::build_raw_chunks_read(atom_stsc* stsc, atom_stsz* stsz, atom_stco* stco)
{
    // Uncompressed sound: a frame per chunk, its sound samples as the
    // chunk's table samples.
    const long long file_size = file_.known_size();
    uint64_t left = stsz_sample_count_;
    size_t stsc_i = 0;
    try {
        for (size_t i = 0; i < stco->offsets_.size() && left && !stsc->entries_.empty(); ++i) {
            while (stsc_i + 1 < stsc->entries_.size() && stsc->entries_[stsc_i + 1].first_chunk == i + 1)
                ++stsc_i;
            const uint64_t n = std::min<uint64_t>(stsc->entries_[stsc_i].samples_per_chunk, left);
            // 160 table samples of 2 bytes make one frame of 320 bytes with a duration of 160.
            const uint64_t bytes = n * stsz->sample_size_;
            const uint64_t offset = stco->offsets_[i];
            // A frame too large for the int32_t size or reaching past the file ends the list;
            // earlier frames stay.
            if (bytes > 0x7FFFFFFFu || (file_size >= 0 && offset + bytes > uint64_t(file_size)))
                return;
            read_samples_.push_back(mp4_read_sample{'A', int32_t(bytes), offset, int64_t(n)});
            left -= n;
        }
    } catch (const std::bad_alloc&) {
        read_samples_.clear();
    }
}
