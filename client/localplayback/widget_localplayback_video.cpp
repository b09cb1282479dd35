/*
 * Plays the recorded files of one channel in one window and reports them to the time line. A file
 * list goes through an optional repair into repairToUISlot, which sorts it, drops parts without
 * times and adds the spans. play hands the complete files to devBase and gets the handle that
 * sound, speed, seek, clip, snapshot and zoom calls use until stop gives it up. A timer reads the
 * play time for the title and pointer, and status events end playback. drawCallback sees the zoom
 * state through a locked copy, so GUI changes have to be published.
 */
#include "widget_localplayback_video.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "filesearch.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "recfile_info.h"
#include "repairrecfile.h"
#include "resfun.h"
#include "widget_localplayback_controlbar.h"
#include "widget_localplayback_timectrl.h"
#include "widget_video.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztgroupdata.h"
#include "ztlocalindexobject.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlog.h"
#include "zttreemodel.h"
#include "zttreeview.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Title, current time and seek target are stored as text in this form and parsed back with it, so
// they are exact to the second only.
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Turns a pixel rectangle into shares of the picture. QRect::right() is left + width - 1, so a 200
// x 100 rectangle at (100, 50) in 400 x 200 gives 0.25, 0.25, 299/400 and 149/200. An empty size
// gives the whole picture.
zt_rect fractions(const QRect& r, int w, int h)
{
    zt_rect out{0.f, 0.f, 1.f, 1.f};
    if (w <= 0 || h <= 0)
        return out;
    out.left = float(r.left()) / float(w);
    out.top = float(r.top()) / float(h);
    // A default QRect has right and bottom at -1; turning that into 1 makes a null rectangle mean
    // the whole picture, which setZoomRegion relies on.
    out.right = r.right() == -1 ? 1.f : float(r.right()) / float(w);
    out.bottom = r.bottom() == -1 ? 1.f : float(r.bottom()) / float(h);
    return out;
}

struct SpanKind {
    int recordType;
    quint32 bits;
    QColor colour;
};

// Gives a record type its type bit and colour for the time line. Types not listed keep their
// number but share one bit and one colour. The bit is what spanRank on the time line reads, so the
// two lists have to fit together.
SpanKind spanKind(int recordType)
{
    switch (recordType) {
    case -2: return {-2, 0x40000, QColor(0, 255, 0)};
    case -1: return {-1, 0x1, QColor(0, 255, 0)};
    case 0: return {0, 0x4, QColor(255, 255, 0)};
    case 1: return {1, 0x8, QColor(0, 102, 178)};
    case 8: return {8, 0x10000, QColor(158, 51, 255)};
    default: return {recordType, 0x80, QColor(50, 160, 225)};
    }
}

QCursor zoomCursor()
{
    return QCursor(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("preview/zoom_mouse_icon"), true)));
}

void setOverride(const QCursor& c)
{
    // Qt keeps override cursors on a stack. Changing the top one instead of pushing another keeps
    // repeated Enter events from piling up entries.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(c);
    else
        QGuiApplication::setOverrideCursor(c);
}

