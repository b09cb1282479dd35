/*
 * Shows one camera channel in a tile: it binds the channel, opens a live session through the
 * device facade, follows the session's status and puts alarm, record and zoom marks over the
 * picture. A channel is bound first, then startPreview builds the stream request, and stopVideo
 * undoes it. Session and talk events come back through customEvent, while device and channel
 * signals stop or restart the tile. The GUI thread copies what the icons need into a snapshot
 * under a mutex, and the render callback draws from that snapshot alone. Tiles share a list of
 * live tiles and a counter of main streams in use.
 */
#include "previewvideo.h"
#include "ztdevwrap.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "sound/alarmsoundplayer.h"
#include "devmsgdistributor.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewmap.h"
#include "previewvideoframe.h"
#include "previewvideotools.h"
#include "qt_sdk_wrapper.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztgpudec.h"
#include "ztpreview.h"
#include "ztshellhost.h"
#include "zttimescale.h"
#include "ztdebuglog.h"

#include <QBuffer>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>

namespace {

// Five minutes, passed through ZtTimeScale before use. startPreview arms the timer with it for
// certain relayed P2P sessions, and relayTimeout ends the session when it runs out.
constexpr int kRelayLimitMs = 300000;
constexpr int kAlarmIconMs = 60000;
constexpr int kPersonSoundDelayMs = 4000;
// What an idle tile of a bound channel says.
constexpr int kOfflineText = 10152;
constexpr int kNoVideoText = 10153;

// The list is a function static, so it exists from the first call whatever the order of static
// initialisation. It holds plain pointers and owns none of them: the constructor appends a tile
// and the destructor removes it.
QList<PreviewVideo*>& tiles()
{
    static QList<PreviewVideo*> list;
    return list;
}

// False as well when no settings object exists, so callers then take the ordinary path.
bool vanticEdition()
{
    ZTAppSettings* s = ZTAppSettings::instance();
    return s && s->isVanticEdition();
}

// Channel capabilities from the wrapper's status record of the channel.
const ChnStatusInfo* statusOf(const ZTDevParamWrap* w, int channel)
{
    return w ? w->channelStatus(channel) : nullptr;
}

// Like the two helpers below, it answers false when there is no wrapper or no status record for
// the channel, so an unknown channel counts as lacking the capability.
bool isBatterypowered(const ZTDevParamWrap* w, int channel)
{
    const ChnStatusInfo* r = statusOf(w, channel);
    return r && r->batteryPowered;
}

bool isSupportMobileStream(const ZTDevParamWrap* w, int channel)
{
    const ChnStatusInfo* r = statusOf(w, channel);
    return r && r->abMobilestream;
}

bool isSupportAutoConnect(const ZTDevParamWrap* w, int channel)
{
    // Two flags decide: the channel must offer auto connect and must not be marked as excluded
    // from reconnecting. The answer goes into the stream request, and customEvent asks again when
    // opening the stream fails.
    const ChnStatusInfo* r = statusOf(w, channel);
    return r && r->autoConnect && !r->abNotAutoReconnect;
}

// Whether the channel's state for a code is 1 (armed or normal).
bool getRecFlag(const ZTDevParamWrap* w, int channel, int code)
{
    const ChnStatusInfo* r = statusOf(w, channel);
    if (!r)
        return false;
    // The state must be exactly 1. A motionAlarm of 2, which drawOverlays shows as a red icon,
    // gives false here, and so does a code outside this list.
    switch (code) {
    case 191: return r->motionAlarm == 1;
    case 192: return r->ioAlarm == 1;
    case 187: return r->pirAlarm == 1;
    case 194: return r->smartAlarm == 1;
    case 213: return r->hddState == 1;
    default: return false;
    }
}

QString productName(const ZTDevParamWrap* w)
{
    if (!w)
        return QString();
    // The name in the login answer wins, and m_DeviceNameType stands in when that answer has none.
    // Without a wrapper the result is empty, which isVanticMainModel treats as no match.
    const QString p = w->m_LoginRsp.value(QStringLiteral("ProductName")).toString();
    return p.isEmpty() ? w->m_DeviceNameType : p;
}

// Turns pixels into fractions of the given size, so w and h must not be zero; drawOverlays checks
// that before it calls. The far edges are left + width and top + height because QRect::right() and
// bottom() lie one pixel short. An icon from 283 to 315 in a tile 320 wide gives about 0.884 and
// 0.984.
zt_rect fractions(const QRect& r, int w, int h)
{
    zt_rect f;
    f.left = float(r.left()) / float(w);
    f.top = float(r.top()) / float(h);
    f.right = float(r.left() + r.width()) / float(w);
    f.bottom = float(r.top() + r.height()) / float(h);
    return f;
}

// Rectangles from left, top, right, bottom edges (right and bottom exclusive,
// as the player takes them).
QRect edges(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QSize(r - l, b - t));
}

// From 201 x 147 upwards the icons keep a fixed 32 pixels. Below that the rectangle functions
// scale them by w / 200 and h / 146, so the limits here and those divisors belong together.
bool isLarge(int w, int h)
{
    return w >= 201 && h >= 147;
}

} // namespace

// --- render child -------------------------------------------------------------------

VideoScreen::VideoScreen(QWidget* parent) : QWidget(parent)
{
    // The player renders into this widget's own X window; its ancestors stay
    // ordinary widgets.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    // Qt does not clear the background of such a widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ZTAppSettings* s = ZTAppSettings::instance();
    if (s && (s->isVanticEdition() || s->isAltLookEdition())) {
        // The flag is set only when the picture really loaded; a null pixmap is deleted at once.
        // The widget owns the pixmap and frees it in its destructor.
        auto* logo = new QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("preview/customer_logo"), true, QString()));
        if (logo->isNull()) {
            delete logo;
        } else {
            m_pLogo = logo;
            m_bHasLogo = true;
        }
    }
}

VideoScreen::~VideoScreen()
{
    delete m_pLogo;
}

QColor VideoScreen::idleColour()
{
    return QColor(18, 27, 35);
}

// Returns the window id handed to the facade. The loop gathers the native ancestors up to and
// including the top-level window, outermost first, and winId() then makes their handles in that
// order. The child's own handle comes last, when the windows above it already exist.
WId VideoScreen::nativeView()
{
    QList<QWidget*> chain;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow() || w->testAttribute(Qt::WA_NativeWindow))
            chain.prepend(w);
        if (w->isWindow())
            break;
    }
    for (QWidget* w : chain)
        w->winId();
    return winId();
}

