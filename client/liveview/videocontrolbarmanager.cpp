/*
 * Keeps a single button bar over the video window the pointer is in and turns its clicks into
 * calls on that window. The event filter receives the windows' enter, leave, resize and hide
 * events; entering picks the current window, moves the bar into it and refreshes the buttons from
 * rights, capabilities and state. The click handlers act on that current window alone and do
 * nothing while it is null. A repeating timer takes the bar away when the pointer has gone without
 * a leave event.
 */
#include "videocontrolbarmanager.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "previewvideotools.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_video_controlbar.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevparamwrap.h"
#include "ztpreview.h"
#include "ztvideoscreen.h"

#include <QCursor>
#include <QEvent>
#include <QTimer>

void (*VideoControlBarManager::s_zoom)(PreviewVideo*) = nullptr;

namespace {
QString themedPng(const char* name)
{
    return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true);
}

struct ButtonSpec {
    int tooltip;
    const char* image;
    bool checkable;
    void (VideoControlBarManager::*slot)();
};
} // namespace

// Builds the bar and its timers. The manager itself stays at the grid's origin with no size and
// lets the mouse through, so it lends its coordinate system and draws nothing over the video.
VideoControlBarManager::VideoControlBarManager(QWidget* parent) : QWidget(parent), m_pScreen(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    move(0, 0);
    resize(0, 0);

    // Rows stand in the order of the Button enum, as the loop index serves for both: row 2 is the
    // zoom image and becomes m_buttons[Zoom]. A row moved alone would give a button another's
    // image and slot.
    const ButtonSpec specs[ButtonCount] = {
        {1455, "preview/CtrBar_snap", false, &VideoControlBarManager::OnCaptureBtnClick},
        {207, "preview/CtrBar_record", false, &VideoControlBarManager::OnRecordBtnClick},
        {318, "preview/CtrBar_zoom", true, &VideoControlBarManager::OnZoomBtnClick},
        {280, "preview/CtrBar_talk", true, &VideoControlBarManager::OnTalkBtnClick},
        {1828, "playback/CustomAddTag", false, &VideoControlBarManager::OnTagBtnClick},
        {88, "preview/CtrBar_fisheye", false, &VideoControlBarManager::OnFisheyeBtnClick},
        {1354, "preview/fastplayback", false, &VideoControlBarManager::OnPlaybackBtnClick},
    };
    QList<SSToolButton*> strip;
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new SSToolButton(nullptr, false);
        b->setIconSize(QSize(24, 24));
        b->setObjectName(QStringLiteral("previewCtrBtn"));
        b->setToolTip(LoadStringFromID(specs[i].tooltip));
        b->setCheckable(specs[i].checkable);
        // Checkable buttons (zoom and talk) get strip kind 7, the others 6.
        b->setBorderImage(themedPng(specs[i].image), 3, 32, specs[i].checkable ? 7 : 6, 0);
        m_buttons[i] = b;
        strip << b;
    }
    m_pControlBar = new Widget_Video_Controlbar(parent, strip, true);
    m_pControlBar->setObjectName(QStringLiteral("previewControlBar"));
    m_pControlBar->hide();

    connect(m_pControlBar, &Widget_Video_Controlbar::controlBarWasHiden, this,
            &VideoControlBarManager::doControlBarWasHiden);
    connect(m_pControlBar, &Widget_Video_Controlbar::updateBtnStatus, this,
            &VideoControlBarManager::updateButtonStatus);
    for (int i = 0; i < ButtonCount; ++i)
        connect(m_buttons[i], &QToolButton::clicked, this, specs[i].slot);

    m_hideTimer = new QTimer(this);
    m_hideTimer->setInterval(400);
    connect(m_hideTimer, &QTimer::timeout, this, &VideoControlBarManager::onHideCheck);
    // Once started, this timer fires every 300 ms and hides a bar that has come back, until
    // onEnter stops it.
    m_pinTimer = new QTimer(this);
    m_pinTimer->setInterval(300);
    connect(m_pinTimer, &QTimer::timeout, this, [this] {
        if (m_pControlBar->isVisible())
            hideControlBar();
    });
    m_hideTimer->start();
}

