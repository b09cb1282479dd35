/*
 * Runs a window's title strip: it keeps an ordered list of tabs, lays them out in slots of equal
 * width, and turns button, menu, mouse and drag input into signals or calls. The list, the current
 * index and the visible count are shared state. After the list grows or shrinks,
 * updateVisibleTabNum() works out how many tabs fit, and resizeTabsPositon() then places those and
 * lists the rest in the drop-down menu. A close is a request: tabCloseRequested goes out, and the
 * tab leaves when removeTab(int) is called. For a device login the bar also presents the device's
 * upgrade answers.
 */
#include "titlebar.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "deviceiteminfo.h"
#include "dialog_titlebar.h"
#include "mainwindow.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "waitingdialog.h"
#include "widget_about.h"
#include "widget_cpu.h"
#include "widget_userlogin.h"
#include "ztappsettings.h"
#include "ztdeviceupdatewidget.h"
#include "ztdevparamwrap.h"
#include "ztlog.h"
#include "ztpopmenuwidget.h"
#include "ztpushbutton.h"
#include "zttab.h"
#include "zttimescale.h"
#include "ztusertable.h"
#include "ztwindbase.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <utility>
#include <QVBoxLayout>

namespace {
QString headerPicture(const char* name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg"));
}
} // namespace

TitleBar::TitleBar(QWidget* parent) : QFrame(parent)
{
    m_mimeType = QStringLiteral("tab-drag-data");
    setAcceptDrops(true);
    if (ZTAppSettings::instance()->isVanticEdition() && Model_ServiceLocator::zt_nLoginType != 0)
        m_nTabWidth = 120;
    // The widgets come first, because the steps after this one dereference the pointers it sets.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

TitleBar::~TitleBar()
{
    // The busy dialog belongs to the parent its caller gave, not to the bar, so it has to be ended
    // here.
    stopWaitForDialg();
}

SSToolButton* TitleBar::makeButton(const char* picture)
{
    auto* b = new SSToolButton(this, false);
    b->setBorderImage(headerPicture(picture), 3, 16, 6, 0);
    b->setFixedSize(16, 16);
    return b;
}

void TitleBar::CreateWidget()
{
    const bool account = Model_ServiceLocator::zt_nLoginType == 0;
    m_pBtnMin = makeButton("home/Header/mini");
    m_pBtnMax = makeButton("home/Header/max");
    m_pBtnRestore = makeButton("home/Header/restore");
    m_pBtnClose = makeButton("home/Header/close");
    m_pBtnClose->setObjectName(QStringLiteral("CloseButton"));
    m_pBtnUserSwitch = makeButton("home/Header/userSwitch");
    m_pBtnUserSwitch->setObjectName(QStringLiteral("UserSwitchButton"));
    m_pBtnUpgrade = makeButton("home/Header/Upgrade");
    m_pBtnView = makeButton("home/Header/view");
    m_pBtnView->setObjectName(QStringLiteral("ViewButton"));
    m_pBtnPlayer = makeButton("home/Header/player");
    m_pBtnPlayer->setObjectName(QStringLiteral("PlayerButton"));
    m_pBtnDropdown = new ZtPushButton(this);
    m_pBtnDropdown->setObjectName(QStringLiteral("TabDropdownButton"));
    m_pBtnDropdown->setResName(headerPicture("home/Header/tab_dropdown"), QSize(24, 56), QString());

    m_pTitleLabel = new QLabel(this);
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    m_pTitleLabel->setObjectName(QStringLiteral("TitleBarTitle"));
    m_pSubTitleLabel = new QLabel(this);
    m_pSubTitleLabel->setAlignment(Qt::AlignCenter);
    m_pSubTitleLabel->setObjectName(QStringLiteral("TitleBarSubTitle"));
    m_pTitleLabel->hide();
    m_pSubTitleLabel->hide();

    m_pUserMenu = new ztPopMenuWidget(this);
    m_pActLock = m_pUserMenu->addAction(QIcon(headerPicture("home/Header/lock")), QString());
    // Exists for an account login alone. Code that uses the pointer later tests it for null.
    if (account)
        m_pActSwitchUser = m_pUserMenu->addAction(QIcon(headerPicture("home/Header/user")), QString());
    m_pActAbout = m_pUserMenu->addAction(QIcon(headerPicture("home/Header/about")), QString());
    m_pActHelp = m_pUserMenu->addAction(QIcon(headerPicture("home/Header/help")), QString());
    // Made for both kinds of login, since the connections and texts use it without a test, but it
    // enters the menu just for a device login.
    m_pActLogout = new QAction(QIcon(headerPicture("home/Header/shutdown")), QString(), this);
    m_pActLogout->setVisible(false);
    if (!account) {
        m_pActLogout->setVisible(true);
        m_pUserMenu->addAction(m_pActLogout);
    }

    m_pViewMenu = new ztPopMenuWidget(this);
    for (int i = 0; i < 3; ++i) {
        m_pViewActions[i] = m_pViewMenu->addAction(QString());
        m_pViewActions[i]->setCheckable(true);
    }
    // The first size stays hidden, yet it is still connected, translated and returned by
    // viewActions().
    m_pViewActions[0]->setVisible(false);

    m_pTabMenu = new ztPopMenuWidget(this);

    // Marks the gap where a dragged tab would land; dropIndexAt() moves it.
    m_pDropIndicator = new QWidget(this);
    m_pDropIndicator->setStyleSheet(QStringLiteral("background-color:red"));
    m_pDropIndicator->hide();

    m_pCpu = new Widget_Cpu(this);

    m_pBusyTimer = new QTimer(this);
    m_pBusyTimer->setSingleShot(true);
}

void TitleBar::CreateConnection()
{
    connect(m_pBtnMin, &QToolButton::clicked, this, &TitleBar::minRequest);
    // The flag is kept in step with the two buttons, because a double click on the bar reads it to
    // choose between maximise and restore.
    connect(m_pBtnMax, &QToolButton::clicked, this, [this] {
        m_bMaximised = true;
        emit showMaxRequest();
    });
    connect(m_pBtnRestore, &QToolButton::clicked, this, [this] {
        m_bMaximised = false;
        emit showMinRequest();
    });
    connect(m_pBtnClose, &QToolButton::clicked, this, &TitleBar::closeRequest);
    connect(m_pBtnUserSwitch, &QToolButton::clicked, this, &TitleBar::switchUserMenu);
    connect(m_pBtnUpgrade, &QToolButton::clicked, this, &TitleBar::updateDevice);
    if (Model_ServiceLocator::zt_nLoginType != 0) {
        // The device is looked up once, while the bar is built. If there is none at that moment,
        // no upgrade answers are connected.
        if (DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin()) {
            connect(d, &DeviceIteminfo::upgradeByDevLogin, this, &TitleBar::recvUpdateInfo);
            connect(d, &DeviceIteminfo::FtpUpgradeData, this, &TitleBar::recvFtpUpdateInfo);
        }
    }
    connect(m_pBtnView, &QToolButton::clicked, this, &TitleBar::viewMenu);
    connect(m_pBtnPlayer, &QToolButton::clicked, this, &TitleBar::OpenPlayer);
    connect(m_pBtnDropdown, &QPushButton::clicked, this, &TitleBar::popupMenu);
    connect(m_pActLock, &QAction::triggered, this, &TitleBar::openlock);
    if (m_pActSwitchUser)
        connect(m_pActSwitchUser, &QAction::triggered, this, &TitleBar::switchUser);
    connect(m_pActAbout, &QAction::triggered, this, &TitleBar::openAbout);
    connect(m_pActHelp, &QAction::triggered, this, &TitleBar::openHelp);
    connect(m_pActLogout, &QAction::triggered, this, &TitleBar::logout);
    connect(m_pViewActions[0], &QAction::triggered, this, &TitleBar::show1024768);
    connect(m_pViewActions[1], &QAction::triggered, this, &TitleBar::show1280800);
    connect(m_pViewActions[2], &QAction::triggered, this, &TitleBar::show19201080);
    connect(m_pBusyTimer, &QTimer::timeout, this, &TitleBar::stopWaitForDialg);
}

void TitleBar::CreateLayout()
{
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    setObjectName(QStringLiteral("TitleBar"));

    m_pTitleLayout = new QVBoxLayout();
    m_pTitleLayout->addStretch();
    m_pTitleLayout->addWidget(m_pTitleLabel);
    m_pTitleLayout->addStretch();
    m_pTitleLayout->setContentsMargins(190, 0, 0, 20);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(7);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(m_pBtnView);
    buttons->addWidget(m_pBtnUpgrade);
    buttons->addWidget(m_pBtnUserSwitch);
    buttons->addWidget(m_pBtnPlayer);
    buttons->addWidget(m_pBtnMin);
    buttons->addWidget(m_pBtnRestore);
    buttons->addWidget(m_pBtnMax);
    buttons->addWidget(m_pBtnClose);
    buttons->addSpacing(2);

    m_pRightLayout = new QVBoxLayout();
    m_pRightLayout->setContentsMargins(22, 0, 0, 0);
    m_pRightLayout->addLayout(buttons);
    m_pRightLayout->addSpacing(1);
    m_pRightLayout->addWidget(m_pCpu);
    m_pRightLayout->addStretch();

    // The tabs are not part of this layout. resizeTabsPositon() places them by hand over the
    // stretch between the title column and the right column, whose geometries mark the ends of the
    // strip.
    m_pBarLayout = new QHBoxLayout(this);
    m_pBarLayout->setContentsMargins(0, 0, 0, 0);
    m_pBarLayout->setSpacing(0);
    m_pBarLayout->addLayout(m_pTitleLayout);
    // All spare width goes to the tab strip, so the columns stay put when
    // the overflow button comes and goes.
    m_pBarLayout->addStretch(1);
    m_pBarLayout->addWidget(m_pBtnDropdown);
    m_pBarLayout->addLayout(m_pRightLayout);
}

void TitleBar::translateLanguage()
{
    const bool account = Model_ServiceLocator::zt_nLoginType == 0;
    const std::pair<SSToolButton*, int> tips[] = {{m_pBtnMin, 138},  {m_pBtnMax, 136},  {m_pBtnRestore, 547},
                                                  {m_pBtnClose, 42}, {m_pBtnView, 1178}, {m_pBtnPlayer, 1231}};
    for (const auto& t : tips)
        t.first->setToolTip(LoadStringFromID(t.second));
    if (account)
        m_pBtnUserSwitch->setToolTip(LoadStringFromID(277));
    else
        m_pBtnUpgrade->setToolTip(LoadStringFromID(548));
    m_pActLock->setText(LoadStringFromID(715));
    if (m_pActSwitchUser)
        m_pActSwitchUser->setText(LoadStringFromID(277));
    m_pActAbout->setText(LoadStringFromID(325));
    m_pActHelp->setText(LoadStringFromID(1128));
    m_pActLogout->setText(LoadStringFromID(1129));
    const int viewTexts[3] = {1175, 1176, 1177};
    for (int i = 0; i < 3; ++i)
        m_pViewActions[i]->setText(LoadStringFromID(viewTexts[i]));
}

// Sets the starting visibility. The four window buttons begin hidden, so the owner of the bar has
// to show the ones it wants.
void TitleBar::SetStyle()
{
    m_pBtnMin->hide();
    m_pBtnMax->hide();
    m_pBtnClose->hide();
    m_pBtnRestore->hide();
    m_pActHelp->setVisible(false);
    m_pBtnUserSwitch->show();
    m_pBtnUpgrade->hide();
    if (Model_ServiceLocator::zt_nLoginType != 0) {
        // Decided once: the device-login device offers upgrades or not.
        DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
        // The upgrade button needs a device with parameters that supports at least one of the two
        // upgrade ways; a missing device or m_pParamWrap leaves it hidden.
        if (d && d->m_pParamWrap && (d->m_pParamWrap->isSupportHttpUpgrade() || d->m_pParamWrap->isSupportFtpUpgrade()))
            m_pBtnUpgrade->show();
    }
    m_pBtnDropdown->hide();
    if (ZTAppSettings::instance()->isVanticEdition())
        m_pBtnView->hide();
}

QList<QAction*> TitleBar::viewActions() const
{
    return {m_pViewActions[0], m_pViewActions[1], m_pViewActions[2]};
}

// The x of the first slot. QRect::right() is left + width - 1, so a title column 190 wide at x 0
// gives 189.
int TitleBar::stripLeft() const
{
    return m_pTitleLayout->geometry().right();
}

// --- tab placement -------------------------------------------------------------

int TitleBar::availableWidth() const
{
    // Can be negative when the two columns meet or are not laid out yet; updateVisibleTabNum()
    // clamps the resulting count to 0.
    return m_pRightLayout->geometry().left() - m_pTitleLayout->geometry().right() - 3;
}

// Changes the count and the drop-down button but moves no tab, so resizeTabsPositon() has to
// follow.
void TitleBar::updateVisibleTabNum()
{
    const int available = availableWidth();
    const int needed = m_tabs.size() * (m_nTabWidth + m_nTabSpacing);
    if (available < needed) {
        m_pBtnDropdown->show();
        // The button takes its width from the strip. With tabs of 120, a spacing of 5 and 600
        // available, five tabs need 625; less a button of 24, 576 / 125 leaves four visible and
        // one in the menu.
        m_nVisibleCount = qMax(0, (available - m_pBtnDropdown->width()) / (m_nTabWidth + m_nTabSpacing));
    } else {
        m_pBtnDropdown->hide();
        m_nVisibleCount = m_tabs.size();
    }
}

// Places the tabs by the current m_nVisibleCount and rebuilds the drop-down menu from scratch, so
// the count must be up to date before the call.
void TitleBar::resizeTabsPositon(bool animate)
{
    // An action of the menu may be the one being triggered right now: it
    // goes once control is back in the event loop.
    for (QAction* a : m_pTabMenu->actions()) {
        m_pTabMenu->removeAction(a);
        a->deleteLater();
    }
    const int x0 = stripLeft();
    for (int i = 0; i < m_tabs.size(); ++i) {
        ZTTab* tab = m_tabs.at(i);
        // Slots are a fixed step apart: from 189, with width 120 and spacing 5, the tab at index 2
        // starts at 439.
        const QRect slot(x0 + i * (m_nTabWidth + m_nTabSpacing), 0, m_nTabWidth, height());
        if (i < m_nVisibleCount) {
            tab->show();
            // The home rectangle is the slot a tab belongs to. Hit tests and drop positions use it
            // instead of the real geometry, which differs while a tab is dragged or sliding.
            tab->setHomeRect(slot);
            // A tab held by the mouse gets its new home but is not moved there, or it would jump
            // away from the pointer.
            if (tab->mousePressed())
                continue;
            if (animate)
                tab->animationMove();
            else
                tab->setGeometry(slot);
        } else {
            tab->hide();
            tab->move(m_pBtnDropdown->x(), 0);
            QAction* a = m_pTabMenu->addAction(tab->getIcon(), tab->getText());
            // The action stores the tab's index as it is now. That stays right because the menu is
            // rebuilt after the list changes order or length.
            a->setData(i);
            connect(a, &QAction::triggered, this, &TitleBar::menuClicked);
        }
    }
}

// Brings the current tab out of the menu into the first movable slot, and tells whether it was in
// the menu. With no tabs, moveTab() rejects the indexes.
bool TitleBar::checkCurIndexIsInMenu()
{
    if (m_nCurrentIndex < m_nVisibleCount)
        return false;
    moveTab(m_nCurrentIndex, firstSlot());
    resizeTabsPositon(false);
    return true;
}

// Selects a tab and makes sure it can be seen. The signal goes out even if the index was current
// already, so callers that want to avoid that must compare first, as presseTabRespose() does.
void TitleBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    for (ZTTab* t : m_tabs)
        t->setPressed(false);
    m_nCurrentIndex = index;
    m_tabs.at(index)->setPressed(true);
    // A tab from the menu is moved to the front of the strip, which pushes the last visible one
    // into the menu.
    if (index >= m_nVisibleCount) {
        moveTab(index, firstSlot());
        resizeTabsPositon(false);
    }
    // Sends the member and not the argument, because moveTab() may have renumbered the tab: with
    // four visible and a first slot of 1, choosing index 6 reports 1.
    emit currentChanged(m_nCurrentIndex);
}