void overrideArrow()
{
    // Empties the whole stack, so an override set elsewhere in the application is removed too.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

Widget_LocalPlayback_Video::Widget_LocalPlayback_Video(QWidget* parent, ZtLocalIndexObject* index)
    : Widget_Playback_Window(parent, "Widget_LocalPlayback_Video"), m_pIndexObject(index)
{
    resize(463, 338);
    setWindowTitle(QStringLiteral("Frame"));
    buildTitleBar({1, true});
    setAcceptDrops(true);
    // Has to run before the connections below, since it creates the timer and the repair object
    // they use.
    InitWindows();
    connect(m_pTitleTimer, &QTimer::timeout, this, &Widget_LocalPlayback_Video::SetTitelTime);
    connect(m_pRepair, &repairRecFile::sendRepairFishToUI, this, &Widget_LocalPlayback_Video::repairToUISlot);
    selected(false);
}

Widget_LocalPlayback_Video::~Widget_LocalPlayback_Video()
{
    // Stopped first, while the channel, the control bar and the file list still exist.
    if (m_playHandle)
        stop();
    // The control bar and the repair object were created without a parent, so Qt does not delete
    // them with this window.
    delete m_pControlBar;
    m_pRepair->stopRepairFile();
    delete m_pRepair;
    m_pRepair = nullptr;
    // The fisheye view holds borrowed file entries; in a normal window this call deletes the
    // entries it owns.
    if (!m_bFisheyeView)
        resetRecordFileLs();
    // The index object is shared between windows and must not keep a pointer to a deleted one.
    if (m_pIndexObject && m_pIndexObject->m_pCurVideo == this)
        m_pIndexObject->m_pCurVideo = nullptr;
}

void Widget_LocalPlayback_Video::InitWindows()
{
    m_pTitleTimer = new QTimer(this);
    m_pTitleTimer->setInterval(1000);
    m_pVideo->setMouseTracking(true);
    m_pSpeedLabel->hide();
    m_strCurTime.clear();
    m_strSeekTime.clear();
    m_searchBegin = m_searchEnd = QDateTime::currentDateTime();
    m_pRepair = new repairRecFile(nullptr);
    m_lastFrameKind = QStringLiteral("normal frame");
    m_pControlBar = new Widget_LocalPlayback_Controlbar(nullptr);
    m_pControlBar->hideControlbar(true);
    m_pControlBar->setCurVideoWidget(this);
}

void Widget_LocalPlayback_Video::setCurChannel(ztChannelData* channel)
{
    m_pChannel = channel;
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    if (d) {
        m_devType = unsigned(d->m_FactoryType);
        // A window can be given channels of the same device again and again; the unique connection
        // keeps the slot from running several times for one logout. Earlier devices stay
        // connected, so the slot compares the device id.
        connect(d, &DeviceIteminfo::DevLogout, this, &Widget_LocalPlayback_Video::stopLocalPlayBackStream,
                Qt::UniqueConnection);
    }
}

void Widget_LocalPlayback_Video::setSearchTimeInterval(QDateTime begin, QDateTime end)
{
    // These limits cut the spans in repairToUISlot, give seeks their date and set where play
    // begins, so they have to be set before the file list is processed. An invalid limit leaves
    // that side open.
    m_searchBegin = begin;
    m_searchEnd = end;
}

void Widget_LocalPlayback_Video::resetRecordFileLs()
{
    m_nRecFileCount = 0;
    m_bDragSearch = false;
    m_bHasFiles = false;
    if (m_pTimeCtrl)
        m_pTimeCtrl->ClearWndRecFile(m_nWndIndex);
    m_pChannel = nullptr;
    // Entries are deleted only where this window owns them; the fisheye view just forgets its
    // pointers. Playback is not stopped here.
    if (!m_bFisheyeView)
        qDeleteAll(m_recFiles);
    m_recFiles.clear();
}

// --- playback

void Widget_LocalPlayback_Video::drawCallback(void* /*context*/, void* user)
{
    auto* ctx = static_cast<_Session_Context_*>(user);
    if (!ctx)
        return;
    std::lock_guard<std::mutex> lock(devBase::s_devMutex);
    // The context is used only if it is still listed with a handle. A session that has been taken
    // out of the map draws nothing, and ctx->receiver is not read for it.
    auto it = devBase::m_preview_local.find(ctx);
    if (it == devBase::m_preview_local.end() || !it->second)
        return;
    auto* w = static_cast<Widget_LocalPlayback_Video*>(ctx->receiver);
    // A copy taken under m_zoomMutex, so flag, rectangle and size belong together and the widget
    // itself is not asked for its size here.
    const ZoomState z = w->zoomState();
    if (!z.zoom || z.select.isNull())
        return;
    const zt_rect r = fractions(z.select, z.size.width(), z.size.height());
    const zt_color red{1.f, 0.f, 0.f};
    // Still under the map mutex: this call takes no lock of its own.
    devBase::drawLoaclPlayZoomRect(w->m_devType, it->second, red, &r, 1);
}

Widget_LocalPlayback_Video::ZoomState Widget_LocalPlayback_Video::zoomState() const
{
    std::lock_guard<std::mutex> lock(m_zoomMutex);
    return m_zoomShared;
}

void Widget_LocalPlayback_Video::publishZoom()
{
    // m_bZoom, m_selectRect and the video size are the GUI side; m_zoomShared is what drawCallback
    // reads. Code that changes one of the three calls this afterwards, or the red rectangle would
    // be drawn from old values.
    std::lock_guard<std::mutex> lock(m_zoomMutex);
    m_zoomShared.zoom = m_bZoom;
    m_zoomShared.select = m_selectRect;
    m_zoomShared.size = m_pVideo ? m_pVideo->size() : QSize();
}

void Widget_LocalPlayback_Video::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    publishZoom();
}

void Widget_LocalPlayback_Video::play(bool sync)
{
    if (m_playHandle)
        return;
    // Without one complete file there is nothing to start, and the window stays stopped with no
    // message.
    if (std::none_of(m_recFiles.begin(), m_recFiles.end(), [](ZTLocalRecordFileInfo* f) { return f->complete; }))
        return;
    // Microsecond times pass 2^53: written as integers, not as doubles.
    QByteArray json = "{\"file list\":[";
    bool first = true;
    for (ZTLocalRecordFileInfo* f : m_recFiles) {
        if (!f->complete)
            continue;
        if (!first)
            json += ',';
        first = false;
        QJsonObject o;
        o.insert(QStringLiteral("path"), f->filePath);
        QByteArray one = QJsonDocument(o).toJson(QJsonDocument::Compact);
        // Qt writes and escapes the path; the closing brace is then cut off so the two times can
        // be added as plain integers, turning {"path":"a"} into {"path":"a","begin time":1,"end
        // time":2}.
        one.chop(1);
        one += ",\"begin time\":" + QByteArray::number(FileSearch::changeQDateTimeToQuint64(f->StartTime)) +
               ",\"end time\":" + QByteArray::number(FileSearch::changeQDateTimeToQuint64(f->EndTime)) + '}';
        json += one;
    }
    json += "],\"sync play\":";
    json += sync ? "true}" : "false}";
    _Stream_Params_ params;
    fillStreamParams(params, json.constData(), &Widget_LocalPlayback_Video::drawCallback);
    params.status_callback = devBase::localSessionStatus;
    // Published before the start, so the first draw call already finds the current state.
    publishZoom();
    m_playHandle = devBase::startLocalPlay(m_devType, DevEvent_LocalPlayback, params);
    // On failure none of the playing state is set, so stop, which tests the handle, has nothing to
    // undo.
    if (!m_playHandle)
        return;
    if (m_pChannel)
        if (ZTLog* log = ZTLog::instance())
            log->StartLocalPlaybackOperation(m_pChannel);
    m_pTitleTimer->start();
    m_bPlaying = true;
    m_playState = 2;
    m_pVideo->setRender(true);
    m_pSpeedLabel->show();
    if (m_pTimeCtrl)
        m_pTimeCtrl->ShowPointer(m_nWndIndex, true, m_bSyncPlay);
    // A part begun before the day searched plays from the day's start,
    // where its share on the line begins.
    if (!sync && m_searchBegin.isValid()) {
        // repairToUISlot puts complete files first and in time order, so the first match is the
        // earliest part. Only that one can make playback begin before the searched time.
        const auto firstShown = std::find_if(m_recFiles.begin(), m_recFiles.end(),
                                             [](ZTLocalRecordFileInfo* f) { return f->complete; });
        if (firstShown != m_recFiles.end() && (*firstShown)->StartTime < m_searchBegin)
            devBase::switchLocalPlayTime(m_devType, m_playHandle,
                                         FileSearch::localToPlayTime(m_searchBegin).toUtf8().constData());
    }
}

