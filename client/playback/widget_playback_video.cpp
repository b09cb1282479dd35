/*
 * Plays the recorded video of one channel in a window and runs the tools over the picture: zoom,
 * region snapshot, fisheye steering, capture, clips and tags. setChannel, setTimeControl and
 * setStartRecoedInfo supply what play needs; play opens a device session and keeps it in m_pHandle
 * until stop. Meanwhile a one-second timer reads the play time, moves the label and the time line
 * pointer, and stops at the end. Mouse events on the picture go through eventFilter to the active
 * tool. The GUI side publishes drawing data in m_drawState, which drawCallback reads on the
 * player's thread.
 */
#include "widget_playback_video.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "filesearch.h"
#include "httpobj.h"
#include "widget_playback_controlbar.h"
#include "zttagwidget.h"
#include "ztplaybackscreenshotpic.h"
#include "ztclock.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_playback_timectrl.h"
#include "widget_video.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "ztindexobject.h"
#include "ztlog.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlocalrecordfileinfo.h"
#include "zttimescale.h"
#include "zttreemodel.h"
#include "zttreeview.h"

#include <QApplication>
#include <QDataStream>
#include <QDebug>
#include <QDrag>
#include <QHBoxLayout>
#include <QCursor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QRubberBand>
#include <QScreen>
#include <QWheelEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// One format serves the device requests, the device's time replies, the stored begin and end, and
// the time label. shownPlayTime parses the label back, so a label written in another format would
// no longer give a play time.
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
// Five minutes: 300000 ms / 1000 / 60 = 5. startRelayLimit passes it through ZtTimeScale before
// starting the timer.
constexpr int kRelayLimitMs = 300000;
// The title before the first frame.
constexpr int kOpeningText = 10151;

// No edition of this build sets the flag the devices read as "isFeldin".
constexpr bool kFeldin = false;

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// The timers are children of the window and go with it. The control bar is created without a
// parent, so the destructor has to delete it.
Widget_Playback_Video::Widget_Playback_Video(QWidget* parent, ZtIndexObject* holder)
    : Widget_Playback_Window(parent, "Widget_Playback_Video"), m_pHolder(holder)
{
    setWindowTitle(QStringLiteral("Frame"));
    resize(400, 269);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAcceptDrops(true);
    setMouseTracking(true);

    m_pRelayTimer = new QTimer(this);
    m_pRelayTimer->setObjectName(QStringLiteral("relayLimitTimer"));
    m_pRelayTimer->setSingleShot(true);
    connect(m_pRelayTimer, &QTimer::timeout, this, &Widget_Playback_Video::relayLimitReached);

    buildTitleBar({0, false});

    m_pTitleTimer = new QTimer(this);
    m_pTitleTimer->setObjectName(QStringLiteral("titleTimer"));
    m_pTitleTimer->setInterval(1000);
    connect(m_pTitleTimer, &QTimer::timeout, this, &Widget_Playback_Video::SetTitelTime);
    selected(false);

    m_pShotTimer = new QTimer(this);
    m_pShotTimer->setObjectName(QStringLiteral("screenShotTimer"));
    m_pShotTimer->setSingleShot(true);
    m_pShotTimer->setInterval(1000);
    connect(m_pShotTimer, &QTimer::timeout, this, &Widget_Playback_Video::grabScreenShot);

    m_pCtrlBar = new Widget_Playback_Controlbar(nullptr);
    m_pCtrlBar->hideControlbar(true);
    m_pCtrlBar->setCurVideoWidget(this);

    m_pSmartRect = new widget_playback_SmartRect(this);
    m_pSmartRect->move(0, 0);
    m_pSmartRect->hide();
    connect(m_pSmartRect, &widget_playback_SmartRect::systree, this, [this] { setSelected(true); });
    connect(m_pSmartRect, &widget_playback_SmartRect::SendSearchVideoSig, this,
            [this](ztChannelData* channel) { emit searhRequest(channel, this, true); });
}

// The holder guards its pointer itself (the page may be going first).
ztChannelData* Widget_Playback_Video::getChannel() const { return m_pChannel; }
ztChannelData* Widget_Playback_Video::channelOfWindow() const { return m_pChannel.data(); }

Widget_Playback_Video::~Widget_Playback_Video()
{
    // A window going while it plays ends its session first: the stream's
    // events must not reach it afterwards. Its owner hears nothing of it.
    blockSignals(true);
    // stop still hides the control bar, so the bar may be deleted only after it.
    stop();
    delete m_pCtrlBar;
}

void Widget_Playback_Video::setChannel(ztChannelData* channel)
{
    // The logout signal of the previous device is cut first, so that its logout can't stop a
    // window that now plays another device. If both channels belong to the same device, the
    // connection is simply made again below.
    if (m_pChannel && m_pChannel != channel)
        if (DeviceIteminfo* old = m_pChannel->getDevice())
            disconnect(old, &DeviceIteminfo::DevLogout, this, &Widget_Playback_Video::stopPlayBackStream);
    m_pChannel = channel;
    if (!channel)
        return;
    if (DeviceIteminfo* d = channel->getDevice()) {
        m_pDevBase = d->facade();
        // Qt::UniqueConnection keeps a repeated call with the same channel from connecting twice,
        // which would run stopPlayBackStream twice for one logout.
        connect(d, &DeviceIteminfo::DevLogout, this, &Widget_Playback_Video::stopPlayBackStream, Qt::UniqueConnection);
    }
}

void Widget_Playback_Video::clearChannel()
{
    // While records are shown the channel stays, because playback and the tools still need it.
    if (!m_bRecordsShown)
        m_pChannel = nullptr;
}

void Widget_Playback_Video::setTimeControl(Widget_Playback_TimeCtrl* timeLine)
{
    // At most one time line receives the position signal: the old one is disconnected before the
    // new one is stored. Passing null only detaches.
    if (m_pTimeCtrl)
        disconnect(this, &Widget_Playback_Video::SendChangeSmartRecordPos, m_pTimeCtrl,
                   &Widget_Playback_TimeCtrl::SendChangePos);
    m_pTimeCtrl = timeLine;
    if (timeLine)
        connect(this, &Widget_Playback_Video::SendChangeSmartRecordPos, timeLine, &Widget_Playback_TimeCtrl::SendChangePos);
}

void Widget_Playback_Video::setStartRecoedInfo(const QString& begin, const QString& end, const QString& streamType,
                                               quint64 recordType)
{
    // The values are only stored; play sends them when it opens the next session. begin and end
    // must be in kTimeFormat, since the seek, the end check and the tag date parse them. A changed
    // end also takes effect in a running session, because SetTitelTime reads it on each tick.
    m_strBegin = begin;
    m_strEnd = end;
    m_strStreamType = streamType;
    m_nRecordType = recordType;
}

void Widget_Playback_Video::openFisheyeMode()
{
    // Zoom and fisheye both take the mouse over the picture, so zoom is left, and its view area
    // reset, before fisheye takes over.
    if (m_bZoomMode)
        leaveZoom();
    m_bFisheyeMode = true;
}

// --- zoom and region snapshot over the picture

namespace {
// The rectangle a press point and a current point span.
QRect spanned(const QPoint& a, const QPoint& b)
{
    // Works for a drag in any direction, with width and height never negative: from (50, 40) to
    // (10, 90) the result starts at (10, 40) and measures 40 x 50.
    return QRect(qMin(a.x(), b.x()), qMin(a.y(), b.y()), qAbs(a.x() - b.x()), qAbs(a.y() - b.y()));
}

QPoint rounded(const QPointF& p)
{
    return QPoint(qRound(p.x()), qRound(p.y()));
}
} // namespace

// Copies everything the drawing needs into one DrawState, so that the player's thread reads a
// consistent set and not members the GUI is changing. Call it after each change to a mode, a band,
// the handle or the picture's size; otherwise the player goes on drawing the old values.
void Widget_Playback_Video::publishDrawState()
{
    DrawState s;
    s.zoom = m_bZoomMode;
    s.shot = m_bScreenShotMode;
    s.handle = m_pHandle;
    s.facade = m_pDevBase;
    s.zoomRect = m_drawnRect;
    s.shotRect = m_shotRect;
    s.area = m_pVideo->size();
    m_drawState.publish(s);
}

