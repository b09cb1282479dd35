/*
 * Device profiles of the simulator: whole device information blocks as a
 * recorder (of 8 or 16 channels), a hybrid DVR, a camera, a fisheye camera and an HTTP-API camera
 * report them at login, the answers to the client's status requests (main
 * type 890, sub types 610 to 613) and builders of the reports the devices
 * push.
 *
 * A profile names every field of its login reply by the key the client's
 * JSON form uses, with the value the device sends; tests compare against
 * these values, never against the client's own reading of the block.
 */
#pragma once

#include "zt_devsim/devsim.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace zt_devsim {

/* One field of the device information block as the device lays it out. */
struct InfoField {
    enum Type { U8, U16, U32, Text, Bits32, Bits8, Words8 };
    std::string key; // "FishEye.isFishEye" for members of a nested object
    Type type;
    size_t offset;
    int low = 0, width = 0; // bit fields
    size_t length = 0;      // texts: the field's bytes (at most length - 1 characters)
};
const std::vector<InfoField>& info_fields();

struct Profile {
    std::string name;
    DeviceConfig config;
    bool http = false; // logs in over the device HTTP API only
    // Every field of the block by key (numbers, texts, the eight-word masks);
    // "UserKey" is the session word the device grants at each login.
    std::map<std::string, uint64_t> numbers;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::array<uint32_t, 8>> words;
    // What the device answers to the status requests.
    uint32_t remote_record_size = 312; // length of each 611 record
    Bytes all_status;                  // 610, 2220 bytes
    Bytes remote_record;               // one 611 record, repeated per channel
    std::vector<Bytes> remote_records; // per channel when given (channels past it: remote_record)
    // HTTP-API profiles: bodies of the device and channel information.
    std::string http_device_info, http_channel_info;
    bool http_tls = true; // false: a device without HTTPS (its API over plain HTTP)

    uint8_t kind() const { return uint8_t((numbers.at("HighType") >> 8) & 0x0F); }
    int channels() const { return int(numbers.at("ChannelNum")); }
};

// "nvr", "dvr6", "dvr6-ui50" (its "UiType" 50), "ipc", "fisheye", "http", "nvr-alarms", "nvr-alarms-nopir",
// and "nvr16": a recorder of sixteen channels whose live streams and
// recordings are camera-like H.264 (1280 x 720, about 1000 kbit/s).
// make_profile also knows "nvr-silent": the "nvr" that accepts the
// connection and never answers a login (no client ever logs in to it, so
// it is not among the names).
std::vector<std::string> profile_names();
Profile make_profile(const std::string& name);

/* Writes the profile's fields over a block (the session word at 160 stays). */
void apply_profile(const Profile& p, Bytes& block);

/* Starts a device playing the profile: its block at every login, its HTTP
 * bodies, and answers to 890/610 to 613 (each request is kept in
 * Device::messages()). */
std::unique_ptr<Device> start_profile_device(const Profile& p);
/* The sub types of the status requests (main type 890) received so far, in order. */
std::vector<uint16_t> status_requests(const Device& dev);

/* The refusal code of a private-protocol live open behind each preview
 * status id of the client (208, 306, 308, 309, 323). */
uint16_t live_refusal_code(int preview_status);

/* Report payloads. Alarm records: the 616-byte form (the 552-byte alarm
 * record with the extension after it) or the short 36-byte form. */
Bytes alarm_record_long(uint32_t channel_mask, uint32_t status, uint32_t alarm_type = 0, uint8_t box_flags = 0,
                        uint8_t valid_web = 0);
Bytes alarm_record_short(uint32_t channel_mask, uint32_t status, uint32_t alarm_type = 0);
/* Masks of the channel/state form (kinds 184, 189, 259, 274). */
Bytes channel_state_record(uint32_t channel_mask, uint32_t state_mask);
/* Record status report (212): type, record status, channel number. */
Bytes record_status_report(uint32_t type, uint8_t status, uint32_t channel);
/* All-status record (610) with record types per channel and status words. */
Bytes all_status_record(const std::vector<uint8_t>& record_types, uint32_t motion_status = 0, uint8_t hdd = 1);
/* Remote channel status (611): one record per channel from offset 0, each
 * record_size bytes beginning with its own length (its first 32-bit word). */
Bytes remote_status_report(uint32_t record_size, const std::vector<Bytes>& records);
Bytes remote_channel_record(int8_t state, int8_t video_loss, uint32_t abilities = 0);

} // namespace zt_devsim
