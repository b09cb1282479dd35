/*
 * Finds the recordings of one channel in a time span on the device and plays them back, with a
 * slider that skips the gaps between recordings. startSearch opens a search whose results come
 * back as events: customEvent hands them to onSearchAnswer, which collects segments in m_segments.
 * When the search ends, or at a timer tick that finds segments, startPlayback trims them to the
 * span and opens the stream. One timer serves both phases, and m_playID tells OnTimer which one is
 * running. When nothing is found or the play ends, restorePreviewSig is emitted.
 */
#include "simpplayback.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "model_msghelper.h"
#include "resfun.h"
#include "sspushbutton.h"
#include "sstoolbutton.h"
#include "widget_video.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztslider.h"
#include "zttimescale.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <cmath>

namespace {

const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
// A double because the value exceeds the range of int, and QJsonValue stores numbers as doubles.
constexpr double kAllTypes = 4294967295.0;
constexpr bool kFeldin = false;
// Periods of the same timer: the first while searching, the second once showVideoPage has run.
constexpr int kSearchTickMs = 3000;
constexpr int kPlayTickMs = 1000;
// A search that found nothing by then gives up (scaled in tests).
constexpr qint64 kSearchLimitMs = 30000;

QString timeText(const QDateTime& t)
{
    return t.toString(QLatin1String(kTimeFormat));
}

void setLook(SSToolButton* b, const char* image, int slice)
{
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true), 3, slice, 6, 0);
}

void setLook(SSPushButton* b, const char* image, int slice)
{
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true), 3, slice, 6, 0);
}

} // namespace

simpPlayback::simpPlayback(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("simpPlayback"));
    setWindowTitle(QStringLiteral("Form"));
    resize(416, 277);

    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto* pageLayout = new QGridLayout(page);
    pageLayout->setObjectName(QStringLiteral("gridLayout_2"));
    m_pLoading = new QLabel(page);
    m_pLoading->setObjectName(QStringLiteral("lab_loading"));
    m_pLoading->setAlignment(Qt::AlignCenter);
    pageLayout->addWidget(m_pLoading, 0, 0);
    m_pVideo = new Widget_Video;
    m_pVideo->setObjectName(QStringLiteral("widget"));
    m_pVideo->setWindowFlags(m_pVideo->windowFlags() | Qt::FramelessWindowHint);
    m_pStack->addWidget(page);
    m_pStack->addWidget(m_pVideo);
    // Page 0 holds the loading animation, page 1 the video; other methods switch by these indexes,
    // so the order of the two addWidget calls matters.
    m_pStack->setCurrentIndex(1);

    m_pPlayBtn = new SSToolButton(this, false);
    m_pPlayBtn->setObjectName(QStringLiteral("previewCtrBtn"));
    m_pPlayBtn->setAccessibleName(QStringLiteral("btn_play"));
    m_pPlayBtn->setFixedSize(24, 24);
    m_pPlayBtn->setToolTip(LoadStringFromID(178));
    setLook(m_pPlayBtn, "playback/Controlbar_pause", 32);

    m_pVoiceBtn = new SSPushButton(this);
    m_pVoiceBtn->setObjectName(QStringLiteral("previewCtrBtn"));
    m_pVoiceBtn->setAccessibleName(QStringLiteral("btn_play_voice"));
    m_pVoiceBtn->setMinimumSize(16, 16);
    m_pVoiceBtn->setMaximumSize(25, 23);
    m_pVoiceBtn->setToolTip(LoadStringFromID(1306));
    setLook(m_pVoiceBtn, "playback/Controlbar_mute", 32);

    m_pSlowBtn = new QPushButton(QStringLiteral("slow"), this);
    m_pSlowBtn->setObjectName(QStringLiteral("btn_play_slow"));
    m_pSlowBtn->hide();
    m_pFastBtn = new QPushButton(QStringLiteral("fast"), this);
    m_pFastBtn->setObjectName(QStringLiteral("btn_play_fast"));
    m_pFastBtn->hide();

    m_pSlider = new ztSlider(this);
    m_pSlider->setObjectName(QStringLiteral("videoSlider"));
    m_pSlider->setOrientation(Qt::Horizontal);
    // The slider works in whole percent of the recorded seconds, not of clock time.
    m_pSlider->setRange(0, 100);

    m_pReturnBtn = new SSToolButton(this, false);
    m_pReturnBtn->setObjectName(QStringLiteral("previewCtrBtn"));
    m_pReturnBtn->setAccessibleName(QStringLiteral("btn_play_return"));
    m_pReturnBtn->setFixedSize(24, 24);
    m_pReturnBtn->setToolTip(LoadStringFromID(222));
    setLook(m_pReturnBtn, "emap/back", 48);

    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_pPlayBtn), static_cast<QAbstractButton*>(m_pVoiceBtn),
                               static_cast<QAbstractButton*>(m_pReturnBtn)}) {
        b->setCheckable(true);
        b->setIconSize(QSize(24, 24));
    }

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(2);
    row->addWidget(m_pPlayBtn, 1);
    row->addWidget(m_pVoiceBtn, 0);
    row->addWidget(m_pSlowBtn, 1);
    row->addWidget(m_pFastBtn, 1);
    row->addWidget(m_pSlider, 10);
    row->addWidget(m_pReturnBtn, 1);
    grid->addWidget(m_pStack, 0, 0);
    grid->addLayout(row, 1, 0);

    m_pMovie = new QMovie(ResFun::GetGifResUrlByName(QStringLiteral("common/CustomDialog/loading"), true), QByteArray(),
                          this);
    m_pLoading->setMovie(m_pMovie);

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kSearchTickMs);

    connect(m_pPlayBtn, &QAbstractButton::clicked, this, &simpPlayback::playback);
    connect(m_pVoiceBtn, &QAbstractButton::clicked, this, &simpPlayback::OpenSoundOn);
    connect(m_pReturnBtn, &QAbstractButton::clicked, this, &simpPlayback::restorePreviewSig);
    connect(m_pTimer, &QTimer::timeout, this, &simpPlayback::OnTimer);
    connect(m_pSlider, &ztSlider::sliderClickSig, this, &simpPlayback::Onclicked);
    connect(m_pSlider, &QSlider::sliderReleased, this, &simpPlayback::videoSliderReleased);
    connect(m_pSlider, &QSlider::sliderMoved, this, [this](int position) {
        m_nSliderPos = quint32(qBound(0, position, 100));
        qCDebug(ztDebugLog) << "slider pos:" << m_nSliderPos;
        // While the user drags, the timer must not move the handle to the play position;
        // videoSliderReleased starts it again.
        if (m_pTimer->isActive()) {
            qCDebug(ztDebugLog) << "*** stop timer";
            m_pTimer->stop();
        }
    });
    qCDebug(ztDebugLog) << "000playback addr:" << static_cast<void*>(this);
}

