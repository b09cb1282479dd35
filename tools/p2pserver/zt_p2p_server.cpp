// Stand-in for the P2P server process beside the client. It answers the
// loopback HTTP interface on 127.0.0.1:59528 ("/StartP2P", "/StopP2P",
// "/Check", "/Stop"). It cannot reach devices by P2P: a tunnel is a local
// port on 127.0.0.1 that forwards to the device's real address, taken from
// a --map entry for the id, or the id itself when it is an address.
//
// Quiet; keeps trying to bind while the port is taken; ends with its parent.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <json/json.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

const char* kUsage = R"(usage: zt_p2p_server [options]

Answers the client's P2P server interface on 127.0.0.1:59528
(ZT_P2P_SERVER_PORT moves it). "/StartP2P" opens a tunnel: a port on
127.0.0.1 that forwards to the device; "/StopP2P" closes it.

Test switches, from the environment:
  ZT_P2P_START_LOG=FILE  each start appends "<pid> <argument count> <folder>"
  ZT_P2P_EXIT_AT_ONCE=1  ends right after starting (a crashing server)
  ZT_P2P_REQUEST_LOG=FILE  each request appends "<target> <body>" (the body's
                         "user" and "password" left out)
  ZT_P2P_SILENT=1        never answers "/Check" (a server that hangs)
  ZT_P2P_MAP=ID=HOST:PORT[,...]  as --map, for a server the client starts

options:
  --map ID=HOST:PORT   the device behind id ID (repeatable); an id that is
                       an address is reached at that address and "web port"
  --mode M             p2p | relay | lan: the "p2p_mode" answered (default lan)
  --ids V,P,G          the "vid", "pid" and "gid" answered (default 0,0,0)
  --help               this text

"/Check" answers "media_port": the mapped port of a mapped id, else the
"web port" asked for.
)";

struct Target {
    std::string host;
    uint16_t port = 0;
};

// One open tunnel: a listening socket and the connections it forwards.
struct Tunnel {
    int listen_fd = -1;
    uint16_t port = 0;
    Target target;
    std::mutex mu;
    std::set<int> fds; // accepted and outgoing sockets, shut down on close
    std::atomic<bool> closed{false};
};

std::mutex g_mu;
std::map<std::string, Target> g_map;
std::map<int, std::shared_ptr<Tunnel>> g_tunnels;
std::string g_mode = "lan";
int g_ids[3] = {0, 0, 0};
int g_next_seq = 0;

int connect_to(const Target& t)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(t.host.c_str(), std::to_string(t.port).c_str(), &hints, &res) != 0 || !res)
        return -1;
    int fd = -1;
    for (addrinfo* a = res; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(res);
    return fd;
}

bool track(Tunnel& t, int fd)
{
    std::lock_guard<std::mutex> lk(t.mu);
    if (t.closed)
        return false;
    t.fds.insert(fd);
    return true;
}

void untrack(Tunnel& t, int fd)
{
    std::lock_guard<std::mutex> lk(t.mu);
    t.fds.erase(fd);
}

// Copies both ways until either side closes.
void pump(std::shared_ptr<Tunnel> t, int a)
{
    int b = connect_to(t->target);
    if (b < 0 || !track(*t, a) || !track(*t, b)) {
        untrack(*t, a);
        ::close(a);
        if (b >= 0) {
            untrack(*t, b);
            ::close(b);
        }
        return;
    }
    char buf[16384];
    pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    bool open = true;
    while (open) {
        if (::poll(p, 2, -1) < 0)
            break;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
            if (n <= 0) {
                open = false;
                break;
            }
            for (ssize_t off = 0; off < n;) {
                ssize_t w = ::send(p[1 - i].fd, buf + off, size_t(n - off), MSG_NOSIGNAL);
                if (w <= 0) {
                    open = false;
                    break;
                }
                off += w;
            }
        }
    }
    untrack(*t, a);
    untrack(*t, b);
    ::close(a);
    ::close(b);
}

void accept_loop(std::shared_ptr<Tunnel> t)
{
    for (;;) {
        int fd = ::accept4(t->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (t->closed || (errno != EINTR && errno != ECONNABORTED))
                break;
            continue;
        }
        std::thread(pump, t, fd).detach();
    }
    ::close(t->listen_fd);
}

std::shared_ptr<Tunnel> open_tunnel(const Target& target)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto t = std::make_shared<Tunnel>();
    t->listen_fd = fd;
    t->port = ntohs(a.sin_port);
    t->target = target;
    std::thread(accept_loop, t).detach();
    return t;
}

void close_tunnel(Tunnel& t)
{
    std::lock_guard<std::mutex> lk(t.mu);
    t.closed = true;
    ::shutdown(t.listen_fd, SHUT_RDWR);
    for (int fd : t.fds)
        ::shutdown(fd, SHUT_RDWR);
}

bool is_address(const std::string& s)
{
    in_addr a4;
    in6_addr a6;
    return inet_pton(AF_INET, s.c_str(), &a4) == 1 || inet_pton(AF_INET6, s.c_str(), &a6) == 1;
}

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

