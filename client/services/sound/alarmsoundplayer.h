// Plays an alarm sound file (WAV) without waiting for it to end. Alarms and
// the settings page's preview both go through here, so they sound alike.
//
// With ZT_AUDIO_DEVICE=null (the player's null-device setting) nothing
// reaches a sound card: each file is handed to the null device, which only
// counts it. ZT_AUDIO_DEVICE=none stands for a machine without any sound
// device: no output, no microphone. Without either setting and with no audio
// output, nothing plays.
#pragma once

#include <QStringList>

class QObject;
class QString;

void playAlarmSoundFile(const QString& file);
// The same, as a sound the caller can ask whether it has finished; null when
// it plays nowhere (the null device took it, or there is no output).
QObject* startAlarmSound(const QString& file, QObject* parent);
// Whether a sound of startAlarmSound has played to its end (null: yes).
bool alarmSoundFinished(const QObject* sound);
// Whether a sound handed to playAlarmSoundFile goes anywhere.
bool alarmSoundOutputAvailable();
// Whether a microphone can be captured for talk (the null device counts:
// it delivers its file or silence).
bool microphoneAvailable();
// The files the null device took, in order (this process).
QStringList alarmSoundNullDevicePlays();
