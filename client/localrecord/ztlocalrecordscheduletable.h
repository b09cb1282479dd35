// TLocalRecordSchedule in "Local": which channel records by which strategy.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>

class ZTLocalRecordPlan;
class ztChannelData;
class ztDataBase;

class ZTLocalRecordScheduleTable : public QObject
{
    Q_OBJECT
public:
    explicit ZTLocalRecordScheduleTable(QObject* parent = nullptr) : QObject(parent) {}

    QList<ZTLocalRecordPlan*>* getLocalRecordSchedules(quint64 strategyId);
    // Queued; then posts QDataBaseEvent 1046 (code 3, the SELECT's success)
    // to the receiver.
    void getAllLocalRecordSchedules(QList<ZTLocalRecordPlan*>& list, QObject* receiver);
    bool delAllLocalRecordSchedules();
    // Run inside the caller's job on its connection.
    bool delPartLocalRecodSchedules(QList<quint64> channelIds, ztDataBase* db);
    void saveLocalRecordSchedule(QMap<quint64, ztChannelData*> channels, ztDataBase* db);
    void modifyLocalRecordSchedule(QMap<quint64, ztChannelData*>& channels);

signals:
    void dbSaveNotify(int code, bool ok);
};
