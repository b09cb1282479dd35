/*
 * Runs the local playback page: it builds the channel trees, calendar, button bar, time line and a
 * fixed set of video windows, and turns button clicks into calls on them. Playback has two modes
 * that share the buttons. Normally a click on play, stop or speed acts on currentWindow(), while
 * in synchronous mode one handle, m_syncSession, drives the windows' sessions together.
 * m_nPlayState says what the play button does next and changes together with the button's picture.
 * The constructor's steps must keep their order, since the later ones use pointers the earlier
 * ones set.
 */
#include "widget_localplayback.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "filesearch.h"
#include "globalarg.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "waitingdialog.h"
#include "dialog_base.h"
#include "widget_localplayback_controlbar.h"
#include "widget_localplayback_downloadrecord_file.h"
#include "widget_localplayback_fisheye.h"
#include "widget_localplayback_option.h"
#include "widget_localplayback_timectrl.h"
#include "widget_localplayback_video.h"
#include "playbackchanneltree.h"
#include "widget_localplayback_videos.h"
#include "widget_playback_playcontrol.h"
#include "ztappsettings.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztlocalplaybackmodeldelege.h"
#include "ztlocaltreemodel.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztdeltreeview.h"
#include "ztvideoscreenlayout.h"
#include "ztvideoscreenlayoutmenu.h"
#include "ztvolumewidget.h"

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Builds one button of the control bar. A tip of 0 means no tooltip. Big buttons get a minimum of
// 48 by 48 and 32 pixel icons; the others get 30 pixel icons and no minimum size.
SSToolButton* barButton(QWidget* parent, const char* name, int tip, const char* image, bool big)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    if (big) {
        b->setMinimumSize(48, 48);
        b->setIconSize(QSize(32, 32));
    } else {
        b->setIconSize(QSize(30, 30));
    }
    if (tip > 0)
        b->setToolTip(LoadStringFromID(tip));
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), 3, 48, 6, 0);
    return b;
}

// Swaps the picture of a button whose look follows the state, here play and sound. The border
// numbers equal those in barButton, so a swap changes the picture alone.
void setImage(SSToolButton* b, const char* image)
{
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), 3, 48, 6, 0);
}

// Builds the order text for devBase::setLocalPlayMode by plain substitution without escaping, so
// the operation must contain no quotes or backslashes. "pause" gives {"operation type":"pause"}.
QString compactOperation(const QString& operation)
{
    return QStringLiteral("{\"operation type\":\"%1\"}").arg(operation);
}

} // namespace

// The window count is read first because CreateWidget makes that many windows and hands the number
// to the layout picker. Fewer than five windows leave just the choices 1 and 4.
Widget_LocalPlayback::Widget_LocalPlayback(QWidget* parent) : QFrame(parent)
{
    m_nWndCount = GlobalArg::supportPlayBackWnd();
    if (m_nWndCount < 5)
        m_layoutCounts = {1, 4};
    else
        m_layoutCounts = {1, 4, 6, 8, 9, 10, 10, 13, 13, 14, 16};
    CreateForm();
    CreateWidget();
    CreateLayout();
    InitWindows();
    CreateConnection();
}

// Playback ends before anything is deleted, in synchronous mode through stopVideo because the
// common session has to end as well. The widgets deleted by hand leave their Qt parent as they go,
// so the later child cleanup does not delete them again. The windows go before m_pVideos: if it
// had become their parent, deleting it first would leave dangling pointers in m_windows.
Widget_LocalPlayback::~Widget_LocalPlayback()
{
    if (m_bSyncMode)
        stopVideo();
    else
        stopAllVideo();
    stopWaitDialog();
    // Cleared ahead of the windows, so that it does not point to a deleted one during the rest of
    // the teardown.
    m_pCurVideo = nullptr;
    delete m_pCalendar;
    delete m_pTreeView;
    m_pDelTree->clearChk();
    delete m_pDelTree;
    // The windows stop their sessions while the time line still exists.
    qDeleteAll(m_windows);
    m_windows.clear();
    delete m_pVideos;
    delete m_pLayoutMenu;
    delete m_pTimeCtrl;
    delete m_pProxy;
    qDeleteAll(m_monthManual);
}

// --- form

