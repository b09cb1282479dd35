// Device profiles: the login reply each kind of device sends, its answers to
// the status requests and the report payloads it pushes.
#include "zt_devsim/profiles.h"

#include "proto.h"
#include "wire_values.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zt_devsim {

namespace {

using F = InfoField;

void w32(Bytes& b, size_t o, uint32_t v) { std::memcpy(b.data() + o, &v, 4); }
void w16(Bytes& b, size_t o, uint16_t v) { std::memcpy(b.data() + o, &v, 2); }

uint64_t fnv(const std::string& s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t width_mask(const InfoField& f)
{
    switch (f.type) {
    case F::U8: return 0xFF;
    case F::U16: return 0xFFFF;
    case F::U32: return 0xFFFFFFFFull;
    case F::Bits32:
    case F::Bits8: return (1ull << f.width) - 1;
    default: return 0;
    }
}

} // namespace

const std::vector<InfoField>& info_fields()
{
    static const std::vector<InfoField> fields = [] {
        std::vector<InfoField> v = {
            {"HighType", F::U32, 4}, {"LowType", F::U32, 0}, {"DevVer", F::Text, 8, 0, 0, 36},
            {"DeviceName", F::Text, 44, 0, 0, 36}, {"MacAddr", F::Text, 80, 0, 0, 36}, {"DeviceID", F::U32, 116},
            {"DeviceType", F::Text, 588, 0, 0, 36}, {"SerialNumber", F::Text, 624, 0, 0, 104},
            {"UserSetRight", F::U32, 120}, {"PreviewChannel", F::U32, 124}, {"PlayBackChannel", F::U32, 128},
            {"BackupChannel", F::U32, 132}, {"PtzControlChannel", F::U32, 136}, {"UserPreview", F::U8, 140},
            {"UserPlayBack", F::U8, 141}, {"UserBackup", F::U8, 142}, {"UserPtzControl", F::U8, 143},
            {"UserKey", F::U32, 160}, {"TotalFPS", F::U16, 164}, {"ChnInfoSize", F::U16, 182},
            {"SubStreamRestrict", F::U8, 184}, {"DualtalkShowTag", F::U8, 185}, {"RouterShowTag", F::U8, 186},
            {"LANShowTag", F::U8, 187}, {"PlatFormShowTag", F::U32, 188}, {"ProductName", F::Text, 192, 0, 0, 24},
            {"PlatFormSwitch", F::U32, 216}, {"TotalFPS_960", F::U16, 226},
            {"MaxPOENum", F::U8, 233}, {"UiType", F::U8, 234}, {"ChipNum", F::U8, 235},
            {"ProtocolType", F::U32, 236}, {"PageControl", F::U32, 416}, {"PreviewNum", F::U8, 430},
            {"AnalogChNum", F::U8, 245}, {"RemoteSearchLogFlag", F::U8, 286}, {"DefualtStream", F::U8, 431},
            {"PageControl2", F::U32, 432}, {"PirAreaMode", F::U8, 461}, {"TalkMode", F::U8, 462},
            {"FishEye.isFishEye", F::U8, 420}, {"FishEye.isSupportHard_dec", F::U8, 421},
            {"FishEye.curShowMode", F::U8, 422}, {"FishEye.curStreamNum", F::U8, 423},
            {"FishEye.fishEyeflag", F::U8, 424}, {"autoFocus.PTZVersion", F::U8, 452},
            {"autoFocus.mixZoomPosition", F::U32, 436}, {"autoFocus.maxZoomPosition", F::U32, 440},
            {"autoFocus.mixFocusPosition", F::U32, 444}, {"autoFocus.maxFocusPosition", F::U32, 448},
            {"ControlBit", F::U32, 464}, {"ControlBit2", F::U32, 500}, {"ClientAutoLogoutTime", F::U32, 508},
            {"MaxCloudVideoUploadNum", F::U8, 512}, {"MaxCloudPictureUploadNum", F::U8, 720},
            {"MaxFtpVideoUploadNum", F::U8, 721}, {"MaxFtpPictureUploadNum", F::U8, 722},
            {"SupportEncAbility", F::U32, 584}, {"SupportedModifIpcNetmode", F::U32, 728},
            {"UserId", F::U8, 513}, {"p2pId", F::Text, 248, 0, 0, 34}, {"PushType", F::U8, 283},
            {"PushInfoType", F::U32, 548}, {"DeviceName2", F::Text, 736, 0, 0, 64},
            {"PreviewChannel_EX", F::Words8, 288}, {"PlayBackChannel_EX", F::Words8, 320},
            {"BackupChannel_EX", F::Words8, 352}, {"PtzControlChannel_Ex", F::Words8, 384},
            {"ControlBitArray", F::Words8, 552}, {"PreviewCovert", F::Words8, 516},
        };
        const char* bytes166[] = {"ChannelNum", "VideoFormat", "AlarmInNum", "AlarmOutNum", "AIAnalyzeCap",
                                  "AIAnalyzeChannels", "SerialNum", "ISAdmin", "AudioNum", "ResolutioFrameFix",
                                  "PreviewOff", "VideoCoverNum", "SupportSpot", "SubStreamMin", "SubStreamMax",
                                  "PlatformSupport"};
        for (size_t i = 0; i < 16; ++i)
            v.push_back({bytes166[i], F::U8, 166 + i});
        const char* bytes220[] = {"VideoActivateSwitch", "MotionMode", "ResolutionMode", "HidePhonePage",
                                  "UpgradeType", "ElecLockFlag"};
        for (size_t i = 0; i < 6; ++i)
            v.push_back({bytes220[i], F::U8, 220 + i});
        const char* word228[] = {"WifiStatus", "RtspPageEnable", "FtpPageFlag", "c32PasswordFlag",
                                 "CaldorDevStatusFlag", "FileSystemFlag", "MorvikP2pUidFlag", "EmailFlagSwitch",
                                 "EmailScheduleFlag", "PtzHiddenFlag", "c3GFlagSwitch", "c3GFlag", "RecordTypeFlag",
                                 "SystemIDCtrl", "FtpPcSendFlag", "CloudStorageFlag", "AutoMaintenance"};
        for (int i = 0; i < 17; ++i)
            v.push_back({word228[i], F::Bits32, 228, i, 1});
        v.push_back({"CloudSGSerSwitch", F::Bits32, 228, 17, 4});
        v.push_back({"GallinColorSetFlag", F::Bits32, 228, 21, 1});
        v.push_back({"IntelligentAnalysis", F::Bits32, 228, 22, 1});
        v.push_back({"RemoteUpgradeMode", F::Bits32, 228, 23, 1});
        v.push_back({"CloudeSGType", F::Bits32, 228, 24, 4});
        v.push_back({"CloudeStorageMode", F::Bits32, 228, 28, 1});
        v.push_back({"VBRFlag", F::Bits32, 228, 29, 1});
        v.push_back({"RemoteFtpUpgradeSupport", F::Bits32, 228, 30, 1});
        v.push_back({"MainStreamMutex", F::Bits32, 228, 31, 1});
        const struct { const char* key; size_t at; int low, width; } bits8[] = {
            {"NewAapterQTParamFlag", 232, 0, 1}, {"PtzSupported", 232, 1, 1}, {"PasswordSwitch", 232, 2, 2},
            {"NvrFlag", 232, 4, 2}, {"MaintainUserEnabled", 232, 6, 1}, {"GetAlarmChns", 247, 2, 1},
            {"ZeroChFlag", 247, 1, 1}, {"CoaxialFlag", 247, 3, 1}, {"eSATAEnabled", 247, 4, 4},
            {"NewEmailTest", 287, 4, 1}, {"UserNameFlag", 287, 5, 1}, {"HkDomeFlag", 287, 1, 1},
            {"hybirdDVRFlag", 244, 0, 4}, {"customProtolFlag", 244, 5, 1}, {"showVersionFlag", 240, 5, 1},
            {"pppoeFlag", 240, 7, 1}, {"WizardFlag", 460, 0, 1}};
        for (const auto& b : bits8)
            v.push_back({b.key, F::Bits8, b.at, b.low, b.width});
        return v;
    }();
    return fields;
}

std::vector<std::string> profile_names()
{
    return {"nvr", "dvr6", "dvr6-ui50", "ipc", "fisheye", "http", "nvr-alarms", "nvr-alarms-nopir", "nvr16"};
}

Profile make_profile(const std::string& name)
{
    Profile p;
    p.name = name;
    p.config.name = "devsim-" + name;
    struct Shape { uint8_t kind; int channels, analog; bool alarm_chns, analysis; uint32_t page_control; uint8_t ui; };
    Shape s{};
    // The alarm profiles: a twelve-channel recorder (two "ChnFlags"
    // elements) whose cameras differ in their alarm abilities.
    const bool alarms = name == "nvr-alarms" || name == "nvr-alarms-nopir";
    if (name == "nvr" || name == "nvr-silent")
        s = {3, 8, 0, false, true, 1u << 18 | 0x11, 7};
    else if (alarms)
        s = {3, 12, 0, false, true, 1u << 18 | 0x11, 7};
    else if (name == "dvr6")
        s = {6, 8, 4, true, false, 1u << 18 | 0x22, 9};
    else if (name == "dvr6-ui50") // the same hybrid recorder with the newer interface
        s = {6, 8, 4, true, false, 1u << 18 | 0x22, 50};
    else if (name == "ipc")
        s = {4, 1, 0, true, false, 0x33, 52};
    else if (name == "fisheye")
        s = {4, 1, 0, false, false, 0x44, 11};
    else if (name == "http")
        s = {4, 2, 0, false, false, 0, 0};
    else if (name == "nvr16")
        s = {3, 16, 0, true, true, 1u << 18 | 0x55, 7};
    else
        throw std::runtime_error("no device profile " + name);
    p.config.channels = s.channels;
    p.config.device_kind = s.kind;
    p.config.login_silent = name == "nvr-silent";
    if (name == "fisheye")
        p.config.fisheye_channel = 0;
    if (name == "nvr16") {
        // Sixteen cameras behind it: real H.264 at a camera's bit rate.
        p.config.media = MediaKind::H264;
        p.config.media_kbps = 1000;
        p.config.width = 1280;
        p.config.height = 720;
        p.config.gop = 50;
    }

    const uint64_t high = uint64_t(wire::kMarker1) << 24 | uint64_t(wire::kMarker0) << 16 | uint64_t(s.kind) << 8;
    if (name == "http") {
        // The SDK builds the block of an HTTP-API device from its device
        // information: the type word, the channel counts, the MAC address and
        // the backward-play bit; everything else stays zero.
        p.http = true;
        for (const InfoField& f : info_fields()) {
            if (f.type == F::Text)
                p.texts[f.key] = "";
            else if (f.type == F::Words8)
                p.words[f.key] = {};
            else
                p.numbers[f.key] = 0;
        }
        p.numbers["HighType"] = high;
        p.numbers["ChannelNum"] = uint64_t(s.channels);
        p.numbers["ControlBit2"] = 2;
        p.texts["MacAddr"] = p.config.mac;
        p.http_device_info = R"({"version":"1.0","result":"success","data":{"dev_type":)" +
                             std::to_string(high << 32) + R"(,"channel_num":)" + std::to_string(s.channels) +
                             R"(,"analog_channel_num":0,"dev_play_backcap":1,"support_backward_play":true,"mac_addr":")" +
                             p.config.mac +
                             R"(","enable_encryption":true,"talkback":"TalkHalf","support_playback_new_rec_detail":true}})";
        p.http_channel_info = R"({"version":"1.0","result":"success","data":{"channel_param":{"items":[)"
                              R"({"channel":"CH1","connect_status":"Online","ability":["Mainstream","Substream","Ptz"]},)"
                              R"({"channel":"CH2","connect_status":"Sleep","ability":["Mainstream"]}]}}})";
        return p;
    }

    // Every other field gets a value of its own, so a field read from the
    // wrong place shows.
    for (const InfoField& f : info_fields()) {
        const uint64_t h = fnv(name + "/" + f.key);
        switch (f.type) {
        case F::Text: p.texts[f.key] = f.key.substr(0, 6) + "-" + name; break;
        case F::Words8: {
            std::array<uint32_t, 8> w{};
            for (size_t i = 0; i < 8; ++i)
                w[i] = uint32_t(fnv(name + f.key + std::to_string(i)));
            p.words[f.key] = w;
            break;
        }
        default: p.numbers[f.key] = (h & width_mask(f)) | (f.width == 1 ? 0 : 1); break;
        }
    }
    p.numbers["HighType"] = high | (fnv(name) & 0xFF);
    p.numbers["ChannelNum"] = uint64_t(s.channels);
    p.numbers["AnalogChNum"] = uint64_t(s.analog);
    p.numbers["ChnInfoSize"] = p.config.info_tail_length;
    p.numbers["GetAlarmChns"] = s.alarm_chns ? 1 : 0;
    p.numbers["IntelligentAnalysis"] = s.analysis ? 1 : 0;
    p.numbers["PageControl"] = s.page_control;
    p.numbers["UiType"] = s.ui;
    p.numbers["UserKey"] = 0; // the session word of the login
    p.numbers["FishEye.isFishEye"] = name == "fisheye" ? 1 : 0;
    p.texts["p2pId"] = name == "fisheye" ? " leading blank" : "ZTP2P" + name;

    // Status answers: every channel online, recording on channel 0.
    std::vector<uint8_t> types(size_t(s.channels), 0);
    types[0] = 1;
    p.all_status = all_status_record(types, 0, 1);
    p.remote_record = remote_channel_record(2, 0);
    if (alarms) {
        // No alarm inputs of its own; the cameras of channels 0, 2 and 9
        // have one (ability bit 9), those of 1, 9 and 10 analyse (bit 16).
        // PIR: bit 12 of "PageControl2".
        p.numbers["AlarmInNum"] = 0;
        p.numbers["PageControl2"] = name == "nvr-alarms" ? 1u << 12 : 0;
        for (int ch = 0; ch < s.channels; ++ch) {
            uint32_t abilities = 0;
            if (ch == 0 || ch == 2 || ch == 9)
                abilities |= 1u << 9;
            if (ch == 1 || ch == 9 || ch == 10)
                abilities |= 1u << 16;
            p.remote_records.push_back(remote_channel_record(2, 0, abilities));
        }
    }
    return p;
}

