#include "previewfacelist.h"

#include "addfacetogrpwidget.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceiteminfo.h"
#include "model_msghelper.h"
#include "widget_playback_fisheye.h"
#include "ztpopmenuwidget.h"
#include "faceoperateobj.h"
#include "model_servicelocator.h"
#include "previewfacelistitem.h"
#include "ztequipmentmodel.h"
#include "zttreemodel.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QDateTime>
#include <QTimer>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionViewItem>

PreViewFaceList::PreViewFaceList(QWidget* parent) : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    init();
    setContentsMargins(8, 0, 8, 0);
    setSpacing(8);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // However a row goes, its card is let go with it.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        for (int r = first; r <= last; ++r)
            releaseRow(item(r));
    });
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        for (int r = 0; r < count(); ++r)
            releaseRow(item(r));
    });
}

// The base view clears its model after this part is gone.
PreViewFaceList::~PreViewFaceList()
{
    disconnect(model(), nullptr, this, nullptr);
    delete m_pMenu;
    delete m_pPlayerFrame.data();
}

void PreViewFaceList::init()
{
    m_pFaceObj = Model_ServiceLocator::getFaceOperateObj();
    m_pScrollBar = verticalScrollBar();
    if (m_pFaceObj) {
        connect(m_pFaceObj, &FaceOperateObj::previewFaceAlarm, this, &PreViewFaceList::receiveFaceAlarm);
        connect(this, &PreViewFaceList::mouseMoveinList, m_pFaceObj, &FaceOperateObj::PauseFaceTimer);
        connect(this, &PreViewFaceList::mouseMoveoutList, m_pFaceObj, &FaceOperateObj::RestartFaceTimer);
    }
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &ztTreeModel::removeFaceList, this, &PreViewFaceList::removeFaceListByDev);
    // Every deleted device's cards go, online or not when it was deleted.
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &ZTEquipmentModel::delDevForVMSOpReq, this, &PreViewFaceList::removeFaceListByDevId);
    createMenu();
}

void PreViewFaceList::createMenu()
{
    m_pMenu = new ztPopMenuWidget;
    m_pMenu->setObjectName(QStringLiteral("faceAlarmMenu"));
    m_pActPlayback = new QAction(LoadStringFromID(927), this);
    m_pActModify = new QAction(LoadStringFromID(1010), this);
    m_pActAdd = new QAction(LoadStringFromID(767), this);
    m_pActShow = new QAction(LoadStringFromID(1011), this);
    for (QAction* a : {m_pActPlayback, m_pActModify, m_pActAdd, m_pActShow})
        m_pMenu->addAction(a);
    connect(m_pActPlayback, &QAction::triggered, this, &PreViewFaceList::playback);
    connect(m_pActModify, &QAction::triggered, this, &PreViewFaceList::slotModifyInfo);
    connect(m_pActAdd, &QAction::triggered, this, &PreViewFaceList::slotAdd);
    connect(m_pActShow, &QAction::triggered, this, &PreViewFaceList::slotShowInfo);
}

namespace {
const int kAlarmRole = Qt::UserRole;
const int kDeviceRole = Qt::UserRole + 1;
// Spare cards beyond the rows in view: a scroll of a few rows, and a card of
// each look the rows coming in may need.
const int kMaxSpare = 8;
} // namespace

PreViewFaceListItem* PreViewFaceList::entryAt(int row) const
{
    return m_cards.value(item(row));
}

QJsonObject PreViewFaceList::alarmAt(int row) const
{
    QListWidgetItem* it = item(row);
    return it ? it->data(kAlarmRole).toJsonObject() : QJsonObject();
}

bool PreViewFaceList::isDevExist(const QJsonObject& alarm) const
{
    const quint64 id = alarm.value(QStringLiteral("UniquelyId")).toString().section(QLatin1Char('-'), 0, 0).toULongLong();
    if (Model_ServiceLocator::zt_nLoginType != 0)
        return false;
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    return devices && devices->getDevItemByID(id);
}

void PreViewFaceList::receiveFaceAlarm(const QJsonObject& alarm)
{
    if (!alarm.contains(QStringLiteral("GrpId")) && !alarm.contains(QStringLiteral("Id"))
        && alarm.value(QStringLiteral("alarmType")).toString() == QLatin1String("FaceInfo"))
        return;
    if (!isDevExist(alarm))
        return;
    // Every listed alarm marks its channel, whether its row is in view or not.
    PreViewFaceListItem::raiseAlarmMark(alarm);
    insertAlarmRow(alarm);
}

