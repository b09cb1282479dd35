// The device's status reports as the web client reads them: a channel's
// state (190), the status of all channels (610) and the information of
// every channel (611), each turned into the JSON of its status event.
// Short payloads read as if their missing tail were zero; nothing is read
// outside the payload.
#pragma once

#include <QtGlobal>

#include <json/json.h>

namespace ztwebstatus {

// What the window knows of its device from the login.
struct Device {
    int type = 0;          // 3 NVR, 6 hybrid DVR
    bool alarmChns = false; // "GetAlarmChns" of the login reply: the long 190 form
    int channels = 0;
};

constexpr int kAllStatusSize = 2220;
constexpr int kChannelInfoSlot = 312;
constexpr int kChannelInfoOffset = 8; // the record follows an 8-byte prefix

// The 610 record (kAllStatusSize bytes).
Json::Value chnStatusRptToJson(const quint8* record);
// One channel information record (at least kChannelInfoSlot - 8 bytes).
Json::Value remoteChnStatusRptToJson(const quint8* info);
// The event data of report kind; false for kinds the client is not given.
bool reportToJson(quint16 kind, const void* data, uint length, const Device& device, Json::Value& out);

} // namespace ztwebstatus
