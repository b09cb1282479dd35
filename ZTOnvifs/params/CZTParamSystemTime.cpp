#include "params/CZTParamSystemTime.h"
#include "comm/onvif_util.h"

#include "comm/tz_rules.h"
#include "params/param_call.h"
#include "soapDeviceBindingProxy.h"

#include <cstdio>
#include <ctime>

namespace {

std::string text_of(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Keeps the raw reply text: one device variant is told apart by it.
int keep_received(struct soap* soap, const char* buf, std::size_t len)
{
    if (soap->user)
        static_cast<std::string*>(soap->user)->append(buf, len);
    return SOAP_OK;
}

} // namespace

std::string CZTParamSystemTime::local_zone_text(const std::string& prefix)
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    long offset = tm.tm_gmtoff; // local time minus UTC
    long h = offset / 3600;
    long m = (offset < 0 ? -offset : offset) % 3600 / 60;
    char text[32];
    if (h >= 1)
        std::snprintf(text, sizeof text, "%s-%02ld:%02ld", prefix.c_str(), h, m);
    else if (h < 0)
        std::snprintf(text, sizeof text, "%s+%02ld:%02ld", prefix.c_str(), -h, m);
    else
        text[0] = '\0';
    return text;
}

int CZTParamSystemTime::Get_Dev_SystemDateTime(ZTNet_SysTemDateAndTime_s& record)
{
    param_client<DeviceBindingProxy> dev(*this);
    std::string raw;
    dev.soap()->user = &raw;
    dev.soap()->fpreparerecv = keep_received;
    _tds__GetSystemDateAndTime req;
    _tds__GetSystemDateAndTimeResponse resp;
    int rc = dev->GetSystemDateAndTime(m_url.c_str(), nullptr, &req, resp);
    dev.soap()->user = nullptr;
    if (rc != SOAP_OK)
        return 0;
    record.reply_marker = raw.find("standard-xarina") != std::string::npos ? 1 : 0;
    const tt__SystemDateTime* t = resp.SystemDateAndTime;
    if (!t)
        return 1;
    if (t->TimeZone && !t->TimeZone->TZ.empty()) {
        std::memset(record.TimeZone, 0, sizeof record.TimeZone);
        std::memcpy(record.TimeZone, t->TimeZone->TZ.data(),
                    t->TimeZone->TZ.size() < sizeof record.TimeZone ? t->TimeZone->TZ.size() : sizeof record.TimeZone);
    }
    record.DateTimeType = t->DateTimeType == "NTP" ? 1 : 0;
    record.DaylightSavings = t->DaylightSavings ? 1 : 0;
    if (!t->UTCDateTime)
        return 1;
    auto store = [&record](const zt_onvif::civil_time& c) {
        record.Year = static_cast<uint32_t>(c.year);
        record.Month = static_cast<uint8_t>(c.month);
        record.Day = static_cast<uint8_t>(c.day);
        record.Hour = static_cast<uint8_t>(c.hour);
        record.Minute = static_cast<uint8_t>(c.minute);
        record.Second = static_cast<uint8_t>(c.second);
    };
    auto civil = [](const tt__DateTime& d) {
        zt_onvif::civil_time c;
        c.year = d.Date->Year;
        c.month = d.Date->Month;
        c.day = d.Date->Day;
        c.hour = d.Time->Hour;
        c.minute = d.Time->Minute;
        c.second = d.Time->Second;
        return c;
    };
    if (t->LocalDateTime) {
        if (t->LocalDateTime->Date && t->LocalDateTime->Time)
            store(civil(*t->LocalDateTime));
    } else if (t->UTCDateTime->Date && t->UTCDateTime->Time) {
        zt_onvif::civil_time utc = civil(*t->UTCDateTime), local;
        std::string rule = zt_onvif::flip_zone_sign(text_of(record.TimeZone, sizeof record.TimeZone));
        // Without a readable zone the fields hold UTC.
        if (zt_onvif::utc_to_local(utc, rule, local))
            store(local);
        else
            store(utc);
    }
    return 1;
}

int CZTParamSystemTime::GetNTPServer(ZTNet_SysTemDateAndTime_s& record)
{
    param_client<DeviceBindingProxy> dev(*this);
    _tds__GetNTP req;
    _tds__GetNTPResponse resp;
    if (dev->GetNTP(m_url.c_str(), nullptr, &req, resp) != SOAP_OK)
        return 0;
    if (!resp.NTPInformation || resp.NTPInformation->NTPManual.empty() || !resp.NTPInformation->NTPManual[0])
        return 1;
    const tt__NetworkHost& h = *resp.NTPInformation->NTPManual[0];
    record.HostMode = h.Type == "DNS" ? 2 : h.Type == "IPv6" ? 1 : 0;
    const std::string* address = h.DNSname ? h.DNSname : h.IPv4Address ? h.IPv4Address : h.IPv6Address;
    if (address) {
        std::memset(record.NTPServer, 0, sizeof record.NTPServer);
        std::memcpy(record.NTPServer, address->data(),
                    address->size() < sizeof record.NTPServer ? address->size() : sizeof record.NTPServer);
    }
    return 1;
}

