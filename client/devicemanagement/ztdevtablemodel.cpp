#include "ztdevtablemodel.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "tableviewsortproxy.h"
#include "ztchanneldata.h"
#include "zttreemodel.h"

#include <QMutex>
#include <QCoreApplication>

namespace {
QMutex s_createMutex;
ztDevTableModel* s_model = nullptr;
bool s_gone = false;

void destroyModel()
{
    QMutexLocker l(&s_createMutex);
    delete s_model;
    s_model = nullptr;
    s_gone = true;
}
} // namespace

ztDevTableModel* ztDevTableModel::getDevTableModel()
{
    QMutexLocker l(&s_createMutex);
    if (!s_model && !s_gone) {
        s_model = new ztDevTableModel;
        qAddPostRoutine(destroyModel);
    }
    if (s_model)
        s_model->followTree();
    return s_model;
}

void ztDevTableModel::followTree()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree == m_tree)
        return;
    if (m_tree)
        m_tree->removeDeletedChannelHook(m_treeHook);
    m_tree = tree;
    m_treeHook = 0;
    if (!tree)
        return;
    // Rows are borrowed nodes: the tree drops a deleted device's channels
    // here first, and a tree that goes takes all rows with it.
    m_treeHook = tree->addDeletedChannelHook([this](ztChannelData* c) { delChnbydev(c); });
    connect(tree, &QObject::destroyed, this, [this] { updataChannelInfo({}); m_checkedItems.clear(); },
            Qt::UniqueConnection);
}

ztDevTableModel::ztDevTableModel()
{
    for (int text : {157, 722, 746, 723, 724, 725, 817})
        m_headers << LoadStringFromID(text);
}

ztDevTableModel::~ztDevTableModel()
{
    if (m_tree)
        m_tree->removeDeletedChannelHook(m_treeHook);
}

QAbstractItemModel* ztDevTableModel::getTableModel()
{
    m_proxy = new TableViewSortProxy(this);
    m_proxy->setSourceModel(this);
    m_proxy->setDynamicSortFilter(true);
    return m_proxy;
}

ztDevTableModel* ztDevTableModel::getProxySourceModel(const QAbstractItemModel* proxyModel)
{
    auto* p = qobject_cast<const QSortFilterProxyModel*>(proxyModel);
    return p ? qobject_cast<ztDevTableModel*>(p->sourceModel()) : nullptr;
}

QModelIndex ztDevTableModel::mapToSourceIndex(const QModelIndex& viewIndex) const
{
    return m_proxy ? m_proxy->mapToSource(viewIndex) : QModelIndex();
}

QModelIndex ztDevTableModel::mapFromSourceIndex(const QModelIndex& modelIndex) const
{
    return m_proxy ? m_proxy->mapFromSource(modelIndex) : QModelIndex();
}

QModelIndex ztDevTableModel::getSourceIndex(const QModelIndex& viewIndex)
{
    auto* p = qobject_cast<const QSortFilterProxyModel*>(viewIndex.model());
    return p ? p->mapToSource(viewIndex) : QModelIndex();
}

ztItemData* ztDevTableModel::objectPointFromIndex(const QModelIndex& viewIndex) const
{
    const QModelIndex i = viewIndex.isValid() ? mapToSourceIndex(viewIndex) : QModelIndex();
    return i.isValid() ? static_cast<ztItemData*>(i.internalPointer()) : nullptr;
}

bool ztDevTableModel::checkDelItem(const QModelIndex&)
{
    return true;
}

QModelIndex ztDevTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || !hasIndex(row, column, parent))
        return QModelIndex();
    ztChannelData* c = m_channels.at(row);
    const QModelIndex i = createIndex(row, column, c);
    c->setTableModelIndex(i);
    return i;
}

int ztDevTableModel::rowCount(const QModelIndex&) const
{
    return m_channels.size();
}

int ztDevTableModel::columnCount(const QModelIndex&) const
{
    return m_headers.size();
}

QVariant ztDevTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return 132;
    if (index.row() >= m_channels.size())
        return QVariant();
    const ztChannelData* c = m_channels.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return index.row() + 1;
        case 1: return c->m_groupName;
        case 2: return c->m_deviceName;
        case 3: return c->itemName();
        default: return QVariant();
        }
    }
    if (role == 257 && index.column() == 4)
        return c->m_bOnline;
    if (role == 258 && index.column() == 5)
        return c->m_nRecordState;
    return QVariant();
}

