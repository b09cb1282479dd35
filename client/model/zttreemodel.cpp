/*
 * Keeps the tree of groups and channels and presents it as a one-column item model under a hidden
 * root. Loading runs in order: InitData() fills the maps from the tables, copyGroupData() files
 * the groups by parent, and initModel() hangs groups and channels below the group with id 1.
 * initDeviceModel() adds separate nodes for devices and their channels directly under the root.
 * Device state changes are written into the nodes by the update methods, and updateItemIcon() then
 * tells the views. m_nTreeItemType decides how a node is treated throughout.
 */
#include "zttreemodel.h"
#include "ztdebuglog.h"

#include <QDebug>

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztequipmentmodel.h"
#include "ztgroupchtable.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "ztgrouptable.h"

namespace {

// Returned in place of a check state for rows that have none in the role asked for, so a delegate
// can tell "no box" from 0, unchecked.
const char kNoCheckBox[] = "UnShowCheckBox";

// The registry's tree, for the nodes' hooks.
ztTreeModel* s_sharedTree()
{
    return Model_ServiceLocator::getGroupModel();
}

} // namespace

ztTreeModel::ztTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(new ztGroupData)
{
    // 8 is also what objectTypeFromIndex() gives for an invalid index, which stands for the root.
    m_root->m_nTreeItemType = 8;
    // The hooks are static and shared by all nodes. They capture no model and look up the
    // registered tree at each call, so they do nothing when there is none.
    ztItemData::s_refreshNode = [](ztItemData* node) {
        if (ztTreeModel* t = s_sharedTree())
            t->updateItemIcon(node);
    };
    ztGroupData::s_groupDestroyed = [](ztGroupData* g) {
        if (ztTreeModel* t = s_sharedTree()) {
            auto it = t->groups().find(g->m_id);
            // The pointer is compared as well as the id: after a reload the id may already belong
            // to a new group, which must stay in the map when the old one dies.
            if (it != t->groups().end() && it.value() == g)
                t->groups().erase(it);
        }
    };
    // Queued, so impModelData() starts from the event loop and not inside the code that emits
    // importDBEnd.
    connect(this, &ztTreeModel::importDBEnd, this, &ztTreeModel::impModelData, Qt::QueuedConnection);
    connect(this, &ztTreeModel::impUpdateModel, this, &ztTreeModel::updatatoGroup);
}

ztTreeModel::~ztTreeModel()
{
    // Views and filter proxies still on the tree drop their indexes before
    // the nodes go.
    beginResetModel();
    qDeleteAll(m_ownedDeletedChannels);
    m_ownedDeletedChannels.clear();
    m_deletedChannels.clear();
    for (QList<ztGroupData*>* l : m_childGroups)
        delete l;
    m_childGroups.clear();
    // Nodes of the tree must not reach back into a model that goes.
    m_groups.clear();
    m_channels.clear();
    delete m_root;
    m_root = nullptr;
    // Attached nodes are QObject children and went with the root, which set their QPointer to
    // null. What is left without a parent was loaded but not attached, and has to be deleted here.
    for (const QPointer<ztItemData>& n : m_loaded)
        if (n && !n->parent())
            delete n.data();
    endResetModel();
}

// --- item model ---------------------------------------------------------------

QModelIndex ztTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    ztItemData* p = parent.isValid() ? static_cast<ztItemData*>(parent.internalPointer()) : m_root;
    if (!p)
        return QModelIndex();
    ztItemData* child = p->childAt(row);
    if (!child)
        return QModelIndex();
    const QModelIndex i = createIndex(row, column, child);
    // The node remembers its index for indexFromObject(), which asks the node instead of
    // searching.
    child->setModelIndex(i);
    return i;
}

QModelIndex ztTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    auto* node = static_cast<ztItemData*>(index.internalPointer());
    auto* p = node ? qobject_cast<ztItemData*>(node->parent()) : nullptr;
    // The root is not an item of its own: nodes directly below it report an invalid parent, as Qt
    // expects for top-level rows.
    if (!p || p == m_root)
        return QModelIndex();
    return indexOfNode(p);
}

