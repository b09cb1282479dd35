#include "widget_localplayback_controlbar.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_localplayback_video.h"
#include "widget_video_controlbar.h"
#include "ztcuruserright.h"

#include <QGuiApplication>

Widget_LocalPlayback_Controlbar::Widget_LocalPlayback_Controlbar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_LocalPlayback_Controlbar"));
    CreateWidget();
    CreateConnection();
}

Widget_LocalPlayback_Controlbar::~Widget_LocalPlayback_Controlbar()
{
    // The strip may live in a window by now; it goes with the bar.
    delete m_pVideoControlbar;
}

void Widget_LocalPlayback_Controlbar::setImage(SSToolButton* b, const char* name, int states)
{
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg")), 3, 32, states, 0);
}

void Widget_LocalPlayback_Controlbar::CreateWidget()
{
    struct Spec {
        SSToolButton** button;
        int tip;
        const char* image;
        int states;
        bool checkable;
    };
    const Spec specs[] = {
        {&m_pSnapBtn, 30, "preview/CtrBar_snap", 6, false},
        {&m_pSoundBtn, 256, "playback/Controlbar_mute", 6, true},
        {&m_pRecordBtn, 207, "playback/Controlbar_record", 6, false},
        {&m_pZoomBtn, 318, "preview/CtrBar_zoom", 7, false},
        {&m_pPlayBtn, 193, "playback/Controlbar_play", 6, true},
        {&m_pStopBtn, 269, "playback/Controlbar_stop", 6, true},
        {&m_pSingleBtn, 247, "playback/Controlbar_single", 6, true},
        {&m_pForwardBtn, 96, "playback/Controlbar_forward", 6, true},
        {&m_pBackwardBtn, 25, "playback/Controlbar_Backward", 6, true},
    };
    for (const Spec& s : specs) {
        auto* b = new SSToolButton(this, false);
        b->setObjectName(QStringLiteral("previewCtrBtn"));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(LoadStringFromID(s.tip));
        b->setCheckable(s.checkable);
        setImage(b, s.image, s.states);
        b->hide();
        *s.button = b;
    }
    m_recordImage = QStringLiteral("playback/Controlbar_record");
    QList<SSToolButton*> shown{m_pSnapBtn, m_pRecordBtn, m_pZoomBtn};
    m_pVideoControlbar = new Widget_Video_Controlbar(parentWidget(), shown, true);
    m_pVideoControlbar->setObjectName(QStringLiteral("previewControlBar"));
    m_pVideoControlbar->hide();
}

void Widget_LocalPlayback_Controlbar::CreateConnection()
{
    connect(m_pRecordBtn, &QAbstractButton::clicked, this, [this] {
        if (!m_pCurVideoWidget)
            return;
        m_pCurVideoWidget->setSelected(true);
        m_pCurVideoWidget->record();
        updateRecordState(m_pCurVideoWidget->m_bRecording);
    });
    connect(m_pZoomBtn, &QAbstractButton::clicked, this, [this] {
        if (!m_pCurVideoWidget)
            return;
        m_pCurVideoWidget->setSelected(true);
        m_pCurVideoWidget->zoom();
        if (!m_pCurVideoWidget->zoomMode())
            m_pZoomBtn->setChecked(false);
    });
    connect(m_pSnapBtn, &QAbstractButton::clicked, this, [this] {
        if (!m_pCurVideoWidget)
            return;
        m_pCurVideoWidget->setSelected(true);
        m_pCurVideoWidget->capture();
    });
}

void Widget_LocalPlayback_Controlbar::locateControlBar(Widget_LocalPlayback_Video* window)
{
    if (!window)
        return;
    if (m_pVideoControlbar->parentWidget() != window)
        m_pVideoControlbar->setParent(window);
    m_pVideoControlbar->setFixedWidth(window->width() - 2);
    m_pVideoControlbar->move(1, window->height() - m_pVideoControlbar->height() - 1);
}

void Widget_LocalPlayback_Controlbar::hideControlbar(bool hide)
{
    if (hide) {
        if (m_pVideoControlbar->isHidden())
            return;
        m_pVideoControlbar->hide();
        if (m_pVideoControlbar->isShowMenu())
            m_pVideoControlbar->setMenuHide();
        return;
    }
    if (!m_pCurVideoWidget)
        return;
    updateControlBar(m_pCurVideoWidget);
    m_pVideoControlbar->show();
    m_pVideoControlbar->raise();
    updateBtnZoomState();
}

void Widget_LocalPlayback_Controlbar::updateRecordState(bool recording)
{
    m_recordImage = recording ? QStringLiteral("playback/Controlbar_recording") : QStringLiteral("playback/Controlbar_record");
    setImage(m_pRecordBtn, recording ? "playback/Controlbar_recording" : "playback/Controlbar_record");
}

void Widget_LocalPlayback_Controlbar::updateBtnZoomState()
{
    if (!m_pCurVideoWidget)
        return;
    if (Model_ServiceLocator::isSupportVideoZoom(m_pCurVideoWidget->getChannel())) {
        m_pZoomBtn->show();
    } else {
        m_pZoomBtn->hide();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

void Widget_LocalPlayback_Controlbar::updateControlBar(Widget_LocalPlayback_Video* w)
{
    if (!w)
        return;
    m_pZoomBtn->setChecked(false);
    if (w->zoomMode()) {
        m_pZoomBtn->setChecked(true);
    }
    updateRecordState(w->m_bRecording);
    setImage(m_pSoundBtn, w->m_bSoundOn ? "playback/Controlbar_volume" : "playback/Controlbar_mute");
    const bool playing = w->m_bPlaying;
    if (m_bSyncMode) {
        for (SSToolButton* b : {m_pBackwardBtn, m_pPlayBtn, m_pStopBtn, m_pSingleBtn, m_pForwardBtn})
            b->setEnabled(false);
        m_pZoomBtn->setEnabled(playing);
    } else {
        m_pPlayBtn->setEnabled(true);
        for (SSToolButton* b : {m_pZoomBtn, m_pSoundBtn, m_pSingleBtn, m_pForwardBtn, m_pBackwardBtn, m_pStopBtn})
            b->setEnabled(playing);
        const bool showPause = playing && !w->m_bPause;
        m_pPlayBtn->setToolTip(LoadStringFromID(showPause ? 178 : 193));
        setImage(m_pPlayBtn, showPause ? "playback/Controlbar_pause" : "playback/Controlbar_play");
        m_bPlayShowsPause = showPause;
    }
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    m_pSnapBtn->setEnabled(playing && rights && rights->isPermissionChannelCapture(w->getChannel()));
    m_pRecordBtn->setEnabled(playing && rights && rights->isPermissionChannelRecord(w->getChannel()));
}

bool Widget_LocalPlayback_Controlbar::eventFilter(QObject* watched, QEvent* event)
{
    return QWidget::eventFilter(watched, event);
}