void Widget_LocalPlayback_Video::stopOpert()
{
    // Ends sound, clip and zoom while the handle is still valid, since each of them needs a call
    // to the player. It therefore runs before stopLocalPlay.
    m_pTitleTimer->stop();
    if (m_bSoundOn && m_pChannel && m_playHandle) {
        if (devBase::setLocalPlaySound(m_devType, m_playHandle, false) == 0) {
            m_bSoundOn = false;
            emit updateVideoSound(false);
        }
    }
    // record and zoom are toggles; called only while their flag is set, they switch off.
    if (m_bRecording)
        record();
    if (m_bZoom)
        zoom();
}

void Widget_LocalPlayback_Video::stop()
{
    // Lets stop be called more than once, for example by a status event and then by the
    // destructor.
    if (!m_playHandle)
        return;
    stopOpert();
    devBase::stopLocalPlay(m_devType, m_playHandle);
    if (m_pChannel)
        if (ZTLog* log = ZTLog::instance())
            log->StopLocalPlaybackOperation(m_pChannel);
    // Last, because it clears the handle that the calls above need.
    clearData();
}

void Widget_LocalPlayback_Video::clearData()
{
    m_playHandle = nullptr;
    m_bZoom = false;
    m_bPlaying = false;
    m_bPause = false;
    m_bFisheyeMouse = false;
    m_bSingleFrame = false;
    // 5 is the middle of the speed scale: setSpeedOrderEx takes 1 to 4 as slower and 6 to 9 as
    // faster, so from here both directions need a step first.
    m_slowSpeed = 5;
    m_fastSpeed = 5;
    m_playState = 0;
    publishZoom();
    m_pVideo->setRender(false);
    m_pSpeedLabel->clear();
    m_pSpeedLabel->hide();
    m_pTimeLabel->clear();
    m_strCurTime.clear();
    m_strSeekTime.clear();
    if (m_pTimeCtrl)
        m_pTimeCtrl->ShowPointer(m_nWndIndex, false, m_bSyncPlay);
    // The speed display follows the selected window, so another window that stops must not reset
    // it.
    if (m_bFisheyeView || isCurrent())
        emit updateVideoSpeed(5);
}

int Widget_LocalPlayback_Video::sendPlayMode(const QString& operation)
{
    // Shared by normal play, pause, single frame and speed changes. Callers take 0 as success and
    // change their own state only then, so the window keeps showing what the player really does.
    QJsonObject o;
    o.insert(QStringLiteral("operation type"), operation);
    return devBase::setLocalPlayMode(m_devType, m_playHandle, compact(o).toUtf8().constData());
}

int Widget_LocalPlayback_Video::normalPlay()
{
    if (!m_bPlaying)
        return -1;
    const int r = sendPlayMode(QStringLiteral("normal"));
    if (r == 0) {
        // m_playState is 2 for normal play, 1 after a pause, a single frame or a speed change, and
        // 0 once clearData has run.
        m_playState = 2;
        m_pSpeedLabel->clear();
    }
    return r;
}

void Widget_LocalPlayback_Video::pause(const QString& operation)
{
    if (!m_bPlaying)
        return;
    if (sendPlayMode(operation) != 0)
        return;
    // The same method resumes: the operation "normal" clears the pause flag, and other operations
    // set it.
    m_bPause = operation != QLatin1String("normal");
    if (m_bPause)
        m_playState = 1;
}

void Widget_LocalPlayback_Video::single()
{
    if (!m_playHandle)
        return;
    if (sendPlayMode(QStringLiteral("single frame")) != 0)
        return;
    m_pSpeedLabel->setText(QStringLiteral(">>>"));
    m_playState = 1;
    if (m_bFisheyeView || isCurrent())
        m_bSingleFrame = true;
}

QString Widget_LocalPlayback_Video::speedText() const
{
    return m_pSpeedLabel->text();
}

QString Widget_LocalPlayback_Video::titleTime() const
{
    return m_pTimeLabel->text();
}

int Widget_LocalPlayback_Video::setSpeedOrderEx(bool faster)
{
    const int step = faster ? m_fastSpeed : m_slowSpeed;
    // The step has to be set before this call. Steps out of range, the resting value 5 among them,
    // send nothing and return -1.
    if (faster ? (step < 6 || step > 9) : (step < 1 || step > 4))
        return -1;
    const int r = sendPlayMode(speedOperation(step));
    if (r == 0) {
        m_pSpeedLabel->setText(speedLabel(step));
        m_playState = 1;
    }
    return r;
}