void Widget_LocalPlayback::CreateForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Widget_LocalPlayback"));
    resize(1055, 600);
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(3);
    outer->setContentsMargins(3, 3, 3, 3);

    m_pLayoutLeft = new QFrame(this);
    m_pLayoutLeft->setObjectName(QStringLiteral("m_pLayoutLeft"));
    m_pLayoutLeft->setMinimumWidth(210);
    m_pLayoutLeft->setFrameShape(QFrame::StyledPanel);
    m_pLayoutLeft->setFrameShadow(QFrame::Raised);
    auto* lv = new QVBoxLayout(m_pLayoutLeft);
    lv->setSpacing(3);
    lv->setContentsMargins(3, 3, 3, 3);
    m_FilterEdit = new QLineEdit(m_pLayoutLeft);
    m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    lv->addWidget(m_FilterEdit);
    // Stays empty in this step; CreateLayout adds the tree tabs and the calendar to its layout
    // once CreateWidget has made them.
    m_pLeftFrame = new QFrame(m_pLayoutLeft);
    m_pLeftFrame->setObjectName(QStringLiteral("m_pLeftFrame"));
    m_pLeftFrame->setFrameShape(QFrame::StyledPanel);
    m_pLeftFrame->setFrameShadow(QFrame::Raised);
    auto* fv = new QVBoxLayout(m_pLeftFrame);
    fv->setSpacing(2);
    fv->setContentsMargins(1, 1, 1, 1);
    lv->addWidget(m_pLeftFrame, 1);
    auto* search = new QVBoxLayout;
    search->setSpacing(10);
    auto* row = new QHBoxLayout;
    m_pSearchConfigLab = new QLabel(m_pLayoutLeft);
    m_pSearchConfigLab->setObjectName(QStringLiteral("m_pSearchConfigLab"));
    auto* config = new QPushButton(m_pLayoutLeft);
    config->setObjectName(QStringLiteral("m_pBtnSearchConfig"));
    config->setMinimumHeight(25);
    config->setIconSize(QSize(20, 20));
    m_pBtnSearchConfig = config;
    row->addWidget(m_pSearchConfigLab);
    row->addWidget(config);
    search->addLayout(row);
    auto* button = new QPushButton(m_pLayoutLeft);
    button->setObjectName(QStringLiteral("m_pBtnSearch"));
    button->setMinimumHeight(25);
    button->setIconSize(QSize(20, 20));
    m_pBtnSearch = button;
    search->addWidget(button);
    lv->addLayout(search);
    outer->addWidget(m_pLayoutLeft, 1);

    m_pLayoutRight = new QVBoxLayout;
    m_pLayoutRight->setContentsMargins(1, 1, 1, 1);
    // Holds two pages, the video grid and the fisheye view, which CreateLayout adds. Switching to
    // the fisheye view and back is a change of the current page here.
    m_pVideosStackedWidget = new QStackedWidget(this);
    m_pVideosStackedWidget->setObjectName(QStringLiteral("m_pVideosStackedWidget"));
    m_pLayoutRight->addWidget(m_pVideosStackedWidget, 1);
    m_pControlBar = new QFrame(this);
    m_pControlBar->setObjectName(QStringLiteral("m_pControlBar"));
    m_pControlBar->setMinimumHeight(60);
    m_pControlBar->setMaximumHeight(60);
    m_pControlBar->setAutoFillBackground(true);
    m_pControlBar->setFrameShape(QFrame::StyledPanel);
    m_pControlBar->setFrameShadow(QFrame::Raised);
    auto* bar = new QHBoxLayout(m_pControlBar);
    bar->setSpacing(12);
    bar->setContentsMargins(0, 0, 0, 0);
    QWidget* c = m_pControlBar;
    m_pBtnDownload = barButton(c, "m_pBtnDownload", 0, "playback/Download", false);
    m_pBtnDownload->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_pMode = barButton(c, "mode", 842, "playback/video-synchronization", false);
    m_pMode->setCheckable(true);
    m_pMode->setAutoExclusive(true);
    m_pBtnPlay = barButton(c, "m_pBtnPlay", 193, "playback/Play", false);
    m_pBtnPlay->setCheckable(true);
    m_pBtnStop = barButton(c, "m_pBtnStop", 269, "playback/Stop", false);
    m_pBtnStop->setCheckable(true);
    m_pBtnPlayControl = barButton(c, "m_pBtnPlayControl", 1056, "playback/faster_nor", false);
    m_pBtnSlower = barButton(c, "m_pBtnSlower", 1131, "playback/slower", false);
    m_pBtnFaster = barButton(c, "m_pBtnFaster", 1130, "playback/Forward", false);
    m_pBtnPlaySingle = barButton(c, "m_pBtnPlaySingle", 1057, "playback/Single", false);
    m_pBtnSound = barButton(c, "m_pBtnSound", 0, "playback/Mute", false);
    m_volWid = new ZtVolumeWidget(c);
    m_volWid->setObjectName(QStringLiteral("m_volWid"));
    m_pBtnPlayAll = barButton(c, "m_pBtnPlayAll", 1049, "preview/PlayAll", true);
    m_pBtnStopAll = barButton(c, "m_pBtnStopAll", 1050, "preview/StopAll", true);
    m_pBtnStopAll->setCheckable(true);
    m_pBtnFisheye = barButton(c, "m_pBtnFisheye", 88, "fisheye/Fisheye", true);
    m_pBtnLayoutMenu = barButton(c, "m_pBtnLayoutMenu", 119, "playback/layoutMenu", true);
    m_pBtnFullScreen = barButton(c, "m_pBtnFullScreen", 99, "playback/Full", true);
    // The expanding spacers split the bar into groups: playback, speed and sound first, then play
    // all, stop all and fisheye, then layout and full screen.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnDownload, m_pMode, m_pBtnPlay, m_pBtnStop,
                                                      m_pBtnPlayControl, m_pBtnSlower, m_pBtnFaster,
                                                      m_pBtnPlaySingle, m_pBtnSound, m_volWid})
        bar->addWidget(w);
    bar->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnPlayAll, m_pBtnStopAll, m_pBtnFisheye})
        bar->addWidget(w);
    bar->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar->addWidget(m_pBtnLayoutMenu);
    bar->addWidget(m_pBtnFullScreen);
    bar->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pLayoutRight->addWidget(m_pControlBar);
    outer->addLayout(m_pLayoutRight, 4);
    m_pSearchConfigLab->setText(LoadStringFromID(820));
    button->setText(LoadStringFromID(764));
    // Both buttons end with the same object name, so a style rule for "tablebtn" reaches the two
    // together and a lookup by the names set earlier finds neither.
    config->setObjectName(QStringLiteral("tablebtn"));
    button->setObjectName(QStringLiteral("tablebtn"));
    config->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/FilterBtn"), true)));
}

// Makes the parts that need no place yet. The trees, the calendar, the time line and the video
// page start without a parent; CreateLayout gives them one, and the destructor deletes them by
// hand.
void Widget_LocalPlayback::CreateWidget()
{
    const ZTAppSettings* s = ZTAppSettings::instance();
    QPalette pal = palette();
    // Missing settings count as the light palette.
    pal.setColor(QPalette::Window, s && s->m_bDarkPalette ? QColor(119, 119, 119) : QColor(245, 247, 248));
    setPalette(pal);
    setAutoFillBackground(true);

    m_pTreeView = new ZtTreeView(nullptr);
    m_pTreeView->setObjectName(QStringLiteral("m_pLocalTree"));
    m_pTreeView->setIconSize(QSize(24, 24));
    m_pTreeView->setFocusPolicy(Qt::NoFocus);
    m_pTreeView->setChannelDragEnabled(true);
    m_pTreeView->setDeviceDragEnabled(true);
    m_pTreeView->setHeaderHidden(true);
    m_pDelTree = new ZTDelTreeView(nullptr);
    m_pDelTree->setObjectName(QStringLiteral("m_pDelTree"));
    m_pDelTree->settreetype(2);
    m_pDelTree->setIconSize(QSize(24, 24));
    m_pCalendar = new ZtCalendar(QDate::currentDate(), true, true, nullptr);
    m_pCalendar->setObjectName(QStringLiteral("m_pLocalCalendar"));
    m_pTimeCtrl = new Widget_LocalPlayback_TimeCtrl(nullptr);
    m_pVideos = new Widget_LocalPlayback_Videos(nullptr);
    m_pLayoutManager = new ZTVideoScreenLayoutManager(this);
    // Must exist before the windows, because each of them installs it as its event filter below.
    // As a child of m_pVideos it is deleted along with that page.
    m_pCtrlBar = new Widget_LocalPlayback_Controlbar(m_pVideos);
    m_pCtrlBar->setParent1(m_pVideos);
    m_pCtrlBar->hideControlbar(true);
    m_pPlayCtrl = new Widget_Playback_PlayControl(this);
    m_pPlayCtrl->hide();
    m_volWid->hide();
    m_pFisheye = new Widget_LocalPlayback_Fisheye(this);
    // Ticks once a second while a synchronous session runs: playVideo starts it, stopVideo stops
    // it, and syncClock does the work.
    m_pClock = new QTimer(this);
    m_pClock->setInterval(1000);
    m_pMode->setIconSize(QSize(30, 30));
    if (m_nWndCount < 1) {
        m_pBtnLayoutMenu->hide();
    } else {
        // Window i gets index i. The time line is handed over here too, so it has to be created
        // before this loop.
        for (int i = 0; i < m_nWndCount; ++i) {
            auto* w = new Widget_LocalPlayback_Video(this, this);
            w->setWndIndex(i);
            w->setTimeControl(m_pTimeCtrl);
            w->installEventFilter(m_pCtrlBar);
            w->hide();
            m_windows << w;
        }
    }
    // The picker may be null; CreateConnection then leaves the layout button unconnected, and
    // layoutMenuResponse tests the pointer again.
    m_pLayoutMenu = Widget_Playback_WindowGrid::makeLayoutPicker(m_nWndCount, m_pBtnLayoutMenu);
    m_pOption = new Widget_LocalPlayback_Option(this);
    m_pOption->setWindowFlags(Qt::Popup);
    m_pOption->hide();
}

