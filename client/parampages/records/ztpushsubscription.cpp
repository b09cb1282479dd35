#include "ztpushsubscription.h"

using namespace parampage;

namespace {

constexpr int kType = 728, kSize = 620;

const Field kSubscription[] = {
    {"intellect", 10, Kind::U8},
    {"hddPush", 11, Kind::U8},
    {"hddPushSub", 12, Kind::Mask32},
    {"motionAlarm", 76, Kind::I32, Save::Zeroed, 8},
    {"pirAlarm", 108, Kind::I32, Save::Zeroed, 8},
    {"videoLoss", 140, Kind::I32, Save::Zeroed, 8},
    {"ioAlarm", 172, Kind::I32, Save::Zeroed, 8},
    {"lowPower", 204, Kind::I32, Save::Zeroed, 8},
    {"smartAlarm", 236, Kind::I32, Save::Zeroed, 8},
};

} // namespace

ZTPushSubscription::ZTPushSubscription() : CStructPage(kType, kSize, table(kSubscription), Read::Callback, true) {}

std::string ZTPushSubscription::QueryAll(bool defaults)
{
    Record rec(kSize, 0);
    const int r = readRecord(m_dev.handle, kType, rec, Read::Callback, defaults);
    if (r == 0)
        return "err";
    // A refused right answers "no_right", never zeros that read as nothing pushed.
    if (r == 2)
        return "no_right";
    m_json = Json::Value(Json::objectValue);
    toJson(m_table, rec, m_json);
    m_records[m_dev.key] = rec;
    return write(m_json);
}

int ZTPushSubscription::SaveAll(std::string data)
{
    Json::Value v;
    if (data == "null" || !parse(data, v) || !v.isObject())
        return 0;
    Record rec(kSize, 0);
    if (!fromJson(m_table, v, rec))
        return 0;
    return sendRecord(m_dev.handle, kType, rec);
}
