// The generic HTTP session: one GET or POST to an application's URL whose
// outcome reaches the application as one JSON text.
//
// The callback runs on an I/O thread of the transport; the text is valid only
// during the call. Never stop a session from inside its own callback.
#pragma once

#include <cstdint>
#include <memory>

#ifndef ZT_NET_HTTP_CLIENT_RECORDS
#define ZT_NET_HTTP_CLIENT_RECORDS
extern "C" {

typedef struct _ZTNetHttpClientInfoReport_ {
    const char* text; // JSON result
    void* user;
    unsigned char reserved[256];
} ZTNetHttpClientInfoReport;

typedef void (*ZTNetHttpClientCallback)(const ZTNetHttpClientInfoReport* report);

// The application's request record (296 bytes).
typedef struct _ZTNetHttpClientInfo_ {
    const char* url;  // absolute URL; required
    const char* body; // POST body
    uint8_t post;     // 1: POST with body; anything else: GET
    ZTNetHttpClientCallback callback; // required
    void* user;
    const char* user_name; // Basic or Digest credentials
    const char* password;
    const char* cookie;     // a device session: sent as "Cookie"
    const char* csrf_token; // and "X-csrftoken"
    unsigned char reserved[224];
} ZTNetHttpClientInfo;

// Stops and frees the session *handle and clears the handle; null does nothing.
void ZTNetStopHttpClient(void** handle);
}
#endif

// The record types are those of ZTNet.h (same guard).
extern "C" void* ZTNetStartHttpClient(const ZTNetHttpClientInfo* info);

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
