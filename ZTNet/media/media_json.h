// JSON texts of the stream-protocol sessions: the SDK's one reader and writer.
#pragma once
#include "util/json.h"

#include <cstdint>
#include <string>

namespace ztnet {

// A status text of the HTTP-API stream transport (what the media sessions'
// status callbacks receive), read once.
struct HttpStatusText {
    Json::Value v;      // the whole text, for the fields of a status of its own
    std::string status; // its "status", "" where missing

    bool read(const char* text)
    {
        if (!json_parse(text, v))
            return false;
        status = v["status"].isString() ? v["status"].asString() : std::string();
        return true;
    }
    // "network closed" for the transport session `index` or a later one
    // (a close of an earlier session is one the session already left).
    bool closed_since(uint32_t index) const
    {
        if (status != "network closed")
            return false;
        const Json::Value& si = v["session_index"];
        return (si.isUInt() ? si.asUInt() : 0) >= index;
    }
};

} // namespace ztnet