// The first tab with equal data is chosen; without a match the selection stays as it is.
void TitleBar::setCurrentByData(const QVariant& data)
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i)->data() == data) {
            setCurrentIndex(i);
            return;
        }
    }
}

void TitleBar::menuClicked()
{
    // sender() is set while a signal is being delivered, so a direct call of this slot does
    // nothing.
    auto* a = qobject_cast<QAction*>(sender());
    if (a)
        setCurrentIndex(a->data().toInt());
}

// Inserts a tab and makes it current. An index equal to the tab count appends, a larger or
// negative one is refused, and 0 stands for the first slot open to new tabs.
void TitleBar::insertTab(int index, const QString& iconPath, const QString& hoverIconPath, const QString& text,
                         QVariant& data, bool addEnable, const QString& addText)
{
    if (index < 0 || index > m_tabs.size())
        return;
    // The minimum matters for an empty bar: a first slot of 1 would lie past the end of the list,
    // so the tab goes to 0.
    if (index == 0)
        index = qMin(firstSlot(), m_tabs.size());
    const bool wasEmpty = m_tabs.isEmpty();
    bool closable = m_bDefaultClosable;
    bool movable = m_bDefaultMovable;
    // The first tab of an empty bar becomes the fixed one, with neither closing nor moving.
    if (wasEmpty && m_bFirstFixed)
        closable = movable = false;
    // With a device login no new tab can be closed or moved, whatever the defaults say.
    if (Model_ServiceLocator::zt_nLoginType != 0)
        closable = movable = false;
    auto* tab = new ZTTab(iconPath, hoverIconPath, text, this, closable, movable);
    // The data is read as a pointer to a QObject whose name is asked for, so that object must be
    // alive when the tab is inserted.
    if (data.canConvert<void*>()) {
        auto* obj = static_cast<QObject*>(data.value<void*>());
        if (obj && obj->objectName() == QLatin1String("alarm"))
            tab->setClose(false);
    }
    tab->setData(data);
    connect(tab, &ZTTab::moveTab, this, &TitleBar::moveTabRespose);
    connect(tab, &ZTTab::presseTab, this, &TitleBar::presseTabRespose);
    connect(tab, &ZTTab::removeTab, this, &TitleBar::removeTabRespose);
    tab->setFixedWidth(m_nTabWidth);
    tab->resize(m_nTabWidth, height());
    m_tabs.insert(index, tab);
    // Must precede setCurrentIndex(), which compares the index with the visible count to decide
    // whether the new tab has to come out of the menu.
    updateVisibleTabNum();
    setCurrentIndex(wasEmpty ? 0 : index);
    // Needed even after the selection, since setCurrentIndex() places the tabs just when it had to
    // move one.
    resizeTabsPositon(false);
    tab->setAddEnable(addEnable, addText);
}

