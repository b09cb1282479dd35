/*
 * Answers the online-upgrade requests and builds a fixed-size binary version report, both from the
 * configuration alone; an upgrade request changes nothing here.
 */
#include "http_upgrade.h"
#include "json_text.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>

namespace zt_devsim {
namespace {

// With nothing offered, the current version is given back, so a check shows equal firm_version and
// new_version.
std::string offered(const DeviceConfig& cfg)
{
    return cfg.firmware_offered.empty() ? cfg.firmware_version : cfg.firmware_offered;
}

void put_text(Bytes& b, size_t at, size_t width, const std::string& text)
{
    // A longer text is cut at width with no closing zero; a shorter one leaves the zeros already
    // in the buffer. at + width must fit in b.
    std::memcpy(b.data() + at, text.data(), std::min(width, text.size()));
}

} // namespace

std::optional<std::pair<int, std::string>> http_upgrade_answer(const DeviceConfig& cfg, const std::string& path)
{
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    if (path == "/API/Maintenance/AutoUpgrade/Check") {
        root["result"] = "success";
        Json::Value& d = root["data"];
        d["firm_version"] = cfg.firmware_version;
        d["new_version"] = offered(cfg);
        d["device_type"] = "SIM-" + cfg.name;
        return std::make_pair(200, json_text(root));
    }
    if (path == "/API/Maintenance/AutoUpgrade/Set") {
        if (cfg.firmware_offered.empty()) {
            root["result"] = "failed";
            root["reason"] = "No new firmware";
            return std::make_pair(400, json_text(root));
        }
        root["result"] = "success";
        root["data"] = Json::Value(Json::objectValue);
        return std::make_pair(200, json_text(root));
    }
    return std::nullopt;
}

Bytes version_report(const DeviceConfig& cfg)
{
    Bytes b(1056, 0);
    // The texts fill bytes 0 to 31 and the rest stays zero. "SIM-" takes 4 of the last field's 16
    // bytes, so 12 characters of the name fit.
    put_text(b, 0, 8, cfg.firmware_version);
    put_text(b, 8, 8, offered(cfg));
    put_text(b, 16, 16, "SIM-" + cfg.name);
    return b;
}

} // namespace zt_devsim
