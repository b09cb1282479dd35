// The report layouts' values as JSON (JsonCpp): the sink the access layer's
// reports and the web window's status events are built with, so both carry
// what the one walker of zt_report_layouts.h reads.
#pragma once

#include "zt_report_layouts.h"

#include <json/json.h>

#include <cstdio>
#include <string>

namespace ztbackend {

struct JsonSink {
    using Value = Json::Value;
    Value object() { return Value(Json::objectValue); }
    Value array() { return Value(Json::arrayValue); }
    void set(Value& o, const char* key, Value v) { o[key] = std::move(v); }
    void append(Value& a, Value v) { a.append(std::move(v)); }
    Value number(uint32_t v) { return Json::UInt(v); }
    Value integer(int64_t v) { return Json::Int(int32_t(v)); }
    Value text(const char* t, size_t n) { return std::string(t, n); }
    // "%04d-%02d-%02d-%02d-%02d-%02d": the device's local time as sent.
    Value time(const uint8_t* at)
    {
        char t[40];
        std::snprintf(t, sizeof t, "%04d-%02d-%02d-%02d-%02d-%02d", int(walker::u16(at)), at[2], at[3], at[4], at[5],
                      at[6]);
        return std::string(t);
    }
    Value boolean(bool b) { return b; }
    Value null() { return Value(); }
};

// A layout's JSON from a record of `size` bytes.
inline Json::Value to_json(const Layout& l, const uint8_t* p, size_t size, const WalkContext& x)
{
    JsonSink s;
    return walk(s, l, p, size, x);
}

} // namespace ztbackend
