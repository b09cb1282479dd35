/*
 * Answers HTTP and HTTPS requests on a connection whose first bytes the caller has already read.
 * serve() wraps the socket in a Channel, takes one Request after another, asks State::handle for
 * an Answer, records the exchange and writes the reply until the connection ends. Connections of
 * one device share faults, nonces, sessions, events and records in State, under one mutex that is
 * not held while a reply is sent. The order of the checks in handle decides which source answers a
 * path and whether a login comes first. Held and delayed answers there keep looking for a shutdown
 * or a departed peer.
 */
#include "http_api.h"
#include "zt_time_scale.h"
#include "json_text.h"

#include "http_first_login.h"
#include "http_identity.h"
#include "http_scripted.h"
#include "http_upgrade.h"
#include "http_osd.h"
#include "http_tags.h"
#include "http_channel_settings.h"
#include "media.h"
#include "net.h"
#include "proto.h"
#include "wire_values.h"

#include <json/json.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zt_devsim {

namespace {

// Bounds on what is buffered for one request: a head still unfinished beyond the first, or a
// Content-Length above the second, ends the connection without a reply.
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 4 * 1024 * 1024;
// Sent in the challenge and hashed again in check_digest; the two must agree or no login succeeds.
const char kRealm[] = "devsim";

std::string lower(std::string s)
{
    // The cast matters for bytes above 0x7F: tolower is undefined for a negative char.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Gives 32 hex digits for MD5 and 64 for SHA-256. A failed digest gives an empty string, which
// check_digest must not take for a match.
std::string digest_hex(const EVP_MD* md, const std::string& in)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!EVP_Digest(in.data(), in.size(), out, &n, md, nullptr))
        return {};
    return hex_lower(out, n);
}

// Two digits come out per byte, so random_hex(16) is 32 characters long.
std::string random_hex(size_t bytes)
{
    Bytes b = random_bytes(bytes);
    return hex_lower(b.data(), b.size());
}

// The parameters of a Digest Authorization header.
bool parse_digest(const std::string& header, std::map<std::string, std::string>& out)
{
    // The scheme is matched without regard to case. A header shorter than seven characters simply
    // fails the comparison.
    if (lower(header.substr(0, 7)) != "digest ")
        return false;
    // Each pass takes one name=value pair. From username="a, b", nc=00000001 the map gets username
    // with the value a, b and nc with 00000001, because a comma inside quotes belongs to the
    // value.
    size_t i = 7;
    const size_t n = header.size();
    while (i < n) {
        while (i < n && (header[i] == ' ' || header[i] == ',' || header[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        // A name without an equals sign spoils the whole header, not just that parameter.
        size_t eq = header.find('=', i);
        if (eq == std::string::npos)
            return false;
        std::string name = lower(trim(header.substr(i, eq - i)));
        i = eq + 1;
        std::string value;
        if (i < n && header[i] == '"') {
            ++i;
            while (i < n && header[i] != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (header[i] == '\\' && i + 1 < n)
                    ++i;
                value += header[i++];
            }
            // The text ended before the closing quote, so the header is refused.
            if (i >= n)
                return false;
            ++i;
        } else {
            size_t end = header.find(',', i);
            if (end == std::string::npos)
                end = n;
            value = trim(header.substr(i, end - i));
            i = end;
        }
        // emplace keeps the first value when a name comes twice.
        out.emplace(name, value);
    }
    return true;
}

// A new self-signed certificate with its key, in one PEM text.
std::string make_certificate()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert)
        throw std::runtime_error("cannot make the certificate");
    // X.509 versions count from zero, so 2 means version 3.
    X509_set_version(cert, 2);
    // The mask clears the top bit, which keeps the serial number from being negative.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), long(get_u32(random_bytes(4).data()) & 0x7FFFFFFF));
    // Valid from an hour ago, so a client whose clock runs a little behind still finds it in
    // force.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("devsim"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs. The signature
    // covers these fields, so they must be set before X509_sign.
    X509_set_issuer_name(cert, name);
    if (!X509_sign(cert, key, EVP_sha256()))
        throw std::runtime_error("cannot sign the certificate");
    BIO* out = BIO_new(BIO_s_mem());
    // The key goes first because server_context reads the key and then the certificate from one
    // buffer. In the other order the search for the key would run past the certificate, and the
    // second read would find nothing.
    PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_X509(out, cert);
    char* data = nullptr;
    // data points into the memory buffer, so the text is copied out before BIO_free.
    long n = BIO_get_mem_data(out, &data);
    std::string pem(data, size_t(n));
    BIO_free(out);
    X509_free(cert);
    EVP_PKEY_free(key);
    return pem;
}

// A file that cannot be opened gives an empty string, which device_certificate treats as no
// certificate yet.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A device keeps its certificate across restarts, so clients that pinned it
// on first use (one test process after another, reusing ports) still accept
// it. The first process to need one makes it; a race is settled by link(),
// and every process then reads the one file.
std::string device_certificate()
{
    std::string path = media_cache_dir("") + "/https-device.pem";
    std::string pem = read_text(path);
    if (pem.find("CERTIFICATE") != std::string::npos)
        return pem;
    // The process id keeps processes that arrive together from writing into the same temporary
    // file.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        // Readable by the owner alone, since the file holds the private key. When it cannot be
        // created, this process goes on with a certificate of its own that is not shared.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return make_certificate();
        std::string fresh = make_certificate();
        // A short write counts as a failure. The certificate is still good in memory, so it is
        // used without being published.
        bool ok = ::write(fd, fresh.data(), fresh.size()) == ssize_t(fresh.size());
        ::close(fd);
        if (!ok) {
            ::unlink(tmp.c_str());
            return fresh;
        }
        ::link(tmp.c_str(), path.c_str());
        ::unlink(tmp.c_str());
    }
    // Read back instead of returning fresh: link() fails when the path exists, and then the file
    // holds the certificate of another process, which is the one to present.
    pem = read_text(path);
    return pem.find("CERTIFICATE") != std::string::npos ? pem : make_certificate();
}

