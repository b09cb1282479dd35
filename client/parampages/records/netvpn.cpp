#include "netvpn.h"

using namespace parampage;

namespace {

const Field kVpn[] = {
    {"VpnSwitch", 4, Kind::U8},
    {"VpnTlsKeySwitch", 5, Kind::U8},
    {"VpnNetDev", 6, Kind::U8},
    {"VpnProtocol", 7, Kind::U8},
    {"VpnPort", 8, Kind::U32},
    {"VpnServerIP", 16, Kind::Text, Save::Write, 32},
    {"VpnUserName", 48, Kind::Text, Save::Write, 32},
    // Absent keeps what the device holds: a client that never shows it must not clear it.
    {"VpnPassword", 80, Kind::Text, Save::WhenPresent, 32},
    {"VpnCipher", 112, Kind::Text, Save::Write, 16},
    {"VpnAddOptions", 128, Kind::Text, Save::Write, 256},
    {"VpnCompLzo", 384, Kind::U8},
};

} // namespace

NetVPN::NetVPN() : CStructPage(872, 392, table(kVpn), Read::CallbackMask, false) {}
