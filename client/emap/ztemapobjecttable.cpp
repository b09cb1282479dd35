/*
 * Reads and writes the rows of TEmapObject through jobs handed to ztBaseDB(). Jobs given to
 * sendSqlexec work on the caller's variables by reference and their outcome is used right after,
 * so they rely on that call waiting for the job. Jobs given to postSqlexec hold copied ids or
 * pointers instead, as they may run after the method has returned. Type decides which link a row
 * carries: ChannelID for 0, LinkMapID for 1.
 */
#include "ztemapobjecttable.h"

#include "databasework.h"
#include "ztdevevents.h"
#include "ztemapobject.h"
#include "ztgrouptable.h"
#include "ztsqlstatement.h"

#include <QPointer>
#include <QSqlQuery>
#include <QThread>

namespace {

// QtSql binds a null QString as SQL NULL, so a null string is swapped for one that is not null
// before it reaches a statement.
QString objectText(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// readObjects fetches by position, from ID at 0 to Reserve4 at 10, so a change of order here must
// be made there too.
const char kObjectColumns[] =
    "ID, CoordinateX, CoordinateY, Type, EmapID, ChannelID, LinkMapID, Name ,ColorName ,picType, Reserve4";

// Appends to the list without clearing it. The objects have no parent, so they belong to whoever
// holds the list.
void readObjects(ztDataBase* db, QList<ZTEmapObject*>& list, QThread* owner)
{
    QSqlQuery* q = db->getQuery();
    while (q->next()) {
        auto* o = new ZTEmapObject;
        o->ID = q->value(0).toULongLong();
        o->CoordinateX = q->value(1).toDouble();
        o->CoordinateY = q->value(2).toDouble();
        o->Type = quint8(q->value(3).toUInt());
        o->EmapID = q->value(4).toULongLong();
        // Only the column of the object's own kind means something.
        o->ChannelID = o->Type == 0 ? q->value(5).toULongLong() : 0;
        // A row of Type 1 with LinkMapID 5 gives ChannelID 0 and LinkMapID 5; the link that does
        // not apply becomes 0, not kNoId.
        o->LinkMapID = o->Type == 1 ? q->value(6).toULongLong() : 0;
        o->Name = q->value(7).toString();
        o->ColorName = q->value(8).toString();
        o->picType = quint8(q->value(9).toInt());
        o->Reserve4 = q->value(10).toString();
        // A QObject lives in the thread that created it and can only be pushed away from there, so
        // the job itself must hand it over.
        if (owner)
            o->moveToThread(owner);
        list.append(o);
    }
}

} // namespace

ZTEmapObjectTable::ZTEmapObjectTable(QObject* parent) : QObject(parent) {}

bool ZTEmapObjectTable::addEmapObject(ZTEmapObject* object)
{
    if (!object || object->Type > 1)
        return false;
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        const bool region = object->Type == 1;
        ztSqlStatement insert(
            db, region ? QStringLiteral("INSERT INTO TEmapObject(CoordinateX, CoordinateY, Type, EmapID,  "
                                        "LinkMapID,Name,ColorName,Reserve4) VALUES(:CoordinateX, :CoordinateY, "
                                        ":Type, :EmapID, :LinkMapID,:Name,:ColorName,:Reserve4)")
                       : QStringLiteral("INSERT INTO TEmapObject(CoordinateX, CoordinateY, Type, EmapID, "
                                        "ChannelID,Name,ColorName,picType,Reserve4) VALUES(:CoordinateX, "
                                        ":CoordinateY, :Type, :EmapID, :ChannelID, :Name,:ColorName,:picType,"
                                        ":Reserve4)"));
        // The binds are positional and must follow the column order of both statements. picType
        // exists only in the channel's statement, between ColorName and Reserve4, hence the
        // condition before the last bind.
        insert.bind(object->CoordinateX).bind(object->CoordinateY).bind(int(object->Type));
        insert.bind(qulonglong(object->EmapID));
        insert.bind(qulonglong(region ? object->LinkMapID : object->ChannelID));
        insert.bind(objectText(object->Name)).bind(objectText(object->ColorName));
        if (!region)
            insert.bind(int(object->picType));
        insert.bind(objectText(object->Reserve4));
        if (insert.exec()) {
            // The new row's ID goes back into the object, so later updates and deletes find it;
            // after a failed insert the object is unchanged.
            object->ID = quint64(insert.lastInsertId());
            ok = true;
        }
    });
    return ok;
}

