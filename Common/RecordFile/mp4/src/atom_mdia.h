// The 'mdia' container box.
#pragma once
#include "atom_basic.h"

class atom_mdia : public atom_basic {
public:
    explicit atom_mdia(mp4file& file) : atom_basic(file, "mdia") {}
    int read(long long size, atom_trak* trak) override;
};
