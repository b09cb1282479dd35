#include "event/ZTAlarm.h"

#include "comm/hl/hl.h"
#include "comm/onvif_util.h"
#include "comm/tz_rules.h"

#include <ctime>
#include "comm/xml_reader.h"
#include "comm/xmlTojson.h"
#include "event/ZTAlarmSession.h"
#include "soap/onvif_wrap.h"
#include "soap/soap_guard.h"
#include "soapEventBindingProxy.h"

#include <boost/asio.hpp>
#include <rapidjson/document.h>

#include <netdb.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

using boost::asio::ip::tcp;
using zt_onvif::log_write;

struct ZTAlarm::Probe {
    explicit Probe(boost::asio::io_context& io) : socket(io) {}
    tcp::socket socket;
};

namespace {

const char kMotionTopic[] = "tns1:RuleEngine/CellMotionDetector/Motion";
const char kDiskFullTopic[] = "tns1:Device/HardwareFailure/tnshik:HardDiskFull";
const char kDiskErrorTopic[] = "tns1:Device/HardwareFailure/tnshik:HardDiskError";

std::mutex g_lookupMutex;
std::function<std::vector<std::string>()> g_lookup;

std::vector<std::string> system_host_ipv4()
{
    std::vector<std::string> out;
    char name[256] = {0};
    if (::gethostname(name, sizeof name - 1) != 0)
        return out;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &res) != 0)
        return out;
    for (addrinfo* p = res; p; p = p->ai_next) {
        char text[64] = {0};
        auto* sin = reinterpret_cast<sockaddr_in*>(p->ai_addr);
        if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text))
            out.push_back(text);
    }
    ::freeaddrinfo(res);
    return out;
}

// The path of the advertised event address: the text after the first "/"
// behind "http://" and the host; false without either.
bool event_path(const std::string& xaddr, std::string& path)
{
    std::string lower = xaddr;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t p = lower.find("http://");
    if (p == std::string::npos)
        return false;
    std::size_t slash = xaddr.find('/', p + 7);
    if (slash == std::string::npos || slash + 1 >= xaddr.size())
        return false;
    path = xaddr.substr(slash + 1);
    return true;
}

const rapidjson::Value* member(const rapidjson::Value* v, const char* name)
{
    if (!v || !v->IsObject())
        return nullptr;
    auto it = v->FindMember(name);
    return it == v->MemberEnd() ? nullptr : &it->value;
}

const char* string_member(const rapidjson::Value* v, const char* name)
{
    const rapidjson::Value* m = member(v, name);
    return m && m->IsString() ? m->GetString() : nullptr;
}

void set_time(ZtNetAlarmRpt& r, uint16_t year, const uint8_t (&t)[5])
{
    r.year = year;
    r.month = t[0];
    r.day = t[1];
    r.hour = t[2];
    r.minute = t[3];
    r.second = t[4];
}

} // namespace

void ZTAlarm::set_host_lookup(std::function<std::vector<std::string>()> lookup)
{
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    g_lookup = std::move(lookup);
}

std::shared_ptr<ZTAlarm> ZTAlarm::start_alarm() { return std::shared_ptr<ZTAlarm>(new ZTAlarm); }

void ZTAlarm::stop_alarm(std::shared_ptr<ZTAlarm>& alarm)
{
    if (alarm)
        alarm->stop_alarm();
    alarm.reset();
}

ZTAlarm::~ZTAlarm()
{
    log_write("ZTOnvifLog", "AlarmStatus", "dev(%s) ~ZTAlarm port=%d \n", m_address.c_str(), m_port);
    std::lock_guard<std::mutex> lock(m_mutex);
    close_probe_locked();
}

void ZTAlarm::init(const std::string& address, int port, const std::string& user, const std::string& password,
                   ZTNetAlarmRptCallback callback, void* userData, const Events_capa_s& capa)
{
    std::shared_ptr<ZTAlarmSession> receiver;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subscribed = false;
        m_stopped = false;
        m_probeClosed = false;
        m_address = address;
        m_port = port;
        m_user = user;
        m_password = password;
        m_callback = callback;
        m_userData = userData;
        m_capa = capa;
        std::string path;
        if (event_path(std::string(capa.xaddr, strnlen(capa.xaddr, sizeof capa.xaddr)), path)) {
            char url[512];
            std::snprintf(url, sizeof url, "http://%s:%d/%s", address.c_str(), port, path.c_str());
            m_eventUrl = url;
        } else {
            m_eventUrl.clear();
        }
        if (capa.ws_pull_point)
            return;
        if (!m_receiver)
            m_receiver = ZTAlarmSession::start_alarmSession();
        receiver = m_receiver;
    }
    auto self = shared_from_this();
    receiver->start_listen([self](char* text, int32_t length) { self->listen_alaram(text, length); }, address);
}

