#include "csysinfbase.h"

#include "cstructpage.h"

#include <cstdio>

using namespace parampage;

namespace {

constexpr int kMainSize = 700;
constexpr int kSecondSize = 208;

const Field kMain[] = {
    {"StructSize", 0, Kind::U32},
    {"DeviceName", 4, Kind::Text, Save::Write, 36},
    {"DeviceID", 40, Kind::U32},
    {"TvSystem", 44, Kind::I8},
    {"DeviceType", 45, Kind::Text, Save::ReadOnly, 36},
    {"MacAddr", 81, Kind::Text, Save::ReadOnly, 36},
    {"SoftwareVer", 117, Kind::Text, Save::ReadOnly, 36},
    {"HardwareVer", 153, Kind::Text, Save::ReadOnly, 36},
    {"IEVer", 189, Kind::Text, Save::ReadOnly, 36},
    {"IpAddr", 225, Kind::Text, Save::ReadOnly, 19},
    {"MobilePort", 244, Kind::U32},
    {"Port", 248, Kind::U32},
    {"WebPort", 252, Kind::U32},
    {"DdnsHostStatus", 256, Kind::Text, Save::ReadOnly, 36},
    {"DdnsHostStatusFirst", 256, Kind::I8},
    {"HddStatus", 292, Kind::Text, Save::ReadOnly, 36},
    {"P2pKeyID", 328, Kind::Text, Save::ReadOnly, 12},
    {"P2pUID", 340, Kind::Text, Save::ReadOnly, 40},
    {"AgentVer", 385, Kind::Text, Save::ReadOnly, 16},
    {"DongleVer", 401, Kind::Text, Save::ReadOnly, 32},
    {"SerialNumber", 433, Kind::Text, Save::ReadOnly, 17},
    {"DdnsEnabled", 450, Kind::I8},
    {"DhcpEnabled", 451, Kind::I8},
    {"UpnpEnabled", 452, Kind::I8},
    {"WifiIPAddr", 453, Kind::Text, Save::ReadOnly, 16},
    {"EnableWifi", 469, Kind::I8},
    {"UseIPV6", 470, Kind::I8},
    {"P2PSwitchFlag", 471, Kind::I8},
    {"DrivesNumber", 472, Kind::I8},
    {"DomainName", 473, Kind::Text, Save::ReadOnly, 36},
    {"AgentType", 509, Kind::Text, Save::ReadOnly, 8},
    {"SerialNumberEX", 517, Kind::Text, Save::ReadOnly, 32},
    {"WifiVer", 549, Kind::Text, Save::ReadOnly, 36},
    {"NetMask", 585, Kind::Text, Save::ReadOnly, 16},
    {"IPv6Addr", 617, Kind::Text, Save::ReadOnly, 43},
    {"ClientExtPort", 660, Kind::U32},
    {"WebExtPort", 664, Kind::U32},
    {"MobileExtPort", 668, Kind::U32},
    {"PageBit", 675, Kind::I8},
    {"UseUPNP", 676, Kind::Text, Save::ReadOnly, 16},
    {"HttpsIntPort", 692, Kind::U32},
    {"HttpsExtPort", 696, Kind::U32},
};

const Field kSecond[] = {
    {"DeviceIDEx", 8, Kind::Text, Save::ReadOnly, 32},
    {"AFVersion", 40, Kind::Text, Save::ReadOnly, 16},
    {"P2PSwitch", 56, Kind::I8},
    {"c0Model", 57, Kind::Text, Save::ReadOnly, 15},
    {"NVRVersion", 72, Kind::Text, Save::ReadOnly, 64},
    {"INTModelVersion", 136, Kind::Text, Save::ReadOnly, 72},
};

} // namespace

void CSysInfBase::StructToJson()
{
    m_json = Json::Value(Json::objectValue);
    toJson(table(kMain), m_main, m_json);
    m_json["IsZIPDDNS"] = m_main[291] == 0xAA;
    char gw[20];
    std::snprintf(gw, sizeof gw, "%03d.%03d.%03d.%03d", m_main[601], m_main[602], m_main[603], m_main[604]);
    m_json["GateWay"] = gw;
}

std::string CSysInfBase::QueryAll(std::string request)
{
    m_main.assign(kMainSize, 0);
    const int r = readRecord(m_dev.handle, 502, m_main, Read::Buffer, false);
    if (!answered(r))
        return answerOf(r, m_json);
    StructToJson();
    Json::Value req;
    if (!parse(request, req))
        return "err";
    Device d;
    d.withSecond = req.isObject() && req.isMember("bQuerySecondParam") && req["bQuerySecondParam"].isConvertibleTo(Json::booleanValue)
                       ? req["bQuerySecondParam"].asBool()
                       : false;
    d.second.assign(kSecondSize, 0);
    bool second = false;
    if (d.withSecond)
        second = answered(readRecord(m_dev.handle, 803, d.second, Read::Buffer, false));
    // An extended record the device did not send is never sent back.
    d.withSecond = second;
    // The id is the device's: a save sends back its bytes whatever they hold.
    d.main = m_main;
    m_records[m_dev.key] = d;
    if (second)
        toJson(table(kSecond), d.second, m_json);
    return write(m_json);
}

int CSysInfBase::SaveAll(std::string data)
{
    Json::Value v;
    if (data == "null" || !parse(data, v) || !v.isObject())
        return 0;
    auto it = m_records.find(m_dev.key);
    if (it == m_records.end())
        return 0;
    Device d = it->second;
    const bool id = !v["DeviceID"].isNull(), name = !v["DeviceName"].isNull(), p2p = !v["P2PSwitch"].isNull();
    if (!putNumber(d.main, v, "DeviceID", 40, 4, true) || !putText(d.main, v, "DeviceName", 4, 36, true) ||
        !putNumber(d.second, v, "P2PSwitch", 56, 1, true))
        return 0;
    it->second = d;
    bool failed = false;
    if (id || name) {
        const int r = sendRecord(m_dev.handle, 502, it->second.main);
        if (r == 2)
            return 2;
        failed = r == 0;
    }
    if (p2p && d.withSecond) {
        const int r = sendRecord(m_dev.handle, 803, it->second.second);
        if (r == 2)
            return 2;
        failed = failed || r == 0;
    }
    return failed ? 0 : 1;
}
