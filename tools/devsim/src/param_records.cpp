// The device's own record table: sizes and plausible settings of the
// parameter types it keeps per channel.
#include "zt_devsim/param_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace zt_devsim {

namespace {

// Holds the simulated device's parameter table in memory: one page per type, with current and
// default records, answered to queries, changed by stores and mirrored to files. A page has one of
// three shapes: a list of records per channel, a lone struct, or a struct followed by a fixed list
// of entries. The constructor seeds the pages by type, store() checks a whole payload before it
// changes anything, and keep_in() loads what an earlier run saved. The public methods take mu_,
// while seed(), dump() and dump_head() do not and rely on the caller.
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void put(RecordBytes& r, size_t at, int bytes, uint32_t v)
{
    // Little-endian, clipped at the end of the record: a size of 2268 (0x08DC) is written as DC 08
    // 00 00. Bits of v beyond the given width are lost, which the callers use to store negative
    // numbers.
    for (int k = 0; k < bytes && at + size_t(k) < r.size(); ++k)
        r[at + size_t(k)] = uint8_t(v >> (8 * k));
}
void append32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b.push_back(uint8_t(v >> (8 * k)));
}

// The seeders write at fixed offsets, so a size must not drop below the limit that seed() tests
// for that type.
struct TypeInfo {
    uint32_t type, size;
    int count; // records of the whole device; 0: one per channel
};
// Record sizes as this device's firmware has them.
const TypeInfo kTypes[] = {{516, 440, 0}, {517, 128, 6}, {570, 132, 0}, {571, 132, 0},
                           {518, 136, 0}, {531, 136, 0}, {572, 132, 0}, {704, 160, 0}, {814, 112, 0},
                           {815, 132, 0}, {587, 104, 0}, {712, 336, 0}, {508, 96, 0}, {573, 1696, 0},
                           {509, 308, 0}, {591, 208, 3}, {597, 96, 0}, {701, 160, 0}, {714, 32, 0},
                           {715, 64, 0}, {723, 472, 0}, {808, 3632, 0}, {716, 392, 0}, {578, 392, 0},
                           {866, 456, 0}, {868, 1560, 0}, {520, 2268, 0},
                           {585, 392, 0}, {598, 344, 0}, {599, 396, 0}, {708, 288, 0}};

// Alarm inputs: normally open, recording its own channel, output 1.
void seed_io(RecordBytes& r, int c, bool defaults)
{
    put(r, 8, 1, defaults ? 2 : 0);
    put(r, 9, 1, 1);
    put(r, 10, 1, 1);
    put(r, 11, 1, c % 5);
    // The record's own channel as one bit of a 32-bit mask; channel 33 wraps round to bit 1.
    put(r, 12, 4, 1u << (c % 32));
    put(r, 16, 1, 1);
    put(r, 17, 1, 1);
    put(r, 18, 1, 0);
    put(r, 19, 1, 0);
    for (int k = 0; k < 16; ++k)
        put(r, 20 + size_t(k), 1, k == 0 ? 1 : 0);
    put(r, 36, 1, 1);
    put(r, 37, 1, 1);
    for (size_t k = 38; k < 79; ++k)
        put(r, k, 1, 0);
    // Has to stay after the loop, which clears offset 78 as well.
    put(r, 78, 1, 1);
}

// Sensor names: four armed sensors, the sixth with a name of the full 64 bytes.
RecordBytes sensor_names()
{
    // 32 bytes of header and flags, then 16 names of 64 bytes: 32 + 1024 = 1056. The buffer starts
    // zeroed, so shorter names end in zeros.
    RecordBytes t(1056, 0);
    put(t, 0, 4, 1056);
    put(t, 4, 4, 1);
    for (int s = 0; s < 16; ++s) {
        t[16 + size_t(s)] = s < 4 ? 1 : 0;
        // The 64-byte name fills its field to the last byte, with no terminator before the next
        // name, so a reader has to stop at the field's length.
        std::string n = s == 5 ? std::string(64, 'N') : "Sensor " + std::to_string(s + 1);
        if (s == 0)
            n = "Front door";
        std::memcpy(&t[32 + 64 * size_t(s)], n.data(), n.size());
    }
    return t;
}

// PTZ linkage: rows 0 and 1 in use on channel c, moving PTZ channel c + 1.
void seed_ptz(RecordBytes& r, int c, bool defaults)
{
    put(r, 8, 1, defaults ? 0 : 1);
    put(r, 9, 1, 1);
    put(r, 10, 1, c == 1 ? 255 : 0); // channel 1 has no I/O alarm
    put(r, 11, 1, 255);
    put(r, 12, 1, 0);
    // Three parallel arrays of 32 rows: PTZ channel at 16, preset at 48, in-use flag at 80. Row k
    // is spread over all three.
    std::memset(&r[16], 0, 96);
    // Two rows in use on two PTZ channels: one channel sent to two presets is
    // what a client refuses to save.
    for (int k = 0; k < 2 && !defaults; ++k) {
        // On channel 2, row 0 moves PTZ channel 3 to preset 1 and row 1 moves PTZ channel 2 to
        // preset 2.
        put(r, 16 + size_t(k), 1, uint32_t(k == 0 ? c + 1 : c));
        put(r, 48 + size_t(k), 1, uint32_t(k + 1));
        put(r, 80 + size_t(k), 1, 1);
    }
}

// The preset table: PTZ channel c has presets 1 to c + 2.
RecordBytes preset_table(int channels)
{
    // An 8-byte header and a grid of 256 channels by 256 presets, one byte each: 8 + 65536. For
    // channel 2, the four bytes from 8 + 512 are set.
    RecordBytes t(65544, 0);
    put(t, 0, 4, 65544);
    for (int c = 0; c < channels && c < 256; ++c)
        for (int p = 0; p < c + 2 && p < 256; ++p)
            t[8 + size_t(c) * 256 + size_t(p)] = 1;
    return t;
}

// Abnormity kinds: video loss, disk error, disk full, then three more.
void seed_abnormity(RecordBytes& r, int k, bool defaults)
{
    // In the current set, kinds 0 and 2 are on; in the default set every kind is off.
    put(r, 8, 1, defaults ? 0 : (k == 0 || k == 2) ? 1 : 0);
    put(r, 9, 1, k % 5);
    put(r, 10, 1, 1);
    put(r, 11, 1, k == 1 ? 1 : 0);
    put(r, 12, 1, k == 2 ? 1 : 0);
    put(r, 13, 1, 1);
    // Marks the record's own position among sixteen, so record 2 has a 1 at offset 18 and zeros
    // around it.
    for (int j = 0; j < 16; ++j)
        put(r, 16 + size_t(j), 1, j == k ? 1 : 0);
    std::memset(&r[32], 0, 96);
}

// The first 32 channels are a single bit, later ones a number above 0xFFFF0000: channel 5 gives
// 0x20, channel 40 gives 0xFFFF0028. Bit 31 alone is still below that range, so the forms can't be
// confused. store() decodes the same two forms.
uint32_t channel_field(int c) { return c < 32 ? (1u << c) : 0xFFFF0000u + uint32_t(c); }

// The stream encoding record: three resolutions offered, H.264 and H.265.
void seed_stream(RecordBytes& r, size_t at, uint32_t type, int c, bool defaults)
{
    // Offsets below are relative to at, the start of the block counted as if it had the 8-byte
    // record header. Type 704 passes 20, because its block sits behind fields of its own.
    const bool sub = type == 571 || type == 572 || type == 704;
    put(r, at + 8, 1, 0);                                 // predefined step
    put(r, at + 9, 1, defaults ? 17 : sub ? 13 : 21);     // 1024 / 512 / 2048 kbit/s
    put(r, at + 10, 2, defaults ? 1024 : sub ? 512 : 2048);
    put(r, at + 12, 1, 1);                                // VBR
    put(r, at + 13, 1, defaults ? 3 : 4);
    put(r, at + 14, 1, c % 2);
    put(r, at + 15, 1, 3);
    put(r, at + 16, 1, defaults ? 50 : 25 + c);
    put(r, at + 17, 1, defaults ? 25 : sub ? 15 : 25);
    put(r, at + 18, 1, sub ? 2 : 0);
    put(r, at + 19, 1, 1);
    const uint16_t sizes[3][2] = {{1920, 1080}, {1280, 720}, {704, 576}};
    for (int k = 0; k < 8; ++k) {
        // Eight resolution slots of 12 bytes, from at + 20 up to at + 115. All are cleared, then
        // the first three are filled, so the unused slots read as zero instead of pattern.
        const size_t e = at + 20 + 12 * size_t(k);
        std::memset(&r[e], 0, 12);
        if (k < 3) {
            put(r, e, 1, 1);
            put(r, e + 1, 1, k == 2 ? 30 : 25);
            put(r, e + 4, 2, sizes[k][0]);
            put(r, e + 6, 2, sizes[k][1]);
            put(r, e + 8, 4, k == 0 ? 0x803FFFFFu : 0x001FFFFFu);
        }
    }
    put(r, at + 116, 1, 1);
    put(r, at + 117, 1, 0);
    put(r, at + 118, 1, defaults ? 0 : 1);
    put(r, at + 119, 1, 1);
    put(r, at + 120, 1, 0);
    put(r, at + 121, 1, type == 815 ? 1 : 0);
    put(r, at + 122, 1, 0);
    put(r, at + 123, 1, 1);
}

