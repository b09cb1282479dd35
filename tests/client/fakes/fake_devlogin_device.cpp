#include "fake_devlogin_device.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztdevparamwrap.h"

#include <QJsonObject>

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
    // A camera's login reply with the capabilities asked for: recordings on
    // its card (bit 2 of "ControlBit"), alarm inputs, the PIR bit (12 of
    // "PageControl2").
    wrap->m_nDevType = 4;
    wrap->m_LoginRsp = QJsonObject{{"ControlBit", caps.recordings ? 4 : 0},
                                   {"AlarmInNum", caps.alarmInputs ? 1 : 0},
                                   {"PageControl2", caps.pir ? 1 << 12 : 0}};
    dev->m_pParamWrap = wrap;
    dev->m_Address = QStringLiteral("127.0.0.1");
    dev->m_P2PID = QStringLiteral("ZT0123456789");
    dev->m_Password = password;
    dev->m_DevType = 3;
    dev->m_LastLoginTime = QStringLiteral("2026-01-02 03:04:05");
    return dev;
}

} // namespace zt_fake
