// A network namespace for LAN search tests: lo up and a route that keeps
// broadcasts to 255.255.255.255 on lo, so they reach the simulator's LAN
// side and nothing outside the test. Call before any thread exists.
#pragma once

#include "zt_netns.h"

#include "zt_devsim/lan.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zt_test {

inline std::string enter_lan_netns()
{
    std::string err = enter_netns();
    if (!err.empty())
        return err;
    if (std::system("ip route add 255.255.255.255 dev lo 2>&1") != 0)
        return "ip route add 255.255.255.255 dev lo failed";
    return "";
}

// Simulated recorder number n of a test: address 127.0.0.n, MAC ending in
// n, name "recn", media port 9000 + n, web port 8000 + n, n channels.
inline zt_devsim::LanIdentity lan_identity(int n)
{
    zt_devsim::LanIdentity id;
    id.ip = "127.0.0." + std::to_string(n);
    char mac[32];
    std::snprintf(mac, sizeof mac, "00:11:22:33:44:%02X", n);
    id.mac = mac;
    id.name = "rec" + std::to_string(n);
    id.media_port = 9000 + n;
    id.web_port = 8000 + n;
    id.channels = n;
    id.p2p_id = "P2PSIM" + std::to_string(n);
    return id;
}

} // namespace zt_test
