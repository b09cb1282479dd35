// The check states each feature keeps in the tree's nodes under its own
// role: the write side (setData), how a state spreads to children and
// ancestors, the limits and their messages, and the selection lists.
#include "zttreemodel.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "globalarg.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztgroupdata.h"

#include <QSet>

#include <algorithm>

namespace {

// Caps two things for the roles 361 and 370: the checked groups and the different devices in the
// selection list.
constexpr int kMaxSearchDevices = 3;

bool isGroup(const ztItemData* n)
{
    const int k = n->getTreeItemType();
    return k == 1 || k == 2 || k == 5 || k == 7;
}

// A node of type 8 is neither group nor channel. The casts to ztChannelData in this code rest on
// this test, so a new group type must be added to isGroup as well.
bool isChannel(const ztItemData* n)
{
    return !isGroup(n) && n->getTreeItemType() != 8;
}

// Null gives false, so a node's parent can be passed without a check.
bool offlineGroup(const ztItemData* n)
{
    return n && isGroup(n) && static_cast<const ztGroupData*>(n)->m_nOffline == 1;
}

// Null for a null node, a group or type 8, as well as for a channel whose getDevice returns null.
DeviceIteminfo* deviceOf(const ztItemData* n)
{
    return n && isChannel(n) ? static_cast<const ztChannelData*>(n)->getDevice() : nullptr;
}

// The cast needs a channel node; recomputeTreeAncestors rules groups out first. Without a rights
// object nobody may schedule.
bool maySchedule(ztItemData* n)
{
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    return rights && rights->isPermissionChannelLocalRecordSchedule(static_cast<ztChannelData*>(n));
}

void popup(int text)
{
    Msg().warning(LoadStringFromID(text));
}

void addOnce(QList<ztChannelData*>& list, ztChannelData* c)
{
    if (!list.contains(c))
        list.append(c);
}

// P1 and its variants: 0 when no child is 1 or 2, 2 when all are 2, else 1.
int triState(const QList<int>& states)
{
    if (states.isEmpty())
        return 0;
    // The states 2, 2, 0 give 1, because one is checked but not all; 2, 2 give 2, and 0, 0 give 0.
    // A single partial child (1) is enough to make the parent partial.
    bool any = false, all = true;
    for (int s : states) {
        any = any || s == 1 || s == 2;
        all = all && s == 2;
    }
    return !any ? 0 : (all ? 2 : 1);
}

} // namespace

// A node without a valid index is skipped silently, so callers need not test whether it is shown.
void ztTreeModel::refreshRow(ztItemData* node)
{
    const QModelIndex i = indexOfNode(node);
    if (i.isValid())
        emit dataChanged(i, i);
}

bool ztTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A role must be in this set and in the switch below; one that is only in the switch is
    // refused before it gets there.
    static const QSet<int> kRoles = {359, 361, 362, 363, 365, 366, 369, 370, 371, 372, 373, 374, 375, 376, 377, 378};
    if (!index.isValid() || index.column() != 0 || !kRoles.contains(role))
        return false;
    auto* node = static_cast<ztItemData*>(index.internalPointer());
    if (!node)
        return false;
    const int v = value.toInt();
    switch (role) {
    case 359:
    case 373:
        // Both roles change the same state and list; 373 does it without SendCkBoxChangeToPB, so
        // the playback side is not told.
        return setPlaybackCheck(node, v, role == 359);
    case 366:
        return setLocalPlaybackCheck(node, v);
    case 369:
    case 378:
        return setOneDevicePlaybackCheck(node, v, role);
    case 361:
    case 370:
        return setSearchDeviceCheck(node, v, role);
    case 362:
    case 363:
    case 365:
    case 371:
        return setTreeCheck(node, v, role);
    case 372:
    case 374:
    case 376:
        return setOneDeviceCheck(node, v, role);
    case 375:
    // These two states stay on the node itself: nothing spreads to children or ancestors, and a
    // group takes the value without a signal.
    case 377:
        if (role == 375)
            node->m_nHeatMapCheck = quint16(v);
        else
            node->m_nCrossCheck = quint16(v);
        if (isChannel(node)) {
            auto* c = static_cast<ztChannelData*>(node);
            if (role == 375)
                emit updataHeatMap(c, v != 0);
            else
                emit updataCross(c, v != 0);
        }
        refreshRow(node);
        return true;
    default:
        return false;
    }
}

