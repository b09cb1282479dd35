#include "params/CZTParamUser.h"

#include "params/param_call.h"
#include "soapDeviceBindingProxy.h"

#include <vector>

bool CZTParamUser::QueryParamEx(const ZTNetQueryParamParamEx* param)
{
    param_client<DeviceBindingProxy> dev(*this);
    _tds__GetUsers req;
    _tds__GetUsersResponse resp;
    if (dev->GetUsers(m_url.c_str(), nullptr, &req, resp) != SOAP_OK)
        return false;
    for (const tt__User* u : resp.User) {
        if (!u || u->Username != m_user)
            continue;
        // Devices do not report passwords: the session's own.
        uint8_t rec[kUserSize] = {0};
        put_text(rec, 0, 32, u->Username);
        put_text(rec, 32, 32, m_password);
        rec[64] = u->UserLevel == "Administrator" ? 1 : 0;
        copy_struct(param, rec, kUserSize);
    }
    return true;
}

bool CZTParamUser::SetParam(const ZTNetSetParamParam* param)
{
    if (!param || !param->list || param->list_count == 0)
        return false;
    const uint8_t* items = static_cast<const uint8_t*>(param->list);
    std::vector<tt__User> users(param->list_count);
    std::vector<std::string> passwords(param->list_count);
    _tds__SetUser req;
    for (uint32_t i = 0; i < param->list_count; ++i) {
        const uint8_t* rec = items + kUserSize * i;
        users[i].Username = get_text(rec, 0, 32);
        passwords[i] = get_text(rec, 32, 32);
        users[i].Password = &passwords[i];
        users[i].UserLevel = rec[64] ? "Administrator" : "User";
        req.User.push_back(&users[i]);
    }
    param_client<DeviceBindingProxy> dev(*this);
    _tds__SetUserResponse resp;
    return dev->SetUser(m_url.c_str(), nullptr, &req, resp) == SOAP_OK;
}
