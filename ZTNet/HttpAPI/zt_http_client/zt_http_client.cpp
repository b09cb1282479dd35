#include "zt_http_client.h"
#include "util/net_log.h"

#include "HttpAPI/Net/src/io_service_pool.h"
#include "HttpAPI/Net/src/zt_net_log.h"
#include "HttpAPI/Net/src/zt_time_scale.h"
#include "cert_pins.h"
#include "http_auth.h"
#include "http_wire.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace zt {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

// ---------------------------------------------------------------------------
// Error category

namespace {

// A request target as logged: the path, and of the query only its names.
// Callers put tokens and passwords into queries; values never reach a log.
std::string shown_target(const std::string& target)
{
    const size_t q = target.find('?');
    if (q == std::string::npos)
        return target;
    std::string out = target.substr(0, q + 1);
    size_t a = q + 1;
    while (a <= target.size()) {
        size_t b = target.find('&', a);
        if (b == std::string::npos)
            b = target.size();
        const std::string part = target.substr(a, b - a);
        const size_t eq = part.find('=');
        if (a > q + 1)
            out += '&';
        out += eq == std::string::npos ? part : part.substr(0, eq) + "=***";
        a = b + 1;
    }
    return out;
}

class http_err_category_impl : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "http_err_category"; }
    std::string message(int v) const override
    {
        switch (static_cast<http_err>(v)) {
        case http_err::operation_success: return "operation_success";
        case http_err::operation_fail: return "operation_fail";
        case http_err::unknown_err: return "unknown_err";
        case http_err::scheme_err: return "scheme_err";
        case http_err::resolve_err: return "resolve_err";
        case http_err::connect_err: return "connect_err";
        case http_err::connect_timeout: return "connect_timeout";
        case http_err::handshake_err: return "handshake_err";
        case http_err::write_err: return "write_err";
        case http_err::write_timeout: return "write_timeout";
        case http_err::read_err: return "read_err";
        case http_err::read_timeout: return "read_timeout";
        case http_err::shutdown_err: return "shutdown_err";
        case http_err::generate_auth_err: return "generate_auth_err";
        case http_err::new_err: return "new_err";
        case http_err::app_stopped: return "app_stopped";
        case http_err::cert_changed: return "cert_changed";
        }
        return "unknown_err";
    }
};