VideoControlBarManager::~VideoControlBarManager()
{
    m_hideTimer->stop();
    // The bar lives in whichever window it covered last; it goes with us.
    delete m_pControlBar;
}

bool VideoControlBarManager::pinTimerRunning() const
{
    return m_pinTimer->isActive();
}

QPoint VideoControlBarManager::cursorHere() const
{
    // The frames are children of the grid; so are we, at its origin.
    return mapFromGlobal(QCursor::pos());
}

// Reports to a window that the bar no longer covers it; a null window is skipped, so callers pass
// m_pCurVideo unchecked.
void VideoControlBarManager::barGone(PreviewVideoFrame* window)
{
    if (window)
        window->controlBarEnter(false, m_pControlBar->height());
}

void VideoControlBarManager::hideControlBar()
{
    m_pControlBar->setMenuHide();
    m_pControlBar->hide();
    barGone(m_pCurVideo);
}

// Puts the bar into the window without showing a hidden one. The buttons are refreshed for
// m_pCurVideo, not for the argument, so set m_pCurVideo to the same window first, as onEnter does.
bool VideoControlBarManager::locateControlBar(PreviewVideoFrame* window)
{
    if (!window)
        return false;
    if (m_pControlBar->parentWidget() != window) {
        // setParent hides a widget, so its visibility is read before and restored after.
        const bool shown = m_pControlBar->isVisible();
        m_pControlBar->setParent(window);
        if (shown)
            m_pControlBar->show();
    }
    // The video is a native window of its own: only a native bar raised
    // above it is seen.
    if (window->testAttribute(Qt::WA_NativeWindow) || window->internalWinId())
        m_pControlBar->setAttribute(Qt::WA_NativeWindow);
    m_pControlBar->raise();
    // One pixel stays free at the sides and below: in a 640 by 360 window a bar 32 high is 638
    // wide and sits at (1, 327).
    m_pControlBar->setFixedWidth(window->width() - 2);
    m_pControlBar->move(1, window->height() - m_pControlBar->height() - 1);
    updateButtonStatus();
    if (m_pControlBar->isVisible())
        window->controlBarEnter(true, m_pControlBar->height());
    return true;
}

// Stores the pin flag and starts the pin timer whichever value it has; a bar that is shown then
// goes down after about 300 ms.
void VideoControlBarManager::VideoControlbarUp(bool pinned)
{
    m_pControlBar->m_bPinned = pinned;
    m_pinTimer->start();
}

void VideoControlBarManager::doControlBarWasHiden()
{
    if (m_pCurVideo && !m_pControlBar->isVisible())
        barGone(m_pCurVideo);
}

void VideoControlBarManager::setRecordImage()
{
    const bool recording = m_pCurVideo && m_pCurVideo->video() && m_pCurVideo->video()->m_bRecording;
    m_buttons[Record]->setBorderImage(
        themedPng(recording ? "playback/Controlbar_recording" : "playback/Controlbar_record"), 3, 32, 6, 0);
}

