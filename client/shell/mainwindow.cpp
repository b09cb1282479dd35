/*
 * Builds the main window, opens its pages as tabs, places the alarm panel and strip, runs the hot
 * keys and drives the shutdown. Model_ServiceLocator::zt_nLoginType splits most paths: 0 is an
 * account login with local recording and a home page, anything else a login to a single device.
 * Pages go through openSubWindow, which reuses a page found by object name or has the page table
 * make one, and openPage lists it in m_pPages, shared by the windows. With an account login a
 * close runs from closeEvent to closeWindowRespone, then quitMain once recording has stopped, and
 * finalClose at the end; m_bClosePending tells a request from the final close.
 */
#include "mainwindow.h"
#include "ztdebuglog.h"

#include "alarm_tablemodel.h"
#include "alarm_widget.h"
#include "cruisesetting.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "dialog_alarm.h"
#include "dialog_base.h"
#include "faceID/hub/diskthreadwrap.h"
#include "globalarg.h"
#include "hotkeyitemmodel.h"
#include "localrecoperatmodel.h"
#include "localrecshowmodel.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "repairrecfile.h"
#include "resfun.h"
#include "titlebar.h"
#include "widget_account_lock.h"
#include "widget_account_table.h"
#include "widget_alarmconfig.h"
#include "widget_config.h"
#include "widget_confirmbox.h"
#include "widget_filemanagement.h"
#include "widget_localplayback.h"
#include "widget_menu_openvideo.h"
#include "widget_playback.h"
#include "widget_statusbar.h"
#include "faceID/counting/ztaiscene.h"
#include "faceID/attendance/ztaisceneattendance.h"
#include "ztappsettings.h"
#include "ztclock.h"
#include "ztcloseflash.h"
#include "ztcuruserright.h"
#include "ztcustomcutwidget.h"
#include "faceID/ztdataanalysis.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztfileworker.h"
#include "ztdockwidget.h"
#include "ztemappage.h"
#include "ztequipmentmanagement.h"
#include "ztequipmentmodel.h"
#include "faceID/ztfaceconfig.h"
#include "faceID/search/ztfaceid.h"
#include "faceID/ztfacesearch.h"
#include "zthomepage.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocaldiskmng.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalrecordoperator.h"
#include "ztlocalrecordschedule.h"
#include "ztlocalsetrecpath.h"
#include "ztlog.h"
#include "ztlogpage.h"
#include "ztpagekinds.h"
#include "ztpreview.h"
#include "faceID/visitors/ztrepeatvisitors.h"
#include "ztsdkguard.h"
#include "ztsplashscreen.h"
#include "ztstartup.h"
#include "zttimescale.h"
#include "ztwebpage.h"

#include <functional>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMutexLocker>
#include <QProcess>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtDebug>

#include <limits>

// One player dialog serves the whole process. It has no parent, so the destructor deletes it and
// sets this back to null, which lets a later window make a new one.
Dialog_Base* MainWindow::m_LocalVideoPlay = nullptr;
bool MainWindow::s_bOpenPreview = false;

namespace {
// Raises the native overlay it watches each time it is shown: a sibling
// window mapped since then may lie above it.
class OverlayRaiser : public QObject
{
public:
    // The watched widget owns the filter, so both go together. The constructor installs nothing:
    // installEventFilter is a separate call.
    explicit OverlayRaiser(QWidget* watched) : QObject(watched) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            raiseNative(static_cast<QWidget*>(watched));
        // False lets the event go on to the widget, which still has to show itself.
        return false;
    }

public:
    // QWidget::raise does nothing for a widget that is already last among
    // its siblings, though a native sibling created since then lies above
    // it on the screen: the native window itself is raised.
    static void raiseNative(QWidget* w)
    {
        w->raise();
        // The handle is null while the widget has no native window of its own; then the order
        // among the Qt siblings is enough.
        if (QWindow* native = w->windowHandle())
            native->raise();
    }
};

