// The HTTP client against real peers on loopback: apache2 with Basic and
// Digest in front of a JSON CGI, apache2 mod_ssl and openssl s_server for
// HTTPS, and scripted servers for keep-alive, time-outs and challenges.
#include "HttpAPI/Net/src/zt_net_stream.h"
#include "zt_net_log.h"
#include "HttpAPI/zt_http_client/cert_pins.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "apache_fixture.h"
#include "http_client_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

using namespace zt;
using namespace zt_http_test;
using clock_type = std::chrono::steady_clock;

// Sends requests through the client and judges them from both ends: by the outcome the caller
// gets, and by what the peer saw, taken from apache's access log, a scripted server's heads and
// connection count, or raw bytes. The ApacheAuth tests share one apache, started once for the
// suite, and are skipped when it does not run; the others start a peer of their own. Since the log
// and the pin file outlive a single request, targets carry their own query to be told apart. The
// pin file is a process-wide setting, so tests that set it move it off their temporary file before
// they delete that file.
class ApacheAuth : public testing::Test {
protected:
    // One server serves the whole suite, because each start makes a new RSA key and waits for two
    // ports. Without apache2 the pointer stays null.
    static void SetUpTestSuite()
    {
        if (apache_server::available())
            apache = new apache_server();
    }
    static void TearDownTestSuite()
    {
        delete apache;
        apache = nullptr;
    }
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the tests may use the pointer
        // unchecked. If apache was started but did not come up, its error log goes into the
        // message.
        if (!apache || !apache->ok())
            GTEST_SKIP() << "apache2 not usable here" << (apache ? apache->error_log() : "");
    }
    static apache_server* apache;
};
apache_server* ApacheAuth::apache = nullptr;

// Each scheme, synchronous and asynchronous: exactly one 401, then the 200.
TEST_F(ApacheAuth, OneChallengeThenSuccess)
{
    for (const char* area : {"basic", "digest"})
        for (bool sync : {true, false}) {
            // Each combination has a target of its own, e.g. /digest/echo.cgi?mode=async, so its
            // lines can be picked out of the shared log.
            const std::string target = std::string("/") + area + "/echo.cgi?mode=" + (sync ? "sync" : "async");
            // A new client each round, so nothing learnt from an earlier challenge can help this
            // one.
            auto c = make_client("127.0.0.1", apache->port(), "admin", "pa:ss w0rd");
            outcome o = sync ? sync_post(*c, request(target)) : async_post(*c, request(target));
            EXPECT_EQ(o.result, http_err::operation_success) << target;
            EXPECT_EQ(o.reply.status, 200u) << target;
            // The CGI nests the body it received. Finding it here shows that the request repeated
            // after the 401 carried the full body again.
            EXPECT_NE(o.reply.body.find("\"echo\":{\"version\":\"1.0\",\"data\":{}}"), std::string::npos) << o.reply.body;
            c->stop();
            auto lines = apache->log_lines("POST " + target, 2);
            // Exactly two: one line would mean that the client sent an answer unasked, three that
            // it needed a second challenge.
            ASSERT_EQ(lines.size(), 2u) << target;
            // The blanks around the status keep it from matching digits inside the port.
            EXPECT_NE(lines[0].find(" 401 "), std::string::npos) << lines[0];
            EXPECT_NE(lines[1].find(" 200 "), std::string::npos) << lines[1];
        }
}

TEST_F(ApacheAuth, WrongPasswordEndsAfterOneChallenge)
{
    for (const char* area : {"basic", "digest"}) {
        const std::string target = std::string("/") + area + "/echo.cgi?wrong";
        auto c = make_client("127.0.0.1", apache->port(), "admin", "nope");
        outcome o = sync_post(*c, request(target));
        EXPECT_EQ(o.result, http_err::generate_auth_err) << area;
        c->stop();
        auto lines = apache->log_lines("POST " + target, 2);
        // The first 401 is for the request without an answer, the second for the wrong answer. A
        // third line would mean that the client kept trying a password already refused.
        ASSERT_EQ(lines.size(), 2u) << area;
        EXPECT_NE(lines[0].find(" 401 "), std::string::npos);
        EXPECT_NE(lines[1].find(" 401 "), std::string::npos);
    }
    // Without credentials a 401 is not answered at all.
    auto c = make_client("127.0.0.1", apache->port());
    EXPECT_EQ(sync_post(*c, request("/digest/echo.cgi?anon")).result, http_err::generate_auth_err);
    c->stop();
    EXPECT_EQ(apache->log_lines("POST /digest/echo.cgi?anon", 1).size(), 1u);
}

