// The 'mvex' container box of fragmented files (read only).
#pragma once
#include "atom_basic.h"

class atom_mvex : public atom_basic {
public:
    explicit atom_mvex(mp4file& file) : atom_basic(file, "mvex") {}
    int read(long long size, atom_trak* trak) override;
};
