// Two-way audio with a device or one of its channels: the network SDK's talk
// session carries the microphone's encoded frames to the device and the
// device's audio back into a talk play instance, which captures, encodes and
// plays. Status, JSON status and level texts reach the client's callback
// while the session mutex is held; stop() ends the microphone's capture
// before the network half (a captured frame goes out through the network
// handle) and destroys the player after it, so no received frame reaches a
// destroyed player.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include "ZTNet.h"

#include <atomic>
#include <string>

class talk : public base_instance {
public:
    talk(CZTDevice* device, void* connection, const char* ip_or_id);
    ~talk() override;

    int stop() override;

    // The request's words as the two halves take them.
    static int codec_code(const std::string& audio_format);
    struct Mode {
        uint8_t newer = 1, full_duplex = 0, analogue = 0;
    };
    static Mode mode_of(const std::string& talk_mode);
    // The player's fourth switch: 0 asks for echo cancellation.
    static int echo_switch(const std::string& talk_mode, bool aec);
    static std::string level_text(int record_db, int play_db);

    static void ZTNetDualtalkDataCallbackFun(void* frame, uint32_t length, void* user);
    static int DUAL_SPEAK_CALLBACK_FUN(int length, const char* data, void* user);
    static void ZTNetDualtalkStatusCallbackFun(uint32_t status, void* user);
    static void ZTNetDualtalkHttpStatusCallbackFun(const char* text, void* user);
    static void AudioDbCallbackFun(int record_db, int play_db, void* user);

    // Filled by CZTDevice::start_talk.
    std::atomic<ZTPLAY_HANDLE> player_{nullptr};
    std::atomic<void*> net_handle_{nullptr};
    std::atomic<qt_status_callback> status_callback_{nullptr};
    std::atomic<void*> user_{nullptr};
    std::atomic<bool> level_reports_{false};

private:
    void deliver(const char* text);
};