void Widget_LocalPlayback::CreateLayout()
{
    m_pTab = new QTabWidget(m_pLeftFrame);
    m_pTab->setObjectName(QStringLiteral("m_pTreeTab"));
    m_pTab->addTab(m_pTreeView, LoadStringFromID(1854));
    m_pTab->addTab(m_pDelTree, LoadStringFromID(610));
    m_pTab->setStyleSheet(QStringLiteral("QTabBar::tab{width:120;height:32}"));
    m_pTab->setCurrentIndex(0);
    m_pLeftFrame->layout()->addWidget(m_pTab);
    m_pLeftFrame->layout()->addWidget(m_pCalendar);
    m_pLayoutRight->addSpacing(10);
    m_pLayoutRight->addWidget(m_pTimeCtrl);
    m_pVideosStackedWidget->addWidget(m_pVideos);
    m_pVideosStackedWidget->addWidget(m_pFisheye);
    m_pVideosStackedWidget->setCurrentWidget(m_pVideos);
    // Comes after the time line, the windows and the video page are in place, since
    // SetScreenLayout uses all three.
    SetScreenLayout(1);
    m_pOption->setFixedWidth(240);
}

void Widget_LocalPlayback::InitWindows()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (Model_ServiceLocator::zt_nLoginType == 0 && tree)
        tree->resetLocalPlaybackCheckLs();
    // Without a group model nothing is attached here, and clicks in the tree do nothing as long as
    // m_pProxy is null.
    if (tree)
        PlaybackChannelTree::attach(m_pTreeView, tree, new ZTLocalPlayBackModelDelege(m_pTreeView), m_pProxy);
    if (ztLocalTreeModel* local = Model_ServiceLocator::getLocalTreeModel())
        local->setupModelData();
    // Needed before CreateConnection runs, which connects the action's triggered signal.
    m_pFilterAction = PlaybackChannelTree::setUpFilterBox(m_FilterEdit, "localFilterAction");
    m_pBtnPlayControl->hide();
    const ZTAppSettings* s = ZTAppSettings::instance();
    m_pBtnFisheye->setVisible(s && s->m_bFisheyeEnabled);
    // Starts with the playback buttons disabled; updateSpeed, switchSyncMode and the play calls
    // enable them later.
    setControlBtnEnable(false);
}

void Widget_LocalPlayback::CreateConnection()
{
    // Each window gets the same connections. A slot learns which window spoke from its arguments
    // or, as in updateSpeed, from sender(), so updateSpeed cannot be called as a plain function:
    // without a sender it just disables the buttons.
    for (Widget_LocalPlayback_Video* w : m_windows) {
        connect(w, &Widget_LocalPlayback_Video::openDragDev, this, &Widget_LocalPlayback::openDragDevResp);
        connect(w, &Widget_LocalPlayback_Video::mouseDoubleClickSignal, this, &Widget_LocalPlayback::mouseDoubleRes);
        connect(w, &Widget_LocalPlayback_Video::curIndexChanged, this, &Widget_LocalPlayback::curIndexChangedRes);
        connect(w, &Widget_LocalPlayback_Video::updateVideoSpeed, this, &Widget_LocalPlayback::updateSpeed);
        connect(w, &Widget_LocalPlayback_Video::changeFramPosition, this,
                &Widget_LocalPlayback::changeFramPositionRsp);
        connect(w, &Widget_LocalPlayback_Video::doDragSearchPlay, this, &Widget_LocalPlayback::playDragVideo);
        connect(w, &Widget_LocalPlayback_Video::dragSearhRequest, this, &Widget_LocalPlayback::dragSearhRespone);
        // The shared bar follows the recording state in full screen only; at other times the
        // signal is ignored here.
        connect(w, &Widget_LocalPlayback_Video::updateVideoRecord, this, [this](bool on) {
            if (m_bFullScreen)
                m_pCtrlBar->updateRecordState(on);
        });
        // The end of one file resets the page only when no window has m_bPlaying set. With two
        // windows playing, the first one to finish leaves the buttons and the calendar alone while
        // the other goes on.
        connect(w, &Widget_LocalPlayback_Video::curWndPlayFileEnd, this, [this] {
            if (!anyWindowPlaying())
                stopAllVideo();
        });
        connect(w, &Widget_LocalPlayback_Video::repairFileFinish, this, &Widget_LocalPlayback::repairDone);
        connect(this, &Widget_LocalPlayback::resetTimeCtrlBarRequest, w,
                &Widget_LocalPlayback_Video::resetTimeCtrlBarRespone);
        connect(this, &Widget_LocalPlayback::updateSyncSpeed, w, &Widget_LocalPlayback_Video::setSyncPlaySpeed);
    }
    connect(m_volWid, &ZtVolumeWidget::setVolumeReq, this, &Widget_LocalPlayback::setVolumeResp);
    connect(m_volWid, &ZtVolumeWidget::SoundControlReq, this, &Widget_LocalPlayback::setSoundResp);
    if (m_pLayoutMenu) {
        connect(m_pBtnLayoutMenu, &QAbstractButton::clicked, this, &Widget_LocalPlayback::showLayoutMenu);
        connect(m_pLayoutMenu, &ZTVideoScreenLayoutMenu::currentIndexChanged, this,
                &Widget_LocalPlayback::layoutMenuResponse);
    }
    connect(m_pBtnSound, &QAbstractButton::clicked, this, &Widget_LocalPlayback::onBtnSoundClicked);
    connect(m_pBtnStop, &QAbstractButton::clicked, this, &Widget_LocalPlayback::stopVideo);
    connect(m_pBtnPlay, &QAbstractButton::clicked, this, &Widget_LocalPlayback::playOrPause);
    connect(m_pBtnPlayAll, &QAbstractButton::clicked, this, &Widget_LocalPlayback::playAllVideo);
    connect(m_pBtnStopAll, &QAbstractButton::clicked, this, &Widget_LocalPlayback::stopAllVideo);
    // The downcast holds because CreateForm stored a QPushButton in this member; the same goes for
    // m_pBtnSearch below.
    connect(static_cast<QPushButton*>(m_pBtnSearchConfig), &QAbstractButton::clicked, this,
            &Widget_LocalPlayback::openSearchConfig);
    // Must stay queued. The signal comes out of the playback library's callback, and the slot
    // stops the very session that reported. Queued delivery lets the callback return first and
    // runs the slot in the page's own thread.
    connect(this, &Widget_LocalPlayback::mySignal, this, &Widget_LocalPlayback::mySlot, Qt::QueuedConnection);
    connect(m_pMode, &QAbstractButton::clicked, this, &Widget_LocalPlayback::switchSyncMode);
    connect(m_pBtnFullScreen, &QAbstractButton::clicked, this, &Widget_LocalPlayback::FullScreen);
    connect(static_cast<QPushButton*>(m_pBtnSearch), &QAbstractButton::clicked, this,
            &Widget_LocalPlayback::onBtnSearchClicked);
    connect(m_pBtnPlaySingle, &QAbstractButton::clicked, this, &Widget_LocalPlayback::onBtnPlaySingleClicked);
    connect(m_pTimeCtrl, &Widget_LocalPlayback_TimeCtrl::SendChangePos, this, &Widget_LocalPlayback::changePlayPos);
    connect(m_pClock, &QTimer::timeout, this, &Widget_LocalPlayback::syncClock);
    connect(m_pCalendar, &ZtCalendar::dateChanged, this, &Widget_LocalPlayback::searchCalendarRecFilesByMonth);
    connect(m_pTreeView, &QAbstractItemView::clicked, this, &Widget_LocalPlayback::syncCurrentPlaybackVideo);
    connect(m_pDelTree, &ZTDelTreeView::localPbMonthSearchReqsig, this,
            &Widget_LocalPlayback::localPbMonthSearchReqslot);
    connect(m_pBtnFaster, &QAbstractButton::clicked, this, &Widget_LocalPlayback::fasterVideo);
    connect(m_pBtnSlower, &QAbstractButton::clicked, this, &Widget_LocalPlayback::slowerVideo);
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        connect(tree, &ztTreeModel::localPbMonthSearchReq, this, &Widget_LocalPlayback::localPbMonthSearchReqslot);
        PlaybackChannelTree::keepExpanded(m_pTreeView, tree, &m_pProxy);
    }
    connect(m_pVideos, &Widget_LocalPlayback_Videos::openFullscreenRequest, this, [this](bool on) { m_bFullScreen = on; });
    // The calendar is locked while something plays, so the chosen day cannot change under a
    // running playback. When one window stops, the calendar and the sound button change only if no
    // other window plays on.
    connect(m_pVideos, &Widget_LocalPlayback_Videos::onVideoPlayStateChange, this, [this](bool played) {
        if (played) {
            applySound(currentWindow());
            m_pCalendar->setEnabled(false);
        } else if (!anyWindowPlaying()) {
            m_pCalendar->setEnabled(true);
            setSoundButtonOff();
        }
    });
    connect(m_pVideos, &Widget_LocalPlayback_Videos::exitFullscreen, this, [this] {
        m_bFullScreen = false;
        m_pVideosStackedWidget->setCurrentWidget(m_pVideos);
    });
    connect(m_pFilterAction, &QAction::triggered, this, &Widget_LocalPlayback::SearchFilter);
    connect(m_pBtnDownload, &QAbstractButton::clicked, this, &Widget_LocalPlayback::onBtnDownloadClicked);
    connect(m_pBtnFisheye, &QAbstractButton::clicked, this, &Widget_LocalPlayback::onBtnFisheyeClicked);
    connect(m_pFisheye, &Widget_LocalPlayback_Fisheye::restoreRequest, this, &Widget_LocalPlayback::quitFisheyeMode);
    // The time reported by the fisheye view is kept in the window it was opened from. After
    // quitFisheyeMode has cleared the pointer, late reports are dropped.
    connect(m_pFisheye, &Widget_LocalPlayback_Fisheye::setCurTime, this, [this](QString time) {
        if (m_pFisheyeSource)
            m_pFisheyeSource->m_strResumeTime = time;
    });
    connect(m_pVideos, &Widget_LocalPlayback_Videos::openFisheyeRequest, this,
            &Widget_LocalPlayback::onBtnFisheyeClicked);
}

