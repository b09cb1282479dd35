// Sequential keep-alive POSTs of a small JSON body to the echo CGI of an
// apache2 on loopback: our client (one client, blocking post one after the
// other) against `ab -k -c 1` with the same body, in the same run.
// Usage: bench_http [requests per run, default 200]. Last line: one JSON object; "ratio" is our
// requests per second over ab's (goal: at least 0.7).
#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "apache_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

using namespace zt_http_test;

namespace {

constexpr int kRuns = 2;
const char kBody[] = "{\"version\":\"1.0\",\"data\":{\"channel\":\"CH1\",\"keep_alive\":true}}";

struct result {
    double rps = 0;
    int errors = 0;
};

result ours(int port, const std::string& target, int n)
{
    auto c = zt::zt_http_client_create();
    zt::login_param lp;
    lp.address = "127.0.0.1";
    lp.port = static_cast<uint32_t>(port);
    c->set_login_param(std::move(lp));
    result r;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        zt::client_info info;
        info.target = target;
        info.body = kBody;
        c->post(std::move(info),
                [&](const boost::system::error_code& ec, const boost::system::error_code&, const zt::http_reply& rep) {
                    if (ec || rep.status != 200 || rep.body.find("\"keep_alive\":true") == std::string::npos)
                        ++r.errors;
                },
                false);
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c->stop();
    r.rps = n / s;
    return r;
}

result ab(int port, const std::string& target, const std::string& body_file, int n)
{
    const std::string out = run("ab -q -k -c 1 -n " + std::to_string(n) + " -p " + body_file +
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

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    if (!apache_server::available() || run("command -v ab").empty()) {
        std::printf("{\"bench\":\"http_keepalive_post\",\"error\":\"apache2 or ab missing\"}\n");
        return 1;
    }
    zt_net_init(nullptr);
    // Long enough that no kept connection is closed between requests.
    apache_server apache(30);
    if (!apache.ok()) {
        std::fprintf(stderr, "%s\n", apache.error_log().c_str());
        std::printf("{\"bench\":\"http_keepalive_post\",\"error\":\"apache2 did not start\"}\n");
        return 1;
    }
    char tmpl[] = "/tmp/zt_bench_http_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    const std::string body_file = tmpl;
    ::write(fd, kBody, sizeof kBody - 1);
    ::close(fd);

    // Warm both paths (apache children, CGI start, page cache).
    ours(apache.port(), "/open/echo.cgi?warm", 20);
    ab(apache.port(), "/open/echo.cgi?warm", body_file, 20);

    result best_ours, best_ab;
    int errors = 0;
    for (int i = 0; i < kRuns; ++i) {
        result a = ab(apache.port(), "/open/echo.cgi?ab", body_file, n);
        result o = ours(apache.port(), "/open/echo.cgi?ours" + std::to_string(i), n);
        std::fprintf(stderr, "run %d: ours %.1f req/s, ab %.1f req/s\n", i + 1, o.rps, a.rps);
        best_ab.rps = std::max(best_ab.rps, a.rps);
        best_ours.rps = std::max(best_ours.rps, o.rps);
        errors += a.errors + o.errors;
    }
    ::unlink(body_file.c_str());

    // Our requests of one run should all have gone over one TCP connection.
    std::set<std::string> ports;
    for (auto& line : apache.log_lines("POST /open/echo.cgi?ours0 ", static_cast<size_t>(n)))
        ports.insert(line.substr(line.rfind(' ') + 1));

    const double ratio = best_ab.rps > 0 ? best_ours.rps / best_ab.rps : 0;
    std::printf("{\"bench\":\"http_keepalive_post\",\"requests\":%d,\"runs\":%d,\"ours_rps\":%.1f,\"ab_rps\":%.1f,"
                "\"ratio\":%.3f,\"goal\":0.7,\"met\":%s,\"our_connections\":%zu,\"errors\":%d}\n",
                n, kRuns, best_ours.rps, best_ab.rps, ratio, ratio >= 0.7 ? "true" : "false", ports.size(), errors);
    return 0;
}