// The node must be a channel, since the cast is not checked. Both limits return before anything is
// written, so a refused tick leaves state and list as they were. Any value other than 2 counts as
// unticking.
bool ztTreeModel::setPlaybackCheck(ztItemData* node, int v, bool announce)
{
    auto* c = static_cast<ztChannelData*>(node);
    if (v == 2) {
        // Smart search allows one channel at a time: the list has to be empty before a tick is
        // accepted.
        if (m_bSmartSearch && !m_playbackChecks.isEmpty()) {
            popup(1391);
            return false;
        }
        // Tested before the channel is added: with a limit of 4, the fourth tick passes at size 3
        // and the next is refused at size 4.
        if (m_playbackChecks.size() >= GlobalArg::supportPlayBackWnd()) {
            popup(285);
            return false;
        }
        node->m_nPlaybackCheck = 2;
        addOnce(m_playbackChecks, c);
    } else {
        node->m_nPlaybackCheck = quint16(v);
        m_playbackChecks.removeAll(c);
    }
    refreshRow(node);
    // Comes last, so a directly connected slot already sees the new state and the new list.
    if (announce)
        emit SendCkBoxChangeToPB(c);
    return true;
}

bool ztTreeModel::setLocalPlaybackCheck(ztItemData* node, int v)
{
    auto* c = static_cast<ztChannelData*>(node);
    if (v == 2) {
        if (m_localPlaybackChecks.size() >= GlobalArg::supportPlayBackWnd()) {
            popup(285);
            return false;
        }
        m_localPlaybackChecks.append(c);
    } else {
        m_localPlaybackChecks.removeAll(c);
    }
    // A directly connected slot finds the list already changed, while the node still holds its old
    // check state.
    emit localPbMonthSearchReq(c, v == 2);
    node->m_nLocalPlaybackCheck = quint16(v);
    refreshRow(node);
    // The local playback page reads the outcome from the list, not from here.
    return false;
}

// Only nodes with a device can be ticked, which rules out groups. The picture and tag checks have
// no selection list; the state in the nodes is the selection.
bool ztTreeModel::setOneDevicePlaybackCheck(ztItemData* node, int v, int role)
{
    DeviceIteminfo* device = deviceOf(node);
    if (!device)
        return false;
    // The member pointer lets one body serve both features; the loop below clears the same field
    // in the other channels.
    quint16 ztItemData::*field = role == 369 ? &ztItemData::m_nPicPlaybackCheck : &ztItemData::m_nTagPlaybackCheck;
    node->*field = quint16(v);
    // Keeps the checks on one device: with two channels of device A ticked, a tick on device B
    // clears both, while another channel of A would join them.
    for (ztChannelData* c : m_channels)
        if (c != node && c->getDevice() != device)
            c->*field = 0;
    if (role == 369)
        emit UpdataImagePlayView();
    else
        emit UpdataTagPlayView();
    return true;
}

// Any role but 361 gets the second list, so callers must pass 361 or 370 only; searchState makes
// the same split, which keeps list and state paired.
QList<ztChannelData*>& ztTreeModel::searchList(int role)
{
    return role == 361 ? m_faceSearchChecks : m_hvSearchChecks;
}

int& ztTreeModel::searchState(ztItemData* node, int role)
{
    return role == 361 ? node->m_nFaceSearchCheck : node->m_nHVSearchCheck;
}

