#include "zt_connection.h"

#include "zt_report_json.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace ztbackend {

std::string json_text(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    return Json::writeString(b, v);
}

bool json_parse(const char* text, size_t length, Json::Value& out)
{
    if (!text)
        return false;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errors;
    try {
        return r->parse(text, text + length, &out, &errors);
    } catch (const Json::Exception&) {
        return false;
    }
}

bool json_parse(const char* text, Json::Value& out)
{
    return text && json_parse(text, std::strlen(text), out);
}

namespace {

uint32_t u32_at(const uint8_t* p, size_t o)
{
    uint32_t v;
    std::memcpy(&v, p + o, 4);
    return v;
}
uint16_t u16_at(const uint8_t* p, size_t o)
{
    uint16_t v;
    std::memcpy(&v, p + o, 2);
    return v;
}

// A report payload in a zeroed buffer of its kind's fixed size: bytes beyond
// what arrived read as 0, bytes beyond the size are ignored.
struct Payload {
    std::vector<uint8_t> b;
    Payload(const uint8_t* data, uint32_t length, size_t size)
        : b(size, 0)
    {
        if (data && size)
            std::memcpy(b.data(), data, std::min<size_t>(length, size));
    }
    const uint8_t* p() const { return b.data(); }
};

using walker::channel_bit;
using walker::state_bit;

// --------------------------------------------------------------------------- layouts

Json::Value walk(const Layout& l, const uint8_t* p, size_t size, const WalkContext& x)
{
    return to_json(l, p, size, x);
}

bool is_empty_json(const Json::Value& v)
{
    return v.isNull() || ((v.isArray() || v.isObject()) && v.empty());
}

const Json::Value& member(const Json::Value& v, const char* key)
{
    static const Json::Value null;
    return v.isObject() && v.isMember(key) ? v[key] : null;
}

int64_t int_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = member(v, key);
    if (m.isInt64())
        return m.asInt64();
    if (m.isUInt64())
        return int64_t(m.asUInt64());
    if (m.isBool())
        return m.asBool() ? 1 : 0;
    return 0;
}

// A text member; absent for anything that is not a text.
bool text_of(const Json::Value& v, const char* key, std::string& out)
{
    const Json::Value& m = member(v, key);
    if (!m.isString())
        return false;
    out = m.asString();
    return true;
}

const uint8_t kZeroInfo[kDevInfoSize] = {};

const char* const kAlarmKeys[kAlarmBytes] = {"record", "motion", "io", "hdd", "lens cover", "smart", "pir", "lcd",
                                             "pid", "sod", "smart lcd", "smart sod", "smart pid", "smart pd",
                                             "smart fd", "smart cc"};

int http_connect_state(const std::string& s)
{
    if (s == "Online")
        return 1;
    if (s == "Sleep")
        return 3;
    if (s == "Offline")
        return 0;
    if (s == "Connect")
        return 4;
    return -1;
}

int http_ability(const std::string& s)
{
    static const char* const names[kAbilityCount] = {"Mainstream", "Substream", "Mobilestream", "TalkHalf",
                                                     "TalkFull", "Ptz", "NewPtz", "Fisheye"};
    for (int i = 0; i < kAbilityCount; ++i)
        if (s == names[i])
            return i;
    return -1;
}

} // namespace

// --------------------------------------------------------------------------- state

connection::connection()
{
    std::memset(info_, 0, sizeof info_);
    std::memset(http_info_, 0, sizeof http_info_);
    std::memset(all_status_, 0, sizeof all_status_);
    std::memset(custom_report_, 0, sizeof custom_report_);
}

size_t connection::channel_table_size() const
{
    return std::max({online_.size(), online_ex_.size(), http_channel_id_.size(), http_connect_.size(),
                     video_loss_.size(), alarm_.size(), channel_ability_.size()});
}

void connection::clear_for_login()
{
    {
        std::lock_guard<std::mutex> lk(info_mutex_);
        std::memset(info_, 0, sizeof info_);
        std::memset(http_info_, 0, sizeof http_info_);
    }
    clear_tables();
    login_mode_ = 0;
    publish_abilities();
}

void connection::clear_tables()
{
    std::memset(all_status_, 0, sizeof all_status_);
    online_.clear();
    online_ex_.clear();
    http_channel_id_.clear();
    http_connect_.clear();
    video_loss_.clear();
    talk_half_ = talk_full_ = new_record_detail_ = new_record_download_ = ai_picture_report_ = false;
    channel_ability_.clear();
}

void connection::clear_callbacks()
{
    status_callback.store(nullptr, std::memory_order_release);
    json_report_callback.store(nullptr, std::memory_order_release);
    binary_report_callback.store(nullptr, std::memory_order_release);
    user.store(nullptr, std::memory_order_release);
}

void connection::drop_reports()
{
    {
        std::lock_guard<std::mutex> lk(info_mutex_);
        remote_.reset();
    }
    alarm_changed_ = false;
}

