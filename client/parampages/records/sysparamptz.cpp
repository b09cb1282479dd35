#include "sysparamptz.h"

#include "ZTNet.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>

using namespace parampage;

namespace {

constexpr uint32_t kType = 510;
constexpr int kTimes = 20, kTours = 276, kTourCount = 8, kPoints = 32;
// The link bytes a save of all channels writes, read as signed integers.
const std::pair<const char*, int> kLinkBytes[] = {{"Protocol", 8}, {"Baudrate", 9},  {"DataBit", 10},
                                                  {"StopBit", 11},  {"Check", 12},    {"EnablePtzCruise", 13}};
const char* const kPointKeys[4] = {"preset", "speed", "delay", "reservel"};

// The query's input: its length, then a 256-bit channel mask.
struct Selector {
    uint32_t length = 36;
    uint32_t mask[8] = {};
};
static_assert(sizeof(Selector) == 36, "the device's channel selector");

int query(void* handle, Selector& in, ZTNetParamListCallback each, void* user, bool defaults)
{
    if (!handle)
        return 0;
    ZTNetQueryParamParam p{};
    p.type = kType;
    p.input = &in;
    p.list_size = uint32_t(SysParamPTZ::kSize);
    p.list_callback = each;
    p.user = user;
    if (defaults)
        return ZTNetQueryDefaultParam(handle, &p, 217) != 0 ? 1 : 0;
    return ZTNetQueryParam(handle, &p);
}

int send(void* handle, std::vector<Record>& list)
{
    if (!handle || list.empty())
        return 0;
    std::vector<uint8_t> flat;
    flat.reserve(list.size() * size_t(SysParamPTZ::kSize));
    for (const Record& r : list)
        flat.insert(flat.end(), r.begin(), r.end());
    ZTNetSetParamParam p{};
    p.type = kType;
    p.list = flat.data();
    p.list_count = uint32_t(list.size());
    const int r = ZTNetSetParam(handle, &p);
    return r == 2 ? 2 : r != 0 ? 1 : 0;
}

// How many cruising analog channels share an address with another one.
int sharedAddresses(const std::vector<Record>& list, int analog)
{
    const size_t n = std::min(list.size(), size_t(std::max(0, analog)));
    std::vector<uint32_t> number(n);
    for (size_t j = 0; j < n; ++j)
        number[j] = list[j][13] == 1 ? rd(list[j], 16, 4) : 0;
    int count = 0;
    for (size_t j = 0; j < n; ++j) {
        if (!number[j])
            continue;
        bool equal = false;
        for (size_t k = j + 1; k < n; ++k)
            if (number[k] == number[j]) {
                number[k] = 0;
                ++count;
                equal = true;
            }
        if (equal) {
            number[j] = 0;
            ++count;
        }
    }
    return count;
}

} // namespace

void SysParamPTZ::append(void* item, void* user)
{
    const auto* b = static_cast<const uint8_t*>(item);
    static_cast<SysParamPTZ*>(user)->m_list.emplace_back(b, b + kSize);
}

void SysParamPTZ::copyOne(void* item, void* user)
{
    // A second element replaces the first.
    std::memcpy(static_cast<SysParamPTZ*>(user)->m_one.data(), item, size_t(kSize));
}

void SysParamPTZ::forgetDevice(const void* key)
{
    m_lists.erase(key);
    m_ones.erase(key);
}

void SysParamPTZ::StructToJson(int index)
{
    const Record& r = m_list.at(size_t(index));
    Json::Value o(Json::objectValue);
    o["ch"] = index;
    for (const auto& b : kLinkBytes)
        o[b.first] = Json::Int(int8_t(r[size_t(b.second)]));
    o["SignalType"] = Json::Int(r[15] >> 6);
    o["FocusMode"] = Json::Int((r[15] >> 5) & 1);
    o["Number"] = Json::UInt(rd(r, 16, 4));
    o["StructSize"] = Json::UInt(rd(r, 0, 4));
    m_json = o;
}

std::string SysParamPTZ::QueryAll(bool defaults)
{
    m_list.clear();
    Selector in;
    std::memset(in.mask, 0xFF, sizeof in.mask);
    const int r = query(m_dev.handle, in, &SysParamPTZ::append, this, defaults);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    m_lists[m_dev.key] = m_list;
    Json::Value out(Json::arrayValue);
    for (size_t i = 0; i < m_list.size(); ++i) {
        StructToJson(int(i));
        out.append(m_json);
    }
    return write(out);
}

