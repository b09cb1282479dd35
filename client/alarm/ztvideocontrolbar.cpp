/*
 * Offers three tool buttons that act on one PreviewVideo, held through a QPointer so that the bar
 * outlives a deleted window. A click runs a slot that checks the video and its channel and, for
 * snapshot and recording, the user's rights, before it calls the window. The bar connects to no
 * signal of the window, so its owner has to call updateButtonStatus() after a channel change.
 */
#include "ztvideocontrolbar.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewvideo.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztcuruserright.h"

#include <QHBoxLayout>

ZTVideoControlBar::ZTVideoControlBar(PreviewVideo* video, QWidget* parent) : QFrame(parent), m_video(video)
{
    setObjectName(QStringLiteral("EMappreviewBar"));
    // CreateWidget() must come first, as the following steps all use the buttons it makes.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
    updateButtonStatus();
}

void ZTVideoControlBar::CreateWidget()
{
    m_pSnap = new SSToolButton(this, false);
    m_pRecord = new SSToolButton(this, false);
    m_pZoom = new SSToolButton(this, false);
    m_pSnap->setObjectName(QStringLiteral("previewCtrBtn"));
    m_pRecord->setObjectName(QStringLiteral("previewCtrBtn"));
    m_pZoom->setObjectName(QStringLiteral("previewCtrBtn"));
}

void ZTVideoControlBar::CreateConnection()
{
    connect(m_pSnap, &QAbstractButton::clicked, this, &ZTVideoControlBar::doStartCapture);
    connect(m_pRecord, &QAbstractButton::clicked, this, &ZTVideoControlBar::doStartOrStopRecord);
    connect(m_pZoom, &QAbstractButton::clicked, this, &ZTVideoControlBar::doSwitchMagnifierMode);
}

void ZTVideoControlBar::CreateLayout()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 40, 0);
    row->setSpacing(6);
    // The leading stretch pushes the buttons to the right, where the 40 pixel margin keeps them
    // off the edge.
    row->addStretch();
    row->addWidget(m_pSnap);
    row->addWidget(m_pRecord);
    row->addWidget(m_pZoom);
}

void ZTVideoControlBar::SetStyle()
{
    for (SSToolButton* b : {m_pSnap, m_pRecord, m_pZoom}) {
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(20, 20);
    }
    m_pSnap->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("preview/CtrBar_snap"), true), 3, 32, 6, 0);
    m_pZoom->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("preview/CtrBar_zoom"), true), 3, 32, 7, 0);
    setRecordImage();
}

void ZTVideoControlBar::translateLanguage()
{
    m_pSnap->setToolTip(LoadStringFromID(30));
    m_pRecord->setToolTip(LoadStringFromID(207));
    m_pZoom->setToolTip(LoadStringFromID(318));
}

void ZTVideoControlBar::setVideo(PreviewVideo* video)
{
    // Null is accepted: the record image then returns to its idle form.
    m_video = video;
    updateButtonStatus();
}

void ZTVideoControlBar::setRecordImage()
{
    // The state is read from the window each time; the bar keeps no copy that could go stale.
    const bool recording = m_video && m_video->m_bRecording;
    m_pRecord->setBorderImage(
        ResFun::GetPngResUrlByName(recording ? QStringLiteral("playback/Controlbar_recording")
                                             : QStringLiteral("playback/Controlbar_record"),
                                   true),
        3, 32, 6, 0);
}

void ZTVideoControlBar::updateButtonStatus()
{
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    // Without a video the rights are asked about a null channel, and their answer sets the
    // buttons. Without a rights object both buttons are disabled. The zoom button is not touched
    // here.
    ztChannelData* channel = m_video ? m_video->channel() : nullptr;
    m_pSnap->setEnabled(rights && rights->isPermissionChannelCapture(channel));
    m_pRecord->setEnabled(rights && rights->isPermissionChannelRecord(channel));
    setRecordImage();
}

void ZTVideoControlBar::doStartCapture()
{
    if (!m_video || !m_video->channel())
        return;
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    // Asked again at the click, because the rights may have changed since the button was last
    // enabled.
    if (!rights || !rights->isPermissionChannelCapture(m_video->channel())) {
        Msg().error(LoadStringFromID(183));
        return;
    }
    m_video->capture();
}

void ZTVideoControlBar::doStartOrStopRecord()
{
    if (!m_video)
        return;
    if (m_video->channel()) {
        ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
        if (!rights || !rights->isPermissionChannelRecord(m_video->channel())) {
            Msg().error(LoadStringFromID(183));
            return;
        }
        m_video->record();
    }
    // Follows record() so that the picture shows m_bRecording as that call left it; without a
    // channel only the picture is refreshed.
    setRecordImage();
}

void ZTVideoControlBar::doSwitchMagnifierMode()
{
    // Zoom asks for no user right, only for a channel to be shown.
    if (m_video && m_video->channel())
        m_video->Zoom();
}

void ZTVideoControlBar::doOpenOrCloseSound()
{
    if (m_video && m_video->channel())
        m_video->openOrCloseSound();
}
