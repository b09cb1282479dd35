// Every export of the SDK's interface exists: a program that calls any of
// them links. The table is the interface's list of exports; taking each
// address makes the linker resolve every name from the library. The
// exports of features not built yet answer with their failure value.
#include "ZTNet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Export {
    const char* name;
    void* address;
};

const Export kExports[] = {
    {"ZTNetAlarmSubscribe", reinterpret_cast<void*>(&ZTNetAlarmSubscribe)},
    {"ZTNetAsyncCapture", reinterpret_cast<void*>(&ZTNetAsyncCapture)},
    {"ZTNetAsyncQueryRecord", reinterpret_cast<void*>(&ZTNetAsyncQueryRecord)},
    {"ZTNetAsyncQueryRecordEx", reinterpret_cast<void*>(&ZTNetAsyncQueryRecordEx)},
    {"ZTNetAsyncQueryRecordFileByDay", reinterpret_cast<void*>(&ZTNetAsyncQueryRecordFileByDay)},
    {"ZTNetAsyncQueryRecordFileByDayV1", reinterpret_cast<void*>(&ZTNetAsyncQueryRecordFileByDayV1)},
    {"ZTNetAsyncQueryRecordFileByMonth", reinterpret_cast<void*>(&ZTNetAsyncQueryRecordFileByMonth)},
    {"ZTNetAsyncQueryRecordFileByMonthV1", reinterpret_cast<void*>(&ZTNetAsyncQueryRecordFileByMonthV1)},
    {"ZTNetAsyncQueryRecordFileStop", reinterpret_cast<void*>(&ZTNetAsyncQueryRecordFileStop)},
    {"ZTNetAsyncQueryRecordFileStopV1", reinterpret_cast<void*>(&ZTNetAsyncQueryRecordFileStopV1)},
    {"ZTNetAsyncQueryRecordStop", reinterpret_cast<void*>(&ZTNetAsyncQueryRecordStop)},
    {"ZTNetAsyncStartQueryParamJson", reinterpret_cast<void*>(&ZTNetAsyncStartQueryParamJson)},
    {"ZTNetAsyncStartSetParamJson", reinterpret_cast<void*>(&ZTNetAsyncStartSetParamJson)},
    {"ZTNetAsyncStopQueryParamJson", reinterpret_cast<void*>(&ZTNetAsyncStopQueryParamJson)},
    {"ZTNetAsyncStopSetParamJson", reinterpret_cast<void*>(&ZTNetAsyncStopSetParamJson)},
    {"ZTNetCapture", reinterpret_cast<void*>(&ZTNetCapture)},
    {"ZTNetCheckP2POnlineStatus", reinterpret_cast<void*>(&ZTNetCheckP2POnlineStatus)},
    {"ZTNetConnectionStart", reinterpret_cast<void*>(&ZTNetConnectionStart)},
    {"ZTNetConnectionStartEx", reinterpret_cast<void*>(&ZTNetConnectionStartEx)},
    {"ZTNetConnectionStartV1", reinterpret_cast<void*>(&ZTNetConnectionStartV1)},
    {"ZTNetConnectionStop", reinterpret_cast<void*>(&ZTNetConnectionStop)},
    {"ZTNetEnableTutkManyConnection", reinterpret_cast<void*>(&ZTNetEnableTutkManyConnection)},
    {"ZTNetExportBackup", reinterpret_cast<void*>(&ZTNetExportBackup)},
    {"ZTNetExportBackupNew", reinterpret_cast<void*>(&ZTNetExportBackupNew)},
    {"ZTNetForceIFrame", reinterpret_cast<void*>(&ZTNetForceIFrame)},
    {"ZTNetGetDevInfo", reinterpret_cast<void*>(&ZTNetGetDevInfo)},
    {"ZTNetGetDevInfoEx", reinterpret_cast<void*>(&ZTNetGetDevInfoEx)},
    {"ZTNetGetHttpDevInfo", reinterpret_cast<void*>(&ZTNetGetHttpDevInfo)},
    {"ZTNetGetLastError", reinterpret_cast<void*>(&ZTNetGetLastError)},
    {"ZTNetGetPreviewBitRate", reinterpret_cast<void*>(&ZTNetGetPreviewBitRate)},
    {"ZTNetHttpReqDev", reinterpret_cast<void*>(&ZTNetHttpReqDev)},
    {"ZTNetHttpReqDevStart", reinterpret_cast<void*>(&ZTNetHttpReqDevStart)},
    {"ZTNetHttpReqDevStop", reinterpret_cast<void*>(&ZTNetHttpReqDevStop)},
    {"ZTNetInit", reinterpret_cast<void*>(&ZTNetInit)},
    {"ZTNetInitLog", reinterpret_cast<void*>(&ZTNetInitLog)},
    {"ZTNetInitP2P", reinterpret_cast<void*>(&ZTNetInitP2P)},
    {"ZTNetInitP2PServerInfo", reinterpret_cast<void*>(&ZTNetInitP2PServerInfo)},
    {"ZTNetInitQV2PPath", reinterpret_cast<void*>(&ZTNetInitQV2PPath)},
    {"ZTNetNewQueryRecordEx", reinterpret_cast<void*>(&ZTNetNewQueryRecordEx)},
    {"ZTNetP2PEnterBackgroundDestroy", reinterpret_cast<void*>(&ZTNetP2PEnterBackgroundDestroy)},
    {"ZTNetPTZControl", reinterpret_cast<void*>(&ZTNetPTZControl)},
    {"ZTNetPausePreview", reinterpret_cast<void*>(&ZTNetPausePreview)},
    {"ZTNetPauseRecordPlay", reinterpret_cast<void*>(&ZTNetPauseRecordPlay)},
    {"ZTNetQueryDefaultParam", reinterpret_cast<void*>(&ZTNetQueryDefaultParam)},
    {"ZTNetQueryDefaultParamEx", reinterpret_cast<void*>(&ZTNetQueryDefaultParamEx)},
    {"ZTNetQueryLog", reinterpret_cast<void*>(&ZTNetQueryLog)},
    {"ZTNetQueryOrDelPicture", reinterpret_cast<void*>(&ZTNetQueryOrDelPicture)},
    {"ZTNetQueryOrDelPictureStop", reinterpret_cast<void*>(&ZTNetQueryOrDelPictureStop)},
    {"ZTNetQueryParam", reinterpret_cast<void*>(&ZTNetQueryParam)},
    {"ZTNetQueryParamEx", reinterpret_cast<void*>(&ZTNetQueryParamEx)},
    {"ZTNetQueryParamJson", reinterpret_cast<void*>(&ZTNetQueryParamJson)},
    {"ZTNetQueryRecord", reinterpret_cast<void*>(&ZTNetQueryRecord)},
    {"ZTNetQueryRecordEx", reinterpret_cast<void*>(&ZTNetQueryRecordEx)},
    {"ZTNetQueryTemporaryParam", reinterpret_cast<void*>(&ZTNetQueryTemporaryParam)},
    {"ZTNetRegisterP2PProcessCallback", reinterpret_cast<void*>(&ZTNetRegisterP2PProcessCallback)},
    {"ZTNetRelease", reinterpret_cast<void*>(&ZTNetRelease)},
    {"ZTNetRemoteParamImport", reinterpret_cast<void*>(&ZTNetRemoteParamImport)},
    {"ZTNetRemoteParamImportNew", reinterpret_cast<void*>(&ZTNetRemoteParamImportNew)},
    {"ZTNetRemoteTest", reinterpret_cast<void*>(&ZTNetRemoteTest)},
    {"ZTNetRemoteTestEx", reinterpret_cast<void*>(&ZTNetRemoteTestEx)},
    {"ZTNetRemoteTestStopEx", reinterpret_cast<void*>(&ZTNetRemoteTestStopEx)},
    {"ZTNetReplayIFrameData", reinterpret_cast<void*>(&ZTNetReplayIFrameData)},
    {"ZTNetReplayRecordData", reinterpret_cast<void*>(&ZTNetReplayRecordData)},
    {"ZTNetReposIFrameData", reinterpret_cast<void*>(&ZTNetReposIFrameData)},
    {"ZTNetReposRecordData", reinterpret_cast<void*>(&ZTNetReposRecordData)},
    {"ZTNetReqControl", reinterpret_cast<void*>(&ZTNetReqControl)},
    {"ZTNetReqRecordData", reinterpret_cast<void*>(&ZTNetReqRecordData)},
    {"ZTNetReqRecordPlayCtrol", reinterpret_cast<void*>(&ZTNetReqRecordPlayCtrol)},
    {"ZTNetResetConnection", reinterpret_cast<void*>(&ZTNetResetConnection)},
    {"ZTNetResumePreview", reinterpret_cast<void*>(&ZTNetResumePreview)},
    {"ZTNetResumeRecordPlay", reinterpret_cast<void*>(&ZTNetResumeRecordPlay)},
    {"ZTNetReverseRecordData", reinterpret_cast<void*>(&ZTNetReverseRecordData)},
    {"ZTNetSearchDev", reinterpret_cast<void*>(&ZTNetSearchDev)},
    {"ZTNetSearchDevPoint2Point", reinterpret_cast<void*>(&ZTNetSearchDevPoint2Point)},
    {"ZTNetSendAlarmParamJson", reinterpret_cast<void*>(&ZTNetSendAlarmParamJson)},
    {"ZTNetSendDualtalkData", reinterpret_cast<void*>(&ZTNetSendDualtalkData)},
    {"ZTNetSetAutoReconect", reinterpret_cast<void*>(&ZTNetSetAutoReconect)},
    {"ZTNetSetDevInfo", reinterpret_cast<void*>(&ZTNetSetDevInfo)},
    {"ZTNetSetEncription", reinterpret_cast<void*>(&ZTNetSetEncription)},
    {"ZTNetSetIPAndPort", reinterpret_cast<void*>(&ZTNetSetIPAndPort)},
    {"ZTNetSetLogCallback", reinterpret_cast<void*>(&ZTNetSetLogCallback)},
    {"ZTNetSetNewDevInfo", reinterpret_cast<void*>(&ZTNetSetNewDevInfo)},
    {"ZTNetSetNewDevInfoEx", reinterpret_cast<void*>(&ZTNetSetNewDevInfoEx)},
    {"ZTNetSetParam", reinterpret_cast<void*>(&ZTNetSetParam)},
    {"ZTNetSetParamEx", reinterpret_cast<void*>(&ZTNetSetParamEx)},
    {"ZTNetSetParamJson", reinterpret_cast<void*>(&ZTNetSetParamJson)},
    {"ZTNetSimpleCmd", reinterpret_cast<void*>(&ZTNetSimpleCmd)},
    {"ZTNetStartAlarmParamInfo", reinterpret_cast<void*>(&ZTNetStartAlarmParamInfo)},
    {"ZTNetStartAlarmRequestInfo", reinterpret_cast<void*>(&ZTNetStartAlarmRequestInfo)},
    {"ZTNetStartCaptureIFrame", reinterpret_cast<void*>(&ZTNetStartCaptureIFrame)},
    {"ZTNetStartDownloadByFile", reinterpret_cast<void*>(&ZTNetStartDownloadByFile)},
    {"ZTNetStartDownloadByTime", reinterpret_cast<void*>(&ZTNetStartDownloadByTime)},
    {"ZTNetStartDownloadPictureEx", reinterpret_cast<void*>(&ZTNetStartDownloadPictureEx)},
    {"ZTNetStartDownloadRecord", reinterpret_cast<void*>(&ZTNetStartDownloadRecord)},
    {"ZTNetStartDownloadRecordEx", reinterpret_cast<void*>(&ZTNetStartDownloadRecordEx)},
    {"ZTNetStartDualtalk", reinterpret_cast<void*>(&ZTNetStartDualtalk)},
    {"ZTNetStartGetChannelThumbnails", reinterpret_cast<void*>(&ZTNetStartGetChannelThumbnails)},
    {"ZTNetStartGetPicture", reinterpret_cast<void*>(&ZTNetStartGetPicture)},
    {"ZTNetStartGetPlaybackThumbnails", reinterpret_cast<void*>(&ZTNetStartGetPlaybackThumbnails)},
    {"ZTNetStartHttpClient", reinterpret_cast<void*>(&ZTNetStartHttpClient)},
    {"ZTNetStartNewDownloadRecordEx", reinterpret_cast<void*>(&ZTNetStartNewDownloadRecordEx)},
    {"ZTNetStartP2PTunnel", reinterpret_cast<void*>(&ZTNetStartP2PTunnel)},
    {"ZTNetStartPreview", reinterpret_cast<void*>(&ZTNetStartPreview)},
    {"ZTNetStartPreviewV1", reinterpret_cast<void*>(&ZTNetStartPreviewV1)},
    {"ZTNetStartRecordPlay", reinterpret_cast<void*>(&ZTNetStartRecordPlay)},
    {"ZTNetStartRecordPlayEx", reinterpret_cast<void*>(&ZTNetStartRecordPlayEx)},
    {"ZTNetStartRemoteUpgrade", reinterpret_cast<void*>(&ZTNetStartRemoteUpgrade)},
    {"ZTNetStartRemoteUpgradeEx", reinterpret_cast<void*>(&ZTNetStartRemoteUpgradeEx)},
    {"ZTNetStartSavePasword", reinterpret_cast<void*>(&ZTNetStartSavePasword)},
    {"ZTNetStartSendPushParam", reinterpret_cast<void*>(&ZTNetStartSendPushParam)},
    {"ZTNetStartTiming", reinterpret_cast<void*>(&ZTNetStartTiming)},
    {"ZTNetStopAlarmParamInfo", reinterpret_cast<void*>(&ZTNetStopAlarmParamInfo)},
    {"ZTNetStopAlarmRequestInfo", reinterpret_cast<void*>(&ZTNetStopAlarmRequestInfo)},
    {"ZTNetStopCapture", reinterpret_cast<void*>(&ZTNetStopCapture)},
    {"ZTNetStopCaptureIFrame", reinterpret_cast<void*>(&ZTNetStopCaptureIFrame)},
    {"ZTNetStopDownloadFile", reinterpret_cast<void*>(&ZTNetStopDownloadFile)},
    {"ZTNetDownloadFileEnded", reinterpret_cast<void*>(&ZTNetDownloadFileEnded)},
    {"ZTNetStopDownloadPicture", reinterpret_cast<void*>(&ZTNetStopDownloadPicture)},
    {"ZTNetStopDownloadRecord", reinterpret_cast<void*>(&ZTNetStopDownloadRecord)},
    {"ZTNetStopDualtalk", reinterpret_cast<void*>(&ZTNetStopDualtalk)},
    {"ZTNetStopGetChannelThumbnails", reinterpret_cast<void*>(&ZTNetStopGetChannelThumbnails)},
    {"ZTNetStopGetPicture", reinterpret_cast<void*>(&ZTNetStopGetPicture)},
    {"ZTNetStopGetPlaybackThumbnails", reinterpret_cast<void*>(&ZTNetStopGetPlaybackThumbnails)},
    {"ZTNetStopHttpClient", reinterpret_cast<void*>(&ZTNetStopHttpClient)},
    {"ZTNetStopP2PTunnel", reinterpret_cast<void*>(&ZTNetStopP2PTunnel)},
    {"ZTNetStopPreview", reinterpret_cast<void*>(&ZTNetStopPreview)},
    {"ZTNetStopRecordPlay", reinterpret_cast<void*>(&ZTNetStopRecordPlay)},
    {"ZTNetStopRemoteUpgrade", reinterpret_cast<void*>(&ZTNetStopRemoteUpgrade)},
    {"ZTNetStopSavePasword", reinterpret_cast<void*>(&ZTNetStopSavePasword)},
    {"ZTNetStopSendPushParam", reinterpret_cast<void*>(&ZTNetStopSendPushParam)},
    {"ZTNetStopTiming", reinterpret_cast<void*>(&ZTNetStopTiming)},
    {"ZTNetSyncQueryRecordFileByDay", reinterpret_cast<void*>(&ZTNetSyncQueryRecordFileByDay)},
    {"ZTNetSyncQueryRecordFileByMonth", reinterpret_cast<void*>(&ZTNetSyncQueryRecordFileByMonth)},
};

} // namespace