void Widget_LocalPlayback::onBtnFisheyeClicked()
{
    // A set m_pFisheyeSource means the view is already open, so a second request is ignored. Both
    // the button and the video page's own signal end up here.
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur || m_pFisheyeSource)
        return;
    m_pFisheyeSource = cur;
    m_pFisheye->SetCurPlayVideoInfo(cur);
    m_pTimeCtrl->hide();
    m_pControlBar->hide();
    m_pLayoutLeft->hide();
    m_pVideosStackedWidget->setCurrentWidget(m_pFisheye);
}

void Widget_LocalPlayback::quitFisheyeMode()
{
    m_pVideosStackedWidget->setCurrentWidget(m_pVideos);
    m_pTimeCtrl->show();
    m_pControlBar->show();
    m_pLayoutLeft->show();
    // The member is cleared before restorePlay, so the view counts as closed from here on and can
    // be opened again. The local copy carries the window through the rest.
    Widget_LocalPlayback_Video* w = m_pFisheyeSource;
    m_pFisheyeSource = nullptr;
    if (!w)
        return;
    w->restorePlay();
    // The button turns to Pause only when the window really plays again; otherwise its state stays
    // as it was.
    if (w->m_bPlaying && !w->m_bPause)
        setPlayOrPauseState(true, 2);
    m_pCalendar->setEnabled(false);
    setControlBtnEnable(true);
}

// --- the main window's calls

void Widget_LocalPlayback::openOrCloseVideoForPageChange(bool stop)
{
    // Only leaving the page acts. With stop false nothing happens, so playback does not start
    // again on return.
    if (!stop)
        return;
    if (m_bSyncMode)
        stopVideo();
    else
        stopAllVideo();
}

// Ends the common session first in synchronous mode, because the loop below handles the windows
// alone. The loop calls stop on every window, playing or not. With clearFiles the windows also
// drop their record lists, so they need a new search before they can play.
void Widget_LocalPlayback::stopAllPlayBack(bool clearFiles)
{
    if (m_bSyncMode)
        stopVideo();
    for (Widget_LocalPlayback_Video* w : m_windows) {
        w->stop();
        if (clearFiles)
            w->resetRecordFileLs();
    }
}

void Widget_LocalPlayback::closeVideos()
{
    // Acts only while the video page is a top-level window of its own. Inside the stacked widget
    // it has a parent and is left alone.
    if (!m_pVideos->parent())
        m_pVideos->close();
}

// --- buttons

bool Widget_LocalPlayback::anyWindowPlaying() const
{
    for (Widget_LocalPlayback_Video* w : m_windows)
        if (w->m_bPlaying)
            return true;
    return false;
}

// Searches by the window's own index, because changeFramPositionRsp swaps list entries and a
// position in m_windows need not equal the index. Returns null for an index no window has.
Widget_LocalPlayback_Video* Widget_LocalPlayback::getPlaybackWndByIndex(int wndIndex) const
{
    for (Widget_LocalPlayback_Video* w : m_windows)
        if (w->getWndIndex() == wndIndex)
            return w;
    return nullptr;
}

