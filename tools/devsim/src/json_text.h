// The device's JSON answers: compact, one line.
#pragma once

#include <json/json.h>

#include <string>

namespace zt_devsim {

inline std::string json_text(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

} // namespace zt_devsim