int Widget_LocalPlayback_Video::slower()
{
    if (!m_bPlaying || !m_pChannel)
        return -1;
    // stepSpeed gets the step counter, the two flags and the order to send; the order reads the
    // step back from the member in setSpeedOrderEx.
    return stepSpeed(false, m_slowSpeed, m_bSingleFrame, m_bRestartSpeed, [this] { return setSpeedOrderEx(false); });
}

int Widget_LocalPlayback_Video::faster()
{
    if (!m_bPlaying || !m_pChannel)
        return -1;
    return stepSpeed(true, m_fastSpeed, m_bSingleFrame, m_bRestartSpeed, [this] { return setSpeedOrderEx(true); });
}

void Widget_LocalPlayback_Video::setSyncPlaySpeed(QString label)
{
    if (m_bPlaying)
        m_pSpeedLabel->setText(label);
}

bool Widget_LocalPlayback_Video::isVaildSeekTime(QTime time) const
{
    if (m_strSeekTime.isEmpty())
        return true;
    // Refuses a repeat of the last accepted target. The stored text has whole seconds, so the same
    // second differs by 0 ms and is refused, while the next one differs by 1000 and passes.
    const QTime last = QDateTime::fromString(m_strSeekTime, QLatin1String(kTimeFormat)).time();
    return qAbs(last.msecsTo(time)) > 1;
}

void Widget_LocalPlayback_Video::changeVideoPlayTime(QTime time)
{
    // m_strCurTime is filled by the title timer, so a seek is ignored until the player has
    // reported a time.
    if (!m_bPlaying || m_strCurTime.isEmpty() || !m_pTimeCtrl || !m_pTimeCtrl->IsValidTime(m_nWndIndex, time) ||
        !isVaildSeekTime(time))
        return;
    // A time on the line is a time of the day searched: a part that began
    // the evening before plays that day's title until the click.
    QDateTime t = QDateTime::fromString(m_strCurTime, QLatin1String(kTimeFormat));
    if (m_searchBegin.isValid())
        t.setDate(m_searchBegin.date());
    t.setTime(time);
    const QString text = t.toString(QLatin1String(kTimeFormat));
    // The target is remembered only when the player took it, so a failed seek to the same time can
    // be tried again.
    if (devBase::switchLocalPlayTime(m_devType, m_playHandle, FileSearch::localToPlayTime(t).toUtf8().constData()) == 0)
        m_strSeekTime = text;
}

void Widget_LocalPlayback_Video::SetTitelTime()
{
    if (!m_playHandle)
        return;
    char buffer[64];
    std::memset(buffer, 0, sizeof buffer);
    if (devBase::getLocalCurTime(m_devType, m_playHandle, buffer, 64) != 0)
        return;
    // Ends the text inside the buffer even if all 64 bytes were filled.
    buffer[63] = 0;
    // The player's time is UTC; the label, the time line and the rows are local.
    const QDateTime t = FileSearch::playTimeToLocal(QString::fromLatin1(buffer));
    if (!t.isValid())
        return;
    m_strCurTime = t.toString(QLatin1String(kTimeFormat));
    m_pTimeLabel->setText(m_strCurTime);
    // In synchronous play the pointer is common to the windows, so a single window does not move
    // it.
    if (m_pTimeCtrl && !m_bSyncPlay)
        m_pTimeCtrl->SetPointerPos(m_nWndIndex, t.time().hour(), t.time().minute(), t.time().second(), false);
}

QDateTime Widget_LocalPlayback_Video::getDevLocalTime() const
{
    // Time of the picture now playing; the computer's clock stands in when nothing plays or the
    // player gives no usable time.
    if (m_playHandle) {
        char buffer[64];
        std::memset(buffer, 0, sizeof buffer);
        if (devBase::getLocalCurTime(m_devType, m_playHandle, buffer, 64) == 0) {
            buffer[63] = 0;
            const QDateTime t = FileSearch::playTimeToLocal(QString::fromLatin1(buffer));
            if (t.isValid())
                return t;
        }
    }
    return QDateTime::currentDateTime();
}

// --- status events

void Widget_LocalPlayback_Video::customEvent(QEvent* event)
{
    if (int(event->type()) == DevEvent_LocalPlayback) {
        auto* e = static_cast<QDevDataEvent*>(event);
        const char* data = e->GetData();
        const QJsonObject o = QJsonDocument::fromJson(QByteArray(data ? data : "")).object();
        if (!o.isEmpty()) {
            const QString status = o.value(QStringLiteral("status")).toString();
            if (status == QLatin1String("file play end")) {
                // Stopped before the signal, so a receiver that starts this window again finds no
                // old handle, which would make play return at once.
                stop();
                emit curWndPlayFileEnd();
            } else if (status == QLatin1String("normal frame") || status == QLatin1String("fisheye frame")) {
                followFrameKind(status, m_bFisheyeView);
            } else if (status == QLatin1String("create decoder failed")) {
                Msg().error(LoadStringFromID(1227));
                // Copied first, so the test after the signal uses the type of the session that
                // failed even if a receiver gives this window another channel.
                const unsigned vendor = m_devType;
                stop();
                emit curWndPlayFileEnd();
                if (vendor == 0)
                    qt_clear_resources_shortage(VendorType(0));
            }
        }
    }
    QFrame::customEvent(event);
}

// --- sound

