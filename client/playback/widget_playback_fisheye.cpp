#include "widget_playback_fisheye.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "recfile_info.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "waitingdialog.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztfisheyemodewidget.h"
#include "zttimescale.h"
#include "ztvolumewidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
constexpr int kSearchTimeoutMs = 90000;
constexpr unsigned int kAllTypes = 0xFFFFFFFFu;
constexpr int kSearchNotStartedText = 10283;

QString png(const QString& name)
{
    return ResFun::GetPngResUrlByName(name, true);
}

DateTime toPacked(const QDateTime& t)
{
    return makeRecDateTime(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                           t.time().second());
}
} // namespace

Widget_Playback_Fisheye::Widget_Playback_Fisheye(QWidget* parent, long long mode)
    : Widget_DialogBase(parent), m_nMode(mode)
{
    CreateWidget();
    m_pSearchTimer = new QTimer(this);
    m_pSearchTimer->setObjectName(QStringLiteral("fisheyeSearchTimer"));
    m_pSearchTimer->setSingleShot(true);
    m_pSearchTimer->setInterval(int(ZtTimeScale::ms(kSearchTimeoutMs)));
    InitWindows();
    CreateConnection();
}

Widget_Playback_Fisheye::~Widget_Playback_Fisheye()
{
    if (m_bCursorPushed)
        QApplication::restoreOverrideCursor();
    stopSearch();
    m_pVideo->stop();
    StopWaitForDialg();
}

void Widget_Playback_Fisheye::CreateWidget()
{
    setObjectName(QStringLiteral("Widget_Playback_Fisheye"));
    setWindowTitle(tr("Form"));
    resize(861, 606);
    setMinimumWidth(680);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins m = top->contentsMargins();
    top->setContentsMargins(0, m.top(), m.right(), m.bottom());
    m_pSide = new QWidget(this);
    m_pSide->setObjectName(QStringLiteral("widget"));
    auto* side = new QVBoxLayout(m_pSide);
    side->setObjectName(QStringLiteral("verticalLayout_4"));
    side->setContentsMargins(0, 0, 0, 0);
    m_pFisheyeWidget = new ZTFisheyeModeWidget(m_pSide);
    m_pFisheyeWidget->setObjectName(QStringLiteral("fisheyeWidget"));
    side->addWidget(m_pFisheyeWidget);
    m_pPTZWidget = new QWidget(m_pSide);
    m_pPTZWidget->setObjectName(QStringLiteral("PTZWidget"));
    side->addWidget(m_pPTZWidget);
    top->addWidget(m_pSide, 1);
    m_pVideo = new Widget_Playback_Video(this, nullptr);
    m_pVideo->setObjectName(QStringLiteral("videoWidget"));
    m_pVideo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pVideo->setFrameShape(QFrame::StyledPanel);
    m_pVideo->setFrameShadow(QFrame::Raised);
    top->addWidget(m_pVideo, 4);
    outer->addLayout(top, 3);

    auto* bottom = new QVBoxLayout;
    bottom->setObjectName(QStringLiteral("verticalLayout_2"));
    m_pControlBar = new QFrame(this);
    m_pControlBar->setObjectName(QStringLiteral("m_pControlBar"));
    m_pControlBar->setFixedHeight(60);
    m_pControlBar->setFrameShape(QFrame::StyledPanel);
    m_pControlBar->setFrameShadow(QFrame::Raised);
    m_pControlBar->setAutoFillBackground(true);
    m_pControlBar->setStyleSheet(QString());
    auto* bar = new QHBoxLayout(m_pControlBar);
    bar->setObjectName(QStringLiteral("horizontalLayout_2"));
    bar->setSpacing(12);
    bar->setContentsMargins(0, 0, 0, 0);
    auto button = [this](const char* name) {
        auto* b = new SSToolButton(m_pControlBar, false);
        b->setObjectName(QLatin1String(name));
        b->setIconSize(QSize(30, 30));
        return b;
    };
    auto spacer = [bar] { bar->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum)); };
    spacer();
    bar->addWidget(m_downloadBtn = button("downloadBtn"));
    bar->addWidget(m_clipVideoBtn = button("clipVideoBtn"));
    spacer();
    bar->addWidget(m_slowBtn = button("slowBtn"));
    bar->addWidget(m_playBtn = button("playBtn"));
    m_playBtn->setIconSize(QSize(32, 30));
    bar->addWidget(m_pauseBtn = button("pauseBtn"));
    bar->addWidget(m_stopBtn = button("stopBtn"));
    bar->addWidget(m_fastBtn = button("fastBtn"));
    bar->addWidget(m_singleStepBtn = button("single_stepBtn"));
    bar->addWidget(m_pBtnPlayControl = button("m_pBtnPlayControl"));
    spacer();
    bar->addWidget(m_fisheyeBtn = button("fisheyeBtn"));
    m_volWid = new ZtVolumeWidget(m_pControlBar);
    m_volWid->setObjectName(QStringLiteral("m_volWid"));
    bar->addWidget(m_volWid);
    bar->addWidget(m_soundBtn = button("soundBtn"));
    bar->addWidget(m_captureBtn = button("captureBtn"));
    bar->addWidget(m_recordBtn = button("recordBtn"));
    bar->addWidget(m_zoomBtn = button("zoomBtn"));
    m_pSpeed = new QLabel(m_pControlBar);
    m_pSpeed->setObjectName(QStringLiteral("Speed"));
    bar->addWidget(m_pSpeed);
    spacer();
    bottom->addWidget(m_pControlBar);
    m_pTimeCtrl = new Widget_Playback_TimeCtrl(this);
    m_pTimeCtrl->setObjectName(QStringLiteral("timeCtrl"));
    m_pTimeCtrl->setMinimumHeight(55);
    m_pTimeCtrl->setMaximumHeight(65);
    bottom->addWidget(m_pTimeCtrl);
    outer->addLayout(bottom);
}

