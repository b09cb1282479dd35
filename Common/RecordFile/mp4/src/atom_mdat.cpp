#include "atom_mdat.h"

atom_mdat::atom_mdat(mp4file& file) : atom_basic(file, "mdat")
{
    buf_.u32(8);
    buf_.fourcc("free");
    buf_.u32(0);
    buf_.fourcc("mdat");
    take(buf_);
}

int atom_mdat::update_file_size(unsigned long long n)
{
    const long long here = file_.ftell();
    small_buffer<16> h;
    long long at;
    if (n + 8 < (1ull << 32)) {
        h.u32(uint32_t(n + 8));
        at = (long long)file_pos_ + 8;
    } else {
        h.u32(1);
        h.fourcc("mdat");
        h.u64(n + 16);
        at = (long long)file_pos_;
    }
    int rc = 0;
    if (file_.fseek(at, SEEK_SET) != 0 || file_.write(reinterpret_cast<const char*>(h.data()), int(h.size())) != int(h.size()))
        rc = -1;
    if (file_.fseek(here, SEEK_SET) != 0)
        rc = -1;
    return rc;
}
