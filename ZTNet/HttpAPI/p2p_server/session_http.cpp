#include "session_http.h"
#include "p2p_server.h"

#include "HttpAPI/Net/src/io_service_pool.h"
#include "util/json.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <json/json.h>

namespace ztnet {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// A member of an unexpected type reads as 0 rather than throwing.
int64_t integer(const Json::Value& v, const char* key)
{
    const Json::Value& m = v[key];
    if (m.isIntegral())
        return m.isUInt64() ? static_cast<int64_t>(m.asUInt64()) : m.asInt64();
    return 0;
}

std::string text(const Json::Value& v, const char* key)
{
    const Json::Value& m = v[key];
    return m.isString() ? m.asString() : std::string();
}

class session_impl : public session_http, public std::enable_shared_from_this<session_impl> {
public:
    session_impl(asio::io_context& ctx, int64_t id, std::string type)
        : resolver_(ctx), stream_(ctx), request_id_(id), p2p_type_(std::move(type))
    {
    }

    void start_request(const std::string& host, uint16_t port, const std::string& target, const std::string& body,
                       int version) override
    {
        req_.version(version);
        req_.method(http::verb::post);
        req_.target(target);
        req_.set(http::field::host, host);
        req_.set(http::field::user_agent, "Boost.Beast/266");
        req_.body() = body;
        req_.prepare_payload();
        // Resolved on the session's own thread, so a cancel from the owner's
        // thread can never meet the resolver half started.
        asio::post(stream_.get_executor(), [self = shared_from_this(), host, port] {
            if (self->cancelled_)
                return self->fail(asio::error::operation_aborted, "resolve");
            self->resolver_.async_resolve(host, std::to_string(port),
                                          [self](const error_code& ec, tcp::resolver::results_type r) {
                                              self->on_resolve(ec, std::move(r));
                                          });
        });
    }

    void cancel() override
    {
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            self->cancelled_ = true;
            self->resolver_.cancel();
            error_code ignored;
            self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
            self->stream_.cancel();
        });
    }

private:
    void on_resolve(const error_code& ec, tcp::resolver::results_type results)
    {
        if (ec || cancelled_)
            return fail(ec, "resolve");
        stream_.expires_after(std::chrono::seconds(15));
        stream_.async_connect(results, [self = shared_from_this()](const error_code& e, const tcp::endpoint&) {
            self->on_connect(e);
        });
    }

    void on_connect(const error_code& ec)
    {
        if (ec || cancelled_)
            return fail(ec, "connect");
        // Covers the write and the read that follows.
        stream_.expires_after(std::chrono::seconds(15));
        http::async_write(stream_, req_, [self = shared_from_this()](const error_code& e, size_t) { self->on_write(e); });
    }

    void on_write(const error_code& ec)
    {
        if (ec || cancelled_)
            return fail(ec, "write");
        http::async_read(stream_, buffer_, res_, [self = shared_from_this()](const error_code& e, size_t) { self->on_read(e); });
    }

    void on_read(const error_code& ec)
    {
        // A reply read after a cancel is still reported: the owner releases
        // the tunnel it names.
        if (ec)
            return fail(ec, "read");
        res_info info;
        info.request_id = request_id_;
        info.replied = true;
        info.status = static_cast<int>(res_.result_int());
        info.p2p_type = p2p_type_;
        if (info.status == 200 && !res_.body().empty() && request_id_ != 0 && !p2p_type_.empty()) {
            Json::Value v;
            if (!ztnet::json_parse(res_.body(), v))
                return fail(error_code(), "Parse json failed");
            info.p2p_seq = static_cast<int32_t>(integer(v, "p2p_seq"));
            info.port = static_cast<uint16_t>(integer(v, "port"));
            info.vid = static_cast<uint16_t>(integer(v, "vid"));
            info.pid = static_cast<uint16_t>(integer(v, "pid"));
            info.gid = static_cast<uint16_t>(integer(v, "gid"));
            const std::string mode = text(v, "p2p_mode");
            info.p2p_mode = mode == "relay" ? 1 : mode == "lan" ? 2 : 0;
            const std::string proto = text(v, "protocol");
            info.protocol = proto == "https" ? 8 : proto == "http" ? 2 : proto == "media" ? 64 : 0;
        }
        report(info);
        error_code e;
        stream_.socket().shutdown(tcp::socket::shutdown_both, e);
        if (e && e != boost::system::errc::not_connected)
            fail(e, "shutdown");
    }

    void fail(const error_code&, const char*)
    {
        res_info info;
        info.request_id = request_id_;
        info.p2p_type = p2p_type_;
        report(info);
    }

    void report(const res_info& info)
    {
        if (request_id_ == 0 || reported_)
            return;
        reported_ = true;
        Singleton<CP2PServer>::shared()->status_callback(info);
    }

    tcp::resolver resolver_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> req_;
    http::response<http::string_body> res_;
    int64_t request_id_;
    bool reported_ = false;
    bool cancelled_ = false; // touched on the session's thread only
    std::string p2p_type_;
};

} // namespace

std::shared_ptr<session_http> session_http::create(zt::io_service* service, int64_t request_id, std::string p2p_type)
{
    return std::make_shared<session_impl>(service->context(), request_id, std::move(p2p_type));
}

} // namespace ztnet
