// ONVIF SOAP replies as the SDK reads them: a proxy call of the SDK's own
// wrapper (time-outs, exchange guard) against a loopback peer that answers
// with the input (HTTP head, envelope, body), then what the SDK does with
// the free-form parts (service capabilities and event messages into JSON,
// event messages into alarms). The first byte picks the call.
#include "comm/xmlTojson.h"
#include "comm/xml_reader.h"
#include "event/ZTAlarm.h"
#include "fuzz_support.h"
#include "soap/onvif_wrap.h"
#include "soapDeviceBindingProxy.h"
#include "soapEventBindingProxy.h"
#include "soapImagingBindingProxy.h"
#include "soapMedia2BindingProxy.h"
#include "soapMediaBindingProxy.h"
#include "soapPTZBindingProxy.h"
#include "soapRuleEngineBindingProxy.h"


#include <cstdlib>

namespace {

zt_fuzz::Peer& peer()
{
    static zt_fuzz::Peer* p = [] {
        // The calls reach nothing but the peer, whatever a reply says.
        zt_fuzz::require_netns();
        return new zt_fuzz::Peer();
    }();
    return *p;
}

const std::string& url()
{
    static std::string u = "http://127.0.0.1:" + std::to_string(peer().port()) + "/onvif/device_service";
    return u;
}

// One call on a proxy of its own type that the peer answers with `reply`.
template <class P>
struct Caller {
    onvif_wrap<P> wrap{new P};

    template <class F>
    int call(const std::string& reply, F op)
    {
        peer().set_handler([reply](zt_fuzz::PeerConn& c) {
            std::string head, body;
            c.read_request(head, body, 5000);
            c.write(reply);
        });
        int rc = op(wrap.prepare(), url().c_str());
        peer().wait_idle(5000);
        return rc;
    }
    void clear()
    {
        soap_destroy(wrap.soap());
        soap_end(wrap.soap());
    }
};

void any_to_json(const char* any)
{
    if (!any)
        return;
    try {
        std::string json = zt_onvif::xml_to_json(std::string(any));
        zt_fuzz::touch(json.data(), json.size());
    } catch (const rapidxml::parse_error&) {
    }
}

void on_alarm(uint16_t, void* p, uint32_t n, void*) { zt_fuzz::touch(p, size_t(n)); }

ZTAlarm& alarm()
{
    static std::shared_ptr<ZTAlarm> a = [] {
        ZTOnvifInit();
        // Its service threads end before their statics go.
        std::atexit([] { ZTOnvifRelease(); });
        auto r = ZTAlarm::start_alarm();
        Events_capa_s capa{};
        std::strcpy(capa.xaddr, "http://127.0.0.1/onvif/events");
        capa.ws_pull_point = 1;
        r->init("127.0.0.1", 80, "admin", "x", &on_alarm, nullptr, capa);
        return r;
    }();
    return *a;
}

// A call whose reply is read and dropped.
template <class P, class Q, class R>
void plain(const std::string& reply, int (P::*op)(const char*, const char*, Q*, R&))
{
    static Caller<P> c;
    {
        Q request;
        R response;
        c.call(reply, [&](P* p, const char* u) { return (p->*op)(u, nullptr, &request, response); });
    }
    c.clear();
}

void services(const std::string& reply)
{
    static Caller<DeviceBindingProxy> c;
    {
        _tds__GetServices request;
        _tds__GetServicesResponse response;
        if (c.call(reply, [&](DeviceBindingProxy* p, const char* u) {
                return p->GetServices(u, nullptr, &request, response);
            }) == SOAP_OK)
            for (const tds__Service* s : response.Service)
                if (s && s->Capabilities)
                    any_to_json(s->Capabilities->__any);
    }
    c.clear();
}

void pull(const std::string& reply)
{
    static Caller<EventBindingProxy> c;
    {
        _tev__PullMessages request;
        _tev__PullMessagesResponse response;
        // As each pull pass reads its reply.
        if (c.call(reply, [&](EventBindingProxy* p, const char* u) {
                return p->PullMessages(u, nullptr, &request, response);
            }) == SOAP_OK) {
            alarm().alarmEevent(response, "tns1:RuleEngine/CellMotionDetector/Motion", "IsMotion");
            alarm().alarmEevent(response, "tns1:Device/HardwareFailure/tnshik:HardDiskFull", "HardDiskNo");
            alarm().alarmEevent(response, "tns1:Device/HardwareFailure/tnshik:HardDiskError", "HardDiskNo");
        }
    }
    c.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t sel = data[0];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (sel & 15) {
    case 0: services(body); break;
    case 1: plain(body, &DeviceBindingProxy::GetCapabilities); break;
    case 2: plain(body, &DeviceBindingProxy::GetDeviceInformation); break;
    case 3: plain(body, &DeviceBindingProxy::GetSystemDateAndTime); break;
    case 4: plain(body, &MediaBindingProxy::GetProfiles); break;
    case 5: plain(body, &MediaBindingProxy::GetStreamUri); break;
    case 6: plain(body, &Media2BindingProxy::GetProfiles); break;
    case 7: pull(body); break;
    case 8: plain(body, &EventBindingProxy::CreatePullPointSubscription); break;
    case 9: plain(body, &DeviceBindingProxy::GetNetworkInterfaces); break;
    case 10: plain(body, &DeviceBindingProxy::GetUsers); break;
    case 11: plain(body, &MediaBindingProxy::GetVideoEncoderConfigurationOptions); break;
    case 12: plain(body, &ImagingBindingProxy::GetImagingSettings); break;
    case 13: plain(body, &MediaBindingProxy::GetOSDs); break;
    case 14: plain(body, &PTZBindingProxy::GetPresetTours); break;
    case 15: plain(body, &RuleEngineBindingProxy::GetRules); break;
    }
    return 0;
}