QModelIndex ztTreeModel::indexOfNode(ztItemData* node) const
{
    // Recomputed from the node's row, so an index cached before a row moved
    // never names the wrong row.
    if (!node || node == m_root)
        return QModelIndex();
    auto* p = qobject_cast<ztItemData*>(node->parent());
    if (!p)
        return QModelIndex();
    // A negative row means the parent does not list the node, as for one that has been taken out
    // of the tree.
    const int row = p->indexOf(node);
    if (row < 0)
        return QModelIndex();
    const QModelIndex i = createIndex(row, 0, node);
    node->setModelIndex(i);
    return i;
}

int ztTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_root ? m_root->childCount() : 0;
    auto* node = static_cast<ztItemData*>(parent.internalPointer());
    return node ? node->childCount() : 0;
}

int ztTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ztTreeModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags ztTreeModel::flags(const QModelIndex& index) const
{
    // One flag switches off the whole tree; no item can then be selected, checked or dragged.
    if (!index.isValid() || m_bItemDisable)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable |
           Qt::ItemIsEnabled;
}

QVariant ztTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0)
        return QVariant();
    auto* node = static_cast<ztItemData*>(index.internalPointer());
    if (!node)
        return QVariant();
    const int kind = node->m_nTreeItemType;
    const bool channel = kind == 3;
    const bool top = kind == 1;
    // These two decide who gets a check box. Role 359 gives a channel (kind 3) its value and a
    // group the marker; role 361 gives the marker to the top node (kind 1) alone.
    auto channelsOnly = [&](int value) { return channel ? QVariant(value) : QVariant(QString::fromLatin1(kNoCheckBox)); };
    auto notTop = [&](int value) { return top ? QVariant(QString::fromLatin1(kNoCheckBox)) : QVariant(value); };
    switch (role) {
    case Qt::DisplayRole:
        return node->itemName();
    case Qt::DecorationRole:
    case 360:
    // The role is passed on, so the node itself picks the icon that belongs to it.
    case 367:
    case 368:
        return node->icon(role);
    case Qt::ToolTipRole: {
        QString tip = node->itemName();
        // Kind 2 nodes are matched to a device by group id. If one is found, the tip gains a line
        // for the way of login and one for the login status; otherwise it stays the plain name.
        if (kind == 2) {
            ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
            if (DeviceIteminfo* d = devices ? devices->getDevItemByGrpID(node->m_id) : nullptr) {
                tip += QLatin1Char('\n') + LoadStringFromID(583) + LoadStringFromID(d->isP2pLogin() ? 1294 : 1295) +
                       QLatin1Char('\n') + LoadStringFromID(770) + d->getDevLoginStatus();
            }
        }
        return tip;
    }
    case Qt::ForegroundRole:
        return node->color();
    case 357:
        // Only the row under the drag answers, with the side on which to draw the mark; for other
        // rows the invalid value means no mark. Role 358 works likewise for the hovered row.
        if (m_dropIndex.isValid() && m_dropIndex == index)
            return m_bDropAbove;
        return QVariant();
    case 358:
        if (m_hoverIndex.isValid() && m_hoverIndex == index)
            return m_bHoverTop;
        return QVariant();
    case 359: return channelsOnly(node->m_nPlaybackCheck);
    case 361: return notTop(node->m_nFaceSearchCheck);
    case 362: return notTop(node->m_nRightsCheck);
    case 363: return node->m_nAlarmConfigCheck;
    case 365: return node->m_nLocalRecordCheck;
    case 366: return channelsOnly(node->m_nLocalPlaybackCheck);
    case 369: return channelsOnly(node->m_nPicPlaybackCheck);
    case 370: return notTop(node->m_nHVSearchCheck);
    case 371: return notTop(node->m_nLogSearchCheck);
    case 372: return notTop(node->m_nAttendanceCheck);
    case 374: return notTop(node->m_nRepeatVisitorsCheck);
    case 375: return channelsOnly(node->m_nHeatMapCheck);
    case 376: return notTop(node->m_nFaceStatisticsCheck);
    case 377: return channelsOnly(node->m_nCrossCheck);
    case 378: return channelsOnly(node->m_nTagPlaybackCheck);
    default:
        return QVariant();
    }
}

// --- nodes and indexes --------------------------------------------------------