// Passing 0 puts the new tab in front of those added before, so tabs added one after another stand
// in reverse order.
void TitleBar::addTab(const QString& iconPath, const QString& hoverIconPath, const QString& text, QVariant& data)
{
    insertTab(0, iconPath, hoverIconPath, text, data, false, QString());
}

// Takes the tab out at once, without asking. If another tab was current it stays current under its
// new index: with tab 3 current, removing tab 1 makes it 2. If the current tab goes, its left
// neighbour follows, or the new first tab when index 0 was removed.
void TitleBar::removeTab(int index, bool animate)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    ZTTab* current = tabAt(m_nCurrentIndex);
    ZTTab* tab = m_tabs.takeAt(index);
    tab->close();
    delete tab;
    updateVisibleTabNum();
    int next;
    if (tab == current)
        next = index == 0 ? 0 : index - 1;
    else
        next = m_tabs.indexOf(current);
    // When the last tab goes there is nothing to select: currentChanged is not sent and
    // m_nCurrentIndex keeps its old value.
    if (!m_tabs.isEmpty())
        setCurrentIndex(next);
    resizeTabsPositon(animate);
}

// Removes nothing itself: it asks for the first tab with equal data to be closed, and ignores the
// second argument.
void TitleBar::removeTab(QVariant& data, bool)
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i)->data() == data) {
            emit tabCloseRequested(i);
            return;
        }
    }
}

