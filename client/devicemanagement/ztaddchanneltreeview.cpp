/*
 * Copies checked device channels into the current group and lets the user drag rows to a new place
 * in the group tree. The view shows a proxy, so each view index goes through toTree() before the
 * shared tree model sees it. During a drag, dragMoveEvent() has judgeDrop() decide and leave a
 * mark in the model, and dropEvent() turns the last verdict into dragInModReq without moving a
 * node itself. The drop mark and hover row live in the model, so the handlers that change them
 * also repaint the viewport.
 */
#include "ztaddchanneltreeview.h"
#include "ztdebuglog.h"

#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztchannelrighttable.h"
#include "ztdatabase.h"
#include "ztdevevents.h"
#include "ztgroupchtable.h"
#include "ztgroupdata.h"
#include "ztgrouptable.h"
#include "databasework.h"
#include "ztsqlstatement.h"
#include "zttreemodel.h"

#include <QDebug>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QSortFilterProxyModel>

ztaddChannelTreeView::ztaddChannelTreeView(QWidget* parent) : QTreeView(parent)
{
    setAnimated(true);
    // Stretching would override ResizeToContents for the last column.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

ztTreeModel* ztaddChannelTreeView::tree() const
{
    return Model_ServiceLocator::getGroupModel();
}

QModelIndex ztaddChannelTreeView::toTree(const QModelIndex& viewIndex) const
{
    // Mapping an index that belongs to another model is an error in Qt, so such an index becomes
    // an invalid one, which callers treat as "no row".
    if (!m_proxy || !viewIndex.isValid() || viewIndex.model() != m_proxy)
        return QModelIndex();
    return m_proxy->mapToSource(viewIndex);
}

// Builds the new nodes here, then stores them in a database job whose result goes to receiver. If
// there is no usable group or nothing new to add, it returns without a job, a signal or a
// notification.
void ztaddChannelTreeView::addChildChannels(QObject* receiver)
{
    ztTreeModel* model = tree();
    if (!model)
        return;
    const QModelIndex target = toTree(currentIndex());
    auto* group = qobject_cast<ztGroupData*>(model->objectPointFromIndex(target));
    if (!group || group->getTreeItemType() == 3)
        return;
    QList<ztChannelData*> held;
    for (ztItemData* c : group->m_children)
        if (c->getTreeItemType() == 3)
            held << static_cast<ztChannelData*>(c);
    m_newChannels.clear();
    for (ztChannelData* source : model->devChannels()) {
        if (source->m_nPlaybackCheck == 2) {
            // A channel is identified by device id and channel number, not by name. If the group
            // holds device 5 channel 1, and channels 1 and 2 of that device are checked, only
            // channel 2 is copied.
            const bool already = std::any_of(held.cbegin(), held.cend(), [source](const ztChannelData* c) {
                return c->m_deviceId == source->m_deviceId && c->m_chNo == source->m_chNo;
            });
            if (!already) {
                auto* c = new ztChannelData;
                c->m_nPlaybackCheck = source->m_nPlaybackCheck;
                c->m_deviceId = source->m_deviceId;
                c->m_chNo = source->m_chNo;
                c->m_deviceName = source->m_deviceName;
                c->m_bOnline = source->m_bOnline;
                c->m_streamType = source->m_streamType;
                c->m_groupId = group->m_id;
                c->m_groupName = group->m_name;
                // Built after the other fields because getChName() is handed the copy itself.
                // "Door" on device "Cam7" becomes "Door_Cam7".
                c->m_name = QStringLiteral("%1_%2").arg(Model_ServiceLocator::getChName(c), c->m_deviceName);
                m_newChannels << c;
            }
        }
        // Runs for every device channel, copied or not, and only after the copy has taken over the
        // check value.
        model->setData(model->getModelIndex(source), 0, 359);
    }
    if (m_newChannels.isEmpty())
        return;
    // The rows first, then the rights of the ids they got, in one job: a
    // channel whose row was not stored gets no rights and keeps id 0.
    const QList<ztChannelData*> nodes = m_newChannels;
    // The job owns its copy of the list but shares the nodes, and it writes their ids, so they
    // must stay alive until it has finished.
    ztBaseDB()->postSqlexec([nodes, receiver](ztDataBase* db) {
        bool ok = db != nullptr;
        if (db) {
            const bool begun = ztDataBase::beginTransaction(db);
            QList<ztChannelData*> stored;
            for (ztChannelData* c : nodes) {
                if (ztgroupChTable::addChannel(*c, db) && c->m_id != 0)
                    stored << c;
                else
                    c->m_id = 0;
            }
            ZTChannelRightTable().InsertForAddChannels(stored, db);
            // After a failed commit none of the rows exist, so ids handed out earlier must not
            // survive.
            if (begun && !ztDataBase::commitTransaction(db)) {
                for (ztChannelData* c : nodes)
                    c->m_id = 0;
            }
            ok = stored.size() == nodes.size();
        }
        // Also sent when db is null, then with ok false, so the receiver gets an answer in that
        // case too.
        ztgroupTable::notifyUI(DevEvent_GroupChannelTable, 4, ok, receiver);
    });
    emit StartWaitForDialg();
}

void ztaddChannelTreeView::clearDropMark()
{
    if (ztTreeModel* model = tree()) {
        model->m_dropIndex = QModelIndex();
        model->m_bDropAbove = false;
    }
}

// Decides whether the dragged node may go to the target and, only if so, writes the mark. A
// refusal leaves the old mark in place, so callers clear it first; they must also have checked
// that tree() is not null.
bool ztaddChannelTreeView::judgeDrop(const QModelIndex& draggedIndex, const QModelIndex& targetIndex)
{
    ztTreeModel* model = tree();
    ztItemData* dragged = model->objectPointFromIndex(draggedIndex);
    ztItemData* target = model->objectPointFromIndex(targetIndex);
    if (!dragged || !target || dragged == target)
        return false;
    const int kind = dragged->getTreeItemType();
    // A group dropped on its own parent would stay where it is; a channel is let through.
    if (kind != 3 && target == dragged->m_parent)
        return false;
    // Walking up from the target finds a drop into the dragged node's own subtree, which would cut
    // that branch off from the tree in a loop.
    for (ztItemData* up = target->m_parent; up; up = up->m_parent)
        if (up == dragged)
            return false;
    const int pos = target->searchInsertPos(dragged);
    const int count = target->m_children.size();
    QModelIndex line;
    bool above = false;
    // The mark follows the insert position. With three children of the dragged kind, position 1
    // marks child 1 with above set, and position 3 marks child 2 without it. Position 0 marks the
    // target itself, which also covers an empty target, so last() below always has a child.
    if ((kind == 3 && target->getTreeItemType() != 3) || target->getTreeItemType() == 3 || pos == 0) {
        line = targetIndex;
    } else if (pos == count) {
        line = model->getModelIndex(target->m_children.last());
    } else if (target->m_children.last()->getTreeItemType() == kind) {
        line = model->getModelIndex(target->m_children.value(pos));
        above = true;
    } else {
        // The last child is of another kind, so the mark goes on the row before the gap: position
        // 2 of 4 marks child 1.
        line = model->getModelIndex(target->m_children.value(pos - 1));
    }
    if (!line.isValid())
        return false;
    model->m_dropIndex = line;
    model->m_bDropAbove = above;
    return true;
}

void ztaddChannelTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends move events only after the enter event is accepted; the real decision is made on
    // each move.
    event->accept();
}

void ztaddChannelTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    ztTreeModel* model = tree();
    if (!m_proxy || !model)
        return;
    // Reset before the early return, so approval for the previous row cannot carry over to empty
    // space.
    m_dropAllowed = false;
    const QModelIndex target = toTree(indexAt(event->pos()));
    if (!target.isValid())
        return;
    clearDropMark();
    // The dragged node is taken from the current row, not from the drag's data, which is why the
    // source must be this view.
    const QModelIndex dragged = toTree(currentIndex());
    // Only this view's own drags move anything.
    if (dragged.isValid() && event->source() == this && viewport()->rect().contains(event->pos())) {
        m_dropAllowed = judgeDrop(dragged, target);
        if (m_dropAllowed)
            event->accept();
        else
            event->ignore();
    } else {
        event->ignore();
    }
    viewport()->update();
}

void ztaddChannelTreeView::dropEvent(QDropEvent* event)
{
    ztTreeModel* model = tree();
    const QModelIndex target = toTree(indexAt(event->pos()));
    const QModelIndex dragged = toTree(currentIndex());
    if (!model || event->source() != this || !target.isValid() || !dragged.isValid()) {
        clearDropMark();
        viewport()->update();
        event->ignore();
        return;
    }
    if (viewport()->rect().contains(event->pos()) && model->m_dropIndex.isValid()) {
        qCDebug(ztDebugLog) << "source name:" << model->objectPointFromIndex(dragged)->itemName()
                 << "target name:" << model->objectPointFromIndex(target)->itemName();
        if (m_dropAllowed) {
            // Emitted before the mark is cleared, so a directly connected slot can still read it.
            // Both indexes belong to the tree model, not the proxy.
            emit dragInModReq(dragged, target);
            event->accept();
        } else {
            event->ignore();
        }
    } else {
        event->ignore();
    }
    clearDropMark();
    m_dropAllowed = false;
    viewport()->update();
}

void ztaddChannelTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    clearDropMark();
    viewport()->update();
    QTreeView::dragLeaveEvent(event);
}

void ztaddChannelTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_proxy) {
        if (ztTreeModel* model = tree()) {
            // Cleared first, so moving onto empty space leaves no row hovered.
            model->m_hoverIndex = QModelIndex();
            const QModelIndex at = toTree(indexAt(event->pos()));
            if (at.isValid() && viewport()->rect().contains(event->pos()))
                model->m_hoverIndex = at;
            viewport()->update();
        }
    }
    QTreeView::mouseMoveEvent(event);
}

void ztaddChannelTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
}

void ztaddChannelTreeView::leaveEvent(QEvent* event)
{
    // No move event follows once the cursor is outside, so the last row would otherwise stay
    // hovered.
    if (ztTreeModel* model = tree())
        model->m_hoverIndex = QModelIndex();
    viewport()->update();
    QTreeView::leaveEvent(event);
}
