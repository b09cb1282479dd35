// JSON texts of the stream-protocol sessions.
#pragma once
#include <json/json.h>

#include <string>

namespace ztnet {

// One line, no indentation.
std::string json_text(const Json::Value& v);
// true for a text that parses as a JSON object.
bool json_parse(const char* text, Json::Value& v);

} // namespace ztnet
