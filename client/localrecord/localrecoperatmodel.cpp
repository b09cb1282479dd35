/*
 * Lists the channels that have a local record plan, one row each, and starts or stops recording
 * for the checked ones. The rows follow m_channels, sorted by channel id, while m_status keeps
 * each row's state by channel pointer; the check and start flags live in the channels themselves.
 * Starting only marks channels under m_mutex, whereas stopping runs as a job on the recorder's
 * worker, which takes the same lock to walk the map. Most changes end in analyseDataChange for the
 * header's check box and updataTable for the views. The delegate at the end draws and toggles the
 * check boxes.
 */
#include "localrecoperatmodel.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "localrecordschedulemodelmng.h"
#include "model_servicelocator.h"
#include "ztcuruserright.h"
#include "ztdatabase.h"
#include "ztfileworker.h"
#include "ztlocalrecordfileinfosmng.h"
#include "ztlocalrecordoperator.h"
#include "ztlocalrecordscheduletable.h"
#include "ztlocalrecordstrategy.h"
#include "zttreemodel.h"

#include <QApplication>
#include <QDebug>
#include <QMetaObject>
#include <QMouseEvent>
#include <QMutexLocker>

namespace {

// An id of -1 means no strategy. The cast through quint32 prevents sign extension: -2 is looked up
// as 4294967294, not as a 64-bit value near the maximum.
ZTLocalRecordStrategy* strategyOf(const ztChannelData* c)
{
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    if (!c || c->m_nRecordStrategyId == -1 || !mng)
        return nullptr;
    return mng->SearchLocalRecordStrategyById(quint64(quint32(c->m_nRecordStrategyId)));
}

// Without a rights object nothing is permitted.
bool maySchedule(ztChannelData* c)
{
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    return rights && rights->isPermissionChannelLocalRecordSchedule(c);
}

} // namespace

// Shared with the record status table.
QString localRecStreamText(const ztChannelData* c)
{
    const ZTLocalRecordStrategy* s = strategyOf(c);
    if (!s)
        return QString();
    return LoadStringFromID(s->LocalRecordStreamType != 0 ? 1063 : 1062);
}

QString localRecStrategyName(const ztChannelData* c)
{
    const ZTLocalRecordStrategy* s = strategyOf(c);
    return s ? s->Name : QString();
}

LocalRecOperatModel* LocalRecOperatModel::getLocalReModel()
{
    static LocalRecOperatModel* model = new LocalRecOperatModel;
    return model;
}

LocalRecOperatModel::LocalRecOperatModel() : QAbstractTableModel(nullptr)
{
    // The blank title belongs to the check box column; with the six texts it makes the seven
    // columns that columnCount reports.
    m_headers << QStringLiteral(" ");
    for (int id : {107, 491, 490, 1082, 1084, 1085})
        m_headers << LoadStringFromID(id);
    m_pScheduleTable = new ZTLocalRecordScheduleTable(this);
    connect(m_pScheduleTable, &ZTLocalRecordScheduleTable::dbSaveNotify, this,
            &LocalRecOperatModel::dbSchedulesNotify);
}

// Codes without a case, such as 1 and 7, share the default text. In this model 10 is given to a
// channel joining the table, 12 to one just marked for start and 2 to one stopped.
QString LocalRecOperatModel::statusText(int code)
{
    switch (code) {
    case 0: return LoadStringFromID(1110);
    case 2: return LoadStringFromID(1091);
    case 3: return LoadStringFromID(1111);
    case 4: return LoadStringFromID(1093);
    case 5: return LoadStringFromID(1094);
    case 6: return LoadStringFromID(1095);
    case 8: return LoadStringFromID(1112);
    case 9: return LoadStringFromID(1113);
    case 10: return LoadStringFromID(1109);
    case 11: return LoadStringFromID(1114);
    case 12: return LoadStringFromID(1167);
    default: return LoadStringFromID(1096);
    }
}

// A row is a position in the id-sorted map: with the ids 7, 12 and 40, row 1 is channel 12. Adding
// channel 9 moves 12 to row 2, so a row number must not be kept across changes.
ztChannelData* LocalRecOperatModel::channelAt(int row) const
{
    if (row < 0 || row >= m_channels.size())
        return nullptr;
    return (m_channels.cbegin() + row).value();
}

int LocalRecOperatModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_channels.size();
}

int LocalRecOperatModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant LocalRecOperatModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

QVariant LocalRecOperatModel::data(const QModelIndex& index, int role) const
{
    ztChannelData* c = index.isValid() ? channelAt(index.row()) : nullptr;
    if (!c)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return 132;
    if (role == Qt::CheckStateRole && index.column() == 0)
        return c->m_nPlanChecked;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 1: return index.row() + 1;
    case 2: return c->getDeviceName();
    case 3: return c->itemName();
    case 4: return localRecStreamText(c);
    // A channel with no status entry reads as status 0.
    case 5: return statusText(m_status.value(c, 0));
    case 6: return localRecStrategyName(c);
    default: return QVariant();
    }
}

