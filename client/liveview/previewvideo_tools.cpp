// The tools of a live tile: manual local recording with its index row (the
// computer's times: the client writes the file), local snapshot, two-way talk, digital zoom by drag and
// the picture proportion; and their installation as the tools the frame, the
// control bar and the tile menu call.
#include "previewvideo.h"
#include "ztdebuglog.h"
#include "ztdevicejob.h"

#include "sound/alarmsoundplayer.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "filesearch.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewvideoframe.h"
#include "previewvideotools.h"
#include "qt_sdk_wrapper.h"
#include "resfun.h"
#include "videocontrolbarmanager.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlocalrecordfileinfo.h"
#include "ztappsettings.h"
#include "ztvideoscreen.h"
#include "dialog_base.h"
#include "widget_dialogbase.h"
#include "zttagwidget.h"
#include "ztpreview.h"

#include <QJsonArray>

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPointer>

#include <cmath>
#include <memory>
#include <vector>

namespace {
// Talk started without a microphone to capture.
constexpr int kNoMicrophoneText = 10154;

// One-line JSON text. Callers that write compact(...).constData() inside a device call get a
// pointer into a temporary that lives only until that call returns, so it must not be kept.
QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The tools the frame and the bar call, on the tile itself.
class TileTools : public PreviewVideoTools
{
public:
    void capture(PreviewVideo* tile) override { tile->capture(); }
    void record(PreviewVideo* tile) override { tile->record(); }
    void displayScale(PreviewVideo* tile, int mode) override { tile->swtichDisplayScale(mode); }
    void addTag(PreviewVideo* tile) override { tile->AddCustomizedTag(); }
};

// Static, because the pointer that installBuiltIn() stores must stay valid as long as the frames
// can call through it. It holds no state; each call names its tile.
TileTools g_tools;

// Rectangle between two points, whichever way the drag went. The constructor taking two corners
// counts both of them in, hence the -1: from (50,40) to (10,20) gives corners (10,20) and (49,39),
// which is 40 by 20.
QRect spanned(const QPoint& a, const QPoint& b)
{
    const int left = std::min(a.x(), b.x()), top = std::min(a.y(), b.y());
    return QRect(QPoint(left, top), QPoint(left + std::abs(a.x() - b.x()) - 1, top + std::abs(a.y() - b.y()) - 1));
}

// Qt reports fractional positions; whole pixels let zoomFilter() compare the start and the end of
// a drag exactly.
QPoint rounded(const QMouseEvent* e)
{
    return QPoint(int(std::lround(e->localPos().x())), int(std::lround(e->localPos().y())));
}

} // namespace

// Each slot is filled only while it is empty, so a tool set earlier stays in place and a second
// call changes nothing.
void PreviewVideoTools::installBuiltIn()
{
    if (!s_tools)
        s_tools = &g_tools;
    if (!VideoControlBarManager::s_zoom)
        VideoControlBarManager::s_zoom = [](PreviewVideo* v) { v->Zoom(); };
    if (!ZTVideoScreen::s_tools.openTalk)
        ZTVideoScreen::s_tools.openTalk = [](PreviewVideo* v) { v->openTalk(); };
    if (!ZTVideoScreen::s_tools.openFisheye)
        ZTVideoScreen::s_tools.openFisheye = [](PreviewVideo* v) { v->openFisheye(); };
    if (!ZTVideoScreen::s_tools.openLightAndRGBSetting)
        ZTVideoScreen::s_tools.openLightAndRGBSetting = [](PreviewVideo* v) { v->openLightAndRGBSetting(); };
}

// --- recording -------------------------------------------------------------

