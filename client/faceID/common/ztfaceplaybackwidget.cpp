#include "ztfaceplaybackwidget.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_video.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztfacepicwidget.h"
#include "ztlog.h"
#include "zttimescale.h"
#include "ztvolumewidget.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qint64 kPanelRelayLimitMs = 300000;
constexpr double kPanelAllRecordTypes = 4294967295.0;
// Our own text: a playback the device would not start.
constexpr int kPanelStartFailed = 9305;

const char* const kPanelSpeedSteps[] = {"normal:normal",        "16 times slower:1/16", "8 times slower:1/8",
                              "4 times slower:1/4",   "2 times slower:1/2",   "normal:normal",
                              "2 times faster:2",     "4 times faster:4",     "8 times faster:8",
                              "16 times faster:16"};

QString panelTimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}


SSToolButton* panelButton(QWidget* parent, const char* name, const char* image)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    b->setIconSize(QSize(24, 24));
    b->setText(QString());
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("png")), 3, 32, 6, 0);
    return b;
}

void setPanelImage(SSToolButton* b, const char* image)
{
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("png")), 3, 32, 6, 0);
}

} // namespace

ZTFacePlaybackWidget::ZTFacePlaybackWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZTFacePlaybackWidget"));
    resize(400, 232);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("widget"));
    auto* v = new QVBoxLayout(area);
    v->setObjectName(QStringLiteral("verticalLayout"));
    v->setSpacing(0);
    v->setContentsMargins(0, 0, 0, 0);
    m_pWidgetPic = new ZTFacePicWidget(area);
    m_pWidgetPic->setObjectName(QStringLiteral("m_pWidgetPic"));
    m_pWidgetVideo = new Widget_Video(area);
    m_pWidgetVideo->setObjectName(QStringLiteral("m_pWidgetVideo"));
    v->addWidget(m_pWidgetPic);
    v->addWidget(m_pWidgetVideo);
    outer->addWidget(area, 1);

    m_pFrameCtrFacePB = new QFrame(this);
    m_pFrameCtrFacePB->setObjectName(QStringLiteral("m_pFrameCtrFacePB"));
    m_pFrameCtrFacePB->setFrameShape(QFrame::StyledPanel);
    m_pFrameCtrFacePB->setFrameShadow(QFrame::Raised);
    auto* h2 = new QHBoxLayout(m_pFrameCtrFacePB);
    h2->setObjectName(QStringLiteral("horizontalLayout_2"));
    h2->setSpacing(0);
    h2->setContentsMargins(0, 0, 0, 0);
    auto* h = new QHBoxLayout;
    h->setObjectName(QStringLiteral("horizontalLayout"));
    h->setSpacing(4);
    m_pBtnSlow = panelButton(m_pFrameCtrFacePB, "m_pBtnSlow", "playback/Controlbar_Backward");
    m_pBtnPlay = panelButton(m_pFrameCtrFacePB, "m_pBtnPlay", "playback/Controlbar_play");
    m_pBtnPause = panelButton(m_pFrameCtrFacePB, "m_pBtnPause", "playback/Controlbar_pause");
    m_pBtnStop = panelButton(m_pFrameCtrFacePB, "m_pBtnStop", "playback/Controlbar_stop");
    m_pBtnFast = panelButton(m_pFrameCtrFacePB, "m_pBtnFast", "playback/Controlbar_forward");
    m_pBtnSingle = panelButton(m_pFrameCtrFacePB, "m_pBtnSingle", "playback/Controlbar_single");
    for (SSToolButton* b : {m_pBtnSlow, m_pBtnPlay, m_pBtnPause, m_pBtnStop, m_pBtnFast, m_pBtnSingle})
        h->addWidget(b);
    auto* gap = new QLabel(m_pFrameCtrFacePB);
    gap->setObjectName(QStringLiteral("label"));
    gap->setMinimumWidth(10);
    h->addWidget(gap);
    m_pLabSpeed = new QLabel(m_pFrameCtrFacePB);
    m_pLabSpeed->setMinimumHeight(30);
    m_pLabSpeed->setObjectName(QStringLiteral("faceCtrSpeed"));
    h->addWidget(m_pLabSpeed);
    h->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_volWid = new ZtVolumeWidget(m_pFrameCtrFacePB);
    m_volWid->setObjectName(QStringLiteral("m_volWid"));
    h->addWidget(m_volWid);
    m_pBtnSound = panelButton(m_pFrameCtrFacePB, "m_pBtnSound", "playback/Controlbar_mute");
    m_pBtnFullScreen = panelButton(m_pFrameCtrFacePB, "m_pBtnFullScreen", "playback/Controlbar_fullScreen");
    h->addWidget(m_pBtnSound);
    h->addWidget(m_pBtnFullScreen);
    h2->addLayout(h);
    outer->addWidget(m_pFrameCtrFacePB);

    m_pRelayTimer = new QTimer(this);
    m_pRelayTimer->setSingleShot(true);
    connect(m_pRelayTimer, &QTimer::timeout, this, &ZTFacePlaybackWidget::onRelayLimit);

    for (SSToolButton* b : {m_pBtnSlow, m_pBtnPlay, m_pBtnPause, m_pBtnStop, m_pBtnFast, m_pBtnSingle, m_pBtnSound,
                            m_pBtnFullScreen})
        b->setEnabled(false);
    m_pWidgetPic->show();
    m_pWidgetPic->installEventFilter(this);
    m_pWidgetPic->m_bPlayMark = true;
    m_pWidgetVideo->hide();
    m_pBtnSlow->hide();
    m_pBtnFast->hide();

    connect(m_pBtnPlay, &QToolButton::clicked, this, &ZTFacePlaybackWidget::OnPlayBtnClick);
    connect(m_pBtnStop, &QToolButton::clicked, this, &ZTFacePlaybackWidget::OnStopBtnClick);
    connect(m_pBtnSlow, &QToolButton::clicked, this, &ZTFacePlaybackWidget::OnSlowBtnClick);
    connect(m_pBtnFast, &QToolButton::clicked, this, &ZTFacePlaybackWidget::OnFastBtnClick);
    connect(m_pBtnPause, &QToolButton::clicked, this, &ZTFacePlaybackWidget::OnPauseBtnClick);
    connect(m_pBtnSingle, &QToolButton::clicked, this, &ZTFacePlaybackWidget::OnSingleBtnClick);
    connect(m_pBtnSound, &QToolButton::clicked, this, &ZTFacePlaybackWidget::OnSoundBtnClick);
    connect(m_pBtnFullScreen, &QToolButton::clicked, this, &ZTFacePlaybackWidget::OnFullScreenReq);
    m_volWid->hide();
    m_volWid->setStatus(true);
    connect(m_volWid, &ZtVolumeWidget::setVolumeReq, this, &ZTFacePlaybackWidget::setVolumeResp);
    connect(m_volWid, &ZtVolumeWidget::SoundControlReq, this, &ZTFacePlaybackWidget::setSoundResp);
    connect(this, &ZTFacePlaybackWidget::openOrCloseSoundSig, m_volWid, &ZtVolumeWidget::openOrCloseSound);
}