simpPlayback::~simpPlayback()
{
    // The device calls were given this object as receiver, so both are ended before it goes away.
    stopSearch();
    stopPlayback();
    qCDebug(ztDebugLog) << "111playback addr:" << static_cast<void*>(this);
}

devBase* simpPlayback::facade() const
{
    // Null without a channel or a device; the callers test it before each device call.
    DeviceIteminfo* d = m_pChannel ? m_pChannel->getDevice() : nullptr;
    return d ? d->facade() : nullptr;
}

bool simpPlayback::isPlaying(QFrame* frame) const
{
    // True from startSearch until stopPlayback, so a running search counts too. A null frame asks
    // about any host.
    return m_bActive && (!frame || frame == m_pHost);
}

void simpPlayback::hideCtrls(bool visible)
{
    // true shows the three controls and false hides them; the return button is left as it is.
    m_pPlayBtn->setVisible(visible);
    m_pSlider->setVisible(visible);
    m_pVoiceBtn->setVisible(visible);
}

void simpPlayback::showPauseLook()
{
    m_pPlayBtn->setToolTip(LoadStringFromID(178));
    setLook(m_pPlayBtn, "playback/Controlbar_pause", 32);
}

void simpPlayback::showPlayLook()
{
    m_pPlayBtn->setToolTip(LoadStringFromID(193));
    setLook(m_pPlayBtn, "playback/Controlbar_play", 32);
}

void simpPlayback::showVideoPage()
{
    // Leaves the timer stopped with the play period set; startPlayback starts it again once it has
    // a handle.
    m_pTimer->stop();
    m_pTimer->setInterval(kPlayTickMs);
    m_pMovie->stop();
    m_pStack->setCurrentIndex(1);
}

// --- the search