void apply_profile(const Profile& p, Bytes& b)
{
    if (b.size() < 1232)
        b.resize(1232, 0);
    for (const InfoField& f : info_fields()) {
        if (f.key == "UserKey")
            continue;
        switch (f.type) {
        case F::U8: b[f.offset] = uint8_t(p.numbers.at(f.key)); break;
        case F::U16: w16(b, f.offset, uint16_t(p.numbers.at(f.key))); break;
        case F::U32: w32(b, f.offset, uint32_t(p.numbers.at(f.key))); break;
        case F::Text: {
            std::memset(b.data() + f.offset, 0, f.length);
            const std::string& t = p.texts.at(f.key);
            std::memcpy(b.data() + f.offset, t.data(), std::min(t.size(), f.length - 1));
            break;
        }
        case F::Words8:
            for (size_t i = 0; i < 8; ++i)
                w32(b, f.offset + 4 * i, p.words.at(f.key)[i]);
            break;
        case F::Bits32: {
            uint32_t w;
            std::memcpy(&w, b.data() + f.offset, 4);
            const uint32_t m = uint32_t(((1ull << f.width) - 1) << f.low);
            w = (w & ~m) | (uint32_t(p.numbers.at(f.key) << f.low) & m);
            w32(b, f.offset, w);
            break;
        }
        case F::Bits8: {
            const uint8_t m = uint8_t(((1u << f.width) - 1) << f.low);
            b[f.offset] = uint8_t((b[f.offset] & ~m) | (uint8_t(p.numbers.at(f.key) << f.low) & m));
            break;
        }
        }
    }
}

