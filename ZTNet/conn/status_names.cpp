#include "conn/status_names.h"

namespace ztnet {

const char* status_name(uint32_t id)
{
    switch (id) {
    case 0: return "ZTNetMsgConnectStart";
    case 1: return "ZTNetMsgConnectSuccess";
    case 2: return "ZTNetMsgConnectFail";
    case 3: return "ZTNetMsgConnectClosed";
    case 4: return "ZTNetMsgConnectReset";
    case 100: return "ZTNetMsgLoginRequest";
    case 101: return "ZTNetMsgLoginSuccess";
    case 102: return "ZTNetMsgLoginUserLogined";
    case 103: return "ZTNetMsgLoginNoUserName";
    case 104: return "ZTNetMsgLoginPasswordError";
    case 105: return "ZTNetMsgLoginFail";
    case 106: return "ZTNetMsgLoginNoRight";
    case 107: return "ZTNetMsgIpFilter";
    case 108: return "ZTNetMsgOverMaxUser";
    case 110: return "ZTNetMsgLoginUserDisable";
    case 111: return "ZTNetMsgLoginForceChangePWD";
    case 112: return "ZTNetMsgLoginForceCloseBrowser";
    case 113: return "ZTNetMsgLoginForbidIP";
    case 121: return "ZTNetTypeP2P";
    case 122: return "ZTNetTypeP2PRelay";
    case 123: return "ZTNetMsgSendPushParamOK";
    case 124: return "ZTNetMsgSendPushParamFail";
    case 125: return "ZTNetMsgSavePasswordOK";
    case 126: return "ZTNetMsgSavePasswordFail";
    case 127: return "ZTNetTypeP2PLAN";
    case 150: return "ZTNetMsgAdminIsLogin";
    case 151: return "ZTNetMsgHttpLoginSuccess";
    case 152: return "ZTNetMsgHttpsLoginSuccess";
    case 153: return "ZTNetMsgLoginFailOrBlock";
    case 154: return "ZTNetMsgFirstLogin";
    case 155: return "ZTNetMsgIllegalParam";
    case 156: return "ZTNetTypeNone";
    case 157: return "ZTNetTypeUnknown";
    case 200: return "ZTNetMsgPreviewWaitLogin";
    case 201: return "ZTNetMsgPreviewOpenStream";
    case 202: return "ZTNetMsgPreviewOpenStreamSuccess";
    case 203: return "ZTNetMsgPreviewOpenStreamFail";
    case 204: return "ZTNetMsgPreviewStreamClosed";
    case 208: return "ZTNetMsgPreviewMaxPrevNumErr";
    case 209: return "ZTNetMsgPreviewNetworkFrameArrive";
    case 290: return "ZTNetMsgDownloadRecordClosed";
    case 291: return "ZTNetMsgDownloadRecordOK";
    case 292: return "ZTNetMsgDownloadRecordNoFile";
    case 293: return "ZTNetMsgDownloadRecordFail";
    case 294: return "ZTNetMsgDownloadRecordStoreFail";
    case 295: return "ZTNetMsgDownloadRecordPercent";
    case 300: return "ZTNetMsgRecordPlayClosed";
    case 301: return "ZTNetMsgRecordPlayNoData";
    case 302: return "ZTNetMsgRecordPlayWaitLogin";
    case 303: return "ZTNetMsgRecordPlayOpenStream";
    case 304: return "ZTNetMsgRecordPlayOpenStreamSuccess";
    case 305: return "ZTNetMsgRecordPlayOpenStreamFail";
    case 306: return "ZTNetMsgRecordPlayDevicePlayback";
    case 307: return "ZTNetMsgRecordPlayHDDFormat";
    case 308: return "ZTNetMsgNoBandWidth";
    case 309: return "ZTNetMsgRecordPlayIFrameEnd";
    case 310: return "ZTNetMsgNoPlaybackAuth";
    case 311: return "ZTNetMsgIsModifyHdd";
    case 323: return "ZTMetMsgPreviewActivateFaile";
    case 324: return "ZTNetMsgRecordPlayNetworkFrameArrive";
    case 325: return "ZTNetMsgOverMaxPlaybackNum";
    case 350: return "ZTNetMsgDualtalkClosed";
    case 390: return "ZTNetMsgRemoteUpgradeClosed";
    case 391: return "ZTNetMsgRemoteUpgradeOK";
    case 392: return "ZTNetMsgRemoteUpgradeReadFileFail";
    case 393: return "ZTNetMsgRemoteUpgradeInvalidFile";
    case 394: return "ZTNetMsgRemoteUpgradePercent";
    case 395: return "ZTNetMsgRemoteUpgradeVerError";
    case 396: return "ZTNetMsgRemoteUpgrading";
    case 397: return "ZTNetMsgRemoteUpgradeVerSame";
    case 398: return "ZTNetMsgRemoteUpgradeLanguageError";
    case 399: return "ZTNetMsgRemoteInUserInterface";
    case 402: return "ZTNetMsgRemoteUpgradeIPCPercent";
    case 764: return "MsgRemoteUpgradeWriteFlashInProgress";
    default: return "";
    }
}

} // namespace ztnet
