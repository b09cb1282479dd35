// The binary reports of the maker's devices and their login reply as data:
// each layout is a list of fields (JSON key, offset, width, kind) that the
// one walker below turns into values: the access layer's JSON reports and
// the device object's signals both come from it. Numbers are little-endian;
// a report is read from a zeroed buffer of its row's size, so short
// payloads read as zeros.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ztbackend {

enum class FieldKind : uint8_t {
    U32, S32, U16, U8, S8,
    Bits,      // `bits` bits from bit `shift` of the field (width 1 or 4)
    Text,      // the field's bytes up to the first zero
    Time,      // 8-byte date-time (16-bit year, then month to second)
    Words,     // array of the width / 4 words
    Bytes,     // array of the width bytes, zero-padded to `count` entries
    ByteRows,  // `count` arrays of width bytes each, one after the other
    Channel,   // the channel number of a per-channel element
    StateBit,  // the channel's bit of the state mask, 0 or 1
    ChannelU8, // the byte at offset + channel
    True,      // the value true
    Object,    // the nested layout `sub`
};

struct Layout;

struct Field {
    const char* key;
    uint16_t offset;
    uint16_t width; // bytes the field covers (for per-channel kinds: all channels')
    FieldKind kind;
    uint8_t shift = 0, bits = 0;
    uint16_t count = 0;
    const Layout* sub = nullptr;
    uint8_t only_kind = 0; // nonzero: only for devices of this kind
};

enum class Shape : uint8_t {
    Object,         // one object of the fields
    Channels,       // array over the device's channels of objects
    MaskedChannels, // the same for the channels whose channel-mask bit is set
    Repeat,         // array of `repeat` objects, `stride` bytes apart
};

struct Layout {
    Shape shape;
    const Field* fields;
    size_t count;
    uint16_t repeat = 0, stride = 0;
};

