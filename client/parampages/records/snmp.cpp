#include "snmp.h"

using namespace parampage;

namespace {

#define ZT_SNMP_USER(name, at)                                         \
    {name ".Authentication", at, Kind::U8},                            \
    {name ".EncryptedType", at + 1, Kind::I8},                         \
    {name ".Username", at + 8, Kind::Text, Save::Write, 16},           \
    {name ".AuthenticationPassword", at + 24, Kind::Text, Save::Write, 16}, \
    {name ".EncryptedPassword", at + 40, Kind::Text, Save::Write, 16}

const Field kSnmp[] = {
    {"SnmpPort", 4, Kind::U32},
    {"Trapport", 8, Kind::U32},
    {"SnmpEnable", 12, Kind::U8, Save::WhenPresent},
    {"SnmpVersions", 81, Kind::U8},
    {"Mac", 82, Kind::U8, Save::Zeroed, 6},
    {"readcommunity", 88, Kind::Text, Save::Write, 16},
    {"writecommunity", 104, Kind::Text, Save::Write, 16},
    {"TrapIPAddr", 120, Kind::Text, Save::Write, 32},
    {"IpcIp", 152, Kind::Text, Save::Write, 32},
    ZT_SNMP_USER("UserR", 184),
    ZT_SNMP_USER("UserRW", 240),
};

#undef ZT_SNMP_USER

} // namespace

SNMP::SNMP() : CStructPage(825, 296, table(kSnmp), Read::CallbackMask, true) {}