void Widget_Playback_Fisheye::setButtonImage(SSToolButton* b, const QString& image, int kind)
{
    b->setBorderImage(png(image), 3, 48, kind, 0);
    if (b == m_pBtnPlayControl)
        m_strSpeedImage = image;
    else if (b == m_playBtn)
        m_strPlayImage = image;
}

void Widget_Playback_Fisheye::InitWindows()
{
    const bool event = m_nMode != 0;
    m_pVideo->hideTitleBar();
    if (event) {
        m_pTimeCtrl->SetFaceModeState(true);
        m_fisheyeBtn->setToolTip(LoadStringFromID(88));
    } else {
        m_zoomBtn->hide();
        m_downloadBtn->hide();
        m_clipVideoBtn->hide();
        m_pVideo->openFisheyeMode();
        m_fisheyeBtn->setToolTip(LoadStringFromID(222));
    }
    m_pVideo->installEventFilter(this);
    m_pVideo->setTimeControl(m_pTimeCtrl);
    m_pTimeCtrl->setSearchChlNum(1);

    struct Spec {
        SSToolButton* b;
        const char* image;
        int tip;
    } const specs[] = {
        {m_fisheyeBtn, "fisheye/Fisheye", 0},   {m_playBtn, "playback/Play", 193},
        {m_stopBtn, "playback/Stop", 269},      {m_pauseBtn, "playback/Pause", 178},
        {m_slowBtn, "playback/slower", 249},    {m_fastBtn, "playback/Forward", 82},
        {m_captureBtn, "playback/Snap", 30},    {m_zoomBtn, "playback/Zoom", 318},
        {m_singleStepBtn, "playback/Single", 247}, {m_recordBtn, "playback/Record", 207},
        {m_clipVideoBtn, "playback/Cut", 41},   {m_downloadBtn, "playback/Download", 73},
    };
    for (const Spec& s : specs) {
        setButtonImage(s.b, QLatin1String(s.image));
        if (s.tip)
            s.b->setToolTip(LoadStringFromID(s.tip));
    }
    setButtonImage(m_pBtnPlayControl, QStringLiteral("playback/faster_nor"), 0);
    m_soundBtn->setToolTip(LoadStringFromID(256));
    if (m_volWid->isOn()) {
        m_pVideo->openSound();
        m_pVideo->setVolume(m_volWid->volume());
        setButtonImage(m_soundBtn, QStringLiteral("playback/Volume"));
    } else {
        setButtonImage(m_soundBtn, QStringLiteral("playback/Mute"));
    }
    m_pauseBtn->hide();
    m_downloadBtn->hide();
    m_clipVideoBtn->hide();
    if (!event)
        m_pBtnPlayControl->hide();
    m_fisheyeMode = ztFISHEYE_COMB_TYPE_E(0);
}

