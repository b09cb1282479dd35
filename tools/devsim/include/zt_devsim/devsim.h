/*
 * zt_devsim: simulated recorders and cameras on loopback, for tests and demos.
 *
 * How it works
 * - A Device listens on one TCP port and tells the protocols apart by the
 *   first bytes of each connection: the private binary protocol (16-byte
 *   message head), the newer stream protocol ("MPTg" packets), either of
 *   them behind the P2P relay prefix "ZTP2PMSG", and the device HTTP API
 *   ("GET", "POST": plain HTTP; a TLS record: HTTPS with a self-signed
 *   certificate made once per process).
 * - Each accepted connection runs on its own thread with blocking I/O; media
 *   is sent from one more thread per open stream. Every call on a Device is
 *   thread-safe and may be made while clients are connected.
 * - What clients send is recorded (messages, logins, subscriptions, stream
 *   hellos and opens); the wait_* calls block until a record appears.
 * - Faults are switched at run time with set_faults(); they apply to the
 *   messages that follow.
 * - LookupServer is the stand-in for the id server (HTTP, XML answers), the
 *   directory server ("DIRGETSVRINFO BMSP/0.3") and the DDNS redirect.
 *
 * Destroying a Device or LookupServer closes its sockets and joins its
 * threads. Callbacks given to a Device (request handler) run on connection
 * threads and must not destroy that Device.
 */
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zt_devsim {

using Bytes = std::vector<uint8_t>;

/* How the device logs in clients and protects its messages. */
enum class LoginMode {
    Plain,     // no SRP-6; refuses the probe as an unknown user; messages in clear
    Scrambled, // no SRP-6; as Plain, answers in the scrambled mode
    SrpOfb,    // SRP-6 handshake, then AES-128-OFB envelopes
    SrpGcm,    // SRP-6 handshake, then AES-256-GCM envelopes
    Legacy     // old firmware: no SRP-6, refuses the probe as a wrong password
};
const char* login_mode_name(LoginMode m);
std::optional<LoginMode> login_mode_from_name(const std::string& name);

/* Media of live streams: made-up access units, or a test pattern encoded
 * by ffmpeg (cached on disk): quadrants red (top left), green (top right),
 * blue (bottom left), white (bottom right) around a small moving pattern. */
enum class MediaKind { Synthetic, H264, H265 };

/* Encryption of stream-protocol media payloads. */
enum class StreamCrypt { Full, Partial, None };

/* Digest algorithm of the HTTP API's login challenge. */
enum class DigestAlgorithm { Md5, Sha256 };

/* How the device HTTP API mistreats the reply of a request. */
enum class HttpReplyFault {
    None,
    Silent,        // never answers; holds the connection until the client leaves
    Close,         // closes the connection without an answer
    HugeBody,      // 200 with a body of 100 MB
    HugeHeader,    // 200 with a header line of 1 MB
    HugeChallenge, // 401 with a Digest challenge of 1 MB
    Trickle,       // the device's own answer, one byte every trickle_ms
    HugeBodyUnsized // 200 with a body of 100 MB and no length: it ends when the connection closes
};

/* Refusals and quirks of the device HTTP API. */
struct HttpFaults {
    bool range_not_found = false;        // 404 on "/API/Login/Range"
    bool first_login = false;            // the range says the device is not initialised
    // With first_login: the device takes its first password in clear
    // ("password" and "confirm_password"), its range says "password_enc" false.
    bool first_login_clear = false;
    // The account still has the password the device started with, its
    // factory one: "/API/FirstLogin/Password/Set" takes a new one (encrypted,
    // or in clear with first_login_clear) as long as that password holds.
    bool factory_password_set = false;
    std::string login_error;             // non-empty: "/API/Web/Login" answers 400 with this "error_code"
    bool heartbeat_not_found = false;    // 404 on "/API/Login/Heartbeat"
    bool tls_not_found = false;          // 404 on every request over TLS: a device without HTTPS
    bool digest_nonce_once = false;      // each Digest nonce answers one request only
    bool event_without_position = false; // event-check replies lack the reader's position
    std::optional<std::string> reader_id; // a text reader id instead of the number 1
    // Replies of these paths answer 200 with the given body instead of the
    // device's own (not for "/API/Web/Login", which sets the session).
    std::map<std::string, std::string> bodies;
    std::map<std::string, HttpReplyFault> reply_faults; // by path
    int trickle_ms = 2000;
    int tls_handshake_delay_ms = 0; // a busy device: each TLS handshake begins this late
};

/* One device HTTP API request as the device received it, with its answer. */
struct HttpRequestRecord {
    int connection = 0;
    bool tls = false;
    std::string tls_group;        // key exchange of the connection's TLS handshake ("x25519", "secp384r1")
    std::string method, target, body;
    std::string authorization;    // the Authorization header, empty without one
    std::string digest_algorithm; // "algorithm" of a Digest answer
    bool authorized = false;      // a Digest answer that checked out
    bool session = false;         // carried the cookie and CSRF token of a login
    int status = 0;
    std::string reply;            // body of the answer
    std::string cookie, csrf_token; // the "Cookie" and "X-csrftoken" headers as received
    std::chrono::steady_clock::time_point at;
};

/* What the device HTTP API answers on a path it does not serve itself. */
struct HttpScriptedAnswer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int delay_ms = 0; // answer this late (given up when the client leaves)
    // Basic or Digest: 401 with that challenge until a request carries the
    // device's account in that form.
    enum class Auth { None, Basic, Digest } auth = Auth::None;
};

