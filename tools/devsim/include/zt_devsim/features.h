/*
 * The simulated device's feature requests over the private protocol and the
 * HTTP API: parameters, remote tests and commands, the device log,
 * snapshots, record searches and PTZ.
 *
 * How it works
 * - Parameters: a store with one file per parameter type ("<type>.bin" in
 *   param_dir()) holding the body of the last set (216) exactly as received;
 *   a query (211, or any other main type of a default query) answers with
 *   that body, a type without file is refused with 1.
 * - JSON requests (main type 429) are answered with the scripted texts, each
 *   as a reply of its own with the request's sequence number.
 * - Remote tests: 211/723 answers with the list of items set; 367 with the
 *   code set; 309, 331 and 374 answer every repeat_ms until the same type
 *   comes again (the stop); the other test types answer once.
 * - The device log (328) and snapshots (306) are served on any connection
 *   whose request carries a session word the device gave out; a snapshot is
 *   a JPEG made by ffmpeg sent right after the reply message.
 * - The device's own log (DeviceLogEntry) answers three searches: the log
 *   query (328) with the entries of its condition as 64-byte records, the
 *   JSON request "LOG_getlogInfo" (429) in chunks, and the HTTP path
 *   "/API/Maintenance/Log/Search". Each search is logged as the device read
 *   it (device_log_searches).
 * - The account list (parameter type 505): queried as a head record and one
 *   272-byte record per account; a set stores the list, and the first
 *   account's password (the long or short form, as the login reply's
 *   "c32PasswordFlag" says) becomes the login password. Sets are logged.
 * - Picture search and deletion (111, sub types 104 and 105) over the
 *   pictures of Device::media_sessions().
 * - Record searches (111 and 112, sub types 101, 102 and 106, and the HTTP
 *   paths "/API/Playback/SearchMonth/Get" and "/API/Playback/SearchRecord/Search")
 *   read the recorded files of Device::recordings().
 * - Configuration export and import (415, 414) on any connection whose
 *   request carries a session word the device gave out.
 * - PTZ (101) answers with the code scripted (0 by default); command 52
 *   with the answer set. hold_ptz(n) answers n requests at once, the last
 *   first. Every command is logged (ptz_commands), also on standard error
 *   as "ptz <code> ch <channel> arg <arg1>".
 * - Script: by main type, a result code, a delay, silence, a close, or a
 *   payload of the test's own instead of the device's answer; record
 *   searches also by channel (script_search_channel).
 * Every request is recorded in Device::messages() as received. While a
 * test's request handler is set (Device::set_request_handler) it answers
 * these messages instead.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zt_devsim/devsim.h"

namespace zt_devsim {

struct Script {
    uint16_t ack = 0;              // the result code of the answer
    int delay_ms = 0;              // answer this late
    bool silent = false;           // never answer
    bool close = false;            // close the connection instead of answering
    std::optional<Bytes> payload{}; // answer with this payload
};

/* One entry of the device's own log. */
struct DeviceLogEntry {
    int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int main_type = 0;   // 0 system, 1 operation, 2 alarm, 3 account, 4 record, 5 storage, 6 network
    int operation = 0;   // the device's operation code
    int level = 0;
    int channel = 0;     // of an alarm
    std::string user = "admin", ip = "127.0.0.1";
    std::string http_sub_type; // the HTTP API's "sub_type" text
    // Details some types carry: the account acted on (account), the clock
    // before and after (system) or the recording's span (record) as year,
    // month, day, hour, minute, second (zero: none), the disk and its serial
    // number with the result (storage), the record flags of an alarm and of
    // a network event.
    std::string target_user;
    int from[6] = {0, 0, 0, 0, 0, 0}, to[6] = {0, 0, 0, 0, 0, 0};
    int disk = 1;
    std::string disk_serial;
    int result = 0;
    bool record = true, network_record = false;
};

/* An account of the device's list (parameter type 505) besides the login
 * account: its live, playback and backup channels are channel_mask. */
struct DeviceAccount {
    std::string user, password;
    uint32_t channel_mask = 1;
};