// Recomputes the buttons for the current window. Without a window or channel nothing changes;
// without a video or device only snapshot and recording are redone and the rest keep their last
// state.
void VideoControlBarManager::updateButtonStatus()
{
    if (!m_pCurVideo || !m_pCurVideo->channel())
        return;
    ztChannelData* channel = m_pCurVideo->channel();
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    // Snapshot, recording and tags go through the tile's tools.
    const bool tools = PreviewVideoTools::s_tools != nullptr;

    for (Button b : {Snapshot, Record}) {
        m_buttons[b]->hide();
        const bool allowed = rights
                             && (b == Snapshot ? rights->isPermissionChannelCapture(channel)
                                               : rights->isPermissionChannelRecord(channel));
        m_buttons[b]->setEnabled(allowed);
        m_buttons[b]->setVisible(allowed && tools);
    }

    PreviewVideo* video = m_pCurVideo->video();
    DeviceIteminfo* device = channel->getDevice();
    if (!video || !device)
        return;
    ZTDevParamWrap* caps = device->m_pParamWrap;
    const int ch = int(channel->m_chNo);

    SSToolButton* talk = m_buttons[Talk];
    talk->hide();
    talk->setEnabled(false);
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    const bool relayLimit = settings && settings->editionRelayStreamLimit;
    if (caps && caps->isSupportChannelTalk(ch) && !relayLimit && !caps->isWirelessDev() && caps->isSupportAudio()
        && ZTVideoScreen::s_tools.openTalk)
        talk->show();
    // While a tile or a device talk is open the button is disabled on other windows; the talking
    // tile keeps its own enabled, so the talk can be ended there.
    if (PreviewVideo::m_nOpenTalk <= 0 && !ZTPreview::s_bOpenDevTalk)
        talk->setEnabled(true);
    if (video->m_bTalk) {
        talk->setEnabled(true);
        talk->setChecked(true);
    } else {
        talk->setChecked(false);
    }

    setRecordImage();

    SSToolButton* fisheye = m_buttons[Fisheye];
    const bool fisheyeOn = caps && caps->isSupportFisheye(quint64(ch)) && ZTVideoScreen::s_tools.openFisheye;
    fisheye->setVisible(fisheyeOn);
    fisheye->setEnabled(fisheyeOn);

    SSToolButton* zoom = m_buttons[Zoom];
    zoom->setVisible(Model_ServiceLocator::isSupportVideoZoom(channel) && s_zoom);
    // setChecked emits no clicked signal, so showing the state does not run the zoom slot.
    zoom->setChecked(video->m_bZoom);

    SSToolButton* playback = m_buttons[Playback];
    playback->hide();
    playback->setEnabled(false);
    // Replay needs login type 0, a window not replaying already, the playback right and a device
    // that is not ONVIF.
    if (Model_ServiceLocator::zt_nLoginType == 0 && !m_pCurVideo->isPlayback(false) && rights
        && rights->isPermissionChannelPlayback(channel) && device->m_FactoryType != VendorType_ONVIF) {
        playback->show();
        playback->setEnabled(true);
    }

    m_buttons[Tag]->setVisible(Model_ServiceLocator::zt_nLoginType != 1 && device->m_IsHttps != 2
                               && device->m_SupportRecordTag && tools
                               && PreviewVideoTools::s_tools->tagsAvailable());
}

// Handles PreviewVideoFrame objects only and leaves a window in playback alone. It swallows no
// event: each path ends in the base filter.
bool VideoControlBarManager::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<PreviewVideoFrame*>(watched);
    if (!window || window->isPlayback(true))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        m_pCurVideo = window;
        break;
    case QEvent::Enter:
        onEnter(window);
        break;
    case QEvent::Leave:
        onLeave(window);
        break;
    case QEvent::Resize:
        // The bar follows the current window, whichever watched window was resized.
        if (m_pCurVideo) {
            locateControlBar(m_pCurVideo);
            if (m_pCurVideo->channel()) {
                m_pControlBar->show();
                m_pCurVideo->controlBarEnter(true, m_pControlBar->height());
            }
        }
        break;
    case QEvent::Hide:
        m_pControlBar->setMenuHide();
        m_pControlBar->hide();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Makes the entered window current and shows the bar if it has a visible button. Showing, hiding
