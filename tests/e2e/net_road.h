// The network SDK's side of the roads: a login to the simulator on
// loopback and a live preview of one of its channels.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "ZTNet.h"

namespace zt_test {

// What a road's callbacks share: the lock, the wake-up, the login.
struct RoadState {
    std::mutex m;
    std::condition_variable cv;
    bool logged_in = false;

    static void on_conn(uint32_t id, void*, void* user)
    {
        auto* r = static_cast<RoadState*>(user);
        std::lock_guard<std::mutex> l(r->m);
        if (id == ZTNetMsgLoginSuccess)
            r->logged_in = true;
        r->cv.notify_all();
    }
};

// The simulator's account, reconnecting; every status goes to road.
inline ZTNetConnectionParam simulator_login(int port, RoadState& road)
{
    ZTNetConnectionParam cp;
    std::memset(&cp, 0, sizeof cp);
    cp.address = "127.0.0.1";
    cp.port = port;
    cp.user = "admin";
    cp.password = "123456";
    cp.auto_reconnect = 1;
    cp.user_data = &road;
    cp.status_callback = &RoadState::on_conn;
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
