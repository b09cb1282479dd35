#include "netbase.h"

using namespace parampage;

namespace {

constexpr int kType = 511, kSize = 460, kIpv6Type = 600, kIpv6Size = 136, kRtspType = 548, kRtspSize = 88;

// The texts and the switch addresses are written by the save's own rules.
const Field kBase[] = {
    {"IPAddr", 4, Kind::U8, Save::Zeroed, 4, 0, true},
    {"NetMask", 8, Kind::U8, Save::Zeroed, 4, 0, true},
    {"GateWay", 12, Kind::U8, Save::Zeroed, 4, 0, true},
    {"Port", 16, Kind::U32},
    {"WebPort", 20, Kind::U32},
    {"NetworkMode", 24, Kind::U8},
    {"UseUPNP", 25, Kind::U8},
    {"MobilePort", 26, Kind::U16},
    {"dns1", 28, Kind::U8, Save::Zeroed, 4, 0, true},
    {"dns2", 32, Kind::U8, Save::Zeroed, 4, 0, true},
    {"PPPOEuser", 36, Kind::Text, Save::ReadOnly, 36},
    {"Password", 72, Kind::Text, Save::ReadOnly, 36},
    {"APN", 108, Kind::Text, Save::ReadOnly, 36},
    {"DialCode", 144, Kind::Text, Save::ReadOnly, 36},
    {"WirelessUser", 180, Kind::Text, Save::ReadOnly, 36},
    {"WirelessPwd", 216, Kind::Text, Save::ReadOnly, 36},
    {"EncodeFlag", 252, Kind::U8},
    {"PPPoEState", 254, Kind::U8, Save::ReadOnly},
    {"PPPoEIPaddr", 255, Kind::U8, Save::ReadOnly, 4, 0, true},
    {"BandWidth", 259, Kind::U8},
    {"IpKBPort", 262, Kind::U16},
    {"UseIPV6", 265, Kind::U8, Save::ReadOnly},
    {"EnablePPPOE", 266, Kind::U8},
    {"Enable3G", 267, Kind::U8},
    {"EnableDHCP", 268, Kind::U8},
    {"DownloadSpeed", 269, Kind::U8},
    {"P2Pswitch", 270, Kind::U8, Save::WhenPresent},
    {"Connect_Procotol", 271, Kind::U8},
    {"WifiStation", 272, Kind::U8, Save::ReadOnly},
    {"EnableWifi", 273, Kind::U8},
    {"WifiIPAdrr", 274, Kind::U8, Save::Zeroed, 4, 0, true},
    {"DnsType", 278, Kind::U8, Save::WhenPresent},
    {"User3G", 280, Kind::Text, Save::ReadOnly, 36},
    {"Pwd3G", 316, Kind::Text, Save::ReadOnly, 36},
    {"switchIPAddr", 352, Kind::U8, Save::ReadOnly, 4},
    {"switchNetMask", 356, Kind::U8, Save::ReadOnly, 4},
    {"switchGateWay", 360, Kind::U8, Save::ReadOnly, 4},
    {"ClientAutoExtPort", 364, Kind::U16},
    {"WebAutoExtPort", 366, Kind::U16},
    {"TransmissionMode", 368, Kind::U8, Save::ReadOnly, 16},
    {"SwitchMode", 384, Kind::U8},
    {"TOEFlag", 385, Kind::U8, Save::WhenPresent},
    {"UpnpMapingStrategy", 386, Kind::U8, Save::Write, 2},
    {"HttpsAutoExtPort", 388, Kind::U16, Save::WhenPresent},
    {"RtspAutoExtPort", 390, Kind::U16, Save::WhenPresent},
    {"ExternIP", 400, Kind::Text, Save::ReadOnly, 16},
    {"ExternPortStatus", 416, Kind::U8, Save::ReadOnly},
    {"ExternWebPortStatus", 417, Kind::U8, Save::ReadOnly},
    {"ExternMobilePortStatus", 418, Kind::U8, Save::ReadOnly},
    {"ExternRtspPortStatus", 419, Kind::U8, Save::ReadOnly},
    {"ExternHttpsPortStatus", 420, Kind::U8, Save::ReadOnly},
    {"useUPnPStrategy", 422, Kind::U8, Save::ReadOnly},
    {"UPnPAutoSwitch", 423, Kind::U8},
    {"ClientExtPort", 424, Kind::U32},
    {"WebExtPort", 428, Kind::U32},
    {"MobileExtPort", 432, Kind::U32},
    {"UseUPNPsingle", 436, Kind::U8, Save::Zeroed, 16},
    {"HttpsIntPort", 452, Kind::U32},
    {"HttpsExtPort", 456, Kind::U32},
};

const Field kIpv6[] = {
    {"prefixlen", 4, Kind::I32},
    {"Local_ipv6_addr", 8, Kind::Text, Save::Write, 40},
    {"Global_ipv6_addr", 48, Kind::Text, Save::Write, 40},
    {"ipv6_dns_addr", 88, Kind::Text, Save::Write, 40},
};

const Field kRtsp[] = {
    {"RtspPort", 4, Kind::U32},
    {"IpEyeEnable", 82, Kind::U8},
    {"RtspExtPort", 84, Kind::U32},
};

struct TextField {
    const char* key;
    int at;
};
const TextField kPppoe[] = {{"Password", 72}, {"PPPOEuser", 36}};
const TextField kMobile[] = {{"APN", 108},           {"DialCode", 144}, {"WirelessUser", 180},
                             {"WirelessPwd", 216},   {"User3G", 280},   {"Pwd3G", 316}};
const TextField kWireless[] = {{"WirelessUser", 180}, {"WirelessPwd", 216}};

template <size_t N>
bool put_texts(Record& rec, const Json::Value& v, const TextField (&t)[N])
{
    for (const TextField& f : t)
        if (!putText(rec, v, f.key, f.at, 36))
            return false;
    return true;
}

} // namespace