std::unique_ptr<Device> start_profile_device(const Profile& p)
{
    DeviceConfig c = p.config;
    if (!p.http) {
        c.info_overlay = [p](Bytes& b) { apply_profile(p, b); };
        c.status_answers = DeviceConfig::StatusAnswers{p.all_status, p.remote_record, p.remote_record_size, p.remote_records};
    }
    auto dev = std::make_unique<Device>(c);
    if (p.http) {
        HttpFaults f;
        f.bodies["/API/Login/DeviceInfo/Get"] = p.http_device_info;
        f.bodies["/API/Login/ChannelInfo/Get"] = p.http_channel_info;
        f.tls_not_found = !p.http_tls;
        dev->set_http_faults(f);
    }
    return dev;
}

std::vector<uint16_t> status_requests(const Device& dev)
{
    std::vector<uint16_t> out;
    for (const Message& m : dev.messages())
        if (m.type == 890)
            out.push_back(m.sub);
    return out;
}

uint16_t live_refusal_code(int preview_status)
{
    switch (preview_status) {
    case 208: return 65;  // no stream left
    case 306: return 322; // the device is playing back
    case 308: return 68;  // not enough bandwidth
    case 309: return 50;  // the account may not watch this channel
    case 323: return 409; // the channel could not be activated
    default: return 0;
    }
}