// With WA_PaintOnScreen set, a null paint engine tells Qt that something else draws into the
// window. Attribute and flag must change together, which is why setNativeVideo is the place to
// switch them.
QPaintEngine* VideoScreen::paintEngine() const
{
    return m_bNativeVideo ? nullptr : QWidget::paintEngine();
}

void VideoScreen::setNativeVideo(bool on)
{
    setAttribute(Qt::WA_PaintOnScreen, on);
    m_bNativeVideo = on;
    update();
}

void VideoScreen::paintEvent(QPaintEvent*)
{
    // While video is native there is no paint engine, so a QPainter could not begin on this
    // widget; background, logo and state text belong to the idle tile.
    if (m_bNativeVideo)
        return;
    QPainter p(this);
    p.fillRect(rect(), idleColour());
    if (m_bHasLogo && !m_bLogoHidden && m_pLogo)
        p.drawPixmap(rect(), *m_pLogo);
    if (!m_stateText.isEmpty()) {
        p.setPen(QColor(200, 205, 210));
        p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, m_stateText);
    }
}

void VideoScreen::setStateText(const QString& text)
{
    if (text == m_stateText)
        return;
    m_stateText = text;
    update();
}

// --- tile -------------------------------------------------------------------------

int PreviewVideo::s_mainStreamNum = 0;
const char* const PreviewVideo::kVanticMainModels[2] = {"VNR-8K16", "VNR-8K32"};

QString PreviewVideo::deviceModel(const ZTDevParamWrap* wrap)
{
    return productName(wrap);
}

const QList<PreviewVideo*>& PreviewVideo::liveTiles()
{
    return tiles();
}

// The tile enters the live list before anything else can look for it. The relay and sound timers
// fire once; the alarm icon timer repeats by nature and is stopped by its own slot. The single
// child fills the tile without margins, so screen and tile normally share one size.
PreviewVideo::PreviewVideo(PreviewVideoFrame* frame, QWidget* parent) : QWidget(parent), m_pFrame(frame)
{
    PreviewVideoTools::installBuiltIn();
    tiles() << this;
    m_relayTimer = new QTimer(this);
    m_relayTimer->setSingleShot(true);
    connect(m_relayTimer, &QTimer::timeout, this, &PreviewVideo::relayTimeout);
    m_alarmIconTimer = new QTimer(this);
    m_alarmIconTimer->setInterval(int(ZtTimeScale::ms(kAlarmIconMs)));
    connect(m_alarmIconTimer, &QTimer::timeout, this, &PreviewVideo::alarmIconTimeout);
    m_alarmIconTimer->start();
    m_alarmSoundTimer = new QTimer(this);
    m_alarmSoundTimer->setSingleShot(true);
    connect(m_alarmSoundTimer, &QTimer::timeout, this, &PreviewVideo::playPersonAlarmSound);
    connect(this, &PreviewVideo::sendPersonAlarmSound, this, &PreviewVideo::personAlarmSound);

    m_pVideoScreen = new VideoScreen(this);
    // Through this filter the tile sees the screen's mouse events for zooming, its size changes
    // and the replacement of its native window.
    m_pVideoScreen->installEventFilter(this);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_pVideoScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
}

PreviewVideo::~PreviewVideo()
{
    // A paused tile keeps its channel-map entry: every destroyed tile leaves
    // the map, whatever its state, so no lookup finds it later.
    blockSignals(true);
    // Signals are already blocked, so the stop cannot call listeners with a half-destroyed tile.
    // stopVideo(false) also removes the map entry and clears m_pChannel, so the next check
    // concerns tiles that were not playing, such as a paused one.
    if (m_bPlaying || m_hPreview)
        stopVideo(false);
    if (m_pChannel)
        PreviewMap::breakChToVideoMap(m_pChannel, this);
    PreviewMap::removePreviewVideo(this);
    disconnectChannel();
    tiles().removeAll(this);
    // A colour answer still queued is not for a destroyed tile.
    if (ztDevWrap* wrap = ztDevWrap::existing())
        wrap->RemoveWebRemoteMap(this);
}

ZTDevParamWrap* PreviewVideo::wrap() const
{
    return m_pDevice ? m_pDevice->m_pParamWrap : nullptr;
}

bool PreviewVideo::isVanticMainModel() const
{
    const QString name = productName(wrap());
    return !name.isEmpty() &&
           (name == QLatin1String(kVanticMainModels[0]) || name == QLatin1String(kVanticMainModels[1]));
}

bool PreviewVideo::isRelayed() const
{
    return m_pDevice && m_pDevice->m_RelayMode == 1;
}

void PreviewVideo::disconnectChannel()
{
    if (m_pConnectedChannel) {
        disconnect(m_pConnectedChannel, &ztChannelData::videoState, this, &PreviewVideo::videoLostForVideoScreen);
        disconnect(m_pConnectedChannel, &ztChannelData::switchAlarmStatus, this, &PreviewVideo::resetAlarmTimer);
    }
    if (m_pConnectedDevice)
        disconnect(m_pConnectedDevice, &DeviceIteminfo::DevLogout, this, &PreviewVideo::stopStream);
    if (m_pConnectedWrap)
        disconnect(m_pConnectedWrap, nullptr, this, nullptr);
    m_pConnectedChannel = nullptr;
    m_pConnectedDevice = nullptr;
    m_pConnectedWrap = nullptr;
}

// Old connections go first, since connecting the same signal twice would run the slot twice. The
// three sources are remembered separately from the bound channel, so they can still be
// disconnected after stopVideo has cleared m_pChannel.
void PreviewVideo::connectChannel(ztChannelData* channel, DeviceIteminfo* device)
{
    disconnectChannel();
    if (channel) {
        connect(channel, &ztChannelData::videoState, this, &PreviewVideo::videoLostForVideoScreen);
        connect(channel, &ztChannelData::switchAlarmStatus, this, &PreviewVideo::resetAlarmTimer);
    }
    if (device)
        connect(device, &DeviceIteminfo::DevLogout, this, &PreviewVideo::stopStream);
    if (device && device->m_pParamWrap)
        connect(device->m_pParamWrap, &ZTDevParamWrap::hddAlaramSig, this, &PreviewVideo::drawHddAlarmPic);
    m_pConnectedChannel = channel;
    m_pConnectedDevice = device;
    m_pConnectedWrap = device ? device->m_pParamWrap : nullptr;
}

void PreviewVideo::showIdleState()
{
    if (!m_pVideoScreen)
        return;
    QString text;
    // A tile that plays or has no channel gets an empty text, which wipes the previous message.
    // Otherwise the device's online state chooses between the two texts.
    if (m_pChannel && !m_bPlaying)
        text = LoadStringFromID(m_pDevice && m_pDevice->isOnlineDev() ? kNoVideoText : kOfflineText);
    m_pVideoScreen->setStateText(text);
}