void connection::copy_dev_info(uint8_t out[kDevInfoSize]) const
{
    std::lock_guard<std::mutex> lk(info_mutex_);
    std::memcpy(out, info_, kDevInfoSize);
}

int connection::channel_number() const
{
    std::lock_guard<std::mutex> lk(info_mutex_);
    return info_[166];
}

int connection::analog_channel_number() const
{
    std::lock_guard<std::mutex> lk(info_mutex_);
    return info_[245];
}

int connection::device_kind() const
{
    std::lock_guard<std::mutex> lk(info_mutex_);
    return info_[5] & 0x0F;
}

uint8_t connection::playback_capability() const
{
    std::lock_guard<std::mutex> lk(info_mutex_);
    return info_[282];
}

void connection::copy_channel_status(int channel, RemoteChnStatusRpt& out) const
{
    std::memset(&out, 0, sizeof out);
    std::lock_guard<std::mutex> lk(info_mutex_);
    if (remote_ && channel >= 0 && channel < info_[166] && size_t(channel) < remote_->size())
        out = (*remote_)[size_t(channel)];
}

void connection::publish_abilities()
{
    auto r = std::make_shared<AbilityRecord>();
    r->kind = login_mode_.load();
    r->talk_half = talk_half_;
    r->talk_full = talk_full_;
    r->new_record_detail = new_record_detail_;
    r->new_record_download = new_record_download_;
    r->ai_picture = ai_picture_report_;
    r->channels.resize(channel_ability_.size());
    for (size_t c = 0; c < r->channels.size(); ++c)
        r->channels[c] = channel_ability_[int(c)];
    std::memcpy(&r->all_status_340, all_status_ + 340, 2);
    std::lock_guard<std::mutex> lk(info_mutex_);
    abilities_ = std::move(r);
}

AbilityRecord connection::ability_record() const
{
    std::lock_guard<std::mutex> lk(info_mutex_);
    return abilities_ ? *abilities_ : AbilityRecord{};
}

std::string connection::mode_text() const
{
    std::lock_guard<std::mutex> lk(mode_mutex_);
    return mode_text_;
}

// --------------------------------------------------------------------------- sending

void connection::send_status_text(const Json::Value& v)
{
    qt_status_callback cb = status_callback.load(std::memory_order_acquire);
    if (cb)
        cb(json_text(v).c_str(), user.load(std::memory_order_acquire));
}

void connection::send_json(const char* name, const Json::Value& v)
{
    qt_json_report_callback cb = json_report_callback.load(std::memory_order_acquire);
    if (cb)
        cb(name, json_text(v).c_str(), user.load(std::memory_order_acquire));
}

// --------------------------------------------------------------------------- statuses

void connection::after_login_refresh()
{
    // The block is replaced in one step: a reader sees the old one or the
    // new one (zero when the fetch failed), never a half-written one.
    clear_tables();
    uint8_t fresh[kDevInfoSize] = {};
    const bool got = hooks.get_dev_info && hooks.get_dev_info(fresh, int(sizeof fresh));
    {
        std::lock_guard<std::mutex> lk(info_mutex_);
        std::memcpy(info_, got ? fresh : kZeroInfo, sizeof info_);
        std::memset(http_info_, 0, sizeof http_info_);
    }
    if (!got)
        return;
    alarm_.clear();
    alarm_kind_ = 0;
    alarm_changed_ = false;
    motion_recording_ = io_recording_ = pir_recording_ = 0;
    if (disable_auto_send.load() || !hooks.simple_cmd)
        return;
    const int kind = fresh[5] & 0x0F;
    if (kind == 3 || kind == 6) {
        hooks.simple_cmd(890, 611);
        hooks.simple_cmd(890, 610);
    } else if (kind == 4) {
        hooks.simple_cmd(890, 610);
    }
    if ((u32_at(fresh, 228) >> 22) & 1u) {
        hooks.simple_cmd(890, 612);
        hooks.simple_cmd(890, 613);
    }
}

namespace {
struct PublishOnExit {
    std::function<void()> f;
    ~PublishOnExit() { f(); }
};
} // namespace

