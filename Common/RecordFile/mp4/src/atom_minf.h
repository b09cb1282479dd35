// The 'minf' container box.
#pragma once
#include "atom_basic.h"

class atom_minf : public atom_basic {
public:
    explicit atom_minf(mp4file& file) : atom_basic(file, "minf") {}
    int read(long long size, atom_trak* trak) override;
};
