/*
 * The sound of one play instance: keeps the playback object, restarts it
 * when the stream's audio format changes, and holds volume and mute while no
 * playback object exists yet.
 */
#pragma once

#include <cstdint>

#include "Audio/BaseAudio.h"
#include "zt_frame.h"

class AudioRenderWrapper {
public:
    AudioRenderWrapper();
    ~AudioRenderWrapper();
    AudioRenderWrapper(const AudioRenderWrapper&) = delete;
    AudioRenderWrapper& operator=(const AudioRenderWrapper&) = delete;

    // One audio frame (head + payload); result of the decode, -1 without an audio object.
    int Update(const __ZT_FRAME_S__* frame);
    int OpenSound();
    int CloseSound();
    int SetVolume(int volume);
    int GetVolume();
    int SetMute(bool mute);
    int GetMute();
    // Copies the client's callback block (ZT_CALLBACK_BLOCK_SIZE bytes).
    void SetCallbacks(const void* block);

    BaseAudio* PlayObject() const { return base_play_; }

    // Talk: the capture object, made on first use with the default format.
    void RegisterCallback(int (*talk)(int length, const char* frame, void* user), void* user);
    // The level callback on each audio object that exists; false when none does.
    bool SetLevelCallback(void (*level)(int level, int reserved, void* user), void* user);
    // Rate, bits and codec of the capture; makes the capture object.
    void ConfigureCapture(int sample_rate, int bits, int codec);
    class AppleAudioRecord* RecordObject() const;
    // Starts capture; -1 when the microphone cannot be opened.
    int OpenCapture();

private:
    BaseAudio* base_record_ = nullptr;
    BaseAudio* base_play_ = nullptr;
    BaseAudio* base_aec_ = nullptr; // never created on this platform
    int one_ = 1;
    int channels_ = 0;
    int bits_ = 0;
    int sample_rate_ = 0;
    int aec_config_ = 0;
    bool use_aec_ = false;
    int volume_ = 50;
    bool mute_ = false;
    uint8_t callbacks_[ZT_CALLBACK_BLOCK_SIZE] = {};
};
