// What the devices reported to the alarm distributors (both instances), as
// the distributors cached it, for tests of the device road: the cache
// itself is drained every 500 ms.
#pragma once

#include <QList>
#include <QPair>

#include <cstdint>

namespace zt_fake {

struct IntakeAlarm {
    qint64 deviceId;
    int alarmType;
    quint64 channel;
    int on;
    uint64_t time;
};

struct AlarmIntake {
    QList<IntakeAlarm> alarms;          // every report but JSON texts
    QList<QByteArray> jsonAlarms;       // JSON texts
    QList<QPair<int, bool>> videoLoss;  // channel, lost
    void clear()
    {
        alarms.clear();
        jsonAlarms.clear();
        videoLoss.clear();
    }
};

// Recording since the test program started.
AlarmIntake& alarmIntake();

} // namespace zt_fake
