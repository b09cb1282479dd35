#include "atom_ftyp.h"

atom_ftyp::atom_ftyp(mp4file& file, bool avc1) : atom_basic(file, "ftyp")
{
    buf_.u32(avc1 ? 32 : 28);
    buf_.fourcc("ftyp");
    buf_.fourcc("isom");
    buf_.u32(0x00000200);
    buf_.fourcc("isom");
    buf_.fourcc("iso2");
    if (avc1)
        buf_.fourcc("avc1");
    buf_.fourcc("mp41");
    take(buf_);
}
