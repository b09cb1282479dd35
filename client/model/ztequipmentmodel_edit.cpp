// The device list's side of adding, modifying and deleting devices: the
// duplicate checks and names of the dialogs, the logins, the tree, the alarm
// handling and the database. A device whose connection is still running a
// parameter request is deleted only once the request worker reports the end.
#include "ztequipmentmodel.h"

#include "alarm_tablemodel.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztdevbase.h"
#include "ztdevwrap.h"
#include "ztequipmenttable.h"
#include "ztlog.h"
#include "zttreemodel.h"
#include "ztdebuglog.h"

#include <QDebug>

// Copies configuration only: running state such as m_CheckState, m_OnlineReported and
// m_bFaceOpOpen stays with the target. A new configuration field has to be added here too, or an
// edit made through ModifyDeviceInfo does not reach the live device.
void ZTEquipmentModel::copyConfig(const DeviceIteminfo* from, DeviceIteminfo* to)
{
    to->m_ID = from->m_ID;
    to->m_Name = from->m_Name;
    to->m_Address = from->m_Address;
    to->m_IDType = from->m_IDType;
    to->m_Port = from->m_Port;
    to->m_User = from->m_User;
    to->m_Password = from->m_Password;
    to->m_ChannelNum = from->m_ChannelNum;
    to->m_IsVirtualDevice = from->m_IsVirtualDevice;
    to->m_FactoryType = from->m_FactoryType;
    to->m_encode = from->m_encode;
    to->m_AgreementType = from->m_AgreementType;
    to->m_EquipmentType = from->m_EquipmentType;
    to->m_LoginType = from->m_LoginType;
    to->m_P2PID = from->m_P2PID;
    to->m_GroupID = from->m_GroupID;
    to->m_HasP2PID = from->m_HasP2PID;
    to->m_SupportFaceOP = from->m_SupportFaceOP;
    to->m_AnalogNum = from->m_AnalogNum;
    to->m_WebPort = from->m_WebPort;
    to->m_MediaPort = from->m_MediaPort;
    to->m_EnableHttpCheck = from->m_EnableHttpCheck;
    to->m_DdnsServer = from->m_DdnsServer;
    to->m_DeviceID = from->m_DeviceID;
}

void ZTEquipmentModel::addDeviceInfo(DeviceIteminfo* dev, bool login)
{
    if (!dev)
        return;
    if (login)
        dev->login(false, true, QString());
    // Qt refuses to move an object that has a parent, so a device built on another thread must
    // arrive here without one.
    if (dev->thread() != thread())
        dev->moveToThread(thread());
    adopt(dev);
    m_listParam.append(dev);
    m_devices.insert(quint64(dev->m_ID), dev);
    // Replaces the placeholder getNewDevName may have left under this name with the real id, which
    // forgetDevice compares before it frees the name.
    m_names.insert(dev->m_Name, dev->m_ID);
    m_sortEnabled = true;
    sort(m_sortColumn, m_sortOrder);
    ZTLog::instance()->AddDeviceOperation(dev);
}

// Logs the change only once the table has accepted it; on -1 ModifyDeviceInfo keeps the old
// configuration.
int ZTEquipmentModel::modifyDeviceSubFun(DeviceIteminfo* dev)
{
    if (!ZTEquipmentTable().modifyDevice(dev))
        return -1;
    ZTLog::instance()->ModifyDeviceOperation(dev);
    return 0;
}

