// The 'mdat' header. Written at the start as an 8-byte 'free' box and an
// 'mdat' header of size 0; while the file is written the muxer makes it
// reach up to its interim index, and the size is patched in at close,
// absorbing the 'free' box into a 64-bit header when the samples reach 4 GiB.
#pragma once
#include "atom_basic.h"

class atom_mdat : public atom_basic {
public:
    explicit atom_mdat(mp4file& file);
    void write() override {}
    // n: sample bytes written. 0, or -1 when the patch could not be written.
    int update_file_size(unsigned long long n);
    // The 16 bytes at file_pos_ for `n` sample bytes: the 'free' box and a
    // 32-bit 'mdat' header, or one 64-bit 'mdat' header from 4 GiB on.
    static void header(small_buffer<16>& h, unsigned long long n);

private:
    small_buffer<16> buf_;
};