// Calls back when the watched widget shows or hides.
class ShowWatcher : public QObject
{
public:
    // The callback runs from the event filter, before the widget handles the event itself, so it
    // must not rely on what that handling does.
    ShowWatcher(QWidget* watched, std::function<void()> changed) : QObject(watched), m_changed(std::move(changed)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

QString tabIcon(const QString& name)
{
    return ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg"));
}

QVariant pageData(QWidget* page)
{
    // The title bar finds a tab by this value. The pointer is taken as QWidget* before it loses
    // its type, because a pointer to a derived class may hold another address.
    return QVariant::fromValue(static_cast<void*>(page));
}

// Names the page and adds it as a tab, as its row of the table says.
void openTableRow(QWidget* page, const ZTPageKind& k)
{
    // The table holds one icon name and the selected one is derived from it:
    // "home/Header/MainViewTab" gives "home/Header/MainViewTab_on".
    const QString icon = QLatin1String(k.tabIcon);
    MainWindow::openPage(page, QLatin1String(k.name), icon, icon + QStringLiteral("_on"), LoadStringFromID(k.title));
}
} // namespace

MainWindow::MainWindow(QWidget* parent) : ZTWindBase(parent, false)
{
    // The first window keeps the place; the destructor clears it only when it is this window's.
    if (!s_mainwindow)
        s_mainwindow = this;
    setWindowTitle(GlobalArg::programName().isEmpty() ? QStringLiteral("zentor") : GlobalArg::programName());

    // The order matters: CreateLayout passes on the status flags InitWindows sets, and
    // CreateConnection uses the status bar, alarm panel and pages made before it.
    InitWindows();
    CreateWidget();
    CreateLayout();
    restoreWindowsStatus();
    CreateConnection();
    SetStyle();

    // openSubWindow looks a kind up here and does nothing for one without an entry, so the map
    // must cover every kind that a caller may ask for.
    for (const ZTPageKind& k : ztPageKinds())
        m_pageNames.insert(k.id, QLatin1String(k.name));

    // Both buffers get the same picture as BMP bytes; getImage hands out one or the other.
    const QImage loading(ResFun::GetBmpResUrlByName(QStringLiteral("common/Loading"), true));
    for (QBuffer* b : {&m_loading1, &m_loading2}) {
        b->open(QIODevice::WriteOnly);
        loading.save(b, "BMP");
    }

    devBase::registP2PNetStatus(this);
}

MainWindow::~MainWindow()
{
    // The registration ends before anything is torn down, so that no network status is sent to a
    // window that is half gone.
    devBase::registP2PNetStatus(nullptr);
    // The SDKs stay until the last device object went (main() releases
    // them after the registry): a device's HTTP client stops on the SDK's
    // I/O pool.
    OnStopWait();
    if (s_mainwindow == this)
        s_mainwindow = nullptr;
    if (m_LocalVideoPlay) {
        delete m_LocalVideoPlay;
        m_LocalVideoPlay = nullptr;
    }
    // Pages of this window go with it.
    for (int i = 0; i < m_pStackedWidget->count(); ++i)
        m_pPages.removeAll(m_pStackedWidget->widget(i));
}

// --- build steps ---------------------------------------------------------------------

void MainWindow::InitWindows()
{
    // The first two flags are read by CreateLayout when it makes the status bar, so they must be
    // set by then.
    m_bStatusAutoHide = false;
    m_bStatusCollapsed = true;
    m_bServicesReady = false;
    // A device login stops here: it gets no recorder, disk manager or file repair, and m_pRepair
    // is not set for it.
    if (Model_ServiceLocator::zt_nLoginType != 0)
        return;
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    ztLocalRecDiskModel::getInstance();
    ztLocalDiskMng* disks = ztLocalDiskMng::getInstance();
    // A unique connection keeps a second call from doubling the notice. Qt can do that for member
    // functions but not for the lambda below.
    connect(disks, &ztLocalDiskMng::diskFullReq, this, &MainWindow::diskFullNotice, Qt::UniqueConnection);
    // While every save folder is full the status bar says so.
    connect(recorder, &ZTLocalRecordOperator::diskFullChanged, this, [this](bool full) {
        // The status bar is made later, in CreateLayout, so a notice may come before there is one.
        if (m_pStatusBar)
            m_pStatusBar->setRecordNotice(full ? LoadStringFromID(1125) : QString());
    }, Qt::QueuedConnection);
    // The schedule first: it takes the folder changes of the first disk scan.
    recorder->RecordScheRun();
    // The scan starts after diskFullReq is connected, so a full disk found by the first scan is
    // reported too.
    disks->initDiskMng();
    connect(recorder, &ZTLocalRecordOperator::InsertChannelInfo, LocalRecShowModel::getRecShowModel(),
            &LocalRecShowModel::InsertRecChnInfo, Qt::UniqueConnection);
    connect(recorder, &ZTLocalRecordOperator::localRecordStatusChanegeReq, LocalRecOperatModel::getLocalReModel(),
            &LocalRecOperatModel::localRecordStatusChanegeRes, Qt::QueuedConnection);

    // The repair is only prepared here. customEvent starts it when the services report ready, and
    // its end signal leads to markServicesReady, which lets the splash wait finish.
    m_pRepair = new repairRecFile(this);
    connect(m_pRepair, &repairRecFile::sendRepairFishToUI, this, &MainWindow::markServicesReady);
    if (ZtSplashScreen* splash = Model_ServiceLocator::getStartSplashScreen()) {
        connect(m_pRepair, &repairRecFile::repairNullFsCount, splash, &ZtSplashScreen::updateRepairLocalRecFiles);
        connect(m_pRepair, &repairRecFile::repairCurNullFsNumber, splash,
                &ZtSplashScreen::updateCurRepairLocalRecFile);
    }
}

void MainWindow::CreateWidget()
{
    // An account login starts with the home page alone and opens the other pages on request. A
    // device login has no home page, so its pages are all made here.
    if (Model_ServiceLocator::zt_nLoginType == 0) {
        m_pHomePage = new ZTHomepage(this);
        addTab(m_pHomePage, tabIcon(QStringLiteral("home/Header/HomeTab")),
               tabIcon(QStringLiteral("home/Header/HomeTab_on")), LoadStringFromID(1151));
    } else {
        DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin();
        // A missing device or parameter wrapper counts as no SD card support, and the playback
        // page is left out; later code must therefore test m_pPlayback.
        const bool recordings = dev && dev->m_pParamWrap && dev->m_pParamWrap->isIPCSupportSDCard();
        if (!m_pPreview) {
            m_pPreview = new ZTPreview(this);
            openPage(m_pPreview, QStringLiteral("Mainview"), QStringLiteral("home/Header/MainViewTab"),
                     QStringLiteral("home/Header/MainViewTab_on"), LoadStringFromID(132));
        }
        if (!m_pConfig) {
            m_pConfig = new Widget_Config(this);
            openPage(m_pConfig, QStringLiteral("System_Config"), QStringLiteral("home/Header/SystemTab"),
                     QStringLiteral("home/Header/SystemTab_on"), LoadStringFromID(279));
        }
        if (!m_pWebPage) {
            // The logged-in device's own web page where it has one; else the built-in client.
            m_pWebPage = new ztWebPage(this, true);
            openPage(m_pWebPage, QStringLiteral("Remote_Setting"), QStringLiteral("home/Header/DeviceTab"),
                     QStringLiteral("home/Header/DeviceTab_on"), LoadStringFromID(219));
            connect(this, &MainWindow::WebPageSizeChange, m_pWebPage, &ztWebPage::SendChangeSize);
        }
        if (recordings && !m_pPlayback) {
            m_pPlayback = new Widget_Playback(this);
            connect(this, &ZTWindBase::windowBaseMove, m_pPlayback, &Widget_Playback::windowBaseMoveRes);
            openPage(m_pPlayback, QStringLiteral("Remote_PlayBack"), QStringLiteral("home/Header/RemotePBTab"),
                     QStringLiteral("home/Header/RemotePBTab_on"), LoadStringFromID(216));
        }
        // Adding tabs may have moved the selection; index 0 is the preview, the first page added
        // above.
        m_pTitleBar->setCurrentIndex(0);
    }

    if (!m_LocalVideoPlay) {
        auto* player = new Widget_Menu_OpenVideo(nullptr, nullptr);
        m_LocalVideoPlay = new Dialog_Base(player, QStringLiteral("video player"), nullptr, false, 0);
        m_LocalVideoPlay->setTitleIcon(QStringLiteral("common/CustomDialog/info_player"));
        connect(m_LocalVideoPlay, &Dialog_Base::sendCloseReq, player, &Widget_Menu_OpenVideo::closeRsp);
    }
    // Until this is set selPage returns at once, so tabs added during the build neither start the
    // web page nor stop a playback.
    m_bWidgetsBuilt = true;
    ztcustomcutwidget::ImportInfo();
}

void MainWindow::CreateLayout()
{
    // The status bar becomes the title bar of the dock and the alarm list its content. With the
    // list hidden the dock is just the 30 pixel bar; btnHideClicked grows it to 230.
    m_pStatusBar = new Widget_StatusBar(m_bStatusAutoHide, m_bStatusCollapsed, nullptr);
    m_pAlarmWidget = new alarm_widget(this);
    // The alarm panel opens videos through this function pointer, so it needs no pointer to the
    // window.
    alarm_widget::s_openVideo = &MainWindow::openVideo;
    m_pDock = new ZtDockWidget(this);
    m_pDock->setObjectName(QStringLiteral("alarm"));
    m_pDock->setTitleBarWidget(m_pStatusBar);
    m_pDock->setWidget(m_pAlarmWidget);
    m_pAlarmWidget->hide();
    m_pDock->resize(width(), 30);
    // The expanded panel covers the bottom of the page: over the video only
    // a native window is seen.
    m_pDock->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_pDock->setAttribute(Qt::WA_NativeWindow);
    // A native window shows whatever was drawn below it where it paints
    // nothing itself: it fills its own background.
    m_pDock->setAutoFillBackground(true);
    m_pDock->installEventFilter(new OverlayRaiser(m_pDock));
    placeDock();
    m_pDock->raise();
    m_pDock->activateWindow();

    // The alarm strip exists for account logins alone, so its users must accept a null
    // Alarmdialog.
    if (Model_ServiceLocator::zt_nLoginType == 0) {
        Alarmdialog = new Dialog_Alarm(LoadStringFromID(60), this);
        m_pAlarmPopup = Alarmdialog;
        Alarmdialog->setAttribute(Qt::WA_DontCreateNativeAncestors);
        Alarmdialog->setAttribute(Qt::WA_NativeWindow);
        Alarmdialog->setAutoFillBackground(true);
        Alarmdialog->installEventFilter(new OverlayRaiser(Alarmdialog));
        // Placed anew on each show and hide, because the layout of the status bar may have changed
        // while the strip was out of sight.
        Alarmdialog->installEventFilter(new ShowWatcher(Alarmdialog, [this] { setAlarmPos(); }));
        setAlarmPos();
        Alarmdialog->hide();
    }
}

// Puts the overlays back above the page. The dock goes first and the strip second, so the strip
// ends on top of the bar it stands on.
void MainWindow::raiseOverlays()
{
    // After btnMaxClicked the dock is a tab page with another parent; it is no overlay then and
    // must not be raised over the others.
    if (m_pDock && m_pDock->parent() == this)
        OverlayRaiser::raiseNative(m_pDock);
    if (m_pAlarmPopup && m_pAlarmPopup->parent() == this && m_pAlarmPopup->isVisible())
        OverlayRaiser::raiseNative(m_pAlarmPopup);
}

void MainWindow::CreateConnection()
{
    // The home page is missing after a device login. The overload with one argument is chosen to
    // fit the signal, and it prefers the main window.
    if (m_pHomePage)
        connect(m_pHomePage, &ZTHomepage::openPageRequest, this, qOverload<int>(&MainWindow::openSubWindow));
    connect(m_pStatusBar, &Widget_StatusBar::AlarmClicked, this, &MainWindow::btnAlarmClicked);
    connect(m_pStatusBar, &Widget_StatusBar::HideClicked, this, &MainWindow::btnHideClicked);
    connect(m_pStatusBar, &Widget_StatusBar::MaxClicked, this, &MainWindow::btnMaxClicked);
    connect(m_pStatusBar, &Widget_StatusBar::ClearClicked, this, &MainWindow::btnClearClicked);
    connect(m_pStatusBar, &Widget_StatusBar::AlarmSoundClicked, this, &MainWindow::btnAlarmSoundClicked);
    connect(this, &ZTWindBase::closeWindowRequest, this, &MainWindow::closeWindowRespone);
    connect(this, &ZTWindBase::moveAlarmBar, this, &MainWindow::setAlarmPos);
    connect(m_pTitleBar, &TitleBar::lockApp, this, &MainWindow::LockResponse);
    connect(m_pLockPanel, &Widget_Account_Lock::UnlockApp, this, &MainWindow::UnlockResponse);
    connect(this, &MainWindow::HideIoAlarm, m_pAlarmWidget, &alarm_widget::SetHideIoAlarm);
    connect(this, &MainWindow::HidePirAlarm, m_pAlarmWidget, &alarm_widget::SetHidePirAlarm);
    connect(m_pStatusBar, &Widget_StatusBar::RestoreClicked, m_pTitleBar, &TitleBar::RestoreAlarm);
    connect(m_pStatusBar, &Widget_StatusBar::AlarmPopupClicked, this, &MainWindow::btnAlarmPopupClicked);
    connect(m_pDock, qOverload<bool>(&ZtDockWidget::hide), m_pStatusBar, &Widget_StatusBar::setAutoHide);
    // This carries the shutdown on: closeWindowRespone asks the recording to stop, and quitMain
    // runs when the model reports that it has.
    connect(LocalRecOperatModel::getLocalReModel(), &LocalRecOperatModel::recThreadStop, this, &MainWindow::quitMain);
    if (m_pPlayback)
        connect(m_pPlayback, &Widget_Playback::smartPlayBackSig, m_pStatusBar, &Widget_StatusBar::smartPalyBackResp);
}

// --- page factory -----------------------------------------------------------------------

QWidget* MainWindow::isPageExist(const QString& name)
{
    // The main window's own stack is searched before the shared list. Several pages may be called
    // "Mainview", and openSubWindow depends on getting the main window's one if it exists.
    for (int i = 0; i < m_pStackedWidget->count(); ++i) {
        QWidget* p = m_pStackedWidget->widget(i);
        if (p->objectName() == name)
            return p;
    }
    const QList<QWidget*> pages = m_pPages;
    for (QWidget* p : pages)
        if (p->objectName() == name)
            return p;
    return nullptr;
}

void MainWindow::openPage(QWidget* page, const QString& name, const QString& icon, const QString& iconOn,
                          const QString& title)
{
    if (!page)
        return;
    // The object name is the key of the page: isPageExist, isCtrBarShow and closeWindowRespone all
    // find pages by it, so it must equal the name in the page table.
    page->setObjectName(name);
    // The parent decides which window gets the tab, so a page must be made with its window as
    // parent. With any other parent it is neither added nor listed.
    auto* window = qobject_cast<ZTWindBase*>(page->parent());
    if (!window)
        return;
    window->addTab(page, tabIcon(icon), tabIcon(iconOn), title);
    // The list is shared by the windows, so the removal below captures the page alone and still
    // works when this window has gone.
    m_pPages.append(page);
    // A page can go with a window other than the main one: never keep it listed.
    connect(page, &QObject::destroyed, [page] { m_pPages.removeAll(page); });
}

void MainWindow::bringToFront(QWidget* page)
{
    // The page may sit in a sub-window, so its own top-level window is asked and not this one.
    auto* window = qobject_cast<ZTWindBase*>(page->window());
    if (!window)
        return;
    // A main window that is still hidden stays hidden: during start-up showMaxReq decides when it
    // appears.
    if (window == this && !isHidden()) {
        raise();
        show();
    }
    // The tab bar and the page stack are set separately; setting one alone would leave the marked
    // tab and the visible page apart.
    window->titleBar()->setCurrentByData(pageData(page));
    window->pageStack()->setCurrentWidget(page);
}

void MainWindow::openSubWindow(int kind)
{
    openSubWindow(kind, true);
}

void MainWindow::openSubWindow(int kind, bool preferMain)
{
    const QString name = m_pageNames.value(kind);
    if (name.isEmpty())
        return;
    if (QWidget* page = isPageExist(name)) {
        // Every page but "Mainview" exists once and is reused. A preview is reused if the caller
        // prefers the main window and the page is there, or if isBeyondPreViewNum says so. A
        // preview found in a sub-window below that limit therefore leads to a second one.
        const bool reuse = name != QLatin1String("Mainview")
                           || (preferMain && m_pStackedWidget->indexOf(page) >= 0) || isBeyondPreViewNum();
        if (reuse) {
            bringToFront(page);
            return;
        }
    }
    const ZTPageKind* k = ztPageKind(kind);
    // A null page, from an unknown kind or from a maker that declines, opens no tab.
    QWidget* page = k ? k->make(*this, kind) : nullptr;
    if (!page)
        return;
    openTableRow(page, *k);
}

void MainWindow::quickOpenAISearch(DeviceIteminfo* device)
{
    // The row of kind 19 must stay in the table, because its name is read straight away.
    const ZTPageKind* k = ztPageKind(19);
    const QString name = QLatin1String(k->name);
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    // Checked before the lookup, so a page that is already open is not brought forward without the
    // right either. A missing rights object counts as no right.
    if (!rights || !rights->isPermissionDataAnalyzeOP()) {
        Msg().error(LoadStringFromID(1907));
        return;
    }
    auto* page = qobject_cast<ztDataAnalysis*>(isPageExist(name));
    if (page) {
        bringToFront(page);
    } else {
        page = new ztDataAnalysis(this);
        openTableRow(page, *k);
    }
    // Runs for a reused page as well as for a new one: first the attendance view, then the device
    // it is to show.
    page->onAttendanceBtnClicked();
    page->quickSetCurDevice(device);
}

void MainWindow::quickOpenAIConfig(DeviceIteminfo* device)
{
    // Works like quickOpenAISearch, with the row of kind 18, which must stay in the table, and its
    // own right.
    const ZTPageKind* k = ztPageKind(18);
    const QString name = QLatin1String(k->name);
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    if (!rights || !rights->isPermissionAIConfigOP()) {
        Msg().error(LoadStringFromID(1908));
        return;
    }
    auto* page = qobject_cast<ZTFaceConfig*>(isPageExist(name));
    if (page) {
        bringToFront(page);
    } else {
        page = new ZTFaceConfig(this);
        openTableRow(page, *k);
    }
    // The page is in its window by now; quickOpenPage comes before the device is set, on a reused
    // page too.
    page->quickOpenPage();
    page->setBaseCurDev(device);
}

// --- the rest of the window ---------------------------------------------------------------

void MainWindow::placeDock()
{
    // As a tab page the dock is laid out by its stack, and placing it here would work against
    // that.
    if (!m_pDock || m_pDock->parent() != this)
        return;
    // Keeps the current height, collapsed or expanded: in a window 800 high a dock of 30 starts at
    // 770 and one of 230 at 570.
    const int h = m_pDock->height();
    m_pDock->setGeometry(0, height() - h, width(), h);
}

void MainWindow::setAlarmPos()
{
    if (Model_ServiceLocator::zt_nLoginType != 0 || !Alarmdialog)
        return;
    // Over the status bar's free stretch, left of its buttons: the pages
    // keep their size whether it shows or not (a click aimed at a page
    // lands where it was aimed), and it covers no page's buttons nor the
    // bar's.
    if (m_pDock && m_pDock->parent() == this && m_pStatusBar && !m_pStatusBar->isHidden() &&
        m_pStatusBar->height() > 0) {
        // Laid out now: a strip placed before the bar's first layout would
        // stand where its buttons end up.
        for (QWidget* w : {static_cast<QWidget*>(m_pDock), static_cast<QWidget*>(m_pStatusBar)})
            if (QLayout* l = w->layout())
                l->activate();
        // The bar lies inside the dock, so its origin is mapped to the window, the strip's parent,
        // before the two are lined up.
        const QPoint bar = m_pStatusBar->mapTo(this, QPoint(0, 0));
        // The strip ends 4 pixels left of the buttons: with the bar at 0, buttons from 900 and a
        // strip 300 wide, x is 596. In a narrow window x stops at 0.
        const int x = qMax(0, bar.x() + m_pStatusBar->buttonsLeft() - 4 - Alarmdialog->width());
        // Centred on the bar: a strip 24 high on a bar of 30 starts 3 pixels below the top of the
        // bar. A strip higher than the bar sticks out on both sides.
        Alarmdialog->move(x, bar.y() + (m_pStatusBar->height() - Alarmdialog->height()) / 2);
        return;
    }
    // The panel is a page of its own: the window's bottom right corner.
    const int h = m_pDock && m_pDock->parent() == this ? m_pDock->height() : 0;
    // h is 0 when the dock is a tab page; when it is still here but its bar is hidden, the strip
    // stands above the dock.
    Alarmdialog->move(width() - Alarmdialog->width(), height() - h - Alarmdialog->height());
}

void MainWindow::fitContent()
{
    // The 30 taken off below is the height of the collapsed dock and must change with it. An
    // expanded dock of 230 covers the lowest 200 pixels of the page and does not shrink it.
    if (!m_pContentFrame)
        return;
    // The pages end above the status bar; the red alarm strip stands on the
    // bar, so they do not move when it appears.
    m_pContentFrame->setFixedHeight(height() - 30);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The dock moves before the strip, since setAlarmPos reads the position of the status bar
    // inside it.
    placeDock();
    const int w = width();
    const int h = height();
    fitContent();
    if (Model_ServiceLocator::zt_nLoginType == 0)
        setAlarmPos();
    // The web page gets the window less its surroundings: 1280 by 800 gives 1278 by 712.
    m_nWebWidth = w - 2;
    m_nWebHeight = h - 88;
    m_bMaximized = false;
    m_pTitleBar->showMaxBtn();
    emit WebPageSizeChange(m_nWebWidth, m_nWebHeight);
}

void MainWindow::emitMissingAlarmKinds()
{
    // With an account login many devices may send alarms, so no kind is hidden; a device login
    // hides the kinds its one device cannot raise.
    if (Model_ServiceLocator::zt_nLoginType == 0)
        return;
    DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin();
    if (!dev || !dev->m_pParamWrap)
        return;
    if (!dev->m_pParamWrap->isSupportIOAlarm())
        emit HideIoAlarm();
    if (!dev->m_pParamWrap->isSupportPir())
        emit HidePirAlarm();
}

void MainWindow::btnHideClicked(bool collapse)
{
    const int w = width();
    const int h = height();
    if (collapse) {
        m_pDock->setGeometry(0, h - 31, w, 30);
        m_pAlarmWidget->hide();
    } else {
        // isCtrBarShow uses the same 230 to find out what the open panel covers, so the two must
        // change together.
        m_pDock->setGeometry(0, h - 230, w, 230);
        m_pAlarmWidget->show();
    }
    // Raised after the new geometry is set, and the strip is placed last because the bar has moved
    // with the dock.
    raiseOverlays();
    emitMissingAlarmKinds();
    setAlarmPos();
}

void MainWindow::btnMaxClicked()
{
    // The bar's buttons belong to the docked panel and go while it is a tab.
    m_pStatusBar->setButtonVisiable(false);
    m_pStatusBar->m_bMaximised = true;
    m_pAlarmWidget->show();
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    // Moves the dock itself into a tab right after the current one. From here its parent is no
    // longer this window, which is what placeDock, raiseOverlays and setAlarmPos test.
    insertTab(m_pTitleBar->currentIndex() + 1, m_pDock, tabIcon(QStringLiteral("home/Header/AlarmTab")),
              tabIcon(QStringLiteral("home/Header/AlarmTab_on")), LoadStringFromID(4), true);
    emitMissingAlarmKinds();
    setAlarmPos();
}

void MainWindow::btnAlarmClicked()
{
    m_pAlarmWidget->setCurrentIndex(0);
}

void MainWindow::btnClearClicked()
{
    if (alarm_tablemodel* t = alarm_tablemodel::getATModel())
        t->clearList();
    m_pAlarmWidget->setColumnWidth();
}

void MainWindow::btnAlarmSoundClicked(bool on)
{
    if (DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor())
        d->alarmSoundControl(on);
}

void MainWindow::btnAlarmPopupClicked(bool on)
{
    if (DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor())
        d->alarmPopupControl(on);
}

void MainWindow::InitHotKeyBindValue(QMap<int, int>& bindings)
{
    const QList<SettingItem<int>*> items = HotkeyItemModel::functionItems();
    // Turns the settings round, from key to function. When two functions share a key the higher
    // number wins: with 2 and 5 both on index 3, F4 runs function 5.
    for (int f = 0; f < items.size(); ++f)
        bindings[items[f]->value()] = f;
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // A locked window drops every key here, so no hot key opens a page behind the lock panel.
    if (m_bLocked)
        return;
    const int key = HotkeyItemModel::keyIndexOf(event->key(), event->modifiers());
    if (key < 0)
        return;
    // Built anew for each press, so a changed binding works at once without any notice to this
    // window.
    QMap<int, int> bindings;
    InitHotKeyBindValue(bindings);
    if (bindings.contains(key))
        SwitchFunc(bindings.value(key));
}

void MainWindow::SwitchFunc(int function)
{
    // The device-login bindings are kept but act on nothing.
    if (Model_ServiceLocator::zt_nLoginType == 1)
        return;
    // The numbers follow the order of HotkeyItemModel::functionItems, not the page kinds: function
    // 2 opens kind 1 and function 3 opens kind 11.
    switch (function) {
    case 0: emit MAXWindowHotKeyReq(); break;
    case 1: openSubWindow(0, true); break;
    case 2: openSubWindow(1, true); break;
    case 3: openSubWindow(11, true); break;
    case 4:
        // Goes through the status bar's own handler, as a click on its button would, so that the
        // bar can keep its state in step.
        if (m_pStatusBar)
            m_pStatusBar->btnMaxClicked();
        break;
    case 5: openSubWindow(8, true); break;
    case 6: {
        ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
        // The right is checked here, before the page is asked for; without it, or without a rights
        // object, the user gets a message and no page.
        if (rights && rights->isPermissionDevice())
            openSubWindow(6, true);
        else
            Msg().error(LoadStringFromID(300));
        break;
    }
    case 7:
        if (m_pTitleBar)
            m_pTitleBar->openlock();
        break;
    case 8:
        if (m_pTitleBar)
            m_pTitleBar->switchUser();
        break;
    case 9:
        if (m_pStatusBar)
            m_pStatusBar->btnAlarmSoundClicked();
        break;
    case 10: {
        openSubWindow(10, true);
        // Looked up again because openSubWindow returns nothing: the page may be new, reused or
        // not made at all.
        QWidget* page = isPageExist(QStringLiteral("Local_Record"));
        // The schedule's on/off switch is asked for by name: a page without
        // it answers like a page that is missing.
        if (!page || !QMetaObject::invokeMethod(page, "OpenOrCloseRecordSchedule"))
            Msg().warning(LoadStringFromID(1486));
        break;
    }
    default: break;
    }
}

void MainWindow::LockResponse()
{
    // Stops the hot keys in keyPressEvent. What is disabled here must be enabled again in
    // UnlockResponse.
    m_bLocked = true;
    m_pDock->setEnabled(false);
    if (Model_ServiceLocator::zt_nLoginType == 0 && m_pHomePage)
        m_pHomePage->SetBtnDisable(true);
}

void MainWindow::UnlockResponse()
{
    m_bLocked = false;
    m_pDock->setEnabled(true);
    if (Model_ServiceLocator::zt_nLoginType == 0 && m_pHomePage)
        m_pHomePage->SetBtnDisable(false);
}

void MainWindow::diskFullNotice(const QString& path)
{
    // The volume's mount point stands where a drive letter would.
    QStorageInfo volume(path);
    const QString where = volume.isValid() ? volume.rootPath() : path.left(1);
    const QString text = where + QLatin1Char(' ') + LoadStringFromID(1240);
    const QDateTime now = ZtClock::now();
    // One time stamp serves all volumes: after a notice, others are dropped for 12 seconds,
    // whatever disk they name. A dropped notice does not move the stamp, so a steady flow still
    // shows one about every 12 seconds.
    if (!m_lastDiskFull.isNull() && m_lastDiskFull.msecsTo(now) < 12000)
        return;
    m_lastDiskFull = now;
    Msg().warning(text);
}

void MainWindow::P2PServerStatus(const QString& text)
{
    // The first status after the start resets nothing, even if it is a success, because nothing
    // came before it. Any later success makes the devices build their P2P state anew.
    if (!m_lastP2PStatus.isEmpty() && text.contains(QLatin1String("success"))) {
        if (Model_ServiceLocator::zt_nLoginType == 0) {
            if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
                devices->resetP2PNet();
        } else if (DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin()) {
            dev->resetP2PNet();
        }
    }
    // Stored after the test, which needs the status before this one.
    m_lastP2PStatus = text;
}

void MainWindow::customEvent(QEvent* event)
{
    if (event->type() == QEvent::Type(DevEvent_P2PServerStatus)) {
        if (auto* e = dynamic_cast<QDevDataEvent*>(event))
            P2PServerStatus(e->GetMsg());
        return;
    }
    // A device login is ready at once. An account login first repairs the local recordings, and
    // the end of that repair calls markServicesReady.
    if (event->type() == QEvent::Type(Model_ServiceLocator::kServicesReadyEvent)) {
        if (Model_ServiceLocator::zt_nLoginType != 0)
            markServicesReady();
        else if (m_pRepair)
            m_pRepair->repairLocalRecFiles();
        return;
    }
    ZTWindBase::customEvent(event);
}

void MainWindow::WaitForSplashsreen()
{
    // Cleared at the start, so the answer main() reads with getServiceState afterwards comes from
    // this wait.
    m_bServicesReady = false;
    const qint64 limit = ZtTimeScale::ms(600000);
    m_splashWaitLimit = limit;
    m_splashWaitMinimum = ZtTimeScale::ms(4000);
    // A loop that sleeps until an event comes: polling processEvents would
    // return at once with nothing pending and spin a core for the whole wait.
    QEventLoop loop;
    // Precise: a coarse timer may fire a few per cent early, before the
    // minimum has passed.
    QTimer limitTimer;
    limitTimer.setTimerType(Qt::PreciseTimer);
    limitTimer.setSingleShot(true);
    connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer minimumTimer;
    minimumTimer.setTimerType(Qt::PreciseTimer);
    minimumTimer.setSingleShot(true);
    // Services ready after 1.5 s end the wait here, at about 4 s; if they are not ready yet the
    // loop runs on, and markServicesReady ends it later. With no answer the limit ends it after
    // 600 s, not ready. These times assume an unscaled ZtTimeScale.
    connect(&minimumTimer, &QTimer::timeout, &loop, [this, &loop] {
        if (m_bServicesReady || m_splashWaitStarted.elapsed() >= m_splashWaitLimit)
            loop.quit();
    });
    // The clock starts before the loop is made known through m_pSplashWait, because
    // markServicesReady reads it as soon as that pointer is set.
    m_splashWaitStarted.start();
    m_pSplashWait = &loop;
    // QTimer takes its milliseconds as int, so a larger scaled limit is cut to the biggest int and
    // does not overflow.
    limitTimer.start(int(qMin<qint64>(limit, std::numeric_limits<int>::max())));
    // One millisecond more, because markServicesReady quits only past the minimum: ready at
    // exactly 4000 ms it leaves the loop running, and this timer ends it at 4001.
    minimumTimer.start(int(qMin<qint64>(m_splashWaitMinimum + 1, std::numeric_limits<int>::max())));
    loop.exec();
    // The loop lives on this stack frame; a later markServicesReady must not find a pointer to it.
    m_pSplashWait = nullptr;
}

void MainWindow::markServicesReady()
{
    if (m_pSplashWait && m_splashWaitStarted.elapsed() >= m_splashWaitLimit) {
        // Past the limit: the wait has ended not ready, even if its loop
        // runs this event before its own timer.
        m_pSplashWait->quit();
        return;
    }
    // Outside a wait this flag is the whole effect. Inside one, a call before the minimum sets it
    // and leaves the end of the loop to the minimum timer.
    m_bServicesReady = true;
    if (m_pSplashWait && m_splashWaitStarted.elapsed() > m_splashWaitMinimum)
        m_pSplashWait->quit();
}

void MainWindow::onShowctrl()
{
    if (m_pStatusBar)
        m_pStatusBar->setPopVisiable(true);
}

void MainWindow::showMaxReq()
{
    maxWindowRespone();
    show();
    for (ZTWindBase* w : m_subWindows)
        w->show();
}

void MainWindow::SetListViewChannelName(const QList<ztChannelData*>& channels)
{
    if (m_pPreview)
        m_pPreview->updataListChnName(channels);
}

QBuffer* MainWindow::getImage(int which)
{
    // Any value but 0 gives the second buffer. Both belong to the window, and the caller must not
    // delete them.
    return which ? &m_loading2 : &m_loading1;
}

void MainWindow::openVideo(const QString& file)
{
    if (file.isEmpty() || !m_LocalVideoPlay)
        return;
    // Shown already: the new file still plays, in front.
    m_LocalVideoPlay->show();
    m_LocalVideoPlay->raise();
    m_LocalVideoPlay->activateWindow();
    // If the dialog holds some other widget, it is shown but nothing is played.
    if (auto* player = qobject_cast<Widget_Menu_OpenVideo*>(m_LocalVideoPlay->getMainWidget()))
        player->openFile(file);
}

void MainWindow::OpenLocalPlayer()
{
    if (!m_LocalVideoPlay)
        return;
    m_LocalVideoPlay->activateWindow();
    m_LocalVideoPlay->raise();
    m_LocalVideoPlay->show();
}

void MainWindow::selPage(QWidget* page, int)
{
    if (!m_bWidgetsBuilt || !page)
        return;
    // The page's native window was just mapped, on top of its siblings.
    raiseOverlays();
    // Choosing the web tab starts the page anew each time, with the current device, company name
    // and language.
    if (page == m_pWebPage) {
        DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin();
        if (dev && Model_ServiceLocator::zt_nLoginType != 0) {
            ZTAppSettings* s = ZTAppSettings::instance();
            m_pWebPage->setDev(dev);
            m_pWebPage->startPage(0, s->companyName(), s->currentLanguageCode(),
                                  s->isVanticEdition() ? 0 : dev->m_nWebClientType);
        }
    }
    // Both pages take the place of the remote playback, so it stops when either is chosen.
    if ((page == m_pWebPage || page == m_pPreview) && m_pPlayback)
        m_pPlayback->stopAllPlayBack(false);
}

bool MainWindow::isCtrBarShow(int top, int x, int height)
{
    const int h = this->height();
    const int s = m_pStatusBar ? m_pStatusBar->height() : 0;
    const int limit = h - s - 230;
    // The bar may show if its top and bottom lie above the open alarm panel, or if that panel is
    // hidden. In a window 800 high with a status bar of 30 the limit is 540: a bar of 100 at 400
    // ends at 500 and shows, one of 160 ends at 560 and does not.
    bool show = (top < limit && top + height < limit) || !m_pAlarmWidget || !m_pAlarmWidget->isVisible();
    QWidget* current = getCurrentWidget();
    if (current && current->objectName() == QLatin1String("Mainview")) {
        int p = 0;
        if (auto* live = qobject_cast<ZTPreview*>(current))
            p = live->getFaceWidgetXPos();
        // In a preview the face panel sets a second bound: x must not lie beyond its left
        // position, and 0 sets no bound.
        show = show && (p == 0 || p >= x);
    }
    return show;
}

// --- closing ------------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event)
{
    // m_bClosePending is true while nobody has agreed to close. Once it is false the shutdown has
    // been decided, and the window may close without a question.
    if (Model_ServiceLocator::s_simpleLogout || !m_bClosePending) {
        QWidget::closeEvent(event);
        return;
    }
    if (Model_ServiceLocator::zt_nLoginType != 0) {
        // Cleared first, because closeWindowRespone calls close() itself, and that nested
        // closeEvent has to take the branch at the top.
        m_bClosePending = false;
        closeWindowRespone();
        event->accept();
        return;
    }
    {
        auto* box = new Widget_ConfirmBox(LoadStringFromID(206), nullptr, false, QString());
        Dialog_Base dialog(box, LoadStringFromID(108), nullptr, true, 0);
        dialog.activateWindow();
        if (dialog.exec() == ResultType_Confirm) {
            m_bClosePending = false;
            closeWindowRespone();
        }
    }
    // Ignored even after a yes: the window stays until the recording, devices and databases have
    // ended, and finalClose closes it then.
    event->ignore();
}

void MainWindow::closeWindowRespone()
{
    // Stopped before anything else, while the devices and databases that follow are still there.
    if (DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor())
        d->StopTimer();

    // A device login has no recording to wait for, so the whole shutdown runs here in one go and
    // ends with close().
    if (Model_ServiceLocator::zt_nLoginType != 0) {
        if (m_pWebPage)
            m_pWebPage->closeJsonHandle();
        if (DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin())
            dev->logout();
        delete Alarmdialog;
        Alarmdialog = nullptr;
        ZtStartup::releaseDatabases();
        if (DiskThreadWrap* disk = DiskThreadWrap::madeDkWrap())
            disk->stopDiskWork();
        m_bClosePending = false;
        close();
        return;
    }

    // Only starts the stop. The model reports the end through recThreadStop, and quitMain goes on
    // from there.
    LocalRecOperatModel::getLocalReModel()->StopCheckedRecord(true);
    // The manual and alarm recordings go to the database now, since quitMain releases the
    // databases later.
    Model_ServiceLocator::getManualRecordFile()->getAllToDb();
    Model_ServiceLocator::getAlarmRecordFile()->getAllToDb();
    // A copy: a page destroyed by the calls below takes itself out of m_pPages, which would upset
    // a loop over the list itself.
    const QList<QWidget*> pages = m_pPages;
    for (QWidget* page : pages) {
        // The name selects the work and the cast confirms the type, so a page with a matching name
        // but another class is passed over.
        const QString name = page->objectName();
        if (name == QLatin1String("Local_PlayBack")) {
            if (auto* p = qobject_cast<Widget_LocalPlayback*>(page)) {
                p->stopAllPlayBack(true);
                p->closeVideos();
            }
        } else if (name == QLatin1String("Emap_Config")) {
            if (auto* p = qobject_cast<ZTEmapPage*>(page))
                p->savedata();
        } else if (name == QLatin1String("Remote_PlayBack")) {
            if (auto* p = qobject_cast<Widget_Playback*>(page))
                p->closeVideos();
        } else if (name == QLatin1String("Face_Config")) {
            if (auto* p = qobject_cast<ZTFaceConfig*>(page))
                p->savedata();
        } else if (name == QLatin1String("Device_Management")) {
            if (auto* p = qobject_cast<ZTEquipmentmanagement*>(page))
                p->closeRemoteWindow();
        }
    }
    // Saved while the sub-windows are still open; finalClose closes them.
    saveWindowsStatus();
    // One close screen is enough when this runs twice. Its closeMain signal leads to finalClose,
    // connected before the screen shows so that an early end is not missed.
    if (!m_pCloseFlash) {
        m_pCloseFlash = new ZtCloseFlash(nullptr);
        m_pCloseFlash->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_pCloseFlash, &ZtCloseFlash::closeMain, this, &MainWindow::finalClose);
        m_pCloseFlash->show();
    }
}

