// The device's smart analysis records and its sound and lens occlusion
// alarms, seeded with rules in the 704 x 576 frame of the rule editor.
#include "zt_devsim/param_records.h"

#include <algorithm>
#include <cstring>

namespace zt_devsim {

namespace {

void put(RecordBytes& r, size_t at, int bytes, uint32_t v)
{
    for (int k = 0; k < bytes && at + size_t(k) < r.size(); ++k)
        r[at + size_t(k)] = uint8_t(v >> (8 * k));
}

void segment(RecordBytes& r, size_t at, int x1, int y1, int x2, int y2)
{
    put(r, at, 2, uint32_t(x1));
    put(r, at + 2, 2, uint32_t(y1));
    put(r, at + 4, 2, uint32_t(x2));
    put(r, at + 6, 2, uint32_t(y2));
}

void putFloat(RecordBytes& r, size_t at, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put(r, at, 4, bits);
}

// The week's slots from `from` to `to` (half hours) armed on every day; the
// other bits of the slot bytes keep what the seed put there.
void arm(RecordBytes& r, size_t at, int from, int to)
{
    for (size_t d = 0; d < 7; ++d)
        for (int s = 0; s < 48; ++s) {
            uint8_t& b = r[at + 48 * d + size_t(s)];
            b = uint8_t((b & 0xFE) | (s >= from && s < to ? 1 : 0));
        }
}

// A zone (quadrilateral) as the end points of two segments.
void zone(RecordBytes& r, size_t at, int x, int y, int w, int h)
{
    segment(r, at, x, y, x + w, y);
    segment(r, at + 8, x + w, y + h, x, y + h);
}

using Seeder = void (*)(RecordBytes&, int channel, int aiChannel);

void seed_smart(RecordBytes& r, int c, int)
{
    put(r, 8, 1, c == 0 ? 1 : 0);
    put(r, 9, 1, 1);
    put(r, 10, 1, 2);
    put(r, 11, 1, 1);
    put(r, 16, 4, 1u << c);
    put(r, 24, 1, c == 0 ? 0x1 : 0x3);   // rule enables
    put(r, 25, 1, 1);
    put(r, 26, 1, 1);
    put(r, 27, 1, c == 1 ? 0x04 : 0);    // rule 1 crosses B to A
    std::memset(&r[32], 0, 256);
    zone(r, 32, 120, 90, 460, 380);      // area rule 0
    segment(r, 48, -1, 100, 200, 300);   // a segment the device marks unused
    segment(r, 160, 80, 300, 620, 300);  // line rule 0
    segment(r, 192, 352, 60, 352, 520);  // line rule 1
    put(r, 419, 1, 2);
    put(r, 422, 1, 2);
    put(r, 423, 1, 2);
    put(r, 424, 1, 30);
    put(r, 425, 1, 30);
    put(r, 426, 1, 45);
    put(r, 427, 1, 100);
    put(r, 428, 2, 64);
    put(r, 430, 1, c == 1 ? 1 : 0);
    put(r, 431, 1, 2);
    put(r, 432, 1, 3);
    put(r, 433, 1, 1);
    put(r, 434, 1, 1);
}

void seed_perimeter(RecordBytes& r, int c, int ai)
{
    put(r, 8, 1, c < 2 ? 1 : 0);
    put(r, 16, 4, 1u << c);
    put(r, 24, 1, c == 0 ? 0x1 : 0x5);
    put(r, 27, 1, 1);
    put(r, 28, 1, 2);
    put(r, 29, 1, c == 1 ? 0x21 : 0x02); // rule 0 both ways on channel 0
    put(r, 30, 1, uint32_t(ai));
    std::memset(&r[32], 0, 256);
    segment(r, 32, 60, 420, 640, 260);   // a line of rule 0 (entries 0..3)
    segment(r, 40, 640, 260, 680, 100);
    zone(r, 64, 200, 150, 300, 260);     // zone 2 (entries 4 and 5)
    segment(r, 96, -1, 40, 90, 40);      // entry 8 marked unused
    segment(r, 104, 5, 40, 90, 500);
    put(r, 320, 1, 1);
    put(r, 323, 1, 1);
}

void seed_goods(RecordBytes& r, int c, int ai)
{
    put(r, 8, 1, c == 0 ? 1 : 2);
    put(r, 16, 4, 1u << c);
    put(r, 24, 1, 0x3);
    put(r, 25, 1, 2);
    put(r, 28, 1, 0x06);                 // rule 0 lost, rule 1 left
    put(r, 29, 1, uint32_t(ai));
    std::memset(&r[32], 1, 8);
    std::memset(&r[40], 0, 64);          // the four rules; segments 8..31 keep the device's bytes
    zone(r, 40, 100, 100, 200, 150);
    zone(r, 56, 400, 250, 180, 200);
    segment(r, 72, -5, 10, 20, 30);      // a corner left of the frame
    segment(r, 80, 300, -2, 32767, 0);
    put(r, 428, 1, 3);
}

void seed_intrusion(RecordBytes& r, int c, int)
{
    // A polygon of five corners in its room of sixteen; channel 2 claims more than the room.
    put(r, 8, 4, c == 2 ? 20u : c == 3 ? uint32_t(-1) : 5u);
    const int pts[5][2] = {{100, 100}, {600, 120}, {650, 450}, {350, 520}, {80, 400}};
    for (size_t k = 0; k < 5; ++k) {
        put(r, 12 + 8 * k, 4, uint32_t(pts[k][0] + c));
        put(r, 16 + 8 * k, 4, uint32_t(pts[k][1]));
    }
    putFloat(r, 140, 0.5f);
    putFloat(r, 144, 0.123456f);
    put(r, 148, 4, 2);
    put(r, 152, 4, 30);
    put(r, 156, 4, uint32_t(-3));
    put(r, 160, 4, 40);
    put(r, 164, 4, 60);
    putFloat(r, 168, 0.33333334f);
    putFloat(r, 172, 0.1f);
    putFloat(r, 176, 2.5f);
    putFloat(r, 180, -0.12345f);
    putFloat(r, 184, 1.23456789f);
    put(r, 188, 1, c == 1 ? 255 : 1);
}

void seed_redmantle(RecordBytes& r, int c, int)
{
    const float f[] = {0.5f, 0.87654f, 1.5f, 0, 0, 120.0f, 2.25f, 0.1f, 0.33333334f, 0.66666669f, 0.95f,
                       3.14159f, 10.0f, 0.0005f, 7.77777f, 60.0f};
    for (size_t k = 0; k < 16; ++k)
        if (k != 3 && k != 4)
            putFloat(r, 8 + 4 * k, f[k]);
    put(r, 20, 4, uint32_t(-7));
    put(r, 24, 4, 4);
    put(r, 72, 1, c == 0 ? 1 : 255);
}

void seed_dorvane(RecordBytes& r, int c, int)
{
    const uint32_t v[] = {3, 1, 80, 2, 1920, 1080, 704, 576, 1, 40, 400, 40, 400, 1, 0};
    for (size_t k = 0; k < 15; ++k)
        put(r, 8 + 4 * k, 4, v[k]);
    put(r, 68, 4, uint32_t(-1));
    put(r, 72, 4, 2);
    put(r, 76, 4, 1);
    put(r, 80, 4, 0);
    put(r, 84, 1, c == 0 ? 1 : 0);
}

void seed_snaparea(RecordBytes& r, int c, int)
{
    const uint32_t v[] = {3, 5, 16, 16, 640, 480, 32, 512, 1, 25};
    for (size_t k = 0; k < 10; ++k)
        put(r, 8 + 4 * k, 4, v[k]);
    put(r, 48, 2, c == 1 ? 0xFFFF : 64);
    put(r, 50, 2, 48);
    put(r, 52, 2, 560);
    put(r, 54, 2, 460);
    put(r, 56, 1, c == 0 ? 1 : 0);
    put(r, 64, 4, 1);
    put(r, 68, 4, 10);
    put(r, 72, 4, 25);
    put(r, 76, 4, 1);
}

void seed_meter(RecordBytes& r, int c, int)
{
    const int32_t v[] = {220, 140, 260, 260, -45, 270, 0, 160};
    for (size_t k = 0; k < 8; ++k)
        put(r, 8 + 4 * k, 4, uint32_t(v[k] + (k < 2 ? 10 * c : 0)));
    put(r, 40, 1, c == 0 ? 1 : 255);
}

void seed_flood(RecordBytes& r, int c, int)
{
    put(r, 8, 1, 30);
    put(r, 9, 1, 1);
    put(r, 10, 1, 80);
    put(r, 11, 1, 1);
    put(r, 12, 1, 1);
    put(r, 15, 1, 5);
    arm(r, 16, 36, 48);                  // evenings, 18:00 to midnight
    r[16 + 40] = 3;                      // a slot byte with a second bit
    if (c == 0) {
        // The rectangle form: two rectangles in use.
        put(r, 13, 1, 201);
        put(r, 14, 1, 0);
        std::memset(&r[400], 0, 40);
        put(r, 400, 1, 1);
        put(r, 401, 1, 1);
        const int rc[2][4] = {{40, 60, 300, 200}, {380, 260, 280, 260}};
        for (size_t k = 0; k < 2; ++k)
            for (size_t m = 0; m < 4; ++m)
                put(r, 404 + 8 * k + 2 * m, 2, uint32_t(rc[k][m]));
        put(r, 436, 1, 60);
        put(r, 437, 1, 40);
    } else {
        put(r, 13, 1, 18);
        put(r, 14, 1, 22);
        std::memset(&r[400], 0, 50);
        for (size_t k = 0; k < 20; ++k)
            r[400 + k] = 0xFF;           // the upper rows detect
    }
    put(r, 600, 1, 1);
    put(r, 601, 1, 2);
    put(r, 605, 1, 4);
    put(r, 607, 1, 1);
    put(r, 608, 1, 5);
    put(r, 609, 1, 20);
    put(r, 612, 1, 1);
    put(r, 613, 1, c == 0 ? 0x6 : 0x1);  // what this camera offers
    put(r, 614, 1, 2);
    put(r, 615, 1, 1);
    put(r, 616, 1, 15);
}

void seed_sound(RecordBytes& r, int c, int)
{
    const uint8_t v[] = {uint8_t(c == 0 ? 1 : 0), 1, 60, 50, 40, 0, 1, 1, 1, 2, 0, 0, 1, 2, 0, 1};
    for (size_t k = 0; k < sizeof v; ++k)
        r[8 + k] = v[k];
    arm(r, 24, 16, 40);
    r[24 + 10] = 0x02;                   // a slot byte whose bit 0 is clear
    for (size_t k = 0; k < 8; ++k)
        put(r, 408 + 4 * k, 4, k == 0 ? 1u << c : 0);
    put(r, 440, 1, 1);
    put(r, 441, 1, 0);
    for (size_t k = 0; k < 16; ++k)
        r[442 + k] = k == 0 ? 1 : 0;
    put(r, 459, 1, 0);
    put(r, 460, 1, 1);
    put(r, 461, 1, 0);
}

void seed_lens(RecordBytes& r, int c, int)
{
    const uint8_t v[] = {uint8_t(c % 2 == 0 ? 1 : 0), 3, 1, 0, 1, 2, 0, 1, 1, 0, 1, 2};
    for (size_t k = 0; k < sizeof v; ++k)
        r[8 + k] = v[k];
    for (size_t k = 0; k < 8; ++k)
        put(r, 24 + 4 * k, 4, k == 0 ? 1u << c : 0);
    for (size_t k = 0; k < 16; ++k)
        r[56 + k] = k == 1 ? 1 : 0;
    put(r, 73, 1, 1);
    put(r, 74, 1, 0);
    put(r, 75, 1, 1);
}

struct SmartPage {
    uint32_t type, size;
    Seeder seed;
};

const SmartPage kSmart[] = {
    {706, 440, seed_smart},     {705, 440, seed_smart},     {707, 440, seed_smart},
    {566, 424, seed_perimeter}, {703, 424, seed_perimeter}, {568, 432, seed_goods},
    {725, 200, seed_intrusion}, {726, 80, seed_redmantle},  {817, 96, seed_dorvane},
    {826, 208, seed_snaparea},  {724, 48, seed_meter},      {838, 624, seed_flood},
};
const SmartPage kAlarms[] = {{861, 664, seed_sound}, {592, 88, seed_lens}};

void add(ParamRecords& records, const SmartPage& p, int aiChannel)
{
    records.set_record_size(p.type, p.size);
    for (int c = 0; c < records.channels(); ++c) {
        RecordBytes r = records.record(p.type, c);
        p.seed(r, c, aiChannel);
        records.set_record(p.type, c, r);
        RecordBytes d = records.default_record(p.type, c);
        p.seed(d, c, aiChannel);
        put(d, 8, 1, 0);
        records.set_default_record(p.type, c, d);
    }
}

} // namespace

void add_smart_records(ParamRecords& records, int aiChannel)
{
    for (const SmartPage& p : kSmart)
        add(records, p, aiChannel & 0xFF);
    // The face page's defaults of its two modes: only their limits differ.
    const struct { uint32_t type; uint8_t roll, pitch, yaw, blur; } modes[] = {{873, 20, 20, 30, 80}, {874, 60, 50, 90, 60}};
    for (const auto& m : modes) {
        records.set_record_size(m.type, 440);
        for (int c = 0; c < records.channels(); ++c) {
            RecordBytes d = records.default_record(m.type, c);
            seed_smart(d, c, 0);
            d[423] = m.type == 873 ? 0 : 1;
            d[424] = m.roll;
            d[425] = m.pitch;
            d[426] = m.yaw;
            d[427] = m.blur;
            records.set_default_record(m.type, c, d);
        }
    }
}

void add_sound_occlusion_records(ParamRecords& records)
{
    for (const SmartPage& p : kAlarms)
        add(records, p, 0);
}

void set_pir_channels(ParamRecords& records, const std::vector<int>& channels)
{
    for (int c = 0; c < records.channels(); ++c) {
        const bool sensor = std::find(channels.begin(), channels.end(), c) != channels.end();
        RecordBytes r = records.record(723, c), d = records.default_record(723, c);
        put(r, 280, 1, sensor ? 1 : 0);
        put(d, 280, 1, sensor ? 1 : 0);
        records.set_record(723, c, r);
        records.set_default_record(723, c, d);
    }
}

void announce_pir(std::vector<uint8_t>& loginBlock)
{
    // "PageControl2" is the 32-bit word at 432.
    if (loginBlock.size() > 433)
        loginBlock[433] |= 0x10;
}

} // namespace zt_devsim
