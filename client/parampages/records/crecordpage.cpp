#include "crecordpage.h"

#include "ZTNet.h"

#include <cstring>

namespace parampage {

namespace {

struct ListSink {
    Records* out;
    int size;
    Record* head = nullptr;
};

void append_item(void* item, void* user)
{
    auto* s = static_cast<ListSink*>(user);
    const auto* b = static_cast<const uint8_t*>(item);
    s->out->emplace_back(b, b + s->size);
}

void copy_struct(void* record, void* user, uint32_t size)
{
    auto* head = static_cast<Record*>(user == nullptr ? nullptr : static_cast<ListSink*>(user)->head);
    if (!head)
        return;
    const auto* b = static_cast<const uint8_t*>(record);
    head->assign(b, b + (size < head->size() ? size : head->size()));
}

} // namespace

void allChannels(uint8_t mask[32]) { std::memset(mask, 0xFF, 32); }

void oneChannel(uint8_t mask[32], int channel)
{
    std::memset(mask, 0, 32);
    if (channel >= 0 && channel < 256)
        mask[channel / 8] = uint8_t(1u << (channel % 8));
}

uint32_t channelField(int channel)
{
    return channel < 32 ? (1u << channel) : uint32_t(channel - 65536);
}

int queryStruct(void* handle, int type, Record& record)
{
    ListSink sink{nullptr, 0, &record};
    ZTNetQueryParamParam p{};
    p.type = uint32_t(type);
    p.input = record.data();
    p.struct_size = uint32_t(record.size());
    p.struct_callback = copy_struct;
    p.user = &sink;
    if (!handle)
        return 0;
    const size_t size = record.size();
    const int r = ZTNetQueryParam(handle, &p);
    record.resize(size, 0);
    return r;
}

const Json::Value& elementAt(const Json::Value& a, Json::ArrayIndex j)
{
    return a.isArray() && j < a.size() ? a[j] : Json::Value::nullSingleton();
}

int queryList(void* handle, int type, int size, const uint8_t* mask32, bool defaults, Records& out)
{
    uint8_t input[36];
    const uint32_t len = 36;
    std::memcpy(input, &len, 4);
    if (mask32)
        std::memcpy(input + 4, mask32, 32);
    ListSink sink{&out, size};
    ZTNetQueryParamParam p{};
    p.type = uint32_t(type);
    p.input = mask32 ? input : nullptr;
    p.list_size = uint32_t(size);
    p.list_callback = append_item;
    p.user = &sink;
    if (!handle)
        return 0;
    return defaults ? ZTNetQueryDefaultParam(handle, &p, 217) : ZTNetQueryParam(handle, &p);
}

int queryStructList(void* handle, int type, Record& head, int size, const uint8_t* mask32, bool defaults,
                    Records& out)
{
    uint8_t input[36];
    const uint32_t len = 36;
    std::memcpy(input, &len, 4);
    if (mask32)
        std::memcpy(input + 4, mask32, 32);
    const size_t headSize = head.size();
    ListSink sink{&out, size, &head};
    ZTNetQueryParamParam p{};
    p.type = uint32_t(type);
    p.input = mask32 ? input : nullptr;
    p.struct_size = uint32_t(headSize);
    p.struct_callback = copy_struct;
    p.list_size = uint32_t(size);
    p.list_callback = append_item;
    p.user = &sink;
    if (!handle)
        return 0;
    const int r = defaults ? ZTNetQueryDefaultParam(handle, &p, 217) : ZTNetQueryParam(handle, &p);
    head.resize(headSize, 0);
    return r;
}

int setList(void* handle, int type, Records& records)
{
    if (!handle || records.empty())
        return 0;
    const size_t size = records.front().size();
    std::vector<uint8_t> flat;
    flat.reserve(size * records.size());
    for (Record& r : records) {
        if (r.size() != size)
            return 0;
        wr(r, 0, 4, size);
        flat.insert(flat.end(), r.begin(), r.end());
    }
    ZTNetSetParamParam p{};
    p.type = uint32_t(type);
    p.list = flat.data();
    p.list_count = uint32_t(records.size());
    const int r = ZTNetSetParam(handle, &p);
    return r == 2 ? 2 : r ? 1 : 0;
}

int setStruct(void* handle, int type, Record& record)
{
    if (!handle || record.size() < 8)
        return 0;
    wr(record, 0, 4, record.size());
    ZTNetSetParamParam p{};
    p.type = uint32_t(type);
    p.record = record.data();
    const int r = ZTNetSetParam(handle, &p);
    return r == 2 ? 2 : r ? 1 : 0;
}

int setStructList(void* handle, int type, Record& head, Records& records)
{
    if (!handle || records.empty() || head.size() < 4)
        return 0;
    const size_t size = records.front().size();
    std::vector<uint8_t> flat;
    flat.reserve(size * records.size());
    for (Record& r : records) {
        if (r.size() != size)
            return 0;
        wr(r, 0, 4, size);
        flat.insert(flat.end(), r.begin(), r.end());
    }
    wr(head, 0, 4, head.size());
    ZTNetSetParamParam p{};
    p.type = uint32_t(type);
    p.record = head.data();
    p.list = flat.data();
    p.list_count = uint32_t(records.size());
    const int r = ZTNetSetParam(handle, &p);
    return r == 2 ? 2 : r ? 1 : 0;
}

void CRecordPage::StructToJson(int i)
{
    m_json = Json::Value(Json::objectValue);
    m_json["ch"] = i;
    const Record& rec = records()[size_t(i)];
    toJson(m_table, rec, m_json);
    extraToJson(rec, m_json);
}

std::string CRecordPage::answerAll()
{
    Json::Value a(Json::arrayValue);
    const int n = int(records().size());
    for (int i = 0; i < n; ++i) {
        StructToJson(i);
        a.append(m_json);
    }
    return write(a);
}

std::string CRecordPage::QueryAll(bool defaults)
{
    Records& cache = records();
    cache.clear();
    uint8_t mask[32];
    allChannels(mask);
    const int r = queryList(m_dev.handle, m_type, m_size, mask, defaults, cache);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    return answerAll();
}

int CRecordPage::readSingle(std::map<const void*, Record>& single, int channel)
{
    uint8_t mask[32];
    oneChannel(mask, channel);
    Records got;
    const int r = queryList(m_dev.handle, m_type, m_size, mask, false, got);
    // A refused or failed read keeps no record: the next save has nothing to send.
    if (r == 0 || r == 2 || got.empty()) {
        single.erase(m_dev.key);
        return r == 2 ? 2 : 0;
    }
    single[m_dev.key] = got.back();
    return r;
}

std::string CRecordPage::querySingle(std::map<const void*, Record>& single, int channel)
{
    if (channel < 0 || channel > 255)
        return "err";
    const int r = readSingle(single, channel);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    m_json = Json::Value(Json::objectValue);
    m_json["chn"] = channel;
    toJson(m_table, single[m_dev.key], m_json);
    return write(m_json);
}

int CRecordPage::saveSingle(std::map<const void*, Record>& single, int channel, const std::string& data)
{
    if (data == "null" || channel < 0 || channel > 255)
        return 0;
    Json::Value v;
    if (!parse(data, v) || !v.isObject())
        return 0;
    // Only a record this device answered is sent back.
    auto it = single.find(m_dev.key);
    if (it == single.end())
        return 0;
    Record one = it->second;
    if (!fromJson(m_table, v, one))
        return 0;
    wr(one, 0, 4, uint64_t(m_size));
    wr(one, 4, 4, channelField(channel));
    it->second = one;
    Records list{one};
    return setList(m_dev.handle, m_type, list);
}

bool CRecordPage::takeStruct(const std::string& data, Json::Value& v, Record& rec)
{
    // The record of this device's last query, or nothing is sent.
    if (data == "null" || !hasRecords() || records().size() != 1)
        return false;
    if (!parse(data, v) || !v.isObject())
        return false;
    rec = records().front();
    return fromJson(m_table, v, rec);
}

int CRecordPage::storeStruct(const Record& rec)
{
    records().front() = rec;
    return setStruct(m_dev.handle, m_type, records().front());
}

std::string CRecordPage::QueryOne(int channel)
{
    // The answer comes from the cache: a channel never cached is not asked.
    if (!hasRecords() || channel < 0 || size_t(channel) >= records().size())
        return "err";
    uint8_t mask[32];
    oneChannel(mask, channel);
    Records got;
    const int r = queryList(m_dev.handle, m_type, m_size, mask, false, got);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    if (!got.empty())
        records()[size_t(channel)] = got.front();
    StructToJson(channel);
    return write(m_json);
}

bool CRecordPage::applyArray(const std::string& data, Records& out)
{
    if (data == "null" || !hasRecords())
        return false;
    Json::Value v;
    if (!parse(data, v) || !v.isArray())
        return false;
    out = records();
    if (v.size() > out.size())
        return false;
    for (Json::ArrayIndex j = 0; j < v.size(); ++j) {
        if (!fromJson(m_table, v[j], out[j]) || !extraFromJson(v[j], out[j]))
            return false;
    }
    return true;
}

int CRecordPage::SaveAll(std::string data)
{
    Records next;
    if (!applyArray(data, next))
        return 0;
    records() = next;
    return setList(m_dev.handle, m_type, records());
}

} // namespace parampage