// One self-signed certificate for every simulated device.
SSL_CTX* server_context()
{
    // Initialised once, even when several threads arrive together, and kept until the process
    // ends. If the lambda throws, the variable stays uninitialised and the next call tries again.
    static SSL_CTX* ctx = [] {
        std::string pem = device_certificate();
        BIO* in = BIO_new_mem_buf(pem.data(), int(pem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
        X509* cert = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
        BIO_free(in);
        SSL_CTX* c = SSL_CTX_new(TLS_server_method());
        if (!key || !cert || !c)
            throw std::runtime_error("cannot make the TLS context");
        SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate(c, cert) != 1 || SSL_CTX_use_PrivateKey(c, key) != 1)
            throw std::runtime_error("cannot use the certificate");
        // The context holds its own references to both objects, so these can be released.
        X509_free(cert);
        EVP_PKEY_free(key);
        return c;
    }();
    return ctx;
}

// A blocking connection, plain or TLS over memory buffers, so the bytes the
// device read to tell the protocols apart are not lost.
class Channel {
public:
    // The bytes already read are copied into pending_, so the caller's buffer need not outlive the
    // constructor.
    Channel(int fd, const uint8_t* first, size_t n, bool tls) : fd_(fd), pending_(reinterpret_cast<const char*>(first), n)
    {
        if (!tls)
            return;
        ssl_ = SSL_new(server_context());
        rbio_ = BIO_new(BIO_s_mem());
        wbio_ = BIO_new(BIO_s_mem());
        // ssl_ takes ownership of both buffers. OpenSSL does not touch the socket itself: fill()
        // brings received bytes into rbio_ and flush() sends what collects in wbio_.
        SSL_set_bio(ssl_, rbio_, wbio_);
        SSL_set_accept_state(ssl_);
    }
    // Frees the TLS state and leaves fd_ open.
    ~Channel()
    {
        if (ssl_)
            SSL_free(ssl_); // frees both memory buffers
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool tls() const { return ssl_ != nullptr; }
    // Empty on a plain connection and when the library has no name for the group, so the record
    // shows an empty string in both cases.
    std::string tls_group() const
    {
        const char* name = ssl_ ? SSL_group_to_name(ssl_, SSL_get_negotiated_group(ssl_)) : nullptr;
        return name ? name : "";
    }
    int fd() const { return fd_; }

    // A plain connection has nothing to negotiate and succeeds at once.
    bool handshake()
    {
        return !ssl_ || ssl_op([this] { return SSL_do_handshake(ssl_); }) > 0;
    }

    // Appends what arrives next to out; false when the connection ended.
    bool read_some(std::string& out)
    {
        char buf[16384];
        if (!ssl_) {
            // What the caller read to recognise the protocol is the start of the first request, so
            // it is handed out before the socket is asked. On TLS the same bytes go through
            // fill().
            if (!pending_.empty()) {
                out += pending_;
                pending_.clear();
                return true;
            }
            ssize_t r;
            do
                r = ::recv(fd_, buf, sizeof buf, 0);
            while (r < 0 && errno == EINTR);
            // Zero is the peer's orderly end; it is reported like an error, as no more bytes will
            // come.
            if (r <= 0)
                return false;
            out.append(buf, size_t(r));
            return true;
        }
        int r = ssl_op([&] { return SSL_read(ssl_, buf, sizeof buf); });
        if (r <= 0)
            return false;
        out.append(buf, size_t(r));
        return true;
    }

    // Appends the next up to want bytes of a body of known length. Over a
    // plain socket the thread sleeps until the kernel holds the rest (or its
    // receive window is nearly full, or the peer ended), not at every piece:
    // a client that writes a large body in small pieces would otherwise wake
    // this thread for each, and each wake-up may move it to another core.
    bool read_body(std::string& out, size_t want)
    {
        // Bytes in pending_ are not in the kernel, so a wait for want bytes there would be too
        // long. A TLS body is counted in decrypted bytes, which the socket's mark cannot measure,
        // and a short rest is read directly.
        if (ssl_ || !pending_.empty() || want <= 16384)
            return read_some(out);
        // The mark counts bytes not yet read, so nothing is read before the
        // wait: a read that took part of the body first would wait for more
        // than is still to come.
        const int lowat = int(std::min<size_t>(want, kMaxBody));
        const int one = 1;
        // If the mark cannot be set, the poll returns at the first bytes instead, and the loop in
        // read_request comes back for the rest.
        const bool marked = ::setsockopt(fd_, SOL_SOCKET, SO_RCVLOWAT, &lowat, sizeof lowat) == 0;
        pollfd p{fd_, POLLIN, 0};
        int n;
        do
            n = ::poll(&p, 1, -1);
        while (n < 0 && errno == EINTR);
        // Back to one byte before anything else reads: a raised mark would hold up the next
        // request until that many bytes had arrived.
        if (marked)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVLOWAT, &one, sizeof one);
        if (n < 0)
            return false;
        const size_t had = out.size();
        // Room is made for the whole rest and then cut back to what came. With had = 100, want =
        // 50000 and 30000 received, out ends at 30100 bytes.
        out.resize(had + want);
        ssize_t r;
        do
            r = ::recv(fd_, &out[had], want, MSG_DONTWAIT);
        while (r < 0 && errno == EINTR);
        // Waking with nothing to read is not an end. True with nothing appended sends the caller
        // round its loop again, while a result of zero, the peer's end, gives false.
        const bool again = r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        out.resize(had + size_t(std::max<ssize_t>(r, 0)));
        return r > 0 || again;
    }

    bool write_all(const std::string& data)
    {
        if (!ssl_)
            return net::write_all(fd_, data.data(), data.size());
        size_t off = 0;
        while (off < data.size()) {
            // 16384 bytes is the most one TLS record carries. 40000 bytes go out as 16384, 16384
            // and 7232.
            int chunk = int(std::min<size_t>(data.size() - off, 16384));
            int r = ssl_op([&] { return SSL_write(ssl_, data.data() + off, chunk); });
            if (r <= 0)
                return false;
            off += size_t(r);
        }
        return true;
    }

private:
    // Repeats one OpenSSL call until it succeeds or fails for good. Output is flushed after each
    // try, before the result is looked at, because a call that wants input may just have produced
    // a message the peer is waiting for; going to fill() first would leave both sides waiting.
    template <class Op> int ssl_op(Op op)
    {
        for (;;) {
            // SSL_get_error also looks at the thread's error queue, so an entry left by an earlier
            // call would turn a plain wish for input into a failure.
            ERR_clear_error();
            int r = op();
            if (!flush())
                return -1;
            if (r > 0)
                return r;
            int e = SSL_get_error(ssl_, r);
            if (e == SSL_ERROR_WANT_READ) {
                if (!fill())
                    return -1;
                continue;
            }
            // flush() has just emptied the output buffer, so the call can be tried again at once.
            if (e == SSL_ERROR_WANT_WRITE)
                continue;
            return -1;
        }
    }
    // Moves the encrypted bytes from wbio_ to the socket. False means the socket write failed, and
    // ssl_op then gives up.
    bool flush()
    {
        char buf[16384];
        while (BIO_ctrl_pending(wbio_) > 0) {
            int n = BIO_read(wbio_, buf, sizeof buf);
            if (n <= 0)
                break;
            if (!net::write_all(fd_, buf, size_t(n)))
                return false;
        }
        return true;
    }
    // Feeds OpenSSL its next input. The bytes read ahead go in first and without touching the
    // socket; they open the client's handshake, and a wait for new data before using them might
    // not end.
    bool fill()
    {
        if (!pending_.empty()) {
            BIO_write(rbio_, pending_.data(), int(pending_.size()));
            pending_.clear();
            return true;
        }
        char buf[16384];
        ssize_t r;
        do
            r = ::recv(fd_, buf, sizeof buf, 0);
        while (r < 0 && errno == EINTR);
        if (r <= 0)
            return false;
        BIO_write(rbio_, buf, int(r));
        return true;
    }

    int fd_;
    // Bytes read before the Channel existed, used up by the first read or fill().
    std::string pending_;
    // Null marks a plain connection. The two buffers below belong to it once SSL_set_bio has run.
    SSL* ssl_ = nullptr;
    BIO* rbio_ = nullptr;
    BIO* wbio_ = nullptr;
};

// One parsed request. Headers keep their order and duplicates; header() ignores case, returns the
// first match and gives an empty string for a missing name, so an absent header and an empty one
// look alike.
struct Request {
    std::string method, target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool keep_alive = true;

    std::string header(const std::string& name) const
    {
        const std::string n = lower(name);
        for (const auto& h : headers)
            if (lower(h.first) == n)
                return h.second;
        return {};
    }
};

// One request off the connection; buf keeps what belongs to the next one.
bool read_request(Channel& ch, std::string& buf, Request& req)
{
    size_t end;
    // buf is searched before the socket is read, so a request that arrived together with the
    // previous one is served without waiting for more bytes.
    while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
        if (buf.size() > kMaxHead || !ch.read_some(buf))
            return false;
    }
    std::string head = buf.substr(0, end);
    // Removes the head and its four closing bytes; what is left begins with the body.
    buf.erase(0, end + 4);
    size_t line_end = head.find("\r\n");
    std::string line = head.substr(0, line_end);
    // First and last space. In GET /a?b=1 HTTP/1.1 they are at 3 and 10, so the target is the 6
    // characters from 4. A line with fewer than two spaces is refused.
    size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1)
        return false;
    req = Request();
    req.method = line.substr(0, sp1);
    req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string version = line.substr(sp2 + 1);
    // A request line without headers has no line break left in head, so pos starts at the end and
    // the loop is skipped.
    size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        size_t e = head.find("\r\n", pos);
        if (e == std::string::npos)
            e = head.size();
        std::string h = head.substr(pos, e - pos);
        size_t colon = h.find(':');
        // Split at the first colon, so Host: a:80 keeps its port. A line without a colon is passed
        // over.
        if (colon != std::string::npos)
            req.headers.emplace_back(trim(h.substr(0, colon)), trim(h.substr(colon + 1)));
        pos = e + 2;
    }
    if (!req.header("Transfer-Encoding").empty())
        return false; // devices take plain lengths only
    std::string cl = req.header("Content-Length");
    size_t length = 0;
    // No length means no body. The number must fill the whole field: 12x stops at the x and the
    // request is refused.
    if (!cl.empty()) {
        char* stop = nullptr;
        unsigned long long v = std::strtoull(cl.c_str(), &stop, 10);
        if (!stop || *stop || v > kMaxBody)
            return false;
        length = size_t(v);
    }
    while (buf.size() < length)
        if (!ch.read_body(buf, length - buf.size()))
            return false;
    // Bytes beyond the stated length belong to the next request and stay in buf.
    req.body = buf.substr(0, length);
    buf.erase(0, length);
    std::string conn = lower(req.header("Connection"));
    // HTTP/1.1 stays open unless the client says close; other versions close unless it says
    // keep-alive.
    req.keep_alive = version == "HTTP/1.1" ? conn != "close" : conn == "keep-alive";
    return true;
}

