// Repair of local record index rows without end time (least form until local
// recording is built: there are no rows, so a repair finishes at once).
#pragma once

#include <QObject>

class repairRecFile : public QObject
{
    Q_OBJECT
public:
    explicit repairRecFile(QObject* parent = nullptr) : QObject(parent) {}

    void repairLocalRecFiles() { emit sendRepairFishToUI(); }

signals:
    void sendRepairFishToUI();
    void repairNullFsCount(int count);
    void repairCurNullFsNumber(int number);
};