/* How the device treats heartbeats (main type 32). */
enum class HeartbeatFault { Answer, Mute, Close, Delay };

/* Malformed output, for the client's bounds checks. */
enum class Hostile {
    None,
    OversizeMessage,     // a head announcing 16 MiB + 1 payload bytes
    TruncatedMessage,    // a head announcing more bytes than follow, then close
    OversizeExtension,   // extension bits set with nothing behind them, then close
    PackCountZero,       // media packs with PackNum 0
    PackIndexBeyond,     // media packs with PackNo >= PackNum
    PackSizeTooBig,      // a pack announcing 8193 data bytes
    PackDuplicate,       // the second pack of every frame sent twice
    PackOneOversize,     // every frame of up to 8192 bytes sent as one pack
    PackCount65535,      // 'P' frames numbered 3, 13, 23, ... whose packs claim a count of 65535
    PackRogue,           // after each frame's first pack, one claiming an index past the frame's count
    V1FrameLength,       // a V1 frame whose frame head length exceeds the message
    EnvelopeBlockLength  // an envelope whose block length points outside it
};

/* The rights of the simulated account, as its login reply (the device
 * information block) reports them: per kind whether the account has it at
 * all, a mask of channels 0 to 31 and eight words for channels 32 to 287
 * (word k, bit b: channel 32 (k + 1) + b). */
struct AccountRights {
    struct Kind {
        bool allowed = true;
        uint32_t mask = 0xFFFFFFFFu;
        std::array<uint32_t, 8> ext{{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                     0xFFFFFFFFu, 0xFFFFFFFFu}};
    };
    Kind preview, playback, backup, ptz;
    bool audio = true; // the live streams' sound
};

/* One playback tag the device keeps ("/API/Playback/Tag/Get" and "/Set"):
 * a named mark at a moment of a channel's recording. */
struct RecordTag {
    std::string channel; // the device's channel name ("CH1")
    int ch_num = 0;      // its number, from 0
    std::string name;
    std::string date;    // "MM/dd/yyyy"
    std::string time;    // "hh:mm:ss"
    int label_id = 0;
    int record_id = 0;
};

