// The 'dref' box: one self-contained "url " entry.
#pragma once
#include "atom_basic.h"

class atom_dref : public atom_basic {
public:
    explicit atom_dref(mp4file& file) : atom_basic(file, "dref") {}
    void write() override;

private:
    small_buffer<28> buf_;
};
