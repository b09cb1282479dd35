// The live page's stream-type buttons and how they follow maximising, relay
// mode and 4K devices; the sound switch and volume; the face strip and the
// record logos.
#include "ztpreview.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztappsettings.h"
#include "ztdevparamwrap.h"
#include "faceID/alarms/ztfacealarmreport.h"
#include "ztvideoscreen.h"
#include "ztvolumewidget.h"

#include <QToolButton>
#include <QButtonGroup>

// Picks the stream type the page starts with and keeps the button, the screen and s_streamType on
// the same value. Outside device login just s_streamType is set, to 1.
void ZTPreview::chooseStartStream()
{
    if (!devLogin()) {
        s_streamType = 1;
        return;
    }
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    const bool mainFirst =
        (d && d->isIPCDevice()) || (variantEdition() && (isExemptModel(d, 0) || isExemptModel(d, 1)));
    // Type 0 is the main stream, 1 the sub stream. In the variant edition a relayed device that
    // fails exemption test 0 ends on 1, even if it is an IPC device or passes test 1.
    int type = mainFirst ? 0 : 1;
    if (variantEdition() && !isExemptModel(d, 0) && isRelayed(d))
        type = 1;
    m_pStreamGroup->button(type)->setChecked(true);
    m_pVideoScreen->switchStreamType(type);
    s_streamType = type;
}

void ZTPreview::onStreamButtonClicked(int type)
{
    m_pStreamGroup->button(type)->setChecked(true);
    m_pVideoScreen->switchStreamType(type);
    s_streamType = type;
}

// Maximising selects the main stream button, restoring normally selects the sub stream one.
// setChecked() emits no clicked signal, so it just moves the mark, while click() further down also
// emits clicked.
void ZTPreview::UpdateStreamBtnStatusRsp(bool maximised)
{
    if (!devLogin()) {
        if (!maximised)
            m_pBtnSubStream->setChecked(true);
        return;
    }
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    ZTDevParamWrap* w = d ? d->m_pParamWrap : nullptr;
    const bool variant = variantEdition();
    if (maximised) {
        // A relayed device in the variant edition keeps its buttons as they are, unless it has a
        // parameter wrap and passes one of the two exemption tests.
        if (variant && isRelayed(d) && !(w && (isExemptModel(d, 0) || isExemptModel(d, 1))))
            return;
        m_pBtnMainStream->setEnabled(true);
        m_pBtnMainStream->setChecked(true);
        return;
    }
    if (d && d->m_LimitMainStream) {
        // A layout without an entry counts as one window. The comparison is strict: with a limit
        // of 4, a layout of 9 disables the main stream and a layout of 4 still allows it.
        const int c = m_layoutCounts.value(m_nCurLayout, 1);
        if (c > d->m_MainStreamLimit) {
            if (!(variant && isExemptModel(d, 0)))
                m_pBtnMainStream->setEnabled(false);
        } else if (variant && isRelayed(d)) {
            if (w && isExemptModel(d, 0))
                m_pBtnMainStream->setEnabled(true);
        } else {
            m_pBtnMainStream->setEnabled(true);
        }
    }
    // Comes after the limit step so that it can take back an enable given there.
    if (variant && w && w->isSupport4KType() && !isExemptModel(d, 0)) {
        m_pBtnMainStream->setEnabled(false);
        m_pBtnSubStream->click();
    }
    // An exempt device keeps whichever stream button was checked before.
    if (variant && isExemptModel(d, 0))
        return;
    m_pBtnSubStream->setChecked(true);
}

void ZTPreview::onRelayModeStream(bool relay)
{
    m_pBtnMainStream->setEnabled(!relay);
    if (!relay)
        return;
    // Tiles without a channel are skipped. Leaving relay mode re-enables the button but does not
    // switch the tiles back.
    for (PreviewVideoFrame* tile : m_pVideoScreen->videoList())
        if (PreviewVideo* v = tile->video(); v && v->channel())
            v->setStreamType(1);
}

void ZTPreview::onUpdata4kStreamType()
{
    if (!variantEdition() || !devLogin())
        return;
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    ZTDevParamWrap* w = d ? d->m_pParamWrap : nullptr;
    if (!w || w->isSupport4KType() || isExemptModel(d, 0))
        return;
    if (m_nCurLayout != 0) {
        m_pBtnSubStream->click();
        m_pBtnMainStream->setEnabled(false);
    }
    w->m_bSupport4KType = true;
}

void ZTPreview::setVolumeResp(int value)
{
    PreviewVideoFrame* tile = m_pVideoScreen->curVideo();
    if (tile && tile->channel())
        tile->setVolume(value);
}

void ZTPreview::setSoundResp(bool on)
{
    PreviewVideoFrame* tile = m_pVideoScreen->curVideo();
    if (!tile || !tile->channel())
        return;
    tile->openOrCloseSound(on);
    setStrip(m_pBtnVolume, on ? QStringLiteral("preview/sound") : QStringLiteral("preview/sound_off"));
    // The panel's volume is passed on so that a video whose sound was just opened plays at the
    // level shown.
    if (on && tile->video() && tile->video()->isPlaying())
        tile->video()->setVolumeResp(m_volWid->volume());
}

void ZTPreview::onShowFaceClicked()
{
    // A missing face report counts as hidden, so the click then asks to show it. The value is the
    // state before the click, which is why the icons are the reverse of those in onUpdataStrip.
    const bool hidden = !m_pVideoScreen->faceReport() || m_pVideoScreen->faceReport()->isHidden();
    m_pShowFace->setIcon(QIcon(ResFun::GetSvgResUrlByName(
        hidden ? QStringLiteral("preview/hideFace") : QStringLiteral("preview/showFace"), true)));
    m_pVideoScreen->ShowOrHideFaceWidget(hidden);
}

void ZTPreview::onUpdataStrip(bool hidden)
{
    m_pShowFace->setIcon(QIcon(ResFun::GetSvgResUrlByName(
        hidden ? QStringLiteral("preview/showFace") : QStringLiteral("preview/hideFace"), true)));
}

void ZTPreview::onFaceAlarmShown()
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    m_pShowFace->setVisible(s && s->m_bAIEdition);
}

void ZTPreview::onEasyModeClicked()
{
    if (m_bHideRecordLogo) {
        setStrip(m_peasyMode, QStringLiteral("preview/AlarmIcon"));
        m_bHideRecordLogo = false;
    } else {
        setStrip(m_peasyMode, QStringLiteral("preview/AlarmIcon_off"));
        // The button stays disabled until onHideFinished, so no second click can arrive while the
        // logos are being hidden.
        m_peasyMode->setEnabled(false);
        m_bHideRecordLogo = true;
    }
    m_pVideoScreen->setHideOrShowRecordLogo(m_bHideRecordLogo);
}

void ZTPreview::onHideFinished()
{
    m_peasyMode->setEnabled(true);
}