// An image block: every flag of the image form varied by channel.
void seed_image(RecordBytes& r, size_t at, int c, bool defaults, int mode)
{
    // These 18 values go to at + 8 up to at + 25. The byte at at + 26 is not written and keeps the
    // pattern.
    const uint8_t v[] = {
        uint8_t(c == 2 ? 5 : 0), 5, 1, uint8_t(mode == 1), 0, uint8_t(c % 4), 1, uint8_t(c == 1 ? 9 : 1), 1, 50, 1, 40,
        uint8_t(c == 0 ? 64 : 2), 0, 128, 128, 128, 0};
    for (size_t k = 0; k < sizeof v; ++k)
        put(r, at + 8 + k, 1, v[k]);
    put(r, at + 27, 1, c == 0 ? 1 : 0);                     // gain as a level
    // Channel 0 stores -3, which as 32 bits is 0xFFFFFFFD; channel 3 reaches 0.
    put(r, at + 28, 4, defaults ? 0 : uint32_t(-3 + c));   // shutter index, signed
    put(r, at + 32, 1, 0);
    put(r, at + 33, 1, 1);
    put(r, at + 34, 1, 10);
    put(r, at + 35, 1, 1);
    put(r, at + 36, 1, 1);
    put(r, at + 37, 1, mode == 2 ? 1 : 2);
    const uint8_t t[] = {18, 30, 15, 0, 6, 45, 20, 0};
    for (size_t k = 0; k < sizeof t; ++k)
        put(r, at + 38 + k, 1, t[k]);
    put(r, at + 46, 1, c == 3 ? 1 : 0);                     // no rotation offered
    put(r, at + 55, 1, 1);
    put(r, at + 56, 1, 3);
    put(r, at + 57, 1, c % 2);                              // anti-shake level offered
    put(r, at + 58, 1, c == 1 ? 1 : 0);                     // backlight as a level
    put(r, at + 59, 1, c == 2 ? 1 : 0);                     // digital dynamic range
    put(r, at + 62, 1, 1);
    put(r, at + 63, 1, 40);
    put(r, at + 64, 1, 60);
    put(r, at + 65, 1, uint32_t(c % 3));                    // LED groups
}

// Colours: each value range on some channel, restore offered on channel 1.
void seed_colour(RecordBytes& r, int c, bool defaults)
{
    const uint32_t mode = uint32_t(c % 3);
    // The upper end of the value range that mode selects. The values below are fractions of it, so
    // they stay in proportion on each kind of channel.
    const uint32_t top = mode == 0 ? 63 : mode == 1 ? 255 : 100;
    for (size_t k = 8; k <= 11; ++k)
        put(r, k, 1, defaults ? top / 2 : top / 2 + uint32_t(k) - 8 + uint32_t(c));
    put(r, 12, 1, 0);
    put(r, 13, 1, top / 3);
    // Reads the pattern at offsets 14 and 15 before the next line overwrites them.
    const uint32_t word = rd32(&r[12]) >> 16; // keep the reserved bits' pattern
    // The mask 0xFC80 keeps bits 7 and 10 to 15 of the pattern. The rest is set anew: the mode in
    // bits 0 and 1, a number from bit 2, a flag in bit 6 and another in bit 8. Channel 1 adds 1 +
    // 20 + 64 + 256 = 0x155 to the kept bits.
    put(r, 14, 2, (word & 0xFC80u) | mode | (uint32_t(c % 2 ? 5 : 0) << 2) | (c == 1 ? 0x40u : 0u) | (1u << 8));
    put(r, 16, 1, 5);
    for (size_t k = 17; k <= 21; ++k)
        put(r, k, 1, top / 4 + uint32_t(k) - 17);
    const uint8_t t[] = {6, 30, 10, 0, 19, 15, 20, 0};
    for (size_t k = 0; k < sizeof t; ++k)
        put(r, 88 + k, 1, t[k]);
}

// On-screen texts: channel 1 with a name of the full 40 bytes, channel 2 in
// full-width characters, long names in use on channel 3.
void seed_osd(RecordBytes& r, int c, bool defaults)
{
    // Clears the text area up to 1567, so the copies below need no terminator; from 1568 on the
    // record keeps its pattern.
    std::memset(&r[8], 0, 1568 - 8);
    put(r, 8, 2, 16);
    put(r, 10, 2, 500);
    put(r, 12, 2, 300);
    put(r, 14, 2, 16);
    // The name field is 40 bytes, offsets 16 to 55. The longest name used here fills it completely
    // and runs straight up to the flag at 56.
    std::string name = defaults ? "CH" + std::to_string(c + 1) : "Camera " + std::to_string(c + 1);
    if (!defaults && c == 1)
        name = std::string(40, 'A');
    // Three UTF-8 bytes per character, 15 bytes in all, so a length counted in characters differs
    // from the length in bytes.
    if (!defaults && c == 2)
        name = "\xE5\x89\x8D\xE9\x97\xA8\xE6\x91\x84\xE5\x83\x8F\xE6\x9C\xBA"; // five full-width characters
    std::memcpy(&r[16], name.data(), name.size());
    put(r, 56, 1, 1);
    put(r, 57, 1, 1);
    put(r, 58, 1, 0x10);
    put(r, 60, 1, c == 2 ? 2 : 0);          // channel 2 hides the formats
    put(r, 65, 1, c == 3 ? 1 : 0);
    put(r, 66, 1, c % 2);
    put(r, 67, 1, 1);
    put(r, 68, 1, 64);
    const std::string longName = "Long name of channel " + std::to_string(c + 1);
    std::memcpy(&r[72], longName.data(), longName.size());
    put(r, 212, 2, 20);
    put(r, 214, 2, 40);
    const std::string second = "Second " + std::to_string(c + 1);
    std::memcpy(&r[216], second.data(), second.size());
    put(r, 968, 1, c % 2);
    const std::string line = "Line one";
    std::memcpy(&r[264], line.data(), line.size());
    put(r, 974, 1, 1);
    // Four groups of four bytes; the first and last of each are 255 and the two between stay zero
    // from the clearing above.
    for (size_t k = 0; k < 4; ++k) {
        put(r, 1552 + 4 * k, 1, 255);
        put(r, 1555 + 4 * k, 1, 255);
    }
}

// Masks: rectangles on channel 0, the grid on channel 1, neither on 2.
void seed_cover(RecordBytes& r, int c, bool defaults)
{
    const uint32_t mode = uint32_t(c % 3);
    // Bits 4 to 7 keep their pattern, bits 2 and 3 hold the mode and bit 0 the switch. Channel 1
    // in the current set has 5 in the low half.
    put(r, 8, 1, (r[8] & 0xF0u) | (mode << 2) | (defaults ? 0u : 1u));
    put(r, 9, 1, mode == 1 ? 6 : 4);
    put(r, 11, 1, 1);
    // The same 192 bytes serve both forms: a cell grid from offset 12, or eight rectangles of 24
    // bytes. Clearing them first keeps traces of the pattern out of either.
    std::memset(&r[12], 0, 192);
    if (mode == 1) {
        for (int k = 0; k < 8; ++k)
            r[12 + size_t(k)] = 0x0F; // left half of the first eight rows
    } else {
        // Modes 0 and 2 both come here, so channel 2 carries the same two rectangles under its own
        // mode value. They start at x = 100 and x = 300, in the slots at 12 and 36.
        for (size_t k = 0; k < 2; ++k) {
            put(r, 12 + 24 * k + 4, 4, 1);
            put(r, 12 + 24 * k + 8, 4, 100 + 200 * uint32_t(k));
            put(r, 12 + 24 * k + 12, 4, 80);
            put(r, 12 + 24 * k + 16, 4, 150);
            put(r, 12 + 24 * k + 20, 4, 120);
        }
    }
    std::memset(&r[204], 0, 96);
    put(r, 204 + 4, 4, 1);
    put(r, 204 + 8, 4, 4);
    put(r, 204 + 12, 4, 4);
    put(r, 204 + 16, 4, 8);
    put(r, 204 + 20, 4, 6);
    put(r, 300, 4, 1920);
    put(r, 304, 4, 1080);
}