QVariant ztDevTableModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section < 0)
        return QString();
    return section < m_headers.size() ? QVariant(m_headers.at(section)) : QVariant();
}

Qt::ItemFlags ztDevTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 7)
        return Qt::ItemFlags(57);
    return Qt::ItemFlags(45);
}

bool ztDevTableModel::setData(const QModelIndex& viewIndex, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !value.isValid() || !viewIndex.isValid())
        return false;
    const QModelIndex i = mapToSourceIndex(viewIndex);
    auto* node = i.isValid() ? static_cast<ztItemData*>(i.internalPointer()) : nullptr;
    if (!node)
        return false;
    const int state = value.toInt();
    if (state == 0) {
        node->setTableCheckState(Qt::Unchecked);
        m_checkedItems.removeOne(node);
    } else if (state == 2) {
        node->setTableCheckState(Qt::Checked);
        m_checkedItems.append(node);
    }
    analyseDataChange();
    return true;
}

void ztDevTableModel::analyseDataChange()
{
    int checked = 0;
    for (const ztChannelData* c : m_channels)
        if (c->getTableCheckState() == Qt::Checked)
            ++checked;
    const Qt::CheckState s = checked == 0 ? Qt::Unchecked
                             : checked == m_channels.size() ? Qt::Checked : Qt::PartiallyChecked;
    emit dataChangeToheader(s);
}

void ztDevTableModel::checkStateChange(Qt::CheckState state)
{
    beginResetModel();
    for (ztChannelData* c : m_channels)
        c->setTableCheckState(state);
    endResetModel();
    m_checkedItems.clear();
    if (state == Qt::Checked)
        for (ztChannelData* c : m_channels)
            m_checkedItems.append(c);
}

void ztDevTableModel::insertChild(ztChannelData* channel)
{
    beginInsertRows(QModelIndex(), m_channels.size(), m_channels.size());
    m_channels.append(channel);
    endInsertRows();
}

void ztDevTableModel::updataChannelInfo(const QList<ztChannelData*>& channels)
{
    beginResetModel();
    m_channels = channels;
    endResetModel();
    analyseDataChange();
}

void ztDevTableModel::deleteChannelInfo(int row)
{
    beginResetModel();
    if (row >= 0 && row < m_channels.size()) {
        ztChannelData* c = m_channels.takeAt(row);
        m_checkedItems.removeAll(c);
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            tree->delChannel(c->m_id);
    }
    endResetModel();
    analyseDataChange();
}

void ztDevTableModel::deleteChannelsInfo(QObject* receiver)
{
    m_deletedChannelIds.clear();
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if ((*it)->getTableCheckState() == Qt::Checked) {
            m_deletedChannelIds.append((*it)->m_id);
            m_checkedItems.removeAll(*it);
            it = m_channels.erase(it);
        } else {
            ++it;
        }
    }
    if (m_deletedChannelIds.isEmpty())
        return;
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->delChannels(m_deletedChannelIds, receiver);
    beginResetModel();
    endResetModel();
    analyseDataChange();
}

void ztDevTableModel::delChnbydev(ztChannelData* channel)
{
    beginResetModel();
    m_channels.removeOne(channel);
    // The node goes right after: no list here may keep it.
    m_checkedItems.removeAll(channel);
    m_inUseChannels.removeAll(channel);
    m_syncChannels.removeAll(channel);
    endResetModel();
}

bool ztDevTableModel::hasChInUse()
{
    m_inUseChannels.clear();
    for (ztChannelData* c : m_channels) {
        DeviceIteminfo* d = c->getTableCheckState() == Qt::Checked ? c->getDevice() : nullptr;
        if (!d)
            continue;
        bool inUse = false;
        d->delChannel(int(c->m_chNo), inUse);
        if (inUse)
            m_inUseChannels.append(c);
    }
    return !m_inUseChannels.isEmpty();
}

bool ztDevTableModel::hasChNeedSynchronous()
{
    m_syncChannels.clear();
    m_syncDevices.clear();
    for (ztChannelData* c : m_channels) {
        DeviceIteminfo* d = c->getTableCheckState() == Qt::Checked ? c->getDevice() : nullptr;
        if (!d)
            continue;
        m_syncChannels.append(c);
        if (!m_syncDevices.contains(d))
            m_syncDevices.append(d);
    }
    return !m_syncChannels.isEmpty();
}
