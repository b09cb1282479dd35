// One local record schedule row (TLocalRecordSchedule) or alarm-and-manual
// row (TAlarmAndManualSchedule) in memory: the channel, its plan (all bits
// set when it has none, as alarm-and-manual rows always do), whether the
// channel is ticked and whether its recording is switched on.
#pragma once

#include <QObject>

class ZTLocalRecordPlan : public QObject
{
    Q_OBJECT
public:
    explicit ZTLocalRecordPlan(QObject* parent = nullptr) : QObject(parent) {}

    quint64 ChannelID = 0;
    quint64 StrategyID = quint64(-1);
    bool IsChecked = false;
    bool IsStart = false;
};
