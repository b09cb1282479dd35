// The 'avcC' box: the AVC decoder configuration record of H.264 tracks, built
// from the saved start of the first key frame. Writes nothing when no
// record can be built.
#pragma once
#include "atom_basic.h"

class atom_avcC : public atom_basic {
public:
    atom_avcC(mp4file& file, atom_trak* trak) : atom_basic(file, "avcC"), trak_(trak) {}
    void write() override;

private:
    atom_trak* trak_;
    small_buffer<1024> buf_;
};
