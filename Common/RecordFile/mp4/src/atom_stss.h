// The 'stss' box: the numbers of the key samples.
#pragma once
#include <vector>

#include "atom_basic.h"

class atom_stss : public atom_basic {
public:
    atom_stss(mp4file& file, atom_trak* trak) : atom_basic(file, "stss"), trak_(trak) {}
    void write() override;
    int read(long long size, atom_trak* trak) override;

    std::vector<uint32_t> entries_;

private:
    atom_trak* trak_;
    small_buffer<8> buf_;
};
