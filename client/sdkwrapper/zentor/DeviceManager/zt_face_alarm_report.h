// The AI alarm information of one device: faces and snapped objects with
// their pictures. JSON reports (types 1, 2, 6) go on unchanged with a small
// head; binary reports (type 0) become the same "FaceInfo" and
// "SnapedObjInfo" lists with every picture and feature in base64. A device
// has at most one such session. Deliveries test running_ and need no lock.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include "ZTNet.h"

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <string>

class human_face_alarm_report : public base_instance {
public:
    human_face_alarm_report(CZTDevice* device, void* connection, const char* ip_or_id);
    ~human_face_alarm_report() override;

    int stop() override;

    // The lists of one binary report in report order; false when the report
    // is dropped (too short, an item or block past its end, version below 2).
    struct Converted {
        Json::Value faces, objects; // null when there are none
        int version = 0;
    };
    static bool convert_binary_report(const uint8_t* data, size_t length, Converted& out);

    static void ZTNetAlarmRequestInfoDataCallbackFun(const char* data, int32_t length, const ZTReportHeadOut* head,
                                                     void* user);
    static void ZTNetAlarmRequestStatusCallbackFun(int32_t state, void* user);

    std::atomic<void*> net_handle_{nullptr};
    std::atomic<qt_face_alarm_data_callback> data_callback_{nullptr};
    std::atomic<qt_status_callback> status_callback_{nullptr};
    std::atomic<void*> user_{nullptr};
};

namespace ztbackend {
// Standard base64 with "=" padding.
std::string zt_base64_encode(const uint8_t* data, size_t length);
// {"status": "success"} for 1, {"status": "fail"} for 2; empty otherwise.
std::string face_session_status(int32_t state);
} // namespace ztbackend