void MainWindow::closeOnTermination()
{
    if (!m_bClosePending)
        return; // the shutdown runs already
    // Goes straight to the shutdown without the confirm box, which would wait for someone to
    // answer it.
    m_bClosePending = false;
    closeWindowRespone();
}

void MainWindow::quitMain()
{
    // Two paths lead here, recThreadStop and finalClose, and a second run would log the devices
    // out and write the log-off again.
    if (m_bQuitDone)
        return;
    m_bQuitDone = true;
    if (Model_ServiceLocator::zt_nLoginType == 0) {
        // The devices log out first, while the databases are still open for whatever that leads
        // to.
        if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
            for (DeviceIteminfo* d : devices->devices())
                d->logout();
        }
    }
    delete Alarmdialog;
    Alarmdialog = nullptr;
    if (alarm_tablemodel* t = alarm_tablemodel::getATModel())
        t->StopAlarmPic();
    if (ztLocalDiskMng::m_pThreadWrap) {
        // Ended here, before the databases go: a scan still running
        // finishes against an open "Local".
        ztLocalDiskMng::m_pThreadWrap->stopWork();
        ztLocalDiskMng::m_pThreadWrap->stop();
    }
    // The log-off is written while "Alarm" still takes statements: its
    // release flushes them, anything later would be lost.
    if (ZTLog* log = ZTLog::instance())
        log->UserLogoff();
    // Comes after the disk scan has ended and the log-off is written, since both use the
    // databases.
    ZtStartup::releaseDatabases();
    if (DiskThreadWrap* disk = DiskThreadWrap::madeDkWrap())
        disk->stopDiskWork();
}