void PreViewFaceList::addFaceItem(PreViewFaceListItem* entry)
{
    if (!entry)
        return;
    if (entry->parentWidget() != viewport())
        entry->setParent(viewport());
    entry->hide();
    m_spare.prepend(entry); // the new row at the top takes it when in view
    insertAlarmRow(entry->getObj());
}

QListWidgetItem* PreViewFaceList::insertAlarmRow(const QJsonObject& alarm)
{
    auto* row = new QListWidgetItem;
    row->setData(kAlarmRole, alarm);
    row->setData(kDeviceRole, PreViewFaceListItem::deviceIdOf(alarm));
    row->setSizeHint(PreViewFaceListItem::sizeFor(alarm));
    const int value = m_pScrollBar->value();
    if (value != 0 || !insertAtTop(row)) {
        while (count() >= kMaxRows)
            delete takeItem(count() - 1); // its card is kept for reuse
        insertItem(0, row);
        dealWithCurScrollVal(value);
    }
    placeRowsInView();
    return row;
}

bool PreViewFaceList::insertAtTop(QListWidgetItem* row)
{
    QWidget* view = viewport();
    if (!view->isVisible() || count() == 0 || !view->updatesEnabled())
        return false;
    executeDelayedItemsLayout();
    QListWidgetItem* first = item(0);
    const int before = visualItemRect(first).top();
    // The layout would repaint the whole view; what it moves is scrolled instead.
    m_inserting = true;
    view->setAttribute(Qt::WA_UpdatesDisabled, true);
    while (count() >= kMaxRows)
        delete takeItem(count() - 1); // its card is kept for reuse
    insertItem(0, row);
    executeDelayedItemsLayout();
    view->setAttribute(Qt::WA_UpdatesDisabled, false);
    m_inserting = false;
    const int dy = visualItemRect(first).top() - before;
    if (dy > 0 && dy < view->height())
        view->scroll(0, dy); // moves the cards with their pixels; the row above is painted
    else
        view->update();
    return true;
}

void PreViewFaceList::releaseRow(QListWidgetItem* row)
{
    PreViewFaceListItem* card = m_cards.take(row);
    if (!card)
        return;
    if (m_curItem == card) {
        m_curItem = nullptr;
        m_curAlarm = QJsonObject();
    }
    releaseCard(card);
}

void PreViewFaceList::releaseCard(PreViewFaceListItem* card)
{
    card->hide();
    if (m_spare.size() < kMaxSpare)
        m_spare.append(card);
    else
        card->deleteLater();
}

PreViewFaceListItem* PreViewFaceList::cardFor(const QJsonObject& alarm)
{
    // A spare of the same look only changes its texts and pictures; restyling
    // another look costs about as much as painting it, so while spares are few
    // a new card is made instead (once per look, as they come back as spares).
    const int look = PreViewFaceListItem::lookOf(alarm);
    int pick = -1;
    for (int i = 0; i < m_spare.size() && pick < 0; ++i)
        if (PreViewFaceListItem::lookOf(m_spare.at(i)->getObj()) == look)
            pick = i;
    if (pick < 0 && m_spare.size() < kMaxSpare)
        return new PreViewFaceListItem(alarm, viewport(), PreViewFaceListItem::WithoutMark);
    PreViewFaceListItem* card = m_spare.takeAt(qMax(pick, 0));
    if (card->getObj() != alarm)
        card->setAlarm(alarm);
    return card;
}

void PreViewFaceList::dealWithCurScrollVal(int value)
{
    if (value == 0 || value == m_pScrollBar->maximum())
        m_pScrollBar->setValue(value);
    else
        m_pScrollBar->setValue(value + 1);
}

void PreViewFaceList::diskReadFinishResp(const QList<QJsonObject>& records)
{
    if (!records.isEmpty())
        m_curAlarm = records.first();
}

