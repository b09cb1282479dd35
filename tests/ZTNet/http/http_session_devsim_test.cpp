// The generic HTTP session against the simulated device's HTTP API, on the
// fixed ports 80, 443 and 8443 of a network namespace of the test's own.
#include "ZTNet.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "zt_devsim/devsim.h"
#include "zt_netns.h"
#include "zt_net_log.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using zt_devsim::HttpScriptedAnswer;

namespace {

// Empty when main entered the namespace, otherwise the reason it could not. Written once before
// the tests run, then only read.
std::string g_netns_error;

// Must stand in the test body itself: GTEST_SKIP returns from the function it is expanded in, so
// inside a helper it would end only the helper and the test would go on.
#define NEED_NETNS()                                                                                   \
    do {                                                                                               \
        if (!g_netns_error.empty())                                                                    \
            GTEST_SKIP() << "network namespaces are not available here (" << g_netns_error << ")";     \
    } while (0)

struct Env : testing::Environment {
    void SetUp() override
    {
        ZTNetInit();
        // The devices' certificates are made per process: pins of other
        // runs must not count.
        zt::zt_http_set_cert_pin_file("");
    }
    void TearDown() override { ZTNetRelease(); }
};
testing::Environment* const env = testing::AddGlobalTestEnvironment(new Env);

// Gathers the reports of one session. The session holds a bare pointer to this object through the
// user field, so the object must live until the stop has returned.
struct Reports {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::string> texts;

