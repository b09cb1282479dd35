#include "zt_remote_test.h"

#include "zt_connection.h"
#include "zt_device.h"
#include "zt_wrapper_log.h"

#include "ZTNet.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <string>

using ztbackend::zt_wrapper_log;

namespace {

using Bytes = std::vector<uint8_t>;

const Json::Value& member(const Json::Value& v, const char* key)
{
    return v.isObject() && v.isMember(key) ? v[key] : Json::Value::nullSingleton();
}

int64_t num(const Json::Value& v, const char* key)
{
    const Json::Value& m = member(v, key);
    if (m.isInt64())
        return m.asInt64();
    if (m.isUInt64())
        return int64_t(m.asUInt64());
    if (m.isBool())
        return m.asBool() ? 1 : 0;
    if (m.isDouble())
        return int64_t(m.asDouble());
    return 0;
}

// A text copied up to the field's width, without terminator when it fills it.
void text(Bytes& b, size_t at, size_t width, const Json::Value& v, const char* key)
{
    const Json::Value& m = member(v, key);
    if (!m.isString())
        return;
    const std::string s = m.asString();
    std::memcpy(b.data() + at, s.data(), std::min(width, s.size()));
}
void u8(Bytes& b, size_t at, int64_t v) { b[at] = uint8_t(v); }
void u16(Bytes& b, size_t at, int64_t v)
{
    const uint16_t x = uint16_t(v);
    std::memcpy(b.data() + at, &x, 2);
}
void u32(Bytes& b, size_t at, int64_t v)
{
    const uint32_t x = uint32_t(v);
    std::memcpy(b.data() + at, &x, 4);
}

void mail_request(Bytes& b, const Json::Value& r, size_t w)
{
    u16(b, 0, num(r, "SSLSwitch"));
    u16(b, 2, num(r, "Port"));
    size_t at = 4;
    for (const char* k : {"SMTP", "SendEmail", "RecvEmail", "SendEmailPW"}) {
        text(b, at, w, r, k);
        at += w;
    }
    u8(b, at, num(r, "TestType"));
    u8(b, at + 1, num(r, "StopTest"));
    at += 2 + 14;
    for (const char* k : {"RecvEmail", "RecvEmail_1", "RecvEmail_2", "username"}) {
        text(b, at, w, r, k);
        at += w;
    }
}

uint32_t r32(const uint8_t* p, size_t at)
{
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}
uint64_t r64(const uint8_t* p, size_t at)
{
    uint64_t v;
    std::memcpy(&v, p + at, 8);
    return v;
}
// A text up to its terminator, never past the field.
// The flag byte of a PIR test record (command 723).
constexpr int32_t kPirFlagAt = 280;

std::string rtext(const uint8_t* p, size_t at, size_t width)
{
    const char* s = reinterpret_cast<const char*>(p + at);
    return std::string(s, strnlen(s, width));
}

} // namespace

CParamRemoteTest::CParamRemoteTest(CZTDevice* device)
    : device_(device)
{
}

CParamRemoteTest::~CParamRemoteTest() = default;

