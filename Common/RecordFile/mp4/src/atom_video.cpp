/*
 * Writes the fixed fields of a visual sample entry, then the child boxes behind them.
 */
#include "atom_video.h"

#include "atom_trak.h"

void atom_video::write()
{
    buf_.clear();
    // 8 bytes of head and 78 of fixed fields, child boxes not counted.
    buf_.u32(86);
    buf_.fourcc(type_);
    buf_.zeros(6);
    buf_.u16(1); // data reference index
    buf_.zeros(16);
    buf_.u16(uint16_t(trak_->width_));
    buf_.u16(uint16_t(trak_->height_));
    // 72.0 in 16.16 fixed point.
    buf_.u32(0x00480000);
    buf_.u32(0x00480000);
    buf_.u32(0);
    buf_.u16(1); // frame count
    buf_.zeros(32);
    buf_.u16(0x0018);
    buf_.u16(0xFFFF);
    take(buf_);
    for (atom_basic* c : children_)
        c->write();
}
