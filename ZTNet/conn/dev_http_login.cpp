// Login over the device HTTP API: login range, Digest login, channel and
// device information, then heartbeats and the long-polled event check until
// the session ends.
#include "conn/dev_connection.h"
#include "conn/http_api_json.h"

#include "HttpAPI/Net/src/zt_net_log.h"
#include "HttpAPI/Net/src/zt_time_scale.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "conn/status_names.h"
#include "crypto/zt_crypto.h"
#include "util/net_log.h"
#include "util/json.h"

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

using namespace ztnet;

namespace {

enum login_result {
    not_support_err = 1,
    unknown_err = 2,
    https_login_success = 3,
    http_login_success = 4,
    https_login_failed = 5,
    http_login_failed = 6,
    https_login_failed_or_block = 7,
    http_login_failed_or_block = 8,
    https_first_login_flag = 9,
    http_first_login_flag = 10,
    https_illegal_param = 11,
    http_illegal_param = 12,
    break_result = 13,
    continue_result = 14,
};

const char* login_result_name(int r)
{
    switch (r) {
    case not_support_err: return "not_support_err";
    case https_login_success: return "https_login_success";
    case http_login_success: return "http_login_success";
    case https_login_failed: return "https_login_failed";
    case http_login_failed: return "http_login_failed";
    case https_login_failed_or_block: return "https_login_failed_or_block";
    case http_login_failed_or_block: return "http_login_failed_or_block";
    case https_first_login_flag: return "https_first_login_flag";
    case http_first_login_flag: return "http_first_login_flag";
    case https_illegal_param: return "https_illegal_param";
    case http_illegal_param: return "http_illegal_param";
    case break_result: return "break_result";
    case continue_result: return "continue_result";
    default: return "unknown_err";
    }
}

// The https and http variants of a result are neighbours, https first.
int by_scheme(int https_value, bool https) { return https ? https_value : https_value + 1; }

constexpr uint32_t kHeartbeatPeriodMs = 11000;
constexpr uint32_t kRetryWaitMs = 5000;
constexpr uint32_t kFirstLoginWaitMs = 30000;
constexpr size_t kMaxChannelIds = 256;
const char kFirstEventBody[] = "{\"version\":\"1.0\",\"data\":{}}";

uint64_t now_ms()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Any JSON value: the callers look for what they need inside.
bool parse_json(const std::string& text, Json::Value& out) { return ztnet::json_parse(text, out, true); }

std::string compact(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// A truth value of the login range: a bool or any integer (non-zero).
uint8_t flag_of(const Json::Value& data, const char* key)
{
    const Json::Value& v = data[key];
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    if (v.isUInt64())
        return v.asUInt64() != 0 ? 1 : 0;
    if (v.isInt64())
        return v.asInt64() != 0 ? 1 : 0;
    return 0;
}

// A one-byte field of the device information: an integer of 0..255.
bool byte_of(const Json::Value& data, const char* key, uint8_t& out)
{
    const Json::Value& v = data[key];
    if (!v.isUInt() || v.asUInt() > 255)
        return false;
    out = uint8_t(v.asUInt());
    return true;
}

// The member key of an object, or null when v is no object or lacks it
// (operator[] of a const value that is no object would throw).
const Json::Value* member(const Json::Value& v, const char* key)
{
    return v.isObject() ? v.find(key, key + std::strlen(key)) : nullptr;
}

// The last object, in document order, that holds the event reader's
// position; null when there is none.
const Json::Value* find_reader_position(const Json::Value& v)
{
    const Json::Value* found = nullptr;
    if (v.isObject()) {
        if (v.isMember("reader_id") && v.isMember("sequence") && v.isMember("lap_number"))
            found = &v;
        for (const auto& name : v.getMemberNames())
            if (const Json::Value* inner = find_reader_position(v[name]))
                found = inner;
    } else if (v.isArray()) {
        for (const auto& item : v)
            if (const Json::Value* inner = find_reader_position(item))
                found = inner;
    }
    return found;
}

} // namespace

namespace ztnet {

bool http_parse_range(const std::string& body, HttpRangeInfo& out)
{
    try {
        Json::Value v;
        const Json::Value* d = parse_json(body, v) ? member(v, "data") : nullptr;
        if (!d || !d->isObject())
            return false;
        out.first_login = flag_of(*d, "first_login_flag") != 0;
        out.password_enc = flag_of(*d, "password_enc");
        out.support_recover = flag_of(*d, "support_recover_password");
        out.use_recover = flag_of(*d, "use_recover_password");
        const Json::Value& u = (*d)["default_username"];
        out.default_user = u.isString() ? u.asString() : "";
        return true;
    } catch (const Json::Exception&) {
        return false;
    }
}

void http_parse_device_info(const std::string& body, uint8_t* devinfo, uint8_t& encryption)
{
    try {
        Json::Value v;
        const Json::Value* d = parse_json(body, v) ? member(v, "data") : nullptr;
        if (!d || !d->isObject())
            return;
        // The device type word is unsigned: a negative number is no type.
        const Json::Value& t = (*d)["dev_type"];
        if (t.isUInt64()) {
            uint64_t w = t.asUInt64();
            memcpy(devinfo, &w, sizeof w);
        }
        byte_of(*d, "channel_num", devinfo[166]);
        byte_of(*d, "analog_channel_num", devinfo[245]);
        byte_of(*d, "dev_play_backcap", devinfo[282]);
        const Json::Value& back = (*d)["support_backward_play"];
        if (back.isBool() && back.asBool())
            devinfo[500] |= 0x02;
        const Json::Value& mac = (*d)["mac_addr"];
        if (mac.isString()) {
            std::string m = mac.asString();
            memset(devinfo + 80, 0, 36);
            memcpy(devinfo + 80, m.data(), m.size() < 36 ? m.size() : 36);
        }
        const Json::Value& enc = (*d)["enable_encryption"];
        if (enc.isBool())
            encryption = enc.asBool() ? 1 : 0;
    } catch (const Json::Exception&) {
    }
}

bool http_parse_channel_ids(const std::string& body, size_t max, std::vector<std::string>& ids)
{
    try {
        Json::Value v;
        const Json::Value* items = nullptr;
        if (parse_json(body, v))
            if (const Json::Value* d = member(v, "data"))
                if (const Json::Value* cp = member(*d, "channel_param"))
                    items = member(*cp, "items");
        if (!items || !items->isArray())
            return false;
        std::vector<std::string> out;
        for (Json::ArrayIndex i = 0; i < items->size() && i < max; ++i) {
            const Json::Value* c = member((*items)[i], "channel");
            out.push_back(c && c->isString() ? c->asString() : std::string());
        }
        ids.swap(out);
        return true;
    } catch (const Json::Exception&) {
        return false;
    }
}

std::string http_parse_login_error(const std::string& body)
{
    try {
        Json::Value v;
        const Json::Value* code = parse_json(body, v) ? member(v, "error_code") : nullptr;
        return code && code->isString() ? code->asString() : std::string();
    } catch (const Json::Exception&) {
        return {};
    }
}

// The reply is parsed, so values of any length or content carry over whole.
bool http_event_next_body(const std::string& reply, std::string& body)
{
    try {
        Json::Value root;
        if (!parse_json(reply, root))
            return false;
        const Json::Value* pos = find_reader_position(root);
        if (!pos)
            return false;
        Json::Value next(Json::objectValue);
        next["version"] = "1.0";
        Json::Value& data = next["data"];
        data["reader_id"] = (*pos)["reader_id"];
        data["sequence"] = (*pos)["sequence"];
        data["lap_number"] = (*pos)["lap_number"];
        data["subscribe_record_sign"] = true;
        data["subscribe_intelligence"] = true;
        body = compact(next);
        return true;
    } catch (const Json::Exception&) {
        return false;
    }
}

bool http_parse_private_key(const std::string& body, std::string& id, std::string& key)
{
    try {
        Json::Value v;
        const Json::Value* keys = parse_json(body, v) ? member(v, "id_keys") : nullptr;
        if (!keys || !keys->isArray() || keys->empty())
            return false;
        const Json::Value* i = member((*keys)[0u], "id");
        const Json::Value* k = member((*keys)[0u], "key");
        if (!i || !k || !i->isString() || !k->isString())
            return false;
        id = i->asString();
        key = k->asString();
        return !id.empty() && !key.empty();
    } catch (const Json::Exception&) {
        return false;
    }
}

} // namespace ztnet

static_assert(sizeof(ZTNetHttpDevInfo) == 520, "the session record is 520 bytes");

struct DevConnection::HttpResult {
    int error = 0; // transport error of the client, 0 when a reply arrived
    unsigned status = 0;
    std::string body;
    std::string cookie, token;
};

bool DevConnection::HttpRequest(const char* path, const std::string& body, bool https, HttpResult& out)
{
    out = HttpResult();
    std::shared_ptr<zt::http_client> client;
    {
        std::lock_guard<std::mutex> lk(http_client_mutex_);
        client = post_client_;
    }
    if (!client) {
        out.error = int(zt::http_err::app_stopped);
        return false;
    }
    zt::client_info info;
    info.target = path;
    info.body = body;
    info.https = https ? 1 : 0;
    snprintf(info.debug, sizeof info.debug, "%s", log_tag_);
    client->post(std::move(info),
                 [&out](const boost::system::error_code& result, const boost::system::error_code&,
                        const zt::http_reply& reply) {
                     out.error = result.value();
                     if (out.error)
                         return;
                     out.status = reply.status;
                     out.body = reply.body;
                     out.cookie = reply.header("Set-Cookie");
                     out.token = reply.header("X-csrftoken");
                 },
                 false);
    return out.error == 0;
}

void DevConnection::StopHttpClient()
{
    std::shared_ptr<zt::http_client> client;
    {
        std::lock_guard<std::mutex> lk(http_client_mutex_);
        client.swap(post_client_);
    }
    if (client)
        client->stop();
}

void DevConnection::HttpAPIClearSession()
{
    {
        std::lock_guard<std::mutex> lk(http_client_mutex_);
        if (post_client_) {
            secure_wipe(post_client_->cookie);
            secure_wipe(post_client_->csrf_token);
        }
    }
    std::lock_guard<std::mutex> lk(state_mutex_);
    secure_wipe(http_token_);
    secure_wipe(http_cookie_);
    http_encryption_ = 1;
    http_channel_ids_.clear();
}

int DevConnection::HttpAPILoginRequest(bool https)
{
    std::string body;
    switch (customer_type_) {
    case 2: body = "{\"data\":{\"oem_type\":116}}"; break;
    case 4: body = "{\"data\":{\"oem_type\":144}}"; break;
    case 6: body = "{\"data\":{\"oem_type\":148}}"; break;
    case 7: body = "{\"data\":{\"oem_type\":221}}"; break;
    case 8: body = "{\"data\":{\"oem_type\":199}}"; break;
    default: break;
    }
    HttpResult r;
    if (!HttpRequest("/API/Web/Login", body, https, r))
        return by_scheme(https_login_failed, https);
    if (r.status == 200) {
        if (r.cookie.empty() || r.token.empty())
            return by_scheme(https_login_failed, https);
        std::lock_guard<std::mutex> lk(http_client_mutex_);
        if (post_client_) {
            post_client_->cookie = r.cookie;
            post_client_->csrf_token = r.token;
        }
        secure_wipe(r.cookie);
        secure_wipe(r.token);
        return by_scheme(https_login_success, https);
    }
    if (r.status == 400) {
        const std::string code = http_parse_login_error(r.body);
        if (code == "login_failed_or_block")
            return by_scheme(https_login_failed_or_block, https);
        if (code == "illegal_param")
            return by_scheme(https_illegal_param, https);
    }
    return by_scheme(https_login_failed, https);
}

bool DevConnection::HttpAPIReadInfo(bool https, std::string& dev_info, std::string& ch_info)
{
    HttpResult ch, dev;
    if (!HttpRequest("/API/Login/ChannelInfo/Get", "", https, ch) || ch.status != 200 || ch.body.empty())
        return false;
    if (!HttpRequest("/API/Login/DeviceInfo/Get", "", https, dev) || dev.status != 200 || dev.body.empty())
        return false;

    uint8_t encryption = 1;
    {
        std::lock_guard<std::mutex> lk(devinfo_mutex_);
        http_parse_device_info(dev.body, devinfo_, encryption);
    }
    std::vector<std::string> ids;
    const bool ids_read = http_parse_channel_ids(ch.body, kMaxChannelIds, ids);

    std::string cookie, token;
    {
        std::lock_guard<std::mutex> lk(http_client_mutex_);
        if (post_client_) {
            cookie = post_client_->cookie;
            token = post_client_->csrf_token;
        }
    }
    {
        std::lock_guard<std::mutex> lk(state_mutex_);
        if (ids_read)
            http_channel_ids_.swap(ids);
        http_state_ = https ? 1 : 2;
        protocol_mask_ = https ? 4 : 2;
        http_token_ = token;
        http_cookie_ = cookie;
        http_encryption_ = encryption;
    }
    secure_wipe(cookie);
    secure_wipe(token);
    dev_info = dev.body;
    ch_info = ch.body;
    return true;
}

int DevConnection::HttpAPILogin(int http_state, std::string& dev_info, std::string& ch_info)
{
    std::vector<bool> schemes;
    uint8_t mask = protocol_mask_;
    if (http_state == 1)
        schemes = {true};
    else if (http_state == 2)
        schemes = {false};
    else if (mask == 4)
        schemes = {true};
    else if (mask == 2)
        schemes = {false};
    else
        schemes = {true, false};

    int result = 0;
    for (bool https : schemes) {
        if (stop_event_.is_set())
            break;
        result = 0;
        HttpResult r;
        HttpRequest("/API/Login/Range", "", https, r);
        if (r.error) {
            switch (r.error) {
            case -4: case -5: case -6: case -8: case -9: result = unknown_err; break;
            case -13: result = by_scheme(https_login_failed, https); break;
            default: break;
            }
        } else if (r.status == 404) {
            result = not_support_err;
        } else if (r.status == 200) {
            result = by_scheme(https_login_success, https);
            HttpRangeInfo range;
            if (http_parse_range(r.body, range)) {
                std::lock_guard<std::mutex> lk(state_mutex_);
                http_password_enc_ = range.password_enc;
                http_support_recover_ = range.support_recover;
                http_use_recover_ = range.use_recover;
                http_default_user_ = range.default_user;
                if (range.first_login) {
                    http_state_ = https ? 1 : 2;
                    protocol_mask_ = https ? 4 : 2;
                    result = by_scheme(https_first_login_flag, https);
                }
            }
        } else {
            result = by_scheme(https_login_failed, https);
        }
        if (result == 0 || result == not_support_err)
            continue;
        if (result != https_login_success && result != http_login_success)
            break;
        result = HttpAPILoginRequest(https);
        if (result == https_login_success || result == http_login_success) {
            if (!HttpAPIReadInfo(https, dev_info, ch_info)) {
                result = by_scheme(https_login_failed, https);
                HttpAPIClearSession();
            }
        }
        break;
    }
    {
        std::lock_guard<std::mutex> lk(addr_mutex_);
        zt_net_log(ZT_LOG_INFO, ZT_LOG_DEVCONN, "===[ip:%s, this:%p]: http_login_result:%s\n",
                   p2p_id_.empty() ? address_.c_str() : p2p_id_.c_str(), static_cast<void*>(this),
                   login_result_name(result));
    }
    return result;
}

// The logged-in HTTP-API session: heartbeats every 11 s between event
// checks, each event check a long poll the device answers when it has
// events or its wait is over. Every request is asynchronous and the next one
// starts from the reply before it, on the HTTP client's I/O thread: no
// thread waits in a session.
struct DevConnection::HttpLink : std::enable_shared_from_this<HttpLink> {
    explicit HttpLink(DevConnection* conn) : c(conn), hold(conn) {}

