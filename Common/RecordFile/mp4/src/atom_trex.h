// The 'trex' box of fragmented files: the default sample values of a track.
#pragma once
#include "atom_basic.h"

class atom_trex : public atom_basic {
public:
    explicit atom_trex(mp4file& file) : atom_basic(file, "trex") {}
    int read(long long size, atom_trak* trak) override;

    uint32_t track_id_ = 0;
    uint32_t default_sample_description_index_ = 0;
    uint32_t default_sample_duration_ = 0;
    uint32_t default_sample_size_ = 0;
    uint32_t default_sample_flags_ = 0;
};
