/*
 * Builds the parts of the HTTP answers that describe the device, each computed afresh from the
 * given configuration with no state kept in between. Several optional facts are left out of the
 * JSON or XML altogether, rather than written as false or empty, when the configuration does not
 * ask for them.
 */
#include "http_identity.h"

#include "wire_values.h"

namespace zt_devsim {

Json::Value http_device_info(const DeviceConfig& cfg)
{
    Json::Value d(Json::objectValue);
    // The top two bytes are the markers and the third holds the low four bits of device_kind: a
    // kind of 3 adds 0x03 << 40, and so does 0x13.
    const uint64_t type =
        uint64_t(wire::kMarker1) << 56 | uint64_t(wire::kMarker0) << 48 | uint64_t(cfg.device_kind & 0x0F) << 40;
    // Some firmware writes the type word as a decimal text.
    if (cfg.http_dev_type_text)
        d["dev_type"] = std::to_string(type);
    else
        d["dev_type"] = Json::UInt64(type);
    d["channel_num"] = cfg.channels;
    d["analog_channel_num"] = 0;
    d["dev_play_backcap"] = 1;
    d["support_backward_play"] = cfg.http_backward_play;
    d["support_record_tag"] = cfg.http_record_tags;
    d["support_smart_record"] = cfg.http_smart_record;
    d["support_pic_playback"] = cfg.http_picture_playback;
    // A face device: face operations and face alarms.
    if (cfg.face_api)
        d["support_face_config"] = true;
    // These keys are absent, not false, for other devices, and ai_pidlcd has no effect unless
    // ai_recorder is set as well.
    if (cfg.ai_recorder) {
        d["support_face_attribute"] = true;
        d["support_human_vehicle_search"] = true;
        if (cfg.ai_pidlcd)
            d["support_ai_pidlcd"] = true;
        d["support_ai_cc"] = true;
        d["support_heat_map"] = true;
        d["support_face_attendance"] = true;
        d["support_cc_scenario"] = true;
    }
    d["mac_addr"] = cfg.mac;
    d["serial_number"] = cfg.serial;
    d["device_name"] = cfg.name;
    d["device_type"] = "SIM-" + cfg.name;
    d["ProductName"] = "devsim";
    d["enable_encryption"] = cfg.http_encryption;
    d["first_modify_pwd"] = cfg.http_first_modify_pwd;
    // The one account of the HTTP API is the device's administrator.
    d["ISAdmin"] = 1;
    // The account may hear the live streams' sound.
    d["sound"] = cfg.rights.audio;
    return d;
}

Json::Value http_channel_info(const DeviceConfig& cfg)
{
    Json::Value items(Json::arrayValue);
    // A configured id list decides the number of items and overrides cfg.channels. The names still
    // count positions, so a single id "IP_CH5" is listed as "Camera 1".
    const int n = cfg.http_channel_ids.empty() ? cfg.channels : int(cfg.http_channel_ids.size());
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        Json::Value it(Json::objectValue);
        it["channel"] = cfg.http_channel_ids.empty() ? "CH" + std::to_string(i + 1) : cfg.http_channel_ids[k];
        it["channel_name"] = "Camera " + std::to_string(i + 1);
        it["online"] = true;
        // A recorder states every channel's connection; an empty configured
        // text leaves it out.
        const std::string state = k < cfg.http_connect_states.size() ? cfg.http_connect_states[k] : "Online";
        if (!state.empty())
            it["connect_status"] = state;
        // A channel beyond the end of http_abilities gets no "ability" key, while an empty entry
        // in it gives an empty array.
        if (k < cfg.http_abilities.size()) {
            Json::Value ability(Json::arrayValue);
            for (const std::string& a : cfg.http_abilities[k])
                ability.append(a);
            it["ability"] = ability;
        }
        items.append(it);
    }
    Json::Value data(Json::objectValue);
    data["channel_param"]["items"] = items;
    return data;
}

Json::Value http_base_info(const DeviceConfig& cfg)
{
    Json::Value d(Json::objectValue);
    d["device_name"] = cfg.name;
    d["p2p_id"] = "ZTP2P" + cfg.serial;
    d["iot_id"] = "IOT" + cfg.serial;
    d["serial_number"] = cfg.serial;
    d["mac_addr"] = cfg.mac;
    d["software_version"] = "V1.0.0-devsim";
    return d;
}

std::string mediaport_page(const DeviceConfig& cfg)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mediaport>\n  <port>" +
                      std::to_string(cfg.port) + "</port>\n";
    // A negative http_custom leaves the element out; 0 is still written.
    if (cfg.http_custom >= 0)
        xml += "  <custom>" + std::to_string(cfg.http_custom) + "</custom>\n";
    return xml + "</mediaport>\n";
}

} // namespace zt_devsim
