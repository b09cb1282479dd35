// The 'ftyp' box, made at construction and written once at the file start.
#pragma once
#include "atom_basic.h"

class atom_ftyp : public atom_basic {
public:
    atom_ftyp(mp4file& file, bool avc1);
    void write() override {}

private:
    small_buffer<32> buf_;
};