void ZTAlarm::setTimeZone(const std::string& zone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeZone = zone;
}

void ZTAlarm::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
}

int ZTAlarm::Subscribe_alarmCtrl(int on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!on && m_subAddr.empty()) {
        m_stopped = true;
        return 1;
    }
    return 0;
}

std::string ZTAlarm::event_url() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eventUrl;
}

std::string ZTAlarm::subscription_address() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_subAddr;
}

std::string ZTAlarm::local_address() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_localIP;
}

int32_t ZTAlarm::receiver_port() const
{
    std::shared_ptr<ZTAlarmSession> r;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        r = m_receiver;
    }
    return r ? r->port() : 0;
}

bool ZTAlarm::subscribed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_subscribed && !m_subAddr.empty();
}

namespace {
// One exchange on a client of its own.
template <class F>
int event_call(const std::string& address, int port, const std::string& user, const std::string& password, F f)
{
    onvif_wrap<EventBindingProxy> w(new EventBindingProxy);
    w.set_credentials(address, port, user, password, 0);
    int rc = f(w);
    w.soap()->destroy();
    return rc;
}

int64_t steady_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Network and camera latency on top of the held pull: not scaled.
const uint32_t kPullMarginMs = 5000;
// The Unsubscribe at the end: the session is stopping and waits for it.
const uint32_t kUnsubscribeMs = 1500;
} // namespace

uint32_t ZTAlarm::pull_timeout_s()
{
    uint32_t s = zt_onvif::scaled_ms(60000) / 1000;
    return s ? s : 1;
}

uint32_t ZTAlarm::pull_wait_ms() { return pull_timeout_s() * 1000 + kPullMarginMs; }

uint32_t ZTAlarm::start()
{
    std::string url;
    bool pull;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        url = m_eventUrl;
        pull = m_capa.ws_pull_point != 0;
    }
    log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d)  WSPullPointSupport=%d\n", m_address.c_str(), m_port,
              pull ? 1 : 0);
    const uint32_t normal = zt_onvif::scaled_ms(22000);
    if (url.empty()) {
        log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d) no usable event service address: no subscription\n",
                  m_address.c_str(), m_port);
        return normal;
    }
    if (pull)
        return pull_pass();
    start_connect();
    return normal;
}

uint32_t ZTAlarm::pull_pass()
{
    const uint32_t normal = zt_onvif::scaled_ms(22000);
    std::string sub = subscription_address();
    if (sub.empty()) {
        std::string created;
        event_call(m_address, m_port, m_user, m_password, [&](onvif_wrap<EventBindingProxy>& w) {
            _tev__CreatePullPointSubscription req;
            std::string term = m_termTime;
            req.InitialTerminationTime = &term;
            _tev__CreatePullPointSubscriptionResponse resp;
            int rc = w->CreatePullPointSubscription(m_eventUrl.c_str(), nullptr, &req, resp);
            if (rc == SOAP_OK)
                created = resp.SubscriptionReference.wsa5__Address;
            return rc;
        });
        if (!created.empty()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_subAddr = created;
            m_renewedAt = steady_ms();
        }
        sub = created;
    }
    if (sub.empty())
        return normal;
    bool received = false;
    int64_t began = steady_ms();
    int pulled = event_call(m_address, m_port, m_user, m_password, [&](onvif_wrap<EventBindingProxy>& w) {
        _tev__PullMessages req;
        req.Timeout = "PT" + std::to_string(pull_timeout_s()) + "S";
        req.MessageLimit = 20;
        // The camera may hold the pull for its whole Timeout: the client
        // waits longer, or an event in the held answer would die with it.
        zt_onvif::set_soap_timeouts(w.soap(), 30, 20, 30);
        w.soap()->recv_timeout = -static_cast<int>(pull_wait_ms() * 1000);
        zt_onvif::soap_guard(w.soap(), pull_wait_ms());
        _tev__PullMessagesResponse resp;
        int rc = w->PullMessages(sub.c_str(), nullptr, &req, resp);
        if (rc == SOAP_OK && !resp.wsnt__NotificationMessage.empty()) {
            received = true;
            alarmEevent(resp, kMotionTopic, "IsMotion");
            alarmEevent(resp, kDiskFullTopic, "HardDiskNo");
            alarmEevent(resp, kDiskErrorTopic, "HardDiskNo");
        }
        return rc;
    });
    {
        // A stop ends the pull: the subscription stays for the Unsubscribe.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped)
            return normal;
    }
    // A held pull is the wait between passes; a camera answering at once
    // with nothing gets at most one pull a second.
    const uint32_t again = steady_ms() - began < zt_onvif::scaled_ms(1000) && !received ? zt_onvif::scaled_ms(1000) : 0;
    if (received) {
        // Pulls with messages renew nothing; keep the pull point alive anyway
        // when events keep coming for longer than half its term.
        int64_t renewed;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            renewed = m_renewedAt;
        }
        if (steady_ms() - renewed < static_cast<int64_t>(zt_onvif::scaled_ms(30000)))
            return 0;
    }
    int rc = event_call(m_address, m_port, m_user, m_password, [&](onvif_wrap<EventBindingProxy>& w) {
        _wsnt__Renew req;
        req.TerminationTime = m_termTime;
        _wsnt__RenewResponse resp;
        return w->Renew(sub.c_str(), nullptr, &req, resp);
    });
    std::lock_guard<std::mutex> lock(m_mutex);
    if (rc != SOAP_OK && !m_stopped) {
        if (m_subAddr == sub)
            m_subAddr.clear();
        return normal;
    }
    m_renewedAt = steady_ms();
    return pulled == SOAP_OK ? again : normal;
}

