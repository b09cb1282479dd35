// The AI parameter channel of one device: the client's JSON requests go to
// the device as message 283 and the device's JSON replies come back
// unchanged. Deliveries test running_ and need no lock.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include "ZTNet.h"

#include <atomic>

class human_face_remote_param : public base_instance {
public:
    human_face_remote_param(CZTDevice* device, void* connection, const char* ip_or_id);
    ~human_face_remote_param() override;

    int stop() override;
    // Queues the text while running; always 0.
    int send_human_face_param(const char* data, int length) override;

    static void ZTNetAlarmParamInfoDataCallbackFun(const char* data, int32_t length, void* user);
    static void ZTNetAlarmRequestStatusCallbackFun(int32_t state, void* user);

    std::atomic<void*> net_handle_{nullptr};
    std::atomic<qt_face_data_callback> data_callback_{nullptr};
    std::atomic<qt_status_callback> status_callback_{nullptr};
    std::atomic<void*> user_{nullptr};
};
