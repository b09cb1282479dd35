// The picture colour and the deterrence lights of each channel over the HTTP
// API, kept for as long as the device runs: "/API/ChannelConfig/Color/Range",
// "/Get", "/Default", "/Set", "/API/PreviewChannel/Floodlight2AudioAlarm/Get"
// and "/Set", "/API/ChannelConfig/Deterrence/Control/Get" and "/Set".
#pragma once
#include "zt_devsim/devsim.h"

#include <json/json.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace zt_devsim {

class HttpChannelSettings {
public:
    explicit HttpChannelSettings(const DeviceConfig& cfg);

    // Status and body; nothing for paths it does not serve.
    std::optional<std::pair<int, std::string>> handle(const std::string& path, const std::string& body);
    // The deterrence paths answer clients without an API session: the
    // device's ONVIF clients reach them with the plain HTTP client.
    static bool sessionless(const std::string& path);
    // Per channel key: {"color": .., "floodlight": .., "deterrence": ..}.
    std::map<std::string, std::string> state() const;
    // The light, siren and red-blue light of a channel changed on the
    // device itself (its menu, another client).
    // Returns the channel's key ("CH1"), empty for an unknown channel.
    std::string set_light(int channel, int floodlight_mode, int floodlight_value, bool siren, bool red_blue);
    // Called after every flood light set that was taken, with the channel's
    // number (from 0), its key and its state now (outside the lock).
    using LightListener = std::function<void(int channel, const std::string& key, const Json::Value& floodlight)>;
    void set_light_listener(LightListener l);

private:
    struct Channel {
        Json::Value color, floodlight, deterrence;
    };
    static Json::Value default_color();
    std::string channel_of(const Json::Value& data) const;

    mutable std::mutex mu_;
    std::map<std::string, Channel> channels_;
    std::vector<std::string> order_;
    LightListener light_listener_;
};

} // namespace zt_devsim