void Widget_LocalPlayback_Video::openSound()
{
    if (!m_pChannel || !m_playHandle)
        return;
    // Flag and signal follow only when the player accepted the change, so the sound button matches
    // what is heard.
    if (devBase::setLocalPlaySound(m_devType, m_playHandle, true) == 0) {
        m_bSoundOn = true;
        emit updateVideoSound(true);
    }
}

void Widget_LocalPlayback_Video::closeSound()
{
    if (!m_pChannel || !m_playHandle)
        return;
    if (devBase::setLocalPlaySound(m_devType, m_playHandle, false) == 0) {
        m_bSoundOn = false;
        emit updateVideoSound(false);
    }
}

int Widget_LocalPlayback_Video::setVolume(int volume)
{
    if (!m_pChannel || !m_playHandle)
        return 0;
    return devBase::setLocalVolume(m_devType, m_playHandle, volume);
}

// --- clips and snapshots

void Widget_LocalPlayback_Video::record()
{
    // Read before the recording is stopped, as this is the time stored for the end of the clip.
    const QDateTime t = getDevLocalTime();
    ZTLocalManualRecordFileInfoTable* manual = Model_ServiceLocator::getManualRecordFile();
    if (m_bRecording) {
        const int r = devBase::stopLocalRecord(m_devType, m_playHandle);
        const quint64 id = m_pChannel ? m_pChannel->m_id : 0;
        if (r == -1) {
            // The clip is gone: its pending row must not reach the index.
            if (manual && m_pClipRow && manual->pendingRecords.value(id) == m_pClipRow)
                manual->discardPending(id);
            QFile::remove(m_strClipFile);
            QFile::remove(m_strClipPicture);
            Msg().error(LoadStringFromID(850));
        } else {
            if (manual && m_pClipRow && manual->pendingRecords.value(id) == m_pClipRow)
                manual->getChannelToDb(id, t);
            if (m_pChannel)
                m_pChannel->markAlarmManualRecords();
            Msg().Popup(m_strClipFile, 2, true, false, 3000, true);
        }
        m_pClipRow = nullptr;
        m_bRecording = false;
    } else {
        if (!m_pChannel || !m_playHandle) {
            // Sends the unchanged state, so a record button that was already switched goes back.
            emit updateVideoRecord(m_bRecording);
            return;
        }
        // The clip is named after the time in the title; before the first title the time read
        // above is used.
        const QDateTime shown = QDateTime::fromString(m_pTimeLabel->text(), QLatin1String(kTimeFormat));
        m_strClipFile = FileSearch::getRecordFileName(shown.isValid() ? shown : t, m_pChannel,
                                                      FileSearch::PlaybackRecord, false);
        // The picture takes the clip's name with the last suffix replaced, so clip.mp4 goes with
        // clip.png.
        m_strClipPicture = m_strClipFile.left(m_strClipFile.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".png");
        // Starts as failed, so an empty file name takes the same path as a player that refuses.
        int r = -1;
        if (!m_strClipFile.isEmpty()) {
            QJsonObject o;
            o.insert(QStringLiteral("file name"), m_strClipFile);
            o.insert(QStringLiteral("picture name"), m_strClipPicture);
            o.insert(QStringLiteral("max single file size"), Model_ServiceLocator::getVideoMaxSize());
            r = devBase::startLocalRecord(m_devType, m_playHandle, QJsonDocument(o).toJson().constData());
        }
        if (r == -1) {
            // No clip, no index row.
            m_bRecording = false;
            Msg().error(LoadStringFromID(264));
        } else {
            if (manual)
                m_pClipRow = addPendingClip(manual, m_pChannel, m_strClipFile, t);
            m_bRecording = true;
            Msg().success(LoadStringFromID(265));
        }
    }
    emit updateVideoRecord(m_bRecording);
}

void Widget_LocalPlayback_Video::capture()
{
    // The snapshot carries the time of the picture shown, or the current time if the title is
    // empty.
    const QDateTime shown = QDateTime::fromString(m_pTimeLabel->text(), QLatin1String(kTimeFormat));
    const QString path = FileSearch::getCaptureFileName(shown.isValid() ? shown : QDateTime::currentDateTime(),
                                                        m_pChannel, FileSearch::LocalCapture, false, false);
    if (path.isEmpty()) {
        Msg().error(LoadStringFromID(682));
        return;
    }
    QJsonObject o;
    o.insert(QStringLiteral("picture name"), path);
    if (devBase::getLocalPlayCapture(m_devType, m_playHandle, QJsonDocument(o).toJson().constData()) == -1) {
        // Removes what a failed snapshot may have left at that path.
        QFile::remove(path);
        Msg().error(LoadStringFromID(682));
        return;
    }
    Msg().Popup(path, 1, true, false, 3000, true);
}

// --- selection

bool Widget_LocalPlayback_Video::isCurrent() const
{
    return m_pIndexObject && m_pIndexObject->m_pCurVideo == this;
}

void Widget_LocalPlayback_Video::setSelected(bool select)
{
    // The fisheye view takes no part in the selection, and selecting the current window again
    // changes nothing, which spares the sound and speed resets below.
    if (m_bFisheyeView || !m_pIndexObject || isCurrent())
        return;
    if (Widget_LocalPlayback_Video* cur = m_pIndexObject->m_pCurVideo) {
        cur->selected(false);
        // The window losing the selection is silenced, so sound does not go on from a window that
        // is no longer current.
        if (cur->m_bSoundOn)
            cur->closeSound();
    }
    if (select) {
        selected(true);
        m_pIndexObject->m_pCurVideo = this;
        emit curIndexChanged(m_nWndIndex);
        emit updateVideoSpeed(5);
    } else {
        m_pIndexObject->m_pCurVideo = nullptr;
    }
}