bool ztTreeModel::setSearchDeviceCheck(ztItemData* node, int v, int role)
{
    // The first group type, offline groups and whatever hangs directly under an offline group are
    // left unchanged, yet the call still reports true.
    if (node->getTreeItemType() == 1 || offlineGroup(node) || offlineGroup(node->m_parent))
        return true;
    // Counts the other groups that are partly or fully checked. The node itself is left out, so
    // ticking a partial group again does not count it against the limit; counting stops at three,
    // as more makes no difference.
    int checkedGroups = 0;
    for (ztGroupData* g : m_groups) {
        if (g == node)
            continue;
        const int s = searchState(g, role);
        if ((s == 1 || s == 2) && ++checkedGroups >= kMaxSearchDevices)
            break;
    }
    QList<ztChannelData*>& list = searchList(role);
    if (isGroup(node) && v == 2) {
        if (checkedGroups >= kMaxSearchDevices) {
            popup(750);
            return false;
        }
        // Only a group without subgroups can be ticked as a whole, since the spread below reaches
        // direct channels only.
        for (ztItemData* child : node->m_children)
            if (isGroup(child)) {
                popup(751);
                return false;
            }
    }
    if (isChannel(node)) {
        // The limit is on devices, not channels: with channels of A, B and C listed, another
        // channel of B passes and one of D is refused. Unticking a listed channel passes too, as
        // its device is in the set.
        QSet<DeviceIteminfo*> devices;
        for (ztChannelData* c : list)
            devices.insert(c->getDevice());
        DeviceIteminfo* own = deviceOf(node);
        if (devices.size() == kMaxSearchDevices && !devices.contains(own)) {
            popup(752);
            return false;
        }
        if (v == 2)
            list.append(static_cast<ztChannelData*>(node));
        else
            list.removeAll(static_cast<ztChannelData*>(node));
    }
    searchState(node, role) = v;
    refreshRow(node);
    // A node with children passes its state down, a channel updates its group, and an empty group
    // does neither.
    if (!node->m_children.isEmpty())
        spreadSearchToDeviceChannels(node, role);
    else if (isChannel(node))
        recomputeSearchGroup(node->m_parent, role);
    if (role == 361)
        emit createFaceDevBtnReq(true);
    else
        emit createHVObjDevBtnReq(false);
    return true;
}

// C5: the node's direct channels of its first channel's device.
void ztTreeModel::spreadSearchToDeviceChannels(ztItemData* node, int role)
{
    DeviceIteminfo* device = nullptr;
    // A separate flag, because the first channel's device can be null; null is then the device the
    // others are compared with.
    bool found = false;
    // Children are either checked or not: a partial state 1 on the group reaches them as 0.
    const int state = searchState(node, role) == 2 ? 2 : 0;
    QList<ztChannelData*>& list = searchList(role);
    for (ztItemData* child : node->m_children) {
        if (!isChannel(child))
            continue;
        if (!found) {
            device = deviceOf(child);
            found = true;
        }
        // Channels of other devices keep their state and their place in the list.
        if (deviceOf(child) != device)
            continue;
        searchState(child, role) = state;
        auto* c = static_cast<ztChannelData*>(child);
        if (state == 2)
            addOnce(list, c);
        else
            list.removeAll(c);
        refreshRow(child);
    }
}

// P5: the group from its children in state 2.
void ztTreeModel::recomputeSearchGroup(ztItemData* group, int role)
{
    // Works on this one group only; the groups above it are not recomputed.
    if (!group || group == m_root || !isGroup(group))
        return;
    int checked = 0;
    for (ztItemData* child : group->m_children)
        checked += searchState(child, role) == 2;
    // All children count, subgroups included: 3 of 4 in state 2 give 1, and 4 of 4 give 2. Partial
    // children are not counted, so unlike in triState a group with nothing but partial children
    // gets 0. An empty group also ends at 0.
    const int n = group->m_children.size();
    searchState(group, role) = checked == 0 ? 0 : (checked == n ? 2 : 1);
    refreshRow(group);
}

// The default stands for role 371. Returning a reference lets the same spreading and recomputing
// code read and write all four fields.
int& ztTreeModel::treeState(ztItemData* node, int role)
{
    switch (role) {
    case 362: return node->m_nRightsCheck;
    case 363: return node->m_nAlarmConfigCheck;
    case 365: return node->m_nLocalRecordCheck;
    default: return node->m_nLogSearchCheck;
    }
}