// The player's thread, on every drawn picture: the rubber band of the mode.
void Widget_Playback_Video::drawCallback(void* context, void* user)
{
    Q_UNUSED(context)
    // The facade hands the player its session's context: its user is the window.
    auto* ctx = static_cast<_Session_Context_*>(user);
    auto* self = ctx ? static_cast<Widget_Playback_Video*>(ctx->user) : nullptr;
    if (!self)
        return;
    // Works on the snapshot only and touches no other member of the window. fractions returns
    // false when there is nothing to draw, and the rectangle is then skipped. The colour is plain
    // red.
    const DrawState s = self->m_drawState.snapshot();
    zt_rect rect{};
    if (!s.facade || !s.fractions(rect.left, rect.top, rect.right, rect.bottom))
        return;
    static_cast<devBase*>(s.facade)->drawRect(s.handle, zt_color{1.0f, 0.0f, 0.0f}, &rect, 1);
}

// Drops the band and the zoomed area and shows the whole picture again. The view is reset on the
// device side only while a session exists, so stop has to call this before it gives up the handle.
void Widget_Playback_Video::leaveZoom()
{
    m_bZoomMode = false;
    m_drawnRect = QRect();
    m_zoomArea = QRect();
    m_zoomPress = m_zoomCurrent = QPoint();
    m_view = QRectF(0, 0, 1, 1);
    const zt_rect whole{0.0f, 0.0f, 1.0f, 1.0f};
    if (m_pDevBase && m_pHandle)
        m_pDevBase->setViewArea(m_pHandle, &whole);
    m_pVideo->unsetCursor();
    publishDrawState();
}

// Stopping the timer also cancels a grab that is still waiting, so no snapshot dialog opens after
// the mode is left.
void Widget_Playback_Video::leaveScreenShot()
{
    m_bScreenShotMode = false;
    m_shotRect = QRect();
    m_shotPress = m_shotCurrent = QPoint();
    m_bShotPressed = false;
    m_pShotTimer->stop();
    m_pVideo->unsetCursor();
    publishDrawState();
}

// Handles press, move and release while zoom is on. Returning true keeps the event from the frame,
// which would otherwise take the same press as the start of a window drag. A move without a press
// returns false and goes on to the normal handling.
bool Widget_Playback_Video::zoomEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    const QPoint at = rounded(e->localPos());
    if (type == QEvent::MouseButtonPress) {
        setSelected(true);
        m_zoomPress = m_zoomCurrent = at;
        m_bMousePressed = true;
        return true;
    }
    if (type == QEvent::MouseMove) {
        if (!m_bMousePressed)
            return false;
        m_zoomCurrent = at;
        m_drawnRect = spanned(m_zoomPress, m_zoomCurrent);
        publishDrawState();
        return true;
    }
    // Release.
    if (m_zoomPress == m_zoomCurrent) {
        // A click without a drag undoes the zoom: the whole picture, fractions 0 to 1, is shown
        // and the next drag starts from an unzoomed view.
        m_bMousePressed = false;
        m_drawnRect = QRect();
        m_zoomArea = QRect();
        m_view = QRectF(0, 0, 1, 1);
        const zt_rect whole{0.0f, 0.0f, 1.0f, 1.0f};
        if (m_pDevBase && m_pHandle)
            m_pDevBase->setViewArea(m_pHandle, &whole);
        publishDrawState();
        return true;
    }
    m_bMousePressed = false;
    const QRect drawn = m_drawnRect.normalized();
    if (drawn.width() == 0 && drawn.height() == 0) {
        m_zoomArea = QRect();
        return true;
    }
    const int W = m_pVideo->width(), H = m_pVideo->height();
    QRect area;
    // A null m_zoomArea means the view is not zoomed, so the band already is in coordinates of the
    // full picture.
    if (m_zoomArea.isNull()) {
        area = drawn;
    } else {
        // A drag inside a zoomed view zooms into what it shows.
        const float fx = float(m_zoomArea.width()) / float(W), fy = float(m_zoomArea.height()) / float(H);
        // The band is scaled down to the visible part and shifted by its origin. With a picture
        // 400 wide and a zoomed area starting at 100 with width 200, fx is 0.5; a band from 100
        // with width 100 becomes left 100 + 50 = 150 and width 50.
        area = QRect(m_zoomArea.left() + int(float(drawn.left()) * fx), m_zoomArea.top() + int(float(drawn.top()) * fy),
                     int(float(drawn.width()) * fx), int(float(drawn.height()) * fy));
        // A nested area under 10 pixels either way is refused. Only the band is removed; the
        // current zoom stays as it was.
        if (area.width() < 10 || area.height() < 10) {
            m_drawnRect = QRect();
            publishDrawState();
            m_pVideo->update();
            return true;
        }
    }
    // Turns the area into fractions of the picture, cut off at 1 when the drag ended beyond the
    // right or bottom edge. QRect::right is left + width - 1, so left 150 and width 50 in a
    // picture 400 wide give 0.375 and 199 / 400 = 0.4975.
    zt_rect r{qMin(1.0f, float(area.left()) / float(W)), qMin(1.0f, float(area.top()) / float(H)),
              qMin(1.0f, float(area.right()) / float(W)), qMin(1.0f, float(area.bottom()) / float(H))};
    m_drawnRect = QRect();
    publishDrawState();
    const bool anyAbove = r.left > 0 || r.top > 0 || r.right > 0 || r.bottom > 0;
    const bool flatH = r.left == 1.0f && r.right == 1.0f && (r.top == r.bottom || (r.top < 0 && r.bottom < 0));
    const bool flatV = r.top == 1.0f && r.bottom == 1.0f && (r.left == r.right || (r.left < 0 && r.right < 0));
    if (!anyAbove || flatH || flatV)
        return true;
    // The new area is stored only after the checks, so a refused drag leaves the previous zoom in
    // place. The next nested drag is computed from this value.
    m_zoomArea = area;
    m_view = QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
    if (m_pDevBase && m_pHandle)
        m_pDevBase->setViewArea(m_pHandle, &r);
    return true;
}

// Handles the region drag while the snapshot mode is on: press sets the corner, move stretches the
// band and publishes it for drawing, release checks the size and starts the delayed grab.
bool Widget_Playback_Video::ScreenshotEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    // One region at a time: the grab of the last one is still waiting.
    if (m_pShotTimer->isActive())
        return true;
    auto* e = static_cast<QMouseEvent*>(event);
    const QPoint at = rounded(e->localPos());
    if (type == QEvent::MouseButtonPress) {
        setSelected(true);
        m_shotPress = m_shotCurrent = at;
        m_bShotPressed = true;
        return true;
    }
    if (type == QEvent::MouseMove) {
        if (!m_bShotPressed)
            return false;
        m_shotCurrent = at;
        m_shotRect = spanned(m_shotPress, m_shotCurrent);
        publishDrawState();
        return true;
    }
    // A region under 10 pixels in either direction counts as a slip. The band is cleared and the
    // mode stays on for another try. The limit also keeps the grab size positive once its border
    // is cut off.
    if (m_shotRect.width() < 10 || m_shotRect.height() < 10) {
        m_shotRect = QRect();
        m_shotPress = m_shotCurrent = QPoint();
        m_bShotPressed = false;
        publishDrawState();
        m_pVideo->update();
        return true;
    }
    // The band must leave the picture before the screen is grabbed; the
    // wait runs on a timer so that the GUI goes on meanwhile.
    m_shotPending = m_shotRect;
    m_shotRect = QRect();
    m_bShotPressed = false;
    publishDrawState();
    m_pShotTimer->start();
    return true;
}