// --- files and spans

void Widget_LocalPlayback_Video::resetTimeCtrlBarRespone()
{
    // Start of the way from file list to time line. An empty list still reports the end when there
    // is a channel, so a receiver waiting for that signal is not left hanging.
    if (m_recFiles.isEmpty()) {
        if (m_pChannel)
            emit repairFileFinish();
        return;
    }
    DeviceIteminfo* d = m_pChannel ? m_pChannel->getDevice() : nullptr;
    // For these two device types the files are shown as they are; for the others the repair comes
    // first and its signal leads to the same slot.
    if (d && (d->m_FactoryType == VendorType_HIK || d->m_FactoryType == VendorType_DH)) {
        repairToUISlot();
        return;
    }
    m_pRepair->repairFile(m_recFiles, m_searchBegin, m_searchEnd);
}

void Widget_LocalPlayback_Video::repairToUISlot()
{
    // In time order once every part has its times: a part being written
    // gets its start only from its repair, and sorted before that it went
    // first, so the time line (which skips a span ending before the one
    // drawn before it) and the player's file list lost every closed part.
    std::stable_sort(m_recFiles.begin(), m_recFiles.end(), [](ZTLocalRecordFileInfo* a, ZTLocalRecordFileInfo* b) {
        if (a->complete != b->complete)
            return a->complete;
        return a->StartTime < b->StartTime;
    });
    m_nRecFileCount = 0;
    for (ZTLocalRecordFileInfo* f : m_recFiles) {
        if (!f->complete)
            continue;
        if (!f->StartTime.isValid() || !f->EndTime.isValid()) {
            // Marked incomplete, so play leaves it out as well. The loop only lowers the flag;
            // raising it is left to the repair.
            f->complete = false;
            continue;
        }
        ++m_nRecFileCount;
        if (!m_pTimeCtrl)
            continue;
        // The day's share of a part that crosses its midnight (or the
        // searched hours): the line places a span by its time of day alone.
        const QDateTime from = m_searchBegin.isValid() ? qMax(f->StartTime, m_searchBegin) : f->StartTime;
        const QDateTime to = m_searchEnd.isValid() ? qMin(f->EndTime, m_searchEnd) : f->EndTime;
        // A part wholly outside the searched time gets no span but is still counted, and play
        // still includes it.
        if (to < from)
            continue;
        const SpanKind k = spanKind(f->AlarmType);
        _recfile_info_t span;
        span.begin = Model_ServiceLocator::getDateTime(from.toLocalTime().toString(QLatin1String(kTimeFormat)));
        span.end = Model_ServiceLocator::getDateTime(to.toLocalTime().toString(QLatin1String(kTimeFormat)));
        span.recordType = k.bits;
        span.fillColor = k.colour;
        // Spans are appended, so the row has to be cleared, as resetRecordFileLs does, before the
        // same list is processed again.
        m_pTimeCtrl->AddWndRecTime(m_nWndIndex, span);
    }
    emit repairFileFinish();
    m_bHasFiles = m_nRecFileCount > 0;
    // Comes last, when spans, count and flags are set, because a receiver may start playback from
    // this signal.
    if (m_bDragSearch && m_nRecFileCount >= 1)
        emit doDragSearchPlay(m_nWndIndex);
}

void Widget_LocalPlayback_Video::stopLocalPlayBackStream(quint64 deviceId, qint32 channelNo)
{
    DeviceIteminfo* d = m_pChannel ? m_pChannel->getDevice() : nullptr;
    // Connections to earlier devices remain, so the id is compared with the present channel's
    // device. A channel number of -1 stands for the whole device.
    if (!d || quint64(d->m_ID) != deviceId || (channelNo != -1 && channelNo != m_pChannel->m_chNo))
        return;
    stop();
    if (m_pTimeCtrl) {
        m_bHasFiles = false;
        m_pTimeCtrl->ClearWndRecFile(m_nWndIndex);
    }
}

// --- fisheye hand-over

void Widget_LocalPlayback_Video::openFisheyeMode()
{
    m_bRestorePlay = true;
    // Read before stop, because clearData empties the title.
    m_strResumeTime = m_pTimeLabel->text();
    stop();
}

void Widget_LocalPlayback_Video::setFisheyeModeRecInfo(const QList<ZTLocalRecordFileInfo*>& files)
{
    m_recFiles = files;
    // Set before the list is used further: the entries belong to another window, and with this
    // flag resetRecordFileLs does not delete them.
    m_bFisheyeView = true;
    repairToUISlot();
    m_bRestorePlay = true;
    restorePlay();
}

void Widget_LocalPlayback_Video::restorePlay()
{
    if (!m_bRestorePlay)
        return;
    // The request is used up before playing, so a second call does not start playback again.
    m_bRestorePlay = false;
    play(false);
    if (m_bRestoreSound && m_pChannel)
        openSound();
    // play begins at the first file, so the position saved by openFisheyeMode is restored with a
    // seek once there is a handle.
    if (m_playHandle && !m_strResumeTime.isEmpty())
        devBase::switchLocalPlayTime(
            m_devType, m_playHandle,
            FileSearch::localToPlayTime(QDateTime::fromString(m_strResumeTime, QLatin1String(kTimeFormat)))
                .toUtf8()
                .constData());
}

