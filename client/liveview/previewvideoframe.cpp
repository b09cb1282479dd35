/*
 * Runs one cell of a live grid and keeps the tile, the cell's channel and the operation log in
 * step. setChannel() and startPreview() bind the tile and open it through startStream(), which
 * checks the channel's status; closing goes through stopStream(), which still needs the channel
 * for its log entry. Instant replay hides the tile and uses one player shared by all frames, whose
 * parent widget tells which frame has it, until restorePreviewSlot() brings live video back.
 * Snapshot, recording, proportion and tags go to the tile through s_tools, which may be null.
 * Dragging a cell carries the tile's address, which is checked on the drop before the grid is
 * asked to swap.
 */
#include "previewvideoframe.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewmap.h"
#include "previewvideo.h"
#include "previewvideotools.h"
#include "resfun.h"
#include "simpplayback.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztlog.h"
#include "ztmimedata.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

#include <cstring>

// Null until PreviewVideoTools::installBuiltIn() or another owner sets it, so the frame tests it
// before each use.
PreviewVideoTools* PreviewVideoTools::s_tools = nullptr;
simpPlayback* PreviewVideoFrame::m_simpePlayback = nullptr;

namespace {

const char kDragFormat[] = "preview-video-drag";

// The grid's delayed reopen timer, when the frame's parent grid has one.
QTimer* gridTimer(QWidget* grid)
{
    // Direct children only: a timer of the same name deeper in the widget tree is left alone.
    return grid ? grid->findChild<QTimer*>(QStringLiteral("restoreTimer"), Qt::FindDirectChildrenOnly) : nullptr;
}

// SIGNAL() puts one code character before the signature, which target + 1 skips for the lookup.
// The receiving end is itself a signal, so the grid passes the tile's signal on. Without the test
// Qt would print a warning for each grid lacking it.
void relay(QObject* from, const char* signal, QObject* to, const char* target)
{
    // Only to a grid that has the signal (a frame may stand alone).
    if (to && to->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(target + 1)) >= 0)
        QObject::connect(from, signal, to, target);
}

} // namespace

PreviewVideoFrame::PreviewVideoFrame(QWidget* parent, bool) : QFrame(parent), m_pScreen(parent)
{
    // A native window per tile: when the grid moves a tile its video window
    // moves along (a native window below an ordinary widget keeps the place
    // it had when the widget is moved at the same size).
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    // The attribute set just before keeps the widgets above the frame from being made native along
    // with it.
    setAttribute(Qt::WA_NativeWindow);
    setAcceptDrops(true);
    m_pVideo = new PreviewVideo(this, this);
    connect(m_pVideo, &PreviewVideo::videoStatusChanged, this, &PreviewVideoFrame::videoStatusChanged);
    connect(m_pVideo, &PreviewVideo::ChNStalkStatusChanged, this, &PreviewVideoFrame::ChNStalkStatusChangedreq);
    relay(m_pVideo, SIGNAL(stopAllPreview()), m_pScreen, SIGNAL(stopAllPreviewClicked()));
    relay(m_pVideo, SIGNAL(SendActivatePreviewSig()), m_pScreen, SIGNAL(ActivatePreview()));
    m_pVideo->setGeometry(tileArea());
}

PreviewVideoFrame::~PreviewVideoFrame()
{
    // The tile stops while its frame is still whole.
    delete m_pVideo;
    // isPreviewing() and getLastPrevTime() test this pointer, so they still answer if called
    // during the rest of the destruction.
    m_pVideo = nullptr;
    // Only this frame's own replay goes with it.
    if (m_simpePlayback && m_simpePlayback->parentWidget() == this) {
        delete m_simpePlayback;
        m_simpePlayback = nullptr;
    }
}

QRect PreviewVideoFrame::tileArea() const
{
    // A 100x80 frame gives 98x78 at (1,1). A frame narrower than two pixels gives size 0, not a
    // negative one.
    return QRect(1, 1, qMax(0, width() - 2), qMax(0, height() - 2));
}

bool PreviewVideoFrame::canStart(const ztChannelData* channel)
{
    if (!channel)
        return false;
    const int s = channel->m_nPreviewStatus;
    return s == 1 || s == 2 || s == 4 || s == 6;
}