// Regions of interest of stream s: region 0 on, a word with bit 31 on the third.
void seed_roi(RecordBytes& r, int s)
{
    std::memset(&r[8], 0, 192);
    // Eight regions of 24 bytes fill the cleared area, and each begins with its own index. The
    // fields set after the loop belong to region 0.
    for (size_t k = 0; k < 8; ++k)
        put(r, 8 + 24 * k, 1, uint32_t(k));
    put(r, 9, 1, 1);
    put(r, 11, 1, 4);
    put(r, 12, 1, 10);
    put(r, 16, 4, 100);
    put(r, 20, 4, 50);
    put(r, 24, 4, 400);
    // A value with the top bit set on stream 2, which a reader taking this word as signed would
    // see as negative.
    put(r, 28, 4, s == 2 ? 0x80000010u : 300);
    put(r, 200, 1, s == 0 ? 25 : 15);
}

// Analog inputs of a hybrid recorder (the analog channels come first).
void seed_analog(RecordBytes& r, int c)
{
    std::memset(&r[8], 0, 88);
    // The short name has 20 bytes, offsets 8 to 27; channel 0 fills them all, with no zero before
    // the flag at 28.
    const std::string name = c == 0 ? std::string(20, 'B') : "Analog " + std::to_string(c + 1);
    std::memcpy(&r[8], name.data(), name.size());
    put(r, 28, 1, c % 2 ? 0 : 1);
    put(r, 31, 1, c == 1 ? 1 : 0);
    const std::string longName = "Analog input " + std::to_string(c + 1);
    std::memcpy(&r[32], longName.data(), longName.size());
}

// Channel information: channel 1 has only its main stream, channel 3 is absent.
void seed_chninfo(RecordBytes& r, int c)
{
    std::memset(&r[8], 0, 152);
    if (c == 3) {
        // Overwrites the channel word that seed() wrote. The record still appears in the list, but
        // names no channel; store() refuses a record with this word, since zero matches neither
        // channel form.
        put(r, 4, 4, 0);
        return;
    }
    put(r, 8, 1, c % 2 ? 0 : 2);
    put(r, 9, 1, c == 0 ? 3 : 1);
    put(r, 10, 1, c == 1 ? 1 : 7);
    const std::string name = "Channel " + std::to_string(c + 1);
    std::memcpy(&r[12], name.data(), name.size());
    const uint16_t w[3] = {1920, 640, 352}, h[3] = {1080, 360, 288};
    const uint32_t kbps[3] = {4096, 512, 256};
    // Size, bit rate and frame rate are kept in separate arrays, one element per stream. All three
    // streams are filled in on channel 1 too, although its stream bits at offset 10 name just one.
    for (size_t s = 0; s < 3; ++s) {
        put(r, 48 + 2 * s, 2, w[s]);
        put(r, 56 + 2 * s, 2, h[s]);
        put(r, 64 + 4 * s, 4, kbps[s]);
        put(r, 80 + s, 1, s == 0 ? 25 : 15);
    }
}

// PIR: the motion settings, a sensor on every channel but the second, the
// rectangle form on channel 2 and a hexagon as the polygon.
void seed_pir(RecordBytes& r, int c, bool defaults)
{
    put(r, 8, 1, defaults ? 4 : uint32_t(c % 8));
    put(r, 9, 1, defaults ? 0 : 1);
    put(r, 10, 1, c % 2);
    put(r, 11, 1, 2);
    put(r, 12, 4, 1u << (c % 32));
    put(r, 16, 1, 2);
    put(r, 17, 1, 1);
    put(r, 18, 1, 0);
    put(r, 19, 1, 1);
    const bool rects = c == 2;
    // The grid's 18 rows and 22 columns; the rectangle form is told by 200 and 0 in the same two
    // bytes.
    put(r, 52, 1, rects ? 200 : 18);
    put(r, 53, 1, rects ? 0 : 22);
    put(r, 54, 1, 1);
    put(r, 55, 1, 2);
    for (int k = 0; k < 16; ++k)
        put(r, 56 + size_t(k), 1, k == 1 ? 1 : 0);
    // Offsets 72 to 271 are shared: cell bits in the grid form, rectangles in the other.
    std::memset(&r[72], 0, 200);
    if (rects) {
        for (size_t k = 0; k < 2; ++k) {
            put(r, 72 + k, 1, 1);
            // Rectangle k has its flag at 72 + k, its four 16-bit values from 76 + 8k and a
            // one-byte setting at 108 + k. The second rectangle starts 300 further right.
            put(r, 76 + 8 * k, 2, 60 + 300 * uint32_t(k));
            put(r, 78 + 8 * k, 2, 40);
            put(r, 80 + 8 * k, 2, 200);
            put(r, 82 + 8 * k, 2, 160);
            put(r, 108 + k, 1, 3 + uint32_t(k));
        }
    } else {
        // The upper half of the picture.
        for (int bit = 0; bit < 9 * 22; ++bit)
            r[72 + size_t(bit / 8)] |= uint8_t(1u << (bit % 8));
    }
    // The clearing runs first, since 273, 279 and 280 are given their values right after it.
    for (size_t k = 272; k <= 280; ++k)
        put(r, k, 1, 0);
    put(r, 273, 1, 1);
    put(r, 279, 1, 1);
    put(r, 280, 1, c == 1 ? 0 : 1);
    for (size_t k = 283; k <= 289; ++k)
        put(r, k, 1, k % 2);
    for (int k = 0; k < 8; ++k)
        put(r, 312 + 4 * size_t(k), 4, 0);
    std::memset(&r[344], 0, 96);
    // Six corners and two zero pairs for the unused places; eight pairs of 16-bit values from 440
    // end exactly at the record's 472 bytes.
    const uint16_t hexagon[8][2] = {{176, 96}, {528, 96}, {640, 288}, {528, 480}, {176, 480}, {64, 288}, {0, 0}, {0, 0}};
    for (size_t k = 0; k < 8; ++k) {
        put(r, 440 + 4 * k, 2, hexagon[k][0]);
        put(r, 442 + 4 * k, 2, hexagon[k][1]);
    }
}

// Newer alarm inputs: the recorder's input c + 1 and the camera's two on
// channel c, each recording its channel; the camera's first input moves the
// channel's PTZ to preset c + 1.
void seed_newio(RecordBytes& r, int c, bool defaults)
{
    for (size_t e = 0; e < 3; ++e) {
        // Three input blocks of 152 bytes. The first overlaps the record's header, which is why
        // the fields start at at + 8; in the other two the first eight bytes keep the pattern.
        const size_t at = 152 * e;
        put(r, at + 8, 1, defaults ? 2 : uint32_t(e));
        put(r, at + 9, 1, 1);
        put(r, at + 10, 1, uint32_t(c % 5));
        put(r, at + 11, 1, 2);
        put(r, at + 12, 1, defaults ? 0 : 1);
        put(r, at + 13, 1, e == 0 ? 5 : 1);
        // Four bit masks of 32 bytes each, one bit per channel or output. They are cleared
        // together so that the bits set below stand alone.
        std::memset(&r[at + 16], 0, 32 + 96);
        // Channel 9 sets bit 1 of the second byte.
        r[at + 16 + size_t(c) / 8] = uint8_t(1u << (c % 8));
        r[at + 48] = 0x01;                                   // local output 1
        r[at + 48 + 32 + size_t(c) / 8] = uint8_t(1u << (c % 8)); // the camera's first output
        put(r, at + 144, 1, e == 0 ? 1 : 0);
    }
    // Per input there are 32 flag bytes from 464 and four tables of 256 bytes from 560. A table
    // set takes 3 * 256 = 768 bytes, and four of them end at 3632, the record's size.
    for (size_t e = 0; e < 3; ++e) {
        std::memset(&r[464 + 32 * e], 0, 32);
        for (size_t t = 0; t < 4; ++t)
            std::memset(&r[560 + 768 * t + 256 * e], 0, 256);
    }
    if (!defaults) {
        // All three lines address input 1, the camera's first. For channel 2 they set byte 498 to
        // 1, byte 818 to preset 3 and byte 1586, in the second table set, to 2.
        r[464 + 32 + size_t(c)] = 1;
        r[560 + 256 + size_t(c)] = uint8_t(c + 1);
        r[1328 + 256 + size_t(c)] = 2;
    }
}

