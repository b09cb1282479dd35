// The log facade (least form until the log store is built: entries go to the
// diagnostic log, the keeping-time timer is not armed).
#pragma once

#include <QObject>

class ZTLog : public QObject
{
    Q_OBJECT
public:
    static ZTLog* instance();

    void UserLogoff();
    void Lock();
    void delLogsAndSetLogTimer();

private:
    ZTLog() = default;
};
