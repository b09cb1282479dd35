// The per-day tables of scheduled local recording in "Local":
// TLocalRecordFileInfo_<yyyyMMdd>, one per day folder of the record files.
// Writes and the disk manager's reads block the caller until the "Local"
// worker has run them; the searches are posted and answer the receiver with
// QLocalPbDataEvent 1047 (rows ready) or 1048 (month day bits).
//
// Table names reach the SQL text only after they passed isDayTable: a
// file outside a day folder (eight digits) has no table and gets no row.
#pragma once

#include "ztlocalrecordfileinfo.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>

class QSqlQuery;
class ztDataBase;

class ZTLocalRecordFileInfoTable : public QObject
{
    Q_OBJECT
public:
    explicit ZTLocalRecordFileInfoTable(QObject* parent = nullptr);

    // Day tables of both families: base + "_" + eight digits, or empty when
    // the folder that holds the file is not such a day (logged).
    static QString dayTableOfPath(const QString& base, const QString& path);
    static bool isDayTable(const QString& base, const QString& name);
    // A day table of either family of scheduled and alarm recordings.
    static bool isRecordDayTable(const QString& name);

    QString getTableName(QString path) const;
    // Makes the row's day table when needed (in the same job as the insert:
    // callers on several threads share no record of what was made).
    bool addRecordFile(ZTLocalRecordFileInfo& row);
    // The day table the last addRecordFile of this object wrote to.
    QString addedTable() const { return m_addedTable; }
    bool updateRecordFile(RecFileInfo& info);
    void updateRecordFile(QList<RecFileInfo> infos);
    static bool isExistingForTableName(QString table);
    bool delRecordFile(const ZTLocalRecordFileInfo& row);
    bool delRecordFileByID(QString table, QList<quint64>& ids);
    bool delTableByName(QString table);
    bool delAllRecordFiles();
    void getAllRecordFilesEx(QList<ZTLocalRecordFileInfo*>& rows, QString table);
    void getRecordFileByID(QString table, quint64 id, ZTLocalRecordFileInfo& row);
    // order "ASC" gives the oldest day table, "DESC" the newest.
    void getTableNameList(QString& table, QString order);
    QString getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days);
    QString getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days, QStringList firstChars);
    // The closed recordings (both times set) of the oldest day table that
    // has some under one of the folders (each ending in "/"), oldest first.
    QString getOldestClosedRecordFiles(QList<ZTLocalRecordFileInfo*>& rows, int days, const QStringList& folders);

    // Whether the day table is at least `days` days old (0: every table,
    // negative: none); day gets the table's day. Reads ZtClock.
    static bool bOutdateTable(QDate& day, QString& table, int days);
    static void getAllRecordFiles(QList<ZTLocalRecordFileInfo*>& rows, QString table, ztDataBase* db);
    static quint32 getMonRec(quint64 channelId, QStringList& tables, const QDate& from, const QDate& to,
                             ztDataBase* db);
    // The names of the day tables of one family's pattern, in name order.
    static QStringList dayTables(ztDataBase* db, const QString& base);

    void searchRecByMon(quint64 channelId, QDate from, QDate to, QObject* receiver);
    // The existing day tables of `base` from the day before `from` to the
    // day after `to` (blocking).
    static QStringList dayTablesAround(const QString& base, const QDateTime& from, const QDateTime& to);
    bool searchRecByDay(quint64 channelId, QDateTime from, QDateTime to, QObject* receiver,
                        QList<ZTLocalRecordFileInfo*>& rows);
    // Rows without times of every day table whose file exists, is larger than
    // 100 KiB and is of the private format; tables[i] names the table of
    // rows[i]. Answers 1047 (0, 0).
    void searchAllNullRecFile(QObject* receiver, QList<ZTLocalRecordFileInfo*>& rows, QStringList& tables);

    // Reads the nine columns in table order.
    static ZTLocalRecordFileInfo* readRow(const QSqlQuery& q);

    // Rows of every record index hold UTC (the names and day folders of the
    // files stay local, as they were made). Databases of earlier builds went
    // from UTC to local wall-clock rows, which say nothing once the zone
    // changes: each step below runs once, in one transaction with the mark
    // that says so (kTimeBasisTable); false when one could not (nothing of
    // it changed then, the next start tries again). Runs on the "Local"
    // worker before any other job of the start.
    static bool adoptLocalTimes(ztDataBase* db);
    static const char kTimeBasisTable[];
    // The schedule's day tables (mark "local").
    static bool adoptDayTableTimes(ztDataBase* db);
    // Manual rows of clips recorded from local playback held the player's
    // UTC wall clock before; those whose file's first frame says so become
    // local once (mark "local clips"), in a transaction of their own.
    static bool adoptLocalClipTimes(ztDataBase* db);
    // Every time column of the three families, local then, becomes UTC
    // (mark "utc"), read in the zone of the computer at that start.
    static bool adoptUtcTimes(ztDataBase* db);

private:
    QString m_baseName;
    QString m_addedTable;
};
