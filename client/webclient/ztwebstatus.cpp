#include "ztwebstatus.h"

#include "zt_report_json.h"

#include <algorithm>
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

ztbackend::WalkContext context(const Device& device)
{
    return {qBound(0, device.channels, 256), device.type};
}

// The channel information slot's fields, as the access layer reads a record
// of its report (from the slot's start).
Json::Value slotToJson(const quint8* slot, const Device& device)
{
    return ztbackend::to_json(ztbackend::layout(ztbackend::layouts::kRemoteChannel), slot, kChannelInfoSlot,
                              context(device));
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
        a.append(slotToJson(slot.data(), device));
    }
    return a;
}

} // namespace

Json::Value chnStatusRptToJson(const quint8* p)
{
    // Without the hybrid DVR's version keys, which reportToJson adds.
    return ztbackend::to_json(ztbackend::layout(ztbackend::layouts::kAllStatus), p, kAllStatusSize, {0, 0});
}

Json::Value remoteChnStatusRptToJson(const quint8* info)
{
    std::vector<quint8> slot(kChannelInfoSlot, 0);
    std::memcpy(slot.data() + kChannelInfoOffset, info, kChannelInfoSlot - kChannelInfoOffset);
    return slotToJson(slot.data(), Device());
}

// Through the access layer's report table and its one walker: the event's
// data is the JSON report the access layer makes of the same bytes.
bool reportToJson(quint16 kind, const void* data, uint length, const Device& device, Json::Value& out)
{
    switch (kind) {
    case 190:
    case 610: {
        const ztbackend::ReportRow* row = ztbackend::report_row(kind, device.type, device.alarmChns);
        if (!row) {
            // The short channel state reaches the client from an NVR only.
            out = Json::Value();
            return true;
        }
        const std::vector<quint8> r = copied(data, length, row->size);
        out = ztbackend::to_json(row->layout, r.data(), row->size, context(device));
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
