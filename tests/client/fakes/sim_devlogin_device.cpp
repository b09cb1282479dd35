#include "sim_devlogin_device.h"

#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "relay_server.h"
#include "ztdevparamwrap.h"
#include "ztsdkguard.h"

#include "zt_devsim/devlogin_profiles.h"

#include <QCoreApplication>

DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

namespace zt_fake {

SimDevLoginDevice::SimDevLoginDevice(const std::string& profile,
                                     const std::function<void(zt_devsim::Profile&)>& tweak)
{
    static const bool sdk = [] {
        ZtSdkGuard::initAll();
        return true;
    }();
    (void)sdk;
    zt_devsim::Profile p = zt_devsim::make_devlogin_profile(profile);
    if (tweak)
        tweak(p);
    m_channels = p.channels();
    m_camera = p.kind() == 4;
    m_sim = zt_devsim::start_profile_device(p);

    // Without the registry's host the login makes no channel list.
    if (!DeviceIteminfo::s_host) {
        DeviceIteminfo::s_host = registryDeviceHost();
        m_hostSet = true;
    }
    Model_ServiceLocator::zt_nLoginType = 1;
    Model_ServiceLocator::reSetDevLogin();
    m_device = Model_ServiceLocator::getDevForDevLogin();
    m_device->CreateConnection(); // as the login dialog does
    m_reported.fill(false, m_channels);
    m_reports = QObject::connect(m_device->m_pParamWrap, &ZTDevParamWrap::updateChState, [this](int channel, int) {
        if (channel < 0)
            m_reported.fill(true);
        else if (channel < m_reported.size())
            m_reported[channel] = true;
    });
    m_device->m_ID = 1;
    m_device->m_FactoryType = VendorType_ZT;
    m_device->m_User = QString::fromStdString(p.config.user);
    m_device->m_Password = QString::fromStdString(p.config.password);
    m_device->m_EnableHttpCheck = false;
    m_device->m_Port = m_device->m_MediaPort = m_sim->port();
    if (p.config.relayed_only) {
        const QString id = QString::fromLatin1(zt_devsim::kDevLoginRelayId);
        m_relay = std::make_unique<RelayServer>(id, m_sim->port());
        m_relay->listening();
        m_device->m_Address = id;
        m_device->m_P2PID = id;
        m_device->m_LoginType = int(DeviceIteminfo::s_devtype.indexOf(QStringLiteral("zt")));
    } else {
        m_device->m_Address = QStringLiteral("127.0.0.1");
    }
    m_device->login(false, true, QString());
}

SimDevLoginDevice::~SimDevLoginDevice()
{
    QObject::disconnect(m_reports);
    if (m_device) {
        m_device->logout();
        // The registry keeps the object: the next test starts without this
        // device's channels and limits.
        qDeleteAll(m_device->m_Channels);
        m_device->m_Channels.clear();
        m_device->m_ChannelNum = m_device->m_AnalogNum = 0;
        m_device->m_LimitMainStream = false;
        m_device->m_MainStreamLimit = 0;
        m_device->m_LoginType = 0;
        m_device->m_P2PID.clear();
        m_device->m_Upgrade.m_bBackground = m_device->m_Upgrade.m_bFtp = false;
        m_device->m_Upgrade.m_PendingReport = QJsonObject();
    }
    m_relay.reset();
    m_sim.reset();
    // What the logout handed to the event loop goes before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    Model_ServiceLocator::zt_nLoginType = 0;
    if (m_hostSet)
        DeviceIteminfo::s_host = nullptr;
}

bool SimDevLoginDevice::online(int ms)
{
    return clienttest::waitFor(
        [this] {
            ZTDevParamWrap* w = m_device->m_pParamWrap;
            if (!m_device->isOnlineDev() || !w || m_device->m_Channels.size() != m_channels)
                return false;
            if (m_camera)
                return true;
            // The status report of every channel came in this login (the
            // device reports them online).
            for (int i = 0; i < m_channels; ++i) {
                const ChnStatusInfo* r = w->channelStatus(i);
                if (!m_reported.at(i) || !r || r->chState != 2)
                    return false;
            }
            return true;
        },
        ms);
}

} // namespace zt_fake