    static void cb(const ZTNetHttpClientInfoReport* r)
    {
        // The callback is a plain function pointer without state; the user field is its only way
        // back to the object.
        auto* self = static_cast<Reports*>(r->user);
        std::lock_guard<std::mutex> lk(self->mu);
        // Stored as a std::string of its own, so the text can still be read after the callback has
        // returned.
        self->texts.push_back(r->text);
        self->cv.notify_all();
    }
    bool wait(size_t n = 1, std::chrono::milliseconds t = 20s)
    {
        std::unique_lock<std::mutex> lk(mu);
        // The condition is tested before sleeping, so a report that came before the wait is not
        // missed. False means fewer than n reports arrived within t.
        return cv.wait_for(lk, t, [&] { return texts.size() >= n; });
    }
};

// jsoncpp's stream operator throws on malformed text, so a broken result fails the test instead of
// passing as an empty value.
Json::Value parse(const std::string& text)
{
    Json::Value v;
    std::istringstream in(text);
    in >> v;
    return v;
}

// The tests fill this by position, so the order of the fields matters. The defaults make a GET
// without credentials or session, and a null pointer means that the caller gave no such value.
struct Request {
    std::string url;
    uint8_t post = 0;
    std::string body{};
    const char* user = nullptr;
    const char* password = nullptr;
    const char* cookie = nullptr;
    const char* token = nullptr;
};

// Runs one request to its end; the result JSON, or null when none came.
Json::Value run(const Request& q)
{
    Reports rep;
    ZTNetHttpClientInfo info;
    // Every field not set below is thereby zero or null.
    std::memset(&info, 0, sizeof info);
    // These pointers reach into q and are not copies. They hold for the whole request because
    // run() stops the session before it returns.
    info.url = q.url.c_str();
    info.body = q.body.c_str();
    info.post = q.post;
    info.callback = &Reports::cb;
    info.user = &rep;
    info.user_name = q.user;
    info.password = q.password;
    info.cookie = q.cookie;
    info.csrf_token = q.token;
    void* h = ZTNetStartHttpClient(&info);
    if (!h)
        return Json::Value();
    // The stop follows even when nothing came in time; otherwise a late callback could write into
    // rep after this function has returned.
    bool came = rep.wait();
    ZTNetStopHttpClient(&h);
    EXPECT_EQ(h, nullptr);
    // texts is read without the lock because the stop has returned. After a timeout the null value
    // reads as an empty status, which matches no expected one, so the caller's check fails.
    return came ? parse(rep.texts[0]) : Json::Value();
}

zt_devsim::DeviceConfig on_port(uint16_t port)
{
    zt_devsim::DeviceConfig c;
    c.port = port;
    c.udp = false;
    return c;
}

class HttpSessionDevsim : public testing::Test {
protected:
    void SetUp() override
    {
        // Leaves without binding the fixed ports when the namespace was not entered, since they
        // would then be the host's own. dev stays empty and NEED_NETNS skips the test body.
        if (!g_netns_error.empty())
            return;
        // googletest builds a new fixture for each test, so answers and records do not carry over
        // from one test to the next.
        for (uint16_t port : {uint16_t(80), uint16_t(443), uint16_t(8443)})
            dev.push_back(std::make_unique<zt_devsim::Device>(on_port(port)));
    }
    // The reference points into dev and ends with the fixture. Any port other than the three from
    // SetUp throws, which googletest reports as a failure.
    zt_devsim::Device& at(uint16_t port)
    {
        for (auto& d : dev)
            if (d->port() == port)
                return *d;
        throw std::runtime_error("no device on that port");
    }
    // With the same answer on all ports, a request sent to the wrong one still succeeds, so only
    // the devices' records tell where it went.
    void answer_everywhere(const std::string& path, const HttpScriptedAnswer& a)
    {
        for (auto& d : dev)
            d->set_http_answer(path, a);
    }
    std::vector<std::unique_ptr<zt_devsim::Device>> dev;
};

TEST_F(HttpSessionDevsim, SchemePortAndTarget)
{
    NEED_NETNS();
    HttpScriptedAnswer ok;
    ok.body = "{\"ok\":1}";
    answer_everywhere("/path", ok);
    struct Row {
        std::string url;
        uint16_t port;
        bool tls;
        std::string target;
    } rows[] = {
        {"http://127.0.0.1/path?a=1", 80, false, "/path?a=1"},
        {"HTTP://127.0.0.1/path?a=1", 443, true, "/path?a=1"},
        {"https://127.0.0.1/path", 443, true, "/path"},
        {"https://127.0.0.1:8443/path?x=%20y&z", 8443, true, "/path?x=%20y&z"},
        {"http://127.0.0.1:8443/path", 8443, false, "/path"},
        {"ftp://127.0.0.1/path", 443, true, "/path"},
    };
    for (const Row& r : rows) {
        // Cleared on all devices, because the end of the round also checks that the other two saw
        // nothing.
        for (auto& d : dev)
            d->clear_records();
        Json::Value v = run({r.url});
        EXPECT_EQ(v["status"].asString(), "success") << r.url;
        EXPECT_EQ(v["http_body"].asString(), "{\"ok\":1}") << r.url;
        auto recs = at(r.port).http_requests();
        // An ASSERT, since recs[0] below needs an element.
        ASSERT_EQ(recs.size(), 1u) << r.url;
        EXPECT_EQ(recs[0].tls, r.tls) << r.url;
        EXPECT_EQ(recs[0].method, "GET");
        EXPECT_EQ(recs[0].target, r.target);
        EXPECT_EQ(recs[0].body, "");
        for (auto& d : dev)
            if (d->port() != r.port) {
                EXPECT_TRUE(d->http_requests().empty()) << r.url;
            }
    }
}

TEST_F(HttpSessionDevsim, ResultPerAnswerOverHttpAndHttps)
{
    NEED_NETNS();
    const std::vector<std::pair<std::string, std::string>> session = {{"Set-Cookie", "sid=77; path=/"},
                                                                       {"X-csrftoken", "tok77"}};
    // body is the expected http_body, not what the device sent: the 404 row sends "missing" and
    // expects an empty text. session says whether token and cookie are both expected in the
    // result.
    struct Row {
        HttpScriptedAnswer answer;
        std::string status;
        int code;
        std::string body;
        bool session;
    } rows[] = {
        {{200, {}, "{\"a\":1}"}, "success", 200, "{\"a\":1}", false},
        {{200, {}, ""}, "unknown error", 200, "", false},
        {{404, {}, "missing"}, "fail", 404, "", false},
        {{500, session, "{}"}, "fail", 500, "", false},
        {{200, session, "{}"}, "success", 200, "{}", true},
        {{200, session, ""}, "unknown error", 200, "", true},
        {{200, {{"X-csrftoken", "tok77"}}, "{}"}, "success", 200, "{}", false},
        {{200, {{"Set-Cookie", "sid=77"}}, "{}"}, "success", 200, "{}", false},
    };
    for (const char* base : {"http://127.0.0.1/r", "https://127.0.0.1/r"}) {
        for (const Row& r : rows) {
            answer_everywhere("/r", r.answer);
            Json::Value v = run({base});
            SCOPED_TRACE(std::string(base) + " " + std::to_string(r.answer.status) + " " + r.answer.body);
            EXPECT_EQ(v["status"].asString(), r.status);
            EXPECT_EQ(v["http_code"].asInt(), r.code);
            EXPECT_EQ(v["http_body"].asString(), r.body);
            // The pair is reported together or not at all. A reply with only X-csrftoken or only
            // Set-Cookie yields neither member, and so does a 500 with both, while an empty 200 is
            // an "unknown error" that still reports them.
            EXPECT_EQ(v.isMember("token"), r.session);
            EXPECT_EQ(v.isMember("cookie"), r.session);
            if (r.session) {
                EXPECT_EQ(v["token"].asString(), "tok77");
                EXPECT_EQ(v["cookie"].asString(), "sid=77; path=/");
            }
        }
    }
}

// Credentials answer a challenge of either kind; a session is sent as its
// two headers and then no credentials are used.
TEST_F(HttpSessionDevsim, AuthenticationSessionHeadersAndPostBody)
{
    NEED_NETNS();
    HttpScriptedAnswer basic{200, {}, "{\"b\":1}", 0, HttpScriptedAnswer::Auth::Basic};
    HttpScriptedAnswer digest{200, {}, "{\"d\":1}", 0, HttpScriptedAnswer::Auth::Digest};
    HttpScriptedAnswer open{200, {}, "{\"o\":1}"};
    answer_everywhere("/basic", basic);
    answer_everywhere("/digest", digest);
    answer_everywhere("/open", open);
    for (const char* scheme : {"http", "https"}) {
        const std::string base = std::string(scheme) + "://127.0.0.1";
        zt_devsim::Device& d = at(scheme == std::string("http") ? 80 : 443);
        // In device_saw, {401, 200} is a first try without credentials, the challenge and the
        // repeat with them. {401, 401} is a refused password that is not tried again, and {401}
        // means there was nothing to answer with.
        struct Row {
            Request q;
            std::string status;
            int code;
            std::vector<int> device_saw; // statuses the device answered
        } rows[] = {
            {{base + "/basic", 0, "", "admin", "123456"}, "success", 200, {401, 200}},
            {{base + "/digest?q=1", 1, "{\"x\":2}", "admin", "123456"}, "success", 200, {401, 200}},
            {{base + "/digest", 0, "", "admin", "wrong"}, "generate_auth_err", 0, {401, 401}},
            // A 401 nobody can answer ends in the transport's failure.
            {{base + "/basic", 0, ""}, "generate_auth_err", 0, {401}},
            // A user name without password is no credential.
            {{base + "/basic", 0, "", "admin", nullptr}, "generate_auth_err", 0, {401}},
            {{base + "/open", 1, "", "admin", "123456", "sid=5", "tok5"}, "success", 200, {200}},
            {{base + "/basic", 0, "", "admin", "123456", "sid=5", "tok5"}, "generate_auth_err", 0, {401}},
            // Cookie without token: no session, the credentials count.
            {{base + "/basic", 0, "", "admin", "123456", "sid=5", nullptr}, "success", 200, {401, 200}},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.q.url + " " + (r.q.password ? r.q.password : "-") + " " + (r.q.cookie ? r.q.cookie : "-"));
            // The device lives through all rows, so without this the statuses of earlier rows
            // would be compared as well.
            d.clear_records();
            Json::Value v = run(r.q);
            EXPECT_EQ(v["status"].asString(), r.status);
            EXPECT_EQ(v["http_code"].asInt(), r.code);
            auto recs = d.http_requests();
            std::vector<int> saw;
            for (auto& rec : recs)
                saw.push_back(rec.status);
            // Comparing the whole sequence catches one retry too many as well as a missing one.
            EXPECT_EQ(saw, r.device_saw);
            // Both parts are needed. The last row has cookie "sid=5" and a null token, so this is
            // false and the device must see no Cookie header at all.
            const bool session = r.q.cookie && r.q.token;
            // Checks the challenged first try too: the digest POST has to carry {"x":2} both
            // times, not only in the repeat.
            for (auto& rec : recs) {
                EXPECT_EQ(rec.method, r.q.post == 1 ? "POST" : "GET");
                EXPECT_EQ(rec.body, r.q.post == 1 ? r.q.body : "");
                EXPECT_EQ(rec.cookie, session ? r.q.cookie : "");
                EXPECT_EQ(rec.csrf_token, session ? r.q.token : "");
                // Holds after a 401 as well, which is why /basic with a session ends at a single
                // 401 although the right password was given.
                if (session) {
                    EXPECT_EQ(rec.authorization, "");
                }
            }
        }
    }
    // A body given with a GET is not sent.
    at(80).clear_records();
    Request get{"http://127.0.0.1/open", 0, "{\"not\":\"sent\"}"};
    EXPECT_EQ(run(get)["status"].asString(), "success");
    ASSERT_EQ(at(80).http_requests().size(), 1u);
    EXPECT_EQ(at(80).http_requests()[0].body, "");
}

