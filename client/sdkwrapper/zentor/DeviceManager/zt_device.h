// The device object of the maker's own devices behind the zt_ functions.
// Its address is the device handle. It owns the network SDK connection with
// its context (login reply, reports, channel and alarm states), the set of
// running sessions and the per-channel record caches.
//
// Threads: the operations come from any client thread; the connection
// callbacks run on the network SDK's connection thread. The device mutex
// guards the session set only; a session's stop never takes it.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"
#include "zt_connection.h"
class RecordCache;

#include <json/value.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class CParamRemoteTest;

namespace ztbackend {
class ParamPageSet;
// The customer number of an "oem type" text (the login's customer table).
int customer_number(const std::string& text);
} // namespace ztbackend

class CZTDevice {
public:
    CZTDevice();
    ~CZTDevice();
    CZTDevice(const CZTDevice&) = delete;
    CZTDevice& operator=(const CZTDevice&) = delete;

    int login(const device_login_param* param);
    int logout();
    std::string get_login_rsp();
    int stop_session(void* session);
    void* start_download(const char* json, qt_status_callback callback, void* user, bool by_time);
    void* start_preview(const _preview_param_* param);
    int stop_preview(void* handle);
    bool is_session_exist(void* handle);
    void remote_self_from_device_list(base_instance* session);
    int send_simple_command(const simple_command_param* param);
    // Asynchronous JSON messages: the network SDK's request id, 0 without a
    // connection or when the request could not be sent.
    uint32_t start_async_query_json(const async_query_json_param* param);
    uint32_t start_async_set_json(const async_set_json_param* param);
    // -1 without a connection; queries and sets are cancelled alike.
    int stop_async_json(uint32_t request);
    int reset_connection();
    // PTZ and the device's own snapshot (zt_device_commands.cpp).
    int ptz_operation(const char* request);
    int new_ptz_operation(const char* request);
    int capture_picture_from_device(const char* request);
    // The device's PTZ command set: 0 the older one, else the newer one.
    int ptz_version();
    // Talk, remote tests, upgrade and face sessions (in their sessions' files).
    void* start_talk(const char* request, qt_status_callback callback, void* user);
    int stop_talk(void* handle);
    int remote_test(unsigned command, const char* request, qt_remote_test_callback callback, void* user);
    void* start_upgrade(const char* request, qt_upgrade_callback callback, void* user);
    int stop_upgrade(void* handle);
    void* start_human_face_alarm_report(const human_face_alarm_report_param* param);
    int stop_human_face_alarm_report(void* handle);
    void* start_human_face_param(const human_face_param* param);
    int stop_human_face_param(void* handle);
    // Sessions that belong to no device.
    static void* start_p2p_tunnel(const char* request, qt_status_callback callback, void* user);
    static int stop_p2p_tunnel(void* handle);
    static void* start_http_client(const http_client_param* param);
    static int stop_http_client(void* handle);

    // Record search, downloads and remote playback: handles in the session
    // set, or null.
    void* search_record_by_month(const char* json, qt_status_callback callback, void* user);
    void* search_record_by_day(const char* json, qt_status_callback callback, void* user);
    int stop_search_record(void* handle);
    void* start_download_by_file(const char* json, qt_status_callback callback, void* user);
    void* start_download_by_time(const char* json, qt_status_callback callback, void* user);
    int stop_download(void* handle);
    void* start_remote_playback(const remote_playback_param* param);
    int stop_playback(void* handle);
    // Thumbnails of the device's recordings (zt_thumbnails.cpp).
    void* start_playback_thumbnails(const char* json, qt_status_callback callback, void* user);
    void* start_playback_thumbnails_index(const char* json, qt_status_callback callback, void* user);
    static int delete_playback_thumbnails(void* handle, const char* json);
    int stop_playback_thumbnails(void* handle);
    // Thumbnails of a local record file: no device.
    static void* start_local_playback_thumbnails(const char* json, qt_thumbnail_picture_callback callback, void* user);
    static int input_local_playback_time(void* handle, uint64_t time);
    static int stop_local_playback_thumbnails(void* handle);
    // The channel's record cache, or null when none was made (or above 255).
    RecordCache* record_cache(int channel);
    void get_channel_status_rpt(int channel, ztbackend::RemoteChnStatusRpt& out);
    uint8_t get_device_playback_capability();
    int get_channel_number() const { return conn_.channel_number(); }
    int get_analogy_channel_number() const { return conn_.analog_channel_number(); }
    int get_device_type() const { return conn_.device_kind(); }
    void register_web_callback(qt_web_message_callback callback, void* user);
    void SendMsgToWeb(unsigned message, unsigned kind, const Json::Value& value, void*);
    void SendMsgToWeb(unsigned message, unsigned kind, void*);

    // LAN search and network-settings change (zt_lan_search.cpp); no device needed.
    static int search_device(const char* request, qt_status_callback callback, void* user);
    // Stops the running range searches: their blocks not yet asked are not asked.
    static int search_device_stop();
    // A range search asks at most this many addresses; a longer range is refused (-3).
    static constexpr unsigned kRangeSearchMax = 4096;
    static int modify_device(const char* request);

    static CZTDevice* add_device(CZTDevice* device) { return device; }
    static CZTDevice* get_device(void* handle) { return static_cast<CZTDevice*>(handle); }

    // The connection handle as the sessions take it at construction.
    void* connection_handle() const { return handle_.load(std::memory_order_acquire); }
    const std::string& log_name() const { return conn_.log_name; }
    // The password of the running login (the account page checks a
    // "current password" against it).
    const std::string& login_password() const { return password_; }
    ztbackend::connection& context() { return conn_; }
    // The device's own parameter pages (param_page_registry.h).
    ztbackend::ParamPageSet& param_pages() { return *param_pages_; }

    // SDK callbacks, user pointer = the device's connection context.
    static void ZTNetConnectionCallbackFun(uint32_t status, void* info, void* user);
    static void ZTNetHttpConnectionCallbackFun(uint32_t status, const char* dev_info, const char* ch_info, void* user);
    static void ZTNetAlarmRptCallbackFun(uint16_t kind, void* data, uint32_t length, void* user);

private:
    int connection_part(const device_login_param* param);
    void stop_connection();
    void add_session(base_instance* s);
    // The SDK may call back before ZTNetConnectionStartV1 has returned the
    // handle: wait for it while the start is still running.
    void* wait_handle() const;

    std::string password_;
    std::array<std::unique_ptr<RecordCache>, 256> record_caches_;
    std::mutex record_caches_mutex_; // guards the slots; each cache has its own mutex
    std::string address_;
    uint32_t media_port_ = 0;
    ztbackend::connection conn_;
    std::atomic<void*> handle_{nullptr};
    std::atomic<bool> starting_{false};
    uint32_t conn_media_port_ = 0;
    std::string conn_address_, conn_user_, conn_password_, conn_id_server_;
    std::mutex mutex_;
    std::set<base_instance*> sessions_;
    std::unique_ptr<CParamRemoteTest> remote_test_;
    std::unique_ptr<ztbackend::ParamPageSet> param_pages_;
    std::mutex web_mutex_;
    qt_web_message_callback web_callback_ = nullptr;
    void* web_user_ = nullptr;
    qt_web_message_callback web_callback2_ = nullptr;
    void* web_user2_ = nullptr;
    // The newest remote test's result callback (web messages of kind 7).
    qt_remote_test_callback remote_test_callback_ = nullptr;
    void* remote_test_user_ = nullptr;
};