int Widget_LocalPlayback_Video::setFisheyeModeRsp(ztFISHEYE_COMB_TYPE_E mode)
{
    return devBase::setLocalFisheyeMode(m_devType, m_playHandle, mode);
}

// --- mouse: zoom, fisheye control, drag and drop

void Widget_LocalPlayback_Video::zoom()
{
    if (!m_bZoom) {
        m_bZoom = true;
        // Zoom and fisheye control both want the mouse on the video, so switching zoom on ends the
        // other.
        m_bFisheyeMouse = false;
        setOverride(zoomCursor());
    } else {
        m_bZoom = false;
        m_selectRect = QRect();
        m_zoomRect = QRect();
        m_pressPos = m_curPos = QPoint(0, 0);
        // Leaving zoom shows the whole picture again; without this call the player would keep the
        // last region after the flag is gone.
        const zt_rect whole{0.f, 0.f, 1.f, 1.f};
        devBase::setLoaclPlayZoomRect(m_devType, m_playHandle, &whole);
        overrideArrow();
    }
    publishZoom();
}

void Widget_LocalPlayback_Video::setZoomRegion(const QRect& region)
{
    m_zoomRect = region;
    // A null region becomes 0, 0, 1, 1 in fractions and so shows the whole picture.
    const zt_rect r = fractions(region, m_pVideo->width(), m_pVideo->height());
    devBase::setLoaclPlayZoomRect(m_devType, m_playHandle, &r);
}

void Widget_LocalPlayback_Video::zoomEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint p = static_cast<QMouseEvent*>(event)->localPos().toPoint();
        m_pressPos = m_curPos = p;
        m_bZoomDrag = true;
        break;
    }
    case QEvent::MouseMove: {
        if (!m_bZoomDrag)
            break;
        const QPoint q = static_cast<QMouseEvent*>(event)->localPos().toPoint();
        // Below 4 pixels in either direction the move counts as a shaky click. m_curPos is left
        // alone, and the release below can tell a click by it.
        if (qAbs(q.x() - m_pressPos.x()) < 4 || qAbs(q.y() - m_pressPos.y()) < 4)
            break;
        // Once a selection runs, moves of 2 pixels or less are skipped to save updates.
        if (qAbs(q.x() - m_curPos.x()) <= 2 && qAbs(q.y() - m_curPos.y()) <= 2)
            break;
        m_curPos = q;
        // Built from the smaller corner, so a drag may go in any direction.
        m_selectRect = QRect(qMin(q.x(), m_pressPos.x()), qMin(q.y(), m_pressPos.y()), qAbs(q.x() - m_pressPos.x()),
                             qAbs(q.y() - m_pressPos.y()));
        publishZoom();
        break;
    }
    case QEvent::MouseButtonRelease: {
        // A click without a drag goes back to the whole picture.
        if (m_pressPos == m_curPos) {
            m_selectRect = QRect();
            m_zoomRect = QRect();
            const zt_rect whole{0.f, 0.f, 1.f, 1.f};
            devBase::setLoaclPlayZoomRect(m_devType, m_playHandle, &whole);
            m_bZoomDrag = false;
            publishZoom();
            break;
        }
        m_bZoomDrag = false;
        QRect region = m_zoomRect;
        if (m_selectRect.isNull()) {
            region = QRect();
        } else if (m_zoomRect.isNull()) {
            region = m_selectRect;
        } else {
            // The selection was made on a picture already enlarged, so it is scaled back. In a 400
            // x 200 video showing (100, 50) 200 x 100, the selection (200, 100) 100 x 50 becomes
            // (200, 100) 50 x 25.
            const double sx = double(m_zoomRect.width()) / m_pVideo->width();
            const double sy = double(m_zoomRect.height()) / m_pVideo->height();
            const int w = int(std::trunc(m_selectRect.width() * sx));
            const int h = int(std::trunc(m_selectRect.height() * sy));
            // A result under 10 pixels wide or high keeps the present region, which limits how far
            // repeated zooming can go.
            if (w >= 10 && h >= 10)
                region = QRect(m_zoomRect.left() + int(std::floor(m_selectRect.left() * sx)),
                               m_zoomRect.top() + int(std::floor(m_selectRect.top() * sy)), w, h);
        }
        setZoomRegion(region);
        // Cleared and published, so the red rectangle goes once the region has been applied.
        m_selectRect = QRect();
        publishZoom();
        break;
    }
    case QEvent::Enter:
        setOverride(zoomCursor());
        break;
    case QEvent::Leave:
        overrideArrow();
        break;
    default:
        break;
    }
}

