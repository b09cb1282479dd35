#include "atom_mdhd.h"

#include "atom_trak.h"

void atom_mdhd::write()
{
    const bool v1 = trak_->duration_ > 0x7FFFFFFE;
    buf_.clear();
    buf_.u32(v1 ? 44 : 32);
    buf_.fourcc("mdhd");
    buf_.u8(v1 ? 1 : 0);
    buf_.u24(0);
    if (v1) {
        buf_.u64(0);
        buf_.u64(0);
        buf_.u32(trak_->timescale_);
        buf_.u64(uint64_t(trak_->duration_));
    } else {
        buf_.u32(0);
        buf_.u32(0);
        buf_.u32(trak_->timescale_);
        buf_.u32(uint32_t(trak_->duration_));
    }
    buf_.u16(uint16_t(trak_->language_));
    buf_.u16(0);
    take(buf_);
}

int atom_mdhd::read(long long size, atom_trak* trak)
{
    return trak && mp4_read_after_times(file_, size, trak->media_timescale_) ? 0 : -1;
}
