// Sequential keep-alive POSTs of a small JSON body to a small echo server in
// this process (one thread per connection, nothing forked per request): our
// client (one client, blocking post one after the other) against
// `ab -k -c 1` with the same body on the same server, in alternating rounds.
// A blocking post on the idle kept connection runs on the caller's thread.
// Beside it the same client with each request started from the previous
// one's completion on the client's own thread ("chained"): its service
// thread path, asio's reactor and timers included.
// Usage: bench_http [requests per round, default 20000] [rounds, default 21]
// [profile]. With "profile" only our blocking posts run (no ab, no chained),
// for perf or strace to look at them alone.
// Last line: one JSON object; "ratio" is the median of the rounds' ratios of
// our requests per second over ab's (goal: at least 1.0). Rounds of 2 000
// requests lasted 40-250 ms and spread from 0.26 to 5.8: 20 000 by default.
// A round's rate is mostly where the kernel wakes the two threads that wake
// each other (the same for ab's): rounds of one run spread 0.7-1.4 and the
// median of seven moved 0.90-1.28 between runs of the same code, so 21.
#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "Base/zt_cpus.h"
#include "zt_command.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kBody[] = "{\"version\":\"1.0\",\"data\":{\"channel\":\"CH1\",\"keep_alive\":true}}";

// HTTP/1.1 echo: every request gets its body back, the connection stays open
// until the client closes it. Counts connections per request path prefix.
class echo_server {
public:
    echo_server()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { accept_loop(); });
    }
    ~echo_server()
    {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        if (acceptor_.joinable())
            acceptor_.join();
        ::close(fd_);
        std::vector<std::thread> workers;
        {
            // The workers take the lock as they end: join them outside it.
            std::lock_guard<std::mutex> lk(mutex_);
            for (int c : open_)
                ::shutdown(c, SHUT_RDWR);
            workers.swap(workers_);
        }
        for (auto& t : workers)
            t.join();
    }
    bool ok() const { return fd_ >= 0; }
    int port() const { return port_; }
    // Connections whose first request path began with prefix.
    size_t connections(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lk(mutex_);
        return size_t(std::count_if(first_paths_.begin(), first_paths_.end(),
                                    [&](const std::string& p) { return p.compare(0, prefix.size(), prefix) == 0; }));
    }

private:
    void accept_loop()
    {
        while (!stop_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::lock_guard<std::mutex> lk(mutex_);
            open_.push_back(c);
            workers_.emplace_back([this, c] { serve(c); });
        }
    }
    void serve(int c)
    {
        std::string in;
        char buf[16384];
        bool first = true;
        for (;;) {
            const size_t head_end = in.find("\r\n\r\n");
            if (head_end == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                in.append(buf, size_t(n));
                continue;
            }
            size_t body_len = 0;
            const size_t cl = in.find("Content-Length:");
            const size_t cl2 = in.find("content-length:");
            const size_t at = cl < head_end ? cl : cl2 < head_end ? cl2 : std::string::npos;
            if (at != std::string::npos)
                body_len = size_t(std::strtoul(in.c_str() + at + 15, nullptr, 10));
            if (in.size() < head_end + 4 + body_len) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                in.append(buf, size_t(n));
                continue;
            }
            if (first) {
                const size_t sp = in.find(' ');
                const size_t sp2 = in.find(' ', sp + 1);
                std::lock_guard<std::mutex> lk(mutex_);
                first_paths_.push_back(in.substr(sp + 1, sp2 - sp - 1));
                first = false;
            }
            const std::string body = in.substr(head_end + 4, body_len);
            in.erase(0, head_end + 4 + body_len);
            std::string out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: keep-alive\r\n"
                              "Content-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
            if (::send(c, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size()))
                break;
        }
        ::close(c);
        std::lock_guard<std::mutex> lk(mutex_);
        open_.erase(std::remove(open_.begin(), open_.end(), c), open_.end());
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> workers_;
    std::vector<std::string> first_paths_;
};

struct result {
    double rps = 0;
    int errors = 0;
};

std::shared_ptr<zt::http_client> loopback_client(int port)
{
    auto c = zt::zt_http_client_create();
    zt::login_param lp;
    lp.address = "127.0.0.1";
    lp.port = static_cast<uint32_t>(port);
    c->set_login_param(std::move(lp));
    return c;
}

// One reply as the echo server must give it.
bool echoed(const boost::system::error_code& ec, const zt::http_reply& rep)
{
    return !ec && rep.status == 200 && rep.body.find("\"keep_alive\":true") != std::string::npos;
}

result ours(int port, const std::string& target, int n)
{
    auto c = loopback_client(port);
    result r;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        zt::client_info info;
        info.target = target;
        info.body = kBody;
        c->post(std::move(info),
                [&](const boost::system::error_code& ec, const boost::system::error_code&, const zt::http_reply& rep) {
                    r.errors += !echoed(ec, rep);
                },
                false);
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c->stop();
    r.rps = n / s;
    return r;
}

// The same requests, each started from the completion of the one before on
// the client's own thread: the path every asynchronous request takes.
result ours_chained(int port, const std::string& target, int n)
{
    auto c = loopback_client(port);
    result r;
    std::mutex m;
    std::condition_variable cv;
    int left = n;
    std::function<void()> next = [&] {
        zt::client_info info;
        info.target = target;
        info.body = kBody;
        c->async_post(std::move(info), [&](const boost::system::error_code& ec, const boost::system::error_code&,
                                           const zt::http_reply& rep) {
            r.errors += !echoed(ec, rep);
            if (--left > 0)
                return next();
            std::lock_guard<std::mutex> lk(m);
            cv.notify_all();
        });
    };
    auto t0 = std::chrono::steady_clock::now();
    next();
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return left == 0; });
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c->stop();
    r.rps = n / s;
    return r;
}

