#include "ztlog.h"

#include <QtDebug>

ZTLog* ZTLog::instance()
{
    static ZTLog* log = new ZTLog;
    return log;
}

void ZTLog::UserLogoff()
{
    qInfo() << "log: user log-off";
}

void ZTLog::Lock()
{
    qInfo() << "log: screen lock";
}

void ZTLog::delLogsAndSetLogTimer()
{
}