bool ieq(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool icontains(const std::string& hay, const char* needle)
{
    size_t n = std::strlen(needle);
    for (size_t i = 0; i + n <= hay.size(); ++i) {
        size_t k = 0;
        while (k < n && std::tolower(static_cast<unsigned char>(hay[i + k])) == needle[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// The one TLS context of the process. Devices run old firmware: allow
// TLS 1.2 servers without secure renegotiation and with small keys or old
// signature hashes; the certificate itself is pinned per device instead of
// being checked against a chain, because device certificates are self-signed.
ssl::context& tls_context()
{
    static ssl::context* ctx = [] {
        auto* c = new ssl::context(ssl::context::tls_client);
        SSL_CTX* h = c->native_handle();
        SSL_CTX_set_options(h, SSL_OP_ALL | SSL_OP_NO_SSLv3 | SSL_OP_LEGACY_SERVER_CONNECT);
        SSL_CTX_set_min_proto_version(h, TLS1_2_VERSION);
        SSL_CTX_set_cipher_list(h, "DEFAULT:@SECLEVEL=0");
        c->set_verify_mode(ssl::verify_none);
        return c;
    }();
    return *ctx;
}

// Services that are no devices (a vendor's web service) are checked the
// standard way: the chain against the system's trusted roots (OpenSSL's
// SSL_CERT_FILE and SSL_CERT_DIR move them) and the name or address asked for.
ssl::context& verified_tls_context()
{
    static ssl::context* ctx = [] {
        auto* c = new ssl::context(ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(c->native_handle(), TLS1_2_VERSION);
        boost::system::error_code ec;
        c->set_default_verify_paths(ec);
        c->set_verify_mode(ssl::verify_peer);
        return c;
    }();
    return *ctx;
}

int clamp_timeout(int seconds, int fallback)
{
    if (seconds == 0)
        return fallback;
    return seconds < 1 ? 1 : (seconds > 3599 ? 3599 : seconds);
}

// The socket of a kept connection, driven from a blocked caller's thread with
// plain system calls and a deadline; asio's objects are never touched here.
// While a caller holds it the socket blocks (send and receive time-outs set
// to the read time-out): the read that waits for the reply is one call.
class direct_stream {
public:
    explicit direct_stream(int fd) : fd_(fd) {}

    void expires_after(std::chrono::milliseconds d) { deadline_ = std::chrono::steady_clock::now() + d; }

    // Head and body in one call where the socket takes them.
    void write(const std::string& head, const char* body, size_t body_size, error_code& ec)
    {
        iovec iov[2] = {{const_cast<char*>(head.data()), head.size()}, {const_cast<char*>(body), body_size}};
        msghdr m{};
        m.msg_iov = iov;
        m.msg_iovlen = body_size ? 2 : 1;
        ec = {};
        while (m.msg_iovlen > 0) {
            if (past_deadline(ec))
                return;
            const ssize_t n = ::sendmsg(fd_, &m, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ec = errno == EAGAIN || errno == EWOULDBLOCK ? error_code(beast::error::timeout)
                                                            : error_code(errno, boost::system::system_category());
                return;
            }
            sent_ = true;
            size_t done = static_cast<size_t>(n);
            while (m.msg_iovlen > 0 && done >= m.msg_iov[0].iov_len) {
                done -= m.msg_iov[0].iov_len;
                ++m.msg_iov;
                --m.msg_iovlen;
            }
            if (m.msg_iovlen > 0) {
                m.msg_iov[0].iov_base = static_cast<char*>(m.msg_iov[0].iov_base) + done;
                m.msg_iov[0].iov_len -= done;
            }
        }
    }

    // Some bytes into p; 0 with eof when the peer closed.
    size_t read_some(char* p, size_t size, error_code& ec)
    {
        ec = {};
        // The first read after a send waits in the call itself (the receive
        // time-out is the read time-out); later ones wait for what is left.
        const bool first = sent_;
        sent_ = false;
        for (;;) {
            if (!first && !wait_readable(ec))
                return 0;
            const ssize_t n = ::recv(fd_, p, size, 0);
            if (n > 0)
                return static_cast<size_t>(n);
            if (n == 0) {
                ec = asio::error::eof;
                return 0;
            }
            if (errno == EINTR)
                continue;
            ec = errno == EAGAIN || errno == EWOULDBLOCK ? error_code(beast::error::timeout)
                                                        : error_code(errno, boost::system::system_category());
            return 0;
        }
    }

private:
    bool past_deadline(error_code& ec) const
    {
        if (std::chrono::steady_clock::now() < deadline_)
            return false;
        ec = beast::error::timeout;
        return true;
    }

    // Until the socket is readable or the deadline passes; an error or a
    // hang-up shows in the call that follows.
    bool wait_readable(error_code& ec)
    {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ec = beast::error::timeout;
                return false;
            }
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count()));
            if (r > 0)
                return true;
            if (r < 0 && errno != EINTR) {
                ec = error_code(errno, boost::system::system_category());
                return false;
            }
        }
    }

    int fd_;
    bool sent_ = false; // bytes sent since the last read
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now();
};

// The client whose blocking post the calling thread is driving (its
// callback included), so that a post or stop from that callback does not
// wait for itself.
thread_local const void* t_lender = nullptr;

} // namespace

const boost::system::error_category& http_err_category()
{
    static const http_err_category_impl cat;
    return cat;
}

error_code make_error(http_err e) { return error_code(static_cast<int>(e), http_err_category()); }

std::string http_reply::header(const std::string& name) const
{
    for (auto& f : fields)
        if (ieq(f.first, name))
            return f.second;
    return {};
}

bool http_reply::has_header(const std::string& name) const
{
    for (auto& f : fields)
        if (ieq(f.first, name))
            return true;
    return false;
}

// ---------------------------------------------------------------------------

class private_client;

class http_client_impl : public http_client, public std::enable_shared_from_this<http_client_impl> {
public:
    explicit http_client_impl(bool post_method);
    ~http_client_impl() override;

    void set_login_param(login_param&& param) override;
    void post(client_info&& info, http_callback&& cb, bool reset_address) override;
    void async_post(client_info&& info, http_callback&& cb) override { enqueue(std::move(info), std::move(cb), false); }
    void async_get(client_info&& info, http_callback&& cb) override { enqueue(std::move(info), std::move(cb), false); }
    void stop() override;

    // Called by the connection, on the service thread.
    void deliver(const std::string& target, const http_reply& reply);
    void finish(const std::string& target, const error_code& result, const error_code& cause);
    const char* shown_address() const { return display_.empty() ? address_.c_str() : display_.c_str(); }

    struct request {
        client_info info;
        http_callback cb;
        bool reset = false;
    };

    io_service* svc_;
    tcp::resolver resolver_;
    tcp::resolver::results_type results_;
    // Written under mu_; read without it by the steps of a request.
    std::atomic<bool> app_running_{false};
    std::string address_;
    uint32_t port_ = 0;
    std::string user_, password_, display_;
    unsigned char extension_[256] = {};
    const bool post_;
    std::weak_ptr<private_client> conn_;
    error_code neutral_;

private:
    void enqueue(client_info&& info, http_callback&& cb, bool reset);
    void pump();
    void start(request& r);
    void log_start(const client_info& info, const char* step) const;
    void new_connection(client_info&& info);
    void take_callback(const error_code& result, const error_code& cause, const http_reply& reply);
    std::shared_ptr<private_client> lend(const client_info& info, bool reset);
    void give_back();

    friend class private_client;
    // mu_ guards the queue, the turn and conn_ (the service thread writes it
    // under mu_, a caller of a blocking post reads it under mu_); the caller
    // of a blocking post can take the turn from its own thread (lend).
    std::mutex mu_;
    std::deque<request> queue_;
    int posted_ = 0;    // requests on their way into queue_
    bool busy_ = false; // a request is in progress; cb_ is its callback
    // A caller's thread drives the request on the kept connection lend_fd_;
    // stop waits until it is done.
    bool lent_ = false;
    int lend_fd_ = -1;
    std::condition_variable lend_cv_;
    http_callback cb_;
};

class private_client : public std::enable_shared_from_this<private_client> {
public:
    private_client(std::shared_ptr<http_client_impl> owner, client_info&& info)
        : svc_(owner->svc_), owner_(std::move(owner)), target_(std::move(info.target)),
          body_(std::move(info.body)), https_(info.https != 0), verify_(info.https != 0 && info.verify_peer != 0), post_(owner_->post_),
          get_with_body_(info.get_with_body != 0),
          debug_(info.debug[0] ? std::string(info.debug, strnlen(info.debug, sizeof info.debug)) : "empty"),
          writer_(owner_->address_), hold_(svc_->context()), connect_timeout_(clamp_timeout(info.connect_timeout, 5)),
          read_timeout_(clamp_timeout(info.read_timeout, 15))
    {
    }

    void start()
    {
        hold_.cancel();
        hold_.expires_at(asio::steady_timer::time_point::max());
        hold_.async_wait([self = shared_from_this()](const error_code&) {});
        begin_request();
        connect();
    }

    // The next request on this open connection.
    void send(client_info&& info)
    {
        attach();
        take(std::move(info));
        write();
    }

    ~private_client()
    {
        if (detached_fd_ >= 0)
            ::close(detached_fd_);
        delete spare_.load();
    }

    enum class direct_end {
        reported,    // the request ended and its callback ran
        handed_over, // it needs a new connection: resume() on the service thread
        stopped,     // the client was stopped: stop reports it
    };

    // The next request on this idle kept connection, driven by the thread of
    // a blocking post while the client lent it the turn: the same steps as
    // write() to on_read() without the two hand-overs to the service thread
    // and back. Nothing of this connection is touched after the callback.
    direct_end send_direct(client_info&& info)
    {
        take(std::move(info));
        direct_ = true;
        detach();
        direct_stream s(native_fd());
        for (;;) {
            if (!build_request())
                return direct_fail(http_err::write_err, make_error_code(boost::system::errc::invalid_argument));
            error_code ec;
            s.expires_after(zt::scaled(std::chrono::seconds(read_timeout_)));
            s.write(head_, body_.data(), post_ ? body_.size() : 0, ec);
            if (!owner_->app_running_)
                return direct_stopped();
            if (ec)
                return direct_fail(ec == beast::error::timeout ? http_err::write_timeout : http_err::write_err, ec);
            s.expires_after(zt::scaled(std::chrono::seconds(read_timeout_)));
            auto st = begin_read();
            while (st == http_wire::reply_reader::status::more) {
                char* room = reader_.space();
                const size_t n = s.read_some(room, reader_.space_size(), ec);
                if (ec && ec != asio::error::eof)
                    break;
                ec = {};
                st = reader_.received(n);
            }
            if (!owner_->app_running_)
                return direct_stopped();
            if (ec)
                return direct_fail(ec == beast::error::timeout ? http_err::read_timeout : http_err::read_err, ec);
            if (st == http_wire::reply_reader::status::failed)
                return direct_fail(http_err::read_err, reader_.error());
            const bool keep = reader_.keep_alive();
            if (reading_->status != 401) {
                take_reply(keep);
                return direct_end::reported;
            }
            if (!answer(*reading_))
                return direct_fail(http_err::generate_auth_err, neutral_);
            if (!keep) {
                direct_ = false;
                return direct_end::handed_over;
            }
        }
    }

    // A request handed over by send_direct.
    void resume()
    {
        if (!closed_)
            reconnect();
    }

    bool idle() const { return !closed_ && !op_pending_ && !write_pending_; }
    bool https() const { return https_; }
    bool verifies() const { return verify_; }
    int native_fd()
    {
        return detached_fd_ >= 0 ? detached_fd_ : beast::get_lowest_layer(*stream_).socket().native_handle();
    }

    void close()
    {
        {
            // Under the client's lock: a caller looking for a kept
            // connection to lend sees it open or not at all.
            std::lock_guard<std::mutex> lk(owner_->mu_);
            if (closed_)
                return;
            closed_ = true;
            if (owner_->conn_.lock().get() == this)
                owner_->conn_.reset();
        }
        // asio's objects are the service thread's.
        if (direct_)
            asio::post(svc_->context(), [self = shared_from_this()] { self->release(); });
        else
            release();
    }

private:
    using stream_type = beast::ssl_stream<beast::tcp_stream>;

    // Out of the service's reactor while callers' threads drive the
    // connection: registered, every reply would also wake the service thread
    // (asio watches a socket's readiness whether or not it waits on it).
    // Blocking meanwhile, with the read time-out on its calls: a caller waits
    // for the reply inside its receive instead of in a poll before it.
    // Only on an idle connection whose turn a caller holds.
    void detach()
    {
        if (detached_fd_ >= 0)
            return;
        auto& sock = beast::get_lowest_layer(*stream_).socket();
        error_code ec;
        const tcp::endpoint local = sock.local_endpoint(ec);
        if (ec)
            return;
        const int fd = sock.release(ec);
        if (ec)
            return;
        protocol_ = local.protocol();
        detached_fd_ = fd;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        const auto limit = zt::scaled(std::chrono::seconds(read_timeout_));
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
        tv.tv_usec = static_cast<suseconds_t>(limit.count() % 1000 * 1000);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }

    // Back into the reactor before the service thread's own steps use the
    // socket. A socket that cannot be taken back is closed: the steps then
    // fail as on a closed connection.
    void attach()
    {
        if (detached_fd_ < 0)
            return;
        const int fd = detached_fd_;
        detached_fd_ = -1;
        // The reactor's steps never block.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        error_code ec;
        beast::get_lowest_layer(*stream_).socket().assign(protocol_, fd, ec);
        if (ec)
            ::close(fd);
    }

    void release()
    {
        hold_.cancel();
        if (!stream_)
            return;
        attach();
        auto& tcp_layer = beast::get_lowest_layer(*stream_);
        tcp_layer.cancel();
        if (op_pending_ || write_pending_)
            return;
        if (https_ && connected_) {
            tcp_layer.expires_after(zt::scaled(std::chrono::seconds(read_timeout_)));
            stream_->async_shutdown([self = shared_from_this()](const error_code&) {
                error_code ignored;
                beast::get_lowest_layer(*self->stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
            });
        } else {
            error_code ignored;
            tcp_layer.socket().shutdown(tcp::socket::shutdown_both, ignored);
        }
    }

    void take(client_info&& info)
    {
        target_ = std::move(info.target);
        body_ = std::move(info.body);
        get_with_body_ = info.get_with_body != 0;
        debug_ = info.debug[0] ? std::string(info.debug, strnlen(info.debug, sizeof info.debug)) : "empty";
        begin_request();
    }

    // The caller's thread leaves the connection as it is; stop reports the
    // request and closes the connection on the service thread.
    direct_end direct_stopped()
    {
        direct_ = false;
        return direct_end::stopped;
    }

    direct_end direct_fail(http_err result, const error_code& cause)
    {
        // Closed before the callback, so a request that the callback starts
        // never lands on this connection.
        close();
        direct_ = false;
        const std::string target = target_;
        owner_->finish(target, make_error(result), cause);
        return direct_end::reported;
    }

    // Fields and the Authorization of one request never leak into the next:
    // an old challenge's answer would be refused, and a cleared session must
    // not be sent again.
    void begin_request()
    {
        authorization_.clear();
        auth_sent_ = 0;
    }

    void connect()
    {
        if (owner_->results_.empty()) {
            fail(http_err::connect_err, make_error_code(boost::system::errc::address_not_available));
            return;
        }
        ++connect_count_;
        connected_ = false;
        if (detached_fd_ >= 0) {
            ::close(detached_fd_);
            detached_fd_ = -1;
        }
        reader_.clear();
        stream_.reset(new stream_type(svc_->context(), verify_ ? verified_tls_context() : tls_context()));
        op_pending_ = true;
        auto& tcp_layer = beast::get_lowest_layer(*stream_);
        tcp_layer.expires_after(zt::scaled(std::chrono::seconds(connect_timeout_)));
        tcp_layer.async_connect(owner_->results_, [self = shared_from_this()](const error_code& ec, const tcp::endpoint&) {
            self->on_connect(ec);
        });
    }

    void on_connect(const error_code& ec)
    {
        op_pending_ = false;
        if (!owner_->app_running_)
            return fail(http_err::app_stopped, neutral_);
        if (ec == beast::error::timeout)
            return fail(http_err::connect_timeout, ec);
        if (ec)
            return fail(http_err::connect_err, ec);
        connected_ = true;
        if (owner_->extension_[0] == 1 && !target_.empty()) {
            std::string text = target_ + ", dgb_msg:" + debug_;
            if (text.size() > 255)
                text.resize(255);
            uint32_t len = static_cast<uint32_t>(text.size() + 1);
            prefix_ = "ZTP2PMSG";
            for (int i = 0; i < 4; ++i)
                prefix_ += static_cast<char>((len >> (8 * i)) & 0xFF);
            prefix_ += text;
            prefix_ += '\0';
            write_pending_ = true;
            asio::async_write(beast::get_lowest_layer(*stream_), asio::buffer(prefix_),
                              [self = shared_from_this()](const error_code& e, size_t) {
                                  self->write_pending_ = false;
                                  if (!self->owner_->app_running_)
                                      return self->fail(http_err::app_stopped, self->neutral_);
                                  if (e)
                                      return self->fail(http_err::write_err, e);
                                  self->after_connect();
                              });
            return;
        }
        after_connect();
    }

    void after_connect()
    {
        if (!https_)
            return write();
        // Send the name for servers that pick their certificate by it.
        error_code ec;
        asio::ip::make_address(owner_->address_, ec);
        if (ec)
            SSL_set_tlsext_host_name(stream_->native_handle(), owner_->address_.c_str());
        if (verify_) {
            X509_VERIFY_PARAM* vp = SSL_get0_param(stream_->native_handle());
            const int set = ec ? X509_VERIFY_PARAM_set1_host(vp, owner_->address_.c_str(), 0)
                               : X509_VERIFY_PARAM_set1_ip_asc(vp, owner_->address_.c_str());
            if (set != 1)
                return fail(http_err::handshake_err, neutral_);
        }
        op_pending_ = true;
        stream_->async_handshake(ssl::stream_base::client, [self = shared_from_this()](const error_code& e) {
            self->op_pending_ = false;
            if (!self->owner_->app_running_)
                return self->fail(http_err::app_stopped, self->neutral_);
            if (e)
                return self->fail(http_err::handshake_err, e);
            if (!self->verify_ && !self->check_pin())
                return self->fail(http_err::cert_changed, self->neutral_);
            self->write();
        });
    }

    bool check_pin()
    {
        X509* cert = SSL_get1_peer_certificate(stream_->native_handle());
        std::string fingerprint;
        if (cert) {
            unsigned char md[32];
            unsigned int n = 0;
            if (X509_digest(cert, EVP_sha256(), md, &n) == 1) {
                static const char* hex = "0123456789abcdef";
                for (unsigned int i = 0; i < n; ++i) {
                    fingerprint += hex[md[i] >> 4];
                    fingerprint += hex[md[i] & 15];
                }
            }
            X509_free(cert);
        }
        // A P2P device is reached through a local tunnel port that changes
        // from one tunnel to the next; its device id does not.
        const bool p2p = !owner_->display_.empty() && owner_->display_ != owner_->address_;
        std::string key = p2p ? "id:" + owner_->display_ : owner_->address_ + ":" + std::to_string(owner_->port_);
        if (cert_pins::check(key, fingerprint))
            return true;
        zt_net_log(ZT_LOG_ERR, ZT_LOG_CERT,
                   "===[ip:%s, this:%p]: certificate of %s changed, connection refused\n",
                   owner_->shown_address(), static_cast<void*>(owner_.get()), key.c_str());
        return false;
    }

    // The head of the current request into head_; false when a piece of it
    // would break the head.
    bool build_request()
    {
        return writer_.write(head_, post_ && !get_with_body_ ? "POST" : "GET", target_, post_, body_.size(),
                             owner_->cookie, owner_->csrf_token, authorization_);
    }

    void write()
    {
        if (!build_request())
            return fail(http_err::write_err, make_error_code(boost::system::errc::invalid_argument));
        write_pending_ = true;
        auto& tcp_layer = beast::get_lowest_layer(*stream_);
        tcp_layer.expires_after(zt::scaled(std::chrono::seconds(read_timeout_)));
        auto done = [self = shared_from_this()](const error_code& ec, size_t) { self->on_write(ec); };
        const std::array<asio::const_buffer, 2> pieces{asio::buffer(head_),
                                                       asio::buffer(body_.data(), post_ ? body_.size() : 0)};
        if (https_)
            asio::async_write(*stream_, pieces, std::move(done));
        else
            asio::async_write(tcp_layer, pieces, std::move(done));
    }

    void on_write(const error_code& ec)
    {
        write_pending_ = false;
        if (!owner_->app_running_)
            return fail(http_err::app_stopped, neutral_);
        if (ec == beast::error::timeout)
            return fail(http_err::write_timeout, ec);
        if (ec)
            return fail(http_err::write_err, ec);
        op_pending_ = true;
        beast::get_lowest_layer(*stream_).expires_after(zt::scaled(std::chrono::seconds(read_timeout_)));
        const auto st = begin_read();
        if (st != http_wire::reply_reader::status::more)
            return on_read(error_code(), st);
        read_some();
    }

    // The reply of the current request into reading_, from the bytes already
    // here when they hold it.
    http_wire::reply_reader::status begin_read()
    {
        if (!reading_) {
            http_reply* kept = spare_.exchange(nullptr);
            reading_.reset(kept ? kept : new http_reply);
        }
        reader_.start(*reading_);
        return reader_.parse();
    }

    void read_some()
    {
        auto done = [self = shared_from_this()](const error_code& ec, size_t n) {
            http_wire::reply_reader::status st = http_wire::reply_reader::status::failed;
            if (!ec || ec == asio::error::eof)
                st = self->reader_.received(ec ? 0 : n);
            if (!ec && st == http_wire::reply_reader::status::more && self->owner_->app_running_)
                return self->read_some();
            self->on_read(ec == asio::error::eof ? error_code() : ec, st);
        };
        char* at = reader_.space();
        const auto room = asio::buffer(at, reader_.space_size());
        if (https_)
            stream_->async_read_some(room, std::move(done));
        else
            beast::get_lowest_layer(*stream_).async_read_some(room, std::move(done));
    }

    void on_read(const error_code& ec, http_wire::reply_reader::status st)
    {
        op_pending_ = false;
        if (!owner_->app_running_)
            return fail(http_err::app_stopped, neutral_);
        if (ec == beast::error::timeout)
            return fail(http_err::read_timeout, ec);
        // A kept connection that the device closed is noticed only here, by
        // the request sent on it. That request is not sent again: the device
        // may have acted on it before the connection went (one request, one
        // outcome). The next request opens a new connection.
        if (ec)
            return fail(http_err::read_err, ec);
        if (st == http_wire::reply_reader::status::failed)
            return fail(http_err::read_err, reader_.error());
        if (closed_)
            return;
        const bool keep = reader_.keep_alive();
        if (reading_->status == 401)
            return answer_challenge(keep);
        take_reply(keep);
    }

    void take_reply(bool keep)
    {
        std::unique_ptr<http_reply> reply = std::move(reading_);
        const unsigned status = reply->status;
        // Closed before the callback runs, so a request that the callback
        // starts never lands on a connection that is about to close.
        if (!(status == 200 && keep))
            close();
        direct_ = false;
        // A copy for the log lines: a request that the callback starts may
        // reuse this connection at once.
        const std::string target = zt_net_log_enabled(ZT_LOG_HTTP_CLIENT) ? target_ : std::string();
        owner_->deliver(target, *reply);
        // Kept for the next reply unless it grew large. Another request may
        // have begun meanwhile (the callback started it); whichever reply
        // came back last stays.
        if (reply->body.capacity() <= kKeptReply && reply->fields.size() <= 64)
            reply.reset(spare_.exchange(reply.release()));
    }

    void answer_challenge(bool keep)
    {
        if (!answer(*reading_))
            return fail(http_err::generate_auth_err, neutral_);
        if (keep)
            return write();
        reconnect();
    }

    // Puts the answer to the challenge into the request; false when there
    // is none to give.
    bool answer(const http_reply& res)
    {
        // A device may offer several schemes; Digest is preferred.
        std::string challenge;
        bool found = false;
        for (auto& f : res.fields)
            if (ieq(f.first, "WWW-Authenticate")) {
                const std::string& v = f.second;
                if (!found || icontains(v, "digest"))
                    challenge = v;
                found = true;
            }
        // One answer per request; a second only when the server says our
        // answer was right but its nonce had expired (stale=true), so a
        // wrong password still ends after one answer.
        const bool again = auth_sent_ == 1 && http_auth::challenge_is_stale(challenge);
        std::string out;
        if (owner_->user_.empty() || owner_->password_.empty() || (auth_sent_ > 0 && !again) ||
            !make_authorization(owner_->user_, owner_->password_, challenge, post_ && !get_with_body_ ? "POST" : "GET",
                            target_, out))
            return false;
        ++auth_sent_;
        authorization_ = std::move(out);
        return true;
    }

    void reconnect()
    {
        attach();
        error_code ignored;
        beast::get_lowest_layer(*stream_).socket().close(ignored);
        connect();
    }

    void fail(http_err result, const error_code& cause)
    {
        // Closed before the callback, so a request that the callback starts
        // never lands on this connection.
        const bool report = !closed_;
        close();
        if (report)
            owner_->finish(target_, make_error(result), cause);
    }

    io_service* svc_;
    std::shared_ptr<http_client_impl> owner_;
    std::string target_, body_;
    bool https_;
    bool verify_;
    bool post_;
    bool get_with_body_;
    std::string debug_;
    std::string prefix_;
    int connect_count_ = 0;
    std::unique_ptr<stream_type> stream_;
    http_wire::request_writer writer_;
    std::string head_;          // of the current request
    std::string authorization_; // the current request's answer to a challenge
    http_wire::reply_reader reader_;
    // The reply being read, and one kept for the next (its storage reused).
    // A request's callback holds its reply; the next reply may be read
    // meanwhile (a request the callback starts), into a reply of its own.
    static constexpr size_t kKeptReply = 16 * 1024;
    std::unique_ptr<http_reply> reading_;
    std::atomic<http_reply*> spare_{nullptr};
    asio::steady_timer hold_;
    error_code neutral_;
    int connect_timeout_, read_timeout_;
    bool op_pending_ = false, write_pending_ = false, closed_ = false;
    bool connected_ = false;
    bool direct_ = false; // driven by a caller's thread (send_direct)
    // The socket while it is out of the reactor (detach), else -1.
    int detached_fd_ = -1;
    tcp protocol_ = tcp::v4();
    int auth_sent_ = 0; // answers sent for the current request
};

// ---------------------------------------------------------------------------

http_client_impl::http_client_impl(bool post_method)
    : svc_(io_service_pool::instance(io_service_pool::default_size()).zt_io_context_pool_next()),
      resolver_(svc_->context()), post_(post_method)
{
    zt_net_log(ZT_LOG_INFO, ZT_LOG_HTTP_CLIENT, "===[ip:null, this:%p]: create http_client\n", static_cast<void*>(this));
}

http_client_impl::~http_client_impl()
{
    zt_net_log(ZT_LOG_INFO, ZT_LOG_HTTP_CLIENT, "===[ip:%s, this:%p]: destroy http_client\n", shown_address(),
               static_cast<void*>(this));
}

void http_client_impl::set_login_param(login_param&& p)
{
    auto apply = [this, &p] {
        if (app_running_) {
            zt_net_log_sink().print(zt::kLogError, "assert failed: func: [%s], line [%d], file: [%s]", "operator()",
                                    __LINE__, __FILE__);
            // the process ends here: the one line that says where
            std::fprintf(stderr, "assert failed: func: [%s], line [%d], file: [%s]\n", "operator()", __LINE__,
                         __FILE__);
            std::abort();
        }
        address_ = std::move(p.address);
        port_ = p.port;
        user_ = std::move(p.user);
        password_ = std::move(p.password);
        display_ = std::move(p.display_address);
        std::memcpy(extension_, p.extension, sizeof extension_);
        std::lock_guard<std::mutex> lk(mu_);
        app_running_ = true;
    };
    if (svc_->running_in_this_thread())
        apply();
    else
        svc_->sync_post(apply);
}

void http_client_impl::post(client_info&& info, http_callback&& cb, bool reset_address)
{
    if (svc_->running_in_this_thread() || t_lender == this) {
        // Waiting here would block the thread that has to do the work.
        http_reply empty;
        cb(make_error(http_err::operation_fail), neutral_, empty);
        return;
    }
    struct waiter {
        explicit waiter(http_callback&& c) : cb(std::move(c)) {}
        http_callback cb;
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    } w(std::move(cb));
    // One pointer: held inside the function object, not on the heap.
    http_callback wrapped = [wp = &w](const error_code& r, const error_code& c, const http_reply& reply) {
        if (wp->cb)
            wp->cb(r, c, reply);
        std::lock_guard<std::mutex> lk(wp->m);
        wp->done = true;
        wp->cv.notify_all();
    };
    // With nothing else in progress or waiting, the next request on an idle
    // kept connection runs here: the service thread's turn would only add a
    // wake-up on each side.
    if (auto conn = lend(info, reset_address)) {
        cb_ = std::move(wrapped);
        log_start(info, "send_request");
        const void* outer = t_lender;
        t_lender = this;
        const auto end = conn->send_direct(std::move(info));
        t_lender = outer;
        give_back();
        if (end == private_client::direct_end::reported)
            return;
        if (end == private_client::direct_end::handed_over)
            asio::post(svc_->context(), [conn] { conn->resume(); });
    } else {
        enqueue(std::move(info), std::move(wrapped), reset_address);
    }
    std::unique_lock<std::mutex> lk(w.m);
    w.cv.wait(lk, [&] { return w.done; });
}

std::shared_ptr<private_client> http_client_impl::lend(const client_info& info, bool reset)
{
    if (info.https || reset)
        return nullptr;
    std::lock_guard<std::mutex> lk(mu_);
    // What the service thread wrote before its turn ended is visible here:
    // busy_ was cleared under mu_.
    if (!app_running_ || busy_ || lent_ || posted_ > 0 || !queue_.empty() || results_.empty())
        return nullptr;
    auto conn = conn_.lock();
    if (!conn || !conn->idle() || conn->https())
        return nullptr;
    busy_ = true;
    lent_ = true;
    lend_fd_ = conn->native_fd();
    return conn;
}

void http_client_impl::give_back()
{
    {
        std::lock_guard<std::mutex> lk(mu_);
        lent_ = false;
        lend_fd_ = -1;
    }
    lend_cv_.notify_all();
}

void http_client_impl::enqueue(client_info&& info, http_callback&& cb, bool reset)
{
    info.connect_timeout = clamp_timeout(info.connect_timeout, 5);
    info.read_timeout = clamp_timeout(info.read_timeout, 15);
    auto self = shared_from_this();
    auto r = std::make_shared<request>(request{std::move(info), std::move(cb), reset});
    {
        std::lock_guard<std::mutex> lk(mu_);
        ++posted_;
    }
    asio::post(svc_->context(), [self, r] {
        {
            std::lock_guard<std::mutex> lk(self->mu_);
            --self->posted_;
            self->queue_.push_back(std::move(*r));
        }
        self->pump();
    });
}

void http_client_impl::pump()
{
    for (;;) {
        request r;
        {
            std::lock_guard<std::mutex> lk(mu_);
            if (busy_ || queue_.empty())
                return;
            r = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        cb_ = std::move(r.cb);
        start(r);
    }
}

void http_client_impl::log_start(const client_info& info, const char* step) const
{
    if (!zt_net_log_enabled(ZT_LOG_HTTP_CLIENT) || info.target == "/API/Event/Check")
        return;
    zt_net_log(ZT_LOG_INFO, ZT_LOG_HTTP_CLIENT, "===[ip:%s, this:%p]: start post(%d):%s, %s, dbg_msg:%s\n",
               shown_address(), static_cast<const void*>(this), info.https, shown_target(info.target).c_str(), step,
               info.debug[0] ? info.debug : "empty");
}

void http_client_impl::start(request& r)
{
    const char* ip = shown_address();
    const std::string target = r.info.target;
    if (!app_running_) {
        zt_net_log(ZT_LOG_INFO, ZT_LOG_HTTP_CLIENT,
                   "===[ip:%s, this:%p]: start post(%d):%s, result:closed because app stopped\n", ip,
                   static_cast<void*>(this), r.info.https, shown_target(target).c_str());
        return finish(target, make_error(http_err::app_stopped), neutral_);
    }
    if (port_ > 65535)
        return finish(target, make_error(http_err::resolve_err),
                      make_error_code(boost::system::errc::invalid_argument));
    if (r.reset)
        results_ = {};
    auto conn = conn_.lock();
    if (!results_.empty()) {
        if (conn && conn->idle() && conn->https() == (r.info.https != 0) &&
            conn->verifies() == (r.info.https != 0 && r.info.verify_peer != 0)) {
            log_start(r.info, "send_request");
            conn->send(std::move(r.info));
        } else {
            log_start(r.info, "connect_socket");
            new_connection(std::move(r.info));
        }
        return;
    }
    // An address in numbers needs no look-up: asio's resolver would start a
    // thread of its own for each I/O service to run one.
    {
        error_code ec;
        const asio::ip::address ip = asio::ip::make_address(address_, ec);
        if (!ec) {
            results_ = tcp::resolver::results_type::create(tcp::endpoint(ip, static_cast<unsigned short>(port_)),
                                                           address_, std::to_string(port_));
            log_start(r.info, "connect_socket");
            new_connection(std::move(r.info));
            return;
        }
    }
    log_start(r.info, "async_resolve");
    auto info = std::make_shared<client_info>(std::move(r.info));
    resolver_.async_resolve(address_, std::to_string(port_),
                            [self = shared_from_this(), info](const error_code& ec, tcp::resolver::results_type results) {
                                if (!self->app_running_)
                                    return self->finish(info->target, make_error(http_err::app_stopped), self->neutral_);
                                if (ec)
                                    return self->finish(info->target, make_error(http_err::resolve_err), ec);
                                self->results_ = std::move(results);
                                self->new_connection(std::move(*info));
                            });
}

void http_client_impl::new_connection(client_info&& info)
{
    if (auto old = conn_.lock())
        old->close();
    {
        std::lock_guard<std::mutex> lk(mu_);
        conn_.reset();
    }
    std::string target = info.target;
    std::shared_ptr<private_client> c;
    try {
        c = std::make_shared<private_client>(shared_from_this(), std::move(info));
    } catch (const std::exception&) {
        return finish(target, make_error(http_err::new_err), neutral_);
    }
    {
        std::lock_guard<std::mutex> lk(mu_);
        conn_ = c;
    }
    c->start();
}

void http_client_impl::take_callback(const error_code& result, const error_code& cause, const http_reply& reply)
{
    http_callback cb = std::move(cb_);
    cb_ = nullptr;
    bool was_busy;
    {
        std::lock_guard<std::mutex> lk(mu_);
        was_busy = busy_;
        busy_ = false;
    }
    if (cb)
        cb(result, cause, reply);
    bool more;
    {
        std::lock_guard<std::mutex> lk(mu_);
        more = was_busy && !queue_.empty();
    }
    if (more)
        asio::post(svc_->context(), [self = shared_from_this()] { self->pump(); });
}

void http_client_impl::deliver(const std::string& target, const http_reply& reply)
{
    const bool delivered = static_cast<bool>(cb_);
    const unsigned status = reply.status;
    const size_t size = reply.body.size();
    // The reply is the connection's again once the callback returned.
    const bool logged = zt_net_log_enabled(ZT_LOG_HTTP_CLIENT);
    std::string head = logged && status != 200 ? reply.body.substr(0, 255) : std::string();
    take_callback(make_error(http_err::operation_success), error_code(), reply);
    if (!logged)
        return;
    if (status == 200) {
        if (target != "/API/Event/Check")
            zt_net_log(ZT_LOG_INFO, ZT_LOG_HTTP_CLIENT,
                       "===[ip:%s, this:%p]: stop post:%s, callback data:%d===<%d>, send_to_app:%d\n", shown_address(),
                       static_cast<void*>(this), shown_target(target).c_str(), status, static_cast<int>(size), delivered ? 1 : 0);
    } else {
        zt_net_log(ZT_LOG_ERR, ZT_LOG_HTTP_CLIENT,
                   "===[ip:%s, this:%p]: stop post:%s, callback data:%d===<%s>, send_to_app:%d\n", shown_address(),
                   static_cast<void*>(this), shown_target(target).c_str(), status, head.empty() ? "empty body" : head.c_str(),
                   delivered ? 1 : 0);
    }
}

void http_client_impl::finish(const std::string& target, const error_code& result, const error_code& cause)
{
    const bool delivered = static_cast<bool>(cb_);
    static const http_reply empty;
    take_callback(result, cause, empty);
    zt_net_log(ZT_LOG_ERR, ZT_LOG_HTTP_CLIENT, "===[ip:%s, this:%p]: stop post:%s, callback fail:%s===<%d-%s>, send_to_app:%d\n",
               shown_address(), static_cast<void*>(this), shown_target(target).c_str(), result.message().c_str(), cause.value(),
               cause.message().c_str(), delivered ? 1 : 0);
}

void http_client_impl::stop()
{
    // From the callback of a blocking post that runs on its caller's thread:
    // that post is over but for its return; waiting for it would never end.
    const bool from_lender = t_lender == this;
    auto work = [this, from_lender] {
        {
            std::unique_lock<std::mutex> lk(mu_);
            app_running_ = false;
            if (lent_) {
                // The caller's thread sees the stop at once and leaves its
                // request to be reported here, as if it were ours, or it
                // reports the outcome it already has.
                if (lend_fd_ >= 0)
                    ::shutdown(lend_fd_, SHUT_RDWR);
                if (!from_lender)
                    lend_cv_.wait(lk, [this] { return !lent_; });
            }
        }
        finish("null", make_error(http_err::app_stopped), neutral_);
        for (;;) {
            request r;
            {
                std::lock_guard<std::mutex> lk(mu_);
                if (queue_.empty())
                    break;
                r = std::move(queue_.front());
                queue_.pop_front();
                busy_ = true;
            }
            cb_ = std::move(r.cb);
            finish(r.info.target, make_error(http_err::app_stopped), neutral_);
        }
        resolver_.cancel();
        if (auto c = conn_.lock())
            c->close();
        std::lock_guard<std::mutex> lk(mu_);
        conn_.reset();
    };
    if (svc_->running_in_this_thread())
        work();
    else
        svc_->sync_post(work);
}

std::shared_ptr<http_client> zt_http_client_create() { return std::make_shared<http_client_impl>(true); }
std::shared_ptr<http_client> zt_http_client_create_empty_body() { return std::make_shared<http_client_impl>(false); }

} // namespace zt