// Changes the order of the list alone. The callers here follow it with resizeTabsPositon(),
// without which the slots and the indexes in the menu would be out of date.
bool TitleBar::moveTab(int from, int to)
{
    const int n = m_tabs.size();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return false;
    // Both ends must be movable, so a fixed first tab can neither be dragged away nor be pushed
    // aside by another tab.
    if (!m_tabs.at(from)->moveEnable() || !m_tabs.at(to)->moveEnable())
        return false;
    // The current tab is followed by pointer, because the move can shift its index even when it is
    // not the tab being moved.
    ZTTab* current = tabAt(m_nCurrentIndex);
    m_tabs.move(from, to);
    if (current)
        m_nCurrentIndex = m_tabs.indexOf(current);
    return true;
}

void TitleBar::setData(int index, QVariant& data)
{
    if (ZTTab* t = tabAt(index))
        t->setData(data);
}

// A missing tab gives an invalid QVariant, which the void pointer test of callers reads as no
// page.
QVariant TitleBar::getData(int index) const
{
    ZTTab* t = tabAt(index);
    return t ? t->data() : QVariant();
}

QString TitleBar::getText(int index) const
{
    ZTTab* t = tabAt(index);
    return t ? t->getText() : QString();
}

QString TitleBar::getText(QVariant& data) const
{
    for (ZTTab* t : m_tabs)
        if (t->data() == data)
            return t->getText();
    return QString();
}

