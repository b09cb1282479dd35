#include "netdns.h"

using namespace parampage;

namespace {

const Field kDdns[] = {
    {"HostName", 4, Kind::Text, Save::Write, 36},
    {"UserName", 40, Kind::Text, Save::Write, 36},
    {"UserPW", 76, Kind::Text, Save::Write, 36},
    {"DDNSUseFlag", 112, Kind::U32, Save::ReadOnly},
    {"ServerAddr", 116, Kind::U8},
    {"UseDDNS", 117, Kind::U8},
    {"c112UseLoginFlag", 119, Kind::U8},
    {"DDNSID", 120, Kind::Text, Save::Write, 12},
    {"P2pKeyID", 132, Kind::Text, Save::ReadOnly, 36},
    {"extendDDNS", 168, Kind::U32, Save::ReadOnly},
    {"IpType", 172, Kind::U8, Save::WhenPresent},
    {"UserUrl", 176, Kind::Text, Save::WhenPresent, 128},
};

} // namespace

NetDNS::NetDNS() : CStructPage(512, 304, table(kDdns), Read::Buffer, true) {}
