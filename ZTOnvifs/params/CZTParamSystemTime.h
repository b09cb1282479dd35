// Device date, time, zone, daylight saving and NTP server (parameter type
// 524, record ZTNet_SysTemDateAndTime_s). The session also sets the device
// clock with it at login and reads the zone back for the event times.
#pragma once

#include "params/CZTParamBase.h"

class CZTParamSystemTime : public CZTParamBase {
public:
    bool QueryParamEx(const ZTNetQueryParamParamEx* param) override;
    bool SetParam(const ZTNetSetParamParam* param) override;

    int Get_Dev_SystemDateTime(ZTNet_SysTemDateAndTime_s& record);
    int GetNTPServer(ZTNet_SysTemDateAndTime_s& record);
    int Set_Dev_SystemDateTime(const ZTNet_SysTemDateAndTime_s& record);
    int SetNTPServer(const ZTNet_SysTemDateAndTime_s& record);

    // This computer's offset as a device zone text: "CST-08:00" for UTC+8,
    // "" at whole-hour offset 0 (the prefix is the record's first three
    // characters).
    static std::string local_zone_text(const std::string& prefix);
};
