// The device of device-login mode as a test wants it: the registry's
// device-login object, logged in with a capability wrapper that answers as
// told (recordings kept on the device, alarm inputs, a PIR sensor).
#pragma once

#include <QString>

class DeviceIteminfo;

namespace zt_fake {

struct DevLoginCapabilities {
    bool recordings = false;
    bool alarmInputs = false;
    bool pir = false;
};

// Makes the registry's device-login objects if needed and gives the first
// one a fresh capability wrapper, an address and a password.
DeviceIteminfo* installDevLoginDevice(const DevLoginCapabilities& caps, const QString& password = QStringLiteral("dev-pass"));
// The device as it is before its first login reply: no capability wrapper.
DeviceIteminfo* installDevLoginDeviceWithoutReply();

} // namespace zt_fake
