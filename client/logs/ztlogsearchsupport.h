// What the three log tables share: the "Alarm" worker, the user and time
// conditions of a search, the hand-over of found records to the main
// thread, and deletions with a bound value.
#pragma once

#include "ztlogbaseclass.h"
#include "ztlogrows.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class DataBaseWrap;
class QSqlQuery;
struct sqlite3_stmt;
class ZTUser;
class ztChannelData;
class ztDataBase;

namespace ZtLogSearch {

DataBaseWrap* alarmDb();
// "UserID = <id>" for a given user; without one the logged-in user decides:
// the super user sees every user's rows (empty condition), anyone else only
// his own. Only the program's own numbers go into the text.
QString userCondition(const ZTUser* user);
QString timeCondition(const QDateTime& start, const QDateTime& end);
// Joins the non-empty conditions behind " WHERE ".
QString whereClause(const QStringList& conditions);
// From the worker: the records go to the receiver on the main thread as a
// QlogEvent; a receiver that is gone (or none) gets nothing and the records
// are freed.
void deliver(QPointer<QObject> receiver, QList<ZTLogBaseClass*> logs);
void deliver(QPointer<QObject> receiver, ZtLogRowsPtr rows);
// The cells of the row a search is on. NULL reads as 0 or an empty text.
class Cells
{
public:
    qint64 integer(int column) const;
    QString text(int column) const;

private:
    friend bool forEachRow(ztDataBase*, const QString&, const std::function<bool(const Cells&)>&);
    sqlite3_stmt* m_stmt = nullptr;
    QSqlQuery* m_query = nullptr;
};
// On the worker: runs a search's statement on db's connection and hands each
// row to onRow until it returns false, read once, forward only. On SQLite's
// own driver the cells come straight from its statement (a QVariant per cell
// cost as much as the query itself); other drivers go through QtSql. False
// (logged) when the statement failed.
bool forEachRow(ztDataBase* db, const QString& sql, const std::function<bool(const Cells&)>& onRow);
// Deletions of one of the log tables (the program's own names): every row
// at or before the time (queued), every row of the user (blocking).
void deleteByTime(const char* table, const QDateTime& time);
void deleteByUser(const char* table, qint64 userId);
// "GroupChannelID IN(...)" and "GroupID IN(...)" of the entries: channel ids
// in list order, the distinct group ids ascending.
struct IdConditions {
    QString channels;
    QString groups;
};
IdConditions idConditions(const QList<ztChannelData*>& channels);
// The accounts model's names by id, taken on the main thread for a job.
QHash<qint64, QString> accountNames();
// A null text binds as NULL; the log columns hold '' instead.
QVariant text(const QString& s);

} // namespace ZtLogSearch
