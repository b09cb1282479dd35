#include "paramcodec.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

namespace parampage {

bool toInt(const Json::Value& v, int64_t& out)
{
    if (v.isNull()) {
        out = 0;
        return true;
    }
    if (v.isBool()) {
        out = v.asBool() ? 1 : 0;
        return true;
    }
    if (v.type() == Json::realValue) {
        const double d = v.asDouble();
        if (!(d >= -2147483648.0 && d <= 2147483647.0))
            return false;
        out = int64_t(std::trunc(d));
        return true;
    }
    if (v.isInt64()) {
        out = v.asInt64();
        return true;
    }
    if (v.isUInt64()) {
        out = int64_t(v.asUInt64());
        return true;
    }
    return false;
}

bool toUInt(const Json::Value& v, uint64_t& out)
{
    if (v.type() == Json::realValue) {
        const double d = v.asDouble();
        if (!(d >= 0.0 && d <= 4294967295.0))
            return false;
        out = uint64_t(std::trunc(d));
        return true;
    }
    int64_t i = 0;
    if (!toInt(v, i))
        return false;
    out = uint64_t(i);
    return true;
}

bool toMask(const Json::Value& v, uint32_t& out)
{
    if (v.isNull() || v.isBool()) {
        out = v.isBool() && v.asBool() ? 1 : 0;
        return true;
    }
    if (!v.isNumeric())
        return false;
    if (v.type() != Json::realValue && v.isInt64()) {
        out = uint32_t(uint64_t(v.asInt64()));
        return true;
    }
    if (v.type() != Json::realValue && v.isUInt64()) {
        out = uint32_t(v.asUInt64());
        return true;
    }
    const double d = std::trunc(v.asDouble());
    if (!(d > -9.2e18 && d < 9.2e18))
        return false;
    out = uint32_t(uint64_t(int64_t(d)));
    return true;
}

bool toDouble(const Json::Value& v, double& out)
{
    if (v.isNull() || v.isBool()) {
        out = v.isBool() && v.asBool() ? 1.0 : 0.0;
        return true;
    }
    if (!v.isNumeric())
        return false;
    out = v.asDouble();
    return true;
}

double roundTo(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    double v = (value + 5.0 / (scale * 10.0)) * scale;
    v += value >= 0 ? 1e-7 : -1e-7;
    return std::floor(v) / scale;
}

uint32_t rd(const Record& r, int offset, int bytes)
{
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) {
        const size_t at = size_t(offset) + size_t(k);
        if (offset < 0 || at >= r.size())
            break;
        v |= uint32_t(r[at]) << (8 * k);
    }
    return v;
}

void wr(Record& r, int offset, int bytes, uint64_t v)
{
    for (int k = 0; k < bytes; ++k) {
        const size_t at = size_t(offset) + size_t(k);
        if (offset < 0 || at >= r.size())
            return;
        r[at] = uint8_t(v >> (8 * k));
    }
}

void storeText(Record& r, int at, int width, const std::string& text)
{
    size_t n = text.size() < size_t(width) ? text.size() : size_t(width);
    // Cutting inside a character would leave invalid UTF-8 on the device.
    if (n < text.size())
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            --n;
    for (int k = 0; k < width; ++k)
        wr(r, at + k, 1, size_t(k) < n ? uint8_t(text[size_t(k)]) : 0);
}

std::string readText(const Record& r, int at, int width)
{
    std::string s;
    for (int k = 0; k < width && at >= 0 && size_t(at + k) < r.size(); ++k) {
        const char c = char(r[size_t(at + k)]);
        if (!c)
            break;
        s.push_back(c);
    }
    return s;
}

