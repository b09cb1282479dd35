#include "globalarg.h"

// Function-local statics: the first access from any thread creates the one value.
QString& GlobalArg::companyName()
{
    static QString v;
    return v;
}

QString& GlobalArg::programName()
{
    static QString v;
    return v;
}

QString& GlobalArg::settingConfigPath()
{
    static QString v;
    return v;
}

QString& GlobalArg::statusConfigPath()
{
    static QString v;
    return v;
}

QString& GlobalArg::windowIconPath()
{
    static QString v;
    return v;
}

int GlobalArg::s_loginType = 0;

int& GlobalArg::supportPlayBackWnd()
{
    static int v = 0;
    return v;
}

bool is64bit()
{
    return sizeof(void*) == 8;
}
