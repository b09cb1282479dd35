#include "atom_mvex.h"

#include "mp4_demuxer.h"

int atom_mvex::read(long long size, atom_trak* trak) { return mp4_demuxer::read_atom_tag(this, file_, (long long)file_pos_ + size, trak); }
