// The device of device-login mode logged in, through the real backends, to
// a simulator device playing one of the device-login profiles
// (zt_devsim/devlogin_profiles.h); "login-relay" is reached through the P2P
// server stand-in in relay mode. Sets the registry's login type to device
// login for as long as it lives.
#pragma once

#include <QMetaObject>
#include <QVector>

#include <functional>
#include <memory>
#include <string>

class DeviceIteminfo;

namespace zt_devsim {
class Device;
struct Profile;
}

namespace zt_fake {

class RelayServer;

class SimDevLoginDevice
{
public:
    // tweak, when given, changes the profile before the device starts.
    explicit SimDevLoginDevice(const std::string& profile,
                               const std::function<void(zt_devsim::Profile&)>& tweak = nullptr);
    ~SimDevLoginDevice();
    SimDevLoginDevice(const SimDevLoginDevice&) = delete;
    SimDevLoginDevice& operator=(const SimDevLoginDevice&) = delete;

    // Waits until the device is online with its channels and their status
    // records as the device reported them in this login (the registry's one
    // device-login object keeps an earlier login's records until then).
    bool online(int ms = 30000);
    DeviceIteminfo* device() const { return m_device; }
    zt_devsim::Device& sim() const { return *m_sim; }

private:
    std::unique_ptr<zt_devsim::Device> m_sim;
    std::unique_ptr<RelayServer> m_relay;
    DeviceIteminfo* m_device = nullptr;
    int m_channels = 0;
    QVector<bool> m_reported; // by channel: a status report came in this login
    QMetaObject::Connection m_reports;
    bool m_camera = false;
    bool m_hostSet = false;
};

} // namespace zt_fake
