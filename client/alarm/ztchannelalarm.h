// The per-channel alarm linkage in memory: which actions run when a channel
// raises an alarm of a type. One process-wide map, shared by every
// ztChannelAlarm and guarded by one mutex, because the "Alarm" worker fills
// it while the main thread reads it. Entries are never removed while the
// process runs (clearAlarmConfig aside), so a pointer taken from the map may
// be kept.
#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>

#include <utility>

class ZTChannelAlarmConfigTable;

class ZTChannelAlarmConfig : public QObject
{
    Q_OBJECT
public:
    explicit ZTChannelAlarmConfig(QObject* parent = nullptr) : QObject(parent) {}
    ZTChannelAlarmConfig(quint64 channelId, int alarmType, QObject* parent = nullptr)
        : QObject(parent), ChannelID(channelId), AlarmType(alarmType)
    {
    }

    quint64 ID = 0;
    quint64 ChannelID = 0;
    int AlarmType = 0;
    // 1 once the page or a copy changed the row since the last good save.
    int Changed = 0;
    bool TriggerCapture = false;
    bool TriggerRecord = false;
    bool TriggerPopup = false;
    bool TriggerSound = false;
    qint32 IntelligentBit = 0;
};
Q_DECLARE_METATYPE(ZTChannelAlarmConfig*)

class ztChannelAlarm : public QObject
{
    Q_OBJECT
public:
    // Channel id, then type, both compared as unsigned numbers.
    using Key = std::pair<quint64, quint32>;

    explicit ztChannelAlarm(QObject* parent = nullptr);
    ~ztChannelAlarm() override;

    // Queues the load of every row into the map (the "Alarm" worker).
    void readAlarmConfig();
    // Queues the write of every changed entry; getDBnotify ends it.
    void saveAlarmConfig();
    // Puts the entry under (its ChannelID, its AlarmType); an entry already
    // there is replaced and left alone.
    void addAlarmConfigs(ZTChannelAlarmConfig* config);
    // The entry of a channel and type, or null.
    static ZTChannelAlarmConfig* find(quint64 channelId, int alarmType);
    // Every entry in key order (a snapshot of the pointers).
    static QList<ZTChannelAlarmConfig*> entries();
    // Frees every entry; no pointer taken earlier may be used afterwards.
    static void clearAlarmConfig();

    ZTChannelAlarmConfigTable* table() const { return m_table; }

    static QMap<Key, ZTChannelAlarmConfig*> m_alarmChs;
    static QMutex s_mutex;

signals:
    void StopWaitreq();
    void addChnConfig(ZTChannelAlarmConfig* config);

public slots:
    void getDBnotify(bool ok);
    void getSubDBnotify(bool ok);
    void addChnConfigRes(ZTChannelAlarmConfig* config);

private:
    ZTChannelAlarmConfigTable* m_table = nullptr;
};