void Widget_Playback_Fisheye::CreateConnection()
{
    m_volWid->hide();
    connect(m_volWid, &ZtVolumeWidget::setVolumeReq, this, &Widget_Playback_Fisheye::setVolumeResp);
    connect(m_volWid, &ZtVolumeWidget::SoundControlReq, this, &Widget_Playback_Fisheye::setSoundResp);
    connect(this, &Widget_Playback_Fisheye::openOrCloseSoundSig, m_volWid, &ZtVolumeWidget::openOrCloseSound);
    connect(m_playBtn, &QAbstractButton::clicked, this, &Widget_Playback_Fisheye::playOrPause);
    connect(m_stopBtn, &QAbstractButton::clicked, this, [this] {
        if (m_volWid->isOn())
            emit openOrCloseSoundSig();
        m_volWid->hide();
        m_pVideo->stop();
        setPlayOrPauseState(false);
    });
    connect(m_pauseBtn, &QAbstractButton::clicked, this, [this] { m_pVideo->pause(QStringLiteral("pause")); });
    connect(m_slowBtn, &QAbstractButton::clicked, this, [this] {
        m_pVideo->slower();
        updateSpeed(static_cast<unsigned char>(m_pVideo->m_nSlowStep));
        setPlayOrPauseState(false);
    });
    connect(m_fastBtn, &QAbstractButton::clicked, this, [this] {
        m_pVideo->faster();
        updateSpeed(static_cast<unsigned char>(m_pVideo->m_nFastStep));
        setPlayOrPauseState(false);
    });
    connect(m_singleStepBtn, &QAbstractButton::clicked, this, [this] {
        m_pVideo->single();
        updateSpeed(10);
        setPlayOrPauseState(false);
    });
    connect(m_zoomBtn, &QAbstractButton::clicked, m_pVideo, &Widget_Playback_Video::videoZoom);
    connect(m_captureBtn, &QAbstractButton::clicked, m_pVideo, &Widget_Playback_Video::capture);
    connect(m_soundBtn, &QAbstractButton::clicked, this, [this] {
        if (m_volWid->isVisible()) {
            m_volWid->hide();
            m_volWid->setShownMark(false);
        } else if (m_pVideo->m_bPlaying) {
            m_volWid->show();
            m_volWid->setShownMark(true);
        }
    });
    connect(m_recordBtn, &QAbstractButton::clicked, this, [this] {
        m_pVideo->record();
        setRecordLook();
    });
    connect(m_fisheyeBtn, &QAbstractButton::clicked, this, &Widget_Playback_Fisheye::fisheyeButton);
    connect(m_pVideo, &Widget_Playback_Video::updateFisheyeWidgetSpeed, this, &Widget_Playback_Fisheye::updateSpeed);
    connect(m_pVideo, &Widget_Playback_Video::stopRepeatVistorPlaybackSig, this, [this] {
        setPlayOrPauseState(false);
        setButtonImage(m_recordBtn, QStringLiteral("playback/Record"));
    });
    connect(m_pVideo, &Widget_Playback_Video::otherClientPbNow, this, [this] { setPlayOrPauseState(false); });
    connect(m_pVideo, &Widget_Playback_Video::fisheyeModeFrameChanged, this, [this] {
        if (m_fisheyeMode != 0)
            m_pVideo->setFisheyeModeRsp(m_fisheyeMode);
    });
    connect(m_pTimeCtrl, &Widget_Playback_TimeCtrl::SendChangePos, this,
            [this](QTime t, int) { m_pVideo->changeVideoPlayTime(t); });
    connect(m_pFisheyeWidget, &ZTFisheyeModeWidget::setFisheyeModeReq, this, [this](ztFISHEYE_COMB_TYPE_E mode) {
        m_fisheyeMode = mode;
        m_pVideo->setFisheyeModeRsp(mode);
    });
    connect(m_pTimeCtrl, &Widget_Playback_TimeCtrl::RecfileOutOfBounds, this, [this](int window) {
        if (window != m_pVideo->getWndIndex())
            return;
        m_pVideo->stop();
        setPlayOrPauseState(false);
    });
    connect(m_pSearchTimer, &QTimer::timeout, this, &Widget_Playback_Fisheye::searchTimeOut);
}

