// Data access of TEmapObject in "base". Stateless, made on the stack for one
// call; the add and modify choose their statement by Type (0 writes ChannelID
// and picType, 1 LinkMapID; any other Type writes nothing and answers false).
#pragma once

#include <QList>
#include <QObject>

class QSqlQuery;
class ZTEmapObject;

class ZTEmapObjectTable : public QObject
{
public:
    explicit ZTEmapObjectTable(QObject* parent = nullptr);

    bool addEmapObject(ZTEmapObject* object);
    bool modifyEmapObject(const ZTEmapObject* object, QObject* context = nullptr);
    // Queued; the ID is taken now, so the record may go right after the call.
    bool deleteEmapObject(const ZTEmapObject* object);
    // Queued: every hotspot row of the channel, on every map.
    void deleteChannelObjects(quint64 channelId);
    // Blocking; appends new records (no parent, the caller's thread) in row
    // order.
    void getEmapObjectsByEmapID(quint64 mapId, QList<ZTEmapObject*>& list, QObject* context = nullptr);
    // Queued: every row with a channel; then QDataBaseEvent 1050, kind 3.
    void getALlEmapObjects(QList<ZTEmapObject*>& list, QObject* receiver);
    quint64 getEmapIdFromChannelID(quint64 channelId);

    // Adds picType to files that lack it (every row then reads 0). Runs
    // inside the caller's job; a null query does nothing.
    static void repairEmapObjTable(QSqlQuery* query);
};
