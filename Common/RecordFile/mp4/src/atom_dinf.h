// The 'dinf' container box (data information, holding 'dref').
#pragma once
#include "atom_basic.h"

class atom_dinf : public atom_basic {
public:
    explicit atom_dinf(mp4file& file) : atom_basic(file, "dinf") {}
};
