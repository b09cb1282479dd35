// The device's own firmware check: the maker's server is asked (here: the
// device's configuration says) whether newer firmware exists. Answered over
// the device HTTP API and as the version report of the private protocol.
#pragma once
#include "zt_devsim/devsim.h"

#include <optional>
#include <string>
#include <utility>

namespace zt_devsim {

// Status and body for "/API/Maintenance/AutoUpgrade/Check" and "/Set";
// nothing for other paths.
std::optional<std::pair<int, std::string>> http_upgrade_answer(const DeviceConfig& cfg, const std::string& path);
// The version report (status request sub type 615): old version (8 bytes),
// new version (8), model (16), message (512), zero-padded to 1056 bytes.
Bytes version_report(const DeviceConfig& cfg);

} // namespace zt_devsim
