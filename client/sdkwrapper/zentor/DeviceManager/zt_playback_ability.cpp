#include "zt_playback_ability.h"

#include "zt_device.h"

#include <cstring>

namespace ztbackend {

namespace {

constexpr int kControlBit2 = 500; // offset of "ControlBit2" in the login reply record

uint32_t control_bit2(CZTDevice& device)
{
    uint8_t info[kDevInfoSize];
    device.context().copy_dev_info(info);
    uint32_t w = 0;
    std::memcpy(&w, info + kControlBit2, 4);
    return w;
}

bool http_login(CZTDevice& device)
{
    const int mode = device.context().login_mode();
    return mode == 1 || mode == 2;
}

} // namespace

bool supports_new_record_search(CZTDevice& device)
{
    if (http_login(device))
        return device.context().new_record_detail();
    return (control_bit2(device) >> 7) & 1u;
}

bool supports_reverse_playback(CZTDevice& device)
{
    if (http_login(device))
        return false;
    return (control_bit2(device) >> 1) & 1u;
}

} // namespace ztbackend