struct DeviceConfig {
    std::string name = "devsim";
    std::string bind_address = "127.0.0.1";
    uint16_t port = 0; // 0: a free port
    // The port is taken at once but refuses connections until
    // resume_accepting(): a device set up after it is built answers nobody
    // before its set-up is done.
    bool listen_later = false;
    LoginMode login = LoginMode::Plain;
    // Accepts the connection and reads every login, but never answers one
    // (a recorder hung in its start-up).
    bool login_silent = false;
    std::string user = "admin";
    std::string password = "123456";
    AccountRights rights; // of that account
    int channels = 4;
    uint8_t device_kind = 1; // bits 40-43 of the device type word
    std::string serial = "ZTSIM0000000001";
    std::string mac = "00:11:22:33:44:55";
    uint32_t info_length = 1232;   // device information block length
    uint16_t info_tail_length = 64; // extension tail at its end
    // Stream protocol: session key per key id (64 hexadecimal digits each).
    std::map<std::string, std::string> stream_keys;
    StreamCrypt stream_crypt = StreamCrypt::Full;
    size_t partial_bytes = 64; // plain bytes encrypted at the front for Partial
    // Synthetic media.
    int fps = 25;
    int gop = 25;
    uint16_t width = 640, height = 360;
    uint8_t codec = 1;
    int record_frames = 100; // frames of a playback or download before its end
    // Private-protocol playback sends its frames at the pace of their
    // device times, at most two seconds ahead (a recorder reading ahead
    // for a viewer), not as fast as the socket takes them; faster and
    // backward modes divide the distances.
    bool playback_real_time = false;
    bool stamp_frames = false; // frames of set_frames() carry their send time (latency probes)
    bool v1_frames_encrypted = true; // private-protocol V1 frames in GCM mode
    // Live streams.
    MediaKind media = MediaKind::Synthetic;
    int media_kbps = 0;              // H.264/H.265 above 0: a camera-like picture at about this bit rate
    bool audio = false;              // an 'A' frame (G.711 A-law, 8000 Hz) after every picture
    int64_t live_clock_offset_us = 0; // the device's clock: live frames carry the host's time plus this
    std::string media_cache_dir;     // empty: $ZT_TEST_CACHE_DIR/zt_devsim, else $XDG_CACHE_HOME/zt_devsim or ~/.cache/zt_devsim
    bool udp = true;                 // UDP live streams on the same port number
    bool record_sent = true;         // keep a digest of every live frame sent (sent_frames)
    bool print_live_log = false;     // also write each live_log() line, the playbacks' opens and closes and the record searches to standard error
    // Called on a live stream's thread (either protocol) before each picture
    // goes out, with its number in the stream; a test may hold the stream
    // there until the client has taken what came before.
    std::function<void(int number)> before_live_frame;
    // Reached only through a P2P relay: the relay routes a socket by its
    // first bytes, so a connection that does not begin with the relay
    // prefix is closed at once (and counted, see unprefixed_connections).
    bool relayed_only = false;
    // This channel's live stream is a square fisheye picture of fisheye_size
    // pixels (H.264 made by ffmpeg, the fisheye flag in every frame head),
    // whatever the media of the other channels; -1: no fisheye channel.
    int fisheye_channel = -1;
    uint16_t fisheye_size = 480;
    // Channels whose cameras steer over the private protocol (PTZ ability,
    // bit 10 of their remote channel status); the commands are logged.
    std::vector<int> ptz_channels;
    // Asked for on the live page's menus and selection: the USB port of
    // "getMobileDevInfo", and which channels answer the PTZ range of the
    // HTTP API with the full panel (empty: every channel; others get the
    // lens-only range).
    bool usb_enabled = false;
    // The push subscription of "getPushSubscribe" / "setPushSubscribe" (the
    // "data" object as JSON text). Empty: the device's own, made at the
    // first query: every alarm object with a "ChnFlags" array of one
    // element per eight channels, all clear. push_older_shape: that
    // subscription has no "HddAlarm" and two outer keys of the device's own.
    std::string push_subscribe;
    bool push_older_shape = false;
    std::vector<int> http_ptz_channels;
    // Real-media pictures labelled per channel and stream type: the quadrant
    // pattern with a code strip along the top eighth (twelve cells, black 0
    // or white 1: a white marker, the channel in eight bits and the stream
    // type in two, most significant first, a black marker) and the label as
    // text ("CH 3 SUB"). Sub streams are sub_width x sub_height.
    bool labelled_streams = false;
    uint16_t sub_width = 320, sub_height = 180;
    // This channel's live stream is a 3840 x 2160 picture; -1: none.
    int uhd_channel = -1;
    // Device HTTP API.
    DigestAlgorithm http_digest = DigestAlgorithm::Md5;
    // An event check waits this long for events; below 0, a second shortened
    // by the tests' time scale (ZT_TIME_SCALE) as the client's read time-out
    // is, so a long poll never outlasts the time-out that waits for it.
    int http_event_hold_ms = -1;
    bool http_encryption = true;   // "enable_encryption" of the device information
    std::vector<std::string> http_channel_ids; // channel ids of the HTTP API; empty: "CH1".."CHn"
    // The device's identity over the HTTP API: "first_modify_pwd" of the
    // device information (the password is still the factory one), its
    // "dev_type" as a decimal text instead of a number, per channel the
    // "connect_status" ("Online" beyond the list, none for an empty text)
    // and the "ability" words of the channel information (none beyond the
    // list), and the "custom" number of the media-port page (-1: the page
    // has none).
    bool http_first_modify_pwd = false;
    // Keys of the device information that announce playback features:
    // "support_backward_play", "support_record_tag", "support_smart_record"
    // and "support_pic_playback".
    bool http_backward_play = true;
    bool http_record_tags = true;
    bool http_smart_record = true;
    bool http_picture_playback = true;
    // The private protocol's smart record search: bit 28 of "ControlBit".
    bool smart_search = false;
    bool http_dev_type_text = false;
    std::vector<std::string> http_connect_states;
    std::vector<std::vector<std::string>> http_abilities;
    int http_custom = -1;
    // On-screen names of the channels over the HTTP API, in channel order
    // (channels beyond it: "Camera <n>").
    std::vector<std::string> http_osd_names;
    // Firmware: the running version and the newer one the maker offers
    // (empty: none), as the device's upgrade check over the HTTP API and its
    // version report (status request 615) tell them. Versions of up to 8
    // characters fit the report.
    std::string firmware_version = "V1.0.0";
    std::string firmware_offered;
    // Rewrites the device information block of every login (profiles.h);
    // the session word at offset 160 is set after it.
    std::function<void(Bytes&)> info_overlay;
    // Answers to the client's status requests (main type 890): the
    // all-status record (sub type 610), the remote channel status (611, one
    // record per channel, each of the given size and starting with it) and short answers to 612 and
    // 613. Without them the requests go to the request handler.
    struct StatusAnswers {
        Bytes all_status;
        Bytes remote_record;
        uint32_t remote_record_size = 312;
        std::vector<Bytes> remote_records; // per channel when given
    };
    std::optional<StatusAnswers> status_answers;
    // A face device (face_api.h): it reports the face-operation and
    // face-alarm capabilities (bits 6 and 7 of "ControlBitArray", and
    // "support_face_config" over the HTTP API) and answers the face API.
    bool face_api = false;
    // An AI recorder: a face device whose HTTP API also reports face
    // attributes, human and vehicle search, perimeter and line-crossing
    // rules, cross counting and face attendance.
    bool ai_recorder = false;
    // An AI recorder without perimeter intrusion and line crossing reports
    // no "support_ai_pidlcd".
    bool ai_pidlcd = true;
    // The people-counting statistics send a day as its elapsed hours in the
    // device's zone (23 or 25 buckets where the clocks change) instead of
    // 24 wall-clock hours (the hour skipped empty, the hour repeated
    // holding both).
    bool scene_elapsed_hours = false;
    // A face device with someone standing in front of a camera: every
    // face_storm_every_ms it pushes face_storm_records matched snapshots of
    // library face face_storm_face_id (group face_storm_group) in one push,
    // without pictures (face_storm_records 0: never).
    int face_storm_records = 0;
    int face_storm_every_ms = 6000;
    int64_t face_storm_face_id = 0;
    int64_t face_storm_group = 1;
};

