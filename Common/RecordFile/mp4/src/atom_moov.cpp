#include "atom_moov.h"

#include "mp4_demuxer.h"

int atom_moov::read(long long size, atom_trak* trak) { return mp4_demuxer::read_atom_tag(this, file_, (long long)file_pos_ + size, trak); }