/* Two operators: "operator1" on channels 1 and 2, "operator2" on channel 1. */
std::vector<DeviceAccount> two_operators();

/* The log of a device in use: `days` days up to `now` (a day's entries from
 * 00:30 on, every type 0 to 7 each day), oldest first. */
std::vector<DeviceLogEntry> device_log_of_days(int days, std::time_t now);

/* A search of the device log as the device read it. */
struct DeviceLogSearch {
    enum class Form { Query, Json, Http } form = Form::Query;
    int connection = 0;          // 0 for the HTTP API
    std::string start, end;      // "YYYY-MM-DD hh:mm:ss"
    int main_type = 255;         // the code (Query, Json); -1 for Http
    std::string main_type_name;  // Http only
    int sub_type = 0;
    int sent = 0;                // entries answered
};

/* How "LOG_getlogInfo" is answered: this many entries a chunk, each chunk
 * this late after the one before; never_end: the last chunk never says
 * "SendOver" 1. */
struct DeviceLogChunks {
    int per_chunk = 20;
    int delay_ms = 0;
    bool never_end = false;
};

struct LogQuery {
    int connection = 0;
    bool main = false;             // came on a logged-in main connection
    uint32_t session_word = 0;
    bool word_known = false;
    Bytes condition;               // the 24 bytes after the two words
};

/* How the device answers a thumbnail delete (426): each received 120-byte
 * entry back with its result word at offset 4 (Echo), no payload at all
 * (Empty), or the entries with a first word of 0 (ZeroStride). */
enum class ThumbnailDeleteReply { Echo, Empty, ZeroStride };

enum class PictureFault {
    None,
    ZeroLength,      // announces 0 bytes
    CloseAfterHead,  // announces the picture, sends half of it, closes
    HugeLength,      // announces 0xFFFFFFF0 bytes, sends nothing
    Head24           // a picture head of 24 bytes
};

struct SnapshotRequest {
    int connection = 0;            // 0 for the HTTP API
    bool http = false;
    bool main = false;
    uint32_t length = 0, session_word = 0, channel = 0, option1 = 0, option2 = 0;
    bool word_known = false;
    std::string http_body;
};

struct RemoteTestStop {
    int connection = 0;
    uint16_t type = 0;
    int answers_sent = 0;
};

class Features {
public:
    explicit Features(const DeviceConfig& config);
    ~Features();
    Features(const Features&) = delete;
    Features& operator=(const Features&) = delete;

    // Parameters.
    std::string param_dir() const;
    std::string param_file(uint32_t type) const;
    void set_param(uint32_t type, const Bytes& body);
    // The per-channel record store (param_records.h); off until enabled.
    class ParamRecords& records();

    // By main type (of the request); clear with an empty map.
    void script(uint16_t main_type, const Script& s);
    // Record searches (111, 112) of one channel: its day searches, and month
    // searches whose channels include it (the first such channel's script).
    // A delay holds the connection as a busy recorder does: answers asked
    // after it wait too. Cleared by clear_scripts.
    void script_search_channel(int channel, const Script& s);
    void clear_scripts();
    // One line per record search received, in order: "search day ch=N
    // answered|refused=R|withheld" or "search month ch=A,B,.. ..." (the
    // channels of the mask); before each day search's line, the record
    // type bits it asked for: "search types ch=N bits=0x<hex>".
    std::vector<std::string> search_log() const;

    void set_json_replies(const std::vector<std::string>& texts);

    // Remote tests.
    void set_723_items(const std::vector<Bytes>& items); // each begins with its own length
    void set_367_code(uint32_t code);
    void set_test_answer(uint16_t type, const Bytes& payload);
    void set_repeat_ms(int ms);
    // Thumbnail deletes: results[i % n] is the result word of entry i (0
    // deleted; none given: all deleted); the payloads received, in order.
    void set_thumbnail_delete(ThumbnailDeleteReply reply, std::vector<uint32_t> results = {});
    std::vector<Bytes> thumbnail_deletes() const;
    std::vector<RemoteTestStop> test_stops() const;
    // One line per remote test received, in order: "test type=T length=L",
    // and for the mail tests (301, 412, 413, 427) its fields as the device
    // read them: " SMTP=.. SendEmail=.. username=.. SendEmailPW.sha256=<hex>".
    std::vector<std::string> test_log() const;
    // One line per cloud certificate set (216/824) received, lengths only
    // (the record holds the device's private key, which is not kept):
    // "certificate size=S first=W EndPoint=L CertPem=L PrivateKey=L ThingName=L".
    std::vector<std::string> certificate_log() const;