Qt::ItemFlags LocalRecOperatModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool LocalRecOperatModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ztChannelData* c = index.isValid() ? channelAt(index.row()) : nullptr;
    if (!c || role != Qt::CheckStateRole)
        return false;
    // The value is a Qt::CheckState number, 0 or 2 from the delegate, and is kept in the channel,
    // so it outlives the row.
    c->m_nPlanChecked = value.toInt();
    analyseDataChange();
    emit dataChanged(index, index);
    return true;
}

void LocalRecOperatModel::setSavePath(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_savePath = path;
}

// Takes in the channels that have a strategy and that the current user may schedule. insertNewRow
// does not notify the views, so one reset after the loop covers all rows.
void LocalRecOperatModel::Initdata()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree) {
        for (ztChannelData* c : tree->channels())
            if (c && c->m_nRecordStrategyId != -1 && maySchedule(c))
                insertNewRow(c, 10);
    }
    analyseDataChange();
    updataTable();
}

// Adds the channel if it has no status yet; for a known one only the status changes. The caller
// refreshes the views.
void LocalRecOperatModel::insertNewRow(ztChannelData* channel, int status)
{
    if (!channel)
        return;
    if (!m_status.contains(channel)) {
        QMutexLocker lock(&m_mutex);
        if (!m_channels.contains(channel->m_id)) {
            // A channel whose tree goes (a reload, a test's tree) leaves the
            // table and the recorder with it; no pointer to it stays behind.
            const quint64 id = channel->m_id;
            // Direct, so that the row is gone before the destruction completes; a queued call
            // would leave the pointer in the maps for a while.
            connect(channel, &QObject::destroyed, this, [this, channel, id] { forgetChannel(channel, id); },
                    Qt::DirectConnection);
        }
        m_channels.insert(channel->m_id, channel);
    }
    m_status.insert(channel, status);
}

void LocalRecOperatModel::localRecordStatusChanegeRes(ztChannelData* channel, int status)
{
    // A queued status may name a channel that has gone since: only a row of
    // the table, or a channel of the tree joining it (status 10), counts.
    if (!channel)
        return;
    // The lookup and the search below only compare pointers. The channel is not followed until it
    // is known to be in the table or in the tree.
    if (!m_status.contains(channel)) {
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        bool inTree = false;
        if (tree && status == 10)
            for (const ztChannelData* c : tree->channels())
                inTree = inTree || c == channel;
        if (!inTree)
            return;
    }
    insertNewRow(channel, status);
    analyseDataChange();
    updataTable();
}

// Runs while the channel is being destroyed, so the pointer serves as a key only and must not be
// dereferenced here.
void LocalRecOperatModel::forgetChannel(ztChannelData* channel, quint64 id)
{
    {
        QMutexLocker lock(&m_mutex);
        if (ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator())
            recorder->forgetChannel(channel);
        // The entry is removed only if it still holds this object; a newer channel under the same
        // id keeps its row.
        if (m_channels.value(id) == channel)
            m_channels.remove(id);
    }
    m_status.remove(channel);
    updataTable();
}

// Unlike forgetChannel this works on a living channel, so its start mark and check are reset too,
// and it comes back unchecked if it is added again.
void LocalRecOperatModel::removeitem(ztChannelData* channel)
{
    if (!channel || !m_channels.contains(channel->m_id))
        return;
    channel->m_bPlanStart = false;
    channel->m_nPlanChecked = 0;
    m_channels.remove(channel->m_id);
    m_status.remove(channel);
    analyseDataChange();
    updataTable();
}

// Tells the header 0 for none checked, 2 for all and 1 for some: 3 checked of 5 give 1. The zero
// test comes first, so an empty table reports 0 and not all checked.
void LocalRecOperatModel::analyseDataChange()
{
    int checked = 0;
    for (const ztChannelData* c : m_channels)
        checked += c->m_nPlanChecked == 2 ? 1 : 0;
    emit checkStateToHeaderView(checked == 0 ? 0 : checked == m_channels.size() ? 2 : 1);
}

// Sets all rows to one state. checkStateToHeaderView is not emitted, so the header gets no echo of
// a change it asked for.
void LocalRecOperatModel::onCheckStateChange(int state)
{
    beginResetModel();
    for (ztChannelData* c : m_channels)
        c->m_nPlanChecked = state;
    endResetModel();
}

// A full reset, since a channel added or removed can shift every row after it in the id order.
void LocalRecOperatModel::updataTable()
{
    beginResetModel();
    endResetModel();
}

