/*
 * Presents the ztItemData nodes below one top node as a Qt item tree. An index carries its node in
 * internalPointer, and the invalid index stands for the top node, so views start at its children.
 * Accepted writes go into the node's own check members, are logged and then signalled.
 */
#include "fake_check_tree_model.h"

#include "ztitemdata.h"

namespace zt_fake {

CheckTreeModel::CheckTreeModel(ztItemData* top, QObject* parent) : ztTreeModel(parent), m_top(top) {}

QModelIndex CheckTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    ztItemData* p = parent.isValid() ? static_cast<ztItemData*>(parent.internalPointer()) : m_top;
    ztItemData* child = p ? p->childAt(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex CheckTreeModel::indexOf(ztItemData* node) const
{
    auto* p = node ? qobject_cast<ztItemData*>(node->parent()) : nullptr;
    // The top node and a node without a ztItemData parent have no row of their own, so both map to
    // the invalid index.
    if (!p || node == m_top)
        return QModelIndex();
    return createIndex(p->indexOf(node), 0, node);
}

QModelIndex CheckTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    auto* p = qobject_cast<ztItemData*>(static_cast<ztItemData*>(index.internalPointer())->parent());
    return (!p || p == m_top) ? QModelIndex() : indexOf(p);
}

int CheckTreeModel::rowCount(const QModelIndex& parent) const
{
    ztItemData* p = parent.isValid() ? static_cast<ztItemData*>(parent.internalPointer()) : m_top;
    return p ? p->childCount() : 0;
}

bool CheckTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    auto* node = index.isValid() ? static_cast<ztItemData*>(index.internalPointer()) : nullptr;
    // Only nodes of type 3 take a check; a refused write changes nothing, is not logged and emits
    // nothing.
    if (!node || node->m_nTreeItemType != 3)
        return false;
    quint16* state = nullptr;
    switch (role) {
    case 359:
    case 373: state = &node->m_nPlaybackCheck; break;
    case 369: state = &node->m_nPicPlaybackCheck; break;
    case 378: state = &node->m_nTagPlaybackCheck; break;
    default: return false;
    }
    *state = quint16(value.toInt());
    // The log keeps the whole int while the node keeps 16 bits: writing -1 logs -1 but stores
    // 65535. Logging comes before the signal, so a slot on dataChanged already finds this write in
    // the list.
    writes.append(qMakePair(role, value.toInt()));
    emit dataChanged(index, index);
    return true;
}

} // namespace zt_fake