int CZTParamSystemTime::Set_Dev_SystemDateTime(const ZTNet_SysTemDateAndTime_s& record)
{
    _tds__SetSystemDateAndTime req;
    req.DateTimeType = record.DateTimeType == 0 ? "Manual" : "NTP";
    req.DaylightSavings = record.DaylightSavings != 0;
    tt__TimeZone zone;
    tt__DateTime when;
    tt__Date date;
    tt__Time time;
    if (record.DateTimeType == 0) {
        std::string tz = text_of(record.TimeZone, sizeof record.TimeZone);
        zt_onvif::civil_time utc;
        if (record.SyncTime == 1) {
            zone.TZ = local_zone_text(tz.substr(0, 3));
            std::time_t now = std::time(nullptr);
            std::tm tm{};
            gmtime_r(&now, &tm);
            utc.year = tm.tm_year + 1900;
            utc.month = tm.tm_mon + 1;
            utc.day = tm.tm_mday;
            utc.hour = tm.tm_hour;
            utc.minute = tm.tm_min;
            utc.second = tm.tm_sec;
        } else if (record.SyncTime == 0) {
            // The zone goes back as the device wrote it; the record's local
            // time is read under it as the query reads it.
            zone.TZ = tz.substr(0, 16);
            zt_onvif::civil_time local;
            local.year = static_cast<int>(record.Year);
            local.month = record.Month;
            local.day = record.Day;
            local.hour = record.Hour;
            local.minute = record.Minute;
            local.second = record.Second;
            if (!zt_onvif::local_to_utc(local, zt_onvif::flip_zone_sign(tz), utc)) {
                zt_onvif::log_print(zt::kLogWarning, "time set: the record's local time does not exist under '%s'\n", tz.c_str());
                return 0;
            }
        } else {
            zt_onvif::log_print(zt::kLogWarning, "time set: SyncTime %u is neither 0 nor 1\n", static_cast<unsigned>(record.SyncTime));
            return 0;
        }
        date.Year = utc.year;
        date.Month = utc.month;
        date.Day = utc.day;
        time.Hour = utc.hour;
        time.Minute = utc.minute;
        time.Second = utc.second;
        when.Date = &date;
        when.Time = &time;
        req.TimeZone = &zone;
        req.UTCDateTime = &when;
    } else if (record.SyncTime == 1) {
        // NTP keeps the clock; the zone still comes from this computer.
        zone.TZ = local_zone_text(text_of(record.TimeZone, sizeof record.TimeZone).substr(0, 3));
        if (!zone.TZ.empty())
            req.TimeZone = &zone;
    }
    param_client<DeviceBindingProxy> dev(*this);
    _tds__SetSystemDateAndTimeResponse resp;
    return dev->SetSystemDateAndTime(m_url.c_str(), nullptr, &req, resp) == SOAP_OK ? 1 : 0;
}

int CZTParamSystemTime::SetNTPServer(const ZTNet_SysTemDateAndTime_s& record)
{
    tt__NetworkHost host;
    std::string address = text_of(record.NTPServer, sizeof record.NTPServer);
    host.Type = record.HostMode == 2 ? "DNS" : record.HostMode == 1 ? "IPv6" : "IPv4";
    if (record.HostMode == 2)
        host.DNSname = &address;
    else if (record.HostMode == 1)
        host.IPv6Address = &address;
    else
        host.IPv4Address = &address;
    _tds__SetNTP req;
    req.FromDHCP = false;
    req.NTPManual.push_back(&host);
    param_client<DeviceBindingProxy> dev(*this);
    _tds__SetNTPResponse resp;
    return dev->SetNTP(m_url.c_str(), nullptr, &req, resp) == SOAP_OK ? 1 : 0;
}

bool CZTParamSystemTime::QueryParamEx(const ZTNetQueryParamParamEx* param)
{
    ZTNet_SysTemDateAndTime_s record{};
    if (!Get_Dev_SystemDateTime(record) || !GetNTPServer(record))
        return false;
    if (param && param->struct_buffer)
        std::memcpy(param->struct_buffer, &record,
                    param->struct_size < sizeof record ? param->struct_size : sizeof record);
    return true;
}

bool CZTParamSystemTime::SetParam(const ZTNetSetParamParam* param)
{
    if (!param || !param->record)
        return false;
    ZTNet_SysTemDateAndTime_s record;
    std::memcpy(&record, param->record, sizeof record);
    if (!Set_Dev_SystemDateTime(record))
        return false;
    if (record.DateTimeType == 1 && !SetNTPServer(record))
        return false;
    return true;
}