struct Faults {
    HeartbeatFault heartbeat = HeartbeatFault::Answer;
    int heartbeat_delay_ms = 0;
    uint16_t login_result = 0;       // non-zero: refuse every login with this code
    std::optional<Bytes> login_info; // replaces the device information block
    // Rewrites the device information block of later logins after the
    // configured overlay (the session word is set after it).
    std::function<void(Bytes&)> info_rewrite;
    // The login-lock refusal (code 18): seconds left and attempts allowed.
    uint32_t lock_seconds = 5;
    uint32_t lock_limit = 0;
    uint16_t media_open_result = 0;  // private-protocol stream open (71)
    Hostile hostile = Hostile::None;
    bool srp_bad_m2 = false;         // answer a right M1 with a wrong M2
    // Stream protocol.
    int stream_open_result = 200;
    bool stream_silent_after_open = false;
    bool stream_bad_tag = false;          // media packets with a wrong GCM tag
    bool stream_oversize_prefix = false;  // a prefix with T + 16 above 0xFFFFFF after the open reply
    bool stream_mute_heartbeat = false;
    bool stream_mute_hello = false;       // accepts the connection, never answers the hello
    // Private-protocol live streams.
    uint16_t udp_open_result = 0;    // non-zero: refuse the UDP open (82) with this code
    int live_cut_after_frames = 0;   // non-zero: close each live stream after this many pictures
    // Per-channel refusals of a live open (TCP and UDP alike), by channel:
    // 65 the device's preview limit, 68 not enough bandwidth, 50 no
    // authority, any other non-zero code a plain open failure.
    std::map<int, uint16_t> channel_open_results;
    // Live streams of these channels carry frames no decoder takes (valid
    // heads, random bytes for pictures).
    std::set<int> undecodable_channels;
    // Both TCP protocols (messages, packs, stream packets): non-zero sends
    // every byte on its own, this many ms after the one before.
    int trickle_ms = 0;
    int trickle_media_ms = 0; // the same for the media of live streams only
    // Reads every parameter query and set (types 211, 216, 217 and 429) and
    // never answers one: a recorder whose parameter service hangs.
    bool params_silent = false;
};