namespace {

int width_of(Kind k)
{
    switch (k) {
    case Kind::U16:
    case Kind::I16: return 2;
    case Kind::U32:
    case Kind::I32:
    case Kind::F32:
    case Kind::Mask32: return 4;
    case Kind::Seg:
    case Kind::SegEach:
    case Kind::Point: return 8;
    default: return 1;
    }
}

Json::Value value_at(const Field& f, const Record& r, int at)
{
    switch (f.kind) {
    case Kind::U8: return Json::Value(Json::UInt(rd(r, at, 1)));
    case Kind::U16: return Json::Value(Json::UInt(rd(r, at, 2)));
    case Kind::I16: return Json::Value(Json::Int(int16_t(rd(r, at, 2))));
    case Kind::U32:
    case Kind::Mask32: return Json::Value(Json::UInt(rd(r, at, 4)));
    case Kind::Bits: {
        const uint32_t b = rd(r, at, 1);
        return Json::Value(Json::UInt((b >> f.bit) & ((1u << f.width) - 1)));
    }
    case Kind::Text: return Json::Value(readText(r, at, f.count));
    case Kind::I32: return Json::Value(Json::Int(int32_t(rd(r, at, 4))));
    case Kind::I8: return Json::Value(Json::Int(int8_t(rd(r, at, 1))));
    case Kind::Seg:
    case Kind::SegEach: {
        static const char* const names[4] = {"x1", "y1", "x2", "y2"};
        const bool unset = f.kind == Kind::Seg && int16_t(rd(r, at, 2)) < 0;
        Json::Value o(Json::objectValue);
        for (int c = 0; c < 4; ++c) {
            const int v = int16_t(rd(r, at + 2 * c, 2));
            o[names[c]] = unset || (f.kind == Kind::SegEach && v < 0) ? 0 : v;
        }
        return o;
    }
    case Kind::F32: {
        const uint32_t bits = rd(r, at, 4);
        float fl;
        std::memcpy(&fl, &bits, 4);
        return Json::Value(roundTo(double(fl), 4));
    }
    case Kind::Point: {
        Json::Value o(Json::objectValue);
        o["x"] = Json::Int(int32_t(rd(r, at, 4)));
        o["y"] = Json::Int(int32_t(rd(r, at + 4, 4)));
        return o;
    }
    }
    return Json::Value();
}

bool store_at(const Field& f, const Json::Value& v, Record& r, int at)
{
    switch (f.kind) {
    case Kind::Mask32: {
        uint32_t m = 0;
        if (!toMask(v, m))
            return false;
        wr(r, at, 4, m);
        return true;
    }
    case Kind::Text: {
        if (!v.isString() && !v.isNull())
            return false;
        storeText(r, at, f.count, v.isString() ? v.asString() : std::string());
        return true;
    }
    case Kind::Seg:
    case Kind::SegEach:
    case Kind::Point: {
        // A missing coordinate (or a null element) writes 0.
        if (!v.isNull() && !v.isObject())
            return false;
        static const char* const segNames[4] = {"x1", "y1", "x2", "y2"};
        static const char* const pointNames[2] = {"x", "y"};
        const bool point = f.kind == Kind::Point;
        for (int c = 0; c < (point ? 2 : 4); ++c) {
            const char* name = point ? pointNames[c] : segNames[c];
            const Json::Value& e = v.isObject() && v.isMember(name) ? v[name] : Json::Value::nullSingleton();
            if (point) {
                uint64_t u = 0;
                if (!toUInt(e, u))
                    return false;
                wr(r, at + 4 * c, 4, u);
            } else {
                int64_t i = 0;
                if (!toInt(e, i))
                    return false;
                wr(r, at + 2 * c, 2, uint64_t(i));
            }
        }
        return true;
    }
    case Kind::F32: {
        double d = 0;
        if (!toDouble(v, d))
            return false;
        const float fl = float(d);
        uint32_t bits;
        std::memcpy(&bits, &fl, 4);
        wr(r, at, 4, bits);
        return true;
    }
    case Kind::Bits: {
        int64_t i = 0;
        if (!toInt(v, i))
            return false;
        const uint32_t mask = ((1u << f.width) - 1) << f.bit;
        const uint32_t old = rd(r, at, 1);
        wr(r, at, 1, (old & ~mask) | ((uint32_t(i) << f.bit) & mask));
        return true;
    }
    default: {
        int64_t i = 0;
        if (f.kind == Kind::U32) {
            uint64_t u = 0;
            if (!toUInt(v, u))
                return false;
            i = int64_t(u);
        } else if (!toInt(v, i)) {
            return false;
        }
        wr(r, at, width_of(f.kind), uint64_t(i));
        return true;
    }
    }
}

// Elements of an array in use: all, or the record's count bounded by the field.
int used_of(const Field& f, const Record& r)
{
    if (f.countAt < 0)
        return f.count;
    const int32_t n = int32_t(rd(r, f.countAt, 4));
    return n < 0 ? 0 : n > f.count ? f.count : int(n);
}

Json::Value array_at(const Field& f, const Record& r, int base)
{
    Json::Value a(Json::arrayValue);
    const int stride = f.stride ? f.stride : width_of(f.kind);
    const int used = used_of(f, r);
    for (int k = 0; k < used; ++k) {
        Json::Value v = value_at(f, r, base + k * stride);
        if (f.item) {
            Json::Value o(Json::objectValue);
            o["item"] = v;
            a.append(o);
        } else {
            a.append(v);
        }
    }
    return a;
}

bool store_array(const Field& f, const Json::Value& a, Record& r, int base)
{
    const bool zeroed = f.save == Save::Zeroed;
    if (!a.isArray() && !(zeroed && a.isNull()))
        return false;
    const int stride = f.stride ? f.stride : width_of(f.kind);
    const int got = a.isArray() ? int(a.size()) : 0;
    const int n = zeroed ? used_of(f, r) : got < f.count ? got : f.count;
    for (int k = 0; k < n; ++k) {
        const Json::Value& e = k < got ? a[Json::ArrayIndex(k)] : Json::Value::nullSingleton();
        const Json::Value* v = &e;
        if (f.item && !(zeroed && e.isNull())) {
            if (!e.isObject())
                return false;
            v = &e["item"];
        }
        if (!store_at(f, *v, r, base + k * stride))
            return false;
    }
    return true;
}

Json::Value& slot(Json::Value& obj, const char* key)
{
    const char* dot = std::strchr(key, '.');
    if (!dot)
        return obj[key];
    return obj[std::string(key, dot)][dot + 1];
}

bool is_array_field(const Field& f) { return f.count > 0 && f.kind != Kind::Text; }

} // namespace

