// What the live tile tests share: a registry of its own, devices logged in
// through the facade (the recording backend or the simulator behind it),
// their channels in the tree, and window frames in a stand-in grid.
#pragma once

#include "client_databases.h"
#include "fake_devices.h"
#include "popup_spy.h"

#include <QList>
#include <QWidget>

#include <memory>

class DeviceIteminfo;
class Model_ServiceLocator;
class PreviewVideoFrame;
class QTimer;
class ztChannelData;

namespace tiletest {

struct ChannelCaps {
    bool battery = false;
    bool mobile = false;
    bool autoConnect = false;
    int state = 2; // the device's channel state
};

class Rig
{
public:
    Rig();
    ~Rig();

    bool ok() const { return m_registry && m_dbs; }
    // A device of the list, logged in through the facade (address, port,
    // account as given) and reported online; channels 0 .. n-1 in the tree.
    DeviceIteminfo* device(qint64 id, int channels, const QString& address = QStringLiteral("10.0.0.1"),
                           quint16 port = 9000);
    // The same, logged in by P2P id through the P2P server (type "zt").
    DeviceIteminfo* p2pDevice(qint64 id, int channels, const QString& p2pId);
    // Waits until the device's facade reported the login (true when online).
    bool online(DeviceIteminfo* d, int ms = 20000);
    ztChannelData* channel(DeviceIteminfo* d, int number) const;
    void setCaps(DeviceIteminfo* d, int number, const ChannelCaps& caps);
    // A frame in the stand-in grid.
    PreviewVideoFrame* frame(QSize size = QSize(320, 240));
    QWidget* grid() const { return m_grid.get(); }
    QTimer* gridTimer() const { return m_gridTimer; }
    zt_fake::PopupSpy& popups() { return m_popups; }

private:
    DeviceIteminfo* addDevice(qint64 id, int channels, const QString& address, quint16 port);
    // The registry first: the devices and frames go before it.
    struct Registry {
        Registry();
        ~Registry();
        Model_ServiceLocator* registry = nullptr;
        std::unique_ptr<zt_fake::ClientDatabases> dbs;
    };
    Registry m_reg;
    Model_ServiceLocator* m_registry = nullptr;
    zt_fake::ClientDatabases* m_dbs = nullptr;
    std::unique_ptr<zt_fake::FakeDevices> m_devices;
    zt_fake::PopupSpy m_popups;
    std::unique_ptr<QWidget> m_grid;
    QTimer* m_gridTimer = nullptr;
    QList<PreviewVideoFrame*> m_frames;
    QList<ztChannelData*> m_channels;
    qint64 m_nextChannelId = 1000;
};

} // namespace tiletest
