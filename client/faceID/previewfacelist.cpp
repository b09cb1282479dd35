#include "previewfacelist.h"

#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "model_servicelocator.h"
#include "previewfacelistitem.h"
#include "ztequipmentmodel.h"
#include "zttreemodel.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>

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
    addFaceItem(new PreViewFaceListItem(alarm));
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
