// A device's capabilities from its login reply and status reports (least
// form until the device object is built: the one answer the rights ask).
#pragma once

#include <QObject>

class ZTDevParamWrap : public QObject
{
    Q_OBJECT
public:
    explicit ZTDevParamWrap(QObject* parent = nullptr) : QObject(parent) {}

    // The device enforces its account's channel rights itself.
    bool isSupportDevConfirmPermission() const { return m_bConfirmPermission; }

    bool m_bConfirmPermission = false;
};
