/*
 * Builds a page of three tabs and passes signals between them. Devices picked in the search tab
 * are fetched from it and handed to the device table, and the table's channel updates go on to the
 * groups. Each of the three pages can start and stop a wait, and they share one dialog pointer for
 * it.
 */
#include "ztequipmentmanagement.h"

#include "cxmllanguage.h"
#include "waitingdialog.h"
#include "widget_device_group.h"
#include "widget_device_online.h"
#include "widget_device_table.h"

#include <QGridLayout>
#include <QPalette>
#include <QTabWidget>

ZTEquipmentmanagement::ZTEquipmentmanagement(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ZTEquipmentmanagement"));
    resize(1129, 515);
    // This call has to come first: the steps after it use the tab widget and the pages without a
    // null check.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

ZTEquipmentmanagement::~ZTEquipmentmanagement()
{
    // The page may go while a wait is still running, so the wait is ended here too.
    stopWaitForDialg();
}

void ZTEquipmentmanagement::CreateWidget()
{
    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_pTable = new widget_device_table(this);
    m_pOnline = new Widget_Device_Online(this);
    // The tabs are added without a text. Their order gives the indexes 0, 1 and 2 that
    // translateLanguage() uses, so a tab put in between would shift the titles.
    m_pTabWidget->addTab(m_pTable, QString());
    m_pGroup = new widget_device_group(this);
    m_pTabWidget->addTab(m_pOnline, QString());
    m_pTabWidget->addTab(m_pGroup, QString());
    m_pTabWidget->setCurrentIndex(0);
}

void ZTEquipmentmanagement::CreateConnection()
{
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, &ZTEquipmentmanagement::TabWidgetCurIndexChanged);
    connect(m_pOnline, &Widget_Device_Online::AddOnlineDeviceRequest, this,
            &ZTEquipmentmanagement::AddOnlineDeviceRespone);
    connect(m_pTable, &widget_device_table::StartWaitForDialgRequest, this, &ZTEquipmentmanagement::startWaitForDialg);
    connect(m_pTable, &widget_device_table::StopWaitForDialgRequest, this, &ZTEquipmentmanagement::stopWaitForDialg);
    connect(m_pOnline, &Widget_Device_Online::StartWaitForDialgRequest, this, &ZTEquipmentmanagement::startWaitForDialg);
    connect(m_pOnline, &Widget_Device_Online::StopWaitForDialgRequest, this, &ZTEquipmentmanagement::stopWaitForDialg);
    connect(m_pGroup, &widget_device_group::StartWaitForDialgRequest, this, &ZTEquipmentmanagement::startWaitForDialg);
    connect(m_pGroup, &widget_device_group::StopWaitForDialgRequest, this, &ZTEquipmentmanagement::stopWaitForDialg);
    // This signal runs straight from the table to the groups, with no slot of this class between
    // them.
    connect(m_pTable, &widget_device_table::UpdataChannelTable, m_pGroup, &widget_device_group::updatachnTable);
}

void ZTEquipmentmanagement::CreateLayout()
{
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(m_pTabWidget, 0, 0);
}

void ZTEquipmentmanagement::SetStyle()
{
    m_pTabWidget->setMinimumSize(1000, 380);
    m_pTabWidget->setTabShape(QTabWidget::Rounded);
    m_pTabWidget->setStyleSheet(QStringLiteral("QTabBar::tab{width:200}"));
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, QColor(245, 247, 248));
    setPalette(p);
    // A child widget does not fill its background from the palette by default, so the colour set
    // above would not show without this.
    setAutoFillBackground(true);
}

void ZTEquipmentmanagement::translateLanguage()
{
    m_pTabWidget->setTabText(0, LoadStringFromID(575));
    m_pTabWidget->setTabText(1, LoadStringFromID(576));
    m_pTabWidget->setTabText(2, LoadStringFromID(577));
}

void ZTEquipmentmanagement::closeRemoteWindow()
{
    m_pTable->closeRemoteWin();
}

void ZTEquipmentmanagement::AddOnlineDeviceRespone()
{
    // The list and the position are taken before the table starts adding. The search page
    // refreshes its status last, when the table has had its chance to take the devices.
    const QList<ZTEquipment*> found = m_pOnline->getAddDeviceLs();
    const QPoint centre = m_pOnline->getCenterPos();
    m_pTable->addOnlineDevice(found, centre);
    m_pOnline->updateDeviceLsStatus();
}

void ZTEquipmentmanagement::startWaitForDialg(int x, int y)
{
    // Both slots pass the same member, so a stop from one page also ends a wait that another page
    // started.
    WaitingDialog::runCentred(m_pWaiting, this, x, y);
}

void ZTEquipmentmanagement::stopWaitForDialg()
{
    WaitingDialog::finish(m_pWaiting);
}
