// One configured device (least form until the device object is built).
#pragma once

#include <QObject>

class DeviceIteminfo : public QObject
{
    Q_OBJECT
public:
    explicit DeviceIteminfo(QObject* parent = nullptr) : QObject(parent) {}
    void logout() {}
    void resetP2PNet() {}

public slots:
    void ResetLoginDev() {}
};