result ab(int port, const std::string& target, const std::string& body_file, int n)
{
    const std::string out =
        zt_test::command_output("ab -q -k -c 1 -n " + std::to_string(n) + " -p " + body_file +
                                " -T application/json http://127.0.0.1:" + std::to_string(port) + target + " 2>&1");
    result r;
    size_t k = out.find("Requests per second:");
    if (k != std::string::npos)
        r.rps = std::atof(out.c_str() + k + 20);
    k = out.find("Failed requests:");
    if (k != std::string::npos)
        r.errors = std::atoi(out.c_str() + k + 16);
    k = out.find("Non-2xx responses:");
    if (k != std::string::npos)
        r.errors += std::atoi(out.c_str() + k + 18);
    if (r.rps == 0)
        std::fprintf(stderr, "ab said:\n%s\n", out.c_str());
    return r;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    if (zt_test::command_output("command -v ab").empty()) {
        std::printf("{\"bench\":\"http_keepalive_post\",\"error\":\"ab missing\"}\n");
        return 1;
    }
    zt_net_init(nullptr);
    echo_server server;
    if (!server.ok()) {
        std::printf("{\"bench\":\"http_keepalive_post\",\"error\":\"no loopback port\"}\n");
        return 1;
    }
    char tmpl[] = "/tmp/zt_bench_http_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    const std::string body_file = tmpl;
    if (::write(fd, kBody, sizeof kBody - 1) != ssize_t(sizeof kBody - 1))
        return 1;
    ::close(fd);

    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    if (argc > 3 && std::strcmp(argv[3], "profile") == 0) {
        std::vector<double> rps;
        int errors = 0;
        for (int i = 0; i < rounds; ++i) {
            const result o = ours(server.port(), "/echo?profile", n);
            rps.push_back(o.rps);
            errors += o.errors;
        }
        ::unlink(body_file.c_str());
        std::printf("{\"bench\":\"http_keepalive_post_profile\",\"requests\":%d,\"rounds\":%d,\"ours_rps\":%.1f,"
                    "\"errors\":%d,\"load_average\":%.1f}\n",
                    n, rounds, median(rps), errors, load[0]);
        return 0;
    }
    ours(server.port(), "/echo?warm", 200);
    ab(server.port(), "/echo?warm", body_file, 200);

    std::vector<double> o_rps, a_rps, ratios, c_rps, c_ratios;
    int errors = 0;
    for (int i = 0; i < rounds; ++i) {
        // Who goes first alternates, so a drift of the machine's load
        // favours neither.
        result a, o, ch;
        if (i % 2) {
            o = ours(server.port(), "/echo?ours" + std::to_string(i), n);
            ch = ours_chained(server.port(), "/echo?chained", n);
            a = ab(server.port(), "/echo?ab", body_file, n);
        } else {
            a = ab(server.port(), "/echo?ab", body_file, n);
            ch = ours_chained(server.port(), "/echo?chained", n);
            o = ours(server.port(), "/echo?ours" + std::to_string(i), n);
        }
        std::fprintf(stderr, "round %d: ours %.1f req/s, chained %.1f req/s, ab %.1f req/s\n", i + 1, o.rps, ch.rps,
                     a.rps);
        o_rps.push_back(o.rps);
        a_rps.push_back(a.rps);
        c_rps.push_back(ch.rps);
        ratios.push_back(a.rps > 0 ? o.rps / a.rps : 0);
        c_ratios.push_back(a.rps > 0 ? ch.rps / a.rps : 0);
        errors += a.errors + o.errors + ch.errors;
    }
    ::unlink(body_file.c_str());
    double load_end[3] = {0, 0, 0};
    ::getloadavg(load_end, 3);

    // Each of our rounds should have gone over one TCP connection.
    const size_t our_connections = server.connections("/echo?ours");
    const double ratio = median(ratios);
    std::printf("ours median %.1f req/s, ab median %.1f req/s, ratio median %.3f (rounds %.3f to %.3f), "
                "load %.1f then %.1f\n",
                median(o_rps), median(a_rps), ratio, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), load[0], load_end[0]);
    const double chained_ratio = median(c_ratios);
    std::printf("chained on the client's thread: median %.1f req/s, ratio median %.3f (rounds %.3f to %.3f)\n",
                median(c_rps), chained_ratio, *std::min_element(c_ratios.begin(), c_ratios.end()),
                *std::max_element(c_ratios.begin(), c_ratios.end()));
    std::printf("{\"bench\":\"http_keepalive_post\",\"server\":\"in-process keep-alive echo\",\"requests\":%d,"
                "\"rounds\":%d,\"ours_rps\":%.1f,\"ab_rps\":%.1f,\"ratio\":%.3f,\"ratio_min\":%.3f,"
                "\"ratio_max\":%.3f,\"goal\":1.0,\"met\":%s,\"chained_rps\":%.1f,\"chained_ratio\":%.3f,"
                "\"chained_ratio_min\":%.3f,\"chained_ratio_max\":%.3f,\"our_connections\":%zu,\"errors\":%d,"
                "\"load_average\":%.1f,\"load_average_end\":%.1f,\"cores\":%u}\n",
                n, rounds, median(o_rps), median(a_rps), ratio, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), ratio >= 1.0 ? "true" : "false", median(c_rps),
                chained_ratio, *std::min_element(c_ratios.begin(), c_ratios.end()),
                *std::max_element(c_ratios.begin(), c_ratios.end()), our_connections, errors, load[0], load_end[0],
                unsigned(zt_usable_cpus()));
    return ratio >= 1.0 ? 0 : 2;
}