bool ztTreeModel::setTreeCheck(ztItemData* node, int v, int role)
{
    // For these two roles the top group cannot be checked. recomputeTreeAncestors stops at it as
    // well, so its state is not derived from below either.
    if ((role == 362 || role == 371) && node->getTreeItemType() == 1)
        return true;
    treeState(node, role) = v;
    if (role == 371)
        refreshRow(node);
    if (!node->m_children.isEmpty()) {
        spreadTreeState(node, role, true);
    } else if (isChannel(node)) {
        auto* c = static_cast<ztChannelData*>(node);
        // A tick assigns the channel to the current alarm strategy; any other value takes it out
        // of whichever one it had (-1).
        if (role == 363)
            c->m_alarmStrategyId = v == 2 ? m_curAlarmStrategyId : -1;
        if (role == 371) {
            if (v == 2)
                m_logSearchChecks.append(c);
            else
                m_logSearchChecks.removeAll(c);
        }
    }
    // Must follow the changes to the node and its subtree, because the ancestors are computed from
    // their children's states.
    recomputeTreeAncestors(node->m_parent, role);
    return true;
}

// C1 to C4: the whole subtree takes the node's state.
void ztTreeModel::spreadTreeState(ztItemData* node, int role, bool withStrategy)
{
    // Recursion carries the state down to every level. Rows are announced only for 362 and 371;
    // for the other two roles the states change without dataChanged.
    const int state = treeState(node, role);
    for (ztItemData* child : node->m_children) {
        treeState(child, role) = state;
        if (isChannel(child)) {
            auto* c = static_cast<ztChannelData*>(child);
            // A partial state says nothing about a single channel, so its strategy id is left
            // alone. Without withStrategy the check states change and the ids stay.
            if (role == 363 && withStrategy && state != 1)
                c->m_alarmStrategyId = state == 2 ? m_curAlarmStrategyId : -1;
            if (role == 371) {
                // The channel may already be listed from an earlier tick of its own, hence no
                // plain append.
                if (state == 2)
                    addOnce(m_logSearchChecks, c);
                else
                    m_logSearchChecks.removeAll(c);
            }
        } else {
            spreadTreeState(child, role, withStrategy);
        }
        if (role == 362 || role == 371)
            refreshRow(child);
    }
}

// P1, P2, P3 and P6: the group and its ancestors from their children.
void ztTreeModel::recomputeTreeAncestors(ztItemData* group, int role)
{
    // Goes from the bottom up, so each level reads child states that are already up to date.
    for (ztItemData* g = group; g && g != m_root; g = g->m_parent) {
        if ((role == 362 || role == 371) && g->getTreeItemType() == 1)
            break;
        if (role == 365) {
            // Channels the current user may not schedule do not hold a group back: with two
            // permitted channels checked and a third not permitted and unchecked, the group gets
            // 2. With only one of the two permitted channels checked it gets 1.
            bool anyPartial = false, anyEligibleChecked = false, allEligibleChecked = true;
            for (ztItemData* child : g->m_children) {
                const int s = treeState(child, role);
                anyPartial = anyPartial || s == 1;
                const bool eligible = isGroup(child) || maySchedule(child);
                if (!eligible)
                    continue;
                anyEligibleChecked = anyEligibleChecked || s == 2;
                allEligibleChecked = allEligibleChecked && s == 2;
            }
            treeState(g, role) = !(anyPartial || anyEligibleChecked) ? 0 : (allEligibleChecked ? 2 : 1);
        } else {
            QList<int> states;
            for (ztItemData* child : g->m_children)
                states << treeState(child, role);
            treeState(g, role) = triState(states);
        }
        if (role == 371)
            refreshRow(g);
    }
}

// These three fields are quint16, so they need an accessor apart from the int references of
// searchState and treeState.
quint16& ztTreeModel::oneDeviceState(ztItemData* node, int role)
{
    switch (role) {
    case 372: return node->m_nAttendanceCheck;
    case 374: return node->m_nRepeatVisitorsCheck;
    default: return node->m_nFaceStatisticsCheck;
    }
}