TEST_F(HttpSessionDevsim, TransportFailures)
{
    NEED_NETNS();
    // No device listens on 81 or 444 in this namespace, so those connections are refused. The
    // top-level name "invalid" is reserved and does not resolve.
    for (auto& c : std::vector<std::pair<std::string, std::string>>{{"http://127.0.0.1:81/x", "connect_err"},
                                                                    {"https://127.0.0.1:444/x", "connect_err"},
                                                                    {"http://no-such-host.invalid/x", "resolve_err"}}) {
        Json::Value v = run({c.first});
        EXPECT_EQ(v["status"].asString(), c.second) << c.first;
        EXPECT_EQ(v["http_code"].asInt(), 0);
        EXPECT_EQ(v["http_body"].asString(), "");
        EXPECT_FALSE(v.isMember("token"));
    }
}

// Stops at every moment of a slow reply, around its arrival too: once the
// stop returned no callback runs, nor is one still running.
TEST_F(HttpSessionDevsim, StopDuringSlowReplyLeavesNoCallbackBehind)
{
    NEED_NETNS();
    HttpScriptedAnswer slow{200, {}, "{\"late\":1}", 30};
    answer_everywhere("/slow", slow);
    // Lives on the stack of one round, so a callback running past the round would touch a dead
    // object. The counters are atomic because the callback and the test thread both use them.
    struct Probe {
        std::atomic<int> inside{0};
        std::atomic<int> calls{0};
        std::atomic<bool> stopped{false};
        std::atomic<int> after_stop{0};
        static void cb(const ZTNetHttpClientInfoReport* r)
        {
            auto* p = static_cast<Probe*>(r->user);
            // Raised before anything else, so that the test thread can notice a callback that has
            // only just begun.
            p->inside++;
            // Looks at the flag on entry only. A callback that began before the stop and is still
            // running is caught by the check of inside instead.
            if (p->stopped)
                p->after_stop++;
            std::this_thread::sleep_for(5ms); // widens the window a stop must wait for
            // Counted before inside drops, so once inside reads 0 the number of calls is complete.
            p->calls++;
            p->inside--;
        }
    };
    int reported = 0;
    for (int i = 0; i < 60; ++i) {
        for (const char* url : {"http://127.0.0.1/slow", "https://127.0.0.1:8443/slow"}) {
            Probe p;
            ZTNetHttpClientInfo info;
            std::memset(&info, 0, sizeof info);
            info.url = url;
            info.callback = &Probe::cb;
            info.user = &p;
            void* h = ZTNetStartHttpClient(&info);
            ASSERT_NE(h, nullptr);
            // 7 and 90 share no factor, so the 60 rounds use 60 different delays between 10 and 99
            // ms. Round 0 waits 10 ms, round 1 waits 17 and round 13 waits 11, since 91 % 90 is 1.
            std::this_thread::sleep_for(std::chrono::milliseconds(10 + (i * 7) % 90));
            ZTNetStopHttpClient(&h);
            // Set only after the stop has returned, so a callback that sees it on entry is by
            // definition too late.
            p.stopped = true;
            EXPECT_EQ(p.inside.load(), 0) << url << " round " << i;
            // Gives a late callback time to show itself while p still exists.
            std::this_thread::sleep_for(2ms);
            EXPECT_EQ(p.after_stop.load(), 0) << url << " round " << i;
            reported += p.calls;
        }
    }
    // Some rounds stopped before, some after the answer.
    EXPECT_GT(reported, 0);
    // 60 rounds with two URLs make 120 stops; a count of 120 would mean that no stop ever came
    // before its answer.
    EXPECT_LT(reported, 120);
}

