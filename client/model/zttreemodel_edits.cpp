// Edits of the group and channel tree: nodes placed and removed with the
// view signals, groups and channels stored and logged, the channels of a
// deleted device taken off every selection, and the drops of the device
// group page and the channel-add page.
#include "zttreemodel.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztchanneldata.h"
#include "ztgroupchtable.h"
#include "ztgroupdata.h"
#include "ztgrouptable.h"
#include "ztlog.h"

#include <algorithm>

namespace {

bool isGroupKind(int k)
{
    return k == 1 || k == 2;
}

} // namespace

// Gives pointers to the member lists themselves, so callers edit them in place. A new list of
// channel pointers belongs here too, or dropFromSelections and updateChkchs will pass it by.
QList<QList<ztChannelData*>*> ztTreeModel::selectionLists()
{
    return {&m_playbackChecks,   &m_localPlaybackChecks, &m_faceSearchChecks,    &m_hvSearchChecks,
            &m_logSearchChecks,  &m_attendanceChecks,    &m_repeatVisitorChecks, &m_faceStatisticsChecks,
            &m_streamChannels};
}

// Has to run before the channel is freed, since these lists hold bare pointers. removeAll also
// takes out repeated entries.
void ztTreeModel::dropFromSelections(ztChannelData* channel)
{
    for (QList<ztChannelData*>* list : selectionLists())
        list->removeAll(channel);
}

void ztTreeModel::addChild(const QModelIndex& parent, ztItemData* node)
{
    if (node && parent.isValid())
        addChild(node, objectPointFromIndex(parent));
}

// A null parent puts the node at the top level, whereas addChild with an invalid index does
// nothing.
void ztTreeModel::addDeviceChild(ztItemData* node, ztItemData* parent)
{
    addChild(node, parent ? parent : m_root);
}

// With remove false the node is detached but lives on, and the caller has to keep track of it. A
// node that its parent does not list is left alone.
void ztTreeModel::delChild(ztItemData* node, bool remove)
{
    auto* p = node ? qobject_cast<ztItemData*>(node->parent()) : nullptr;
    const int row = p ? p->indexOf(node) : -1;
    if (row < 0)
        return;
    // Views must hear of the removal while the row still exists. The root has no index of its own,
    // so its children are announced under an invalid one.
    beginRemoveRows(p == m_root ? QModelIndex() : indexOfNode(p), row, row);
    if (remove) {
        p->deleteAt(row);
    } else {
        p->removeAt(row);
        node->setParent(nullptr);
        // m_parent is held apart from the QObject parent, so both are cleared.
        node->m_parent = nullptr;
    }
    endRemoveRows();
}

// The error appears just for a detach where the node has a parent that does not list it. A null or
// parentless node passes silently, as delChild ignores it.
void ztTreeModel::delgroupdevice(ztItemData* node, bool remove)
{
    auto* p = node ? qobject_cast<ztItemData*>(node->parent()) : nullptr;
    if (!remove && p && p->indexOf(node) < 0) {
        Msg().error(LoadStringFromID(753));
        return;
    }
    delChild(node, remove);
}

bool ztTreeModel::addGroup(ztGroupData* group, bool store)
{
    if (!group)
        return false;
    // Storing comes first, so a failure leaves the map and the tree as they were.
    if (store && !ztgroupTable().addGroup(*group))
        return false;
    m_groups.insert(group->m_id, group);
    if (ztGroupData* parent = m_groups.value(group->m_parentId, nullptr))
        addChild(group, parent);
    if (ZTLog* log = ZTLog::instance())
        log->AddGroupOperation(group);
    return true;
}

// Places and logs channels without storing them. One whose group is not in m_groups is skipped
// entirely.
void ztTreeModel::addChannel(const QList<ztChannelData*>& channels)
{
    for (ztChannelData* c : channels) {
        ztGroupData* group = c ? m_groups.value(c->m_groupId, nullptr) : nullptr;
        if (!group)
            continue;
        addChild(c, group);
        m_channels.insert(c->m_id, c);
        if (ZTLog* log = ZTLog::instance())
            log->AddGroupChannelOperation(c);
    }
}

bool ztTreeModel::modChannel(ztChannelData* channel)
{
    return channel && ztgroupChTable().modChannel(*channel);
}

void ztTreeModel::delChannels(const QList<quint64>& ids, QObject* receiver)
{
    // Sent once per call, before the rows and nodes go, not once per channel.
    emit deleteItemForhotSpotDeleted(2, 1);
    ztgroupChTable().delChannels(ids, receiver);
    for (quint64 id : ids)
        removeChannelNode(id);
}

// Matches by device id, not by pointer, so it reads each listed channel and must run while they
// are still alive. Null entries stay.
void ztTreeModel::updateChkchs(quint64 deviceId)
{
    for (QList<ztChannelData*>* list : selectionLists())
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [deviceId](ztChannelData* c) { return c && c->m_deviceId == deviceId; }),
                    list->end());
}

