// Access to TDelGroupChannel of "base": the channels of deleted devices,
// kept so that what they recorded and logged can still be searched. The rows
// are written by the device deletion itself (ZTEquipmentTable), in its
// transaction.
#pragma once

#include <QList>
#include <QObject>

class ztChannelData;

class ZTDelGroupChannel : public QObject
{
    Q_OBJECT
public:
    explicit ZTDelGroupChannel(QObject* parent = nullptr) : QObject(parent) {}

    // Queues the read on the "base" worker: one new channel object (no
    // parent, never freed by the read) per row is appended to list, then
    // event 1052 with code 5 goes to receiver, whether the read worked or not.
    // groupChId narrows to one row, deviceId to one device (it wins when both
    // are given). The caller leaves list alone until the event arrives; the
    // objects belong to the worker's thread (copyToGuiThread).
    static void getChannel(QList<ztChannelData*>& list, QObject* receiver, quint64 groupChId, qint64 deviceId);
    // Replaces the objects of a finished read by copies of the calling
    // thread: a channel's timer cannot follow it to another thread.
    static void copyToGuiThread(QList<ztChannelData*>& list);
    // Queues the deletion of one row; true at once, a failure is only logged.
    bool delChannel(quint64 groupChId);
};
