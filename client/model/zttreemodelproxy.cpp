#include "zttreemodelproxy.h"

#include "model_servicelocator.h"
#include "zttreemodel.h"
#include "ztgroupdata.h"

ztTreeModelProxy::ztTreeModelProxy(bool groupDisplay, QObject* parent)
    : QSortFilterProxyModel(parent), m_regExp(filterRegExp()), m_bGroupDisplay(groupDisplay)
{
    setDynamicSortFilter(true);
}

void ztTreeModelProxy::update()
{
    m_matches.clear();
    if (ztTreeModel* tree = qobject_cast<ztTreeModel*>(sourceModel())) {
        // The invisible root holds the top group and the device list's groups.
        updateCompare(tree->getRoot());
    }
    invalidateFilter();
}

bool ztTreeModelProxy::updateCompare(ztItemData* node)
{
    if (!node)
        return false;
    bool childMatched = false;
    for (ztItemData* child : node->m_children)
        childMatched = updateCompare(child) || childMatched;
    const bool matched = childMatched || ownCompare(node);
    m_matches.insert(node, matched);
    return matched;
}

bool ztTreeModelProxy::ownCompare(const ztItemData* node) const
{
    if (m_rexType != 1)
        return node->compare(m_regExp.pattern(), m_rexType);
    switch (node->getTreeItemType()) {
    case 1:
    case 8:
        return true;
    case 2:
    case 3:
        return m_regExp.isEmpty() || node->itemName().indexOf(m_regExp, 0) != -1;
    default:
        return false;
    }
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
    return it != m_matches.constEnd() ? it.value() : ownCompare(node);
}