QIcon TitleBar::getIcon(int index) const
{
    ZTTab* t = tabAt(index);
    return t ? t->getIcon() : QIcon();
}

QIcon TitleBar::getIcon_hover(int index) const
{
    ZTTab* t = tabAt(index);
    if (!t)
        return QIcon();
    // The separate hover picture is used in one edition; the others get the normal icon for both
    // states.
    return ZTAppSettings::instance()->isAltLookEdition() ? t->getIcon_hover() : t->getIcon();
}

QString TitleBar::getIconStr(int index) const
{
    ZTTab* t = tabAt(index);
    return t ? t->getIconPath() : QString();
}

QString TitleBar::getIcon_hoverStr(int index) const
{
    ZTTab* t = tabAt(index);
    return t ? t->getHoverIconPath() : QString();
}

// Gives the slot of the tab, not where it is drawn during a drag or slide.
QRect TitleBar::tabRect(int index) const
{
    ZTTab* t = tabAt(index);
    return t ? t->homeRect() : QRect();
}

// Tests x alone and counts the gap to the right of a tab as part of it. Tabs in the menu are left
// out, and -1 means no tab was hit.
int TitleBar::tabIndexAtPoint(const QPoint& p) const
{
    for (int i = 0; i < m_tabs.size() && i < m_nVisibleCount; ++i) {
        const QRect r = m_tabs.at(i)->homeRect();
        if (r.left() <= p.x() && p.x() <= r.right() + m_nTabSpacing)
            return i;
    }
    return -1;
}

// The flag outlives this call: insertTab(), dropIndexAt() and the two enable setters read it to
// keep the first tab in its place.
void TitleBar::fixFirstTab(bool fixed)
{
    m_bFirstFixed = fixed;
    if (ZTTab* first = tabAt(0)) {
        first->setClose(!fixed);
        first->setMove(!fixed);
    }
}

// Sets the default for later tabs as well as the present ones. A fixed first tab is skipped, or it
// would become closable here.
void TitleBar::setCloseEnable(bool enable)
{
    m_bDefaultClosable = enable;
    for (int i = 0; i < m_tabs.size(); ++i)
        if (i != 0 || !m_bFirstFixed)
            m_tabs.at(i)->setClose(enable);
}

void TitleBar::setMoveEnable(bool enable)
{
    m_bDefaultMovable = enable;
    for (int i = 0; i < m_tabs.size(); ++i)
        if (i != 0 || !m_bFirstFixed)
            m_tabs.at(i)->setMove(enable);
}

void TitleBar::removeTabRespose(ZTTab* tab)
{
    emit tabCloseRequested(m_tabs.indexOf(tab));
}

// Emits the tab's own signal, so the request takes the same way as one from the tab itself,
// through removeTabRespose() to tabCloseRequested.
void TitleBar::RestoreAlarm()
{
    if (ZTTab* t = tabAt(m_nCurrentIndex))
        emit t->removeTab(t);
}

void TitleBar::presseTabRespose(ZTTab* tab, QMouseEvent* event)
{
    // The starting point for moveTabRespose(), which compares it with the next position to learn
    // the direction of the drag.
    m_lastTabPos = mapFromGlobal(event->globalPos());
    const int i = m_tabs.indexOf(tab);
    if (i != m_nCurrentIndex)
        setCurrentIndex(i);
}