void connection::on_status(uint32_t id, const void* record, const char* dev_info, const char* ch_info)
{
    PublishOnExit publish{[this] { publish_abilities(); }};
    if (!logged_in.load(std::memory_order_acquire) || !status_callback.load(std::memory_order_acquire))
        return;
    const char* word = nullptr;
    auto set_mode = [&](const char* text) {
        std::lock_guard<std::mutex> lk(mode_mutex_);
        mode_text_ = text;
        vid_ = pid_ = gid_ = 0;
        if (record) {
            const auto* r = static_cast<const uint8_t*>(record);
            uint16_t v = u16_at(r, 8), p = u16_at(r, 10), g = u16_at(r, 12);
            if (v || p || g) {
                vid_ = v;
                pid_ = p;
                gid_ = g;
            }
        }
    };
    switch (id) {
    case 0: word = "connecting"; break;
    case 2: case 3: case 4: word = "close"; break;
    case 101:
        login_mode_ = 3;
        after_login_refresh();
        word = "success";
        break;
    case 102: word = "user logined"; break;
    case 103: case 104: word = "user or password error"; break;
    case 106: word = "user no right"; break;
    case 107: word = "ip filter"; break;
    case 108: word = "max user"; break;
    case 110: word = "user disabled"; break;
    case 111: word = "force change password"; break;
    case 112: word = "force close brower"; break;
    case 113: word = "forbidden ip"; break;
    case 121: set_mode("p2p mode"); break;
    case 122: set_mode("relay mode"); break;
    case 127: set_mode("lan mode"); break;
    case 151:
    case 152: {
        login_mode_ = id == 151 ? 2 : 1;
        clear_tables();
        uint8_t fresh[kDevInfoSize] = {};
        const bool got = hooks.get_dev_info && hooks.get_dev_info(fresh, int(sizeof fresh));
        {
            std::lock_guard<std::mutex> lk(info_mutex_);
            std::memcpy(info_, got ? fresh : kZeroInfo, sizeof info_);
            std::memset(http_info_, 0, sizeof http_info_);
        }
        if (got) {
            alarm_.clear();
            alarm_changed_ = false;
            motion_recording_ = io_recording_ = pir_recording_ = 0;
            uint8_t http[kHttpDevInfoSize] = {};
            if (hooks.get_http_dev_info && hooks.get_http_dev_info(http, int(sizeof http))) {
                std::lock_guard<std::mutex> lk(info_mutex_);
                std::memcpy(http_info_, http, sizeof http_info_);
            }
        }
        word = "success";
        break;
    }
    case 153: word = "login_failed_or_block"; break;
    case 154: {
        uint8_t http[kHttpDevInfoSize] = {};
        if (hooks.get_http_dev_info && hooks.get_http_dev_info(http, int(sizeof http))) {
            std::lock_guard<std::mutex> lk(info_mutex_);
            std::memcpy(http_info_, http, sizeof http_info_);
        }
        word = "first_login_flag";
        break;
    }
    case 155: word = "illegal_param"; break;
    case 156:
    case 157: {
        std::lock_guard<std::mutex> lk(mode_mutex_);
        mode_text_.clear();
        vid_ = pid_ = gid_ = 0;
        break;
    }
    default: break;
    }
    if (!word)
        return;

    Json::Value msg(Json::objectValue);
    msg["status"] = word;
    if (id == 151 || id == 152 || id == 154) {
        uint8_t h[kHttpDevInfoSize];
        {
            std::lock_guard<std::mutex> lk(info_mutex_);
            std::memcpy(h, http_info_, sizeof h);
        }
        auto text = [&](size_t o, size_t n) {
            const char* s = reinterpret_cast<const char*>(h + o);
            return std::string(s, strnlen(s, n));
        };
        Json::Value info(Json::objectValue);
        info["real_ip_or_id"] = text(0, 64);
        info["ip"] = text(64, 32);
        info["port"] = Json::Int(int32_t(u32_at(h, 96)));
        info["is_https"] = Json::Int(int8_t(h[100]));
        info["password_enc"] = Json::Int(int8_t(h[101]));
        info["support_recover_password"] = Json::Int(int8_t(h[102]));
        info["use_recover_password"] = Json::Int(int8_t(h[103]));
        info["token"] = text(104, 128);
        info["cookie"] = text(232, 256);
        std::string name = text(488, kHttpDevInfoSize - 488);
        if (!name.empty())
            info["username"] = name;
        // An empty text is no information.
        const bool has_dev = dev_info && *dev_info, has_ch = ch_info && *ch_info;
        if (has_dev)
            info["device_info"] = dev_info;
        if (has_ch)
            info["channel_info"] = ch_info;
        msg["info"] = info;
        if (has_dev)
            http_report(65500, dev_info, uint32_t(std::strlen(dev_info)));
        if (has_ch)
            http_report(65501, ch_info, uint32_t(std::strlen(ch_info)));
    }
    send_status_text(msg);

    if (std::strcmp(word, "success") == 0) {
        Json::Value mode(Json::objectValue);
        {
            std::lock_guard<std::mutex> lk(mode_mutex_);
            if (!mode_text_.empty()) {
                mode["status"] = mode_text_;
                if (vid_ || pid_ || gid_) {
                    mode["vid"] = vid_;
                    mode["pid"] = pid_;
                    mode["gid"] = gid_;
                }
            }
        }
        if (!mode.empty())
            send_status_text(mode);
    }
    if (id == 101)
        send_channel_status_initial();
}

