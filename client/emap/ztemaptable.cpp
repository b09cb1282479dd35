/*
 * Reads and writes the TEmap rows by handing jobs to the database worker. Jobs sent with
 * sendSqlexec block and may use the caller's variables by reference; posted jobs run later, so
 * they carry copies or guarded pointers and report through notifyUI. Both loading queries share
 * one reader and therefore one column order. The table definitions for maps and their hotspots are
 * here as well, with the step that adds them to a file that lacks them.
 */
#include "ztemaptable.h"
#include "ztdebuglog.h"

#include "databasework.h"
#include "ztdevevents.h"
#include "ztemap.h"
#include "ztgrouptable.h"
#include "ztsqlstatement.h"

#include <QDebug>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

// Qt binds a null QString as SQL NULL, which the NOT NULL columns Name and Path refuse; an empty
// string is accepted.
QString mapText(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// readMaps takes the columns by position, so this list and the one in getLinkedEmaps must keep the
// same order.
const char kMapColumns[] = "SELECT ID, Name, Path, ZoomRate,CoordinateX, CoordinateY ,Width, Height FROM TEmap";

// Reads the rows of the last SELECT into new records of the receiver's
// thread (the caller's, when there is no receiver).
void readMaps(ztDataBase* db, QList<ZTEmap*>& list, QThread* owner)
{
    QSqlQuery* q = db->getQuery();
    while (q->next()) {
        auto* m = new ZTEmap;
        m->ID = q->value(0).toULongLong();
        m->Name = q->value(1).toString();
        m->Path = q->value(2).toString();
        m->ZoomRate = q->value(3).toDouble();
        m->CoordinateX = q->value(4).toDouble();
        m->CoordinateY = q->value(5).toDouble();
        m->Width = q->value(6).toDouble();
        m->Height = q->value(7).toDouble();
        // Only the thread an object lives in can move it away, so this is done here on the worker,
        // before the record is put in the list.
        if (owner)
            m->moveToThread(owner);
        list.append(m);
    }
}

void queuedLoad(const QString& sql, QList<ZTEmap*>& list, QObject* receiver)
{
    // The list is filled later through this pointer: it has to outlive the job, and the caller
    // should not touch it before the event.
    QList<ZTEmap*>* out = &list;
    QPointer<QObject> to(receiver);
    // Taken now, because the receiver may be gone by the time the job runs.
    QThread* owner = receiver ? receiver->thread() : QThread::currentThread();
    ztBaseDB()->postSqlexec([sql, out, to, owner](ztDataBase* db) {
        if (!db)
            return;
        const bool ok = db->execSql(sql);
        if (ok)
            readMaps(db, *out, owner);
        // Sent after a failed query too, with ok false and the list unchanged.
        ztgroupTable::notifyUI(DevEvent_EmapTable, 3, ok, to.data());
    });
}

} // namespace

ZTEmapTable::ZTEmapTable(QObject* parent) : QObject(parent) {}

bool ZTEmapTable::addEmapForPath(ZTEmap* map)
{
    if (!map)
        return false;
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        // The other columns fall back to their default of 0. The values are bound in the order of
        // the placeholders.
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO TEmap(Name, Path)VALUES(:Name, :Path)"));
        insert.bind(mapText(map->Name)).bind(mapText(map->Path));
        if (insert.exec()) {
            // The new row's ID goes into the caller's record, which is left as it was when the
            // insert fails.
            map->ID = quint64(insert.lastInsertId());
            ok = true;
        }
    });
    return ok;
}

void ZTEmapTable::addEmap(ZTEmap* map, QObject* receiver)
{
    if (!map)
        return;
    QPointer<ZTEmap> target(map);
    QPointer<QObject> to(receiver);
    // Copied at the call, so later changes to the record do not reach the queued insert. The order
    // is that of the placeholders below.
    const QVariantList values{mapText(map->Name), mapText(map->Path), map->ZoomRate, map->CoordinateX, map->CoordinateY,
                              map->Width, map->Height};
    ztBaseDB()->postSqlexec([target, to, values](ztDataBase* db) {
        if (!db)
            return;
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO TEmap(Name, Path, ZoomRate, CoordinateX, "
                                                 "CoordinateY,Width,Height)VALUES(:Name, :Path, :ZoomRate, "
                                                 ":CoordinateX, :CoordinateY, :Width,:Height)"));
        for (const QVariant& v : values)
            insert.bind(v);
        const bool ok = insert.exec();
        const quint64 id = ok ? quint64(insert.lastInsertId()) : 0;
        // The record is the receiver's; its ID is set on its own thread.
        if (ok && target)
            QMetaObject::invokeMethod(target.data(), [target, id] {
                if (target)
                    target->ID = id;
            }, Qt::QueuedConnection);
        ztgroupTable::notifyUI(DevEvent_EmapTable, 0, ok, to.data());
    });
}

