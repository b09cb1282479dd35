// TLocalRecordStrategy in "Local": the stored record strategies.
#pragma once

#include <QList>
#include <QObject>

class ZTLocalRecordStrategy;

class ZTLocalRecordStrategyTable : public QObject
{
    Q_OBJECT
public:
    explicit ZTLocalRecordStrategyTable(QObject* parent = nullptr) : QObject(parent) {}

    // Queued: the list is filled on the "Local" worker; a later blocking job
    // of that worker sees it complete.
    void getAllStrategys(QList<ZTLocalRecordStrategy*>& list);
    bool addRecordStrategy(ZTLocalRecordStrategy* strategy);
    bool delRecordStrategy(quint64 id);
    bool modifyRecordStrategy(ZTLocalRecordStrategy* strategy);
};
