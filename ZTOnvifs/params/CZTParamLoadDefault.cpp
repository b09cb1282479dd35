#include "params/CZTParamLoadDefault.h"

#include "params/param_call.h"
#include "soapDeviceBindingProxy.h"

bool CZTParamLoadDefault::SetParam(const ZTNetSetParamParam*)
{
    param_client<DeviceBindingProxy> dev(*this);
    _tds__SetSystemFactoryDefault req;
    req.FactoryDefault = "Soft";
    _tds__SetSystemFactoryDefaultResponse resp;
    return dev->SetSystemFactoryDefault(m_url.c_str(), nullptr, &req, resp) == SOAP_OK;
}