bool CParamRemoteTest::build_request(unsigned command, const Json::Value& r, Bytes& b, uint32_t& timeout)
{
    auto sized = [&](size_t n, uint32_t t) {
        b.assign(n, 0);
        timeout = t;
    };
    switch (command) {
    case 301: case 412: case 413:
        sized(308, 60000);
        mail_request(b, r, 36);
        return true;
    case 427:
        sized(1044, 60000);
        mail_request(b, r, 128);
        return true;
    case 302:
        sized(252, 12000);
        u8(b, 0, num(r, "ServerAddr"));
        text(b, 1, 36, r, "HostName");
        text(b, 37, 36, r, "UserName");
        text(b, 73, 36, r, "UserPW");
        u8(b, 110, num(r, "s8C112UseLoginFlag"));
        u8(b, 111, num(r, "s8UseDDNS"));
        u8(b, 112, num(r, "s8IpType"));
        text(b, 124, 128, r, "s8UserUrl");
        return true;
    case 323:
        sized(128, 60000);
        text(b, 0, 36, r, "FtpIpAddr");
        u32(b, 36, num(r, "FtpPort"));
        text(b, 40, 36, r, "FtpLoginName");
        text(b, 76, 36, r, "FtpLoginPwd");
        return true;
    case 309:
        sized(20, 10000);
        u32(b, 0, num(r, "HddBitmap"));
        u32(b, 4, num(r, "ChBitmap"));
        return true;
    case 329: case 330: {
        sized(48, 10000);
        u32(b, 0, 48);
        u32(b, 4, num(r, "ChannelMask"));
        const Json::Value& ext = member(r, "ChannelMask_EX");
        if (ext.isArray())
            for (Json::ArrayIndex i = 0; i < ext.size() && i < 8; ++i)
                u32(b, 16 + 4 * i, ext[i].isIntegral() ? ext[i].asLargestInt() : 0);
        return true;
    }
    case 334: {
        sized(144, 6000);
        u32(b, 0, 144);
        const int64_t mode = num(r, "mode");
        u8(b, 4, mode);
        if (mode == 2) {
            u32(b, 8, num(r, "ChannelMask"));
            u8(b, 12, num(r, "type"));
        } else if (mode == 1) {
            text(b, 8, 128, r, "caption");
            u8(b, 136, num(r, "EquipMaintain"));
            u8(b, 137, num(r, "MaintainRes"));
        } else if (mode == 0) {
            text(b, 8, 128, r, "caption");
            u8(b, 136, num(r, "RepaireType"));
            u8(b, 137, num(r, "ErrorType"));
        }
        return true;
    }
    case 336:
        sized(32, 10000);
        return true;
    case 337:
        sized(32, 10000);
        u8(b, 0, num(r, "ReqType"));
        u8(b, 1, num(r, "ReqSubType"));
        return true;
    case 365:
        sized(72, 10000);
        text(b, 8, 32, r, "IP");
        return true;
    case 321:
        if (member(r, "RetMsgInfo").isNull()) {
            b.clear();
            timeout = 30000;
            return true;
        }
        sized(504, 30000);
        text(b, 4, 500, r, "RetMsgInfo");
        return true;
    case 421:
        sized(236, 60000);
        text(b, 0, 36, r, "ssid");
        text(b, 200, 36, r, "pskValue");
        return true;
    case 422:
        sized(24, 60000);
        u32(b, 0, 24);
        u32(b, 4, num(r, "channel"));
        return true;
    case 436: {
        const int64_t sub = num(r, "subType");
        const int64_t type = num(r, "type");
        if (sub == 0) {
            sized(16, 12000);
            u32(b, 8, type);
            return true;
        }
        if (sub != 1)
            return false;
        sized(261152, 12000);
        u32(b, 8, type);
        u8(b, 12, 1);
        if (type == 0) {
            text(b, 16, 8, r, "CtrlAlgName");
            u8(b, 24, num(r, "CtrlAlgEnable"));
        } else if (type == 1) {
            const Json::Value& modes = member(r, "modeParam");
            if (modes.isArray())
                for (Json::ArrayIndex i = 0; i < modes.size() && i < 4; ++i) {
                    const size_t at = 16 + 520 * i;
                    u32(b, at + 4, num(modes[i], "type"));
                    text(b, at + 8, 512, modes[i], "param");
                }
        } else if (type == 3) {
            const Json::Value& p = member(r, "algParam");
            const size_t n = p.isString() ? std::min<size_t>(p.asString().size(), 261120) : 0;
            u32(b, 16, int64_t(n));
            text(b, 24, 8, r, "paramAlgName");
            text(b, 32, 261120, r, "algParam");
        }
        return true;
    }
    case 710: {
        sized(24, 10000);
        const Json::Value& t = member(r, "startTime");
        if (t.isString()) {
            const std::string s = t.asString();
            const size_t a = s.find('-');
            const size_t c = a == std::string::npos ? a : s.find('-', a + 1);
            auto part = [](const std::string& x) { return std::atoll(x.c_str()); };
            u16(b, 0, part(s.substr(0, a)));
            if (a != std::string::npos)
                u8(b, 2, part(s.substr(a + 1, c == std::string::npos ? c : c - a - 1)));
            if (c != std::string::npos)
                u8(b, 3, part(s.substr(c + 1)));
        }
        u8(b, 16, num(r, "alarmType"));
        u8(b, 17, num(r, "reportType"));
        u8(b, 18, num(r, "censusType"));
        u32(b, 20, num(r, "channel"));
        return true;
    }
    case 723:
        sized(36, 10000);
        u32(b, 0, 36);
        return true;
    }
    static const struct { unsigned command; uint32_t timeout; } bare[] = {
        {303, 0}, {367, 10000}, {438, 10000}, {626, 12000}, {312, 10000}, {327, 6000},
        {333, 10000}, {366, 30000}, {403, 60000}, {420, 60000}, {425, 60000}};
    for (const auto& e : bare)
        if (e.command == command) {
            b.clear();
            timeout = e.timeout;
            return true;
        }
    return false;
}