// --- looks

void Widget_Playback_Fisheye::setPlayOrPauseState(bool playing)
{
    m_playBtn->setToolTip(LoadStringFromID(playing ? 178 : 193));
    setButtonImage(m_playBtn, playing ? QStringLiteral("playback/Pause") : QStringLiteral("playback/Play"));
}

QString Widget_Playback_Fisheye::speedImage(int step)
{
    static const char* const images[] = {"playback/slower_16", "playback/slower_8", "playback/slower_4",
                                         "playback/slower_2",  "playback/faster_nor", "playback/faster_2",
                                         "playback/faster_4",  "playback/faster_8", "playback/faster_16",
                                         "playback/SingleShow"};
    return step >= 1 && step <= 10 ? QLatin1String(images[step - 1]) : QStringLiteral("playback/faster_nor");
}

void Widget_Playback_Fisheye::updateSpeed(unsigned char step)
{
    setButtonImage(m_pBtnPlayControl, speedImage(step), 0);
}

void Widget_Playback_Fisheye::setRecordLook()
{
    m_recordBtn->setToolTip(LoadStringFromID(207));
    setButtonImage(m_recordBtn, m_pVideo->m_bRecording ? QStringLiteral("playback/Recording")
                                                       : QStringLiteral("playback/Record"));
}

QColor Widget_Playback_Fisheye::recordColor(unsigned int type)
{
    // No edition swaps the player's colours.
    return Widget_Playback_TimeCtrl::recordTypeColor(type, false);
}

// --- for the hosts

void Widget_Playback_Fisheye::SetPBChannel(ztChannelData* channel, int window, bool soundWasOn)
{
    m_pVideo->setChannel(channel);
    m_pVideo->openFisheyeMode();
    m_pVideo->setWndIndex(window);
    m_pVideo->m_bHosted = true;
    m_pVideo->m_bSoundOnRestore = soundWasOn;
    m_pChannel = channel;
}

void Widget_Playback_Fisheye::SetRecordFile(_WndInfo* row)
{
    m_pTimeCtrl->AddWndRecTimeFish(row);
}

void Widget_Playback_Fisheye::setStartRecoedInfo(const QString& begin, const QString& end,
                                                 const QString& streamType, unsigned int recordType)
{
    m_pVideo->setStartRecoedInfo(begin, end, streamType, recordType);
    if (m_pVideo->play()) {
        m_pVideo->setFisheyeModeRsp(m_fisheyeMode);
        setPlayOrPauseState(true);
    }
}

