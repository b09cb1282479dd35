/*
 * Keeps the process-wide map of linkage entries and connects it to the table object that loads and
 * saves them. Reading and saving only queue work, and the results return through the table's two
 * signals. New entries pass through a signal that the constructor ties to the object's own slot,
 * and the code here takes the static mutex around each use of the map.
 */
#include "ztchannelalarm.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztchannelalarmconfigtable.h"

#include <QSet>

QMap<ztChannelAlarm::Key, ZTChannelAlarmConfig*> ztChannelAlarm::m_alarmChs;
QMutex ztChannelAlarm::s_mutex;

ztChannelAlarm::ztChannelAlarm(QObject* parent) : QObject(parent), m_table(new ZTChannelAlarmConfigTable(this))
{
    qRegisterMetaType<ZTChannelAlarmConfig*>("ZTChannelAlarmConfigObject");
    connect(m_table, &ZTChannelAlarmConfigTable::dbNotifyMain, this, &ztChannelAlarm::getDBnotify);
    connect(m_table, &ZTChannelAlarmConfigTable::dbNotifySub, this, &ztChannelAlarm::getSubDBnotify);
    connect(this, &ztChannelAlarm::addChnConfig, this, &ztChannelAlarm::addChnConfigRes);
}

ztChannelAlarm::~ztChannelAlarm() = default;

void ztChannelAlarm::readAlarmConfig()
{
    m_table->getAllChannelAlarmConfigs();
}

void ztChannelAlarm::saveAlarmConfig()
{
    m_table->modifyChannelAlarmConfig();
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
    // The cast makes the order unsigned: a type of -1 becomes 4294967295 and sorts last. find()
    // must cast the same way or it would miss the entry.
    m_alarmChs.insert(Key(config->ChannelID, quint32(config->AlarmType)), config);
}

void ztChannelAlarm::getDBnotify(bool ok)
{
    emit StopWaitreq();
    // After a failed save the marks stay, so the next save writes all marked entries again.
    if (ok) {
        QMutexLocker lock(&s_mutex);
        for (ZTChannelAlarmConfig* c : qAsConst(m_alarmChs))
            c->Changed = 0;
    }
    Msg().outcome(ok, LoadStringFromID(720), LoadStringFromID(721));
}

void ztChannelAlarm::getSubDBnotify(bool ok)
{
    Q_UNUSED(ok);
}

ZTChannelAlarmConfig* ztChannelAlarm::find(quint64 channelId, int alarmType)
{
    QMutexLocker lock(&s_mutex);
    return m_alarmChs.value(Key(channelId, quint32(alarmType)), nullptr);
}

QList<ZTChannelAlarmConfig*> ztChannelAlarm::entries()
{
    QMutexLocker lock(&s_mutex);
    return m_alarmChs.values();
}

void ztChannelAlarm::clearAlarmConfig()
{
    QMap<Key, ZTChannelAlarmConfig*> gone;
    {
        // The map is emptied under the lock and the objects are freed after it, which keeps the
        // lock short.
        QMutexLocker lock(&s_mutex);
        gone.swap(m_alarmChs);
    }
    // An object added again after its channel or type changed sits under two keys; the set makes
    // sure that it is deleted once.
    QSet<ZTChannelAlarmConfig*> unique;
    for (ZTChannelAlarmConfig* c : gone)
        unique.insert(c);
    qDeleteAll(unique);
}
