/*
 * Builds the audio sample entry from its track's codec, channels, sample size and timescale,
 * passes the bytes to take(), then has the child boxes write theirs.
 */
#include "atom_audio.h"

#include <cstring>

#include "atom_trak.h"

void atom_audio::code_for(int codec, uint8_t out[4])
{
    static const uint8_t pcm[4] = {0x6D, 0x73, 0x00, 0x01};
    static const uint8_t adpcm[4] = {0x6D, 0x73, 0x00, 0x61};
    switch (codec) {
    case 0: std::memcpy(out, pcm, 4); break;
    case 1: std::memcpy(out, "alaw", 4); break;
    case 2: std::memcpy(out, "ulaw", 4); break;
    case 3: std::memcpy(out, adpcm, 4); break;
    case 10: std::memcpy(out, "mp4a", 4); break;
    default: std::memset(out, 0, 4); break;
    }
}

void atom_audio::write()
{
    uint8_t code[4];
    code_for(trak_->codec_, code);
    buf_.clear();
    buf_.u32(36);
    buf_.put(code, 4);
    buf_.zeros(6);
    buf_.u16(1); // data reference index
    // Version 0: no QuickTime version-1 fields follow.
    buf_.u16(0);
    buf_.zeros(6);
    buf_.u16(uint16_t(trak_->channels_));
    buf_.u16(uint16_t(trak_->bits_per_sample_));
    buf_.u16(0);
    buf_.u16(0);
    // The rate is 16.16 fixed point: 48000 becomes 0xBB800000. From 65536 up the integer part no
    // longer fits its 16 bits, so 0 is stored.
    buf_.u32(trak_->timescale_ >= 65536 ? 0 : trak_->timescale_ << 16);
    take(buf_);
    for (atom_basic* c : children_)
        c->write();
}
