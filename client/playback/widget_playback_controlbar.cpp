/*
 * Builds the button strip, places it inside a playback window and keeps its buttons in line with
 * that window. A caller binds the window with setCurVideoWidget, positions the strip with
 * locateControlBar and then shows it through hideControlbar(false), which refreshes the buttons
 * first. Clicks go to the bound window, and the slots for recording, zoom and region shot then
 * read the window's flags back, so the window holds the real state and the buttons mirror it. The
 * mouse cursor is set as an application-wide override, not per window.
 */
#include "widget_playback_controlbar.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_playback_video.h"
#include "widget_video.h"
#include "widget_video_controlbar.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>

namespace {
QString themedPng(const char* name)
{
    return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg"));
}

struct ButtonSpec {
    int tooltip;
    const char* image;
    bool checkable;
};
// Indexed by Button, so the entries must keep the enum's order. The checkable ones stand for modes
// that stay on until clicked again.
constexpr ButtonSpec kSpecs[Widget_Playback_Controlbar::ButtonCount] = {
    {30, "preview/CtrBar_snap", false},       {207, "playback/Controlbar_record", false},
    {318, "preview/CtrBar_zoom", true},       {1827, "playback/DefaultAddTag", false},
    {1828, "playback/CustomAddTag", false},   {1455, "playback/ShotScreen", true},
};

// Qt keeps override cursors on a stack. Changing the top entry when there is one avoids adding
// another at each refresh, which would take as many restores to undo.
void setOverrideCursor(const QCursor& cursor)
{
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(cursor);
    else
        QApplication::setOverrideCursor(cursor);
}

// The hot spot is the image's centre, so a 32 by 32 image points at (16, 16). If the image cannot
// be loaded, a cross cursor is used.
QCursor themedCursor(const char* name)
{
    const QPixmap pm(themedPng(name));
    return pm.isNull() ? QCursor(Qt::CrossCursor) : QCursor(pm, pm.width() / 2, pm.height() / 2);
}
} // namespace

Widget_Playback_Controlbar::Widget_Playback_Controlbar(QWidget* parent) : QWidget(parent)
{
    hide();
    CreateWidget();
    CreateConnection();
}

// m_pStrip is a QPointer: if a window was destroyed with the strip inside, it reads null here and
// the delete does nothing.
Widget_Playback_Controlbar::~Widget_Playback_Controlbar()
{
    // The strip lives in a window once placed; it goes with the bar.
    delete m_pStrip;
}

void Widget_Playback_Controlbar::CreateWidget()
{
    QList<SSToolButton*> strip;
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new SSToolButton(nullptr, false);
        b->setObjectName(QStringLiteral("previewCtrBtn"));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(LoadStringFromID(kSpecs[i].tooltip));
        b->setCheckable(kSpecs[i].checkable);
        b->setBorderImage(themedPng(kSpecs[i].image), 3, 32, kSpecs[i].checkable ? 7 : 6, 0);
        m_buttons[i] = b;
        strip << b;
    }
    // Until locateControlBar moves it, the strip is a child of the bar's parent, not of the bar,
    // which stays hidden and would hide its children too.
    m_pStrip = new Widget_Video_Controlbar(parentWidget(), strip, true);
    m_pStrip->setObjectName(QStringLiteral("previewControlBar"));
    m_pStrip->hide();
}

void Widget_Playback_Controlbar::CreateConnection()
{
    connect(m_buttons[Snapshot], &QAbstractButton::clicked, this, &Widget_Playback_Controlbar::onSnapshot);
    connect(m_buttons[ClipRecord], &QAbstractButton::clicked, this, &Widget_Playback_Controlbar::onClipRecord);
    connect(m_buttons[Zoom], &QAbstractButton::clicked, this, &Widget_Playback_Controlbar::onZoom);
    connect(m_buttons[QuickTag], &QAbstractButton::clicked, this, &Widget_Playback_Controlbar::onQuickTag);
    connect(m_buttons[NamedTag], &QAbstractButton::clicked, this, &Widget_Playback_Controlbar::onNamedTag);
    connect(m_buttons[RegionShot], &QAbstractButton::clicked, this, &Widget_Playback_Controlbar::onRegionShot);
    connect(m_pStrip, &Widget_Video_Controlbar::updateBtnStatus, this, &Widget_Playback_Controlbar::updateButtonStatus);
}

// Keeps the strip one pixel inside the left, right and bottom edges: in a window of 400 by 300, a
// strip 32 high becomes 398 wide and goes to (1, 267). It uses the window's present size, so it
// has to be called again after a resize.
void Widget_Playback_Controlbar::locateControlBar(Widget_Playback_Video* window)
{
    if (!window)
        return;
    const int h = m_pStrip->height();
    if (m_pStrip->parentWidget() != window) {
        // setParent() hides a widget, so a strip that was visible has to be shown again.
        const bool shown = m_pStrip->isVisible();
        m_pStrip->setParent(window);
        if (shown)
            m_pStrip->show();
    }
    // Over a native video child only a native strip raised above it is seen.
    QWidget* video = window->renderWidget();
    if (window->internalWinId() || (video && (video->testAttribute(Qt::WA_NativeWindow) || video->internalWinId())))
        m_pStrip->setAttribute(Qt::WA_NativeWindow);
    m_pStrip->raise();
    m_pStrip->setFixedWidth(window->width() - 2);
    m_pStrip->move(1, window->height() - h - 1);
}

