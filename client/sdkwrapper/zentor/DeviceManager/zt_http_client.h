// One HTTP request given as JSON ({"http_method", "url", "post_data"}) through
// the network SDK's generic HTTP client; every reply text goes to the caller
// unchanged. The body may carry credentials: log lines name the session
// only, never the URL or the body.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include "ZTNet.h"

#include <atomic>
#include <string>

class zt_wrapper_http_client : public base_instance {
public:
    zt_wrapper_http_client();
    ~zt_wrapper_http_client() override;

    int stop() override;

    static void ZTNetHttpClientCallbackFunction(const ZTNetHttpClientInfoReport* report);

    std::atomic<void*> net_handle_{nullptr};
    std::atomic<qt_status_callback> callback_{nullptr};
    std::atomic<void*> user_{nullptr};
};
