// The 'stsz' box: sample sizes, one constant or a table.
#pragma once
#include <vector>

#include "atom_basic.h"

class atom_stsz : public atom_basic {
public:
    atom_stsz(mp4file& file, atom_trak* trak) : atom_basic(file, "stsz"), trak_(trak) {}
    void write() override;
    int read(long long size, atom_trak* trak) override;

    uint32_t sample_size_ = 0;
    uint32_t sample_count_ = 0;
    std::vector<uint32_t> sizes_;

private:
    atom_trak* trak_;
    small_buffer<8> buf_;
};