void ZTAlarm::close_probe_locked()
{
    if (!m_probe)
        return;
    m_probeClosed = true;
    std::shared_ptr<Probe> probe = std::move(m_probe);
    // The socket belongs to the I/O thread, which completes its connect.
    if (hl::main_service().started())
        hl::main_service().post([probe] {
            boost::system::error_code ec;
            probe->socket.close(ec);
        });
}

void ZTAlarm::start_connect()
{
    std::string sub;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_probe) {
            m_probeClosed = false;
            boost::system::error_code ec;
            auto ip = boost::asio::ip::make_address(m_address, ec);
            if (ec) {
                log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d) not a numeric address: no subscription\n",
                          m_address.c_str(), m_port);
                return;
            }
            auto probe = std::make_shared<Probe>(hl::main_service().context());
            m_probe = probe;
            tcp::endpoint ep(ip, static_cast<unsigned short>(m_port));
            auto self = shared_from_this();
            hl::main_service().post([self, probe, ep] {
                probe->socket.async_connect(ep, [self, probe](const boost::system::error_code& e) {
                    self->connect_handler(probe, e ? e.message() : std::string("ok"));
                });
            });
            return;
        }
        if (!m_subscribed || m_subAddr.empty())
            return;
        sub = m_subAddr;
    }
    int rc = event_call(m_address, m_port, m_user, m_password, [&](onvif_wrap<EventBindingProxy>& w) {
        _wsnt__Renew req;
        req.TerminationTime = m_termTime;
        _wsnt__RenewResponse resp;
        return w->Renew(sub.c_str(), nullptr, &req, resp);
    });
    if (rc != SOAP_OK) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped)
            return; // ended by the stop: the subscription stays for the Unsubscribe
        close_probe_locked();
        m_subAddr.clear();
        m_subscribed = false;
        log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d) Renew subscribe  failed\n", m_address.c_str(), m_port);
    }
}