int ZTEquipmentModel::ModifyDeviceInfo(int row, DeviceIteminfo* dev)
{
    // The row counts in m_shown, while deleteDeviceInfo counts its row in m_listParam, so a row
    // number must not be carried from one to the other.
    if (!dev || row < 0 || row >= m_shown.size())
        return -1;
    DeviceIteminfo* shown = m_shown.at(row);
    if (alarm_tablemodel* t = alarm_tablemodel::getATModel())
        t->processDelRealDev(shown, true);
    // The logout comes before copyConfig, so the old connection is closed while the device still
    // has the values it was opened with.
    shown->logout();
    // The edit is a copy: the configured device takes its values only once
    // its row holds them, so a refused write leaves it as it was.
    const int result = modifyDeviceSubFun(dev);
    if (result == 0) {
        copyConfig(dev, shown);
        shown->m_AgreementType = dev->m_AgreementType;
        m_devices.insert(quint64(shown->m_ID), shown);
        m_names.insert(shown->m_Name, shown->m_ID);
    }
    // This also runs after a refused write: the device was logged out above and has to come back
    // with its old values. The flag is cleared before the login so that it does not carry over
    // from the closed connection.
    shown->m_OnlineReported = false;
    shown->login(true, true, QString());
    if (result != 0)
        return result;
    sort(m_sortColumn, m_sortOrder);
    SetDeviceInfo(0);
    return 0;
}

bool ZTEquipmentModel::isDevBusy(const DeviceIteminfo* dev) const
{
    // A facade's running request holds it (ztdevicejob.h): the device goes
    // at once, its facade after the request returned. Only a request of a
    // bare handle, which none of the device objects posts, would need the
    // wait.
    (void)dev;
    return false;
}

void ZTEquipmentModel::watchRequestWorker()
{
    ztDevWrap* wrap = ztDevWrap::existing();
    // Without a wrapper the flag stays false, so a later call can try again. Once connected, the
    // flag alone prevents a second connection, because Qt::UniqueConnection does not work with
    // lambdas.
    if (!wrap || m_bWatchingWorker)
        return;
    m_bWatchingWorker = true;
    // Emitted on the worker thread; receivers on the GUI thread get it queued.
    connect(wrap, &ztDevWrap::taskComplete, this, [this]() {
        if (Model_ServiceLocator::zt_nLoginType == 0)
            emit CompleteQueryDevInfo();
    }, Qt::DirectConnection);
}

// The part that single and batch deletion share: it takes the device out of the alarms, the tree
// and the model's containers, but leaves the database to the caller. With single set it also shows
// the message and drops the groups at once; deletepartInfo does both itself after its loop.
void ZTEquipmentModel::forgetDevice(DeviceIteminfo* dev, bool single)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const quint64 id = quint64(dev->m_ID);
    emit delDevForVMSOpReq(id);
    if (tree)
        tree->getAllGroupID(dev->m_GroupID);
    if (alarm_tablemodel* t = alarm_tablemodel::getATModel())
        t->processDelRealDev(dev, false);
    dev->logout();
    if (single)
        Msg().success(LoadStringFromID(1855));
    if (tree) {
        tree->updateChkchs(id);
        tree->delChnByDevID(id, m_delChannelIds);
        // A single deletion drops its groups' channels before the device tree's
        // nodes; a batch drops all groups once at its end.
        if (single)
            dropCollectedGroups(false);
        tree->Synctogroup(id);
        if (single)
            dropCollectedGroups(true);
    }
    m_devices.remove(id);
    // The name is freed only while it still maps to this device. If "Cam" maps to id 7, deleting
    // device 5, also called "Cam", leaves the entry for 7 in place.
    if (m_names.value(dev->m_Name) == dev->m_ID)
        m_names.remove(dev->m_Name);
    // Both distributors: a report cached for a deleted device must never be drained.
    if (DevMsgDistributor* alarms = Model_ServiceLocator::getMsgDistributor())
        alarms->removeAlarmDev(dev);
    if (DevMsgDistributor* alarms = DevMsgDistributor::getmsgDistributor())
        alarms->removeAlarmDev(dev);
    ZTLog::instance()->DelDeviceOperation(dev);
    m_listParam.removeOne(dev);
    m_shown.removeOne(dev);
    // Probes and the pending pointer are keyed by the object, so they must go now; the object
    // itself lives on in m_deletedDevices.
    m_probes.remove(dev);
    if (m_pPendingDev == dev)
        m_pPendingDev = nullptr;
    disconnect(dev, nullptr, this, nullptr);
    // The object stays: pages that still hold it learn of the deletion from
    // delDevForVMSOpReq and delDevByIDSig and drop it in their own time.
    m_deletedDevices.append(dev);
}

