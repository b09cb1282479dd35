/*
 * Passes two-way talk calls on to one audio wrapper, holding m_mutex around them so that starting,
 * stopping, callback changes, volume and device audio do not overlap. Starting sets the capture
 * format and then opens the microphone, whose failure becomes the result. Device frames reach the
 * wrapper only after their type and length have been checked.
 */
#include "DualTalk.h"

#include "Audio/apple/AppleAudioRecord.h"

CDualTalk::CDualTalk()
{
    TakeKind(ZTPLAY_KIND_DUAL_TALK);
}

CDualTalk::~CDualTalk() = default;

int CDualTalk::StartDualTalk(AudioTalkConfig_t* config)
{
    if (!config)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nEchoCancel = config->echo_cancel;
    m_audio.ConfigureCapture(config->sample_rate, config->bits_per_sample, config->codec);
    // A talk without a microphone would send nothing: say so.
    return m_audio.OpenCapture() == 0 ? 0 : -1;
}

int CDualTalk::StopDualTalk()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_audio.CloseSound();
    return 0;
}

int CDualTalk::RegisterSetDualCallback(ZTPlayDualCallback cb, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_audio.RegisterCallback(cb, user);
    return 0;
}

int CDualTalk::RegisterSetAudioDbCallback(ZTPlayAudioDbCallback cb, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_audio.SetLevelCallback(cb, user);
    return 0;
}

int CDualTalk::InputNetFrame(__ZT_FRAME_S__* frame, int length)
{
    // The type check turns video frames away. In the next check the length is compared with the
    // head first, so the subtraction cannot go negative before its cast: a length of exactly one
    // head allows only a FrameSize of 0.
    if (!frame || length == 0 || frame->FrameType != ZT_FRAME_KIND_A)
        return -1;
    // A head claiming more payload than was handed in is refused.
    if (length < ZT_FRAME_HEAD_LEN || frame->FrameSize > uint32_t(length - ZT_FRAME_HEAD_LEN))
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_audio.Update(frame);
    return 0;
}

int CDualTalk::SetPlayVolume(int volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio.SetVolume(volume);
}

int CDualTalk::GetPlayVolume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio.GetVolume();
}

int CDualTalk::SetMute(bool mute)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio.SetMute(mute);
}

signed char CDualTalk::GetMute()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio.GetMute() ? 1 : 0;
}