ZTFacePlaybackWidget::~ZTFacePlaybackWidget()
{
    OnStopBtnClick();
}

DeviceIteminfo* ZTFacePlaybackWidget::device() const
{
    return m_pChannel ? m_pChannel->getDevice() : nullptr;
}

// --- parameters

void ZTFacePlaybackWidget::setChannelWindow(ztChannelData* channel, const QDateTime& begin, const QDateTime& end)
{
    m_pBtnPlay->setEnabled(channel != nullptr);
    m_pBtnFullScreen->setEnabled(channel != nullptr);
    m_pChannel = channel;
    m_endTime = begin.secsTo(end) < 30 ? begin.addSecs(30) : end;
    m_startTime = begin;
    if (!channel) {
        m_pDev = nullptr;
        return;
    }
    DeviceIteminfo* d = channel->getDevice();
    if (!d)
        return;
    m_pDev = d->facade();
    // One connection per device, however many events of it the host shows.
    for (int i = m_logoutConnected.size() - 1; i >= 0; --i)
        if (!m_logoutConnected.at(i))
            m_logoutConnected.removeAt(i);
    for (const QPointer<DeviceIteminfo>& known : m_logoutConnected)
        if (known == d)
            return;
    connect(d, &DeviceIteminfo::DevLogout, this, &ZTFacePlaybackWidget::stopPlayBackStream);
    m_logoutConnected.append(d);
}