Bytes alarm_record_long(uint32_t channel_mask, uint32_t status, uint32_t alarm_type, uint8_t box_flags,
                        uint8_t valid_web)
{
    Bytes b(616, 0);
    w32(b, 0, channel_mask);
    w32(b, 4, status);
    w16(b, 8, 2026);
    b[10] = 12; b[11] = 17; b[12] = 8; b[13] = 30; b[14] = 5;
    w32(b, 20, 0x1234);
    w32(b, 24, 0x5678);
    w32(b, 92, 3);
    b[96] = valid_web;
    b[99] = box_flags;
    w32(b, 100, alarm_type);
    w32(b, 560, 0x9ABC);
    return b;
}

Bytes alarm_record_short(uint32_t channel_mask, uint32_t status, uint32_t alarm_type)
{
    Bytes b(36, 0);
    w32(b, 0, channel_mask);
    w32(b, 4, status);
    w16(b, 8, 2026);
    b[10] = 12; b[11] = 17; b[12] = 8; b[13] = 30; b[14] = 5;
    w32(b, 16, 0x1234);
    w32(b, 20, 0x5678);
    w32(b, 24, alarm_type);
    b[28] = 3;
    b[29] = 0;
    w32(b, 32, 0x9ABC);
    return b;
}

Bytes channel_state_record(uint32_t channel_mask, uint32_t state_mask)
{
    Bytes b(616, 0);
    w32(b, 0, channel_mask);
    w32(b, 4, state_mask);
    return b;
}

