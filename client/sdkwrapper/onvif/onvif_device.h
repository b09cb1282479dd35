// The ONVIF device object, its stream sessions, PTZ, snapshot and search.
// The device handle of the vendor dispatch is the CONVIFDevice itself; the
// session handle is the onvif_base_instance.
#pragma once

#include "onvif_connection.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

class CONVIFDevice;

class onvif_base_instance {
public:
    onvif_base_instance(CONVIFDevice* device, void* sdk_device) : device_(device), sdk_device_(sdk_device) {}
    virtual ~onvif_base_instance() = default;
    virtual int stop() = 0;
    virtual int seek_by_time(const char*) { return -1; }
    virtual int set_play_mode(const char*) { return -1; }
    virtual int open_sound() { return -1; }
    virtual int close_sound() { return -1; }
    virtual int set_volume(int) { return -1; }
    virtual int switch_stream_type(const char*) { return -1; }
    virtual int start_record(const char*) { return -1; }
    virtual int stop_record(record_ex_param*) { return -1; }
    virtual int record_clock_shift(int64_t*) { return -1; }
    virtual int capture_picture(const char*) { return -1; }
    virtual int adjust_render_frame_rect(const zt_rect*) { return -1; }
    virtual int set_color(const zt_color*) { return -1; }
    virtual int draw_rect(const zt_rect*, int) { return -1; }

    CONVIFDevice* device() const { return device_; }

protected:
    CONVIFDevice* device_;
    std::atomic<bool> running_{false};
    std::atomic<ZTPLAY_HANDLE> play_handle_{nullptr};
    void* sdk_device_;
};

class onvif_preview : public onvif_base_instance {
public:
    onvif_preview(CONVIFDevice* device, void* sdk_device) : onvif_base_instance(device, sdk_device) {}
    ~onvif_preview() override;

    int start(const _preview_param_* param);
    int stop() override;
    int open_sound() override;
    int close_sound() override;
    int switch_stream_type(const char* json) override;
    int start_record(const char* json) override;
    int stop_record(record_ex_param* record) override;
    int record_clock_shift(int64_t* shift_us) override;
    int capture_picture(const char* json) override;
    int adjust_render_frame_rect(const zt_rect* rect) override;
    int set_color(const zt_color* color) override;
    int draw_rect(const zt_rect* rects, int count) override;

    static void preview_data_callback_fun(void* frame, uint32_t length, void* user);
    static void preview_status_callback_fun(uint32_t status, void* user);
    static const char* status_text(uint32_t id);
    // "main stream" 0, "sub stream" 1, "mobile stream" 2, anything else 0.
    static uint8_t stream_code(const std::string& word);

    int32_t preview_index() const { return index_; }
    uint8_t current_stream() const { return record_.stream_type; }

private:
    // A new player with the view, the cushion and the kept callbacks, started.
    bool open_player(bool with_callbacks);
    void close_player();

    ZTNetPreviewParamOld record_{};
    int32_t index_ = 0;
    std::atomic<ZTPLAY_HANDLE> player_{nullptr};
    std::atomic<qt_status_callback> status_callback_{nullptr};
    std::atomic<void*> user_{nullptr};
    // Kept for a stream switch, so the new player gets what the first had.
    qt_status_callback kept_status_ = nullptr;
    void* kept_user_ = nullptr;
    qt_draw_callback draw_callback_ = nullptr;
    qt_picture_callback picture_callback_ = nullptr;
    bool recording_ = false;
    bool sound_ = false;
};

// Recorded video of ONVIF devices is not served: these answer fixed results.
class onvif_remote_playback : public onvif_base_instance {
public:
    using onvif_base_instance::onvif_base_instance;
    int start(const char* json);
    int stop() override { return 0; }
    int set_play_mode(const char*) override { return -1; }
    int open_sound() override { return -1; }
    int close_sound() override { return -1; }
    int set_volume(int) override { return -1; }
    int start_record(const char*) override { return 0; }
    int capture_picture(const char*) override { return 0; }
    int stop_record_plain() { return -1; }
};