// Week schedules: cell k of day d at `at` + (48 d + k) * `bytes`.
void set_cells(RecordBytes& r, size_t at, size_t bytes, int day, int from, int to, uint32_t bits)
{
    // The upper end is exclusive and clipped at 48, so callers may add a channel number to it
    // without running into the next day.
    for (int k = from; k < to && k < 48; ++k) {
        const size_t cell = at + (size_t(day) * 48 + size_t(k)) * bytes;
        uint32_t v = 0;
        // Reads the cell back and ORs the new bits in, so several kinds can share a half hour. The
        // week therefore has to be cleared first, or the pattern would stay mixed in. With
        // one-byte cells from 348, day 2, half hour 20 is at 348 + 116 = 464.
        for (size_t b = 0; b < bytes; ++b)
            v |= uint32_t(r[cell + b]) << (8 * b);
        put(r, cell, int(bytes), v | bits);
    }
}

// 7 days of 48 cells: 336 bytes for one-byte cells, 1344 for four-byte ones.
void clear_week(RecordBytes& r, size_t at, size_t bytes) { std::memset(&r[at], 0, 7 * 48 * bytes); }

// Alarm schedules: "Alarm1" working hours on weekdays, "Alarm2" (motion) at
// night, the others a few half hours apart by channel.
void seed_alarm_plan(RecordBytes& r, int c, bool defaults)
{
    clear_week(r, 8, 1);
    for (int d = 0; d < 7; ++d) {
        if (defaults) {
            set_cells(r, 8, 1, d, 0, 48, 0x01);
            continue;
        }
        // Days count from Sunday as 0, so this is Monday to Friday; cells 16 to 35 are 08:00 to
        // 18:00.
        if (d >= 1 && d <= 5)
            set_cells(r, 8, 1, d, 16, 36, 0x01);
        set_cells(r, 8, 1, d, 0, 12 + c, 0x02);
        set_cells(r, 8, 1, d, 44, 48, 0x02);
        // Bits 2 to 7 get one half hour each. The modulo is applied before the 1 is added, so a
        // range can't wrap past midnight: on channel 0, day 0, bit 2 lands in cell 10.
        for (int k = 2; k < 8; ++k)
            set_cells(r, 8, 1, d, (k * 5 + c + d) % 48, (k * 5 + c + d) % 48 + 1, 1u << k);
    }
}

// E-mail schedules: the kinds in bits 0 to 6, bit 7 (no kind's) set on Sunday night.
void seed_email_plan(RecordBytes& r, int c, bool defaults)
{
    clear_week(r, 8, 1);
    for (int d = 0; d < 7; ++d) {
        // The default set has this kind all day, the current one from 07:00 to 20:00. The kinds
        // below are the same in both sets.
        set_cells(r, 8, 1, d, defaults ? 0 : 14, defaults ? 48 : 40, 0x01); // motion
        set_cells(r, 8, 1, d, 0, 48, 0x02);                                  // alarm inputs all day
        set_cells(r, 8, 1, d, 31, 33, 0x04);                                 // across the split
        set_cells(r, 8, 1, d, c, c + 2, 0x08);
        set_cells(r, 8, 1, d, 47, 48, 0x10);
        set_cells(r, 8, 1, d, 20 + d, 30 + d, 0x20); // PIR
        set_cells(r, 8, 1, d, 0, 1, 0x40);
    }
    set_cells(r, 8, 1, 0, 0, 6, 0x80);
}

// The device-wide e-mail record: device events on weekday evenings.
RecordBytes email_events()
{
    // A size word, 336 one-byte cells and a tail. The tail from 340 gets a pattern, while the
    // cells start out as zero.
    RecordBytes t(1924, 0);
    for (size_t k = 340; k < t.size(); ++k)
        t[k] = uint8_t(k * 5 + 1);
    put(t, 0, 4, 1924);
    for (int d = 1; d <= 5; ++d)
        for (int k = 36; k < 44; ++k)
            t[4 + size_t(d) * 48 + size_t(k)] = 1;
    return t;
}

// FTP schedules: kinds in bits 0 to 4, bits 5 to 7 (no kind's) set in places;
// even channels offer the "Normal" kind.
void seed_ftp_plan(RecordBytes& r, int c, bool defaults)
{
    clear_week(r, 8, 1);
    for (int d = 0; d < 7; ++d) {
        // With a value of zero the OR changes nothing, so this line matters for the default set
        // alone.
        set_cells(r, 8, 1, d, 0, 48, defaults ? 0x01 : 0);
        if (!defaults) {
            set_cells(r, 8, 1, d, 16, 36, 0x01);
            set_cells(r, 8, 1, d, 0, 16, 0x02);
            set_cells(r, 8, 1, d, 36 + c, 48, 0x04);
            set_cells(r, 8, 1, d, d, d + 1, 0x08);
            set_cells(r, 8, 1, d, 40, 42, 0x10);
        }
        // Outside the test, so both sets carry these bits and a client that rewrites a default
        // schedule has to keep them too.
        set_cells(r, 8, 1, d, 10, 12, 0xE0);
    }
    put(r, 392, 1, c % 2 == 0 ? 1 : 0);
}

// PTZ tasks: a linear scan in the morning, the track in the afternoon, the
// pattern scan at night, one kind per half hour; bits 8 and up (no kind's)
// set in a few words.
void seed_ptz_plan(RecordBytes& r, int c, bool defaults)
{
    // The cells here are four bytes wide, so the week runs from 8 to 1351.
    clear_week(r, 8, 4);
    if (!defaults)
        for (int d = 0; d < 7; ++d) {
            set_cells(r, 8, 4, d, 14, 24, 0x02);
            set_cells(r, 8, 4, d, 26, 36 + c, 0x04);
            set_cells(r, 8, 4, d, 44, 48, 0x08);
            // Sets bits 4 and 8 in cell 2, which lies outside the three scan ranges, so a client
            // has to carry over a word with bits but no kind.
            set_cells(r, 8, 4, d, 2, 3, 0x100 | 0x10);
        }
    put(r, 1544, 4, defaults ? 0 : 60 + 30 * uint32_t(c));
    put(r, 1548, 1, defaults ? 0 : uint32_t(c % 2 == 0));
}

// Record schedules: working hours, night motion, weekend alarms, a little
// PIR; bit 3 (the smart mark) and bits 4 to 6 of the bytes and the analysis
// and sound bits of the words set in places no record page owns. The first
// channel offers the smart schedule.
void seed_rec_plan(RecordBytes& r, int c, bool defaults)
{
    put(r, 136, 1, c == 0 ? 1 : 0);
    put(r, 137, 1, 0);
    put(r, 138, 1, 0);
    put(r, 139, 1, 3);
    // Six parallel arrays with one element per d: two of bytes at 140 and 148, four of 32-bit
    // words at 156, 188, 220 and 252.
    for (size_t d = 0; d < 8; ++d) {
        put(r, 140 + d, 1, uint32_t(c) + d);
        put(r, 148 + d, 1, 2);
        put(r, 156 + 4 * d, 4, 0x00FFFF00u);
        put(r, 188 + 4 * d, 4, 0x0F0F0F0Fu);
        put(r, 220 + 4 * d, 4, 0x0000FF00u + uint32_t(c));
        put(r, 252 + 4 * d, 4, 0xFF000000u);
    }
    // Two schedules share the record: bytes from 348 to 683 and words from 732 to 2075. Both need
    // clearing before set_cells() adds to them.
    clear_week(r, 348, 1);
    clear_week(r, 732, 4);
    for (int d = 0; d < 7; ++d) {
        if (defaults) {
            set_cells(r, 348, 1, d, 0, 48, 0x01);
            continue;
        }
        if (d >= 1 && d <= 5) {
            set_cells(r, 348, 1, d, 16, 36, 0x01);
            set_cells(r, 732, 4, d, 18, 30, 0x01);
        }
        set_cells(r, 348, 1, d, 0, 12, 0x02);
        set_cells(r, 348, 1, d, 44, 48, 0x02);
        if (d == 0 || d == 6)
            set_cells(r, 348, 1, d, 0, 48, 0x04);
        set_cells(r, 348, 1, d, c, c + 4, 0x80);
        set_cells(r, 732, 4, d, 10, 12, 0x0E);
        set_cells(r, 732, 4, d, 40, 42, 0x40);
    }
    // On top of Tuesday's working hours, so on channel 0 these cells hold 0x01 | 0x08 = 0x09.
    set_cells(r, 348, 1, 2, 20, 24, 0x08);
    set_cells(r, 348, 1, 3, 30, 31, 0x70);
}

// The smart schedule: evenings, cells of the firmware's own form 0x3F, one
// cell with only bit 0.
void seed_smart_plan(RecordBytes& r, int c, bool defaults)
{
    clear_week(r, 8, 1);
    for (int d = 0; d < 7; ++d)
        set_cells(r, 8, 1, d, defaults ? 0 : 36, defaults ? 48 : 44 + c % 4, 0x3F);
    // Written with put(), which replaces the cell instead of adding to it. The current evenings
    // stop at cell 46 at the latest, but in the default set cell 47 already holds 0x3F and has to
    // become 0x01.
    put(r, 8 + 47, 1, 0x01);
}