void ZTFacePlaybackWidget::setPlaybackParam(ztChannelData* channel, QDateTime begin, QDateTime end, QByteArray picture)
{
    // The same picture again (an empty one at each page flip) is no change to draw.
    if (picture != m_pWidgetPic->m_picData) {
        m_pWidgetPic->setPicData(picture);
        m_pWidgetPic->update();
    }
    setChannelWindow(channel, begin, end);
}

void ZTFacePlaybackWidget::setAttendancePlaybackParam(ztChannelData* channel, QDateTime begin, QDateTime end,
                                                      bool attendance)
{
    if (attendance)
        m_bAttendance = true;
    setChannelWindow(channel, begin, end);
    if (channel)
        qCDebug(ztDebugLog) << "setAttendancePlaybackParam"
                 << "startTime:" << begin << "endTime:" << end << "startTime:" << m_startTime
                 << "endTime:" << m_endTime;
}

// --- search and start

void ZTFacePlaybackWidget::OnPlayBtnClick()
{
    DeviceIteminfo* d = device();
    devBase* dev = d ? d->facade() : nullptr;
    if (!dev)
        return;
    QJsonObject o{{QStringLiteral("channel"), double(m_pChannel->m_chNo)},
                  {QStringLiteral("record type"), kPanelAllRecordTypes},
                  {QStringLiteral("stream type"), QStringLiteral("main stream")},
                  {QStringLiteral("begin time"), panelTimeText(m_startTime)},
                  {QStringLiteral("end time"), panelTimeText(m_endTime)}};
    if (d->m_pParamWrap && d->m_pParamWrap->isNewRecordSearch())
        o.insert(QStringLiteral("detail info"), true);
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    auto record = std::make_unique<SearchRecord>(SearchRecord{this, 1});
    _Record_Params_ p;
    p.receiver = this;
    p.user = record.get();
    p.json = json.constData();
    // Kept until its search ends (or the panel goes); no search, no record.
    if (dev->searchRecordByDay(p))
        m_searchRecords.push_back(std::move(record));
}

void ZTFacePlaybackWidget::setPlayingLook()
{
    m_pWidgetPic->hide();
    m_pWidgetVideo->show();
    m_pBtnPlay->setEnabled(false);
    for (SSToolButton* b : {m_pBtnSlow, m_pBtnPause, m_pBtnStop, m_pBtnFast, m_pBtnSingle, m_pBtnSound,
                            m_pBtnFullScreen})
        b->setEnabled(true);
    m_pLabSpeed->clear();
    m_pFrameCtrFacePB->update();
}

