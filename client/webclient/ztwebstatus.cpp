#include "ztwebstatus.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ztwebstatus {
namespace {

// A record copied into a zero-filled buffer of its full size.
std::vector<quint8> copied(const void* data, uint length, size_t size)
{
    std::vector<quint8> r(size, 0);
    if (data)
        std::memcpy(r.data(), data, std::min<size_t>(length, size));
    return r;
}

quint32 u32(const quint8* p, int at)
{
    return quint32(p[at]) | quint32(p[at + 1]) << 8 | quint32(p[at + 2]) << 16 | quint32(p[at + 3]) << 24;
}

int s8(const quint8* p, int at)
{
    return int(qint8(p[at]));
}

std::string timeText(const quint8* p, int at)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d-%02d-%02d", int(p[at] | p[at + 1] << 8), p[at + 2],
                  p[at + 3], p[at + 4], p[at + 5], p[at + 6]);
    return text;
}

Json::Value bytes(const quint8* p, int at, int n, int padTo = 0)
{
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < n; ++i)
        a.append(Json::UInt(p[at + i]));
    for (int i = n; i < padTo; ++i)
        a.append(Json::UInt(0));
    return a;
}

Json::Value words(const quint8* p, int at, int n)
{
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < n; ++i)
        a.append(Json::UInt(u32(p, at + 4 * i)));
    return a;
}

Json::Value channelState(const void* data, uint length, const Device& device)
{
    if (device.alarmChns) {
        const std::vector<quint8> r = copied(data, length, 616);
        const quint8* p = r.data();
        Json::Value v(Json::objectValue);
        v["Channel"] = Json::UInt(u32(p, 0));
        v["Status"] = Json::Int(qint32(u32(p, 4)));
        v["AlarmTime"] = timeText(p, 8);
        v["RecState"] = s8(p, 16);
        v["CurRecType"] = s8(p, 17);
        v["Schedule"] = s8(p, 18);
        v["RecEnable"] = s8(p, 19);
        v["ProtocolType"] = Json::UInt(u32(p, 20));
        v["Abilities"] = Json::UInt(u32(p, 24));
        v["IPCDevTypeFlag"] = Json::UInt(u32(p, 92));
        v["InputNum"] = Json::UInt(p[97]);
        v["OutputNum"] = Json::UInt(p[98]);
        v["bChnMode"] = Json::UInt(p[552]);
        v["AbilitiesEx"] = Json::UInt(u32(p, 560));
        v["u8WirelessIpcType"] = Json::UInt(p[564]);
        v["AbilitiesArr"] = words(p, 568, 8);
        return v;
    }
    // The short form reaches the client from an NVR only (as Data.Data).
    if (device.type != 3)
        return Json::Value();
    const std::vector<quint8> r = copied(data, length, 36);
    const quint8* p = r.data();
    Json::Value v(Json::objectValue);
    v["Channel"] = Json::UInt(u32(p, 0));
    v["Status"] = Json::Int(qint32(u32(p, 4)));
    v["AlarmTime"] = timeText(p, 8);
    v["ProtocolType"] = Json::UInt(u32(p, 16));
    v["Abilities"] = Json::UInt(u32(p, 20));
    v["IPCDevTypeFlag"] = Json::UInt(p[28]);
    Json::Value outer(Json::objectValue);
    outer["Data"] = v;
    return outer;
}

Json::Value channelInfos(const void* data, uint length, const Device& device)
{
    Json::Value a(Json::arrayValue);
    const auto* payload = static_cast<const quint8*>(data);
    // The stride is the first word; zero, negative or a short payload gives zero-filled slots.
    const qint64 stride = payload && length >= 4 ? qint64(qint32(u32(payload, 0))) : 0;
    std::vector<quint8> slot(kChannelInfoSlot);
    for (int i = 0; i < device.channels; ++i) {
        std::fill(slot.begin(), slot.end(), quint8(0));
        const qint64 at = stride * i;
        if (stride > 0 && at < qint64(length))
            std::memcpy(slot.data(), payload + at, size_t(std::min<qint64>(kChannelInfoSlot, qint64(length) - at)));
        a.append(remoteChnStatusRptToJson(slot.data() + kChannelInfoOffset));
    }
    return a;
}

} // namespace

