// The device's on-screen channel names over the HTTP API: read and set by
// channel key, kept for as long as the device runs.
#pragma once
#include "zt_devsim/devsim.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace zt_devsim {

class HttpOsdNames {
public:
    explicit HttpOsdNames(const DeviceConfig& cfg);

    // "/API/ChannelConfig/OSD/Get" and "/Set": status and body; nothing for
    // other paths. A set takes the names of the channels it knows and
    // leaves the others as they were; a body it cannot read is refused.
    std::optional<std::pair<int, std::string>> handle(const std::string& path, const std::string& body);
    static bool serves(const std::string& path);
    // Name by channel key.
    std::map<std::string, std::string> names() const;

private:
    mutable std::mutex mu_;
    std::map<std::string, std::string> names_;
};

} // namespace zt_devsim