// Works in two passes: the first gives all these buttons enable && !m_bSyncMode, the second
// refines that by mode and playback. With enable set in synchronous mode and a current window that
// does not play, only play and stop end up enabled. In separate mode without enable, everything
// here stays off.
void Widget_LocalPlayback::setControlBtnEnable(bool enable)
{
    const bool allowed = enable && !m_bSyncMode;
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnPlay, m_pBtnStop, m_pBtnSound, m_pBtnPlaySingle,
                                                      m_pBtnPlayControl, m_pBtnFaster, m_pBtnSlower, m_pBtnFisheye})
        w->setEnabled(allowed);
    if (!allowed)
        m_volWid->hide();
    else if (m_volWid->shownMark())
        m_volWid->show();
    if (enable) {
        m_pBtnPlay->setEnabled(true);
        m_pBtnStop->setEnabled(true);
        Widget_LocalPlayback_Video* cur = currentWindow();
        const bool playing = cur && cur->m_bPlaying;
        // In synchronous mode these two stay disabled as the first pass left them, even while the
        // current window plays.
        if (!m_bSyncMode) {
            m_pBtnFisheye->setEnabled(playing);
            m_pBtnPlaySingle->setEnabled(playing);
        }
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_pBtnSound, m_pBtnFaster, m_pBtnSlower, m_pBtnPlayControl})
            w->setEnabled(playing);
        if (!playing)
            m_volWid->hide();
        else if (m_volWid->shownMark())
            m_volWid->show();
    } else if (m_bSyncMode) {
        // The selected window may have no records while others play together, so play and stop
        // follow any playing window. Otherwise selecting an empty window would leave the running
        // session without a usable stop button.
        const bool any = anyWindowPlaying();
        m_pBtnPlay->setEnabled(any);
        m_pBtnStop->setEnabled(any);
    }
}

// The state decides the next click in playOrPause: 0 starts, 1 returns to normal playing, any
// other value pauses. The flag chooses only the picture and the tooltip, so the two can differ in
// meaning: after faster or slower the button shows Play with state 1, and the next click restores
// normal speed.
void Widget_LocalPlayback::setPlayOrPauseState(bool playing, unsigned state)
{
    m_pBtnPlay->setToolTip(LoadStringFromID(playing ? 178 : 193));
    setImage(m_pBtnPlay, playing ? "playback/Pause" : "playback/Play");
    m_nPlayState = state;
}

// One volume widget serves all windows, so its setting is carried over to the window that becomes
// current or starts. While the widget is off the window is left untouched; this method does not
// close its sound.
void Widget_LocalPlayback::applySound(Widget_LocalPlayback_Video* window)
{
    if (!window)
        return;
    if (m_volWid->shownMark())
        m_volWid->show();
    if (m_volWid->isOn()) {
        window->openSound();
        window->setVolume(m_volWid->volume());
    }
}

// The step is an index into the pictures: 1 to 4 are the slow speeds, 5 is normal, 6 to 9 the fast
// ones. Step 2 shows slower_8 and step 7 shows faster_4. Step 0 and values above 9 show the normal
// picture, so no value reads outside the table.
void Widget_LocalPlayback::updateSpeedIcon(quint8 step)
{
    static const char* images[] = {"playback/faster_nor", "playback/slower_16", "playback/slower_8",
                                   "playback/slower_4",   "playback/slower_2",  "playback/faster_nor",
                                   "playback/faster_2",   "playback/faster_4",  "playback/faster_8",
                                   "playback/faster_16"};
    m_speedIcon = QLatin1String(step <= 9 ? images[step] : images[0]);
    m_pBtnPlayControl->setBorderImage(ResFun::GetPngResUrlByName(m_speedIcon, true, QStringLiteral("svg")), 3, 48, 6,
                                      0);
}

// --- one window and the synchronous playback

void Widget_LocalPlayback::playOrPause()
{
    if (m_nPlayState == 0)
        playVideo();
    else if (m_nPlayState == 1)
        normalPlayVideo();
    else
        pauseVideo(QStringLiteral("pause"));
}

void Widget_LocalPlayback::playVideo()
{
    // Locks the mode while something plays. The synchronous paths below that fail to start a
    // session unlock it again.
    m_pMode->setEnabled(false);
    if (m_bSyncMode) {
        if (anyWindowPlaying())
            return;
        // Collects the sessions that will run together. Windows without records on the time line
        // are skipped, and a window counts only if play(true) left it with a handle. With four
        // windows, three with records and one of those failing to open, two handles go into the
        // common session.
        QVector<Widget_LocalPlayback_Video*> started;
        for (Widget_LocalPlayback_Video* w : m_windows) {
            w->m_bSyncPlay = m_bSyncMode;
            if (m_pTimeCtrl->GetWndRecFileNum(w->getWndIndex()) <= 0)
                continue;
            w->play(true);
            if (w->playHandle()) {
                m_syncSessions << w->playHandle();
                started << w;
            }
        }
        if (m_syncSessions.isEmpty()) {
            m_pMode->setEnabled(true);
            return;
        }
        if (!m_syncSession) {
            sync_playback_param param;
            // Fields not set below stay zero. The sessions pointer leads straight into
            // m_syncSessions, so that vector must not change at least until the start call has
            // returned.
            std::memset(&param, 0, sizeof param);
            param.sessions = m_syncSessions.data();
            param.count = m_syncSessions.size();
            param.status_callback = &Widget_LocalPlayback::callback;
            // Comes back as the second argument of callback, which casts it to the page. The page
            // must therefore outlive the session, which is why the destructor stops it first.
            param.user = this;
            m_syncSession = qt_start_sync_playback(VendorType(0), &param);
            if (!m_syncSession) {
                // Nothing plays: the windows' sessions would stay open with
                // no session left to stop them.
                for (Widget_LocalPlayback_Video* w : started)
                    w->stop();
                m_syncSessions.clear();
                m_pMode->setEnabled(true);
                setPlayOrPauseState(false, 0);
                return;
            }
            devBase::insertSynPlayID(m_syncSession);
            m_pClock->start();
            // Synchronous playback uses the single pointer 0 on the time line; syncClock moves it
            // and stopVideo hides it.
            m_pTimeCtrl->ShowPointer(0, true, true);
            setPlayOrPauseState(true, 2);
        }
        m_pCalendar->setEnabled(false);
        setControlBtnEnable(true);
        return;
    }
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur)
        return;
    cur->play(false);
    applySound(cur);
    // play can fail to start, so the button follows what the window reports and not the fact that
    // it was asked to play.
    if (cur->m_bPlaying && !cur->m_bPause)
        setPlayOrPauseState(true, 2);
    m_pCalendar->setEnabled(false);
    setControlBtnEnable(true);
}

// The playback library calls this through a plain function pointer. The status text, which may be
// null, is only logged: whatever it says, the page is asked to stop. No widget is touched here;
// the signal carries the work over to mySlot.
void Widget_LocalPlayback::callback(const char* status, void* page)
{
    qCDebug(ztDebugLog) << "param:" << (status ? status : "");
    if (auto* p = static_cast<Widget_LocalPlayback*>(page))
        emit p->mySignal();
}