void PreviewVideo::record()
{
    // The call toggles: m_bRecording decides between stopping and starting. Both need an open
    // preview handle, a device and a channel.
    if (!m_hPreview || !m_pDev || !m_pChannel)
        return;
    m_pLastChannel = m_pChannel;
    if (m_bRecording) {
        const int result = m_pDev->stopRecord(m_hPreview);
        // Cleared whatever the device answered, so after a failed stop the next call starts a new
        // recording instead of trying to stop again.
        m_bRecording = false;
        emit videoStatusChanged();
        // A failed stop takes back both traces of the recording: the file and the pending row of
        // this channel. The popup then reports the failure with the same path.
        if (result < 0) {
            QFile::remove(m_strRecordFile);
            if (ZTLocalManualRecordFileInfoTable* table = Model_ServiceLocator::getManualRecordFile())
                table->discardPending(quint64(m_pChannel->m_id));
            if (Model_MsgHelper* msg = Model_ServiceLocator::getMsgHelper())
                msg->Popup(m_strRecordFile, 2, false, false, 3000, true);
            return;
        }
        // The row added at the start has been pending until now; this call passes the channel it
        // was filed under and the computer's time of the stop.
        if (ZTLocalManualRecordFileInfoTable* table = Model_ServiceLocator::getManualRecordFile())
            table->getChannelToDb(quint64(m_pChannel->m_id), ZtClock::now());
        if (Model_MsgHelper* msg = Model_ServiceLocator::getMsgHelper())
            msg->Popup(m_strRecordFile, 2, true, false, 3000, true);
        return;
    }
    const QString path =
        FileSearch::getRecordFileName(ZtClock::now(), m_pChannel, FileSearch::FileType(5), false);
    if (path.isEmpty()) {
        Msg().error(LoadStringFromID(264));
        return;
    }
    // The picture beside the record: its path with ".png" for the last suffix.
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    // The dot counts only when it stands after the last slash. "/a/rec.avi" becomes "/a/rec.png",
    // while "/a.b/rec" has its last dot in a folder name and becomes "/a.b/rec.png". With no dot
    // at all the index is -1 and the whole path is kept. Without settings, or with the option off,
    // the picture name is empty.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString picture = settings && settings->editionRecordPicture
                                ? (dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot) : path) +
                                      QStringLiteral(".png")
                                : QString();
    // QJsonValue has no constructor for unsigned 64-bit numbers, so the size limit goes in as
    // qint64.
    const QJsonObject request{{QStringLiteral("file name"), path},
                              {QStringLiteral("picture name"), picture},
                              {QStringLiteral("max single file size"),
                               qint64(quint64(Model_ServiceLocator::getVideoMaxSize()))}};
    const int result = m_pDev->startRecord(m_hPreview, compact(request).constData());
    if (result < 0) {
        // Nothing records: no pending row, which shutdown would write for a
        // file that does not exist.
        Msg().error(LoadStringFromID(264));
        return;
    }
    // Kept for the stop branch, which shows this path and deletes the file if the stop fails.
    m_strRecordFile = path;
    if (result < 0) {
        // No recording, no index row.
        Msg().error(LoadStringFromID(264));
        return;
    }
    // The row is not touched here once the table has it. When there is no table it is deleted at
    // once, and the recording goes on without an index entry.
    auto* row = new ZTLocalRecordFileInfo;
    row->GroupDevId = m_pChannel->m_deviceId;
    row->ChannelId = quint64(m_pChannel->m_id);
    row->filePath = path;
    row->Factory = int(m_nFactory);
    // The client writes the file: its clock dates it, not the recorder's.
    row->StartTime = ZtClock::now();
    if (ZTLocalManualRecordFileInfoTable* table = Model_ServiceLocator::getManualRecordFile())
        table->AddLocalManualRecordToList(row);
    else
        delete row;
    Msg().success(LoadStringFromID(265));
    // Set only after the device has accepted the start, and before the signal, so that slots
    // already see the new state.
    m_bRecording = true;
    emit videoStatusChanged();
}

// --- snapshot --------------------------------------------------------------

void PreviewVideo::capture()
{
    if (!m_hPreview || !m_pDev || !m_pChannel)
        return;
    const QString path =
        FileSearch::getCaptureFileName(ZtClock::now(), m_pChannel, FileSearch::FileType(2), false, false);
    const QJsonObject request{{QStringLiteral("picture name"), path}};
    // The empty path is tested first, so the device is not asked to write a picture without a
    // name; both failures end in the same message.
    if (path.isEmpty() || m_pDev->capturePictureByLocal(m_hPreview, compact(request).constData()) < 0) {
        Msg().error(LoadStringFromID(855));
        return;
    }
    if (Model_MsgHelper* msg = Model_ServiceLocator::getMsgHelper())
        msg->Popup(path, 1, true, false, 3000, true);
}

