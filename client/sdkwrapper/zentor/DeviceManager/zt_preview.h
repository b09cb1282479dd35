// One live stream of one channel: a preview subscription of the network SDK
// whose frames go straight into a live play instance of the player.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include "ZTNet.h"

#include <list>
#include <mutex>

class preview : public base_instance {
public:
    preview(CZTDevice* device, void* connection, const char* ip_or_id);
    ~preview() override;

    int stop() override;
    void* get_decoded_frame() override;
    int switch_stream_type(const char* json) override;
    // {"operation type": "view hidden"} or "view shown": whether the view
    // shows, so that a hidden one need not decode (ZTPlaySetViewHidden).
    int set_play_mode(const char* json) override;
    // A player that only keeps its frames (ZTPlayKeepsFramesOnly) may take
    // them late: the network SDK then reads them in batches, no further
    // apart than the stream's rate lets its socket hold them. Longer waits
    // (a second) saved wake-ups but not CPU: the decoding tiles cost more.
    void follow_player() override;
    static constexpr uint32_t kKeptFramesLatencyMs = 200;

    // Stream type words of the stream request: 0 main (also any unknown
    // word), 1 sub, 2 mobile, 4 the zero-channel mosaic.
    static uint8_t stream_code(const std::string& word);

    static void ZTNetPreviewDataCallbackFun(void* frame, uint32_t length, void* user);
    static void ZTNetPreviewStatusCallbackFun(uint32_t status, void* user);
    static void ZTNetPreviewHttpStatusCallbackFun(const char* text, void* user);
    static void PLAY_FUN_CALLBACK_FUN(unsigned message, void* user);
    static void ZTPLAY_ZOOM_CALLBACK_fun(void* user);

    // Status texts of the network SDK's status ids; null for ids without one.
    static const char* status_text(uint32_t id);
    static const char* play_message_text(unsigned message);

    // Filled by CZTDevice::start_preview.
    ZTNetPreviewParam record_{};
    ZTPLAY_HANDLE player_ = nullptr;
    void* net_handle_ = nullptr;
    std::atomic<qt_status_callback> status_callback_{nullptr};
    std::atomic<qt_zoom_callback> zoom_callback_{nullptr};
    std::atomic<void*> user_{nullptr};
    uint32_t channel_ = 0;
    std::mutex queue_mutex_;
    std::list<void*> decoded_frames_;
    int32_t cached_frames_ = 0;
    bool hardware_decode_off_ = false;
    // The view area last set through the backend (picture pixels), for the
    // zoom state.
    std::atomic<int> zoom_left_{0}, zoom_top_{0}, zoom_width_{0}, zoom_height_{0};

private:
    void report(const char* text);
};
