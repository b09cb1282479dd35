// Data access of TGroup in "base" (the groups of the group and channel tree),
// and notifyUI, the answer of every queued table job. Writes whose result the
// caller needs are blocking jobs, the delete and the load are queued; the forms
// that take a connection run inside a job the caller already holds.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>

class ztDataBase;
class ztGroupData;

class ztgroupTable : public QObject
{
public:
    explicit ztgroupTable(QObject* parent = nullptr);
    ~ztgroupTable() override;

    // Posts QDataBaseEvent(type, kind, result, text, receiver) to the
    // receiver; nothing for a null receiver. Any thread.
    static void notifyUI(int type, int kind, bool result, QObject* receiver, const char* text = nullptr);

    // Inserts the group and gives the node its new id; true when the insert
    // succeeded.
    bool addGroup(ztGroupData& node);
    static bool addGroup(ztGroupData& node, ztDataBase* db);
    bool modGroup(ztGroupData& node);
    // Queued; always true.
    bool delGroup(quint64 id);
    static bool delGroups(const QList<quint64>& ids, ztDataBase* db);
    // Queued: fills the map with the group (id 0: all groups) and every group
    // below it, then answers 1031 kind 3. The nodes belong to the receiver's
    // thread (the caller's without receiver); the caller leaves the map alone
    // until the answer arrives.
    void getGroup(QMap<quint64, ztGroupData*>& groups, QObject* receiver, quint64 id);
};
