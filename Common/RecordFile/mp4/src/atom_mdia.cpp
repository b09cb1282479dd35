#include "atom_mdia.h"

int atom_mdia::read(long long size, atom_trak* trak) { return mp4_read_boxes(this, file_, (long long)file_pos_ + size, trak); }
