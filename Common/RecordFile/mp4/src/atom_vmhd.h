// The 'vmhd' box of video tracks.
#pragma once
#include "atom_basic.h"

class atom_vmhd : public atom_basic {
public:
    explicit atom_vmhd(mp4file& file) : atom_basic(file, "vmhd") {}
    void write() override;

private:
    small_buffer<20> buf_;
};
