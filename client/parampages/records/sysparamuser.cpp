#include "sysparamuser.h"

#include "paramcodec.h"
#include "zt_device.h"

#include "ZTNet.h"

#include <json/json.h>

#include <cstring>

namespace {

using parampage::Field;
using parampage::Kind;
using parampage::Record;

constexpr uint32_t kType = 505;
constexpr size_t kHeadSize = 48, kUserSize = 272;
constexpr int kPassword = 8, kPassword2 = 16, kUserName = 24, kLongPassword = 80, kUserName2 = 112;
const char* const kShortPlaceholder = "********";

const Field kAccount[] = {
    {"Password", kPassword, Kind::Text, parampage::Save::Write, 8},
    {"Password2", kPassword2, Kind::Text, parampage::Save::Write, 8},
    {"c32Password", kLongPassword, Kind::Text, parampage::Save::Write, 32},
    {"UserName", kUserName, Kind::Text, parampage::Save::Write, 10},
    {"HaveSwitch", 34, Kind::U8},
    {"HaveUser", 35, Kind::U8},
    {"UserStatus", 36, Kind::U8},
    {"PageBit", 37, Kind::U8},
    {"UserSetRight", 40, Kind::U32},
    {"PreviewChannel", 44, Kind::U32},
    {"PlayBackChannel", 48, Kind::U32},
    {"BackupChannel", 52, Kind::U32},
    {"PtzControlChannel", 56, Kind::U32},
    {"UserPreview", 60, Kind::U8},
    {"UserPlayBack", 61, Kind::U8},
    {"UserBackup", 62, Kind::U8},
    {"UserPtzControl", 63, Kind::U8},
    {"UserName2", kUserName2, Kind::Text, parampage::Save::Write, 32},
    {"OnivfRight", 65, Kind::U8},
    {"PreviewChannel_EX", 144, Kind::Mask32, parampage::Save::Write, 8, 4, true},
    {"PlayBackChannel_EX", 176, Kind::Mask32, parampage::Save::Write, 8, 4, true},
    {"BackupChannel_EX", 208, Kind::Mask32, parampage::Save::Write, 8, 4, true},
    {"PtzControlChannel_EX", 240, Kind::Mask32, parampage::Save::Write, 8, 4, true},
};

std::string textOf(const Json::Value& v)
{
    return v.isString() ? v.asString() : std::string();
}

bool changedPassword(const Json::Value& e)
{
    // A missing "bChangedPsw" counts as changed.
    const Json::Value& c = e["bChangedPsw"];
    return c.isNull() || (c.isNumeric() ? c.asDouble() != 0 : c.isBool() ? c.asBool() : true);
}

bool unsignedOf(const Json::Value& e, const char* key, uint64_t& out)
{
    return parampage::toUInt(e[key], out);
}

} // namespace

void SysParamUSer::onHead(void* record, void* user, uint32_t size)
{
    auto* self = static_cast<SysParamUSer*>(user);
    std::memcpy(self->m_head.data(), record, std::min<size_t>(size, kHeadSize));
}

void SysParamUSer::onUser(void* item, void* user)
{
    const auto* p = static_cast<const uint8_t*>(item);
    static_cast<SysParamUSer*>(user)->m_users.emplace_back(p, p + kUserSize);
}

void SysParamUSer::StructToJson(int index)
{
    const Record& r = m_users.at(size_t(index));
    Json::Value o(Json::objectValue);
    o["ch"] = index;
    parampage::toJson(parampage::table(kAccount), r, o);
    o["UserRtsp"] = (r[64] >> 4) & 1;
    if (masked()) {
        const bool hasLong = !parampage::readText(r, kLongPassword, 32).empty();
        o["Password"] = kShortPlaceholder;
        o["Password2"] = kShortPlaceholder;
        o["c32Password"] = hasLong ? "*************" : "";
        o["IsHavePsw"] = hasLong ? 1 : 0;
        o["bChangedPsw"] = 0;
    }
    m_json = o;
}

std::string SysParamUSer::QueryAll(bool defaults)
{
    m_users.clear();
    if (!m_dev.handle)
        return "err";
    ZTNetQueryParamParam p{};
    p.type = kType;
    p.struct_size = uint32_t(kHeadSize);
    p.struct_callback = &SysParamUSer::onHead;
    p.list_size = uint32_t(kUserSize);
    p.list_callback = &SysParamUSer::onUser;
    p.user = this;
    if (defaults) {
        if (ZTNetQueryDefaultParam(m_dev.handle, &p, 217) == 0)
            return "err";
    } else {
        const int r = ZTNetQueryParam(m_dev.handle, &p);
        if (r == 2)
            return "no_right";
        if (r != 1)
            return "err";
    }
    m_devices[m_dev.key] = Accounts{m_head, m_users};
    Json::Value list(Json::arrayValue);
    for (size_t i = 0; i < m_users.size(); ++i) {
        StructToJson(int(i));
        list.append(m_json);
    }
    return parampage::write(list);
}

std::string SysParamUSer::QueryAll(std::string data)
{
    Json::Value req;
    if (!parampage::parse(data, req) || !req.isObject())
        return "err";
    uint64_t client = 0;
    m_client = parampage::toUInt(req["nClient"], client) ? uint32_t(client) : 0;
    return QueryAll(false);
}

