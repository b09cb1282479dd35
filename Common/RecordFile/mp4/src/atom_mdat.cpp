#include "atom_mdat.h"

atom_mdat::atom_mdat(mp4file& file) : atom_basic(file, "mdat")
{
    buf_.u32(8);
    buf_.fourcc("free");
    buf_.u32(0);
    buf_.fourcc("mdat");
    take(buf_);
}

void atom_mdat::header(small_buffer<16>& h, unsigned long long n)
{
    if (n + 8 < (1ull << 32)) {
        h.u32(8);
        h.fourcc("free");
        h.u32(uint32_t(n + 8));
        h.fourcc("mdat");
    } else {
        h.u32(1);
        h.fourcc("mdat");
        h.u64(n + 16);
    }
}

int atom_mdat::update_file_size(unsigned long long n)
{
    const long long here = file_.ftell();
    // Always all 16 bytes: an interim index may have left the other form.
    small_buffer<16> h;
    header(h, n);
    int rc = 0;
    if (file_.fseek((long long)file_pos_, SEEK_SET) != 0 ||
        file_.write(reinterpret_cast<const char*>(h.data()), int(h.size())) != int(h.size()))
        rc = -1;
    if (file_.fseek(here, SEEK_SET) != 0)
        rc = -1;
    return rc;
}
