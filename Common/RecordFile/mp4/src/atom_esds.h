// The 'esds' box: the MPEG-4 elementary stream descriptor. Written for AAC
// tracks (with the AudioSpecificConfig made from the first ADTS header) and
// for Motion JPEG tracks (object type JPEG); read for the audio format and
// to tell JPEG from MPEG-4 Visual.
#pragma once
#include "atom_basic.h"

constexpr uint8_t MP4_OBJECT_AAC = 0x40;
constexpr uint8_t MP4_OBJECT_JPEG = 0x6C;

class atom_esds : public atom_basic {
public:
    atom_esds(mp4file& file, atom_trak* trak, uint8_t object_type = MP4_OBJECT_AAC)
        : atom_basic(file, "esds"), trak_(trak), object_type_(object_type)
    {
    }
    void write() override;
    int read(long long size, atom_trak* trak) override;
    int read(long long size, char* bytes);
    // Parses a payload in memory; the object type, or -1 when it is
    // malformed. trak null: only the object type is taken.
    int parse(const uint8_t* p, size_t n, atom_trak* trak);
    // AudioSpecificConfig from an ADTS header: 2 bytes, or 0 when there is none.
    static int convert_adts_to_raw(const unsigned char* adts, int len, unsigned char* out);

private:
    atom_trak* trak_;
    uint8_t object_type_;
    small_buffer<256> buf_;
};
