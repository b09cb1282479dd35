// The device list model (least form until the registry is built: it holds no
// devices).
#pragma once

#include <QMap>
#include <QObject>

class DeviceIteminfo;

class ZTEquipmentModel : public QObject
{
    Q_OBJECT
public:
    explicit ZTEquipmentModel(QObject* parent = nullptr) : QObject(parent) {}

    // Every configured device by id; the shutdown logs each one out in map order.
    const QMap<qint64, DeviceIteminfo*>& devices() const { return m_devices; }
    void LogoutAllDevice();
    void resetP2PNet() {}

private:
    QMap<qint64, DeviceIteminfo*> m_devices;
};
