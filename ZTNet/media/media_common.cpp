#include "media/media_common.h"
#include "media/media_json.h"

#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "conn/session_host.h"
#include "conn/http_api_json.h"
#include "util/net_task.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace ztnet {

namespace {

// Days since 1970-01-01 of a Gregorian date (proleptic, any year).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void civil_from_days(int64_t z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(yy + (m <= 2));
}

} // namespace

int64_t datetime_seconds(const DateTime& t)
{
    const unsigned m = t.month >= 1 && t.month <= 12 ? t.month : 1;
    const unsigned d = t.day >= 1 && t.day <= 31 ? t.day : 1;
    return days_from_civil(t.year, m, d) * 86400 + int64_t(t.hour) * 3600 + int64_t(t.minute) * 60 + t.second;
}

uint64_t datetime_us(const DateTime& t)
{
    const int64_t s = datetime_seconds(t);
    return s > 0 ? uint64_t(s) * 1000000ull : 0;
}

DateTime datetime_of_seconds(int64_t s)
{
    int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    int64_t rest = s - days * 86400;
    int y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    DateTime t{};
    t.year = uint16_t(y);
    t.month = uint8_t(m);
    t.day = uint8_t(d);
    t.hour = uint8_t(rest / 3600);
    t.minute = uint8_t(rest / 60 % 60);
    t.second = uint8_t(rest % 60);
    return t;
}

DateTime datetime_of_us(uint64_t us) { return datetime_of_seconds(int64_t(us / 1000000ull)); }

std::string datetime_text(const DateTime& t)
{
    char b[40];
    snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", int(t.year), int(t.month), int(t.day), int(t.hour),
             int(t.minute), int(t.second));
    return b;
}

void CountingSemaphore::raise(int n)
{
    if (n < 1)
        n = 1;
    for (int i = 0; i < n; ++i) {
        {
            std::lock_guard<std::mutex> lk(m_);
            ++count_;
        }
        cv_.notify_one();
    }
}

bool CountingSemaphore::wait(int ms)
{
    std::unique_lock<std::mutex> lk(m_);
    if (ms < 0) {
        cv_.wait(lk, [&] { return count_ > 0; });
    } else if (!cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return count_ > 0; })) {
        return false;
    }
    --count_;
    return true;
}

void CountingSemaphore::drain()
{
    std::lock_guard<std::mutex> lk(m_);
    if (count_ > 0)
        count_ = 0;
}

bool request_stream_key(SessionHost* conn, const char* label, Event& stop, std::mutex& slot_mutex,
                        std::shared_ptr<zt::http_client>& slot, std::string& id, std::string& key, bool& encrypt,
                        int& login_type)
{
    HttpApiInfo hi;
    conn->GetHttpApiInfo(hi);
    if (hi.cookie.empty() || hi.token.empty() || hi.address.empty())
        return false;
    encrypt = hi.encryption != 0;
    login_type = hi.p2p_type;
    std::shared_ptr<zt::http_client> client = zt::zt_http_client_create();
    if (!client)
        return false;
    {
        std::lock_guard<std::mutex> lk(slot_mutex);
        if (stop.is_set())
            return false;
        slot = client;
    }
    zt::login_param lp;
    lp.address = hi.address;
    lp.port = hi.port;
    lp.display_address = conn->log_tag();
    lp.extension[0] = login_type == 24 ? 1 : 0;
    client->set_login_param(std::move(lp));
    client->cookie = hi.cookie;
    client->csrf_token = hi.token;
    zt::client_info info;
    info.target = "/API/Web/Get_Private_Key";
    info.body = "{\"number\":1}";
    info.https = hi.https ? 1 : 0;
    snprintf(info.debug, sizeof info.debug, "%s", label);
    bool ok = false;
    std::string body;
    client->post(std::move(info),
                 [&](const boost::system::error_code& result, const boost::system::error_code&,
                     const zt::http_reply& reply) {
                     ok = !result && reply.status == 200 && !reply.body.empty();
                     if (ok)
                         body = reply.body;
                 },
                 false);
    client->stop();
    {
        std::lock_guard<std::mutex> lk(slot_mutex);
        slot.reset();
    }
    return ok && http_parse_private_key(body, id, key);
}

void close_stream_key_client(std::mutex& slot_mutex, std::shared_ptr<zt::http_client>& slot)
{
    std::shared_ptr<zt::http_client> h;
    {
        std::lock_guard<std::mutex> lk(slot_mutex);
        h = slot;
    }
    if (h)
        h->stop();
}

uint32_t record_refusal_status(uint32_t code, bool* final)
{
    uint32_t id = 0;
    bool f = true;
    switch (code) {
    case 68: id = ZTNetMsgNoBandWidth; break;
    case 360: id = ZTNetMsgIsModifyHdd; break;
    case 322: id = ZTNetMsgRecordPlayDevicePlayback; break;
    case 409: id = ZTMetMsgPreviewActivateFaile; break;
    case 50:
    case 407: id = ZTNetMsgNoPlaybackAuth; break;
    case 325: id = ZTNetMsgRecordPlayHDDFormat; break;
    case 69:
        id = ZTNetMsgOverMaxPlaybackNum;
        f = false;
        break;
    default: f = false; break;
    }
    if (final)
        *final = f;
    return id;
}

const char* record_stream_type_text(uint8_t t, const char* other)
{
    switch (t) {
    case 0: return "main stream";
    case 1: return "sub stream";
    case 2: return "mobile stream";
    default: return other;
    }
}

RecvFailure recv_failure_kind()
{
    const int e = errno;
    if (e == ETIMEDOUT || e == EAGAIN || e == EWOULDBLOCK)
        return RecvFailure::Timeout;
    if (e == 0)
        return RecvFailure::Closed;
    return RecvFailure::Error;
}

} // namespace ztnet
