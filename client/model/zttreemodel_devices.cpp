// The tree side of adding and deleting devices.
#include "zttreemodel.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztgrouptable.h"
#include "ztlocalrecordoperator.h"
#include "ztlog.h"

void ztTreeModel::insertDeviceNodes(ztGroupData* group, const QList<ztChannelData*>& channels)
{
    if (!group)
        return;
    m_groups.insert(group->m_id, group);
    ztGroupData* parent = m_groups.value(group->m_parentId, nullptr);
    if (parent && parent != group)
        addChild(group, parent);
    for (ztChannelData* c : channels) {
        if (!c || c->m_id == 0)
            continue;
        c->m_groupName = group->m_name;
        m_channels.insert(c->m_id, c);
        addChild(c, group);
    }
}

void ztTreeModel::detachNode(ztItemData* node)
{
    auto* p = node ? qobject_cast<ztItemData*>(node->parent()) : nullptr;
    if (!p)
        return;
    const int row = p->indexOf(node);
    if (row < 0)
        return;
    beginRemoveRows(p == m_root ? QModelIndex() : indexOfNode(p), row, row);
    p->removeAt(row);
    node->setParent(nullptr);
    endRemoveRows();
}

int ztTreeModel::addDeletedChannelHook(DeletedChannelHook hook)
{
    const int id = m_nextHook++;
    m_deletedChannelHooks.insert(id, std::move(hook));
    return id;
}

void ztTreeModel::removeDeletedChannelHook(int id)
{
    m_deletedChannelHooks.remove(id);
}

void ztTreeModel::delChnByDevID(quint64 deviceId, QList<quint64>& ids)
{
    qDeleteAll(m_ownedDeletedChannels);
    m_ownedDeletedChannels.clear();
    m_deletedChannels.clear();
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    const QList<ztChannelData*> all = m_channels.values();
    for (ztChannelData* c : all) {
        if (c->m_deviceId != deviceId)
            continue;
        // Kept for the pages that still search what the deleted channel recorded.
        auto* copy = new ztChannelData;
        copy->m_id = c->m_id;
        copy->m_name = c->m_name;
        copy->m_deviceId = c->m_deviceId;
        copy->m_chNo = c->m_chNo;
        copy->m_streamType = c->m_streamType;
        copy->m_nShape = c->m_nShape;
        if (ztGroupData* g = m_groups.value(c->m_groupId, nullptr)) {
            copy->m_groupId = g->m_id;
            copy->m_groupName = g->m_name;
        }
        m_deletedChannels.append(copy);
        if (recorder)
            recorder->stopRecordForDelChannel(c);
        ids.append(c->m_id);
        ZTLog::instance()->DelGroupChannelOperation(c);
        const QList<DeletedChannelHook> hooks = m_deletedChannelHooks.values();
        for (const DeletedChannelHook& h : hooks)
            h(c);
        emit delDevByIDSig(deviceId);
        dropFromSelections(c);
        m_channels.remove(c->m_id);
        detachNode(c);
        c->deleteLater();
    }
    updateTreeForLocalRecordStategyID(m_curRecordStrategyId);
    if (m_deletedChannels.isEmpty())
        return;
    // Maps learn of every channel that leaves, also with its device.
    emit deleteItemForhotSpotDeleted(1, deviceId);
    // The trees of deleted channels show them from now on. Before the start-up
    // read built those trees, m_chLs is that read's and stays untouched; the
    // rows are in the database for the next start.
    if (Model_ServiceLocator::getDelLocalTreeModel() && Model_ServiceLocator::getDelLogTreeModel()) {
        Model_ServiceLocator::m_chLs = m_deletedChannels;
        Model_ServiceLocator::setDelChannel();
    } else {
        m_ownedDeletedChannels = m_deletedChannels;
    }
}

void ztTreeModel::delChnByGroupID(QList<quint64>& ids, const QList<quint64>& groupIds)
{
    // The channels of a deleted device's groups go the way a device's own
    // channels go: their local recording ends, each has its log row, the
    // channel table and the selections drop them, and the e-map is told.
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    const QList<ztChannelData*> all = m_channels.values();
    for (ztChannelData* c : all) {
        if (!groupIds.contains(c->m_groupId))
            continue;
        if (recorder)
            recorder->stopRecordForDelChannel(c);
        if (!ids.contains(c->m_id))
            ids.append(c->m_id);
        if (ZTLog* log = ZTLog::instance())
            log->DelGroupChannelOperation(c);
        const QList<DeletedChannelHook> hooks = m_deletedChannelHooks.values();
        for (const DeletedChannelHook& h : hooks)
            h(c);
        dropFromSelections(c);
        m_channels.remove(c->m_id);
        detachNode(c);
        c->deleteLater();
    }
    emit deleteItemForhotSpotDeleted(1, 1);
    updateTreeForLocalRecordStategyID(m_curRecordStrategyId);
}

void ztTreeModel::delGroup(quint64 id)
{
    ztgroupTable().delGroup(id);
    delGroup(id, true);
}

void ztTreeModel::delGroup(quint64 id, bool)
{
    // The top group stays whatever is deleted below it.
    if (id == 1)
        return;
    ztGroupData* g = m_groups.take(id);
    if (!g)
        return;
    if (ZTLog* log = ZTLog::instance())
        log->DelGroupOperation(g);
    detachNode(g);
    g->deleteLater();
}

bool ztTreeModel::modGroup(ztGroupData* group)
{
    if (!group || !ztgroupTable().modGroup(*group))
        return false;
    if (ZTLog* log = ZTLog::instance())
        log->ModifyGroupOperation(group);
    const QModelIndex i = indexOfNode(group);
    if (i.isValid())
        emit dataChanged(i, i);
    return true;
}
