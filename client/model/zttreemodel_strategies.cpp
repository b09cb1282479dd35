// What the features lay over the tree: the local-record plans and alarm
// configuration strategies of the channels, the face-device groups of the
// face picture selection, the e-map marks, and lookups of the pages.
#include "zttreemodel.h"

#include "deviceiteminfo.h"
#include "localrecoperatmodel.h"
#include "localrecshowmodel.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztchannelalarmstrategy.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "ztlocalrecordoperator.h"
#include "ztlocalrecordstrategy.h"

namespace {

// Without a rights object the answer is no, so a channel counts as not schedulable until the
// current user's rights can be asked.
bool maySchedule(ztChannelData* channel)
{
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    return rights && rights->isPermissionChannelLocalRecordSchedule(channel);
}

} // namespace

// Copies the given plans onto their channels. Null entries and plans of unknown channels are
// skipped, and a channel that no plan names keeps what it had, because nothing is reset first.
void ztTreeModel::initTreeForRecordStategyIDs(QList<ZTLocalRecordPlan*> plans)
{
    for (const ZTLocalRecordPlan* plan : plans) {
        ztChannelData* channel = plan ? m_channels.value(plan->ChannelID, nullptr) : nullptr;
        if (!channel)
            continue;
        // The channel keeps the plan id's low 32 bits (-1 stays -1).
        channel->m_nRecordStrategyId = int(quint32(plan->StrategyID));
        // Without the right the channel still gets the plan id above, but it is neither ticked nor
        // started.
        const bool allowed = maySchedule(channel);
        channel->m_nPlanChecked = plan->IsChecked && allowed ? 2 : 0;
        channel->m_bPlanStart = allowed && plan->IsStart;
    }
    LocalRecOperatModel::getLocalReModel()->Initdata();
    LocalRecShowModel::getRecShowModel()->Initdata();
}

void ztTreeModel::addAlarmManualTreeForRecordStategy(QList<ZTLocalRecordPlan*> plans)
{
    for (const ZTLocalRecordPlan* plan : plans) {
        ztChannelData* channel = plan ? m_channels.value(plan->ChannelID, nullptr) : nullptr;
        if (!channel)
            continue;
        // The all-ones id marks the rows meant for this method; rows with a real plan id are
        // passed over, as initTreeForRecordStategyIDs handles those.
        if (plan->StrategyID != quint64(-1))
            continue;
        // A scheduled channel keeps its plan id and its record-table tick:
        // they are its schedule's, loaded just before.
        const bool scheduled = channel->m_nRecordStrategyId != -1 &&
                               channel->m_nRecordStrategyId != ztItemData::kAlarmManualRecordMark;
        // The test above comes first so that it sees the plan id as the schedule load left it.
        channel->markAlarmManualRecords();
        if (!scheduled)
            channel->m_nPlanChecked = plan->IsChecked ? 2 : 0;
    }
}

// Shows one plan's channels as ticks. The ticks under the first top node are cleared before the
// plan's own are set; the other way round the clearing would wipe them.
void ztTreeModel::updateTreeForLocalRecordStategyID(qint64 strategyId)
{
    if (ztItemData* first = m_root->childAt(0)) {
        first->m_nLocalRecordCheck = 0;
        spreadTreeState(first, 365, false);
    }
    // SaveCurRecordStategy gives this id to the ticked channels, so a plan has to be shown here
    // before it is saved.
    m_curRecordStrategyId = strategyId;
    for (ztChannelData* c : m_channels) {
        // Channels keep only the low 32 bits of a plan id, so the id is cut the same way before
        // comparing: 4294967301 is looked for as 5.
        if (c->m_nRecordStrategyId != int(strategyId))
            continue;
        const QModelIndex i = getModelIndex(c);
        if (i.isValid())
            setData(i, 2, 365);
    }
}

// Turns the ticks into membership of the plan shown last. With plan 7 shown, a ticked channel of
// plan 3 goes into both lists and moves to 7; a ticked channel without a plan goes into save only;
// an unticked channel of plan 7 goes into changed, leaves the plan and stops recording; an
// unticked channel of plan 3 is left alone. Neither list is emptied first.
void ztTreeModel::SaveCurRecordStategy(QList<quint64>& changed, QMap<quint64, ztChannelData*>& save)
{
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    for (ztChannelData* c : m_channels) {
        if (c->m_nLocalRecordCheck == 2) {
            if (c->m_nRecordStrategyId != -1)
                changed.append(c->m_id);
            save.insert(c->m_id, c);
            // The right decides only about the recorder's row; the channel joins the plan either
            // way.
            if (maySchedule(c))
                recorder->InsertNewRow(c, 10);
            c->m_nRecordStrategyId = int(m_curRecordStrategyId);
        } else if (c->m_nRecordStrategyId == int(m_curRecordStrategyId)) {
            changed.append(c->m_id);
            c->leaveRecordStrategy();
            recorder->stopRecordForDelChannel(c);
        }
    }
}

void ztTreeModel::delTreeForLocalRecordStategyID(qint64 strategyId)
{
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    for (ztChannelData* c : m_channels) {
        // -1 means no plan. Without the first test, an id that is cut to -1 would match every
        // channel that has none.
        if (c->m_nRecordStrategyId == -1 || c->m_nRecordStrategyId != int(strategyId))
            continue;
        recorder->stopRecordForDelChannel(c);
        c->leaveRecordStrategy();
    }
    if (ztItemData* first = m_root->childAt(0)) {
        first->m_nAlarmConfigCheck = 0;
        spreadTreeState(first, 363, false);
        // The plan's own ticks go too: they showed the deleted plan.
        first->m_nLocalRecordCheck = 0;
        spreadTreeState(first, 365, false);
    }
}