void Widget_Playback_Video::grabScreenShot()
{
    // The pending region is taken and cleared first, so a region is grabbed once at most. If the
    // mode was left during the wait, nothing happens.
    const QRect area = m_shotPending;
    m_shotPending = QRect();
    m_shotPress = m_shotCurrent = QPoint();
    if (!m_bScreenShotMode || area.isNull())
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap picture;
    if (screen) {
        // The grab is taken 2 pixels inside the region on each side. A region at (50, 40)
        // measuring 100 x 60 is read from (52, 42) with 96 x 56; the smallest accepted one, 10 x
        // 10, still gives 6 x 6.
        const QPoint at = m_pVideo->mapToGlobal(QPoint(area.left() + 2, area.top() + 2));
        picture = screen->grabWindow(0, at.x(), at.y(), area.width() - 4, area.height() - 4);
    }
    m_lastGrabSize = picture.size();
    auto* content = new ZtPlayBackScreenShotPic;
    content->showshotPic(picture);
    Dialog_Base dialog(content, LoadStringFromID(1455), nullptr, true, 0);
    dialog.setObjectName(QStringLiteral("playbackScreenShotDialog"));
    // exec runs its own event loop, so this window may be destroyed while the dialog is open. The
    // guarded pointer has to be tested before any member is used again, and the channel is tested
    // as well because it may have been cleared meanwhile.
    QPointer<Widget_Playback_Video> self(this);
    const int result = dialog.exec();
    if (!self || result != ResultType_Confirm || !m_pChannel)
        return;
    const QString path =
        FileSearch::getCaptureFileName(ZtClock::now(), m_pChannel, FileSearch::PlaybackCapture, false, false);
    // A failed grab, an empty file name and a failed save all end in the same error message, and
    // m_strRegionShot then keeps its earlier value.
    if (picture.isNull() || path.isEmpty() || !picture.save(path)) {
        Msg().error(LoadStringFromID(1461));
        return;
    }
    m_strRegionShot = path;
    if (Model_MsgHelper* msg = Model_ServiceLocator::getMsgHelper())
        msg->Popup(path, 1, true, false, 3000, true);
}

void Widget_Playback_Video::setFisheyeModeRsp(ztFISHEYE_COMB_TYPE_E mode)
{
    if (m_pDevBase && m_pHandle)
        m_pDevBase->setFisheyeMode(m_pHandle, mode);
}

// The gestures over the picture, as fractions of its size, for the dewarper.
bool Widget_Playback_Video::steerFisheye(QEvent* event)
{
    // Without fisheye mode or a session the event is left to the other handlers.
    if (!m_bFisheyeMode || !m_pHandle || !m_pDevBase)
        return false;
    QJsonObject gesture;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The position is kept in a member because release, double click and wheel don't update
        // it; they are reported at the place of the last press or move.
        m_fisheyePos = static_cast<QMouseEvent*>(event)->pos();
        gesture.insert(QStringLiteral("mouse flag"), QStringLiteral("mouse lbutton down"));
        break;
    case QEvent::MouseButtonRelease:
        gesture.insert(QStringLiteral("mouse flag"), QStringLiteral("mouse lbutton up"));
        break;
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
        gesture.insert(QStringLiteral("mouse flag"), b == Qt::LeftButton    ? QStringLiteral("mouse lbutton dbclick")
                                                     : b == Qt::RightButton ? QStringLiteral("mouse rbutton dbclick")
                                                                            : QString());
        break;
    }
    case QEvent::MouseMove:
        m_fisheyePos = static_cast<QMouseEvent*>(event)->pos();
        gesture.insert(QStringLiteral("mouse flag"), QStringLiteral("mouse move"));
        break;
    case QEvent::Wheel:
        gesture.insert(QStringLiteral("mouse flag"), QStringLiteral("mouse wheel"));
        gesture.insert(QStringLiteral("mouse delta"), static_cast<QWheelEvent*>(event)->angleDelta().y());
        break;
    default: return false;
    }
    const float w = float(m_pVideo->width()), h = float(m_pVideo->height());
    // Positions are sent as fractions so they don't depend on the window's size: x = 100 in a
    // picture 400 wide gives 0.25. A width or height of 0 gives 0 instead of a division by zero.
    gesture.insert(QStringLiteral("mouse x"), double(w > 0 ? float(m_fisheyePos.x()) / w : 0.0f));
    gesture.insert(QStringLiteral("mouse y"), double(h > 0 ? float(m_fisheyePos.y()) / h : 0.0f));
    m_pDevBase->mouseCtrFisheye(m_pHandle, QJsonDocument(gesture).toJson(QJsonDocument::Indented).constData());
    return true;
}

void Widget_Playback_Video::hideTitleBar()
{
    // The flag matters beyond the bar itself: setPaintPos then no longer subtracts the bar's
    // height, and controlBarWanted keeps the control bar hidden.
    m_bTitleShown = false;
    m_pTitleBar->hide();
}

// --- selection

bool Widget_Playback_Video::isSelectWnd() const
{
    // A hosted window never counts as selected; announceSpeed therefore has a signal of its own
    // for it.
    return !m_bHosted && m_pHolder && m_pHolder->selectedObject() == this;
}

void Widget_Playback_Video::setSelected(bool select)
{
    if (m_bHosted || !m_pHolder)
        return;
    // The window that held the selection loses its mark and its sound, so that the sound doesn't
    // go on in a window no longer chosen. The flag changes and the signal goes out only if the
    // device accepted the switch with 0.
    if (auto* old = qobject_cast<Widget_Playback_Video*>(m_pHolder->selectedObject())) {
        old->selected(false);
        if (old->m_bSoundOn && old->m_pChannel && old->m_pHandle && old->m_pDevBase
            && old->m_pDevBase->soundControl(old->m_pHandle, 0) == 0) {
            old->m_bSoundOn = false;
            emit old->updateVideoSound(false);
        }
    }
    if (!select) {
        m_pHolder->setSelectedObject(nullptr);
        return;
    }
    selected(true);
    m_pHolder->setSelectedObject(this);
    emit curIndexChanged(m_nWndIndex);
    // Picks the speed to show for the newly selected window, where 5 is normal. Single frame mode
    // wins with 10, then a fast step, then a slow step, and m_nSpeedStep applies if none is set.
    // With m_nFastStep at 7 the page is told 7, whatever the slow step says.
    int v = m_nSpeedStep;
    if (m_bSingleMode)
        v = 10;
    else if (m_nFastStep != 5)
        v = m_nFastStep;
    else if (m_nSlowStep != 5)
        v = m_nSlowStep;
    emit updateVideoSpeed(unsigned(v));
}

// --- playback

bool Widget_Playback_Video::play()
{
    // A window without a channel, a time line or any records has nothing to play, and fails here
    // without a message.
    if (!m_pChannel || !m_pTimeCtrl || m_pTimeCtrl->getAllRecFilesCount(m_nWndIndex) == 0)
        return false;
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    if (!rights || !rights->isPermissionChannelPlayback(m_pChannel.data())) {
        Msg().error(LoadStringFromID(255));
        return false;
    }
    // A running session counts as success. Callers can therefore call play again without opening a
    // second session.
    if (m_pHandle)
        return true;
    if (!m_pDevBase)
        if (DeviceIteminfo* d = m_pChannel->getDevice())
            m_pDevBase = d->facade();
    if (!m_pDevBase)
        return false;
    // A row filtered by record type plays from the first record it shows,
    // not from a hidden one before it.
    QString begin = m_strBegin;
    // A filter of -1 means all kinds are shown, and the stored begin is used as it is. Otherwise
    // the start can only move later: with a begin of 08:00 and the first shown record at 09:30,
    // the session starts at 09:30 on the same day. If no shown record follows, play fails.
    if (m_pTimeCtrl->recordTypeFilter(m_nWndIndex) != -1) {
        QDateTime from = QDateTime::fromString(m_strBegin, QLatin1String(kTimeFormat));
        QTime first;
        if (!from.isValid() || !m_pTimeCtrl->shownTimeFrom(m_nWndIndex, from.time(), first))
            return false;
        if (first > from.time()) {
            from.setTime(first);
            begin = from.toString(QLatin1String(kTimeFormat));
        }
    }
    QJsonObject o;
    o.insert(QStringLiteral("begin time"), begin);
    o.insert(QStringLiteral("channel"), double(m_pChannel->m_chNo));
    o.insert(QStringLiteral("end time"), m_strEnd);
    o.insert(QStringLiteral("record type"), double(m_nRecordType));
    o.insert(QStringLiteral("stream type"), m_strStreamType);
    o.insert(QStringLiteral("sync play"), m_bSyncPlay);
    // The bytes are held in a named variable so that a pointer into them remains valid until
    // startRemotePlay returns.
    const QByteArray json = compact(o).toUtf8();
    _Stream_Params_ p;
    fillStreamParams(p, json.constData(), &Widget_Playback_Video::drawCallback);
    m_pHandle = m_pDevBase->startRemotePlay(p);
    if (!m_pHandle) {
        qCDebug(ztDebugLog) << "play" << "play fish Fail";
        return false;
    }
    if (ZTLog* log = ZTLog::instance())
        log->StartRemotePlaybackOperation(m_pChannel.data());
    // From here on the session exists. The new handle has to be published before drawCallback can
    // draw a band with it.
    m_bPlaying = true;
    m_bPaused = false;
    publishDrawState();
    // No time before the first frame tells it: say what the window waits for.
    m_pTimeLabel->setText(LoadStringFromID(kOpeningText));
    m_pTitleTimer->start();
    m_pVideo->setRender(true);
    m_pTimeCtrl->ShowPointer(m_nWndIndex, true, m_bSyncPlay);
    m_nPlayState = 2;
    // The smart search overlay is a separate window, so it is placed over the picture before it is
    // shown.
    if (m_bSmartMode) {
        moveSmartWidget();
        m_pSmartRect->show();
        emit SmartPlaySig(true);
    }
    if (!m_bHosted && isSelectWnd())
        emit updateVideoSpeed(unsigned(m_nSpeedStep));
    startRelayLimit();
    return true;
}