int SysParamPTZ::SaveAll(std::string data)
{
    Json::Value v;
    if (data == "null" || !parse(data, v) || !v.isArray())
        return 0;
    // Only this device's channels of its own last query.
    auto it = m_lists.find(m_dev.key);
    if (it == m_lists.end() || it->second.empty())
        return 0;
    std::vector<Record> list = it->second;
    // Elements past the channels held are ignored.
    for (Json::ArrayIndex j = 0; j < v.size() && j < list.size(); ++j) {
        const Json::Value& e = v[j];
        if (!e.isObject())
            return 0;
        Record& r = list[j];
        int64_t n = 0;
        for (const auto& b : kLinkBytes) {
            if (!toInt(e[b.first], n))
                return 0;
            r[size_t(b.second)] = uint8_t(n);
        }
        int64_t signal = 0, focus = 0;
        if (!toInt(e["SignalType"], signal) || !toInt(e["FocusMode"], focus) || !toInt(e["Number"], n))
            return 0;
        r[15] = uint8_t((r[15] & 0x1F) | ((signal & 3) << 6) | ((focus & 1) << 5));
        // Low 32 bits: an answer saved back unchanged keeps its value.
        wr(r, 16, 4, uint64_t(n));
    }
    if (sharedAddresses(list, m_dev.analogChNum) >= 2 && m_dev.uiType != 50 && m_dev.uiType != 52)
        return kAddressConflict;
    const int r = send(m_dev.handle, list);
    if (r == 1)
        it->second = list;
    return r;
}

std::string SysParamPTZ::QueryOne(int channel)
{
    if (channel < 0 || channel > 255)
        return "err";
    m_one.assign(size_t(kSize), 0);
    wr(m_one, 0, 4, kSize);
    Selector in;
    in.mask[channel / 32] = 1u << (channel % 32);
    const int r = query(m_dev.handle, in, &SysParamPTZ::copyOne, this, false);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    m_ones[m_dev.key] = {channel, m_one};
    m_json = Json::Value(Json::objectValue);
    Json::Value& times = m_json["ChnCruiseTime"] = Json::Value(Json::arrayValue);
    for (int k = 0; k < 256; ++k)
        times.append(Json::Int(int8_t(m_one[size_t(kTimes + k)])));
    Json::Value& tours = m_json["Tour"] = Json::Value(Json::arrayValue);
    for (int t = 0; t < kTourCount; ++t) {
        Json::Value points(Json::arrayValue);
        for (int p = 0; p < kPoints; ++p) {
            Json::Value o(Json::objectValue);
            for (int b = 0; b < 4; ++b)
                o[kPointKeys[b]] = Json::UInt(m_one[size_t(kTours + 128 * t + 4 * p + b)]);
            points.append(o);
        }
        tours.append(points);
    }
    return write(m_json);
}

int SysParamPTZ::SaveOne(int channel, std::string data)
{
    Json::Value v;
    if (data == "null" || !parse(data, v) || !v.isObject() || channel < 0 || channel > 255)
        return 0;
    // The record of this device's query of this channel: another channel's
    // link settings never go out under this one's selector.
    auto it = m_ones.find(m_dev.key);
    if (it == m_ones.end() || it->second.first != channel)
        return 0;
    Record r = it->second.second;
    wr(r, 0, 4, kSize);
    const Json::Value& tours = v["Tour"];
    if (!tours.isArray())
        return 0;
    for (Json::ArrayIndex t = 0; t < Json::ArrayIndex(kTourCount); ++t) {
        const Json::Value& points = t < tours.size() ? tours[t] : Json::Value::nullSingleton();
        if (!points.isArray() && !points.isNull())
            return 0;
        for (Json::ArrayIndex p = 0; p < Json::ArrayIndex(kPoints); ++p) {
            const Json::Value& o = points.isArray() && p < points.size() ? points[p] : Json::Value::nullSingleton();
            if (!o.isObject() && !o.isNull())
                return 0;
            for (int b = 0; b < 4; ++b) {
                uint64_t u = 0;
                if (!toUInt(o.isObject() ? o[kPointKeys[b]] : Json::Value::nullSingleton(), u))
                    return 0;
                r[size_t(kTours + 128 * int(t) + 4 * int(p) + b)] = uint8_t(u);
            }
        }
    }
    wr(r, 4, 4, channel < 32 ? (1u << channel) : 0xFFFF0000u + uint32_t(channel));
    std::vector<Record> one{r};
    const int res = send(m_dev.handle, one);
    if (res == 1)
        it->second.second = r;
    return res;
}
