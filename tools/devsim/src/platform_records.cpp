// The platform pages of the simulated recorder, from the device's own record
// layouts: the maker's platform, a power-grid platform, GB/T 28181 access and
// the centre report. Their defaults differ from the current values, so a
// client that asks for defaults of a page without them is seen.
#include "record_fill.h"

#include <cstring>
#include <iterator>

namespace zt_devsim {

namespace {

using fill::put;
using fill::text;

// Reserved bytes carry a pattern a client must send back unchanged.
RecordBytes blank(uint32_t type, size_t size, bool defaults) { return fill::blank(type, size, defaults, 11, 3); }

const char* const kSecrets[] = {"GridPass-Tq83", "SipPass-Lm26"};

RecordBytes platform(bool defaults)
{
    RecordBytes r = blank(529, 88, defaults);
    text(r, 4, 36, defaults ? "" : "ZT-PU-0042-7781");
    text(r, 40, 36, defaults ? "0.0.0.0" : "platform.example.net");
    put(r, 76, 4, defaults ? 0 : 7660);
    r[80] = 0;
    r[81] = defaults ? 0 : 1;
    r[82] = defaults ? 0 : 1;
    return r;
}

RecordBytes grid(bool defaults)
{
    RecordBytes r = blank(709, 2400, defaults);
    text(r, 4, 128, defaults ? "" : "Lobby grid camera");
    text(r, 164, 64, defaults ? "" : kSecrets[0]);
    text(r, 228, 32, defaults ? "" : "34020000001320000001");
    text(r, 260, 2048, defaults ? "" : "34020000001310000001");
    const uint8_t ip[] = {10, 20, 30, 240};
    for (int k = 0; k < 4; ++k)
        r[size_t(2308 + k)] = defaults ? 0 : ip[k];
    text(r, 2324, 32, defaults ? "" : "34020000002000000001");
    text(r, 2356, 32, defaults ? "" : "1001");
    put(r, 2388, 4, defaults ? 5060 : 15060);
    put(r, 2392, 4, defaults ? 554 : 0xFFFFFFFFu); // the device's -1
    r[2396] = defaults ? 0 : 200;
    put(r, 2398, 2, defaults ? 0 : 40000); // reads signed: -25536
    return r;
}

RecordBytes sip(bool defaults, int channels)
{
    RecordBytes r = blank(722, 4348, defaults);
    put(r, 4, 4, defaults ? 5060 : 15060);
    text(r, 8, 32, defaults ? "" : "192.168.1.200");
    text(r, 40, 64, defaults ? "" : "34020000002000000001");
    text(r, 104, 64, defaults ? "" : "34020000001110000001");
    // Ids of the first channels only; the others empty.
    for (int n = 0; n < 64; ++n)
        text(r, size_t(168 + 64 * n), 64, !defaults && n < channels - 1 ? "340200000013100000" + std::to_string(10 + n) : "");
    text(r, 4264, 32, defaults ? "" : kSecrets[1]);
    text(r, 4296, 32, defaults ? "" : "34020000001340000001");
    r[4328] = defaults ? 0 : 1;
    r[4329] = defaults ? 0 : 1;
    put(r, 4332, 4, 5061);
    return r;
}

RecordBytes report(bool defaults)
{
    RecordBytes r = blank(810, 160, defaults);
    text(r, 4, 64, defaults ? "" : "report1.example.net");
    text(r, 68, 64, defaults ? "" : "10.0.0.9");
    put(r, 132, 4, defaults ? 0 : 7001);
    put(r, 136, 4, defaults ? 0 : 7002);
    put(r, 140, 4, 0x800003FFu); // offered types, with the device's top bit
    put(r, 144, 4, defaults ? 0 : 0x80000015u);
    r[148] = defaults ? 0 : 3;
    r[149] = defaults ? 0 : 255;
    return r;
}

} // namespace

std::vector<std::string> platform_secrets() { return std::vector<std::string>(std::begin(kSecrets), std::end(kSecrets)); }

void add_platform_records(ParamRecords& records)
{
    records.add_struct_page(529, platform(false), platform(true));
    records.add_struct_page(709, grid(false), grid(true));
    records.add_struct_page(722, sip(false, records.channels()), sip(true, records.channels()));
    records.add_struct_page(810, report(false), report(true));
}

} // namespace zt_devsim