void Widget_Playback_Video::startRelayLimit()
{
    DeviceIteminfo* d = m_pChannel ? m_pChannel->getDevice() : nullptr;
    if (!d)
        return;
    // The limit applies only if three things hold: the id begins with ZTV in upper or lower case,
    // it has fewer than 20 characters, and the relay mode is 1. Starting the timer again restarts
    // the full time.
    if (d->m_P2PID.left(3).compare(QLatin1String("ZTV"), Qt::CaseInsensitive) == 0 && d->m_P2PID.size() < 20
        && d->m_RelayMode == 1)
        m_pRelayTimer->start(int(ZtTimeScale::ms(kRelayLimitMs)));
}

void Widget_Playback_Video::relayLimitReached()
{
    if (!m_pHandle)
        return;
    Msg().Popinfo(LoadStringFromID(996), 0);
    stop();
}

// Ends the session and resets the window to its idle state. The order is important: sound, clip
// and zoom still need the handle, the drawing must let go of it before the device closes it, and
// only then is it set to null.
void Widget_Playback_Video::stop()
{
    if (!m_bPlaying) {
        // A stop while nothing plays clears the flag, so restorePlay won't start a window that was
        // already idle at the last stop.
        m_bStoppedWhilePlaying = false;
        return;
    }
    emit stopRepeatVistorPlaybackSig();
    m_bStoppedWhilePlaying = true;
    if (m_bSoundOn && m_pChannel && m_pHandle && m_pDevBase && m_pDevBase->soundControl(m_pHandle, 0) == 0) {
        m_bSoundOn = false;
        emit updateVideoSound(false);
    }
    // record works as a toggle, so this call finishes the running clip. It needs the open session
    // to read the play time and to close the file.
    if (m_bRecording)
        record();
    if (m_bZoomMode) {
        leaveZoom();
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        QApplication::restoreOverrideCursor();
    }
    // No resume request: the window is stopping.
    if (m_bScreenShotMode)
        leaveScreenShot();
    m_zoomArea = QRect();
    m_view = QRectF(0, 0, 1, 1);
    m_pCtrlBar->hideControlbar(true);
    m_bPlaying = m_bPaused = m_bFisheyeMode = false;
    m_bSingleMode = false;
    m_nPlayState = 0;
    // Step 5 is normal speed in all three counters, and the reverse cycle starts again at its
    // first speed.
    m_nSpeedStep = m_nSlowStep = m_nFastStep = 5;
    m_nReverseStep = 1;
    m_pVideo->setRender(false);
    {
        // The player's drawing stops using the session before it closes.
        m_drawState.clearHandle();
    }
    if (m_pDevBase) {
        // In sync play the window only forgets the handle and doesn't close the session itself.
        if (!m_bSyncPlay && m_pHandle)
            m_pDevBase->stopRemotePlay(m_pHandle);
        if (m_pChannel)
            if (ZTLog* log = ZTLog::instance())
                log->StopRemotePlaybackOperation(m_pChannel.data());
    }
    m_pTitleTimer->stop();
    m_pHandle = nullptr;
    publishDrawState();
    m_pSpeedLabel->clear();
    m_pTimeLabel->clear();
    if (m_pTimeCtrl) {
        m_pTimeCtrl->ShowPointer(m_nWndIndex, false, m_bSyncPlay);
        // The play time has to be read before the pointer goes back to 0:00:00, because
        // restorePlay jumps to this value.
        m_resumeTime = m_pTimeCtrl->getCurPlayTime(m_nWndIndex);
        m_pTimeCtrl->SetPointerPos(m_nWndIndex, 0, 0, 0, m_bSyncPlay);
    }
    m_pSmartRect->hide();
    emit SmartPlaySig(false);
    if (m_bHosted)
        emit updateFisheyeWidgetSpeed(5);
    else if (isSelectWnd())
        emit updateVideoSpeed(5);
}

void Widget_Playback_Video::stopTimer()
{
    m_pTitleTimer->stop();
}

void Widget_Playback_Video::restorePlay()
{
    // Resumes only what the last stop really interrupted. play opens a session from the stored
    // begin, the sound follows if it is wanted, and the seek at the end brings the picture back to
    // the time stop saved.
    if (!m_pDevBase || !m_bStoppedWhilePlaying)
        return;
    play();
    if (m_bSoundOnRestore && m_pChannel && m_pHandle && m_pDevBase->soundControl(m_pHandle, 1) == 0) {
        m_bSoundOn = true;
        emit updateVideoSound(true);
    }
    changeVideoPlayTime(m_resumeTime);
}

void Widget_Playback_Video::closeWnd()
{
    if (m_pChannel)
        m_pChannel->stopRemoteRecordSearch(m_pDevBase, 2);
}

void Widget_Playback_Video::stopPlayBackStream(qint64 deviceId, qint64 channel)
{
    if (!m_pChannel)
        return;
    DeviceIteminfo* d = m_pChannel->getDevice();
    // A channel of -1 addresses the whole device, so it matches whatever channel is shown here.
    // With another number, only the window on that channel stops.
    if (!d || d->m_ID != deviceId || (channel != -1 && channel != m_pChannel->m_chNo))
        return;
    m_pTitleTimer->stop();
    // stop needs the channel for the sound, the clip and the log, so the channel is cleared only
    // afterwards. Its number is saved before that for the tree.
    stop();
    m_pChannel->stopRemoteRecordSearch(m_pDevBase, 2);
    const qint64 number = m_pChannel->m_chNo;
    m_pChannel = nullptr;
    if (Model_ServiceLocator::zt_nLoginType == 0)
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            tree->removePbCkChannel(quint64(deviceId), int(number));
    if (m_pTimeCtrl) {
        m_bRecordsShown = false;
        m_pTimeCtrl->ClearWndRecFile(m_nWndIndex);
    }
    emit updatePbPlayState();
}

QDateTime Widget_Playback_Video::constructRecordFileTime(quint64 v)
{
    // The value packs the year in the low 16 bits and then month, day, hour, minute and second in
    // 8 bits each. With 0x08 in bits 32 to 39 and 0x0F in bits 40 to 47, the time is 08:15. Fields
    // that form no real date or time give an invalid QDateTime.
    const QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int(v & 0xFFFF), int((v >> 16) & 0xFF),
                                           int((v >> 24) & 0xFF), int((v >> 32) & 0xFF), int((v >> 40) & 0xFF),
                                           int((v >> 48) & 0xFF));
    return QDateTime::fromString(text, QLatin1String(kTimeFormat));
}

