// The network pages of the simulated recorder, from the device's own record
// layouts: plausible settings, factory defaults apart, and a secret of its
// own in every secret field.
#include "zt_devsim/param_records.h"

#include <cstring>

namespace zt_devsim {

namespace {

// Builds the recorder's network records as fixed-size byte blocks and hands them to a ParamRecords
// table. Each builder starts either from blank(), which lays down a byte pattern and the size
// word, or from a zeroed block, and then overwrites the fields it knows. Text areas are zeroed
// before text() fills them, because text() writes no terminator. add_network_records() builds a
// current and a default version of most pages, registers them by type number, and removes last the
// types this kind of device lacks.
void put(RecordBytes& r, size_t at, int bytes, uint32_t v)
{
    // Low byte first, and whatever would fall past the end of the record is dropped. With 4 bytes,
    // 8080 (0x1F90) is stored as 90 1F 00 00.
    for (int k = 0; k < bytes && at + size_t(k) < r.size(); ++k)
        r[at + size_t(k)] = uint8_t(v >> (8 * k));
}
// Copies the characters alone, so the field must be zeroed beforehand and the caller must keep the
// text inside it; unlike put(), nothing is clipped at the end of the record.
void text(RecordBytes& r, size_t at, const std::string& t) { std::memcpy(&r[at], t.data(), t.size()); }
void addr(RecordBytes& r, size_t at, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    r[at] = a;
    r[at + 1] = b;
    r[at + 2] = c;
    r[at + 3] = d;
}

// Reserved bytes carry a pattern a client must send back unchanged.
RecordBytes blank(uint32_t type, size_t size, bool defaults)
{
    // The pattern is shifted by 3 for the default set, so the two sets differ even in bytes no
    // builder names. Byte 4 of type 511 starts as 20 + 511 = 531, cut to 19, and as 22 in the
    // defaults.
    RecordBytes r(size);
    for (size_t k = 0; k < size; ++k)
        r[k] = uint8_t(k * 5 + type + (defaults ? 3 : 0));
    // Has to follow the loop, which fills these four bytes with the pattern too.
    put(r, 0, 4, uint32_t(size));
    return r;
}

// The builders pick these by position, and snmp() computes its positions, so a new entry belongs
// at the end; inserting one earlier would move secrets into other fields.
const char* const kSecrets[] = {
    "PppoePass-Qx71", "WifiPwd-Lm38", "Mobile3G-Pz52", "DdnsPass-Ke90", "RtspPass-Vb27", "MailPass-Tn64",
    "MailNewPw-Hs15", "EapPass-Wd83", "SnmpRead-Jc46", "SnmpWrite-Yf09", "SnmpAuthR-Gu72", "SnmpPrivR-Ro31",
    "SnmpAuthW-Ni58", "SnmpPrivW-Ea24",
};

RecordBytes net_base(bool defaults, bool modern)
{
    RecordBytes r = blank(511, 460, defaults);
    addr(r, 4, 192, 168, 1, defaults ? 100 : 64);
    addr(r, 8, 255, 255, 255, 0);
    addr(r, 12, 192, 168, 1, 1);
    put(r, 16, 4, defaults ? 6036 : 6036);
    put(r, 20, 4, defaults ? 80 : 8080);
    put(r, 24, 1, 1); // PPPoE
    put(r, 25, 1, 1);
    put(r, 26, 2, 6037);
    addr(r, 28, 8, 8, 8, 8);
    addr(r, 32, 1, 1, 1, 1);
    // Six text fields of 36 bytes, offsets 36 to 251. Without the clearing, the pattern would show
    // up behind each shorter text, and the default set would hold pattern bytes instead of empty
    // texts.
    std::memset(&r[36], 0, 36 * 6);
    if (!defaults) {
        text(r, 36, "home-dsl@isp.example");
        text(r, 72, kSecrets[0]);
        text(r, 108, "internet.mobile");
        text(r, 144, "*99#");
        text(r, 180, "wlan-user");
        text(r, 216, kSecrets[1]);
    }
    put(r, 252, 1, 0);
    put(r, 254, 1, 2);
    addr(r, 255, 100, 64, 12, 7);
    put(r, 259, 1, 3);
    put(r, 262, 2, 6038);
    // The one byte of this record that depends on modern.
    put(r, 265, 1, modern ? 1 : 0);
    put(r, 266, 1, 1);
    put(r, 267, 1, 0);
    put(r, 268, 1, defaults ? 1 : 0);
    put(r, 269, 1, 2);
    put(r, 270, 1, 1);
    put(r, 271, 1, 0);
    put(r, 272, 1, 1);
    put(r, 273, 1, 0);
    addr(r, 274, 192, 168, 8, 20);
    put(r, 278, 1, 0);
    std::memset(&r[280], 0, 72);
    if (!defaults) {
        text(r, 280, "mobile-user");
        text(r, 316, kSecrets[2]);
    }
    addr(r, 352, 10, 1, 1, 1);
    addr(r, 356, 255, 255, 255, 0);
    addr(r, 360, 10, 1, 1, 254);
    put(r, 364, 2, 16036);
    put(r, 366, 2, 18080);
    // Sixteen one-byte entries cycling through 0, 1, 2.
    for (size_t k = 0; k < 16; ++k)
        r[368 + k] = uint8_t(k % 3);
    put(r, 384, 1, 0);
    put(r, 385, 1, 0);
    put(r, 388, 2, 10443);
    put(r, 390, 2, 10554);
    std::memset(&r[400], 0, 16);
    text(r, 400, "203.0.113.45");
    // Stores 1 to 5 in the five bytes from 416 on.
    for (size_t k = 416; k <= 420; ++k)
        r[k] = uint8_t(k - 415);
    put(r, 422, 1, 1);
    put(r, 423, 1, 1);
    put(r, 424, 4, 26036);
    put(r, 428, 4, 28080);
    put(r, 432, 4, 26037);
    for (size_t k = 0; k < 16; ++k)
        r[436 + k] = uint8_t(k < 4 ? 1 : 0);
    put(r, 452, 4, 443);
    put(r, 456, 4, 20443);
    return r;
}

RecordBytes ipv6()
{
    RecordBytes r = blank(600, 136, false);
    put(r, 4, 4, 64);
    // Three address fields of 40 bytes each, at 8, 48 and 88; the last eight bytes of the record,
    // from 128, keep the pattern.
    std::memset(&r[8], 0, 120);
    text(r, 8, "fe80::2a0:c9ff:fe14:8d2a");
    text(r, 48, "2001:db8:10::64");
    text(r, 88, "2001:4860:4860::8888");
    return r;
}

RecordBytes rtsp(bool defaults)
{
    RecordBytes r = blank(548, 88, defaults);
    put(r, 4, 4, 554);
    put(r, 8, 4, defaults ? 0 : 1);
    put(r, 12, 4, 1);
    std::memset(&r[16], 0, 64);
    if (!defaults) {
        text(r, 16, "viewer");
        text(r, 48, kSecrets[4]);
    }
    put(r, 80, 1, 0);
    put(r, 81, 1, 0);
    put(r, 82, 1, 0);
    put(r, 84, 4, 10554);
    return r;
}

RecordBytes ddns(bool defaults)
{
    RecordBytes r = blank(512, 304, defaults);
    std::memset(&r[4], 0, 108);
    if (!defaults) {
        text(r, 4, "recorder-64.ddns.example");
        text(r, 40, "ddns-account");
        text(r, 76, kSecrets[3]);
    }
    put(r, 112, 4, 1);
    put(r, 116, 1, 2);
    put(r, 117, 1, defaults ? 0 : 1);
    put(r, 119, 1, 0);
    // This clears offsets 120 to 167. The twelve characters written at 120 then fill that field
    // exactly, so no zero byte separates it from the text at 132.
    std::memset(&r[120], 0, 48);
    text(r, 120, "ZT00A1B2C3D4");
    text(r, 132, "P2P-7F3A-11C0");
    put(r, 168, 4, 0);
    put(r, 172, 1, 0);
    std::memset(&r[176], 0, 128);
    if (!defaults)
        text(r, 176, "https://ddns.example/update?host=recorder-64");
    return r;
}

RecordBytes mail(bool defaults)
{
    RecordBytes r = blank(514, 264, defaults);
    // Six fields of 36 bytes end at 220, where the numeric settings sit, and one more starts at
    // 228. Clearing in two steps leaves byte 227 with its pattern; the field at 184 stays empty.
    std::memset(&r[4], 0, 216);
    std::memset(&r[228], 0, 36);
    if (!defaults) {
        text(r, 4, "smtp.mail.example");
        text(r, 40, "recorder@mail.example");
        text(r, 76, kSecrets[5]);
        text(r, 112, "guard@mail.example");
        text(r, 148, "office@mail.example");
        text(r, 228, "recorder");
    }
    put(r, 220, 4, defaults ? 25 : 465);
    put(r, 224, 1, defaults ? 0 : 1);
    put(r, 225, 1, defaults ? 0 : 1);
    put(r, 226, 1, 2);
    return r;
}

RecordBytes new_mail(bool defaults)
{
    RecordBytes r = blank(813, 912, defaults);
    put(r, 4, 1, defaults ? 0 : 1);
    put(r, 5, 1, 0);
    put(r, 6, 1, defaults ? 0 : 1);
    put(r, 7, 1, 1);
    // Six fields of 128 bytes. The one at 520 stays empty between the filled ones at 392 and 648,
    // and the 56 characters of the server name would not fit mail()'s 36-byte field.
    std::memset(&r[8], 0, 768);
    std::memset(&r[784], 0, 128);
    if (!defaults) {
        text(r, 8, "smtp-relay.long-domain-name-of-the-mail-provider.example");
        text(r, 136, "recorder@mail.example");
        text(r, 264, kSecrets[6]);
        text(r, 392, "guard@mail.example");
        text(r, 648, "night-shift@mail.example");
        text(r, 784, "recorder-account");
    }
    put(r, 776, 4, defaults ? 25 : 587);
    put(r, 780, 1, defaults ? 0 : 1);
    put(r, 781, 1, 1);
    put(r, 782, 1, 3);
    return r;
}

RecordBytes net_filter()
{
    RecordBytes r = blank(809, 304, false);
    put(r, 4, 4, 2);
    std::memset(&r[8], 0, 8);
    addr(r, 8, 192, 168, 1, 50);
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::memset(&r[24], 0, 8);
    std::memcpy(&r[24], mac, 6);
    r[264] = 0;
    r[265] = 1;
    put(r, 280, 1, 1);
    put(r, 281, 1, 0);
    return r;
}

RecordBytes ip_filter_list(bool defaults)
{
    RecordBytes r = blank(863, 5136, defaults);
    put(r, 4, 1, defaults ? 0 : 1);
    put(r, 5, 1, 1);
    put(r, 6, 1, 0);
    put(r, 8, 4, defaults ? 0 : 1);
    put(r, 12, 4, defaults ? 0 : 2);
    std::memset(&r[16], 0, 5120);
    if (!defaults) {
        addr(r, 16, 10, 0, 0, 1);
        addr(r, 32, 10, 0, 0, 9);
        // The cleared 5120 bytes hold two lists of 2560 bytes, so the second begins at 16 + 2560 =
        // 2576. The counts at 8 and 12, one and two, match the entries filled in below.
        const size_t w = 2576;
        addr(r, w, 192, 168, 1, 10);
        addr(r, w + 16, 192, 168, 1, 20);
        // An IPv6 range: 2001:db8::1 to 2001:db8::ff.
        const uint8_t a[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
        // An entry of this list takes 40 bytes: start address at 0, end address at 16, address
        // kind at 32. The second entry therefore has its start at w + 40, its end at w + 56 and
        // its kind at w + 72.
        std::memcpy(&r[w + 40], a, 16);
        std::memcpy(&r[w + 56], a, 16);
        // Last byte of the end address, 56 + 15, which turns the copied ::1 into ::ff.
        r[w + 71] = 0xff;
        r[w + 72] = 1;
    }
    return r;
}

RecordBytes ieee(bool defaults)
{
    RecordBytes r = blank(819, 104, defaults);
    put(r, 4, 1, 1);
    put(r, 36, 4, 2);
    std::memset(&r[40], 0, 64);
    text(r, 40, "recorder-64");
    // Written without a test of defaults, so the default record carries this secret as well; the
    // same goes for the texts in snmp().
    text(r, 72, kSecrets[7]);
    return r;
}

RecordBytes snmp(bool defaults)
{
    RecordBytes r = blank(825, 296, defaults);
    put(r, 4, 4, 161);
    put(r, 8, 4, 162);
    put(r, 12, 1, defaults ? 0 : 1);
    put(r, 81, 1, 3);
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x00, 0x00, 0x64};
    std::memcpy(&r[82], mac, 6);
    std::memset(&r[88], 0, 96);
    text(r, 88, kSecrets[8]);
    text(r, 104, kSecrets[9]);
    text(r, 120, "192.168.1.5");
    text(r, 152, "192.168.1.64");
    for (int u = 0; u < 2; ++u) {
        // Two user blocks of 56 bytes, at 184 and 240, ending exactly at the record's 296 bytes.
        const size_t at = 184 + 56 * size_t(u);
        put(r, at, 1, 1);
        put(r, at + 1, 1, u == 0 ? 0xFF : 1); // the read-only user without privacy: -1
        std::memset(&r[at + 8], 0, 48);
        text(r, at + 8, u == 0 ? "monitor" : "admin-v3");
        // User 0 takes secrets 10 and 11, user 1 takes 12 and 13, in three cleared 16-byte fields
        // per user for the name and the two secrets.
        text(r, at + 24, kSecrets[10 + 2 * u]);
        text(r, at + 40, kSecrets[11 + 2 * u]);
    }
    return r;
}

} // namespace

// The whole list, whatever pages were registered; on a device built without modern, some of these
// secrets appear in no record.
std::vector<std::string> network_secrets() { return std::vector<std::string>(std::begin(kSecrets), std::end(kSecrets)); }

void add_network_records(ParamRecords& records, bool modern, bool allFilters)
{
    // The add and remove calls take the table's lock themselves, so the caller must not hold it.
    // Calling this again for the same table replaces the pages registered before.
    records.add_struct_page(511, net_base(false, modern), net_base(true, modern));
    records.add_struct_page(512, ddns(false), ddns(true));
    records.add_struct_page(514, mail(false), mail(true));
    if (modern) {
        records.add_struct_page(600, ipv6(), ipv6());
        records.add_struct_page(548, rtsp(false), rtsp(true));
        records.add_struct_page(813, new_mail(false), new_mail(true));
    } else {
        // This firmware has no IPv6, RTSP or newer e-mail settings.
        records.remove_type(600);
        records.remove_type(548);
        records.remove_type(813);
    }
    records.add_struct_page(809, net_filter(), net_filter());
    // The IP filter: eight entries, the third empty between used ones.
    RecordBytes head = blank(547, 8, false);
    put(head, 4, 1, 1);
    std::vector<RecordBytes> entries;
    const uint8_t last[8] = {11, 12, 0, 14, 15, 0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        // Odd entries get the default set's pattern, so neighbouring entries differ in their
        // reserved bytes.
        RecordBytes e = blank(547, 16, k % 2 == 1);
        put(e, 0, 4, 16);
        addr(e, 8, last[k] ? 10 : 0, 0, 0, last[k]);
        put(e, 12, 1, k == 1 ? 0 : 1);
        entries.push_back(e);
    }
    records.add_entry_page(547, head, entries);
    records.add_struct_page(863, ip_filter_list(false), ip_filter_list(true));
    RecordBytes ssl = blank(822, 16, false);
    put(ssl, 4, 4, 1);
    put(ssl, 8, 1, 1);
    put(ssl, 12, 4, 443);
    records.add_struct_page(822, ssl, ssl);
    // Zero-filled instead of patterned, so the bytes not set here read as zero; the certificate
    // record below is built the same way.
    RecordBytes https(10296, 0);
    put(https, 0, 4, 10296);
    put(https, 4, 1, 1);
    put(https, 5, 1, 0);
    put(https, 6, 1, 0);
    text(https, 16, "1024");
    text(https, 56, "CN=recorder-64");
    records.add_struct_page(827, https, https);
    RecordBytes cert(5144, 0);
    put(cert, 0, 4, 5144);
    records.add_struct_page(823, cert, cert);
    records.add_struct_page(819, ieee(false), ieee(true));
    records.add_struct_page(825, snmp(false), snmp(true));
    RecordBytes wifi = blank(717, 56, false), wifiDefaults = blank(717, 56, true);
    // One pass per set; comparing the pointer with &wifi tells the current record from the default
    // one.
    for (RecordBytes* w : {&wifi, &wifiDefaults}) {
        put(*w, 4, 4, w == &wifi ? 6 : 1);
        put(*w, 16, 1, w == &wifi ? 1 : 0);
        std::memset(&(*w)[17], 0, 39);
        text(*w, 17, "QW-8812 v2.4.1");
    }
    records.add_struct_page(717, wifi, wifiDefaults);
    RecordBytes poe = blank(713, 48, false);
    addr(poe, 4, 10, 1, 1, 1);
    addr(poe, 8, 255, 255, 255, 0);
    addr(poe, 12, 10, 1, 1, 254);
    for (size_t k = 0; k < 16; ++k)
        poe[16 + k] = uint8_t(k % 2);
    put(poe, 32, 1, 1);
    records.add_struct_page(713, poe, poe);
    // Must come after the pages are added. With modern, type 809 goes and 547 stays; otherwise 547
    // goes and 809 stays. Type 863 is removed in both cases.
    if (!allFilters) {
        records.remove_type(modern ? 809 : 547);
        records.remove_type(863);
    }
}

} // namespace zt_devsim