void connection::send_channel_status_initial()
{
    const int kind = info_[5] & 0x0F;
    const int n = info_[166];
    if (kind == 3 || kind == 6 || !json_report_callback.load() || n == 0)
        return;
    Json::Value a(Json::arrayValue), e(Json::arrayValue);
    for (int c = 0; c < n; ++c) {
        online_[c] = 1;
        Json::Value o(Json::objectValue);
        o["online"] = true;
        a.append(o);
    }
    send_json("ZTSDKChannelStatus", a);
    for (int c = 0; c < n; ++c) {
        online_ex_[c] = 1;
        Json::Value o(Json::objectValue);
        o["online"] = 1;
        e.append(o);
    }
    send_json("ZTSDKChannelStatusEx", e);
}

// --------------------------------------------------------------------------- reports

void connection::on_report(uint16_t kind, const void* data, uint32_t length)
{
    PublishOnExit publish{[this] { publish_abilities(); }};
    const auto* d = static_cast<const uint8_t*>(data);
    if (!d)
        length = 0;
    if (logged_in.load(std::memory_order_acquire) && json_report_callback.load(std::memory_order_acquire)) {
        if (kind == 65500 || kind == 65501 || kind == 65502) {
            http_report(kind, reinterpret_cast<const char*>(d), length);
        } else if (kind == 65503) {
            std::string text(reinterpret_cast<const char*>(d), d ? strnlen(reinterpret_cast<const char*>(d), length) : 0);
            qt_json_report_callback cb = json_report_callback.load(std::memory_order_acquire);
            if (cb)
                cb("ZTSDKSwitchAlarmStatusEx", text.c_str(), user.load(std::memory_order_acquire));
        } else {
            convert_binary(kind, d, length);
        }
    }
    if (logged_in.load(std::memory_order_acquire)) {
        qt_binary_report_callback cb = binary_report_callback.load(std::memory_order_acquire);
        if (cb)
            cb(kind, const_cast<uint8_t*>(d), int(length), user.load(std::memory_order_acquire));
    }
}

void connection::convert_binary(uint16_t kind, const uint8_t* data, uint32_t length)
{
    const WalkContext x{info_[166], info_[5] & 0x0F};
    const bool alarm_chns = (info_[247] >> 2) & 1u;
    if (kind == 287) {
        if (!logged_in.load() || !data || length == 0)
            return;
        std::string text(reinterpret_cast<const char*>(data), length);
        qt_json_report_callback cb = json_report_callback.load(std::memory_order_acquire);
        if (cb)
            cb("MsgAlarmJsonInfo", text.c_str(), user.load(std::memory_order_acquire));
        return;
    }
    // Every video loss asks for the full status, whatever the device sends as JSON.
    if (kind == 189 && hooks.simple_cmd)
        hooks.simple_cmd(890, 610);
    const ReportRow* row = report_row(kind, x.dev_kind, alarm_chns);
    if (!row)
        return;

    Json::Value j;
    if (kind == 611) {
        auto records = std::make_shared<std::vector<RemoteChnStatusRpt>>(size_t(x.channels), RemoteChnStatusRpt{});
        // Each record begins with its own size: the first word is also the stride
        // of the records from offset 0. Records beyond the payload stay zero.
        const uint32_t stride = length >= 4 ? u32_at(data, 0) : 0;
        for (int c = 0; stride > 0 && c < x.channels; ++c) {
            const uint64_t at = uint64_t(stride) * uint64_t(c);
            if (at >= length)
                break;
            const size_t take = size_t(std::min<uint64_t>({stride, kRemoteChnStatusSize, length - at}));
            std::memcpy((*records)[size_t(c)].bytes, data + at, take);
        }
        j = Json::Value(Json::arrayValue);
        for (const RemoteChnStatusRpt& r : *records)
            j.append(walk(row->layout, r.bytes, kRemoteChnStatusSize, x));
        std::lock_guard<std::mutex> lk(info_mutex_);
        remote_ = records; // swapped whole: a reader copies from the array it took under the lock
    } else {
        Payload p(data, length, row->size);
        if (kind == 286)
            std::memcpy(custom_report_, p.p(), kCustomReportSize);
        else if (kind == 610)
            std::memcpy(all_status_, p.p(), kAllStatusSize);
        j = walk(row->layout, p.p(), row->size, x);
    }

    if (!logged_in.load() || is_empty_json(j))
        return;
    send_json(row->name, j);
    alarm_table_update(kind, j);
    channel_status_derivation(kind, data, length);
    ext_channel_status_derivation(kind, j);
}

// --------------------------------------------------------------------------- alarm table

void connection::set_rep(int c, AlarmByte b, uint8_t v)
{
    if (alarm_[c].rep[b] != v)
        alarm_changed_ = true;
    alarm_[c].rep[b] = v;
}

int connection::first_channel(uint32_t mask) const
{
    const int n = std::min(int(info_[166]), 32);
    for (int c = 0; c < n; ++c)
        if ((mask >> c) & 1u)
            return c;
    return 0;
}

