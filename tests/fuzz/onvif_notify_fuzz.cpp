// The Notify reader of the event subscription without pull point: an HTTP
// request the local receiver took from any host, read for its motion event.
#include "ZTOnvif.h"
#include "event/ZTAlarm.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void on_alarm(uint16_t, void* p, uint32_t n, void*) { zt_fuzz::touch(p, n); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The receiver's buffer bounds what one request can be.
    if (size >= 1048576)
        return 0;
    static std::shared_ptr<ZTAlarm> alarm = [] {
        ZTOnvifInit();
        // Its service threads end before their statics go.
        std::atexit([] { ZTOnvifRelease(); });
        auto a = ZTAlarm::start_alarm();
        Events_capa_s capa{};
        std::strcpy(capa.xaddr, "http://127.0.0.1/onvif/events");
        capa.ws_pull_point = 1; // no receiver: the input is handed over here
        a->init("127.0.0.1", 80, "admin", "x", &on_alarm, nullptr, capa);
        return a;
    }();
    // As the receiver hands it over: the request and one byte for its end.
    std::vector<char> text(size + 1);
    if (size)
        std::memcpy(text.data(), data, size);
    alarm->listen_alaram(text.data(), int32_t(size));
    return 0;
}