int CParamRemoteTest::ParamRemoteTest(unsigned command, const Json::Value& request)
{
    if (!device_)
        return -1;
    Bytes payload;
    ZTNetRemoteTestParam p;
    std::memset(&p, 0, sizeof p);
    // A command the table does not know sends nothing at all.
    if (!build_request(command, request, payload, p.timeout_ms)) {
        zt_wrapper_log("[%s] call <remote_test %u> error:zt_unknown_command\n", device_->log_name().c_str(), command);
        return -1;
    }
    p.type = command;
    p.data = payload.empty() ? nullptr : payload.data();
    p.length = uint32_t(payload.size());
    p.user = this;
    p.callback = ZTRemoteTestCallback;
    void* h = device_->connection_handle();
    int result = 0;
    if (command == 301 || command == 413 || command == 427) {
        const uint32_t id = ZTNetRemoteTestEx(h, &p);
        {
            std::lock_guard<std::mutex> lk(mutex_);
            mail_test_id_ = id;
        }
        result = id != 0 ? 1 : 0;
    } else if (command == 412) {
        uint32_t id = 0;
        {
            std::lock_guard<std::mutex> lk(mutex_);
            id = mail_test_id_;
        }
        ZTNetRemoteTestStopEx(h, &p, id);
        result = 1;
    } else {
        result = int8_t(ZTNetRemoteTest(h, &p));
    }
    zt_wrapper_log("[%s] call <remote_test %u> result:%s\n", device_->log_name().c_str(), command,
                   result >= 1 ? "success" : "fail");
    return result;
}

void CParamRemoteTest::ZTRemoteTestCallback(uint32_t command, void* reply, uint32_t length, void* user)
{
    if (user)
        static_cast<CParamRemoteTest*>(user)->RemoteTestEventProcess(command, static_cast<const uint8_t*>(reply),
                                                                      length);
}

