// The 'stsd' box: one sample entry. Read: the codec and the picture or
// audio format of the track.
#pragma once
#include "atom_basic.h"

class atom_stsd : public atom_basic {
public:
    atom_stsd(mp4file& file, atom_trak*) : atom_basic(file, "stsd") {}
    void write() override;
    int read(long long size, atom_trak* trak) override;
    // The entries of a payload already in memory.
    int parse(const uint8_t* p, size_t n, atom_trak* trak);

private:
    small_buffer<16> buf_;
};
