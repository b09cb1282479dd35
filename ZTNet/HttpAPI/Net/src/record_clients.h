// The recorded-stream and talk clients of the newer device protocol:
// remote playback (message type 2), record download into a local record
// file (type 3) and two-way talk (type 11). Each is a stream client with its
// own open request, and a wrapper that holds the request and survives
// pauses and session updates, replacing its client each time.
//
// Internal header: includes Boost.Asio through stream_client.h.
#pragma once

#include "stream_client.h"

#include <atomic>
#include <memory>
#include <string>

namespace zt {

// A device time "YYYY-MM-DD HH:MM:SS" as the device's date "MM/DD/YYYY" and
// time "HH:MM:SS"; false when a separator is missing.
bool device_time(const std::string& text, std::string& date, std::string& time);
// Microseconds since the epoch as the device's date and time (UTC).
void device_time_of(std::uint64_t us, std::string& date, std::string& time);
// The name of a speed control code in log lines ("err msg" outside -7..10).
const char* playback_speed_name(int code);

class remote_playback_client : public stream_client {
public:
    explicit remote_playback_client(base_client_wrapper* wrapper);
    static std::shared_ptr<remote_playback_client> create(base_client_wrapper* wrapper);

    // 0 started; -1 missing request, wrapper or data callback; -3 JSON that
    // does not parse; -14 a time that cannot be read.
    int start(const zt_net_stream_request* request, bool resume);
    int start_reset();
    // Asks the device for the next batch (on the io thread).
    int request_more();
    using tcp_client::start;

protected:
    void packer_json_head(Json::Value& head) override;
    void packer_json_body(Json::Value& body) override;

private:
    void log_range(const char* where, const std::string& from, const std::string& to);
};

class zt_remote_playback_client_wrapper : public base_client_wrapper {
public:
    std::shared_ptr<remote_playback_client> client_;

    ~zt_remote_playback_client_wrapper() override;
    int net_update_session_info(const char* json) override;
    int stop(const char* reason) override;
};

class download_client : public stream_client {
public:
    explicit download_client(base_client_wrapper* wrapper);
    static std::shared_ptr<download_client> create(base_client_wrapper* wrapper);

    // 0 started; -1 without JSON; -3 JSON that does not parse; -14 a time
    // that cannot be read, a file name without extension or a by-file
    // download without size; -21 the record file could not be opened.
    int start(const char* json, bool by_file, bool resume);
    int start_reset();
    using tcp_client::start;

protected:
    void packer_json_head(Json::Value& head) override;
    void packer_json_body(Json::Value& body) override;
};

class zt_download_client_wrapper : public base_client_wrapper {
public:
    std::shared_ptr<download_client> client_;
    zt_net_status_callback caller_status_callback = nullptr;
    void* caller_user = nullptr;
    void* record_file = nullptr; // a player record file (ZTPlayCreateRecordFile)
    std::int32_t last_percent = 0;
    bool write_failed = false;

    ~zt_download_client_wrapper() override;
    int net_update_session_info(const char* json) override;
    int open_record_file() override;
    // Stops the client, then closes the record file; -1 without client.
    int stop(const char* reason) override;

    static bool net_download_data_callback_fun(const char* data, int length, void* user);
    static void net_download_status_callback_fun(const char* json, void* user);

private:
    void report(const char* json);
};

class talk_client : public stream_client {
public:
    explicit talk_client(base_client_wrapper* wrapper);
    static std::shared_ptr<talk_client> create(base_client_wrapper* wrapper);

    // 0 started; -1 missing request, wrapper or data callback; -3 JSON that
    // does not parse.
    int start_to_device(const zt_net_stream_request* request, bool resume);
    int start_to_channel(const zt_net_stream_request* request, bool resume);
    int start_reset();
    // From the caller's thread: 0 handed to the io thread; -1 stopped, no
    // open socket, or no frame; the buffer's error when the copy failed.
    int send_from_outside(const void* frame, int length);
    // Set before the wrapper stops the client: nothing is taken after it.
    void mark_stopped() { outside_stopped_ = true; }
    using tcp_client::start;

protected:
    void packer_json_head(Json::Value& head) override;
    void packer_json_body(Json::Value& body) override;
    void handle_connect_status(int kind) override;

private:
    int start_common(const zt_net_stream_request* request, bool resume, bool to_device);

    std::atomic<bool> outside_stopped_{false};
    std::atomic<bool> socket_open_{false};
};

class zt_talk_client_wrapper : public base_client_wrapper {
public:
    std::shared_ptr<talk_client> client_;

    ~zt_talk_client_wrapper() override;
    int net_update_session_info(const char* json) override;
    int stop(const char* reason) override;
};

} // namespace zt
