// Channel edits of the tree that follow a device: a channel the device
// object stored, the channels beyond a new channel count.
#include "zttreemodel.h"

#include "alarm_tablemodel.h"
#include "deviceiteminfo.h"
#include "ztchanneldata.h"
#include "ztgroupchtable.h"
#include "ztgroupdata.h"
#include "ztlog.h"

// Every refusal comes before the tree is touched, so after false the node is in neither the tree
// nor m_channels, and it is not deleted here.
bool ztTreeModel::addChannel(ztChannelData* channel, bool store)
{
    if (!channel)
        return false;
    if (store && !ztgroupChTable().addChannel(*channel))
        return false;
    ztGroupData* group = getGroupByGrpID(channel->m_groupId);
    if (!group)
        return false;
    addChild(channel, group);
    m_channels.insert(channel->m_id, channel);
    if (ZTLog* log = ZTLog::instance())
        log->AddGroupChannelOperation(channel);
    return true;
}

void ztTreeModel::delChannel(quint64 id)
{
    // Sent while the channel is still in m_channels, so a directly connected slot can still look
    // it up by id.
    emit deleteItemForhotSpotDeleted(0, id);
    ztgroupChTable().delChannel(id);
    removeChannelNode(id);
}

// The log, the alarm table, the device and the selection lists all need the live node, so they
// come before its deletion; an unknown id does nothing.
void ztTreeModel::removeChannelNode(quint64 id)
{
    ztChannelData* channel = m_channels.value(id, nullptr);
    if (!channel)
        return;
    if (ZTLog* log = ZTLog::instance())
        log->DelGroupChannelOperation(channel);
    if (alarm_tablemodel* alarms = alarm_tablemodel::existingATModel())
        alarms->processDelGroupChannel(channel);
    if (DeviceIteminfo* d = channel->getDevice()) {
        bool stopWindows = true;
        d->delChannel(channel->m_chNo, stopWindows);
    }
    dropFromSelections(channel);
    m_channels.remove(id);
    ztItemData* parent = channel->m_parent;
    const int row = parent ? parent->indexOf(channel) : -1;
    // No parent, or a parent that does not list the node: there is no row to announce, so the node
    // is deleted directly.
    if (row < 0) {
        delete channel;
        return;
    }
    beginRemoveRows(parent == m_root ? QModelIndex() : indexOfNode(parent), row, row);
    parent->deleteAt(row);
    endRemoveRows();
}

QMap<quint64, bool> ztTreeModel::updateChannels(quint64 deviceId, int count)
{
    QMap<quint64, bool> present;
    // The loop runs over a copy because delChannel removes entries from m_channels.
    const QMap<quint64, ztChannelData*> channels = m_channels;
    for (ztChannelData* c : channels) {
        if (!c || c->m_deviceId != deviceId)
            continue;
        // With count 4 the numbers 0 to 3 stay and 4 goes; a negative count acts as 0.
        if (quint64(c->m_chNo) >= quint64(qMax(count, 0)))
            delChannel(c->m_id);
        else
            present.insert(quint64(c->m_chNo), true);
    }
    return present;
}
