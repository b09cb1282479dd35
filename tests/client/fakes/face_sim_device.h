// A face recorder of the simulator on loopback, reached over its HTTP API by
// a device object of the registry's device list: online, with its own face
// request hub and the simulator's groups, its HTTP session opened. Replies
// come back through the device object to its hub, as in the program. A
// body the simulator answers twice reaches the device object twice, as a
// session's transport delivers it (the HTTP stack reads only the first).
#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include <memory>

class DeviceIteminfo;
class httpObj;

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

    // Whether a body answered twice reaches the device object twice (on
    // from the start).
    void handOnSecondCopies(bool on) { *m_handOn = on; }

    std::unique_ptr<zt_devsim::Device> sim;
    DeviceIteminfo* device = nullptr;
    bool ok = false; // the HTTP session is open

private:
    void deliverTwiceAgain(httpObj* http);
    bool m_hostSet = false;
    std::unique_ptr<QObject> m_twice; // its connections end with this device
    std::shared_ptr<bool> m_handOn = std::make_shared<bool>(true);
};

} // namespace zt_fake
