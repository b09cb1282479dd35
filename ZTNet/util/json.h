// The SDK's one JSON reader and writer: device replies, stream-protocol
// texts and session requests all go through these.
#pragma once
#include <json/json.h>

#include <cstddef>
#include <string>

namespace ztnet {

// Parses `n` bytes of JSON text into `v`: false when they are not JSON or,
// unless `any` is set, not a JSON object (every device reply and session
// text is one).
bool json_parse(const char* text, size_t n, Json::Value& v, bool any = false);
// The same for a zero-terminated text (false for null).
bool json_parse(const char* text, Json::Value& v);
inline bool json_parse(const std::string& text, Json::Value& v, bool any = false)
{
    return json_parse(text.data(), text.size(), v, any);
}
// One line, no indentation.
std::string json_text(const Json::Value& v);

} // namespace ztnet