// Binds without starting anything; startPreview is the next step. A null channel leaves the
// current binding as it is. When the channel changes, the old one leaves the map before the new
// one enters, so the tile is not found under both.
void PreviewVideo::setPreviewChannel(ztChannelData* channel)
{
    if (!channel)
        return;
    DeviceIteminfo* device = channel->getDevice();
    // Connections follow the device; another channel of the same device
    // keeps them (the channel signals move with the binding).
    if (device != m_pDevice || channel != m_pConnectedChannel)
        connectChannel(channel, device);
    if (m_pChannel && m_pChannel != channel)
        PreviewMap::breakChToVideoMap(m_pChannel, this);
    m_pChannel = channel;
    // Unlike m_pChannel, this pointer is not cleared by stopVideo, so the last channel shown stays
    // known after a full stop.
    m_pLastChannel = channel;
    m_nChannel = int(channel->m_chNo);
    m_pDevice = device;
    m_nFactory = device ? int(device->m_FactoryType) : 4;
    m_pDev = device ? device->facade() : nullptr;
    // A battery-powered channel is forced to stream type 0, and the value is written back to the
    // channel so that both agree. startPreview and setStreamType apply the same rule again.
    if (isBatterypowered(wrap(), m_nChannel)) {
        channel->m_streamType = 0;
        m_nStreamType = 0;
    } else {
        m_nStreamType = int(channel->m_streamType);
    }
    PreviewMap::mapChToVideo(channel, this);
    showIdleState();
}

// Takes a place in the shared main-stream count or refuses. The first eight are granted on any
// device (n from 0 to 7); beyond that the count must be below the device's limit and GPU decoding
// must be available. With a limit of 16 and a GPU, n = 15 is granted and n = 16 is not. A refusal
// informs the user and sets type 1, so a later stop gives back no place that was never taken.
bool PreviewVideo::mainStreamGranted()
{
    const int n = s_mainStreamNum;
    const int limit = m_pDevice ? m_pDevice->m_MainStreamLimit : 0;
    if ((n < limit && ztGpuDec::isSupportGpuDec()) || n <= 7) {
        s_mainStreamNum = n + 1;
        return true;
    }
    Msg().info(LoadStringFromID(284));
    m_nStreamType = 1;
    return false;
}

// Needs an open session, because the picture handles are created for it. A list already filled is
// kept, so calling again, as setShowOrHideLogo does, uploads nothing twice.
void PreviewVideo::uploadPictures(bool vantic)
{
    if (!m_pDev || !m_hPreview)
        return;
    if (m_picList.isEmpty())
        m_picList = m_pDev->uploadPictureFromMemory(m_hPreview, Model_ServiceLocator::getPicList());
    if (vantic && m_vanticPicList.isEmpty())
        m_vanticPicList = m_pDev->uploadPictureFromMemory(m_hPreview, Model_ServiceLocator::getVanticPicList());
}

// Does nothing while a session is open, so a repeated online signal cannot open a second one. The
// order matters: the stream type is settled before the request is written, the native window
// exists before the facade gets it, and the pictures are uploaded once there is a session.
void PreviewVideo::startPreview()
{
    // Without the device's facade (it logged out) nothing can open.
    if (!m_pChannel || !m_pDevice || !wrap() || m_hPreview)
        return;
    m_pDev = m_pDevice->facade();
    if (!m_pDev)
        return;
    ZTDevParamWrap* w = wrap();
    m_pChannel->setPreviewStatus(2, true);
    m_alarmMap.clear();
    m_bFirstFrame = false;
    if (m_pVideoScreen->m_bHasLogo) {
        m_pVideoScreen->m_bLogoHidden = true;
        m_pVideoScreen->repaint();
    }
    // Qt has to stop painting here before the player starts to draw into the same window.
    // failedStart and stopVideo switch it back.
    m_pVideoScreen->setNativeVideo(true);

    QJsonObject request;
    request.insert(QStringLiteral("channel"), m_nChannel);
    if (vanticEdition()) {
        if (isVanticMainModel())
            m_nStreamType = 0;
        else if (isRelayed())
            m_nStreamType = 1;
    }
    // This comes after the edition rules on purpose: a battery-powered channel gets type 0 even
    // when a relayed connection has just set type 1.
    if (isBatterypowered(w, m_nChannel))
        m_nStreamType = 0;
    QString stream;
    bool mainGranted = false;
    // Type 2 falls back to the sub stream when the channel has no mobile stream, and type 0 does
    // so when no main-stream place is free. In both cases m_nStreamType becomes 1, so the number
    // stored in the channel matches the text in the request.
    if (m_nStreamType == 2) {
        if (isSupportMobileStream(w, m_nChannel)) {
            stream = QStringLiteral("mobile stream");
        } else {
            stream = QStringLiteral("sub stream");
            m_nStreamType = 1;
        }
    } else if (m_nStreamType == 1) {
        stream = QStringLiteral("sub stream");
    } else {
        mainGranted = mainStreamGranted();
        stream = mainGranted ? QStringLiteral("main stream") : QStringLiteral("sub stream");
    }
    request.insert(QStringLiteral("stream type"), stream);
    request.insert(QStringLiteral("auto connect"), isSupportAutoConnect(w, m_nChannel));
    m_pChannel->m_streamType = m_nStreamType;
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);

    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    m_lastView = m_pVideoScreen->nativeView();
    params.view = reinterpret_cast<void*>(m_lastView);
    params.draw_callback = &PreviewVideo::overlayCallback;
    // Declared outside the block because params keeps a bare pointer into its bytes; it has to
    // outlive the startPreview call below, as json does.
    QByteArray picture;
    if (ZTShellHost* host = ZTShellHost::instance()) {
        const bool loading = w->isWirelessBattery() || m_pDevice->isP2pLogin();
        picture = host->loadingPicture(loading ? 0 : 1);
        if (!picture.isEmpty()) {
            params.picture_data = reinterpret_cast<const unsigned char*>(picture.constData());
            params.picture_length = picture.size();
        }
    }
    qCDebug(ztDebugLog).noquote() << "streamParam:" << json;
    m_hPreview = m_pDev->startPreview(params);
    if (!m_hPreview) {
        failedStart(mainGranted);
        return;
    }

    const QString id = m_pDevice->isP2pLogin() && !m_pDevice->m_P2PID.isEmpty() ? m_pDevice->m_P2PID
                                                                                 : m_pDevice->m_Address;
    // Besides devices that report this kind of P2P themselves, an id counts when it begins with
    // ZTV and has at most 20 characters. The id is the P2P id for a P2P login that has one, else
    // the address. The time limit applies only if the connection is relayed too.
    const bool limitedP2p = m_pDevice->isZTVTutkP2P() || (id.startsWith(QLatin1String("ZTV")) && id.size() < 21);
    if (limitedP2p && isRelayed())
        m_relayTimer->start(int(ZtTimeScale::ms(kRelayLimitMs)));

    uploadPictures(vanticEdition() || !m_pDevice->isIPCDevice());
    // Shows the latest alarm of a channel that had alarms before the tile opened. It must follow
    // uploadPictures, since updatePreviewPic takes the icon from the uploaded list and ignores
    // calls without a session.
    if (!m_pChannel->m_alarmList.isEmpty())
        updatePreviewPic(m_pChannel->m_alarmList.last(), 1);
    m_bPlaying = true;
    showIdleState();
    publishOverlay();
    m_pVideoScreen->update();
    emit videoStatusChanged();
}