const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    default: return "Error";
    }
}

// What a handler wants sent. Status 0 stands for no reply at all, used when the peer has left or
// the device is shutting down. close adds the Connection header and ends the connection after the
// reply.
struct Answer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;
    int delivery = 0; // 0, or kFeatureAnswerCut or kFeatureAnswerTwice
};

// Looks without waiting. POLLIN is not asked for, so unread request bytes do not count as leaving,
// while a peer that has shut down its sending side does.
bool peer_gone(int fd)
{
    pollfd p{fd, POLLRDHUP, 0};
    int r = ::poll(&p, 1, 0);
    return r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

} // namespace

// A TLS connection opens with a handshake record, type 0x16, whose version begins with 0x03. One
// byte is not enough to decide and gives false.
bool is_tls_start(const uint8_t* first, size_t n) { return n >= 2 && first[0] == 0x16 && first[1] == 0x03; }

// Needs four bytes. HEAD and PUT are recognised so that they reach the HTTP code, though handle
// answers them with 404.
bool is_http_start(const uint8_t* first, size_t n)
{
    if (n < 4)
        return false;
    return std::memcmp(first, "GET ", 4) == 0 || std::memcmp(first, "POST", 4) == 0 || std::memcmp(first, "HEAD", 4) == 0 ||
           std::memcmp(first, "PUT ", 4) == 0;
}

