/*
 * Looks the splash picture up by name and shows it.
 */
#include "ztsplashscreen.h"

#include "resfun.h"

ZtSplashScreen::ZtSplashScreen()
{
    setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("splash/splash"), true, QStringLiteral("png"))));
}
