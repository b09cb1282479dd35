/*
 * Holds one display name per channel key and serves requests to read and change them. The
 * constructor fixes the set of keys; afterwards handle() only replaces the texts. handle() and
 * names() share the map under one mutex.
 */
#include "http_osd.h"
#include "json_text.h"

#include <json/json.h>

#include <sstream>

namespace zt_devsim {
namespace {

// Recorders and single cameras key their channels "CH<n>", camera kits
// with several channels "IP_CH<n>".
std::string channel_key(const DeviceConfig& cfg, int i)
{
    // The index must lie within http_channel_ids when that list is set; the constructor's loop
    // bound sees to it.
    if (!cfg.http_channel_ids.empty())
        return cfg.http_channel_ids[size_t(i)];
    // With four channels, kind 0 gives "CH1" to "CH4" and kind 1 gives "IP_CH1" to "IP_CH4"; a
    // lone channel is "CH1" whatever the kind.
    const bool recorder = cfg.device_kind == 0 || cfg.device_kind == 3 || cfg.channels == 1;
    return (recorder ? "CH" : "IP_CH") + std::to_string(i + 1);
}

std::pair<int, std::string> failed(const char* code)
{
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = "failed";
    root["error_code"] = code;
    return {400, json_text(root)};
}

} // namespace

HttpOsdNames::HttpOsdNames(const DeviceConfig& cfg)
{
    const int n = cfg.http_channel_ids.empty() ? cfg.channels : int(cfg.http_channel_ids.size());
    for (int i = 0; i < n; ++i)
        names_[channel_key(cfg, i)] =
            size_t(i) < cfg.http_osd_names.size() ? cfg.http_osd_names[size_t(i)] : "Camera " + std::to_string(i + 1);
}

std::map<std::string, std::string> HttpOsdNames::names() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return names_;
}

bool HttpOsdNames::serves(const std::string& path)
{
    return path == "/API/ChannelConfig/OSD/Get" || path == "/API/ChannelConfig/OSD/Set";
}

std::optional<std::pair<int, std::string>> HttpOsdNames::handle(const std::string& path, const std::string& body)
{
    const bool get = path == "/API/ChannelConfig/OSD/Get";
    if (!serves(path))
        return std::nullopt;
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = "success";
    std::lock_guard<std::mutex> lk(mu_);
    if (get) {
        Json::Value& info = root["data"]["channel_info"];
        // Assigned up front so that a device with no channels answers an empty object instead of
        // null.
        info = Json::Value(Json::objectValue);
        for (const auto& [key, name] : names_) {
            Json::Value& ch = info[key];
            ch["name"]["text"] = name;
            ch["name"]["enable"] = true;
            ch["name"]["position"] = "upper_left";
            ch["datetime"]["enable"] = true;
            ch["datetime"]["date_format"] = "YYYY/MM/DD";
        }
        return std::make_pair(200, json_text(root));
    }
    Json::Value req;
    Json::CharReaderBuilder rb;
    std::string errors;
    std::istringstream in(body);
    // Each level is checked to be an object before the next is looked up, because jsoncpp fails on
    // a named lookup in a text or number.
    if (!Json::parseFromStream(rb, in, &req, &errors) || !req.isObject() || !req["data"].isObject() ||
        !req["data"]["channel_info"].isObject())
        return failed("param_error");
    const Json::Value& info = req["data"]["channel_info"];
    for (const std::string& key : info.getMemberNames()) {
        const Json::Value& ch = info[key];
        // An entry without a usable text, or with an unknown key, is passed over and the answer is
        // still success. Looking the key up with find() keeps a set from adding channels.
        if (!ch.isObject() || !ch["name"].isObject() || !ch["name"]["text"].isString())
            continue;
        auto it = names_.find(key);
        if (it != names_.end())
            it->second = ch["name"]["text"].asString();
    }
    root["data"] = Json::Value(Json::objectValue);
    return std::make_pair(200, json_text(root));
}

} // namespace zt_devsim