// What the connections of one device share. The methods is_down, challenge, check_digest,
// check_session, event_check and handle lock mu themselves, and it is not recursive, so none of
// them may be called with it held.
struct HttpApi::State {
    DeviceConfig cfg;
    AddKey add_key;
    mutable std::mutex mu;
    // Signalled by push_event and shutdown; event_check waits on it.
    std::condition_variable events_cv;
    HttpFaults faults;
    std::vector<HttpRequestRecord> records;
    // Nonces handed out by challenge. One stays usable for further requests unless
    // digest_nonce_once is set.
    std::set<std::string> nonces;
    // The key is the whole pair as it stands in the Cookie header, session= followed by 32 hex
    // digits, and not the digits alone.
    std::map<std::string, std::string> sessions; // cookie value -> CSRF token
    std::deque<Json::Value> events;
    uint64_t sequence = 0;
    int keys_given = 0;
    bool down = false;
    HttpApi::FeaturePaths feature_paths;
    std::function<bool(const std::string&)> session_first;
    HttpScripted scripted;
    // Atomic because it is set without the mutex while connections read it.
    std::atomic<bool> face_ops_off{false};
    FirstLoginFlow first_login_flow;
    std::unique_ptr<HttpOsdNames> osd;
    HttpTags tags;
    std::unique_ptr<HttpChannelSettings> channel_settings;
    // The device's one login password, shared with the private protocol
    // (an account-list set changes it for both); without that source the
    // configured one until a first password is set.
    HttpApi::PasswordSource password_source;
    std::string factory_password; // the one it started with
    std::string password() const
    {
        if (password_source.now)
            return password_source.now();
        return first_login_flow.password().value_or(cfg.password);
    }

    Answer handle(const Request& req, Channel& ch, HttpRequestRecord& rec);
    void serve_fault(Channel& ch, HttpReplyFault fault);
    bool is_down() const;
    Answer challenge();
    bool check_digest(const Request& req, HttpRequestRecord& rec);
    bool check_session(const Request& req);
    // A request of a logged-in session: its cookie and CSRF token, or over
    // TLS, where a client sends neither, the account by Digest. Nothing
    // when it may pass, else the refusal (a challenge over TLS).
    std::optional<Answer> refuse_without_session(const Request& req, HttpRequestRecord& rec);
    Answer event_check(const Request& req, Channel& ch);
    Answer scripted_answer(const HttpScriptedAnswer& s, const Request& req, Channel& ch, HttpRequestRecord& rec);
};

HttpApi::HttpApi(const DeviceConfig& cfg, AddKey add_key) : s_(std::make_unique<State>())
{
    s_->cfg = cfg;
    // handle compares this with password() to tell whether the account still has the password it
    // began with.
    s_->factory_password = cfg.password;
    s_->osd = std::make_unique<HttpOsdNames>(cfg);
    s_->channel_settings = std::make_unique<HttpChannelSettings>(cfg);
    s_->add_key = std::move(add_key);
    server_context(); // made before the first client needs it
}

HttpApi::~HttpApi() = default;

std::optional<std::string> HttpApi::first_login_password() const { return s_->first_login_flow.password(); }
std::map<std::string, std::string> HttpApi::http_osd_names() const { return s_->osd->names(); }
HttpTags& HttpApi::tags() { return s_->tags; }
std::map<std::string, std::string> HttpApi::http_channel_settings() const { return s_->channel_settings->state(); }
std::string HttpApi::set_light(int channel, int mode, int value, bool siren, bool red_blue)
{
    return s_->channel_settings->set_light(channel, mode, value, siren, red_blue);
}
void HttpApi::set_light_listener(std::function<void(int, const std::string&, int, int, bool, bool)> l)
{
    // Turns the settings object into plain arguments. The adapter holds its own copy of l, which
    // therefore outlives this call.
    s_->channel_settings->set_light_listener([l](int channel, const std::string& key, const Json::Value& f) {
        l(channel, key, f["floodlight_switch"].asBool() ? 1 : 0, f["floodlight_value"].asInt(), f["audioAlarm_switch"].asBool(),
          f["redBlueLight_switch"].asBool());
    });
}

// Ends the held and delayed answers. The flag is set under the mutex before the notification, so a
// thread in event_check cannot test it, miss the change and then sleep through the signal. A
// thread blocked in a socket read is not woken by this.
void HttpApi::shutdown()
{
    {
        std::lock_guard<std::mutex> lk(s_->mu);
        s_->down = true;
    }
    s_->events_cv.notify_all();
}

void HttpApi::set_feature_paths(FeaturePaths f)
{
    std::lock_guard<std::mutex> lk(s_->mu);
    s_->feature_paths = std::move(f);
}

void HttpApi::set_session_first_paths(std::function<bool(const std::string& path)> f)
{
    std::lock_guard<std::mutex> lk(s_->mu);
    s_->session_first = std::move(f);
}

void HttpApi::set_scripted(const std::string& path, const HttpScriptedAnswer& a) { s_->scripted.set(path, a); }
// Stored the other way round, so the initial false means the capability is reported.
void HttpApi::set_face_operations(bool reported) { s_->face_ops_off = !reported; }

void HttpApi::set_password_source(PasswordSource source)
{
    std::lock_guard<std::mutex> lk(s_->mu);
    s_->password_source = std::move(source);
}

void HttpApi::set_faults(const HttpFaults& f)
{
    std::lock_guard<std::mutex> lk(s_->mu);
    s_->faults = f;
}

std::vector<HttpRequestRecord> HttpApi::records() const
{
    std::lock_guard<std::mutex> lk(s_->mu);
    return s_->records;
}

void HttpApi::clear_records()
{
    std::lock_guard<std::mutex> lk(s_->mu);
    s_->records.clear();
}

// Queues one event. It stays queued until an event check collects it, so an event pushed while no
// client is asking is delivered to the next one that does.
void HttpApi::push_event(const std::string& json)
{
    Json::Value v;
    if (!json_parse(json, v))
        v = json; // kept as a text
    {
        std::lock_guard<std::mutex> lk(s_->mu);
        s_->events.push_back(v);
    }
    s_->events_cv.notify_all();
}