bool CParamRemoteTest::convert_reply(unsigned command, const uint8_t* reply, uint32_t length, Json::Value& out)
{
    if (!reply)
        return false;
    if (length == 0 && command != 333 && command != 420 && command != 425)
        return false;
    static const struct { unsigned command; uint32_t size; } sizes[] = {
        {309, 16}, {321, 504}, {336, 40}, {337, 512}, {365, 72}, {367, 72}, {438, 72}, {403, 40},
        {422, 24}, {425, 24}, {436, 261152}, {626, 264}, {710, 296}, {366, 0}};
    uint32_t size = 504;
    bool whole = command == 420 || command == 723;
    for (const auto& e : sizes)
        if (e.command == command)
            size = e.size;
    if (whole)
        size = length;
    // Fields beyond what the device sent read as zero.
    Bytes b(size + 1, 0);
    std::memcpy(b.data(), reply, std::min(length, size));
    const uint8_t* p = b.data();
    out = Json::Value(Json::objectValue);
    switch (command) {
    case 309:
        out["State"] = p[2];
        out["Process"] = p[1];
        out["HddNO"] = p[0];
        break;
    case 321:
        out["ErrCode"] = int8_t(p[1]);
        out["InfoFlag"] = int8_t(p[0]);
        out["RetMsg"] = rtext(p, 4, 500);
        break;
    case 336: {
        out["SplitMode"] = p[4];
        out["PreviewMode"] = p[5];
        Json::Value list(Json::arrayValue);
        for (int i = 0; i < 32; ++i)
            list.append(p[8 + i]);
        out["ChnList"] = list;
        break;
    }
    case 337:
        out["MainType"] = p[0];
        out["SubType"] = p[1];
        out["RetValue"] = int32_t(r32(p, 4));
        break;
    case 365:
        out["ipValid"] = r32(p, 4);
        break;
    case 367: case 438:
        out["RetVal"] = int32_t(r32(p, 4));
        break;
    case 403:
        out["ErrCode"] = int32_t(r32(p, 36));
        out["RetMsg"] = rtext(p, 0, 36);
        break;
    case 420: {
        const uint32_t n = length / 236;
        out["COUNT"] = n;
        if (n) {
            Json::Value data(Json::arrayValue);
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* e = p + 236 * i;
                Json::Value o(Json::objectValue);
                o["ssid"] = rtext(e, 0, 36);
                o["mac"] = rtext(e, 36, 32);
                o["security"] = rtext(e, 68, 128);
                o["rssi"] = int32_t(r32(e, 196));
                o["pskValue"] = rtext(e, 200, 36);
                data.append(o);
            }
            out["DATA"] = data;
        }
        break;
    }
    case 422:
        out["ErrorCode"] = int32_t(r32(p, 4));
        break;
    case 425:
        out["TotalBandWidth"] = double(r64(p, 8));
        out["UsedBandWidth"] = double(r64(p, 16));
        break;
    case 436: {
        const uint8_t sub = p[12];
        const int32_t type = int32_t(r32(p, 8));
        out["subType"] = sub;
        out["type"] = type;
        if (sub != 0)
            break;
        if (type == 0) {
            out["CtrlAlgName"] = rtext(p, 16, 8);
            out["CtrlAlgEnable"] = p[24];
        } else if (type == 1) {
            Json::Value modes(Json::arrayValue);
            for (int i = 0; i < 4; ++i) {
                const size_t at = 16 + 520 * size_t(i);
                Json::Value o(Json::objectValue);
                o["isSet"] = int32_t(r32(p, at));
                o["type"] = int32_t(r32(p, at + 4));
                o["param"] = rtext(p, at + 8, 512);
                modes.append(o);
            }
            out["modeParam"] = modes;
        } else if (type == 2) {
            out["alg_num"] = int32_t(r32(p, 16));
            Json::Value st(Json::arrayValue);
            for (int i = 0; i < 8; ++i) {
                Json::Value o(Json::objectValue);
                o["alg_list"] = rtext(p, 24 + 8 * size_t(i), 8);
                o["alg_status"] = int32_t(r32(p, 88 + 4 * size_t(i)));
                st.append(o);
            }
            out["statusParam"] = st;
        } else if (type == 3) {
            out["paramAlgName"] = rtext(p, 24, 8);
            out["algParam"] = rtext(p, 32, 261120);
        }
        break;
    }
    case 626:
        out["status"] = int32_t(r32(p, 4));
        break;
    case 710: {
        Json::Value rep(Json::arrayValue), ext(Json::arrayValue);
        for (int i = 0; i < 32; ++i) {
            Json::Value a(Json::objectValue), e(Json::objectValue);
            a["item"] = int32_t(r32(p, 8 + 4 * size_t(i)));
            e["item"] = int32_t(r32(p, 136 + 4 * size_t(i)));
            rep.append(a);
            ext.append(e);
        }
        out["report"] = rep;
        out["reportExt"] = ext;
        out["alarmType"] = p[0];
        out["channel"] = int32_t(r32(p, 4));
        out["version"] = p[1];
        out["filename"] = true;
        break;
    }
    case 723: {
        Json::Value flags(Json::arrayValue);
        const int32_t rec = length >= 4 ? int32_t(r32(p, 0)) : 0;
        // A record holds its flag byte: a stated length shorter than that
        // would make one value per byte of the reply (a JSON value each).
        if (rec > kPirFlagAt)
            for (uint64_t off = 0; off < length; off += uint64_t(rec))
                flags.append(off + kPirFlagAt < length ? p[off + kPirFlagAt] : 0);
        out["PirFlag"] = flags;
        break;
    }
    case 366:
        break;
    default:
        out["RetVal"] = int32_t(r32(p, 0));
        out["RetMsg"] = rtext(p, 4, 500);
        break;
    }
    return true;
}