void simpPlayback::startSearch(QFrame* host, ztChannelData* channel, QDateTime begin, QDateTime end)
{
    m_pChannel = channel;
    m_begin = begin;
    m_end = end;
    m_pHost = host;
    m_nTotal = 0;
    m_nSliderPos = 0;
    m_bActive = true;
    devBase* dev = facade();
    if (!dev)
        return;
    QJsonObject o;
    o.insert(QStringLiteral("channel"), double(channel->m_chNo));
    o.insert(QStringLiteral("record type"), kAllTypes);
    o.insert(QStringLiteral("stream type"), QStringLiteral("main stream"));
    o.insert(QStringLiteral("begin time"), timeText(begin));
    o.insert(QStringLiteral("end time"), timeText(end));
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    _Record_Params_ p;
    p.receiver = this;
    p.user = this;
    // p.json points into json, which therefore has to live until the call returns.
    p.json = json.constData();
    m_searchID = dev->searchRecordByDay(p);
    qCDebug(ztDebugLog) << "playback search:" << json;
    if (!m_searchID)
        return;
    hideCtrls(false);
    m_pVideo->setRender(false);
    m_searchStart = QTime::currentTime();
    m_pSlider->setValue(0);
    m_pStack->setCurrentIndex(0);
    m_pMovie->start();
    // An earlier play leaves the interval at 1000 ms, so the search period is set again.
    m_pTimer->setInterval(kSearchTickMs);
    m_pTimer->start();
}

void simpPlayback::stopSearch()
{
    if (!m_searchID || !m_pChannel)
        return;
    if (devBase* dev = facade()) {
        dev->stopRecordSearch(m_searchID);
        qCDebug(ztDebugLog) << "palay back search handle:" << m_searchID;
    }
    // With the handle cleared, a second call returns at once, so the destructor may call this
    // after the search has ended.
    m_searchID = nullptr;
}

void simpPlayback::onSearchAnswer(const char* data)
{
    qCDebug(ztDebugLog) << "PlaybackSearch_day_Event";
    const QJsonObject o = data ? QJsonDocument::fromJson(QByteArray(data)).object() : QJsonObject();
    // Null data, invalid JSON and an empty object all mark the end of the search; each other
    // answer carries one segment or a status.
    if (o.isEmpty()) {
        stopSearch();
        const int secs = m_searchStart.secsTo(QTime::currentTime());
        qCDebug(ztDebugLog) << "000search end:" << secs;
        if (m_segments.isEmpty()) {
            // Nothing to play: back to live video at once, saying so,
            // instead of a spinner until the search's time limit.
            m_pTimer->stop();
            m_pMovie->stop();
            showVideoPage();
            emit restorePreviewSig();
            Msg().warning(LoadStringFromID(155));
            return;
        }
        if (secs < kSearchTickMs / 1000)
            return; // the timer's next tick starts the play
        showVideoPage();
        startPlayback();
        return;
    }
    // The search is not ended here; the empty answer or the time limit in OnTimer does that.
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority")) {
        Msg().error(LoadStringFromID(183));
        return;
    }
    const int type = o.value(QStringLiteral("type")).toInt();
    const int size = o.value(QStringLiteral("size")).toInt();
    // The spaces belong to the separator, so the hyphens inside the dates do not split the text.
    // Anything but a begin and an end is dropped.
    const QStringList parts = o.value(QStringLiteral("time")).toString().split(QStringLiteral(" - "));
    if (parts.size() != 2)
        return;
    Segment s;
    s.begin = QDateTime::fromString(parts.at(0), QLatin1String(kTimeFormat));
    s.end = QDateTime::fromString(parts.at(1), QLatin1String(kTimeFormat));
    s.type = quint32(type);
    s.size = quint32(size);
    m_segments.append(s);
}

void simpPlayback::OnTimer()
{
    // With a play handle a tick only moves the slider; the rest of the method belongs to the
    // search phase.
    if (m_playID) {
        devBase* dev = facade();
        if (!dev)
            return;
        char buffer[64] = {};
        if (dev->getRemotePlayTime(m_playID, buffer, int(sizeof(buffer))) < 0)
            return;
        // qstrnlen bounds the length, so a reply that fills the buffer without a terminator is not
        // read past its end.
        const QString time = QString::fromLatin1(buffer, int(qstrnlen(buffer, sizeof(buffer))));
        qCDebug(ztDebugLog) << "cur_time:" << time;
        updatePlaySlider(time);
        return;
    }
    const int secs = m_searchStart.secsTo(QTime::currentTime());
    qCDebug(ztDebugLog) << "111search end:" << secs;
    if (!m_segments.isEmpty()) {
        showVideoPage();
        startPlayback();
        return;
    }
    // Checked at ticks only, so giving up happens at the first tick at or after the limit.
    if (qint64(m_searchStart.msecsTo(QTime::currentTime())) < ZtTimeScale::ms(kSearchLimitMs))
        return;
    m_pTimer->stop();
    m_pMovie->stop();
    m_pStack->setCurrentIndex(1);
    stopSearch();
    emit restorePreviewSig();
    Msg().warning(LoadStringFromID(155));
}