int ztTreeModel::objectTypeFromIndex(const QModelIndex& index) const
{
    ztItemData* node = objectPointFromIndex(index);
    return node ? node->m_nTreeItemType : 8;
}

ztItemData* ztTreeModel::objectPointFromIndex(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<ztItemData*>(index.internalPointer()) : nullptr;
}

QModelIndex ztTreeModel::indexFromObject(ztItemData* node) const
{
    // Asks the node for its index, whereas getModelIndex() works it out anew from the current row.
    // Prefer the latter after rows have moved.
    return node ? node->getModelIndex() : QModelIndex();
}

QModelIndex ztTreeModel::getModelIndex(ztItemData* node)
{
    return indexOfNode(node);
}

void ztTreeModel::updateItemIcon(ztItemData* node)
{
    if (!node)
        return;
    // A node outside the tree has no valid index, so its state may be changed without any signal
    // reaching the views.
    const QModelIndex i = indexOfNode(node);
    if (i.isValid())
        emit dataChanged(i, i);
}

// --- loading ------------------------------------------------------------------

void ztTreeModel::InitData(QObject* receiver)
{
    m_groups.clear();
    // The map owns these lists but not the groups in them, so only the lists are deleted.
    for (QList<ztGroupData*>* l : m_childGroups)
        delete l;
    m_childGroups.clear();
    ztgroupTable().getGroup(m_groups, receiver, 0);
    m_channels.clear();
    ztgroupChTable().getChannel(m_channels, receiver, 0);
}

void ztTreeModel::copyGroupData(QMap<quint64, ztGroupData*>& groups, bool copy)
{
    // The loop runs over a copy because the map itself is emptied and filled again on the way.
    const QMap<quint64, ztGroupData*> taken = groups;
    groups.clear();
    for (auto it = taken.begin(); it != taken.end(); ++it) {
        ztGroupData* node = it.value();
        // With copy set, a new node takes over id, parent id and name, and the old one is deleted,
        // so pointers to the old nodes must not be used afterwards. m_loaded remembers the new one
        // for the destructor.
        if (copy) {
            auto* fresh = new ztGroupData;
            fresh->m_id = node->m_id;
            fresh->m_parentId = node->m_parentId;
            fresh->m_name = node->m_name;
            m_loaded << fresh;
            // Not in the map any more: its destructor removes nothing.
            delete node;
            node = fresh;
        }
        groups.insert(node->m_id, node);
        // A reference to the map's slot: the list created on first use is thereby stored in the
        // map too.
        QList<ztGroupData*>*& list = m_childGroups[node->m_parentId];
        if (!list)
            list = new QList<ztGroupData*>;
        // Keeps siblings sorted by name, with equal names in order of arrival. Adding "B" to "A",
        // "C" passes "A", stops at "C" and inserts at 1; a second "A" would also go to 1, behind
        // the first.
        int pos = 0;
        while (pos < list->size() && !(node->m_name < list->at(pos)->m_name))
            ++pos;
        list->insert(pos, node);
    }
}

void ztTreeModel::copyChannelData()
{
    // Same exchange as for groups, but always with new nodes. Only the fields listed are carried
    // over; others start with their defaults, so a new field that must survive loading has to be
    // added here.
    const QMap<quint64, ztChannelData*> taken = m_channels;
    m_channels.clear();
    for (ztChannelData* old : taken) {
        auto* c = new ztChannelData;
        c->m_id = old->m_id;
        c->m_groupId = old->m_groupId;
        c->m_deviceId = old->m_deviceId;
        c->m_chNo = old->m_chNo;
        c->m_name = old->m_name;
        c->m_streamType = old->m_streamType;
        c->m_nShape = old->m_nShape;
        m_loaded << c;
        delete old;
        m_channels.insert(c->m_id, c);
    }
}

void ztTreeModel::initModel()
{
    // The group with id 1 is the top of the tree. Without it nothing is built and m_bTreeNotBuilt
    // keeps its value.
    ztGroupData* top = m_groups.value(1, nullptr);
    if (!top)
        return;
    top->m_nTreeItemType = 1;
    top->m_nOffline = 0;
    top->m_bFaceSupport = true;
    // One reset around the whole build: groups are attached under parents
    // that are not in the tree yet, whose indexes are still invalid.
    beginResetModel();
    // While this is set, InitRootChild() and addChild() send no signals of their own, which would
    // otherwise nest inside this reset.
    m_bBuilding = true;
    InitRootChild(top);
    insertGroupAndChsData(m_groups, false);
    m_bBuilding = false;
    endResetModel();
    m_bTreeNotBuilt = false;
}