Bytes record_status_report(uint32_t type, uint8_t status, uint32_t channel)
{
    Bytes b(32, 0);
    w32(b, 0, type);
    w16(b, 4, 2026);
    b[6] = 12; b[7] = 17;
    w32(b, 12, channel);
    b[16] = status;
    return b;
}

Bytes all_status_record(const std::vector<uint8_t>& record_types, uint32_t motion_status, uint8_t hdd)
{
    Bytes b(2220, 0);
    w16(b, 0, 2026);
    b[2] = 12; b[3] = 17;
    w32(b, 20, motion_status);
    b[36] = hdd;
    for (size_t c = 0; c < record_types.size() && c < 256; ++c)
        b[c < 32 ? 300 + c : 448 + (c - 32)] = record_types[c];
    return b;
}

Bytes remote_channel_record(int8_t state, int8_t video_loss, uint32_t abilities)
{
    Bytes r(312, 0);
    std::memcpy(r.data() + 16, "remote", 6);
    r[36] = uint8_t(state);
    r[41] = uint8_t(video_loss);
    w32(r, 52, abilities);
    return r;
}

Bytes remote_status_report(uint32_t record_size, const std::vector<Bytes>& records)
{
    Bytes b;
    for (const Bytes& r : records) {
        Bytes rec(std::max<uint32_t>(record_size, 4), 0);
        std::memcpy(rec.data(), r.data(), std::min<size_t>(rec.size(), r.size()));
        w32(rec, 0, uint32_t(rec.size())); // each record starts with its own length
        b.insert(b.end(), rec.begin(), rec.end());
    }
    return b;
}

} // namespace zt_devsim