void PreviewVideo::failedStart(bool mainGranted)
{
    // No session: nothing plays and no status event will come, so the start
    // is undone as a stop would (the main-stream grant goes back too).
    if (mainGranted && s_mainStreamNum > 0)
        --s_mainStreamNum;
    m_bPlaying = false;
    m_relayTimer->stop();
    m_pVideoScreen->setNativeVideo(false);
    setChStateForStop(true);
    showIdleState();
    qCDebug(ztDebugLog) << "preview start failed ch:" << m_nChannel;
    Msg().error(LoadStringFromID(5300));
    emit videoStatusChanged();
}

// Tells the channel how the tile ended. For an online device, states 2 and 3 give status 1 and
// state 6 gives status 6, whatever the kind of stop. Otherwise a pause gives 3 and a full stop 0.
void PreviewVideo::setChStateForStop(bool pause)
{
    if (!m_pChannel)
        return;
    const bool online = m_pDevice && m_pDevice->isOnlineDev();
    const int state = m_pDevice ? m_pDevice->getChState(m_nChannel) : -1;
    int status;
    if (online && (state == 2 || state == 3))
        status = 1;
    else if (online && state == 6)
        status = 6;
    else
        status = pause ? 3 : 0;
    m_pChannel->setPreviewStatus(status, true);
}

// With pause the channel stays bound, so a later online signal can start it again through
// startPreview; without pause the tile leaves the map and forgets its channel. Recording and talk
// are ended first, while the session and the facade they use are still there. It may be called
// with no session open: the flags and the binding are still reset.
void PreviewVideo::stopVideo(bool pause)
{
    // A recording ends with its index row; a talk is closed, not forgotten.
    if (m_bRecording && m_hPreview && m_pDev)
        record();
    if (m_hTalk) {
        if (m_pDev)
            m_pDev->stopTalk(m_hTalk);
        m_hTalk = nullptr;
        if (m_nOpenTalk > 0)
            --m_nOpenTalk;
    }
    m_pVideoScreen->setNativeVideo(false);
    m_bRecording = false;
    m_bTalk = false;
    m_bZoom = false;
    m_bSound = false;
    m_bSoundOn = false;
    if (DevMsgDistributor* distributor = Model_ServiceLocator::getMsgDistributor())
        disconnect(distributor, &DevMsgDistributor::closeSoundRequest, this, &PreviewVideo::closeSoundSwitchVideo);
    m_relayTimer->stop();
    if (m_hPreview) {
        m_bPlaying = false;
        {
            // The render thread must not draw with pictures about to go.
            std::lock_guard<std::mutex> lock(m_overlayMutex);
            // drawOverlays holds the same mutex for its whole pass, so this waits for a pass in
            // progress. Later passes find an empty snapshot and return before touching a picture.
            m_overlay = OverlayState();
        }
        if (m_pDev) {
            for (void* p : m_picList)
                m_pDev->deletePicture(m_hPreview, p);
            if (m_nFactory == 0 && wrap() && wrap()->getRecordState(m_nChannel) != 0) {
                // The play time has to be read before stopPreview, while the session can still
                // answer. It is asked for only with factory type 0 and a channel whose record
                // state is not 0, and an empty answer keeps the earlier time.
                char buffer[64] = {};
                if (m_pDev->getRemotePlayTime(m_hPreview, buffer, int(sizeof buffer)) == 0 && buffer[0])
                    m_strLastPreviewTime = QString::fromLatin1(buffer, int(qstrnlen(buffer, sizeof buffer)));
            }
        }
        m_picList.clear();
        m_vanticPicList.clear();
        if (m_pDev)
            m_pDev->stopPreview(m_hPreview);
        m_hPreview = nullptr;
        // Type 0 here means a place was taken, because mainStreamGranted changes the type to 1
        // when it refuses.
        if (m_nStreamType == 0 && s_mainStreamNum > 0)
            --s_mainStreamNum;
        setChStateForStop(pause);
        qCDebug(ztDebugLog) << "close video ch:" << m_nChannel << "pause:" << (pause ? "true" : "false");
    }
    m_bPlaying = false;
    if (!pause && m_pChannel) {
        PreviewMap::breakChToVideoMap(m_pChannel, this);
        m_alarmMap.clear();
        m_pChannel = nullptr;
        m_nFactory = 4;
    }
    showIdleState();
    publishOverlay();
    update();
    emit videoStatusChanged();
}

// Switches the running session without reopening it, and ignores a tile that is not playing. The
// wish passes the battery and edition rules first, and if they lead back to the old type nothing
// is sent. Entering type 0 takes a main-stream place and leaving it returns one, so the count
// stays right without a stop.
void PreviewVideo::setStreamType(int type)
{
    if (type == m_nStreamType || !m_bPlaying || !m_pChannel)
        return;
    const int old = m_nStreamType;
    const bool sound = m_bSound;
    ZTDevParamWrap* w = wrap();
    if (isBatterypowered(w, m_nChannel)) {
        type = 0;
        m_pChannel->m_streamType = 0;
    }
    m_nStreamType = type;
    if (vanticEdition()) {
        if (isVanticMainModel())
            m_nStreamType = 0;
        else if (isRelayed())
            m_nStreamType = 1;
    }
    if (m_nStreamType == old)
        return;
    QString text;
    if (m_nStreamType == 0) {
        text = mainStreamGranted() ? QStringLiteral("main stream") : QStringLiteral("sub stream");
    } else if (m_nStreamType == 1) {
        text = QStringLiteral("sub stream");
        if (old == 0 && s_mainStreamNum > 0)
            --s_mainStreamNum;
    } else {
        if (isSupportMobileStream(w, m_nChannel)) {
            text = QStringLiteral("mobile stream");
        } else {
            text = QStringLiteral("sub stream");
            m_nStreamType = 1;
        }
        if (old == 0 && s_mainStreamNum > 0)
            --s_mainStreamNum;
    }
    // A second check is needed because the branches above can change the type again. From sub
    // stream to main with no place free, the refusal sets 1, equal to the old type, and no switch
    // is sent; coming from the mobile stream the old type was 2, so the sub stream is requested.
    if (m_nStreamType == old)
        return;
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("stream type"), text}}).toJson(QJsonDocument::Compact);
    if (m_pDev)
        m_pDev->switchStreamType(m_hPreview, json.constData());
    m_pChannel->m_streamType = m_nStreamType;
    if (sound)
        m_bSound = true;
    emit videoStatusChanged();
}