// The lists are captured by value, so the job does not depend on the caller's copies. Deleting the
// old schedules and saving the new ones share one transaction where it could be begun; the commit
// is made only in that case.
void LocalRecOperatModel::saveLocalRecordSche(QList<quint64> channelIds, QMap<quint64, ztChannelData*> channels)
{
    ZTLocalRecordScheduleTable* table = m_pScheduleTable;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->postSqlexec([table, channelIds, channels](ztDataBase* db) {
        const bool begun = db && ztDataBase::beginTransaction(db);
        table->delPartLocalRecodSchedules(channelIds, db);
        table->saveLocalRecordSchedule(channels, db);
        if (begun)
            ztDataBase::commitTransaction(db);
    });
    updataTable();
}

// Takes the lock, so it must not be called by code that already holds m_mutex.
int LocalRecOperatModel::getRecordChs()
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const ztChannelData* c : m_channels)
        n += c->m_bPlanStart ? 1 : 0;
    return n;
}

// Starts nothing itself: it stores the path and marks the channels. Those already marked are
// passed over, so a running channel's status is not set back to 12.
void LocalRecOperatModel::StartCheckedRecord(QString savePath)
{
    QMutexLocker lock(&m_mutex);
    m_savePath = savePath;
    for (ztChannelData* c : m_channels) {
        if (c->m_nPlanChecked == 0 || c->m_bPlanStart)
            continue;
        m_status.insert(c, 12);
        c->m_bPlanStart = true;
    }
    // The lock is still held here, and views may call rowCount and data during the reset, so those
    // two work without taking it.
    updataTable();
}

// Answers by signal in both cases: recThreadStop at shutdown, otherwise StopRecordComplete.
void LocalRecOperatModel::StopCheckedRecord(bool atShutdown)
{
    ZtFileWorker* worker = ZTLocalRecordOperator::m_pRecordThreadWrap;
    if (!worker || !worker->isRunning()) {
        // No recorder runs: nothing to stop, reported later as the worker would.
        QMetaObject::invokeMethod(
            this, [this, atShutdown] { atShutdown ? emit recThreadStop() : emit StopRecordComplete(); },
            Qt::QueuedConnection);
        return;
    }
    // The job uses this model on the worker, which is why stopJob guards the map with m_mutex.
    worker->postWork([this, atShutdown] { stopJob(atShutdown); });
}

void LocalRecOperatModel::stopJob(bool atShutdown)
{
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    {
        QMutexLocker lock(&m_mutex);
        // Must come before the loop, which clears m_bPlanStart: the schedules are handed over with
        // the marks as they were before the stop.
        if (atShutdown)
            m_pScheduleTable->modifyLocalRecordSchedule(m_channels);
        const QMap<quint64, ztChannelData*> snapshot = m_channels;
        for (ztChannelData* c : snapshot) {
            qCDebug(ztDebugLog) << "ch name:" << c->itemName() << "ID:" << c->m_id << "addr:" << static_cast<void*>(c);
            // Unchecked channels are logged but otherwise left as they are.
            if (c->m_nPlanChecked == 0)
                continue;
            c->m_bPlanStart = false;
            if (recorder) {
                recorder->stopRecord(c, 2, atShutdown, true);
                recorder->removeChIdsMap(c);
                // The worker leaves m_status alone and sends the new status out as a signal.
                emit recorder->localRecordStatusChanegeReq(c, 2);
            }
        }
        // Done once, after all the stops, and still under the lock.
        if (ZTLocalRecordFileInfosMng* index = Model_ServiceLocator::getLocalRecFiles())
            index->saveStopFile();
    }
    // The lock has been released by now, so a receiver called directly can use getRecordChs or
    // another method that takes it.
    if (atShutdown) {
        ZTLocalRecordOperator::m_pRecordThreadWrap->stopWork();
        emit recThreadStop();
    } else {
        emit StopRecordComplete();
    }
}

// --- delegate ---------------------------------------------------------------------

void LocalRecDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    // Leaves out the focus rectangle around the current cell; the option is const, hence the copy.
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
}

// Only state 2 is drawn as checked. editorEvent calls this as well, so the box it tests against
// the mouse is the one that was drawn.
void LocalRecDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == 0) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(Qt::CheckStateRole).toInt() == 2 ? Qt::Checked : Qt::Unchecked;
    }
}

// Toggles the check box on the press, and only when the press falls inside the box itself.
bool LocalRecDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const Qt::ItemFlags f = model->flags(index);
    if (index.column() == 0 && (f & Qt::ItemIsEnabled) && (f & Qt::ItemIsUserCheckable) &&
        event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        QStyleOptionViewItem o(option);
        // Without this the option has no check indicator and the style could not give the right
        // rectangle for it.
        initStyleOption(&o, index);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, w);
        if (box.contains(e->pos())) {
            const int now = index.data(Qt::CheckStateRole).toInt();
            // Any state other than 2 becomes 2, so a click never leaves a row partly checked.
            model->setData(index, now == 2 ? 0 : 2, Qt::CheckStateRole);
            return true;
        }
        return false;
    }
    // The base class toggles a checkable item on release. Passing the release on would undo the
    // change made by the press.
    if (index.column() == 0 && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick))
        return false;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
