// ONVIF SOAP replies as the SDK reads them: the generated proxies' reply
// halves (HTTP head, envelope, body) reading from a stream instead of a
// socket, then what the SDK does with the free-form parts (service
// capabilities and event messages into JSON, event messages into alarms).
// The first byte picks the reply.
#include "comm/xmlTojson.h"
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

#include <rapidxml/rapidxml.hpp>

#include <cstdlib>
#include <sstream>

namespace {

template <class P>
struct Reader {
    onvif_wrap<P> wrap{new P};

    // Reads one reply with `recv` from the bytes; SOAP_OK or gSOAP's error.
    template <class R, class F>
    int read(const std::string& bytes, R& reply, F recv)
    {
        std::istringstream in(bytes);
        struct soap* s = wrap.soap();
        s->is = &in;
        int rc = (wrap.prepare()->*recv)(reply);
        s->is = nullptr;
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

// A reply read and dropped.
template <class P, class R>
void plain(const std::string& body, int (P::*recv)(R&))
{
    static Reader<P> r;
    {
        R reply;
        r.read(body, reply, recv);
    }
    r.clear();
}

void services(const std::string& body)
{
    static Reader<DeviceBindingProxy> r;
    {
        _tds__GetServicesResponse reply;
        if (r.read(body, reply, &DeviceBindingProxy::recv_GetServices) == SOAP_OK)
            for (const tds__Service* s : reply.Service)
                if (s && s->Capabilities)
                    any_to_json(s->Capabilities->__any);
    }
    r.clear();
}

void pull(const std::string& body)
{
    static Reader<EventBindingProxy> r;
    {
        _tev__PullMessagesResponse reply;
        // As each pull pass reads its reply.
        if (r.read(body, reply, &EventBindingProxy::recv_PullMessages) == SOAP_OK) {
            alarm().alarmEevent(reply, "tns1:RuleEngine/CellMotionDetector/Motion", "IsMotion");
            alarm().alarmEevent(reply, "tns1:Device/HardwareFailure/tnshik:HardDiskFull", "HardDiskNo");
            alarm().alarmEevent(reply, "tns1:Device/HardwareFailure/tnshik:HardDiskError", "HardDiskNo");
        }
    }
    r.clear();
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
    case 1: plain(body, &DeviceBindingProxy::recv_GetCapabilities); break;
    case 2: plain(body, &DeviceBindingProxy::recv_GetDeviceInformation); break;
    case 3: plain(body, &DeviceBindingProxy::recv_GetSystemDateAndTime); break;
    case 4: plain(body, &MediaBindingProxy::recv_GetProfiles); break;
    case 5: plain(body, &MediaBindingProxy::recv_GetStreamUri); break;
    case 6: plain(body, &Media2BindingProxy::recv_GetProfiles); break;
    case 7: pull(body); break;
    case 8: plain(body, &EventBindingProxy::recv_CreatePullPointSubscription); break;
    case 9: plain(body, &DeviceBindingProxy::recv_GetNetworkInterfaces); break;
    case 10: plain(body, &DeviceBindingProxy::recv_GetUsers); break;
    case 11: plain(body, &MediaBindingProxy::recv_GetVideoEncoderConfigurationOptions); break;
    case 12: plain(body, &ImagingBindingProxy::recv_GetImagingSettings); break;
    case 13: plain(body, &MediaBindingProxy::recv_GetOSDs); break;
    case 14: plain(body, &PTZBindingProxy::recv_GetPresetTours); break;
    case 15: plain(body, &RuleEngineBindingProxy::recv_GetRules); break;
    }
    return 0;
}