QList<ztChannelData*>& ztTreeModel::oneDeviceList(int role)
{
    switch (role) {
    case 372: return m_attendanceChecks;
    case 374: return m_repeatVisitorChecks;
    default: return m_faceStatisticsChecks;
    }
}

bool ztTreeModel::setOneDeviceCheck(ztItemData* node, int v, int role)
{
    if (node->getTreeItemType() == 1)
        return true;
    DeviceIteminfo* selected = nullptr;
    if (isGroup(node)) {
        if (offlineGroup(node))
            return true;
        oneDeviceState(node, role) = quint16(v);
        // m_channels runs in ascending id, so the reported device is that of the group's channel
        // with the lowest id. Channels of all other groups are cleared.
        bool first = true;
        for (ztChannelData* c : m_channels) {
            if (c->m_groupId == node->m_id) {
                if (first)
                    selected = c->getDevice();
                first = false;
            } else {
                oneDeviceState(c, role) = 0;
            }
        }
        // C7 / C8: the group's direct channels take its state.
        const int state = oneDeviceState(node, role);
        DeviceIteminfo* firstDevice = nullptr;
        bool seen = false;
        for (ztItemData* child : node->m_children) {
            if (!isChannel(child))
                continue;
            if (!seen) {
                firstDevice = deviceOf(child);
                seen = true;
            }
            // For role 372, a state of 1 reaches the channels of the first device as 0; the other
            // two roles copy it as it is.
            if (role == 372 && state != 2 && deviceOf(child) == firstDevice)
                oneDeviceState(child, role) = 0;
            else
                oneDeviceState(child, role) = quint16(state);
            refreshRow(child);
        }
    } else {
        if (offlineGroup(node->m_parent))
            return true;
        selected = deviceOf(node);
        oneDeviceState(node, role) = quint16(v);
        // Leaves only channels of the ticked channel's device checked; when it has no device,
        // every other channel is cleared.
        for (ztChannelData* c : m_channels)
            if (c != node && (!selected || c->getDevice() != selected))
                oneDeviceState(c, role) = 0;
        recomputeOneDeviceAncestors(node->m_parent, role);
    }
    // The clearing above can touch channels anywhere, so all groups are recomputed, not just the
    // node's ancestors. The order does not matter, as each call also redoes the groups above. A
    // ticked group without children falls back to 0 here.
    for (ztGroupData* g : m_groups)
        recomputeOneDeviceAncestors(g, role);
    // When this group ended at 0, the signal carries a null device, which tells the page that
    // nothing is selected.
    const ztItemData* decides = isGroup(node) ? node : node->m_parent;
    if (!decides || oneDeviceState(const_cast<ztItemData*>(decides), role) == 0)
        selected = nullptr;
    QList<ztChannelData*>& list = oneDeviceList(role);
    // Rebuilt from the states instead of edited, so it is in id order and includes channels in
    // state 1.
    list.clear();
    for (ztChannelData* c : m_channels)
        if (oneDeviceState(c, role) != 0)
            list.append(c);
    if (role == 372)
        emit UpdataAttendance(selected);
    else if (role == 374)
        emit UpdataRepeatVisitors(selected);
    else
        emit UpdataFaceStatistics(selected);
    return true;
}

// P4: the group and every ancestor from their children.
void ztTreeModel::recomputeOneDeviceAncestors(ztItemData* group, int role)
{
    // Every group on the way up is repainted, the top group included; only the invisible root is
    // left out.
    for (ztItemData* g = group; g && g != m_root; g = g->m_parent) {
        QList<int> states;
        for (ztItemData* child : g->m_children)
            states << oneDeviceState(child, role);
        oneDeviceState(g, role) = quint16(triState(states));
        refreshRow(g);
    }
}

// --- selections ------------------------------------------------------------------

void ztTreeModel::AllChannelCheck()
{
    // Goes through setData, so the groups above follow each channel; channels that are not shown
    // in the tree are skipped.
    for (ztChannelData* c : m_channels) {
        const QModelIndex i = indexOfNode(c);
        if (i.isValid())
            setData(i, 2, 362);
    }
}

