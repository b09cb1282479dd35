#include "cstructpage.h"

#include "ZTNet.h"

#include <cstring>

namespace parampage {

namespace {

void copy_record(void* record, void* user, uint32_t size)
{
    auto* rec = static_cast<Record*>(user);
    const auto* b = static_cast<const uint8_t*>(record);
    std::memcpy(rec->data(), b, size < rec->size() ? size : rec->size());
}

} // namespace

int readRecord(void* handle, int type, Record& rec, Read how, bool defaults)
{
    std::fill(rec.begin(), rec.end(), 0);
    wr(rec, 0, 4, rec.size());
    if (!handle)
        return 0;
    if (how == Read::Buffer) {
        ZTNetQueryParamParamEx p{};
        p.type = uint32_t(type);
        p.struct_buffer = rec.data();
        p.struct_size = uint32_t(rec.size());
        return defaults ? ZTNetQueryDefaultParamEx(handle, &p, 217) : ZTNetQueryParamEx(handle, &p);
    }
    if (how == Read::Self) {
        const Record input = rec;
        return readRecordWith(handle, type, rec, input.data());
    }
    uint8_t input[36];
    const uint32_t len = 36;
    std::memcpy(input, &len, 4);
    std::memset(input + 4, 0xFF, 32);
    ZTNetQueryParamParam p{};
    p.type = uint32_t(type);
    p.input = how == Read::CallbackMask ? input : nullptr;
    p.struct_size = uint32_t(rec.size());
    p.struct_callback = copy_record;
    p.user = &rec;
    return defaults ? ZTNetQueryDefaultParam(handle, &p, 217) : ZTNetQueryParam(handle, &p);
}

int readRecordWith(void* handle, int type, Record& rec, const uint8_t* input)
{
    if (!handle)
        return 0;
    ZTNetQueryParamParam p{};
    p.type = uint32_t(type);
    p.input = const_cast<uint8_t*>(input);
    p.struct_size = uint32_t(rec.size());
    p.struct_callback = copy_record;
    p.user = &rec;
    return ZTNetQueryParam(handle, &p);
}

int sendRecord(void* handle, int type, Record& rec, std::vector<Record>* list)
{
    if (!handle || rec.size() < 8)
        return 0;
    wr(rec, 0, 4, rec.size());
    std::vector<uint8_t> flat;
    ZTNetSetParamParam p{};
    p.type = uint32_t(type);
    p.record = rec.data();
    if (list && !list->empty()) {
        const size_t size = list->front().size();
        for (Record& e : *list) {
            if (e.size() != size)
                return 0;
            wr(e, 0, 4, size);
            flat.insert(flat.end(), e.begin(), e.end());
        }
        p.list = flat.data();
        p.list_count = uint32_t(list->size());
    }
    const int r = ZTNetSetParam(handle, &p);
    return r == 2 ? 2 : r ? 1 : 0;
}

std::string answerOf(int result, const Json::Value& obj)
{
    if (result == 0)
        return "err";
    // A refused read holds the zeros it started from, not the device's values.
    if (result == 2)
        return "no_right";
    return write(obj);
}

bool takeInt(const Json::Value& obj, const char* key, int64_t& out)
{
    return toInt(member(obj, key), out);
}

bool putNumber(Record& rec, const Json::Value& obj, const char* key, int at, int width, bool whenPresent)
{
    const Json::Value& v = member(obj, key);
    if (whenPresent && v.isNull())
        return true;
    int64_t i = 0;
    if (!toInt(v, i)) {
        uint64_t u = 0;
        if (!toUInt(v, u))
            return false;
        i = int64_t(u);
    }
    wr(rec, at, width, uint64_t(i));
    return true;
}

bool putText(Record& rec, const Json::Value& obj, const char* key, int at, int width, bool whenPresent)
{
    const Json::Value& v = member(obj, key);
    if (whenPresent && v.isNull())
        return true;
    if (!v.isNull() && !v.isString())
        return false;
    storeText(rec, at, width, v.isString() ? v.asString() : std::string());
    return true;
}

std::string CStructPage::QueryAll(bool defaults)
{
    const bool d = defaults && m_defaults;
    Record rec(size_t(m_size), 0);
    const int r = readRecord(m_dev.handle, m_type, rec, m_how, d);
    if (!answered(r))
        return answerOf(r, m_json);
    m_json = Json::Value(Json::objectValue);
    toJson(m_table, rec, m_json);
    extraToJson(rec, m_json);
    m_records[m_dev.key] = rec;
    return write(m_json);
}

bool CStructPage::takeText(const std::string& data, Json::Value& v, Record& rec) const
{
    if (data == "null")
        return false;
    auto it = m_records.find(m_dev.key);
    if (it == m_records.end())
        return false;
    if (!parse(data, v) || !v.isObject())
        return false;
    rec = it->second;
    return true;
}

int CStructPage::SaveAll(std::string data)
{
    Json::Value v;
    Record rec;
    if (!takeText(data, v, rec))
        return 0;
    if (!fromJson(m_table, v, rec) || !extraFromJson(v, rec))
        return 0;
    m_records[m_dev.key] = rec;
    return sendRecord(m_dev.handle, m_type, m_records[m_dev.key]);
}

} // namespace parampage
