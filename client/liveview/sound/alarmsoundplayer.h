// Plays an alarm sound file (WAV) without waiting for it to end.
#pragma once

class QString;

void playAlarmSoundFile(const QString& file);