// The all-status report (610) per channel, as the device lays it out: a
// mask word for channels 0 to 31 and then `words` words for the channels
// above, and a record-state byte per channel. The device object reads it as
// the access layer does, through these.
namespace allstatus {
struct ChannelMask {
    uint16_t low, ext;
    uint8_t words;
};
inline constexpr ChannelMask kMotion{20, 384, 8}, kIo{28, 416, 8}, kPir{1412, 704, 8}, kSmart{344, 348, 6};
// Record states: byte 300 + c for channels 0 to 31, then one byte a channel
// from 448 for 256 more.
inline constexpr uint16_t kRecordLow = 300, kRecordExt = 448, kRecordExtChannels = 256;
inline constexpr size_t kSize = 2220;

inline uint32_t u32le(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Channel c's bit of a mask of a record of kSize bytes; false beyond its words.
inline bool bit(const uint8_t* rec, const ChannelMask& m, int c)
{
    if (c < 0)
        return false;
    if (c < 32)
        return (u32le(rec + m.low) >> c) & 1u;
    const int k = (c - 32) / 32;
    return k < m.words && ((u32le(rec + m.ext + 4 * k) >> ((c - 32) % 32)) & 1u);
}
// Channel c's record state; 0 beyond the channels the record holds.
inline uint8_t record_state(const uint8_t* rec, int c)
{
    if (c < 0)
        return 0;
    if (c < 32)
        return rec[kRecordLow + c];
    return c - 32 < kRecordExtChannels ? rec[kRecordExt + (c - 32)] : 0;
}
} // namespace allstatus

template <size_t N>
constexpr Layout layout(const Field (&f)[N], Shape shape = Shape::Object, uint16_t repeat = 0, uint16_t stride = 0)
{
    return Layout{shape, f, N, repeat, stride};
}

namespace field {
constexpr Field u32(const char* k, uint16_t o) { return {k, o, 4, FieldKind::U32}; }
constexpr Field s32(const char* k, uint16_t o) { return {k, o, 4, FieldKind::S32}; }
constexpr Field u16(const char* k, uint16_t o) { return {k, o, 2, FieldKind::U16}; }
constexpr Field u8(const char* k, uint16_t o) { return {k, o, 1, FieldKind::U8}; }
constexpr Field s8(const char* k, uint16_t o) { return {k, o, 1, FieldKind::S8}; }
constexpr Field bits8(const char* k, uint16_t o, uint8_t shift, uint8_t n) { return {k, o, 1, FieldKind::Bits, shift, n}; }
constexpr Field bits32(const char* k, uint16_t o, uint8_t shift, uint8_t n) { return {k, o, 4, FieldKind::Bits, shift, n}; }
constexpr Field text(const char* k, uint16_t o, uint16_t w) { return {k, o, w, FieldKind::Text}; }
constexpr Field time(const char* k, uint16_t o) { return {k, o, 7, FieldKind::Time}; }
constexpr Field words(const char* k, uint16_t o, uint16_t n) { return {k, o, uint16_t(4 * n), FieldKind::Words}; }
constexpr Field bytes(const char* k, uint16_t o, uint16_t n, uint16_t padded = 0)
{
    return {k, o, n, FieldKind::Bytes, 0, 0, padded};
}
constexpr Field byte_rows(const char* k, uint16_t o, uint16_t w, uint16_t rows)
{
    return {k, o, uint16_t(w * rows), FieldKind::ByteRows, 0, 0, rows};
}
constexpr Field channel(const char* k) { return {k, 0, 0, FieldKind::Channel}; }
// Masks reach word 60 + 4 * 6 for channel 255.
constexpr Field state_bit(const char* k) { return {k, 0, 88, FieldKind::StateBit}; }
constexpr Field channel_u8(const char* k, uint16_t o) { return {k, o, 256, FieldKind::ChannelU8}; }
constexpr Field only_true(const char* k, uint8_t kind) { return {k, 0, 0, FieldKind::True, 0, 0, 0, nullptr, kind}; }
constexpr Field sub(const char* k, const Layout& l) { return {k, 0, 0, FieldKind::Object, 0, 0, 0, &l}; }
} // namespace field

// ------------------------------------------------------------------ binary reports

namespace layouts {
using namespace field;

// Alarm records: the 616-byte form of IPCs with the alarm channel switch, the
// 36-byte form without it, and the recorders' form (616 bytes, no box flags).
inline constexpr Field kAlarmLong[] = {
    u32("Channel", 0), u32("Status", 4), time("AlarmTime", 8), u32("ProtocolType", 20), u32("Abilities", 24),
    u32("AlarmType", 100), u32("IPCDevTypeFlag", 92), u8("MsgValidFlagIPCWeb", 96), bits8("bBoxEnable", 99, 0, 1),
    bits8("bBoxDisplay", 99, 1, 1), u32("AbilitiesEx", 560)};
inline constexpr Field kAlarmShort[] = {
    u32("Channel", 0), u32("Status", 4), time("AlarmTime", 8), u32("ProtocolType", 16), u32("Abilities", 20),
    u32("AlarmType", 24), u8("IPCDevTypeFlag", 28), u8("MsgValidFlagIPCWeb", 29), u32("AbilitiesEx", 32)};
inline constexpr Field kAlarmRecorder[] = {
    u32("Channel", 0), u32("Status", 4), time("AlarmTime", 8), u32("ProtocolType", 20), u32("Abilities", 24),
    u32("AlarmType", 100), u32("IPCDevTypeFlag", 92), u8("MsgValidFlagIPCWeb", 96), u32("AbilitiesEx", 560)};

inline constexpr Field kChannelState[] = {channel("Channel"), state_bit("Status")};
inline constexpr Field kPowerChange[] = {channel("Channel"), channel_u8("PowerStat", 104)};
inline constexpr Field kVideoLoss[] = {channel("ch"), state_bit("state")};

inline constexpr Field kLoginForbid[] = {
    s32("times", 4), u16("Year", 8), u8("Month", 10), u8("Day", 11), u8("Hour", 12), u8("Minute", 13),
    u8("Second", 14), text("mac", 16, 32), text("serialNumber", 48, 32), s32("loginlimitcount", 80),
    s32("locktime", 84)};

inline constexpr Field kDevStatLong[] = {
    u32("Channel", 0), s32("Status", 4), time("AlarmTime", 8), s8("RecState", 16), s8("CurRecType", 17),
    s8("Schedule", 18), s8("RecEnable", 19), u32("ProtocolType", 20), u32("Abilities", 24),
    u32("IPCDevTypeFlag", 92), u8("InputNum", 97), u8("OutputNum", 98), u8("chnMode", 552), u8("bChnMode", 552),
    u32("AbilitiesEx", 560), u8("u8WirelessIpcType", 564), words("AbilitiesArr", 568, 8)};
inline constexpr Field kDevStatShortData[] = {
    u32("Channel", 0), s32("Status", 4), time("AlarmTime", 8), u32("ProtocolType", 16), u32("Abilities", 20),
    u8("IPCDevTypeFlag", 28), u32("AbilitiesEx", 32)};
inline constexpr Layout kDevStatShortDataLayout = layout(kDevStatShortData);
inline constexpr Field kDevStatShort[] = {sub("Data", kDevStatShortDataLayout)};

inline constexpr Field kFtpUpgrade[] = {u8("pos", 0), u8("status", 1)};
inline constexpr Field kVideoHide[] = {u32("Channel", 0), u32("Status", 4), time("AlarmTime", 8), s8("RecState", 16)};
inline constexpr Field kRecordStatus[] = {u32("Type", 0), time("AlarmTime", 4), u32("ChannelNum", 12),
                                          u8("RecordStatus", 16), u32("AllChanRecState", 20)};
inline constexpr Field kHddStatus[] = {u8("HddStatus", 0), text("HddSN", 4, 32), time("AlarmTime", 36)};
inline constexpr Field kFishEye[] = {u8("code_mode", 0), u8("curShowMode", 1), u8("curStreamNum", 2)};
inline constexpr Field kPtzState[] = {u32("ChannelMask", 4), u32("curZoomValue", 8), u32("zoomStep", 12),
                                      u32("curFocusValue", 16), u32("focusStep", 20), u8("autoFocusState", 24)};
inline constexpr Field kChannelName[] = {u32("chn", 4), text("Name", 8, 256)};
inline constexpr Field kDeviceName[] = {text("Name", 8, 256)};
inline constexpr Field kParamChange[] = {u32("chn", 4), u32("pageType", 8)};
inline constexpr Field kPreviewChange[] = {
    u32("chn", 4), u8("FloodLightMode", 8), u8("FloodLightValue", 9), u8("AudioAlarmSwitch", 10),
    u8("FlashLight", 11), u8("LineOutVolume", 12), u8("FlashFrequency", 13), u8("isDualtalkWorking", 14)};
inline constexpr Field kChannelModeEntry[] = {channel("Channel"), u8("bChnMode", 552)};
inline constexpr Layout kChannelModes = layout(kChannelModeEntry, Shape::MaskedChannels);
inline constexpr Field kChannelMode[] = {sub("arrChMode", kChannelModes)};
inline constexpr Field kPreviewUser[] = {words("PreviewChannel", 0, 8), u8("UserPreview", 32)};
inline constexpr Layout kPreviewUsers = layout(kPreviewUser, Shape::Repeat, 7, 40);
inline constexpr Field kPreviewCovert[] = {words("PreviewCovert", 280, 8), sub("alluser", kPreviewUsers)};
inline constexpr Field kCustomReport[] = {u32("structsize", 0), u32("type", 4), u32("alarmSwitch", 8),
                                          text("s8Reserve", 12, 768 - 12)};
inline constexpr Field kAllStatus[] = {
    time("AlarmTime", 0), u32("RecordEnable", 8), u32("RecordStatus", 12), u32("MotionEnable", 16),
    u32("MotionStatus", allstatus::kMotion.low), u32("IOEnable", 24), u32("IOStatus", allstatus::kIo.low), u32("VLossStatus", 32),
    bytes("HddStatus", 36, 8), bytes("RecordAllStatus", allstatus::kRecordLow, 32),
    byte_rows("RecordAllStatusExt", allstatus::kRecordExt, 32, allstatus::kRecordExtChannels / 32),
    u8("FtpNewVersFlag", 332), u8("zeroChSwitch", 335), u32("AudioStatus", 336),
    u32("IntelligentChnStatus", allstatus::kSmart.low),
    words("IntelligentChnStatusExt", allstatus::kSmart.ext, allstatus::kSmart.words), u32("IntelligentStatus", 372),
    u32("CameraCoverSwitch", 376), u32("CameraCoverState", 380),
    words("MotionStatusExt", allstatus::kMotion.ext, allstatus::kMotion.words),
    words("IOStatusExt", allstatus::kIo.ext, allstatus::kIo.words),
    words("PIRStatusExt", allstatus::kPir.ext, allstatus::kPir.words), words("SmokeStatusExt", 736, 8), bytes("PageIntelligentChn", 768, 128, 256),
    bytes("InputNum", 896, 256), bytes("OutputNum", 1152, 256), u32("PirEnable", 1408),
    u32("PirStatus", allstatus::kPir.low),
    bytes("PowerStateChange", 1416, 256), bytes("PowerChargeState", 1672, 256), words("AudioStatusExt", 1928, 8),
    u8("PlaybackState", 1960), bytes("PageIntelligentChnExt", 1993, 128, 256), u32("AlarmSwitch", 2124),
    only_true("OldVer", 6), only_true("NewVer", 6), only_true("DevType", 6),
    Field{"VersFlag", 332, 1, FieldKind::U8, 0, 0, 0, nullptr, 6}};
// One record of the remote channel status; the report holds one per channel.
inline constexpr Field kRemoteChannel[] = {
    u32("DevTypeL", 8), u32("DevTypeH", 12), text("CurChnName", 16, 20), s8("CurChnState", 36), s8("RecState", 37),
    s8("CurRecType", 38), s8("MDState", 39), s8("IOState", 40), s8("VLossState", 41), s8("HddState", 42),
    s8("MDSchedule", 43), s8("AlarmSchedule", 44), u8("ChannelNum", 45), u8("IPCDevTypeFlag", 46),
    u32("ProtocolType", 48), u32("Abilities", 52), text("chnName_EX", 56, 128), s8("chnMode", 184),
    u8("u8WirelessIpcType", 185), u32("AbilitiesEx", 192), words("AbilitiesArr", 196, 8)};
inline constexpr Field kRemoteParam[] = {text("OldVersion", 0, 8),     text("NewVersion", 8, 8),
                                         text("model", 16, 16),        text("message", 32, 512),
                                         text("OldVersionEX", 544, 32), text("NewVersionEX", 576, 32)};

} // namespace layouts

// Which devices a row serves.
enum class ReportDevice : uint8_t {
    Any,
    Kind3,    // recorders (device kind 3)
    Kind6,    // DVRs of kind 6
    AlarmIpc, // device kind 4, or the sound alarm (272) of a kind-6 DVR
    AlarmNvr, // device kind 3, or the intelligent alarm (251) of a kind-6 DVR
};
enum class AlarmChns : uint8_t { Any, Set, Clear };

struct ReportRow {
    uint16_t kind;
    ReportDevice device;
    AlarmChns alarm_chns; // the login reply's GetAlarmChns switch
    const char* name;
    uint16_t size; // the zeroed buffer the payload is read from
    Layout layout; // no fields: the report has no JSON form
};

constexpr bool serves(const ReportRow& r, uint16_t kind, int dev_kind, bool alarm_chns)
{
    if (r.kind != kind || (r.alarm_chns == AlarmChns::Set && !alarm_chns) ||
        (r.alarm_chns == AlarmChns::Clear && alarm_chns))
        return false;
    switch (r.device) {
    case ReportDevice::Any: return true;
    case ReportDevice::Kind3: return dev_kind == 3;
    case ReportDevice::Kind6: return dev_kind == 6;
    case ReportDevice::AlarmIpc: return dev_kind == 4 || (kind == 272 && dev_kind == 6);
    case ReportDevice::AlarmNvr: return dev_kind == 3 || (kind == 251 && dev_kind == 6);
    }
    return false;
}

namespace layouts {
// The first row that serves a report decides its JSON; a report no row
// serves has none (its binary form still goes on).
inline constexpr ReportRow kReportRows[] = {
    {113, ReportDevice::Any, AlarmChns::Any, "ZTNetMsgLoginForbidIP", 528, layout(kLoginForbid)},
    {184, ReportDevice::Any, AlarmChns::Any, "MsgChargePower", 616, layout(kChannelState, Shape::Channels)},
    {185, ReportDevice::Any, AlarmChns::Any, "MsgPowerChange", 616, layout(kPowerChange, Shape::Channels)},
    {187, ReportDevice::AlarmIpc, AlarmChns::Set, "MsgPirAlarm", 616, layout(kAlarmLong)},
    {187, ReportDevice::AlarmIpc, AlarmChns::Clear, "MsgPirAlarm", 616, layout(kAlarmShort)},
    {187, ReportDevice::AlarmNvr, AlarmChns::Any, "MsgAlarmIntManage", 616, layout(kAlarmRecorder)},
    {191, ReportDevice::AlarmIpc, AlarmChns::Set, "MsgMotionAlarm", 616, layout(kAlarmLong)},
    {191, ReportDevice::AlarmIpc, AlarmChns::Clear, "MsgMotionAlarm", 616, layout(kAlarmShort)},
    {191, ReportDevice::AlarmNvr, AlarmChns::Any, "MsgAlarmIntManage", 616, layout(kAlarmRecorder)},
    {192, ReportDevice::AlarmIpc, AlarmChns::Set, "MsgIOAlarm", 616, layout(kAlarmLong)},
    {192, ReportDevice::AlarmIpc, AlarmChns::Clear, "MsgIOAlarm", 616, layout(kAlarmShort)},
    {192, ReportDevice::AlarmNvr, AlarmChns::Any, "MsgAlarmIntManage", 616, layout(kAlarmRecorder)},
    {215, ReportDevice::AlarmIpc, AlarmChns::Set, "MsgIntelIpcPeaAlarm", 616, layout(kAlarmLong)},
    {215, ReportDevice::AlarmIpc, AlarmChns::Clear, "MsgIntelIpcPeaAlarm", 616, layout(kAlarmShort)},
    {215, ReportDevice::AlarmNvr, AlarmChns::Any, "MsgAlarmIntManage", 616, layout(kAlarmRecorder)},
    {216, ReportDevice::AlarmIpc, AlarmChns::Set, "MsgIpcOSCAlarm", 616, layout(kAlarmLong)},
    {216, ReportDevice::AlarmIpc, AlarmChns::Clear, "MsgIpcOSCAlarm", 616, layout(kAlarmShort)},
    {216, ReportDevice::AlarmNvr, AlarmChns::Any, "MsgAlarmIntManage", 616, layout(kAlarmRecorder)},
    {218, ReportDevice::AlarmIpc, AlarmChns::Set, "MsgIntelIpcPeaAreaAlarm", 616, layout(kAlarmLong)},
    {218, ReportDevice::AlarmIpc, AlarmChns::Clear, "MsgIntelIpcPeaAreaAlarm", 616, layout(kAlarmShort)},
    {218, ReportDevice::AlarmNvr, AlarmChns::Any, "MsgAlarmIntManage", 616, layout(kAlarmRecorder)},
    {251, ReportDevice::AlarmIpc, AlarmChns::Set, "MsgAlarmIntManage", 616, layout(kAlarmLong)},
    {251, ReportDevice::AlarmIpc, AlarmChns::Clear, "MsgAlarmIntManage", 616, layout(kAlarmShort)},
    {251, ReportDevice::AlarmNvr, AlarmChns::Any, "MsgAlarmIntManage", 616, layout(kAlarmRecorder)},
    {272, ReportDevice::AlarmIpc, AlarmChns::Set, "MsgSoundAlarmReport", 616, layout(kAlarmLong)},
    {272, ReportDevice::AlarmIpc, AlarmChns::Clear, "MsgSoundAlarmReport", 616, layout(kAlarmShort)},
    {272, ReportDevice::AlarmNvr, AlarmChns::Any, "MsgAlarmIntManage", 616, layout(kAlarmRecorder)},
    {285, ReportDevice::AlarmIpc, AlarmChns::Set, "MsgPWDChange", 616, layout(kAlarmLong)},
    {285, ReportDevice::AlarmIpc, AlarmChns::Clear, "MsgPWDChange", 616, layout(kAlarmShort)},
    {285, ReportDevice::AlarmNvr, AlarmChns::Any, "MsgAlarmIntManage", 616, layout(kAlarmRecorder)},
    {189, ReportDevice::Kind6, AlarmChns::Any, "MsgVLossAlarm", 616, layout(kVideoLoss, Shape::MaskedChannels)},
    {190, ReportDevice::Any, AlarmChns::Set, "MsgDevStatReport", 616, layout(kDevStatLong)},
    {190, ReportDevice::Kind3, AlarmChns::Clear, "MsgDevStatReport", 616, layout(kDevStatShort)},
    {203, ReportDevice::Any, AlarmChns::Any, "MsgFtpUpgradeAlarm", 4, layout(kFtpUpgrade)},
    {205, ReportDevice::Any, AlarmChns::Any, "MsgIntelPeaAlarm", 0, Layout{Shape::Object, nullptr, 0}},
    {206, ReportDevice::Any, AlarmChns::Any, "MsgOscRuleAlarm", 0, Layout{Shape::Object, nullptr, 0}},
    {207, ReportDevice::Any, AlarmChns::Any, "MsgVideoHideAlarm", 20, layout(kVideoHide)},
    {212, ReportDevice::Any, AlarmChns::Any, "MsgRecordStatusReport", 32, layout(kRecordStatus)},
    {213, ReportDevice::Any, AlarmChns::Any, "MsgHddStatusReport", 44, layout(kHddStatus)},
    {252, ReportDevice::Any, AlarmChns::Any, "MsgAlarmFishEyeIpcStat", 16, layout(kFishEye)},
    {253, ReportDevice::Any, AlarmChns::Any, "MsgAlarmPTZIpcStat", 56, layout(kPtzState)},
    {255, ReportDevice::Any, AlarmChns::Any, "MsgChNameChange", 264, layout(kChannelName)},
    {256, ReportDevice::Any, AlarmChns::Any, "MsgDevNameChange", 264, layout(kDeviceName)},
    {257, ReportDevice::Any, AlarmChns::Any, "MsgDevParamChangeReport", 140, layout(kParamChange)},
    {258, ReportDevice::Any, AlarmChns::Any, "MsgDevPreviewChangeReport", 72, layout(kPreviewChange)},
    {259, ReportDevice::Any, AlarmChns::Any, "MsgDevChModeReport", 616, layout(kChannelMode)},
    {274, ReportDevice::Any, AlarmChns::Any, "MsgAudioReport", 616, layout(kChannelState, Shape::Channels)},
    {279, ReportDevice::Any, AlarmChns::Any, "MsgSamPCAlarmReport", 312, layout(kPreviewCovert)},
    {286, ReportDevice::Any, AlarmChns::Any, "MsgCustomReportInfo", 768, layout(kCustomReport)},
    {610, ReportDevice::Any, AlarmChns::Any, "MsgDevAllStatusReq", 2220, layout(kAllStatus)},
    // One record: the report is a run of them, the first word giving their size.
    {611, ReportDevice::Any, AlarmChns::Any, "MsgRemoteCHStatusReq", 312, layout(kRemoteChannel)},
    {615, ReportDevice::Any, AlarmChns::Any, "MsgGetRemoteParam", 1056, layout(kRemoteParam)},
};
// Reports the access layer sends no JSON for, which the device object reads
// through the same walker: the client's logout time (275) and the last
// record time (616).
inline constexpr Field kClientLogoutTime[] = {u32("ClientAutoLogoutTime", 556)};
inline constexpr Field kLastRecord[] = {time("LastTime", 0), u8("ChannelNo", 8), u8("RecType", 9)};
inline constexpr ReportRow kDeviceRows[] = {
    {275, ReportDevice::Any, AlarmChns::Any, "", 616, layout(kClientLogoutTime)},
    {616, ReportDevice::Any, AlarmChns::Any, "", 32, layout(kLastRecord)},
};
} // namespace layouts

// ------------------------------------------------------------------ login reply

namespace layouts {
inline constexpr Field kFishEyeInfo[] = {u8("isFishEye", 420), u8("isSupportHard_dec", 421), u8("curShowMode", 422),
                                         u8("curStreamNum", 423), u8("fishEyeflag", 424)};
inline constexpr Layout kFishEyeInfoLayout = layout(kFishEyeInfo);
inline constexpr Field kAutoFocus[] = {u8("PTZVersion", 452), u32("mixZoomPosition", 436),
                                       u32("maxZoomPosition", 440), u32("mixFocusPosition", 444),
                                       u32("maxFocusPosition", 448)};
inline constexpr Layout kAutoFocusLayout = layout(kAutoFocus);

// Every key of the login reply but "UiType", "UI52Type" and "p2pId", whose
// values are rules rather than copies. The serial number's text stops at
// byte 720, where the upload counts begin.
inline constexpr Field kLoginReply[] = {
    u32("HighType", 4), u32("LowType", 0), text("DevVer", 8, 36), text("DeviceName", 44, 36),
    text("MacAddr", 80, 36), u32("DeviceID", 116), text("DeviceType", 588, 36), text("SerialNumber", 624, 96),
    u32("UserSetRight", 120), u32("PreviewChannel", 124), u32("PlayBackChannel", 128), u32("BackupChannel", 132),
    u32("PtzControlChannel", 136), u8("UserPreview", 140), u8("UserPlayBack", 141), u8("UserBackup", 142),
    u8("UserPtzControl", 143), u32("UserKey", 160), u16("TotalFPS", 164),
    u8("ChannelNum", 166), u8("VideoFormat", 167), u8("AlarmInNum", 168), u8("AlarmOutNum", 169),
    u8("AIAnalyzeCap", 170), u8("AIAnalyzeChannels", 171), u8("SerialNum", 172), u8("ISAdmin", 173),
    u8("AudioNum", 174), u8("ResolutioFrameFix", 175), u8("PreviewOff", 176), u8("VideoCoverNum", 177),
    u8("SupportSpot", 178), u8("SubStreamMin", 179), u8("SubStreamMax", 180), u8("PlatformSupport", 181),
    u16("ChnInfoSize", 182), u8("SubStreamRestrict", 184), u8("DualtalkShowTag", 185), u8("RouterShowTag", 186),
    u8("LANShowTag", 187), u32("PlatFormShowTag", 188), text("ProductName", 192, 24), u32("PlatFormSwitch", 216),
    u8("VideoActivateSwitch", 220), u8("MotionMode", 221), u8("ResolutionMode", 222), u8("HidePhonePage", 223),
    u8("UpgradeType", 224), u8("ElecLockFlag", 225), u16("TotalFPS_960", 226),
    bits32("WifiStatus", 228, 0, 1), bits32("RtspPageEnable", 228, 1, 1), bits32("FtpPageFlag", 228, 2, 1),
    bits32("c32PasswordFlag", 228, 3, 1), bits32("CaldorDevStatusFlag", 228, 4, 1),
    bits32("FileSystemFlag", 228, 5, 1), bits32("MorvikP2pUidFlag", 228, 6, 1),
    bits32("EmailFlagSwitch", 228, 7, 1), bits32("EmailScheduleFlag", 228, 8, 1),
    bits32("PtzHiddenFlag", 228, 9, 1), bits32("c3GFlagSwitch", 228, 10, 1), bits32("c3GFlag", 228, 11, 1),
    bits32("RecordTypeFlag", 228, 12, 1), bits32("SystemIDCtrl", 228, 13, 1), bits32("FtpPcSendFlag", 228, 14, 1),
    bits32("CloudStorageFlag", 228, 15, 1), bits32("AutoMaintenance", 228, 16, 1),
    bits32("CloudSGSerSwitch", 228, 17, 4), bits32("GallinColorSetFlag", 228, 21, 1),
    bits32("IntelligentAnalysis", 228, 22, 1), bits32("RemoteUpgradeMode", 228, 23, 1),
    bits32("CloudeSGType", 228, 24, 4), bits32("CloudeStorageMode", 228, 28, 1), bits32("VBRFlag", 228, 29, 1),
    bits32("RemoteFtpUpgradeSupport", 228, 30, 1), bits32("MainStreamMutex", 228, 31, 1),
    bits8("NewAapterQTParamFlag", 232, 0, 1), bits8("PtzSupported", 232, 1, 1), bits8("PasswordSwitch", 232, 2, 2),
    bits8("NvrFlag", 232, 4, 2), bits8("MaintainUserEnabled", 232, 6, 1), u8("MaxPOENum", 233),
    u8("ChipNum", 235), u32("ProtocolType", 236), u32("PageControl", 416), u8("PreviewNum", 430),
    u8("AnalogChNum", 245), bits8("GetAlarmChns", 247, 2, 1), bits8("NewEmailTest", 287, 4, 1),
    bits8("UserNameFlag", 287, 5, 1), bits8("eSATAEnabled", 247, 4, 4), u8("RemoteSearchLogFlag", 286),
    bits8("hybirdDVRFlag", 244, 0, 4), bits8("customProtolFlag", 244, 5, 1), bits8("showVersionFlag", 240, 5, 1),
    bits8("CoaxialFlag", 247, 3, 1), u8("DefualtStream", 431), u32("PageControl2", 432),
    bits8("HkDomeFlag", 287, 1, 1), u8("PirAreaMode", 461), bits8("WizardFlag", 460, 0, 1), u8("TalkMode", 462),
    bits8("pppoeFlag", 240, 7, 1), words("PreviewChannel_EX", 288, 8), words("PlayBackChannel_EX", 320, 8),
    words("BackupChannel_EX", 352, 8), words("PtzControlChannel_Ex", 384, 8), sub("FishEye", kFishEyeInfoLayout),
    sub("autoFocus", kAutoFocusLayout), bits8("ZeroChFlag", 247, 1, 1), u32("ControlBit", 464),
    u32("ControlBit2", 500), u32("ClientAutoLogoutTime", 508), u8("MaxCloudVideoUploadNum", 512),
    u8("MaxCloudPictureUploadNum", 720), u8("MaxFtpVideoUploadNum", 721), u8("MaxFtpPictureUploadNum", 722),
    u32("SupportEncAbility", 584), u32("SupportedModifIpcNetmode", 728), words("ControlBitArray", 552, 8),
    u8("UserId", 513), words("PreviewCovert", 516, 8), u8("PushType", 283), u32("PushInfoType", 548),
    text("DeviceName2", 736, 1232 - 736)};
} // namespace layouts

inline constexpr Layout kLoginReplyLayout = layout(layouts::kLoginReply);

// The first row of the report table that serves a report (null: none).
inline const ReportRow* report_row(uint16_t kind, int dev_kind, bool alarm_chns)
{
    for (const ReportRow& r : layouts::kReportRows)
        if (serves(r, kind, dev_kind, alarm_chns))
            return &r;
    return nullptr;
}

// The row the device object decodes a report by: the report table's, else
// one of the device's own (null: none).
inline const ReportRow* device_row(uint16_t kind, int dev_kind, bool alarm_chns)
{
    if (const ReportRow* r = report_row(kind, dev_kind, alarm_chns))
        return r;
    for (const ReportRow& r : layouts::kDeviceRows)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

// A field of a layout by its key (null: none).
inline const Field* field_of(const Layout& l, const char* key)
{
    for (size_t i = 0; i < l.count; ++i)
        if (std::strcmp(l.fields[i].key, key) == 0)
            return &l.fields[i];
    return nullptr;
}

// The number in a record of `size` bytes under a key of its layout, as its
// field's kind reads it; 0 for a key the layout lacks or a field beyond the
// record.
inline uint32_t number_of(const Layout& l, const char* key, const uint8_t* p, size_t size)
{
    const Field* f = field_of(l, key);
    if (!f || size_t(f->offset) + f->width > size)
        return 0;
    const uint8_t* at = p + f->offset;
    switch (f->kind) {
    case FieldKind::U32: case FieldKind::S32: return allstatus::u32le(at);
    case FieldKind::U16: return uint32_t(at[0] | at[1] << 8);
    case FieldKind::U8: case FieldKind::S8: return at[0];
    case FieldKind::Bits: {
        const uint32_t v = f->width == 4 ? allstatus::u32le(at) : at[0];
        return (v >> f->shift) & ((1u << f->bits) - 1u);
    }
    default: return 0;
    }
}

// The bytes of a field under a key (null for a key the layout lacks or a
// field beyond the record); `width` gets their count.
inline const uint8_t* bytes_of(const Layout& l, const char* key, const uint8_t* p, size_t size, size_t& width)
{
    const Field* f = field_of(l, key);
    width = 0;
    if (!f || size_t(f->offset) + f->width > size)
        return nullptr;
    width = f->width;
    return p + f->offset;
}

// ------------------------------------------------------------------ the decoder

// The one walker of the layouts: the access layer builds its JSON reports
// with it, the device object its records' signals. A sink makes the values:
//   Value object(); Value array(); void set(Value&, const char*, Value);
//   void append(Value&, Value); Value number(uint32_t); Value integer(int64_t);
//   Value text(const char*, size_t); Value time(const uint8_t* at) (8 bytes);
//   Value boolean(bool); Value null().
struct WalkContext {
    int channels;
    int dev_kind;
};

namespace walker {
inline uint32_t u32(const uint8_t* p) { return allstatus::u32le(p); }
inline uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Channel c's bit of a mask: word `low` for 0-31, the words from `ext` above.
inline bool mask_bit(const uint8_t* p, size_t low, size_t ext, int c)
{
    if (c < 32)
        return (u32(p + low) >> c) & 1u;
    const int k = c - 32;
    return (u32(p + ext + 4 * size_t(k / 32)) >> (k % 32)) & 1u;
}
inline bool channel_bit(const uint8_t* p, int c) { return mask_bit(p, 0, 28, c); }
inline bool state_bit(const uint8_t* p, int c) { return mask_bit(p, 4, 60, c); }
} // namespace walker

template <class S>
typename S::Value walk(S& s, const Layout& l, const uint8_t* p, size_t size, const WalkContext& x);

// Null for a field beyond the buffer.
template <class S>
typename S::Value read_field(S& s, const Field& f, const uint8_t* p, size_t size, int channel, const WalkContext& x)
{
    if (size_t(f.offset) + f.width > size)
        return s.null();
    const uint8_t* at = p + f.offset;
    switch (f.kind) {
    case FieldKind::U32: return s.number(walker::u32(at));
    case FieldKind::S32: return s.integer(int32_t(walker::u32(at)));
    case FieldKind::U16: return s.number(walker::u16(at));
    case FieldKind::U8: return s.number(at[0]);
    case FieldKind::S8: return s.integer(int8_t(at[0]));
    case FieldKind::Bits: {
        const uint32_t v = f.width == 4 ? walker::u32(at) : at[0];
        return s.number((v >> f.shift) & ((1u << f.bits) - 1u));
    }
    case FieldKind::Text: {
        const char* t = reinterpret_cast<const char*>(at);
        return s.text(t, strnlen(t, f.width));
    }
    case FieldKind::Time: return s.time(at);
    case FieldKind::Words: {
        auto a = s.array();
        for (size_t i = 0; i < f.width / 4u; ++i)
            s.append(a, s.number(walker::u32(at + 4 * i)));
        return a;
    }
    case FieldKind::Bytes: {
        auto a = s.array();
        for (size_t i = 0; i < std::max<size_t>(f.width, f.count); ++i)
            s.append(a, s.number(i < f.width ? at[i] : 0u));
        return a;
    }
    case FieldKind::ByteRows: {
        auto rows = s.array();
        const size_t w = f.count ? f.width / f.count : 0;
        for (size_t r = 0; r < f.count; ++r) {
            auto a = s.array();
            for (size_t i = 0; i < w; ++i)
                s.append(a, s.number(at[r * w + i]));
            s.append(rows, a);
        }
        return rows;
    }
    case FieldKind::Channel: return s.integer(channel);
    case FieldKind::StateBit: return s.integer(walker::state_bit(p, channel) ? 1 : 0);
    case FieldKind::ChannelU8: return s.number(at[channel]);
    case FieldKind::True: return s.boolean(true);
    case FieldKind::Object: return walk(s, *f.sub, p, size, x);
    }
    return s.null();
}

template <class S>
typename S::Value object_of(S& s, const Layout& l, const uint8_t* p, size_t size, int channel, const WalkContext& x)
{
    auto o = s.object();
    for (size_t i = 0; i < l.count; ++i) {
        const Field& f = l.fields[i];
        if (f.only_kind == 0 || f.only_kind == x.dev_kind)
            s.set(o, f.key, read_field(s, f, p, size, channel, x));
    }
    return o;
}

// Null for a layout without fields.
template <class S>
typename S::Value walk(S& s, const Layout& l, const uint8_t* p, size_t size, const WalkContext& x)
{
    if (l.count == 0)
        return s.null();
    auto a = s.array();
    switch (l.shape) {
    case Shape::Object: return object_of(s, l, p, size, -1, x);
    case Shape::Channels:
    case Shape::MaskedChannels:
        // The masks' words for channel 255 end at byte 88.
        for (int c = 0; c < x.channels && size >= 88; ++c)
            if (l.shape == Shape::Channels || walker::channel_bit(p, c))
                s.append(a, object_of(s, l, p, size, c, x));
        return a;
    case Shape::Repeat:
        for (size_t i = 0; i < l.repeat && size_t(l.stride) * i <= size; ++i)
            s.append(a, object_of(s, l, p + l.stride * i, size - l.stride * i, -1, x));
        return a;
    }
    return a;
}

} // namespace ztbackend
