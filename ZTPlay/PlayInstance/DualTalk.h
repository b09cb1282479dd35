// Two-way talk: captures and encodes the microphone into talk frames for
// the client's talk-frame callback (which hands them to the network SDK)
// and plays the device's audio frames given to InputNetFrame.
#pragma once
#include <mutex>

#include "Audio/AudioRenderWrapper.h"
#include "PlayInstance.h"

class CDualTalk : public CPlayInstance {
public:
    CDualTalk();
    ~CDualTalk() override;

    int StartDualTalk(AudioTalkConfig_t* config) override;
    int StopDualTalk() override;
    int RegisterSetDualCallback(ZTPlayDualCallback cb, void* user) override;
    int RegisterSetAudioDbCallback(ZTPlayAudioDbCallback cb, void* user) override;
    int InputNetFrame(__ZT_FRAME_S__* frame, int length) override;
    int SetPlayVolume(int volume) override;
    int GetPlayVolume() override;
    int SetMute(bool mute) override;
    signed char GetMute() override;

    AudioRenderWrapper& AudioForTest() { return m_audio; }

private:
    std::mutex m_mutex; // start and stop against device audio
    AudioRenderWrapper m_audio;
    int m_nEchoCancel = 1; // stored only: no echo cancellation here
};