// Brings the recorder in line with the current rights. The plan id is left on a channel whose
// right is gone, so a later call can start its recording again once the right is back.
void ztTreeModel::AddOrDelChnForPermission()
{
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    for (ztChannelData* c : m_channels) {
        const QModelIndex i = getModelIndex(c);
        if (i.isValid())
            setData(i, c->m_nLocalRecordCheck, 365);
        if (c->m_nRecordStrategyId != -1 && maySchedule(c))
            recorder->InsertNewRow(c, 10);
        else
            recorder->stopRecordForDelChannel(c);
    }
}

// --- alarm-configuration strategies ---------------------------------------------

void ztTreeModel::initTreeForAlarmCOnfigStategyIDs(QList<ZTChannelAlarmStrategy*> rows)
{
    // Unlike a record plan's id, this one is kept with all its 64 bits.
    for (const ZTChannelAlarmStrategy* row : rows)
        if (ztChannelData* c = row ? m_channels.value(row->ChannelID, nullptr) : nullptr)
            c->m_alarmStrategyId = qint64(row->StrategyID);
}

void ztTreeModel::delTreeForAlarmStategyID(qint64 strategyId)
{
    for (ztChannelData* c : m_channels)
        if (c->m_alarmStrategyId != -1 && c->m_alarmStrategyId == strategyId)
            c->m_alarmStrategyId = -1;
    ClearInitTree();
}

// --- the face-device tree --------------------------------------------------------

void ztTreeModel::initFaceDevModel()
{
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    if (!devices)
        return;
    for (DeviceIteminfo* d : devices->devices()) {
        const quint64 id = quint64(d->m_ID);
        // Devices that already have a group are skipped, so a repeated call adds only the new
        // ones.
        if (!d->m_pParamWrap || !d->m_pParamWrap->isSupportFaceOperator() || m_faceDevGroups.contains(id))
            continue;
        auto* g = new ztGroupData;
        g->m_id = id;
        g->m_parentId = 0;
        g->m_name = d->m_Name;
        g->m_nTreeItemType = 5;
        g->m_bFaceSupport = true;
        g->m_nOffline = d->m_LinkState;
        m_faceDevGroups.insert(id, g);
        addChild(g, m_root);
        QList<ztChannelData*> entries;
        // A face group is shown as a channel object: the device id ties it to its device, and the
        // channel number carries the face group's number.
        auto entry = [&](const QString& name, qint64 no, bool snapped) {
            auto* e = new ztChannelData;
            e->m_nTreeItemType = 4;
            e->m_name = name;
            e->m_deviceId = id;
            e->m_chNo = no;
            e->m_bOnline = true;
            e->m_bSnappedFaces = snapped;
            entries << e;
        };
        entry(QStringLiteral("Snapped faces"), 0, true);
        for (auto it = d->m_FaceGroups.constBegin(); it != d->m_FaceGroups.constEnd(); ++it) {
            const QString name = it.value().value(QStringLiteral("Name")).toString();
            if (it.key() == 4 || name == QLatin1String("Stranger"))
                continue;
            // Going through a variant accepts the number in both forms, so 12 and "12" both give
            // 12.
            entry(name, it.value().value(QStringLiteral("Id")).toVariant().toLongLong(), false);
        }
        m_faceEntries << entries;
        addDeviceChild(entries, g);
    }
}

// The entries go before the groups they hang under, so no entry is left below a freed parent.
void ztTreeModel::delFaceDevModel()
{
    for (ztChannelData* e : m_faceEntries)
        delChild(e, true);
    for (ztGroupData* g : m_faceDevGroups) {
        delChild(g, false);
        delete g;
    }
    // Both containers hold plain pointers. Left filled, they would point to freed nodes, and
    // initFaceDevModel would skip these devices as already present.
    m_faceEntries.clear();
    m_faceDevGroups.clear();
}

// --- e-map and lookups -----------------------------------------------------------

void ztTreeModel::updateChannelInMap(const QList<quint64>& ids)
{
    // Only sets the mark: unknown ids are ignored, and channels missing from the list keep the
    // mark they have.
    for (quint64 id : ids)
        if (ztChannelData* c = m_channels.value(id, nullptr))
            c->m_bOnEmap = true;
}

void ztTreeModel::updateChannelhotSpot(ztChannelData* channel)
{
    // A null channel or one without a row in the tree sends no signal.
    const QModelIndex i = channel ? getModelIndex(channel) : QModelIndex();
    if (i.isValid())
        emit dataChanged(i, i);
}

QList<ztGroupData*> ztTreeModel::getAllGroup() const
{
    return m_groups.values();
}

QList<ztChannelData*> ztTreeModel::getChannelbyDevID(quint64 deviceId) const
{
    QList<ztChannelData*> out;
    for (ztChannelData* c : m_channels)
        if (c->m_deviceId == deviceId)
            out << c;
    return out;
}

// Appends to out without clearing it, so several groups can be gathered by repeated calls. Only
// channels directly in the group count, not those of its subgroups.
void ztTreeModel::getChnsByGroupID(QList<ztChannelData*>& out, quint64 groupId) const
{
    for (ztChannelData* c : m_channels)
        if (c->m_groupId == groupId)
            out << c;
}