const Json::Value& member(const Json::Value& obj, const char* key)
{
    if (!obj.isObject())
        return Json::Value::nullSingleton();
    const char* dot = std::strchr(key, '.');
    if (!dot)
        return obj.isMember(key) ? obj[key] : Json::Value::nullSingleton();
    const std::string outer(key, dot);
    if (!obj.isMember(outer) || !obj[outer].isObject())
        return Json::Value::nullSingleton();
    const Json::Value& o = obj[outer];
    return o.isMember(dot + 1) ? o[dot + 1] : Json::Value::nullSingleton();
}

void toJson(const Table& t, const Record& rec, Json::Value& obj)
{
    for (size_t i = 0; i < t.size; ++i) {
        const Field& f = t.fields[i];
        if (f.save == Save::Hidden)
            continue;
        Json::Value& out = slot(obj, f.key);
        if (f.groups > 1) {
            out = Json::Value(Json::arrayValue);
            for (int g = 0; g < f.groups; ++g)
                out.append(array_at(f, rec, f.offset + g * f.groupStride));
        } else if (is_array_field(f)) {
            if (f.countAt >= 0 && used_of(f, rec) == 0) {
                obj.removeMember(f.key);
                continue;
            }
            out = array_at(f, rec, f.offset);
        } else {
            out = value_at(f, rec, f.offset);
        }
    }
}

bool fromJson(const Table& t, const Json::Value& obj, Record& rec)
{
    if (!obj.isObject())
        return false;
    for (size_t i = 0; i < t.size; ++i) {
        const Field& f = t.fields[i];
        if (f.save == Save::ReadOnly)
            continue;
        const Json::Value& v = member(obj, f.key);
        if (f.groups > 1) {
            const bool zeroed = f.save == Save::Zeroed;
            if (v.isNull() && !zeroed)
                continue;
            if (!v.isNull() && !v.isArray())
                return false;
            const int got = v.isArray() ? int(v.size()) : 0;
            const int n = zeroed ? f.groups : got < f.groups ? got : f.groups;
            for (int g = 0; g < n; ++g) {
                const Json::Value& a = g < got ? v[Json::ArrayIndex(g)] : Json::Value::nullSingleton();
                if (!store_array(f, a, rec, f.offset + g * f.groupStride))
                    return false;
            }
            continue;
        }
        if (is_array_field(f)) {
            if (v.isNull() && f.save != Save::Zeroed)
                continue;
            if (!store_array(f, v, rec, f.offset))
                return false;
            continue;
        }
        if ((f.save == Save::WhenPresent || f.save == Save::Hidden) && v.isNull())
            continue;
        if (!store_at(f, v, rec, f.offset))
            return false;
    }
    return true;
}

std::string write(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v) + "\n";
}

bool parse(const std::string& text, Json::Value& out)
{
    Json::CharReaderBuilder b;
    b["allowComments"] = true;
    b["collectComments"] = false;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errors;
    try {
        return r->parse(text.data(), text.data() + text.size(), &out, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace parampage