/* One private-protocol message as the device received it (after unscrambling
 * and opening its envelope). */
struct Message {
    int connection = 0;
    uint8_t flags = 0;
    uint16_t ack = 0, type = 0, sub = 0;
    uint32_t size = 0, seq = 0;
    int wire_mode = 0;      // 0 clear, 1 scrambled, 2 AES-128-OFB, 4 AES-256-GCM
    bool trailer = false;   // ended in the 272-byte first-message trailer
    Bytes payload;          // without the trailer
};

struct LoginAttempt {
    int connection = 0;
    uint16_t type = 0, sub = 0;
    std::string user, password; // as sent (digest texts for the 520-byte record)
    uint32_t session_word = 0;
    uint32_t flags = 0;
    bool probe = false;   // carried the first-message trailer
    bool via_srp = false; // arrived after a completed SRP-6 handshake
    int wire_mode = 0;
    uint16_t result = 0;  // what the device answered (65535: nothing, see login_silent)
    uint32_t granted_session_word = 0;
    Bytes reply_payload;  // the device information block (or refusal payload) sent back
};

/* The device's side of one completed SRP-6 handshake (test material: it
 * holds S and the keys in the clear). */
struct SrpSession {
    int connection = 0;
    std::string identity, A, B, salt, M1, M2, S; // upper-case hexadecimal texts
    Bytes key, iv;                               // leading bytes of the key and IV areas
    int mode = 0;                                // 2 or 4
};

struct StreamRecord {
    int connection = 0;
    std::string relay_tag;     // relay prefix text, empty without one
    bool hello_used_key_id = false;
    std::string key_id, session_id; // from the hello head
    bool clear_bodies = false;      // the client spoke version "v1"
    uint32_t hello_seq = 0;
    int open_type = 0;              // 1 live, 2 playback, 3 download, 11 talk
    std::string open_body;          // decrypted JSON of the open request
    std::string open_head;
    int open_result = 0;
    std::vector<int> types_received;
    int heartbeats = 0;
    int talk_frames = 0;
    Bytes last_talk_payload;
};

