#include "previewfacelist.h"

#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "model_servicelocator.h"
#include "previewfacelistitem.h"
#include "ztequipmentmodel.h"
#include "zttreemodel.h"

#include <QAbstractItemDelegate>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>

PreViewFaceList::PreViewFaceList(QWidget* parent) : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    init();
    setContentsMargins(8, 0, 8, 0);
    setSpacing(8);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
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
    // The card menu and its actions come with the face-alarm actions.
}

PreViewFaceListItem* PreViewFaceList::entryAt(int row) const
{
    return qobject_cast<PreViewFaceListItem*>(itemWidget(item(row)));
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
    // Made in the view: moving a finished card into it restyled its whole tree.
    addFaceItem(new PreViewFaceListItem(alarm, viewport()));
}

void PreViewFaceList::addFaceItem(PreViewFaceListItem* entry)
{
    const int value = m_pScrollBar->value();
    while (count() >= kMaxRows) {
        if (m_curItem && m_curItem == entryAt(count() - 1)) {
            m_curItem = nullptr;
            m_curAlarm = QJsonObject();
        }
        delete takeItem(count() - 1); // the view deletes the row's entry widget
    }
    auto* row = new QListWidgetItem;
    row->setSizeHint(entry->size());
    insertItem(0, row);
    setItemWidget(row, entry);
    entry->hide(); // shown when the placing finds it in view
    dealWithCurScrollVal(value);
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
    auto* entry = qobject_cast<PreViewFaceListItem*>(itemWidget(row));
    m_curItem = entry;
    if (entry && entry->m_pDevice && event->button() != Qt::LeftButton)
        diskReadFinishResp({entry->getObj()});
}

void PreViewFaceList::mouseMoveEvent(QMouseEvent*) {}

void PreViewFaceList::contextMenuEvent(QContextMenuEvent* event)
{
    // No menu yet: a press that paused the delivery lets it run again at once.
    event->accept();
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
    if (m_placing)
        return;
    m_placing = true;
    executeDelayedItemsLayout();
    const QRect view = viewport()->rect();
    QList<QPointer<QWidget>> placed;
    const int rows = count();
    if (rows > 0 && view.height() > 0) {
        QStyleOptionViewItem option = viewOptions();
        // Scrolled per item: the scroll value is near the first row in view.
        int first = qBound(0, m_pScrollBar->value(), rows - 1);
        while (first > 0 && visualRect(indexFromItem(item(first - 1))).bottom() >= view.top())
            --first;
        while (first < rows - 1 && visualRect(indexFromItem(item(first))).bottom() < view.top())
            ++first;
        for (int row = first; row < rows; ++row) {
            QListWidgetItem* it = item(row);
            const QModelIndex index = indexFromItem(it);
            option.rect = visualRect(index);
            if (option.rect.top() > view.bottom())
                break;
            QWidget* card = itemWidget(it);
            if (!card || !option.rect.isValid())
                continue;
            if (QAbstractItemDelegate* delegate = itemDelegate(index))
                delegate->updateEditorGeometry(card, option, index);
            card->show();
            placed.append(card);
        }
    }
    for (const QPointer<QWidget>& card : qAsConst(m_placed))
        if (card && !placed.contains(card))
            card->hide();
    m_placed = placed;
    m_placing = false;
}

void PreViewFaceList::removeRows(quint64 deviceId)
{
    for (int i = 0; i < count();) {
        PreViewFaceListItem* entry = entryAt(i);
        if (entry && entry->m_pDevice && quint64(entry->m_pDevice->m_ID) == deviceId) {
            if (m_curItem == entry) {
                m_curItem = nullptr;
                m_curAlarm = QJsonObject();
            }
            delete takeItem(i);
        } else {
            ++i;
        }
    }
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
