#include "quilmclosto.h"

#include "ZTNet.h"

#include <cstring>

using namespace parampage;

namespace {

constexpr uint32_t kType = 805;

const Field kGlobal[] = {
    {"CloudType", 4, Kind::U8},
    {"Dropboxtoken", 5, Kind::Text, Save::Write, 128},
    {"cloudEnable", 133, Kind::U8},
    {"HttpsEnable", 134, Kind::U8, Save::ReadOnly},
    {"SupportVideo", 135, Kind::U8, Save::ReadOnly},
    {"MaxChnRecNum", 136, Kind::U8, Save::ReadOnly},
    {"CloudOverwrite", 137, Kind::U8},
    {"CloudStatus", 138, Kind::U8},
    {"IntervalTime", 139, Kind::U8},
    {"VideoType", 140, Kind::U8},
    {"ChnRecordEnable", 164, Kind::Mask32, Save::Zeroed, 8},
};

const Field kChannel[] = {
    {"ChannelMask", 4, Kind::U32, Save::Zeroed, 8},
    {"DriveName", 36, Kind::Text, Save::Write, 64},
    {"MotionEnable", 100, Kind::U8},
    {"VideoBKFormat", 101, Kind::U8},
    {"StreamType", 102, Kind::U8},
    {"RecordTime", 103, Kind::U8},
    {"MotionRecordEnable", 104, Kind::U8},
    {"IoAlamRecordEnable", 105, Kind::U8},
    {"PirRecordEnable", 106, Kind::U8},
    {"IntelRecordEnable", 107, Kind::U8},
};

} // namespace

void QuilmCloSto::copyRecord(void* record, void* user, uint32_t size)
{
    auto* page = static_cast<QuilmCloSto*>(user);
    std::memcpy(page->m_record.data(), record, size < uint32_t(kSize) ? size : uint32_t(kSize));
}

void QuilmCloSto::append(void* item, void* user)
{
    const auto* b = static_cast<const uint8_t*>(item);
    static_cast<QuilmCloSto*>(user)->m_list.emplace_back(b, b + kEntry);
}

void QuilmCloSto::StructToJson(int index)
{
    m_json = Json::Value(Json::objectValue);
    m_json["ch"] = index;
    toJson(table(kGlobal), m_record, m_json);
    toJson(table(kChannel), m_list.at(size_t(index)), m_json);
}

std::string QuilmCloSto::QueryAll(bool defaults)
{
    m_record.assign(size_t(kSize), 0);
    m_list.clear();
    // A failed query leaves this device nothing to save.
    m_kept.erase(m_dev.key);
    if (!m_dev.handle)
        return "err";
    uint8_t input[36];
    const uint32_t len = 36;
    std::memcpy(input, &len, 4);
    std::memset(input + 4, 0xFF, 32);
    ZTNetQueryParamParam p{};
    p.type = kType;
    p.input = input;
    p.struct_size = kSize;
    p.struct_callback = &QuilmCloSto::copyRecord;
    p.list_size = kEntry;
    p.list_callback = &QuilmCloSto::append;
    p.user = this;
    const int r = defaults ? ZTNetQueryDefaultParam(m_dev.handle, &p, 217) : ZTNetQueryParam(m_dev.handle, &p);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    m_kept[m_dev.key] = {m_record, m_list};
    Json::Value out(Json::arrayValue);
    for (size_t i = 0; i < m_list.size(); ++i) {
        StructToJson(int(i));
        out.append(m_json);
    }
    return write(out);
}

int QuilmCloSto::SaveAll(std::string data)
{
    Json::Value v;
    if (data == "null" || !parse(data, v) || !v.isArray())
        return 0;
    auto it = m_kept.find(m_dev.key);
    if (it == m_kept.end())
        return 0;
    Record rec = it->second.first;
    std::vector<Record> list = it->second.second;
    // Elements map to entries by position; surplus elements are ignored.
    for (Json::ArrayIndex j = 0; j < v.size() && j < list.size(); ++j) {
        if (!v[j].isObject() || !fromJson(table(kChannel), v[j], list[j]))
            return 0;
        wr(list[j], 0, 4, kEntry);
    }
    // The global settings of the element "curCh" names (missing: 0); none there: zeros.
    uint64_t c = 0;
    const Json::Value& first = v.empty() ? Json::Value::nullSingleton() : v[0];
    if (!first.isNull() && !first.isObject())
        return 0;
    if (first.isObject()) {
        const Json::Value& cur = first["curCh"];
        int64_t i = 0;
        if (!toInt(cur, i) || i < 0)
            return 0;
        c = uint64_t(i);
    }
    const Json::Value none(Json::objectValue);
    const Json::Value& global = c < v.size() && v[Json::ArrayIndex(c)].isObject() ? v[Json::ArrayIndex(c)] : none;
    if (!fromJson(table(kGlobal), global, rec))
        return 0;
    wr(rec, 0, 4, kSize);
    std::vector<uint8_t> flat;
    for (const Record& e : list)
        flat.insert(flat.end(), e.begin(), e.end());
    ZTNetSetParamParam p{};
    p.type = kType;
    p.record = rec.data();
    p.list = flat.empty() ? nullptr : flat.data();
    p.list_count = uint32_t(list.size());
    const int r = ZTNetSetParam(m_dev.handle, &p);
    if (r == 1)
        it->second = {rec, list};
    return r == 2 ? 2 : r ? 1 : 0;
}
