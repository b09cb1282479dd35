// The ONVIF connection of one device: the ONVIF SDK's device session, the
// device information record it fills, its status codes as status texts, its
// reports as named JSON reports, and the parameter pages.
//
// Threads: status codes and reports arrive on the ONVIF SDK's I/O thread and
// are delivered under s_conn_mutex; login, logout and the readers of the
// device information record take the same mutex. The SDK's device stop waits
// for its I/O thread, so it is called after s_conn_mutex is released (the
// registry entry is gone by then, and a callback waiting for the mutex finds
// nothing to deliver to).
#pragma once

#include "qt_sdk_wrapper.h"

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace onvif_util {
bool parse(const char* text, Json::Value& out);
std::string text(const Json::Value& v);
std::string text_of(const Json::Value& v, const char* key);
int64_t int_of(const Json::Value& v, const char* key);
bool bool_of(const Json::Value& v, const char* key);
// Dotted decimal of count bytes ("" for a count of 0 or less).
std::string byteToQString(const uint8_t* bytes, int count);
// The first four parts of a dotted text into four bytes (a part that is not a
// number is 0; missing parts leave their byte alone).
void QStringTobyte(const std::string& text, uint8_t bytes[4]);
} // namespace onvif_util

class onvif_connection {
public:
    static constexpr size_t kInfoSize = 1232;
    static constexpr int kMaxChannels = 256;

    onvif_connection();
    ~onvif_connection();
    onvif_connection(const onvif_connection&) = delete;
    onvif_connection& operator=(const onvif_connection&) = delete;

    // 0 started, -1 the SDK gave no session, -3 the request is not JSON.
    int login(const device_login_param* param);
    int logout();
    void* sdk_handle() const { return handle_.load(); }

    std::string get_login_rsp();
    // HighType and ChannelNum of the device information record.
    uint32_t high_type();
    unsigned channel_number();

    // 0, -1 (SDK failed or not connected), -3 (not JSON), -6 (does not fit).
    int query_param(const char* request, char* buffer, int length);
    // 0, -1, -3.
    int set_param(const char* request);

    // SDK callbacks.
    static void connect_callback_fun(uint32_t code, void* user);
    static void alarm_callback_fun(uint16_t kind, void* data, uint32_t length, void* user);
    static void param_callback(void* record, void* user);
    static void param_struct_callback(void* record, void* user, uint32_t size);

    void connect_callback_process(uint32_t code);
    void alarm_callback_process(uint16_t kind, const void* data, uint32_t length);
    void process_alarm_to_json(uint16_t kind, const void* data, uint32_t length);
    void process_channel_status(uint16_t kind, const void* data, uint32_t length);
    void fill_param(uint32_t page, const uint8_t* record);

    // Status text of an SDK status code; empty for codes without one.
    static const char* status_text(uint32_t code);
    // The login reply of a device information record.
    static Json::Value login_reply(const uint8_t info[kInfoSize]);

    struct pending_param {
        onvif_connection* connection;
        uint32_t page;
    };

    static std::mutex s_conn_mutex;
    static std::map<onvif_connection*, void*> s_onvifDevs;
    static std::map<onvif_connection*, pending_param*> s_onvifParam;

private:
    // Under s_conn_mutex.
    void refresh_device_info();

    std::atomic<void*> handle_{nullptr};
    bool auto_send_ = false;
    uint8_t info_[kInfoSize];
    uint8_t online_[kMaxChannels];
    bool logged_in_ = false;
    qt_status_callback status_callback_ = nullptr;
    qt_json_report_callback report_callback_ = nullptr;
    void* user_ = nullptr;
    std::string param_reply_;
};
