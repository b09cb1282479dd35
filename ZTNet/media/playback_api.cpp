// The C functions of remote playback and of the key-frame capture.
#include "ZTNet.h"

#include "conn/net_call.h"
#include "media/media_session_api.h"
#include "media/dev_record_play.h"

#include <cstddef>
#include <cstring>
#include <new>

static_assert(sizeof(DateTime) == 8, "device time is 8 bytes");
static_assert(sizeof(ZTNetTimeRange) == 16, "range is 16 bytes");
static_assert(sizeof(ZTNetRecordPlayParamEx) == 80, "playback record is 80 bytes");
static_assert(sizeof(ZTNetRecordPlayParam) == 64, "first-generation playback record is 64 bytes");
static_assert(offsetof(ZTNetRecordPlayParamEx, data_callback) == 24, "data callback at 24");
static_assert(offsetof(ZTNetRecordPlayParamEx, stream_type) == 60, "stream type at 60");
static_assert(offsetof(ZTNetRecordPlayParamEx, http_status_callback) == 72, "HTTP status callback at 72");

namespace {

DevRecordPlay* play_of(void* h) { return static_cast<DevRecordPlay*>(h); }

void* start_play(void* connection, const void* param, bool ex, int mode)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    return media_sessions::start<DevRecordPlay>(c, [&](DevRecordPlay& s) {
        if (ex) {
            ZTNetRecordPlayParamEx rec;
            memcpy(&rec, param, sizeof rec);
            return s.StartEx(rec, mode);
        }
        ZTNetRecordPlayParam rec;
        memcpy(&rec, param, sizeof rec);
        return s.Start(rec, mode);
    });
}

} // namespace

extern "C" {

void* ZTNetStartRecordPlayEx(void* connection, const void* param)
{
    return start_play(connection, param, true, DevRecordPlay::kNormal);
}

void* ZTNetStartRecordPlay(void* connection, const void* param)
{
    return start_play(connection, param, false, DevRecordPlay::kNormal);
}

void ZTNetStopRecordPlay(void** handle) { media_sessions::stop<DevRecordPlay>(handle); }

void ZTNetReqRecordData(void* handle)
{
    if (media_handles::live(handle, DevRecordPlay::kKind))
        play_of(handle)->ReqData();
}

void ZTNetReposRecordData(void* handle, const void* range)
{
    if (!range || !media_handles::live(handle, DevRecordPlay::kKind))
        return;
    ZTNetTimeRange r;
    memcpy(&r, range, sizeof r);
    play_of(handle)->Repos(r, -1);
}

void ZTNetReverseRecordData(void* handle, const void* range, int32_t code)
{
    if (!range || code < 20 || code > 26 || !media_handles::live(handle, DevRecordPlay::kKind))
        return;
    ZTNetTimeRange r;
    memcpy(&r, range, sizeof r);
    play_of(handle)->Repos(r, code);
}

void ZTNetReplayRecordData(void* handle)
{
    if (media_handles::live(handle, DevRecordPlay::kKind))
        play_of(handle)->Replay();
}

void ZTNetReqRecordPlayCtrol(void* handle, uint16_t code)
{
    if (media_handles::live(handle, DevRecordPlay::kKind))
        play_of(handle)->Control(code);
}

int32_t ZTNetPauseRecordPlay(void* handle) { return media_handles::live(handle, DevRecordPlay::kKind) ? play_of(handle)->Pause() : -1; }
int32_t ZTNetResumeRecordPlay(void* handle) { return media_handles::live(handle, DevRecordPlay::kKind) ? play_of(handle)->Resume() : -1; }

void* ZTNetStartCaptureIFrame(void* connection, const void* param)
{
    return start_play(connection, param, false, DevRecordPlay::kKeyFrames);
}

void ZTNetStopCaptureIFrame(void** handle) { media_sessions::stop<DevRecordPlay>(handle); }

void ZTNetReposIFrameData(void* handle, const void* range) { ZTNetReposRecordData(handle, range); }

void ZTNetReplayIFrameData(void* handle) { ZTNetReplayRecordData(handle); }

} // extern "C"
