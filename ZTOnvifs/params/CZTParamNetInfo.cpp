#include "params/CZTParamNetInfo.h"
#include "comm/onvif_util.h"

#include "params/param_call.h"
#include "soapDeviceBindingProxy.h"

#include <cstdio>

namespace {

enum : std::size_t { kAddr = 4, kMask = 8, kGateway = 12, kRtsp = 16, kHttp = 20, kFixed = 24, kDns = 28, kDhcp = 268 };

void put_ip(uint8_t* rec, std::size_t off, const std::string& text)
{
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d) == 4) {
        rec[off] = static_cast<uint8_t>(a);
        rec[off + 1] = static_cast<uint8_t>(b);
        rec[off + 2] = static_cast<uint8_t>(c);
        rec[off + 3] = static_cast<uint8_t>(d);
    }
}

std::string ip_text(const uint8_t* rec, std::size_t off)
{
    char t[32];
    std::snprintf(t, sizeof t, "%d.%d.%d.%d", rec[off], rec[off + 1], rec[off + 2], rec[off + 3]);
    return t;
}

void put_mask(uint8_t* rec, int prefix)
{
    if (prefix > 32) {
        zt_onvif::log_print(zt::kLogWarning, "The Prefixlength error!\n");
        rec[kMask] = 255;
        rec[kMask + 1] = 255;
        rec[kMask + 2] = 0;
        rec[kMask + 3] = 0;
        return;
    }
    uint32_t m = prefix <= 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
    for (int i = 0; i < 4; ++i)
        rec[kMask + i] = static_cast<uint8_t>(m >> (24 - 8 * i));
}

// The first port of the enabled protocol of that name; 0 without one.
int protocol_port(const std::vector<tt__NetworkProtocol*>& list, const char* name)
{
    for (const tt__NetworkProtocol* p : list)
        if (p && p->Enabled && p->Name == name && !p->Port.empty())
            return p->Port[0];
    return 0;
}

tt__NetworkProtocol* protocol_named(std::vector<tt__NetworkProtocol*>& list, const char* name)
{
    for (tt__NetworkProtocol* p : list)
        if (p && p->Enabled && p->Name == name && !p->Port.empty())
            return p;
    return nullptr;
}

} // namespace

bool CZTParamNetInfo::QueryParamEx(const ZTNetQueryParamParamEx* param)
{
    uint8_t rec[kRecordSize] = {0};
    put_u32(rec, 0, kRecordSize);
    rec[kMask] = 255;
    rec[kMask + 1] = 255;
    rec[kMask + 2] = 255;
    param_client<DeviceBindingProxy> dev(*this);
    _tds__GetNetworkInterfaces nreq;
    _tds__GetNetworkInterfacesResponse net;
    if (dev->GetNetworkInterfaces(m_url.c_str(), nullptr, &nreq, net) != SOAP_OK) {
        zt_onvif::log_print(zt::kLogWarning, "##### Get NetworkInterfaces failed #####\n");
        return false;
    }
    for (const tt__NetworkInterface* i : net.NetworkInterfaces) {
        if (!i || !i->Enabled || !i->IPv4 || !i->IPv4->Config || !i->Info)
            continue;
        const tt__IPv4Configuration& c = *i->IPv4->Config;
        const tt__PrefixedIPv4Address* a = nullptr;
        if (!c.Manual.empty() && c.Manual[0]) {
            a = c.Manual[0];
            rec[kFixed] = 1;
            rec[kDhcp] = 0;
        } else if (c.FromDHCP && c.DHCP) {
            a = c.FromDHCP;
            rec[kFixed] = 0;
            rec[kDhcp] = 1;
        } else {
            continue;
        }
        put_ip(rec, kAddr, a->Address);
        put_mask(rec, a->PrefixLength);
    }
    _tds__GetDNS dreq;
    _tds__GetDNSResponse dns;
    if (dev->GetDNS(m_url.c_str(), nullptr, &dreq, dns) != SOAP_OK) {
        zt_onvif::log_print(zt::kLogWarning, "##### Get DNSAddress failed #####\n");
        return false;
    }
    if (dns.DNSInformation && !dns.DNSInformation->DNSManual.empty() && dns.DNSInformation->DNSManual[0] &&
        dns.DNSInformation->DNSManual[0]->IPv4Address)
        put_ip(rec, kDns, *dns.DNSInformation->DNSManual[0]->IPv4Address);
    _tds__GetNetworkDefaultGateway greq;
    _tds__GetNetworkDefaultGatewayResponse gw;
    if (dev->GetNetworkDefaultGateway(m_url.c_str(), nullptr, &greq, gw) != SOAP_OK) {
        zt_onvif::log_print(zt::kLogWarning, "##### Get DefaultGateway failed #####\n");
        return false;
    }
    if (gw.NetworkGateway && !gw.NetworkGateway->IPv4Address.empty())
        put_ip(rec, kGateway, gw.NetworkGateway->IPv4Address[0]);
    _tds__GetNetworkProtocols preq;
    _tds__GetNetworkProtocolsResponse protocols;
    if (dev->GetNetworkProtocols(m_url.c_str(), nullptr, &preq, protocols) == SOAP_OK) {
        put_u32(rec, kHttp, static_cast<uint32_t>(protocol_port(protocols.NetworkProtocols, "HTTP")));
        put_u32(rec, kRtsp, static_cast<uint32_t>(protocol_port(protocols.NetworkProtocols, "RTSP")));
    }
    copy_struct(param, rec, kRecordSize);
    return true;
}