void MainWindow::finalClose()
{
    // The close screen gave up on a worker before the recording worker
    // answered: devices, logs and databases still get their end now.
    if (!m_bQuitDone && ZtCloseFlash::endedWithWorkersRunning())
        quitMain();
    // With this cleared, closeEvent lets the window go without asking.
    m_bClosePending = false;
    // A copy, because closing a sub-window may change the list during the loop.
    const QList<ZTWindBase*> windows = m_subWindows;
    for (ZTWindBase* w : windows)
        w->close();
    close();
    // Showing the close screen may run events while the first close request
    // is still being handled, and Qt ignores a close nested in it: once more
    // from the event loop.
    if (isVisible())
        QTimer::singleShot(0, this, [this] { close(); });
}

void MainWindow::OnStopWait()
{
    const QString facePath = ZTAppSettings::instance()->facePicPath();
    qCDebug(ztDebugLog) << "face filePath: " << facePath;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // rmdir removes an empty directory only. If files are left it fails, and a detached script
    // gets the process id and the path, so the work can outlast this process. main() calls this
    // method itself before _Exit, where the destructor does not run.
    if (!facePath.isEmpty() && QDir(facePath).exists() && !QDir().rmdir(facePath)) {
        const QString script = appDir + QStringLiteral("/delfile.sh");
        qCDebug(ztDebugLog) << "start:" << script << pid << facePath;
        QProcess::startDetached(script, {pid, facePath});
    }
    // A simple logout hands over to a second script, which gets the process id, the application
    // name and its folder; it is detached too and does not end with this process.
    if (Model_ServiceLocator::s_simpleLogout) {
        const QString script = appDir + QStringLiteral("/v.sh");
        qCDebug(ztDebugLog) << "start:" << script << pid << QCoreApplication::applicationName() << appDir;
        QProcess::startDetached(script, {pid, QCoreApplication::applicationName(), appDir});
    }
}
