// The device's JSON answers: compact, one line.
#pragma once

#include <json/json.h>

#include <memory>
#include <string>

namespace zt_devsim {

inline std::string json_text(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// A request's or answer's JSON text read; false when it is no JSON.
inline bool json_parse(const std::string& text, Json::Value& out)
{
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errors;
    return r->parse(text.data(), text.data() + text.size(), &out, &errors);
}

} // namespace zt_devsim
