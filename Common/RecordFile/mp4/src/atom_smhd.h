// The 'smhd' box of audio tracks.
#pragma once
#include "atom_basic.h"

class atom_smhd : public atom_basic {
public:
    explicit atom_smhd(mp4file& file) : atom_basic(file, "smhd") {}
    void write() override;

private:
    small_buffer<16> buf_;
};