void Widget_LocalPlayback::mySlot()
{
    // The call arrives late, so the common session may have been stopped by then, for example by a
    // click on stop. In synchronous mode stopVideo then finds no session and clears up only what
    // is left.
    qCDebug(ztDebugLog) << "mySlot";
    stopVideo();
}

void Widget_LocalPlayback::syncClock()
{
    if (!m_bSyncMode || !m_syncSession)
        return;
    char buffer[64];
    std::memset(buffer, 0, sizeof buffer);
    if (qt_get_current_time(VendorType(0), m_syncSession, buffer, 64) < 0)
        return;
    // Ends the text even if the library filled all 64 bytes, so that fromLatin1 cannot read past
    // the buffer.
    buffer[63] = 0;
    const QDateTime t = FileSearch::playTimeToLocal(QString::fromLatin1(buffer));
    // The titles are refreshed even when the reported time cannot be parsed; only the pointer on
    // the time line needs a valid one.
    for (Widget_LocalPlayback_Video* w : m_windows)
        w->SetTitelTime();
    if (t.isValid())
        m_pTimeCtrl->SetPointerPos(0, t.time().hour(), t.time().minute(), t.time().second(), true);
}

void Widget_LocalPlayback::stopVideo()
{
    // Enabled even if other windows still play in separate mode; switchSyncMode itself refuses the
    // change in that case.
    m_pMode->setEnabled(true);
    if (m_bSyncMode) {
        if (!m_syncSession) {
            // Sessions a failed start left behind go too.
            for (Widget_LocalPlayback_Video* w : m_windows)
                if (w->m_bPlaying)
                    w->stop();
            m_syncSessions.clear();
            return;
        }
        m_pMode->setDown(true);
        // The clock stops first, so no later tick asks for the time of a session that is gone. The
        // library session ends next, then its entry in devBase, and only then is the handle
        // cleared, since both calls need it.
        m_pClock->stop();
        for (Widget_LocalPlayback_Video* w : m_windows)
            if (w->m_bPlaying)
                w->stopOpert();
        m_pTimeCtrl->ShowPointer(0, false, true);
        qt_stop_playback(VendorType(0), m_syncSession);
        devBase::stopLocalPlay(0, m_syncSession);
        m_syncSessions.clear();
        m_syncSession = nullptr;
        // Relies on m_bPlaying still being set after stopOpert. The window's handle is used before
        // clearData, which comes last for each window.
        for (Widget_LocalPlayback_Video* w : m_windows)
            if (w->m_bPlaying) {
                devBase::stopLocalPlay(w->vendorType(), w->playHandle());
                w->clearData();
            }
        m_bSyncPause = false;
        m_pCalendar->setEnabled(true);
        // Back to the steps next to normal speed, which is 5: 6 is the first fast step and 4 the
        // first slow one.
        m_nFastStep = 6;
        m_nSlowStep = 4;
        setPlayOrPauseState(false, 0);
        setSoundButtonOff();
        return;
    }
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur)
        return;
    cur->stop();
    updateSpeedIcon(5);
    setPlayOrPauseState(false, 0);
    m_pPlayCtrl->SetCurPlaySpeed(5);
    // The calendar and the sound button serve all windows, so they are reset only after the last
    // one has stopped.
    if (anyWindowPlaying())
        return;
    m_pCalendar->setEnabled(true);
    setSoundButtonOff();
}

void Widget_LocalPlayback::pauseVideo(const QString& operation)
{
    if (m_bSyncMode) {
        if (!m_syncSession)
            return;
        // Any result of 0 or more counts as accepted. The state then becomes 1, so the next click
        // on the play button resumes through normalPlayVideo; after a refusal the button keeps its
        // state.
        if (devBase::setLocalPlayMode(0, m_syncSession, compactOperation(operation).toUtf8().constData()) >= 0) {
            m_bSyncPause = !m_bSyncPause;
            setPlayOrPauseState(false, 1);
        }
        return;
    }
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur)
        return;
    cur->pause(operation);
    // The window decides whether the pause took effect, so its flag is read back before the button
    // changes.
    if (cur->m_bPause)
        setPlayOrPauseState(false, 1);
    updateSpeedIcon(5);
}

void Widget_LocalPlayback::normalPlayVideo()
{
    // Tells the next faster or slower that it starts from normal speed. Those methods pass the
    // flag on and, for a single window, clear it.
    m_bNormalSpeed = true;
    if (m_bSyncMode) {
        if (m_syncSession &&
            devBase::setLocalPlayMode(0, m_syncSession, compactOperation(QStringLiteral("normal")).toUtf8().constData()) ==
                0) {
            // The windows receive an empty text here, where setSyncSpeedOrder sends the label of a
            // speed step.
            emit updateSyncSpeed(QString());
            setPlayOrPauseState(true, 2);
        }
        return;
    }
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur)
        return;
    if (cur->normalPlay() == 0) {
        updateSpeedIcon(5);
        setPlayOrPauseState(true, 2);
    }
    m_pCalendar->setEnabled(false);
}

void Widget_LocalPlayback::onBtnPlaySingleClicked()
{
    if (m_bSyncMode)
        return;
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur)
        return;
    cur->single();
    // State 1 makes the next click on play leave the single frames through normalPlayVideo. If the
    // window did not enter that mode, the button stays as it is.
    if (cur->m_bSingleFrame)
        setPlayOrPauseState(false, 1);
}

void Widget_LocalPlayback::playAllVideo()
{
    // Windows that already play are left as they are. The others start with play(false), each on
    // its own and without the common session.
    for (Widget_LocalPlayback_Video* w : m_windows)
        if (!w->m_bPlaying)
            w->play(false);
    // When no window could start, the mode stays unlocked and the buttons keep their state.
    if (!anyWindowPlaying())
        return;
    m_pMode->setEnabled(false);
    setControlBtnEnable(true);
    setPlayOrPauseState(true, 2);
    applySound(currentWindow());
    m_pCalendar->setEnabled(false);
}

// Stops the playing windows one by one and does not touch m_syncSession. The destructor and the
// page change therefore call stopVideo instead in synchronous mode.
void Widget_LocalPlayback::stopAllVideo()
{
    for (Widget_LocalPlayback_Video* w : m_windows)
        if (w->m_bPlaying)
            w->stop();
    m_pMode->setEnabled(true);
    m_pCalendar->setEnabled(true);
    setPlayOrPauseState(false, 0);
    setSoundButtonOff();
}

// Sends the current step of the chosen direction to the common session. Fast steps run from 6 to 9
// and slow ones from 1 to 4; 5 is normal and belongs to neither. A step outside its range returns
// -1 and sends nothing. After a result of 0 or more the windows get the label of the step; the
// result goes back to stepSyncSpeed through the caller's lambda.
int Widget_LocalPlayback::setSyncSpeedOrder(bool faster)
{
    const int step = faster ? m_nFastStep : m_nSlowStep;
    if (faster ? (step < 6 || step > 9) : (step < 1 || step > 4))
        return -1;
    const int r = devBase::setLocalPlayMode(
        0, m_syncSession, compactOperation(Widget_LocalPlayback_Video::speedOperation(step)).toUtf8().constData());
    if (r >= 0) {
        setPlayOrPauseState(false, 1);
        emit updateSyncSpeed(Widget_LocalPlayback_Video::speedLabel(step));
    }
    return r;
}

