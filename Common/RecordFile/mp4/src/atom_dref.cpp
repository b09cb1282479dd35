#include "atom_dref.h"

void atom_dref::write()
{
    buf_.clear();
    buf_.u32(28);
    buf_.fourcc("dref");
    buf_.u32(0);
    buf_.u32(1);
    buf_.u32(12);
    buf_.fourcc("url ");
    buf_.u32(0x000001);
    take(buf_);
}
