// The parameter request bridge: zt_query_param and zt_set_param find the page
// of a request in the device's own page set, point it at the device and call
// the page operation that the request's "type" selects (param_dispatch.h).
// Each device's requests take its own set's lock: a device slow to answer
// holds back no other device's.
#include "zt_sdk_wrapper.h"

#include "cparambase.h"
#include "param_dispatch.h"
#include "param_page_registry.h"
#include "zt_connection.h"
#include "zt_device.h"

#include <json/json.h>

#include <cstring>
#include <string>

namespace {

// A member read as an int: numbers by value, a missing member as 0; false
// for anything else (a text, a fraction, a number past int), which makes the
// request "not JSON" rather than a page or operation that is not there.
bool int_of(const Json::Value& req, const char* key, int& out)
{
    const Json::Value& m = req.isObject() ? req[key] : Json::Value::nullSingleton();
    out = 0;
    if (m.isNull())
        return true;
    if (!m.isInt())
        return false;
    out = m.asInt();
    return true;
}

struct Request {
    int page = 0, type = 0;
    std::string data;
};

int parse_request(const char* text, Request& out)
{
    Json::Value req;
    if (!ztbackend::json_parse(text, req))
        return -3;
    if (!int_of(req, "message", out.page) || !int_of(req, "type", out.type))
        return -3;
    const Json::Value& d = req.isObject() ? req["data"] : Json::Value::nullSingleton();
    out.data = d.isString() ? d.asString() : std::string();
    return 0;
}

// What the page reads of the device: its connection and login values.
ParamDeviceView view_of(CZTDevice* d)
{
    ParamDeviceView v;
    if (!d)
        return v;
    v.key = d;
    v.handle = d->connection_handle();
    uint8_t info[ztbackend::kDevInfoSize];
    d->context().copy_dev_info(info);
    const Json::Value r = ztbackend::connection::login_reply(info);
    auto num = [&r](const char* k) { return r[k].isNumeric() ? r[k].asLargestInt() : 0; };
    v.channelNum = int(num("ChannelNum"));
    v.alarmInNum = int(num("AlarmInNum"));
    v.alarmOutNum = int(num("AlarmOutNum"));
    v.tvSystem = int(num("VideoFormat"));
    v.pageControl = uint32_t(num("PageControl"));
    v.analogChNum = int(num("AnalogChNum"));
    v.deviceKind = int((uint64_t(num("HighType")) >> 8) & 0xF);
    v.uiType = int(num("UiType"));
    return v;
}

void point_at(CParamBase& page, void* device)
{
    page.m_pDevice = CZTDevice::get_device(device);
    page.m_dev = view_of(page.m_pDevice);
}

} // namespace

extern "C" {

int zt_query_param(void* device, const char* request, char* buffer, int size)
{
    init_global_param_page();
    if (!device)
        return -4;
    Request r;
    if (parse_request(request, r) != 0)
        return -3;
    std::string answer;
    {
        ztbackend::ParamPageSet& pages = CZTDevice::get_device(device)->param_pages();
        std::unique_lock<std::mutex> lk = pages.lock();
        CParamBase* page = pages.page(r.page);
        if (!page)
            return -11;
        point_at(*page, device);
        if (parampage::dispatchQuery(*page, r.type, r.data, answer) != 0)
            return -3;
    }
    if (answer == "err")
        return -1;
    if (answer == "no_right")
        return -18;
    // Never cut: an answer that does not fit is refused whole.
    if (!buffer || answer.empty() || size <= 0 || answer.size() >= size_t(size))
        return -6;
    std::memcpy(buffer, answer.c_str(), answer.size() + 1);
    return 0;
}

int zt_set_param(void* device, const char* request, const char* data)
{
    init_global_param_page();
    if (!device)
        return -4;
    Request r;
    if (parse_request(request, r) != 0)
        return -3;
    const int t = r.type;
    const bool known = (t >= 0 && t <= 254) || t == 800 || t == 801 || t == 2000;
    ztbackend::ParamPageSet& pages = CZTDevice::get_device(device)->param_pages();
    std::unique_lock<std::mutex> lk = pages.lock();
    if (!ztbackend::has_param_page(r.page))
        return -11;
    if (!known)
        return -1;
    CParamBase* page = pages.page(r.page);
    if (!page)
        return -11;
    point_at(*page, device);
    const std::string text = data ? data : "";
    int result = 0;
    if (parampage::dispatchSave(*page, t, text, result) != 0)
        return -3;
    return result == 1 ? 0 : result == 2 ? -18 : -1;
}

} // extern "C"