// Snapshot settings: timed snapshots on even channels, the sub stream on odd
// ones, the stream choice hidden on the fourth; three resolutions per stream.
void seed_capture_set(RecordBytes& r, int c, bool defaults)
{
    put(r, 8, 1, defaults ? 0 : uint32_t(c % 2 == 0));
    put(r, 9, 1, 1);
    put(r, 10, 1, defaults ? 0 : uint32_t(c % 2));
    put(r, 11, 1, defaults ? 3 : uint32_t(2 + c % 5));
    put(r, 12, 1, defaults ? 0 : 1);
    put(r, 13, 1, c == 3 ? 1 : 0);
    put(r, 14, 1, defaults ? 0 : 1);
    put(r, 15, 1, defaults ? 1 : 2);
    const uint32_t sizes[6][2] = {{3840, 2160}, {1920, 1080}, {1280, 720}, {704, 576}, {640, 360}, {352, 288}};
    for (size_t e = 0; e < 6; ++e) {
        // Six entries of 12 bytes from 16 to 87. Width and height sit at 4 and 6 within the entry,
        // and the other eight bytes keep the pattern.
        put(r, 16 + 12 * e + 4, 2, sizes[e][0]);
        put(r, 16 + 12 * e + 6, 2, sizes[e][1]);
    }
    std::memset(&r[88], 0, 64);
    const std::string name = defaults ? "" : "yard-" + std::to_string(c + 1) + ".jpg";
    std::memcpy(&r[88], name.data(), name.size());
    put(r, 152, 1, defaults ? 0 : uint32_t(c % 2));
    put(r, 153, 1, 1);
    put(r, 154, 1, defaults ? 0 : 1);
    put(r, 155, 1, defaults ? 0 : uint32_t(c % 2));
    put(r, 160, 4, defaults ? 0 : 60u * uint32_t(c + 1));
    put(r, 164, 4, defaults ? 0 : 300);
}

// Snapshot schedules: timed in working hours, motion at night, alarms at the
// weekend, a little smart analysis and PIR; bits 4 to 6 (no trigger's) set
// in places. Even channels offer timed snapshots.
void seed_capture_plan(RecordBytes& r, int c, bool defaults)
{
    clear_week(r, 8, 1);
    for (int d = 0; d < 7; ++d) {
        if (defaults) {
            set_cells(r, 8, 1, d, 0, 48, 0x02);
            continue;
        }
        if (d >= 1 && d <= 5)
            set_cells(r, 8, 1, d, 16, 36, 0x01);
        set_cells(r, 8, 1, d, 0, 12 + c, 0x02);
        if (d == 0 || d == 6)
            set_cells(r, 8, 1, d, 0, 48, 0x04);
        set_cells(r, 8, 1, d, 40, 44, 0x08);
        set_cells(r, 8, 1, d, c, c + 3, 0x80);
    }
    if (!defaults) {
        // These bits are added on Wednesday and Friday alone; the default set returned no such
        // cells, having bit 1 throughout the week.
        set_cells(r, 8, 1, 3, 30, 32, 0x70);
        set_cells(r, 8, 1, 5, 47, 48, 0x10);
    }
    put(r, 392, 1, c % 2 == 0 ? 1 : 0);
}

// Analysis in use: a different set of functions and upload links per channel.
void seed_show_intell(RecordBytes& r, int c, bool defaults)
{
    const uint32_t functions[4] = {0x13, 0x08, 0x24, 0x00};
    // Four sets repeated over the channels; channel 3 has no function switched on, as have all
    // channels in the default set.
    put(r, 8, 4, defaults ? 0 : functions[c % 4]);
    // Six words cycling through 0, 1, 2, shifted by the channel: on channel 1 they read 1, 2, 0,
    // 1, 2, 0.
    for (size_t k = 0; k < 6; ++k)
        put(r, 12 + 4 * k, 4, uint32_t(c + k) % 3);
    put(r, 36, 1, uint32_t(c % 2));
    put(r, 37, 1, uint32_t(c == 0));
    put(r, 38, 1, uint32_t(c == 1));
    put(r, 39, 1, uint32_t(c % 2 == 0));
    put(r, 40, 1, uint32_t(c >= 2));
}

void seed_motion(RecordBytes& r, int c, bool defaults)
{
    put(r, 8, 1, defaults ? 4 : 3 + c % 3);
    put(r, 9, 1, defaults ? 0 : 1);
    put(r, 10, 1, 0);
    put(r, 11, 1, 1);
    put(r, 12, 4, 1u << (c % 32));
    put(r, 16, 1, 1);
    put(r, 17, 1, 1);
    put(r, 18, 1, 1);
    put(r, 19, 1, 0);
    // A rectangle device on odd channels of the second half.
    const bool rects = c == 3;
    // The same two bytes as in seed_pir(): 18 and 22 for the grid, 201 and 0 for the rectangle
    // form.
    put(r, 52, 1, rects ? 201 : 18);
    put(r, 53, 1, rects ? 0 : 22);
    put(r, 54, 1, 0);
    put(r, 55, 1, 1);
    for (int k = 0; k < 16; ++k)
        put(r, 56 + size_t(k), 1, k == 0 ? 1 : 0);
    if (rects) {
        std::memset(&r[72], 0, 200);
        put(r, 72, 1, 1);
        put(r, 76, 2, 100);
        put(r, 78, 2, 80);
        put(r, 80, 2, 300);
        put(r, 82, 2, 200);
        put(r, 108, 1, 50);
    } else {
        // 18 rows of 22 cells: the lower half of the picture.
        std::memset(&r[72], 0, 200);
        for (int row = 9; row < 18; ++row)
            for (int col = 0; col < 22; ++col) {
                // Cells are numbered row by row without padding, low bit first. Row 9 starts at
                // bit 198, which is bit 6 of byte 72 + 24 = 96.
                const int bit = row * 22 + col;
                r[72 + size_t(bit / 8)] |= uint8_t(1u << (bit % 8));
            }
    }
    // Must come before the single values below, most of which lie inside this range.
    for (size_t k = 272; k <= 291; ++k)
        put(r, k, 1, 0);
    put(r, 273, 1, 1);
    put(r, 280, 1, 0);
    put(r, 281, 1, 3);
    put(r, 286, 1, 10);
    put(r, 287, 1, 0);
    put(r, 294, 1, 1);
    put(r, 295, 1, 0);
    for (int k = 0; k < 8; ++k)
        put(r, 312 + 4 * size_t(k), 4, 0);
    std::memset(&r[344], 0, 96);
}

} // namespace

// At least one channel is kept, so the per-channel pages are not empty even when called with 0 or
// a negative number.
ParamRecords::ParamRecords(int channels, std::string dir) : channels_(channels < 1 ? 1 : channels), dir_(std::move(dir))
{
    for (const TypeInfo& t : kTypes) {
        pages_[t.type].size = t.size;
        pages_[t.type].count = t.count;
    }
    // Seeding leaves the heads alone, so the structs sent before a list are attached afterwards.
    for (auto& p : pages_)
        seed(p.first, p.second);
    // answer() sends this table ahead of the channel records. The page does not set stores_head,
    // so store() skips a struct sent for it.
    pages_[814].head = preset_table(channels_);
    pages_[578].head = email_events();
    // Lets store() accept the struct from a client, and dump_all() and keep_in() keep it in a file
    // of its own.
    pages_[578].stores_head = true;
    // Device-wide records: the fisheye settings and the audio settings (every
    // encoding but ADPCM offered, sample rate choosable).
    Page& fish = pages_[711];
    fish.size = 80;
    fish.struct_only = true;
    fish.head.assign(80, 0);
    put(fish.head, 0, 4, 80);
    for (size_t k = 7; k < 16; ++k)
        fish.head[k] = uint8_t(0xA0 + k);
    put(fish.head, 4, 1, 1);
    put(fish.head, 16, 1, 0);
    put(fish.head, 17, 1, 2);
    put(fish.head, 32, 1, 1);
    put(fish.head, 33, 1, 3);
    for (size_t k = 0; k < 4; ++k) {
        put(fish.head, 48 + 8 * k, 2, uint32_t(100 * k));
        // Negative in 16 bits: stored as FB FF.
        put(fish.head, 50 + 8 * k, 2, uint32_t(-5));
        put(fish.head, 52 + 8 * k, 2, 320);
        put(fish.head, 54 + 8 * k, 2, 240);
    }
    Page& voice = pages_[581];
    voice.size = 24;
    voice.struct_only = true;
    voice.head.assign(24, 0);
    put(voice.head, 0, 4, 24);
    put(voice.head, 4, 1, 1);
    put(voice.head, 5, 1, 6);
    put(voice.head, 6, 1, 8);
    put(voice.head, 7, 1, 1);
    put(voice.head, 8, 2, 0xBEEF);
    put(voice.head, 10, 1, 1);
    put(voice.head, 11, 1, 1);
    put(voice.head, 12, 1, 0xFB);
    for (size_t k = 13; k < 24; ++k)
        voice.head[k] = uint8_t(k);
    Page& names = pages_[818];
    names.size = 1056;
    names.struct_only = true;
    names.head = sensor_names();
    // Called with no lock held, because the methods it uses take mu_ themselves. The direct access
    // to pages_ above needs no lock, since the object is still under construction.
    add_network_records(*this, true);
    add_system_records(*this, true);
}

