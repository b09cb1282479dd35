// A network namespace for LAN search tests: lo up and a route that keeps
// broadcasts to 255.255.255.255 on lo, so they reach the simulator's LAN
// side and nothing outside the test. Call before any thread exists.
#pragma once

#include "zt_netns.h"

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

} // namespace zt_test