// Runs the whole life of one connection on the calling thread and returns when it is over.
void HttpApi::serve(int fd, int id, const uint8_t* first, size_t n)
{
    Channel ch(fd, first, n, is_tls_start(first, n));
    if (ch.tls()) {
        // The delay is copied under the lock and slept without it, so other connections go on
        // meanwhile.
        int delay_ms = 0;
        {
            std::lock_guard<std::mutex> lk(s_->mu);
            delay_ms = s_->faults.tls_handshake_delay_ms;
        }
        if (delay_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    }
    if (!ch.handshake())
        return;
    // Lives across requests, since read_request leaves in it the bytes of the one that follows.
    std::string buf;
    for (;;) {
        Request req;
        if (!read_request(ch, buf, req))
            return;
        HttpRequestRecord rec;
        rec.connection = id;
        rec.tls = ch.tls();
        rec.tls_group = ch.tls_group();
        rec.method = req.method;
        rec.target = req.target;
        rec.body = req.body;
        rec.authorization = req.header("Authorization");
        rec.cookie = req.header("Cookie");
        rec.csrf_token = req.header("X-csrftoken");
        rec.at = std::chrono::steady_clock::now();
        HttpReplyFault fault = HttpReplyFault::None;
        int trickle_ms = 0;
        {
            std::lock_guard<std::mutex> lk(s_->mu);
            // The query is cut off, so a fault set for a path also meets that path with
            // parameters. Without a question mark find gives npos and substr keeps the whole
            // target.
            auto it = s_->faults.reply_faults.find(req.target.substr(0, req.target.find('?')));
            if (it != s_->faults.reply_faults.end())
                fault = it->second;
            trickle_ms = s_->faults.trickle_ms;
        }
        // These faults take the place of an answer, so handle does not run and no login is
        // checked. Trickle is left out because it sends the normal answer, only slowly.
        if (fault != HttpReplyFault::None && fault != HttpReplyFault::Trickle) {
            {
                // Recorded first, since a silent reply may hold this thread until the client
                // leaves.
                std::lock_guard<std::mutex> lk(s_->mu);
                s_->records.push_back(rec);
            }
            s_->serve_fault(ch, fault);
            return;
        }
        Answer a = s_->handle(req, ch, rec);
        if (a.status == 0)
            return; // the peer went away during a long poll
        rec.status = a.status;
        rec.reply = a.body;
        std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + reason(a.status) + "\r\n";
        // A handler's own Content-Type replaces the JSON default, so the header is not sent twice.
        bool typed = false;
        for (const auto& h : a.headers)
            typed = typed || h.first == "Content-Type";
        if (!typed)
            out += "Content-Type: application/json\r\n";
        out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
        for (const auto& h : a.headers)
            out += h.first + ": " + h.second + "\r\n";
        bool close = a.close || !req.keep_alive;
        if (close)
            out += "Connection: close\r\n";
        out += "\r\n";
        // Content-Length above still names the full size. A cut body of 100 bytes is announced as
        // 100 and 50 are sent, so the client sees the connection end in the middle.
        if (a.delivery == kFeatureAnswerCut)
            out += a.body.substr(0, a.body.size() / 2);
        else
            out += a.body;
        // Repeats the complete message, headers and body, so the second copy reaches the client as
        // a reply it did not ask for.
        if (a.delivery == kFeatureAnswerTwice)
            out += out;
        {
            // Stored before the first byte is written, so a test that has received the reply also
            // finds its record.
            std::lock_guard<std::mutex> lk(s_->mu);
            s_->records.push_back(rec);
        }
        // One byte per write with a pause after each: at 10 ms a reply of 200 bytes takes about
        // two seconds. Shutdown and a departed client are looked for before each byte.
        if (fault == HttpReplyFault::Trickle) {
            for (char c : out) {
                if (s_->is_down() || peer_gone(ch.fd()) || !ch.write_all(std::string(1, c)))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(trickle_ms));
            }
            if (close)
                return;
            continue;
        }
        if (!ch.write_all(out) || close)
            return;
    }
}

bool HttpApi::State::is_down() const
{
    std::lock_guard<std::mutex> lk(mu);
    return down;
}

// Sends a misbehaving reply, or none. serve() returns right after it, so the connection is not
// used for another request.
void HttpApi::State::serve_fault(Channel& ch, HttpReplyFault fault)
{
    const std::string mb(1 << 20, 'a');
    switch (fault) {
    case HttpReplyFault::Silent:
        // The request is left unanswered, and this thread looks every 20 ms for a reason to stop.
        while (!is_down() && !peer_gone(ch.fd()))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    case HttpReplyFault::HugeBody: {
        if (!ch.write_all("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 104857600\r\n\r\n"))
            return;
        const std::string chunk(64 * 1024, '0');
        // 104857600 bytes in chunks of 65536 are 1600 writes. A client that gives up makes a write
        // fail, which ends the loop early.
        for (size_t sent = 0; sent < 104857600 && !is_down(); sent += chunk.size())
            if (!ch.write_all(chunk))
                return;
        return;
    }
    case HttpReplyFault::HugeBodyUnsized: {
        // Without a length the body runs to the end of the connection, so the client cannot learn
        // its size beforehand.
        if (!ch.write_all("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"))
            return;
        const std::string chunk(64 * 1024, '0');
        for (size_t sent = 0; sent < 104857600 && !is_down(); sent += chunk.size())
            if (!ch.write_all(chunk))
                return;
        return;
    }
    case HttpReplyFault::HugeHeader:
        ch.write_all("HTTP/1.1 200 OK\r\nX-Filler: " + mb + "\r\nContent-Length: 2\r\n\r\n{}");
        return;
    case HttpReplyFault::HugeChallenge:
        ch.write_all("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"" + mb +
                     "\", nonce=\"n\", qop=\"auth\"\r\nContent-Length: 0\r\n\r\n");
        return;
    default: // Close
        return;
    }
}

Answer HttpApi::State::challenge()
{
    // Stored before the reply is built, because check_digest refuses a nonce it does not find in
    // the set.
    std::string nonce = random_hex(16);
    {
        std::lock_guard<std::mutex> lk(mu);
        nonces.insert(nonce);
    }
    Answer a;
    a.status = 401;
    a.body = "{\"error_code\":\"unauthorized\"}";
    std::string alg = cfg.http_digest == DigestAlgorithm::Sha256 ? "SHA-256" : "MD5";
    a.headers.emplace_back("WWW-Authenticate", std::string("Digest realm=\"") + kRealm + "\", qop=\"auth\", nonce=\"" +
                                                   nonce + "\", opaque=\"" + random_hex(8) + "\", algorithm=" + alg);
    return a;
}