// --- play

void simpPlayback::getPlaybackTime()
{
    // Segments are trimmed in place to the requested span and their seconds summed. For 10:00 to
    // 11:00, recordings 09:50 to 10:20 and 10:40 to 11:10 become 1200 seconds each, so m_nTotal is
    // 2400. Trimming twice changes nothing, which lets startPlayback run this at each start.
    m_nTotal = 0;
    for (Segment& s : m_segments) {
        // Both comparisons are strict: a recording that ends exactly when the span begins does not
        // count.
        if (!(m_begin < s.end && s.begin < m_end))
            continue;
        if (s.begin <= m_begin)
            s.begin = m_begin;
        if (s.end >= m_end)
            s.end = m_end;
        s.inSpan = 1;
        s.seconds = s.begin.secsTo(s.end);
        m_nTotal += s.seconds;
    }
}

void simpPlayback::startPlayback()
{
    if (!m_pChannel || m_segments.isEmpty())
        return;
    getPlaybackTime();
    devBase* dev = facade();
    if (!dev)
        return;
    QJsonObject o;
    o.insert(QStringLiteral("channel"), double(m_pChannel->m_chNo));
    o.insert(QStringLiteral("record type"), kAllTypes);
    o.insert(QStringLiteral("stream type"), QStringLiteral("main stream"));
    // The device gets the whole span, gaps included; the segments serve the slider and the
    // seeking.
    o.insert(QStringLiteral("begin time"), timeText(m_begin));
    o.insert(QStringLiteral("end time"), timeText(m_end));
    o.insert(QStringLiteral("sync play"), false);
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    _Stream_Params_ p;
    p.receiver = this;
    p.user = this;
    p.json = json.constData();
    // winId makes Qt create a native window for the widget if it has none; that window's handle is
    // passed as the view.
    p.view = reinterpret_cast<void*>(m_pVideo->winId());
    m_playID = dev->startRemotePlay(p);
    if (!m_playID)
        return;
    hideCtrls(true);
    m_nPlayState = 0;
    showPauseLook();
    m_pTimer->start();
    qCDebug(ztDebugLog) << "start playback m_playID:" << m_playID << "m_timer:" << m_pTimer;
}

// Sums the recorded seconds up to the play time. In the example of getPlaybackTime, 10:50 gives
// 1200 + 600 = 1800 of 2400, so the slider shows 75.
void simpPlayback::updatePlaySlider(const QString& time)
{
    const QDateTime t = QDateTime::fromString(time, QLatin1String(kTimeFormat));
    qint64 sum = 0;
    for (const Segment& s : m_segments) {
        if (!s.inSpan)
            continue;
        if (t.isValid() && t >= s.begin && t <= s.end) {
            sum += s.begin.secsTo(t);
            break;
        }
        sum += s.seconds;
    }
    int value = m_nTotal > 0 ? int(std::floor(double(sum) / double(m_nTotal) * 100.0)) : 0;
    // The handle stays at 1 or more during play; a total of zero also ends up here, without a
    // division.
    if (value <= 1)
        value = 1;
    m_pSlider->setValue(value);
}

void simpPlayback::videoSliderReleased()
{
    if (m_segments.isEmpty())
        return;
    // The reverse of updatePlaySlider: position 75 of 2400 seconds is 1800; the first 1200 are
    // taken off and the remaining 600 are added to 10:40, giving 10:50.
    qint64 target = qint64(std::floor(double(m_nTotal) * (double(m_nSliderPos) / 100.0)));
    QString seek;
    for (const Segment& s : m_segments) {
        if (!s.inSpan)
            continue;
        if (target < s.seconds) {
            seek = timeText(s.begin.addSecs(target));
            break;
        }
        target -= s.seconds;
    }
    if (!seek.isEmpty())
        reposPlayback(seek);
    // Dragging and clicking stop the timer; the slider follows the play again from here.
    if (!m_pTimer->isActive()) {
        qCDebug(ztDebugLog) << "*** start timer";
        m_pTimer->start();
    }
}

