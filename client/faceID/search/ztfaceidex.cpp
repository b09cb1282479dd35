#include "ztfaceidex.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztequipmentmodel.h"
#include "ztfaceid.h"
#include "ztflowlayout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

// --- one tile ---------------------------------------------------------------------------------

ZTFaceDevItem::ZTFaceDevItem(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ZTFaceDevItem"));
    resize(165, 127);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    m_pLabPic = new QLabel(this);
    m_pLabPic->setObjectName(QStringLiteral("m_pLabPic"));
    m_pLabPic->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pLabPic->setMinimumSize(0, 0);
    m_pLabPic->setAlignment(Qt::AlignCenter);
    m_pLabName = new QLabel(QStringLiteral("DevName"), this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pLabName->setMinimumHeight(20);
    m_pLabName->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pLabPic);
    layout->addWidget(m_pLabName);
    m_pLabPic->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("faceID/face_dev"), true, QString())));
}

ZTFaceDevItem::~ZTFaceDevItem() = default;

void ZTFaceDevItem::setDevName(const QString& name)
{
    m_pLabName->setText(name);
}

// --- the grid ---------------------------------------------------------------------------------

ZTFaceDevWidget::ZTFaceDevWidget(QWidget* parent) : QFrame(parent)
{
    m_pFlow = new ZTFlowlayout(this, 22, 18, 18);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ZTFaceDevWidget::~ZTFaceDevWidget() = default;

QList<ZTFaceDevItem*> ZTFaceDevWidget::tiles() const
{
    QList<ZTFaceDevItem*> out;
    for (int i = 0; i < m_pFlow->count(); ++i)
        if (auto* t = qobject_cast<ZTFaceDevItem*>(m_pFlow->itemAt(i)->widget()))
            out << t;
    return out;
}

ZTFaceDevItem* ZTFaceDevWidget::tileOf(quint64 id) const
{
    for (auto it = m_tiles.constBegin(); it != m_tiles.constEnd(); ++it)
        if (it.value() == id)
            return it.key();
    return nullptr;
}

void ZTFaceDevWidget::addTile(DeviceIteminfo* device)
{
    auto* tile = new ZTFaceDevItem(this);
    tile->setDevName(device->m_Name);
    tile->installEventFilter(this);
    m_tiles.insert(tile, quint64(device->m_ID));
    m_pFlow->addWidget(tile);
    if (!device->isOnlineDev())
        tile->setEnabled(false);
    tile->show();
}

void ZTFaceDevWidget::OnAddDevsForFaceID()
{
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        for (DeviceIteminfo* d : devices->getSupportFaceOPDev())
            addTile(d);
}

void ZTFaceDevWidget::OnAddDevsForLogSearch()
{
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        for (DeviceIteminfo* d : devices->getSupportRemoteLogOPDev())
            addTile(d);
}

void ZTFaceDevWidget::delWidgetForDevDel(quint64 id)
{
    ZTFaceDevItem* tile = tileOf(id);
    if (!tile)
        return;
    m_pFlow->removeWidget(tile);
    m_tiles.remove(tile);
    delete tile;
}

void ZTFaceDevWidget::OnDevConnectStatusChange(quint64 id)
{
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* device = devices ? devices->getDevItemByID(id) : nullptr;
    if (!device)
        return;
    ZTFaceDevItem* tile = tileOf(id);
    const bool online = device->isOnlineDev();
    if (!tile) {
        if (device->m_SupportFaceOP && online)
            addTile(device);
    } else if (!online) {
        tile->setEnabled(false);
    } else if (!device->m_SupportFaceOP) {
        delWidgetForDevDel(id);
    } else {
        tile->setEnabled(true);
    }
}

bool ZTFaceDevWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto* tile = qobject_cast<ZTFaceDevItem*>(watched))
            if (tile->isEnabled() && m_tiles.contains(tile))
                emit openFaceIDOPReq(m_tiles.value(tile));
    return false;
}

// --- the page ---------------------------------------------------------------------------------

ZTFaceIDEx::ZTFaceIDEx(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ZTFaceIDEx"));
    resize(1024, 728);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(2);
    outer->setContentsMargins(4, 4, 4, 4);
    m_pBtnBack = new QPushButton(this);
    m_pBtnBack->setObjectName(QStringLiteral("m_pBtnBack"));
    auto* backRow = new QHBoxLayout;
    backRow->addWidget(m_pBtnBack);
    backRow->addStretch();
    outer->addLayout(backRow);
    m_pStackedWidget = new QStackedWidget(this);
    m_pStackedWidget->setObjectName(QStringLiteral("m_pStackedWidget"));
    outer->addWidget(m_pStackedWidget);
    m_pDevPage = new QWidget;
    m_pDevPage->setObjectName(QStringLiteral("m_pDevPage"));
    auto* page = new QVBoxLayout(m_pDevPage);
    page->setObjectName(QStringLiteral("verticalLayout"));
    page->setSpacing(0);
    page->setContentsMargins(0, 0, 0, 0);
    m_pLabFaceDevTitle = new QLabel(QStringLiteral("Please select a device to operate (double click)"), m_pDevPage);
    m_pLabFaceDevTitle->setObjectName(QStringLiteral("m_pLabFaceDevTitle"));
    m_pLabFaceDevTitle->setMinimumHeight(44);
    page->addWidget(m_pLabFaceDevTitle);
    scrollArea = new QScrollArea(m_pDevPage);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* inner = new QVBoxLayout(contents);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    m_pFaceDevWidget = new ZTFaceDevWidget(contents);
    m_pFaceDevWidget->setObjectName(QStringLiteral("m_pFaceDevWidget"));
    inner->addWidget(m_pFaceDevWidget);
    scrollArea->setWidget(contents);
    page->addWidget(scrollArea);
    m_pStackedWidget->addWidget(m_pDevPage);
    Init();
    CreateConnect();
}