void ztTreeModel::InitRootChild(ztGroupData* top)
{
    if (!m_bBuilding)
        beginResetModel();
    // A single old child is replaced by the new top node. With two or more children the root is
    // left as it is.
    if (m_root->childCount() <= 1) {
        if (m_root->childCount() == 1) {
            ztItemData* old = m_root->childAt(0);
            m_root->removeAt(0);
            // Detached but not deleted. If the node is listed in m_loaded, the destructor finds it
            // without a parent and frees it.
            old->setParent(nullptr);
            old->m_parent = nullptr;
        }
        m_root->appendChild(top);
    }
    if (!m_bBuilding)
        endResetModel();
}

void ztTreeModel::insertGroupAndChsData(QMap<quint64, ztGroupData*>& groups, bool import)
{
    ztGroupData* top = m_groups.value(1, nullptr);
    // One pass over the channels instead of one per group.
    m_channelsByGroup.clear();
    for (ztChannelData* c : (import ? m_importChannels : m_channels))
        m_channelsByGroup[c->m_groupId].append(c);
    m_byGroupReady = true;
    // The keys are copied because initModel() passes m_groups itself, and the loop inserts into
    // m_groups.
    const QList<quint64> ids = groups.keys();
    for (quint64 id : ids) {
        if (id == 1)
            continue;
        ztGroupData* g = groups.value(id, nullptr);
        if (g) {
            m_groups.insert(id, g);
            // Groups below the top are attached on their own turn, deeper ones on their parent's.
            // With group 5 under 1 and group 9 under 5, the loop attaches 5 when it reaches 5 and,
            // in the same turn, 9 beneath it.
            if (g->m_parentId == 1 && top) {
                addChild(g, top);
                insertChannelData(g, import);
            }
        }
        if (g && m_childGroups.contains(id)) {
            for (ztGroupData* child : *m_childGroups.value(id)) {
                addChild(child, g);
                insertChannelData(child, import);
            }
        }
    }
    // The child lists are used up here; copyGroupData() has to fill them again before another call
    // can attach deeper groups.
    for (QList<ztGroupData*>* l : m_childGroups)
        delete l;
    m_childGroups.clear();
    m_channelsByGroup.clear();
    m_byGroupReady = false;
}

void ztTreeModel::insertChannelData(ztGroupData* group, bool import)
{
    if (!group)
        return;
    QList<ztChannelData*> mine;
    // During a full build the channels are already sorted by group; a single call outside it
    // searches the whole list instead.
    if (m_byGroupReady) {
        mine = m_channelsByGroup.value(group->m_id);
    } else {
        for (ztChannelData* c : (import ? m_importChannels : m_channels))
            if (c->m_groupId == group->m_id)
                mine << c;
    }
    for (ztChannelData* c : mine) {
        addChild(c, group);
        // Imported channels enter the live map only as they are attached, so one whose group is
        // not attached does not get in.
        if (import)
            m_channels.insert(c->m_id, c);
    }
}

void ztTreeModel::addChild(ztItemData* node, ztItemData* parent)
{
    if (!node || !parent)
        return;
    // The row must be known before the insertion, since beginInsertRows() has to announce it
    // first.
    const int row = parent->searchInsertPos(node);
    if (!m_bBuilding) {
        beginInsertRows(parent == m_root ? QModelIndex() : indexOfNode(parent), row, row);
        parent->insertChild(node, row);
        endInsertRows();
    } else {
        parent->insertChild(node, row);
    }
}

void ztTreeModel::addDeviceChild(const QList<ztChannelData*>& channels, ztGroupData* group)
{
    if (!group || channels.isEmpty())
        return;
    QList<ztItemData*> nodes;
    for (ztChannelData* c : channels)
        nodes << c;
    // The channels are announced as one block from row 0. initDeviceModel() passes a group that
    // has no children yet, so four channels become rows 0 to 3.
    beginInsertRows(indexOfNode(group), 0, nodes.size() - 1);
    group->insertChild(nodes);
    endInsertRows();
}

