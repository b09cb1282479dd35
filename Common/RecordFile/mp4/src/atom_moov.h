// The 'moov' container box.
#pragma once
#include "atom_basic.h"

class atom_moov : public atom_basic {
public:
    explicit atom_moov(mp4file& file) : atom_basic(file, "moov") {}
    int read(long long size, atom_trak* trak) override;
};