    DevConnection* c;
    // Until the last request's callback lets go of the link.
    TaskHold hold;
    bool https = false;
    bool beats_unsupported = false;
    uint8_t kind = 0;
    uint64_t last_beat = 0;
    std::string body = kFirstEventBody;
    std::atomic<bool> ended{false};

    void Next()
    {
        if (c->stop_event_.is_set())
            return End();
        if (now_ms() - last_beat >= uint64_t(zt::scaled_ms(kHeartbeatPeriodMs)))
            return Beat();
        Check();
    }

    void Beat()
    {
        auto self = shared_from_this();
        if (beats_unsupported) {
            Send("/API/SystemConfig/General/Get", "", [self](const HttpResult& r) {
                if (r.error || r.status != 200 || r.body.empty())
                    return self->End();
                self->last_beat = now_ms();
                self->Next();
            });
            return;
        }
        Send("/API/Login/Heartbeat", "{\"data\":{\"keep_alive\":true}}", [self](const HttpResult& r) {
            if (!r.error && r.status == 404) {
                self->beats_unsupported = true;
                return self->Beat();
            }
            if (r.error || r.status != 200 || r.body.empty())
                return self->End();
            self->last_beat = now_ms();
            self->Next();
        });
    }

    void Check()
    {
        auto self = shared_from_this();
        Send(kind == 7 ? "/API/switch/Event/Check" : "/API/Event/Check", body, [self](const HttpResult& r) {
            if (r.error || r.status != 200 || r.body.empty())
                return self->End();
            std::string next;
            const bool positioned = http_event_next_body(r.body, next);
            // Every reply reaches the application, also the one that ends the poll.
            self->c->ReportAlarm(self->kind == 7 ? ZTNetRptHttpSwitchEvent : ZTNetRptHttpEvent, r.body.c_str(),
                                 uint32_t(r.body.size()));
            if (!positioned)
                return self->End();
            self->body.swap(next);
            self->Next();
        });
    }

