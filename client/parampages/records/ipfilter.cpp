#include "ipfilter.h"

#include "ZTNet.h"

#include <algorithm>
#include <cstring>

using namespace parampage;

namespace {

constexpr int kType = 547, kSize = 8, kEntry = 16;
const char* const kAddr[] = {"IPAddr_0", "IPAddr_1", "IPAddr_2", "IPAddr_3"};

struct Sink {
    Record* rec;
    std::vector<Record>* list;
};

void copy_head(void* record, void* user, uint32_t size)
{
    auto* s = static_cast<Sink*>(user);
    std::memcpy(s->rec->data(), record, size < s->rec->size() ? size : s->rec->size());
}

void append_entry(void* item, void* user)
{
    auto* s = static_cast<Sink*>(user);
    const auto* b = static_cast<const uint8_t*>(item);
    s->list->emplace_back(b, b + kEntry);
}

} // namespace

IPFilter::IPFilter() : CStructPage(kType, kSize, Table{nullptr, 0}, Read::CallbackMask, false) {}

void IPFilter::forgetDevice(const void* key)
{
    CStructPage::forgetDevice(key);
    m_entries.erase(key);
}

std::string IPFilter::QueryAll(bool)
{
    uint8_t mask[32];
    std::memset(mask, 0xFF, 32);
    return query(mask);
}

std::string IPFilter::QueryAll(std::string request)
{
    if (request == "null")
        return "err";
    Json::Value v;
    if (!parse(request, v))
        return "err";
    int64_t ch = 0;
    if (v.isObject() && !toInt(member(v, "ch"), ch))
        return "err";
    uint8_t mask[32];
    std::memset(mask, ch == 0 ? 0 : 0xFF, 32);
    if (ch == 0)
        mask[0] = mask[1] = 0xFF;
    return query(mask);
}

std::string IPFilter::query(const uint8_t mask[32])
{
    Record rec(kSize, 0);
    wr(rec, 0, 4, kSize);
    std::vector<Record> list;
    uint8_t input[36];
    const uint32_t len = 36;
    std::memcpy(input, &len, 4);
    std::memcpy(input + 4, mask, 32);
    Sink sink{&rec, &list};
    ZTNetQueryParamParam p{};
    p.type = kType;
    p.input = input;
    p.struct_size = kSize;
    p.struct_callback = copy_head;
    p.list_size = kEntry;
    p.list_callback = append_entry;
    p.user = &sink;
    const int r = m_dev.handle ? ZTNetQueryParam(m_dev.handle, &p) : 0;
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    // The answer ends at the first empty entry.
    int count = 0;
    while (count < int(list.size()) && list[size_t(count)][8] != 0)
        ++count;
    m_records[m_dev.key] = rec;
    std::vector<size_t> slots;
    for (size_t i = 0; i < list.size(); ++i)
        if (i < size_t(count) || list[i][8] == 0)
            slots.push_back(i);
    m_entries[m_dev.key] = Entries{list, count, slots};
    Json::Value out(Json::objectValue);
    out["Count"] = count;
    // How long the list can grow: the shown entries and the empty ones
    // behind them (those in use behind a gap are never taken).
    out["MaxCount"] = int(m_entries[m_dev.key].slots.size());
    out["FilterSwitch"] = Json::UInt(rec[4]);
    Json::Value& info = out["IpInfo"];
    info = Json::Value(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        const Record& e = list[size_t(i)];
        Json::Value o(Json::objectValue);
        for (int k = 0; k < 4; ++k)
            o[kAddr[k]] = Json::UInt(e[size_t(8 + k)]);
        o["Enable"] = Json::UInt(e[12]);
        info.append(o);
    }
    return write(out);
}

int IPFilter::SaveAll(std::string data)
{
    Json::Value v;
    Record rec;
    if (!takeText(data, v, rec))
        return 0;
    Entries next = m_entries[m_dev.key];
    std::vector<Record>& list = next.list;
    const Json::Value& info = member(v, "IpInfo");
    if (!info.isNull() && !info.isArray())
        return 0;
    const int m = info.isArray() ? int(info.size()) : 0;
    // Elements go to the shown entries, then to the empty entries behind
    // them in order; an entry in use behind a gap is never overwritten.
    // Elements beyond the list's room are ignored: its length is the device's.
    const std::vector<size_t>& slots = next.slots;
    for (int i = 0; i < m && size_t(i) < slots.size(); ++i) {
        const Json::Value& e = info[Json::ArrayIndex(i)];
        if (!e.isObject())
            return 0;
        if (!putNumber(list[slots[size_t(i)]], e, "Enable", 12, 1))
            return 0;
        for (int k = 0; k < 4; ++k)
            if (!putNumber(list[slots[size_t(i)]], e, kAddr[k], 8 + k, 1))
                return 0;
    }
    // Only entries the answer showed or offered and the text left out are
    // emptied; those in use behind a gap were never shown and keep their bytes.
    for (size_t i = size_t(std::max(m, 0)); i < slots.size(); ++i)
        list[slots[i]][8] = 0;
    if (!putNumber(rec, v, "FilterSwitch", 4, 1))
        return 0;
    m_records[m_dev.key] = rec;
    m_entries[m_dev.key] = next;
    return sendRecord(m_dev.handle, kType, m_records[m_dev.key], &m_entries[m_dev.key].list);
}