bool PreviewVideoFrame::isPreviewing() const
{
    return m_pVideo && m_pVideo->isPlaying();
}

void PreviewVideoFrame::stopGridTimer()
{
    // The timer is the grid's, not this cell's: stopping it cancels the delayed reopening for the
    // whole grid.
    if (QTimer* t = gridTimer(m_pScreen))
        t->stop();
}

void PreviewVideoFrame::startStream(ztChannelData* channel)
{
    // A null channel or an unsuitable status ends here quietly, with neither a stream nor a log
    // entry.
    if (!canStart(channel))
        return;
    m_pVideo->startPreview();
    if (ZTLog* log = ZTLog::instance())
        log->StartNetworkPreviewOperation(channel);
}

void PreviewVideoFrame::stopStream()
{
    m_pVideo->stopPreview();
    if (ZTLog* log = ZTLog::instance())
        log->StopNetworkPreviewOperation(m_pChannel);
}

void PreviewVideoFrame::startPreview()
{
    // Binds again only when the tile has a different channel from the cell.
    if (m_pChannel && m_pVideo->channel() != m_pChannel)
        m_pVideo->setPreviewChannel(m_pChannel);
    startStream(m_pChannel);
}

void PreviewVideoFrame::stopPreview(bool forget)
{
    stopGridTimer();
    // Without a channel on both sides nothing is stopped, logged or announced, so a repeated call
    // with forget is harmless.
    if (m_pVideo->channel() && m_pChannel) {
        // Must come before the channel is forgotten, because the log entry is written from
        // m_pChannel. The signal goes last, so its slots already see the cell's final state.
        stopStream();
        if (forget)
            m_pChannel = nullptr;
        emit previewStoped(this);
    }
}

void PreviewVideoFrame::setChannel(ztChannelData* channel, bool start)
{
    if (!channel) {
        stopPreview(true);
        return;
    }
    // The same channel is already playing here: its status is set again and the stream goes on
    // without a break.
    if (channel == m_pVideo->channel() && m_pVideo->isPlaying()) {
        channel->setPreviewStatus(2, true);
        return;
    }
    // The old channel is closed and forgotten before the new one is bound, so its log entry names
    // the right channel.
    stopPreview(true);
    // One window per grid for a channel; windows of other grids go on.
    if (m_pScreen) {
        for (PreviewVideo* v : PreviewMap::getPreviewVideo(channel)) {
            PreviewVideoFrame* f = v->frame();
            if (f && f != this && f->m_pScreen == m_pScreen)
                f->stopPreview(true);
        }
    }
    // Tile and cell get the channel together, even if startStream() then refuses its status; the
    // cell can be started later with startPreview().
    m_pVideo->setPreviewChannel(channel);
    m_pVideo->setGeometry(tileArea());
    m_pChannel = channel;
    if (start)
        startStream(channel);
    // The tile may have been hidden by an earlier replay.
    m_pVideo->show();
}

QString PreviewVideoFrame::getLastPrevTime() const
{
    return m_pVideo ? m_pVideo->m_strLastPreviewTime : QString();
}

void PreviewVideoFrame::startPlayback()
{
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    // Missing rights count as refused, and live video goes on untouched.
    if (!rights || !rights->isPermissionChannelPlayback(m_pChannel)) {
        Msg().error(LoadStringFromID(255));
        return;
    }
    stopGridTimer();
    // Like stopPreview(), but the channel is kept: the replay searches it and restorePreviewSlot()
    // reopens it.
    if (m_pVideo->channel() && m_pChannel) {
        stopStream();
        emit previewStoped(this);
    }
    const QString last = m_pVideo->m_strLastPreviewTime;
    QDateTime end = last.isEmpty() ? QDateTime() : QDateTime::fromString(last, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!end.isValid())
        end = QDateTime::currentDateTime();
    // The ten minutes, 600000 ms, before the tile's last preview time: 12:00:00 replays from
    // 11:50:00. With no readable time the computer's clock gives the end.
    const QDateTime begin = end.addMSecs(-600000);
    m_pVideo->hide();
    if (m_simpePlayback) {
        // The replay of another window ends as if its user had ended it: that
        // window goes back to live video instead of staying dark.
        auto* other = qobject_cast<PreviewVideoFrame*>(m_simpePlayback->parentWidget());
        // Before the delete, since the other frame's slot still stops and hides the shared player.
        // A player that is not playing is simply replaced.
        if (other && other != this && m_simpePlayback->isPlaying())
            other->restorePreviewSlot();
        delete m_simpePlayback;
        m_simpePlayback = nullptr;
    }
    // The parent given here marks this frame as the owner; the resize, the destructor and
    // isPlayback(true) all test it.
    m_simpePlayback = new simpPlayback(this);
    connect(m_simpePlayback, &simpPlayback::restorePreviewSig, this, &PreviewVideoFrame::restorePreviewSlot);
    m_simpePlayback->startSearch(this, m_pChannel, begin, end);
    m_simpePlayback->setGeometry(tileArea());
    m_simpePlayback->show();
}

