/*
 * Shows the channels of deleted devices as a tree with tick boxes: a hidden root, one head node,
 * groups below it and channels below those. Init first writes the recording plans into the channel
 * objects, setItem then builds nodes from them and setTreedata hangs these into the tree. Nodes
 * hold only ids and names, so channelsOf finds the channel objects again by searching m_delChLs.
 * Ticks are kept apart from the nodes, as persistent indexes in m_chkList, and getchkList turns
 * them back into channels.
 */
#include "ztdeltreemodel.h"

#include "localrecordschedulemodelmng.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztlocalrecordstrategy.h"

namespace {

// Nodes of this tree are plain nodes that also keep a group id.
class DelTreeNode : public ztItemData
{
public:
    DelTreeNode(int kind, quint64 id, quint64 groupId, const QString& name) : m_groupId(groupId)
    {
        m_nTreeItemType = kind;
        m_id = id;
        m_name = name;
    }
    QString itemName() const override { return m_name; }
    quint64 m_groupId = 0;
};

// Gives 0 for null and for nodes of another class.
quint64 groupIdOf(const ztItemData* node)
{
    auto* n = dynamic_cast<const DelTreeNode*>(node);
    return n ? n->m_groupId : 0;
}

} // namespace

ztDelTreeModel::ztDelTreeModel(QList<ztChannelData*> list, QObject* parent)
    : QAbstractItemModel(parent)
    , m_delChLs(list)
{
    // This root is never shown: an invalid index stands for it, and the head node is the single
    // top-level row.
    m_rootItem = new DelTreeNode(8, 0, 0, QString());
    m_headItem = new DelTreeNode(1, 0, 0, QStringLiteral("root"));
    m_rootItem->appendChild(m_headItem);
    Init();
    setItem(list);
}

ztDelTreeModel::~ztDelTreeModel()
{
    delete m_rootItem;
}

void ztDelTreeModel::updatatree(QList<ztChannelData*>& list)
{
    // Init goes over the joined list, so the plans of earlier channels are refreshed too, while
    // setItem gets just the new ones. The flag makes setTreedata announce its rows, which the
    // constructor does not need because no view is attached yet.
    m_delChLs += list;
    Init();
    m_announce = true;
    setItem(list);
    m_announce = false;
}

void ztDelTreeModel::Init()
{
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    if (!mng)
        return;
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    for (const ZTLocalRecordPlan* plan : mng->schedules()) {
        for (ztChannelData* c : m_delChLs) {
            if (!plan || !c || c->m_id != plan->ChannelID)
                continue;
            // An id of all one bits means the plan names no strategy, and the channel keeps the
            // one it has.
            if (plan->StrategyID != quint64(-1))
                c->m_nRecordStrategyId = int(quint32(plan->StrategyID));
            const bool allowed = rights && rights->isPermissionChannelLocalRecordSchedule(c);
            c->m_nPlanChecked = plan->IsChecked && allowed ? 2 : 0;
        }
    }
    // Must follow the loop above, whose strategy ids decide what counts as scheduled here. A
    // channel given strategy 7 there keeps its tick; one still at -1 takes the tick of this plan.
    for (const ZTLocalRecordPlan* plan : mng->alarmManualSchedules()) {
        for (ztChannelData* c : m_delChLs) {
            if (!plan || !c || c->m_id != plan->ChannelID)
                continue;
            if (plan->StrategyID != quint64(-1))
                continue;
            // A scheduled channel keeps its plan and its tick.
            const bool scheduled =
                c->m_nRecordStrategyId != -1 && c->m_nRecordStrategyId != ztItemData::kAlarmManualRecordMark;
            c->markAlarmManualRecords();
            if (!scheduled)
                c->m_nPlanChecked = plan->IsChecked ? 2 : 0;
        }
    }
}

void ztDelTreeModel::setItem(QList<ztChannelData*> list)
{
    QList<ztItemData*> groups;
    QList<ztItemData*> channels;
    for (ztChannelData* c : list) {
        if (!c)
            continue;
        channels << new DelTreeNode(3, c->m_id, c->m_groupId, c->m_name);
        bool known = false;
        for (ztItemData* g : groups)
            known = known || groupIdOf(g) == c->m_groupId;
        // A group node borrows the id of its first channel, so an id alone does not tell a group
        // from a channel.
        if (!known)
            groups << new DelTreeNode(2, c->m_id, c->m_groupId, c->m_groupName);
    }
    setTreedata(groups, channels);
}

void ztDelTreeModel::setTreedata(QList<ztItemData*> groups, QList<ztItemData*> channels)
{
    const QModelIndex head = indexOfNode(m_headItem);
    // An empty batch would announce a last row before the first. With 2 groups present and 3 new
    // ones, rows 2 to 4 are announced, before the nodes are appended as Qt requires.
    if (!groups.isEmpty()) {
        const int first = m_headItem->childCount();
        if (m_announce)
            beginInsertRows(head, first, first + groups.size() - 1);
        for (ztItemData* g : groups)
            m_headItem->appendChild(g);
        if (m_announce)
            endInsertRows();
    }
    // Channels go in after their groups, because indexOfNode can place a group only once it has a
    // parent. The groups are new and childless, so their rows start at 0.
    for (ztItemData* g : groups) {
        QList<ztItemData*> mine;
        for (ztItemData* c : channels)
            if (groupIdOf(c) == groupIdOf(g))
                mine << c;
        if (mine.isEmpty())
            continue;
        if (m_announce)
            beginInsertRows(indexOfNode(g), 0, mine.size() - 1);
        for (ztItemData* c : mine)
            g->appendChild(c);
        if (m_announce)
            endInsertRows();
    }
}

