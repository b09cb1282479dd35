// The 'mdhd' box. Read: the media time scale.
#pragma once
#include "atom_basic.h"

class atom_mdhd : public atom_basic {
public:
    atom_mdhd(mp4file& file, atom_trak* trak) : atom_basic(file, "mdhd"), trak_(trak) {}
    void write() override;
    int read(long long size, atom_trak* trak) override;

private:
    atom_trak* trak_;
    small_buffer<44> buf_;
};