/* One live stream the device opened (or refused) over the private protocol. */
struct LiveOpen {
    int stream = 0;       // number of the stream, counting from 1; 0 when refused
    int connection = 0;   // the connection that asked (the main one for UDP)
    int channel = 0;
    int stream_type = 0;
    bool udp = false;
    uint16_t result = 0;  // what the device answered
};

/* One live frame as the device sent it. */
struct SentFrame {
    int32_t number = 0;
    char kind = 0;        // 'I', 'P', 'A'
    uint32_t length = 0;  // payload bytes
    uint64_t digest = 0;  // payload_digest of the payload
    uint64_t time_us = 0; // frame head time: wall clock when sent
};

/* An FNV-style 64-bit digest taken eight bytes at a time (and the length):
 * cheap enough to digest every frame sent. */
uint64_t payload_digest(const uint8_t* p, size_t n);

struct Reply {
    uint16_t ack = 0;
    Bytes payload;
};
/* Answers requests the device does not know itself; return nothing to leave
 * the request unanswered. */
using RequestHandler = std::function<std::optional<Reply>(const Message&)>;

class Recordings;    // zt_devsim/recordings.h
class MediaSessions; // zt_devsim/media_sessions.h
class Recordings; // zt_devsim/recordings.h
class Features;   // zt_devsim/features.h
class AiAlarm;    // zt_devsim/ai_alarm.h
class FaceApi;    // zt_devsim/face_api.h

class Device {
public:
    explicit Device(const DeviceConfig& config); // starts listening (see listen_later); throws on bind failure
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    uint16_t port() const;
    const DeviceConfig& config() const;
    void set_faults(const Faults& f);
    Faults faults() const;
    void set_request_handler(RequestHandler h);

    // Stream keys may be added while running (the HTTP key service hands them out).
    void add_stream_key(const std::string& key_id, const std::string& key_hex);

    // Observations.
    std::vector<Message> messages() const;
    std::vector<LoginAttempt> logins() const;
    std::vector<bool> subscriptions() const; // every 896 message: true on, false off
    std::vector<StreamRecord> streams() const;
    std::vector<std::string> relay_tags() const; // private-protocol relay prefixes
    // Connections of a relayed_only device that did not begin with the prefix.
    int unprefixed_connections() const;
    std::vector<SrpSession> srp_sessions() const;
    int connections_accepted() const;
    int open_connections() const;
    void clear_records();
    bool wait_for_message(uint16_t type, std::chrono::milliseconds timeout, int count = 1) const;
    bool wait_for_logins(size_t n, std::chrono::milliseconds timeout) const;
    bool wait_for_streams(size_t n, std::chrono::milliseconds timeout) const;
    bool wait(const std::function<bool()>& ready, std::chrono::milliseconds timeout) const;

