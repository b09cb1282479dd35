// The second half of a device list import: the groups, devices and channels
// the device management page read from a file (still with the file's ids)
// are stored with new ids below the top group, keeping their relations, then
// built into the tree and handed to the device list, which logs them in.
//
// Each object is stored under a savepoint of its own, so one that fails is
// undone alone. Objects that were not stored still carry the file's ids,
// which may belong to objects of this database: they are dropped, and the
// user is told their names.
#include "zttreemodel.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztchannelrighttable.h"
#include "ztdatabase.h"
#include "ztdevevents.h"
#include "ztequipmentmodel.h"
#include "ztequipmenttable.h"
#include "ztgroupchtable.h"
#include "ztgroupdata.h"
#include "ztgrouptable.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Our own texts: the objects an import left out, and the rest of a long list.
constexpr int kImportLeftOut = 7251;
constexpr int kImportLeftOutMore = 7252;
constexpr int kNamesShown = 20;
// More imported devices than this join the staggered login.
constexpr int kLoginAtOnce = 30;

const QString kSavepoint = QStringLiteral("import_object");

} // namespace

void ztTreeModel::importDev()
{
    DataBaseWrap* base = DataBaseWrap::getSqlDB(QStringLiteral("base"));
    if (!base)
        return;
    // The file's parents, taken before any node's parent is rewritten.
    m_importFileParents.clear();
    for (auto it = m_importGroups.cbegin(); it != m_importGroups.cend(); ++it)
        if (it.value())
            m_importFileParents.insert(it.key(), it.value()->m_parentId);
    m_importIdMap.clear();
    m_importDeviceIds.clear();
    m_importStoredGroups.clear();
    m_importStoredChannels.clear();
    m_importLeftOut.clear();
    m_bImportRunning = true;
    base->postSqlexec([this](ztDataBase* db) {
        if (!db)
            return;
        const bool began = ztDataBase::beginTransaction(db);
        importRecursiveGroup(1, 1, db);
        importRecursiveDevice(db);
        importGroupChannel(db);
        // A commit that fails keeps nothing: then nothing counts as stored.
        if (began && !ztDataBase::commitTransaction(db)) {
            m_importIdMap.clear();
            m_importDeviceIds.clear();
            m_importStoredGroups.clear();
            m_importStoredChannels.clear();
        }
        QCoreApplication::postEvent(this, new QDataBaseEvent(DevEvent_ImportChannels, 5, true, nullptr));
    });
}

void ztTreeModel::importRecursiveGroup(quint64 fileParent, quint64 newParent, ztDataBase* db)
{
    for (auto it = m_importFileParents.cbegin(); it != m_importFileParents.cend(); ++it) {
        const quint64 fileId = it.key();
        // The top group is in every database; a group is stored once.
        if (it.value() != fileParent || fileId == 1 || m_importStoredGroups.contains(fileId))
            continue;
        ztGroupData* g = m_importGroups.value(fileId, nullptr);
        if (!g)
            continue;
        g->m_parentId = newParent;
        ztDataBase::beginSavepoint(db, kSavepoint);
        const bool added = ztgroupTable::addGroup(*g, db);
        if (!ztDataBase::endSavepoint(db, kSavepoint) || !added || g->m_id == 0)
            continue; // its children have no parent to go under
        m_importIdMap.insert(fileId, g->m_id);
        m_importStoredGroups.insert(fileId);
        importRecursiveGroup(fileId, g->m_id, db);
    }
}

void ztTreeModel::importRecursiveDevice(ztDataBase* db)
{
    for (auto it = m_importDevices.cbegin(); it != m_importDevices.cend(); ++it) {
        DeviceIteminfo* d = it.value();
        if (!d || !m_importIdMap.contains(d->m_GroupID))
            continue;
        const quint64 fileGroup = d->m_GroupID;
        d->m_GroupID = m_importIdMap.value(fileGroup);
        ztDataBase::beginSavepoint(db, kSavepoint);
        const bool added = ZTEquipmentTable::addDevice(d, db);
        if (ztDataBase::endSavepoint(db, kSavepoint) && added && d->m_ID > 0)
            m_importDeviceIds.insert(it.key(), quint64(d->m_ID));
        else
            d->m_GroupID = fileGroup; // skipped, not retried
    }
}

