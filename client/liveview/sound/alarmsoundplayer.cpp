#include "alarmsoundplayer.h"

#include <QSound>
#include <QString>

void playAlarmSoundFile(const QString& file)
{
    QSound::play(file);
}