// Later requests on the kept connection carry no answer to an old challenge;
// each gets its own, and the connection stays the same.
TEST_F(ApacheAuth, DigestOnKeptConnection)
{
    // One client for all three requests, so that they can share its connection.
    auto c = make_client("127.0.0.1", apache->port(), "admin", "pa:ss w0rd");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sync_post(*c, request("/digest/echo.cgi?kept")).reply.status, 200u);
    c->stop();
    // Three requests with a 401 and a 200 each make six lines.
    auto lines = apache->log_lines("POST /digest/echo.cgi?kept", 6);
    ASSERT_EQ(lines.size(), 6u);
    std::set<std::string> ports;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Even lines are the challenges, odd ones the successes: 401, 200, 401, 200 and so on.
        EXPECT_NE(lines[i].find(i % 2 ? " 200 " : " 401 "), std::string::npos) << lines[i];
        // The last field of a log line is the client's port. A new TCP connection would add a
        // second port to the set.
        ports.insert(lines[i].substr(lines[i].rfind(' ')));
    }
    EXPECT_EQ(ports.size(), 1u);
}

TEST_F(ApacheAuth, HttpsKeepAliveAndPinning)
{
    char pins[] = "/tmp/zt_pins_XXXXXX";
    ::close(::mkstemp(pins));
    // The file exists but is empty, so the first certificate seen is accepted and pinned.
    zt_http_set_cert_pin_file(pins);
    auto c = make_client("127.0.0.1", apache->ssl_port(), "admin", "pa:ss w0rd");
    for (int i = 0; i < 2; ++i) {
        outcome o = async_post(*c, request("/digest/echo.cgi?tls", "{}", true));
        EXPECT_EQ(o.result, http_err::operation_success);
        EXPECT_EQ(o.reply.status, 200u);
    }
    c->stop();
    zt::cert_pins::flush(); // written off the I/O thread
    // Two requests with a challenge each. The first and the last line must show the same client
    // port.
    auto lines = apache->log_lines("POST /digest/echo.cgi?tls", 4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(lines[0].rfind(' ')), lines[3].substr(lines[3].rfind(' '))) << "one TCP connection";
    // A pin starts with host:port and a blank; the blank keeps a port from matching as the start
    // of a longer one.
    EXPECT_NE(apache_server::read(pins).find("127.0.0.1:" + std::to_string(apache->ssl_port()) + " "), std::string::npos);

    // Another certificate at the same address and port is refused.
    std::string other = apache_server::read(pins);
    // The right address with a pin that apache's certificate does not match.
    std::ofstream(pins) << "127.0.0.1:" << apache->ssl_port() << " " << std::string(64, 'a') << "\n";
    // The name is set again after the rewrite; the refusal below depends on the new text being in
    // use.
    zt_http_set_cert_pin_file(pins);
    auto d = make_client("127.0.0.1", apache->ssl_port(), "admin", "pa:ss w0rd");
    EXPECT_EQ(async_post(*d, request("/open/echo.cgi?pin", "{}", true)).result, http_err::cert_changed);
    d->stop();
    // The connection is refused before a request is sent, so apache has nothing to log.
    EXPECT_TRUE(apache->log_lines("/open/echo.cgi?pin").empty());

    // A P2P device is pinned by its device id: its tunnel port changes.
    std::ofstream(pins) << "id:DEV1 " << std::string(64, 'a') << "\n";
    zt_http_set_cert_pin_file(pins);
    // Both clients use the same address and port and differ only in the id. DEV1 has a pin that
    // does not match and is refused; DEV2 has none yet, so it is accepted and pinned.
    for (const char* id : {"DEV1", "DEV2"}) {
        auto p = zt_http_client_create();
        login_param lp;
        lp.address = "127.0.0.1";
        lp.port = static_cast<uint32_t>(apache->ssl_port());
        lp.display_address = id;
        p->set_login_param(std::move(lp));
        EXPECT_EQ(async_post(*p, request("/open/echo.cgi?p2p", "{}", true)).result,
                  std::string(id) == "DEV1" ? http_err::cert_changed : http_err::operation_success) << id;
        p->stop();
    }
    zt::cert_pins::flush();
    EXPECT_NE(apache_server::read(pins).find("id:DEV2 "), std::string::npos);
    // Set to something else before the file is deleted, since later tests run in the same process.
    zt_http_set_cert_pin_file("");
    ::unlink(pins);
}

