// The connection context of one of the maker's devices: what the network
// SDK's connection thread learns about the device (login reply, HTTP-API
// session, status reports, channel and alarm states) and how it turns
// statuses and reports into the JSON texts of the client's callbacks.
//
// It calls no SDK itself: the device object gives it the few SDK calls it
// needs as hooks, so the conversions can be driven (and fuzzed) without a
// connection.
//
// Threads: every handler runs on the connection thread, one at a time. Other
// threads read the login reply, the channel counts and the remote channel
// status through the copy functions, which take the info mutex; the
// connection thread writes those under the same mutex.
#pragma once

#include "qt_sdk_wrapper.h"

#include <json/value.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ztbackend {

constexpr size_t kDevInfoSize = 1232;
constexpr size_t kHttpDevInfoSize = 1512;
constexpr size_t kRemoteChnStatusSize = 312;
constexpr size_t kAllStatusSize = 2220;
constexpr size_t kCustomReportSize = 768;
constexpr int kMaxChannels = 256;

struct RemoteChnStatusRpt {
    uint8_t bytes[kRemoteChnStatusSize];
};

// Reported alarm bytes of one channel, in the order the summary lists them.
enum AlarmByte {
    kRecord, kMotion, kIo, kHdd, kLensCover, kSmart, kPir, kLcd, kPid, kSod,
    kSmartLcd, kSmartSod, kSmartPid, kSmartPd, kSmartFd, kSmartCc, kAlarmBytes
};
// Raw activity bytes used while an all-status report is applied.
enum RawByte { kRawMotion, kRawIo, kRawRecord, kRawSmart, kRawPir, kRawBytes };

struct ChannelAlarm {
    uint8_t raw[kRawBytes];
    uint8_t rep[kAlarmBytes];
};

// Per-channel abilities of an HTTP-API device.
enum HttpChannelAbility { kMainStream, kSubStream, kMobileStream, kTalkHalf, kTalkFull, kPtz, kNewPtz, kFisheye, kAbilityCount };

// A per-channel table that holds only the channels used since it was last
// cleared, so a device costs what its channel count needs instead of
// kMaxChannels entries: a channel never written reads as zero, as in a
// full table cleared to zero. Callers keep channels below kMaxChannels; a
// channel outside that range lands in a scratch entry that is never kept.
template <typename T>
class ChannelTable {
public:
    T& operator[](int c)
    {
        if (c < 0 || c >= kMaxChannels) {
            spare_ = T{};
            return spare_;
        }
        if (size_t(c) >= v_.size())
            v_.resize(size_t(c) + 1);
        return v_[size_t(c)];
    }
    void clear()
    {
        v_.clear();
        v_.shrink_to_fit();
    }
    size_t size() const { return v_.size(); }

private:
    std::vector<T> v_;
    T spare_{};
};

// What the ability questions read of the device's JSON capability reports
// and the all-status report, copied out for any thread.
struct AbilityRecord {
    int kind = 0; // 0 none yet, 1 HTTPS-API login, 2 HTTP-API login, 3 private protocol
    bool talk_half = false, talk_full = false, new_record_detail = false, new_record_download = false,
         ai_picture = false;
    std::vector<std::array<bool, kAbilityCount>> channels; // channels past the end: all false
    uint16_t all_status_340 = 0;
};

class connection {
public:
    // SDK calls the context needs; all run on the connection thread.
    struct Hooks {
        std::function<bool(void* buffer, int length)> get_dev_info;
        std::function<bool(void* buffer, int length)> get_http_dev_info;
        std::function<void(uint32_t main_type, uint32_t sub_type)> simple_cmd;
    };

    connection();

    // --- set up by the device object
    Hooks hooks;
    std::string log_name; // first 16 hex digits of the MD5 of the address
    std::atomic<bool> disable_auto_send{false};
    // Published before the SDK connection starts, cleared after it stopped.
    std::atomic<bool> logged_in{false};
    std::atomic<qt_status_callback> status_callback{nullptr};
    std::atomic<qt_json_report_callback> json_report_callback{nullptr};
    std::atomic<qt_binary_report_callback> binary_report_callback{nullptr};
    std::atomic<void*> user{nullptr};

    // Clears the login reply, HTTP device information, the all-status record,
    // channel tables and HTTP-API abilities (the next login starts clean).
    void clear_for_login();
    void clear_callbacks();
    // Drops the remote channel status array and the alarm-changed flag.
    void drop_reports();