void connection::smart_sub_bytes(int c, uint32_t alarm_type)
{
    static const struct { AlarmByte b; int bit; } subs[] = {
        {kSmartLcd, 3}, {kSmartSod, 5}, {kSmartPid, 6}, {kSmartPd, 7}, {kSmartFd, 8}, {kSmartCc, 9}};
    for (const auto& s : subs)
        set_rep(c, s.b, 0);
    const uint8_t smart = alarm_[c].rep[kSmart];
    if (!smart)
        return;
    for (const auto& s : subs)
        if ((alarm_type >> s.bit) & 1u)
            set_rep(c, s.b, smart);
}

void connection::all_status_rule(int c, const uint8_t* rec)
{
    auto in = [](int r, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), r) != set.end(); };
    const int r = allstatus::record_state(rec, c);
    auto bit = [&](const allstatus::ChannelMask& m) { return allstatus::bit(rec, m, c); };
    ChannelAlarm& a = alarm_[c];
    std::memset(a.raw, 0, sizeof a.raw);
    if (in(r, {3, 5, 8, 10, 12, 13, 15, 17})) {
        a.raw[kRawMotion] = 1;
        set_rep(c, kMotion, 2);
    }
    if (in(r, {4, 5, 9, 10, 11, 13, 16, 17})) {
        a.raw[kRawIo] = 1;
        set_rep(c, kIo, 2);
    }
    if (r == 1) {
        a.raw[kRawRecord] = 1;
        set_rep(c, kRecord, 2);
    }
    if (bit(allstatus::kMotion)) {
        a.raw[kRawMotion] = 1;
        set_rep(c, kMotion, 1);
    }
    if (bit(allstatus::kPir)) {
        a.raw[kRawPir] = 1;
        set_rep(c, kPir, 1);
    }
    if (bit(allstatus::kIo)) {
        a.raw[kRawIo] = 1;
        set_rep(c, kIo, 1);
    }
    if (bit(allstatus::kSmart)) {
        a.raw[kRawSmart] = 1;
        set_rep(c, kSmart, 1);
    }
    const uint32_t intelligent = u32_at(rec, 372);
    if (in(r, {6, 11, 12, 13, 14, 15, 16, 17, 18})) {
        a.raw[kRawSmart] = 1;
        set_rep(c, kSmart, 2);
        smart_sub_bytes(c, intelligent);
    } else if (intelligent != 0) {
        a.raw[kRawSmart] = 1;
        set_rep(c, kSmart, 1);
        smart_sub_bytes(c, intelligent);
    }
    if (in(r, {7, 8, 9, 10, 14, 15, 16, 17})) {
        a.raw[kRawPir] = 1;
        set_rep(c, kPir, 2);
    }
    const struct { RawByte raw; AlarmByte rep; } pairs[] = {
        {kRawMotion, kMotion}, {kRawIo, kIo}, {kRawRecord, kRecord}, {kRawSmart, kSmart}, {kRawPir, kPir}};
    for (const auto& p : pairs)
        if (!a.raw[p.raw] && a.rep[p.rep])
            set_rep(c, p.rep, 0);
}

