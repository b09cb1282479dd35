// The audio sample entry; its four-character code depends on the codec.
#pragma once
#include "atom_basic.h"

class atom_audio : public atom_basic {
public:
    atom_audio(mp4file& file, atom_trak* trak) : atom_basic(file, nullptr), trak_(trak) {}
    void write() override;
    // The entry code of a frame codec number.
    static void code_for(int codec, uint8_t out[4]);

private:
    atom_trak* trak_;
    small_buffer<36> buf_;
};
