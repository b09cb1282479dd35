#include "ipcset.h"

#include "ZTNet.h"

#include <cstdio>

using namespace parampage;

namespace {

constexpr int kType = 530, kSize = 528, kSearchSize = 408, kNetType = 848, kNetSize = 832;
constexpr uint32_t kSearchMain = 310;

const Field kChannel[] = {
    {"IP0", 8, Kind::U8, Save::ReadOnly},
    {"IP1", 9, Kind::U8, Save::ReadOnly},
    {"IP2", 10, Kind::U8, Save::ReadOnly},
    {"IP3", 11, Kind::U8, Save::ReadOnly},
    {"Port", 12, Kind::U32, Save::ReadOnly},
    {"UserName", 16, Kind::Text, Save::ReadOnly, 36},
    {"UserPW", 52, Kind::Text, Save::ReadOnly, 36},
    {"ChnNo", 88, Kind::U8, Save::ReadOnly},
    {"Protocol", 89, Kind::U8, Save::ReadOnly},
    {"Enable", 90, Kind::U8, Save::ReadOnly},
    {"ChnMax", 91, Kind::U8, Save::ReadOnly},
    {"IPChnStatus", 92, Kind::U8, Save::ReadOnly},
    {"Version", 93, Kind::U8, Save::ReadOnly},
    {"switchmode", 94, Kind::U8, Save::ReadOnly},
    {"u64devType_Low", 96, Kind::I32, Save::ReadOnly},
    {"u64devType_High", 100, Kind::I32, Save::ReadOnly},
    {"macAddr", 104, Kind::Text, Save::ReadOnly, 36},
    {"IpcName", 140, Kind::Text, Save::ReadOnly, 36},
    {"DevType2", 176, Kind::Text, Save::ReadOnly, 36},
    {"Manufacturer", 212, Kind::Text, Save::ReadOnly, 36},
    {"SoftVersion", 248, Kind::Text, Save::ReadOnly, 36},
    {"DevAlias", 288, Kind::Text, Save::ReadOnly, 36},
    {"AliasPos", 324, Kind::U8, Save::ReadOnly},
    {"sIPAddr", 328, Kind::Text, Save::ReadOnly, 64},
    {"GateWay", 392, Kind::U8, Save::ReadOnly, 4},
    {"dns1", 396, Kind::U8, Save::ReadOnly, 4},
    {"dns2", 400, Kind::U8, Save::ReadOnly, 4},
    {"IEport", 404, Kind::U32, Save::ReadOnly},
    {"P2pUID", 410, Kind::Text, Save::ReadOnly, 32},
    {"poeflag", 442, Kind::U8, Save::ReadOnly},
    {"poePhyMode", 444, Kind::U8, Save::ReadOnly},
    {"Ipv6Addr", 456, Kind::Text, Save::ReadOnly, 64},
    {"netMode", 520, Kind::U8, Save::ReadOnly},
};

const Field kSearch[] = {
    {"Netmask", 8, Kind::U8, Save::ReadOnly, 4},
    {"GateWay", 12, Kind::U8, Save::ReadOnly, 4},
    {"Dns1", 16, Kind::U8, Save::ReadOnly, 4},
    {"Dns2", 20, Kind::U8, Save::ReadOnly, 4},
    {"port", 24, Kind::U32, Save::ReadOnly},
    {"WebPort", 28, Kind::U32, Save::ReadOnly},
    {"UserName", 40, Kind::Text, Save::ReadOnly, 36},
    {"UserPW", 76, Kind::Text, Save::ReadOnly, 36},
    {"Protocol", 148, Kind::U8, Save::ReadOnly},
    {"chnmax", 149, Kind::U8, Save::ReadOnly},
    {"Version", 150, Kind::U8, Save::ReadOnly},
    {"switchmode", 151, Kind::U8, Save::ReadOnly},
    {"MacAddr", 152, Kind::Text, Save::ReadOnly, 36},
    {"switchflag", 188, Kind::U8, Save::ReadOnly},
    {"portnum", 189, Kind::U8, Save::ReadOnly},
    {"NetWorekMode", 191, Kind::U8, Save::ReadOnly},
    {"DevTypeULLlo", 192, Kind::I32, Save::ReadOnly},
    {"DevTypeULLhi", 196, Kind::I32, Save::ReadOnly},
    {"hardware", 200, Kind::Text, Save::ReadOnly, 36},
    {"softversion", 236, Kind::Text, Save::ReadOnly, 36},
    {"devtype", 272, Kind::Text, Save::ReadOnly, 24},
    {"manufacturer", 296, Kind::Text, Save::ReadOnly, 40},
    {"MulChannel", 336, Kind::U8, Save::ReadOnly, 8},
    {"Ipv6Addr", 344, Kind::Text, Save::ReadOnly, 64},
};

// The keys of an add element: "always" keys read 0 or the empty text when
// missing; the families tested by another key are written by the page.
const Field kAdd[] = {
    {"ip", 328, Kind::Text, Save::Write, 64},
    {"Ipv6Addr", 456, Kind::Text, Save::WhenPresent, 64},
    {"port", 12, Kind::U32, Save::Write},
    {"protocol", 89, Kind::U8, Save::Write},
    {"username", 16, Kind::Text, Save::Write, 36},
    {"password", 52, Kind::Text, Save::Write, 36},
    {"manufacturer", 212, Kind::Text, Save::WhenPresent, 36},
    {"mac", 104, Kind::Text, Save::WhenPresent, 36},
    {"softversion", 248, Kind::Text, Save::WhenPresent, 36},
    {"devtype", 176, Kind::Text, Save::WhenPresent, 36},
    {"chnmax", 91, Kind::U8, Save::WhenPresent},
    {"WebPort", 404, Kind::U32, Save::WhenPresent},
    {"Version", 93, Kind::U8, Save::WhenPresent},
    {"switchflag", 408, Kind::U8, Save::WhenPresent},
    {"portnum", 409, Kind::U8, Save::WhenPresent},
    {"netMode", 520, Kind::U8, Save::WhenPresent},
};
// Four bytes written from "<prefix>0" .. "<prefix>3" when the key named first is present.
struct Family {
    const char* test;
    const char* keys[4];
    int offset;
};
const Family kAddFamilies[] = {
    {"Dns1_0", {"Dns1_0", "Dns1_1", "Dns1_2", "Dns1_3"}, 396},
    {"Dns2_0", {"Dns2_0", "Dns2_1", "Dns2_2", "Dns2_3"}, 400},
    // The mask is tested by "Netmask_0" but read from "mask_0" .. "mask_3".
    {"Netmask_0", {"mask_0", "mask_1", "mask_2", "mask_3"}, 284},
    {"GateWay_0", {"GateWay_0", "GateWay_1", "GateWay_2", "GateWay_3"}, 392},
};

const Field kModify[] = {
    {"devalias", 288, Kind::Text, Save::Write, 36},
    {"aliaspos", 324, Kind::U8, Save::Write},
    {"poeflag", 442, Kind::U8, Save::Write},
    {"netMode", 520, Kind::U8, Save::Write},
    {"ip", 328, Kind::Text, Save::Write, 64},
    {"Ipv6Addr", 456, Kind::Text, Save::WhenPresent, 64},
    {"netmask_0", 284, Kind::U8, Save::Write},
    {"netmask_1", 285, Kind::U8, Save::Write},
    {"netmask_2", 286, Kind::U8, Save::Write},
    {"netmask_3", 287, Kind::U8, Save::Write},
    {"port", 12, Kind::U32, Save::Write},
    {"protocol", 89, Kind::U8, Save::Write},
    {"poePhyMode", 444, Kind::U8, Save::Write},
    {"username", 16, Kind::Text, Save::Write, 36},
    {"password", 52, Kind::Text, Save::Write, 36},
    {"mac", 104, Kind::Text, Save::WhenPresent, 36},
    {"ChnNo", 88, Kind::U8, Save::WhenPresent},
    {"chnmax", 91, Kind::U8, Save::WhenPresent},
};
const Family kModifyGateway = {"GateWay_0", {"GateWay_0", "GateWay_1", "GateWay_2", "GateWay_3"}, 392};

const Field kNet[] = {
    {"ChannelMask", 4, Kind::Mask32, Save::Write},
    {"httpPort", 16, Kind::Mask32, Save::Write},
    {"mediaPort", 20, Kind::Mask32, Save::Write},
    {"Protocol", 24, Kind::Mask32, Save::Write},
    {"Version", 28, Kind::U8, Save::Write},
    {"netMode", 29, Kind::U8, Save::Write},
    {"DevType", 60, Kind::Text, Save::Write, 64},
    {"Manufacturer", 124, Kind::Text, Save::Write, 64},
    {"DevVersion", 188, Kind::Text, Save::Write, 64},
    {"oldIPAddr", 252, Kind::U8, Save::Zeroed, 4},
    {"ipaddr", 316, Kind::U8, Save::Zeroed, 4},
    {"submask", 380, Kind::U8, Save::Zeroed, 4},
    {"gateway", 444, Kind::U8, Save::Zeroed, 4},
    {"macaddr", 508, Kind::Text, Save::Write, 64},
    {"dns1", 572, Kind::U8, Save::Zeroed, 4},
    {"dns2", 636, Kind::U8, Save::Zeroed, 4},
    {"UserName", 700, Kind::Text, Save::Write, 32},
    {"Password", 732, Kind::Text, Save::Write, 32},
    {"Ipv6Addr", 764, Kind::Text, Save::WhenPresent, 64},
};

std::string addressKey(const Record& r, int at, int portAt)
{
    char key[32];
    std::snprintf(key, sizeof key, "%u.%u.%u.%u:%u", rd(r, at, 1), rd(r, at + 1, 1), rd(r, at + 2, 1), rd(r, at + 3, 1),
                  rd(r, portAt, 4));
    return key;
}

bool writeFamily(const Family& f, const Json::Value& obj, Record& rec)
{
    if (member(obj, f.test).isNull())
        return true;
    for (int k = 0; k < 4; ++k) {
        int64_t v = 0;
        if (!toInt(member(obj, f.keys[k]), v))
            return false;
        wr(rec, f.offset + k, 1, uint64_t(v));
    }
    return true;
}

// The device type of two unsigned 32-bit halves; false when either is no such number.
bool writeDevType(const Json::Value& obj, const char* hi, const char* lo, bool always, Record& rec, int at)
{
    const Json::Value& h = member(obj, hi);
    const Json::Value& l = member(obj, lo);
    if (!always && (h.isNull() || l.isNull()))
        return true;
    uint32_t high = 0, low = 0;
    if (!toMask(h, high) || !toMask(l, low))
        return false;
    wr(rec, at, 4, low);
    wr(rec, at + 4, 4, high);
    return true;
}

void appendSearch(void* item, void* user)
{
    auto* out = static_cast<Records*>(user);
    const auto* b = static_cast<const uint8_t*>(item);
    out->emplace_back(b, b + kSearchSize);
}

} // namespace

