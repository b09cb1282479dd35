// The device's answers to private-protocol messages: one handler per message
// type, one file per feature (msg_*.cpp). A new kind of message is a new
// handler in a new file, added to the list in private_handlers.cpp.
#pragma once
#include "device_impl.h"

#include <functional>
#include <map>
#include <optional>

namespace zt_devsim {

// The message types this device knows (its own table; the SDK has its own).
namespace msg {
constexpr uint16_t kLogin = 31;              // and the newer login forms below
constexpr uint16_t kLoginForms[] = {617, 619, 622, 624, 627, 629};
constexpr uint16_t kLoginDigestSub = 621;    // sub type: 520-byte record of SHA-256 texts
constexpr uint16_t kHeartbeat = kHeartbeatType;
constexpr uint16_t kSrp = kSrpType;          // subs kSrpSubA, kSrpSubM1
constexpr uint16_t kEnvelope = kEnvelopeType;
constexpr uint16_t kStreamOpenTcp = 71;      // on a second socket; the stream follows
constexpr uint16_t kStreamHelloUdp = 81;     // on the UDP socket
constexpr uint16_t kStreamOpenUdp = 82;
constexpr uint16_t kStreamCloseUdp = 83;
constexpr uint16_t kKeyFrame = 87;
constexpr uint16_t kAlarmSubscribe = 896;    // sub 196 on, 198 off
constexpr uint16_t kAlarmOn = 196;
constexpr uint16_t kOneShotA = 335;          // one-shot blobs sent instead of a login
constexpr uint16_t kOneShotB = 416;
} // namespace msg

// One received message, what the device knows about its connection, and how
// to answer it.
struct PrivateRequest {
    Device::Impl& dev;
    Device::Impl::Conn& conn;
    const MsgHead& head;
    const Bytes& payload;
    const Message& message;
    const Faults& faults;
    bool srp_device;
    int device_mode;
    // Sends the reply (with the faults' hostile forms); false when the
    // connection is to close.
    std::function<bool(uint16_t ack, const Bytes& body)> reply;
};

enum class After {
    next,     // read the next message
    close,    // end the connection
    unhandled // not this handler's case: the test's request handler answers
};

using PrivateHandler = After (*)(PrivateRequest& r);
using PrivateHandlers = std::map<uint16_t, PrivateHandler>;

// Every handler, by message type.
const PrivateHandlers& private_handlers();

// Each feature file's part of the table.
void add_login_handlers(PrivateHandlers& t);     // msg_login.cpp
void add_srp_handlers(PrivateHandlers& t);       // msg_srp.cpp
void add_session_handlers(PrivateHandlers& t);   // msg_session.cpp: heartbeat, alarms, one-shots
void add_live_handlers(PrivateHandlers& t);      // msg_live.cpp
void add_feature_handlers(PrivateHandlers& t);   // msg_features.cpp: parameters, tests, log, snapshots, search, PTZ
void add_status_handlers(PrivateHandlers& t);    // msg_status.cpp: status requests 890/610 to 613
void add_media_handlers(PrivateHandlers& t);     // msg_media.cpp: playback, talk, downloads, pictures
void add_upgrade_handlers(PrivateHandlers& t);   // msg_upgrade.cpp: firmware upgrade
void add_upgrade_start_handlers(PrivateHandlers& t); // msg_upgrade_start.cpp: upgrade start 320, 361
void add_ai_handlers(PrivateHandlers& t);        // ai_alarm.cpp: AI alarm parameter sockets (282, 283)
// ai_alarm.cpp: the stream open of AI alarm information (71, stream type 5),
// and heartbeats on AI parameter sockets (nothing for other sockets).
After ai_frames_open(PrivateRequest& r);
std::optional<After> ai_heartbeat(PrivateRequest& r);

} // namespace zt_devsim
