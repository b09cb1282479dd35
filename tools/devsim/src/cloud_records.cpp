// The stream protocol and cloud pages of the simulated recorder, from the
// device's own layouts: the custom stream protocol list, the cloud drive
// upload with its mail account, and one edition's cloud record with an
// entry per channel.
#include "record_fill.h"

#include <cstring>
#include <iterator>

namespace zt_devsim {

namespace {

using fill::put;
using fill::text;

// Reserved bytes carry a pattern a client must send back unchanged.
RecordBytes blank(uint32_t type, size_t size, bool defaults) { return fill::blank(type, size, defaults, 11, 3); }

// Builds the simulated recorder's protocol and cloud parameter pages and adds them to a
// ParamRecords store. Each builder starts from a patterned blank record and writes fields at fixed
// offsets, once with current values and once with defaults. add_cloud_records always adds the
// protocol list, then either the edition page with its channel entries or the drive and mail
// pages. The secrets here are written into those records by index, and cloud_secrets returns the
// same list.
const char* const kSecrets[] = {"CloudKey0-Pd81", "CloudKey1-Lm27", "CloudSecret0-Xo44", "CloudSecret1-Vb09",
                                "CloudMailPw-Ke35", "DropboxToken-Rt66"};

// The values vary with k so that the entries can be told apart: k = 3 gives mask 0x80000003, the
// name Custom 4 and 557 at byte 28.
RecordBytes protocol(int k, bool defaults)
{
    RecordBytes r = blank(589, 284, defaults);
    put(r, 4, 4, defaults ? 0 : 0x80000000u | uint32_t(k)); // a mask with the top bit set
    r[8] = defaults ? 0 : uint8_t(k % 2);
    text(r, 12, 16, defaults ? "" : "Custom " + std::to_string(k + 1));
    put(r, 28, 4, defaults ? 554 : 554 + uint32_t(k));
    r[32] = 0;
    r[33] = defaults ? 0 : uint8_t(k % 3);
    text(r, 36, 120, defaults ? "" : "/live/main/" + std::to_string(k));
    put(r, 156, 4, defaults ? 554 : 8554);
    r[160] = 0;
    r[161] = defaults ? 0 : 1;
    text(r, 164, 120, defaults ? "" : "/live/sub/" + std::to_string(k));
    return r;
}

// Bytes 132 to 195, between the second and third secret, are not written here and keep what blank
// put there.
RecordBytes drive(bool defaults, const std::string& name)
{
    RecordBytes r = blank(563, 496, defaults);
    text(r, 4, 64, defaults ? "" : kSecrets[0]);
    text(r, 68, 64, defaults ? "" : kSecrets[1]);
    text(r, 196, 64, defaults ? "" : kSecrets[2]);
    text(r, 260, 64, defaults ? "" : kSecrets[3]);
    r[388] = defaults ? 0 : 1;
    r[389] = defaults ? 0 : 1;
    r[390] = defaults ? 0 : 3;
    r[391] = defaults ? 0 : 1;
    text(r, 392, 32, defaults ? "" : name);
    put(r, 424, 4, defaults ? 0 : 0x80000005u);
    text(r, 428, 36, defaults ? "" : "/zentor/uploads");
    // Every word differs, from 0x01010101 at byte 464 to 0x08080808 at 492, so swapped or shifted
    // words show up. The last one ends exactly at the record's 496 bytes.
    for (int w = 0; w < 8; ++w)
        put(r, 464 + 4 * size_t(w), 4, defaults ? 0 : uint32_t(w + 1) * 0x01010101u);
    return r;
}

// Bytes 148 to 219 are left as blank filled them, so a client has to carry them through unchanged.
RecordBytes mail(bool defaults)
{
    RecordBytes r = blank(564, 240, defaults);
    text(r, 4, 36, defaults ? "" : "smtp.example.net");
    text(r, 40, 36, defaults ? "" : "cloud@example.net");
    text(r, 76, 36, defaults ? "" : kSecrets[4]);
    text(r, 112, 36, defaults ? "" : "owner@example.net");
    put(r, 220, 4, defaults ? 25 : 465);
    r[224] = defaults ? 0 : 1;
    r[225] = defaults ? 0 : 1;
    return r;
}

RecordBytes edition(bool defaults)
{
    RecordBytes r = blank(805, 196, defaults);
    r[4] = 0;
    // The text starts at the odd offset 5 and its 128 bytes run to 132, directly before the flag
    // at 133.
    text(r, 5, 128, defaults ? "" : kSecrets[5]);
    r[133] = defaults ? 0 : 1;
    r[134] = 1; // read only, the device's own
    r[135] = 2;
    r[136] = 2;
    r[137] = defaults ? 1 : 4;
    r[138] = defaults ? 2 : 0;
    r[139] = defaults ? 0 : 3;
    r[140] = defaults ? 0 : 2;
    for (int w = 0; w < 8; ++w)
        put(r, 164 + 4 * size_t(w), 4, defaults ? 0 : w == 0 ? 0x80000003u : 0);
    return r;
}

// One entry per channel; it shares type 805 with the page head from edition but is 164 bytes long
// instead of 196.
RecordBytes edition_channel(int c, bool defaults)
{
    RecordBytes r = blank(805, 164, defaults);
    // Eight words of 32 bits make a 256-channel mask with one bit set. Channel 40 sets bit 8 of
    // word 1, which is 256 at byte 8. The defaults carry the same mask, since it says which
    // channel the entry belongs to.
    for (int w = 0; w < 8; ++w)
        put(r, 4 + 4 * size_t(w), 4, w == c / 32 ? 1u << (c % 32) : 0);
    text(r, 36, 64, defaults ? "" : "Camera " + std::to_string(c + 1));
    r[100] = defaults ? 0 : uint8_t(c % 2);
    r[101] = 1;
    r[102] = defaults ? 0 : uint8_t(c % 2);
    r[103] = defaults ? 0 : uint8_t(c + 1);
    // Spreads the low four bits of the channel over four bytes, lowest first: channel 5 gives 1,
    // 0, 1, 0.
    for (int k = 0; k < 4; ++k)
        r[size_t(104 + k)] = defaults ? 0 : uint8_t((c >> k) & 1);
    return r;
}

} // namespace

std::vector<std::string> cloud_secrets() { return std::vector<std::string>(std::begin(kSecrets), std::end(kSecrets)); }

void add_cloud_records(ParamRecords& records, bool edition_cloud, const std::string& name)
{
    std::vector<RecordBytes> protocols, protocolDefaults;
    for (int k = 0; k < 4; ++k) {
        protocols.push_back(protocol(k, false));
        protocolDefaults.push_back(protocol(k, true));
    }
    records.add_entry_page(589, {}, protocols, {}, protocolDefaults);
    if (edition_cloud) {
        // The two cloud variants exclude each other, so the other variant's types are removed
        // before this one is added; the branch below does the reverse.
        records.remove_type(563);
        records.remove_type(564);
        std::vector<RecordBytes> channels, channelDefaults;
        // The channel count is read at this moment, so the store must already have its channels.
        for (int c = 0; c < records.channels(); ++c) {
            channels.push_back(edition_channel(c, false));
            channelDefaults.push_back(edition_channel(c, true));
        }
        records.add_entry_page(805, edition(false), channels, edition(true), channelDefaults);
        return;
    }
    records.remove_type(805);
    records.add_struct_page(563, drive(false, name), drive(true, name));
    records.add_struct_page(564, mail(false), mail(true));
}

} // namespace zt_devsim
