#include "params/CZTParamMaintain.h"
#include "comm/onvif_util.h"

#include "params/param_call.h"
#include "soapDeviceBindingProxy.h"

#include <cstdio>

bool CZTParamMaintain::SetParam(const ZTNetSetParamParam*)
{
    param_client<DeviceBindingProxy> dev(*this);
    _tds__SystemReboot req;
    _tds__SystemRebootResponse resp;
    if (dev->SystemReboot(m_url.c_str(), nullptr, &req, resp) != SOAP_OK)
        return false;
    zt_onvif::log_print(zt::kLogDebug, " %s ... \n", resp.Message.c_str());
    return true;
}
