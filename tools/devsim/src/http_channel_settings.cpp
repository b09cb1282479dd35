/*
 * Keeps a colour, a floodlight and a deterrence JSON object for each channel and answers the HTTP
 * paths that read or change them. The constructor fixes the channel keys and their order. After
 * that, handle() picks one of three path families by prefix, finds the channel by key and edits or
 * returns its stored object. set_light() changes the floodlight object from outside HTTP, and
 * state() gives a snapshot as text. One mutex guards the stored channels and the listener, and
 * handle() releases it before it calls the listener.
 */
#include "http_channel_settings.h"
#include "json_text.h"

#include <algorithm>
#include <sstream>

namespace zt_devsim {
namespace {

// Recorders and single cameras key their channels "CH<n>", camera kits
// with several channels "IP_CH<n>" (as the on-screen names do).
std::string channel_key(const DeviceConfig& cfg, int i)
{
    // Configured ids win over generated ones and are indexed directly, so i must be below their
    // count; the constructor takes its loop bound from the same list.
    if (!cfg.http_channel_ids.empty())
        return cfg.http_channel_ids[size_t(i)];
    // A device with one channel gets "CH1" whatever its kind. With kind 1 and four channels, i = 2
    // gives "IP_CH3".
    const bool recorder = cfg.device_kind == 0 || cfg.device_kind == 3 || cfg.channels == 1;
    return (recorder ? "CH" : "IP_CH") + std::to_string(i + 1);
}

Json::Value envelope(bool ok)
{
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = ok ? "success" : "failed";
    return root;
}

// A refusal still goes out with status 200, so a client learns of it from "result" and
// "error_code" alone. Status 404 is kept for an unknown operation under a known prefix.
std::pair<int, std::string> failed(const char* code)
{
    Json::Value root = envelope(false);
    root["error_code"] = code;
    return {200, json_text(root)};
}

// Valid JSON that is not an object, such as an array, is refused too, because the callers look up
// members by name.
bool parse(const std::string& body, Json::Value& out)
{
    Json::CharReaderBuilder rb;
    std::string errors;
    std::istringstream in(body);
    return Json::parseFromStream(rb, in, &out, &errors) && out.isObject();
}

// The only colour fields that Set checks and writes and that Range lists. "sharpness" and
// "support_default" are not among them, so a Set that carries them leaves them as they were.
const char* const kColourKeys[] = {"hue", "bright", "contrast", "saturation"};

} // namespace

Json::Value HttpChannelSettings::default_color()
{
    Json::Value c(Json::objectValue);
    c["hue"] = 50;
    c["bright"] = 50;
    c["contrast"] = 50;
    c["saturation"] = 50;
    c["sharpness"] = 128;
    c["support_default"] = true;
    return c;
}

HttpChannelSettings::HttpChannelSettings(const DeviceConfig& cfg)
{
    // Configured ids also decide the count: with two ids and cfg.channels at 4, two channels
    // exist.
    const int n = cfg.http_channel_ids.empty() ? cfg.channels : int(cfg.http_channel_ids.size());
    for (int i = 0; i < n; ++i) {
        const std::string key = channel_key(cfg, i);
        Channel ch;
        ch.color = default_color();
        Json::Value& f = ch.floodlight;
        f = Json::Value(Json::objectValue);
        f["channel"] = key;
        f["floodlight_switch"] = false;
        f["floodlight_value"] = 50;
        f["floodlight_mode"] = 0;
        f["floodlight_strobe_frequency"] = 1;
        f["audioAlarm_switch"] = false;
        f["audioAlarm_value"] = 5;
        f["redBlueLight_switch"] = false;
        // Held apart from the floodlight object under other field names; a write to one does not
        // show in the other.
        Json::Value& d = ch.deterrence;
        d = Json::Value(Json::objectValue);
        d["channel"] = key;
        d["light_switch"] = false;
        d["flood_light_value"] = 50;
        d["flood_light_mode"] = 0;
        d["strobe_frequency"] = 1;
        d["siren_alarm_switch"] = false;
        d["siren_value"] = 5;
        d["alarmlight_switch"] = false;
        channels_[key] = ch;
        // The map sorts its keys as text, which puts "CH10" before "CH2". This list keeps the
        // device order and turns a channel number into a key and back.
        order_.push_back(key);
    }
}

// Compares whole paths, so another operation under the same prefix gives false.
bool HttpChannelSettings::sessionless(const std::string& path)
{
    return path == "/API/ChannelConfig/Deterrence/Control/Get" || path == "/API/ChannelConfig/Deterrence/Control/Set";
}

std::map<std::string, std::string> HttpChannelSettings::state() const
{
    std::lock_guard<std::mutex> lk(mu_);
    std::map<std::string, std::string> out;
    for (const auto& [key, ch] : channels_) {
        Json::Value v(Json::objectValue);
        v["color"] = ch.color;
        v["floodlight"] = ch.floodlight;
        v["deterrence"] = ch.deterrence;
        out[key] = json_text(v);
    }
    return out;
}

// The channel number counts from zero. Only mode 1 turns the switch on, and "floodlight_mode"
// itself is not touched. The listener is not called here, unlike after a floodlight Set over HTTP.
std::string HttpChannelSettings::set_light(int channel, int mode, int value, bool siren, bool red_blue)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (channel < 0 || size_t(channel) >= order_.size())
        return std::string();
    auto it = channels_.find(order_[size_t(channel)]);
    if (it == channels_.end())
        return std::string();
    Json::Value& f = it->second.floodlight;
    f["floodlight_switch"] = mode == 1;
    f["floodlight_value"] = value;
    f["audioAlarm_switch"] = siren;
    f["redBlueLight_switch"] = red_blue;
    return it->first;
}

