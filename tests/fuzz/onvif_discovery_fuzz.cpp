// The WS-Discovery answer reader: one UDP datagram from any host of the
// local network into a search record, and the XAddrs reader on its own.
#include "fuzz_support.h"
#include "search/SearchDev.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One datagram at most.
    if (size > 65536)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SearchDevRsp r;
    if (SearchDev::parse_match(text, r)) {
        zt_fuzz::touch(&r, sizeof r);
        // The caller reads the record's texts as C strings.
        if (!memchr(&r, 0, sizeof r) || strnlen(r.ip, sizeof r.ip) == sizeof r.ip ||
            strnlen(r.mac, sizeof r.mac) == sizeof r.mac || strnlen(r.hardware, sizeof r.hardware) == sizeof r.hardware)
            std::abort();
    }
    std::string ip;
    int port = 0;
    if (SearchDev::nvc_get_ip_port(text, ip, port) && ip.size() > 15)
        std::abort();
    return 0;
}
