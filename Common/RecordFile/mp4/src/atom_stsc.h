// The 'stsc' box: samples per chunk, by runs of chunks.
#pragma once
#include <vector>

#include "atom_basic.h"

class atom_stsc : public atom_basic {
public:
    atom_stsc(mp4file& file, atom_trak* trak) : atom_basic(file, "stsc"), trak_(trak) {}
    void write() override;
    int read(long long size, atom_trak* trak) override;

    struct entry {
        uint32_t first_chunk;
        uint32_t samples_per_chunk;
    };
    std::vector<entry> entries_; // as read; the writer serialises from its track's kept tables

private:
    atom_trak* trak_;
    small_buffer<8> buf_;
};
