#include "zttreemodelproxy.h"

#include "model_servicelocator.h"
#include "zttreemodel.h"
#include "ztgroupdata.h"

#include <QDateTime>

ztTreeModelProxy::ztTreeModelProxy(bool groupDisplay, QObject* parent)
    : QSortFilterProxyModel(parent), m_regExp(filterRegExp()), m_bGroupDisplay(groupDisplay)
{
    setDynamicSortFilter(true);
}

void ztTreeModelProxy::update()
{
    m_matches.clear();
    if (ztTreeModel* tree = qobject_cast<ztTreeModel*>(sourceModel()))
        updateCompare(tree->getRoot());
    invalidateFilter();
}

bool ztTreeModelProxy::updateCompare(ztItemData* node)
{
    if (!node)
        return false;
    bool childShown = false;
    for (ztItemData* child : node->m_children)
        childShown = updateCompare(child) || childShown;
    bool shown = node->compare(m_regExp, m_rexType);
    if (!shown && childShown) {
        // A group its flags keep out of the view stays out; in the face
        // picture view, where every entry is shown, the group's own rule
        // (online, name) alone decides.
        const int kind = node->getTreeItemType();
        const bool group = kind == 1 || kind == 2 || kind == 5 || kind == 7;
        shown = !group || (m_rexType != 6 && static_cast<const ztGroupData*>(node)->admits(m_rexType));
    }
    Match& m = m_matches[node];
    m.node = node;
    m.shown = shown;
    return shown;
}

bool ztTreeModelProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    ztTreeModel* tree = qobject_cast<ztTreeModel*>(sourceModel());
    if (!tree)
        return false;
    const ztItemData* node = tree->objectPointFromIndex(tree->index(sourceRow, 0, sourceParent));
    if (!node)
        return false;
    auto it = m_matches.constFind(node);
    if (it != m_matches.constEnd() && it->node == node)
        return it->shown;
    // Not in the last update (or a new node at a freed address): its own rule.
    return node->compare(m_regExp, m_rexType);
}

QVariant ztTreeModelProxy::data(const QModelIndex& index, int role) const
{
    if (m_bGroupDisplay || !index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QSortFilterProxyModel::data(index, role);
    ztTreeModel* tree = qobject_cast<ztTreeModel*>(sourceModel());
    const ztItemData* node = tree ? tree->objectPointFromIndex(mapToSource(index)) : nullptr;
    if (!node || node->getTreeItemType() != 2)
        return QSortFilterProxyModel::data(index, role);
    return role == Qt::ToolTipRole ? QVariant(QString()) : QVariant(node->itemName());
}

bool ztTreeModelProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant l = sourceModel()->data(left, Qt::DisplayRole);
    const QVariant r = sourceModel()->data(right, Qt::DisplayRole);
    if (l.type() == QVariant::DateTime)
        return l.toDateTime() < r.toDateTime();
    // Inverted on purpose: the page sorts descending by default, which
    // then lists the groups in ascending order of their names.
    return QString::compare(l.toString(), r.toString(), Qt::CaseSensitive) > 0;
}
