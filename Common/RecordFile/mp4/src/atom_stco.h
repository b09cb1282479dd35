// The 'stco' box, or 'co64' once a chunk begins at 4 GiB or later.
#pragma once
#include <vector>

#include "atom_basic.h"

class atom_stco : public atom_basic {
public:
    atom_stco(mp4file& file, atom_trak* trak, const char* type = "stco") : atom_basic(file, type), trak_(trak) {}
    void write() override;
    int read(long long size, atom_trak* trak) override;

    std::vector<uint64_t> offsets_;

private:
    atom_trak* trak_;
    small_buffer<8> buf_;
};
