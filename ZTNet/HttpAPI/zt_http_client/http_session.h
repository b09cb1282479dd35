// The generic HTTP session: one GET or POST to an application's URL whose
// outcome reaches the application as one JSON text.
//
// The callback runs on an I/O thread of the transport; the text is valid only
// during the call. Never stop a session from inside its own callback.
#pragma once

#include <cstdint>
#include <memory>

// The records and the two exports are the public header's.
#include "ZTNet.h"

namespace zt {
class http_client;
}

class CHttpClient {
public:
    CHttpClient() = default;
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Parses the URL and starts the request; false when the record lacks URL
    // or callback, the URL does not parse or names a port above 65535.
    bool Start(const ZTNetHttpClientInfo* info);
    bool Stop();

    struct state;

private:
    bool running_ = false;
    std::shared_ptr<zt::http_client> get_client_;
    std::shared_ptr<zt::http_client> post_client_;
    std::shared_ptr<state> state_;
};
