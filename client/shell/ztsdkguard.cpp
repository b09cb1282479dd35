#include "ztsdkguard.h"

#include "ZTNet.h"
#include "ZTOnvif.h"
#include "ZTPlay.h"

#include <QtDebug>

#include <cstdlib>

int s_global_init_lib = 1;
int s_global_onvif_init_lib = 1;

namespace {

void releaseAtExit()
{
    ZtSdkGuard::releasePlayerAndNet();
    ZtSdkGuard::releaseOnvif();
}

} // namespace

namespace ZtSdkGuard {

void initAll()
{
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
    qInfo() << "zentor lib release!";
}

void releaseOnvif()
{
    if (s_global_onvif_init_lib != 0)
        return;
    s_global_onvif_init_lib = 1;
    ZTOnvifRelease();
    qInfo() << "onvif lib release!";
}

} // namespace ZtSdkGuard