void Widget_Playback_Fisheye::setCurPlayTime(QTime t)
{
    if (t.isValid())
        m_pVideo->changeVideoPlayTime(t);
}

void Widget_Playback_Fisheye::SetDisableLayout()
{
    m_pSide->hide();
}

void Widget_Playback_Fisheye::openFisheye()
{
    m_pVideo->openFisheyeMode();
}

void Widget_Playback_Fisheye::ResetAllRocord()
{
    if (m_volWid->isOn())
        emit openOrCloseSoundSig();
    m_volWid->hide();
    m_pVideo->stop();
    setPlayOrPauseState(false);
    m_pTimeCtrl->ClearWndRecFile(0);
}

void Widget_Playback_Fisheye::setVolumeResp(int volume)
{
    m_pVideo->setVolume(volume);
}

void Widget_Playback_Fisheye::setSoundResp(bool on)
{
    if (on) {
        m_pVideo->openSound();
        m_pVideo->setVolume(m_volWid->volume());
        m_soundBtn->setToolTip(LoadStringFromID(256));
        setButtonImage(m_soundBtn, QStringLiteral("playback/Volume"));
    } else {
        m_pVideo->closeSound();
        setButtonImage(m_soundBtn, QStringLiteral("playback/Mute"));
    }
    qCDebug(ztDebugLog) << "fisheye player sound" << on;
}

void Widget_Playback_Fisheye::playOrPause()
{
    switch (m_pVideo->m_nPlayState) {
    case 0:
        if (m_pVideo->play()) {
            m_pVideo->setFisheyeModeRsp(m_fisheyeMode);
            m_pVideo->openFisheyeMode();
            setPlayOrPauseState(true);
        }
        break;
    case 1:
        if (m_pVideo->normalPlay() == 0) {
            updateSpeed(5);
            setPlayOrPauseState(true);
        }
        break;
    case 2:
        m_pVideo->pause(QStringLiteral("pause"));
        if (m_pVideo->m_bPaused)
            setPlayOrPauseState(false);
        break;
    default: break;
    }
}

void Widget_Playback_Fisheye::fisheyeButton()
{
    if (m_nMode != 0) {
        m_pVideo->openFisheyeMode();
        return;
    }
    m_fisheyeMode = ztFISHEYE_COMB_TYPE_E(0);
    const QTime t = m_pTimeCtrl->getCurPlayTime(-1);
    m_nSavedPlayTime = t.isValid() ? t.msecsSinceStartOfDay() : -1;
    m_pVideo->stop();
    m_pFisheyeWidget->restoreFishMode();
    m_pTimeCtrl->ClearWndRecFile(m_pVideo->getWndIndex());
    m_soundBtn->setToolTip(LoadStringFromID(256));
    setButtonImage(m_soundBtn, QStringLiteral("playback/Mute"));
    setRecordLook();
    setPlayOrPauseState(false);
    emit restoreRequest();
}

// --- the record search

bool Widget_Playback_Fisheye::clipToSpan(const QDateTime& spanBegin, const QDateTime& spanEnd,
                                         const QDateTime& recBegin, const QDateTime& recEnd,
                                         QList<QPair<QDateTime, QDateTime>>& parts)
{
    parts.clear();
    if (!recBegin.isValid() || !recEnd.isValid() || recEnd < spanBegin || recBegin > spanEnd || recEnd < recBegin)
        return false;
    QDateTime b = qMax(recBegin, spanBegin);
    const QDateTime e = qMin(recEnd, spanEnd);
    // The time line draws times of day: a part per day of the span.
    while (b.date() < e.date()) {
        parts.append(qMakePair(b, QDateTime(b.date(), QTime(23, 59, 59))));
        b = QDateTime(b.date().addDays(1), QTime(0, 0, 0));
    }
    parts.append(qMakePair(b, e));
    return true;
}