bool ZTEmapTable::modifyEmap(const ZTEmap* map)
{
    if (!map)
        return false;
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        // The values follow the placeholders one by one, with the ID last for the WHERE clause.
        ok = ztSqlStatement::run(db,
                                 QStringLiteral("UPDATE TEmap SET Name = :Name,Path = :Path, ZoomRate = :ZoomRate, "
                                                "CoordinateX = :CoordinateX, CoordinateY = :CoordinateY,Width = "
                                                ":Width,Height = :Height WHERE ID = :ID"),
                                 {mapText(map->Name), mapText(map->Path), map->ZoomRate, map->CoordinateX, map->CoordinateY,
                                  map->Width, map->Height, qulonglong(map->ID)});
    });
    return ok;
}

bool ZTEmapTable::deleteEmap(const ZTEmap* map)
{
    if (!map)
        return false;
    const qulonglong id = map->ID;
    bool ok = false;
    ztBaseDB()->sendSqlexec([&ok, id](ztDataBase* db) {
        if (!db || !ztDataBase::beginTransaction(db))
            return;
        // Hot regions of other maps that lead here go with the map.
        if (!ztSqlStatement::run(db, QStringLiteral("DELETE FROM TEmapObject WHERE Type = 1 AND LinkMapID = :ID"), {id})
            || !ztSqlStatement::run(db, QStringLiteral("DELETE FROM TEmap WHERE ID = :ID"), {id})) {
            // If the first delete fails the second is not tried. Both belong to one transaction,
            // and the result of its commit is the answer.
            db->markFailed();
        }
        ok = ztDataBase::commitTransaction(db);
    });
    return ok;
}

void ZTEmapTable::getEmaps(QList<ZTEmap*>& list, QObject* receiver)
{
    queuedLoad(QString::fromLatin1(kMapColumns), list, receiver);
}

void ZTEmapTable::getLinkedEmaps(int mapId, QList<ZTEmap*>& list, QObject* receiver)
{
    // Yields the maps that mapId does not link to yet, without mapId itself: with maps 1, 2 and 3
    // and a link from 1 to 2, a call for 1 gives only 3. It relies on Type 1 rows having a
    // LinkMapID, since one NULL in the subquery makes NOT IN match nothing.
    queuedLoad(QStringLiteral("select ID, Name, Path, ZoomRate,CoordinateX, CoordinateY ,Width, Height  from  TEmap "
                              "a WHERE a.ID not in (SELECT b.LinkMapID FROM TEmapObject b WHERE b.EmapID = %1 and "
                              "b.type = 1) and a.ID <> %2")
                   .arg(mapId)
                   .arg(mapId),
               list, receiver);
}

QStringList ZTEmapTable::createStatements()
{
    // createMissingTables uses these by position: the first is TEmap, and all that follow belong
    // to TEmapObject. AUTOINCREMENT keeps SQLite from giving a deleted map's ID to a new one.
    return {
        QStringLiteral("CREATE TABLE TEmap (\n"
                       "    ID          INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "    Name        TEXT    NOT NULL DEFAULT '',\n"
                       "    Path        TEXT    NOT NULL DEFAULT '',\n"
                       "    ZoomRate    REAL    NOT NULL DEFAULT 0,\n"
                       "    CoordinateX REAL    NOT NULL DEFAULT 0,\n"
                       "    CoordinateY REAL    NOT NULL DEFAULT 0,\n"
                       "    Width       REAL    NOT NULL DEFAULT 0,\n"
                       "    Height      REAL    NOT NULL DEFAULT 0\n"
                       ")"),
        QStringLiteral("CREATE TABLE TEmapObject (\n"
                       "    ID          INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "    CoordinateX REAL    NOT NULL DEFAULT 0,\n"
                       "    CoordinateY REAL    NOT NULL DEFAULT 0,\n"
                       "    Type        INTEGER NOT NULL DEFAULT 0,\n"
                       "    EmapID      INTEGER NOT NULL REFERENCES TEmap(ID) ON DELETE CASCADE,\n"
                       "    ChannelID   INTEGER,\n"
                       "    LinkMapID   INTEGER,\n"
                       "    Name        TEXT    NOT NULL DEFAULT '',\n"
                       "    ColorName   TEXT    NOT NULL DEFAULT 'Black',\n"
                       "    picType     INTEGER,\n"
                       "    Reserve4    TEXT    NOT NULL DEFAULT 'White'\n"
                       ")"),
        QStringLiteral("CREATE INDEX TEmapObjectEmapID ON TEmapObject (EmapID)"),
    };
}

void ZTEmapTable::createMissingTables(QSqlQuery* query)
{
    if (!query)
        return;
    const QStringList statements = createStatements();
    // An older file lacks both; a file that has TEmap is left to the column
    // repair of TEmapObject.
    if (!query->exec(QStringLiteral("SELECT ID FROM TEmap LIMIT 1"))) {
        if (!query->exec(statements.at(0)))
            qCDebug(ztDebugLog) << "sql errno:" << query->lastError().text();
    }
    // Probed separately, so a file with only one of the tables still gets the other. The index is
    // made only along with its table.
    if (!query->exec(QStringLiteral("SELECT ID FROM TEmapObject LIMIT 1"))) {
        for (int i = 1; i < statements.size(); ++i)
            if (!query->exec(statements.at(i)))
                qCDebug(ztDebugLog) << "sql errno:" << query->lastError().text();
    }
    // Ends the last probe, so that the caller's query does not keep a SELECT open.
    query->finish();
}