void PreViewFaceList::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    // The row under the press (the event's own position: the cursor may have moved on).
    QListWidgetItem* row = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    if (event->button() == Qt::RightButton && m_curItem)
        emit mouseMoveinList();
    if (!row)
        return;
    PreViewFaceListItem* entry = m_cards.value(row);
    m_curItem = entry;
    if (entry && entry->m_pDevice && event->button() != Qt::LeftButton)
        diskReadFinishResp({entry->getObj()});
}

void PreViewFaceList::mouseMoveEvent(QMouseEvent*) {}

void PreViewFaceList::contextMenuEvent(QContextMenuEvent* event)
{
    QListWidget::contextMenuEvent(event);
    event->accept();
    // Only over a listed card whose alarm is the current one and whose device
    // is there; otherwise a press that paused the delivery lets it run again.
    PreViewFaceListItem* entry = m_curItem.data();
    QListWidgetItem* row = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    if (!entry || m_curAlarm.isEmpty() || !row || m_cards.value(row) != entry || entry->getObj() != m_curAlarm
        || !entry->m_pDevice) {
        emit mouseMoveoutList();
        return;
    }
    m_menuAlarm = m_curAlarm;
    m_menuDevice = entry->m_pDevice;
    m_menuKind = entry->m_nKind;
    m_pActAdd->setVisible(m_menuKind == 0);
    m_pActModify->setVisible(m_menuKind == 1);
    // A chosen action restarts the delivery when it has finished.
    if (!m_pMenu->exec(event->globalPos()))
        emit mouseMoveoutList();
}

namespace {
void runFrame(Dialog_Base& frame)
{
    frame.activateWindow();
    frame.raise();
}
} // namespace

void PreViewFaceList::slotModifyInfo()
{
    if (m_menuDevice) {
        auto* content = new FaceItemInfo(FaceItemInfo::ModifyMode, m_menuDevice, m_menuAlarm, nullptr);
        content->InitModifyWidget();
        Dialog_Base frame(content, LoadStringFromID(768), nullptr, true, 0);
        runFrame(frame);
        if (frame.exec() == 1)
            Msg().success(LoadStringFromID(1013));
    }
    emit mouseMoveoutList();
}

void PreViewFaceList::slotShowInfo()
{
    if (!m_menuDevice) {
        Msg().error(LoadStringFromID(61));
        emit mouseMoveoutList();
        return;
    }
    const int mode = m_menuKind == 2 ? FaceItemInfo::ShowObjectMode : FaceItemInfo::ShowFaceMode;
    auto* content = new FaceItemInfo(mode, m_menuDevice, m_menuAlarm, nullptr);
    content->InitShowInfoWidget(m_menuKind == 1);
    {
        Dialog_Base frame(content, LoadStringFromID(1011), nullptr, true, 0);
        runFrame(frame);
        frame.exec();
    }
    emit mouseMoveoutList();
}

void PreViewFaceList::slotAdd()
{
    int group = -1;
    bool picked = false;
    if (m_menuDevice) {
        auto* picker = new AddFaceToGrpWidget(m_menuDevice, nullptr);
        Dialog_Base frame(picker, LoadStringFromID(767), nullptr, true, 0);
        runFrame(frame);
        picked = frame.exec() == 1;
        group = picker->getGrpId();
    }
    if (picked && m_menuDevice) {
        auto* content = new FaceItemInfo(FaceItemInfo::AddMode, m_menuDevice, m_menuAlarm, nullptr);
        content->InitAddToWidget(group);
        Dialog_Base frame(content, QString(), nullptr, true, 0);
        runFrame(frame);
        if (frame.exec() == 1)
            Msg().success(LoadStringFromID(1014));
    }
    emit mouseMoveoutList();
}