    // One request; done runs on the client's I/O thread, also when the
    // client is stopped or gone (with an error).
    void Send(const char* path, const std::string& request_body, std::function<void(const HttpResult&)> done)
    {
        std::shared_ptr<zt::http_client> client;
        {
            std::lock_guard<std::mutex> lk(c->http_client_mutex_);
            client = c->post_client_;
        }
        if (!client || c->stop_event_.is_set())
            return End();
        zt::client_info info;
        info.target = path;
        info.body = request_body;
        info.https = https ? 1 : 0;
        snprintf(info.debug, sizeof info.debug, "%s", c->log_tag_);
        client->async_post(std::move(info),
                           [done = std::move(done)](const boost::system::error_code& result,
                                                    const boost::system::error_code&, const zt::http_reply& reply) {
                               HttpResult r;
                               r.error = result.value();
                               if (!r.error) {
                                   r.status = reply.status;
                                   r.body = reply.body;
                               }
                               done(r);
                           });
    }

    // Once: the rest (sessions closed, statuses, the next round) runs on a
    // job, which holds the task on once the link lets go of it.
    void End()
    {
        if (ended.exchange(true))
            return;
        DevConnection* conn = c;
        if (!conn->PostJob([conn] { conn->HttpSessionDown(); }))
            conn->HttpSessionDown();
    }
};

bool DevConnection::HttpAPIStartSession()
{
    if (stop_event_.is_set())
        return false;
    auto link = std::make_shared<HttpLink>(this);
    {
        std::lock_guard<std::mutex> lk(state_mutex_);
        link->https = http_state_ == 1;
    }
    {
        std::lock_guard<std::mutex> lk(devinfo_mutex_);
        link->kind = devinfo_[5] & 0x0F;
    }
    link->last_beat = now_ms();
    link->Next();
    return true;
}

void DevConnection::HttpSessionDown()
{
    HttpAPIClearSession();
    logged_in_event_.reset();
    OnConnectionDown();
    wait_before_retry_ = true;
    retry_wait_ms_ = 0;
    const int r = HttpAPIEndAttempt(15, kRetryWaitMs, false, http_attempt_state_);
    switch (AfterHttpAttempt(r, http_attempt_state_)) {
    case Step::End:
        FinishTask();
        return;
    case Step::OnReactor:
        return;
    case Step::Wait:
        ScheduleWait(retry_wait_ms_);
        return;
    case Step::Next:
        break;
    }
    if (EndOfRound())
        RoundJob();
    else
        FinishTask();
}

int DevConnection::HttpAPIConnectDevice(int http_state)
{
    {
        std::lock_guard<std::mutex> lk(state_mutex_);
        http_password_enc_ = 0;
    }
    ReportStatus(ZTNetMsgConnectStart);

    {
        zt::login_param lp;
        {
            std::lock_guard<std::mutex> lk(addr_mutex_);
            lp.address = address_;
            lp.port = port_;
            lp.display_address = p2p_id_.empty() ? address_ : p2p_id_;
        }
        {
            std::lock_guard<std::mutex> lk(account_mutex_);
            lp.user = user_;
            lp.password = password_;
        }
        lp.extension[0] = p2p_type_ == 24 ? 1 : 0;
        std::shared_ptr<zt::http_client> client = zt::zt_http_client_create();
        std::lock_guard<std::mutex> lk(http_client_mutex_);
        // Stop takes this mutex after setting the stop event, so a client made
        // here is either seen by Stop or never used.
        if (stop_event_.is_set() || !client) {
            secure_wipe(lp.password);
            return break_result;
        }
        client->set_login_param(std::move(lp));
        post_client_ = client;
    }

    std::string dev_info, ch_info;
    int result = HttpAPILogin(http_state, dev_info, ch_info);
    int outcome = result;
    uint32_t wait_ms = kRetryWaitMs;
    bool counted = false;
    switch (result) {
    case https_login_success:
    case http_login_success:
        logged_in_event_.set();
        if (http_cb_)
            http_cb_(result == https_login_success ? ZTNetMsgHttpsLoginSuccess : ZTNetMsgHttpLoginSuccess,
                     dev_info.c_str(), ch_info.c_str(), user_data_);
        http_attempt_state_ = http_state;
        // The session runs on its own from here; its end goes on with the
        // round (HttpSessionDown).
        if (HttpAPIStartSession())
            return 16;
        HttpAPIClearSession();
        logged_in_event_.reset();
        OnConnectionDown();
        outcome = 15;
        break;
    case https_login_failed_or_block:
    case http_login_failed_or_block:
        ReportStatus(ZTNetMsgLoginFailOrBlock);
        outcome = continue_result;
        break;
    case https_first_login_flag:
    case http_first_login_flag:
        ReportStatus(ZTNetMsgFirstLogin);
        outcome = continue_result;
        wait_ms = kFirstLoginWaitMs;
        break;
    case https_illegal_param:
    case http_illegal_param:
        ReportStatus(ZTNetMsgIllegalParam);
        outcome = break_result;
        wait_ms = 0;
        break;
    case unknown_err:
    case https_login_failed:
    case http_login_failed:
        ReportStatus(ZTNetMsgLoginFail);
        outcome = continue_result;
        counted = true;
        break;
    default: // 0 and 1
        counted = true;
        // A first request that failed in transport (no answer in time, a
        // reply over the size limits, a closed connection) leaves the result
        // at 0. When no private-protocol attempt follows in this round, the
        // login ends here and the application learns it, as after a failed
        // private-protocol login.
        if (result == 0 && !((protocol_mask_ & 1) && http_state != 1 && http_state != 2)) {
            ReportStatus(ZTNetMsgLoginFail);
            outcome = continue_result;
        }
        break;
    }
    return HttpAPIEndAttempt(outcome, wait_ms, counted, http_state);
}

// The end of an attempt: the client goes, the application hears of the
// close, and the wait before the next attempt is set (retry_wait_ms_).
int DevConnection::HttpAPIEndAttempt(int outcome, uint32_t wait_ms, bool counted, int http_state)
{
    StopHttpClient();
    if (outcome > 1)
        ReportStatus(ZTNetMsgConnectClosed);

    if (http_state == 0 && (outcome == 0 || outcome == 1))
        return outcome;
    {
        std::lock_guard<std::mutex> lk(addr_mutex_);
        if (!lan_address_.empty())
            return outcome;
    }
    if (auto_reconnect && wait_before_retry_ && wait_ms)
        retry_wait_ms_ = wait_ms;
    if (counted && ++login_failures_ >= 5) {
        resolve_needed_ = true;
        login_failures_ = 0;
    }
    return outcome;
}

void DevConnection::GetHttpApiInfo(HttpApiInfo& out)
{
    {
        std::lock_guard<std::mutex> lk(addr_mutex_);
        out.address = address_;
        out.port = port_;
    }
    out.p2p_type = p2p_type_;
    out.log_tag = log_tag_;
    std::lock_guard<std::mutex> lk(state_mutex_);
    out.cookie = http_cookie_;
    out.token = http_token_;
    out.https = http_state_ == 1;
    out.encryption = http_encryption_;
}

std::string DevConnection::HttpChannelId(size_t index)
{
    std::lock_guard<std::mutex> lk(state_mutex_);
    return index < http_channel_ids_.size() ? http_channel_ids_[index] : std::string();
}

int DevConnection::GetHttpDevInfo(void* buf, int len)
{
    if (!buf || len <= 0)
        return 0;
    std::string address, shown;
    uint16_t port;
    {
        std::lock_guard<std::mutex> lk(addr_mutex_);
        address = address_;
        shown = p2p_id_.empty() ? address_ : p2p_id_;
        port = port_;
    }
    if (address.empty() || port == 0)
        return 0;
    ZTNetHttpDevInfo rec;
    memset(&rec, 0, sizeof rec);
    auto put = [](char* field, size_t size, const std::string& s) {
        memcpy(field, s.data(), s.size() < size ? s.size() : size - 1);
    };
    {
        std::lock_guard<std::mutex> lk(state_mutex_);
        if (http_state_ != 1 && http_state_ != 2)
            return 0;
        put(rec.real_ip_or_id, sizeof rec.real_ip_or_id, shown);
        put(rec.address, sizeof rec.address, address);
        rec.port = port;
        rec.https = http_state_ == 1 ? 1 : 0;
        rec.password_enc = http_password_enc_;
        rec.support_recover_password = http_support_recover_;
        rec.use_recover_password = http_use_recover_;
        put(rec.token, sizeof rec.token, http_token_);
        put(rec.cookie, sizeof rec.cookie, http_cookie_);
        put(rec.default_user, sizeof rec.default_user, http_default_user_);
    }
    // A caller's shorter record gets its leading part only.
    memset(buf, 0, size_t(len));
    memcpy(buf, &rec, size_t(len) < sizeof rec ? size_t(len) : sizeof rec);
    secure_wipe(&rec, sizeof rec);
    return 1;
}
