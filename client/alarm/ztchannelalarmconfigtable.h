// The table TChannelAlarmConfig of the "Alarm" database: the load of every
// row into the linkage map, the save of the changed entries, the default
// rows of new channels, and the repair of files made before the table.
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QSqlQuery;
class ztChannelData;
class ztDataBase;

class ZTChannelAlarmConfigTable : public QObject
{
    Q_OBJECT
public:
    explicit ZTChannelAlarmConfigTable(QObject* parent = nullptr) : QObject(parent) {}

    // Queued on the "Alarm" worker: every row into the map, in id order, so
    // of two rows of one channel and type the newer one counts. dbNotifySub.
    void getAllChannelAlarmConfigs();
    // Queued: an UPDATE of every entry marked changed. A failing statement
    // leaves the others written. dbNotifyMain(no statement failed).
    void modifyChannelAlarmConfig();

    // Inside a job of the "Alarm" worker: six rows per channel (types 0, 1,
    // 2, 8, 4 and 17, only the device-offline sound on), each stored one
    // into the map. A row that fails is logged and left out; the others go on.
    static void addAlarmConfig(ztDataBase* db, QList<ztChannelData*> channels);
    static void addAlarmConfig(ztDataBase* db, const QList<quint64>& channelIds);
    static void delChannelAlarmConfig(ztDataBase* db, quint64 id);

    // From any thread: queues the default rows of these channels in one
    // transaction; done (if given) then runs on the main thread.
    static void postDefaultRows(const QList<quint64>& channelIds, std::function<void()> done = {});
    static QList<quint64> idsOf(const QList<ztChannelData*>& channels);
    // Queued: the default rows of every listed channel that has no row yet
    // (a file of an older client, or a start cut short before its rows).
    static void postMissingRows(const QList<quint64>& channelIds);

    // The four linkage tables of a file made before them; run on the
    // worker's connection (the statements change nothing when they exist).
    static bool repairTables(QSqlQuery* query);

signals:
    void dbNotifyMain(bool ok);
    void dbNotifySub(bool ok);
};
