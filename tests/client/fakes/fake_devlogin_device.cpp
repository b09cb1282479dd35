#include "fake_devlogin_device.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztdevparamwrap.h"

namespace zt_fake {

DeviceIteminfo* installDevLoginDeviceWithoutReply()
{
    Model_ServiceLocator::reSetDevLogin();
    DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin();
    delete dev->m_pParamWrap;
    dev->m_pParamWrap = nullptr;
    return dev;
}

DeviceIteminfo* installDevLoginDevice(const DevLoginCapabilities& caps, const QString& password)
{
    DeviceIteminfo* dev = installDevLoginDeviceWithoutReply();
    auto* wrap = new ZTDevParamWrap(dev);
    wrap->m_bSDCard = caps.recordings;
    wrap->m_bIOAlarm = caps.alarmInputs;
    wrap->m_bPir = caps.pir;
    dev->m_pParamWrap = wrap;
    dev->m_Address = QStringLiteral("127.0.0.1");
    dev->m_P2PID = QStringLiteral("ZT0123456789");
    dev->m_Password = password;
    dev->m_DevType = 3;
    dev->m_LastLoginTime = QStringLiteral("2026-01-02 03:04:05");
    return dev;
}

} // namespace zt_fake