// Pinning a device's certificate writes the pin file off the I/O thread: a
// file that cannot be written at once (here a pipe nobody reads yet) holds up
// no request, and what was pinned reaches it once it can be written.
TEST_F(ApacheAuth, APinFileThatCannotBeWrittenHoldsUpNoRequest)
{
    char dir[] = "/tmp/zt_pins_dir_XXXXXX";
    const std::string d = ::mkdtemp(dir);
    // The pipe takes the name that the pin writer opens, which is the pin file's name with .tmp
    // added.
    const std::string pins = d + "/pins", pipe = pins + ".tmp";
    // Opening a pipe for writing blocks until someone opens it for reading, so the writer is held
    // up for as long as this test wants.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    zt_http_set_cert_pin_file(pins);
    auto c = make_client("127.0.0.1", apache->ssl_port(), "admin", "pa:ss w0rd");
    // This must finish while the pipe still has no reader. Were the pin written on the I/O thread,
    // the request would hang here.
    const outcome o = async_post(*c, request("/open/echo.cgi?fifo", "{}", true), 10);
    EXPECT_EQ(o.result, http_err::operation_success);
    EXPECT_EQ(o.reply.status, 200u);
    c->stop();
    // The writer waits in the pipe's open; read what it writes.
    std::string text;
    // O_NONBLOCK lets this open return even if no writer is there yet. Having a reader is also
    // what releases a writer that waits in its own open.
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // Up to 1000 polls of 10 ms, about 10 s, so a writer that never comes fails the test and does
    // not hang it.
    for (int i = 0; i < 1000; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char buf[512];
            // A read of 0 means that no writer has the pipe open. That can be so before it starts
            // as well as after it is done, so it counts as the end only once some text has come.
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                text.append(buf, size_t(n));
            else if (n == 0 && !text.empty())
                break;
        }
    }
    ::close(fd);
    // Must come after the pipe has been read: until then the writer is stuck and could not finish
    // its work.
    zt::cert_pins::flush();
    EXPECT_NE(text.find("127.0.0.1:" + std::to_string(apache->ssl_port()) + " "), std::string::npos) << text;
    zt_http_set_cert_pin_file("");
    ::unlink(pipe.c_str());
    ::unlink(pins.c_str());
    ::rmdir(d.c_str());
}

// A kept connection that the server closed while idle: the next request on
// it fails (it is not sent again behind the caller's back), and the one after
// it goes out on a new connection.
TEST(HttpClient, IdleClosedConnectionFailsOnceThenIsReplaced)
{
    if (!apache_server::available())
        GTEST_SKIP();
    // A server of its own, as the idle time-out must be 1 s here and not the default of 5.
    apache_server a(1);
    ASSERT_TRUE(a.ok()) << a.error_log();
    auto c = make_client("127.0.0.1", a.port());
    EXPECT_EQ(sync_post(*c, request("/open/echo.cgi?idle")).reply.status, 200u);
    // Well past the 1 s time-out, so apache has closed its end while the client still holds the
    // connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    outcome o = sync_post(*c, request("/open/echo.cgi?stale"));
    // Which one comes depends on timing: the write may still be taken by the local socket and the
    // read then finds the end, or the write fails already.
    EXPECT_TRUE(o.result == http_err::read_err || o.result == http_err::write_err) << int(o.result);
    o = sync_post(*c, request("/open/echo.cgi?after"));
    EXPECT_EQ(o.result, http_err::operation_success);
    EXPECT_EQ(o.reply.status, 200u);
    c->stop();
    // This line is waited for first. The stale request went out earlier, so a repeated one would
    // most likely be in the log before the absence is checked below.
    EXPECT_EQ(a.log_lines("POST /open/echo.cgi?after", 1).size(), 1u);
    EXPECT_TRUE(a.log_lines("POST /open/echo.cgi?stale").empty()) << "the stale request was sent again";
}

