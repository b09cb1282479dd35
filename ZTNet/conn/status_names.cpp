/*
 * Maps status ids to their names through one constant table that all three lookups share. The
 * table is searched from front to back, and the two name lookups differ only in which match they
 * keep when an id occurs twice. The returned pointers refer to static storage, so callers neither
 * free them nor copy them to keep them.
 */
#include "conn/status_names.h"

#include "ZTNet.h"

namespace ztnet {

namespace {

// Takes value and text from the same enumerator, so they cannot drift apart:
// ZT_NAME(ZTNetMsgConnectFail) becomes {2, "ZTNetMsgConnectFail"}. Renaming an enumerator
// therefore also changes the text returned for it.
#define ZT_NAME(x) {x, #x}
// Order matters for id 309: ZTNetMsgRecordPlayIFrameEnd must stay ahead of ZTNetMsgNoPreviewAuth,
// because status_name takes the first match and preview_status_name the last.
const StatusName kNames[] = {
    ZT_NAME(ZTNetMsgConnectStart), ZT_NAME(ZTNetMsgConnectSuccess), ZT_NAME(ZTNetMsgConnectFail),
    ZT_NAME(ZTNetMsgConnectClosed), ZT_NAME(ZTNetMsgConnectReset), ZT_NAME(ZTNetMsgLoginRequest),
    ZT_NAME(ZTNetMsgLoginSuccess), ZT_NAME(ZTNetMsgLoginUserLogined), ZT_NAME(ZTNetMsgLoginNoUserName),
    ZT_NAME(ZTNetMsgLoginPasswordError), ZT_NAME(ZTNetMsgLoginFail), ZT_NAME(ZTNetMsgLoginNoRight),
    ZT_NAME(ZTNetMsgIpFilter), ZT_NAME(ZTNetMsgOverMaxUser), ZT_NAME(ZTNetMsgLoginUserDisable),
    ZT_NAME(ZTNetMsgLoginForceChangePWD), ZT_NAME(ZTNetMsgLoginForceCloseBrowser),
    ZT_NAME(ZTNetMsgLoginForbidIP), ZT_NAME(ZTNetTypeP2P), ZT_NAME(ZTNetTypeP2PRelay),
    ZT_NAME(ZTNetMsgSendPushParamOK), ZT_NAME(ZTNetMsgSendPushParamFail), ZT_NAME(ZTNetMsgSavePasswordOK),
    ZT_NAME(ZTNetMsgSavePasswordFail), ZT_NAME(ZTNetTypeP2PLAN), ZT_NAME(ZTNetMsgAdminIsLogin),
    ZT_NAME(ZTNetMsgHttpLoginSuccess), ZT_NAME(ZTNetMsgHttpsLoginSuccess), ZT_NAME(ZTNetMsgLoginFailOrBlock),
    ZT_NAME(ZTNetMsgFirstLogin), ZT_NAME(ZTNetMsgIllegalParam), ZT_NAME(ZTNetTypeNone),
    ZT_NAME(ZTNetTypeUnknown), ZT_NAME(ZTNetMsgPreviewWaitLogin), ZT_NAME(ZTNetMsgPreviewOpenStream),
    ZT_NAME(ZTNetMsgPreviewOpenStreamSuccess), ZT_NAME(ZTNetMsgPreviewOpenStreamFail),
    ZT_NAME(ZTNetMsgPreviewStreamClosed), ZT_NAME(ZTNetMsgPreviewMaxPrevNumErr),
    ZT_NAME(ZTNetMsgPreviewNetworkFrameArrive), ZT_NAME(ZTNetMsgDownloadRecordClosed),
    ZT_NAME(ZTNetMsgDownloadRecordOK), ZT_NAME(ZTNetMsgDownloadRecordNoFile),
    ZT_NAME(ZTNetMsgDownloadRecordFail), ZT_NAME(ZTNetMsgDownloadRecordStoreFail),
    ZT_NAME(ZTNetMsgDownloadRecordPercent), ZT_NAME(ZTNetMsgRecordPlayClosed),
    ZT_NAME(ZTNetMsgRecordPlayNoData), ZT_NAME(ZTNetMsgRecordPlayWaitLogin),
    ZT_NAME(ZTNetMsgRecordPlayOpenStream), ZT_NAME(ZTNetMsgRecordPlayOpenStreamSuccess),
    ZT_NAME(ZTNetMsgRecordPlayOpenStreamFail), ZT_NAME(ZTNetMsgRecordPlayDevicePlayback),
    ZT_NAME(ZTNetMsgRecordPlayHDDFormat), ZT_NAME(ZTNetMsgNoBandWidth), ZT_NAME(ZTNetMsgRecordPlayIFrameEnd),
    ZT_NAME(ZTNetMsgNoPreviewAuth), ZT_NAME(ZTNetMsgNoPlaybackAuth), ZT_NAME(ZTNetMsgIsModifyHdd),
    ZT_NAME(ZTMetMsgPreviewActivateFaile), ZT_NAME(ZTNetMsgRecordPlayNetworkFrameArrive),
    ZT_NAME(ZTNetMsgOverMaxPlaybackNum), ZT_NAME(ZTNetMsgDualtalkClosed),
    ZT_NAME(ZTNetMsgRemoteUpgradeClosed), ZT_NAME(ZTNetMsgRemoteUpgradeOK),
    ZT_NAME(ZTNetMsgRemoteUpgradeReadFileFail), ZT_NAME(ZTNetMsgRemoteUpgradeInvalidFile),
    ZT_NAME(ZTNetMsgRemoteUpgradePercent), ZT_NAME(ZTNetMsgRemoteUpgradeVerError),
    ZT_NAME(ZTNetMsgRemoteUpgrading), ZT_NAME(ZTNetMsgRemoteUpgradeVerSame),
    ZT_NAME(ZTNetMsgRemoteUpgradeLanguageError), ZT_NAME(ZTNetMsgRemoteInUserInterface),
    ZT_NAME(ZTNetMsgRemoteUpgradeIPCPercent),
    // Logged by the upgrade session; no enumerator.
    {764, "MsgRemoteUpgradeWriteFlashInProgress"},
};
#undef ZT_NAME

} // namespace

const StatusName* status_names(size_t* count)
{
    // A null count is allowed; the table has no end marker, so a caller that walks it needs the
    // count.
    if (count)
        *count = sizeof kNames / sizeof kNames[0];
    return kNames;
}

const char* status_name(uint32_t id)
{
    // Stops at the first match, so 309 gives "ZTNetMsgRecordPlayIFrameEnd".
    for (const StatusName& n : kNames)
        if (n.id == id)
            return n.name;
    return "";
}

const char* preview_status_name(uint32_t id)
{
    const char* found = nullptr;
    // Runs to the end without a break so that a later entry replaces an earlier one: 309 ends as
    // "ZTNetMsgNoPreviewAuth". Ids with one entry get the same name as from status_name.
    for (const StatusName& n : kNames)
        if (n.id == id)
            found = n.name;
    return found;
}

} // namespace ztnet
