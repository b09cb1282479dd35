// The private protocol's message types (MsgType) and the sub types that
// carry a meaning of their own. The head is 16 bytes (msg_head.h); a reply
// comes back with the request's type, sub type and sequence number and its
// result in AckFlag (0 success). A session that adds messages adds its rows
// here, so this is where a reader learns the protocol.
#pragma once
#include <cstdint>

namespace ztnet::msg {

// Two-way talk socket: keep-alive, no payload.
constexpr uint16_t kTalkKeepAlive = 6;

// LAN search and network-settings change (UDP broadcast).
constexpr uint16_t kLanSearch = 11;
constexpr uint16_t kLanChange116 = 12;   // 116-byte record
constexpr uint16_t kLanChange744 = 13;   // 744-byte record
// LAN search of the OEM variants: 618, 620, 623, 625, 628, 630, 631.

// Login on the main socket: an 80-byte record (user, password, session word,
// flags); with sub type 621 a 520-byte record of SHA-256 texts. The OEM
// variants log in with their own type and the same record.
constexpr uint16_t kLogin = 31;
constexpr uint16_t kLoginDigestSub = 621;
constexpr uint16_t kLoginVariant1 = 617;
constexpr uint16_t kLoginVariant3 = 619;
constexpr uint16_t kLoginVariant4 = 622;
constexpr uint16_t kLoginVariant6 = 624;
constexpr uint16_t kLoginVariant7 = 627;
constexpr uint16_t kLoginVariant8 = 629;

// Heartbeat every 5 s on the main socket; also the keep-alive of the AI
// alarm information socket and of the playback socket. No payload.
constexpr uint16_t kHeartbeat = 32;

// Live preview. TCP: 71 on a second socket (12 bytes: u32 channel, stream
// type, content, time position, 0, u32 session word), the stream follows on
// that socket; stream type 5 asks for AI alarm information instead. UDP: 81
// on the UDP socket hands out a token, 82 on the main socket opens with it
// (72 bytes: the token, then channel and stream), 83 closes the stream id.
constexpr uint16_t kStreamOpenTcp = 71;
constexpr uint16_t kStreamHelloUdp = 81;
constexpr uint16_t kStreamOpenUdp = 82;
constexpr uint16_t kStreamCloseUdp = 83;
// A key frame now: 8 bytes when a requester joins a running stream (no
// reply awaited), 12 bytes from ZTNetForceIFrame.
constexpr uint16_t kForceKeyFrame = 87;

constexpr uint16_t kPtzControl = 101;          // sub type: the command
constexpr uint16_t kRecordSearch = 111;        // subs 101 to 106, 136-byte request
constexpr uint16_t kRecordSearchNew = 112;     // entries with record and disk event ids
constexpr uint16_t kSearchFiles = 101;         // sub types of 111 and 112: the files of a day,
constexpr uint16_t kSearchDays = 102;          // the recorded days of a month,
constexpr uint16_t kSearchOther = 103;         // not a search: its reply goes by the main type,
constexpr uint16_t kSearchPictures = 104;      // pictures,
constexpr uint16_t kDeletePictures = 105;      // the deletion of pictures (a result code only),
constexpr uint16_t kSearchFilesCounted = 106;  // files with a count
constexpr uint16_t kPictureSearch = 104;       // sub types of 111: stored pictures found,
constexpr uint16_t kPictureDelete = 105;       // and deleted
constexpr uint16_t kPlaybackOpen = 121;        // 122 data requests, 123 repositioning, 124 control
constexpr uint16_t kPlaybackData = 122;        // sub type: what the receiver asks
constexpr uint16_t kPlaybackDataMore = 121;    // more frames, please
constexpr uint16_t kPlaybackDataHold = 122;    // a frame was refused or the data ended
constexpr uint16_t kPlaybackSeek = 123;
constexpr uint16_t kPlaybackControl = 124;
constexpr uint16_t kRecordDownload = 131;
constexpr uint16_t kTalkOpenOld = 141;         // 142 half duplex, 143 full duplex, 145 analogue audio
constexpr uint16_t kTalkOpenHalf = 142;
constexpr uint16_t kTalkOpenFull = 143;
constexpr uint16_t kTalkOpenAnalog = 145;
constexpr uint16_t kTalkBusy = 20;             // result code of a talk open: another talk runs
constexpr uint16_t kParamQuery = 211;          // sub type: the parameter type
constexpr uint16_t kRemoteTestSub = 723;       // sub type of 211
constexpr uint16_t kParamSet = 216;
constexpr uint16_t kParamRestore = 217;
constexpr uint16_t kDevicePictures = 277;
constexpr uint16_t kAiAlarmInfo = 282;
constexpr uint16_t kAiAlarmParams = 283;       // as JSON
constexpr uint16_t kSnapshot = 306;            // 20-byte record
constexpr uint16_t kDeviceLog = 328;           // on a side socket: session word, 0, 24-byte condition
// Remote tests are sent with their own main type (301, 302, 303, 309, 312,
// 321, 323, 367, 412, 413, 426, 438, 626) and answered later; 309, 331 and
// 374 answer until the same type is sent again as the stop.
constexpr uint16_t kRemoteTestCode = 367;      // answered with a result code only
// One-shot connections send one blob instead of logging in: push
// parameters (335) or save a password (416).
constexpr uint16_t kOneShotPush = 335;
constexpr uint16_t kOneShotPassword = 416;
constexpr uint16_t kKeyFramePlayOpen = 404;    // 405 repositioning
constexpr uint16_t kKeyFramePlaySeek = 405;
constexpr uint16_t kPictureDownload = 406;
constexpr uint16_t kConfigImport = 414;
constexpr uint16_t kConfigExport = 415;
constexpr uint16_t kParamJson = 429;
constexpr uint16_t kTiming = 721;
constexpr uint16_t kThumbnails = 811;          // and 812
constexpr uint16_t kThumbnails2 = 812;

// Firmware upgrade on a side socket: the request goes first with sequence
// 0; the data follows as chunks of sub type 761 (raw, behind a plain head),
// then 763 (end of data) and 762 (the chunk CRC), whose answer starts the
// device's report of 764 (flash or camera progress) and 765 (flash done).
// The SRP-6 devices' form takes the data as bare bytes and answers once.
constexpr uint16_t kUpgradeDevice = 5139;
constexpr uint16_t kUpgradeCamera = 5140;
constexpr uint16_t kUpgradeDeviceGen2 = 729;
constexpr uint16_t kUpgradeDeviceSrp = 730;
constexpr uint16_t kUpgradeChunk = 761;
constexpr uint16_t kUpgradeCheck = 762;
constexpr uint16_t kUpgradeDataEnd = 763;
constexpr uint16_t kUpgradeProgress = 764;
constexpr uint16_t kUpgradeFlashDone = 765;

// Remote tests (ZTNetRemoteTest): the request goes out with the test's own
// type, and the device answers with that type. These replies reach only the
// pending asynchronous requests, never a synchronous waiter; a reply of one
// of them that no request awaits is dropped. Most carry no meaning the SDK
// looks at (the client knows what each test does); the named ones do.
constexpr uint16_t kTestReboot = 303;          // the device restarts
constexpr uint16_t kTestRepeating309 = 309;    // answers keep coming until stopped
constexpr uint16_t kTestFirmwareUpgrade = 331; // answers keep coming until stopped
constexpr uint16_t kTestResultRecord = 367;    // handed on as a 72-byte {72, result} record
constexpr uint16_t kTestRepeating374 = 374;    // answers keep coming until stopped
constexpr uint16_t kAsyncOnlyReplies[] = {
    301, 302, kTestReboot, kTestRepeating309, 321, 323, 327, kTestFirmwareUpgrade, 333, 336, 337,
    338, 339, 365, 366, kTestResultRecord, 369, kTestRepeating374, 403, 412, 413, 419, 420,
    421, 422, 425, 426, 427, 436, 438, 626, 710};

constexpr bool is_async_only_reply(uint16_t t)
{
    for (uint16_t a : kAsyncOnlyReplies)
        if (a == t)
            return true;
    return false;
}

// The remote tests whose request stays registered after an answer (and is
// replaced, not refused, when registered again under the same sequence).
constexpr bool keeps_registration(uint16_t t)
{
    return t == kTestRepeating309 || t == kTestFirmwareUpgrade || t == kTestRepeating374;
}

// Units on a media socket (playback, download, talk, pictures): the
// PackType of a pack, or the inner message type of a V1 frame. Only kind 0
// carries media; the others are marks without a frame.
constexpr uint8_t kUnitMedia = 0;
constexpr uint8_t kUnitReposAck = 1;           // a repositioning was done
constexpr uint8_t kUnitNoData = 2;             // nothing recorded (more)
constexpr uint8_t kUnitFileEnd = 3;            // one file or picture series is complete
constexpr uint8_t kUnitRecordEnd = 4;          // end of the recording
constexpr uint8_t kUnitReposAckKey = 7;        // a repositioning was done (key-frame play)
constexpr uint8_t kUnitNoBandwidth = 68;       // the device has no bandwidth left
// kTalkKeepAlive (6) is also the unit of the talk socket's keep-alive.

// Reports from the device (sub type: the report kind), and the subscription
// to them: 896 with sub type 196 on or 198 off, no payload, no reply.
constexpr uint16_t kStatusReport = 890;
constexpr uint16_t kAlarmReport = 891;
constexpr uint16_t kAlarmSubscribe = 896;
constexpr uint16_t kAlarmOn = 196;
constexpr uint16_t kAlarmOff = 198;

// SRP-6 handshake before an encrypted login: sub 10001 carries A and the
// identity, 10002 the proof M1. Its ack 10000 on a login probe asks for it.
constexpr uint16_t kSrp = 10000;
constexpr uint16_t kSrpSubA = 10001;
constexpr uint16_t kSrpSubM1 = 10002;
// The envelope of every message in modes 2 (AES-128-OFB) and 4
// (AES-256-GCM), and of V1 frames.
constexpr uint16_t kEnvelope = 10003;

} // namespace ztnet::msg
