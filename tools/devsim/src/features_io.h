// What a feature handler of the simulator gets from the connection a
// request came on, and the handlers themselves (one file per feature).
#pragma once
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"

#include "proto.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace zt_devsim {

class MediaSessions;
class Upgrades;

struct FeatureIo {
    int connection = 0;
    bool main = false;   // a logged-in main connection
    std::function<bool(uint32_t)> known_word;
    // A reply with the request's type, sub type and sequence.
    std::function<bool(uint16_t ack, const Bytes& payload)> reply;
    // Any message (type, sub type, sequence given).
    std::function<bool(uint16_t ack, uint16_t type, uint16_t sub, uint32_t seq, const Bytes& payload)> send;
    // Bytes outside any message.
    std::function<bool(const Bytes&)> send_raw;
    std::function<void()> close;
};

struct HttpFeatureAnswer {
    int status = 200;
    std::string body;
};

struct Features::Impl {
    DeviceConfig cfg;
    Recordings* recordings = nullptr;
    MediaSessions* media = nullptr; // the stored pictures
    Upgrades* upgrades = nullptr;   // the upgrade receiver (msg_upgrade.cpp)
    mutable std::mutex mu;
    std::string param_dir;
    std::unique_ptr<ParamRecords> records; // off until enabled
    std::map<uint16_t, Script> scripts;
    std::map<int, Script> search_scripts; // by channel
    std::vector<std::string> search_log;
    std::vector<std::string> json_replies{"{\"version\":\"1.0\",\"result\":\"success\",\"data\":{}}"};
    std::vector<Bytes> items723;
    uint32_t code367 = 0;
    std::map<uint16_t, Bytes> test_answers;
    std::vector<std::string> test_log;
    std::vector<std::string> certificate_log;
    int repeat_ms = 50;
    ThumbnailDeleteReply delete_reply = ThumbnailDeleteReply::Echo;
    std::vector<uint32_t> delete_results;
    std::vector<Bytes> deletes;
    std::vector<RemoteTestStop> stops;
    std::optional<Bytes> log_records; // the log query's answer instead of device_log
    std::vector<LogQuery> log_queries;
    std::vector<DeviceLogEntry> device_log;
    DeviceLogChunks log_chunks;
    std::vector<DeviceLogSearch> log_searches;
    // The account list (505): its head record and one record per account,
    // made at the first use from the login values.
    Bytes users_head;
    std::vector<Bytes> users;
    std::vector<Bytes> user_sets;
    std::vector<DeviceAccount> accounts{{"guest", "guest123", 1}};
    bool users_dumped = false;
    // What the device's login holds now (set by the device).
    std::function<Bytes()> info_now;
    // A face device's groups, id and name (empty for other devices).
    std::function<std::vector<std::pair<int64_t, std::string>>()> face_groups_now;
    std::function<std::string()> password_now;
    std::function<void(const std::string&)> set_password;
    Bytes picture;
    PictureFault picture_fault = PictureFault::None;
    std::vector<SnapshotRequest> snapshots;
    std::vector<std::string> push_sets;
    uint16_t snapshot_refusal = 0;
    std::vector<std::string> snapshot_log;
    uint32_t detail_size = 0, new_detail_size = 0, outline_size = 0;
    std::string http_search_error;
    std::string http_month_flags; // raw "is_has_rec" of month answers (JSON text)
    std::string export_file;
    uint16_t import_result = 0;
    Bytes timing_reply;
    std::vector<Bytes> timing_requests;
    Bytes ptz_answer;
    int ptz_hold = 0;
    struct HeldPtz {
        FeatureIo io;
        uint16_t sub;
        uint32_t seq;
        uint16_t ack;
        Bytes payload;
    };
    std::vector<HeldPtz> held_ptz;
    std::vector<Features::PtzCommand> ptz_commands;
    std::vector<Features::HttpPtzCommand> http_ptz_commands;
    std::string http_date_format = "MM/DD/YYYY";
    std::vector<std::string> http_tags;
    bool refuse_http_tags = false;
    std::vector<std::string> picture_log;
    std::string picture_time_text;
    struct Lens {
        int zoom = 50, focus = 50;
        std::chrono::steady_clock::time_point idle_at{};
    };
    std::map<std::string, Lens> lenses; // by channel key
    std::string last_lens = "CH1";      // the lens a progress poll asks about
    int lens_move_ms = 1500;
    int http_ptz_start_delay_ms = 0;
    std::vector<bool> lens_polls;
    std::map<int, Features::LensModes> lens_modes;
    std::vector<std::string> lens_mode_sets;
    // Camera parameter blocks of the JSON messages "getIpcParam" and
    // "setIpcParam", per channel (feature_ipc_params.cpp).
    std::map<int, Bytes> ipc_blocks;
    std::set<int> ipc_base64;
    std::set<int> ipc_failing;
    std::map<int, Features::IpcBlock> ipc_received;
    std::vector<std::string> ipc_requests; // "msgType" of each, in order
    int ipc_set_delay_ms = 0;
    // Sends a report (main type 890) to every logged-in main connection.
    std::function<int(uint16_t kind, const Bytes& payload)> push_report;