TEST(NetExports, EveryExportOfTheInterfaceLinks)
{
    std::set<std::string> names;
    std::set<void*> addresses;
    for (const Export& e : kExports) {
        EXPECT_NE(e.address, nullptr) << e.name;
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " twice";
        addresses.insert(e.address);
    }
    EXPECT_EQ(names.size(), 133U);
    EXPECT_EQ(addresses.size(), names.size()) << "each export is a function of its own";
}

// Not built yet: nothing is started, results are the failure values the
// callers handle, and stop functions clear the caller's handle.
TEST(NetExports, UnbuiltExportsAnswerWithTheirFailureValue)
{
    int record[64] = {};
    void* const conn = record; // never dereferenced by a placeholder
    EXPECT_EQ(ZTNetStartP2PTunnel(record), nullptr);
    EXPECT_EQ(ZTNetSendDualtalkData(nullptr, record), 0);
    EXPECT_EQ(ZTNetPauseRecordPlay(nullptr), -1);
    EXPECT_EQ(ZTNetResumeRecordPlay(nullptr), -1);
    void (*const stops[])(void**) = {ZTNetStopP2PTunnel, ZTNetStopAlarmRequestInfo, ZTNetStopAlarmParamInfo};
    for (auto stop : stops) {
        void* h = record;
        stop(&h);
        EXPECT_EQ(h, nullptr);
        stop(nullptr);
    }
    // Calls without a result do nothing.
    ZTNetReqRecordData(nullptr);
}