// --- talk ------------------------------------------------------------------

void PreviewVideo::closeTalk()
{
    // Works without an open talk too: the handle and the flag are cleared anyway, the count does
    // not fall below zero, and the signals still go out.
    if (m_pDev && m_hTalk)
        m_pDev->stopTalk(m_hTalk);
    m_hTalk = nullptr;
    m_bTalk = false;
    if (m_nOpenTalk > 0)
        --m_nOpenTalk;
    emit videoStatusChanged();
    if (Model_ServiceLocator::zt_nLoginType == 1)
        emit ChNStalkStatusChanged();
}

void PreviewVideo::openTalk()
{
    if (!m_pChannel || !m_pDev)
        return;
    // A second call while talking ends the talk. A handle without the flag matches neither this
    // test nor a new start, and the next check returns.
    if (m_bTalk && m_hTalk) {
        closeTalk();
        return;
    }
    if (m_hTalk)
        return;
    // -1 stands for "no mode known". If there is no wrapper, or it leaves the value alone, neither
    // start call below is chosen, the handle stays null and the error path runs.
    int mode = -1;
    const QString text = wrap() ? wrap()->getDevTalkMode(mode, m_nChannel) : QString();
    QJsonObject request{{QStringLiteral("talk mode"), text}, {QStringLiteral("sample rate"), 8000}};
    // Modes 1 and 2 name the channel and are opened on it. Mode 4 names the channel as well but is
    // opened on the device, like 0 and 3.
    if (mode == 1 || mode == 2 || mode == 4)
        request.insert(QStringLiteral("channel"), m_nChannel);
    // A named variable, because params holds only a pointer to the text and the start call comes
    // several statements later.
    const QByteArray json = compact(request) + '\n';
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    void* handle = nullptr;
    if (mode == 1 || mode == 2)
        handle = m_pDev->startTalkToCh(params);
    else if (mode == 0 || mode == 3 || mode == 4)
        handle = m_pDev->startTalkToDev(params);
    if (handle) {
        // Handle, flag and count are set before any message or signal, so a slot that asks for the
        // talk state finds the talk open. A missing microphone only warns and does not close it.
        m_hTalk = handle;
        m_bTalk = true;
        ++m_nOpenTalk;
        // The device is still heard; it only hears nothing.
        if (!microphoneAvailable())
            Msg().warning(LoadStringFromID(kNoMicrophoneText));
        emit videoStatusChanged();
        if (Model_ServiceLocator::zt_nLoginType == 1)
            emit ChNStalkStatusChanged();
        return;
    }
    Msg().error(LoadStringFromID(169));
    m_pDev->stopTalk(nullptr);
    m_bTalk = false;
    if (Model_ServiceLocator::zt_nLoginType == 1)
        emit ChNStalkStatusChanged();
}

// --- digital zoom ------------------------------------------------------------

void PreviewVideo::Zoom()
{
    if (!m_hPreview || !m_pDev)
        return;
    // Leaving zoom forgets both rectangles and shows the whole picture again; the view area is
    // given in fractions of the picture, from 0 to 1.
    if (m_bZoom) {
        m_RectLastZoom = QRect();
        m_rectZoom = QRect();
        const zt_rect whole{0.0f, 0.0f, 1.0f, 1.0f};
        m_pDev->setViewArea(m_hPreview, &whole);
        m_pVideoScreen->setCursor(Qt::ArrowCursor);
        m_bZoom = false;
    } else {
        m_pVideoScreen->setNativeVideo(true);
        const QPixmap cursor(ResFun::GetSvgResUrlByName(QStringLiteral("preview/zoom_mouse_icon"), true));
        // If the icon cannot be loaded, a plain cross serves. Otherwise the hot spot is the middle
        // of the picture, so the point aimed at is the one the drag starts from.
        m_pVideoScreen->setCursor(cursor.isNull() ? QCursor(Qt::CrossCursor)
                                                  : QCursor(cursor, cursor.width() / 2, cursor.height() / 2));
        m_bZoom = true;
        // No earlier area: the first drag is then measured against the whole picture.
        m_RectLastZoom = QRect();
    }
    publishOverlay();
    emit videoStatusChanged();
}