TEST_F(HttpSessionDevsim, NoCredentialInTheLogOrOnStandardOutput)
{
    NEED_NETNS();
    char dir[] = "/tmp/zt_httpsecrets_XXXXXX";
    const std::string log_path = zt_test::log_everything_into(dir);
    ASSERT_FALSE(log_path.empty());

    zt_devsim::DeviceConfig c = on_port(8080);
    // An unusual value, like the cookies and tokens below, so that a match in the log can only
    // come from the credential itself.
    c.password = "Pw-Generic-8291x";
    zt_devsim::Device d(c);
    d.set_http_answer("/digest", {200, {{"Set-Cookie", "sid=Reply-Cookie-55x"}, {"X-csrftoken", "Reply-Token-66x"}},
                                  "{}", 0, HttpScriptedAnswer::Auth::Digest});
    d.set_http_answer("/open", {200, {}, "{}"});
    // Has to come before the first request, or the output of that request would escape the check.
    zt_test::capture_net_log();
    EXPECT_EQ(run({"http://127.0.0.1:8080/digest", 0, "", "admin", c.password.c_str()})["status"].asString(), "success");
    EXPECT_EQ(run({"http://127.0.0.1:8080/open", 1, "{}", nullptr, nullptr, "sid=Sent-Cookie-77x", "Sent-Token-88x"})["status"]
                  .asString(),
              "success");
    // A token the caller put into the URL's query: the request carries it,
    // the log shows only the query's names.
    EXPECT_EQ(run({"http://127.0.0.1:8080/open?user=admin&token=Query-Token-99x", 0, ""})["status"].asString(), "success");
    // Without this check, a request that had lost its query would also keep the token out of the
    // log, and the test would pass for the wrong reason.
    bool carried = false;
    for (const auto& r : d.http_requests())
        carried = carried || r.target == "/open?user=admin&token=Query-Token-99x";
    EXPECT_TRUE(carried);
    const std::string out = zt_test::captured_net_log();
    std::ifstream in(log_path);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& s : {c.password, std::string("Reply-Cookie-55x"), std::string("Reply-Token-66x"),
                                std::string("Sent-Cookie-77x"), std::string("Sent-Token-88x"),
                                std::string("Query-Token-99x")}) {
        EXPECT_EQ(log.find(s), std::string::npos) << "in the log: " << s;
        EXPECT_EQ(out.find(s), std::string::npos) << "on standard output: " << s;
    }
    // Also proves that the log holds these requests at all; the searches above would succeed on an
    // empty file.
    EXPECT_NE(log.find("/open?user=***&token=***"), std::string::npos) << "the request is still told apart";
    std::string cmd = std::string("rm -rf '") + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists: every later thread inherits the namespace.
    g_netns_error = zt_test::enter_netns();
    ::testing::InitGoogleTest(&argc, argv);
    // env was registered before main began, but its SetUp runs only in here. ZTNetInit therefore
    // comes after the namespace has been entered, which the order in main depends on.
    return RUN_ALL_TESTS();
}