void Widget_LocalPlayback_Video::fisheyeEvent(QEvent* event)
{
    // Turns a Qt mouse event into a JSON order for the player. Position is updated on press and
    // move only; release, double click and wheel are sent with the last known one.
    QString flag;
    int delta = 0;
    bool wheel = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressPos = m_curPos = static_cast<QMouseEvent*>(event)->localPos().toPoint();
        flag = QStringLiteral("mouse lbutton down");
        break;
    case QEvent::MouseButtonRelease:
        flag = QStringLiteral("mouse lbutton up");
        break;
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
        flag = b == Qt::RightButton ? QStringLiteral("mouse rbutton dbclick")
                                    : b == Qt::LeftButton ? QStringLiteral("mouse lbutton dbclick") : QString(QLatin1String(""));
        break;
    }
    case QEvent::MouseMove:
        m_curPos = static_cast<QMouseEvent*>(event)->localPos().toPoint();
        flag = QStringLiteral("mouse move");
        break;
    case QEvent::Wheel:
        flag = QStringLiteral("mouse wheel");
        delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        wheel = true;
        break;
    default:
        return;
    }
    QJsonObject o;
    o.insert(QStringLiteral("mouse flag"), flag);
    // Sent as a share of the video size, so x = 100 in a width of 400 is 0.25. The lower limit of
    // 1 avoids a division by zero.
    o.insert(QStringLiteral("mouse x"), double(float(m_curPos.x()) / float(qMax(1, m_pVideo->width()))));
    o.insert(QStringLiteral("mouse y"), double(float(m_curPos.y()) / float(qMax(1, m_pVideo->height()))));
    if (wheel)
        o.insert(QStringLiteral("mouse delta"), delta);
    devBase::setLocalmouseCtrFisheye(m_devType, m_playHandle, QJsonDocument(o).toJson().constData());
}

bool Widget_LocalPlayback_Video::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pVideo) {
        if (event->type() == QEvent::MouseButtonDblClick)
            emit mouseDoubleClickSignal();
        // Zoom goes first if both flags are set. The event is passed on to the base class in
        // either case, so handling it here does not consume it.
        if (m_bZoom)
            zoomEvent(event);
        else if (m_bFisheyeMouse)
            fisheyeEvent(event);
    }
    return QFrame::eventFilter(watched, event);
}

void Widget_LocalPlayback_Video::mousePressEvent(QMouseEvent* event)
{
    setSelected(true);
    if (event->button() == Qt::LeftButton)
        m_dragStartPos = event->localPos().toPoint();
    QFrame::mousePressEvent(event);
}

void Widget_LocalPlayback_Video::mouseMoveEvent(QMouseEvent* event)
{
    // In these modes a drag on the picture selects a region or turns the view and must not start
    // moving the window.
    if (m_bZoom || m_bFisheyeMouse)
        return;
    // The window drag starts only after the platform's drag distance, so a click with a slight
    // movement still just selects.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->localPos().toPoint() - m_dragStartPos).manhattanLength() >= QApplication::startDragDistance())
        startWindowDrag();
    QFrame::mouseMoveEvent(event);
}

void Widget_LocalPlayback_Video::dragEnterEvent(QDragEnterEvent* event)
{
    if (isPlaybackDrag(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    QFrame::dragEnterEvent(event);
}

// The address comes from drag data and is only compared, not followed. An address of a window that
// has since been deleted matches no live child and gives null, and windows of another index object
// are refused.
Widget_Playback_Window* Widget_LocalPlayback_Video::liveWindowOf(quintptr address) const
{
    if (!m_pIndexObject || !parentWidget())
        return nullptr;
    for (Widget_LocalPlayback_Video* w : parentWidget()->findChildren<Widget_LocalPlayback_Video*>())
        if (reinterpret_cast<quintptr>(w) == address && w->m_pIndexObject == m_pIndexObject)
            return w;
    // Windows sit in the grid, a child of the page: look from the page too.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        for (Widget_LocalPlayback_Video* w : p->findChildren<Widget_LocalPlayback_Video*>())
            if (reinterpret_cast<quintptr>(w) == address && w->m_pIndexObject == m_pIndexObject)
                return w;
    return nullptr;
}

void Widget_LocalPlayback_Video::windowDropped(Widget_Playback_Window* dragged)
{
    // The cast holds for windows found by liveWindowOf, which returns this class only.
    emit changeFramPosition(static_cast<Widget_LocalPlayback_Video*>(dragged), this);
}

void Widget_LocalPlayback_Video::dropEvent(QDropEvent* event)
{
    if (dropWindow(event))
        return;
    qint32 kind = 0;
    qint64 node = 0;
    if (isTreeDrag(event->mimeData())) {
        // Tree drops are ignored while this window plays, so a running playback is not replaced by
        // accident.
        if (m_bPlaying || !treeNode(event, kind, node))
            return;
        if (kind == 2) {
            // The node is looked up among the live groups, or channels below, as it may have been
            // removed during the drag; if it is gone, the drop is not accepted.
            ztGroupData* g = liveGroup(node);
            if (!g)
                return;
            event->acceptProposedAction();
            emit openDragDev(g);
        } else if (kind == 3) {
            ztChannelData* channel = liveChannel(node);
            if (!channel)
                return;
            event->acceptProposedAction();
            setSelected(true);
            // Set before the request, so that repairToUISlot asks for playback once the files
            // found have been processed.
            m_bDragSearch = true;
            moveChannelMark(m_pChannel, channel, 366);
            emit dragSearhRequest(channel, m_nWndIndex);
        } else {
            return;
        }
    }
    QFrame::dropEvent(event);
}

void Widget_LocalPlayback_Video::enterEvent(QEvent* event)
{
    // The control bar has no parent and does not move along with the window, so it is placed anew
    // on entering. It is shown only with files loaded and playback running.
    m_pControlBar->locateControlBar(this);
    m_pControlBar->hideControlbar(m_recFiles.isEmpty() || !m_bPlaying);
    QFrame::enterEvent(event);
}

void Widget_LocalPlayback_Video::leaveEvent(QEvent* event)
{
    m_pControlBar->hideControlbar(true);
    // Takes the zoom cursor away, so it does not stay on over the rest of the application.
    overrideArrow();
    QFrame::leaveEvent(event);
}
