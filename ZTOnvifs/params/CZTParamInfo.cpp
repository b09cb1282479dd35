#include "params/CZTParamInfo.h"

#include "params/param_call.h"
#include "soapDeviceBindingProxy.h"

bool CZTParamInfo::QueryParam(const ZTNetQueryParamParam* param)
{
    param_client<DeviceBindingProxy> dev(*this);
    _tds__GetDeviceInformation ireq;
    _tds__GetDeviceInformationResponse info;
    if (dev->GetDeviceInformation(m_url.c_str(), nullptr, &ireq, info) != SOAP_OK)
        return false;
    std::string mac;
    _tds__GetNetworkInterfaces nreq;
    _tds__GetNetworkInterfacesResponse net;
    if (dev->GetNetworkInterfaces(m_url.c_str(), nullptr, &nreq, net) == SOAP_OK && !net.NetworkInterfaces.empty() &&
        net.NetworkInterfaces[0] && net.NetworkInterfaces[0]->Info) {
        mac = net.NetworkInterfaces[0]->Info->HwAddress.substr(0, 36);
        for (char& c : mac)
            if (c == ':')
                c = '-';
    }
    uint8_t rec[kRecordSize] = {0};
    put_u32(rec, 0, kRecordSize);
    put_text(rec, 4, 36, info.Manufacturer);
    put_text(rec, 81, 36, mac);
    put_text(rec, 117, 36, info.FirmwareVersion);
    put_text(rec, 153, 36, info.HardwareId);
    put_text(rec, 225, 16, m_address);
    put_u32(rec, 252, static_cast<uint32_t>(m_port));
    put_text(rec, 517, 32, info.SerialNumber);
    deliver_struct(param, rec, kRecordSize);
    return true;
}
