#include "ztchannelalarm.h"

#include <QSet>

QMap<ztChannelAlarm::Key, ZTChannelAlarmConfig*> ztChannelAlarm::m_alarmChs;
QMutex ztChannelAlarm::s_mutex;

Q_DECLARE_METATYPE(ZTChannelAlarmConfig*)

ztChannelAlarm::ztChannelAlarm(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<ZTChannelAlarmConfig*>("ZTChannelAlarmConfigObject");
    connect(this, &ztChannelAlarm::addChnConfig, this, &ztChannelAlarm::addChnConfigRes);
}

void ztChannelAlarm::addAlarmConfigs(ZTChannelAlarmConfig* config)
{
    emit addChnConfig(config);
}

void ztChannelAlarm::addChnConfigRes(ZTChannelAlarmConfig* config)
{
    if (!config)
        return;
    QMutexLocker lock(&s_mutex);
    m_alarmChs.insert(Key(config->ChannelID, quint32(config->AlarmType)), config);
}

ZTChannelAlarmConfig* ztChannelAlarm::find(quint64 channelId, int alarmType)
{
    QMutexLocker lock(&s_mutex);
    return m_alarmChs.value(Key(channelId, quint32(alarmType)), nullptr);
}

void ztChannelAlarm::clearAlarmConfig()
{
    QMap<Key, ZTChannelAlarmConfig*> gone;
    {
        QMutexLocker lock(&s_mutex);
        gone.swap(m_alarmChs);
    }
    // A replaced entry may still be in the map under no key; only mapped ones are ours.
    QSet<ZTChannelAlarmConfig*> unique;
    for (ZTChannelAlarmConfig* c : gone)
        unique.insert(c);
    qDeleteAll(unique);
}
