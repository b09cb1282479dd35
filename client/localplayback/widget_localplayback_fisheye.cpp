#include "widget_localplayback_fisheye.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_localplayback_timectrl.h"
#include "widget_localplayback_video.h"
#include "ztcuruserright.h"
#include "ztfisheyemodewidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct ButtonSpec {
    const char* name;
    int tip;
    const char* image;
    int states;
    bool shown;
};

const ButtonSpec kButtons[] = {
    {"downloadBtn", 0, nullptr, 6, false},           {"clipVideoBtn", 0, nullptr, 6, false},
    {"slowBtn", 249, "playback/Backward", 6, true},  {"playBtn", 193, "playback/Play", 6, true},
    {"pauseBtn", 178, "playback/Pause", 6, false},   {"stopBtn", 269, "playback/Stop", 6, true},
    {"fastBtn", 82, "playback/Forward", 6, true},    {"single_stepBtn", 247, "playback/Single", 6, true},
    {"m_pBtnPlayControl", 0, "playback/faster_nor", 0, true}, {"fisheyeBtn", 222, "fisheye/Fisheye", 6, true},
    {"soundBtn", 256, "playback/Mute", 6, true},     {"captureBtn", 30, "playback/Snap", 6, true},
    {"recordBtn", 207, "playback/Record", 6, true},  {"zoomBtn", 318, "playback/Zoom", 6, false},
};

} // namespace

Widget_LocalPlayback_Fisheye::Widget_LocalPlayback_Fisheye(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_LocalPlayback_Fisheye"));
    setWindowTitle(tr("Form"));
    resize(920, 680);
    auto* v3 = new QVBoxLayout(this);
    v3->setObjectName(QStringLiteral("verticalLayout_3"));
    v3->setSpacing(2);
    v3->setContentsMargins(3, 3, 3, 3);
    auto* h = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* ptz = new QWidget(this);
    ptz->setObjectName(QStringLiteral("PTZWidget"));
    m_pModePanel = new ZTFisheyeModeWidget(this);
    m_pModePanel->setObjectName(QStringLiteral("fisheyeWidget"));
    left->addWidget(ptz);
    left->addWidget(m_pModePanel);
    m_pVideo = new Widget_LocalPlayback_Video(this, nullptr);
    m_pVideo->setObjectName(QStringLiteral("videoWidget"));
    m_pVideo->setFrameShape(QFrame::StyledPanel);
    m_pVideo->setFrameShadow(QFrame::Raised);
    h->addLayout(left, 1);
    h->addWidget(m_pVideo, 4);
    v3->addLayout(h, 3);
    auto* v2 = new QVBoxLayout;
    m_pControlBar = new QFrame(this);
    m_pControlBar->setObjectName(QStringLiteral("m_pControlBar"));
    m_pControlBar->setFixedHeight(60);
    m_pControlBar->setAutoFillBackground(true);
    m_pControlBar->setFrameShape(QFrame::StyledPanel);
    m_pControlBar->setFrameShadow(QFrame::Raised);
    auto* bar = new QHBoxLayout(m_pControlBar);
    bar->setSpacing(12);
    bar->setContentsMargins(0, 0, 0, 0);
    const auto spacer = [bar] { bar->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum)); };
    spacer();
    for (const ButtonSpec& b : kButtons) {
        auto* btn = new SSToolButton(m_pControlBar, false);
        btn->setObjectName(QLatin1String(b.name));
        btn->setIconSize(QLatin1String(b.name) == QLatin1String("playBtn") ? QSize(32, 30) : QSize(30, 30));
        if (b.tip)
            btn->setToolTip(LoadStringFromID(b.tip));
        if (b.image)
            setImage(btn, QLatin1String(b.image), b.states);
        btn->setVisible(b.shown);
        bar->addWidget(btn);
        const QString n = QLatin1String(b.name);
        if (n == QLatin1String("clipVideoBtn") || n == QLatin1String("m_pBtnPlayControl"))
            spacer();
    }
    auto* speed = new QLabel(m_pControlBar);
    speed->setObjectName(QStringLiteral("Speed"));
    bar->addWidget(speed);
    spacer();
    v2->addWidget(m_pControlBar);
    m_pTimeCtrl = new Widget_LocalPlayback_TimeCtrl(this);
    m_pTimeCtrl->setObjectName(QStringLiteral("timeCtrl"));
    v2->addWidget(m_pTimeCtrl);
    v3->addLayout(v2, 0);

    m_pVideo->setFisheyeView(true);
    m_pVideo->setTimeControl(m_pTimeCtrl);
    m_pTimeCtrl->setSearchChlNum(1);
    m_pTimeCtrl->setMinimumHeight(55);
    m_pTimeCtrl->setMaximumHeight(65);
    m_playImage = QStringLiteral("playback/Play");
    m_speedImage = QStringLiteral("playback/faster_nor");

    connect(button("playBtn"), &QAbstractButton::clicked, this, &Widget_LocalPlayback_Fisheye::playOrPause);
    connect(button("stopBtn"), &QAbstractButton::clicked, this, [this] {
        m_pVideo->stop();
        updateSpeed(5);
        setPlayOrPauseState(false);
    });
    connect(button("pauseBtn"), &QAbstractButton::clicked, this, [this] { m_pVideo->pause(QStringLiteral("pause")); });
    connect(button("slowBtn"), &QAbstractButton::clicked, this, [this] {
        m_pVideo->slower();
        updateSpeed(unsigned(m_pVideo->m_slowSpeed));
        setPlayOrPauseState(false);
    });
    connect(button("fastBtn"), &QAbstractButton::clicked, this, [this] {
        m_pVideo->faster();
        updateSpeed(unsigned(m_pVideo->m_fastSpeed));
        setPlayOrPauseState(false);
    });
    connect(button("single_stepBtn"), &QAbstractButton::clicked, this, [this] {
        m_pVideo->single();
        updateSpeed(10);
        setPlayOrPauseState(false);
    });
    connect(button("captureBtn"), &QAbstractButton::clicked, this, [this] { m_pVideo->capture(); });
    connect(button("soundBtn"), &QAbstractButton::clicked, this, [this] {
        if (m_pVideo->m_bSoundOn)
            m_pVideo->closeSound();
        else
            m_pVideo->openSound();
        SSToolButton* b = button("soundBtn");
        if (m_pVideo->m_bSoundOn) {
            setImage(b, QStringLiteral("playback/Volume"));
        } else {
            b->setToolTip(LoadStringFromID(256));
            setImage(b, QStringLiteral("playback/Mute"));
        }
    });
    connect(button("recordBtn"), &QAbstractButton::clicked, this, [this] {
        m_pVideo->record();
        SSToolButton* b = button("recordBtn");
        b->setToolTip(LoadStringFromID(207));
        setImage(b, m_pVideo->m_bRecording ? QStringLiteral("playback/Recording") : QStringLiteral("playback/Record"));
    });
    connect(button("fisheyeBtn"), &QAbstractButton::clicked, this, &Widget_LocalPlayback_Fisheye::closeView);
    connect(m_pTimeCtrl, &Widget_LocalPlayback_TimeCtrl::SendChangePos, this,
            [this](QTime t, int) { m_pVideo->changeVideoPlayTime(t); });
    connect(m_pModePanel, &ZTFisheyeModeWidget::setFisheyeModeReq, this, [this](FISHEYE_COMB_TYPE_E mode) {
        m_fisheyeMode = ztFISHEYE_COMB_TYPE_E(mode);
        m_pVideo->setFisheyeModeRsp(m_fisheyeMode);
    });
    connect(m_pVideo, &Widget_LocalPlayback_Video::fisheyeModeFrameChanged, this, [this] {
        if (int(m_fisheyeMode) != 0)
            m_pVideo->setFisheyeModeRsp(m_fisheyeMode);
    });
}

