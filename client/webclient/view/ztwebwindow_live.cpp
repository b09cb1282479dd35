// The built-in client's live picture: one channel's preview renders into no
// window, its pictures go at most one per 200 ms (for all windows together)
// to the picture server, and a silent stream gets its last picture again.
#include "ztwebwindow.h"

#include "ztdebuglog.h"

#include "deviceiteminfo.h"
#include "previewvideo.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztwebserver.h"
#include "ztwebview.h"

#include "ZTPlay.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <atomic>
#include <chrono>

namespace {

constexpr qint64 kPictureGapMs = 200; // pictures closer than this are dropped
constexpr qint64 kSilenceMs = 401;    // a stream this long silent gets a resend
constexpr int kResendMs = 500;

std::atomic<ztWebWindow::Clock> g_clock{nullptr};
// The last picture posted by any window's callback (shared: the rate is the process's).
std::atomic<qint64> g_lastPost{0};
std::atomic<int> g_posted{0};

} // namespace

void ztWebWindow::setClock(Clock clock)
{
    g_clock.store(clock);
}

qint64 ztWebWindow::nowMs()
{
    if (Clock c = g_clock.load())
        return c();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int ztWebWindow::postedPictures()
{
    return g_posted.load();
}

void ztWebWindow::readImage()
{
    const QString path = ResFun::GetPngResUrlByName(QStringLiteral("file/black"), true);
    m_black = path.isEmpty() ? QPixmap() : QPixmap(path);
}

bool ztWebWindow::isApiDev() const
{
    return m_pDevice && m_pDevice->m_IsHttps != 2;
}

QByteArray ztWebWindow::streamRequest(int channel, int kind)
{
    const QString type = kind == 0   ? QStringLiteral("main stream")
                         : kind == 2 ? QStringLiteral("mobile stream")
                                     : QStringLiteral("sub stream");
    return QJsonDocument(QJsonObject{{QStringLiteral("channel"), channel},
                                     {QStringLiteral("stream type"), type},
                                     {QStringLiteral("auto connect"), true}})
        .toJson(QJsonDocument::Compact);
}

void ztWebWindow::startStream(int channel, int kind)
{
    if (m_bStreamPaused)
        return;
    if (m_pPreview && channel == m_streamCh) {
        // The client asked again on a new picture connection: that one
        // needs its own response head, the stream goes on.
        if (m_pServer && !m_pServer->headSent())
            m_pServer->sendHttpHeader();
        return;
    }
    // A request that cannot be served leaves the stream that runs: the
    // channel count comes with the login reply, nothing before it.
    if (channel < 0 || channel >= m_nChannels)
        return;
    if (m_pPreview)
        stopStream();
    if (!m_pDevice || !m_pDevice->isOnlineDev()) {
        m_pConn = nullptr;
        return;
    }
    devBase* facade = m_pDevice->facade();
    if (!facade)
        return;
    m_streamCh = channel;
    ZTDevParamWrap* caps = m_pDevice->m_pParamWrap;
    int chosen = caps && caps->isSupportMobileStream(quint64(channel)) ? kind : 1;
    ZTAppSettings* settings = ZTAppSettings::instance();
    if (settings && settings->isVanticEdition() && caps) {
        const QString model = PreviewVideo::deviceModel(caps);
        if (model == QLatin1String(PreviewVideo::kVanticMainModels[0])
            || model == QLatin1String(PreviewVideo::kVanticMainModels[1]))
            chosen = 0;
    }
    m_streamKind = chosen;
    if (m_pServer) {
        m_pServer->sendHttpHeader();
        m_pServer->clearLastPicture();
    }
    const QByteArray json = streamRequest(channel, chosen);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    params.picture_callback = &ztWebWindow::pictureCb;
    m_pPreview = facade->startPreview(params);
    m_pPreviewConn = m_pPreview ? facade : nullptr;
    m_previewSerial = m_pPreview ? facade->serial() : 0;
    qCDebug(ztDebugLog) << "web live channel" << channel << "kind" << chosen << (m_pPreview ? "opened" : "refused");
    const qint64 now = nowMs();
    g_lastPost.store(now);
    m_lastPicMs = now;
    if (!m_pPicTimer) {
        m_pPicTimer = new QTimer(this);
        m_pPicTimer->setInterval(kResendMs);
        connect(m_pPicTimer, &QTimer::timeout, this, &ztWebWindow::resendPicture);
    }
    m_pPicTimer->start();
}

void ztWebWindow::stopStream()
{
    if (m_pPreview) {
        // A logout closed the sessions of the facade it destroyed; the
        // handle, handed to the facade of a new login (which may have the
        // old one's address), could stop another caller's session there.
        devBase* now = m_pDevice ? m_pDevice->facade() : nullptr;
        if (m_pPreviewConn && now == m_pPreviewConn && now->serial() == m_previewSerial)
            m_pPreviewConn->stopPreview(m_pPreview);
        m_pPreview = nullptr;
        m_pPreviewConn = nullptr;
        qCDebug(ztDebugLog) << "close video";
    }
    if (m_pServer)
        m_pServer->clearLastPicture();
    if (m_pPicTimer)
        m_pPicTimer->stop();
}

void ztWebWindow::startOrstopStream(bool stop)
{
    if (isApiDev())
        return;
    m_bStreamPaused = stop;
    if (stop)
        stopStream();
    else
        startStream(m_streamCh, m_streamKind);
}

void ztWebWindow::pictureCb(const PICTURE_RENDER_INFO* info, void* user)
{
    if (!info || !user)
        return;
    const qint64 now = nowMs();
    qint64 last = g_lastPost.load();
    // One picture per gap for the whole process; a lost race drops it too.
    if (now - last <= kPictureGapMs || !g_lastPost.compare_exchange_strong(last, now))
        return;
    auto* context = static_cast<_Session_Context_*>(user);
    std::lock_guard<std::mutex> lock(devBase::m_mutex);
    // A stopped session is no longer listed: its window may be gone.
    if (devBase::m_previews.find(context) == devBase::m_previews.end() || !context->receiver)
        return;
    const int length = info->data && info->length > 0 ? info->length : 0;
    QCoreApplication::postEvent(context->receiver,
                                new QPicDataEvent(DevEvent_RenderPicture, reinterpret_cast<char*>(info->data), length,
                                                  quint64(info->time), context));
    g_posted.fetch_add(1);
}

void ztWebWindow::sendTimestamp(quint64 timestamp)
{
    if (!m_pPage)
        return;
    const QJsonObject data{{QStringLiteral("timestamp"), QString::number(timestamp)}};
    QJsonObject message{{QStringLiteral("msgID"), 2},
                        {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}};
    m_pPage->sendQtJsonToWeb(message);
}

void ztWebWindow::onPicture(const char* data, int length, quint64 timestamp)
{
    sendTimestamp(timestamp);
    if (length <= 0)
        return;
    m_lastPicMs = nowMs();
    if (m_pServer)
        m_pServer->onPictur(reinterpret_cast<const unsigned char*>(data), length);
}

void ztWebWindow::resendPicture()
{
    if (m_black.isNull())
        return;
    if (nowMs() - m_lastPicMs < kSilenceMs)
        return;
    // Local wall time read as UTC, in microseconds.
    const QDateTime local = QDateTime::currentDateTime();
    const qint64 ms = local.toMSecsSinceEpoch() + qint64(local.offsetFromUtc()) * 1000;
    sendTimestamp(quint64(ms) * 1000u);
    ++m_nResends;
    if (m_pServer)
        m_pServer->onPictur(m_black);
}