class onvif_local_playback : public onvif_base_instance {
public:
    explicit onvif_local_playback(CONVIFDevice* device) : onvif_base_instance(device, nullptr) {}
    int start(const char* json, void* view, void* user);
    int stop() override;
    int set_play_mode(const char*) override { return -1; }
    int open_sound() override { return -1; }
    int close_sound() override { return -1; }
    int capture_picture(const char*) override { return 0; }
    int onvif_seek_by_time(const char*) { return -1; }
    const std::string& file_name() const { return file_; }

private:
    std::string file_;
    void* view_ = nullptr;
    void* user_ = nullptr;
};

class onvif_download_record : public onvif_base_instance {
public:
    using onvif_base_instance::onvif_base_instance;
    int start() { stop(); return 0; }
    int stop() override { user_ = nullptr; return -1; }
    void download_pos_fun(int) {}

private:
    void* user_ = nullptr;
};

class onvif_search_record : public onvif_base_instance {
public:
    using onvif_base_instance::onvif_base_instance;
    int start(const char* json);
    int stop() override;
    void get_day_search_record_info() {}
    uint8_t stream() const { return stream_; }

private:
    uint8_t stream_ = 0;
};

// PTZ requests: 0 sent and accepted, -1 the SDK refused, -3 not JSON or an
// unknown "ptz type", -12 nothing could be sent.
struct onvif_ptz_control_impl {
    int operator()(const char* json, void* sdk_device) const;
};

struct onvif_capture_from_device {
    int operator()(const char* json, void* sdk_device);
    int32_t last_result = 0;
};

// One search in the whole process.
class onvif_search_modify {
public:
    static int search_device_start(const char* json, qt_status_callback callback, void* user);
    static int search_device_stop();
    static void search_device_callback_process(SearchDevRsp* reply, void* context);
    static std::string reply_text(const SearchDevRsp& reply);

    static std::atomic<bool> bsearch_;
    static void* search_device_handle_;
};

class CONVIFDevice {
public:
    CONVIFDevice();
    ~CONVIFDevice();
    CONVIFDevice(const CONVIFDevice&) = delete;
    CONVIFDevice& operator=(const CONVIFDevice&) = delete;

    int login(const device_login_param* param);
    int logout();
    std::string get_login_rsp() { return connection_.get_login_rsp(); }
    onvif_base_instance* start_preview(const _preview_param_* param);
    int stop_preview(onvif_base_instance* session);
    int stop_session(onvif_base_instance* session);
    int ptz_operation(const char* json) { return ptz_(json, connection_.sdk_handle()); }
    int capture_picture_from_device(const char* json) { return capture_(json, connection_.sdk_handle()); }
    int query_param(const char* request, char* buffer, int length)
    {
        return connection_.query_param(request, buffer, length);
    }
    int set_param(const char* request, const char*) { return connection_.set_param(request); }
    int get_device_pages(char* buffer, int length);
    int get_service_pages(char* buffer, int length);
    int alarm_subcribe(bool on);
    onvif_connection& connection() { return connection_; }
    size_t session_count();

    static int search_device_start(const char* json, qt_status_callback callback, void* user)
    {
        return onvif_search_modify::search_device_start(json, callback, user);
    }
    static int search_device_stop() { return onvif_search_modify::search_device_stop(); }
    static CONVIFDevice* add_device(CONVIFDevice* device) { return device; }
    static CONVIFDevice* get_device(void* handle, int) { return static_cast<CONVIFDevice*>(handle); }

    // Web messages (kind 7 only) to a registered web-message callback; none
    // is registered for ONVIF devices today, so these reach nobody yet.
    using web_msg_callback = void (*)(int id, const char* json, void* user);
    void set_web_msg_callback(web_msg_callback callback, void* user)
    {
        web_msg_.store(callback);
        web_user_.store(user);
    }
    void send_msg_to_web(int id, int kind, const std::string& json, void* user);
    void send_msg_to_web(int id, int kind, void* user);

private:
    std::atomic<web_msg_callback> web_msg_{nullptr};
    std::atomic<void*> web_user_{nullptr};
    std::mutex mutex_;
    std::map<onvif_base_instance*, onvif_base_instance*> sessions_;
    onvif_connection connection_;
    onvif_ptz_control_impl ptz_;
    onvif_capture_from_device capture_;
};