int SysParamUSer::send()
{
    if (!m_dev.handle || m_users.empty())
        return 0;
    m_devices[m_dev.key] = Accounts{m_head, m_users};
    std::vector<uint8_t> list;
    list.reserve(m_users.size() * kUserSize);
    for (const Record& r : m_users)
        list.insert(list.end(), r.begin(), r.end());
    ZTNetSetParamParam p{};
    p.type = kType;
    p.record = m_head.data();
    p.list = list.data();
    p.list_count = uint32_t(m_users.size());
    const int r = ZTNetSetParam(m_dev.handle, &p);
    return r == 2 ? 2 : r != 0 ? 1 : 0;
}

int SysParamUSer::SaveAll(std::string data)
{
    Json::Value list;
    if (data == "null" || !parampage::parse(data, list) || !list.isArray() || list.empty())
        return 0;
    // Only this device's own accounts, as its last query read them.
    auto held = m_devices.find(m_dev.key);
    if (held == m_devices.end() || held->second.users.empty())
        return 0;
    m_head = held->second.head;
    m_users = held->second.users;
    for (const Json::Value& e : list)
        if (!e.isObject())
            return 0;
    const Json::Value& first = list[0];
    // Never reads a stored record beyond those of the last query.
    auto storedLong = [this](Json::ArrayIndex j) {
        return j < m_users.size() ? parampage::readText(m_users[j], kLongPassword, 32) : std::string();
    };
    if (!first["needCheckPswSame"].isNull()) {
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            if (!changedPassword(list[i]) || list[i]["bChangedPsw"].isNull())
                continue;
            const std::string mine = textOf(list[i]["c32Password"]);
            for (Json::ArrayIndex j = 0; j < list.size(); ++j) {
                if (j == i)
                    continue;
                const bool other = !list[j]["bChangedPsw"].isNull() && changedPassword(list[j]);
                if (mine == (other ? textOf(list[j]["c32Password"]) : storedLong(j)))
                    return 21;
            }
        }
    }
    if (!first["CheckCurPsw"].isNull()) {
        const std::string login = m_pDevice ? m_pDevice->login_password() : std::string();
        if (textOf(first["CheckCurPsw"]) != login)
            return 22;
    }
    // The new values go to a copy: a refused element changes nothing.
    std::vector<Record> users = m_users;
    for (Json::ArrayIndex i = 0; i < list.size() && i < users.size(); ++i) {
        const Json::Value& e = list[i];
        Record& r = users[i];
        parampage::storeText(r, kUserName, 10, textOf(e["UserName"]));
        // Masked, the placeholder keeps the stored password; a new one is written.
        for (const auto& f : {std::make_pair("Password", kPassword), std::make_pair("Password2", kPassword2)}) {
            const std::string t = textOf(e[f.first]);
            if (!masked() || t != kShortPlaceholder)
                parampage::storeText(r, f.second, 8, t);
        }
        if (changedPassword(e))
            parampage::storeText(r, kLongPassword, 32, textOf(e["c32Password"]));
        parampage::storeText(r, kUserName2, 32, textOf(e["UserName2"]));
        uint64_t v = 0;
        if (!unsignedOf(e, "HaveSwitch", v))
            return 0;
        r[34] = uint8_t(v);
        if (!unsignedOf(e, "HaveUser", v))
            return 0;
        r[35] = uint8_t(v);
        if (i == 0)
            continue; // the administrator's rights are never changed
        static const std::pair<const char*, int> words[] = {{"UserSetRight", 40},   {"PreviewChannel", 44},
                                                            {"PlayBackChannel", 48}, {"BackupChannel", 52},
                                                            {"PtzControlChannel", 56}};
        for (const auto& w : words) {
            uint32_t m = 0;
            if (!parampage::toMask(e[w.first], m))
                return 0;
            parampage::wr(r, w.second, 4, m);
        }
        static const std::pair<const char*, int> bytes[] = {
            {"UserPreview", 60}, {"UserPlayBack", 61}, {"UserBackup", 62}, {"UserPtzControl", 63}, {"OnivfRight", 65}};
        for (const auto& b : bytes) {
            if (!unsignedOf(e, b.first, v))
                return 0;
            r[size_t(b.second)] = uint8_t(v);
        }
        if (!unsignedOf(e, "UserRtsp", v))
            return 0;
        r[64] = uint8_t((r[64] & ~0x10u) | ((v & 1u) << 4));
        static const std::pair<const char*, int> ext[] = {{"PreviewChannel_EX", 144},
                                                          {"PlayBackChannel_EX", 176},
                                                          {"BackupChannel_EX", 208},
                                                          {"PtzControlChannel_EX", 240}};
        for (const auto& x : ext) {
            const Json::Value& a = e[x.first];
            if (!a.isArray())
                continue;
            for (Json::ArrayIndex k = 0; k < 8 && k < a.size(); ++k) {
                const Json::Value& item = a[k]["item"];
                uint32_t m = 0;
                if (!item.isNumeric() || !parampage::toMask(item, m))
                    return 0;
                parampage::wr(r, x.second + int(k) * 4, 4, m);
            }
        }
    }
    m_users = users;
    return send();
}

int SysParamUSer::ModifyPassword(std::string data)
{
    if (QueryAll(false) == "err" || m_users.empty())
        return 0;
    Record& admin = m_users.front();
    parampage::storeText(admin, kPassword, 8, data);
    parampage::storeText(admin, kPassword2, 8, data);
    parampage::storeText(admin, kLongPassword, 32, data);
    return send();
}
