#include "params/CZTParamGeneral.h"

#include "params/param_call.h"
#include "soapDeviceBindingProxy.h"

bool CZTParamGeneral::QueryParamEx(const ZTNetQueryParamParamEx*)
{
    param_client<DeviceBindingProxy> dev(*this);
    _tds__GetSystemDateAndTime req;
    _tds__GetSystemDateAndTimeResponse resp;
    return dev->GetSystemDateAndTime(m_url.c_str(), nullptr, &req, resp) == SOAP_OK;
}