void simpPlayback::Onclicked(int position)
{
    qCDebug(ztDebugLog) << "clicked pos:" << position << "m_sliderRange:" << m_nSliderPos;
    // A click is handled as a drag of no length: timer stopped, position stored, then the release
    // path.
    m_pTimer->stop();
    m_nSliderPos = quint32(qBound(0, position, 100));
    videoSliderReleased();
}

void simpPlayback::reposPlayback(const QString& time)
{
    devBase* dev = facade();
    if (!m_playID || !dev)
        return;
    QJsonObject o;
    o.insert(QStringLiteral("curDateTime"), time);
    o.insert(QStringLiteral("isFeldin"), kFeldin);
    dev->switchRemotePlayTime(m_playID, QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
}

void simpPlayback::playback()
{
    // m_nPlayState is 0 while playing, 2 when paused and 3 after stopPlayback. From 3 the play
    // starts again from the kept segments, without a new search.
    switch (m_nPlayState) {
    case 3:
        startPlayback();
        showPauseLook();
        break;
    case 2:
        setPlayMode(QStringLiteral("normal"));
        m_nPlayState = 0;
        showPauseLook();
        break;
    case 0:
        setPlayMode(QStringLiteral("pause"));
        m_nPlayState = 2;
        showPlayLook();
        break;
    default:
        showPauseLook();
        break;
    }
}

void simpPlayback::setPlayMode(const QString& operation)
{
    QJsonObject o;
    o.insert(QStringLiteral("operation type"), operation);
    o.insert(QStringLiteral("isFeldin"), kFeldin);
    devBase* dev = facade();
    if (!m_playID || !dev)
        return;
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    qCDebug(ztDebugLog) << "play oprt:" << json;
    dev->setPlayMode(m_playID, json.constData());
}

void simpPlayback::OpenSoundOn()
{
    m_bSoundOn = !m_bSoundOn;
    DevMsgDistributor* dist = DevMsgDistributor::getmsgDistributor();
    // The device is told only when a play handle exists; flag and icon change in either case.
    devBase* dev = facade();
    if (dist && dev && m_playID)
        dist->openSound(dev, m_playID, m_bSoundOn);
    setLook(m_pVoiceBtn, m_bSoundOn ? "playback/Controlbar_volume" : "playback/Controlbar_mute", 32);
}

void simpPlayback::stopPlayback()
{
    // The handle is cleared below even when the device is gone, so later calls address no ended
    // play. m_segments is kept for a restart through the play button.
    m_pTimer->stop();
    if (m_playID && m_pChannel)
        if (devBase* dev = facade()) {
            dev->stopRemotePlay(m_playID);
            qCDebug(ztDebugLog) << "palay back handle:" << m_playID;
        }
    m_playID = nullptr;
    m_bActive = false;
    m_nPlayState = 3;
    showPlayLook();
    m_pSlider->setValue(0);
    m_pVideo->setRender(false);
}

// --- device results

void simpPlayback::onPlaybackStatus(const char* data)
{
    qCDebug(ztDebugLog) << "PlaybackInfoEvent";
    const QJsonDocument doc = data ? QJsonDocument::fromJson(QByteArray(data)) : QJsonDocument();
    if (!doc.isObject())
        return;
    const QString status = doc.object().value(QStringLiteral("status")).toString();
    // Rendering stays off from the search on until the device reports frames. The status texts are
    // compared exactly, so their spelling must stay as the device sends it.
    if (status == QLatin1String("network frame arrieved")) {
        m_pVideo->setRender(true);
    } else if (status == QLatin1String("record no data") || status == QLatin1String("file play end")) {
        // stopPlayback comes before the signal, so a receiver that asks isPlaying gets false.
        stopPlayback();
        emit restorePreviewSig();
    }
}

void simpPlayback::customEvent(QEvent* event)
{
    const int type = int(event->type());
    // The type is checked before the static_cast, which checks nothing itself; other event types
    // are dropped.
    if (type != DevEvent_RecordByDay && type != DevEvent_RemotePlayback)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    if (type == DevEvent_RecordByDay)
        onSearchAnswer(e->GetData());
    else
        onPlaybackStatus(e->GetData());
}

int simpPlayback::page() const
{
    return m_pStack->currentIndex();
}