// One request, one outcome: a device that took a POST on a kept connection
// and then dropped the connection without answering has already acted on
// it (a PTZ step, a parameter set). The request fails; it never reaches the
// device a second time.
TEST(HttpClient, RequestLostOnKeptConnectionIsNotRepeated)
{
    // Atomic because the server's handler counts while the test runs.
    std::atomic<int> executed{0};
    script_server srv([&](const std::string& head, const std::string& body, int) -> std::string {
        if (head.rfind("POST /ptz/step", 0) == 0) {
            ++executed;
            // Tells the scripted server to drop the connection without a reply, after the step has
            // been counted.
            return "close";
        }
        return reply_200(body);
    });
    auto c = make_client("127.0.0.1", srv.port());
    EXPECT_EQ(async_post(*c, request("/first", "1")).reply.body, "1");
    outcome o = async_post(*c, request("/ptz/step", "{\"step\":1}"));
    EXPECT_EQ(o.result, http_err::read_err) << int(o.result);
    // The failure must not spoil the client: the next request opens a new connection and succeeds.
    EXPECT_EQ(async_post(*c, request("/third", "3")).reply.body, "3");
    c->stop();
    EXPECT_EQ(executed.load(), 1);
    // /first and /ptz/step share the first connection, /third uses the second. A repeat of the
    // step would show in executed.
    EXPECT_EQ(srv.connections(), 2);
}

