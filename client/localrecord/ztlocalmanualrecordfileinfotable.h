// The manual record index: TLocalManualRecordFileInfo in "Local". A started
// manual or clip recording waits in pendingRecords (one per channel) until
// its end is known; rows still pending at shutdown are written by getAllToDb
// in one transaction. Main thread only.
#pragma once

#include "ztlocalrecordfileinfo.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>

class ZTLocalManualRecordFileInfoTable : public QObject
{
    Q_OBJECT
public:
    explicit ZTLocalManualRecordFileInfoTable(QObject* parent = nullptr);
    ~ZTLocalManualRecordFileInfoTable() override;

    QMap<quint64, ZTLocalRecordFileInfo*> pendingRecords;

    // Takes the row of a recording that starts; its open row is written at once.
    void AddLocalManualRecordToList(ZTLocalRecordFileInfo* row);
    // A recording that left no file: its pending row goes, from the database too.
    void discardPending(quint64 channelId);
    void getChannelToDb(quint64 channelId, QDateTime endTime);
    // Writes the kept rows to "Local" and empties the table.
    void getAllToDb();

    void AddManualRecord(ZTLocalRecordFileInfo* row);
    // Writes every pending row in one transaction and destroys the rows (the
    // caller empties the map).
    void AddManualRecord();
    void DelManualRecord(QDateTime before);
    bool delAllRecordFiles();

    void GetManualRecordbyChid(QList<ZTLocalRecordFileInfo*>& rows, quint64 channelId, QDate from, QDate to);
    bool GetManualRecordbyChid(QList<ZTLocalRecordFileInfo*>& rows, quint64 channelId, QDateTime from, QDateTime to,
                               QObject* receiver);
    void GetManualRecordbyDevid(QList<ZTLocalRecordFileInfo*>& rows, quint64 deviceId, QDateTime from,
                                QDateTime to);

private:
    void registerChannel(quint64 channelId);
};