IPCSet::IPCSet() : CRecordPage(kType, kSize, table(kChannel)) {}

void IPCSet::forgetDevice(const void* key)
{
    CRecordPage::forgetDevice(key);
    m_search.erase(key);
    m_bound.erase(key);
}

std::string IPCSet::QueryAll(bool)
{
    Records& cache = records();
    cache.clear();
    uint8_t mask[32];
    allChannels(mask);
    // A request for the factory defaults reads the current channels.
    const int r = queryList(m_dev.handle, kType, kSize, mask, false, cache);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    return GetAll();
}

std::string IPCSet::GetAll()
{
    std::set<std::string>& bound = m_bound[m_dev.key];
    bound.clear();
    Json::Value a(Json::arrayValue);
    const Records& cache = records();
    for (size_t i = 0; i < cache.size(); ++i) {
        const Record& rec = cache[i];
        Json::Value o(Json::objectValue);
        o["ch"] = int(i);
        toJson(m_table, rec, o);
        char mask[20];
        std::snprintf(mask, sizeof mask, "%u.%u.%u.%u", rd(rec, 284, 1), rd(rec, 285, 1), rd(rec, 286, 1), rd(rec, 287, 1));
        o["mask"] = mask;
        a.append(o);
        if (rd(rec, 90, 1))
            bound.insert(addressKey(rec, 8, 12));
    }
    return write(a);
}