void ZTAlarm::connect_handler(std::shared_ptr<Probe> probe, const std::string& error)
{
    auto fail = [this, &probe] {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_probe == probe)
            close_probe_locked();
        m_subscribed = false;
        m_subAddr.clear();
    };
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped || m_probeClosed || m_probe != probe)
            return;
    }
    if (error != "ok")
        return fail();
    boost::system::error_code e1, e2;
    auto local = probe->socket.local_endpoint(e1);
    auto remote = probe->socket.remote_endpoint(e2);
    if (e1 || e2)
        return fail();
    std::string localIP = local.address().to_string();
    std::string remoteIP = remote.address().to_string();
    log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d) subscribe localIP:%s remoteIP;%s socket;%d\n",
              m_address.c_str(), m_port, localIP.c_str(), remoteIP.c_str(),
              static_cast<int>(probe->socket.native_handle()));
    if (localIP.empty())
        return fail();
    checkLocalIP(localIP);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_localIP = localIP;
    }
    char consumer[256];
    std::snprintf(consumer, sizeof consumer, "http://%s:%d/onvif_notify_server", localIP.c_str(), receiver_port());
    std::string sub;
    int rc = event_call(m_address, m_port, m_user, m_password, [&](onvif_wrap<EventBindingProxy>& w) {
        _wsnt__Subscribe req;
        req.ConsumerReference.wsa5__Address = consumer;
        std::string term = m_termTime;
        req.InitialTerminationTime = &term;
        _wsnt__SubscribeResponse resp;
        int r = w->Subscribe(m_eventUrl.c_str(), nullptr, &req, resp);
        if (r == SOAP_OK)
            sub = resp.SubscriptionReference.wsa5__Address;
        return r;
    });
    log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d) req subscribe r:%d  ll:%s \n", m_address.c_str(), m_port, rc,
              consumer);
    if (rc != SOAP_OK)
        return fail();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subAddr = sub;
    }
    rc = event_call(m_address, m_port, m_user, m_password, [&](onvif_wrap<EventBindingProxy>& w) {
        _tev__SetSynchronizationPoint req;
        _tev__SetSynchronizationPointResponse resp;
        return w->SetSynchronizationPoint(sub.c_str(), nullptr, &req, resp);
    });
    log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d) subscribe  ret:%d\n", m_address.c_str(), m_port, rc);
    if (rc != SOAP_OK)
        return fail();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_probe != probe || m_stopped)
        return;
    m_subscribed = true;
    // Motion reported on before the subscription was lost is closed now.
    if (m_motionRpt.state_bits == 1) {
        m_motionRpt.state_bits = 0;
        post_event(m_motionRpt);
    }
    std::memset(&m_motionRpt, 0, sizeof m_motionRpt);
}

void ZTAlarm::checkLocalIP(std::string& local)
{
    if (local != "127.0.0.1")
        return;
    std::function<std::vector<std::string>()> lookup;
    {
        std::lock_guard<std::mutex> lock(g_lookupMutex);
        lookup = g_lookup;
    }
    std::vector<std::string> addresses = lookup ? lookup() : system_host_ipv4();
    std::size_t best = 0;
    std::string chosen;
    for (const std::string& a : addresses) {
        std::size_t n = std::min(a.size(), m_address.size());
        std::size_t same = 0;
        while (same < n && a[same] == m_address[same])
            ++same;
        log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d) localIP:%s samelen:%d \n", m_address.c_str(), m_port,
                  a.c_str(), static_cast<int>(same));
        if (same > best) {
            best = same;
            chosen = a;
        }
    }
    if (best > 0)
        local = chosen;
}

void ZTAlarm::stop_alarm()
{
    std::string sub;
    std::shared_ptr<ZTAlarmSession> receiver;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sub = m_subAddr;
        receiver = m_receiver;
        m_receiver.reset();
    }
    if (!sub.empty()) {
        // Sent although the session is stopping, with a short bound of its own.
        zt_onvif::soap_abort_scope no_abort(nullptr, kUnsubscribeMs);
        int rc = event_call(m_address, m_port, m_user, m_password, [&](onvif_wrap<EventBindingProxy>& w) {
            _wsnt__Unsubscribe req;
            _wsnt__UnsubscribeResponse resp;
            return w->Unsubscribe(sub.c_str(), nullptr, &req, resp);
        });
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_subAddr.clear();
        }
        log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d) Unsubscribe  ret=%d\n", m_address.c_str(), m_port, rc);
    }
    if (receiver)
        ZTAlarmSession::stop_alarmSession(receiver);
}

// ---------------------------------------------------------------- events to reports

void ZTAlarm::useComputerTime(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_computerTime = on;
}

