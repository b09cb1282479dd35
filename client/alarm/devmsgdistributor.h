// The alarm distributor (least form until alarm handling is built: no alarm
// cache, so there is no drain timer to stop; the sound and pop-up switches
// are kept).
#pragma once

#include <QObject>

class DevMsgDistributor : public QObject
{
    Q_OBJECT
public:
    explicit DevMsgDistributor(QObject* parent = nullptr) : QObject(parent) {}
    // Stops and deletes the drain timer; nothing when there is none.
    void StopTimer() {}
    void alarmSoundControl(bool on) { m_bSound = on; }
    void alarmPopupControl(bool on) { m_bPopup = on; }

    bool m_bSound = false;
    bool m_bPopup = false;
};