    // Device log. set_log_records: the log query answers these bytes
    // instead of the entries of the device's log.
    void set_log_records(const Bytes& records);
    std::vector<LogQuery> log_queries() const;
    // The device's own log (a few entries of today until set).
    void set_device_log(const std::vector<DeviceLogEntry>& entries);
    std::vector<DeviceLogEntry> device_log() const;
    void set_device_log_chunks(const DeviceLogChunks& c);
    std::vector<DeviceLogSearch> device_log_searches() const;

    // Accounts (parameter type 505): the user list's sets as received
    // (packed payloads), in order.
    std::vector<Bytes> user_list_sets() const;
    // The accounts after the login account (a "guest" until set; before the
    // first query of the list).
    void set_accounts(const std::vector<DeviceAccount>& accounts);

    // Push subscriptions: the "data" of every "setPushSubscribe" received,
    // in order, and the subscription held now (JSON texts).
    std::vector<std::string> push_sets() const;
    std::string push_subscription() const;

    // Snapshots.
    const Bytes& picture() const; // the JPEG the device sends (empty when ffmpeg failed)
    void set_picture_fault(PictureFault f);
    std::vector<SnapshotRequest> snapshots() const;
    // Refuses every snapshot from now on, over both protocols: the private
    // one answers with this code, the HTTP API with "result" "failed" and
    // no picture; 0 serves them again.
    void refuse_snapshots(uint16_t code);
    // One line per snapshot request, in order: "snapshot ch=N http=0|1
    // result=R" (R 0 a picture sent, else the refusal's code).
    std::vector<std::string> snapshot_log() const;

    // Record search: entry sizes sent (0: the protocol's own: 28, 48, 12;
    // kAnnounceZero: entries announcing 0; sizes above 4096 are announced
    // but not sent).
    static constexpr uint32_t kAnnounceZero = 0xFFFFFFFFu;
    void set_search_entry_sizes(uint32_t detail, uint32_t new_detail, uint32_t outline);
    // Non-empty: the HTTP searches answer 400 with this "error_code".
    void set_http_search_error(const std::string& error_code);
    // Non-empty: the HTTP month search answers this JSON as its day flags
    // ("is_has_rec"), with a record type of 1 per element; devices send
    // numbers, texts and worse.
    void set_http_month_flags(const std::string& json);

    // Configuration export (415) and import (414) on a side socket. The
    // export answers with the bytes of export_file at the time of the
    // request (none when it is missing); the import's second message is
    // stored as received in import_file and answered with import_result.
    void set_export_file(const std::string& path);
    std::string import_file() const;
    void set_import_result(uint16_t ack);

    // Timing (721): answered with this payload (scripts refuse or withhold
    // it); the request blocks as received.
    void set_timing_reply(const Bytes& reply);
    std::vector<Bytes> timing_requests() const;

    // PTZ.
    void set_ptz_query_answer(const Bytes& answer);
    void hold_ptz(int n);
    // Every PTZ command received, in order: the command code, the channel
    // and the first argument (for moves 0 start, 1 or 2 stop).
    struct PtzCommand {
        uint16_t code;
        uint32_t channel, arg1, arg2;
    };
    std::vector<PtzCommand> ptz_commands() const;
    // The HTTP API's PTZ commands ("/API/PreviewChannel/PTZ/Control"), and
    // the date format of "/API/SystemConfig/DateTime/Get" ("MM/DD/YYYY",
    // "YYYY-MM-DD" or "DD/MM/YYYY"; the device's clock is the host's).
    struct HttpPtzCommand {
        std::string channel, cmd, state, utc_cmd;
    };
    std::vector<HttpPtzCommand> http_ptz_commands() const;
    void set_http_date_format(const std::string& format);
    // The bodies of "/API/Playback/Tag/Set" received, in order.
    std::vector<std::string> http_tags() const;
    // While set, tag changes are refused ("result":"failed"; still recorded).
    void refuse_http_tags(bool refuse);