std::string IPCSet::QueryAll2()
{
    Records& found = m_search[m_dev.key];
    found.clear();
    if (!m_dev.handle)
        return "err";
    uint8_t reply[4] = {};
    ZTNetQueryTemporaryParamParam p{};
    p.main_type = kSearchMain;
    p.sub_type = 0;
    p.struct_size = sizeof reply;
    p.list_size = kSearchSize;
    p.list_callback = appendSearch;
    p.user = &found;
    const int r = ZTNetQueryTemporaryParam(m_dev.handle, &p);
    if (r == 0)
        return "err";
    // A refused search is no empty network.
    if (r == 2)
        return "no_right";
    Json::Value a(Json::arrayValue);
    if (found.size() == 1 && rd(found[0], 4, 1) == 0)
        return write(a); // the recorder found nothing
    const std::set<std::string>& bound = m_bound[m_dev.key];
    for (const Record& rec : found) {
        if (bound.count(addressKey(rec, 4, 24)) || readText(rec, 32, 8).compare(0, 3, "NVR") == 0)
            continue;
        Json::Value o(Json::objectValue);
        char ip[20];
        std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", rd(rec, 4, 1), rd(rec, 5, 1), rd(rec, 6, 1), rd(rec, 7, 1));
        o["IPAddr"] = ip;
        toJson(table(kSearch), rec, o);
        const char* const spread[] = {"Netmask", "GateWay", "Dns1", "Dns2"};
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 4; ++k)
                o[std::string(spread[g]) + "_" + std::to_string(k)] = int(rd(rec, 8 + 4 * g + k, 1));
        a.append(o);
    }
    return write(a);
}

