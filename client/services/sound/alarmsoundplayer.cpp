/*
 * Plays sound files through QSound, after asking the environment and then the system whether there
 * is a device. The environment is read at each call, so a change takes effect at once.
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
    return qgetenv("ZT_AUDIO_DEVICE") == "null";
}

bool noDevice()
{
    return qgetenv("ZT_AUDIO_DEVICE") == "none";
}

bool deviceFor(QAudio::Mode mode)
{
    if (noDevice())
        return false;
    return nullDevice() || !QAudioDeviceInfo::availableDevices(mode).isEmpty();
}
} // namespace

bool alarmSoundOutputAvailable()
{
    return deviceFor(QAudio::AudioOutput);
}

bool microphoneAvailable()
{
    return deviceFor(QAudio::AudioInput);
}

void playAlarmSoundFile(const QString& file)
{
    // Tested before the availability check, which also says yes for the null device and would let
    // the file reach QSound.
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
    // The parent owns the sound; with a null parent the caller must delete it.
    auto* sound = new QSound(file, parent);
    sound->play();
    return sound;
}

bool alarmSoundFinished(const QObject* sound)
{
    // The cast gives null for a null pointer and for an object that is no QSound; both count as
    // finished.
    const auto* s = qobject_cast<const QSound*>(sound);
    return !s || s->isFinished();
}

QStringList alarmSoundNullDevicePlays()
{
    QMutexLocker l(&g_nullLock);
    return g_nullPlays;
}
