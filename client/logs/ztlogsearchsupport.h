// What the three log tables share: the "Alarm" worker, the user and time
// conditions of a search, the hand-over of found records to the main
// thread, and deletions with a bound value.
#pragma once

#include "ztlogbaseclass.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

class DataBaseWrap;
class ZTUser;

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
// A deletion job with one bound value: queued, or blocking when wait is set.
void deleteWhere(const QString& sql, const QVariant& value, bool wait);
// A null text binds as NULL; the log columns hold '' instead.
QVariant text(const QString& s);

} // namespace ZtLogSearch
