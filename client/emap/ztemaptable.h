// Data access of TEmap in "base". Stateless, made on the stack for one call.
// Writes whose answer the caller needs are blocking jobs; the loads and the
// delete are queued, and a load fills the caller's list on the worker and
// then posts QDataBaseEvent 1049 (kind 3, or 0 for addEmap) with its success:
// nobody touches the list before that event.
#pragma once

#include <QList>
#include <QObject>

class QSqlQuery;
class ZTEmap;

class ZTEmapTable : public QObject
{
public:
    explicit ZTEmapTable(QObject* parent = nullptr);

    // Name and Path only; the map gets its ID. False for a null map or a
    // failed insert.
    bool addEmapForPath(ZTEmap* map);
    void addEmap(ZTEmap* map, QObject* receiver);
    bool modifyEmap(const ZTEmap* map);
    // Queued; the ID is taken now, so the record may go right after the
    // call. The map's objects go with its row (ON DELETE CASCADE).
    // The map's row and the hot regions of other maps that lead to it, in
    // one transaction; false when the database refused (nothing went).
    bool deleteEmap(const ZTEmap* map);
    void getEmaps(QList<ZTEmap*>& list, QObject* receiver);
    // Every map other than mapId that no hot region on mapId leads to yet.
    void getLinkedEmaps(int mapId, QList<ZTEmap*>& list, QObject* receiver);

    // Start-up repair of files older than the e-map tables: makes TEmap and
    // TEmapObject with the template's own statements. Runs inside the
    // caller's job.
    static void createMissingTables(QSqlQuery* query);
    // The template's statements, in order.
    static QStringList createStatements();
};
