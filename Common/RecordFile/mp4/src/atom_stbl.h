// The 'stbl' container box.
#pragma once
#include "atom_basic.h"

class atom_stbl : public atom_basic {
public:
    explicit atom_stbl(mp4file& file) : atom_basic(file, "stbl") {}
    int read(long long size, atom_trak* trak) override;
};