bool ZTAlarm::timeFilled(const std::string& utc, uint16_t& year, uint8_t (&t)[5]) const
{
    year = 0;
    std::memset(t, 0, sizeof t);
    short f[6] = {0, 0, 0, 0, 0, 0};
    std::sscanf(utc.c_str(), "%hd-%hd-%hdT%hd:%hd:%hdZ", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    year = static_cast<uint16_t>(f[0]);
    for (int i = 0; i < 5; ++i)
        t[i] = static_cast<uint8_t>(f[i + 1]);
    std::string zone;
    bool computer = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        zone = m_timeZone;
        computer = m_computerTime;
    }
    if (computer) {
        std::tm u{};
        u.tm_year = f[0] - 1900;
        u.tm_mon = f[1] - 1;
        u.tm_mday = f[2];
        u.tm_hour = f[3];
        u.tm_min = f[4];
        u.tm_sec = f[5];
        const std::time_t when = timegm(&u);
        // A date that does not exist comes back as another one: refused.
        std::tm back{};
        std::tm l{};
        if (f[0] < 1970 || !gmtime_r(&when, &back) || back.tm_year != f[0] - 1900 || back.tm_mon != f[1] - 1 ||
            back.tm_mday != f[2] || back.tm_hour != f[3] || back.tm_min != f[4] || back.tm_sec != f[5] ||
            !localtime_r(&when, &l))
            return false;
        year = static_cast<uint16_t>(l.tm_year + 1900);
        t[0] = static_cast<uint8_t>(l.tm_mon + 1);
        t[1] = static_cast<uint8_t>(l.tm_mday);
        t[2] = static_cast<uint8_t>(l.tm_hour);
        t[3] = static_cast<uint8_t>(l.tm_min);
        t[4] = static_cast<uint8_t>(l.tm_sec);
        return true;
    }
    if (zone.empty())
        return true;
    std::string rule = zt_onvif::flip_zone_sign(zone);
    // A rule the reader cannot take leaves the time in UTC.
    if (!zt_onvif::valid_zone_rule(rule))
        return true;
    zt_onvif::civil_time in, out;
    in.year = f[0];
    in.month = f[1];
    in.day = f[2];
    in.hour = f[3];
    in.minute = f[4];
    in.second = f[5];
    if (!zt_onvif::utc_to_local(in, rule, out))
        return false;
    year = static_cast<uint16_t>(out.year);
    t[0] = static_cast<uint8_t>(out.month);
    t[1] = static_cast<uint8_t>(out.day);
    t[2] = static_cast<uint8_t>(out.hour);
    t[3] = static_cast<uint8_t>(out.minute);
    t[4] = static_cast<uint8_t>(out.second);
    return true;
}

bool ZTAlarm::findEevent(const _tev__PullMessagesResponse& reply, const char* topic, const char* item,
                         ZtNetAlarmRpt& on, ZtNetAlarmRpt& off, std::string& serial)
{
    std::memset(&on, 0, sizeof on);
    std::memset(&off, 0, sizeof off);
    bool disk = std::strcmp(item, "HardDiskNo") == 0;
    for (const wsnt__NotificationMessageHolderType* msg : reply.wsnt__NotificationMessage) {
        if (!msg || !msg->wsnt__Topic || msg->wsnt__Topic->__item != topic || !msg->wsnt__Message.__any)
            continue;
        rapidjson::Document doc;
        try {
            std::string json = zt_onvif::xml_to_json(std::string(msg->wsnt__Message.__any));
            doc.Parse(json.c_str(), json.size());
        } catch (const rapidxml::parse_error&) {
            return false;
        }
        if (doc.HasParseError())
            return false;
        const rapidjson::Value* m = member(&doc, "Message");
        const char* utc = string_member(m, "@UtcTime");
        const rapidjson::Value* simple = member(member(m, "Data"), "SimpleItem");
        const char* name = string_member(simple, "@Name");
        if (!utc || !name)
            return false;
        if (std::strcmp(name, item) != 0)
            continue;
        const char* value = string_member(simple, "@Value");
        if (!value)
            return false;
        uint16_t year;
        uint8_t t[5];
        if (!timeFilled(utc, year, t))
            return false;
        if (disk) {
            serial = value;
            set_time(on, year, t);
            return true;
        }
        if (std::strcmp(value, "true") == 0 && on.state_bits == 0) {
            on.state_bits = 1;
            set_time(on, year, t);
        } else if (std::strcmp(value, "false") == 0 && off.state_bits == 0) {
            off.state_bits = 1;
            set_time(off, year, t);
        }
    }
    return on.state_bits == 1 || off.state_bits == 1;
}

