/*
 * Writes a track's header box, its duration given in milliseconds, and on reading takes just the
 * track number from it.
 */
#include "atom_tkhd.h"

#include "../include/avio.h"
#include "atom_trak.h"

void atom_tkhd::write()
{
    const int64_t ms = zt_rescale_up(trak_->duration_, 1000, trak_->timescale_);
    // From 0x7FFFFFFF ms on, about 24.8 days, version 1 is used: its two times and its duration
    // have 64 bits, 12 bytes more in all, hence 104 instead of 92.
    const bool v1 = uint64_t(ms) > 0x7FFFFFFEull;
    const bool audio = trak_->trak_type_ == ZT_TRAK_AUDIO;
    buf_.clear();
    buf_.u32(v1 ? 104 : 92);
    buf_.fourcc("tkhd");
    buf_.u8(v1 ? 1 : 0);
    buf_.u24(0x000003);
    if (v1) {
        buf_.u64(0);
        buf_.u64(0);
        buf_.u32(trak_->track_id_);
        buf_.u32(0);
        buf_.u64(uint64_t(ms));
    } else {
        buf_.u32(0);
        buf_.u32(0);
        buf_.u32(trak_->track_id_);
        buf_.u32(0);
        buf_.u32(uint32_t(ms));
    }
    buf_.zeros(8);
    buf_.u16(0); // layer
    buf_.u16(0); // alternate group
    buf_.u16(audio ? 0x0100 : 0);
    buf_.u16(0);
    mp4_write_unity_matrix(buf_);
    // 16.16 fixed point: a width of 1920 is written as 0x07800000.
    buf_.u32(audio ? 0 : trak_->width_ << 16);
    buf_.u32(audio ? 0 : trak_->height_ << 16);
    take(buf_);
}

int atom_tkhd::read(long long size, atom_trak* trak)
{
    return trak && mp4_read_after_times(file_, size, trak->track_id_) ? 0 : -1;
}
