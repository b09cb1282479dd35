// TAlarmAndManualSchedule in "Local": the channels that hold alarm or manual
// recordings. All blocking.
#pragma once

#include <QList>
#include <QObject>

class ZTLocalRecordPlan;

class ztAlarmAndManualSchedule : public QObject
{
    Q_OBJECT
public:
    explicit ztAlarmAndManualSchedule(QObject* parent = nullptr) : QObject(parent) {}

    bool AddAlarmAndManualSchedule(ZTLocalRecordPlan* row);
    bool modifyAlarmAndManualSchedule(ZTLocalRecordPlan* row);
    void GetAlarmAndManualSchedule(QList<ZTLocalRecordPlan*>& list);
};
