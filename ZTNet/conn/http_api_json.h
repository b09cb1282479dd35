// Readers of the JSON replies of the device HTTP API. A reply is device
// input: a value of the wrong type or out of range leaves its field unread,
// and none of these readers throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztnet {

// "data" of "/API/Login/Range".
struct HttpRangeInfo {
    bool first_login = false;
    uint8_t password_enc = 0, support_recover = 0, use_recover = 0;
    std::string default_user;
};
// False when the reply holds no "data" object (nothing read).
bool http_parse_range(const std::string& body, HttpRangeInfo& out);

// "data" of "/API/Login/DeviceInfo/Get" into the device information block
// (at least 501 bytes): "dev_type" at 0 (64 bits), "mac_addr" at 80 (36
// bytes), "channel_num" at 166, "analog_channel_num" at 245,
// "dev_play_backcap" at 282 (one byte each, 0..255), "support_backward_play"
// bit 1 of byte 500. "enable_encryption" into encryption (left as it is
// when absent or not a truth value).
void http_parse_device_info(const std::string& body, uint8_t* devinfo, uint8_t& encryption);

// The "channel" texts of "data"."channel_param"."items" of
// "/API/Login/ChannelInfo/Get", at most max of them (an item without a text
// gives an empty id). False when the reply has no such array.
bool http_parse_channel_ids(const std::string& body, size_t max, std::vector<std::string>& ids);

// The "error_code" text of a refused "/API/Web/Login"; empty without one.
std::string http_parse_login_error(const std::string& body);

// The next event-check body from a reply: the reader's position and the two
// subscriptions. False when the reply holds no position.
bool http_event_next_body(const std::string& reply, std::string& body);

// "id" and "key" of the first element of "id_keys" of a key reply
// ("/API/Web/Get_Private_Key"); false unless both are non-empty texts.
bool http_parse_private_key(const std::string& body, std::string& id, std::string& key);

} // namespace ztnet