// Follows a dragged tab: it swaps places with a neighbour while the pointer is over the bar, and
// announces tabLeave once the pointer is outside. The press has already made the dragged tab
// current, which is why the swap works with the current index.
void TitleBar::moveTabRespose(ZTTab* tab, QMouseEvent* event)
{
    const QPoint p = mapFromGlobal(event->globalPos());
    const int last = m_lastTabPos.x();
    int found = -1;
    for (int i = 0; i < m_nVisibleCount && i < m_tabs.size(); ++i) {
        const QRect r = m_tabs.at(i)->homeRect();
        if (r.left() <= p.x() && p.x() <= r.right() + m_nTabSpacing) {
            found = i;
            break;
        }
    }
    const int current = m_nCurrentIndex;
    if (found >= 0 && found != current) {
        const QRect r = m_tabs.at(found)->homeRect();
        // A swap waits until the leading edge of the dragged tab passes the neighbour's middle.
        // For a neighbour 120 wide at 200 that is 260: a drag to the left swaps once the tab's x
        // is below it, a drag to the right once x + width is above it. The direction must fit the
        // neighbour's side too, so moving back does not trigger another swap.
        const int middle = r.left() + (r.right() - r.left() + 1) / 2;
        bool swap = false;
        if (last > p.x() && found < current)
            swap = tab->x() < middle;
        else if (last < p.x() && found > current)
            swap = tab->x() + tab->width() > middle;
        // The neighbour slides to its new slot, while the pressed tab stays under the pointer.
        if (swap && moveTab(current, found))
            resizeTabsPositon(true);
    }
    m_lastTabPos = p;
    if (!rect().contains(p) && tab->dragEnable()) {
        if (ZTTab* cur = tabAt(m_nCurrentIndex)) {
            // sendEvent() delivers at once, so the tab has handled the end of its press before
            // tabLeave is emitted and a receiver takes the tab over.
            QMouseEvent release(QEvent::MouseButtonRelease, event->localPos(), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(cur, &release);
        }
        emit tabLeave(m_nCurrentIndex);
    }
}

// --- drops -------------------------------------------------------------------------

bool TitleBar::acceptsDrop(const QMimeData* mime, QObject* source) const
{
    // The format name is not enough: a drag record must also be found for this data and source.
    return mime && mime->hasFormat(m_mimeType) && ZTWindBase::dragRecordOf(mime, source);
}

// Turns an x position into the index a dropped tab would get and moves the marker to that gap. The
// index is kept in m_nDropIndex, which dropEvent() sends on.
int TitleBar::dropIndexAt(int x)
{
    const int s = m_nTabSpacing;
    const int n = m_nVisibleCount;
    const int x0 = stripLeft();
    auto atStart = [&] {
        m_nDropIndex = 0;
        // QRect built from two points includes both, so the marker is as wide as the spacing: with
        // x0 189 and spacing 5 it covers 184 to 188.
        m_pDropIndicator->setGeometry(QRect(QPoint(x0 - s, 0), QPoint(x0 - 1, height() - 1)));
    };
    auto after = [&](int k) {
        const int right = m_tabs.at(k)->homeRect().right();
        m_pDropIndicator->setGeometry(QRect(QPoint(right + 1, 0), QPoint(right + s, height() - 1)));
    };
    if (m_tabs.isEmpty()) {
        atStart();
    } else if (x < m_tabs.at(0)->homeRect().left()) {
        // Nothing may land in front of a fixed first tab, so the drop goes right behind it.
        if (m_bFirstFixed) {
            m_nDropIndex = 1;
            after(0);
        } else {
            atStart();
        }
    } else if (n <= 0) {
        atStart();
    } else if (x > m_tabs.at(qMin(n, m_tabs.size()) - 1)->homeRect().right()) {
        // Right of the last visible tab, the drop goes after that tab and so ahead of those in the
        // menu.
        m_nDropIndex = qMin(n, m_tabs.size());
        after(m_nDropIndex - 1);
    } else {
        int found = -1;
        for (int i = 0; i < n && i < m_tabs.size(); ++i) {
            const QRect r = m_tabs.at(i)->homeRect();
            if (r.left() <= x && x <= r.right() + s) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            // An x that falls in no slot is treated as a drop at the start.
            atStart();
        } else if (found == 0 && m_bFirstFixed) {
            m_nDropIndex = 1;
            after(0);
        } else {
            const QRect r = m_tabs.at(found)->homeRect();
            const int middle = r.left() + (r.right() - r.left() + 1) / 2;
            // The half of the tab under the pointer decides the side. For tab 1 at 200 with width
            // 120 the middle is 260: x 250 gives index 1, x 270 gives index 2.
            m_nDropIndex = found + (x > middle ? 1 : 0);
            if (m_nDropIndex == 0)
                atStart();
            else
                after(m_nDropIndex - 1);
        }
    }
    // The tabs are children of the same bar and could otherwise cover the marker.
    m_pDropIndicator->raise();
    return m_nDropIndex;
}

void TitleBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrop(event->mimeData(), event->source()))
        return;
    event->setDropAction(Qt::MoveAction);
    // Without this accept Qt would send the bar no move or drop events for the drag.
    event->accept();
    m_pDropIndicator->show();
}

void TitleBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrop(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    dropIndexAt(event->pos().x());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TitleBar::dragLeaveEvent(QDragLeaveEvent*)
{
    // A drag that leaves ends without a drop event here, so the marker has to go now.
    m_pDropIndicator->hide();
}

void TitleBar::dropEvent(QDropEvent* event)
{
    if (!acceptsDrop(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    m_pDropIndicator->hide();
    event->setDropAction(Qt::MoveAction);
    // The index is the one the last drag move worked out. The mime data belongs to the drag, so a
    // receiver should read it during this call.
    emit dragIn(m_nDropIndex, event->mimeData());
    event->accept();
}

// --- window drag, painting ---------------------------------------------------------

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_lastWindowPos = event->globalPos();
        m_bWindowDrag = true;
    }
    // Ignored on purpose after the position is noted, so the event goes on to the parent widget;
    // the other mouse handlers do the same.
    event->ignore();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bWindowDrag && !m_pCpu->isToolTipShow()) {
        // Sends the step since the last event, not the whole way: from x 100 to 107 it is 7.
        // Global positions are used because the bar moves along with the window, which would
        // distort local ones.
        emit moveWindowRequest(event->globalPos() - m_lastWindowPos);
        m_lastWindowPos = event->globalPos();
    }
    event->ignore();
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bWindowDrag = false;
    event->ignore();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_bMaximised) {
        m_bMaximised = false;
        emit showMinRequest();
    } else {
        m_bMaximised = true;
        emit showMaxRequest();
    }
    event->ignore();
}

void TitleBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const QRect t = m_pTitleLabel->geometry();
    // The subtitle is not in a layout, so it is placed by hand under the title whenever the bar
    // changes size.
    m_pSubTitleLabel->setGeometry(t.left(), t.bottom() - 5, t.width(), 20);
    updateVisibleTabNum();
    // A narrower bar can push the current tab into the menu; it is moved back to the front before
    // the tabs are placed.
    if (m_nCurrentIndex >= m_nVisibleCount)
        moveTab(m_nCurrentIndex, firstSlot());
    resizeTabsPositon(false);
}

void TitleBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_bBkLoaded)
        return;
    QPainter p(this);
    // The right picture keeps its size, the middle one is stretched over the space between the two
    // ends, and the title picture is drawn last so that it lies on top.
    p.drawPixmap(width() - m_rightPix.width(), 0, m_rightPix);
    p.drawPixmap(QRect(m_leftPix.width(), 0, width() - m_leftPix.width() - m_rightPix.width(), height()), m_midPix);
    p.drawPixmap(0, 0, m_titlePix);
}

void TitleBar::setTitle(const QString& title, const QString& subtitle)
{
    // An empty text means no change: it neither clears nor hides a label set earlier.
    if (!title.isEmpty()) {
        m_pTitleLabel->setText(title);
        m_pTitleLabel->show();
    }
    if (!subtitle.isEmpty()) {
        m_pSubTitleLabel->setText(subtitle);
        m_pSubTitleLabel->show();
    }
    update();
}

void TitleBar::SetTitlePixmap(const QString& path)
{
    m_titlePix.load(path);
    update();
}

void TitleBar::loadBkPixmap(const QString& path, const QString&, const QString&)
{
    m_leftPix.load(path);
    // One picture serves for the three parts; the other two paths are ignored.
    m_midPix = m_leftPix;
    m_rightPix = m_leftPix;
    m_bBkLoaded = true;
    // The bar takes the picture's height. If loading failed, the earlier height stays.
    if (!m_leftPix.isNull())
        setFixedHeight(m_leftPix.height());
}

void TitleBar::setCloseBtnEnabled(bool enabled)
{
    m_pBtnClose->setVisible(enabled);
}

void TitleBar::showCloseBtn(bool show)
{
    m_pBtnClose->setVisible(show);
}

void TitleBar::hideUserToolMenu()
{
    // removeAction() takes the entries out of the menu without deleting them, so the pointers
    // remain usable, for instance in translateLanguage().
    m_pUserMenu->removeAction(m_pActLock);
    if (m_pActSwitchUser)
        m_pUserMenu->removeAction(m_pActSwitchUser);
}

// --- menus and actions ---------------------------------------------------------------

void TitleBar::popupMenu()
{
    m_pTabMenu->exec(mapToGlobal(QPoint(m_pBtnDropdown->x(), m_pBtnDropdown->y() + m_pBtnDropdown->height())));
}

void TitleBar::switchUserMenu()
{
    QWidget* b = m_pBtnUserSwitch;
    m_pUserMenu->exec(b->parentWidget()->mapToGlobal(QPoint(b->x(), b->y() + b->height())));
}

void TitleBar::viewMenu()
{
    QWidget* b = m_pBtnView;
    m_pViewMenu->exec(b->parentWidget()->mapToGlobal(QPoint(b->x(), b->y() + b->height())));
}

void TitleBar::openlock()
{
    // Emitted ahead of Lock(), so directly connected receivers have run before the lock begins.
    emit lockApp();
    ZTLog::instance()->Lock();
}