    // Repeating remote tests, per connection: stopped and joined when the
    // connection ends (ConnectionGuard) or the test is stopped.
    struct Repeater {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop;
        std::shared_ptr<std::atomic<int>> sent;
    };
    std::map<std::pair<int, uint16_t>, Repeater> repeaters;
    void stop_repeaters(int connection);

    std::optional<Script> script_for(uint16_t type) const
    {
        std::lock_guard<std::mutex> lk(mu);
        auto it = scripts.find(type);
        if (it == scripts.end())
            return std::nullopt;
        return it->second;
    }
    // Answers as scripted for the request's type: false when nothing is to
    // be sent (silent, closed); ack and payload replaced as the script says.
    bool scripted(const FeatureIo& io, uint16_t type, uint16_t& ack, Bytes& payload) const;
    // The same with the script taken earlier (before the request was logged).
    bool scripted(const FeatureIo& io, const std::optional<Script>& s, uint16_t& ack, Bytes& payload) const;
};

// Stops what a connection left running when it ends.
class FeatureConnectionGuard {
public:
    FeatureConnectionGuard(Features::Impl& f, int connection) : f_(f), connection_(connection) {}
    ~FeatureConnectionGuard() { f_.stop_repeaters(connection_); }

private:
    Features::Impl& f_;
    int connection_;
};

// The message types the feature handlers answer.
const std::vector<uint16_t>& feature_message_types();
// The main types of the remote tests the device answers.
const std::vector<uint16_t>& remote_test_types();
// Every feature handler in turn; true when one took the message.
bool handle_features(Features::Impl& f, FeatureIo& io, const Message& m);
// Each returns true when it took the message.
bool handle_params(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_commands(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_snapshot(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_record_search(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_picture_search(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_ptz(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_backup(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_timing(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_preview_menus(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_device_log(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_users(Features::Impl& f, FeatureIo& io, const Message& m);
bool handle_ipc_params(Features::Impl& f, FeatureIo& io, const Message& m);
// The device log's first entries: a few of today.
std::vector<DeviceLogEntry> seed_device_log();

// HTTP API paths of the features; nothing for paths they do not serve.
std::optional<HttpFeatureAnswer> http_snapshot(Features::Impl& f, const std::string& path, const std::string& body);
// Picture playback's HTTP paths (feature_playback_pictures.cpp).
std::optional<HttpFeatureAnswer> http_playback_pictures(Features::Impl& f, const std::string& path,
                                                        const std::string& body);
// The answer of a face-parameter text asking "PIC_getPicture"; nothing for
// any other text.
std::optional<std::string> face_picture_page(Features::Impl& f, const std::string& text);
std::optional<HttpFeatureAnswer> http_record_search(Features::Impl& f, const std::string& path,
                                                    const std::string& body);
std::optional<HttpFeatureAnswer> http_ptz_control(Features::Impl& f, const std::string& path, const std::string& body);
std::optional<HttpFeatureAnswer> http_device_log(Features::Impl& f, const std::string& path, const std::string& body);
std::optional<HttpFeatureAnswer> http_ptz_range(Features::Impl& f, const std::string& path, const std::string& body);

} // namespace zt_devsim
