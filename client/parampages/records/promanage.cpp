#include "promanage.h"

#include "cstructpage.h"

#include "ZTNet.h"

#include <cstring>

using namespace parampage;

namespace {

constexpr uint32_t kType = 589;

const Field kEntryFields[] = {
    {"ProtocolMask", 4, Kind::U32},
    {"EnableSubStream", 8, Kind::U8},
    {"ProtocolName", 12, Kind::Text, Save::Write, 16},
    {"MainPort", 28, Kind::U32},
    {"MainType", 32, Kind::U8},
    {"MainTransmisson", 33, Kind::U8},
    {"MainSourcePath", 36, Kind::Text, Save::Write, 120},
    {"SubPort", 156, Kind::U32},
    {"SubType", 160, Kind::U8},
    {"SubTransmisson", 161, Kind::U8},
    {"SubSourcePath", 164, Kind::Text, Save::Write, 120},
};

} // namespace

void ProManage::append(void* item, void* user)
{
    const auto* b = static_cast<const uint8_t*>(item);
    static_cast<ProManage*>(user)->m_list.emplace_back(b, b + kEntry);
}

void ProManage::StructToJson(int index)
{
    m_json = Json::Value(Json::objectValue);
    m_json["ch"] = index;
    toJson(table(kEntryFields), m_list.at(size_t(index)), m_json);
}

std::string ProManage::QueryAll(bool defaults)
{
    m_list.clear();
    // A failed query leaves this device nothing to save.
    m_lists.erase(m_dev.key);
    if (!m_dev.handle)
        return "err";
    uint8_t input[36];
    const uint32_t len = 36;
    std::memcpy(input, &len, 4);
    std::memset(input + 4, 0xFF, 32);
    ZTNetQueryParamParam p{};
    p.type = kType;
    p.input = input;
    p.list_size = kEntry;
    p.list_callback = &ProManage::append;
    p.user = this;
    const int r = defaults ? ZTNetQueryDefaultParam(m_dev.handle, &p, 217) : ZTNetQueryParam(m_dev.handle, &p);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    m_lists[m_dev.key] = m_list;
    Json::Value out(Json::arrayValue);
    for (size_t i = 0; i < m_list.size(); ++i) {
        StructToJson(int(i));
        out.append(m_json);
    }
    return write(out);
}

int ProManage::SaveAll(std::string data)
{
    Json::Value v;
    if (data == "null" || !parse(data, v) || !v.isArray())
        return 0;
    auto it = m_lists.find(m_dev.key);
    if (it == m_lists.end() || it->second.empty())
        return 0;
    std::vector<Record> list = it->second;
    // Elements map to entries by position; surplus elements are ignored.
    for (Json::ArrayIndex j = 0; j < v.size() && j < list.size(); ++j) {
        if (!v[j].isObject())
            return 0;
        if (!fromJson(table(kEntryFields), v[j], list[j]))
            return 0;
    }
    // No record: the SDK sends the list behind the empty struct.
    ZTNetSetParamParam p{};
    std::vector<uint8_t> flat;
    for (Record& e : list) {
        wr(e, 0, 4, kEntry);
        flat.insert(flat.end(), e.begin(), e.end());
    }
    p.type = kType;
    p.list = flat.data();
    p.list_count = uint32_t(list.size());
    const int r = ZTNetSetParam(m_dev.handle, &p);
    if (r == 1)
        it->second = list;
    return r == 2 ? 2 : r ? 1 : 0;
}
