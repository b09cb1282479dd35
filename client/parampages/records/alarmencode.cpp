#include "alarmencode.h"

#include "mainencode.h"

using namespace parampage;

namespace {
constexpr int kAlarmType = 815, kMainType = 570;
}

AlarmEncode::AlarmEncode() : StreamEncodePage(kMainType, MainEncode::fields())
{
    m_reserved = false;
}

void AlarmEncode::forgetDevice(const void* key)
{
    StreamEncodePage::forgetDevice(key);
    m_alarm.erase(key);
}

std::string AlarmEncode::QueryAll(bool defaults)
{
    Records& alarm = m_alarm[m_dev.key];
    Records& main = records();
    alarm.clear();
    main.clear();
    uint8_t mask[32];
    allChannels(mask);
    int r = queryList(m_dev.handle, kAlarmType, kStreamRecordSize, mask, defaults, alarm);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    r = queryList(m_dev.handle, kMainType, kStreamRecordSize, mask, defaults, main);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < int(main.size()); ++i) {
        StructToJson(i);
        // A main stream without its alarm stream carries no "AlarmStream".
        if (size_t(i) < alarm.size()) {
            Json::Value s(Json::objectValue);
            s["ch"] = i;
            toJson(m_table, alarm[size_t(i)], s);
            m_json["AlarmStream"] = s;
        }
        a.append(m_json);
    }
    return write(a);
}

int AlarmEncode::SaveAll(std::string data)
{
    Records main;
    if (!applyArray(data, main))
        return 0;
    Records alarm = m_alarm[m_dev.key];
    Json::Value v;
    parse(data, v);
    for (Json::ArrayIndex j = 0; j < v.size(); ++j) {
        const Json::Value& s = member(v[j], "AlarmStream");
        if (s.isNull())
            continue;
        // An alarm stream the device never sent is not written.
        if (j >= alarm.size() || !fromJson(m_table, s, alarm[j]))
            return 0;
    }
    records() = main;
    m_alarm[m_dev.key] = alarm;
    if (!alarm.empty()) {
        const int r = setList(m_dev.handle, kAlarmType, m_alarm[m_dev.key]);
        if (r != 1)
            return r;
    }
    // A refused second set is reported as refused, not as success.
    return setList(m_dev.handle, kMainType, records());
}
