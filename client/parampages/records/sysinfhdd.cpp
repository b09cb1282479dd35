#include "sysinfhdd.h"

#include "cstructpage.h"

#include "ZTNet.h"

#include <cstring>

using namespace parampage;

namespace {

constexpr int kType = 503, kHead = 912, kDisk = 48;

struct Sink {
    Record* head;
    std::vector<Record>* disks;
};

void copy_head(void* record, void* user, uint32_t size)
{
    auto* s = static_cast<Sink*>(user);
    std::memcpy(s->head->data(), record, size < s->head->size() ? size : s->head->size());
}

void append_disk(void* item, void* user)
{
    auto* s = static_cast<Sink*>(user);
    const auto* b = static_cast<const uint8_t*>(item);
    s->disks->emplace_back(b, b + kDisk);
}

uint64_t rd64(const Record& r, int at) { return uint64_t(rd(r, at, 4)) | uint64_t(rd(r, at + 4, 4)) << 32; }

} // namespace

void SysInfHdd::StructToJson(int index)
{
    m_json = Json::Value(Json::objectValue);
    m_json["OverWrite"] = Json::Int(int8_t(m_head[4]));
    m_json["RecordState"] = Json::Int(int8_t(m_head[5]));
    m_json["ESataRecEnable"] = Json::Int(int8_t(m_head[7]));
    Json::Value& list = m_json["OverWriteList"] = Json::Value(Json::arrayValue);
    for (int k = 0; k < 24; ++k)
        list.append(readText(m_head, 528 + 16 * k, 16));
    const Record& d = m_disks.at(size_t(index));
    // KiB to MiB, cut to 32 bits.
    m_json["HddTotalSize"] = Json::UInt(uint32_t(rd64(d, 16) >> 10));
    m_json["HddFreeSize"] = Json::UInt(uint32_t(rd64(d, 24) >> 10));
    m_json["HddFreeRecord"] = Json::UInt(rd(d, 32, 4));
    m_json["HddState"] = Json::UInt(rd(d, 8, 4));
    m_json["HddFreeRecord_Min"] = Json::UInt(d[42]);
    m_json["HddType"] = Json::Int(int8_t(d[40]));
    m_json["HddNo"] = Json::Int(int8_t(d[41]));
}

std::string SysInfHdd::QueryAll(bool defaults)
{
    m_disks.clear();
    m_head.assign(kHead, 0);
    wr(m_head, 0, 4, kHead);
    Sink sink{&m_head, &m_disks};
    ZTNetQueryParamParam p{};
    p.type = kType;
    p.struct_size = kHead;
    p.struct_callback = copy_head;
    p.list_size = kDisk;
    p.list_callback = append_disk;
    p.user = &sink;
    int r = 0;
    if (m_dev.handle)
        r = defaults ? ZTNetQueryDefaultParam(m_dev.handle, &p, 217) : ZTNetQueryParam(m_dev.handle, &p);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    m_heads[m_dev.key] = m_head;
    Json::Value out(Json::arrayValue);
    for (size_t i = 0; i < m_disks.size(); ++i) {
        StructToJson(int(i));
        out.append(m_json);
    }
    return write(out);
}

int SysInfHdd::SaveAll(std::string data)
{
    Json::Value v;
    if (data == "null" || !parse(data, v) || !v.isArray())
        return 0;
    // A device this page never read gets nothing of another's head.
    auto it = m_heads.find(m_dev.key);
    if (it == m_heads.end())
        return 0;
    Record head = it->second;
    const Json::Value first = v.empty() ? Json::Value(Json::objectValue) : v[0];
    if (!first.isObject() || !putNumber(head, first, "OverWrite", 4, 1) || !putNumber(head, first, "ESataRecEnable", 7, 1))
        return 0;
    it->second = head;
    return sendRecord(m_dev.handle, kType, it->second);
}
