// Exports of features that are not built yet. Each exists so that a
// program links against the whole interface; each does nothing and returns
// the failure value its callers already handle (start functions NULL,
// results 0, the pause and resume of playback -1), and each stop function
// clears the caller's handle. One file, so that building a feature means
// moving its functions out of here.
#include "ZTNet.h"

extern "C" {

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

} // extern "C"
