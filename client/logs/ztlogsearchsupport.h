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

class DataBaseWrap;
class QSqlQuery;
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
// On the worker: runs a search's statement on the given query of the job's
// own (made on db's connection), forward only, so the rows are read once and
// no copy of them stays behind with the connection's shared query for the
// next statement to free. False (logged) when it failed.
bool runSearch(ztDataBase* db, QSqlQuery& query, const QString& sql);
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
