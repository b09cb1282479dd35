#include "devlog.h"

#include "paramcodec.h"

#include "ZTNet.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The device's time packing: byte 0 reserved, second, minute, hour, day,
// month, then a 16-bit year.
std::string timeText(const parampage::Record& r, int at)
{
    char b[32];
    std::snprintf(b, sizeof b, "%04u-%02u-%02u %02u:%02u:%02u", unsigned(parampage::rd(r, at + 6, 2)), unsigned(r[size_t(at) + 5]),
                  unsigned(r[size_t(at) + 4]), unsigned(r[size_t(at) + 3]), unsigned(r[size_t(at) + 2]),
                  unsigned(r[size_t(at) + 1]));
    return b;
}

void putTime(uint8_t* c, const Json::Value& req, const char* suffix)
{
    auto u = [&req, suffix](const char* key) {
        const Json::Value& v = req[std::string(key) + suffix];
        return v.isNumeric() ? uint32_t(v.asLargestUInt() & 0xFFFFFFFFu) : 0u;
    };
    c[0] = 0;
    c[1] = uint8_t(u("second"));
    c[2] = uint8_t(u("minute"));
    c[3] = uint8_t(u("hour"));
    c[4] = uint8_t(u("day"));
    c[5] = uint8_t(u("month"));
    const uint32_t y = u("year");
    c[6] = uint8_t(y);
    c[7] = uint8_t(y >> 8);
}

int32_t signedOf(const Json::Value& v)
{
    int64_t n = 0;
    return v.isNumeric() && parampage::toInt(v, n) ? int32_t(n) : 0;
}

Json::Value entryObject(const parampage::Record& e)
{
    using parampage::readText;
    Json::Value o(Json::objectValue);
    o["time"] = timeText(e, 0);
    o["Level"] = unsigned(e[8]);
    o["MainType"] = unsigned(e[9]);
    o["Operation"] = unsigned(parampage::rd(e, 12, 2));
    Json::Value info(Json::objectValue);
    switch (e[9]) {
    case 0:
        info["UserName"] = readText(e, 16, 12);
        info["TimeSrc"] = timeText(e, 28);
        info["TimeDst"] = timeText(e, 36);
        info["IPaddr"] = readText(e, 44, 20);
        break;
    case 1:
        info["UserName"] = readText(e, 16, 16);
        info["IPaddr"] = readText(e, 32, 32);
        break;
    case 2:
        info["ChnID"] = Json::UInt(parampage::rd(e, 16, 4));
        info["Record"] = unsigned(e[20]);
        break;
    case 3:
        info["UserName"] = readText(e, 16, 12);
        info["DstUser"] = readText(e, 28, 12);
        info["IPaddr"] = readText(e, 40, 24);
        break;
    case 4:
        info["UserName"] = readText(e, 16, 16);
        info["StartTime"] = timeText(e, 32);
        info["EndTime"] = timeText(e, 40);
        info["IPaddr"] = readText(e, 48, 16);
        break;
    case 5:
        info["UserName"] = readText(e, 16, 12);
        info["HddID"] = Json::UInt(parampage::rd(e, 28, 4));
        info["SeriorNo"] = readText(e, 32, 15);
        info["Result"] = int(int8_t(e[47]));
        info["IPaddr"] = readText(e, 48, 16);
        break;
    case 6:
        info["UserName"] = readText(e, 16, 16);
        info["Record"] = unsigned(e[32]);
        info["IPaddr"] = readText(e, 48, 16);
        break;
    default: break;
    }
    info["MaxSize"] = readText(e, 16, 48);
    o["LogInfo"] = info;
    return o;
}

} // namespace

void Devlog::ZTSearchLogCallback(const void* reply, uint32_t length, void* page)
{
    auto* self = static_cast<Devlog*>(page);
    if (!self || !reply || length < 8)
        return;
    const auto* p = static_cast<const uint8_t*>(reply);
    std::memcpy(&self->m_count, p, 4);
    std::memcpy(&self->m_length, p + 4, 4);
    // Never more than the reply holds, whatever its counts promise.
    const int64_t promised = int64_t(std::max(0, self->m_count)) * int64_t(std::max(0, self->m_length));
    const size_t take = size_t(std::min<int64_t>(promised, int64_t(length) - 8));
    self->m_entries.assign(p + 8, p + 8 + take);
    self->m_haveEntries = true;
}

std::string Devlog::QueryAll(std::string data)
{
    Json::Value req;
    if (!parampage::parse(data, req) || !req.isObject())
        return "err";
    std::memset(m_condition, 0, sizeof m_condition);
    putTime(m_condition, req, "1");
    putTime(m_condition + 8, req, "2");
    const int32_t mainType = signedOf(req["MainType"]);
    const int16_t subType = int16_t(signedOf(req["SubType"]));
    std::memcpy(m_condition + 16, &mainType, 4);
    std::memcpy(m_condition + 20, &subType, 2);
    m_count = 0;
    m_length = 0;
    m_entries.clear();
    m_haveEntries = false;
    if (!m_dev.handle)
        return "err";
    static_assert(sizeof(ZTNetLogCondition) == sizeof m_condition, "the device's 24-byte condition");
    ZTNetLogCondition condition;
    std::memcpy(&condition, m_condition, sizeof condition);
    ZTNetQueryLogParam q{&condition, this, &Devlog::ZTSearchLogCallback};
    if (ZTNetQueryLog(m_dev.handle, &q) == 0)
        return "err";
    if (!m_haveEntries)
        return "suc";
    Json::Value doc(Json::objectValue);
    doc["logArr"] = Json::Value(Json::arrayValue);
    if (m_length > 0) {
        const size_t stride = size_t(m_length);
        for (int32_t i = 0; i < m_count; ++i) {
            const size_t at = size_t(i) * stride;
            if (at >= m_entries.size())
                break; // entries the reply did not hold
            parampage::Record e(kEntrySize, 0);
            std::memcpy(e.data(), m_entries.data() + at, std::min({stride, size_t(kEntrySize), m_entries.size() - at}));
            doc["logArr"].append(entryObject(e));
        }
    }
    m_json = doc;
    return parampage::write(doc);
}