void ztTreeModel::initDeviceModel()
{
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    if (!devices)
        return;
    for (DeviceIteminfo* d : devices->devices()) {
        const quint64 id = quint64(d->m_ID);
        // Devices that already have a node are skipped, so a repeated call adds just the new ones
        // and does not refresh the old.
        if (m_devGroups.contains(id))
            continue;
        auto* g = new ztGroupData;
        g->m_id = id;
        g->m_parentId = 0;
        g->m_name = d->m_Name;
        g->m_nTreeItemType = 7;
        m_devGroups.insert(id, g);
        // The group goes into the tree before its channels, so that addDeviceChild() can give a
        // valid parent index.
        addChild(g, m_root);
        QList<ztChannelData*> list;
        for (int n = 0; n < d->m_ChannelNum; ++n) {
            auto* c = new ztChannelData;
            c->m_deviceId = id;
            c->m_chNo = n;
            c->m_streamType = 1;
            c->m_name = Model_ServiceLocator::getChName(c);
            c->m_deviceName = d->m_Name;
            // Kind 6 keeps these nodes apart from kind 3: getAllChannel() passes over them, and
            // the channel-only roles in data() answer with the marker.
            c->m_nTreeItemType = 6;
            // Takes the online state from the group tree's node for the same device and channel
            // number, if there is one.
            for (const ztChannelData* known : m_channels)
                if (known->m_deviceId == id && known->m_chNo == n) {
                    c->m_bOnline = known->m_bOnline;
                    break;
                }
            m_devChannels.append(c);
            list << c;
        }
        addDeviceChild(list, g);
    }
}

void ztTreeModel::clearImportData()
{
    // Only the containers are emptied. Channels that insertChannelData() has moved into m_channels
    // live on in the tree.
    m_importGroups.clear();
    m_importChannels.clear();
    m_importDevices.clear();
    m_importIdMap.clear();
}

// --- queries ------------------------------------------------------------------

QList<ztChannelData*> ztTreeModel::getAllChannel(ztItemData* node)
{
    QList<ztChannelData*> out;
    if (!node)
        return out;
    // Children are collected before the node itself, in tree order. A null node gives an empty
    // list.
    for (ztItemData* c : node->m_children)
        out += getAllChannel(c);
    if (node->m_nTreeItemType == 3) {
        auto* ch = static_cast<ztChannelData*>(node);
        ztGroupData* g = m_groups.value(ch->m_groupId, nullptr);
        ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
        DeviceIteminfo* d = devices ? devices->getDevItemByID(ch->m_deviceId) : nullptr;
        // A channel counts only if both its group and its device are known. Their names are
        // written into the node here, so callers find them up to date.
        if (g && d) {
            ch->m_groupName = g->m_name;
            ch->m_deviceName = d->m_Name;
            out << ch;
        }
    }
    return out;
}

void ztTreeModel::getAllGroupID(quint64 parentId)
{
    for (ztGroupData* g : m_groups) {
        // Walks down the parent ids. The second test keeps a group that names itself as parent
        // from recursing without end. Ids are only added to m_groupIds, so earlier results stay
        // unless they are cleared before the call.
        if (g->m_parentId == parentId && g->m_id != parentId) {
            m_groupIds.insert(g->m_id, g->m_id);
            getAllGroupID(g->m_id);
        }
    }
    m_groupIds.insert(parentId, parentId);
}

bool ztTreeModel::hasSteramForCurGroup(ztItemData* node)
{
    // The list is shared with getChannelHasStream(), which only appends, so it is emptied first.
    // It keeps the channels found until the next call.
    m_streamChannels.clear();
    getChannelHasStream(node);
    return !m_streamChannels.isEmpty();
}