void Widget_Playback_Fisheye::stopSearch()
{
    m_pSearchTimer->stop();
    if (m_pChannel)
        if (DeviceIteminfo* d = m_pChannel->getDevice())
            if (m_pChannel->m_recordDayId && !m_pending.isEmpty())
                m_pChannel->stopRemoteRecordSearch(d->facade(), 0);
    // After the stop no answer of it is posted any more; drop those queued,
    // so that no freed context is ever looked at.
    QCoreApplication::removePostedEvents(this, DevEvent_RecordByDay);
    qDeleteAll(m_pending);
    m_pending.clear();
}

void Widget_Playback_Fisheye::searchRecFile(ztChannelData* channel, int window, QDateTime begin, QDateTime end)
{
    m_nFinished = 0;
    m_fisheyeBtn->hide();
    m_pFisheyeWidget->hide();
    m_pPTZWidget->hide();
    m_pVideo->m_bHosted = true;
    // A replaced search is stopped and its answers dropped.
    stopSearch();
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    devBase* facade = d ? d->facade() : nullptr;
    if (!facade) {
        searchNotStarted();
        return;
    }
    m_pChannel = channel;
    if (m_nMode != 0) {
        ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
        m_captureBtn->setEnabled(rights && rights->isPermissionChannelCapture(channel));
        m_recordBtn->setEnabled(rights && rights->isPermissionChannelRecord(channel));
    }
    channel->stopRemoteRecordSearch(facade, 0);
    auto* context = new SearchContext{this, window};
    m_pVideo->setWndIndex(window);
    m_pVideo->setChannel(channel);
    m_spanBegin = begin;
    m_spanEnd = end < begin.addSecs(30) ? begin.addSecs(30) : end;
    qCDebug(ztDebugLog) << "fisheye player search from" << m_spanBegin.toString(QLatin1String(kTimeFormat));
    QJsonObject o;
    o.insert(QStringLiteral("channel"), double(channel->m_chNo));
    o.insert(QStringLiteral("record type"), double(kAllTypes));
    o.insert(QStringLiteral("stream type"), QStringLiteral("main stream"));
    o.insert(QStringLiteral("end time"), m_spanEnd.toString(QLatin1String(kTimeFormat)));
    o.insert(QStringLiteral("begin time"), m_spanBegin.toString(QLatin1String(kTimeFormat)));
    if (d->m_pParamWrap && d->m_pParamWrap->isNewRecordSearch())
        o.insert(QStringLiteral("detail info"), true);
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    _Record_Params_ p;
    p.receiver = this;
    p.user = context;
    p.json = json.constData();
    m_pending << context;
    void* handle = facade->searchRecordByDay(p);
    if (!handle) {
        m_pending.removeAll(context);
        delete context;
        searchNotStarted();
        return;
    }
    channel->setRecordDayID(handle);
    // A device that never ends the search must not leave the player waiting.
    m_pSearchTimer->start();
}

void Widget_Playback_Fisheye::searchNotStarted()
{
    // Its owner waits for this answer to show the player or let it go; it
    // comes once the call that asked has returned, as a search's would.
    QTimer::singleShot(0, this, [this] {
        Msg().warning(LoadStringFromID(kSearchNotStartedText));
        emit getRecSuccess(false);
    });
}

void Widget_Playback_Fisheye::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_RecordByDay)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    auto* context = static_cast<SearchContext*>(e->GetUser());
    // Only answers of the running search count; others are never looked at.
    if (!context || !m_pending.contains(context))
        return;
    const char* data = e->GetData();
    const QJsonObject o = data ? QJsonDocument::fromJson(QByteArray(data)).object() : QJsonObject();
    if (o.isEmpty())
        onSearchEnd();
    else
        onRecord(context, o);
}