void connection::alarm_table_update(uint16_t kind, const Json::Value& j)
{
    const int n = info_[166];
    const int dev_kind = info_[5] & 0x0F;
    alarm_kind_ = uint8_t(dev_kind);
    alarm_changed_ = false;
    const uint32_t status = uint32_t(int_of(j, "Status"));
    const int first = first_channel(uint32_t(int_of(j, "Channel")));

    auto alarm_byte = [&](AlarmByte b, uint8_t recording) {
        if (recording == 1)
            return;
        mark();
        set_rep(first, b, 0);
        if (status == 1)
            set_rep(first, b, 1);
    };
    switch (kind) {
    case 187:
        if (dev_kind != 4)
            return;
        alarm_byte(kPir, pir_recording_);
        break;
    case 191:
        if (dev_kind != 4)
            return;
        alarm_byte(kMotion, motion_recording_);
        break;
    case 192:
        if (dev_kind != 4)
            return;
        alarm_byte(kIo, io_recording_);
        break;
    case 207:
        alarm_byte(kLensCover, 0);
        break;
    case 212: {
        if (dev_kind != 4)
            return;
        mark();
        set_rep(first, kRecord, 0);
        const int type = int(int_of(j, "Type"));
        if (int_of(j, "RecordStatus") == 1) {
            switch (type) {
            case 0: set_rep(first, kRecord, 2); break;
            case 2: set_rep(first, kMotion, 2); motion_recording_ = 1; break;
            case 3: set_rep(first, kIo, 2); io_recording_ = 1; break;
            case 13: set_rep(first, kSmart, 2); break;
            case 15: set_rep(first, kPir, 2); pir_recording_ = 1; break;
            default: break;
            }
        } else {
            switch (type) {
            case 5: set_rep(first, kMotion, 0); motion_recording_ = 0; break;
            case 6: set_rep(first, kIo, 0); io_recording_ = 0; break;
            case 13: set_rep(first, kSmart, 2); break;
            case 14: set_rep(first, kSmart, 0); break;
            case 15: set_rep(first, kPir, 2); pir_recording_ = 1; break;
            case 16: set_rep(first, kPir, 0); pir_recording_ = 0; break;
            default: break;
            }
        }
        break;
    }
    case 213: {
        const int64_t hdd = int_of(j, "HddStatus");
        const int64_t good = dev_kind == 4 ? 2 : 1;
        mark();
        set_rep(0, kHdd, hdd == good ? 0 : 2);
        break;
    }
    case 215: alarm_byte(kLcd, 0); break;
    case 216: alarm_byte(kSod, 0); break;
    case 218: alarm_byte(kPid, 0); break;
    case 251: {
        const uint32_t alarm_type = uint32_t(int_of(j, "AlarmType"));
        if (dev_kind == 3 || dev_kind == 6) {
            const uint32_t channels = uint32_t(int_of(j, "Channel"));
            const Json::Value& ext = member(j, "Channel_EX");
            for (int c = 0; c < n; ++c) {
                bool in;
                if (c < 32) {
                    in = (channels >> c) & 1u;
                } else {
                    Json::ArrayIndex k = Json::ArrayIndex((c - 32) / 32);
                    in = ext.isArray() && k < ext.size() && ext[k].isIntegral() &&
                         ((ext[k].asUInt64() >> ((c - 32) % 32)) & 1u);
                }
                if (!in)
                    continue;
                mark();
                set_rep(c, kSmart, 0);
                if ((status >> (c % 32)) & 1u)
                    set_rep(c, kSmart, 1);
                smart_sub_bytes(c, alarm_type);
            }
        } else if (dev_kind == 4) {
            if (int_of(j, "MsgValidFlagIPCWeb") != 1) {
                mark();
                set_rep(first, kSmart, 0);
                if (status == 1)
                    set_rep(first, kSmart, 1);
            }
            smart_sub_bytes(first, alarm_type);
        } else {
            return;
        }
        break;
    }
    case 610: {
        if (!((u32_at(info_, 416) >> 18) & 1u))
            return;
        mark();
        set_rep(0, kHdd, all_status_[36] == 1 ? 0 : 2);
        for (int c = 0; c < n; ++c)
            all_status_rule(c, all_status_);
        break;
    }
    default: return;
    }
    if (alarm_changed_ || kind == 213)
        send_alarm_status();
}

Json::Value connection::alarm_array(bool shared_hdd)
{
    const int n = info_[166];
    Json::Value a(Json::arrayValue);
    for (int c = 0; c < n; ++c) {
        if (shared_hdd)
            alarm_[c].rep[kHdd] = alarm_[0].rep[kHdd];
        Json::Value o(Json::objectValue);
        for (int b = 0; b < kAlarmBytes; ++b)
            o[kAlarmKeys[b]] = alarm_[c].rep[b];
        a.append(o);
    }
    return a;
}

void connection::send_alarm_status()
{
    if (!logged_in.load() || info_[166] == 0)
        return;
    send_json("ZTSDKAlarmStatus", alarm_array(true));
}

// --------------------------------------------------------------------------- channel states

void connection::channel_status_derivation(uint16_t kind, const uint8_t* data, uint32_t length)
{
    if (!logged_in.load())
        return;
    const int n = info_[166];
    auto send = [&] {
        Json::Value a(Json::arrayValue);
        for (int c = 0; c < n; ++c) {
            Json::Value o(Json::objectValue);
            o["online"] = online_[c] != 0;
            a.append(o);
        }
        send_json("ZTSDKChannelStatus", a);
    };
    if (kind == 189) {
        Payload p(data, length, 616);
        bool any = false;
        for (int c = 0; c < n; ++c) {
            if (!channel_bit(p.p(), c))
                continue;
            any = true;
            online_[c] = state_bit(p.p(), c) ? 0 : 1;
        }
        if (any)
            send();
    } else if (kind == 611) {
        Remote remote;
        {
            std::lock_guard<std::mutex> lk(info_mutex_);
            remote = remote_;
        }
        if (!remote)
            return;
        for (int c = 0; c < n && size_t(c) < remote->size(); ++c) {
            const uint8_t* r = (*remote)[size_t(c)].bytes;
            online_[c] = (r[36] == 2 && r[41] != 1) ? 1 : 0;
        }
        send();
    }
}

int connection::ext_state_rule(int c, int d, const RemoteChnStatusRpt* remote)
{
    const bool live = d == 2 || d == 3 || d == 6;
    if (live && c < info_[245] && video_loss_[c] != 0)
        return 0;
    const int f = live ? 1 : 0;
    if (remote && c < info_[166] && ((remote->bytes[55] >> 1) & 1u))
        return (f == 1 && d != 2) ? 3 : 0;
    return f;
}

void connection::send_ext_channel_status()
{
    const int n = info_[166];
    if (!json_report_callback.load() || n == 0)
        return;
    Json::Value a(Json::arrayValue);
    for (int c = 0; c < n; ++c) {
        Json::Value o(Json::objectValue);
        o["online"] = online_ex_[c];
        a.append(o);
    }
    send_json("ZTSDKChannelStatusEx", a);
}