void PreviewVideo::drawRectForZoom()
{
    // The overlay callback draws the published rectangle with each frame.
    publishOverlay();
    m_pVideoScreen->update();
}

// Press sets the anchor, moves stretch the rectangle, and release turns it into a view area for
// the device. The result is true only when a click has returned the view to the whole picture.
bool PreviewVideo::zoomFilter(QEvent* event)
{
    const QEvent::Type type = event->type();
    // Checked before the cast below, which is valid only for mouse events.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const QPoint pos = rounded(static_cast<QMouseEvent*>(event));
    if (type == QEvent::MouseButtonPress) {
        m_bDragging = true;
        m_dragStart = m_dragCur = pos;
        return false;
    }
    if (type == QEvent::MouseMove) {
        // Both directions must exceed 3 pixels. A press at (100,100) moved to (180,102) leaves
        // m_dragCur at the start, so its release counts as a click. Once a rectangle exists, moves
        // back near the start keep the last one.
        if (m_bDragging && std::abs(pos.x() - m_dragStart.x()) > 3 && std::abs(pos.y() - m_dragStart.y()) > 3) {
            m_dragCur = pos;
            m_rectZoom = spanned(m_dragStart, m_dragCur);
            drawRectForZoom();
        }
        return false;
    }
    // Release.
    if (m_lastRelease.isValid() && m_lastRelease.msecsTo(QTime::currentTime()) < 300)
        m_dragStart = m_dragCur;
    m_lastRelease = QTime::currentTime();
    // No drag: forget the zoom, so the next rectangle is measured against the whole picture again.
    if (m_dragStart == m_dragCur) {
        m_rectZoom = QRect();
        m_RectLastZoom = QRect();
        m_bDragging = false;
        const zt_rect whole{0.0f, 0.0f, 1.0f, 1.0f};
        if (m_hPreview && m_pDev)
            m_pDev->setViewArea(m_hPreview, &whole);
        drawRectForZoom();
        return true;
    }
    const QRect dragged = m_rectZoom.normalized();
    const int W = m_pVideoScreen->width(), H = m_pVideoScreen->height();
    const QRect before = m_RectLastZoom;
    QRect area = dragged;
    if (!before.isNull() && W > 0 && H > 0) {
        // The rectangle was drawn on a view that may already be enlarged, so it is scaled back and
        // shifted into the earlier area. With an 800x600 screen showing 400x300 at (200,150), both
        // factors are 0.5: a 200x150 drag at (100,100) becomes 100x75 at (250,200).
        const double fx = double(before.width()) / W, fy = double(before.height()) / H;
        const int w = int(dragged.width() * fx), h = int(dragged.height() * fy);
        const int left = int(dragged.left() * fx) + before.left(), top = int(dragged.top() * fy) + before.top();
        area = QRect(QPoint(left, top), QPoint(left + w - 1, top + h - 1));
        // Limit for zooming deeper: an area under 10 pixels in either direction is dropped, while
        // the device's view and m_RectLastZoom stay. With an earlier area 40 wide on an 800
        // screen, a 180 pixel drag gives 9 and is refused. A first drag does not pass this test.
        if (w < 10 || h < 10) {
            m_rectZoom = QRect();
            m_bDragging = false;
            qCDebug(ztDebugLog) << "AAAAAAAAAAAAAAAAAAAA m_RectLastZoom" << m_RectLastZoom;
            qCDebug(ztDebugLog) << "SSSSSSSSSSSSSSSSSSSSS m_RectLastZoom" << m_RectLastZoom;
            drawRectForZoom();
            return false;
        }
    }
    // Kept in pixels of the unzoomed screen, so each deeper drag can be scaled from it directly.
    m_RectLastZoom = area;
    if (W > 0 && H > 0) {
        // Capped at the far edge only: 850 of 800 gives 1, but a point left of or above the screen
        // stays negative. The capped value is exactly 1.0f, which is why the tests below may
        // compare with ==.
        auto frac = [](int v, int size) { return std::min(1.0f, float(v) / float(size)); };
        zt_rect r;
        r.left = frac(area.left(), W);
        r.top = frac(area.top(), H);
        r.right = frac(area.right(), W);
        r.bottom = frac(area.bottom(), H);
        // Catches areas that lie off the picture: left and right both at 1 with the heights equal
        // or both negative, the same with the directions exchanged, or all four edges at 0 or
        // below.
        const bool degenerate = (r.left == 1.0f && r.right == 1.0f && (r.top == r.bottom || (r.top < 0 && r.bottom < 0)))
                                || (r.top == 1.0f && r.bottom == 1.0f &&
                                    (r.left == r.right || (r.left < 0 && r.right < 0)))
                                || (r.left <= 0 && r.top <= 0 && r.right <= 0 && r.bottom <= 0);
        // Such an area is not sent. An earlier area, if there was one, becomes the base again,
        // because it is still the one on the screen.
        if (degenerate)
            m_RectLastZoom = before.isNull() ? area : before;
        else if (m_hPreview && m_pDev)
            m_pDev->setViewArea(m_hPreview, &r);
    }
    // The rectangle has done its work; it is emptied before publishing so that it is no longer
    // drawn.
    m_rectZoom = QRect();
    m_bDragging = false;
    drawRectForZoom();
    return false;
}