    // --- SDK callbacks (connection thread)
    // Status id with the status record (ids 121, 122, 127) and/or the HTTP
    // connection's device and channel information texts.
    void on_status(uint32_t id, const void* record, const char* dev_info, const char* ch_info);
    // One report of the device: binary kinds, or the HTTP-API kinds 65500 to 65503.
    void on_report(uint16_t kind, const void* data, uint32_t length);

    // --- readers on any thread
    void copy_dev_info(uint8_t out[kDevInfoSize]) const;
    int channel_number() const;
    int analog_channel_number() const;
    int device_kind() const;
    uint8_t playback_capability() const;
    void copy_channel_status(int channel, RemoteChnStatusRpt& out) const;
    int login_mode() const { return login_mode_.load(); }
    // The HTTP API's "support_playback_new_rec_detail" of the last login.
    bool new_record_detail() const { return new_record_detail_; }
    // Channels held by the per-channel tables (the most any table holds);
    // connection thread only.
    size_t channel_table_size() const;
    std::string mode_text() const;
    AbilityRecord ability_record() const;

    // The login reply of the device information block as JSON.
    static Json::Value login_reply(const uint8_t info[kDevInfoSize]);

private:
    using Remote = std::shared_ptr<const std::vector<RemoteChnStatusRpt>>;

    // Writers of the connection thread.
    void clear_tables(); // everything clear_for_login clears but the two information blocks
    void after_login_refresh();
    void send_status_text(const Json::Value& v);
    void send_json(const char* name, const Json::Value& v);
    void send_channel_status_initial();

    void convert_binary(uint16_t kind, const uint8_t* data, uint32_t length);
    void alarm_table_update(uint16_t kind, const Json::Value& j);
    void channel_status_derivation(uint16_t kind, const uint8_t* data, uint32_t length);
    void ext_channel_status_derivation(uint16_t kind, const Json::Value& j);
    void send_alarm_status();
    void send_ext_channel_status();
    Json::Value alarm_array(bool shared_hdd);
    int ext_state_rule(int c, int d, const RemoteChnStatusRpt* remote);
    void smart_sub_bytes(int c, uint32_t alarm_type);
    void all_status_rule(int c, const uint8_t* rec);
    void http_report(uint16_t kind, const char* data, uint32_t length);
    bool http_channel_info(const Json::Value& data);
    void http_device_info(const Json::Value& data);

    // Copies the ability fields for the readers of other threads.
    void publish_abilities();
    void set_rep(int c, AlarmByte b, uint8_t v);
    void mark() { alarm_changed_ = true; }
    int first_channel(uint32_t mask) const;

    // Only the connection thread writes these; others read under info_mutex_.
    mutable std::mutex info_mutex_;
    uint8_t info_[kDevInfoSize];
    uint8_t http_info_[kHttpDevInfoSize];
    Remote remote_;
    std::shared_ptr<const AbilityRecord> abilities_;

    // Connection thread only.
    uint8_t all_status_[kAllStatusSize];
    uint8_t custom_report_[kCustomReportSize];
    ChannelTable<int32_t> online_;
    ChannelTable<int32_t> online_ex_;
    ChannelTable<std::array<char, 16>> http_channel_id_;
    ChannelTable<int32_t> http_connect_;
    ChannelTable<int32_t> video_loss_;
    ChannelTable<ChannelAlarm> alarm_;
    uint8_t alarm_kind_ = 0;
    bool alarm_changed_ = false;
    uint8_t motion_recording_ = 0, io_recording_ = 0, pir_recording_ = 0;
    std::atomic<int> login_mode_{0};
    bool talk_half_ = false, talk_full_ = false, new_record_detail_ = false, new_record_download_ = false,
         ai_picture_report_ = false;
    ChannelTable<std::array<bool, kAbilityCount>> channel_ability_;
    mutable std::mutex mode_mutex_;
    std::string mode_text_;
    uint16_t vid_ = 0, pid_ = 0, gid_ = 0;
    std::string hdd_alarm_type_;
};

// jsoncpp's stream writer at its default settings.
std::string json_text(const Json::Value& v);
// Parses a whole JSON text; false for null or anything that is not JSON.
bool json_parse(const char* text, Json::Value& out);
bool json_parse(const char* text, size_t length, Json::Value& out);

} // namespace ztbackend