void Widget_LocalPlayback::fasterVideo()
{
    if (m_bSyncMode) {
        Widget_Playback_Window::stepSyncSpeed(true, m_nFastStep, m_bNormalSpeed, [this] { return setSyncSpeedOrder(true); });
        return;
    }
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur)
        return;
    // The window has to get the flag before faster is called. It is cleared afterwards, so a
    // second click in a row passes false and only the first one after normal playing passes true.
    cur->m_bRestartSpeed = m_bNormalSpeed;
    m_bNormalSpeed = false;
    cur->faster();
    // State 1 and the Play picture mean that the next click on the button brings back normal
    // speed; it does not pause.
    setPlayOrPauseState(false, 1);
}

void Widget_LocalPlayback::slowerVideo()
{
    if (m_bSyncMode) {
        // Slow steps have their own counter, so the fast and slow directions do not share a
        // position.
        Widget_Playback_Window::stepSyncSpeed(false, m_nSlowStep, m_bNormalSpeed,
                                              [this] { return setSyncSpeedOrder(false); });
        return;
    }
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur)
        return;
    cur->m_bRestartSpeed = m_bNormalSpeed;
    m_bNormalSpeed = false;
    cur->slower();
    setPlayOrPauseState(false, 1);
}

void Widget_LocalPlayback::updateSpeed(quint8 step)
{
    auto* w = qobject_cast<Widget_LocalPlayback_Video*>(sender());
    if (!w) {
        setControlBtnEnable(false);
        return;
    }
    // In synchronous mode the play button belongs to the common session, so the state of a single
    // window must not overwrite it.
    if (!m_bSyncMode) {
        const int s = w->m_playState;
        setPlayOrPauseState(w->m_bPlaying && s == 2, unsigned(s));
        updateSpeedIcon(step);
        m_pPlayCtrl->SetCurPlaySpeed(step);
    }
    // Either records counted by the window or a filled file list is enough to enable the buttons.
    setControlBtnEnable(w->getRecFileCount() > 0 || !w->getRecordFileLs().isEmpty());
}

void Widget_LocalPlayback::switchSyncMode()
{
    if (anyWindowPlaying()) {
        // The click has already toggled the checkable button, so a refused switch must put its
        // check mark back to the mode in force.
        m_pMode->setChecked(m_bSyncMode);
        return;
    }
    m_bSyncMode = !m_bSyncMode;
    m_pMode->setChecked(m_bSyncMode);
    m_pMode->setDown(m_bSyncMode);
    // Play all, stop all and fisheye work on separate windows, so they are available only outside
    // synchronous mode.
    m_pBtnPlayAll->setEnabled(!m_bSyncMode);
    m_pBtnStopAll->setEnabled(!m_bSyncMode);
    m_pBtnFisheye->setEnabled(!m_bSyncMode);
    m_pCtrlBar->setSyncPlay(m_bSyncMode);
    setPlayOrPauseState(false, 0);
    // The windows and their own bars must learn the new mode before the next start, since the page
    // and each window keep separate flags.
    for (Widget_LocalPlayback_Video* w : m_windows) {
        w->m_bSyncPlay = m_bSyncMode;
        w->controlBar()->setSyncPlay(m_bSyncMode);
    }
    m_pVideos->setCurPlayMode(m_bSyncMode);
    Widget_LocalPlayback_Video* cur = currentWindow();
    // Runs after the flag has changed, because setControlBtnEnable reads it. The buttons then
    // depend on whether the current window has records on the time line.
    setControlBtnEnable(cur && m_pTimeCtrl->GetWndRecFileNum(cur->getWndIndex()) > 0);
}

void Widget_LocalPlayback::changePlayPos(QTime time, int wndIndex)
{
    // An index of -1 stands for no window, so there is nothing to move.
    if (wndIndex == -1)
        return;
    if (m_syncSession) {
        // The time line delivers only a time of day, so a day has to be added. The calendar's day
        // is the fallback for an index past the list or a window without a valid search day.
        QDateTime at(m_pCalendar->getSelectDate(), time);
        // The day the line shows, not the day of the picture playing: a part
        // begun the evening before is on the line from midnight.
        if (wndIndex < m_windows.size() && m_windows.at(wndIndex) && m_windows.at(wndIndex)->searchDay().isValid())
            at = QDateTime(m_windows.at(wndIndex)->searchDay(), time);
        // One jump of the common session is enough in this mode; the windows are not moved one by
        // one.
        devBase::switchLocalPlayTime(0, m_syncSession, FileSearch::localToPlayTime(at).toUtf8().constData());
        return;
    }
    if (Widget_LocalPlayback_Video* w = getPlaybackWndByIndex(wndIndex))
        w->changeVideoPlayTime(time);
}

// --- sound

void Widget_LocalPlayback::onBtnSoundClicked()
{
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (cur)
        m_volWid->toggleShown(cur->m_bPlaying);
}

void Widget_LocalPlayback::setSoundResp(bool on)
{
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur)
        return;
    if (on) {
        cur->openSound();
        // The volume is sent after the sound is opened, as in applySound, so the window takes on
        // the level the shared widget shows.
        cur->setVolume(m_volWid->volume());
        setImage(m_pBtnSound, "playback/Volume");
    } else {
        cur->closeSound();
        setImage(m_pBtnSound, "playback/Mute");
    }
}

void Widget_LocalPlayback::setVolumeResp(int volume)
{
    if (Widget_LocalPlayback_Video* cur = currentWindow())
        cur->setVolume(volume);
}

void Widget_LocalPlayback::setSoundButtonOff()
{
    // Resets the shared widget and the picture without closing the sound of a window; the callers
    // use it when playback has ended.
    m_volWid->resetOff();
    setImage(m_pBtnSound, "playback/Mute");
}

// --- export, option panel, tree

void Widget_LocalPlayback::onBtnDownloadClicked()
{
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur)
        return;
    // Without records there is nothing to export, so the operator gets a message and no dialog
    // opens.
    if (cur->getRecordFileLs().isEmpty()) {
        Msg().warning(LoadStringFromID(10150));
        return;
    }
    auto* content = new widget_localplayback_downloadrecord_file(nullptr);
    content->SetChannelInfo(cur->getChannel(), cur->getRecordFileLs());
    Dialog_Base dialog(content, LoadStringFromID(72), nullptr, true, 0);
    dialog.setObjectName(QStringLiteral("localExportDialog"));
    // Blocks this method until the dialog closes, but runs its own event loop, so playback signals
    // and the clock keep arriving meanwhile.
    dialog.exec();
}