void ParamRecords::seed(uint32_t type, Page& p) const
{
    // Starting from empty lists lets the same page be seeded again after a size change; edits made
    // to its records are lost then.
    p.current.clear();
    p.defaults.clear();
    for (int set = 0; set < 2; ++set) {
        const bool defaults = set == 1;
        // A page with a fixed count has that many records whatever the number of channels; c is
        // then the record's number, and goes into the channel word in the same way.
        const int n = p.count ? p.count : channels_;
        for (int c = 0; c < n; ++c) {
            RecordBytes r(p.size);
            // Reserved bytes carry a pattern a client must send back unchanged.
            for (size_t k = 0; k < r.size(); ++k)
                r[k] = uint8_t(k * 7 + type + uint32_t(c) * 3 + (defaults ? 1 : 0));
            put(r, 0, 4, p.size);
            put(r, 4, 4, channel_field(c));
            // The size tests protect the seeders, most of which index the record directly, after
            // set_record_size() made a type smaller. Types with no branch of their own, such as
            // 570 and 571, end up in the last one and get the stream layout.
            if (type == 516 && p.size >= 440)
                seed_motion(r, c, defaults);
            else if (type == 723 && p.size >= 472)
                seed_pir(r, c, defaults);
            else if (type == 808 && p.size >= 3632)
                seed_newio(r, c, defaults);
            else if (type == 716 && p.size >= 392)
                seed_alarm_plan(r, c, defaults);
            else if (type == 578 && p.size >= 392)
                seed_email_plan(r, c, defaults);
            else if (type == 866 && p.size >= 456)
                seed_ftp_plan(r, c, defaults);
            else if (type == 868 && p.size >= 1560)
                seed_ptz_plan(r, c, defaults);
            else if (type == 520 && p.size >= 2268)
                seed_rec_plan(r, c, defaults);
            else if (type == 585 && p.size >= 392)
                seed_smart_plan(r, c, defaults);
            else if (type == 598 && p.size >= 344)
                seed_capture_set(r, c, defaults);
            else if (type == 599 && p.size >= 396)
                seed_capture_plan(r, c, defaults);
            else if (type == 708 && p.size >= 288)
                seed_show_intell(r, c, defaults);
            else if (type == 517 && p.size >= 128)
                seed_abnormity(r, c, defaults);
            else if (type == 814 && p.size >= 112)
                seed_ptz(r, c, defaults);
            else if ((type == 518 || type == 531) && p.size >= 136)
                seed_io(r, c, defaults);
            else if (type == 587 && p.size >= 104)
                seed_image(r, 0, c, defaults, 0);
            else if (type == 712 && p.size >= 336) {
                put(r, 8, 1, defaults ? 0 : uint32_t(c % 3));
                // Three image blocks of 104 bytes, at 24, 128 and 232, one for each mode; byte 8
                // holds a number from 0 to 2.
                for (int k = 0; k < 3; ++k)
                    seed_image(r, 24 + 104 * size_t(k), c, defaults, k);
            } else if (type == 508 && p.size >= 96)
                seed_colour(r, c, defaults);
            else if (type == 573 && p.size >= 1696)
                seed_osd(r, c, defaults);
            else if (type == 509 && p.size >= 308)
                seed_cover(r, c, defaults);
            else if (type == 591 && p.size >= 208)
                seed_roi(r, c);
            else if (type == 597 && p.size >= 96)
                seed_analog(r, c);
            else if (type == 701 && p.size >= 160)
                seed_chninfo(r, c);
            else if (type == 714 && p.size >= 32) {
                put(r, 8, 1, uint32_t(c % 4));
                put(r, 9, 1, 1);
                put(r, 10, 1, c % 2);
            } else if (type == 715 && p.size >= 64) {
                put(r, 8, 4, 0);
                put(r, 12, 1, 1);
                put(r, 13, 1, 0);
                put(r, 14, 1, 50);
                put(r, 15, 1, 0);
                put(r, 16, 1, 0);
                put(r, 17, 1, 5);
                put(r, 18, 1, 2);
                std::memset(&r[24], 0, 16);
                std::memcpy(&r[24], "2.6", 3);
                put(r, 41, 1, 0);
            } else if (type == 704 && p.size >= 160) {
                put(r, 8, 2, 1920);
                put(r, 10, 2, 1080);
                put(r, 12, 2, 0);
                put(r, 14, 2, 0);
                put(r, 16, 2, 960);
                put(r, 18, 2, 540);
                // Passes false for the defaults, so both sets of this type carry the same encoding
                // values and differ in the pattern bytes.
                seed_stream(r, 20, type, c, false);
                put(r, 152, 1, 0);
            } else if (p.size >= 132)
                seed_stream(r, 0, type, c, defaults);
            (defaults ? p.defaults : p.current).push_back(r);
        }
    }
}

void ParamRecords::enable(bool on)
{
    std::lock_guard<std::mutex> lk(mu_);
    // While this is off, has_type() and answer() act as if no type existed. The records stay in
    // memory and take up again unchanged.
    enabled_ = on;
}

bool ParamRecords::enabled() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return enabled_;
}

bool ParamRecords::has_type(uint32_t type) const
{
    std::lock_guard<std::mutex> lk(mu_);
    return enabled_ && pages_.count(type) != 0;
}

void ParamRecords::set_record_size(uint32_t type, uint32_t size)
{
    std::lock_guard<std::mutex> lk(mu_);
    // Creates the page if the type is new, with one record per channel.
    Page& p = pages_[type];
    // Eight bytes are the least a record needs, for its size word and its channel word.
    p.size = size < 8 ? 8 : size;
    seed(type, p);
}

void ParamRecords::remove_type(uint32_t type)
{
    std::lock_guard<std::mutex> lk(mu_);
    // Erasing a type that is not there does nothing. Files already written for it stay on disk.
    pages_.erase(type);
}

uint32_t ParamRecords::record_size(uint32_t type) const
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = pages_.find(type);
    return it == pages_.end() ? 0 : it->second.size;
}

RecordBytes ParamRecords::record(uint32_t type, int channel) const
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = pages_.find(type);
    // Pages of these two shapes have no channel list; their struct answers as channel 0, and any
    // other channel gives an empty result.
    if (it != pages_.end() && (it->second.struct_only || it->second.entry_list))
        return channel == 0 ? it->second.head : RecordBytes();
    if (it == pages_.end() || channel < 0 || size_t(channel) >= it->second.current.size())
        return {};
    return it->second.current[size_t(channel)];
}

RecordBytes ParamRecords::default_record(uint32_t type, int channel) const
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = pages_.find(type);
    if (it != pages_.end() && it->second.struct_only)
        return channel == 0 ? it->second.head_defaults : RecordBytes();
    // Entry pages come here as well and return nothing, since their defaults are held in
    // entry_defaults and not in this list.
    if (it == pages_.end() || channel < 0 || size_t(channel) >= it->second.defaults.size())
        return {};
    return it->second.defaults[size_t(channel)];
}

void ParamRecords::set_record(uint32_t type, int channel, const RecordBytes& bytes)
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = pages_.find(type);
    if (it != pages_.end() && (it->second.struct_only || it->second.entry_list) && channel == 0) {
        // The bytes are taken as given, with no size word set and no length adjusted, unlike in
        // store().
        it->second.head = bytes;
        dump(type, 0, bytes);
        return;
    }
    // An unknown type or a channel outside the list is ignored without a sign to the caller.
    if (it == pages_.end() || channel < 0 || size_t(channel) >= it->second.current.size())
        return;
    it->second.current[size_t(channel)] = bytes;
    dump(type, channel, bytes);
}

void ParamRecords::set_default_record(uint32_t type, int channel, const RecordBytes& bytes)
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = pages_.find(type);
    // Changes memory alone. Defaults are not written to files, so they are seeded afresh in the
    // next run.
    if (it != pages_.end() && channel >= 0 && size_t(channel) < it->second.defaults.size())
        it->second.defaults[size_t(channel)] = bytes;
}