// handle() calls a copy taken under the lock, so a listener replaced here may still get one call
// that was already under way.
void HttpChannelSettings::set_light_listener(LightListener l)
{
    std::lock_guard<std::mutex> lk(mu_);
    light_listener_ = std::move(l);
}

// Takes the channel as a plain string or as the first element of an array. Anything else gives an
// empty key, which goes through the same lookup as other keys.
std::string HttpChannelSettings::channel_of(const Json::Value& data) const
{
    const Json::Value& c = data["channel"];
    if (c.isArray() && c.size() > 0 && c[0].isString())
        return c[0].asString();
    if (c.isString())
        return c.asString();
    return std::string();
}

// No value means the path belongs to none of the three families, which differs from a 404 answer.
std::optional<std::pair<int, std::string>> HttpChannelSettings::handle(const std::string& path, const std::string& body)
{
    static const std::string colour = "/API/ChannelConfig/Color/";
    static const std::string flood = "/API/PreviewChannel/Floodlight2AudioAlarm/";
    static const std::string deter = "/API/ChannelConfig/Deterrence/Control/";
    const bool isColour = path.rfind(colour, 0) == 0, isFlood = path.rfind(flood, 0) == 0,
               isDeter = path.rfind(deter, 0) == 0;
    if (!isColour && !isFlood && !isDeter)
        return std::nullopt;
    // An empty body counts as an empty object, so Get requests may come without one and missing
    // fields read as null.
    Json::Value req(Json::objectValue);
    if (!body.empty() && !parse(body, req))
        return failed("param_error");
    // A unique_lock because the floodlight Set must let go early; the other branches hold it until
    // they return.
    std::unique_lock<std::mutex> lk(mu_);
    if (isDeter) {
        // Answered as the device's ONVIF side does: a "channel_info" array.
        Json::Value root(Json::objectValue);
        root["version"] = "1.0";
        if (path == deter + "Get") {
            root["channel_info"] = Json::Value(Json::arrayValue);
            for (const std::string& key : order_)
                root["channel_info"].append(channels_[key].deterrence);
            root["result"] = "success";
            return std::make_pair(200, json_text(root));
        }
        if (path != deter + "Set")
            return std::make_pair(404, std::string());
        const Json::Value& list = req["channel_info"];
        if (!list.isArray() || list.empty() || !list[0].isObject())
            return failed("param_error");
        const Json::Value& in = list[0];
        // Without a string "channel", the first channel is meant.
        const std::string key = in["channel"].isString() ? in["channel"].asString() : order_.empty() ? "" : order_[0];
        auto it = channels_.find(key);
        if (it == channels_.end())
            return failed("invalid_channel");
        // Only fields the channel already has are copied, so a request cannot add new ones. Their
        // values are stored as sent.
        for (const std::string& k : in.getMemberNames())
            if (k != "channel" && it->second.deterrence.isMember(k))
                it->second.deterrence[k] = in[k];
        root["result"] = "success";
        return std::make_pair(200, json_text(root));
    }
    const Json::Value& data = req["data"];
    if (isFlood) {
        if (path == flood + "Get") {
            auto it = channels_.find(channel_of(data));
            if (it == channels_.end())
                return failed("invalid_channel");
            Json::Value root = envelope(true);
            root["data"] = it->second.floodlight;
            return std::make_pair(200, json_text(root));
        }
        if (path != flood + "Set")
            return std::make_pair(404, std::string());
        auto it = channels_.find(channel_of(data));
        if (it == channels_.end() || !data.isObject())
            return failed("invalid_channel");
        for (const std::string& k : data.getMemberNames())
            if (k != "channel" && k != "operation_type" && it->second.floodlight.isMember(k))
                it->second.floodlight[k] = data[k];
        const Json::Value now = it->second.floodlight;
        // The position in the device order, the same number set_light() takes: "CH3" of CH1 to CH4
        // gives 2.
        const int number = int(std::find(order_.begin(), order_.end(), it->first) - order_.begin());
        const LightListener listener = light_listener_;
        const std::string key = it->first;
        // The mutex is not recursive, so a listener that called state() or set_light() under it
        // would deadlock. All it needs is copied beforehand, since another request may change the
        // channel once the lock is gone.
        lk.unlock();
        if (listener)
            listener(number, key, now);
        Json::Value root = envelope(true);
        root["data"] = Json::Value(Json::objectValue);
        return std::make_pair(200, json_text(root));
    }
    const std::string op = path.substr(colour.size());
    if (op == "Set") {
        const Json::Value& info = data["channel_info"];
        if (!info.isObject())
            return failed("param_error");
        // Everything is checked before anything is written. If CH1 sends hue 60 and CH2 sends hue
        // 101, the answer is "param_error" and CH1 keeps its old hue.
        for (const std::string& key : info.getMemberNames()) {
            auto it = channels_.find(key);
            if (it == channels_.end() || !info[key].isObject())
                return failed("invalid_channel");
            for (const char* k : kColourKeys) {
                const Json::Value& v = info[key][k];
                if (v.isNull())
                    continue;
                if (!v.isInt() || v.asInt() < 0 || v.asInt() > 100)
                    return failed("param_error");
            }
        }
        for (const std::string& key : info.getMemberNames())
            for (const char* k : kColourKeys)
                if (!info[key][k].isNull())
                    channels_[key].color[k] = info[key][k];
        Json::Value root = envelope(true);
        root["data"] = Json::Value(Json::objectValue);
        return std::make_pair(200, json_text(root));
    }
    // The channel is looked up before the operation name is judged, so an unknown operation gets
    // 404 only when its channel exists.
    const std::string key = channel_of(data);
    auto it = channels_.find(key);
    if (it == channels_.end())
        return failed("invalid_channel");
    Json::Value root = envelope(true);
    if (op == "Range") {
        // The same limits that Set enforces; change both together.
        Json::Value& items = root["data"]["channel_info"]["items"][key]["items"];
        for (const char* k : kColourKeys) {
            items[k]["type"] = "int32";
            items[k]["min"] = 0;
            items[k]["max"] = 100;
        }
    } else if (op == "Get") {
        root["data"]["channel_info"][key] = it->second.color;
    } else if (op == "Default") {
        // Resets the whole object of this one channel, and the answer carries the new values.
        it->second.color = default_color();
        root["data"]["channel_info"][key] = it->second.color;
    } else {
        return std::make_pair(404, std::string());
    }
    return std::make_pair(200, json_text(root));
}

} // namespace zt_devsim
