#include "rtsp/streamClient.h"

#include "comm/onvif_util.h"
#include "http/http_auth.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <set>
#include <unistd.h>

using boost::asio::ip::tcp;

namespace {

// Bounds on what a peer may announce.
constexpr std::size_t kMaxHead = 16384;
constexpr std::size_t kMaxBody = 65536;
constexpr int64_t kReportInterval = 5000000; // RTCP receiver reports, microseconds

std::mutex g_clientsMutex;
std::set<streamClient*> g_clients;

uint64_t now_us()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

bool iequals_prefix(const std::string& s, const char* p)
{
    std::size_t n = std::strlen(p);
    return s.size() >= n && lower(s.substr(0, n)) == p;
}

std::string quoted(const std::string& v)
{
    std::string out = "\"";
    for (char c : v) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// key=value or key="value" pairs of a challenge.
std::map<std::string, std::string> challenge_params(const std::string& text)
{
    std::map<std::string, std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ',' || std::isspace(static_cast<unsigned char>(text[i]))))
            ++i;
        std::size_t k = i;
        while (i < text.size() && text[i] != '=' && text[i] != ',')
            ++i;
        std::string key = lower(trim(text.substr(k, i - k)));
        if (i >= text.size() || text[i] != '=') {
            if (!key.empty())
                out.emplace(key, "");
            continue;
        }
        ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                value += text[i++];
            }
            ++i;
        } else {
            std::size_t v = i;
            while (i < text.size() && text[i] != ',')
                ++i;
            value = trim(text.substr(v, i - v));
        }
        out.emplace(key, value);
    }
    return out;
}

std::string base64(const std::string& in)
{
    std::vector<unsigned char> out(4 * ((in.size() + 2) / 3) + 1);
    CZTBase64::base64_bits_to_64(out.data(), reinterpret_cast<const unsigned char*>(in.data()),
                                 static_cast<int>(in.size()));
    return std::string(reinterpret_cast<char*>(out.data()));
}

