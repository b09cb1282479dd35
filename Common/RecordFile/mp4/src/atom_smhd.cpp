#include "atom_smhd.h"

void atom_smhd::write()
{
    buf_.clear();
    buf_.u32(16);
    buf_.fourcc("smhd");
    buf_.zeros(8);
    take(buf_);
}