QList<ztChannelData*> ztDelTreeModel::getchkList()
{
    QList<ztChannelData*> out;
    // A persistent index whose row is gone has become invalid and adds nothing.
    for (const QPersistentModelIndex& i : m_chkList)
        out += channelsOf(nodeOf(i));
    return out;
}

void ztDelTreeModel::clearchkList()
{
    m_chkList.clear();
}

void ztDelTreeModel::settype(int kind)
{
    // Set once by the first view, before it shows the model.
    m_type = kind;
}

ztItemData* ztDelTreeModel::nodeOf(const QModelIndex& index) const
{
    // The internal pointer is a node only for indexes made by this model; the cast would be wrong
    // for others, such as those of a proxy.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<ztItemData*>(index.internalPointer());
}

QModelIndex ztDelTreeModel::indexOfNode(ztItemData* node) const
{
    if (!node || node == m_rootItem || !node->m_parent)
        return QModelIndex();
    const int row = node->m_parent->indexOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, node);
}

QList<ztChannelData*> ztDelTreeModel::channelsOf(ztItemData* node) const
{
    QList<ztChannelData*> out;
    if (!node || node == m_headItem || node == m_rootItem)
        return out;
    const quint64 group = groupIdOf(node);
    // Id, group and name must all match. A group "North" that borrowed id 11 from channel "Gate"
    // matches nothing, since the names differ, and so yields no channel of its own.
    for (ztChannelData* c : m_delChLs)
        if (c && c->m_id == node->m_id && c->m_groupId == group && c->m_name == node->m_name)
            out << c;
    return out;
}

ztChannelData* ztDelTreeModel::channelOf(ztItemData* node) const
{
    const QList<ztChannelData*> all = channelsOf(node);
    return all.isEmpty() ? nullptr : all.first();
}

QModelIndex ztDelTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    ztItemData* p = parent.isValid() ? nodeOf(parent) : m_rootItem;
    if (!p || row >= p->childCount())
        return QModelIndex();
    return createIndex(row, column, p->childAt(row));
}

QModelIndex ztDelTreeModel::parent(const QModelIndex& index) const
{
    // The head node reports no parent, which keeps the hidden root out of sight of the views.
    ztItemData* n = nodeOf(index);
    if (!n || !n->m_parent || n->m_parent == m_rootItem)
        return QModelIndex();
    return indexOfNode(n->m_parent);
}

int ztDelTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    ztItemData* p = parent.isValid() ? nodeOf(parent) : m_rootItem;
    return p ? p->childCount() : 0;
}

int ztDelTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ztDelTreeModel::data(const QModelIndex& index, int role) const
{
    ztItemData* n = nodeOf(index);
    if (!n)
        return QVariant();
    // Kind 1 is the head, 2 a group and 3 a channel.
    const int kind = n->getTreeItemType();
    switch (role) {
    case Qt::DisplayRole:
        return n->itemName();
    case Qt::DecorationRole:
        if (kind == 1 || kind == 2)
            return Model_ServiceLocator::getGrpIconForStatus(1);
        if (m_type == LogSearch)
            return Model_ServiceLocator::getChIconForStatus(0, 0);
        if (m_type == LocalPlayback) {
            if (ztChannelData* c = channelOf(n))
                return c->icon(367);
        }
        return QVariant();
    case Qt::CheckStateRole: {
        if (index.column() != 0)
            return QVariant();
        // Local playback offers boxes on channels only, log search on groups as well. For other
        // nodes the invalid value returned below makes views draw no box.
        const bool boxed = (m_type == LocalPlayback && kind == 3) || (m_type == LogSearch && (kind == 2 || kind == 3));
        if (!boxed)
            return QVariant();
        return m_chkList.contains(QPersistentModelIndex(index)) ? Qt::Checked : Qt::Unchecked;
    }
    default:
        return QVariant();
    }
}

void ztDelTreeModel::toggle(const QModelIndex& index, bool checked)
{
    const QPersistentModelIndex p(index);
    if (checked)
        m_chkList.append(p);
    else
        m_chkList.removeOne(p);
}

bool ztDelTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole)
        return true;
    ztItemData* n = nodeOf(index);
    if (!n)
        return false;
    // Qt::PartiallyChecked is 1 and so counts as ticked.
    const bool checked = value.toInt() != Qt::Unchecked;
    toggle(index, checked);
    // Sent after the tick is stored, so a directly connected slot that calls getchkList sees the
    // new state. A node that matches no channel sends nothing.
    if (ztChannelData* c = channelOf(n))
        emit localPbMonthSearchReq(c, checked);
    emit dataChanged(index, index);
    // Only the direct children follow, and they ask for no search.
    for (int row = 0; row < n->childCount(); ++row) {
        // The parameter hides the member function of the same name, hence the explicit this.
        const QModelIndex child = this->index(row, 0, index);
        toggle(child, checked);
        emit dataChanged(child, child);
    }
    return true;
}

QVariant ztDelTreeModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags ztDelTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every node is called checkable here; whether a box appears is decided by the check state in
    // data.
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}
