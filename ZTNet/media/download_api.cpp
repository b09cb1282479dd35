// The C functions of the downloads by file list (records and pictures) and
// of the client's downloads by file and by time.
#include "ZTNet.h"

#include "conn/net_call.h"
#include "media/media_session_api.h"
#include "media/dev_download_record.h"
#include "media/download_record.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

static_assert(sizeof(RecordDetailRsp) == 28, "file entry is 28 bytes");
static_assert(sizeof(NewRecordDetailRsp) == 48, "new file entry is 48 bytes");
static_assert(sizeof(RecordFileTarget) == 264, "target is 264 bytes");
static_assert(sizeof(RecordFileTargetEx) == 584, "new target is 584 bytes");
static_assert(sizeof(ZTNetDownloadRecordParam) == 40, "first-generation download record is 40 bytes");
static_assert(sizeof(ZTNetDownloadRecordParamEx) == 48, "download record is 48 bytes");
static_assert(sizeof(ZTNetNewDownloadRecordParamEx) == 304, "new download record is 304 bytes");
static_assert(offsetof(ZTNetNewDownloadRecordParamEx, extra_word) == 32, "extra word at 32");
static_assert(offsetof(ZTNetNewDownloadRecordParamEx, status_callback) == 288, "callback at 288");
static_assert(sizeof(ZTNetDownloadByFileParam) == 88, "by-file record is 88 bytes");
static_assert(offsetof(ZTNetDownloadByFileParam, max_file_mib) == 56, "maximum size at 56");
static_assert(offsetof(ZTNetDownloadByFileParam, json_status_callback) == 80, "JSON callback at 80");
static_assert(sizeof(ZTNetDownloadByTimeParam) == 352, "by-time record is 352 bytes");
static_assert(offsetof(ZTNetDownloadByTimeParam, path) == 32, "path at 32");
static_assert(offsetof(ZTNetDownloadByTimeParam, expected_size) == 296, "expected size at 296");
static_assert(offsetof(ZTNetDownloadByTimeParam, json_status_callback) == 344, "JSON callback at 344");

namespace {

void* start_list(DevConnection* c, const ZTNetNewDownloadRecordParamEx& rec, ZTNetDownloadStatusCallbackOld old_cb,
                 DevDownloadRecord::Mode mode)
{
    if (!rec.entries || !rec.targets || rec.count < 1)
        return nullptr;
    return media_sessions::start<DevDownloadRecord>(
        c, [&](DevDownloadRecord& s) { return s.Start(rec, old_cb); }, mode);
}

// An Ex record as the newest one: its targets followed by zeros.
void* start_ex(void* connection, const void* param, ZTNetDownloadStatusCallbackOld old_cb, DevDownloadRecord::Mode mode)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    ZTNetDownloadRecordParamEx ex;
    memcpy(&ex, param, sizeof ex);
    if (!ex.entries || !ex.targets || ex.count < 1)
        return nullptr;
    std::vector<RecordFileTargetEx> targets(ex.count);
    for (uint32_t i = 0; i < ex.count; ++i) {
        memset(&targets[i], 0, sizeof targets[i]);
        targets[i].target = ex.targets[i];
    }
    ZTNetNewDownloadRecordParamEx rec;
    memset(&rec, 0, sizeof rec);
    rec.channel = ex.channel;
    rec.entries = ex.entries;
    rec.targets = targets.data();
    rec.count = ex.count;
    rec.span_mode = ex.span_mode;
    rec.stream_type = ex.stream_type;
    rec.status_callback = old_cb ? nullptr : ex.status_callback;
    rec.user = ex.user;
    return start_list(c, rec, old_cb, mode);
}

void stop_list(void** handle) { media_sessions::stop<DevDownloadRecord>(handle); }

} // namespace

extern "C" {

void* ZTNetStartDownloadRecord(void* connection, const void* param)
{
    if (!connection || !param)
        return nullptr;
    ZTNetDownloadRecordParam first;
    memcpy(&first, param, sizeof first);
    ZTNetDownloadRecordParamEx ex;
    memset(&ex, 0, sizeof ex);
    ex.channel = first.channel;
    ex.entries = first.entry;
    ex.targets = first.target;
    ex.count = 1;
    ex.user = first.user;
    return start_ex(connection, &ex, first.status_callback, DevDownloadRecord::kRecords);
}

void* ZTNetStartDownloadRecordEx(void* connection, const void* param)
{
    return start_ex(connection, param, nullptr, DevDownloadRecord::kRecords);
}

void* ZTNetStartNewDownloadRecordEx(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    ZTNetNewDownloadRecordParamEx rec;
    memcpy(&rec, param, sizeof rec);
    return start_list(c, rec, nullptr, DevDownloadRecord::kRecords);
}

void ZTNetStopDownloadRecord(void** handle) { stop_list(handle); }

void* ZTNetStartDownloadPictureEx(void* connection, const void* param)
{
    return start_ex(connection, param, nullptr, DevDownloadRecord::kPictures);
}

void ZTNetStopDownloadPicture(void** handle) { stop_list(handle); }

void* ZTNetStartDownloadByFile(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    ZTNetDownloadByFileParam rec;
    memcpy(&rec, param, sizeof rec);
    if (!rec.entries || !rec.targets || rec.count == 0 || (rec.entry_form != 1 && rec.entry_form != 2) ||
        !rec.status_callback)
        return nullptr;
    return media_sessions::start<DownloadRecord>(c, [&](DownloadRecord& s) { return s.StartByFile(rec); });
}

void* ZTNetStartDownloadByTime(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    ZTNetDownloadByTimeParam rec;
    memcpy(&rec, param, sizeof rec);
    if (!rec.status_callback)
        return nullptr;
    return media_sessions::start<DownloadRecord>(c, [&](DownloadRecord& s) { return s.StartByTime(rec); });
}

void ZTNetStopDownloadFile(void** handle) { media_sessions::stop<DownloadRecord>(handle); }

int32_t ZTNetDownloadFileEnded(void* handle)
{
    if (!handle || !media_handles::live(handle, DownloadRecord::kKind))
        return -1;
    return static_cast<DownloadRecord*>(handle)->Ended() ? 1 : 0;
}

} // extern "C"
