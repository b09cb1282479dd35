#include "status_text.h"

#include "ZTNet.h"
#include "conn/status_names.h"

namespace zt_demo {

namespace {

// The ids each kind of callback reports; their names come from the SDK's table.
const uint32_t kConnection[] = {
    ZTNetMsgConnectStart, ZTNetMsgConnectSuccess, ZTNetMsgConnectFail, ZTNetMsgConnectClosed,
    ZTNetMsgConnectReset, ZTNetMsgLoginRequest, ZTNetMsgLoginSuccess, ZTNetMsgLoginUserLogined,
    ZTNetMsgLoginNoUserName, ZTNetMsgLoginPasswordError, ZTNetMsgLoginFail, ZTNetMsgLoginNoRight,
    ZTNetMsgIpFilter, ZTNetMsgOverMaxUser, ZTNetMsgLoginUserDisable, ZTNetMsgLoginForceChangePWD,
    ZTNetMsgLoginForceCloseBrowser, ZTNetMsgLoginForbidIP, ZTNetTypeP2P, ZTNetTypeP2PRelay, ZTNetTypeP2PLAN,
    ZTNetMsgAdminIsLogin, ZTNetMsgHttpLoginSuccess, ZTNetMsgHttpsLoginSuccess, ZTNetMsgLoginFailOrBlock,
    ZTNetMsgFirstLogin, ZTNetMsgIllegalParam, ZTNetTypeNone, ZTNetTypeUnknown,
};
const uint32_t kPreview[] = {
    ZTNetMsgPreviewWaitLogin, ZTNetMsgPreviewOpenStream, ZTNetMsgPreviewOpenStreamSuccess,
    ZTNetMsgPreviewOpenStreamFail, ZTNetMsgPreviewStreamClosed, ZTNetMsgPreviewMaxPrevNumErr,
    ZTNetMsgPreviewNetworkFrameArrive, ZTNetMsgRecordPlayDevicePlayback, ZTNetMsgNoBandWidth,
    ZTNetMsgNoPreviewAuth, ZTMetMsgPreviewActivateFaile,
};

template <std::size_t N> bool has(const uint32_t (&ids)[N], uint32_t id)
{
    for (uint32_t i : ids)
        if (i == id)
            return true;
    return false;
}

} // namespace

const char* status_text(uint32_t id, StatusKind kind)
{
    if (kind == StatusKind::Connection)
        return has(kConnection, id) ? ztnet::status_name(id) : nullptr;
    return has(kPreview, id) ? ztnet::preview_status_name(id) : nullptr;
}

} // namespace zt_demo
