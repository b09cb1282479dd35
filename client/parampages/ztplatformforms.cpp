// The forms of the platform pages: the maker's platform, a power-grid
// platform, GB/T 28181 access and the centre report, in the System group.
// Each shows only where the device answers its page; passwords are masked.
#include "ztparamforms.h"

namespace paramform {

namespace {

using namespace keys;

constexpr int kGroup = 7000;

// One number serves as navigation text and title alike: form(529, 7120) asks page 529 and shows
// text 7120 in both places.
Form form(int page, int nav)
{
    Form f;
    f.page = page;
    f.group = kGroup;
    f.nav = f.title = nav;
    f.single = true;
    return f;
}

// Covers the whole unsigned 16-bit range, 0 included. Members that need another range, such as -1,
// use num() directly.
Key port(const QString& key, int label) { return num(key, label, 0, 65535); }

} // namespace

// Builds the four forms anew on each call and returns them by value, in the order they are
// appended.
QList<Form> platformForms()
{
    QList<Form> all;
    // The platform kind goes back as the device has it.
    Form plat = form(529, 7120);
    // PlatProtocol numbers its two texts the other way round from the VPN form's VpnProtocol: 0 is
    // text 6835 here and 6834 there. One list cannot serve both.
    plat.keys << sw(QStringLiteral("PlatEnable"), 6010) << text(QStringLiteral("PlatAddr"), 6831, 36)
              << port(QStringLiteral("PlatPort"), 747)
              << choice(QStringLiteral("PlatProtocol"), 6833, {{0, 6835}, {1, 6834}})
              << text(QStringLiteral("PlatPuid"), 608, 36);
    all << plat;

    Form grid = form(709, 7121);
    Key address = make(QStringLiteral("platform_ip"), Editor::Address, 6831);
    address.bytes = 4;
    // The two ports go down to -1, which port() would not allow. The closing true of "passwd" is
    // what masks it.
    grid.keys << address << num(QStringLiteral("sip_port"), 7129, -1, 65535)
              << num(QStringLiteral("rtsp_port"), 1819, -1, 65535) << text(QStringLiteral("platform_id"), 7127, 32)
              << text(QStringLiteral("scenes_id"), 7128, 32) << text(QStringLiteral("device_name"), 746, 128)
              << text(QStringLiteral("passwd"), 177, 64, true) << text(QStringLiteral("device_id"), 608, 32)
              << text(QStringLiteral("channel_id"), 7125, 2048) << num(QStringLiteral("expire"), 7130, 0, 255)
              << num(QStringLiteral("remotePort"), 7131, -32768, 32767);
    all << grid;

    Form gb = form(722, 7122);
    gb.keys << sw(QStringLiteral("enableflag"), 6010) << text(QStringLiteral("server_ip"), 6831, 32)
            << port(QStringLiteral("server_port"), 747) << text(QStringLiteral("server_id"), 7132, 64)
            << port(QStringLiteral("local_port"), 7133) << num(QStringLiteral("transprotocol"), 6833, -128, 127)
            << text(QStringLiteral("device_id"), 608, 64) << text(QStringLiteral("pwd"), 177, 32, true)
            << text(QStringLiteral("alarm_id"), 7134, 32);
    // One id per channel the device has.
    for (int n = 0; n < 64; ++n) {
        // The dotted key names an element of the array and counts from 0, while the label counts
        // from 1: n = 0 edits "channel_nvr_id.0" and is labelled 1.
        Key id = text(QStringLiteral("channel_nvr_id.%1").arg(n), 7135, 64);
        id.labelArg = n + 1;
        id.channel = n;
        gb.keys << id;
    }
    all << gb;

    // The report types the device offers, bit n for type n.
    Form report = form(810, 7123);
    report.keys << sw(QStringLiteral("EnableReport"), 6010);
    // These members count from 1 in the record itself, so c goes into both the key and the label.
    for (int c = 1; c <= 2; ++c) {
        Key address = text(QStringLiteral("ReportIpAddr%1").arg(c), 7136, 64);
        address.labelArg = c;
        Key p = port(QStringLiteral("Port%1").arg(c), 7137);
        p.labelArg = c;
        report.keys << address << p;
    }
    report.keys << choice(QStringLiteral("ReportPeriod"), 7138,
                          {{0, 70}, {1, 7035}, {2, 7036}, {3, 7037}, {4, 7038}, {5, 6794}, {6, 7013},
                           {7, 7014}, {8, 7139}, {9, 7140}, {10, 7141}, {11, 7142}, {12, 7143}})
                << make(QStringLiteral("ReportTypeMask"), Editor::Heading, 7144);
    // The position in this array is the bit number, so the order must stay: 307 stands at index 3
    // and belongs to bit 3.
    const int types[10] = {724, 7003, 725, 307, 7001, 7145, 7146, 7147, 7148, 7149};
    for (int bit = 0; bit < 10; ++bit) {
        // All ten switches share the member ReportType and each edits one bit of it. For bit 3
        // valueMask is 8, and the switch also needs bit 8 set in ReportTypeMask.
        Key k = sw(QStringLiteral("ReportType"), types[bit]);
        k.valueMask = 1 << bit;
        k.needBits << qMakePair(QStringLiteral("ReportTypeMask"), 1 << bit);
        report.keys << k;
    }
    all << report;
    return all;
}

} // namespace paramform