int CParamRemoteTest::RemoteTestEventProcess(unsigned command, const uint8_t* reply, uint32_t length)
{
    Json::Value v;
    if (!convert_reply(command, reply, length, v))
        return 0;
    if (device_)
        device_->SendMsgToWeb(command, 7, v, nullptr);
    return 1;
}

// --------------------------------------------------------------------------- remote upgrade

CParamRemoteUpgrade::CParamRemoteUpgrade(CZTDevice* device)
    : device_(device)
{
}

CParamRemoteUpgrade::~CParamRemoteUpgrade()
{
    StopRemoteUpgrade();
}

int CParamRemoteUpgrade::StartRemoteUpgrade(const char* path, uint32_t value, int mode, uint32_t extra,
                                            const uint8_t block[32])
{
    std::lock_guard<std::mutex> lk(mutex_);
    if (session_ || !device_)
        return -1;
    ZTNetRemoteUpgradeParamEx p;
    std::memset(&p, 0, sizeof p);
    p.path = path;
    p.callback = RemoteUpgradeCallback;
    p.user = this;
    p.pause_ms = extra;
    if (mode == 0 || mode == 7) {
        kind_ = 0;
        uint8_t info[ztbackend::kDevInfoSize];
        device_->context().copy_dev_info(info);
        p.kind = mode == 7 ? 7 : info[224] != 0 ? 3 : 0;
    } else {
        kind_ = 1;
        p.kind = uint32_t(mode);
        p.channel_mask0 = value;
        if (block)
            std::memcpy(p.channel_mask, block, 32);
    }
    session_ = ZTNetStartRemoteUpgradeEx(device_->connection_handle(), &p);
    return session_ ? 0 : -1;
}

int CParamRemoteUpgrade::StopRemoteUpgrade()
{
    void* s = nullptr;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        s = session_;
        session_ = nullptr;
    }
    if (s)
        ZTNetStopRemoteUpgrade(&s);
    return 0;
}

void CParamRemoteUpgrade::RemoteUpgradeCallback(uint32_t status, uint64_t data, void* user)
{
    auto* self = static_cast<CParamRemoteUpgrade*>(user);
    if (!self)
        return;
    int32_t value = int32_t(uint32_t(data));
    if (status == 402 && self->kind_ == 1) {
        const auto* rec = reinterpret_cast<const uint8_t*>(uintptr_t(data));
        int32_t v4 = 0;
        int8_t v8 = 0;
        if (rec) {
            std::memcpy(&v4, rec + 4, 4);
            v8 = int8_t(rec[8]);
        }
        value = v4 | (int32_t(v8) << 16);
    }
    self->RemoteUpgradeEventProcess(status, value);
}

int32_t CParamRemoteUpgrade::reported_status(uint32_t status, int32_t value)
{
    if ((status >= 390 && status <= 393) || (status >= 395 && status <= 399) || status == 764)
        return int32_t(status);
    if (status == 394 || status == 402)
        return value;
    return -1;
}

int CParamRemoteUpgrade::RemoteUpgradeEventProcess(uint32_t status, int32_t value)
{
    if (device_) {
        Json::Value v(Json::objectValue);
        v["status"] = reported_status(status, value);
        v["upgradetype"] = kind_;
        device_->SendMsgToWeb(0, 6, v, nullptr);
    }
    return 1;
}

// --------------------------------------------------------------------------- the device's side

int CZTDevice::remote_test(unsigned command, const char* request, qt_remote_test_callback callback, void* user)
{
    Json::Value req;
    if (!ztbackend::json_parse(request, req))
        return -3;
    {
        std::lock_guard<std::mutex> lk(web_mutex_);
        remote_test_callback_ = callback;
        remote_test_user_ = user;
    }
    return remote_test_->ParamRemoteTest(command, req) >= 1 ? 0 : -1;
}
