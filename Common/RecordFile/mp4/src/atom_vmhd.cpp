/*
 * Writes the 20-byte video media header with constant content.
 */
#include "atom_vmhd.h"

void atom_vmhd::write()
{
    buf_.clear();
    buf_.u32(20);
    buf_.fourcc("vmhd");
    buf_.u8(0);
    buf_.u24(0x000001);
    buf_.zeros(8); // graphics mode, opcolor
    take(buf_);
}
