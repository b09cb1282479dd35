#include "status_text.h"

#include "ZTNet.h"

#include <cstddef>

namespace zt_demo {

namespace {

struct Name {
    uint32_t id;
    const char* text;
};

#define ZT_NAME(x) {x, #x}
const Name kConnection[] = {
    ZT_NAME(ZTNetMsgConnectStart), ZT_NAME(ZTNetMsgConnectSuccess), ZT_NAME(ZTNetMsgConnectFail),
    ZT_NAME(ZTNetMsgConnectClosed), ZT_NAME(ZTNetMsgConnectReset), ZT_NAME(ZTNetMsgLoginRequest),
    ZT_NAME(ZTNetMsgLoginSuccess), ZT_NAME(ZTNetMsgLoginUserLogined), ZT_NAME(ZTNetMsgLoginNoUserName),
    ZT_NAME(ZTNetMsgLoginPasswordError), ZT_NAME(ZTNetMsgLoginFail), ZT_NAME(ZTNetMsgLoginNoRight),
    ZT_NAME(ZTNetMsgIpFilter), ZT_NAME(ZTNetMsgOverMaxUser), ZT_NAME(ZTNetMsgLoginUserDisable),
    ZT_NAME(ZTNetMsgLoginForceChangePWD), ZT_NAME(ZTNetMsgLoginForceCloseBrowser), ZT_NAME(ZTNetMsgLoginForbidIP),
    ZT_NAME(ZTNetTypeP2P), ZT_NAME(ZTNetTypeP2PRelay), ZT_NAME(ZTNetTypeP2PLAN), ZT_NAME(ZTNetMsgAdminIsLogin),
    ZT_NAME(ZTNetMsgHttpLoginSuccess), ZT_NAME(ZTNetMsgHttpsLoginSuccess), ZT_NAME(ZTNetMsgLoginFailOrBlock),
    ZT_NAME(ZTNetMsgFirstLogin), ZT_NAME(ZTNetMsgIllegalParam), ZT_NAME(ZTNetTypeNone), ZT_NAME(ZTNetTypeUnknown),
};
const Name kPreview[] = {
    ZT_NAME(ZTNetMsgPreviewWaitLogin), ZT_NAME(ZTNetMsgPreviewOpenStream),
    ZT_NAME(ZTNetMsgPreviewOpenStreamSuccess), ZT_NAME(ZTNetMsgPreviewOpenStreamFail),
    ZT_NAME(ZTNetMsgPreviewStreamClosed), ZT_NAME(ZTNetMsgPreviewMaxPrevNumErr),
    ZT_NAME(ZTNetMsgPreviewNetworkFrameArrive), ZT_NAME(ZTNetMsgRecordPlayDevicePlayback),
    ZT_NAME(ZTNetMsgNoBandWidth), ZT_NAME(ZTNetMsgNoPreviewAuth), ZT_NAME(ZTMetMsgPreviewActivateFaile),
};
#undef ZT_NAME

template <std::size_t N> const char* find(const Name (&table)[N], uint32_t id)
{
    for (const Name& n : table)
        if (n.id == id)
            return n.text;
    return nullptr;
}

} // namespace

const char* status_text(uint32_t id, StatusKind kind)
{
    return kind == StatusKind::Connection ? find(kConnection, id) : find(kPreview, id);
}

} // namespace zt_demo
