// The network SDK's side of the roads: a login to the simulator on
// loopback and a live preview of one of its channels.
#pragma once

#include <cstdint>
#include <cstring>

#include "ZTNet.h"

namespace zt_test {

// The simulator's account, reconnecting; every status goes to on_status.
inline ZTNetConnectionParam simulator_login(int port, ZTNetConnectionCallback on_status, void* user)
{
    ZTNetConnectionParam cp;
    std::memset(&cp, 0, sizeof cp);
    cp.address = "127.0.0.1";
    cp.port = port;
    cp.user = "admin";
    cp.password = "123456";
    cp.auto_reconnect = 1;
    cp.user_data = user;
    cp.status_callback = on_status;
    return cp;
}

// A reconnecting live preview of channel, its frames and statuses to user.
inline ZTNetPreviewParam live_preview(uint32_t channel, ZTNetStreamDataCallback on_data,
                                      ZTNetStreamStatusCallback on_status, void* user)
{
    ZTNetPreviewParam pp;
    std::memset(&pp, 0, sizeof pp);
    pp.channel = channel;
    pp.auto_reconnect = 1;
    pp.data_callback = on_data;
    pp.status_callback = on_status;
    pp.user = user;
    return pp;
}

} // namespace zt_test