void Widget_Playback_Controlbar::hideControlbar(bool hide)
{
    if (hide) {
        // A repeated hide stops here, so the window gets controlBarEnter(false) just for a hide
        // that changed something.
        if (m_pStrip->isHidden())
            return;
        m_pStrip->hide();
        if (m_pStrip->isShowMenu())
            m_pStrip->setMenuHide();
        if (m_pWindow)
            m_pWindow->controlBarEnter(false, m_pStrip->height());
        return;
    }
    if (!m_pWindow)
        return;
    updateControlBar(m_pWindow);
    m_pStrip->show();
    m_pStrip->raise();
    m_pWindow->controlBarEnter(true, m_pStrip->height());
    // Comes after updateControlBar because it has the last word on zoom: without zoom support the
    // button goes and the cursor returns to the arrow.
    updateBtnZoomState();
}

// Reads the bound window, not the one passed to updateControlBar, so bind before refreshing. Login
// type 1 rules the tags out before the device is looked at; with no device to ask, they are shown.
bool Widget_Playback_Controlbar::tagButtonsShown() const
{
    if (Model_ServiceLocator::zt_nLoginType == 1)
        return false;
    ztChannelData* channel = m_pWindow ? m_pWindow->getChannel() : nullptr;
    DeviceIteminfo* device = channel ? channel->getDevice() : nullptr;
    if (!device)
        return true;
    return device->m_IsHttps != 2 && device->m_SupportRecordTag;
}

void Widget_Playback_Controlbar::updateControlBar(Widget_Playback_Video* window)
{
    if (!window)
        return;
    const bool zoom = window->m_bZoomMode;
    const bool region = window->m_bScreenShotMode;
    if (zoom)
        setOverrideCursor(themedCursor("preview/zoom_mouse_icon"));
    m_buttons[Zoom]->setChecked(zoom);
    // Checked after zoom, so the region cursor wins if both modes are on.
    if (region)
        setOverrideCursor(themedCursor("preview/Cut_mouse_icon"));
    m_buttons[RegionShot]->setChecked(region);
    if (!zoom && !region)
        setOverrideCursor(QCursor(Qt::ArrowCursor));
    updateRecordState(window->m_bRecording);

    ztChannelData* channel = window->getChannel();
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    const bool playing = window->m_bPlaying;
    m_buttons[Zoom]->setEnabled(playing);
    m_buttons[Snapshot]->setEnabled(playing && rights && rights->isPermissionChannelCapture(channel));
    // Recording also needs the playback not to be paused, unlike the snapshot. Without a rights
    // object both stay disabled.
    m_buttons[ClipRecord]->setEnabled(playing && !window->m_bPaused && rights &&
                                      rights->isPermissionChannelRecord(channel));
    const bool tags = tagButtonsShown();
    m_buttons[QuickTag]->setVisible(tags);
    m_buttons[NamedTag]->setVisible(tags);
}

void Widget_Playback_Controlbar::updateButtonStatus()
{
    updateControlBar(m_pWindow);
}

void Widget_Playback_Controlbar::updateBtnZoomState()
{
    if (!m_pWindow)
        return;
    if (Model_ServiceLocator::isSupportVideoZoom(m_pWindow->getChannel())) {
        m_buttons[Zoom]->show();
    } else {
        m_buttons[Zoom]->hide();
        setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
}

void Widget_Playback_Controlbar::updateRecordState(bool recording)
{
    m_buttons[ClipRecord]->setBorderImage(
        themedPng(recording ? "playback/Controlbar_recording" : "playback/Controlbar_record"), 3, 32, 6, 0);
}

Widget_Video_Controlbar* Widget_Playback_Controlbar::getVideoControlbar() const
{
    return m_pStrip;
}

// Hides the strip without telling the window through controlBarEnter, unlike hideControlbar(true).
void Widget_Playback_Controlbar::concealControlbar()
{
    m_pStrip->hide();
}

void Widget_Playback_Controlbar::setControlbarhide()
{
    if (m_pStrip && m_pStrip->isVisible())
        m_pStrip->hide();
}

bool Widget_Playback_Controlbar::eventFilter(QObject* watched, QEvent* event)
{
    return QWidget::eventFilter(watched, event);
}

void Widget_Playback_Controlbar::onSnapshot()
{
    if (!m_pWindow)
        return;
    m_pWindow->setSelected(true);
    m_pWindow->capture();
}

void Widget_Playback_Controlbar::onClipRecord()
{
    if (!m_pWindow)
        return;
    m_pWindow->setSelected(true);
    m_pWindow->record();
    updateRecordState(m_pWindow->m_bRecording);
}

void Widget_Playback_Controlbar::onZoom()
{
    if (!m_pWindow)
        return;
    m_pWindow->setSelected(true);
    m_pWindow->videoZoom();
    // The click has already toggled the checkable button. Writing back the window's mode corrects
    // it if the window did not follow, and setChecked() emits no clicked(), so the slot is not
    // entered again.
    m_buttons[Zoom]->setChecked(m_pWindow->m_bZoomMode);
}

void Widget_Playback_Controlbar::onQuickTag()
{
    if (m_pWindow)
        m_pWindow->AddTagPlayRecord(true);
}

void Widget_Playback_Controlbar::onNamedTag()
{
    if (m_pWindow)
        m_pWindow->AddTagPlayRecord(false);
}

void Widget_Playback_Controlbar::onRegionShot()
{
    if (!m_pWindow)
        return;
    m_pWindow->setSelected(true);
    m_pWindow->videoScreenShot();
    m_buttons[RegionShot]->setChecked(m_pWindow->m_bScreenShotMode);
}