// Works out the response the client should have sent and compares the two. The algorithm used is
// noted in the record even when the check then fails.
bool HttpApi::State::check_digest(const Request& req, HttpRequestRecord& rec)
{
    std::map<std::string, std::string> p;
    if (!parse_digest(req.header("Authorization"), p))
        return false;
    // A client that names no algorithm means MD5, as the Digest scheme defines.
    std::string alg = p.count("algorithm") ? p["algorithm"] : "MD5";
    rec.digest_algorithm = alg;
    // Stays null unless the client's algorithm is the configured one, so a device set to SHA-256
    // refuses an MD5 answer.
    const EVP_MD* md = nullptr;
    if (lower(alg) == "md5" && cfg.http_digest == DigestAlgorithm::Md5)
        md = EVP_md5();
    else if (lower(alg) == "sha-256" && cfg.http_digest == DigestAlgorithm::Sha256)
        md = EVP_sha256();
    // uri must equal the target with its query, which ties the answer to this request. A missing
    // parameter reads as an empty string here, so a header without a realm fails.
    if (!md || p["username"] != cfg.user || p["realm"] != kRealm || p["uri"] != req.target)
        return false;
    {
        // A nonce meant for one use is taken out before the response is compared, so a wrong
        // password uses it up too. The lock ends with this block, ahead of password(), which may
        // call the outside source.
        std::lock_guard<std::mutex> lk(mu);
        if (!nonces.count(p["nonce"]))
            return false;
        // A device that wants a fresh nonce for every request challenges
        // each one anew, also on a connection that authenticated before.
        if (faults.digest_nonce_once)
            nonces.erase(p["nonce"]);
    }
    std::string ha1 = digest_hex(md, cfg.user + ":" + kRealm + ":" + password());
    std::string ha2 = digest_hex(md, req.method + ":" + req.target);
    std::string expect;
    // With qop the count and the client's nonce go into the hash; without it the older, shorter
    // form applies.
    if (p.count("qop")) {
        if (p["qop"] != "auth")
            return false;
        expect = digest_hex(md, ha1 + ":" + p["nonce"] + ":" + p["nc"] + ":" + p["cnonce"] + ":auth:" + ha2);
    } else {
        expect = digest_hex(md, ha1 + ":" + p["nonce"] + ":" + ha2);
    }
    // The empty test keeps a failed digest from matching an empty response.
    return !expect.empty() && lower(p["response"]) == expect;
}

std::optional<Answer> HttpApi::State::refuse_without_session(const Request& req, HttpRequestRecord& rec)
{
    // handle fills this in through check_session, so it must have run before any call to this
    // method.
    if (rec.session)
        return std::nullopt;
    if (rec.tls) {
        // The result is also written to the record, and a request without the header goes straight
        // to the challenge.
        rec.authorized = !rec.authorization.empty() && check_digest(req, rec);
        if (rec.authorized)
            return std::nullopt;
        return challenge();
    }
    return Answer{401, "{\"error_code\":\"session_invalid\"}", {}, false};
}

// Needs both the token header and a cookie of the same login; a token from one session with the
// cookie of another fails.
bool HttpApi::State::check_session(const Request& req)
{
    std::string token = req.header("X-csrftoken");
    std::string cookies = req.header("Cookie");
    if (token.empty() || cookies.empty())
        return false;
    std::lock_guard<std::mutex> lk(mu);
    size_t pos = 0;
    while (pos < cookies.size()) {
        size_t end = cookies.find(';', pos);
        if (end == std::string::npos)
            end = cookies.size();
        // Cookies are tried one at a time. For lg=en; session=ab the first is not a known session,
        // and the second is looked up without its leading space.
        auto it = sessions.find(trim(cookies.substr(pos, end - pos)));
        if (it != sessions.end() && it->second == token)
            return true;
        pos = end + 1;
    }
    return false;
}

Answer HttpApi::State::event_check(const Request& req, Channel& ch)
{
    (void)req;
    // A negative setting means the default of 1000 ms, passed through the test time scale. Zero
    // skips the wait and answers at once.
    const long long hold = cfg.http_event_hold_ms >= 0 ? cfg.http_event_hold_ms : zt::scaled_ms(1000);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(hold);
    std::unique_lock<std::mutex> lk(mu);
    // Held until an event comes, the hold passes, or the client leaves.
    while (events.empty() && !down && std::chrono::steady_clock::now() < until) {
        // The wait gives up mu, so push_event can get in. It lasts 50 ms at most because a client
        // that leaves does not signal the condition variable and has to be looked for.
        events_cv.wait_for(lk, std::chrono::milliseconds(50));
        if (peer_gone(ch.fd()))
            return Answer{0, {}, {}, true};
    }
    if (down)
        return Answer{0, {}, {}, true};
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = "success";
    Json::Value& data = root["data"];
    data = Json::Value(Json::objectValue);
    if (!faults.event_without_position) {
        if (faults.reader_id)
            data["reader_id"] = *faults.reader_id;
        else
            data["reader_id"] = 1;
        // Counts the replies that carry a position, starting at 1; it does not count events.
        data["sequence"] = Json::UInt64(++sequence);
        data["lap_number"] = 0;
    }
    Json::Value list(Json::arrayValue);
    // The whole queue goes into this reply and is emptied under the lock, so two clients asking at
    // once do not both get an event. When the hold passed without one, the list is empty and the
    // result is still success.
    while (!events.empty()) {
        list.append(events.front());
        events.pop_front();
    }
    data["alarm_list"] = list;
    return Answer{200, json_text(root), {}, false};
}

