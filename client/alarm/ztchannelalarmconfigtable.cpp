#include "ztchannelalarmconfigtable.h"
#include "ztdebuglog.h"

#include <QDebug>

#include <atomic>

namespace {
std::atomic<int> g_configured{0};
} // namespace

void ZTChannelAlarmConfigTable::addAlarmConfig(ztDataBase* db, QList<ztChannelData*> channels)
{
    if (!db)
        return;
    g_configured += channels.size();
    qCDebug(ztDebugLog) << "addAlarmConfig channels:" << channels.size();
}

int ZTChannelAlarmConfigTable::channelsConfigured()
{
    return g_configured;
}