// Built exports give their failure value for a null handle or record.
TEST(NetExports, BuiltExportsRefuseNullHandlesAndRecords)
{
    ZTNetQueryParamParam q{};
    ZTNetSetParamParam s{};
    ZTNetParamJsonParam j{};
    EXPECT_EQ(ZTNetQueryParam(nullptr, &q), 0);
    // LAN search and change: nothing is sent for a null record.
    ZTNetSearchDev(nullptr);
    ZTNetSearchDevPoint2Point(nullptr);
    EXPECT_EQ(ZTNetSetNewDevInfoEx(nullptr), 0);
    EXPECT_EQ(ZTNetSetNewDevInfo(nullptr), 0);
    EXPECT_EQ(ZTNetSetDevInfo(), 0); // kept for compatibility
    EXPECT_EQ(ZTNetSetParam(nullptr, &s), 0);
    EXPECT_EQ(ZTNetAsyncStartQueryParamJson(nullptr, &j), 0u);
    ZTNetAsyncStopQueryParamJson(nullptr, 1);
    ZTNetRemoteTestParam t{};
    ZTNetSimpleCmdParam sc{};
    ZTNetReqControlParam rc{};
    ZTNetLogCondition lc{};
    ZTNetQueryLogParam ql{&lc, nullptr, nullptr};
    EXPECT_EQ(ZTNetRemoteTest(nullptr, &t), 0);
    EXPECT_EQ(ZTNetRemoteTestEx(nullptr, &t), 0u);
    EXPECT_EQ(ZTNetRemoteTestStopEx(nullptr, &t, 1), 0);
    EXPECT_EQ(ZTNetSimpleCmd(nullptr, &sc), 0);
    EXPECT_EQ(ZTNetReqControl(nullptr, &rc), 0);
    EXPECT_EQ(ZTNetQueryLog(nullptr, &ql), 0);
    ZTNetDevCaptureParam cp{};
    EXPECT_EQ(ZTNetCapture(nullptr, &cp), 0);
    EXPECT_EQ(ZTNetAsyncCapture(nullptr, &cp), nullptr);
    void* h = nullptr;
    ZTNetStopCapture(&h);
    ZTNetStopCapture(nullptr);
    ZTNetExportParam ep{};
    const uint8_t blob[40] = {};
    EXPECT_EQ(ZTNetExportBackupNew(nullptr, &ep), 0);
    EXPECT_EQ(ZTNetRemoteParamImportNew(nullptr, blob), 0);
    EXPECT_EQ(ZTNetExportBackup(), 0);
    EXPECT_EQ(ZTNetRemoteParamImport(), 0);
    EXPECT_EQ(ZTNetStartSendPushParam(nullptr), nullptr);
    EXPECT_EQ(ZTNetStartSavePasword(nullptr), nullptr);
    ZTNetThumbnailsParam tp{};
    EXPECT_EQ(ZTNetStartGetPlaybackThumbnails(nullptr, &tp), nullptr);
    EXPECT_EQ(ZTNetStartGetChannelThumbnails(nullptr, &tp), nullptr);
    ZTNetTimingParam tm{};
    EXPECT_EQ(ZTNetStartTiming(nullptr, &tm), nullptr);
    ZTNetStopTiming(&h);
    ZTNetStopGetPlaybackThumbnails(&h);
    ZTNetStopGetChannelThumbnails(nullptr);
    ZTNetStopSendPushParam(&h);
    ZTNetStopSavePasword(nullptr);
    ZTNetRemoteUpgradeParamEx up{};
    up.path = "/dev/null";
    EXPECT_EQ(ZTNetStartRemoteUpgradeEx(nullptr, &up), nullptr);
    EXPECT_EQ(ZTNetStartRemoteUpgrade(nullptr, &up), nullptr);
    ZTNetStopRemoteUpgrade(&h);
    ZTNetStopRemoteUpgrade(nullptr);
    PTZControlReq pz{};
    EXPECT_EQ(ZTNetPTZControl(nullptr, 1, &pz), 0);
    ZTNetQueryRecordParam qr{};
    ZTNetQueryRecordParamEx qe{};
    ZTNetQueryRecordFileByMonthParam qm{};
    ZTNetQueryRecordFileByDayParam qd{};
    EXPECT_EQ(ZTNetQueryRecord(nullptr, &qr), 0);
    EXPECT_EQ(ZTNetQueryRecordEx(nullptr, &qe), 0);
    EXPECT_EQ(ZTNetNewQueryRecordEx(nullptr, &qe), 0);
    EXPECT_EQ(ZTNetAsyncQueryRecord(nullptr, &qr), 0u);
    EXPECT_EQ(ZTNetAsyncQueryRecordEx(nullptr, &qe), 0u);
    EXPECT_EQ(ZTNetSyncQueryRecordFileByMonth(nullptr, &qm), 0);
    EXPECT_EQ(ZTNetSyncQueryRecordFileByDay(nullptr, &qd), 0);
    EXPECT_EQ(ZTNetAsyncQueryRecordFileByMonth(nullptr, &qm), 0u);
    EXPECT_EQ(ZTNetAsyncQueryRecordFileByDay(nullptr, &qd), 0u);
    EXPECT_EQ(ZTNetAsyncQueryRecordFileByMonthV1(nullptr, &qm), nullptr);
    EXPECT_EQ(ZTNetAsyncQueryRecordFileByDayV1(nullptr, &qd), nullptr);
    ZTNetAsyncQueryRecordStop(nullptr, 1);
    ZTNetAsyncQueryRecordFileStop(nullptr, 1);
    ZTNetAsyncQueryRecordFileStopV1(nullptr, &h);
}