// The answer to a channel going offline or coming back. Losing it pauses rather than stops, which
// keeps the binding that startPreview needs on return. With login type 1 the method leaves early,
// as the start and stop methods refresh the idle text themselves.
void PreviewVideo::videoLostForVideoScreen(bool lost)
{
    const bool devLogin = Model_ServiceLocator::zt_nLoginType == 1;
    if (devLogin && m_pDevice) {
        if (lost && m_bPlaying) {
            qCDebug(ztDebugLog) << "simple offline stop dev:" << m_pDevice->m_ID;
            stopVideo(true);
        } else if (!lost && m_pVideoScreen) {
            qCDebug(ztDebugLog) << "simple online start dev:" << m_pDevice->m_ID;
            startPreview();
        }
        return;
    }
    if (lost && m_bPlaying) {
        qCDebug(ztDebugLog) << "offline stop dev:" << (m_pDevice ? m_pDevice->m_ID : 0);
        stopVideo(true);
    } else if (!lost && m_pDevice && m_pVideoScreen) {
        qCDebug(ztDebugLog) << "online start dev:" << m_pDevice->m_ID;
        startPreview();
    }
    // Needed when neither branch ran, for example when an idle tile's device goes offline: the
    // text then changes although nothing was stopped.
    showIdleState();
}

bool PreviewVideo::isLogoutOfMine(qint64 devId, qint64 channel) const
{
    // A channel of -1 stands for the whole device and matches any tile bound to it; otherwise the
    // number must be this tile's own.
    return m_pChannel && m_pDevice && m_pDevice->m_ID == devId && (channel == -1 || channel == m_nChannel);
}

void PreviewVideo::stopStream(qint64 devId, qint64 channel)
{
    if (!isLogoutOfMine(devId, channel))
        return;
    // A tile with a frame lets the frame do the stopping; one without a frame stops itself and
    // drops its channel.
    if (m_pFrame)
        m_pFrame->stopPreview(true);
    else
        stopVideo(false);
}

// Asks for the lens values on behalf of the page, which is passed along to take the answer. An IPC
// device gets a plain parameter query; other devices get an asynchronous one whose handle is kept
// here so that stopgetPTZ can end it.
void PreviewVideo::getPTZ(ZTPreview* page)
{
    if (!m_pChannel || !m_pDevice || !m_pDev)
        return;
    constexpr int kLensPage = 714;
    if (m_pDevice->isIPCDevice()) {
        const QJsonObject request{{QStringLiteral("data"), QString()},
                                  {QStringLiteral("type"), m_nChannel},
                                  {QStringLiteral("message"), kLensPage}};
        m_pDev->queryParam(QString::fromUtf8(QJsonDocument(request).toJson()), kLensPage, page);
        return;
    }
    // A query still running would lose its handle and could not be stopped.
    stopgetPTZ();
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("getAfocusInfo")}}).toJson();
    async_query_json_param param{};
    param.json = body.constData();
    param.length = int32_t(body.size());
    param.callback = &ZTPreview::PTZQueryCallBack;
    param.user = page;
    m_hPtzQuery = m_pDev->startAsyncQueryJson(&param);
}

void PreviewVideo::stopgetPTZ()
{
    if (m_pDev && m_hPtzQuery) {
        m_pDev->stopAsyncJson(m_hPtzQuery);
        m_hPtzQuery = nullptr;
    }
}

void PreviewVideo::relayTimeout()
{
    if (!m_hPreview)
        return;
    Msg().info(LoadStringFromID(996));
    if (m_pFrame)
        m_pFrame->stopPreview(true);
    else
        stopVideo(false);
}

bool previewVideoColourReply(PreviewVideo* tile, QEvent* event);

// Colour answers are tried first, then talk events, then preview status; the rest goes to the base
// class. Missing data becomes an empty byte array, which parses to an empty status and matches no
// branch. Status texts are compared letter by letter, so the unusual spellings below must stay as
// they are.
void PreviewVideo::customEvent(QEvent* event)
{
    if (previewVideoColourReply(this, event))
        return;
    if (int(event->type()) == DevEvent_TalkToDevice || int(event->type()) == DevEvent_TalkToChannel) {
        auto* e = static_cast<QDevDataEvent*>(event);
        const QByteArray raw = e->GetData() ? QByteArray(e->GetData()) : QByteArray();
        const QString status = QJsonDocument::fromJson(raw).object().value(QStringLiteral("status")).toString();
        if (status == QLatin1String("talk busy"))
            Msg().error(LoadStringFromID(169));
        // closeTalk runs only while this tile is talking, so a late close message after the talk
        // has ended does nothing.
        if ((status == QLatin1String("talk busy") || status == QLatin1String("talk close")) && m_bTalk)
            closeTalk();
        return;
    }
    if (int(event->type()) != DevEvent_Preview) {
        QWidget::customEvent(event);
        return;
    }
    auto* e = static_cast<QDevDataEvent*>(event);
    const QByteArray raw = e->GetData() ? QByteArray(e->GetData()) : QByteArray();
    qCDebug(ztDebugLog).noquote() << "prv stat:" << raw;
    const QJsonObject o = QJsonDocument::fromJson(raw).object();
    const QString status = o.value(QStringLiteral("status")).toString();
    qCDebug(ztDebugLog).noquote() << "preview:" << status << "ch:" << m_nChannel;
    auto frameStops = [this] {
        if (m_pFrame)
            m_pFrame->stopPreview(true);
    };
    if (status == QLatin1String("max preivew number")) {
        Msg().error(LoadStringFromID(135));
        frameStops();
    } else if (status == QLatin1String("network frame arrieved")) {
        // A frame notice may still be queued when the session has been stopped; without the handle
        // check it would turn native drawing on again for an idle tile. The first-frame flag is
        // what lets the Vantic icons appear.
        if (m_pVideoScreen && m_hPreview) {
            m_pVideoScreen->setNativeVideo(true);
            m_bFirstFrame = true;
            publishOverlay();
        }
    } else if (status == QLatin1String("not enough bandwidth")) {
        Msg().error(LoadStringFromID(220));
        frameStops();
    } else if (status == QLatin1String("no authority")) {
        Msg().error(LoadStringFromID(184));
        frameStops();
    } else if (status == QLatin1String("open stream failed")) {
        // With auto connect the session is left open to recover. Without it the failure is handled
        // like a lost channel, which pauses the tile and keeps its binding.
        if (m_pChannel && !isSupportAutoConnect(wrap(), m_nChannel))
            videoLostForVideoScreen(true);
    } else if (status == QLatin1String("create decoder failed")) {
        emit stopAllPreview();
        if (m_pDevice && m_nFactory == 0)
            qt_clear_resources_shortage(VendorType_ZT);
    } else if (status == QLatin1String("4k frame")) {
        if (m_pFrame)
            emit m_pFrame->switchCh4kResolutionreq();
    }
}