// Writes the whole object to the row with its ID. Only the link column of its own Type is set, and
// a region's picType is not written either. The values are listed in placeholder order, with the
// ID last.
bool ZTEmapObjectTable::modifyEmapObject(const ZTEmapObject* object, QObject*)
{
    if (!object || object->Type > 1)
        return false;
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        if (object->Type == 0)
            ok = ztSqlStatement::run(
                db,
                QStringLiteral("UPDATE TEmapObject SET CoordinateX = :CoordinateX,CoordinateY = :CoordinateY, Type = "
                               ":Type, EmapID = :EmapID, ChannelID = :ChannelID,  Name = :Name , ColorName = "
                               ":ColorName, picType = :picType, Reserve4 = :Reserve4 WHERE ID = :ID"),
                {object->CoordinateX, object->CoordinateY, int(object->Type), qulonglong(object->EmapID),
                 qulonglong(object->ChannelID), objectText(object->Name), objectText(object->ColorName), int(object->picType),
                 objectText(object->Reserve4), qulonglong(object->ID)});
        else
            ok = ztSqlStatement::run(
                db,
                QStringLiteral("UPDATE TEmapObject SET CoordinateX = :CoordinateX,CoordinateY = :CoordinateY, Type = "
                               ":Type, EmapID = :EmapID,  LinkMapID = :LinkMapID , Name = :Name , ColorName = "
                               ":ColorName , Reserve4 = :Reserve4 WHERE ID = :ID"),
                {object->CoordinateX, object->CoordinateY, int(object->Type), qulonglong(object->EmapID),
                 qulonglong(object->LinkMapID), objectText(object->Name), objectText(object->ColorName), objectText(object->Reserve4),
                 qulonglong(object->ID)});
    });
    return ok;
}

bool ZTEmapObjectTable::deleteEmapObject(const ZTEmapObject* object)
{
    if (!object)
        return true;
    // Only the ID goes into the job, so the caller may free the object at once. The result is true
    // before the delete has run and does not report its outcome.
    const qulonglong id = object->ID;
    ztBaseDB()->postSqlexec([id](ztDataBase* db) {
        if (db)
            ztSqlStatement::run(db, QStringLiteral("DELETE FROM TEmapObject WHERE ID = :ID"), {id});
    });
    return true;
}

// Removes the channel's hotspots from every map, not just one; the Type condition keeps hot
// regions out of it.
void ZTEmapObjectTable::deleteChannelObjects(quint64 channelId)
{
    const qulonglong id = channelId;
    ztBaseDB()->postSqlexec([id](ztDataBase* db) {
        if (db)
            ztSqlStatement::run(db, QStringLiteral("DELETE FROM TEmapObject WHERE Type = 0 AND ChannelID = :ID"), {id});
    });
}

// Adds the map's objects to the list, owned by the calling thread; if the query fails, the list
// stays as it was.
void ZTEmapObjectTable::getEmapObjectsByEmapID(quint64 mapId, QList<ZTEmapObject*>& list, QObject*)
{
    QThread* owner = QThread::currentThread();
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (db && db->execSql(QStringLiteral("SELECT %1 FROM TEmapObject where EmapID = %2")
                                  .arg(QLatin1String(kObjectColumns))
                                  .arg(mapId)))
            readObjects(db, list, owner);
    });
}

// Returns before the list is filled. The list must stay alive and untouched until the
// DevEvent_EmapObjectTable notification, which is sent after the last append and carries the
// query's success.
void ZTEmapObjectTable::getALlEmapObjects(QList<ZTEmapObject*>& list, QObject* receiver)
{
    QList<ZTEmapObject*>* out = &list;
    // The receiver may be destroyed while the job waits: the QPointer then turns null, and the
    // owner thread is read now, while the receiver is certain to exist.
    QPointer<QObject> to(receiver);
    QThread* owner = receiver ? receiver->thread() : QThread::currentThread();
    ztBaseDB()->postSqlexec([out, to, owner](ztDataBase* db) {
        if (!db)
            return;
        const bool ok = db->execSql(
            QStringLiteral("Select %1 FROM TEmapObject where ChannelID  NOTNULL").arg(QLatin1String(kObjectColumns)));
        if (ok)
            readObjects(db, *out, owner);
        ztgroupTable::notifyUI(DevEvent_EmapObjectTable, 3, ok, to.data());
    });
}

// Gives 0 when the channel is on no map or the query fails. With several rows the last one read
// wins: rows with maps 3 and 7, in that order, give 7.
quint64 ZTEmapObjectTable::getEmapIdFromChannelID(quint64 channelId)
{
    quint64 id = 0;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->execSql(QStringLiteral("SELECT  EmapID from TEmapObject WHERE ChannelID = %1").arg(channelId)))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next())
            id = q->value(0).toULongLong();
    });
    return id;
}

// Adds the picType column to a table that lacks it. The SELECT is the test: it fails when the
// column is missing, and only then is the table altered and its existing rows set to 0. With the
// column present nothing is changed, so repeated calls are harmless.
void ZTEmapObjectTable::repairEmapObjTable(QSqlQuery* query)
{
    if (!query)
        return;
    if (!query->exec(QStringLiteral("SELECT picType FROM TEmapObject")))
        if (query->exec(QStringLiteral("ALTER TABLE TEmapObject ADD picType INTEGER")))
            query->exec(QStringLiteral("UPDATE TEmapObject SET picType = 0"));
    // Releases the result set of the test, so the caller can reuse the query.
    query->finish();
}