QByteArray ZTFacePlaybackWidget::playJson(const QDateTime& begin, const QDateTime& end) const
{
    const QJsonObject o{{QStringLiteral("channel"), double(m_pChannel->m_chNo)},
                        {QStringLiteral("record type"), kPanelAllRecordTypes},
                        {QStringLiteral("stream type"), QStringLiteral("main stream")},
                        {QStringLiteral("begin time"), panelTimeText(begin)},
                        {QStringLiteral("end time"), panelTimeText(end)},
                        {QStringLiteral("sync play"), 0}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void ZTFacePlaybackWidget::searchRecFile()
{
    if (!m_pChannel)
        return;
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    if (!rights || !rights->isPermissionChannelPlayback(m_pChannel.data())) {
        Msg().error(LoadStringFromID(255));
        return;
    }
    if (m_bPlaying) {
        setPlayingLook();
        // Play on a paused, stepped or single-frame playback: back to normal,
        // and the panel's own record of the mode with it.
        if (sendPlayMode(QStringLiteral("normal")) >= 0) {
            m_bPause = false;
            m_bSingleFrame = false;
            m_nSpeed = 5;
        }
        return;
    }
    if (m_bAttendance) {
        setPlayingLook();
        isAttendancePlayback();
        return;
    }
    setPlayingLook();
    if (m_volWid->shownMark())
        m_volWid->show();
    setPanelImage(m_pBtnSound, m_volWid->isOn() ? "playback/Controlbar_volume" : "playback/Controlbar_mute");
    const QByteArray json = playJson(m_startTime, m_endTime);
    if (m_pDev) {
        _Stream_Params_ p;
        p.receiver = this;
        p.user = this;
        p.view = reinterpret_cast<void*>(m_pWidgetVideo->winId());
        p.json = json.constData();
        m_pPlayHandle = m_pDev->startRemotePlay(p);
    }
    if (!m_pPlayHandle) {
        // Not started: say so, and back to the picture ready to try again.
        Msg().error(LoadStringFromID(kPanelStartFailed));
        setIdleLook();
        return;
    }
    if (m_volWid->isOn()) {
        sendSoundState();
        sendVolume(m_volWid->volume());
    }
    if (ZTLog* log = ZTLog::instance())
        log->StartRemotePlaybackOperation(m_pChannel.data());
    m_bPlaying = true;
    m_bPause = false;
    m_bSingleFrame = false;
    m_nSpeed = 5;
    m_pWidgetVideo->setRender(true);
    startRelayLimit();
}

void ZTFacePlaybackWidget::startRelayLimit()
{
    m_pRelayTimer->stop();
    DeviceIteminfo* d = device();
    if (!d)
        return;
    const QString id = d->m_P2PID.isEmpty() ? d->m_Address : d->m_P2PID;
    const bool relayed = d->m_RelayMode == 1 || d->m_LoginStatus == DevLogin_RelayMode;
    if (id.left(3).compare(QLatin1String("ZTV"), Qt::CaseInsensitive) == 0 && id.size() <= 19 && relayed)
        m_pRelayTimer->start(int(ZtTimeScale::ms(kPanelRelayLimitMs)));
}

void ZTFacePlaybackWidget::isAttendancePlayback()
{
    if (!m_pChannel)
        return;
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    if (!rights || !rights->isPermissionChannelPlayback(m_pChannel.data())) {
        Msg().error(LoadStringFromID(255));
        return;
    }
    DeviceIteminfo* d = device();
    if (!d || !m_pDev)
        return;
    if (m_attendStart.secsTo(m_attendEnd) <= 9)
        m_attendEnd = m_attendStart.addSecs(10);
    const QByteArray json = playJson(m_attendStart, m_attendEnd);
    _Stream_Params_ p;
    p.receiver = this;
    p.user = this;
    p.view = reinterpret_cast<void*>(m_pWidgetVideo->winId());
    p.json = json.constData();
    m_pPlayHandle = m_pDev->startRemotePlay(p);
    if (!m_pPlayHandle) {
        Msg().error(LoadStringFromID(kPanelStartFailed));
        setIdleLook();
        return;
    }
    m_bPlaying = true;
    m_nSpeed = 5;
}

// --- play modes

int ZTFacePlaybackWidget::sendPlayMode(const QString& operation)
{
    if (!m_pDev || !m_pPlayHandle)
        return -1;
    const QJsonObject o{{QStringLiteral("operation type"), operation}, {QStringLiteral("isFeldin"), 0}};
    return m_pDev->setPlayMode(m_pPlayHandle, QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
}

void ZTFacePlaybackWidget::pause(const QString& operation)
{
    if (!m_bPlaying || !m_pChannel || !m_pDev)
        return;
    if (sendPlayMode(operation) >= 0)
        m_bPause = !m_bPause;
}

void ZTFacePlaybackWidget::sendSoundState()
{
    if (!m_pChannel || !m_pPlayHandle || !m_pDev)
        return;
    m_bSoundOn = !m_bSoundOn;
    if (m_pDev->soundControl(m_pPlayHandle, m_bSoundOn ? 1 : 0) == -1)
        m_bSoundOn = !m_bSoundOn;
}

void ZTFacePlaybackWidget::sendVolume(int volume)
{
    if (!m_pChannel || !m_pPlayHandle || !m_pDev)
        return;
    m_pDev->setVolume(m_pPlayHandle, volume);
}

void ZTFacePlaybackWidget::openSound()
{
    sendSoundState();
}

void ZTFacePlaybackWidget::closeSound()
{
    sendSoundState();
}

void ZTFacePlaybackWidget::setSound(int volume)
{
    sendVolume(volume);
}

void ZTFacePlaybackWidget::OnPauseBtnClick()
{
    pause(QStringLiteral("pause"));
    if (m_bPause) {
        m_pBtnPlay->setEnabled(true);
        m_pBtnPause->setEnabled(false);
        m_pLabSpeed->clear();
    }
    m_pFrameCtrFacePB->update();
}

void ZTFacePlaybackWidget::OnSingleBtnClick()
{
    m_pBtnPlay->setEnabled(true);
    m_pFrameCtrFacePB->update();
    if (!m_pChannel || !m_pDev || !m_pPlayHandle)
        return;
    if (sendPlayMode(QStringLiteral("single frame")) == 0) {
        m_bSingleFrame = true;
        m_pLabSpeed->setText(LoadStringFromID(247));
    }
}

void ZTFacePlaybackWidget::speedStep(bool faster)
{
    m_pBtnPlay->setEnabled(true);
    m_pFrameCtrFacePB->update();
    if (!m_bPlaying || !m_pChannel)
        return;
    unsigned kept = m_nSpeed;
    if (m_bSingleFrame) {
        m_bSingleFrame = false;
        m_nSpeed = faster ? 7 : 3;
        kept = faster ? 6 : 4;
    } else if (faster) {
        if (m_nSpeed >= 9)
            return;
        ++m_nSpeed;
    } else {
        if (m_nSpeed <= 1)
            return;
        --m_nSpeed;
    }
    if (setSpeedOrder(m_nSpeed) < 0)
        m_nSpeed = kept;
}

void ZTFacePlaybackWidget::OnSlowBtnClick()
{
    speedStep(false);
}

void ZTFacePlaybackWidget::OnFastBtnClick()
{
    speedStep(true);
}

int ZTFacePlaybackWidget::setSpeedOrder(unsigned step)
{
    const QString text = QLatin1String(step >= 1 && step <= 9 ? kPanelSpeedSteps[step] : kPanelSpeedSteps[0]);
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString operation = text.left(colon), label = text.mid(colon + 1);
    if (!m_pDev)
        return -1;
    const int r = sendPlayMode(operation);
    if (r < 0)
        return r;
    if (label != QLatin1String("normal")) {
        m_pLabSpeed->setText(label);
    } else {
        m_pBtnPlay->setEnabled(false);
        m_pLabSpeed->clear();
    }
    return r;
}

// --- relay limit and stop

void ZTFacePlaybackWidget::onRelayLimit()
{
    if (!m_pPlayHandle)
        return;
    Msg().Popinfo(LoadStringFromID(996), 0);
    OnStopBtnClick();
}

void ZTFacePlaybackWidget::setIdleLook()
{
    m_pWidgetPic->show();
    m_pWidgetVideo->hide();
    if (m_bAttendance) {
        m_pBtnPlay->setEnabled(false);
        m_pBtnFullScreen->setEnabled(false);
    } else {
        m_pBtnPlay->setEnabled(m_pChannel != nullptr);
    }
    for (SSToolButton* b : {m_pBtnSlow, m_pBtnPause, m_pBtnStop, m_pBtnFast, m_pBtnSingle, m_pBtnSound})
        b->setEnabled(false);
    m_pFrameCtrFacePB->update();
}

void ZTFacePlaybackWidget::OnStopBtnClick()
{
    // A stopped playback never lets an old limit cut a later one short.
    m_pRelayTimer->stop();
    if (m_volWid->isOn())
        emit openOrCloseSoundSig();
    m_volWid->hide();
    m_bPlaying = false;
    m_bPause = false;
    m_nSpeed = 5;
    m_pWidgetVideo->setRender(false);
    if (m_pDev && m_pPlayHandle) {
        m_pDev->stopRemotePlay(m_pPlayHandle);
        m_pLabSpeed->clear();
        if (ZTLog* log = ZTLog::instance())
            log->StopRemotePlaybackOperation(m_pChannel.data());
    }
    m_pPlayHandle = nullptr;
    setIdleLook();
}

void ZTFacePlaybackWidget::stopPlayBackStream(qint64 deviceId, qint64 channel)
{
    DeviceIteminfo* d = device();
    if (!d || deviceId != qint64(d->m_ID))
        return;
    if (channel == -1 || channel == qint64(m_pChannel->m_chNo))
        OnStopBtnClick();
}

// --- sound

void ZTFacePlaybackWidget::OnSoundBtnClick()
{
    if (m_volWid->isHidden()) {
        if (m_bPlaying) {
            m_volWid->show();
            m_volWid->setShownMark(true);
        }
    } else {
        m_volWid->hide();
        m_volWid->setShownMark(false);
    }
    m_pFrameCtrFacePB->update();
}

void ZTFacePlaybackWidget::setSoundResp(bool on)
{
    qCDebug(ztDebugLog) << "Widget_Playback::setSoundResp: " << (on ? "true" : "false");
    if (on) {
        if (m_pChannel) {
            sendSoundState();
            sendVolume(m_volWid->volume());
        }
        setPanelImage(m_pBtnSound, "playback/Controlbar_volume");
    } else {
        sendSoundState();
        setPanelImage(m_pBtnSound, "playback/Controlbar_mute");
    }
}

void ZTFacePlaybackWidget::setVolumeResp(int volume)
{
    sendVolume(volume);
}

// --- device events

void ZTFacePlaybackWidget::customEvent(QEvent* event)
{
    const int type = int(event->type());
    if (type != DevEvent_RecordByDay && type != DevEvent_RemotePlayback)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    const char* text = e->GetData();
    const QJsonObject o = text ? QJsonDocument::fromJson(QByteArray(text)).object() : QJsonObject();
    if (type == DevEvent_RecordByDay) {
        if (!o.isEmpty()) {
            m_bRecFound = true;
            return;
        }
        for (auto it = m_searchRecords.begin(); it != m_searchRecords.end(); ++it)
            if (it->get() == e->GetUser()) {
                m_searchRecords.erase(it);
                break;
            }
        if (m_bRecFound) {
            m_bRecFound = false;
            searchRecFile();
        } else {
            Msg().warning(LoadStringFromID(154));
        }
        return;
    }
    if (o.isEmpty()) {
        Msg().warning(LoadStringFromID(154));
        return;
    }
    const QString status = o.value(QStringLiteral("status")).toString();
    qCDebug(ztDebugLog) << "faceid status:" << status;
    if (status == QLatin1String("file play end"))
        OnStopBtnClick();
    else if (status == QLatin1String("device playback"))
        Msg().error(LoadStringFromID(1146));
}

bool ZTFacePlaybackWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWidgetPic && event->type() == QEvent::MouseButtonPress && !m_pWidgetPic->m_picData.isEmpty())
        emit OnFullScreenReq();
    return QWidget::eventFilter(watched, event);
}
