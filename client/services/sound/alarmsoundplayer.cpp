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
    return qgetenv("ZT_AUDIO_DEVICE") == "null";
}
} // namespace

bool alarmSoundOutputAvailable()
{
    return nullDevice() || !QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty();
}

bool microphoneAvailable()
{
    return nullDevice() || !QAudioDeviceInfo::availableDevices(QAudio::AudioInput).isEmpty();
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

QObject* startAlarmSound(const QString& file, QObject* parent)
{
    if (nullDevice()) {
        QMutexLocker l(&g_nullLock);
        g_nullPlays << file;
        return nullptr;
    }
    if (!alarmSoundOutputAvailable())
        return nullptr;
    auto* sound = new QSound(file, parent);
    sound->play();
    return sound;
}

bool alarmSoundFinished(const QObject* sound)
{
    const auto* s = qobject_cast<const QSound*>(sound);
    return !s || s->isFinished();
}

QStringList alarmSoundNullDevicePlays()
{
    QMutexLocker l(&g_nullLock);
    return g_nullPlays;
}
