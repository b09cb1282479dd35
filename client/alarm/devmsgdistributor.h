// The alarm distributor (least form until alarm handling is built: no alarm
// cache, so there is no drain timer to stop).
#pragma once

#include <QObject>

class DevMsgDistributor : public QObject
{
    Q_OBJECT
public:
    explicit DevMsgDistributor(QObject* parent = nullptr) : QObject(parent) {}
    // Stops and deletes the drain timer; nothing when there is none.
    void StopTimer() {}
};