void PreviewVideoFrame::restorePreviewSlot()
{
    // Hidden, not deleted: this slot can run inside the player's own signal, where deleting the
    // sender would pull it away under its caller. The pointer therefore stays set after a replay,
    // and isPlayback() asks the player whether it is playing.
    if (m_simpePlayback && m_simpePlayback->parentWidget() == this) {
        m_simpePlayback->stopPlayback();
        m_simpePlayback->hide();
    }
    if (m_pChannel)
        m_pVideo->setPreviewChannel(m_pChannel);
    m_pVideo->setGeometry(tileArea());
    m_pVideo->show();
    startStream(m_pChannel);
    // A grid without this method is left alone; where it exists, the cell becomes the selected one
    // again.
    if (m_pScreen && m_pScreen->metaObject()->indexOfMethod("setSelectedVideo(PreviewVideoFrame*)") >= 0)
        QMetaObject::invokeMethod(m_pScreen, "setSelectedVideo", Q_ARG(PreviewVideoFrame*, this));
}

// The right and the tool come as member pointers, so snapshot and recording share one order of
// checks: a tile that is not playing ends quietly, a missing right gives a message, and only then
// is the tool called.
void PreviewVideoFrame::runWithRight(bool (ZTCurUserRight::*allowed)(ztChannelData*) const,
                                     void (PreviewVideoTools::*tool)(PreviewVideo*))
{
    if (!m_pVideo->isPlaying())
        return;
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    if (!rights || !(rights->*allowed)(m_pVideo->channel())) {
        Msg().error(LoadStringFromID(183));
        return;
    }
    if (PreviewVideoTools::s_tools)
        (PreviewVideoTools::s_tools->*tool)(m_pVideo);
}

void PreviewVideoFrame::startCapture()
{
    runWithRight(&ZTCurUserRight::isPermissionChannelCapture, &PreviewVideoTools::capture);
}

void PreviewVideoFrame::startOrStopRecord()
{
    runWithRight(&ZTCurUserRight::isPermissionChannelRecord, &PreviewVideoTools::record);
}

void PreviewVideoFrame::openSoundSwitchVideo(bool open)
{
    if (!m_pVideo->channel() || !m_pVideo->isPlaying())
        return;
    if (open)
        m_pVideo->openSoundSwitchVideo();
    else
        m_pVideo->closeSoundSwitchVideo();
}

void PreviewVideoFrame::openOrCloseSound(bool on)
{
    // Passed on even when nothing plays, unlike the volume below.
    m_pVideo->setSound(on);
}

void PreviewVideoFrame::setVolume(int volume)
{
    if (m_pVideo->isPlaying())
        m_pVideo->setVolumeResp(volume);
}

void PreviewVideoFrame::switchDispalyScale(int mode)
{
    if (m_pVideo->isPlaying() && PreviewVideoTools::s_tools)
        PreviewVideoTools::s_tools->displayScale(m_pVideo, mode);
}

void PreviewVideoFrame::AddCustomTagRecord()
{
    if (m_pVideo->isPlaying() && PreviewVideoTools::s_tools)
        PreviewVideoTools::s_tools->addTag(m_pVideo);
}

bool PreviewVideoFrame::isPlayback(bool thisFrame) const
{
    if (!m_simpePlayback || !m_simpePlayback->isPlaying())
        return false;
    // With thisFrame false, a replay in whichever frame counts.
    return !thisFrame || m_simpePlayback->parentWidget() == this;
}

