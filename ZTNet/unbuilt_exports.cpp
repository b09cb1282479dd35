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