void ztTreeModel::importGroupChannel(ztDataBase* db)
{
    ZTChannelRightTable rights;
    for (auto it = m_importChannels.cbegin(); it != m_importChannels.cend(); ++it) {
        ztChannelData* c = it.value();
        // The channel goes with the device its row names: without that
        // device stored it has no device to belong to.
        if (!c || !m_importIdMap.contains(c->m_groupId) || !m_importDeviceIds.contains(c->m_deviceId))
            continue;
        const quint64 fileGroup = c->m_groupId, fileDevice = c->m_deviceId;
        c->m_groupId = m_importIdMap.value(fileGroup);
        c->m_deviceId = m_importDeviceIds.value(fileDevice);
        ztDataBase::beginSavepoint(db, kSavepoint);
        bool added = ztgroupChTable::addChannel(*c, db) && c->m_id != 0;
        if (added)
            rights.InsertForAddChannel(c, db);
        added = ztDataBase::endSavepoint(db, kSavepoint) && added;
        if (added) {
            m_importStoredChannels.insert(it.key());
        } else {
            c->m_groupId = fileGroup;
            c->m_deviceId = fileDevice;
        }
    }
}

void ztTreeModel::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_ImportChannels)
        return;
    auto* e = dynamic_cast<QDataBaseEvent*>(event);
    if (!e || e->GetCode() != 5)
        return;
    QList<ztChannelData*> stored;
    for (auto it = m_importChannels.cbegin(); it != m_importChannels.cend(); ++it)
        if (m_importStoredChannels.contains(it.key()))
            stored << it.value();
    if (DeviceIteminfo::s_host && !stored.isEmpty())
        DeviceIteminfo::s_host->addDefaultAlarmConfig(stored);
    emit importDBEnd();
}

void ztTreeModel::impModelData()
{
    // What was not stored leaves the import, named for the user.
    QStringList leftOut;
    QMap<quint64, ztGroupData*> groups;
    for (auto it = m_importGroups.begin(); it != m_importGroups.end(); ++it) {
        ztGroupData* g = it.value();
        if (!g)
            continue;
        if (m_importStoredGroups.contains(it.key())) {
            groups.insert(it.key(), g);
        } else {
            if (it.key() != 1)
                leftOut << g->itemName();
            delete g;
        }
    }
    QMap<quint64, ztChannelData*> channels;
    for (auto it = m_importChannels.begin(); it != m_importChannels.end(); ++it) {
        if (!it.value())
            continue;
        if (m_importStoredChannels.contains(it.key())) {
            channels.insert(it.value()->m_id, it.value());
        } else {
            leftOut << it.value()->m_name;
            delete it.value();
        }
    }
    QList<DeviceIteminfo*> devices;
    for (auto it = m_importDevices.begin(); it != m_importDevices.end(); ++it) {
        if (!it.value())
            continue;
        if (m_importDeviceIds.contains(it.key())) {
            devices << it.value();
        } else {
            leftOut << it.value()->m_Name;
            delete it.value();
        }
    }
    m_importChannels = channels;
    copyGroupData(groups, false);
    insertGroupAndChsData(groups, true);
    if (ZTEquipmentModel* list = Model_ServiceLocator::getDevicesModel()) {
        const bool now = devices.size() <= kLoginAtOnce;
        for (DeviceIteminfo* d : devices)
            list->addDeviceInfo(d, now);
        if (!now)
            list->loginImported(devices);
    }
    m_importGroups.clear();
    m_importDevices.clear();
    m_importChannels.clear();
    m_importFileParents.clear();
    m_importDeviceIds.clear();
    m_importStoredGroups.clear();
    m_importStoredChannels.clear();
    clearImportData();
    m_bImportRunning = false;
    m_importLeftOut = leftOut;
    if (!leftOut.isEmpty()) {
        QString names = leftOut.mid(0, kNamesShown).join(QStringLiteral(", "));
        if (leftOut.size() > kNamesShown)
            names += QLatin1Char(' ') + LoadStringFromID(kImportLeftOutMore).arg(leftOut.size() - kNamesShown);
        qWarning() << "import left out" << leftOut.size() << "objects";
        Msg().warning(LoadStringFromID(kImportLeftOut).arg(names));
    }
}

void ztTreeModel::updatatoGroup(ztGroupData* group)
{
    if (!group)
        return;
    m_groups.insert(group->m_id, group);
    ztGroupData* parent = m_groups.value(group->m_parentId, nullptr);
    if (!parent)
        return;
    const int row = parent->searchInsertPos(group);
    beginInsertRows(indexOfNode(parent), row, row);
    parent->insertChild(group, row);
    endInsertRows();
}