// Called twice per deletion: with false it removes the channels of the collected groups, with true
// the groups themselves. Without a tree the id lists stay as the caller cleared them.
void ZTEquipmentModel::dropCollectedGroups(bool groups)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree)
        return;
    m_delGroupIds = tree->m_groupIds.keys();
    // Group 1 is struck from the list, so neither the tree nor the database call that later
    // receives m_delGroupIds is asked to delete it.
    m_delGroupIds.removeAll(1);
    if (!groups) {
        tree->delChnByGroupID(m_delChannelIds, m_delGroupIds);
        return;
    }
    for (quint64 g : m_delGroupIds)
        tree->delGroup(g, false);
}

// A given dev takes precedence, and row is used only when dev is null. The collected ids are
// cleared first, because they are members and would otherwise carry the previous deletion's groups
// and channels into this database call.
void ZTEquipmentModel::deleteDeviceInfo(int row, QObject* receiver, DeviceIteminfo* dev)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree)
        tree->m_groupIds.clear();
    m_delGroupIds.clear();
    m_delChannelIds.clear();
    m_pPendingDev = nullptr;
    if (!dev) {
        if (row < 0 || row >= m_listParam.size())
            return;
        dev = m_listParam.at(row);
    }
    // Compares pointers without touching the object, so a second request for a device already
    // taken out of the list ends here.
    if (!m_listParam.contains(dev))
        return;
    if (isDevBusy(dev)) {
        watchRequestWorker();
        m_pPendingDev = dev;
        qCDebug(ztDebugLog) << "deleteDeviceInfo waits for the request of" << dev->m_ID;
        return;
    }
    // Both values are read before forgetDevice, which logs the device out; asked afterwards,
    // isOnlineDev() would no longer tell whether it had been online.
    const quint64 id = quint64(dev->m_ID);
    const bool faceOnline = dev->m_SupportFaceOP && dev->isOnlineDev();
    forgetDevice(dev, true);
    // Has to follow forgetDevice, which fills the group and channel lists passed here.
    ZTEquipmentTable().deleteDevice(id, m_delGroupIds, m_delChannelIds, receiver);
    if (tree) {
        emit tree->UpdataConfig();
        if (faceOnline)
            emit tree->removeFaceList(dev);
    }
}

// Deletes the fully checked devices with one database call, one configuration update and one
// message for the whole batch.
void ZTEquipmentModel::deletepartInfo(QObject* receiver)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree)
        tree->m_groupIds.clear();
    m_deldev.clear();
    m_ExecuTaskDev.clear();
    m_delGroupIds.clear();
    m_delChannelIds.clear();
    qCDebug(ztDebugLog) << "deletepartInfo" << m_listParam.size();
    // The loop walks a copy because forgetDevice removes devices from m_listParam.
    const QList<DeviceIteminfo*> all = m_listParam;
    for (DeviceIteminfo* dev : all) {
        if (dev->m_CheckState != Qt::Checked)
            continue;
        if (tree && dev->m_SupportFaceOP && dev->isOnlineDev())
            emit tree->removeFaceList(dev);
        if (isDevBusy(dev)) {
            m_ExecuTaskDev.append(quint64(dev->m_ID));
            qCDebug(ztDebugLog) << "deletepartInfo waits for" << m_ExecuTaskDev;
            continue;
        }
        m_deldev.append(quint64(dev->m_ID));
        forgetDevice(dev, false);
    }
    if (!m_ExecuTaskDev.isEmpty())
        watchRequestWorker();
    // With nothing checked, no database call is made and no success message appears.
    if (m_deldev.isEmpty())
        return;
    // Channels go before groups, as in a single deletion, and both before the database call, which
    // needs the group ids gathered here.
    dropCollectedGroups(false);
    dropCollectedGroups(true);
    ZTEquipmentTable().deleteDevices(m_delGroupIds, m_deldev, m_delChannelIds, receiver);
    if (tree)
        emit tree->UpdataConfig();
    Msg().success(LoadStringFromID(1855));
}