    // Live streams: opens and refusals in order, the frames of one stream
    // (by LiveOpen::stream; live stream-protocol streams count too), and
    // key-frame requests (message 87) received.
    std::vector<LiveOpen> live_opens() const;
    // One line per live stream event, in order: "live open ch=N stream=S
    // type=T udp=0|1 result=R", "live close stream=S ch=N frames=F", and
    // "live switch ch=N type=A->B" when a channel is opened in another
    // stream type while its stream still runs or within two seconds of its
    // close.
    std::vector<std::string> live_log() const;
    std::vector<SentFrame> sent_frames(int stream) const;
    // Frames sent on a stream, counted also without record_sent: a reader
    // that asks often copies nothing.
    uint64_t sent_frame_count(int stream) const;
    int live_streams_running() const;
    // A channel going offline or online, as the device reports it (device
    // status report 190 with the channel's state, 0 or 2, to every logged-in
    // connection); an offline channel's streams send nothing until it is
    // back, then go on at a key frame. Logs "channel offline ch=N" or
    // "channel online ch=N" in live_log. Returns how many connections got
    // the report.
    int set_channel_online(int channel, bool online);
    // The device holds a channel's pictures back (a stalled encoder): its
    // live streams stay open and send nothing until released, then go on
    // at a key frame. No report is sent. Logs "pictures withheld ch=N" or
    // "pictures sent ch=N" in live_log.
    void withhold_live_frames(int channel, bool withhold);
    // The face function switched off (or on again) on the device's own
    // menu: later logins report no face operations (bit 7 of
    // "ControlBitArray"'s first word on the private protocol, no
    // "support_face_config" over the HTTP API). Open connections stay, so
    // the client learns it at its next login. For a face device only.
    void set_face_operations(bool reported);
    // A camera's white light and siren changed (on the device's own menu or
    // by another client): the device tells its clients in a preview change
    // report (258, 72 bytes) with the channel's light state. The light page
    // (715, when the device keeps parameter records) and the HTTP API's
    // flood light state take the change too. Returns how many connections
    // got the report. A change through page 715 or the HTTP API's flood
    // light set is reported the same way.
    struct LightState {
        int channel = 0;
        uint8_t flood_light_mode = 0;  // 0 off, 1 on, 2 automatic
        uint8_t flood_light_value = 0; // brightness
        bool siren = false;            // audio alarm switch
        bool flash_light = false;
        uint8_t line_out_volume = 0;
        uint8_t flash_frequency = 0;
        bool talking = false;
        bool red_blue = false;         // the red-blue warning light (not in the report)
    };
    int set_light(const LightState& state);
    // The device starts (record type: 1 schedule, 2 manual, 3 and up alarm
    // kinds) or stops (0) recording a channel, or its disk's state changes
    // (0 none, 1 sound, 2 and up faults): its all-status record (answer and
    // report 610) takes the change and goes to every logged-in connection.
    // It starts from the scripted status answer, or all channels idle with a
    // sound disk. Returns how many connections got the report.
    int set_record_state(int channel, uint8_t type);
    int set_disk_state(uint8_t state);
    // The lens of a camera as it reports it after each movement and while
    // it runs its auto focus (report 253, 56 bytes; the channel as a mask
    // bit). Returns how many connections got the report.
    struct LensReport {
        int channel = 0;
        uint32_t zoom = 0, zoom_step = 0, focus = 0, focus_step = 0;
        bool auto_focus_running = false;
    };
    int report_lens(const LensReport& lens);
    int key_frame_requests() const;
    // Device HTTP API.
    void set_http_faults(const HttpFaults& f);
    std::vector<HttpRequestRecord> http_requests() const;
    // The password that "/API/FirstLogin/Password/Set" installed on a device
    // waiting for its first password (HttpFaults::first_login) or still on its
    // factory one (HttpFaults::factory_password_set); it becomes the device's
    // login password (both protocols) and the range reports the device as
    // initialised.
    std::optional<std::string> first_login_password() const;
    // The on-screen channel names the HTTP API holds now, by channel key.
    std::map<std::string, std::string> http_osd_names() const;
    // The playback tags of the HTTP API: the store, every tag request as
    // "get ..." / "add|rename|delete ..." lines, and a delay of every tag
    // answer (given up when the client leaves).
    void set_record_tags(const std::vector<RecordTag>& tags);
    std::vector<RecordTag> record_tags() const;
    std::vector<std::string> tag_log() const;
    void set_tag_answer_delay_ms(int ms);
    // The colour, flood light and deterrence state of each channel over the
    // HTTP API, by channel key: JSON {"color", "floodlight", "deterrence"}.
    std::map<std::string, std::string> http_channel_settings() const;
    // Scripted answers by path (without the query), on HTTP and HTTPS alike.
    void set_http_answer(const std::string& path, const HttpScriptedAnswer& a);
    // Queues one event (a JSON text) for the next event-check reply and
    // answers a waiting event check at once.
    void push_http_event(const std::string& json);

