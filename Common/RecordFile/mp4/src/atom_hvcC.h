// The 'hvcC' box: the HEVC decoder configuration record of H.265 tracks,
// built from the saved start of the first key frame. Writes nothing when no
// record can be built.
#pragma once
#include "atom_basic.h"

class atom_hvcC : public atom_basic {
public:
    atom_hvcC(mp4file& file, atom_trak* trak) : atom_basic(file, "hvcC"), trak_(trak) {}
    void write() override;

private:
    atom_trak* trak_;
    small_buffer<1024> buf_;
};