void PreviewVideoFrame::controlBarEnter(bool hover, int index)
{
    m_bControlBarHover = hover;
    m_nControlBarIndex = index;
}

void PreviewVideoFrame::mousePressEvent(QMouseEvent* event)
{
    // An ignored event goes on to the parent widget, so the grid can handle the other buttons.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Start of a possible drag; mouseMoveEvent() measures from here.
    m_pressPos = event->pos();
    event->accept();
}

void PreviewVideoFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void PreviewVideoFrame::mouseMoveEvent(QMouseEvent* event)
{
    // While the tile is in zoom mode, a drag draws the zoom rectangle and must not move the
    // window.
    if (!m_pChannel || m_pVideo->m_bZoom)
        return;
    if (!(event->buttons() & Qt::LeftButton) || !m_bDragArmed) {
        event->ignore();
        return;
    }
    const QPoint d = event->pos() - m_pressPos;
    // The sum of both directions counts, not the straight distance: with a start distance of 10, a
    // move by (6,4) is enough.
    if (qAbs(d.x()) + qAbs(d.y()) >= QApplication::startDragDistance()) {
        auto* mime = new MimeData<PreviewVideo*>;
        PreviewVideo* tile = m_pVideo;
        // Copies the bytes of the pointer itself, not the tile. droppedTile() reads back exactly
        // this many bytes.
        QByteArray bytes(reinterpret_cast<const char*>(&tile), int(sizeof tile));
        mime->setData(QString::fromLatin1(kDragFormat), bytes);
        auto* drag = new QDrag(this);
        // The drag now owns the mime data, and Qt disposes of the drag after exec(), so neither is
        // deleted here.
        drag->setMimeData(mime);
        QPixmap picture(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_online"), true, QStringLiteral("svg")));
        if (!picture.isNull())
            drag->setPixmap(picture.scaledToHeight(20));
        drag->setHotSpot(QPoint(20, 13));
        // Returns only after the drop or a cancel. The result is not needed, because the target
        // frame asks for the swap itself.
        drag->exec(Qt::MoveAction);
    }
    event->accept();
}

void PreviewVideoFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The shared player may sit in another frame, whose size is no concern of this one.
    if (m_simpePlayback && m_simpePlayback->parentWidget() == this)
        m_simpePlayback->setGeometry(tileArea());
    m_pVideo->setGeometry(tileArea());
}

void PreviewVideoFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the format is looked at here; whether the address counts is decided on the drop.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kDragFormat))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        m_bDropHover = true;
    } else {
        event->ignore();
    }
}

PreviewVideo* PreviewVideoFrame::droppedTile(const QMimeData* mime, QObject* dragSource)
{
    // The payload is an address, meaningful only inside this process: only
    // a drag started by a frame here counts, and only when it names one of
    // the tiles that exist now.
    auto* source = qobject_cast<PreviewVideoFrame*>(dragSource);
    const QByteArray bytes = mime ? mime->data(QString::fromLatin1(kDragFormat)) : QByteArray();
    // Must come before the copy below, which reads a full pointer from the bytes.
    if (!source || bytes.size() != int(sizeof(PreviewVideo*)))
        return nullptr;
    PreviewVideo* named = nullptr;
    std::memcpy(&named, bytes.constData(), sizeof named);
    // The order matters: the address is looked up among the live tiles first, and only one found
    // there is dereferenced. The tile must also belong to the frame that started the drag.
    if (!PreviewVideo::liveTiles().contains(named) || named->frame() != source)
        return nullptr;
    return named;
}

bool PreviewVideoFrame::dropWindow(const QMimeData* mime, QObject* source)
{
    m_bDropHover = false;
    PreviewVideo* named = droppedTile(mime, source);
    if (!named)
        return false;
    // A window dropped on itself is accepted but swaps nothing. Otherwise the frame only announces
    // the pair, source first, and leaves the exchange to the grid.
    if (named != m_pVideo)
        emit switchVideoFrame(named->frame(), this);
    return true;
}

void PreviewVideoFrame::dropEvent(QDropEvent* event)
{
    // dropWindow() runs only when the format fits; if either test fails, the source learns that
    // the drop was refused.
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kDragFormat)) ||
        !dropWindow(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