// Collected from the node states, in id order and only for state 2; out is appended to, not
// cleared.
void ztTreeModel::getPicChNoList(QList<ztChannelData*>& out) const
{
    for (ztChannelData* c : m_channels)
        if (c->m_nPicPlaybackCheck == 2)
            out.append(c);
}

void ztTreeModel::getTagChNoList(QList<qint64>& out) const
{
    for (ztChannelData* c : m_channels)
        if (c->m_nTagPlaybackCheck == 2)
            out.append(c->m_chNo);
}

DeviceIteminfo* ztTreeModel::getSelPicDev() const
{
    // The first match is enough, because a tick clears this check on the channels of other
    // devices.
    for (ztChannelData* c : m_channels)
        if (c->m_nPicPlaybackCheck == 2)
            return c->getDevice();
    return nullptr;
}

DeviceIteminfo* ztTreeModel::getSelTagDev() const
{
    for (ztChannelData* c : m_channels)
        if (c->m_nTagPlaybackCheck == 2)
            return c->getDevice();
    return nullptr;
}

// Resets states and list together, without SendCkBoxChangeToPB or dataChanged.
void ztTreeModel::resetPlaybackCheckLs()
{
    for (ztChannelData* c : m_playbackChecks)
        c->m_nPlaybackCheck = 0;
    m_playbackChecks.clear();
}

void ztTreeModel::resetLocalPlaybackCheckLs()
{
    for (ztChannelData* c : m_localPlaybackChecks)
        c->m_nLocalPlaybackCheck = 0;
    m_localPlaybackChecks.clear();
}

// Touches only the list: the limit, the node's check state and the month search signal are left to
// the caller, and a channel passed twice is listed twice.
void ztTreeModel::setLocalPlaybackCheckLs(ztChannelData* channel)
{
    m_localPlaybackChecks.append(channel);
}

void ztTreeModel::resetImagePlaybackCheckLs()
{
    // There is no list of these checks to walk, so every channel is reset.
    for (ztChannelData* c : m_channels)
        c->m_nPicPlaybackCheck = 0;
}

void ztTreeModel::resetTagPlaybackCheckLs()
{
    for (ztChannelData* c : m_channels)
        c->m_nTagPlaybackCheck = 0;
}

void ztTreeModel::clearChkForLogSearch()
{
    const QList<ztChannelData*> list = m_logSearchChecks;
    // Emptied before the rows are announced, so a slot that reads the list during dataChanged
    // finds it empty already.
    m_logSearchChecks.clear();
    for (ztChannelData* c : list) {
        c->m_nLogSearchCheck = 0;
        refreshRow(c);
        recomputeTreeAncestors(c->m_parent, 371);
    }
}

// The groups above are recomputed and repainted, but UpdataRepeatVisitors is not emitted, unlike
// for a tick through setData.
void ztTreeModel::clearChkForRepeatVisitors()
{
    const QList<ztChannelData*> list = m_repeatVisitorChecks;
    m_repeatVisitorChecks.clear();
    for (ztChannelData* c : list) {
        c->m_nRepeatVisitorsCheck = 0;
        recomputeOneDeviceAncestors(c->m_parent, 374);
    }
}

void ztTreeModel::clearChkForFaceStatistics()
{
    const QList<ztChannelData*> list = m_faceStatisticsChecks;
    // Works on a copy so the member list is already empty when the recompute below emits
    // dataChanged for the groups.
    m_faceStatisticsChecks.clear();
    for (ztChannelData* c : list) {
        c->m_nFaceStatisticsCheck = 0;
        recomputeOneDeviceAncestors(c->m_parent, 376);
    }
}

void ztTreeModel::clearChkForAttendance()
{
    // The top group is the root's first child; while there is none, nothing is cleared.
    if (ztItemData* first = m_root->childAt(0)) {
        first->m_nAttendanceCheck = 0;
        updataAttendanceState(first);
    }
}