// Tells whether the given time lies in a gap before a later record and returns that record's begin
// in next. It compares times of day only and relies on the records being in ascending order.
bool Widget_Playback_Video::reviseSmartRecordPlay(const QDateTime& current, QDateTime& next) const
{
    if (!m_pTimeCtrl)
        return false;
    const QTime now = current.time();
    for (const _recfile_info_t& r : m_pTimeCtrl->getAllRecFiles(m_nWndIndex)) {
        const QDateTime b = constructRecordFileTime(r.begin);
        const QDateTime e = constructRecordFileTime(r.end);
        // With records 08:00 to 09:00 and 10:00 to 11:00, the time 09:30 passes the first and lies
        // before the second, so next is 10:00. At 08:30 the first record covers it and the answer
        // is false; after 11:00 the loop ends and it is false too.
        if (now < b.time()) {
            next = b;
            return true;
        }
        if (now <= e.time())
            return false;
    }
    return false;
}

void Widget_Playback_Video::SetTitelTime()
{
    // The tick does nothing without a session, so one that arrives late can't touch a stopped
    // window.
    if (!m_bPlaying || !m_pDevBase || !m_pHandle)
        return;
    char buffer[64] = {0};
    if (m_pDevBase->getRemotePlayTime(m_pHandle, buffer, 64) < 0)
        return;
    // The last byte is set to zero so that the text always ends inside the buffer before it is
    // turned into a string.
    buffer[63] = 0;
    const QDateTime current = QDateTime::fromString(QString::fromUtf8(buffer), QLatin1String(kTimeFormat));
    if (!current.isValid())
        return;
    QDateTime next;
    const bool gap = m_pTimeCtrl && reviseSmartRecordPlay(current, next);
    const QDateTime end = QDateTime::fromString(m_strEnd, QLatin1String(kTimeFormat));
    if (gap) {
        // In a gap the label and the pointer already show the begin of the next record, as there
        // is no picture for the time in between. In sync play this window moves only its label,
        // not the pointer.
        m_pTimeLabel->setText(next.toString(QLatin1String(kTimeFormat)));
        if (!m_bSyncPlay && m_pTimeCtrl) {
            const QTime t = next.time();
            m_pTimeCtrl->SetPointerPos(m_nWndIndex, t.hour(), t.minute(), t.second(), false);
            emit SendChangeSmartRecordPos(t, m_nWndIndex);
        }
    } else {
        m_pTimeLabel->setText(current.toString(QLatin1String(kTimeFormat)));
        if (!m_bSyncPlay && m_pTimeCtrl) {
            const QTime t = current.time();
            m_pTimeCtrl->SetPointerPos(m_nWndIndex, t.hour(), t.minute(), t.second(), false);
        }
    }
    // The end is compared with the device's own time, not with the begin shown for a gap. stop
    // comes last, since it clears the label and resets the pointer set above.
    if (end.isValid() && current >= end)
        stop();
}

void Widget_Playback_Video::customEvent(QEvent* event)
{
    // Takes only playback events of the device. Missing data, text that is no JSON and an empty
    // object are all dropped, since none of them carries a status.
    if (int(event->type()) != DevEvent_RemotePlayback)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    const char* data = e->GetData();
    if (!data)
        return;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(data)).object();
    if (o.isEmpty())
        return;
    const QString status = o.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("not enough bandwidth")) {
        // Lack of bandwidth stops the window even in sync play. The end of the file and the two
        // failures below stop it only outside sync play, though the failures show their message
        // either way.
        stop();
        Msg().error(LoadStringFromID(1439));
    } else if (status == QLatin1String("file play end")) {
        if (!m_bSyncPlay) {
            stop();
            emit otherClientPbNow();
        }
    } else if (status == QLatin1String("device playback") || status == QLatin1String("create decoder failed")) {
        Msg().error(LoadStringFromID(status == QLatin1String("device playback") ? 1146 : 1227));
        if (!m_bSyncPlay) {
            stop();
            emit otherClientPbNow();
        }
    } else if (status == QLatin1String("normal frame") || status == QLatin1String("fisheye frame")) {
        followFrameKind(status, m_bHosted);
    }
}

// --- play modes

int Widget_Playback_Video::sendPlayMode(const QString& operation)
{
    // Sends one play mode command and returns the device's result. It doesn't check m_pDevBase, so
    // each caller has to make sure that it is set.
    QJsonObject o;
    o.insert(QStringLiteral("isFeldin"), kFeldin);
    o.insert(QStringLiteral("operation type"), operation);
    return m_pDevBase->setPlayMode(m_pHandle, compact(o).toUtf8().constData());
}

void Widget_Playback_Video::announceSpeed(int step)
{
    // A hosted window reports through its own signal. Any other window reports only while it is
    // selected, so a window in the background doesn't change the speed the page shows.
    if (m_bHosted)
        emit updateFisheyeWidgetSpeed(static_cast<unsigned char>(step));
    else if (isSelectWnd())
        emit updateVideoSpeed(unsigned(step));
}

int Widget_Playback_Video::normalPlay()
{
    if (!m_bPlaying || !m_pDevBase)
        return -1;
    // The flag goes into stepSpeed with the next slower or faster.
    m_bAfterNormal = true;
    const int r = sendPlayMode(QStringLiteral("normal"));
    if (r == 0) {
        m_bPaused = false;
        m_nPlayState = 2;
        m_pSpeedLabel->clear();
    }
    return r;
}

void Widget_Playback_Video::pause(const QString& operation)
{
    if (!m_bPlaying || !m_pChannel || !m_pDevBase)
        return;
    // The flags follow the device: if it refuses the command, the window keeps its former state.
    // The operation "normal" lifts the pause, and any other counts as a pause.
    if (sendPlayMode(operation) < 0)
        return;
    m_bPaused = operation != QLatin1String("normal");
    if (m_bPaused)
        m_nPlayState = 1;
}

// A step one way puts the other way's step back to normal.
int Widget_Playback_Video::slower()
{
    if (!m_bPlaying || !m_pChannel)
        return -1;
    // stepSpeed gets the slow step and both flags, and the function given here sends the order. It
    // puts the fast step back to 5 first, so that setSelected, which looks at the fast step before
    // the slow one, doesn't show an outdated speed.
    return stepSpeed(false, m_nSlowStep, m_bSingleMode, m_bAfterNormal, [this] {
        m_nFastStep = 5;
        return setSpeedOrderEx(false);
    });
}

int Widget_Playback_Video::faster()
{
    if (!m_bPlaying || !m_pChannel)
        return -1;
    return stepSpeed(true, m_nFastStep, m_bSingleMode, m_bAfterNormal, [this] {
        m_nSlowStep = 5;
        return setSpeedOrderEx(true);
    });
}

int Widget_Playback_Video::setSpeedOrderEx(bool faster)
{
    const int step = faster ? m_nFastStep : m_nSlowStep;
    // Fast steps run from 6 to 9 and slow ones from 1 to 4. Step 5 is refused in both directions
    // with -1, since normal speed is set by normalPlay or setSpeedOrder.
    if ((faster && (step < 6 || step > 9)) || (!faster && (step < 1 || step > 4)) || !m_pDevBase)
        return -1;
    const int r = sendPlayMode(operationOf(step));
    if (r == 0) {
        m_pSpeedLabel->setText(speedText(step));
        m_nPlayState = 1;
        // The page's speed icon and panel follow.
        announceSpeed(step);
    }
    return r;
}

int Widget_Playback_Video::setSpeedOrder()
{
    if (!m_pDevBase)
        return -1;
    // Sends the step held in m_nSpeedStep, so the caller has to set it first and put it back if
    // the result is negative, as setVideoSpeed does.
    const int step = m_nSpeedStep;
    const int r = sendPlayMode(operationOf(step));
    if (r >= 0) {
        m_pSpeedLabel->setText(speedText(step));
        if (step != 5)
            m_nPlayState = 1;
        announceSpeed(step);
    }
    return r;
}

