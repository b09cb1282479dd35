// The 'tkhd' box. Read: the track ID.
#pragma once
#include "atom_basic.h"

class atom_tkhd : public atom_basic {
public:
    atom_tkhd(mp4file& file, atom_trak* trak) : atom_basic(file, "tkhd"), trak_(trak) {}
    void write() override;
    int read(long long size, atom_trak* trak) override;

private:
    atom_trak* trak_;
    small_buffer<104> buf_;
};
