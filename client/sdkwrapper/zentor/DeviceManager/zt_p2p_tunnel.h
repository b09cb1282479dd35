// A P2P tunnel to a device given by address or P2P id, independent of any
// logged-in device: the network SDK reports the local port through which
// the device can then be reached. Deliveries test running_ and need no lock.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include "ZTNet.h"

#include <atomic>
#include <string>

class p2p_tunnel : public base_instance {
public:
    p2p_tunnel();
    ~p2p_tunnel() override;

    int stop() override;

    static int platform_code(const std::string& p2p_type);
    static std::string report_text(const ZTNetP2PReport& report);
    static void ZTNetP2PTunnelCallbackFunction(const ZTNetP2PReport* report);

    std::atomic<void*> net_handle_{nullptr};
    std::atomic<qt_status_callback> callback_{nullptr};
    std::atomic<void*> user_{nullptr};
};