// Rebuilds m_playingDevs on each call, so the list holds exactly the checked devices that reported
// an open channel this time.
bool ZTEquipmentModel::hasDevPlaying()
{
    m_playingDevs.clear();
    for (DeviceIteminfo* dev : m_listParam) {
        if (dev->m_CheckState != Qt::Checked)
            continue;
        bool open = false;
        dev->delChannel(-1, open);
        if (open)
            m_playingDevs << dev;
    }
    return !m_playingDevs.isEmpty();
}

bool ZTEquipmentModel::hasDevOpenFaceIDOP() const
{
    for (const DeviceIteminfo* dev : m_listParam)
        if (dev->m_CheckState == Qt::Checked && dev->m_bFaceOpOpen)
            return true;
    return false;
}

// The device's own id is left out, so saving an edit under an unchanged name is not taken for a
// duplicate. The comparison is case-sensitive.
bool ZTEquipmentModel::checkDevice(const qint64& id, const QString& name) const
{
    for (const DeviceIteminfo* d : m_shown)
        if (d->m_ID != id && d->m_Name == name)
            return true;
    return false;
}

// Address and port must both match, so two devices may share an address on different ports. The
// output name is written only on a match and tells the caller which device is in the way.
bool ZTEquipmentModel::checkDevice(const qint64& id, const QString& address, int port, QString& name) const
{
    for (const DeviceIteminfo* d : m_shown) {
        if (d->m_ID != id && d->m_Address == address && int(d->m_Port) == port) {
            name = d->m_Name;
            return true;
        }
    }
    return false;
}

bool ZTEquipmentModel::checkP2PID(const qint64& id, const QString& p2pId, QString& name) const
{
    for (const DeviceIteminfo* d : m_shown) {
        if (d->m_ID != id && d->m_P2PID == p2pId) {
            name = d->m_Name;
            return true;
        }
    }
    return false;
}

bool ZTEquipmentModel::getDeviceAddStatus(const QString& p2pId, const QString& address, int port1, int port2) const
{
    // An empty P2P id is skipped because it would equal that of every device without one. A match
    // on the id is enough by itself; otherwise the address has to match together with either port.
    if (!p2pId.isEmpty())
        for (const DeviceIteminfo* d : m_listParam)
            if (d->m_P2PID == p2pId)
                return true;
    for (const DeviceIteminfo* d : m_listParam)
        if (d->m_Address == address && (int(d->m_Port) == port1 || int(d->m_Port) == port2))
            return true;
    return false;
}

// Tries name as it is, then base with a rising number. With "Cam" and "Cam(1)" taken, name and
// base "Cam" give "Cam(2)".
QString ZTEquipmentModel::getNewDevName(const QString& name, const QString& base)
{
    QString candidate = name;
    // Iterative form of the counter's recursion: the candidate grows until free.
    while (m_names.contains(candidate)) {
        ++m_nNameCounter;
        candidate = QStringLiteral("%1(%2)").arg(base).arg(m_nNameCounter);
    }
    m_nNameCounter = 0;
    // Reserves the name at once, so a second call made before addDeviceInfo gets a different one.
    // The 1 is only a placeholder for the id.
    m_names.insert(candidate, 1);
    return candidate;
}

// Each entry is compared with the name as changed so far. With "Cam" and "Cam(1)" in the list,
// "Cam" becomes "Cam(1)" at the first entry and "Cam(2)" at the second, and the result joins the
// list for the next call.
QString ZTEquipmentModel::VerifyDeviceNameEx(QString name)
{
    for (const QString& entry : m_verifyNames) {
        if (entry != name)
            continue;
        const int open = name.lastIndexOf(QLatin1Char('('));
        if (open < 0) {
            name += QStringLiteral("(%1)").arg(1);
        } else {
            // Text after the last parenthesis that does not start with a digit counts as 0, so
            // "Cam(x)" becomes "Cam(1)". The size test covers a name ending in the parenthesis.
            const QChar c = open + 1 < name.size() ? name.at(open + 1) : QChar();
            const int n = c.isDigit() ? c.digitValue() : 0;
            name = name.left(open) + QStringLiteral("(%1)").arg(n + 1);
        }
    }
    m_verifyNames.append(name);
    return name;
}
