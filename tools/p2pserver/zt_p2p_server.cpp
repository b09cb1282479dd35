// Stand-in for the P2P server process beside the client. It answers the
// loopback HTTP interface on 127.0.0.1:59528 ("/StartP2P", "/StopP2P",
// "/Check", "/Stop"). It cannot reach devices by P2P: a tunnel request is
// answered with the device's own port, which is right for devices reachable
// directly (the simulator on loopback).
//
// Quiet; keeps trying to bind while the port is taken; ends with its parent.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <json/json.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

std::atomic<int> next_seq{0};

std::string reply_json(const Json::Value& v) { return Json::writeString(Json::StreamWriterBuilder(), v); }

Json::Value parse(const std::string& body)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errs;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    if (!r->parse(body.data(), body.data() + body.size(), &v, &errs) || !v.isObject())
        return Json::Value(Json::nullValue);
    return v;
}

http::response<http::string_body> answer(const http::request<http::string_body>& req, bool& quit)
{
    http::response<http::string_body> res{http::status::ok, req.version()};
    res.set(http::field::content_type, "application/json");
    res.keep_alive(req.keep_alive());
    const std::string target(req.target());
    Json::Value out(Json::objectValue);
    if (req.method() != http::verb::post && target != "/Check") {
        res.result(http::status::method_not_allowed);
    } else if (target == "/StartP2P") {
        Json::Value in = parse(req.body());
        if (in.isNull() || !in["web port"].isIntegral()) {
            res.result(http::status::bad_request);
        } else {
            out["p2p_seq"] = ++next_seq;
            out["port"] = in["web port"].asInt();
            out["p2p_mode"] = "lan";
            std::string proto = in["protocol"].isString() ? in["protocol"].asString() : "auto";
            out["protocol"] = proto == "auto" ? "media" : proto;
            out["vid"] = 0;
            out["pid"] = 0;
            out["gid"] = 0;
        }
    } else if (target == "/StopP2P") {
        out["result"] = 0;
    } else if (target == "/Check") {
        out["status"] = "ok";
    } else if (target == "/Stop") {
        out["result"] = 0;
        quit = true;
        res.keep_alive(false);
    } else {
        res.result(http::status::not_found);
    }
    if (res.result() == http::status::ok)
        res.body() = reply_json(out);
    res.prepare_payload();
    return res;
}

void serve(tcp::socket sock)
{
    beast::error_code ec;
    beast::flat_buffer buf;
    for (;;) {
        http::request<http::string_body> req;
        http::read(sock, buf, req, ec);
        if (ec)
            break;
        bool quit = false;
        auto res = answer(req, quit);
        http::write(sock, res, ec);
        if (quit)
            std::_Exit(0);
        if (ec || !res.keep_alive())
            break;
    }
    sock.shutdown(tcp::socket::shutdown_both, ec);
}

} // namespace

int main()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const pid_t parent = ::getppid();
    if (parent == 1)
        return 0;
    // Belt and braces for a parent that died before prctl took effect.
    std::thread([parent] {
        for (;;) {
            if (::getppid() != parent)
                std::_Exit(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }).detach();
    std::signal(SIGPIPE, SIG_IGN);

    unsigned short port = 59528;
    if (const char* v = std::getenv("ZT_P2P_SERVER_PORT")) {
        long p = std::strtol(v, nullptr, 10);
        if (p > 0 && p <= 65535)
            port = static_cast<unsigned short>(p);
    }
    asio::io_context ctx;
    tcp::acceptor acceptor(ctx);
    const tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);
    for (;;) {
        beast::error_code ec;
        acceptor.open(ep.protocol(), ec);
        if (!ec)
            acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec)
            acceptor.bind(ep, ec);
        if (!ec)
            acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec)
            break;
        acceptor.close(ec);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    for (;;) {
        beast::error_code ec;
        tcp::socket sock(ctx);
        acceptor.accept(sock, ec);
        if (ec)
            continue;
        std::thread(serve, std::move(sock)).detach();
    }
}
