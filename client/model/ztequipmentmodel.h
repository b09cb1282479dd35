// The device list model (least form until the registry is built: devices
// are put in by their owner; it does not own them).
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
    DeviceIteminfo* getDevItemByID(qint64 id) const { return m_devices.value(id, nullptr); }
    void addDevice(qint64 id, DeviceIteminfo* device) { m_devices.insert(id, device); }
    void removeDevice(qint64 id) { m_devices.remove(id); }
    void LogoutAllDevice();
    void resetP2PNet() {}

private:
    QMap<qint64, DeviceIteminfo*> m_devices;
};
