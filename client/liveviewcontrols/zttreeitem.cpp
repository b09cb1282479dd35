/*
 * Keeps the tree's links: a node's list owns its children and deletes them with the node, and a
 * child's link back is set in appendChild.
 */
#include "zttreeitem.h"

ztTreeItem::ztTreeItem(ztTreeItem* parent)
    : QObject(nullptr)
{
    // No link is made here, so a new node has no parent until it is appended.
    Q_UNUSED(parent);
}

ztTreeItem::~ztTreeItem()
{
    const QList<ztTreeItem*> children = m_children;
    m_children.clear();
    qDeleteAll(children);
}

void ztTreeItem::appendChild(ztTreeItem* child)
{
    if (!child)
        return;
    m_children.append(child);
    child->m_pParent = this;
}

ztTreeItem* ztTreeItem::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

int ztTreeItem::row() const
{
    if (!m_pParent)
        return 0;
    return m_pParent->m_children.indexOf(const_cast<ztTreeItem*>(this));
}

void ztTreeItem::killChild(ztTreeItem* node)
{
    if (!node)
        return;
    const qint64 id = node->ID;
    // Runs from the end, so a removal does not shift the entries still to be visited. A removed
    // child keeps its parent link, so its row() is then -1.
    for (int i = m_children.size() - 1; i >= 0; --i)
        if (m_children.at(i)->ID == id)
            m_children.removeAt(i);
}
