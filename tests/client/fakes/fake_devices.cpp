/*
 * Builds devices, groups and channels by hand and registers them with the service locator's device
 * list and group tree, which outlive a single FakeDevices. The add methods record what they made,
 * and attach records parent and child pairs. The destructor undoes this in a fixed order:
 * hierarchy links first, then channels, groups and devices, each taken out of its registry before
 * it is deleted.
 */
#include "fake_devices.h"

#include "faceoperateobj.h"

#include <QJsonArray>

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

namespace zt_fake {

QJsonObject RemoteRightsReply::json() const
{
    QJsonObject o;
    // Writes one kind of right under the three key names given, because the flag, mask and word
    // array are named differently for each kind.
    auto put = [&o](const Kind& k, const char* flag, const char* mask, const char* words) {
        o.insert(QLatin1String(flag), k.allowed ? 1 : 0);
        // As a double, the full mask 0xFFFFFFFF is written as 4294967295; as a signed int it would
        // come out as -1.
        o.insert(QLatin1String(mask), double(k.mask));
        QJsonArray a;
        for (quint32 w : k.words)
            a.append(double(w));
        o.insert(QLatin1String(words), a);
    };
    put(preview, "UserPreview", "PreviewChannel", "PreviewChannel_EX");
    put(playback, "UserPlayBack", "PlayBackChannel", "PlayBackChannel_EX");
    put(backup, "UserBackup", "BackupChannel", "BackupChannel_EX");
    put(ptz, "UserPtzControl", "PtzControlChannel", "PtzControlChannel_Ex");
    return o;
}

FakeDevices::FakeDevices()
{
    // The registry's device list and tree are made after an account login.
    if (!Model_ServiceLocator::getDevicesModel() || !Model_ServiceLocator::getGroupModel()) {
        // createServices runs with login type 0, the account login, and the caller's type is put
        // back afterwards so that a test's own mode survives.
        const int loginType = Model_ServiceLocator::zt_nLoginType;
        Model_ServiceLocator::zt_nLoginType = 0;
        Model_ServiceLocator::createServices();
        Model_ServiceLocator::zt_nLoginType = loginType;
    }
}

FakeDevices::~FakeDevices()
{
    // Links go last first, and the QObject parent is cleared as well; otherwise deleting a parent
    // node would also delete children that the loops below delete themselves.
    for (int i = m_attached.size() - 1; i >= 0; --i) {
        m_attached.at(i).first->removeOne(m_attached.at(i).second);
        m_attached.at(i).second->setParent(nullptr);
    }
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ZTEquipmentModel* list = Model_ServiceLocator::getDevicesModel();
    for (ztChannelData* c : m_channels) {
        if (tree)
            tree->removeChannel(c->m_id);
        delete c;
    }
    // These entries were never put into the tree, so they are only freed.
    qDeleteAll(m_deleted);
    for (ztGroupData* g : m_groups) {
        if (tree)
            tree->removeGroup(g->m_id);
        delete g;
    }
    for (DeviceIteminfo* d : m_devices) {
        if (list)
            list->removeDevice(quint64(d->m_ID));
        delete d;
    }
}

QMap<qint64, QJsonObject> standardFaceGroups()
{
    QMap<qint64, QJsonObject> g;
    const QPair<qint64, const char*> names[] = {
        {1, "Stranger"}, {2, "Allow list"}, {3, "Block list"}, {4, "Internal"}, {5, "Visitors"}};
    for (const auto& n : names)
        g.insert(n.first, QJsonObject{{"Id", n.first}, {"Name", QLatin1String(n.second)}, {"Policy", 0}});
    return g;
}

// Makes a device that looks logged in without any connection, and keeps ownership of it. Its id
// should differ from those already in the list, since the destructor removes devices by id.
DeviceIteminfo* FakeDevices::addDevice(const DeviceSpec& spec)
{
    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = spec.id;
    d->m_Name = spec.name;
    d->m_GroupID = spec.groupId;
    d->m_FactoryType = VendorType(spec.vendor);
    d->m_IsHttps = spec.isHttps;
    d->m_DevRsp = spec.loginReply;
    if (spec.wired)
        d->CreateConnection();
    else
        d->m_pParamWrap = new ZTDevParamWrap(d);
    // The device checks its account's rights itself: bit 41 of "ControlBitArray".
    d->m_pParamWrap->m_LoginRsp = spec.loginReply;
    // Bits 6 and 7 of the first word: face alarms and face operations.
    d->m_pParamWrap->m_LoginRsp.insert(QStringLiteral("ControlBitArray"),
                                       QJsonArray{spec.face ? 0xC0 : 0, spec.confirmsRights ? 1 << 9 : 0});
    if (spec.face) {
        d->m_SupportFaceOP = true;
        d->m_pFaceObj = new FaceOperateObj(d);
        d->m_FaceGroups = spec.faceGroups;
        // An empty group map leaves the groups marked as not known, as before any group reply.
        d->m_bFaceGroupsKnown = !spec.faceGroups.isEmpty();
    }
    Model_ServiceLocator::getDevicesModel()->addDevice(d);
    m_devices << d;
    return d;
}

ztGroupData* FakeDevices::addGroup(quint64 id, const QString& name)
{
    auto* g = new ztGroupData;
    g->m_id = id;
    g->m_name = name;
    Model_ServiceLocator::getGroupModel()->addGroup(id, g);
    m_groups << g;
    return g;
}

ztChannelData* FakeDevices::addChannel(quint64 id, DeviceIteminfo* device, qint64 number, quint64 groupId,
                                       const QString& name)
{
    auto* c = new ztChannelData;
    c->m_id = id;
    // Without a device the channel gets device id 0 and an empty device name.
    c->m_deviceId = device ? quint64(device->m_ID) : 0;
    c->m_chNo = number;
    c->m_groupId = groupId ? groupId : (device ? device->m_GroupID : 0);
    // Channel numbers count from 0 but default names from 1: number 0 becomes "Channel 1".
    c->m_name = name.isEmpty() ? QStringLiteral("Channel %1").arg(number + 1) : name;
    c->m_deviceName = device ? device->m_Name : QString();
    // The same status FakeLiveWindows sets again when a window stops showing the channel.
    c->m_nPreviewStatus = 1;
    Model_ServiceLocator::getGroupModel()->addChannel(id, c);
    m_channels << c;
    return c;
}

void FakeDevices::attach(ztItemData* parent, ztItemData* child)
{
    if (!parent || !child)
        return;
    // This sets only the hierarchy link; the child's stored group id stays as it was.
    parent->appendChild(child);
    m_attached.append(qMakePair(parent, child));
}

// Drops the channel from both the ownership list and the recorded links, so the destructor neither
// touches nor deletes a node that the tree may have freed by then. Call it before the tree frees
// the channel.
void FakeDevices::handOver(ztChannelData* channel)
{
    m_channels.removeAll(channel);
    // Backwards, so that removeAt does not shift entries still to be looked at.
    for (int i = m_attached.size() - 1; i >= 0; --i)
        if (m_attached.at(i).second == channel)
            m_attached.removeAt(i);
}

ztChannelData* FakeDevices::deletedChannel(quint64 id, quint64 groupId, const QString& groupName, const QString& name)
{
    auto* c = new ztChannelData;
    c->m_id = id;
    c->m_groupId = groupId;
    c->m_groupName = groupName;
    c->m_name = name;
    m_deleted << c;
    return c;
}

} // namespace zt_fake
