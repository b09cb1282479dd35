// The visual sample entry: "avc1" (H.264, with 'avcC'), "hvc1" (H.265,
// with 'hvcC') or "mp4v" (Motion JPEG, with an 'esds' naming JPEG).
#pragma once
#include "atom_basic.h"

class atom_video : public atom_basic {
public:
    atom_video(mp4file& file, atom_trak* trak, const char* code) : atom_basic(file, code), trak_(trak) {}
    void write() override;

private:
    atom_trak* trak_;
    small_buffer<86> buf_;
};
