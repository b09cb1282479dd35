/*
 * Routes the frames and sound settings of one play instance to the audio objects it owns. Incoming
 * frames create or restart the playback object when their format differs from the last one, then
 * are decoded by it under its lock. The capture object for talk is made separately, by the first
 * call that sets it up. Callbacks are also kept here, so that a playback object made later
 * receives them.
 */
#include "Audio/AudioRenderWrapper.h"

#include "Audio/apple/AppleAudioPlay.h"
#include "Audio/apple/AppleAudioRecord.h"

#include <cstring>
#include <mutex>

AudioRenderWrapper::AudioRenderWrapper() = default;

AudioRenderWrapper::~AudioRenderWrapper()
{
    // Stop() reaches the derived class through the virtual Close(), so it has to run before delete
    // begins to take the object apart.
    for (BaseAudio* a : {base_record_, base_play_, base_aec_}) {
        if (a) {
            a->Stop();
            delete a;
        }
    }
}

void AudioRenderWrapper::SetCallbacks(const void* block)
{
    if (block)
        std::memcpy(callbacks_, block, sizeof callbacks_);
    else
        std::memset(callbacks_, 0, sizeof callbacks_);
    if (base_play_)
        base_play_->SetCallbacks(callbacks_);
}

int AudioRenderWrapper::Update(const __ZT_FRAME_S__* frame)
{
    if (!frame)
        return -1;
    const __ZT_AUDIO_HEAD_S__& ah = frame->AudioHead;
    // The stored format starts at zero, so the first frame with a real format enters here and
    // makes the playback object.
    if (ah.Channels != channels_ || ah.BitsPerSample != bits_ || int(ah.SampleRate) != sample_rate_) {
        channels_ = ah.Channels;
        bits_ = ah.BitsPerSample;
        sample_rate_ = int(ah.SampleRate);
        if (use_aec_ && base_aec_) {
            base_aec_->SetSampleRate(sample_rate_);
            base_aec_->SetCallbacks(callbacks_);
        } else {
            if (base_play_) {
                // Stop() drops buffered sound of the old format and takes the object's mutex
                // itself, so this must not run under the lock taken further down. A new object
                // needs no Start(), since BaseAudio begins in the running state.
                base_play_->Stop();
                base_play_->Start();
            } else {
                base_play_ = new AppleAudioPlay;
            }
            base_play_->SetVolume(volume_);
            base_play_->SetMute(mute_);
            base_play_->SetCallbacks(callbacks_);
        }
    }
    BaseAudio* a = (use_aec_ && base_aec_) ? base_aec_ : base_play_;
    // Reached when the first frame's format is all zeros: it equals the stored one, so no object
    // was made.
    if (!a)
        return -1;
    std::unique_lock<std::mutex> lock(a->Mutex(), std::defer_lock);
    if (a->LockNeeded())
        lock.lock();
    return a->UpdateInside(frame);
}

// Playback is not started here; that happens when the next frame arrives in Update().
int AudioRenderWrapper::OpenSound()
{
    if (base_record_)
        base_record_->Start();
    if (base_aec_)
        base_aec_->Start();
    return 0;
}

int AudioRenderWrapper::CloseSound()
{
    for (BaseAudio* a : {base_record_, base_play_, base_aec_})
        if (a)
            a->Stop();
    // The objects are stopped but kept. Clearing the format makes the next frame look like a
    // change, and that restarts playback.
    channels_ = bits_ = sample_rate_ = 0;
    volume_ = 50;
    mute_ = false;
    return 0;
}

int AudioRenderWrapper::SetVolume(int volume)
{
    volume_ = volume;
    if (base_aec_)
        return base_aec_->SetVolume(volume);
    if (base_play_)
        return base_play_->SetVolume(volume);
    return 0;
}

int AudioRenderWrapper::GetVolume()
{
    if (base_aec_)
        return base_aec_->GetVolume();
    if (base_play_)
        return base_play_->GetVolume();
    return volume_;
}

int AudioRenderWrapper::SetMute(bool mute)
{
    if (base_aec_)
        return base_aec_->SetMute(mute);
    if (base_play_)
        return base_play_->SetMute(mute);
    mute_ = mute;
    return 0;
}

int AudioRenderWrapper::GetMute()
{
    if (base_aec_)
        return base_aec_->GetMute();
    if (base_play_)
        return base_play_->GetMute();
    return mute_ ? 1 : 0;
}

// The cast holds because base_record_ is only ever given an AppleAudioRecord.
AppleAudioRecord* AudioRenderWrapper::RecordObject() const { return static_cast<AppleAudioRecord*>(base_record_); }

void AudioRenderWrapper::RegisterCallback(int (*talk)(int length, const char* frame, void* user), void* user)
{
    if (!base_record_)
        base_record_ = new AppleAudioRecord;
    AppleAudioRecord* r = RecordObject();
    // A format set earlier through ConfigureCapture() is left alone.
    if (!r->HasFormat())
        r->SetDefaultFormat();
    r->SetTalkCallback(talk, user);
}

// Only the capture object receives this callback, so RegisterCallback() or ConfigureCapture() has
// to come first.
bool AudioRenderWrapper::SetLevelCallback(void (*level)(int level, int reserved, void* user), void* user)
{
    if (!base_record_)
        return false;
    RecordObject()->SetLevelCallback(level, user);
    return true;
}

void AudioRenderWrapper::ConfigureCapture(int sample_rate, int bits, int codec)
{
    if (!base_record_)
        base_record_ = new AppleAudioRecord;
    RecordObject()->Configure(sample_rate, bits, codec);
}

int AudioRenderWrapper::OpenCapture()
{
    if (!base_record_)
        return -1;
    // Start() only sets the running and pre-roll flags; Open() is what gives the result.
    base_record_->Start();
    return base_record_->Open();
}