void connection::ext_channel_status_derivation(uint16_t kind, const Json::Value& j)
{
    const int n = info_[166];
    const int analog = info_[245];
    const int dev_kind = info_[5] & 0x0F;
    Remote remote;
    {
        std::lock_guard<std::mutex> lk(info_mutex_);
        remote = remote_;
    }
    auto remote_of = [&](int c) -> const RemoteChnStatusRpt* {
        return remote && size_t(c) < remote->size() ? &(*remote)[size_t(c)] : nullptr;
    };
    if (kind == 189) {
        if (!j.isArray())
            return;
        bool any = false;
        for (const Json::Value& e : j) {
            const int c = int(int_of(e, "ch"));
            if (c < 0 || c >= n)
                continue;
            const int state = int(int_of(e, "state"));
            video_loss_[c] = state;
            if (c < analog) {
                online_ex_[c] = state != 0 ? 1 : 0;
                any = true;
            }
        }
        if (any)
            send_ext_channel_status();
    } else if (kind == 190) {
        const Json::Value& src = j.isMember("Data") ? j["Data"] : j;
        const int c = int32_t(uint32_t(int_of(src, "Channel")));
        const int d = int32_t(uint32_t(int_of(src, "Status")));
        if (c == -1 || d == -1 || c < 0 || c >= n)
            return;
        if (dev_kind != 0 && dev_kind != 4)
            online_ex_[c] = ext_state_rule(c, d, remote_of(c));
        send_ext_channel_status();
    } else if (kind == 611) {
        if ((dev_kind != 3 && dev_kind != 6) || !j.isArray() || j.empty())
            return;
        for (Json::ArrayIndex i = 0; i < j.size() && int(i) < n; ++i) {
            video_loss_[i] = int(int_of(j[i], "VLossState"));
            online_ex_[i] = ext_state_rule(int(i), int(int_of(j[i], "CurChnState")), remote_of(int(i)));
        }
        send_ext_channel_status();
    }
}

// --------------------------------------------------------------------------- HTTP API

void connection::http_device_info(const Json::Value& d)
{
    auto flag = [&](const char* key, bool& out) {
        const Json::Value& m = member(d, key);
        if (m.isBool())
            out = m.asBool();
    };
    flag("support_playback_new_rec_detail", new_record_detail_);
    flag("support_playback_new_rec_file_download", new_record_download_);
    flag("support_ai_pic_report", ai_picture_report_);
    std::string talk;
    if (text_of(d, "talkback", talk)) {
        if (talk == "TalkHalf")
            talk_half_ = true;
        else if (talk == "TalkFull")
            talk_full_ = true;
    }
}

bool connection::http_channel_info(const Json::Value& d)
{
    const Json::Value& items = member(member(d, "channel_param"), "items");
    if (!items.isArray())
        return false;
    bool any = false;
    for (Json::ArrayIndex i = 0; i < items.size() && i < Json::ArrayIndex(kMaxChannels); ++i) {
        const Json::Value& it = items[i];
        any = true;
        std::string id;
        if (text_of(it, "channel", id)) {
            http_channel_id_[int(i)].fill(0);
            std::memcpy(http_channel_id_[int(i)].data(), id.data(), std::min<size_t>(id.size(), 15));
        }
        std::string state;
        if (text_of(it, "connect_status", state))
            http_connect_[i] = http_connect_state(state);
        const Json::Value& ab = member(it, "ability");
        if (ab.isArray())
            for (const Json::Value& a : ab)
                if (a.isString()) {
                    int k = http_ability(a.asString());
                    if (k >= 0)
                        channel_ability_[i][k] = true;
                }
    }
    return any;
}