Json::Value chnStatusRptToJson(const quint8* p)
{
    Json::Value v(Json::objectValue);
    v["AlarmTime"] = timeText(p, 0);
    const struct {
        const char* key;
        int at;
    } masks[] = {{"RecordEnable", 8}, {"RecordStatus", 12}, {"MotionEnable", 16}, {"MotionStatus", 20},
                 {"IOEnable", 24},    {"IOStatus", 28},     {"VLossStatus", 32},  {"AudioStatus", 336},
                 {"IntelligentChnStatus", 344}, {"IntelligentStatus", 372}, {"CameraCoverSwitch", 376},
                 {"CameraCoverState", 380}, {"PirEnable", 1408}, {"PirStatus", 1412}};
    for (const auto& m : masks)
        v[m.key] = Json::UInt(u32(p, m.at));
    v["HddStatus"] = bytes(p, 36, 8);
    v["RecordAllStatus"] = bytes(p, 300, 32);
    v["FtpNewVersFlag"] = Json::UInt(p[332]);
    v["zeroChSwitch"] = Json::UInt(p[335]);
    v["IntelligentChnStatusExt"] = words(p, 348, 6);
    v["MotionStatusExt"] = words(p, 384, 8);
    v["IOStatusExt"] = words(p, 416, 8);
    Json::Value ext(Json::arrayValue);
    for (int k = 0; k < 8; ++k)
        ext.append(bytes(p, 448 + 32 * k, 32));
    v["RecordAllStatusExt"] = ext;
    v["PIRStatusExt"] = words(p, 704, 8);
    v["SmokeStatusExt"] = words(p, 736, 8);
    v["PageIntelligentChn"] = bytes(p, 768, 128, 256);
    v["InputNum"] = bytes(p, 896, 256);
    v["OutputNum"] = bytes(p, 1152, 256);
    v["PlaybackState"] = Json::UInt(p[1960]);
    v["PageIntelligentChnExt"] = bytes(p, 1993, 128, 256);
    return v;
}

Json::Value remoteChnStatusRptToJson(const quint8* p)
{
    Json::Value v(Json::objectValue);
    v["DevTypeL"] = Json::UInt(u32(p, 0));
    v["DevTypeH"] = Json::UInt(u32(p, 4));
    const char* name = reinterpret_cast<const char*>(p + 8);
    v["CurChnName"] = QString::fromUtf8(name, int(strnlen(name, 20))).toStdString();
    const char* states[] = {"CurChnState", "RecState", "CurRecType", "MDState", "IOState",
                            "VLossState", "HddState", "MDSchedule", "AlarmSchedule"};
    for (int i = 0; i < 9; ++i)
        v[states[i]] = s8(p, 28 + i);
    v["ChannelNum"] = Json::UInt(p[37]);
    v["IPCDevTypeFlag"] = Json::UInt(p[38]);
    v["ProtocolType"] = Json::UInt(u32(p, 40));
    v["Abilities"] = Json::UInt(u32(p, 44));
    v["chnMode"] = s8(p, 176);
    v["u8WirelessIpcType"] = Json::UInt(p[177]);
    v["AbilitiesEx"] = Json::UInt(u32(p, 184));
    v["AbilitiesArr"] = words(p, 188, 8);
    return v;
}

bool reportToJson(quint16 kind, const void* data, uint length, const Device& device, Json::Value& out)
{
    switch (kind) {
    case 190:
        out = channelState(data, length, device);
        return true;
    case 610: {
        const std::vector<quint8> r = copied(data, length, kAllStatusSize);
        out = chnStatusRptToJson(r.data());
        if (device.type == 6) {
            out["OldVer"] = true;
            out["NewVer"] = true;
            out["DevType"] = true;
            out["VersFlag"] = Json::UInt(r[332]);
        }
        return true;
    }
    case 611:
        out = channelInfos(data, length, device);
        return true;
    default:
        return false;
    }
}

} // namespace ztwebstatus