// openssl s_server speaks TLS 1.2 only and closes after each reply.
TEST(HttpClient, HttpsToOpensslServer)
{
    if (run("command -v openssl").empty())
        GTEST_SKIP();
    char dir[] = "/tmp/zt_tls_XXXXXX";
    std::string d = ::mkdtemp(dir);
    for (const char* n : {"a", "b"})
        run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=cam -keyout " + d + "/" + n + ".key -out " + d +
            "/" + n + ".pem 2>/dev/null");
    // Both servers use this port in turn, so the second one meets the pin that was stored for the
    // first.
    const int port = free_port();
    // Starts s_server with the named certificate and returns its pid once the port is taken; the
    // caller must kill and reap it.
    auto serve = [&](const char* n) {
        pid_t pid = ::fork();
        if (pid == 0) {
            std::string cert = d + "/" + n + ".pem", key = d + "/" + n + ".key", accept = "127.0.0.1:" + std::to_string(port);
            // All three standard streams go to /dev/null, so the server neither reads the test's
            // input nor mixes its output into the captured text.
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
            ::execlp("openssl", "openssl", "s_server", "-tls1_2", "-www", "-accept", accept.c_str(), "-cert", cert.c_str(),
                     "-key", key.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            // Tries to take the port itself: success means that the server is not up yet, failure
            // that it is. No connection is made that s_server would have to serve. listen_loopback
            // may change its argument, hence the copy of port.
            int p = port, fd = listen_loopback(p);
            if (fd < 0)
                break;
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return pid;
    };
    zt_http_set_cert_pin_file(d + "/pins");
    pid_t pid = serve("a");
    auto c = make_client("127.0.0.1", port, "", "", false); // s_server -www answers GET only
    // The server closes after each reply, so the second round makes a new handshake and finds the
    // certificate already pinned. The same certificate must pass.
    for (int i = 0; i < 2; ++i) {
        client_info info = request("/", "", true);
        outcome o = async_post(*c, std::move(info));
        EXPECT_EQ(o.result, http_err::operation_success) << i;
        EXPECT_EQ(o.reply.status, 200u);
        // The page that -www sends describes the session, with its protocol version.
        EXPECT_NE(o.reply.body.find("TLSv1.2"), std::string::npos);
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    // The first server has been reaped above, so the port is free again. The new one shows another
    // certificate at the same address.
    pid = serve("b");
    zt_test::capture_net_log();
    EXPECT_EQ(async_post(*c, request("/", "", true)).result, http_err::cert_changed);
    std::string out = zt_test::captured_net_log();
    // The refusal must name the address in the log, so that a user can tell which device has
    // changed.
    EXPECT_NE(out.find("certificate of 127.0.0.1:" + std::to_string(port) + " changed, connection refused"),
              std::string::npos) << out;
    c->stop();
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    zt_http_set_cert_pin_file("");
    run("rm -rf " + d);
}

TEST(HttpClient, KeepAliveAndConnectionClose)
{
    for (bool close : {false, true}) {
        // With close set, the reply ends the connection and the second request needs a new one;
        // without it both share one.
        script_server srv([&](const std::string&, const std::string& body, int) { return reply_200(body, close); });
        auto c = make_client("127.0.0.1", srv.port());
        EXPECT_EQ(async_post(*c, request("/a", "1")).reply.body, "1");
        EXPECT_EQ(async_post(*c, request("/b", "2")).reply.body, "2");
        c->stop();
        EXPECT_EQ(srv.connections(), close ? 2 : 1);
        auto heads = srv.heads();
        ASSERT_EQ(heads.size(), 2u);
        EXPECT_EQ(heads[1].rfind("POST /b HTTP/1.1\r\n", 0), 0u);
        // The port is left out of Host although the server does not listen on 80.
        EXPECT_EQ(header_value(heads[1], "Host"), "127.0.0.1");
        EXPECT_EQ(header_value(heads[1], "User-Agent"), "Boost.Beast/266");
        EXPECT_EQ(header_value(heads[1], "Content-Type"), "application/json");
        // The body is the single character "2".
        EXPECT_EQ(header_value(heads[1], "Content-Length"), "1");
    }
}

// Requests made back to back all get their own answer, in order.
TEST(HttpClient, EveryRequestGetsOneAnswer)
{
    script_server srv([&](const std::string&, const std::string& body, int) { return reply_200(body); });
    auto c = make_client("127.0.0.1", srv.port());
    std::mutex mu;
    std::vector<std::string> got;
    std::promise<void> all;
    // All five are handed over without waiting for a reply, so the later ones have to queue behind
    // the first.
    for (int i = 0; i < 5; ++i)
        c->async_post(request("/n", std::to_string(i)), [&](const boost::system::error_code& r, const boost::system::error_code&,
                                                          const http_reply& rep) {
            std::lock_guard<std::mutex> lk(mu);
            // A failed request adds an entry as well, so the count still reaches five and the test
            // ends with a clear difference and not with a time-out.
            got.push_back(r ? "err" : rep.body);
            // True for one callback only; a second set_value would throw. A callback too many
            // would show as a sixth entry in the comparison.
            if (got.size() == 5)
                all.set_value();
        });
    ASSERT_EQ(all.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // After stop no callback is expected, so got can be read without the lock.
    c->stop();
    EXPECT_EQ(got, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

// A second challenge on a kept connection (a stale nonce) is answered again,
// and an answer is never carried over from an earlier request.
TEST(HttpClient, StaleNonceAnsweredAgain)
{
    std::atomic<int> nonce{0};
    script_server srv([&](const std::string& head, const std::string&, int) -> std::string {
        std::string auth = header_value(head, "Authorization");
        // Only an answer to the latest nonce is accepted, and each 401 moves on to the next: n1
        // for the first request, n2 for the second.
        std::string want = "nonce=\"n" + std::to_string(nonce.load()) + "\"";
        if (auth.empty() || auth.find(want) == std::string::npos)
            return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n" + std::to_string(++nonce) +
                   "\", qop=\"auth\", stale=" + (nonce > 1 ? "true" : "false") + "\r\nContent-Length: 0\r\n\r\n";
        return reply_200("ok");
    });
    auto c = make_client("127.0.0.1", srv.port(), "u", "p");
    EXPECT_EQ(sync_post(*c, request("/x")).reply.status, 200u);
    EXPECT_EQ(sync_post(*c, request("/x")).reply.status, 200u);
    c->stop();
    auto heads = srv.heads();
    // Two requests, each sent once without and once with an answer.
    ASSERT_EQ(heads.size(), 4u);
    EXPECT_TRUE(header_value(heads[0], "Authorization").empty());
    EXPECT_FALSE(header_value(heads[1], "Authorization").empty());
    // The second request starts without Authorization although n1 was answered on this same
    // connection.
    EXPECT_TRUE(header_value(heads[2], "Authorization").empty());
    EXPECT_NE(header_value(heads[3], "Authorization").find("nonce=\"n2\""), std::string::npos);
    EXPECT_EQ(srv.connections(), 1);
}

// Our answer comes back with stale=true: answered once more with the new
// nonce. A server that calls every answer stale does not make a loop.
TEST(HttpClient, StaleAnswerRetriedOnce)
{
    for (bool always_stale : {false, true}) {
        // Only the handler touches this counter, so it need not be atomic.
        int challenges = 0;
        script_server srv([&](const std::string& head, const std::string&, int) -> std::string {
            std::string auth = header_value(head, "Authorization");
            // n1 is always refused. The first request gets n1, the answer to n1 gets n2 with
            // stale=TRUE, and the answer to n2 passes unless always_stale is set.
            if (!auth.empty() && !always_stale && auth.find("nonce=\"n2\"") != std::string::npos)
                return reply_200("ok");
            ++challenges;
            return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n" +
                   std::to_string(challenges) + "\", qop=\"auth\"" + (auth.empty() ? "" : ", stale=TRUE") +
                   "\r\nContent-Length: 0\r\n\r\n";
        });
        auto c = make_client("127.0.0.1", srv.port(), "u", "p");
        outcome o = sync_post(*c, request("/x"));
        c->stop();
        auto heads = srv.heads();
        // Three in both cases: without an answer, with n1 and with n2. When every answer is called
        // stale, the challenge with n3 is left unanswered and the request fails.
        ASSERT_EQ(heads.size(), 3u) << always_stale;
        EXPECT_NE(header_value(heads[1], "Authorization").find("nonce=\"n1\""), std::string::npos);
        EXPECT_NE(header_value(heads[2], "Authorization").find("nonce=\"n2\""), std::string::npos);
        if (always_stale) {
            EXPECT_EQ(o.result, http_err::generate_auth_err);
        } else {
            EXPECT_EQ(o.result, http_err::operation_success);
            EXPECT_EQ(o.reply.body, "ok");
        }
    }
}

TEST(HttpClient, CookieTokenAndRelayPrefix)
{
    // Written by the server thread and read only after the join below.
    std::string raw;
    // Zero lets listen_loopback choose a port and store it here. A plain socket is used because
    // bytes are expected ahead of the HTTP head.
    int port = 0;
    int fd = listen_loopback(port);
    std::thread t([&] {
        int s = ::accept(fd, nullptr, nullptr);
        std::string pending, head, body;
        // The prefix comes before the request on the same connection.
        char buf[4096];
        // Reads to the blank line that ends the HTTP head; the prefix has none in it, so it cannot
        // end the loop early.
        while (pending.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            pending.append(buf, static_cast<size_t>(n));
        }
        raw = pending;
        send_all(s, reply_200("{}", true));
        ::close(s);
    });
    auto c = zt_http_client_create();
    login_param lp;
    lp.address = "127.0.0.1";
    lp.port = static_cast<uint32_t>(port);
    // With this byte set, the connection is expected to open with the relay prefix checked below.
    lp.extension[0] = 1;
    c->set_login_param(std::move(lp));
    c->cookie = "session=abc";
    c->csrf_token = "tok";
    client_info info = request("/API/Login/Heartbeat", "{}");
    // This text turns up in the prefix, after the request's path.
    std::strcpy(info.debug, "hb");
    EXPECT_EQ(async_post(*c, std::move(info)).result, http_err::operation_success);
    c->stop();
    t.join();
    ::close(fd);
    const std::string text = "/API/Login/Heartbeat, dgb_msg:hb";
    // 12 bytes of head, the text and its closing zero. Checked first, as the substr and index
    // calls below need that many bytes.
    ASSERT_GE(raw.size(), 12 + text.size() + 1);
    EXPECT_EQ(raw.substr(0, 8), "ZTP2PMSG");
    // The length counts the closing zero: the text has 32 characters, so this byte is 33.
    EXPECT_EQ(static_cast<unsigned char>(raw[8]), text.size() + 1);
    EXPECT_EQ(raw.substr(12, text.size()), text);
    EXPECT_EQ(raw[12 + text.size()], '\0');
    // The HTTP request follows directly, here at byte 13 + 32 = 45.
    std::string head = raw.substr(13 + text.size());
    EXPECT_EQ(head.rfind("POST /API/Login/Heartbeat HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_EQ(header_value(head, "Cookie"), "session=abc");
    EXPECT_EQ(header_value(head, "X-csrftoken"), "tok");
}

TEST(HttpClient, ErrorsOfTheEndpoint)
{
    struct {
        std::string host;
        // Wider than a TCP port, so that a value above 65535 reaches the client as it is.
        uint32_t port;
        http_err expect;
    } rows[] = {
        {"127.0.0.1", 65536 + 80, http_err::resolve_err}, // not truncated to 80
        {"no-such-host.invalid", 80, http_err::resolve_err},
        {"127.0.0.1", static_cast<uint32_t>(free_port()), http_err::connect_err},
    };
    for (auto& r : rows) {
        auto c = make_client(r.host, static_cast<int>(r.port));
        EXPECT_EQ(async_post(*c, request("/")).result, r.expect) << r.host << ":" << r.port;
        c->stop();
    }
    // After stop every request ends at once with app_stopped.
    auto c = make_client("127.0.0.1", 1);
    c->stop();
    EXPECT_EQ(async_post(*c, request("/")).result, http_err::app_stopped);
}

TEST(HttpClient, ReadTimeoutAfterFifteenSeconds)
{
    // The server takes the request and then keeps silent with the connection open, so only the
    // client's own time-out can end the wait.
    script_server srv([](const std::string&, const std::string&, int) { return std::string("hang"); });
    auto c = make_client("127.0.0.1", srv.port());
    auto t0 = clock_type::now();
    EXPECT_EQ(async_post(*c, request("/slow")).result, http_err::read_timeout);
    double s = std::chrono::duration<double>(clock_type::now() - t0).count();
    // The lower bound rules out some other, earlier failure; the upper one leaves room for a slow
    // machine.
    EXPECT_GE(s, 14.5);
    EXPECT_LE(s, 25.0);
    c->stop();
}

TEST(HttpClient, StopDuringRequestReportsOnce)
{
    script_server srv([](const std::string&, const std::string&, int) { return std::string("hang"); });
    auto c = make_client("127.0.0.1", srv.port());
    std::atomic<int> calls{0};
    std::atomic<int> last{1};
    c->async_post(request("/slow"), [&](const boost::system::error_code& r, const boost::system::error_code&, const http_reply&) {
        ++calls;
        last = r.value();
    });
    // Gives the request time to reach the server, so that stop meets it while it waits for the
    // reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    c->stop();
    // Checked straight after stop, so the callback must have run by the time stop returns. The
    // second check, half a second later, would catch a late repeat.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(static_cast<http_err>(last.load()), http_err::app_stopped);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(calls.load(), 1);
}

// The server name goes into the TLS hello for a host name, never for an
// address literal.
TEST(HttpClient, ServerNameOnlyForHostNames)
{
    for (std::string host : {"localhost", "127.0.0.1"}) {
        int port = 0;
        int fd = listen_loopback(port);
        std::string hello;
        std::thread t([&] {
            // accept alone would block for good if the client never connected, and the join below
            // with it; the poll ends the wait after 20 s.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0)
                return;
            int s = ::accept(fd, nullptr, nullptr);
            char buf[4096];
            // The whole first record: 5 bytes of head, then its length.
            auto whole = [&] {
                return hello.size() >= 5 &&
                       hello.size() >= 5 + size_t(static_cast<unsigned char>(hello[3]) << 8 | static_cast<unsigned char>(hello[4]));
            };
            // One recv may return only part of the record, and a partial one could lack the name.
            // The limit of 20 keeps odd data from holding the thread.
            for (int i = 0; i < 20 && !whole(); ++i) {
                ssize_t n = ::recv(s, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                hello.append(buf, static_cast<size_t>(n));
            }
            ::close(s);
        });
        auto c = make_client(host, port);
        // The server closes without a word of its own, so the handshake has to fail; only the
        // bytes sent are of interest.
        EXPECT_EQ(async_post(*c, request("/", "{}", true)).result, http_err::handshake_err) << host;
        c->stop();
        t.join();
        ::close(fd);
        // Asserted before the first byte is looked at, as the thread leaves hello empty when no
        // connection came.
        ASSERT_GE(hello.size(), 5u) << host;
        EXPECT_EQ(hello[0], 0x16) << "a TLS handshake record";
        // The first hello goes out unencrypted, so a server name in it can be found as plain text.
        // It must be there for localhost and absent for 127.0.0.1.
        EXPECT_EQ(hello.find(host) != std::string::npos, host == "localhost") << host;
    }
}
