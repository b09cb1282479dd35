// The C functions of the AI alarm sessions.
#include "ZTNet.h"

#include "alarm/alarm_param_info.h"
#include "alarm/alarm_request_info.h"
#include "conn/net_call.h"
#include "media/media_session_api.h"

#include <cstddef>
#include <cstring>

static_assert(sizeof(ZTReportHeadOut) == 8, "report head is 8 bytes");
static_assert(sizeof(ZTNetAlarmInfoParam) == 24, "alarm session record is three pointers");
static_assert(offsetof(ZTNetAlarmParamJson, length) == 8, "text length follows the pointer");

namespace {

template <class S>
void* start_session(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    ZTNetAlarmInfoParam rec;
    memcpy(&rec, param, sizeof rec);
    if (!rec.data_callback.info)
        return nullptr;
    return media_sessions::start<S>(c, [&](S& s) { return s.Start(rec); });
}

} // namespace

extern "C" {

void* ZTNetStartAlarmRequestInfo(void* connection, const void* param)
{
    return start_session<CAlarmRequestInfo>(connection, param);
}

void ZTNetStopAlarmRequestInfo(void** session) { media_sessions::stop<CAlarmRequestInfo>(session, true); }

void* ZTNetStartAlarmParamInfo(void* connection, const void* param)
{
    return start_session<CAlarmParamInfo>(connection, param);
}

void ZTNetSendAlarmParamJson(void* session, const void* json)
{
    if (!session || !json || !media_handles::live(session, CAlarmParamInfo::kKind))
        return;
    ZTNetAlarmParamJson rec;
    memcpy(&rec, json, sizeof rec);
    if (!rec.text || rec.length == 0)
        return;
    static_cast<CAlarmParamInfo*>(session)->Send(rec.text, rec.length);
}

void ZTNetStopAlarmParamInfo(void** session) { media_sessions::stop<CAlarmParamInfo>(session, true); }

} // extern "C"
