// Process-wide values that start-up fills once: program name, the paths of
// the settings, status and icon files, the company edition and the number of
// playback windows. Each accessor returns the value itself, which start-up
// may change; everyone else only reads it.
#pragma once

#include <QString>

class GlobalArg
{
public:
    static QString& companyName();
    static QString& programName();
    static QString& settingConfigPath();
    static QString& statusConfigPath();
    static QString& windowIconPath();
    static int& supportPlayBackWnd();
    // 0 after an account login, 1 after a device login (the registry's
    // zt_nLoginType is this value).
    static int& loginType() { return s_loginType; }
    static int s_loginType;
};

// The build is 64-bit; the live view's tree asks before it starts a drag.
bool is64bit();
