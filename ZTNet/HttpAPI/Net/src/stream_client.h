// The exchange of one stream of the newer device protocol over a
// tcp_client: hello, open request, media frames, flow control, heartbeats,
// status reports, and resuming recorded streams after a reconnect.
//
// A stream client belongs to a wrapper that outlives it and keeps the
// session (address, key, ids), the owner's callbacks and the resume state.
// Internal header: includes Boost.Asio through tcp_client.h.
#pragma once

#include "tcp_client.h"
#include "zt_net_stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Json { class Value; }

namespace zt {

struct stream_session_param {
    std::string id;
    std::vector<unsigned char> session_key; // never logged
    std::string ip;
    std::string log_tag;
    int media_port = 0;
    int channel = -1;
    std::uint32_t session_index = 0;
    bool relay = false;
    std::uint32_t version_v1 = 0; // clear session: nothing encrypted

    ~stream_session_param() { wipe_key(); }
    void wipe_key();
};

class base_client_wrapper {
public:
    base_client_wrapper() = default;
    virtual ~base_client_wrapper() = default;
    base_client_wrapper(const base_client_wrapper&) = delete;
    base_client_wrapper& operator=(const base_client_wrapper&) = delete;

    // New session data for a running stream; restarts it. -3 for JSON that
    // does not parse or a bad key; 0 when a new client was started.
    virtual int net_update_session_info(const char* json) = 0;
    virtual int open_record_file() { return -1; }
    // Stops the client synchronously and releases it; -1 without client.
    virtual int stop(const char* reason) = 0;

    stream_session_param params;
    std::string session_id;
    std::string check_id;
    zt_net_data_callback data_callback = nullptr;
    zt_net_status_callback status_callback = nullptr;
    void* user = nullptr;
    std::string stream_mode = "Mainstream";
    // Whether the stream reconnects after a loss; from "auto connect".
    bool auto_reconnect = true;

    // Resume state.
    bool synced = true;
    char last_frame_type = '0';
    std::uint64_t last_key_time = 0;
    std::uint64_t last_frame_time = 0;
    std::uint32_t last_frame_no = 0;

    // Request fields of the recorded-stream clients.
    std::string begin_date, begin_time, end_date, end_time;
    std::uint32_t record_type = 0;
    std::int32_t request_frame_count = 0;
    std::int32_t speed_control = 0; // negative: reverse playback
    bool first_frame_flag_a = false;
    bool first_frame_flag_b = false;
    bool by_file = false;
    std::string file_name;
    std::uint32_t disk_event_id = 0;
    std::uint32_t record_id = 0;
    std::uint64_t file_size = 0;
    std::int32_t max_single_file_size = 0;
    std::uint64_t bytes_done = 0;
};

// Validates and applies the session keys of a session JSON object to the
// wrapper. Absent keys leave their field unchanged. Returns 0, or -3 when a
// value has the wrong type or "key" is not hexadecimal (nothing changes
// then). read_channel false keeps the channel (talk to the device itself).
bool session_json_valid(const Json::Value& v);
int apply_session_json(base_client_wrapper& w, const Json::Value& v, bool read_channel);

class stream_client : public tcp_client {
public:
    stream_client(int client_kind, base_client_wrapper* wrapper);

    void handle_request_more(bool more_requested);
    net_error_code send_data(buffer payload) override;
    net_error_code send_small_msg(buffer& out, int msg_type, const void* payload, int length);

    std::uint32_t payload_encrypt_limit() const { return payload_limit_; }

protected:
    net_error_code packer(buffer& out) override;
    net_error_code unpacker(buffer& in) override;
    net_error_code heat_beat_packer(buffer& out) override;
    void handle_connect_status(int kind) override;
    void reset() override;

    virtual void packer_json_head(Json::Value& head) = 0;
    virtual void packer_json_body(Json::Value& body) = 0;

    base_client_wrapper* wrapper_;

private:
    net_error_code build(buffer& out, const Json::Value& head, const Json::Value& body,
                         const void* payload, std::size_t length, bool relay_prefix);
    net_error_code dispatch_msg(char* packet, std::uint32_t h, std::uint32_t b, std::uint32_t t);
    net_error_code parse_json(const char* text, std::size_t len, bool is_body, int& type,
                              int& result, std::uint32_t& encrypt_length);
    net_error_code decript_frame(std::uint32_t e, char* head, std::uint32_t h, char* payload,
                                 std::uint32_t p, char*& frame, std::uint32_t& frame_len);
    void handle_media_frame(const char* frame, std::uint32_t len);
    void deliver(const char* frame, std::uint32_t len);
    void remember(const char* frame);
    void report_result_status(int result);
    void report_open(int result);

    std::uint32_t seq_;
    bool opened_ = false;
    bool open_reported_ = false;
    bool first_frame_seen_ = false;
    bool device_ready_ = false;
    bool more_requested_ = false;
    bool consumer_paused_ = false;
    std::int32_t dropped_ = 0;
    std::uint32_t payload_limit_ = 0;
};

class live_client : public stream_client {
public:
    explicit live_client(base_client_wrapper* wrapper);
    static std::shared_ptr<live_client> create(base_client_wrapper* wrapper);

    // 0 started; -1 missing request, wrapper or data callback; -3 request
    // JSON unusable. Caller's thread.
    int start(const zt_net_stream_request* request, bool resume);
    // Restart after a session update.
    int start_reset();
    using tcp_client::start;

protected:
    void packer_json_head(Json::Value& head) override;
    void packer_json_body(Json::Value& body) override;
};

class zt_live_client_wrapper : public base_client_wrapper {
public:
    std::shared_ptr<live_client> client_;

    ~zt_live_client_wrapper() override;
    int net_update_session_info(const char* json) override;
    int stop(const char* reason) override;
};

} // namespace zt