void ztTreeModel::sendDelChForEmapSig(int kind, int value)
{
    emit deleteItemForhotSpotDeleted(kind, value);
}

void ztTreeModel::Synctogroup(quint64 deviceId)
{
    for (auto it = m_devChannels.begin(); it != m_devChannels.end();) {
        ztChannelData* c = *it;
        if (c && c->m_deviceId == deviceId) {
            // The entry leaves the map before its node is removed, and erase already returns the
            // next position.
            it = m_devChannels.erase(it);
            delChild(c, true);
        } else {
            ++it;
        }
    }
    // The group goes after its channels, because a QObject takes its remaining children with it.
    ztGroupData* g = m_devGroups.value(deviceId, nullptr);
    if (g && qobject_cast<ztItemData*>(g->parent())) {
        m_devGroups.remove(deviceId);
        delChild(g, true);
    }
}

// --- drops -------------------------------------------------------------------------

void ztTreeModel::moveNode(ztItemData* source, ztItemData* target, int row)
{
    auto* from = qobject_cast<ztItemData*>(source->parent());
    const int sourceRow = from ? from->indexOf(source) : -1;
    if (sourceRow < 0)
        return;
    const QModelIndex fromIndex = from == m_root ? QModelIndex() : indexOfNode(from);
    const QModelIndex toIndex = target == m_root ? QModelIndex() : indexOfNode(target);
    // Qt refuses a move into the node's own subtree or to the place it already has; nothing is
    // changed then.
    if (!beginMoveRows(fromIndex, sourceRow, sourceRow, toIndex, row))
        return;
    from->removeAt(sourceRow);
    // row was counted with the source still in place. Moving row 1 to 4 under the same parent
    // inserts at 3, since the removal shifted the later rows up.
    target->insertChild(source, from == target && sourceRow < row ? row - 1 : row);
    endMoveRows();
}

// The new id is written into the node first because the table takes its values from there, and the
// old id is put back if storing fails. The node itself is moved afterwards by the caller.
bool ztTreeModel::storeMove(ztItemData* source, ztItemData* target, quint64 newId)
{
    if (source->getTreeItemType() == 2) {
        auto* g = static_cast<ztGroupData*>(source);
        const quint64 old = g->m_parentId;
        g->m_parentId = newId;
        if (!modGroup(g)) {
            g->m_parentId = old;
            return false;
        }
        return true;
    }
    // Callers let just kinds 2 and 3 through, so anything that is not a group is cast to a channel
    // unchecked.
    auto* c = static_cast<ztChannelData*>(source);
    const quint64 old = c->m_groupId;
    c->m_groupId = newId;
    if (!ztgroupChTable().modChannel(*c)) {
        c->m_groupId = old;
        return false;
    }
    (void)target;
    return true;
}

void ztTreeModel::dragInModRes(const QModelIndex& sourceIndex, const QModelIndex& targetIndex)
{
    ztItemData* source = objectPointFromIndex(sourceIndex);
    ztItemData* target = objectPointFromIndex(targetIndex);
    if (!source || !target || !qobject_cast<ztItemData*>(source->parent()))
        return;
    const int kind = source->getTreeItemType();
    // Kind 1 can receive a drop but is never moved itself.
    if ((kind != 2 && kind != 3) || !isGroupKind(target->getTreeItemType()))
        return;
    if (!storeMove(source, target, target->m_id))
        return;
    moveNode(source, target, target->searchInsertPos(source));
}

// A group dropped on a group goes where searchInsertPos puts it. A channel dropped on a channel
// lands right below it, and one dropped on a group becomes its first child.
void ztTreeModel::dragItemRes(const QModelIndex& sourceIndex, const QModelIndex& targetIndex)
{
    ztItemData* source = objectPointFromIndex(sourceIndex);
    ztItemData* target = objectPointFromIndex(targetIndex);
    if (!source || !target || !qobject_cast<ztItemData*>(source->parent()))
        return;
    const int kind = source->getTreeItemType();
    const int targetKind = target->getTreeItemType();
    if (kind == 2) {
        if (isGroupKind(targetKind))
            dragInModRes(sourceIndex, targetIndex);
        return;
    }
    if (kind != 3)
        return;
    auto* from = qobject_cast<ztItemData*>(source->parent());
    if (targetKind == 3) {
        auto* to = qobject_cast<ztItemData*>(target->parent());
        if (!to)
            return;
        // Counted before the source is taken out, as moveNode expects. With A, B, C, dropping A on
        // C gives 3, and moveNode inserts at 2: B, C, A.
        const int after = to->indexOf(target) + 1;
        // Already right below the target, so neither the table nor the tree is touched.
        if (from == to && from->indexOf(source) == after)
            return;
        if (!storeMove(source, to, static_cast<ztChannelData*>(target)->m_groupId))
            return;
        moveNode(source, to, after);
    } else if (isGroupKind(targetKind)) {
        if (!storeMove(source, target, target->m_id))
            return;
        if (from == target && from->indexOf(source) == 0)
            return;
        moveNode(source, target, 0);
    }
}