// Copies the state to the whole subtree and keeps m_attendanceChecks in step: 2 enters a channel,
// anything else removes it. No row is repainted and no signal is sent.
void ztTreeModel::updataAttendanceState(ztItemData* node)
{
    for (ztItemData* child : node->m_children) {
        child->m_nAttendanceCheck = node->m_nAttendanceCheck;
        if (isChannel(child)) {
            auto* c = static_cast<ztChannelData*>(child);
            if (child->m_nAttendanceCheck == 2)
                addOnce(m_attendanceChecks, c);
            else
                m_attendanceChecks.removeAll(c);
        } else {
            updataAttendanceState(child);
        }
    }
}

void ztTreeModel::removeRepeatvisitorsChForDev(quint64 deviceId)
{
    // Reads the device id from each listed node, so it has to run before those nodes are deleted.
    // The check states and the groups above are not changed.
    m_repeatVisitorChecks.erase(std::remove_if(m_repeatVisitorChecks.begin(), m_repeatVisitorChecks.end(),
                                               [deviceId](ztChannelData* c) { return c->m_deviceId == deviceId; }),
                                m_repeatVisitorChecks.end());
}

void ztTreeModel::ClearTreeForFaceOrVehicle(bool face)
{
    if (ztItemData* first = m_root->childAt(0))
        updateTreeForface(first, face);
}

void ztTreeModel::updateTreeForface(ztItemData* node, bool face)
{
    const int role = face ? 361 : 370;
    // Skips the offline test of setSearchDeviceCheck, so offline groups are cleared too; with
    // state 0 the spread also takes the subtree's channels out of the list.
    searchState(node, role) = 0;
    spreadSearchWholeTree(node, role);
}

// C6: the whole subtree takes the node's state.
void ztTreeModel::spreadSearchWholeTree(ztItemData* node, int role)
{
    // Unlike spreadSearchToDeviceChannels, this reaches subgroups and the channels of every
    // device, and applies no limits.
    const int state = searchState(node, role);
    QList<ztChannelData*>& list = searchList(role);
    for (ztItemData* child : node->m_children) {
        searchState(child, role) = state;
        if (isChannel(child)) {
            auto* c = static_cast<ztChannelData*>(child);
            if (state == 2)
                addOnce(list, c);
            else
                list.removeAll(c);
        } else {
            spreadSearchWholeTree(child, role);
        }
    }
}

// Removes the channel from the log search list as well, which the name does not say; its check
// states stay.
void ztTreeModel::DelFaceIDAndHVCheckLs(ztChannelData* channel)
{
    m_faceSearchChecks.removeAll(channel);
    m_hvSearchChecks.removeAll(channel);
    m_logSearchChecks.removeAll(channel);
}

// Clears the state without updataHeatMap, so a page that calls this is not signalled back.
void ztTreeModel::updateHeatMapTree(ztChannelData* channel)
{
    channel->m_nHeatMapCheck = 0;
    refreshRow(channel);
}

void ztTreeModel::updateCrossTree(ztChannelData* channel)
{
    channel->m_nCrossCheck = 0;
    refreshRow(channel);
}

void ztTreeModel::ClearInitTree()
{
    if (ztItemData* first = m_root->childAt(0)) {
        first->m_nAlarmConfigCheck = 0;
        // Passing false clears the check states but keeps each channel's alarm strategy id, so the
        // assignments survive the reset.
        spreadTreeState(first, 363, false);
    }
}

void ztTreeModel::removePbCkChannel(quint64 deviceId, int channel)
{
    // The window stopped that channel (-1: the whole device): its checks go
    // with it, so the tree no longer offers it as playing.
    for (auto it = m_playbackChecks.begin(); it != m_playbackChecks.end();) {
        ztChannelData* c = *it;
        // With channel 3 only that channel of the device is dropped; with -1 all its listed
        // channels are.
        if (c->m_deviceId == deviceId && (channel < 0 || c->m_chNo == channel)) {
            c->m_nPlaybackCheck = 0;
            // The iterator is in use during this signal, so a slot connected to dataChanged must
            // not change m_playbackChecks.
            refreshRow(c);
            it = m_playbackChecks.erase(it);
        } else {
            ++it;
        }
    }
}
