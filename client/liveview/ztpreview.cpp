#include "ztpreview.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "zttreemodel.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttimescale.h"
#include "ztvideoscreen.h"
#include "ztvideoscreenlayout.h"
#include "ztvideoscreenlayoutmenu.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// How long the first opening waits for the devices' first logins.
constexpr int kOpenTickMs = 500;
constexpr int kOpenWaitMs = 15000;

} // namespace

ZTPreview::ZTPreview(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    m_pBtnLayout = new QToolButton(this);
    m_pBtnLayout->setObjectName(QStringLiteral("m_pBtnLayout"));
    m_pBtnLayout->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/layout"), true)));
    m_pBtnLayout->setIconSize(QSize(24, 24));
    m_pBtnLayout->setToolTip(LoadStringFromID(5350));

    m_pStack = new QStackedWidget(this);
    m_pVideoScreen = new ZTVideoScreen(m_pStack);
    m_pVideoScreen->setObjectName(QStringLiteral("m_pVideoScreen"));
    m_pStack->addWidget(m_pVideoScreen);

    m_pLayoutMenu = new ZTVideoScreenLayoutMenu(this);
    if (Model_ServiceLocator::zt_nLoginType == 0)
        m_pLayoutMenu->setLayoutNums(128);
    else
        m_pLayoutMenu->setLayoutNums(64);

    m_pOpenTimer = new QTimer(this);
    m_pOpenTimer->setInterval(kOpenTickMs);
    connect(m_pOpenTimer, &QTimer::timeout, this, &ZTPreview::tryFirstOpening);
    connect(m_pBtnLayout, &QToolButton::clicked, this, &ZTPreview::showLayoutMenu);
    connect(m_pLayoutMenu, &ZTVideoScreenLayoutMenu::currentIndexChanged, this, &ZTPreview::switchScreenLayout);
    connect(m_pVideoScreen, &ZTVideoScreen::ChangeScreenLayoutRequest, this, &ZTPreview::onChangeLayoutRequest);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addStretch();
    bar->addWidget(m_pBtnLayout);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addLayout(bar);
    box->addWidget(m_pStack, 1);

    switchScreenLayout(m_nCurLayout);
}

void ZTPreview::switchScreenLayout(int index)
{
    ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
    ZTVideoScreenLayout* layout = manager ? manager->getLayout(index) : nullptr;
    if (!layout)
        return;
    m_nCurLayout = index;
    m_pVideoScreen->setLayout(*layout);
}

void ZTPreview::showLayoutMenu()
{
    m_pLayoutMenu->move(m_pBtnLayout->mapToGlobal(QPoint(m_pBtnLayout->width() - m_pLayoutMenu->width(),
                                                         m_pBtnLayout->height())));
    m_pLayoutMenu->show();
    m_pLayoutMenu->raise();
}

void ZTPreview::onChangeLayoutRequest(int windows)
{
    ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
    const int index = manager ? manager->indexForWindows(qMax(1, windows)) : -1;
    if (index >= 0 && index != m_nCurLayout)
        switchScreenLayout(index);
}

void ZTPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_bOpened && !m_pOpenTimer->isActive()) {
        m_nOpenTicks = 0;
        m_pOpenTimer->start();
        tryFirstOpening();
    }
}

void ZTPreview::tryFirstOpening()
{
    if (m_bOpened) {
        m_pOpenTimer->stop();
        return;
    }
    // Waits while any device is still in its first login, so that the
    // channels open online rather than being refused as unavailable.
    bool waiting = false;
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin();
        waiting = !device || device->m_LinkState != 0;
    } else if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
        for (DeviceIteminfo* d : devices->devices())
            waiting = waiting || (d->m_LinkState == 2 && !d->isNeedCloseAutoLogin());
    }
    if (waiting && ++m_nOpenTicks * kOpenTickMs < ZtTimeScale::ms(kOpenWaitMs))
        return;
    m_pOpenTimer->stop();
    m_bOpened = true;
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        m_pVideoScreen->openAllPreview();
        return;
    }
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree && tree->getRoot())
        m_pVideoScreen->openRootRequest(tree->getRoot());
}
