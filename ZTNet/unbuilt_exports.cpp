// Exports of features that are not built yet. Each exists so that a
// program links against the whole interface; each does nothing and returns
// the failure value its callers already handle (start functions NULL,
// results 0, the pause and resume of playback -1), and each stop function
// clears the caller's handle. One file, so that building a feature means
// moving its functions out of here.
#include "ZTNet.h"

extern "C" {

void ZTNetSearchDev(const void*)
{
}

void ZTNetSearchDevPoint2Point(const void*)
{
}

int32_t ZTNetSetNewDevInfo(const void*)
{
    return 0;
}

int32_t ZTNetSetNewDevInfoEx(const void*)
{
    return 0;
}

int32_t ZTNetSetDevInfo(void)
{
    return 0;
}

void* ZTNetStartAlarmRequestInfo(void*, const void*)
{
    return nullptr;
}

void ZTNetStopAlarmRequestInfo(void** session)
{
    if (session)
        *session = nullptr;
}

void* ZTNetStartAlarmParamInfo(void*, const void*)
{
    return nullptr;
}

void ZTNetSendAlarmParamJson(void*, const void*)
{
}

void ZTNetStopAlarmParamInfo(void** session)
{
    if (session)
        *session = nullptr;
}

void* ZTNetStartP2PTunnel(const void*)
{
    return nullptr;
}

void ZTNetStopP2PTunnel(void** tunnel)
{
    if (tunnel)
        *tunnel = nullptr;
}

void* ZTNetStartRecordPlay(void*, const void*)
{
    return nullptr;
}

void* ZTNetStartRecordPlayEx(void*, const void*)
{
    return nullptr;
}

void ZTNetStopRecordPlay(void** handle)
{
    if (handle)
        *handle = nullptr;
}

void ZTNetReqRecordData(void*)
{
}

void ZTNetReposRecordData(void*, const void*)
{
}

void ZTNetReplayRecordData(void*)
{
}

void ZTNetReqRecordPlayCtrol(void*, uint16_t)
{
}

void ZTNetReverseRecordData(void*, const void*, int32_t)
{
}

int32_t ZTNetPauseRecordPlay(void*)
{
    return -1;
}

int32_t ZTNetResumeRecordPlay(void*)
{
    return -1;
}

void* ZTNetStartDualtalk(void*, const void*)
{
    return nullptr;
}

void ZTNetStopDualtalk(void** handle)
{
    if (handle)
        *handle = nullptr;
}

int32_t ZTNetSendDualtalkData(void*, const void*)
{
    return 0;
}

int32_t ZTNetPTZControl(void*, int32_t, PTZControlReq*)
{
    return 0;
}

int32_t ZTNetQueryRecord(void*, const ZTNetQueryRecordParam*)
{
    return 0;
}

int32_t ZTNetQueryRecordEx(void*, const ZTNetQueryRecordParamEx*)
{
    return 0;
}

int32_t ZTNetNewQueryRecordEx(void*, const ZTNetQueryRecordParamEx*)
{
    return 0;
}

uint32_t ZTNetAsyncQueryRecord(void*, const ZTNetQueryRecordParam*)
{
    return 0;
}

uint32_t ZTNetAsyncQueryRecordEx(void*, const ZTNetQueryRecordParamEx*)
{
    return 0;
}

void ZTNetAsyncQueryRecordStop(void*, uint32_t)
{
}

int32_t ZTNetSyncQueryRecordFileByMonth(void*, const ZTNetQueryRecordFileByMonthParam*)
{
    return 0;
}

int32_t ZTNetSyncQueryRecordFileByDay(void*, const ZTNetQueryRecordFileByDayParam*)
{
    return 0;
}

uint32_t ZTNetAsyncQueryRecordFileByMonth(void*, const ZTNetQueryRecordFileByMonthParam*)
{
    return 0;
}

uint32_t ZTNetAsyncQueryRecordFileByDay(void*, const ZTNetQueryRecordFileByDayParam*)
{
    return 0;
}

void ZTNetAsyncQueryRecordFileStop(void*, uint32_t)
{
}

void* ZTNetAsyncQueryRecordFileByMonthV1(void*, const ZTNetQueryRecordFileByMonthParam*)
{
    return nullptr;
}

void* ZTNetAsyncQueryRecordFileByDayV1(void*, const ZTNetQueryRecordFileByDayParam*)
{
    return nullptr;
}

void ZTNetAsyncQueryRecordFileStopV1(void*, void*)
{
}

void* ZTNetStartDownloadRecord(void*, const void*)
{
    return nullptr;
}

void* ZTNetStartDownloadRecordEx(void*, const void*)
{
    return nullptr;
}

void* ZTNetStartNewDownloadRecordEx(void*, const void*)
{
    return nullptr;
}

void ZTNetStopDownloadRecord(void** handle)
{
    if (handle)
        *handle = nullptr;
}

void* ZTNetStartDownloadByFile(void*, const void*)
{
    return nullptr;
}

void* ZTNetStartDownloadByTime(void*, const void*)
{
    return nullptr;
}

void ZTNetStopDownloadFile(void** handle)
{
    if (handle)
        *handle = nullptr;
}

uint32_t ZTNetQueryOrDelPicture(void*, const void*)
{
    return 0;
}

void ZTNetQueryOrDelPictureStop(void*, uint32_t)
{
}

void* ZTNetStartDownloadPictureEx(void*, const void*)
{
    return nullptr;
}

void ZTNetStopDownloadPicture(void** handle)
{
    if (handle)
        *handle = nullptr;
}

void* ZTNetStartGetPicture(void*, const void*)
{
    return nullptr;
}

void ZTNetStopGetPicture(void** handle)
{
    if (handle)
        *handle = nullptr;
}

void* ZTNetStartCaptureIFrame(void*, const void*)
{
    return nullptr;
}

void ZTNetStopCaptureIFrame(void** handle)
{
    if (handle)
        *handle = nullptr;
}

void ZTNetReposIFrameData(void*, const void*)
{
}

void ZTNetReplayIFrameData(void*)
{
}

int32_t ZTNetQueryParam(void*, const ZTNetQueryParamParam*)
{
    return 0;
}

int32_t ZTNetQueryParamEx(void*, const ZTNetQueryParamParamEx*)
{
    return 0;
}

int32_t ZTNetQueryDefaultParam(void*, const ZTNetQueryParamParam*, int32_t)
{
    return 0;
}

int32_t ZTNetQueryDefaultParamEx(void*, const ZTNetQueryParamParamEx*, int32_t)
{
    return 0;
}

int32_t ZTNetQueryTemporaryParam(void*, const ZTNetQueryTemporaryParamParam*)
{
    return 0;
}

int32_t ZTNetSetParam(void*, const ZTNetSetParamParam*)
{
    return 0;
}

int32_t ZTNetSetParamEx(void*, const ZTNetSetParamParamEx*)
{
    return 0;
}

int32_t ZTNetQueryParamJson(void*, const ZTNetParamJsonParam*)
{
    return 0;
}

int32_t ZTNetSetParamJson(void*, const ZTNetParamJsonParam*)
{
    return 0;
}

uint32_t ZTNetAsyncStartQueryParamJson(void*, const ZTNetParamJsonParam*)
{
    return 0;
}

void ZTNetAsyncStopQueryParamJson(void*, uint32_t)
{
}

uint32_t ZTNetAsyncStartSetParamJson(void*, const ZTNetParamJsonParam*)
{
    return 0;
}

void ZTNetAsyncStopSetParamJson(void*, uint32_t)
{
}

int32_t ZTNetRemoteTest(void*, const ZTNetRemoteTestParam*)
{
    return 0;
}

uint32_t ZTNetRemoteTestEx(void*, const ZTNetRemoteTestParam*)
{
    return 0;
}

int32_t ZTNetRemoteTestStopEx(void*, const ZTNetRemoteTestParam*, uint32_t)
{
    return 0;
}

int32_t ZTNetSimpleCmd(void*, const ZTNetSimpleCmdParam*)
{
    return 0;
}

int32_t ZTNetReqControl(void*, const ZTNetReqControlParam*)
{
    return 0;
}

int32_t ZTNetQueryLog(void*, const ZTNetQueryLogParam*)
{
    return 0;
}

int32_t ZTNetRemoteParamImportNew(void*, const void*)
{
    return 0;
}

int32_t ZTNetExportBackupNew(void*, const void*)
{
    return 0;
}

int32_t ZTNetExportBackup(void)
{
    return 0;
}

int32_t ZTNetRemoteParamImport(void)
{
    return 0;
}

void* ZTNetStartSendPushParam(const void*)
{
    return nullptr;
}

void ZTNetStopSendPushParam(void** handle)
{
    if (handle)
        *handle = nullptr;
}

void* ZTNetStartSavePasword(const void*)
{
    return nullptr;
}

void ZTNetStopSavePasword(void** handle)
{
    if (handle)
        *handle = nullptr;
}

int32_t ZTNetCapture(void*, const ZTNetDevCaptureParam*)
{
    return 0;
}

void* ZTNetAsyncCapture(void*, const ZTNetDevCaptureParam*)
{
    return nullptr;
}

void ZTNetStopCapture(void** handle)
{
    if (handle)
        *handle = nullptr;
}

void* ZTNetStartRemoteUpgrade(void*, const void*)
{
    return nullptr;
}

void* ZTNetStartRemoteUpgradeEx(void*, const void*)
{
    return nullptr;
}

void ZTNetStopRemoteUpgrade(void** handle)
{
    if (handle)
        *handle = nullptr;
}

void* ZTNetStartGetPlaybackThumbnails(void*, const void*)
{
    return nullptr;
}

void ZTNetStopGetPlaybackThumbnails(void** handle)
{
    if (handle)
        *handle = nullptr;
}

void* ZTNetStartGetChannelThumbnails(void*, const void*)
{
    return nullptr;
}

void ZTNetStopGetChannelThumbnails(void** handle)
{
    if (handle)
        *handle = nullptr;
}

void* ZTNetStartTiming(void*, const void*)
{
    return nullptr;
}

void ZTNetStopTiming(void** handle)
{
    if (handle)
        *handle = nullptr;
}

} // extern "C"
