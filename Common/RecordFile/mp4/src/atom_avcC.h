// The 'avcC' box: the AVC decoder configuration record of H.264 tracks,
// built from the saved start of the first key frame. Writes nothing when no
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

// Serialises {size, type, record} of a configuration box into buf and
// points the box at it; leaves it empty when `build` makes no record.
using mp4_record_builder = int (*)(const uint8_t*, size_t, bool, uint8_t*, size_t);
void mp4_write_config_box(atom_basic& box, buffer_base& buf, const atom_trak& trak, mp4_record_builder build);