Answer HttpApi::State::scripted_answer(const HttpScriptedAnswer& s, const Request& req, Channel& ch,
                                       HttpRequestRecord& rec)
{
    // Credentials come before the delay, so a refused request is answered at once. With neither
    // scheme chosen the answer needs no login.
    if (s.auth == HttpScriptedAnswer::Auth::Digest) {
        rec.authorized = !rec.authorization.empty() && check_digest(req, rec);
        if (!rec.authorized)
            return challenge();
    } else if (s.auth == HttpScriptedAnswer::Auth::Basic) {
        rec.authorized = HttpScripted::basic_matches(rec.authorization, cfg.user, password());
        if (!rec.authorized)
            return Answer{401, "", {{"WWW-Authenticate", std::string("Basic realm=\"") + kRealm + "\""}}, false};
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.delay_ms);
    // Slept in steps of 10 ms, so a long scripted delay still ends soon after a shutdown or when
    // the client leaves.
    while (std::chrono::steady_clock::now() < until) {
        if (is_down() || peer_gone(ch.fd()))
            return Answer{0, {}, {}, true};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Answer{s.status, s.body, s.headers, false};
}

// Finds the answer by trying the sources in a fixed order, where the first that knows the path
// wins. Moving a block changes which source has priority and, for several paths, whether a login
// is asked for.
Answer HttpApi::State::handle(const Request& req, Channel& ch, HttpRequestRecord& rec)
{
    // One copy serves the whole request, so a set_faults call in the middle does not mix old and
    // new settings.
    HttpFaults f;
    {
        std::lock_guard<std::mutex> lk(mu);
        f = faults;
    }
    std::string path = req.target.substr(0, req.target.find('?'));
    if (req.method != "GET" && req.method != "POST")
        return Answer{404, "", {}, false};
    // Worked out for each GET or POST before a path is looked at, because refuse_without_session
    // and the record both use it.
    rec.session = check_session(req);
    if (f.tls_not_found && rec.tls)
        return Answer{404, "", {}, false};
    // A fixed body is returned without a login check and hides the built-in answer for its path.
    // The login path is left out so that the Digest exchange still takes place.
    if (path != "/API/Web/Login") {
        auto body = f.bodies.find(path);
        if (body != f.bodies.end())
            return Answer{200, body->second, {}, false};
    }

    // A device waiting for its first password says so until one is set.
    const bool first_login = f.first_login && !first_login_flow.password();
    // An account still on its factory password takes a new one by the same set.
    const bool takes_password = first_login || (f.factory_password_set && password() == factory_password);
    if (auto a = first_login_flow.handle(path, req.body, cfg.user, takes_password, f.first_login_clear)) {
        // After a successful set the new password is passed on to the shared source, because
        // password() asks that source first and would otherwise still return the old one.
        if (path == "/API/FirstLogin/Password/Set" && a->first == 200 && password_source.set)
            if (auto p = first_login_flow.password())
                password_source.set(*p);
        return Answer{a->first, a->second, {}, false};
    }
    if (path == "/API/Login/Range") {
        if (f.range_not_found)
            return Answer{404, "", {}, false};
        // Answered without a login, since a client reads here whether a first password is needed
        // before it can log in.
        Json::Value root(Json::objectValue);
        root["version"] = "1.0";
        root["result"] = "success";
        Json::Value& d = root["data"];
        d["first_login_flag"] = first_login;
        d["password_enc"] = !f.first_login_clear;
        d["default_username"] = cfg.user;
        d["support_recover_password"] = true;
        d["use_recover_password"] = false;
        return Answer{200, json_text(root), {}, false};
    }
    if (path == "/API/Web/Login") {
        // A login takes two requests: the first, without credentials, gets the nonce, and the
        // second is checked against it.
        if (rec.authorization.empty())
            return challenge();
        rec.authorized = check_digest(req, rec);
        if (!rec.authorized)
            return challenge();
        // Reported after the credentials have passed, so a wrong password still gets a challenge
        // and not this error.
        if (!f.login_error.empty()) {
            Json::Value e(Json::objectValue);
            e["version"] = "1.0";
            e["result"] = "failed";
            e["error_code"] = f.login_error;
            return Answer{400, json_text(e), {}, false};
        }
        // Each login makes a new pair and leaves earlier sessions valid. The client must send both
        // back: the cookie by itself does not pass check_session.
        std::string cookie = "session=" + random_hex(16);
        std::string token = random_hex(16);
        {
            std::lock_guard<std::mutex> lk(mu);
            sessions[cookie] = token;
        }
        Answer a{200, "{\"version\":\"1.0\",\"result\":\"success\",\"data\":{}}", {}, false};
        a.headers.emplace_back("Set-Cookie", cookie + "; path=/; HttpOnly");
        a.headers.emplace_back("X-csrftoken", token);
        return a;
    }

    // The device's own web page for a management program: logged in only
    // with the session, token and language cookies of a current login.
    if (path == "/" && req.method == "GET" && req.target.find("vms=1") != std::string::npos) {
        // The jar holds the values and names collects the cookie names for the log, which thus
        // shows no session or token value. A repeated cookie keeps its last value.
        std::map<std::string, std::string> jar;
        std::string names;
        const std::string cookies = req.header("Cookie");
        size_t pos = 0;
        while (pos < cookies.size()) {
            size_t end = cookies.find(';', pos);
            if (end == std::string::npos)
                end = cookies.size();
            const std::string pair = trim(cookies.substr(pos, end - pos));
            const size_t eq = pair.find('=');
            if (eq != std::string::npos && eq > 0) {
                jar[pair.substr(0, eq)] = pair.substr(eq + 1);
                names += (names.empty() ? "" : " ") + pair.substr(0, eq);
            }
            pos = end + 1;
        }
        bool in = false;
        {
            std::lock_guard<std::mutex> lk(mu);
            // The jar has the bare value, so the prefix is put back to form the key of sessions.
            // The token must be the one given out with that session, and a language cookie must be
            // present.
            auto it = sessions.find("session=" + jar["session"]);
            in = !jar["session"].empty() && it != sessions.end() && !jar["token"].empty() && it->second == jar["token"] &&
                 !jar["lg"].empty();
        }
        if (cfg.print_live_log)
            std::fprintf(stderr, "devsim %s: own web page, cookies: %s, %s\n", cfg.name.c_str(), names.c_str(),
                         in ? "logged in" : "not logged in");
        const std::string body = std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") +
                                 cfg.name + "</title></head><body><h1 id=\"state\">" +
                                 (in ? "Logged in" : "Please log in") + "</h1><p id=\"user\">" +
                                 (in ? cfg.user : std::string()) + "</p></body></html>";
        return Answer{200, body, {{"Content-Type", "text/html; charset=utf-8"}}, false};
    }
    // The web server's media-port page needs no login.
    if (path == "/new-cgi-bin/mediaport.cgi" && req.method == "GET")
        return Answer{200, mediaport_page(cfg), {}, false};
    // The base information: over HTTP for the session of a login (cookie
    // and CSRF token), over HTTPS, where a client sends neither, for the
    // account by Digest.
    if (path == "/API/SystemInfo/Base/Get") {
        if (rec.tls) {
            rec.authorized = !rec.authorization.empty() && check_digest(req, rec);
            if (!rec.authorized)
                return challenge();
        } else if (!rec.session) {
            return Answer{401, "{\"error_code\":\"session_invalid\"}", {}, false};
        }
        Json::Value root(Json::objectValue);
        root["version"] = "1.0";
        root["result"] = "success";
        root["data"] = http_base_info(cfg);
        return Answer{200, json_text(root), {}, false};
    }

    // Everything else belongs to a logged-in session.
    if (auto a = http_upgrade_answer(cfg, path)) {
        if (auto refused = refuse_without_session(req, rec))
            return *refused;
        return Answer{a->first, a->second, {}, false};
    }
    if (HttpTags::serves(path)) {
        if (auto refused = refuse_without_session(req, rec))
            return *refused;
        // The delay starts after the login check, so a refused client does not wait, and
        // tags.handle runs after it, so a client that left meanwhile changes nothing.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(tags.delay_ms());
        while (std::chrono::steady_clock::now() < until) {
            if (is_down() || peer_gone(ch.fd()))
                return Answer{0, {}, {}, true};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        auto a = tags.handle(path, req.body);
        return Answer{a.first, a.second, {}, false};
    }
    if (session_first && session_first(path))
        if (auto refused = refuse_without_session(req, rec))
            return *refused;
    // Handed to the feature handler, so one that holds its answer can notice that nobody is
    // waiting for it.
    const std::function<bool()> gone = [this, &ch] { return is_down() || peer_gone(ch.fd()); };
    if (auto a = feature_paths ? feature_paths(path, req.body, gone) : std::nullopt) {
        // This and the two values below are markers in the status field, not HTTP statuses, and
        // must be caught before the general return.
        if (a->first == kFeatureClientGone)
            return Answer{0, {}, {}, true};
        if (auto refused = refuse_without_session(req, rec))
            return *refused;
        if (a->first == kFeatureAnswerCut || a->first == kFeatureAnswerTwice)
            return Answer{200, a->second, {}, true, a->first}; // the connection closes after either
        return Answer{a->first, a->second, {}, false};
    }
    // Stands ahead of the channel settings, the names and the known paths, so a script can replace
    // those; the blocks above still win over it.
    if (auto s = scripted.find(path))
        return scripted_answer(*s, req, ch, rec);
    // Some settings paths are served without a login and are tried before the general case, which
    // asks for one.
    if (auto a = HttpChannelSettings::sessionless(path) ? channel_settings->handle(path, req.body) : std::nullopt)
        return Answer{a->first, a->second, {}, false};
    if (auto a = channel_settings->handle(path, req.body)) {
        if (auto refused = refuse_without_session(req, rec))
            return *refused;
        return Answer{a->first, a->second, {}, false};
    }
    if (osd->serves(path)) {
        // Checked first: a refused set changes no name.
        if (auto refused = refuse_without_session(req, rec))
            return *refused;
        auto a = osd->handle(path, req.body);
        return Answer{a->first, a->second, {}, false};
    }
    static const char* const kKnown[] = {"/API/Login/ChannelInfo/Get", "/API/Login/DeviceInfo/Get", "/API/Login/Heartbeat",
                                         "/API/SystemConfig/General/Get", "/API/Event/Check", "/API/switch/Event/Check",
                                         "/API/Web/Get_Private_Key"};
    // An unknown path gets 404 before the session is looked at, so a client without a login is not
    // challenged for it.
    if (std::find(std::begin(kKnown), std::end(kKnown), path) == std::end(kKnown))
        return Answer{404, "", {}, false};
    if (auto refused = refuse_without_session(req, rec))
        return *refused;

    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = "success";
    if (path == "/API/Login/ChannelInfo/Get") {
        root["data"] = http_channel_info(cfg);
    } else if (path == "/API/Login/DeviceInfo/Get") {
        root["data"] = http_device_info(cfg);
        // The member is removed instead of set to false, so the reply looks like that of a device
        // that does not know the field.
        if (face_ops_off)
            root["data"].removeMember("support_face_config");
    } else if (path == "/API/Login/Heartbeat") {
        if (f.heartbeat_not_found)
            return Answer{404, "", {}, false};
        root["data"] = Json::Value(Json::objectValue);
    } else if (path == "/API/SystemConfig/General/Get") {
        root["data"]["device_name"] = cfg.name;
        root["data"]["device_id"] = cfg.serial;
    } else if (path == "/API/Web/Get_Private_Key") {
        Json::Value body;
        // A missing or non-integral number gives one key. Others are held between 1 and 8, so 0
        // becomes 1 and 20 becomes 8.
        int number = 1;
        if (json_parse(req.body, body) && body.isObject() && body["number"].isIntegral())
            number = std::clamp(body["number"].asInt(), 1, 8);
        Json::Value keys(Json::arrayValue);
        for (int i = 0; i < number; ++i) {
            std::string id;
            {
                // The counter is shared by the connections and raised under the lock, so two
                // requests at once do not get the same id.
                std::lock_guard<std::mutex> lk(mu);
                id = "devsim-key-" + std::to_string(++keys_given);
            }
            std::string key = random_hex(32);
            // Registered before the reply goes out, so the key is in place by the time the client
            // can use it. The callback runs without mu held.
            if (add_key)
                add_key(id, key);
            Json::Value k(Json::objectValue);
            k["id"] = id;
            k["key"] = key;
            keys.append(k);
        }
        root["id_keys"] = keys;
    } else {
        // Of the known paths, the two event checks are what remains here. They build their own
        // reply, so root is dropped.
        return event_check(req, ch);
    }
    return Answer{200, json_text(root), {}, false};
}

} // namespace zt_devsim