int IPCSet::SaveAll(std::string data)
{
    Json::Value v;
    if (!parse(data, v))
        return 0;
    int64_t op = 0;
    if (v.isObject() && !toInt(v["type"], op))
        return 0;
    const Json::Value& d = v.isObject() ? v["data"] : Json::Value::nullSingleton();
    switch (op) {
    case 0: return AddIpc(d);
    case 1: return ModifyIPCInfo(d);
    case 2: return DeleteIpc(d);
    case 3: return setRemoteIpcNet(d);
    default: return 0;
    }
}

int IPCSet::AddIpc(const Json::Value& data)
{
    if (!hasRecords() || !data.isArray())
        return 0;
    Records& cache = records();
    const Json::ArrayIndex n = data.size();
    if (n < 1 || n > cache.size())
        return 0;
    // Applied to a copy: an element naming no cached channel fails the whole save, nothing sent.
    Records next = cache;
    Records list;
    for (Json::ArrayIndex j = 0; j < n; ++j) {
        const Json::Value& e = data[j];
        int64_t c = -1;
        if (!e.isObject() || !toInt(member(e, "boundchannel"), c) || c < 0 || c >= int64_t(next.size()))
            return 0;
        Record& rec = next[size_t(c)];
        if (!fromJson(table(kAdd), e, rec))
            return 0;
        for (const Family& f : kAddFamilies)
            if (!writeFamily(f, e, rec))
                return 0;
        if (!writeDevType(e, "DevTypeULLhi", "DevTypeULLlo", false, rec, 96))
            return 0;
        const Json::Value& mul = member(e, "MulChannel");
        if (!mul.isNull()) {
            for (Json::ArrayIndex k = 0; k < 8; ++k) {
                int64_t b = 0;
                if (!toInt(elementAt(mul, k), b))
                    return 0;
                wr(rec, 448 + int(k), 1, uint64_t(b));
            }
        }
        int64_t enable = 1;
        if (!member(e, "Enable").isNull() && !toInt(member(e, "Enable"), enable))
            return 0;
        wr(rec, 90, 1, uint64_t(enable));
        wr(rec, 4, 4, channelField(int(c)));
        wr(rec, 0, 4, kSize);
        list.push_back(rec);
    }
    // The edits stay whatever the device answers; only a new query undoes them.
    cache = next;
    return setList(m_dev.handle, kType, list);
}

int IPCSet::ModifyIPCInfo(const Json::Value& data)
{
    if (!hasRecords() || !data.isObject())
        return 0;
    Records& cache = records();
    int64_t c = -1;
    if (!toInt(member(data, "boundchannel"), c) || c < 0 || c >= int64_t(cache.size()))
        return 0;
    Record rec = cache[size_t(c)];
    if (!fromJson(table(kModify), data, rec) || !writeFamily(kModifyGateway, data, rec))
        return 0;
    wr(rec, 4, 4, channelField(int(c)));
    wr(rec, 0, 4, kSize);
    cache[size_t(c)] = rec;
    Records list{rec};
    return setList(m_dev.handle, kType, list);
}

int IPCSet::DeleteIpc(const Json::Value& data)
{
    if (!hasRecords() || !data.isArray() || data.empty())
        return 0;
    Records& cache = records();
    Records next = cache;
    Records list;
    for (Json::ArrayIndex j = 0; j < data.size() && j < next.size(); ++j) {
        int64_t d = -1;
        if (!data[j].isObject() || !toInt(member(data[j], "deleteindex"), d) || d < 0 || d >= int64_t(next.size()))
            return 0;
        wr(next[size_t(d)], 90, 1, 0);
        list.push_back(next[size_t(d)]);
    }
    if (list.empty())
        return 0;
    cache = next;
    return setList(m_dev.handle, kType, list);
}

int IPCSet::setRemoteIpcNet(const Json::Value& data)
{
    if (!data.isObject())
        return 0;
    Record rec(kNetSize, 0);
    if (!fromJson(table(kNet), data, rec) || !writeDevType(data, "DevTypeULL_High", "DevTypeULL_Low", true, rec, 8))
        return 0;
    wr(rec, 0, 4, kNetSize);
    Records list{rec};
    return setList(m_dev.handle, kNetType, list);
}
