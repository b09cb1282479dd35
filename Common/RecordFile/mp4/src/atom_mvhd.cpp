#include "atom_mvhd.h"

#include <algorithm>

#include "../include/avio.h"
#include "atom_trak.h"
#include "mp4_muxer.h"

void mp4_write_unity_matrix(buffer_base& b)
{
    const uint32_t m[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
    for (uint32_t v : m)
        b.u32(v);
}

void atom_mvhd::write()
{
    int64_t ms = 0;
    uint32_t next_id = 1;
    if (muxer_) {
        for (atom_trak* t : muxer_->tracks())
            ms = std::max(ms, zt_rescale_up(t->duration_, 1000, t->timescale_));
        next_id = uint32_t(muxer_->next_track_id());
    }
    const bool v1 = uint64_t(ms) > 0xFFFFFFFEull;
    buf_.clear();
    buf_.u32(v1 ? 120 : 108);
    buf_.fourcc("mvhd");
    buf_.u8(v1 ? 1 : 0);
    buf_.u24(0);
    if (v1) {
        buf_.u64(0);
        buf_.u64(0);
        buf_.u32(1000);
        buf_.u64(uint64_t(ms));
    } else {
        buf_.u32(0);
        buf_.u32(0);
        buf_.u32(1000);
        buf_.u32(uint32_t(ms));
    }
    buf_.u32(0x00010000);
    buf_.u16(0x0100);
    buf_.zeros(10);
    mp4_write_unity_matrix(buf_);
    buf_.zeros(24);
    buf_.u32(next_id);
    take(buf_);
}
