// The per-channel alarm linkage in memory: which actions run when a channel
// raises an alarm of a type. One process-wide map, shared by every
// ztChannelAlarm and guarded by one mutex, because the database worker fills
// it while the main thread reads it. Entries are never removed while the
// process runs (clearAlarmConfig aside), so a pointer taken from the map may
// be kept. The rows behind it and the settings page come later: until then
// the map is filled in memory only.
#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>

#include <utility>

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
    int Changed = 0;
    bool TriggerCapture = false;
    bool TriggerRecord = false;
    bool TriggerPopup = false;
    bool TriggerSound = false;
    qint32 IntelligentBit = 0;
};

class ztChannelAlarm : public QObject
{
    Q_OBJECT
public:
    // Channel id, then type, both compared as unsigned numbers.
    using Key = std::pair<quint64, quint32>;

    explicit ztChannelAlarm(QObject* parent = nullptr);

    // Puts the entry under (its ChannelID, its AlarmType); an entry already
    // there is replaced and left alone.
    void addAlarmConfigs(ZTChannelAlarmConfig* config);
    // The entry of a channel and type, or null.
    static ZTChannelAlarmConfig* find(quint64 channelId, int alarmType);
    // Frees every entry; no pointer taken earlier may be used afterwards.
    static void clearAlarmConfig();

    static QMap<Key, ZTChannelAlarmConfig*> m_alarmChs;
    static QMutex s_mutex;

signals:
    void addChnConfig(ZTChannelAlarmConfig* config);

public slots:
    void addChnConfigRes(ZTChannelAlarmConfig* config);
};