std::string random_hex(std::size_t bytes)
{
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < bytes; ++i) {
        unsigned v = static_cast<unsigned>(gen() & 0xFF);
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

void delete_sinks(MediaSession* session)
{
    if (!session)
        return;
    for (auto& sub : session->subsessions()) {
        delete sub->sink;
        sub->sink = nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------- credentials

bool Authenticator::take_challenge(const std::vector<std::string>& values)
{
    if (!has_credentials())
        return false;
    const std::string* digest = nullptr;
    const std::string* basic = nullptr;
    for (const std::string& v : values) {
        if (iequals_prefix(v, "digest ") && !digest)
            digest = &v;
        else if (iequals_prefix(v, "basic") && !basic)
            basic = &v;
    }
    if (digest) {
        auto p = challenge_params(digest->substr(7));
        std::string algorithm = lower(p["algorithm"]);
        if (!algorithm.empty() && algorithm != "md5")
            digest = nullptr;
        else {
            std::string nonce = p["nonce"];
            bool stale = lower(p["stale"]) == "true";
            // The challenge we answered already: the account is wrong.
            if (m_scheme == Digest && nonce == m_nonce && !stale)
                return false;
            m_scheme = Digest;
            m_realm = p["realm"];
            m_nonce = nonce;
            m_opaque = p.count("opaque") ? p["opaque"] : std::string();
            m_qopAuth = false;
            std::string qop = lower(p["qop"]);
            for (std::size_t s = 0; s <= qop.size();) {
                std::size_t e = qop.find(',', s);
                if (e == std::string::npos)
                    e = qop.size();
                if (trim(qop.substr(s, e - s)) == "auth")
                    m_qopAuth = true;
                s = e + 1;
            }
            m_nc = 0;
            return true;
        }
    }
    if (basic) {
        if (m_scheme == Basic)
            return false;
        m_scheme = Basic;
        return true;
    }
    return false;
}

std::string Authenticator::header(const std::string& method, const std::string& uri)
{
    if (m_scheme == Basic)
        return "Authorization: Basic " + base64(m_user + ":" + m_password) + "\r\n";
    if (m_scheme != Digest)
        return std::string();
    std::string ha1 = md5(m_user + ":" + m_realm + ":" + m_password);
    std::string ha2 = md5(method + ":" + uri);
    std::string out = "Authorization: Digest username=" + quoted(m_user) + ", realm=" + quoted(m_realm) +
                      ", nonce=" + quoted(m_nonce) + ", uri=" + quoted(uri);
    if (m_qopAuth) {
        char nc[9];
        std::snprintf(nc, sizeof nc, "%08x", ++m_nc);
        std::string cnonce = random_hex(8);
        std::string response = md5(ha1 + ":" + m_nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
        out += ", response=" + quoted(response) + ", qop=auth, nc=" + nc + ", cnonce=" + quoted(cnonce);
    } else {
        // RFC 2069: no qop, no nonce count.
        out += ", response=" + quoted(md5(ha1 + ":" + m_nonce + ":" + ha2));
    }
    if (!m_opaque.empty())
        out += ", opaque=" + quoted(m_opaque);
    return out + "\r\n";
}

ClientState::~ClientState()
{
    if (session)
        zt_onvif::log_write("ZTOnvifLog", "PreviewStatus", "delete ~ClientState session=%p \n",
                            static_cast<void*>(session.get()));
    delete_sinks(session.get());
}

// ---------------------------------------------------------------- client

struct streamClient::Net {
    explicit Net(boost::asio::io_context& c) : ctx(c), socket(c), resolver(c), closeTimer(c) {}
    boost::asio::io_context& ctx;
    tcp::socket socket;
    tcp::resolver resolver;
    boost::asio::steady_timer closeTimer;
    std::deque<std::string> writes;
    bool writing = false;
    std::vector<uint8_t> in;
    std::size_t inStart = 0;
    std::array<uint8_t, 65536> chunk{};
    std::map<uint64_t, std::unique_ptr<boost::asio::steady_timer>> timers;
};

struct streamClient::Request {
    unsigned cseq = 0;
    std::string method, uri, extra;
    responseHandler handler;
    Authenticator* auth = nullptr;
    MediaSubsession* setupOf = nullptr;
    bool retried = false;
};

std::shared_ptr<streamClient> streamClient::createNew(boost::asio::io_context& env, const std::string& url, int,
                                                      const char*, unsigned)
{
    std::shared_ptr<streamClient> c(new streamClient(env, url));
    std::lock_guard<std::mutex> lock(g_clientsMutex);
    g_clients.insert(c.get());
    return c;
}

streamClient::streamClient(boost::asio::io_context& env, const std::string& url) : m_net(new Net(env))
{
    // rtsp://[user[:password]@]host[:port]/path; the user part is never sent.
    std::string rest = url;
    std::string scheme = "rtsp://";
    if (iequals_prefix(rest, "rtsp://"))
        rest = rest.substr(7);
    std::size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    std::size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    m_host = authority;
    std::size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']') == std::string::npos) {
        m_host = authority.substr(0, colon);
        unsigned long port = std::strtoul(authority.c_str() + colon + 1, nullptr, 10);
        m_port = port > 0 && port < 65536 ? static_cast<unsigned>(port) : 554;
    } else if (colon != std::string::npos && authority.find("]:") != std::string::npos) {
        m_host = authority.substr(1, authority.find(']') - 1);
        m_port = static_cast<unsigned>(std::strtoul(authority.c_str() + colon + 1, nullptr, 10));
    }
    m_url = scheme + authority + path;
    m_baseUrl = m_url;
    std::mt19937 gen{std::random_device{}()};
    m_ssrc = static_cast<uint32_t>(gen());
}

streamClient::~streamClient()
{
    {
        std::lock_guard<std::mutex> lock(g_clientsMutex);
        g_clients.erase(this);
    }
    zt_onvif::log_write("ZTOnvifLog", "PreviewStatus", "delete streamClient %p\n", static_cast<void*>(this));
}

void streamClient::close(std::shared_ptr<streamClient>& client)
{
    if (!client)
        return;
    client->do_close(true);
    client.reset();
}

void streamClient::close_all()
{
    std::vector<std::shared_ptr<streamClient>> all;
    {
        std::lock_guard<std::mutex> lock(g_clientsMutex);
        for (streamClient* c : g_clients) {
            std::shared_ptr<streamClient> s = c->weak_from_this().lock();
            if (s)
                all.push_back(std::move(s));
        }
    }
    for (auto& c : all) {
        c->do_close(false);
        c->m_net.reset(); // no socket may outlive the loop's I/O context
    }
}

void streamClient::do_close(bool graceful)
{
    if (!m_net)
        return;
    bool first = !m_closed;
    m_closed = true;
    // Handlers hold owners of their stream: dropping them lets it go.
    auto pending = std::move(m_pending);
    m_pending.clear();
    pending.clear();
    for (auto& t : m_net->timers)
        t.second->cancel();
    m_net->timers.clear();
    if (first && scs.session) {
        // Destroyed later, never inside one of its own callbacks.
        std::shared_ptr<MediaSession> gone(scs.session.release(), [](MediaSession* s) {
            delete_sinks(s);
            delete s;
        });
        std::shared_ptr<MediaSubsessionIterator> iter(scs.subsessionIter.release());
        boost::asio::post(m_net->ctx, [gone, iter] {});
    }
    scs.subsession = nullptr;
    scs.streamTimerTask = 0;
    boost::system::error_code ec;
    m_net->resolver.cancel();
    if (graceful && m_connected && (m_net->writing || !m_net->writes.empty())) {
        // Let the queued TEARDOWN go out, for a while.
        auto self = shared_from_this();
        m_net->closeTimer.expires_after(std::chrono::seconds(2));
        m_net->closeTimer.async_wait([self](const boost::system::error_code&) {
            if (self->m_net) {
                boost::system::error_code e;
                self->m_net->socket.close(e);
            }
        });
        return;
    }
    m_net->closeTimer.cancel();
    m_net->socket.close(ec);
    drop_writes();
}

void streamClient::drop_writes()
{
    // A write in flight still reads the front element.
    auto& w = m_net->writes;
    while (w.size() > (m_net->writing ? 1u : 0u))
        w.pop_back();
}

uint64_t streamClient::scheduleDelayedTask(int64_t microseconds, std::function<void()> task)
{
    if (!m_net || m_closed)
        return 0;
    uint64_t token = ++m_nextTask;
    auto timer = std::unique_ptr<boost::asio::steady_timer>(new boost::asio::steady_timer(m_net->ctx));
    timer->expires_after(std::chrono::microseconds(microseconds > 0 ? microseconds : 0));
    auto self = shared_from_this();
    timer->async_wait([self, token, task](const boost::system::error_code& ec) {
        if (ec || !self->m_net || self->m_closed)
            return;
        auto it = self->m_net->timers.find(token);
        if (it == self->m_net->timers.end())
            return;
        std::unique_ptr<boost::asio::steady_timer> keep = std::move(it->second);
        self->m_net->timers.erase(it);
        task();
    });
    m_net->timers[token] = std::move(timer);
    return token;
}

void streamClient::unscheduleDelayedTask(uint64_t& token)
{
    if (token)
        zt_onvif::log_write("ZTOnvifLog", "PreviewStatus", "delete streamTimerTask =%p \n",
                            reinterpret_cast<void*>(static_cast<uintptr_t>(token)));
    if (token && m_net) {
        auto it = m_net->timers.find(token);
        if (it != m_net->timers.end()) {
            it->second->cancel();
            m_net->timers.erase(it);
        }
    }
    token = 0;
}

std::string streamClient::session_url(MediaSession& session) const
{
    const std::string& c = session.controlPath();
    if (c.empty() || c == "*")
        return m_baseUrl;
    if (iequals_prefix(c, "rtsp://"))
        return c;
    bool slash = (!m_baseUrl.empty() && m_baseUrl.back() == '/') || c[0] == '/';
    return m_baseUrl + (slash ? "" : "/") + c;
}

std::string streamClient::subsession_url(MediaSubsession& subsession) const
{
    const std::string& c = subsession.controlPath();
    if (iequals_prefix(c, "rtsp://"))
        return c;
    // The subsession's parent is the session being set up.
    std::string prefix = scs.session ? session_url(*scs.session) : m_baseUrl;
    if (c.empty())
        return prefix;
    bool slash = prefix.empty() || prefix.back() == '/' || c[0] == '/';
    return prefix + (slash ? "" : "/") + c;
}

unsigned streamClient::sendDescribeCommand(responseHandler handler, Authenticator* auth)
{
    return send_request("DESCRIBE", m_url, "Accept: application/sdp\r\n", std::move(handler), auth, nullptr);
}

unsigned streamClient::sendSetupCommand(MediaSubsession& subsession, responseHandler handler, bool, bool, bool,
                                        Authenticator* auth)
{
    int rtp = m_nextChannel;
    m_nextChannel += 2;
    std::string extra = "Transport: RTP/AVP/TCP;unicast;interleaved=" + std::to_string(rtp) + "-" +
                        std::to_string(rtp + 1) + "\r\n";
    if (!m_sessionId.empty())
        extra += "Session: " + m_sessionId + "\r\n";
    return send_request("SETUP", subsession_url(subsession), extra, std::move(handler), auth, &subsession);
}

unsigned streamClient::sendPlayCommand(MediaSession& session, responseHandler handler, double start, double end,
                                       float scale, Authenticator* auth)
{
    std::string extra;
    if (!m_sessionId.empty())
        extra += "Session: " + m_sessionId + "\r\n";
    char range[64];
    if (end < 0)
        std::snprintf(range, sizeof range, "Range: npt=%.3f-\r\n", start < 0 ? 0.0 : start);
    else
        std::snprintf(range, sizeof range, "Range: npt=%.3f-%.3f\r\n", start < 0 ? 0.0 : start, end);
    extra += range;
    if (scale != 1.0f) {
        char s[32];
        std::snprintf(s, sizeof s, "Scale: %f\r\n", static_cast<double>(scale));
        extra += s;
    }
    return send_request("PLAY", session_url(session), extra, std::move(handler), auth, nullptr);
}

unsigned streamClient::sendSetParameterCommand(MediaSession& session, responseHandler handler, const char* name,
                                               const char* value, Authenticator* auth)
{
    std::string extra;
    if (!m_sessionId.empty())
        extra += "Session: " + m_sessionId + "\r\n";
    std::string body;
    if (name && *name)
        body = std::string(name) + ": " + (value ? value : "") + "\r\n";
    if (!body.empty())
        extra += "Content-Type: text/parameters\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                 body;
    return send_request("SET_PARAMETER", session_url(session), extra, std::move(handler), auth, nullptr);
}

unsigned streamClient::sendTeardownCommand(MediaSession& session, responseHandler handler, Authenticator* auth)
{
    std::string extra;
    if (!m_sessionId.empty())
        extra += "Session: " + m_sessionId + "\r\n";
    return send_request("TEARDOWN", session_url(session), extra, std::move(handler), auth, nullptr);
}

unsigned streamClient::send_request(const std::string& method, const std::string& uri, const std::string& extra,
                                    responseHandler handler, Authenticator* auth, MediaSubsession* setupOf)
{
    if (m_closed || !m_net)
        return 0;
    std::unique_ptr<Request> r(new Request);
    r->method = method;
    r->uri = uri;
    r->extra = extra;
    r->handler = std::move(handler);
    r->auth = auth;
    r->setupOf = setupOf;
    write_request(*r);
    unsigned cseq = r->cseq;
    // A request without a handler (the closing TEARDOWN) expects nothing back.
    if (r->handler)
        m_pending[cseq] = std::move(r);
    if (!m_connected && !m_connecting)
        start_connect();
    return cseq;
}

void streamClient::write_request(Request& r)
{
    r.cseq = ++m_cseq;
    std::string msg = r.method + " " + r.uri + " RTSP/1.0\r\nCSeq: " + std::to_string(r.cseq) + "\r\n";
    if (r.auth)
        msg += r.auth->header(r.method, r.uri);
    msg += "User-Agent: test\r\n";
    // A body (SET_PARAMETER with a parameter) ends the extra headers itself.
    if (r.extra.find("\r\n\r\n") != std::string::npos)
        msg += r.extra;
    else
        msg += r.extra + "\r\n";
    queue_bytes(std::move(msg));
}

void streamClient::queue_bytes(std::string bytes)
{
    m_net->writes.push_back(std::move(bytes));
    if (m_connected)
        start_write();
}

void streamClient::start_connect()
{
    m_connecting = true;
    auto self = shared_from_this();
    auto on_connected = [self](const boost::system::error_code& ec) {
        if (!self->m_net || self->m_closed)
            return;
        self->m_connecting = false;
        if (ec) {
            self->fail_all(-ec.value(), "connect failed: " + ec.message());
            return;
        }
        self->m_connected = true;
        boost::system::error_code e;
        self->m_net->socket.set_option(tcp::no_delay(true), e);
        self->start_read();
        self->start_write();
    };
    boost::system::error_code ec;
    auto addr = boost::asio::ip::make_address(m_host, ec);
    if (!ec) {
        m_net->socket.async_connect(tcp::endpoint(addr, static_cast<unsigned short>(m_port)), on_connected);
        return;
    }
    m_net->resolver.async_resolve(
        m_host, std::to_string(m_port),
        [self, on_connected](const boost::system::error_code& rec, tcp::resolver::results_type results) {
            if (!self->m_net || self->m_closed)
                return;
            if (rec) {
                self->m_connecting = false;
                self->fail_all(-rec.value(), "cannot resolve " + self->m_host);
                return;
            }
            boost::asio::async_connect(self->m_net->socket, results,
                                       [on_connected](const boost::system::error_code& e, const tcp::endpoint&) {
                                           on_connected(e);
                                       });
        });
}

void streamClient::start_write()
{
    if (!m_net || m_net->writing || m_net->writes.empty() || !m_connected)
        return;
    m_net->writing = true;
    auto self = shared_from_this();
    boost::asio::async_write(m_net->socket, boost::asio::buffer(m_net->writes.front()),
                             [self](const boost::system::error_code& ec, std::size_t) {
                                 if (!self->m_net)
                                     return;
                                 self->m_net->writing = false;
                                 if (!self->m_net->writes.empty())
                                     self->m_net->writes.pop_front();
                                 if (ec) {
                                     self->m_net->writes.clear();
                                     if (!self->m_closed)
                                         self->connection_lost(-ec.value(), "write failed: " + ec.message());
                                     return;
                                 }
                                 if (self->m_closed && self->m_net->writes.empty()) {
                                     // The last queued bytes of a closed client are out.
                                     boost::system::error_code e;
                                     self->m_net->closeTimer.cancel();
                                     self->m_net->socket.shutdown(tcp::socket::shutdown_both, e);
                                     self->m_net->socket.close(e);
                                     return;
                                 }
                                 self->start_write();
                             });
}

void streamClient::start_read()
{
    auto self = shared_from_this();
    m_net->socket.async_read_some(
        boost::asio::buffer(m_net->chunk), [self](const boost::system::error_code& ec, std::size_t n) {
            if (!self->m_net || self->m_closed)
                return;
            if (ec) {
                self->connection_lost(ec == boost::asio::error::eof ? -1 : -ec.value(),
                                      ec == boost::asio::error::eof ? "connection closed by the peer"
                                                                    : "read failed: " + ec.message());
                return;
            }
            Net& net = *self->m_net;
            net.in.insert(net.in.end(), net.chunk.begin(), net.chunk.begin() + static_cast<std::ptrdiff_t>(n));
            self->process_input();
            if (!self->m_closed && self->m_net)
                self->start_read();
        });
}

void streamClient::process_input()
{
    auto self = shared_from_this(); // a handler may close the client
    Net& net = *m_net;
    while (!m_closed) {
        std::size_t avail = net.in.size() - net.inStart;
        if (avail == 0)
            break;
        const uint8_t* p = net.in.data() + net.inStart;
        if (p[0] == '$') {
            if (avail < 4)
                break;
            std::size_t len = (std::size_t(p[2]) << 8) | p[3];
            if (avail < 4 + len)
                break;
            net.inStart += 4 + len;
            handle_interleaved(p[1], p + 4, len);
            continue;
        }
        if (!std::isalpha(p[0])) { // stray bytes between messages
            ++net.inStart;
            continue;
        }
        const char* text = reinterpret_cast<const char*>(p);
        std::string window(text, avail < kMaxHead ? avail : kMaxHead);
        std::size_t end = window.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (avail >= kMaxHead) {
                connection_lost(-1, "response head too long");
                return;
            }
            break;
        }
        std::string head = window.substr(0, end + 2);
        std::size_t bodyLength = 0;
        std::size_t pos = 0;
        while ((pos = head.find("\r\n", pos)) != std::string::npos) {
            pos += 2;
            std::size_t eol = head.find("\r\n", pos);
            std::string line = head.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
            if (iequals_prefix(line, "content-length:")) {
                unsigned long v = std::strtoul(line.c_str() + 15, nullptr, 10);
                if (v > kMaxBody) {
                    connection_lost(-1, "response body too long");
                    return;
                }
                bodyLength = v;
            }
        }
        if (avail < end + 4 + bodyLength)
            break;
        std::string body(text + end + 4, bodyLength);
        net.inStart += end + 4 + bodyLength;
        if (!handle_response(head, body))
            return;
    }
    if (!m_net)
        return;
    if (net.inStart == net.in.size()) {
        net.in.clear();
        net.inStart = 0;
    } else if (net.inStart > 65536) {
        net.in.erase(net.in.begin(), net.in.begin() + static_cast<std::ptrdiff_t>(net.inStart));
        net.inStart = 0;
    }
}

bool streamClient::handle_response(const std::string& head, const std::string& body)
{
    std::size_t eol = head.find("\r\n");
    std::string status = head.substr(0, eol);
    if (!iequals_prefix(status, "rtsp/"))
        return true; // a request from the server: nothing we serve
    std::size_t sp = status.find(' ');
    int code = sp == std::string::npos ? 0 : std::atoi(status.c_str() + sp + 1);
    std::string statusText = sp == std::string::npos ? status : status.substr(sp + 1);
    unsigned cseq = 0;
    std::string session, transport, contentBase, contentLocation;
    std::vector<std::string> challenges;
    std::size_t pos = eol;
    while (pos != std::string::npos && pos + 2 < head.size()) {
        pos += 2;
        std::size_t e = head.find("\r\n", pos);
        std::string line = head.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
        pos = e;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = lower(trim(line.substr(0, colon)));
        std::string value = trim(line.substr(colon + 1));
        if (name == "cseq")
            cseq = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (name == "session")
            session = trim(value.substr(0, value.find(';')));
        else if (name == "transport")
            transport = value;
        else if (name == "content-base")
            contentBase = value;
        else if (name == "content-location")
            contentLocation = value;
        else if (name == "www-authenticate")
            challenges.push_back(value);
    }
    auto it = m_pending.find(cseq);
    if (it == m_pending.end())
        return true; // an answer nobody waits for (a keep-alive after a stop)
    std::unique_ptr<Request> r = std::move(it->second);
    m_pending.erase(it);
    if (code == 401 && r->auth && !r->retried && r->auth->take_challenge(challenges)) {
        r->retried = true;
        write_request(*r);
        unsigned n = r->cseq;
        m_pending[n] = std::move(r);
        return true;
    }
    auto self = shared_from_this();
    if (code < 200 || code > 299) {
        r->handler(this, code > 0 ? code : -1, statusText);
        return !m_closed;
    }
    if (r->method == "DESCRIBE") {
        if (!contentBase.empty())
            m_baseUrl = contentBase;
        else if (!contentLocation.empty())
            m_baseUrl = contentLocation;
    } else if (r->method == "SETUP") {
        if (m_sessionId.empty())
            m_sessionId = session;
        if (r->setupOf) {
            r->setupOf->sessionId = session;
            std::size_t i = lower(transport).find("interleaved=");
            int a = -1, b = -1;
            if (i != std::string::npos && std::sscanf(transport.c_str() + i + 12, "%d-%d", &a, &b) >= 1) {
                r->setupOf->rtpChannel = a;
                r->setupOf->rtcpChannel = b >= 0 ? b : a + 1;
            } else {
                // No channels in the answer: those we asked for.
                int asked = -1;
                std::size_t j = r->extra.find("interleaved=");
                if (j != std::string::npos)
                    asked = std::atoi(r->extra.c_str() + j + 12);
                r->setupOf->rtpChannel = asked;
                r->setupOf->rtcpChannel = asked + 1;
            }
        }
    } else if (r->method == "PLAY") {
        schedule_reports();
    }
    r->handler(this, 0, body);
    return !m_closed;
}

void streamClient::handle_interleaved(unsigned channel, const uint8_t* data, std::size_t length)
{
    if (!scs.session)
        return;
    uint64_t now = now_us();
    for (auto& sub : scs.session->subsessions()) {
        RtpSource* src = sub->readSource();
        if (!src)
            continue;
        if (sub->rtpChannel == static_cast<int>(channel)) {
            src->on_rtp(data, length, now);
            return;
        }
        if (sub->rtcpChannel == static_cast<int>(channel)) {
            RtcpInfo info;
            if (!rtcp_parse(data, length, info))
                return;
            if (info.senderReport)
                src->on_sender_report(info.ntpSec, info.ntpFrac, info.rtpTime, now);
            if (info.bye && sub->byeHandler) {
                std::function<void()> h = sub->byeHandler;
                h();
            }
            return;
        }
    }
}

void streamClient::fail_all(int code, const std::string& text)
{
    auto self = shared_from_this();
    while (!m_pending.empty() && !m_closed) {
        auto it = m_pending.begin();
        std::unique_ptr<Request> r = std::move(it->second);
        m_pending.erase(it);
        r->handler(this, code, text);
    }
}

void streamClient::connection_lost(int code, const std::string& text)
{
    if (m_net) {
        boost::system::error_code ec;
        m_net->socket.close(ec);
        drop_writes();
    }
    m_connected = false;
    auto self = shared_from_this();
    fail_all(code, text);
    if (m_closed || !scs.session)
        return;
    // The media end with the connection: each source closes, later, at the
    // top of the loop.
    boost::asio::post(m_net->ctx, [self] {
        if (self->m_closed || !self->scs.session)
            return;
        std::vector<RtpSource*> sources;
        for (auto& sub : self->scs.session->subsessions())
            if (sub->readSource())
                sources.push_back(sub->readSource());
        for (RtpSource* s : sources) {
            if (self->m_closed)
                return;
            s->handle_closure();
        }
    });
}

void streamClient::schedule_reports()
{
    if (!m_reportTask)
        report_tick(kReportInterval / 5);
}

void streamClient::report_tick(int64_t delay)
{
    std::weak_ptr<streamClient> weak = shared_from_this();
    m_reportTask = scheduleDelayedTask(delay, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_reportTask = 0;
        self->send_reports(false);
        self->report_tick(kReportInterval);
    });
}

void streamClient::send_reports(bool bye)
{
    if (!scs.session || !m_connected)
        return;
    char host[256] = "zt";
    ::gethostname(host, sizeof host - 1);
    uint64_t now = now_us();
    for (auto& sub : scs.session->subsessions()) {
        if (!sub->readSource() || sub->rtcpChannel < 0)
            continue;
        std::vector<uint8_t> pkt = rtcp_receiver_report(m_ssrc, sub->readSource(), now, bye, host);
        std::string frame;
        frame += '$';
        frame += static_cast<char>(sub->rtcpChannel);
        frame += static_cast<char>((pkt.size() >> 8) & 0xFF);
        frame += static_cast<char>(pkt.size() & 0xFF);
        frame.append(reinterpret_cast<const char*>(pkt.data()), pkt.size());
        queue_bytes(std::move(frame));
    }
}
