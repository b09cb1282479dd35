// The 'free' box of private track data that ends our files: per track the
// 48-byte record of every sample (frame head and first payload bytes).
// Written by the muxer directly; read here.
#pragma once
#include <vector>

#include "atom_basic.h"

struct mp4_private_entry {
    uint32_t track_id;
    uint32_t samples;
    std::vector<uint8_t> data;
};

class atom_free : public atom_basic {
public:
    explicit atom_free(mp4file& file) : atom_basic(file, "free") {}
    int read(long long size, atom_trak* trak) override;

    std::vector<mp4_private_entry> entries_;
    // The box reaches past the end of the file (a copy cut short, a disk
    // that filled while the file was finished): its entries are the whole
    // records that are there.
    bool cut_ = false;
    // The interim index's box: the first record of each track only.
    bool first_only_ = false;
};
