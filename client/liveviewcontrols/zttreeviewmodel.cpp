/*
 * Loads all nodes once through the table object, links them by parent id under a root that has no
 * index, and answers the view's calls with node pointers kept in each index. m_allItems holds
 * every node still in use, linked or not; subtrees taken out by updateTree move to m_detached and
 * live as long as the model. Names are kept apart in m_nameList, which updateTree leaves alone, so
 * whoever adds or removes a node edits that list too.
 */
#include "zttreeviewmodel.h"

#include "resfun.h"
#include "zttreeitem.h"
#include "zttreeviewtable.h"

#include <QPixmap>
#include <QSet>

// The order matters: the three later steps all walk m_allItems, so the nodes have to be loaded
// first.
ztTreeViewModel::ztTreeViewModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_pTable(new ZTTreeViewTable(nullptr))
    , m_pRoot(new ztTreeItem)
{
    m_allItems = m_pTable->getTreegroup();
    setChannel();
    setNameList();
    setupmodeldata();
}

ztTreeViewModel::~ztTreeViewModel()
{
    // Nodes not reachable from the root (detached, or whose parent row was
    // missing at load) are freed here too; each of them only once, through
    // the topmost node of its own unlinked branch.
    QSet<ztTreeItem*> linked;
    QList<ztTreeItem*> walk{m_pRoot};
    while (!walk.isEmpty()) {
        ztTreeItem* n = walk.takeLast();
        linked.insert(n);
        walk << n->children();
    }
    QList<ztTreeItem*> loose;
    for (ztTreeItem* n : m_allItems) {
        if (linked.contains(n))
            continue;
        // A node still listed by its parent is left to that parent. With A unlinked and B below A,
        // only A becomes loose.
        ztTreeItem* up = n->parentItem();
        if (!up || !up->children().contains(n))
            loose << n;
    }
    delete m_pRoot;
    // The loose list is complete before anything is deleted, because building it reads parents and
    // children of live nodes.
    qDeleteAll(QSet<ztTreeItem*>(loose.begin(), loose.end()));
    // updateTree took these subtrees off m_allItems, so none of their nodes is among the loose
    // ones.
    qDeleteAll(m_detached);
    delete m_pTable;
}

void ztTreeViewModel::setChannel()
{
    for (ztTreeItem* n : m_allItems)
        m_pTable->getTreeViewChs(n->Channels, n->ID);
}

void ztTreeViewModel::setNameList()
{
    for (ztTreeItem* n : m_allItems)
        m_nameList.append(TreeNameInfo{n->Name, n->ParentID});
}

// Takes the first match in load order and also finds nodes outside the visible tree, unlike
// shownWithId.
ztTreeItem* ztTreeViewModel::firstWithId(qint64 id) const
{
    for (ztTreeItem* n : m_allItems)
        if (n->ID == id)
            return n;
    return nullptr;
}

// For nodes given as id/parent 1/0, 2/1 and 3/9, node 1 goes under the root, 2 under 1, and 3
// stays unlinked because no node has id 9.
void ztTreeViewModel::setupmodeldata()
{
    for (ztTreeItem* n : m_allItems) {
        if (n->ParentID == 0) {
            m_pRoot->appendChild(n);
        } else if (ztTreeItem* up = firstWithId(n->ParentID)) {
            // A row naming itself as parent must not become its own child.
            if (up != n)
                up->appendChild(n);
        }
    }
}

QModelIndex ztTreeViewModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks row and column against rowCount and columnCount, so child() is asked only
    // for an existing row.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    ztTreeItem* up = parent.isValid() ? static_cast<ztTreeItem*>(parent.internalPointer()) : m_pRoot;
    ztTreeItem* node = up->child(row);
    return node ? createIndex(row, column, node) : QModelIndex();
}

QModelIndex ztTreeViewModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    ztTreeItem* up = static_cast<ztTreeItem*>(index.internalPointer())->parentItem();
    // The root has no index, so top-level nodes report an invalid parent.
    if (!up || up == m_pRoot)
        return QModelIndex();
    return createIndex(up->row(), 0, up);
}