bool PreviewVideo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pVideoScreen) {
        if (m_bZoom && zoomFilter(event))
            return true;
        if (event->type() == QEvent::WinIdChange) {
            // Full screen or a detached page window made the native window
            // again: the running session draws into the new one, unbroken.
            const WId id = m_pVideoScreen->internalWinId();
            if (m_hPreview && m_pDev && id && id != m_lastView) {
                m_lastView = id;
                m_pDev->setPreviewView(m_hPreview, reinterpret_cast<void*>(id));
            }
        } else if (event->type() == QEvent::Resize) {
            publishOverlay();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewVideo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    publishOverlay();
}

// --- pop-up tiles -------------------------------------------------------------------

void PreviewVideo::setPreviewChannelForEMap(ztChannelData* channel)
{
    if (!channel)
        return;
    // The pop-up binding is lighter than setPreviewChannel: it makes no entry in PreviewMap and
    // follows only the device's logout. That connection is renewed when the device changes, so two
    // channels of one device do not connect it twice.
    DeviceIteminfo* device = channel->getDevice();
    if (device != m_pPopDevice) {
        if (m_pPopDevice)
            disconnect(m_pPopDevice, &DeviceIteminfo::DevLogout, this, &PreviewVideo::stopPopStream);
        if (device)
            connect(device, &DeviceIteminfo::DevLogout, this, &PreviewVideo::stopPopStream);
        m_pPopDevice = device;
    }
    m_pChannel = channel;
    m_nChannel = int(channel->m_chNo);
    m_nFactory = device ? int(device->m_FactoryType) : 4;
    m_pDevice = device;
    m_pDev = device ? device->facade() : nullptr;
    m_nStreamType = int(channel->m_streamType);
}

void PreviewVideo::startPreviewForMap()
{
    if (!m_pChannel || m_hPreview || !m_pDevice)
        return;
    m_pDev = m_pDevice->facade();
    if (!m_pDev)
        return;
    if (m_pVideoScreen->m_bHasLogo) {
        m_pVideoScreen->m_bLogoHidden = true;
        m_pVideoScreen->repaint();
    }
    // Pop-up tiles use the sub stream whatever the channel asked for, so they take no main-stream
    // place and StopForMap has none to return.
    m_nStreamType = 1;
    m_pChannel->m_streamType = 1;
    const QJsonObject request{{QStringLiteral("channel"), m_nChannel},
                              {QStringLiteral("stream type"), QStringLiteral("sub stream")},
                              {QStringLiteral("auto connect"), isSupportAutoConnect(wrap(), m_nChannel)}};
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    m_lastView = m_pVideoScreen->nativeView();
    params.view = reinterpret_cast<void*>(m_lastView);
    params.draw_callback = &PreviewVideo::overlayCallback;
    m_hPreview = m_pDev->startPreview(params);
    if (!m_hPreview)
        return;
    m_pVideoScreen->setNativeVideo(true);
    m_bPlaying = true;
    publishOverlay();
}

void PreviewVideo::StopForMap()
{
    m_pVideoScreen->setNativeVideo(false);
    if (m_hPreview) {
        m_bPlaying = false;
        {
            // The same order as in stopVideo: the snapshot is emptied under the lock before the
            // session it points to is closed.
            std::lock_guard<std::mutex> lock(m_overlayMutex);
            m_overlay = OverlayState();
        }
        if (m_pDev)
            m_pDev->stopPreview(m_hPreview);
        m_hPreview = nullptr;
    }
    m_bPlaying = false;
    m_pChannel = nullptr;
    m_nFactory = 4;
    publishOverlay();
    update();
}

void PreviewVideo::stopPopStream(qint64 devId, qint64 channel)
{
    if (isLogoutOfMine(devId, channel))
        StopForMap();
}

// --- overlays -----------------------------------------------------------------------

bool PreviewVideo::bNormal(int c)
{
    return c == 1;
}

bool PreviewVideo::bRedMotion(int c)
{
    // The four red tests overlap, because one record state can stand for several alarms. State 13
    // is red for motion and IO, and states 10 and 17 for motion, IO and PIR.
    return c == 3 || c == 5 || c == 8 || c == 10 || c == 12 || c == 13 || c == 15 || c == 17;
}

bool PreviewVideo::bRedIo(int c)
{
    return c == 4 || c == 5 || c == 9 || c == 10 || c == 11 || c == 13 || c == 16 || c == 17;
}

bool PreviewVideo::bRedPir(int c)
{
    return c == 7 || c == 8 || c == 9 || c == 10 || c == 14 || c == 15 || c == 16 || c == 17;
}

bool PreviewVideo::bRedSmart(int c)
{
    return c == 6 || c == 14 || c == 18;
}

int PreviewVideo::alarmIconIndex(int code)
{
    // Translates an alarm code into a place in m_picList. The result -1 makes updatePreviewPic
    // ignore the code, and callers must still compare the index with the size of the list.
    switch (code) {
    case 187: return 3;
    case 191: return 2;
    case 192: return 5;
    case 207: return 0;
    case 215: return 7;
    case 216: return 8;
    case 218: return 6;
    case 248: return 9;
    case 249: return 10;
    case 250: return 11;
    case 251: return 1;
    default: return -1;
    }
}

// Puts the icon in the top right corner, 5 pixels from the edges. A 320 x 240 tile gives x 283 to
// 315 and y 5 to 37. In a 160 x 120 tile the width is 32 * 160 / 200 = 25 and the height 32 * 120
// / 146 = 26, so x runs from 130 to 155 and y from 5 to 31.
QRect PreviewVideo::alarmIconRect(int w, int h)
{
    const int right = w - 5, top = 5;
    if (isLarge(w, h))
        return edges(w - 37, top, right, 37);
    const int left = w > 206 ? w - 37 : (w - 5) - (32 * w) / 200;
    const int bottom = std::min((32 * h) / 146, 32) + 5;
    return edges(left, top, right, bottom);
}

QRect PreviewVideo::recordIconRect(int w, int h, const QRect& alarm)
{
    // The record icon stands 2 pixels left of the alarm icon, or in the corner itself when the
    // alarm rectangle is null. In a 320 x 240 tile it spans x 249 to 281 beside an alarm and 283
    // to 315 without one.
    const int right = alarm.isNull() ? w - 5 : alarm.left() - 2;
    const int top = 5;
    if (isLarge(w, h))
        return edges(right - 32, top, right, 37);
    const int left = w > 206 ? right - 32 : right - (32 * w) / 200;
    const int bottom = std::min((32 * h) / 146, 32) + 5;
    return edges(left, top, right, bottom);
}

// Slots run from right to left along the bottom edge, slot 0 in the corner. In a 320 x 240 tile,
// slot 1 spans x 251 to 283 and y 203 to 235.
QRect PreviewVideo::vanticIconRect(int slot, int w, int h)
{
    const int s = 32 * slot;
    int left = w - s - 37, right = w - s - 5;
    if (isLarge(w, h))
        return edges(left, h - 37, right, h - 5);
    const int a = (w * s) / 200 + 5;
    const int b = (w * (s + 32)) / 200 + 5;
    // The scaled position is used only when it is no wider than the fixed one. At 160 x 120, slot
    // 1 has a = 30 and b = 56, so it spans x 104 to 130 and touches slot 0, which starts at 130. A
    // tile that is wide but low keeps the fixed columns and shrinks only in height.
    if (b - 5 <= s + 32) {
        left = w - b;
        right = w - a;
    }
    return edges(left, (h - 5) - (32 * h) / 146, right, h - 5);
}

int PreviewVideo::vanticPictureIndex(int slot, int kind)
{
    // Kind 0 means no picture and gives -1, which the caller skips. A pair not found in the table
    // gives 0, the first picture.
    if (kind == 0)
        return -1;
    static const struct {
        int slot, kind, index;
    } table[] = {{0, 1, 0}, {0, 2, 1}, {0, 3, 8}, {1, 1, 2}, {1, 2, 3}, {2, 1, 4}, {2, 2, 5}, {3, 1, 6}, {4, 1, 7}};
    for (const auto& e : table)
        if (e.slot == slot && e.kind == kind)
            return e.index;
    return 0;
}

void PreviewVideo::updatePreviewPic(int code, int on)
{
    const int index = alarmIconIndex(code);
    if (index < 0 || !m_hPreview)
        return;
    // Normal wireless devices show no alarm icon through this path, and neither does a tile
    // without a session.
    if (ZTDevParamWrap* w = wrap())
        if (w->isNormalWireless())
            return;
    if (on)
        m_alarmMap.insert(code, m_nChannel);
    else
        m_alarmMap.remove(code);
    if (m_alarmMap.isEmpty())
        return;
    if (on) {
        // Each new alarm restarts the full display time and lifts the expired mark. If the picture
        // list is too short for the index, the icon chosen before stays current.
        m_alarmIconTimer->start(int(ZtTimeScale::ms(kAlarmIconMs)));
        m_bAlarmExpired = false;
        if (index < m_picList.size())
            m_curAlarmPic = m_picList.at(index);
    }
    publishOverlay();
}

void (*PreviewVideo::s_playSound)(const QString& file) = playAlarmSoundFile;

void PreviewVideo::personAlarmSound()
{
    DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor();
    // A running timer swallows further alarms, so a burst gives one sound: alarms at 0 and 2
    // seconds lead to a single sound at 4 seconds.
    if (!d || !d->getAlarmSoundSwitch() || m_alarmSoundTimer->isActive())
        return;
    m_alarmSoundTimer->start(kPersonSoundDelayMs);
}

void PreviewVideo::playPersonAlarmSound()
{
    ZTAppSettings* s = ZTAppSettings::instance();
    if (!s)
        return;
    const QString file = s->soundPerson.value();
    qCDebug(ztDebugLog) << "person alarm sound:" << file;
    if (!file.isEmpty() && s_playSound)
        s_playSound(file);
}

void PreviewVideo::alarmIconTimeout()
{
    // The chosen picture is kept; this flag alone hides it until the next alarm or a timer reset
    // clears the flag. The timer repeats, so it has to be stopped here.
    m_bAlarmExpired = true;
    m_alarmMap.clear();
    m_alarmIconTimer->stop();
    publishOverlay();
}

void PreviewVideo::resetAlarmTimer()
{
    // The record icon follows every record change, whether or not the
    // alarm icon's timer applies to the device.
    ZTDevParamWrap* w = wrap();
    if (!(w && !w->isNormalWireless() && m_pDevice && m_pDevice->m_IsHttps == 2)) {
        m_alarmIconTimer->start(int(ZtTimeScale::ms(kAlarmIconMs)));
        m_bAlarmExpired = false;
    }
    publishOverlay();
}

void PreviewVideo::drawHddAlarmPic(int status)
{
    // Disk state belongs to the device, not to one channel, so only the tile showing channel 0
    // takes it up.
    if (m_nChannel == 0) {
        m_nHddStatus = status;
        publishOverlay();
    }
}

void PreviewVideo::ShowAlarmIConByField()
{
    if (!m_pChannel || !m_pDev || !m_pDevice)
        return;
    ZTDevParamWrap* w = wrap();
    const int c = m_pChannel->m_nRecordState;
    int index = -1;
    // With a record state and a normal disk, the state chooses the icon; otherwise the armed flags
    // do. In both branches the last match wins, in the order motion, IO, PIR, smart. State 13
    // therefore shows the IO icon (5) and state 14 the smart icon (1). States 1 and 2 leave the
    // present icon alone.
    if (c != 0 && getRecFlag(w, m_nChannel, 213)) {
        if (c < 3 || c > 18)
            return;
        if (bRedMotion(c))
            index = 2;
        if (bRedIo(c))
            index = 5;
        if (bRedPir(c))
            index = 3;
        if (bRedSmart(c))
            index = 1;
    } else {
        if (getRecFlag(w, m_nChannel, 191))
            index = 2;
        if (getRecFlag(w, m_nChannel, 192))
            index = 5;
        if (getRecFlag(w, m_nChannel, 187))
            index = 3;
        if (getRecFlag(w, m_nChannel, 194))
            index = 1;
    }
    if (index >= 0 && index < m_picList.size()) {
        m_curAlarmPic = m_picList.at(index);
        publishOverlay();
    }
}

void PreviewVideo::setShowOrHideLogo(bool hide)
{
    m_bHideLogo = hide;
    if (m_pChannel && m_pDevice && wrap() && m_pDev)
        uploadPictures(vanticEdition());
    publishOverlay();
}

void PreviewVideo::deleteRecordLogo()
{
    if (m_pDev && m_hPreview) {
        {
            // The render thread must lose its copies of the handles before the pictures are
            // deleted, hence the separate lock and the emptied lists before the loop.
            std::lock_guard<std::mutex> lock(m_overlayMutex);
            m_overlay.pics.clear();
            m_overlay.vanticPics.clear();
        }
        for (void* p : m_picList)
            m_pDev->deletePicture(m_hPreview, p);
        m_picList.clear();
        m_vanticPicList.clear();
    }
    m_bHideLogo = true;
    publishOverlay();
}

// Call this on the GUI thread after changing anything the icons depend on; the render thread sees
// no change before that. The copy is put together without the lock, which then covers only the
// assignment. Without a session an empty state is published, and drawOverlays returns at once.
void PreviewVideo::publishOverlay()
{
    OverlayState s;
    if (m_hPreview && m_pDev) {
        s.dev = m_pDev;
        s.session = m_hPreview;
        s.channel = m_pChannel != nullptr;
        s.vantic = vanticEdition();
        s.zoom = m_bZoom;
        s.rectZoom = m_rectZoom;
        s.screen = m_pVideoScreen->size();
        s.tile = size();
        s.pics = m_picList;
        s.vanticPics = m_vanticPicList;
        s.alarmPic = m_curAlarmPic;
        s.alarmExpired = m_bAlarmExpired;
        s.hideLogo = m_bHideLogo;
        s.firstFrame = m_bFirstFrame;
        s.recordType = m_pChannel ? m_pChannel->m_nRecordState : 0;
        s.hddStatus = m_nHddStatus;
        s.firstVanticModel = productName(wrap()) == QLatin1String(kVanticMainModels[0]);
        if (const ChnStatusInfo* r = statusOf(wrap(), m_nChannel)) {
            s.hasStatus = true;
            s.motion = r->motionAlarm;
            s.smart = r->smartAlarm;
            s.recordState = r->recordState;
            s.ioArmed = r->ioAlarm == 1;
            s.pirArmed = r->pirAlarm == 1;
        }
        // The disk state is read from channel 0's record whichever channel the tile shows.
        if (const ChnStatusInfo* first = statusOf(wrap(), 0))
            s.firstDisk = first->hddState;
    }
    std::lock_guard<std::mutex> lock(m_overlayMutex);
    m_overlay = s;
}

void PreviewVideo::overlayCallback(void*, void* user)
{
    // The facade hands its session context; its user is the tile, alive
    // while the session is (a stop waits for the render pass).
    auto* context = static_cast<_Session_Context_*>(user);
    if (auto* tile = context ? static_cast<PreviewVideo*>(context->user) : nullptr)
        tile->drawOverlays();
}

void PreviewVideo::drawOverlays()
{
    // The lock is held through all the drawing, not just while reading. That is what lets
    // stopVideo and deleteRecordLogo delete pictures once they have had the mutex.
    std::lock_guard<std::mutex> lock(m_overlayMutex);
    const OverlayState& s = m_overlay;
    if (!s.dev || !s.session)
        return;
    if (s.zoom && s.screen.width() > 0 && s.screen.height() > 0) {
        // The zoom rectangle is measured against the video screen, while the icons below use the
        // size of the tile.
        const zt_rect r = fractions(s.rectZoom, s.screen.width(), s.screen.height());
        zt_color red;
        red.r = 1.0f;
        red.g = 0.0f;
        red.b = 0.0f;
        s.dev->drawRect(s.session, red, &r, 1);
    }
    const int w = s.tile.width(), h = s.tile.height();
    if (w <= 0 || h <= 0)
        return;
    auto draw = [&](void* picture, const QRect& r) {
        const zt_rect f = fractions(r, w, h);
        s.dev->drawPicture(s.session, picture, &f, 1.0f);
    };
    if (s.vantic) {
        // Vantic icons wait for the first frame and a status record; a hidden logo or an empty
        // picture list suppresses them all.
        if (!s.firstFrame || !s.channel || !s.hasStatus || s.hideLogo || s.vanticPics.isEmpty())
            return;
        const int c = s.recordType;
        auto slot = [&](int n, int kind) {
            const int index = vanticPictureIndex(n, kind);
            if (index >= 0 && index < s.vanticPics.size())
                draw(s.vanticPics.at(index), vanticIconRect(n, w, h));
        };
        bool slot0 = false, redIo = false;
        // Slot 0 is shared: red motion wins over smart. With record state 3, slot(0, 2) finds
        // picture 1 and draws it in the right-hand corner.
        if (bRedMotion(c) || s.motion == 2) {
            slot(0, 2);
            slot0 = true;
        } else if (bRedSmart(c) || s.smart == 2) {
            slot(0, 3);
            slot0 = true;
        }
        if (bRedIo(c)) {
            slot(1, 2);
            redIo = true;
        } else if (s.ioArmed) {
            slot(1, 1);
        }
        if (bRedPir(c)) {
            slot(2, 2);
        } else {
            if (s.pirArmed)
                slot(2, 1);
            // The plain record icon appears only when nothing more urgent shows: a red PIR has
            // taken the other branch, and slot 0 or a red IO suppresses it. A merely armed IO or
            // PIR icon does not.
            if ((c == 1 || s.recordState == 2) && !slot0 && !redIo)
                slot(3, 1);
        }
        // The first Vantic model goes by channel 0's disk state, where anything but 1 raises the
        // disk icon. Other models go by the status stored by drawHddAlarmPic, from 2 upwards.
        if (s.firstVanticModel ? s.firstDisk != 1 : s.hddStatus >= 2)
            slot(4, 1);
        return;
    }
    QRect alarm;
    if (s.channel && !s.pics.isEmpty() && s.alarmPic && !s.alarmExpired && !s.hideLogo) {
        alarm = alarmIconRect(w, h);
        draw(s.alarmPic, alarm);
    }
    // Where the alarm icon went, for the GUI thread's mouse handling.
    m_rectAlarmPic = alarm;
    // The record icon is the fifth picture, so the list must hold more than four. It does not
    // depend on the alarm icon having expired; when there is none, the null rectangle moves it
    // into the corner.
    if (s.recordType != 0 && !s.pics.isEmpty() && s.pics.size() > 4 && !s.hideLogo)
        draw(s.pics.at(4), recordIconRect(w, h, alarm));
}
