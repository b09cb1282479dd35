/*
 * Keeps the child lists of the tree and ties each child to its parent in three ways: QObject
 * ownership, m_parent and the refresh signal. Children enter through appendChild or insertChild,
 * which call adopt() for these ties. A refresh started at one node runs down its subtree through
 * infoUpdated, and each node then asks the s_refreshNode hook for its own repaint.
 */
#include "ztitemdata.h"

#include <QRegularExpression>

bool ztItemData::s_lightTreeText = false;
void (*ztItemData::s_refreshNode)(ztItemData* node) = nullptr;

QIcon ztItemData::startIcon()
{
    // Never destroyed: nodes may outlive the application object, and a
    // pixmap must not be freed after it.
    static const QIcon* icon = new QIcon(QStringLiteral(":/png/res/darkgreen/png/preview/ChannelTree.png"));
    return *icon;
}

ztItemData::ztItemData(QObject* parent)
    : QObject(parent)
{
}

ztItemData::~ztItemData() = default;

void ztItemData::adopt(ztItemData* node)
{
    node->setParent(this);
    node->m_parent = this;
    // The unique connection keeps a node adopted twice by the same parent from refreshing twice
    // per signal.
    connect(this, &ztItemData::infoUpdated, node, &ztItemData::updateInfo, Qt::UniqueConnection);
}

void ztItemData::appendChild(ztItemData* node)
{
    if (!node)
        return;
    m_children.append(node);
    adopt(node);
}

void ztItemData::insertChild(ztItemData* node, int row)
{
    if (!node)
        return;
    m_children.insert(qBound(0, row, m_children.size()), node);
    adopt(node);
}

void ztItemData::insertChild(const QList<ztItemData*>& nodes)
{
    m_children = nodes;
    for (ztItemData* n : nodes)
        if (n)
            adopt(n);
}

bool ztItemData::removeOne(ztItemData* node)
{
    // Only the list entry goes: the node is not deleted and keeps its QObject parent, unlike in
    // deleteAt.
    return m_children.removeOne(node);
}

bool ztItemData::removeAt(int row)
{
    if (row < 0 || row >= m_children.size())
        return false;
    m_children.removeAt(row);
    return true;
}

void ztItemData::deleteAt(int row)
{
    if (row < 0 || row >= m_children.size())
        return;
    delete m_children.takeAt(row);
}

QIcon ztItemData::icon(int)
{
    return QIcon();
}

QColor ztItemData::color() const
{
    return QColor(s_lightTreeText ? "#FFFFFF" : "#2d3e50");
}

QString ztItemData::itemName() const
{
    return m_name;
}

bool ztItemData::compare(const QRegExp&, int) const
{
    return true;
}

bool ztItemData::nameMatches(const QRegExp& pattern) const
{
    return pattern.isEmpty() || itemName().indexOf(pattern, 0) != -1;
}

void ztItemData::setChildModelIndex(int row, const QModelIndex& index)
{
    if (ztItemData* c = childAt(row))
        c->setModelIndex(index);
}

ztItemData* ztItemData::childAt(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

void ztItemData::removeLastChild()
{
    if (m_children.isEmpty())
        return;
    ztItemData* last = m_children.takeLast();
    // Releases ownership, so deleting this node no longer deletes the removed child.
    last->setParent(nullptr);
}

int ztItemData::row() const
{
    // A node without a parent reports 0; one already taken out of its parent's list reports -1.
    return m_parent ? m_parent->m_children.indexOf(const_cast<ztItemData*>(this)) : 0;
}

ztItemData* ztItemData::getChilByID(quint64 id) const
{
    for (ztItemData* c : m_children)
        if (c->m_id == id)
            return c;
    return nullptr;
}

// Returns the row of the first sibling of the same kind that sorts after node; equal names or keys
// go behind the existing ones. With groups B and D followed by two channels, group C gets row 1.
int ztItemData::searchInsertPos(ztItemData* node) const
{
    if (m_children.isEmpty())
        return 0;
    const int kind = node->m_nTreeItemType;
    const bool byKey = kind == 3;
    int otherKind = 0;
    for (int i = 0; i < m_children.size(); ++i) {
        ztItemData* c = m_children.at(i);
        if (c->m_nTreeItemType != kind) {
            ++otherKind;
            continue;
        }
        const bool before = byKey ? node->m_sortKey < c->m_sortKey : node->itemName() < c->itemName();
        if (before)
            return i;
    }
    if (m_children.last()->m_nTreeItemType == kind)
        return m_children.size();
    // Reached when node sorts last in its kind and another kind ends the list. Group E among B, D
    // and two channels gets 4 - 2 = 2, right behind D.
    return m_children.size() - otherKind;
}

void ztItemData::updateInfo()
{
    // Children connected on the same thread refresh before this node does.
    emit infoUpdated();
    updateMode();
}

void ztItemData::updateMode(const QVector<int>&)
{
    if (s_refreshNode)
        s_refreshNode(this);
}