void ztTreeModel::getChannelHasStream(ztItemData* node)
{
    if (!node)
        return;
    for (ztItemData* c : node->m_children)
        getChannelHasStream(c);
    if (node->m_nTreeItemType != 3)
        return;
    auto* ch = static_cast<ztChannelData*>(node);
    if (DeviceIteminfo* d = ch->getDevice()) {
        bool open = false;
        // More than a query: delChannel() is called on the device for each channel under the node
        // whose device is found, and its out parameter decides whether the channel is listed.
        d->delChannel(ch->m_chNo, open);
        if (open)
            m_streamChannels << ch;
    }
}

// --- channel states of devices --------------------------------------------------

void ztTreeModel::getChsForDev(quint64 deviceId, QList<ztChannelData*>& out, int channel) const
{
    // -1 selects all channels of the device, any other value just the one with that number.
    for (ztChannelData* c : m_channels)
        if (c && c->m_deviceId == deviceId && (channel == -1 || c->m_chNo == channel))
            out << c;
}

void ztTreeModel::getChsForRealDev(quint64 deviceId, QList<ztChannelData*>& out, int channel) const
{
    // Searches the nodes made by initDeviceModel(), not those of the group tree.
    for (ztChannelData* c : m_devChannels)
        if (c && c->m_deviceId == deviceId && (channel == -1 || c->m_chNo == channel))
            out << c;
}

void ztTreeModel::updateChStates(DeviceIteminfo* device, int channel, bool perChannel, int kind)
{
    if (!device)
        return;
    qCDebug(ztDebugLog) << "updateChStates" << device->m_P2PID << device->m_Address << device->m_Name << channel << perChannel
             << kind;
    QList<ztChannelData*> list;
    getChsForDev(quint64(device->m_ID), list, channel);
    for (ztChannelData* c : list) {
        // -1 is passed on when the device has no parameter object to ask for its recording state.
        const int record = device->m_pParamWrap ? device->m_pParamWrap->getRecordState(int(c->m_chNo)) : -1;
        // Both values start from the device's link state. With perChannel, the channel's own state
        // replaces them: 2 or 3 gives sync 0 and status 0, 6 gives sync 3 and status 0, anything
        // else gives 2 for both.
        int sync = device->m_LinkState;
        int status = device->m_LinkState;
        if (perChannel) {
            const int state = device->getChState(int(c->m_chNo));
            if (state == 2 || state == 3) {
                sync = 0;
                status = 0;
            } else if (state == 6) {
                sync = 3;
                status = 0;
            } else {
                sync = 2;
                status = 2;
            }
        }
        // Kind 0 also sets the sync status and redraws the row; other kinds update the status and
        // recording state without a redraw from here.
        if (kind == 0) {
            c->syncStatusWithDevice(sync);
            c->synChnAndRecordStatus(status, record);
            updateItemIcon(c);
        } else {
            c->synChnAndRecordStatus(status, record);
        }
    }
}

// Does for the device nodes what updateChStates() does for the group tree, but without a sync
// status. Per channel, only states 2 and 3 give status 0; all others, 6 included, give 2.
void ztTreeModel::updateChStatesForRealDev(DeviceIteminfo* device, int channel, bool perChannel)
{
    if (!device)
        return;
    QList<ztChannelData*> list;
    getChsForRealDev(quint64(device->m_ID), list, channel);
    for (ztChannelData* c : list) {
        const int record = device->m_pParamWrap ? device->m_pParamWrap->getRecordState(int(c->m_chNo)) : -1;
        int status = device->m_LinkState;
        if (perChannel) {
            const int state = device->getChState(int(c->m_chNo));
            status = state == 2 || state == 3 ? 0 : 2;
        }
        c->synChnAndRecordStatus(status, record);
        updateItemIcon(c);
    }
}

void ztTreeModel::updateGrpIconStatusForDev(DeviceIteminfo* device)
{
    if (!device)
        return;
    // The device names its group by id; without such a group there is no icon to update.
    ztGroupData* g = getGroupByGrpID(device->m_GroupID);
    if (!g)
        return;
    g->m_nOffline = device->isOnlineDev() ? 0 : 1;
    g->m_bFaceSupport = device->m_SupportFaceOP;
    updateItemIcon(g);
}

void ztTreeModel::openPreviewForChLogin(DeviceIteminfo* device)
{
    // The channel-state update before this call already brought the live
    // windows of the device's channels in step (through their video-state
    // signal); no window is restarted here.
    Q_UNUSED(device);
}