// --- lens modes -----------------------------------------------------------------

void PreviewVideo::sendPTZ(const QString& data)
{
    if (!m_pChannel || !m_pDev)
        return;
    // The channel number travels under "type". The command text is not put into this request,
    // whose "data" stays empty, but is passed beside it as an argument of its own.
    const QJsonObject request{{QStringLiteral("message"), 714}, {QStringLiteral("type"), m_nChannel},
                              {QStringLiteral("data"), QString()}};
    m_pDev->setParam(QString::fromUtf8(QJsonDocument(request).toJson()), data, 714, this);
}

void PreviewVideo::setPTZ(ZTPreview* page, int focusMode, int powerMode, int tdnaf)
{
    if (!m_pChannel || !m_pDev)
        return;
    const QJsonObject channel{{QStringLiteral("Channel"), m_nChannel},
                              {QStringLiteral("FocusMode"), focusMode},
                              {QStringLiteral("PowerMode"), powerMode},
                              {QStringLiteral("TDNAF"), tdnaf}};
    // "Channel" appears on two levels: outside it is the list of entries, inside each entry it is
    // the channel's number.
    const QJsonObject body{{QStringLiteral("msgType"), QStringLiteral("setAfocusInfo")},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("Channel"), QJsonArray{channel}}}}};
    // The parameters are copied by the facade before it returns.
    const QByteArray text = QJsonDocument(body).toJson();
    // Braces zero the fields not set here. The callback gets the page as its user value, not this
    // tile.
    async_set_json_param param{};
    param.json = text.constData();
    param.length = int32_t(text.size());
    param.callback = &ZTPreview::PTZSetCallBack;
    param.user = page;
    m_pDev->startAsyncSetJson(&param);
}

// --- user tags -------------------------------------------------------------------

namespace {
// Comes back with the reply, so ParsePreviewTimeRes() can tell the answer to its own question from
// other replies of the device.
constexpr int kTagTimeIndex = 116;
constexpr int kTagSetIndex = 113;

// Formats other than the two named are read month first: "05/03" is 5 March under DD/MM/YYYY but 3
// May under the fallback. An unreadable date makes the result invalid, which the caller checks; an
// unreadable time beside a good date becomes midnight.
QDateTime deviceTimeOf(const QJsonObject& data)
{
    const QString format = data.value(QStringLiteral("date_format")).toString();
    const QString dateFormat = format == QLatin1String("YYYY-MM-DD")   ? QStringLiteral("yyyy-MM-dd")
                               : format == QLatin1String("DD/MM/YYYY") ? QStringLiteral("dd/MM/yyyy")
                                                                        : QStringLiteral("MM/dd/yyyy");
    return QDateTime(QDate::fromString(data.value(QStringLiteral("date")).toString(), dateFormat),
                     QTime::fromString(data.value(QStringLiteral("time")).toString(), QStringLiteral("hh:mm:ss")));
}
} // namespace