std::string ParamRecords::dump_file(uint32_t type, int channel) const
{
    // For example, dir/516/3.bin for channel 3 of type 516. Single structs and entry lists use
    // channel 0.
    return dir_ + "/" + std::to_string(type) + "/" + std::to_string(channel) + ".bin";
}

void ParamRecords::dump(uint32_t type, int channel, const RecordBytes& r) const
{
    ::mkdir(dir_.c_str(), 0700);
    ::mkdir((dir_ + "/" + std::to_string(type)).c_str(), 0700);
    // Replaces the whole file. The two mkdir calls simply fail when the directories exist, and
    // their results are not needed; they create no parents of dir_, which is left to keep_in().
    std::ofstream out(dump_file(type, channel), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size()));
}

void ParamRecords::add_struct_page(uint32_t type, const RecordBytes& current, const RecordBytes& defaults)
{
    std::lock_guard<std::mutex> lk(mu_);
    Page& p = pages_[type];
    // Starts from an empty page, so records, entries or flags of an earlier shape under this type
    // do not linger.
    p = Page();
    p.size = uint32_t(current.size());
    p.struct_only = true;
    p.head = current;
    p.head_defaults = defaults;
}

void ParamRecords::add_head_page(uint32_t type, uint32_t size, const RecordBytes& head, const RecordBytes& headDefaults)
{
    std::lock_guard<std::mutex> lk(mu_);
    Page& p = pages_[type];
    p = Page{};
    p.size = size < 8 ? 8 : size;
    // Must run after the size is set. It fills the channel lists by the type's own layout, and the
    // struct is put in front of them afterwards.
    seed(type, p);
    p.head = head;
    p.head_defaults = headDefaults;
    p.stores_head = true;
}

void ParamRecords::add_entry_page(uint32_t type, const RecordBytes& head, const std::vector<RecordBytes>& entries,
                                  const RecordBytes& headDefaults, const std::vector<RecordBytes>& entryDefaults)
{
    std::lock_guard<std::mutex> lk(mu_);
    Page& p = pages_[type];
    p = Page();
    // The size of the struct, not of an entry; the entries carry their own lengths.
    p.size = uint32_t(head.size());
    p.entry_list = true;
    p.head = head;
    p.entries = entries;
    // These two may be empty. answer() then sends the current struct or entries when asked for the
    // defaults, and decides that separately for each.
    p.head_defaults = headDefaults;
    p.entry_defaults = entryDefaults;
}

std::vector<RecordBytes> ParamRecords::entries(uint32_t type) const
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = pages_.find(type);
    return it == pages_.end() ? std::vector<RecordBytes>() : it->second.entries;
}

void ParamRecords::refuse(uint32_t type, bool set, uint16_t ack)
{
    std::lock_guard<std::mutex> lk(mu_);
    // An ack of 0 withdraws the refusal. Queries and stores of one type are kept apart by the
    // second part of the key.
    if (ack)
        refusals_[{type, set}] = ack;
    else
        refusals_.erase({type, set});
}

uint16_t ParamRecords::refusal(uint32_t type, bool set) const
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = refusals_.find({type, set});
    // 0 means no refusal is set. Neither answer() nor store() looks at this table, so the caller
    // has to ask here first.
    return it == refusals_.end() ? 0 : it->second;
}

std::vector<std::pair<uint32_t, std::vector<uint8_t>>> ParamRecords::query_inputs() const
{
    std::lock_guard<std::mutex> lk(mu_);
    // A copy, made under the lock, of the inputs that answer() logged, in the order they came.
    return inputs_;
}

void ParamRecords::dump_all() const
{
    std::lock_guard<std::mutex> lk(mu_);
    for (const auto& p : pages_) {
        if (p.second.entry_list) {
            // An entry page is a single file, the struct followed by the entries without length
            // words; keep_in() cuts it up again by the sizes it knows.
            RecordBytes all = p.second.head;
            for (const RecordBytes& e : p.second.entries)
                all.insert(all.end(), e.begin(), e.end());
            dump(p.first, 0, all);
        }
        if (p.second.struct_only)
            dump(p.first, 0, p.second.head);
        // A page with such a struct has channel records too, so the struct goes to struct.bin
        // beside the numbered files.
        if (p.second.stores_head)
            dump_head(p.first, p.second.head);
        for (size_t c = 0; c < p.second.current.size(); ++c)
            dump(p.first, int(c), p.second.current[c]);
    }
}