void connection::http_report(uint16_t kind, const char* text, uint32_t length)
{
    Json::Value root;
    if (!text || !json_parse(text, length, root) || !root.isObject())
        return;
    const Json::Value& d = member(root, "data");
    const int n = info_[166];
    if (kind == 65500) {
        http_device_info(d);
        return;
    }
    if (kind == 65501) {
        if (http_channel_info(d)) {
            Json::Value a(Json::arrayValue);
            for (int c = 0; c < n; ++c) {
                Json::Value o(Json::objectValue);
                o["online"] = http_connect_[c];
                a.append(o);
            }
            send_json("ZTSDKChannelStatusEx", a);
        }
        return;
    }
    if (kind != 65502)
        return;
    std::string error_code, reason, type;
    const bool has_error = text_of(d, "error_code", error_code) && text_of(d, "reason", reason);
    text_of(d, "type", type);
    const Json::Value& list = member(d, "alarm_list");
    if ((!list.isArray() || list.empty()) && !has_error)
        return;
    bool connect_changed = false, alarm_updated = false;
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            if (is_empty_json(element) || !element.isObject())
                continue;
            const Json::Value& system = member(element, "system_alarm");
            if (system.isArray())
                for (const Json::Value& s : system) {
                    if (is_empty_json(s))
                        continue;
                    std::string hdd;
                    bool have = text_of(member(s, "hdd"), "hdd_alarm_type", hdd);
                    if (have)
                        hdd_alarm_type_ = hdd;
                    set_rep(0, kHdd, have && hdd == "OK" ? 0 : 2);
                }
            const Json::Value& channel = member(element, "channel_alarm");
            if (!channel.isArray())
                continue;
            Json::ArrayIndex count = 0;
            for (const Json::Value& ca : channel) {
                if (count++ >= Json::ArrayIndex(kMaxChannels))
                    break;
                if (is_empty_json(ca))
                    continue;
                std::string id;
                if (!text_of(ca, "channel", id))
                    continue;
                int c = -1;
                for (int k = 0; k < n; ++k)
                    if (id == http_channel_id_[k].data()) {
                        c = k;
                        break;
                    }
                if (c < 0)
                    continue;
                const Json::Value& cs = member(ca, "camera_connect_status");
                std::string state;
                if (text_of(cs, "connect_status", state)) {
                    http_connect_[c] = http_connect_state(state);
                    connect_changed = true;
                }
                const Json::Value& ab = member(cs, "ability");
                if (ab.isArray())
                    for (const Json::Value& a : ab)
                        if (a.isString()) {
                            int k = http_ability(a.asString());
                            if (k >= 0)
                                channel_ability_[c][k] = true;
                        }
                const Json::Value& rf = member(ca, "record_flag");
                if (!rf.isNull()) {
                    alarm_updated = true;
                    auto level = [&](const char* key) -> uint8_t {
                        std::string v;
                        if (!text_of(rf, key, v))
                            return 0;
                        return v == "R" ? 2 : 1;
                    };
                    set_rep(c, kMotion, level("m"));
                    set_rep(c, kIo, level("i"));
                    set_rep(c, kPir, level("p"));
                    set_rep(c, kSmart, level("s"));
                    set_rep(c, kLensCover, level("c"));
                    set_rep(c, kRecord, member(rf, "r").isNull() ? 0 : 2);
                    if (hdd_alarm_type_.empty())
                        set_rep(c, kHdd, level("h"));
                }
                const Json::Value& as = member(ca, "alarm_state");
                if (!as.isNull()) {
                    alarm_updated = true;
                    for (AlarmByte b : {kSmartLcd, kSmartSod, kSmartPid, kSmartPd, kSmartFd, kSmartCc})
                        set_rep(c, b, 0);
                    if (as.isArray())
                        for (const Json::Value& e : as) {
                            std::string sub;
                            if (!text_of(e, "int_subtype", sub))
                                continue;
                            if (sub == "lcd") set_rep(c, kSmartLcd, 1);
                            else if (sub == "sod") set_rep(c, kSmartSod, 1);
                            else if (sub == "pid") set_rep(c, kSmartPid, 1);
                            else if (sub == "pd") set_rep(c, kSmartPd, 1);
                            else if (sub == "fd") set_rep(c, kSmartFd, 1);
                            else if (sub == "cc") set_rep(c, kSmartCc, 1);
                        }
                }
                const Json::Value& vl = member(ca, "videoloss");
                if (!vl.isNull()) {
                    connect_changed = true;
                    if (http_connect_[c] != 3 && http_connect_[c] != 4)
                        http_connect_[c] = (vl.isBool() && vl.asBool()) ? 0 : 1;
                }
            }
        }
    }
    if (connect_changed) {
        Json::Value a(Json::arrayValue);
        for (int c = 0; c < n; ++c) {
            Json::Value o(Json::objectValue);
            o["online"] = http_connect_[c];
            a.append(o);
        }
        send_json("ZTSDKChannelStatusEx", a);
    }
    if (has_error || alarm_updated) {
        Json::Value alarms = alarm_array(false);
        if (!alarms.empty() && logged_in.load()) {
            send_json("ZTSDKAlarmStatus", alarms);
            Json::Value ex(Json::objectValue);
            ex["alarm_list"] = alarms;
            if (has_error) {
                ex["error_code"] = error_code;
                ex["reason"] = reason;
                ex["type"] = type;
            }
            send_json("ZTSDKAlarmStatusEx", ex);
        }
    }
}

// --------------------------------------------------------------------------- login reply

Json::Value connection::login_reply(const uint8_t* b)
{
    Json::Value r = walk(kLoginReplyLayout, b, kDevInfoSize, WalkContext{0, 0});
    if (b[234] == 52) {
        r["UiType"] = 50;
        r["UI52Type"] = true;
    } else {
        r["UiType"] = Json::UInt(b[234]);
    }
    const unsigned char first = b[248];
    const bool alnum = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9');
    const char* id = reinterpret_cast<const char*>(b + 248);
    r["p2pId"] = alnum ? std::string(id, strnlen(id, 34)) : std::string();
    return r;
}

} // namespace ztbackend