void Widget_Playback_Fisheye::onRecord(SearchContext* context, const QJsonObject& o)
{
    const QString time = o.value(QStringLiteral("time")).toString();
    if (time.size() < 41)
        return;
    // The device's wall-clock times, read in the span's own time spec: a
    // span in UTC (a face card's) against times read as local would compare
    // instants hours apart.
    QDateTime b = QDateTime::fromString(time.mid(0, 19), QLatin1String(kTimeFormat));
    QDateTime e = QDateTime::fromString(time.mid(22, 19), QLatin1String(kTimeFormat));
    b.setTimeSpec(m_spanBegin.timeSpec());
    e.setTimeSpec(m_spanBegin.timeSpec());
    QList<QPair<QDateTime, QDateTime>> parts;
    if (!clipToSpan(m_spanBegin, m_spanEnd, b, e, parts))
        return;
    const quint32 type = quint32(o.value(QStringLiteral("type")).toDouble());
    for (const auto& part : parts) {
        _recfile_info_t r;
        r.searchIndex = quint32(o.value(QStringLiteral("index")).toDouble());
        r.fillColor = recordColor(type);
        r.begin = toPacked(part.first);
        r.end = toPacked(part.second);
        r.recordType = type;
        r.size = quint32(o.value(QStringLiteral("size")).toDouble());
        m_pTimeCtrl->AddWndRecTime(int(context->window), r, type);
    }
}

void Widget_Playback_Fisheye::onSearchEnd()
{
    ++m_nFinished;
    if (m_nFinished >= m_pending.size()) {
        stopSearch();
        StopWaitForDialg();
    }
    m_pVideo->setStartRecoedInfo(m_spanBegin.toString(QLatin1String(kTimeFormat)),
                                 m_spanEnd.toString(QLatin1String(kTimeFormat)), QStringLiteral("main stream"),
                                 kAllTypes);
    if (m_pTimeCtrl->getAllRecFilesCount(0) <= 0) {
        Msg().warning(LoadStringFromID(154));
        emit getRecSuccess(false);
        return;
    }
    m_pVideo->play();
    setPlayOrPauseState(true);
    emit getRecSuccess(true);
}

void Widget_Playback_Fisheye::StartWaitForDialg() {}

void Widget_Playback_Fisheye::StopWaitForDialg()
{
    qDeleteAll(m_pending);
    m_pending.clear();
    m_pSearchTimer->stop();
    if (WaitingDialog* dlg = m_pWaitDlg) {
        m_pWaitDlg = nullptr;
        dlg->Stop();
        delete dlg;
    }
}

void Widget_Playback_Fisheye::searchTimeOut()
{
    // An unended search ends as if nothing was found.
    if (m_pending.isEmpty())
        return;
    stopSearch();
    StopWaitForDialg();
    m_pTimeCtrl->ClearWndRecFile(m_pVideo->getWndIndex());
    m_pVideo->setStartRecoedInfo(m_spanBegin.toString(QLatin1String(kTimeFormat)),
                                 m_spanEnd.toString(QLatin1String(kTimeFormat)), QStringLiteral("main stream"),
                                 kAllTypes);
    Msg().warning(LoadStringFromID(154));
    emit getRecSuccess(false);
}

bool Widget_Playback_Fisheye::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pVideo && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        QCursor cursor(Qt::ArrowCursor);
        if (event->type() == QEvent::Enter && m_pVideo->m_bZoomMode) {
            const QPixmap pm(png(QStringLiteral("preview/zoom_mouse_icon")));
            if (!pm.isNull())
                cursor = QCursor(pm, pm.width() / 2, pm.height() / 2);
        }
        // One cursor of ours on the application's stack at a time.
        if (m_bCursorPushed) {
            QApplication::changeOverrideCursor(cursor);
        } else {
            QApplication::setOverrideCursor(cursor);
            m_bCursorPushed = true;
        }
        if (event->type() == QEvent::Leave) {
            QApplication::restoreOverrideCursor();
            m_bCursorPushed = false;
        }
    }
    return Widget_DialogBase::eventFilter(watched, event);
}