void ParamRecords::keep_in(const std::string& dir)
{
    {
        // The inner block frees the lock before dump_all() takes it again; std::mutex can't be
        // locked twice by one thread, so without the block this would hang.
        std::lock_guard<std::mutex> lk(mu_);
        dir_ = dir;
        std::string part;
        // Creates each directory on the path in turn. For "/a/b" these are "/a" and then "/a/b";
        // the empty part before the first slash is skipped, and running up to dir.size() itself
        // covers the last one.
        for (size_t k = 0; k <= dir.size(); ++k) {
            if (k == dir.size() || dir[k] == '/') {
                if (!part.empty())
                    ::mkdir(part.c_str(), 0700);
            }
            if (k < dir.size())
                part.push_back(dir[k]);
        }
        for (auto& p : pages_) {
            if (p.second.entry_list) {
                std::ifstream in(dump_file(p.first, 0), std::ios::binary);
                // A file that does not exist reads as empty, fails the length test below and
                // leaves the seeded data in place.
                RecordBytes r((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                // Entries of one length, as the device keeps them.
                const size_t e = p.second.entries.empty() ? 0 : p.second.entries[0].size();
                // The sizes must match exactly: type 547, with a struct of 8 bytes and eight
                // entries of 16, needs 136. A file saved with another layout is passed over.
                const size_t want = p.second.head.size() + e * p.second.entries.size();
                if (r.size() == want && e > 0) {
                    // The struct keeps its length here, so the offsets computed from it for the
                    // entries stay right.
                    p.second.head.assign(r.begin(), r.begin() + long(p.second.head.size()));
                    for (size_t k = 0; k < p.second.entries.size(); ++k)
                        p.second.entries[k].assign(r.begin() + long(p.second.head.size() + e * k),
                                                   r.begin() + long(p.second.head.size() + e * (k + 1)));
                }
                continue;
            }
            if (p.second.struct_only) {
                // A device-wide record kept as its struct.
                std::ifstream in(dump_file(p.first, 0), std::ios::binary);
                RecordBytes r((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (!r.empty() && r.size() == p.second.head.size())
                    p.second.head = r;
            }
            if (p.second.stores_head) {
                std::ifstream in(head_file(p.first), std::ios::binary);
                RecordBytes r((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (r.size() == p.second.head.size())
                    p.second.head = r;
            }
            for (size_t c = 0; c < p.second.current.size(); ++c) {
                std::ifstream in(dump_file(p.first, int(c)), std::ios::binary);
                RecordBytes r((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                // Compared with the page's present size, so records saved before a size change are
                // not loaded.
                if (r.size() == p.second.size)
                    p.second.current[c] = r;
            }
        }
    }
    // Writes the merged state back, so a fresh directory is filled and rejected files are replaced
    // by what is in memory.
    dump_all();
}

bool ParamRecords::answer(uint32_t type, bool defaults, const std::vector<uint8_t>& input,
                          std::vector<uint8_t>& body) const
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = pages_.find(type);
    if (!enabled_ || it == pages_.end())
        return false;
    // Logged as soon as the type is known, before the input is looked at, so short or odd queries
    // are recorded too. Those for unknown types or a disabled table are not.
    inputs_.emplace_back(type, input);
    if (it->second.entry_list) {
        const Page& p = it->second;
        // The device keeps one list whatever the mask asks; the mask is logged.
        if (input.size() >= 40) {
            std::string words;
            for (size_t k = 0; k < 8; ++k)
                words += (k ? " " : "") + std::to_string(rd32(input.data() + 8 + 4 * k));
            std::fprintf(stderr, "param query %u mask %s\n", unsigned(type), words.c_str());
        }
        // The struct and the entries fall back to the current ones independently when the page has
        // no defaults for them.
        const bool own = defaults && !p.entry_defaults.empty();
        const RecordBytes& head = defaults && !p.head_defaults.empty() ? p.head_defaults : p.head;
        std::vector<uint8_t> items;
        for (const RecordBytes& e : own ? p.entry_defaults : p.entries) {
            append32(items, uint32_t(e.size()));
            items.insert(items.end(), e.begin(), e.end());
        }
        body.clear();
        // Counts what follows this word: struct, list length and list. For type 547 that is 8 + 4
        // + 8 * (4 + 16) = 172, in a body of 176 bytes.
        append32(body, uint32_t((head.empty() ? 4 : head.size()) + 4 + items.size()));
        if (head.empty())
            append32(body, 4); // a list with no struct
        else
            body.insert(body.end(), head.begin(), head.end());
        append32(body, uint32_t(items.size()));
        body.insert(body.end(), items.begin(), items.end());
        return true;
    }
    // The input: u32 length, then the block {u32 36, 32 mask bytes}; no block
    // asks for every channel.
    uint8_t mask[32];
    // All bits set is the starting point, so an input too short to hold a mask gets the whole
    // list.
    std::memset(mask, 0xFF, 32);
    if (input.size() >= 40)
        std::memcpy(mask, input.data() + 8, 32);
    // The PIR list's empty mask (the sensor check) asks for every channel.
    if (type == 723 && std::all_of(mask, mask + 32, [](uint8_t b) { return b == 0; }))
        std::memset(mask, 0xFF, 32);
    const auto& list = defaults ? it->second.defaults : it->second.current;
    std::vector<uint8_t> items;
    // The mask's 32 bytes cover 256 records, which is as far as it may be indexed.
    for (size_t c = 0; c < list.size() && c < 256; ++c) {
        // Record 9 is asked for by bit 1 of the second mask byte.
        if (!(mask[c / 8] & (1u << (c % 8))))
            continue;
        // The record's length goes ahead of it, although the record begins with its own size word;
        // store() expects the records without this extra word.
        append32(items, uint32_t(list[c].size()));
        items.insert(items.end(), list[c].begin(), list[c].end());
    }
    const RecordBytes& head = defaults && !it->second.head_defaults.empty() ? it->second.head_defaults : it->second.head;
    body.clear();
    // A lone struct is sent with its length and no list, so neither the mask nor the items
    // collected above play a part.
    if (it->second.struct_only) {
        append32(body, uint32_t(head.size()));
        body.insert(body.end(), head.begin(), head.end());
        return true;
    }
    // Without a struct, a word of 4 takes its place, counting just itself. Two records of 440
    // bytes then give 4 + 4 + 2 * 444 = 896.
    append32(body, uint32_t((head.empty() ? 4 : head.size()) + 4 + items.size()));
    if (head.empty())
        append32(body, 4); // no struct
    else
        body.insert(body.end(), head.begin(), head.end());
    append32(body, uint32_t(items.size()));
    body.insert(body.end(), items.begin(), items.end());
    return true;
}

bool ParamRecords::store(uint32_t type, const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = pages_.find(type);
    // The least there can be is the payload length and the first word of the struct or record.
    if (it == pages_.end() || payload.size() < 8)
        return false;
    Page& p = it->second;
    const uint8_t* b = payload.data();
    const size_t n = payload.size();
    // The first word must count exactly the bytes after it. The sum is done in size_t, so a huge
    // value can't wrap round and match.
    if (size_t(rd32(b)) + 4 != n)
        return false;
    if (p.entry_list) {
        // The struct, then the list: u32 bytes, then {u32 size, entry} each.
        const uint32_t s = rd32(b + 4);
        // The struct's size includes its own size word, so 4 means that no struct was sent.
        if (s < 4 || 4 + size_t(s) > n)
            return false;
        // Works on copies of the struct and the list, so a payload refused halfway leaves the page
        // as it was.
        RecordBytes head = p.head;
        if (!head.empty())
            std::memcpy(head.data(), b + 4, s < head.size() ? s : head.size());
        // The client's size word was copied along with the struct; the device's own size is put
        // back.
        put(head, 0, 4, uint32_t(p.head.size()));
        std::vector<RecordBytes> list = p.entries;
        size_t pos = 4 + size_t(s);
        // The list may be missing altogether, in which case only the struct changes.
        if (pos + 4 <= n) {
            const size_t end = pos + 4 + rd32(b + pos);
            pos += 4;
            if (end > n)
                return false;
            // The device's list keeps its own length.
            for (size_t k = 0; pos < end; ++k) {
                if (pos + 4 > end)
                    return false;
                const uint32_t len = rd32(b + pos);
                pos += 4;
                if (len < 4 || pos + len > end)
                    return false;
                // Entries beyond the device's own number are checked for form and then dropped; if
                // fewer are sent, the remaining ones keep their values.
                if (k < list.size()) {
                    // A shorter entry changes its first bytes and leaves the rest as it was, and a
                    // longer one is cut.
                    std::memcpy(list[k].data(), b + pos, len < list[k].size() ? len : list[k].size());
                    put(list[k], 0, 4, uint32_t(list[k].size()));
                }
                pos += len;
            }
        }
        // Reached after the whole payload has been checked. The file written below has the struct
        // and entries in the order keep_in() reads them.
        p.head = head;
        p.entries = list;
        RecordBytes all = head;
        for (const RecordBytes& e : list)
            all.insert(all.end(), e.begin(), e.end());
        dump(type, 0, all);
        return true;
    }
    if (p.struct_only) {
        // The record alone, cut or widened to the device's size.
        RecordBytes r = p.head;
        // If the device's record has 88 bytes and the client sends 60, offsets 60 to 87 keep their
        // old values.
        const size_t len = n - 4 < r.size() ? n - 4 : r.size();
        std::memcpy(r.data(), b + 4, len);
        put(r, 0, 4, uint32_t(p.head.size()));
        p.head = r;
        dump(type, 0, r);
        return true;
    }
    const uint32_t s = rd32(b + 4);
    size_t pos = 4 + size_t(s);
    // On channel pages the list's length word is required, even when the list is empty.
    if (s < 4 || pos + 4 > n)
        return false;
    // A device-wide struct sent before the list, where this page keeps one.
    RecordBytes head = p.head;
    // A size of 4 stands for no struct. On a page that does not keep one, a longer struct is
    // stepped over without an error.
    const bool newHead = p.stores_head && s > 4;
    if (newHead) {
        // The struct begins with its own size word.
        const size_t len = s < head.size() ? s : head.size();
        std::memcpy(head.data(), b + 4, len);
        put(head, 0, 4, uint32_t(head.size()));
    }
    const size_t end = pos + 4 + rd32(b + pos);
    pos += 4;
    if (end > n)
        return false;
    // Collects the changed records first, so an error in a later one leaves the page and its files
    // untouched.
    std::vector<std::pair<int, RecordBytes>> got;
    while (pos < end) {
        if (pos + 4 > end)
            return false;
        const uint32_t len = rd32(b + pos);
        pos += 4;
        // Each record needs at least its size and channel words, and may not reach past the end of
        // the list.
        if (len < 8 || pos + len > end)
            return false;
        const uint32_t field = rd32(b + pos + 4);
        int c = -1;
        // Reverses channel_field(): 0xFFFF0028 gives channel 40 and 0x20 gives 5. Zero, or several
        // bits in a lower value, leaves c at -1, and the payload is refused.
        if (field >= 0xFFFF0000u)
            c = int(field - 0xFFFF0000u);
        else if (field && !(field & (field - 1)))
            c = __builtin_ctz(field);
        if (c < 0 || size_t(c) >= p.current.size())
            return false;
        // Starts from the stored record, so a client that knows a shorter form does not wipe the
        // bytes behind it.
        RecordBytes r = p.current[size_t(c)];
        std::memcpy(r.data(), b + pos, len < r.size() ? len : r.size());
        put(r, 0, 4, p.size);
        // If a channel appears twice, both start from the stored record and the later one wins.
        got.emplace_back(c, std::move(r));
        pos += len;
    }
    for (auto& g : got) {
        p.current[size_t(g.first)] = g.second;
        dump(type, g.first, g.second);
    }
    if (newHead) {
        // Replaced after the records, and only if the payload brought a struct.
        p.head = head;
        dump_head(type, head);
    }
    return true;
}

RecordBytes ParamRecords::head(uint32_t type) const
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = pages_.find(type);
    // Works for any page shape; an empty result means that the type is unknown or has no struct.
    return it == pages_.end() ? RecordBytes() : it->second.head;
}

std::string ParamRecords::head_file(uint32_t type) const
{
    // Lies in the same directory as the channel files, whose names are numbers, so the two can't
    // collide.
    return dir_ + "/" + std::to_string(type) + "/struct.bin";
}

void ParamRecords::dump_head(uint32_t type, const RecordBytes& r) const
{
    ::mkdir(dir_.c_str(), 0700);
    ::mkdir((dir_ + "/" + std::to_string(type)).c_str(), 0700);
    // Like dump(), this replaces the whole file and is called with mu_ held.
    std::ofstream out(head_file(type), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size()));
}

} // namespace zt_devsim
