#include "ztsdkguard.h"

#include "ZTNet.h"
#include "ZTOnvif.h"
#include "ZTPlay.h"
#include "ztdebuglog.h"

#include <QtDebug>

#include <cstdlib>

int s_global_init_lib = 1;
int s_global_onvif_init_lib = 1;

namespace {

// Each SDK's lines go to the client's debug lines, tagged with the SDK.
void playLine(int, const char* line, void*)
{
    qCDebug(ztDebugLog).noquote() << "ZTPlay:" << line;
}
void netLine(int, const char* line, void*)
{
    qCDebug(ztDebugLog).noquote() << "ZTNet:" << line;
}
void onvifLine(int, const char* line, void*)
{
    qCDebug(ztDebugLog).noquote() << "ZTOnvif:" << line;
}

void releaseAtExit()
{
    ZtSdkGuard::releasePlayerAndNet();
    ZtSdkGuard::releaseOnvif();
}

} // namespace

namespace ZtSdkGuard {

void followDebugLines()
{
    // Formatting every SDK line costs; with the debug lines off the SDKs
    // are asked for none.
    if (ztDebugLog().isDebugEnabled()) {
        ZTPlaySetLogCallback(playLine, 4, nullptr);
        ZTNetSetLogCallback(netLine, 4, nullptr);
        ZTOnvifSetLogCallback(onvifLine, 4, nullptr);
    } else {
        ZTPlaySetLogCallback(nullptr, 0, nullptr);
        ZTNetSetLogCallback(nullptr, 0, nullptr);
        ZTOnvifSetLogCallback(nullptr, 0, nullptr);
    }
}

void initAll()
{
    followDebugLines();
    s_global_init_lib = 0;
    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr);
    s_global_onvif_init_lib = 0;
    ZTOnvifInit();
    // Registered after the SDKs started, so it runs before their own
    // exit-time clean-up.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(releaseAtExit);
    }
}

void releasePlayerAndNet()
{
    if (s_global_init_lib != 0)
        return;
    s_global_init_lib = 1;
    ZTPlayDeinitPlayLib();
    ZTNetRelease();
    qCDebug(ztDebugLog) << "zentor lib release!";
}

void releaseOnvif()
{
    if (s_global_onvif_init_lib != 0)
        return;
    s_global_onvif_init_lib = 1;
    ZTOnvifRelease();
    qCDebug(ztDebugLog) << "onvif lib release!";
}

} // namespace ZtSdkGuard