    // Picture playback over the stored pictures (MediaSessions::pictures):
    // "/API/Playback/Picture/Get" searches a day's span of channels (the
    // count and one id per picture, in time order) or answers one picture by
    // its id; "/API/Playback/SearchMonth/Get" with "search_type" "Picture"
    // marks the days holding pictures; "PIC_getPicture" on a face-parameter
    // socket answers one page of pictures by index. Each request is logged
    // as the device read it: "search <date> <from>-<to> ch=<ids> type=<n>
    // found=<n>", "picture <id>", "month <MM/yyyy> ch=<ids>", "face <from>
    // - <to> ch=<numbers> pictures=<first>-<end> found=<n>".
    std::vector<std::string> picture_log() const;
    // The time text every picture answer of the HTTP API carries instead of
    // the picture's own ("yyyy/MM/dd hh:mm:ss"); empty: its own.
    void set_picture_time_text(const std::string& text);

    // The motorised lens of each channel over the HTTP API. Restore, auto
    // focus, a position and the stop of a zoom or focus step move it; it is
    // busy for lens_move_ms after each such command. While busy a progress
    // poll ("/API/PreviewChannel/PTZ/Control/Progress", which names no
    // channel: the lens that moved last) answers the positions without
    // "isctl", a lens read ("/API/PreviewChannel/PTZ/Get") answers an empty
    // "data"; once idle both answer the positions with "isctl" true.
    struct LensState {
        int zoom = 50, focus = 50;
        bool busy = false;
    };
    void set_lens_move_ms(int ms);
    // A busy camera: each "Start" of "/API/PreviewChannel/PTZ/Control" is
    // taken (logged and acted on) this late; a command on another connection
    // meanwhile is taken at once.
    void set_http_ptz_start_delay_ms(int ms);
    // Which channels answer the PTZ range with the full panel from now on
    // (DeviceConfig::http_ptz_channels; empty: every channel).
    void set_http_ptz_channels(const std::vector<int>& channels);
    LensState lens(const std::string& channel) const; // "CH1"
    // Progress polls received, in order, each with whether the lens was busy.
    std::vector<bool> lens_progress_polls() const;
    // The lens modes of a channel's camera (the JSON requests
    // "getAfocusInfo" and "setAfocusInfo": "FocusMode" 0 off, 1 manual, 2
    // auto, 3 semi; "PowerMode" 0 off, 1 save position, 2 wide; "TDNAF").
    // A set with a value out of range is refused and changes nothing.
    struct LensModes {
        int focus_mode = 3, power_mode = 2, tdnaf = 1;
    };
    LensModes lens_modes(int channel) const;
    std::vector<std::string> lens_mode_sets() const; // the "data" of every set received
    // The cameras' parameter blocks (JSON "getIpcParam" and the asynchronous
    // "setIpcParam"). Each channel has a block of its own (made from the
    // channel number until one is set); a channel may send its block as
    // base64 text and may be scripted to fail both requests. A set stores
    // what it received per channel: bytes, or the base64 text as sent.
    struct IpcBlock {
        Bytes bytes;
        bool base64 = false;
    };
    static Bytes default_ipc_block(int channel);
    void set_ipc_block(int channel, const Bytes& block);
    Bytes ipc_block(int channel) const;
    void set_ipc_base64(int channel, bool base64);
    void fail_ipc_channel(int channel, bool fail);
    // Every later "setIpcParam" is answered ms late, the connection held.
    void delay_ipc_set(int ms);
    std::optional<IpcBlock> ipc_received(int channel) const;
    std::vector<std::string> ipc_requests() const;

    struct Impl;
    Impl& impl() { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

} // namespace zt_devsim
