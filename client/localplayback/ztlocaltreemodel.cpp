#include "ztlocaltreemodel.h"

#include "cxmllanguage.h"
#include "globalarg.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

namespace {
constexpr int kGroup = 2;
constexpr int kChannel = 3;
constexpr int kRoot = 8;
constexpr int kIconRole = 367;
} // namespace

ztLocalTreeModel::ztLocalTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    m_pRoot = new ztGroupData(nullptr);
    m_pRoot->setTreeItemType(kRoot);
    m_pRoot->setModelIndex(QModelIndex());
}

ztLocalTreeModel::~ztLocalTreeModel()
{
    delete m_pRoot;
}

ztItemData* ztLocalTreeModel::root() const
{
    return m_pRoot;
}

void ztLocalTreeModel::setupModelData()
{
    if (m_pRoot->childCount() > 0)
        return;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree)
        return;
    beginResetModel();
    // QMap walks in ascending group id.
    for (ztGroupData* g : tree->groups()) {
        if (!g || g->getTreeItemType() == 1)
            continue;
        for (ztItemData* child : g->m_children) {
            if (child && child->getTreeItemType() == kChannel && child->m_nRecordStrategyId != -1) {
                addChildItem(g);
                break;
            }
        }
    }
    endResetModel();
}

void ztLocalTreeModel::addChildItem(ztGroupData* source)
{
    if (!source)
        return;
    auto* group = new ztGroupData(m_pRoot);
    group->setTreeItemType(kGroup);
    group->setLocalPbGropData(source);
    for (ztItemData* child : source->m_children) {
        if (!child || child->getTreeItemType() != kChannel)
            continue;
        auto* channel = new ztChannelData(group);
        channel->setTreeItemType(kChannel);
        channel->setLocalPbChannelData(static_cast<ztChannelData*>(child));
        group->appendChild(channel);
    }
    m_pRoot->appendChild(group);
}

void ztLocalTreeModel::delGroupData(quint64 groupId)
{
    for (ztItemData* g : m_pRoot->m_children) {
        if (g->m_id != groupId)
            continue;
        beginResetModel();
        m_pRoot->removeOne(g);
        // The checked list keeps its entries; it holds no removed channel
        // long: the group itself goes too.
        for (ztItemData* c : g->m_children)
            m_checked.removeAll(c);
        m_checked.removeAll(g);
        delete g;
        endResetModel();
        return;
    }
}

ztItemData* ztLocalTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<ztItemData*>(index.internalPointer()) : m_pRoot;
}

QModelIndex ztLocalTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    ztItemData* p = node(parent);
    ztItemData* child = p ? p->childAt(row) : nullptr;
    if (!child)
        return QModelIndex();
    const QModelIndex i = createIndex(row, column, child);
    child->setModelIndex(i);
    return i;
}

QModelIndex ztLocalTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    auto* p = qobject_cast<ztItemData*>(node(index)->parent());
    if (!p || p == m_pRoot)
        return QModelIndex();
    return createIndex(p->row(), 0, p);
}

int ztLocalTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    ztItemData* p = node(parent);
    return p ? p->childCount() : 0;
}

int ztLocalTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ztLocalTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    ztItemData* n = node(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return n->itemName();
    case Qt::DecorationRole:
        return n->icon(kIconRole);
    case Qt::ForegroundRole:
        return n->color();
    case Qt::CheckStateRole:
        return n->getTreeItemType() == kChannel ? QVariant(int(n->m_nLocalPlaybackCheck)) : QVariant();
    default:
        return QVariant();
    }
}

bool ztLocalTreeModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || !index.internalPointer())
        return false;
    ztItemData* n = node(index);
    const int v = value.toInt();
    if (v == 2) {
        if (m_checked.size() >= GlobalArg::supportPlayBackWnd()) {
            Msg().warning(LoadStringFromID(285));
            return false;
        }
        m_checked.append(n);
        emit localPbMonthSearchReq(n, true);
    } else {
        m_checked.removeOne(n);
        emit localPbMonthSearchReq(n, false);
    }
    n->m_nLocalPlaybackCheck = quint16(v);
    emit dataChanged(index, index);
    return false;
}

QVariant ztLocalTreeModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags ztLocalTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}
