// What the device HTTP API tells about the device itself: the device and
// channel information of a login, the base information a client asks after
// it, and the media-port page of the device's web server.
#pragma once
#include "zt_devsim/devsim.h"

#include <json/json.h>

#include <string>

namespace zt_devsim {

// "data" of "/API/Login/DeviceInfo/Get".
Json::Value http_device_info(const DeviceConfig& cfg);
// "data" of "/API/Login/ChannelInfo/Get": one item per channel.
Json::Value http_channel_info(const DeviceConfig& cfg);
// "data" of "/API/SystemInfo/Base/Get".
Json::Value http_base_info(const DeviceConfig& cfg);
// The XML of "/new-cgi-bin/mediaport.cgi".
std::string mediaport_page(const DeviceConfig& cfg);

} // namespace zt_devsim
