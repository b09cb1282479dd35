// A face recorder of the simulator on loopback, reached over its HTTP API by
// a device object of the registry's device list: online, with its own face
// request hub and the simulator's groups, its HTTP session opened. Replies
// come back through the device object to its hub, as in the program.
#pragma once

#include <functional>

#include <QString>

#include <memory>

class DeviceIteminfo;

namespace zt_devsim {
class Device;
struct DeviceConfig;
}

namespace zt_fake {

class FakeDevices;

struct FaceSimDevice {
    // tune: changes the simulated device's configuration before it starts.
    FaceSimDevice(FakeDevices& devices, qint64 id, const QString& name,
                  const std::function<void(zt_devsim::DeviceConfig&)>& tune = {});
    ~FaceSimDevice();

    std::unique_ptr<zt_devsim::Device> sim;
    DeviceIteminfo* device = nullptr;
    bool ok = false; // the HTTP session is open

private:
    bool m_hostSet = false;
};

} // namespace zt_fake
