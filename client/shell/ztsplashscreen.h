// The start splash (least form until the start splash screen is built: the
// splash picture alone). Created hidden with the services; start-up shows it
// in account-login mode while it waits for them.
#pragma once

#include <QSplashScreen>

class ZtSplashScreen : public QSplashScreen
{
    Q_OBJECT
public:
    ZtSplashScreen();
};