// Fills out for a tunnel request; false when the request is not usable.
bool start_p2p(const Json::Value& in, Json::Value& out, http::status& st)
{
    if (in.isNull() || !in["ip or id"].isString() || !in["web port"].isIntegral()) {
        st = http::status::bad_request;
        return false;
    }
    const std::string id = in["ip or id"].asString();
    const int web_port = in["web port"].asInt();
    Target target;
    {
        std::lock_guard<std::mutex> lk(g_mu);
        auto it = g_map.find(id);
        if (it != g_map.end())
            target = it->second;
    }
    if (target.host.empty()) {
        if (!is_address(id) || web_port <= 0 || web_port > 65535) {
            st = http::status::not_found;
            return false;
        }
        target.host = id;
        target.port = uint16_t(web_port);
    }
    auto t = open_tunnel(target);
    if (!t) {
        st = http::status::service_unavailable;
        return false;
    }
    int seq;
    {
        std::lock_guard<std::mutex> lk(g_mu);
        seq = ++g_next_seq;
        g_tunnels[seq] = t;
    }
    out["p2p_seq"] = seq;
    out["port"] = t->port;
    out["p2p_mode"] = g_mode;
    std::string proto = in["protocol"].isString() ? in["protocol"].asString() : "auto";
    out["protocol"] = proto == "auto" ? "media" : proto;
    out["vid"] = g_ids[0];
    out["pid"] = g_ids[1];
    out["gid"] = g_ids[2];
    return true;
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
        http::status st = http::status::ok;
        if (!start_p2p(parse(req.body()), out, st))
            res.result(st);
    } else if (target == "/StopP2P") {
        Json::Value in = parse(req.body());
        std::shared_ptr<Tunnel> t;
        if (!in.isNull() && in["p2p_seq"].isIntegral()) {
            std::lock_guard<std::mutex> lk(g_mu);
            auto it = g_tunnels.find(in["p2p_seq"].asInt());
            if (it != g_tunnels.end()) {
                t = it->second;
                g_tunnels.erase(it);
            }
        }
        if (t)
            close_tunnel(*t);
        out["result"] = t ? 0 : -1;
    } else if (target == "/Check") {
        out["status"] = "ok";
        const Json::Value in = parse(req.body());
        std::lock_guard<std::mutex> lk(g_mu);
        out["tunnels"] = Json::UInt(g_tunnels.size());
        if (!in.isNull() && in["ip or id"].isString()) {
            auto it = g_map.find(in["ip or id"].asString());
            if (it != g_map.end())
                out["media_port"] = it->second.port;
            else if (in["web port"].isIntegral() && in["web port"].asInt() > 0 && in["web port"].asInt() <= 65535)
                out["media_port"] = in["web port"].asInt();
        }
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

// Test switches: a request log, and a "/Check" that is never answered.
void log_request(const http::request<http::string_body>& req)
{
    const char* log = std::getenv("ZT_P2P_REQUEST_LOG");
    if (!log || !*log)
        return;
    Json::Value body = parse(req.body());
    std::string shown;
    if (!body.isNull()) {
        body.removeMember("user");
        body.removeMember("password");
        Json::StreamWriterBuilder w;
        w["indentation"] = "";
        shown = Json::writeString(w, body);
    }
    std::lock_guard<std::mutex> lk(g_mu);
    if (FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%s %s\n", std::string(req.target()).c_str(), shown.c_str());
        std::fclose(f);
    }
}

bool silent_check(const http::request<http::string_body>& req)
{
    const char* v = std::getenv("ZT_P2P_SILENT");
    return v && std::strcmp(v, "1") == 0 && req.target() == "/Check";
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
        log_request(req);
        if (silent_check(req)) {
            // Hold the connection until the client gives up.
            char c;
            while (::recv(sock.native_handle(), &c, 1, 0) > 0) {
            }
            break;
        }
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

bool add_map(const std::string& v)
{
    const size_t eq = v.find('='), colon = v.rfind(':');
    if (eq == std::string::npos || colon == std::string::npos || colon < eq)
        return false;
    const long port = std::strtol(v.c_str() + colon + 1, nullptr, 10);
    if (port <= 0 || port > 65535)
        return false;
    g_map[v.substr(0, eq)] = Target{v.substr(eq + 1, colon - eq - 1), uint16_t(port)};
    return true;
}

bool parse_options(int argc, char** argv)
{
    if (const char* env = std::getenv("ZT_P2P_MAP")) {
        std::string all = env;
        size_t from = 0;
        while (from < all.size()) {
            const size_t comma = all.find(',', from);
            const std::string one = all.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            if (!one.empty() && !add_map(one))
                return false;
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--map" && has_value) {
            if (!add_map(argv[++i]))
                return false;
        } else if (a == "--mode" && has_value) {
            g_mode = argv[++i];
            if (g_mode != "p2p" && g_mode != "relay" && g_mode != "lan")
                return false;
        } else if (a == "--ids" && has_value) {
            if (std::sscanf(argv[++i], "%d,%d,%d", &g_ids[0], &g_ids[1], &g_ids[2]) != 3)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Test switches: where each start is recorded, and a server that ends at once.
void record_start(int argc)
{
    const char* log = std::getenv("ZT_P2P_START_LOG");
    if (!log || !*log)
        return;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        std::strcpy(cwd, "?");
    if (FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%ld %d %s\n", long(::getpid()), argc - 1, cwd);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    record_start(argc);
    if (const char* v = std::getenv("ZT_P2P_EXIT_AT_ONCE"); v && std::strcmp(v, "1") == 0)
        return 0;
    if (!parse_options(argc, argv)) {
        std::fputs("zt_p2p_server: bad option (see --help)\n", stderr);
        return 2;
    }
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
