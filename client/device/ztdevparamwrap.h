// A device's capabilities from its login reply and status reports (least
// form until the device object is built: the answers the main window asks).
#pragma once

#include <QObject>

class ZTDevParamWrap : public QObject
{
public:
    explicit ZTDevParamWrap(QObject* parent = nullptr) : QObject(parent) {}

    // True for recorders and for IP cameras with an SD card.
    bool isIPCSupportSDCard() const { return m_bSDCard; }
    bool isSupportIOAlarm() const { return m_bIOAlarm; }
    bool isSupportPir() const { return m_bPir; }

    bool m_bSDCard = false;
    bool m_bIOAlarm = false;
    bool m_bPir = false;
};
