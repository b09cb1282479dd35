// The 'mvhd' box: movie time scale 1000, duration of the longest track.
#pragma once
#include "atom_basic.h"

class mp4_muxer;

class atom_mvhd : public atom_basic {
public:
    atom_mvhd(mp4file& file, mp4_muxer* muxer) : atom_basic(file, "mvhd"), muxer_(muxer) {}
    void write() override;

private:
    mp4_muxer* muxer_;
    small_buffer<120> buf_;
};