NetBase::NetBase() : CStructPage(kType, kSize, table(kBase), Read::Buffer, true) {}

void NetBase::forgetDevice(const void* key)
{
    CStructPage::forgetDevice(key);
    m_ipv6.erase(key);
    m_rtsp.erase(key);
}

std::string NetBase::QueryAll(bool defaults)
{
    Record base(kSize, 0);
    const int r = readRecord(m_dev.handle, kType, base, Read::Buffer, defaults);
    if (!answered(r))
        return answerOf(r, m_json);
    m_json = Json::Value(Json::objectValue);
    toJson(table(kBase), base, m_json);
    m_records[m_dev.key] = base;
    // The IPv6 and RTSP fields are the current ones, also with the defaults.
    Record ipv6(kIpv6Size, 0), rtsp(kRtspSize, 0);
    if (answered(readRecord(m_dev.handle, kIpv6Type, ipv6, Read::Buffer, false))) {
        toJson(table(kIpv6), ipv6, m_json);
        m_ipv6[m_dev.key] = ipv6;
    } else {
        m_ipv6.erase(m_dev.key);
    }
    if (answered(readRecord(m_dev.handle, kRtspType, rtsp, Read::Buffer, false))) {
        toJson(table(kRtsp), rtsp, m_json);
        m_rtsp[m_dev.key] = rtsp;
    } else {
        m_rtsp.erase(m_dev.key);
    }
    return write(m_json);
}

int NetBase::SaveAll(std::string data)
{
    Json::Value v;
    Record base;
    if (!takeText(data, v, base) || !fromJson(table(kBase), v, base))
        return 0;
    // The text groups by the new connection mode and the form's page.
    int64_t mode = 0, page = 0;
    if (!takeInt(v, "NetworkMode", mode) || !takeInt(v, "curPage", page))
        return 0;
    mode &= 0xFF;
    // The group of the connection mode and the group the form edited: a
    // Wi-Fi edit on a device in PPPoE mode is written, not dropped.
    const int byMode = mode == 1 ? 1 : mode == 3 ? 2 : mode == 4 ? 3 : 0;
    bool texts = true;
    for (const int64_t group : {int64_t(byMode), page}) {
        if (group == 1)
            texts = texts && put_texts(base, v, kPppoe);
        else if (group == 2)
            texts = texts && put_texts(base, v, kMobile);
        else if (group == 3)
            texts = texts && put_texts(base, v, kWireless);
    }
    if (!texts)
        return 0;
    if (!member(v, "switchIPAddr").isNull()) {
        const char* keys[] = {"switchIPAddr", "switchNetMask", "switchGateWay"};
        for (int a = 0; a < 3; ++a) {
            const Json::Value& arr = member(v, keys[a]);
            if (!arr.isNull() && !arr.isArray())
                return 0;
            for (int k = 0; k < 4; ++k) {
                int64_t i = 0;
                if (!toInt(elementAt(arr, Json::ArrayIndex(k)), i))
                    return 0;
                wr(base, 352 + 4 * a + k, 1, uint64_t(i));
            }
        }
    }
    // A device whose IPv6 or RTSP record the last query did not get is sent
    // none: a record of zeros would wipe its settings.
    const bool useIpv6 = rd(base, 265, 1) != 0;
    auto six = m_ipv6.find(m_dev.key);
    auto rt = m_rtsp.find(m_dev.key);
    Record ipv6, rtsp;
    const bool sendIpv6 = useIpv6 && six != m_ipv6.end();
    if (sendIpv6) {
        ipv6 = six->second;
        if (!fromJson(table(kIpv6), v, ipv6))
            return 0;
    }
    const bool sendRtsp = rt != m_rtsp.end();
    if (sendRtsp) {
        rtsp = rt->second;
        if (!fromJson(table(kRtsp), v, rtsp))
            return 0;
    }
    m_records[m_dev.key] = base;
    int rtspResult = 1;
    if (sendRtsp) {
        m_rtsp[m_dev.key] = rtsp;
        rtspResult = sendRecord(m_dev.handle, kRtspType, m_rtsp[m_dev.key]);
        if (rtspResult == 2)
            return 2;
    }
    const int basic = sendRecord(m_dev.handle, kType, m_records[m_dev.key]);
    int ipv6Result = 1;
    if (sendIpv6) {
        m_ipv6[m_dev.key] = ipv6;
        ipv6Result = sendRecord(m_dev.handle, kIpv6Type, m_ipv6[m_dev.key]);
    }
    // A refused right is reported as such, and any failed set as a failure.
    if (basic == 2 || ipv6Result == 2)
        return 2;
    return basic == 1 && ipv6Result == 1 && rtspResult == 1 ? 1 : 0;
}