void PreViewFaceList::playback()
{
    const int channel = m_menuAlarm.value(QStringLiteral("Chn")).toInt();
    QList<ztChannelData*> channels;
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        if (m_menuDevice)
            tree->getChsForDev(quint64(m_menuDevice->m_ID), channels, channel);
    if (channels.isEmpty()) {
        // The tree holds no such channel of the device: nothing to play.
        Msg().warning(LoadStringFromID(9352));
        emit mouseMoveoutList();
        return;
    }
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(
        qint64(m_menuAlarm.value(QStringLiteral("StartTime")).toVariant().toLongLong()), Qt::UTC);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(
        qint64(m_menuAlarm.value(QStringLiteral("EndTime")).toVariant().toLongLong()), Qt::UTC);
    delete m_pPlayerFrame.data(); // an earlier search still without an answer
    auto* player = new Widget_Playback_Fisheye(nullptr, 1);
    m_pPlayer = player;
    player->setFixedSize(1027, 768);
    // The frame owns the player and deletes it with itself.
    auto* frame = new Dialog_Base(player, LoadStringFromID(927), nullptr, true, 0);
    m_pPlayerFrame = frame;
    connect(player, &Widget_Playback_Fisheye::getRecSuccess, this, [this, frame](bool found) {
        QPointer<Dialog_Base> f(frame);
        if (!found) {
            frame->deleteLater();
            return;
        }
        // Run after the player's own signal has returned.
        QTimer::singleShot(0, this, [f] {
            if (!f)
                return;
            f->show();
            runFrame(*f);
            f->exec();
            f->deleteLater();
        });
    });
    player->searchRecFile(channels.first(), 0, begin, end);
    emit mouseMoveoutList();
}

void PreViewFaceList::customEvent(QEvent*) {}

// The base view places and shows all 200 cards after every insertion at the
// top, which cost several milliseconds of the event loop per pushed alarm;
// only the rows in view need a place, the rest stay hidden.
void PreViewFaceList::updateEditorGeometries()
{
    placeRowsInView();
}

void PreViewFaceList::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    placeRowsInView();
}

void PreViewFaceList::placeRowsInView()
{
    if (m_placing || m_inserting)
        return;
    m_placing = true;
    executeDelayedItemsLayout();
    const QRect view = viewport()->rect();
    struct InView {
        QListWidgetItem* row;
        QRect rect;
    };
    QList<InView> inView;
    const int rows = count();
    if (rows > 0 && view.height() > 0) {
        // Scrolled per item: the scroll value is near the first row in view.
        int first = qBound(0, m_pScrollBar->value(), rows - 1);
        while (first > 0 && visualRect(indexFromItem(item(first - 1))).bottom() >= view.top())
            --first;
        while (first < rows - 1 && visualRect(indexFromItem(item(first))).bottom() < view.top())
            ++first;
        for (int row = first; row < rows; ++row) {
            QListWidgetItem* it = item(row);
            const QRect rect = visualRect(indexFromItem(it));
            if (rect.top() > view.bottom())
                break;
            if (rect.isValid() && rect.intersects(view))
                inView.append({it, rect});
        }
    }
    // Cards of rows that left the view first: the rows coming in reuse them.
    QSet<QListWidgetItem*> keep;
    for (const InView& v : qAsConst(inView))
        keep.insert(v.row);
    for (auto i = m_cards.begin(); i != m_cards.end();) {
        if (keep.contains(i.key())) {
            ++i;
        } else if (i.value() == m_curItem) {
            i.value()->hide(); // the current entry keeps its card
            ++i;
        } else {
            releaseCard(i.value());
            i = m_cards.erase(i);
        }
    }
    QStyleOptionViewItem option = viewOptions();
    for (const InView& v : qAsConst(inView)) {
        PreViewFaceListItem* card = m_cards.value(v.row);
        if (!card) {
            card = cardFor(v.row->data(kAlarmRole).toJsonObject());
            m_cards.insert(v.row, card);
        }

        const QModelIndex index = indexFromItem(v.row);
        option.rect = v.rect;
        if (QAbstractItemDelegate* delegate = itemDelegate(index))
            delegate->updateEditorGeometry(card, option, index);
        else
            card->setGeometry(v.rect);
        card->show();
    }
    m_placing = false;
}

void PreViewFaceList::removeRows(quint64 deviceId)
{
    for (int i = 0; i < count();) {
        if (item(i)->data(kDeviceRole).toULongLong() == deviceId)
            delete takeItem(i); // its card is kept for reuse
        else
            ++i;
    }
    placeRowsInView();
}

void PreViewFaceList::removeFaceListByDev(DeviceIteminfo* device)
{
    if (!device)
        return;
    emit mouseMoveinList();
    removeRows(quint64(device->m_ID));
    emit mouseMoveoutList();
}

void PreViewFaceList::removeFaceListByDevId(quint64 id)
{
    emit mouseMoveinList();
    removeRows(id);
    emit mouseMoveoutList();
}
