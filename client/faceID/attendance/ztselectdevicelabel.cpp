#include "ztselectdevicelabel.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "ztpopmenuwidget.h"
#include "zttreemodel.h"

#include <QAction>
#include <QMouseEvent>

ztSelectDeviceLabel::ztSelectDeviceLabel(QWidget* parent) : QLabel(parent)
{
    init();
}

void ztSelectDeviceLabel::init()
{
    m_pMenu = new ztPopMenuWidget(this);
    const ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    m_pMenu->setStyleSheet(settings && settings->m_bLightMenus
                               ? QStringLiteral("background-color:#FFFFFF;font-size: 20px;")
                               : QStringLiteral("background-color:#2b3741;font-size: 20px;"));
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this, &ztSelectDeviceLabel::updataDevLogin);
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &ztTreeModel::UpdataConfig, this, &ztSelectDeviceLabel::updataDevLogin);
    fillList();
}

void ztSelectDeviceLabel::fillList()
{
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    if (!devices)
        return;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    for (DeviceIteminfo* device : devices->devices()) {
        if (!device || !device->m_SupportFaceOP || device->m_FaceGroups.isEmpty() || !device->isOnlineDev())
            continue;
        auto* action = new QAction(device->m_Name, nullptr);
        if (ztGroupData* group = tree ? tree->getGroupByGrpID(device->m_GroupID) : nullptr)
            action->setIcon(group->icon(361));
        connect(action, &QAction::triggered, this, &ztSelectDeviceLabel::actionTriggered);
        m_pMenu->addAction(action);
    }
}

void ztSelectDeviceLabel::setFirstDevice()
{
    const ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    const quint64 id = settings ? settings->sceneAttendanceDevice.value() : ~quint64(0);
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* remembered = devices ? devices->getDevItemByID(id) : nullptr;
    if (id != ~quint64(0) && remembered) {
        m_pCurDevice = remembered;
        emit setCurDevice(remembered);
        return;
    }
    const QList<QAction*> entries = m_pMenu->actions();
    if (!entries.isEmpty()) {
        emit entries.first()->triggered(false);
        return;
    }
    emit setCurDevice(nullptr);
}

void ztSelectDeviceLabel::actionTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    if (!devices)
        return;
    // By name: a name several devices share announces each of them in turn.
    const QString name = action->text();
    for (DeviceIteminfo* device : devices->devices()) {
        if (device && device->m_Name == name) {
            m_pCurDevice = device;
            emit setCurDevice(device);
        }
    }
}

void ztSelectDeviceLabel::updataDevLogin()
{
    const QList<QAction*> entries = m_pMenu->actions();
    for (QAction* action : entries) {
        m_pMenu->removeAction(action);
        delete action;
    }
    m_pMenu->clear();
    fillList();
    setFirstDevice();
    emit setCurDevStatus();
}

void ztSelectDeviceLabel::mousePressEvent(QMouseEvent*)
{
    m_pMenu->move(mapToGlobal(pos()) + QPoint(width(), 0));
    m_pMenu->show();
}

void ztSelectDeviceLabel::enterEvent(QEvent*)
{
    setCursor(Qt::PointingHandCursor);
}

void ztSelectDeviceLabel::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
}
