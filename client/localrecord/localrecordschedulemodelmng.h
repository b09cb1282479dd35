// The record strategies, the channels' schedule rows and the channels that
// hold alarm or manual recordings, in memory. The mutex guards the strategy
// list and the strategies in it: a caller on another thread (the recorder)
// holds it from SearchLocalRecordStrategyById until it has read the
// strategy. Lock order: this mutex before the record channel table's.
#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

class QListWidget;
class ZTLocalRecordPlan;
class ZTLocalRecordStrategy;
class ztAlarmAndManualSchedule;

class localrecordscheduleModelMng : public QObject
{
    Q_OBJECT
public:
    explicit localrecordscheduleModelMng(QObject* parent = nullptr);
    ~localrecordscheduleModelMng() override;

    // Loads the three lists (complete when it returns); the schedule read
    // answers the receiver with event 1046.
    void init(QObject* receiver);
    ZTLocalRecordStrategy* getLocalRecordStrategy(int index);
    ZTLocalRecordStrategy* SearchLocalRecordStrategyById(quint64 id);
    ZTLocalRecordStrategy* addRecordStratrgy(const QString& name);
    bool delRecordStratrgy(int index);
    bool SaveLocalRecordConfig(ZTLocalRecordStrategy* strategy);
    void changescheduleStrategysToListWidget(QListWidget* list);
    void addAlarmManualStrategy(quint64 channelId, bool checked);

    QMutex* mutex() { return &m_mutex; }
    QList<ZTLocalRecordStrategy*>& strategies() { return m_strategys; }
    QList<ZTLocalRecordPlan*>& schedules() { return m_schedules; }
    QList<ZTLocalRecordPlan*>& alarmManualSchedules() { return m_alarmManual; }
    ztAlarmAndManualSchedule* alarmAndManualSchedule() const { return m_pAlarmManualTable; }

private:
    QMutex m_mutex;
    QList<ZTLocalRecordStrategy*> m_strategys;
    QList<ZTLocalRecordPlan*> m_schedules;
    QList<ZTLocalRecordPlan*> m_alarmManual;
    ztAlarmAndManualSchedule* m_pAlarmManualTable = nullptr;
};