ZTFaceIDEx::~ZTFaceIDEx()
{
    // The animations refer to the pages; they go first.
    delete m_pGroup;
    if (m_pCurDev)
        m_pCurDev->m_bFaceOpOpen = false;
}

void ZTFaceIDEx::Init()
{
    m_pFaceDevWidget->OnAddDevsForFaceID();
    m_pLabFaceDevTitle->setText(LoadStringFromID(804));
    m_pBtnBack->setText(LoadStringFromID(9353));
    m_pBtnBack->hide();
}

void ZTFaceIDEx::CreateConnect()
{
    connect(m_pFaceDevWidget, &ZTFaceDevWidget::openFaceIDOPReq, this, &ZTFaceIDEx::openFacePage);
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
        connect(devices, &ZTEquipmentModel::delDevForVMSOpReq, this, &ZTFaceIDEx::delDevForFaceIDRsp);
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this, &ZTFaceIDEx::OnDevConnectStatusChange);
    }
    connect(m_pBtnBack, &QPushButton::clicked, this, &ZTFaceIDEx::goBackMainRsp);
    connect(m_pStackedWidget, &QStackedWidget::currentChanged, this,
            [this](int index) { m_pBtnBack->setVisible(index == 1 && m_pFaceID); });
}

void ZTFaceIDEx::openFacePage(quint64 id)
{
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* device = devices ? devices->getDevItemByID(id) : nullptr;
    if (!device)
        return;
    if (device != m_pCurDev.data()) {
        if (m_pCurDev)
            m_pCurDev->m_bFaceOpOpen = false;
        dropFacePage();
        m_pCurDev = device;
        device->m_bFaceOpOpen = true;
        m_pFaceID = new ZTFaceID(device, m_pStackedWidget);
        m_pFaceID->setFaceSearch(true);
        connect(m_pFaceID, &ZTFaceID::goBackMainWidget, this, &ZTFaceIDEx::goBackMainRsp);
        m_pStackedWidget->addWidget(m_pFaceID);
    }
    if (m_pStackedWidget->currentIndex() == 0)
        OnSwitchPage(m_pDevPage, m_pFaceID, -1);
}

void ZTFaceIDEx::dropFacePage()
{
    if (!m_pFaceID)
        return;
    // A slide running with the page stops first.
    delete m_pGroup;
    m_pGroup = nullptr;
    m_pOut = m_pIn = nullptr;
    m_pStackedWidget->removeWidget(m_pFaceID);
    disconnect(m_pFaceID, &ZTFaceID::goBackMainWidget, this, &ZTFaceIDEx::goBackMainRsp);
    delete m_pFaceID;
    m_pFaceID = nullptr;
    m_pStackedWidget->setCurrentWidget(m_pDevPage);
    m_pDevPage->setGeometry(m_pStackedWidget->rect());
    m_pBtnBack->hide();
}

void ZTFaceIDEx::goBackMainRsp()
{
    if (m_pFaceID && m_pStackedWidget->currentWidget() == m_pFaceID)
        OnSwitchPage(m_pFaceID, m_pDevPage, 1);
}

void ZTFaceIDEx::OnSwitchPage(QWidget* from, QWidget* to, int direction)
{
    if (!from || !to)
        return;
    delete m_pGroup; // its animations with it
    const QRect r = from->geometry();
    const int w = r.width(), h = r.height();
    m_pOut = new QPropertyAnimation(from, "geometry");
    m_pOut->setDuration(800);
    m_pOut->setStartValue(r);
    m_pOut->setEndValue(QRect(direction * w, 0, w, h));
    to->show();
    m_pIn = new QPropertyAnimation(to, "geometry");
    m_pIn->setDuration(800);
    m_pIn->setStartValue(QRect(-direction * w, 0, w, h));
    m_pIn->setEndValue(r);
    m_pGroup = new QParallelAnimationGroup(this);
    m_pGroup->addAnimation(m_pOut);
    m_pGroup->addAnimation(m_pIn);
    connect(m_pGroup, &QParallelAnimationGroup::finished, this, [this] {
        if (m_pStackedWidget->currentIndex() == 0 && m_pFaceID)
            m_pStackedWidget->setCurrentWidget(m_pFaceID);
        else
            m_pStackedWidget->setCurrentWidget(m_pDevPage);
    });
    m_pGroup->start();
}

void ZTFaceIDEx::delDevForFaceIDRsp(quint64 id)
{
    m_pFaceDevWidget->delWidgetForDevDel(id);
    if (m_pCurDev && quint64(m_pCurDev->m_ID) == id) {
        dropFacePage();
        m_pCurDev = nullptr;
    }
}

void ZTFaceIDEx::OnDevConnectStatusChange(quint64 id)
{
    m_pFaceDevWidget->OnDevConnectStatusChange(id);
}

DeviceIteminfo* ZTFaceIDEx::currentDevice() const
{
    return m_pCurDev.data();
}