    // Pushes one report (main type 890 or 891, sub type = kind) to every
    // logged-in main connection; returns how many got it.
    int push_report(uint16_t kind, const Bytes& payload, uint16_t main_type = 890);
    // Raises (begin) or ends a channel alarm as the device reports it: kind
    // 191 motion, 192 alarm input, 189 video loss, 187 PIR, 207 video cover,
    // 215, 216, 218 smart; in the all-channel layout (616 bytes) when the
    // information block announces it (GetAlarmChns), else the one-channel
    // layout (36 bytes); stamped with the device's local time; and as an
    // event for the next event check of the HTTP API. Returns how many
    // private-protocol connections got it.
    int raise_alarm(uint16_t kind, int channel, bool begin);
    // A JSON alarm text (report 287) as the device writes it: the text,
    // with its terminating zero when zero_terminated (some firmware counts
    // it in the length, some does not). Returns how many connections got it.
    int report_json_alarm(const std::string& json, bool zero_terminated);
    // A hard-disk status report (213, main type 891; for the HTTP API the
    // disk's state in the next event check): status 0 is normal.
    int report_disk(uint8_t status);
    // Media: frames (40-byte head and payload each) played in a loop instead
    // of the synthetic ones; an empty list returns to synthetic frames.
    void set_frames(std::vector<Bytes> frames);
    // Closes every client connection (the device keeps listening).
    void drop_connections();
    // The device stops accepting connections at its port (attempts are
    // refused, open connections stay) and later accepts again there; the
    // first resume_accepting() of a device built to listen later starts it.
    void stop_accepting();
    void resume_accepting();
    bool accepting() const;
    // Recordings, playback, download and talk of the stream protocol.
    Recordings& recordings();
    // Playback, talk, downloads and pictures of the private protocol.
    MediaSessions& media_sessions();
    // Parameters, remote tests, device log, snapshots, record search, PTZ.
    Features& features();
    // AI alarm information and parameters (zt_devsim/ai_alarm.h).
    AiAlarm& ai_alarm();
    // The face API and its request log (answered only for a face device).
    FaceApi& face_api();

    struct Impl;
private:
    int report_light(const LightState& state, const std::string& http_key);
    std::unique_ptr<Impl> d_;
};

/* The synthetic media of a device: H.264-like access units behind valid
 * 40-byte heads, 'I' every gop frames. */
Bytes synthetic_frame(const DeviceConfig& c, int channel, int number, uint64_t time_us);

/* Loopback stand-ins used for peer resolution. */
class LookupServer {
public:
    enum class Kind { IdServer, Directory, Ddns };
    struct Entry {
        std::string address;     // RemoteIP / IP / redirect host
        uint16_t port = 0;       // MediaPort / STREAM_PORT / redirect port (0: none)
        std::string lan_address; // LocalIP (id server only; empty: left out)
    };
    // The ports clients ask on: id servers and DDNS names 80, directories
    // 7026. Binding them needs root or a network namespace of one's own.
    static constexpr uint16_t kIdServerPort = 80;
    static constexpr uint16_t kDirectoryPort = 7026;
    static constexpr uint16_t kDdnsPort = 80;
    static uint16_t fixed_port(Kind kind) { return kind == Kind::Directory ? kDirectoryPort : kIdServerPort; }

    // port 0: a free port (for tests of the stand-in itself).
    LookupServer(Kind kind, const std::string& bind_address = "127.0.0.1", uint16_t port = 0);
    ~LookupServer();
    LookupServer(const LookupServer&) = delete;
    LookupServer& operator=(const LookupServer&) = delete;

    uint16_t port() const;
    // Id servers and directories answer by device id; a DDNS server by the Host header.
    void set_entry(const std::string& key, const Entry& e);
    std::vector<std::string> requests() const; // each request text as received
    bool wait_for_requests(size_t n, std::chrono::milliseconds timeout) const;

    struct Impl;
private:
    std::unique_ptr<Impl> d_;
};

} // namespace zt_devsim
