#include "util/json.h"

#include <cstring>
#include <memory>

namespace ztnet {

bool json_parse(const char* text, size_t n, Json::Value& v, bool any)
{
    if (!text)
        return false;
    // A reader per thread: texts arrive on the I/O threads and the tasks.
    thread_local std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::string errors;
    if (!reader->parse(text, text + n, &v, &errors))
        return false;
    return any || v.isObject();
}

bool json_parse(const char* text, Json::Value& v) { return text && json_parse(text, strlen(text), v); }

std::string json_text(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

} // namespace ztnet
