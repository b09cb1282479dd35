// The live tile's audio: switched through the alarm distributor, which
// first asks every other listening tile to give the audio up.
#include "previewvideo.h"
#include "ztdebuglog.h"

#include "devmsgdistributor.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"

#include <QtDebug>

namespace {

// Tracks a tile's audio with two flags: m_bSound is the wish, m_bSoundOn the actual hold.
// openSound sets both through takeAudio and closeSound clears both, while closeSoundSwitchVideo
// clears only the hold, so that openSoundSwitchVideo can take the audio back. Each of these does
// nothing unless the tile is playing with a session and a device.
QString nameOf(const ztChannelData* channel)
{
    return channel ? channel->itemName() : QString();
}

} // namespace

void PreviewVideo::openSound()
{
    // A tile that still has its wish but lost the audio also returns here; it regains it through
    // openSoundSwitchVideo.
    if (m_bSound || !m_bPlaying || !m_hPreview || !m_pDev)
        return;
    takeAudio();
    m_bSound = true;
    qCDebug(ztDebugLog) << "ch:" << nameOf(m_pChannel) << "opensound";
}

// Uses m_pDev and m_hPreview unchecked, so callers test them first. Without a distributor the
// session is switched on directly and no other tile is asked to stop.
void PreviewVideo::takeAudio()
{
    DevMsgDistributor* distributor = Model_ServiceLocator::getMsgDistributor();
    if (distributor)
        distributor->openSound(m_pDev, m_hPreview, true);
    else
        m_pDev->soundControl(m_hPreview, 1);
    m_bSoundOn = true;
    // Connected after the request, so this tile is not asked to give up the
    // audio it has just taken.
    if (distributor)
        connect(distributor, &DevMsgDistributor::closeSoundRequest, this, &PreviewVideo::closeSoundSwitchVideo,
                Qt::UniqueConnection);
}

void PreviewVideo::closeSound()
{
    if (!m_bSound || !m_bPlaying || !m_hPreview || !m_pDev)
        return;
    m_pDev->soundControl(m_hPreview, 0);
    m_bSound = m_bSoundOn = false;
    qCDebug(ztDebugLog) << "ch:" << nameOf(m_pChannel) << "closeSound";
    if (DevMsgDistributor* distributor = Model_ServiceLocator::getMsgDistributor())
        disconnect(distributor, &DevMsgDistributor::closeSoundRequest, this, &PreviewVideo::closeSoundSwitchVideo);
    emit videoStatusChanged();
}

// Decides by the wish, not the hold: a tile that has given up the audio but still wants it drops
// its wish here.
void PreviewVideo::openOrCloseSound()
{
    if (m_bSound)
        closeSound();
    else
        openSound();
}

void PreviewVideo::setSound(bool on)
{
    if (on)
        openSound();
    else
        closeSound();
}

void PreviewVideo::closeSoundSwitchVideo()
{
    if (!m_bSound || !m_bPlaying || !m_bSoundOn || !m_hPreview || !m_pDev)
        return;
    m_pDev->soundControl(m_hPreview, 0);
    // m_bSound stays true, which is what lets openSoundSwitchVideo pass its guard later.
    m_bSoundOn = false;
    if (DevMsgDistributor* distributor = Model_ServiceLocator::getMsgDistributor())
        disconnect(distributor, &DevMsgDistributor::closeSoundRequest, this, &PreviewVideo::closeSoundSwitchVideo);
    emit videoStatusChanged();
}

void PreviewVideo::openSoundSwitchVideo()
{
    if (!m_bSound || !m_bPlaying || m_bSoundOn || !m_hPreview || !m_pDev)
        return;
    takeAudio();
}

void PreviewVideo::setVolumeResp(int volume)
{
    if (!m_bPlaying || !m_hPreview || !m_pDev)
        return;
    const int result = m_pDev->setVolume(m_hPreview, volume);
    qCDebug(ztDebugLog) << "ch:" << nameOf(m_pChannel) << "value:" << volume << "!!!!setVolume:" << result;
}

int PreviewVideo::getRemoteVolume() const
{
    // 0 therefore means either no playing session or a volume of 0.
    if (!m_bPlaying || !m_hPreview || !m_pDev)
        return 0;
    return m_pDev->getVolume(m_hPreview);
}