// or moving the bar may bring further enter and leave events; the guard drops those that arrive
// meanwhile.
void VideoControlBarManager::onEnter(PreviewVideoFrame* window)
{
    m_pinTimer->stop();
    if (m_bEventGuard)
        return;
    m_bEventGuard = true;
    PreviewVideo* video = window->video();
    if (!video || !video->isPlaying()) {
        barGone(m_pCurVideo);
        if (m_pControlBar->isVisible())
            m_pControlBar->hide();
    } else if (window->geometry().contains(cursorHere())) {
        // The former window must be told before m_pCurVideo changes, or it would go on counting
        // the bar as there.
        if (m_pCurVideo && m_pCurVideo != window) {
            barGone(m_pCurVideo);
            if (m_pControlBar->isVisible())
                m_pControlBar->hide();
        }
        m_pCurVideo = window;
        m_pControlBar->setMenuHide();
        locateControlBar(window);
        // A bar without a single usable button would only cover the video.
        bool anyButton = false;
        // isHidden reads the button's own flag; isVisible would be false for each button while the
        // bar itself is hidden.
        for (SSToolButton* b : m_buttons)
            anyButton = anyButton || (b && !b->isHidden());
        if (!anyButton) {
            if (m_pControlBar->isVisible()) {
                m_pControlBar->hide();
                barGone(window);
            }
        } else if (m_pControlBar->isHidden()) {
            window->controlBarEnter(true, m_pControlBar->height());
            m_pControlBar->show();
        }
    }
    m_bEventGuard = false;
}

void VideoControlBarManager::onLeave(PreviewVideoFrame* window)
{
    if (m_bEventGuard)
        return;
    m_bEventGuard = true;
    // The bar lies inside the window: a pointer on it has not left.
    const QRect inner = window->geometry().adjusted(1, 0, -2, -1);
    // A window at (0, 0) of 640 by 360 keeps x from 1 to 637 and y from 0 to 358, so a pointer on
    // its left, right or bottom edge counts as gone.
    if (inner.contains(cursorHere())) {
        m_pCurVideo = window;
    } else {
        if (m_pControlBar->isVisible())
            m_pControlBar->hide();
        barGone(window);
    }
    m_bEventGuard = false;
}

// Takes the bar down when the pointer is neither in the current window nor on the open menu, which
// is compared in global coordinates because it may reach outside the window. Clearing m_pCurVideo
// makes the next check return at once.
void VideoControlBarManager::onHideCheck()
{
    if (m_pControlBar->isHidden() || !m_pCurVideo)
        return;
    if (m_pCurVideo->geometry().contains(cursorHere()))
        return;
    if (m_pControlBar->isShowMenu() && m_pControlBar->menuRect().contains(QCursor::pos()))
        return;
    m_pControlBar->setMenuHide();
    m_pControlBar->hide();
    barGone(m_pCurVideo);
    m_pCurVideo = nullptr;
}

void VideoControlBarManager::OnCaptureBtnClick()
{
    if (!m_pCurVideo)
        return;
    m_pCurVideo->startCapture();
    emit setVideoSelRequest(m_pCurVideo);
}

void VideoControlBarManager::OnRecordBtnClick()
{
    if (!m_pCurVideo)
        return;
    m_pCurVideo->startOrStopRecord();
    setRecordImage();
    emit setVideoSelRequest(m_pCurVideo);
}

// A click has already flipped the checkable button; the next updateButtonStatus sets it to the
// tile's real zoom state.
void VideoControlBarManager::OnZoomBtnClick()
{
    if (m_pCurVideo && m_pCurVideo->channel() && m_pCurVideo->video() && s_zoom)
        s_zoom(m_pCurVideo->video());
}

void VideoControlBarManager::OnTalkBtnClick()
{
    if (m_pCurVideo && m_pCurVideo->channel() && m_pCurVideo->video() && ZTVideoScreen::s_tools.openTalk)
        ZTVideoScreen::s_tools.openTalk(m_pCurVideo->video());
}

void VideoControlBarManager::OnTagBtnClick()
{
    if (m_pCurVideo)
        m_pCurVideo->AddCustomTagRecord();
}

void VideoControlBarManager::OnFisheyeBtnClick()
{
    if (m_pCurVideo && m_pCurVideo->channel() && m_pCurVideo->video() && ZTVideoScreen::s_tools.openFisheye)
        ZTVideoScreen::s_tools.openFisheye(m_pCurVideo->video());
}

void VideoControlBarManager::OnPlaybackBtnClick()
{
    if (!m_pCurVideo)
        return;
    // While a cruise runs, replay is refused with a message and the bar stays.
    if (m_bCruise) {
        Msg().warning(LoadStringFromID(1297));
        return;
    }
    m_pCurVideo->startPlayback();
    hideControlBar();
}
