// Data access of TGroupChannel in "base": the channels placed in groups.
// Single writes whose result the caller needs are blocking jobs; list writes,
// deletes and the load are queued and answer with QDataBaseEvent 1032 (kind 1
// list update, 2 list delete, 3 load, 4 list insert; kinds 1 and 4 carry the
// group id of the list's first node as text). A list job is all-or-nothing:
// when one statement fails, none of its rows stay and new nodes keep id 0.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>

class ztDataBase;
class ztChannelData;

class ztgroupChTable : public QObject
{
public:
    explicit ztgroupChTable(QObject* parent = nullptr);
    ~ztgroupChTable() override;

    // Inserts and gives the node its new id; true when the insert succeeded.
    bool addChannel(ztChannelData& node);
    // Inside a job; false without connection.
    static bool addChannel(ztChannelData& node, ztDataBase* db);
    bool addChannel(QList<ztChannelData*>& nodes);
    void addChannels(QList<ztChannelData*> nodes, QObject* receiver);
    // Inside a job: the channels of one device, every node given the group
    // and device id (also when its insert fails). No transaction of its own.
    static bool addChannels(quint64 deviceId, quint64 groupId, ztDataBase* db, QList<ztChannelData*>& nodes);
    bool modChannel(ztChannelData& node);
    void modChannels(QList<ztChannelData*> nodes, QObject* receiver);
    // Queued, no answer; always true.
    bool delChannel(quint64 id);
    void delChannels(QList<quint64> ids, QObject* receiver);
    static bool delChannels(const QList<quint64>& ids, ztDataBase* db);
    // Queued: the channel with that id (0: all channels) into the map; the
    // nodes belong to the receiver's thread.
    void getChannel(QMap<quint64, ztChannelData*>& channels, QObject* receiver, quint64 id);
};
