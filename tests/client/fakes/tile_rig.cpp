/*
 * Builds what a tile test runs on: a process-wide service registry with an admin user, fake
 * devices with their channels, and a plain widget that parents the frames. A device is filled in
 * first and logged in last; the login is not waited for, so a test calls online() before
 * setCaps(), which writes to the parameter wrap that online() waits for. Teardown order matters:
 * grid and frames go first, then devices, then the registry, and its databases last.
 */
#include "tile_rig.h"

#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "model_servicelocator.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "program_hooks.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztuser.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstring>

namespace tiletest {

Rig::Registry::Registry()
{
    registry = new Model_ServiceLocator(nullptr);
    // Instance pointer, login type, databases and user are all set before createServices(), so
    // they are in place while the services are made.
    Model_ServiceLocator::m_pthis = registry;
    Model_ServiceLocator::zt_nLoginType = 0;
    dbs.reset(new zt_fake::ClientDatabases(clienttest::appDir()));
    ZTUser admin;
    admin.ID = 1;
    admin.Name = QStringLiteral("admin");
    admin.Type = 0;
    Model_ServiceLocator::setCurUser(&admin);
    Model_ServiceLocator::createServices();
}

Rig::Registry::~Registry()
{
    // The registry goes while its databases still exist; events queued by the teardown are then
    // handled here and not in the next test.
    delete registry;
    Model_ServiceLocator::zt_nLoginType = 0;
    dbs.reset();
    QCoreApplication::processEvents();
}

Rig::Rig()
    : m_registry(m_reg.registry)
    , m_dbs(m_reg.dbs.get())
    , m_devices(new zt_fake::FakeDevices)
    , m_grid(new QWidget)
{
    // The grid's delayed reopen timer, which frames stop before a stop.
    m_gridTimer = new QTimer(m_grid.get());
    m_gridTimer->setObjectName(QStringLiteral("restoreTimer"));
    m_grid->resize(1280, 720);
    // A static, so a value set by an earlier test would otherwise carry over into this one.
    PreviewVideo::s_mainStreamNum = 0;
}

// Deleting the grid deletes its children, the frames and the timer; m_frames holds plain pointers
// and owns nothing.
Rig::~Rig()
{
    // Tiles stop their sessions while devices and facades still exist.
    m_grid.reset();
    m_devices.reset();
}

DeviceIteminfo* Rig::device(qint64 id, int channels, const QString& address, quint16 port)
{
    DeviceIteminfo* d = addDevice(id, channels, address, port);
    d->login(false, false, QString());
    return d;
}

DeviceIteminfo* Rig::p2pDevice(qint64 id, int channels, const QString& p2pId)
{
    DeviceIteminfo* d = addDevice(id, channels, p2pId, 9000);
    d->m_P2PID = p2pId;
    // The login type is the position of "zt" in the type list, or -1 if the list lacks it.
    d->m_LoginType = int(DeviceIteminfo::s_devtype.indexOf(QStringLiteral("zt")));
    d->login(false, false, QString());
    return d;
}

DeviceIteminfo* Rig::addDevice(qint64 id, int channels, const QString& address, quint16 port)
{
    zt_fake::DeviceSpec spec;
    spec.id = id;
    spec.name = QStringLiteral("Recorder %1").arg(id);
    // Name and group follow from the id: id 5 gives "Recorder 5" in group 105, so distinct ids
    // keep devices in separate groups.
    spec.groupId = quint64(100 + id);
    spec.wired = true;
    DeviceIteminfo* d = m_devices->addDevice(spec);
    m_devices->addGroup(spec.groupId, spec.name);
    d->m_Address = address;
    d->m_Port = port;
    d->m_MediaPort = port;
    d->m_User = QStringLiteral("admin");
    d->m_Password = QStringLiteral("123456");
    d->m_ChannelNum = channels;
    d->m_AnalogNum = channels;
    // The private protocol only: the channels are the recorder's own.
    d->m_EnableHttpCheck = false;
    // Channel ids run on across the whole rig while channel numbers restart at 0: devices with 4
    // and 2 channels get ids 1000 to 1003 and 1004 to 1005.
    for (int i = 0; i < channels; ++i)
        m_channels << m_devices->addChannel(quint64(m_nextChannelId++), d, i);
    return d;
}

bool Rig::online(DeviceIteminfo* d, int ms)
{
    return clienttest::waitFor([d] { return d->isOnlineDev() && d->m_pParamWrap; }, ms);
}

ztChannelData* Rig::channel(DeviceIteminfo* d, int number) const
{
    for (ztChannelData* c : m_channels)
        if (c->m_deviceId == quint64(d->m_ID) && c->m_chNo == number)
            return c;
    return nullptr;
}

void Rig::setCaps(DeviceIteminfo* d, int number, const ChannelCaps& caps)
{
    // Not checked for null, so online() must have returned true for this device.
    ZTDevParamWrap* w = d->m_pParamWrap;
    // Adds records until the index exists: number 2 on an empty list makes three, zeroed and with
    // the default state 2. Only the last one then takes the caps.
    while (w->m_chnStatus.size() <= number) {
        auto* r = new ChnStatusInfo;
        std::memset(r, 0, sizeof *r);
        r->chState = 2;
        w->m_chnStatus << r;
    }
    ChnStatusInfo* r = w->m_chnStatus[number];
    r->chState = char(caps.state);
    r->batteryPowered = caps.battery;
    r->abMobilestream = caps.mobile;
    r->autoConnect = caps.autoConnect;
    // The tree takes the channel's state from the record, as after a status
    // report (the login ran before the record existed).
    if (DeviceIteminfo::s_host)
        DeviceIteminfo::s_host->updateChStates(d, number, true, 0);
}

PreviewVideoFrame* Rig::frame(QSize size)
{
    auto* f = new PreviewVideoFrame(m_grid.get(), false);
    f->resize(size);
    m_frames << f;
    return f;
}

} // namespace tiletest