bool ZTAlarm::alarmEevent(const _tev__PullMessagesResponse& reply, const char* topic, const char* item)
{
    ZtNetAlarmRpt on, off;
    std::string serial;
    if (!findEevent(reply, topic, item, on, off, serial))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped)
        return false;
    if (std::strcmp(item, "IsMotion") == 0) {
        if (on.state_bits == 1 && m_motionState != 1) {
            m_motionState = 1;
            on.alarm_type = 191;
            post_event(on);
        }
        if (off.state_bits == 1 && m_motionState != 0) {
            off.state_bits = 0;
            off.alarm_type = 191;
            m_motionState = 0;
            post_event(off);
        }
        return true;
    }
    if (m_callback) {
        HddStatusRpt h{};
        h.status = std::strcmp(topic, kDiskFullTopic) == 0 ? 4 : 3;
        zt_onvif::copy_field(h.serial, sizeof h.serial, serial);
        h.year = on.year;
        h.month = on.month;
        h.day = on.day;
        h.hour = on.hour;
        h.minute = on.minute;
        h.second = on.second;
        post_hdd(h);
    }
    return true;
}

void ZTAlarm::post_event(const ZtNetAlarmRpt& report)
{
    if (!m_callback)
        return;
    auto self = shared_from_this();
    hl::main_service().post([self, report] { self->notifyEvent(report); });
}

void ZTAlarm::post_hdd(const HddStatusRpt& report)
{
    auto self = shared_from_this();
    hl::main_service().post([self, report] { self->notifyHdd(report); });
}

void ZTAlarm::notifyEvent(const ZtNetAlarmRpt& report)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_callback || m_stopped)
            return;
    }
    ZtNetAlarmRpt copy = report;
    m_callback(static_cast<uint16_t>(copy.alarm_type), &copy, sizeof copy, m_userData);
}

void ZTAlarm::notifyHdd(const HddStatusRpt& report)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_callback || m_stopped)
            return;
    }
    HddStatusRpt copy = report;
    m_callback(213, &copy, sizeof copy, m_userData);
}

void ZTAlarm::listen_alaram(char* text, int32_t length)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped)
            return;
    }
    char* xml = static_cast<char*>(memmem(text, static_cast<std::size_t>(length), "<?xml", 5));
    if (!xml)
        return;
    text[length] = '\0';
    auto parse_error = [this] {
        log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d) parese  errno \n", m_address.c_str(), m_port);
    };
    rapidjson::Document doc;
    try {
        std::string json = zt_onvif::xml_to_json(xml);
        doc.Parse(json.c_str(), json.size());
    } catch (const rapidxml::parse_error&) {
        return parse_error();
    }
    if (doc.HasParseError())
        return parse_error();
    const rapidjson::Value* n =
        member(member(member(member(&doc, "Envelope"), "Body"), "Notify"), "NotificationMessage");
    if (!n)
        return parse_error();
    auto is_motion = [](const rapidjson::Value& v) {
        const char* t = string_member(member(&v, "Topic"), "#text");
        return t && std::strcmp(t, kMotionTopic) == 0;
    };
    const rapidjson::Value* taken = nullptr;
    if (n->IsArray()) {
        for (const auto& v : n->GetArray())
            if (is_motion(v)) {
                taken = &v;
                break;
            }
    } else if (n->IsObject() && is_motion(*n)) {
        taken = n;
    }
    if (!taken)
        return;
    const rapidjson::Value* m = member(member(taken, "Message"), "Message");
    const char* utc = string_member(m, "@UtcTime");
    const rapidjson::Value* simple = member(member(m, "Data"), "SimpleItem");
    const char* name = string_member(simple, "@Name");
    const char* value = string_member(simple, "@Value");
    if (!utc || !name || !value)
        return parse_error();
    log_write("ZTOnvifLog", "AlarmStatus", "dev(%s:%d) subscribe strUtcTime:%s strMotion:%s isMotion:%s \n",
              m_address.c_str(), m_port, utc, name, value);
    if (std::strcmp(name, "IsMotion") != 0)
        return;
    uint16_t year;
    uint8_t t[5];
    if (!timeFilled(utc, year, t))
        return parse_error();
    ZtNetAlarmRpt report;
    bool call = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_motionRpt.alarm_type = 191;
        set_time(m_motionRpt, year, t);
        if (std::strcmp(value, "true") == 0 && m_motionRpt.state_bits == 0) {
            m_motionRpt.state_bits = 1;
            call = true;
        } else if (std::strcmp(value, "false") == 0 && m_motionRpt.state_bits == 1) {
            m_motionRpt.state_bits = 0;
            call = true;
        }
        report = m_motionRpt;
        call = call && m_callback && !m_stopped;
    }
    if (call)
        m_callback(191, &report, sizeof report, m_userData);
}