bool CZTParamNetInfo::SetParam(const ZTNetSetParamParam* param)
{
    if (!param || !param->record)
        return false;
    uint8_t rec[kRecordSize] = {0};
    const uint8_t* src = static_cast<const uint8_t*>(param->record);
    uint32_t len = get_u32(src, 0);
    std::memcpy(rec, src, len >= 4 && len < kRecordSize ? len : kRecordSize);
    param_client<DeviceBindingProxy> dev(*this);
    _tds__GetNetworkInterfaces nreq;
    _tds__GetNetworkInterfacesResponse net;
    if (dev->GetNetworkInterfaces(m_url.c_str(), nullptr, &nreq, net) != SOAP_OK || net.NetworkInterfaces.empty() ||
        !net.NetworkInterfaces[0])
        return false;
    const tt__NetworkInterface& first = *net.NetworkInterfaces[0];
    bool enabled = true, dhcp = true;
    int mtu = first.Info && first.Info->MTU ? *first.Info->MTU : 1500;
    tt__IPv4NetworkInterfaceSetConfiguration ipv4;
    ipv4.Enabled = &enabled;
    ipv4.DHCP = &dhcp;
    tt__NetworkInterfaceSetConfiguration set;
    set.Enabled = &enabled;
    set.MTU = &mtu;
    set.IPv4 = &ipv4;
    tt__PrefixedIPv4Address manual;
    if (rec[kFixed]) {
        const tt__IPv4Configuration* cur = first.IPv4 ? first.IPv4->Config : nullptr;
        manual.PrefixLength = 0;
        if (cur) {
            if (!cur->DHCP && !cur->Manual.empty() && cur->Manual[0])
                manual.PrefixLength = cur->Manual[0]->PrefixLength;
            else if (cur->DHCP && cur->FromDHCP)
                manual.PrefixLength = cur->FromDHCP->PrefixLength;
            ipv4.Manual.push_back(&manual);
        }
        dhcp = false;
        manual.Address = ip_text(rec, kAddr);
        if (rec[kMask] != 0) {
            int bits = 0;
            for (int i = 0; i < 4 && rec[kMask + i] != 0; ++i)
                for (int b = 0; b < 8; ++b)
                    bits += (rec[kMask + i] >> b) & 1;
            manual.PrefixLength = bits;
        }
        _tds__SetNetworkDefaultGateway greq;
        greq.IPv4Address.push_back(ip_text(rec, kGateway));
        _tds__SetNetworkDefaultGatewayResponse gresp;
        if (dev->SetNetworkDefaultGateway(m_url.c_str(), nullptr, &greq, gresp) != SOAP_OK) {
            zt_onvif::log_print(zt::kLogWarning, "##### Set GatewayAddr failed #####\n");
            return false;
        }
        std::string dnsText = ip_text(rec, kDns);
        tt__IPAddress dnsAddr;
        dnsAddr.Type = "IPv4";
        dnsAddr.IPv4Address = &dnsText;
        _tds__SetDNS dreq;
        dreq.FromDHCP = false;
        dreq.DNSManual.push_back(&dnsAddr);
        _tds__SetDNSResponse dresp;
        if (dev->SetDNS(m_url.c_str(), nullptr, &dreq, dresp) != SOAP_OK)
            zt_onvif::log_print(zt::kLogWarning, "##### Set DNSAddr failed #####\n");
    }
    _tds__GetNetworkProtocols preq;
    _tds__GetNetworkProtocolsResponse protocols;
    if (dev->GetNetworkProtocols(m_url.c_str(), nullptr, &preq, protocols) == SOAP_OK) {
        // The entries named HTTP and RTSP change, wherever the device lists
        // them; the rest goes back as it came.
        int http = static_cast<int>(get_u32(rec, kHttp)), rtsp = static_cast<int>(get_u32(rec, kRtsp));
        tt__NetworkProtocol* h = protocol_named(protocols.NetworkProtocols, "HTTP");
        tt__NetworkProtocol* r = protocol_named(protocols.NetworkProtocols, "RTSP");
        bool change = false;
        if (h && h->Port[0] != http) {
            h->Port[0] = http;
            change = true;
        }
        if (r && r->Port[0] != rtsp) {
            r->Port[0] = rtsp;
            change = true;
        }
        if (change) {
            _tds__SetNetworkProtocols sreq;
            sreq.NetworkProtocols = protocols.NetworkProtocols;
            _tds__SetNetworkProtocolsResponse sresp;
            if (dev->SetNetworkProtocols(m_url.c_str(), nullptr, &sreq, sresp) != SOAP_OK) {
                zt_onvif::log_print(zt::kLogWarning, "##### Set webport failed #####\n");
                return false;
            }
        }
    }
    _tds__SetNetworkInterfaces ireq;
    ireq.InterfaceToken = first.token;
    ireq.NetworkInterface = &set;
    _tds__SetNetworkInterfacesResponse iresp;
    if (dev->SetNetworkInterfaces(m_url.c_str(), nullptr, &ireq, iresp) != SOAP_OK) {
        zt_onvif::log_print(zt::kLogWarning, "##### set NetworkInterfacesInfo failed #####\n");
        return false;
    }
    if (iresp.RebootNeeded) {
        _tds__SystemReboot rreq;
        _tds__SystemRebootResponse rresp;
        if (dev->SystemReboot(m_url.c_str(), nullptr, &rreq, rresp) == SOAP_OK)
            zt_onvif::log_print(zt::kLogDebug, " %s ... \n", rresp.Message.c_str());
        else
            zt_onvif::log_print(zt::kLogWarning, "##### System Reboot failed #####\n");
    }
    return true;
}
