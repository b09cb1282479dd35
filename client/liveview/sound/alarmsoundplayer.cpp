/*
 * Plays alarm files through QSound, or, when ZT_AUDIO_DEVICE is "null", records their names in a
 * list under a mutex instead.
 */
#include "alarmsoundplayer.h"

#include <QAudioDeviceInfo>
#include <QMutex>
#include <QSound>
#include <QString>

namespace {
QMutex g_nullLock;
QStringList g_nullPlays;

bool nullDevice()
{
    // Read on each call, so a change of the variable takes effect at once.
    return qgetenv("ZT_AUDIO_DEVICE") == "null";
}
} // namespace

bool alarmSoundOutputAvailable()
{
    return nullDevice() || !QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty();
}

void playAlarmSoundFile(const QString& file)
{
    if (nullDevice()) {
        QMutexLocker l(&g_nullLock);
        g_nullPlays << file;
        return;
    }
    if (!alarmSoundOutputAvailable())
        return;
    QSound::play(file);
}

QStringList alarmSoundNullDevicePlays()
{
    QMutexLocker l(&g_nullLock);
    return g_nullPlays;
}