void Widget_Playback_Video::setVideoSpeed(unsigned char step)
{
    if (!m_bPlaying || !m_pChannel)
        return;
    const int old = m_nSpeedStep;
    m_nSpeedStep = step;
    // The range is tested first, so a step such as 12 never reaches the device. If the device
    // refuses 7 while the old step was 5, the step goes back to 5 and single frame mode stays as
    // it was.
    if (step >= 1 && step <= 10 && setSpeedOrder() >= 0)
        m_bSingleMode = false;
    else
        m_nSpeedStep = old;
}

int Widget_Playback_Video::single()
{
    if (!m_pChannel || !m_pDevBase || !m_pHandle)
        return -1;
    // The device is put back to normal before it advances a frame, so the step doesn't start from
    // a fast, slow or reverse mode. Only the second result decides.
    sendPlayMode(QStringLiteral("normal"));
    const int r = sendPlayMode(QStringLiteral("single frame"));
    if (r == 0) {
        m_pSpeedLabel->setText(QStringLiteral(">>>"));
        m_nPlayState = 1;
        if (m_bHosted) {
            emit updateFisheyeWidgetSpeed(10);
        } else if (isSelectWnd() && !m_bSingleMode) {
            // The mode is entered once. Further frames in the same mode are sent to the device,
            // but the page isn't told again.
            m_bSingleMode = true;
            emit updateVideoSpeed(10);
        }
    }
    return r;
}

int Widget_Playback_Video::reverse()
{
    if (!m_pHandle || !m_pChannel)
        return -1;
    DeviceIteminfo* d = m_pChannel->getDevice();
    if (!d || !d->m_pParamWrap || !d->m_pParamWrap->isSupportRemotePlaybackReverse()) {
        Msg().warning(LoadStringFromID(1147));
        return -1;
    }
    if (!m_pDevBase)
        return -1;
    static const char* const ops[] = {"2 times reverse", "4 times reverse", "8 times reverse", "16 times reverse"};
    static const char* const texts[] = {"<<2x", "<<4x", "<<8x", "<<16x"};
    // Each accepted call moves one place on: 2x, 4x, 8x, 16x, then 2x again. At step 3 it sends "8
    // times reverse", shows "<<8x" and stores 4; at step 4 it stores 1. After a refusal the step
    // stays, so the next call tries the same speed. Both arrays must keep the same order.
    const int step = qBound(1, m_nReverseStep, 4);
    const int r = sendPlayMode(QString::fromLatin1(ops[step - 1]));
    if (r == 0) {
        m_nReverseStep = step == 4 ? 1 : step + 1;
        m_pSpeedLabel->setText(QString::fromLatin1(texts[step - 1]));
        m_nPlayState = 1;
    }
    return r;
}

void Widget_Playback_Video::setSyncPlaySpeed(const QString& text)
{
    if (m_bPlaying)
        m_pSpeedLabel->setText(text);
}

void Widget_Playback_Video::changeVideoPlayTime(QTime t)
{
    // A time the time line doesn't accept is ignored, and an idle window then doesn't start
    // playing either.
    if (!m_pTimeCtrl || !m_pTimeCtrl->IsValidTime(m_nWndIndex, t))
        return;
    // In a row filtered by record type, a time in a hidden record plays
    // the next record the row shows.
    if (m_pTimeCtrl->recordTypeFilter(m_nWndIndex) != -1 && !m_pTimeCtrl->shownTimeFrom(m_nWndIndex, t, t))
        return;
    // A seek in an idle window starts playback first, as the device needs a session to switch the
    // time in.
    if (!m_bPlaying && !play())
        return;
    if (!m_pDevBase || !m_pHandle)
        return;
    const QDateTime begin = QDateTime::fromString(m_strBegin, QLatin1String(kTimeFormat));
    // The time gets the day of the span's begin. For a span from 22:00 to 02:00, a time of 23:00
    // stays on the first day, while 01:00 lies before 22:00 and moves to the next.
    QDateTime at(begin.date(), t);
    // A span across midnight: a time before the span's begin lies on its next day.
    if (at < begin && QDateTime::fromString(m_strEnd, QLatin1String(kTimeFormat)).date() > begin.date())
        at = at.addDays(1);
    const QString target = at.toString(QLatin1String(kTimeFormat));
    QJsonObject o;
    o.insert(QStringLiteral("curDateTime"), target);
    o.insert(QStringLiteral("isFeldin"), kFeldin);
    m_pDevBase->switchRemotePlayTime(m_pHandle, compact(o).toUtf8().constData());
}

// Returns the device's play time while a session answers and the computer's clock otherwise. A
// caller that must have the time of the picture has to make sure that a session is open.
QDateTime Widget_Playback_Video::getCurRemoteTime() const
{
    char buffer[64] = {0};
    if (m_pDevBase && m_pHandle && m_pDevBase->getRemotePlayTime(m_pHandle, buffer, 64) == 0) {
        buffer[63] = 0;
        return QDateTime::fromString(QString::fromUtf8(buffer), QLatin1String(kTimeFormat));
    }
    return QDateTime::currentDateTime();
}

QString Widget_Playback_Video::StringToInt() const
{
    // The result is a digit as text: "0" for the main stream and "1" for any other value,
    // including an empty one.
    return m_strStreamType == QLatin1String("main stream") ? QStringLiteral("0") : QStringLiteral("1");
}

// --- sound

void Widget_Playback_Video::openSound()
{
    // The flag and the signal follow only after the device has accepted the switch, so they don't
    // claim sound that isn't on.
    if (m_pChannel && m_pHandle && m_pDevBase && m_pDevBase->soundControl(m_pHandle, 1) == 0) {
        m_bSoundOn = true;
        emit updateVideoSound(true);
    }
}

void Widget_Playback_Video::closeSound()
{
    if (m_pChannel && m_pHandle && m_pDevBase && m_pDevBase->soundControl(m_pHandle, 0) == 0) {
        m_bSoundOn = false;
        emit updateVideoSound(false);
    }
}

void Widget_Playback_Video::setVolume(int volume)
{
    if (m_pChannel && m_pHandle && m_pDevBase)
        m_pDevBase->setVolume(m_pHandle, volume);
}

int Widget_Playback_Video::getRemoteVolume() const
{
    // Without a session the volume is reported as 0.
    return m_pChannel && m_pHandle && m_pDevBase ? m_pDevBase->getVolume(m_pHandle) : 0;
}

// --- mouse, drag and drop

bool Widget_Playback_Video::eventFilter(QObject* watched, QEvent* event)
{
    // Clears the press of a double click, so that a small move before the release doesn't start a
    // window drag.
    if (watched == m_pVideo && event->type() == QEvent::MouseButtonDblClick)
        m_bMousePressed = false;
    // The drawing scales its rectangles by the picture's size.
    if (watched == m_pVideo && event->type() == QEvent::Resize)
        publishDrawState();
    // The video is a native child: the pointer may reach it without the frame.
    if (watched == m_pVideo && event->type() == QEvent::Enter)
        pointerEntered();
    if (watched == m_pVideo && event->type() == QEvent::Leave)
        pointerLeft();
    // The tools are asked in a fixed order: fisheye, zoom, snapshot. The first to return true
    // consumes the event; those it returns false for go on to the next and at last to the normal
    // handling.
    if (watched == m_pVideo && m_bFisheyeMode && steerFisheye(event))
        return true;
    if (watched == m_pVideo && m_bZoomMode && zoomEvent(event))
        return true;
    if (watched == m_pVideo && m_bScreenShotMode && ScreenshotEvent(event))
        return true;
    return QFrame::eventFilter(watched, event);
}

bool Widget_Playback_Video::smartDrawing() const
{
    return m_bSmartMode && m_pSmartRect->isVisible();
}

void Widget_Playback_Video::mousePressEvent(QMouseEvent* event)
{
    // While the smart overlay is visible, the left button draws in it and the press neither
    // selects the window nor prepares a drag.
    if (smartDrawing()) {
        if (event->button() == Qt::LeftButton) {
            QPoint p = event->pos();
            setPaintPos(p);
            m_pSmartRect->mousePress(p);
        }
        return;
    }
    setSelected(true);
    if (event->button() == Qt::LeftButton) {
        m_pressPoint = event->pos();
        m_bMousePressed = true;
        return;
    }
    QFrame::mousePressEvent(event);
}