void Widget_LocalPlayback::openSearchConfig()
{
    // Takes the left edge from the video area and the top from the lower edge of the button. Both
    // are global coordinates, because the panel is a popup window of its own. A video area
    // starting at x 300 and a button ending at y 700 give the point (300, 700).
    const QPoint left = m_pVideosStackedWidget->mapToGlobal(QPoint(0, 0));
    const QPoint bottom = m_pBtnSearchConfig->mapToGlobal(QPoint(0, m_pBtnSearchConfig->height()));
    PlaybackOptionForm::togglePanel(m_pOption, QPoint(left.x(), bottom.y()), m_pOption->isVisible(),
                                    [this] { m_pOption->updateStreamRadio(); });
    m_bOptionShown = !m_bOptionShown;
}

void Widget_LocalPlayback::SearchFilter()
{
    // Wildcard syntax: "*" in the filter box stands for any run of characters and "?" for one.
    PlaybackChannelTree::filter(m_pTreeView, m_pProxy, m_FilterEdit->text(), QRegExp::Wildcard);
}

void Widget_LocalPlayback::syncCurrentPlaybackVideo(const QModelIndex& index)
{
    if (!index.isValid() || !index.internalPointer() || !m_pProxy)
        return;
    // The clicked index belongs to the proxy, whose internal pointer is not a tree item. It has to
    // be mapped to the source model before the cast.
    const QModelIndex source = m_pProxy->mapToSource(index);
    auto* node = static_cast<ztItemData*>(source.internalPointer());
    if (!node || node->getTreeItemType() != 3)
        return;
    // Selects the first window in list order that shows the clicked channel. If no window shows
    // it, the selection stays.
    for (Widget_LocalPlayback_Video* w : m_windows)
        if (w->getChannel() && w->getChannel()->m_id == node->m_id) {
            w->setSelected(true);
            return;
        }
}

// The opposite direction of syncCurrentPlaybackVideo: a selected window makes the tree show its
// channel.
void Widget_LocalPlayback::syncPlayBackGroupTree(Widget_LocalPlayback_Video* window)
{
    if (window)
        PlaybackChannelTree::showChannel(m_pTreeView, m_pProxy, window->getChannel());
}

// --- layouts

int Widget_LocalPlayback::lastSelectable(int layout)
{
    // Gives the highest list position that may stay selected in a layout, for example 3 in layout
    // 1. The table has 19 entries for the layouts 0 to 18, so the bound below must grow with it.
    // Numbers outside that range yield 3.
    static const int last[] = {0, 3, 5, 7, 8, 9, 9, 12, 3, 13, 15, 16, 18, 21, 24, 31, 3, 63, 127};
    return layout >= 0 && layout <= 18 ? last[layout] : 3;
}

void Widget_LocalPlayback::placeWindows(int layout, int start, int margins)
{
    // The order of m_windows decides who sits where, so swapping two entries and placing again
    // swaps two pictures.
    m_pVideos->placeWindows(QList<QWidget*>(m_windows.begin(), m_windows.end()), m_pLayoutManager->getLayout(layout),
                            start, margins, this);
}

void Widget_LocalPlayback::SetScreenLayout(int layout)
{
    // Layout 0 passes even when it is already current, because the window it has to show may have
    // changed.
    if (layout != 0 && layout == m_nCurLayout)
        return;
    m_pTimeCtrl->setSearchChlNum(layout == 1 ? 4 : 1);
    const int curPos = currentWindow() ? m_windows.indexOf(currentWindow()) : -1;
    // Layout 0 starts at the selected window, the other layouts at the first one. With position 5
    // selected, layout 0 starts at 5 and keeps it selected. A change to layout 1 starts at 0, and
    // since 5 lies above the last selectable position 3, the first window is selected.
    const int start = layout == 0 && curPos >= 0 && curPos < m_nWndCount ? curPos : 0;
    placeWindows(layout, start, 1);
    int select = start;
    if (layout != 0) {
        select = curPos >= 0 && curPos < m_nWndCount ? curPos : 0;
        if (select > lastSelectable(layout))
            select = 0;
    }
    // Stored before a window is selected, so that whatever the selection sets off already sees the
    // new layout.
    m_nCurLayout = layout;
    if (select >= 0 && select < m_windows.size())
        m_windows[select]->setSelected(true);
}

void Widget_LocalPlayback::setDragVideoLayout(int position)
{
    // Layout 0 starts from the selected window and has no places to exchange, so a drag changes
    // nothing there.
    if (m_nCurLayout == 0)
        return;
    placeWindows(m_nCurLayout, 0, 0);
    // A position outside the list falls back to the first window.
    const int pos = position >= 0 && position < m_windows.size() ? position : 0;
    if (pos < m_windows.size())
        m_windows[pos]->setSelected(true);
}

void Widget_LocalPlayback::changeFramPositionRsp(Widget_LocalPlayback_Video* moved, Widget_LocalPlayback_Video* target)
{
    const int pm = m_windows.indexOf(moved);
    const int pt = m_windows.indexOf(target);
    // A null pointer or a window not in the list gives -1, and then nothing is swapped.
    if (pm < 0 || pt < 0)
        return;
    // The two windows trade places in the list and the grid is built again from it. Dragging from
    // position 0 to 2 puts the moved window at 2, where it is also selected.
    m_windows[pt] = moved;
    m_windows[pm] = target;
    setDragVideoLayout(pt);
}

void Widget_LocalPlayback::mouseDoubleRes()
{
    // Switches between layout 0 and the layout used before. From layout 4 a double click goes to 0
    // and the next one returns to 4. With no earlier layout stored, it returns to layout 1.
    if (m_nCurLayout != 0) {
        m_nPrevLayout = m_nCurLayout;
        SetScreenLayout(0);
    } else {
        SetScreenLayout(m_nPrevLayout != 0 ? m_nPrevLayout : 1);
    }
}

void Widget_LocalPlayback::showLayoutMenu()
{
    Widget_Playback_WindowGrid::showLayoutPicker(m_pLayoutMenu, m_pBtnLayoutMenu);
}

void Widget_LocalPlayback::layoutMenuResponse(int layout)
{
    SetScreenLayout(layout);
    if (m_pLayoutMenu && m_pLayoutMenu->isVisible())
        m_pLayoutMenu->hide();
}

void Widget_LocalPlayback::FullScreen()
{
    // Set before the switch, because the handler for the recording state reads it; the signals of
    // m_pVideos set and clear it later.
    m_bFullScreen = true;
    m_pVideos->doFullscreen();
}

void Widget_LocalPlayback::curIndexChangedRes(int wndIndex)
{
    Widget_LocalPlayback_Video* cur = currentWindow();
    if (!cur)
        return;
    // The single place where a new selection reaches the time line, the video page, the tree and
    // the sound. A further part that depends on the current window should be told here too.
    m_pTimeCtrl->setCurSelWnd(wndIndex);
    m_pVideos->setCurSelWnd(cur);
    syncPlayBackGroupTree(cur);
    applySound(cur);
    m_pTimeCtrl->update();
}
