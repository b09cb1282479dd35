/*
 * Parses a track's default sample values, which the demuxer uses where a fragment gives none of
 * its own.
 */
#include "atom_trex.h"

int atom_trex::read(long long size, atom_trak* trak)
{
    std::vector<uint8_t> p;
    // Version and flags, then five 32-bit fields, make 24 bytes.
    if (!mp4_read_payload(file_, size, p) || p.size() < 24)
        return -1;
    track_id_ = mp4_rb32(p.data() + 4);
    default_sample_description_index_ = mp4_rb32(p.data() + 8);
    default_sample_duration_ = mp4_rb32(p.data() + 12);
    default_sample_size_ = mp4_rb32(p.data() + 16);
    default_sample_flags_ = mp4_rb32(p.data() + 20);
    return 0;
}