// Adding a tag takes two trips: the device is asked for its own time first, and the reply opens
// the dialog and sends the tag. The tag thus carries the recorder's clock, not the computer's.
void PreviewVideo::AddCustomizedTag()
{
    if (m_pDevice)
        GetCurPreViewTime();
}

void PreviewVideo::GetCurPreViewTime()
{
    if (!m_pDevice)
        return;
    // A channel the device does not record has nothing to tag: no request.
    if (m_pChannel && m_pChannel->m_nRecordState == 0) {
        Msg().warning(LoadStringFromID(7651));
        return;
    }
    // Connected before the request, so the reply cannot be missed. The connection stays, and the
    // unique flag keeps a second tag from running the slot twice. Queued delivery lets the modal
    // dialog open from the event loop, not inside the device's signal.
    connect(m_pDevice, &DeviceIteminfo::sendGetPreviewTime, this, &PreviewVideo::ParsePreviewTimeRes,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // The tile's address is the tag of the request. It is only compared later, never turned back
    // into a pointer.
    if (httpObj* http = m_pDevice->m_pHttp)
        http->postAPIwithParam(QStringLiteral("/API/SystemConfig/DateTime/Get"),
                               QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}}, kTagTimeIndex,
                               qint64(reinterpret_cast<quintptr>(this)), 20, -1);
}

void PreviewVideo::ParsePreviewTimeRes(int index, QJsonObject reply, int error, qint64 tag)
{
    // Several tiles may listen to one device and each hears every reply; the address picks the one
    // that asked. The channel may have been taken away since the request, hence its check.
    if (index != kTagTimeIndex || error != 0 || tag != qint64(reinterpret_cast<quintptr>(this)) || !m_pChannel ||
        reply.value(QStringLiteral("result")).toString() != QLatin1String("success"))
        return;
    const QDateTime time = deviceTimeOf(reply.value(QStringLiteral("data")).toObject());
    DeviceIteminfo* device = m_pChannel->getDevice();
    if (!device || !time.isValid())
        return;
    const QString board = device->getBoardChName(m_nChannel);
    auto* content = new ZTTagWidget;
    content->SetInitChnNameTime(board, time.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")), QStringLiteral("Tag"));
    // The frame belongs to the window, not to the tile that may go meanwhile.
    Dialog_Base dialog(content, LoadStringFromID(1831), window(), true, 0);
    dialog.activateWindow();
    dialog.raise();
    emit SendActivatePreviewSig();
    // exec() runs its own event loop, in which the tile or the device may be deleted. Both are
    // watched, and after the dialog only these pointers and local values are used, no member of
    // the tile.
    QPointer<PreviewVideo> self(this);
    QPointer<DeviceIteminfo> owner(device);
    const int result = dialog.exec();
    if (!self || !owner || result != ResultType_Confirm || !owner->m_pHttp)
        return;
    // The date goes month first, whatever the device's own format.
    const QJsonObject data{{QStringLiteral("channel"), QJsonArray{board}},
                           {QStringLiteral("Tag_name"), content->getTagName()},
                           {QStringLiteral("Tag_date"), time.toString(QStringLiteral("MM/dd/yyyy"))},
                           {QStringLiteral("Tag_time"), time.toString(QStringLiteral("hh:mm:ss"))},
                           {QStringLiteral("operate"), 0}};
    owner->m_pHttp->postAPI(QStringLiteral("/API/Playback/Tag/Set"),
                            QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                            kTagSetIndex, 20, -1);
}

// --- proportion ----------------------------------------------------------------

void PreviewVideo::swtichDisplayScale(int kind)
{
    if (!m_hPreview || !m_pDev)
        return;
    static const char* const kTexts[4] = {"full window", "picture proportion", "4:3 proportion", "16:9 proportion"};
    // Kinds 0 to 3 pick their text, so 2 sends "4:3 proportion". Another value, such as 7, sends
    // an empty text instead of reading past the table.
    const QJsonObject request{
        {QStringLiteral("proportion"), kind >= 0 && kind < 4 ? QString::fromLatin1(kTexts[kind]) : QString()}};
    m_pDev->switchDispalyScale(m_hPreview, compact(request).constData());
}
