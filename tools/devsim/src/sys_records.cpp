// The system pages of the simulated recorder, from the device's own record
// layouts: the general system record with its clock, the device information
// and its extended record, the disks, and automatic maintenance.
#include "record_fill.h"

#include <cstring>
#include <iterator>

namespace zt_devsim {

namespace {

using fill::put;
using fill::text;

// Reserved bytes carry a pattern a client must send back unchanged.
RecordBytes blank(uint32_t type, size_t size, bool defaults) { return fill::blank(type, size, defaults, 7, 5); }

RecordBytes general(bool defaults, size_t size)
{
    RecordBytes r = blank(524, 292, defaults);
    put(r, 4, 4, 44);
    put(r, 8, 2, defaults ? 20 : 26); // years from 2000
    const uint8_t clock[] = {5, 17, 9, 41, 7};
    for (int k = 0; k < 5; ++k)
        r[size_t(10 + k)] = defaults ? uint8_t(k == 0 || k == 1 ? 1 : 0) : clock[k];
    const uint8_t dst[] = {0, 1, uint8_t(defaults ? 0 : 1), 0, 0, 2, 1, 0, 9, 4, 0, 0, 0};
    std::memcpy(&r[16], dst, sizeof dst);
    const uint8_t dates[] = {26, 3, 29, 0, 2, 0, 0, 0, 26, 10, 25, 0, 3, 0, 0, 0};
    std::memcpy(&r[32], dates, sizeof dates);
    put(r, 48, 4, 20);
    r[52] = 255;
    r[56] = defaults ? 0 : 1;
    r[57] = defaults ? 14 : 27;
    put(r, 64, 4, defaults ? 24 : 12);
    put(r, 68, 4, 0x80000003u); // a mask with the top bit set
    r[72] = 0;
    r[73] = 0;
    r[74] = defaults ? 0 : 3;
    r[76] = 1;
    r[77] = 0;
    r[79] = defaults ? 1 : 0;
    r[80] = 0;
    r[81] = 5;
    r[82] = 0;
    r[83] = 4;
    put(r, 84, 4, 0x11);
    text(r, 88, 64, defaults ? "" : "ntp.example.net");
    put(r, 152, 2, defaults ? 0 : 314);
    r[154] = 1;
    r[155] = 0;
    put(r, 156, 4, 300);
    put(r, 160, 4, defaults ? 0 : 4471);
    text(r, 164, 128, defaults ? "" : "https://service.example.net/site");
    // An older firmware keeps a shorter record.
    r.resize(size);
    put(r, 0, 4, size);
    return r;
}

RecordBytes info(const std::string& name, bool badP2p, const std::string& p2p)
{
    RecordBytes r = blank(502, 700, false);
    text(r, 4, 36, name);
    put(r, 40, 4, 3000000000u); // above the signed range
    r[44] = 0;
    text(r, 45, 36, "NVR-3216");
    text(r, 81, 36, "00:1A:2B:3C:4D:5E");
    text(r, 117, 36, "V8.2.4.1-20260914");
    text(r, 153, 36, "HW-2.1");
    text(r, 189, 36, "IE-5.0.12");
    text(r, 225, 19, "192.168.1.64");
    put(r, 244, 4, 6037);
    put(r, 248, 4, 6036);
    put(r, 252, 4, 8080);
    text(r, 256, 36, "1 online");
    r[291] = 0xAA;
    text(r, 292, 36, "normal");
    text(r, 328, 12, "KEY-0042");
    const std::string id = p2p.empty() ? "ZT8812-45AC-7FD3" : p2p;
    text(r, 340, 40, !badP2p ? id : p2p.empty() ? "AB-12_x" : id + "_x");
    text(r, 385, 16, "AG-1.0");
    text(r, 401, 32, "");
    text(r, 433, 17, "SN20260914A01");
    r[450] = 1;
    r[451] = 0;
    r[452] = 1;
    text(r, 453, 16, "192.168.8.20");
    r[469] = 0;
    r[470] = 1;
    r[471] = 1;
    r[472] = 2;
    text(r, 473, 36, "recorder.example.net");
    text(r, 509, 8, "std");
    text(r, 517, 32, "SNX-20260914-A01-0042");
    text(r, 549, 36, "QW-8812 v2.4.1");
    text(r, 585, 16, "255.255.255.0");
    const uint8_t gw[] = {10, 0, 0, 1};
    std::memcpy(&r[601], gw, 4);
    text(r, 617, 43, "2001:db8:10::64");
    put(r, 660, 4, 16036);
    put(r, 664, 4, 18080);
    put(r, 668, 4, 16037);
    r[675] = 3;
    text(r, 676, 16, "mapped");
    put(r, 692, 4, 443);
    put(r, 696, 4, 20443);
    return r;
}

RecordBytes extended()
{
    RecordBytes r = blank(803, 208, false);
    text(r, 8, 32, "ZT-EX-0000-0042");
    text(r, 40, 16, "AF-3.1");
    r[56] = 1;
    text(r, 57, 15, "NVR3216-P");
    text(r, 72, 64, "NVR 8.2.4 build 914");
    text(r, 136, 72, "INT-MODEL-2.0");
    return r;
}

RecordBytes disk(uint32_t state, uint64_t totalKiB, uint64_t freeKiB, uint32_t hours, uint8_t type, uint8_t no)
{
    RecordBytes e = blank(503, 48, false);
    put(e, 8, 4, state);
    put(e, 16, 8, totalKiB);
    put(e, 24, 8, freeKiB);
    put(e, 32, 4, hours);
    e[40] = type;
    e[41] = no;
    e[42] = hours ? 0 : 37;
    return e;
}

RecordBytes maintenance(bool defaults)
{
    RecordBytes r = blank(525, 400, defaults);
    r[4] = defaults ? 0 : 3;
    r[5] = defaults ? 0 : 30;
    r[6] = 0;
    r[8] = defaults ? 0 : 1;
    r[9] = defaults ? 0 : 1;
    r[10] = defaults ? 0 : 2;
    r[11] = defaults ? 0 : 1;
    r[12] = 0x07;
    r[13] = 1;
    r[14] = 0;
    const char* const names[] = {"admin", "operator1", "operator2"};
    for (int k = 0; k < 7; ++k)
        text(r, size_t(16 + 32 * k), 32, k < 3 && !defaults ? names[k] : "");
    r[272] = defaults ? 0 : 1;
    return r;
}

const char* const kSecrets[] = {"FtpPass-Wq52", "FtpCertPw-Ha17", "FtpKeyPw-Ub63",
                                "-----BEGIN PRIVATE KEY-----\nMIIFtpKey-Zr40"};

RecordBytes ftp()
{
    RecordBytes r = blank(549, 8800, false);
    text(r, 4, 16, "192.168.1.20");
    text(r, 20, 64, "uploader");
    text(r, 84, 64, kSecrets[0]);
    put(r, 148, 4, 21);
    r[152] = 1;
    r[153] = 1;
    r[155] = 0;
    put(r, 156, 4, 64);
    text(r, 160, 96, "/recorder/upload");
    text(r, 288, 64, "");
    text(r, 352, 64, "ftp.example.net");
    text(r, 416, 4096, "-----BEGIN CERTIFICATE-----\nMIIFtpCert");
    text(r, 4512, 64, kSecrets[1]);
    text(r, 4576, 4096, kSecrets[3]);
    text(r, 8672, 64, kSecrets[2]);
    r[8736] = 2;
    r[8737] = 22;
    r[8738] = 1;
    r[8739] = 0;
    r[8740] = 1;
    r[8741] = 2;
    std::memset(&r[8742], 0, 32);
    r[8742] = 0x0F;
    r[8743] = 0x80;
    r[8774] = 0;
    r[8775] = 1;
    text(r, 8776, 16, "snapshot.jpg");
    r[8792] = 1;
    return r;
}

// The PTZ link of channel c: every channel its own address, channels 0 and 2
// cruising, channel 0 with two tours; the low bits of byte 15 are the
// device's own.
RecordBytes ptz_link(int c, bool defaults)
{
    RecordBytes r = blank(510, 1300, defaults);
    put(r, 4, 4, c < 32 ? (1u << c) : 0xFFFF0000u + uint32_t(c));
    r[8] = defaults ? 0 : uint8_t(c % 2);
    r[9] = 3;
    r[10] = 0;
    r[11] = defaults ? 0 : uint8_t(c % 2);
    r[12] = defaults ? 0 : 2;
    r[13] = !defaults && (c == 0 || c == 2) ? 1 : 0;
    r[15] = uint8_t(0x0B | (!defaults && c == 1 ? 0x40 : 0) | (!defaults && c == 2 ? 0x20 : 0));
    put(r, 16, 4, uint32_t(c + 1));
    for (int k = 0; k < 256; ++k)
        r[size_t(20 + k)] = defaults ? 0 : uint8_t(k % 16 + 1);
    std::memset(&r[276], 0, 1024);
    for (int t = 0; t < 2 && !defaults && c == 0; ++t)
        for (int p = 0; p < 3 - t; ++p) {
            uint8_t* at = &r[size_t(276 + 128 * t + 4 * p)];
            at[0] = uint8_t(10 * t + p + 1);
            at[1] = uint8_t(4 + p);
            at[2] = uint8_t(5 * (p + 1));
            at[3] = 0xA5;
        }
    return r;
}

RecordBytes serial(bool defaults)
{
    RecordBytes r = blank(504, 12, defaults);
    const uint8_t v[] = {1, 3, 0, 0, 2, 1, 0};
    for (int k = 0; k < 7; ++k)
        r[size_t(4 + k)] = defaults ? uint8_t(k == 1 ? 3 : 0) : v[k];
    return r;
}

} // namespace

std::vector<std::string> system_secrets()
{
    std::vector<std::string> all(std::begin(kSecrets), std::end(kSecrets));
    for (const std::string& s : cloud_secrets())
        all.push_back(s);
    return all;
}

void add_system_records(ParamRecords& records, bool modern, const std::string& name, const std::string& p2p)
{
    const size_t general_size = modern ? 292 : 200;
    records.add_struct_page(524, general(false, general_size), general(true, general_size));
    records.add_struct_page(502, info(name, !modern, p2p), info(name, !modern, p2p));
    if (modern)
        records.add_struct_page(803, extended(), extended());
    else
        records.remove_type(803);
    RecordBytes head = blank(503, 912, false);
    head[4] = 1;
    head[5] = 1;
    head[7] = 0;
    const char* const modes[] = {"Off", "Auto", "1 Hour", "3 Hours", "1 Day", "7 Days", "30 Days", "90 Days"};
    for (int k = 0; k < 24; ++k)
        text(head, size_t(528 + 16 * k), 16, k < 8 ? modes[k] : "");
    std::vector<RecordBytes> disks;
    disks.push_back(disk(2, 4294967296ull, 1073741824ull, 412, 1, 0)); // 4 TiB
    disks.push_back(disk(3, 2000398934ull, 0, 0, 2, 1));
    records.add_entry_page(503, head, disks);
    records.add_struct_page(525, maintenance(false), maintenance(true));
    // Three upload entries; a client keeps the last.
    std::vector<RecordBytes> uploads;
    for (int k = 0; k < 3; ++k) {
        RecordBytes e = blank(549, 12, k != 2);
        e[9] = uint8_t(k == 2 ? 0x06 : 0x02);
        uploads.push_back(e);
    }
    records.add_entry_page(549, ftp(), uploads);
    records.set_record_size(510, 1300);
    for (int c = 0; c < records.channels(); ++c) {
        records.set_record(510, c, ptz_link(c, false));
        records.set_default_record(510, c, ptz_link(c, true));
    }
    records.add_struct_page(504, serial(false), serial(true));
    // Automatic upgrade, restore defaults (set only; its record shows the last flags) and the system id.
    RecordBytes upgrade = blank(556, 88, false), upgradeDefaults = blank(556, 88, true);
    upgrade[4] = 1;
    upgrade[5] = 0;
    upgradeDefaults[4] = 0;
    upgradeDefaults[5] = 1;
    for (RecordBytes* r : {&upgrade, &upgradeDefaults}) {
        text(*r, 16, 36, "NVR-3216");
        text(*r, 52, 36, "V8.2.4.1-20260914");
    }
    records.add_struct_page(556, upgrade, upgradeDefaults);
    RecordBytes restore(24, 0);
    put(restore, 0, 4, 24);
    records.add_struct_page(521, restore, restore);
    RecordBytes id = blank(558, 24, false), idDefaults = blank(558, 24, true);
    put(id, 4, 4, 117);
    put(idDefaults, 4, 4, 1);
    records.add_struct_page(558, id, idDefaults);
    add_platform_records(records);
    // An older firmware has the edition's cloud page instead of the drive upload.
    add_cloud_records(records, !modern, name);
}

} // namespace zt_devsim
