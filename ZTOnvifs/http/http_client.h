// The snapshot HTTP client: one GET, one answer to a 401 challenge (Basic or
// Digest), and the body of a complete "200 OK" answer to a completion.
#pragma once

#include "comm/hl/hl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace http_client {

struct request_param {
    std::string host;
    uint16_t port = 80;
    std::string path;
    std::string user;
    std::string password;
};

// Called at most once per download, on the client's I/O thread, only with
// the whole body of a "200 OK" answer.
using completion = std::function<void(std::vector<char>& body)>;

struct _http_client_pthread {};
inline hl::io_service& service() { return hl::singleton_default<hl::io_service, _http_client_pthread>::instance(); }

class request {
public:
    static void start(const request_param& param, completion done, unsigned timeout_s);
};

} // namespace http_client
