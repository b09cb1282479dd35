// A device's capabilities from its login reply and status reports (least
// form until the device object is built: the answers the main window and
// the rights ask).
#pragma once

#include <QObject>

class ZTDevParamWrap : public QObject
{
    Q_OBJECT
public:
    explicit ZTDevParamWrap(QObject* parent = nullptr) : QObject(parent) {}

    // True for recorders and for IP cameras with an SD card.
    bool isIPCSupportSDCard() const { return m_bSDCard; }
    bool isSupportIOAlarm() const { return m_bIOAlarm; }
    bool isSupportPir() const { return m_bPir; }
    // The device enforces its account's channel rights itself.
    bool isSupportDevConfirmPermission() const { return m_bConfirmPermission; }

    bool m_bSDCard = false;
    bool m_bIOAlarm = false;
    bool m_bPir = false;
    bool m_bConfirmPermission = false;
};
