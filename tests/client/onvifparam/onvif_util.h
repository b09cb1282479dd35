// The ONVIF settings window's tests: a device object whose facade is the
// parameter double, the window bound to it, and clicks on its tabs.
#pragma once

#include "deviceiteminfo.h"
#include "fake_param_facade.h"
#include "inprocess_test.h"
#include "popup_spy.h"
#include "ztfacedevbtn.h"
#include "ztremoteparametersetting.h"

#include <QTest>

#include <memory>

namespace {

struct ScriptedDevice {
    zt_fake::ParamFacades facades;
    std::unique_ptr<DeviceIteminfo> d;
    explicit ScriptedDevice(int channels = 1)
    {
        facades.s_channels = channels < 1 ? 1 : channels;
        facades.script(QStringLiteral("services"), 0, R"({"FirmwareUpgrade": true, "SupportOSD": true})");
        d = std::make_unique<DeviceIteminfo>(true, nullptr);
        d->m_ID = 7;
        d->m_FactoryType = VendorType_ONVIF;
        d->m_ChannelNum = channels;
        d->m_Name = QStringLiteral("Porch");
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_User = QStringLiteral("admin");
        d->m_Password = QStringLiteral("Secret1");
        d->login(false, false, QString());
    }
    ~ScriptedDevice()
    {
        facades.release();
        d->logout();
        // A facade freed after its last call goes on the main thread.
        QCoreApplication::processEvents();
    }
};

// Inline: not every test source of the folder uses every helper.
// Waits until the window's facade calls have all returned.
inline bool idle(ztRemoteParameterSetting& w)
{
    return clienttest::waitFor([&] { return !w.isBusy(); }, 20000);
}

inline ZTFaceDevBtn* tab(QWidget& w, const char* name)
{
    return w.findChild<ZTFaceDevBtn*>(QLatin1String(name));
}

inline void click(ZTFaceDevBtn* b)
{
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

} // namespace