void Widget_Playback_Video::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    if (smartDrawing()) {
        QPoint p = event->pos();
        setPaintPos(p);
        m_pSmartRect->mouseMove(p);
        return;
    }
    // Zoom, snapshot and fisheye need the mouse for their own gestures, so a window can be dragged
    // only when none of them is on.
    if (!m_bMousePressed || m_bZoomMode || m_bScreenShotMode || m_bFisheyeMode)
        return;
    // The pointer has to travel the system's drag distance first, so that a click with a slightly
    // moving hand remains a click.
    if ((event->pos() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag begins, so one press starts one drag at most, even if its release
    // never reaches this window.
    m_bMousePressed = false;
    startWindowDrag();
}

void Widget_Playback_Video::mouseReleaseEvent(QMouseEvent* event)
{
    if (smartDrawing())
        m_pSmartRect->mouseRelease();
    m_bMousePressed = false;
    // The grid opens its menu on a right-button release.
    event->ignore();
}

void Widget_Playback_Video::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_bSmartMode)
        emit mouseDoubleClickSignal();
    event->accept();
}

void Widget_Playback_Video::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the page's own drag data is accepted; anything else is ignored so that the cursor shows
    // no drop is possible here.
    if (isPlaybackDrag(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void Widget_Playback_Video::dragMoveEvent(QDragMoveEvent* event)
{
    if (isPlaybackDrag(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

Widget_Playback_Window* Widget_Playback_Video::liveWindowOf(quintptr address) const
{
    // Only a window of this page (a sibling under the same holder) counts.
    if (!m_pHolder || !parentWidget())
        return nullptr;
    // Walks up the parents to the widget that is also the index holder; that is the page.
    QWidget* page = nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (dynamic_cast<ZtIndexObject*>(w) == m_pHolder) {
            page = w;
            break;
        }
    if (!page)
        return nullptr;
    const QList<Widget_Playback_Video*> windows = page->findChildren<Widget_Playback_Video*>();
    // The address comes from drag data, so it is compared as a plain number and never used as a
    // pointer. What is returned is the window found in the page's own list; an address that
    // matches none of them gives null.
    for (Widget_Playback_Video* w : windows)
        if (reinterpret_cast<quintptr>(w) == address)
            return w;
    return nullptr;
}

void Widget_Playback_Video::windowDropped(Widget_Playback_Window* dragged)
{
    // The cast relies on the argument being a video window, which is what liveWindowOf returns.
    emit changeFramPosition(static_cast<Widget_Playback_Video*>(dragged), this);
}

void Widget_Playback_Video::dropEvent(QDropEvent* event)
{
    qint32 kind = 0;
    qint64 node = 0;
    // A dragged window is tried first, and the drop is read as a tree node only if it wasn't one.
    // If neither fits, the event isn't accepted.
    if (dropWindow(event) || !treeNode(event, kind, node))
        return;
    if (kind == 2 || kind == 1) {
        // A group (the tree's group drag) opens its channels.
        if (ztGroupData* g = liveGroup(node)) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
            emit openDragDev(g);
        }
        return;
    }
    if (kind != 3)
        return;
    // The node is looked up among the live channels, so an entry that vanished during the drag is
    // dropped without effect.
    ztChannelData* channel = liveChannel(node);
    if (!channel)
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    qCDebug(ztDebugLog) << "playback window" << m_nWndIndex << "takes dropped channel" << channel->m_chNo;
    // The window is selected and the mark moved from the old channel to the new one before the
    // search is requested. The channel itself isn't set here; the receiver of the signal gets it
    // together with this window.
    setSelected(true);
    moveChannelMark(m_pChannel.data(), channel, 373);
    emit searhRequest(channel, this, true);
}

// --- smart search

void Widget_Playback_Video::setSmartSearchEnable(bool on)
{
    // Turning the mode off hides the overlay at once. Turning it on only prepares drawing; play
    // shows the overlay when a session starts.
    m_bSmartMode = on;
    m_pSmartRect->setDrawMode(on);
    if (!on)
        m_pSmartRect->hide();
}

void Widget_Playback_Video::moveSmartWidget()
{
    if (!m_bSmartMode || !m_pSmartRect)
        return;
    placeSmartOverlay();
}

void Widget_Playback_Video::placeSmartOverlay()
{
    const QSize size = m_pVideo->size();
    // The overlay is a window of its own: screen coordinates.
    static_cast<QWidget*>(m_pSmartRect)->resize(size);
    m_pSmartRect->move(m_pVideo->mapToGlobal(QPoint(0, 0)));
    m_pSmartRect->resize(size);
}

void Widget_Playback_Video::updateSmartWndState()
{
    if (m_bSmartMode && m_pHandle)
        stop();
}

bool Widget_Playback_Video::isCanOperateSmartSearch()
{
    // The checks run in this order so that the user is told about missing records first and about
    // missing playback second, each with its own warning.
    if (!m_pTimeCtrl || m_pTimeCtrl->getAllRecFilesCount(m_nWndIndex) <= 0) {
        Msg().warning(LoadStringFromID(1389));
        return false;
    }
    if (!m_pHandle) {
        Msg().warning(LoadStringFromID(1390));
        return false;
    }
    return true;
}

const std::array<quint32, 18>* Widget_Playback_Video::getSmartRegion() const
{
    return &m_pSmartRect->region();
}

void Widget_Playback_Video::updateSmartWndRect(int kind)
{
    if (kind == 1)
        m_pSmartRect->clearRect();
}

void Widget_Playback_Video::setPaintPos(QPoint& p) const
{
    // Converts a position in the frame to one in the picture by taking off the title bar. With a
    // bar 24 high, y = 100 becomes 76, and y = 10 would be negative and becomes 0. Without a bar
    // nothing is subtracted.
    p.setY(qMax(0, p.y() - (m_bTitleShown ? m_pTitleBar->height() : 0)));
}

void Widget_Playback_Video::moveEvent(QMoveEvent* event)
{
    // The overlay doesn't move along with its frame, since it is a window of its own, so it is
    // placed again on each move.
    if (m_pSmartRect)
        placeSmartOverlay();
    QFrame::moveEvent(event);
}

void Widget_Playback_Video::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    moveSmartWidget();
}

// --- the control bar and its tools

bool Widget_Playback_Video::controlBarWanted() const
{
    // The bar needs records, running playback, a visible title bar and smart search turned off. If
    // one of these is missing it stays hidden, even with the pointer over the window.
    const bool records = m_pTimeCtrl && m_pTimeCtrl->getAllRecFilesCount(m_nWndIndex) > 0;
    return records && m_bPlaying && !m_bSmartMode && m_bTitleShown;
}

void Widget_Playback_Video::pointerEntered()
{
    // The bar is placed before it is shown, so that it doesn't flash up at its former position.
    m_pCtrlBar->locateControlBar(this);
    m_pCtrlBar->hideControlbar(!controlBarWanted());
}

void Widget_Playback_Video::pointerLeft()
{
    // Moving onto the video child or the strip is no leaving.
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    m_pCtrlBar->hideControlbar(true);
    // changeOverrideCursor replaces the cursor on top of Qt's stack and needs one to be there,
    // hence the test.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
}

void Widget_Playback_Video::enterEvent(QEvent* event)
{
    pointerEntered();
    QFrame::enterEvent(event);
}

void Widget_Playback_Video::leaveEvent(QEvent* event)
{
    pointerLeft();
    QFrame::leaveEvent(event);
}

QDateTime Widget_Playback_Video::shownPlayTime() const
{
    // The label is the source here. Before the first frame it holds the opening text and after a
    // stop it is empty; neither parses as a time, so the current time is used.
    const QDateTime t = QDateTime::fromString(m_pTimeLabel->text(), QLatin1String(kTimeFormat));
    return t.isValid() ? t : ZtClock::now();
}

void Widget_Playback_Video::capture()
{
    if (!m_bPlaying || !m_pHandle || !m_pDevBase || !m_pChannel)
        return;
    const QString path =
        FileSearch::getCaptureFileName(shownPlayTime(), m_pChannel, FileSearch::PlaybackCapture, false, false);
    const QJsonObject request{{QStringLiteral("picture name"), path}};
    // An empty path goes straight to the error without asking the device. After a failed capture
    // the file is removed, so that no partial picture stays behind.
    if (path.isEmpty()
        || m_pDevBase->capturePictureByLocal(m_pHandle, QJsonDocument(request).toJson(QJsonDocument::Indented).constData())
               == -1) {
        if (!path.isEmpty())
            QFile::remove(path);
        Msg().error(LoadStringFromID(851));
        return;
    }
    m_strCapture = path;
    if (Model_MsgHelper* msg = Model_ServiceLocator::getMsgHelper())
        msg->Popup(path, 1, true, false, 3000, true);
}

// Starts a clip, or finishes the one that is running. The file, its preview picture and the
// pending index row belong together: on failure all three are dropped, on success the row gets its
// end time and goes to the table.
void Widget_Playback_Video::record()
{
    if (!m_pHandle || !m_pDevBase || !m_pChannel)
        return;
    // The play time is read before anything else, because the start and the end of the index row
    // refer to the recording and not to the time of day.
    const QDateTime now = getCurRemoteTime();
    ZTLocalManualRecordFileInfoTable* manual = Model_ServiceLocator::getManualRecordFile();
    if (m_bRecording) {
        const int result = m_pDevBase->stopRecord(m_pHandle);
        const quint64 id = m_pChannel->m_id;
        // The row is finished only if the one pending for this channel is still the row this
        // window added. Another window recording the same channel may have put its own row there.
        if (Model_ServiceLocator::zt_nLoginType == 0 && manual && m_pClipRow
            && manual->pendingRecords.value(id) == m_pClipRow) {
            if (result == -1)
                manual->discardPending(id); // the clip is gone: no index row for it
            else
                manual->getChannelToDb(id, now);
        }
        m_pClipRow = nullptr;
        m_pChannel->markAlarmManualRecords();
        m_bRecording = false;
        if (result == -1) {
            // A failed stop leaves no usable clip, so the video and its preview picture are both
            // removed.
            QFile::remove(m_strClipFile);
            QFile::remove(m_strClipPicture);
            Msg().error(LoadStringFromID(850));
        } else if (Model_MsgHelper* msg = Model_ServiceLocator::getMsgHelper()) {
            msg->Popup(m_strClipFile, 2, true, false, 3000, true);
        }
        emit updateVideoRecord(false);
        return;
    }
    // A new clip needs running playback, while finishing one above needs only the session.
    if (!m_bPlaying)
        return;
    m_strClipFile = FileSearch::getRecordFileName(shownPlayTime(), m_pChannel, FileSearch::PlaybackRecord, false);
    // The preview gets the clip's name with the ending replaced: "a.avi" becomes "a.png".
    m_strClipPicture = m_strClipFile.left(m_strClipFile.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".png");
    const QJsonObject request{{QStringLiteral("file name"), m_strClipFile},
                              {QStringLiteral("picture name"), m_strClipPicture},
                              {QStringLiteral("max single file size"),
                               qint64(quint64(Model_ServiceLocator::getVideoMaxSize()))}};
    const int r = m_strClipFile.isEmpty()
                      ? -1
                      : m_pDevBase->startRecord(m_pHandle, QJsonDocument(request).toJson(QJsonDocument::Indented).constData());
    if (r == -1) {
        // No clip, no pending index row.
        m_bRecording = false;
        Msg().error(LoadStringFromID(264));
    } else {
        if (manual)
            m_pClipRow = addPendingClip(manual, m_pChannel, m_strClipFile, now);
        m_bRecording = true;
        Msg().success(LoadStringFromID(265));
    }
    // The signal goes out after a failed start as well, so that a button already pressed returns
    // to its off state.
    emit updateVideoRecord(m_bRecording);
}

void Widget_Playback_Video::videoZoom()
{
    if (!m_bPlaying) {
        Msg().warning(LoadStringFromID(852));
        return;
    }
    // A second call leaves the mode. Zoom, snapshot and fisheye exclude each other, so entering
    // zoom ends the other two.
    if (m_bZoomMode) {
        leaveZoom();
        return;
    }
    if (m_bScreenShotMode) {
        // The snapshot mode asked for a pause when it was entered, so the request to go on has to
        // be sent before zoom replaces it.
        emit pauseOrStartPreview(true);
        leaveScreenShot();
    }
    m_bZoomMode = true;
    m_bFisheyeMode = false;
    const QPixmap icon(ResFun::GetPngResUrlByName(QStringLiteral("preview/zoom_mouse_icon"), true));
    // The hot spot is the middle of the icon, (16, 16) for one of 32 x 32, so that the point under
    // its centre starts the band. If the icon can't be loaded, a plain cross is used.
    m_pVideo->setCursor(icon.isNull() ? QCursor(Qt::CrossCursor) : QCursor(icon, icon.width() / 2, icon.height() / 2));
    publishDrawState();
}

void Widget_Playback_Video::videoScreenShot()
{
    if (!m_bPlaying) {
        Msg().warning(LoadStringFromID(852));
        return;
    }
    // The signal carries the mode's state before the switch: false asks for a pause on entering,
    // true asks to go on when leaving.
    emit pauseOrStartPreview(m_bScreenShotMode);
    if (m_bScreenShotMode) {
        leaveScreenShot();
        return;
    }
    if (m_bZoomMode)
        leaveZoom();
    m_bScreenShotMode = true;
    m_bFisheyeMode = false;
    const QPixmap icon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Cut_mouse_icon"), true));
    m_pVideo->setCursor(icon.isNull() ? QCursor(Qt::CrossCursor) : QCursor(icon, icon.width() / 2, icon.height() / 2));
    publishDrawState();
}

void Widget_Playback_Video::AddTagPlayRecord(bool quick)
{
    if (!m_bPlaying || !m_pChannel)
        return;
    DeviceIteminfo* device = m_pChannel->getDevice();
    if (!device)
        return;
    // The searched day with the time line's play pointer: the tag marks the
    // picture shown, never the wall clock.
    const QDate day = QDateTime::fromString(m_strBegin, QLatin1String(kTimeFormat)).date();
    // Without a time line the time is invalid, and the check below then ends the call without a
    // tag.
    const QTime at = m_pTimeCtrl ? m_pTimeCtrl->getCurPlayTime(m_nWndIndex) : QTime();
    const QDateTime time(day, at);
    if (!day.isValid() || !at.isValid())
        return;
    const QString board = device->getBoardChName(int(m_pChannel->m_chNo));
    QString name = QStringLiteral("Tag");
    // A quick tag skips the dialog and keeps the name "Tag".
    if (!quick) {
        auto* content = new ZTTagWidget;
        content->SetInitChnNameTime(board, time.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")), name);
        Dialog_Base dialog(content, LoadStringFromID(1831), window(), true, 0);
        dialog.activateWindow();
        dialog.raise();
        emit AddTagSig();
        // Both the window and the device may go while the dialog's own event loop runs. They are
        // checked before either is used again, and a cancelled dialog sends nothing.
        QPointer<Widget_Playback_Video> self(this);
        QPointer<DeviceIteminfo> owner(device);
        const int result = dialog.exec();
        if (!self || !owner || result != ResultType_Confirm)
            return;
        // The name has to be read inside this block, while the dialog and its content still exist.
        name = content->getTagName();
    }
    // The connection is tested after the dialog and not before it, since that is the moment it is
    // used.
    if (!device->m_pHttp)
        return;
    // The typed name reaches the device only as a JSON string value.
    const QJsonObject data{{QStringLiteral("channel"), QJsonArray{board}},
                           {QStringLiteral("Tag_name"), name},
                           {QStringLiteral("Tag_date"), time.toString(QStringLiteral("MM/dd/yyyy"))},
                           {QStringLiteral("Tag_time"), time.toString(QStringLiteral("hh:mm:ss"))},
                           {QStringLiteral("label_id"), 0},
                           {QStringLiteral("record_id"), 0},
                           {QStringLiteral("operate"), 0}};
    device->m_pHttp->postAPI(QStringLiteral("/API/Playback/Tag/Set"),
                             QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                             113, 20, -1);
}