int ztTreeViewModel::rowCount(const QModelIndex& parent) const
{
    // Children hang on column 0 only, matching the column used in parent().
    if (parent.column() > 0)
        return 0;
    ztTreeItem* up = parent.isValid() ? static_cast<ztTreeItem*>(parent.internalPointer()) : m_pRoot;
    return up->childCount();
}

int ztTreeViewModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ztTreeViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    auto* node = static_cast<ztTreeItem*>(index.internalPointer());
    if (role == Qt::DisplayRole)
        return node->Name;
    if (role == Qt::DecorationRole) {
        const QString name = node->type != 0 ? QStringLiteral("model/grp_online") : QStringLiteral("model/ch_online");
        return QPixmap(ResFun::GetPngResUrlByName(name, true)).scaledToWidth(20, Qt::FastTransformation);
    }
    return QVariant();
}

QVariant ztTreeViewModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags ztTreeViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}

// An index of another model carries a pointer of another kind, so it yields null instead of being
// cast.
ztTreeItem* ztTreeViewModel::itemFromIndex(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this ? static_cast<ztTreeItem*>(index.internalPointer()) : nullptr;
}

QModelIndex ztTreeViewModel::indexOfItem(ztTreeItem* node) const
{
    if (!node || node == m_pRoot || !node->parentItem())
        return QModelIndex();
    const int r = node->row();
    return r < 0 ? QModelIndex() : createIndex(r, 0, node);
}

// Climbs to the root and checks both directions at each step: the parent pointer, and that the
// parent still lists the node.
bool ztTreeViewModel::isShown(const ztTreeItem* node) const
{
    for (const ztTreeItem* n = node; n; n = n->parentItem()) {
        if (n == m_pRoot)
            return true;
        const ztTreeItem* up = n->parentItem();
        if (!up || !up->children().contains(const_cast<ztTreeItem*>(n)))
            return false;
    }
    return false;
}

ztTreeItem* ztTreeViewModel::shownWithId(qint64 id) const
{
    for (ztTreeItem* n : m_allItems)
        if (n->ID == id && isShown(n))
            return n;
    return nullptr;
}

void ztTreeViewModel::updateTree(ztTreeItem* node, int mode)
{
    if (!node)
        return;
    // A full reset makes views drop their indexes and read again, so no row signals are needed;
    // mode 1 consists of this alone.
    beginResetModel();
    if (mode == 0) {
        // Only under a group on screen (a stored node has a positive id):
        // a node under a deleted or unlinked group would be stored unseen.
        ztTreeItem* up = node->ID > 0 && node->ParentID > 0 ? shownWithId(node->ParentID) : nullptr;
        if (up && !m_allItems.contains(node)) {
            m_allItems.append(node);
            up->appendChild(node);
        }
    } else if (mode != 1 && node->parentItem() && m_allItems.contains(node)) {
        // That node alone, not every node of its id.
        node->parentItem()->removeChild(node);
        // The whole subtree leaves m_allItems, so id searches no longer find it and the destructor
        // frees it once, through m_detached.
        QList<ztTreeItem*> walk{node};
        while (!walk.isEmpty()) {
            ztTreeItem* n = walk.takeLast();
            m_allItems.removeAll(n);
            walk << n->children();
        }
        m_detached.append(node);
    }
    endResetModel();
}

void ztTreeViewModel::delgrouplist(qint64 groupId)
{
    // Runs backwards so that removeAt does not shift entries still to be visited.
    for (int i = m_nameList.size() - 1; i >= 0; --i)
        if (m_nameList.at(i).parentId == groupId)
            m_nameList.removeAt(i);
}

void ztTreeViewModel::delname(qint64 parentId, const QString& name)
{
    for (int i = m_nameList.size() - 1; i >= 0; --i)
        if (m_nameList.at(i).parentId == parentId && m_nameList.at(i).name == name)
            m_nameList.removeAt(i);
}

bool ztTreeViewModel::nameInUse(const QString& name) const
{
    for (const TreeNameInfo& e : m_nameList)
        if (e.name == name)
            return true;
    return false;
}
