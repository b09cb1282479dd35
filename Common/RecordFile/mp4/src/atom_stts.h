// The 'stts' box: runs of equal sample durations.
#pragma once
#include <vector>

#include "atom_basic.h"

class atom_stts : public atom_basic {
public:
    atom_stts(mp4file& file, atom_trak* trak) : atom_basic(file, "stts"), trak_(trak) {}
    void write() override;
    int read(long long size, atom_trak* trak) override;

    struct entry {
        uint32_t count;
        uint32_t delta;
    };
    std::vector<entry> entries_; // as read; the writer serialises from its track's kept tables

private:
    atom_trak* trak_;
    small_buffer<8> buf_;
};