Widget_LocalPlayback_Fisheye::~Widget_LocalPlayback_Fisheye()
{
    m_pVideo->stop();
}

SSToolButton* Widget_LocalPlayback_Fisheye::button(const char* name) const
{
    return m_pControlBar->findChild<SSToolButton*>(QLatin1String(name));
}

void Widget_LocalPlayback_Fisheye::setImage(SSToolButton* b, const QString& image, int states)
{
    b->setBorderImage(ResFun::GetPngResUrlByName(image, true, QStringLiteral("svg")), 3, 48, states, 0);
}

void Widget_LocalPlayback_Fisheye::SetCurPlayVideoInfo(Widget_LocalPlayback_Video* src)
{
    if (!src)
        return;
    src->openFisheyeMode();
    m_pVideo->setTimeControl(m_pTimeCtrl);
    m_pVideo->setWndIndex(src->getWndIndex());
    m_pTimeCtrl->setCurSelWnd(src->getWndIndex());
    m_pVideo->setCurChannel(src->getChannel());
    m_pVideo->setSearchTimeInterval(src->searchBegin(), src->searchEnd());
    m_pVideo->m_strResumeTime = src->m_strResumeTime;
    m_pVideo->m_bRestoreSound = src->m_bSoundOn;
    m_pVideo->setFisheyeModeRecInfo(src->getRecordFileLs());
    setPlayOrPauseState(true);
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    button("captureBtn")->setEnabled(rights && rights->isPermissionChannelCapture(src->getChannel()));
    button("recordBtn")->setEnabled(rights && rights->isPermissionChannelRecord(src->getChannel()));
    setImage(button("recordBtn"), QStringLiteral("playback/Record"));
}

void Widget_LocalPlayback_Fisheye::setPlayOrPauseState(bool playing)
{
    SSToolButton* b = button("playBtn");
    b->setToolTip(LoadStringFromID(playing ? 178 : 193));
    m_playImage = playing ? QStringLiteral("playback/Pause") : QStringLiteral("playback/Play");
    setImage(b, m_playImage);
}

void Widget_LocalPlayback_Fisheye::updateSpeed(unsigned step)
{
    static const char* images[] = {"playback/faster_nor", "playback/slower_16", "playback/slower_8",
                                   "playback/slower_4",   "playback/slower_2",  "playback/faster_nor",
                                   "playback/faster_2",   "playback/faster_4",  "playback/faster_8",
                                   "playback/faster_16",  "playback/Single"};
    m_speedImage = QLatin1String(step <= 10 ? images[step] : images[0]);
    setImage(button("m_pBtnPlayControl"), m_speedImage, 0);
}

void Widget_LocalPlayback_Fisheye::playOrPause()
{
    switch (m_pVideo->m_playState) {
    case 0:
        m_pVideo->play(false);
        m_pVideo->setFisheyeModeRsp(m_fisheyeMode);
        setPlayOrPauseState(true);
        break;
    case 1:
        if (m_pVideo->normalPlay() == 0) {
            updateSpeed(5);
            setPlayOrPauseState(true);
        }
        break;
    case 2:
        m_pVideo->pause(QStringLiteral("pause"));
        if (m_pVideo->m_bPause)
            setPlayOrPauseState(false);
        break;
    default:
        break;
    }
}

void Widget_LocalPlayback_Fisheye::closeView()
{
    m_fisheyeMode = ztFISHEYE_COMB_TYPE_E(0);
    emit setCurTime(m_pVideo->titleTime());
    m_pVideo->stop();
    m_pModePanel->resetFishBtn();
    m_pTimeCtrl->ClearWndRecFile(m_pVideo->getWndIndex());
    emit restoreRequest();
}
