// The alarm record index: one table per day, TLocalAlarmRecordFileInfo_
// <yyyyMMdd>, named after the day folder of the record file. A started alarm
// recording waits in pendingRecords (one per channel) until its times are
// known; rows still pending at shutdown are written by getAllToDb, each into
// its own file's day table. Main thread only.
#pragma once

#include "ztlocalrecordfileinfo.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

class ztDataBase;

class ZTLocalAlarmRecordFileInfoTable : public QObject
{
    Q_OBJECT
public:
    explicit ZTLocalAlarmRecordFileInfoTable(QObject* parent = nullptr);
    ~ZTLocalAlarmRecordFileInfoTable() override;

    // The pending row of each channel, owned by the map.
    QMap<quint64, ZTLocalRecordFileInfo*> pendingRecords;

    // Takes the row of a recording that starts; its open row is written at once.
    void AddLocalManualRecordToList(ZTLocalRecordFileInfo* row);
    // A recording that left no file: its pending row goes, from the database too.
    void discardPending(quint64 channelId);
    void getChannelToDb(quint64 channelId);
    // Writes the kept rows to "Local" and empties the table.
    void getAllToDb();

    QString getTableName(QString path) const;
    bool addRecordFile(ZTLocalRecordFileInfo* row);
    void addRecordFiles();
    bool delRecordFile(const ZTLocalRecordFileInfo& row);
    bool delRecordFileByID(QString table, QList<quint64>& ids);
    bool delTableByName(QString table);
    bool isExistingForTableName(QString table);

    static void getAllRecordFiles(QList<ZTLocalRecordFileInfo*>& rows, QString table, ztDataBase* connection);
    void getAllRecordFilesEx(QList<ZTLocalRecordFileInfo*>& rows, QString table);
    void getRecordFileByID(QString table, quint64 id, ZTLocalRecordFileInfo& row);
    void getRecordFileByAlarmType(QList<ZTLocalRecordFileInfo*>& rows, quint64 channelId, QDateTime from,
                                  QDateTime to, QList<quint64> alarmTypes, QString table);
    void getTableNameList(QString& name, QString order);
    static bool bOutdateTable(QDate& date, QString& table, int days);
    QString getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days);
    QString getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days, QStringList firstChars);
    void searchRecByMon(quint64 channelId, QDate from, QDate to, QObject* receiver);
    static quint32 getMonRec(quint64 channelId, QStringList& tables, const QDate& from, const QDate& to,
                             ztDataBase* connection);
    bool searchRecByDay(QList<quint64> alarmTypes, quint64 channelId, QDateTime from, QDateTime to,
                        QObject* receiver, QList<ZTLocalRecordFileInfo*>& rows);

private:
    // Creates the day table when this run has not yet done so for it.
    void ensureTable(const QString& table);
    void storePending(ZTLocalRecordFileInfo* row);
    void registerChannel(quint64 channelId);

    QString m_baseName;
};
