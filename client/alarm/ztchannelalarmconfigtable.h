// The alarm linkage rows of channels in "Alarm" (least form until the alarm
// linkage is built: the Alarm template has no linkage table yet, so new
// channels are only counted).
#pragma once

#include <QList>

class ztChannelData;
class ztDataBase;

class ZTChannelAlarmConfigTable
{
public:
    // On the caller's connection, inside its job: the default linkage rows.
    static void addAlarmConfig(ztDataBase* db, QList<ztChannelData*> channels);
    // Channels given so far (any thread).
    static int channelsConfigured();
};