void TitleBar::openAbout()
{
    auto* content = new Widget_About(nullptr);
    Dialog_Base frame(content, LoadStringFromID(325), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    frame.exec();
}

void TitleBar::switchUser()
{
    // Switching needs a second account; with one or none, a pop-up message is shown instead of the
    // login dialog.
    if (ZTUserTable().allUserCount() > 1) {
        auto* content = new Widget_UserLogin(nullptr, true);
        Dialog_Base frame(content, QString(), nullptr, true, 0);
        frame.getDialogTitle()->setVisible(false);
        frame.setWindowModality(Qt::ApplicationModal);
        // Shown and activated before exec(), so the default focus is set on a window that is
        // already visible.
        frame.show();
        frame.raise();
        frame.activateWindow();
        content->setDefaultFouce();
        frame.setWindowStaysOnTopHint(true);
        frame.exec();
        return;
    }
    Msg().info(LoadStringFromID(288));
}

void TitleBar::logout()
{
    // Set before the main window is asked to close, so the closing code can already see it.
    Model_ServiceLocator::s_simpleLogout = true;
    if (ZTWindBase::s_mainwindow)
        ZTWindBase::s_mainwindow->closeWindowRespone();
}

void TitleBar::OpenPlayer()
{
    MainWindow::OpenLocalPlayer();
}

// --- the upgrade notice of the device-login device -------------------------

void TitleBar::updateDevice()
{
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    if (!d)
        return;
    ztUpgrade& u = d->m_Upgrade;
    if (u.m_bBackground) {
        // Clearing the flag makes the answer count as asked for by the user: the two receivers
        // read it to choose between a dialog and just lighting the button.
        u.m_bBackground = false;
        if (!u.m_PendingReport.isEmpty()) {
            // The notice that lit the button: shown without asking again.
            const QJsonObject notice = u.m_PendingReport;
            // The stored answer goes back through the receiver for its own kind, because the two
            // read different contents. With the flag now off, the next click asks the device anew.
            if (u.m_bFtp)
                recvFtpUpdateInfo(notice);
            else
                recvUpdateInfo(notice);
            return;
        }
    }
    d->upgradeDev(true);
}

void TitleBar::setUpgradePicture(bool waiting)
{
    m_pBtnUpgrade->setBorderImage(headerPicture(waiting ? "home/Header/Upgrade_on" : "home/Header/Upgrade"), 3, 16,
                                  6, 0);
}

void TitleBar::recvFtpUpdateInfo(const QJsonObject& info)
{
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    if (!d || d->isIPCDevice())
        return;
    // A manual check's busy dialog goes before the answer's dialog.
    d->stopWaitForDialg();
    const int r = ztUpgrade::analysisData(info);
    const bool automatic = d->m_Upgrade.m_bBackground;
    // The results 0 and -1 are handled as no upgrade to offer. Other values are kept for the
    // button if the check ran in the background, or shown at once if the user asked.
    if (r != 0 && r != -1) {
        if (automatic) {
            d->m_Upgrade.m_PendingReport = info;
            setUpgradePicture(true);
            // In the other editions a background find stays quiet until the button is clicked;
            // this one goes on to the dialog.
            if (!ZTAppSettings::instance()->isVanticEdition())
                return;
        } else {
            setUpgradePicture(false);
        }
        showDeviceUpgradeDialog(d, true, {LoadStringFromID(574), QString(), QString(), QString()}, QString(), false);
        return;
    }
    // A user who asked is told that there is nothing; a background check ends silently.
    if (!automatic)
        showDeviceUpgradeDialog(d, false, QStringList(), LoadStringFromID(549), false);
}

void TitleBar::recvUpdateInfo(const QJsonObject& info)
{
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    if (!d || d->isIPCDevice())
        return;
    const QString oldVersion = info.value(QStringLiteral("OldVersion")).toString();
    const QString newVersion = info.value(QStringLiteral("NewVersion")).toString();
    const QString model = info.value(QStringLiteral("model")).toString();
    if (d->m_Upgrade.m_bBackground) {
        // Versions are compared as text for equality, not for which is newer. Two missing values
        // are both empty and so count as equal.
        if (oldVersion == newVersion) {
            setUpgradePicture(false);
            return;
        }
        d->m_Upgrade.m_PendingReport = info;
        setUpgradePicture(true);
        if (!ZTAppSettings::instance()->isVanticEdition())
            return;
    } else {
        setUpgradePicture(false);
    }
    // Reached by a check the user asked for, or by a background find in the edition that shows it
    // at once. Equal versions can thus come just from the first case.
    if (oldVersion == newVersion)
        showDeviceUpgradeDialog(d, false, QStringList(), LoadStringFromID(569), false);
    else
        showDeviceUpgradeDialog(d, false,
                                {QStringLiteral("The current device type is %1").arg(model),
                                 LoadStringFromID(571).arg(oldVersion), LoadStringFromID(572).arg(newVersion), QString()},
                                QString(), false);
}

void TitleBar::startWaitForDialg(QWidget* parent)
{
    // exec() below runs its own event loop, so this can be called again while the dialog is open;
    // the pointer keeps a second one from appearing.
    if (m_pWaiting)
        return;
    m_pWaiting = new WaitingDialog(parent, 1);
    m_pWaiting->Start();
    // Started before exec(), which does not return while the dialog runs. If no answer comes in
    // time, the timer ends the wait through stopWaitForDialg().
    m_pBusyTimer->start(int(ZtTimeScale::ms(30000)));
    m_pWaiting->exec();
}

void TitleBar::stopWaitForDialg()
{
    if (!m_pWaiting)
        return;
    m_pBusyTimer->stop();
    WaitingDialog* d = m_pWaiting;
    // Cleared before the dialog is stopped, so a call arriving meanwhile finds nothing to do and
    // the dialog is not deleted twice.
    m_pWaiting = nullptr;
    d->setParent(nullptr);
    d->Stop();
    delete d;
}
