// The 'hdlr' box. Read: the track type.
#pragma once
#include "atom_basic.h"

class atom_hdlr : public atom_basic {
public:
    atom_hdlr(mp4file& file, atom_trak* trak) : atom_basic(file, "hdlr"), trak_(trak) {}
    void write() override;
    int read(long long size, atom_trak* trak) override;

private:
    atom_trak* trak_;
    small_buffer<48> buf_;
};
