// The generic HTTP session: one request to an application's URL, its outcome
// as one JSON text, against scripted loopback servers.
#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/zt_http_client/http_session.h"
#include "http_test_util.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <condition_variable>
#include <cstring>

using namespace zt_http_test;

namespace {

// Several tests drive CHttpClient directly, so the I/O services are started here once, before the
// first of them.
struct pool_env : testing::Environment {
    void SetUp() override { zt_net_init(nullptr); }
};
testing::Environment* const env = testing::AddGlobalTestEnvironment(new pool_env);

// Collects the reports of one session.
struct reports {
    // Guards both vectors, which grow together: users[i] came with texts[i].
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::string> texts;
    std::vector<void*> users;

    // Gets back to the object through the user pointer that record() put in, and keeps that
    // pointer so a test can check that it came back unchanged.
    static void cb(const ZTNetHttpClientInfoReport* r)
    {
        auto* self = static_cast<reports*>(r->user);
        std::lock_guard<std::mutex> lk(self->mu);
        self->texts.push_back(r->text);
        self->users.push_back(r->user);
        self->cv.notify_all();
    }
    // Returns false when fewer than n reports came in time. The last test uses this the other way
    // round, to show that nothing arrives.
    bool wait(size_t n, int seconds = 30)
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, std::chrono::seconds(seconds), [&] { return texts.size() >= n; });
    }
};

// The record points into url and r and copies neither. Callers therefore keep the URL in a named
// string that outlives the session.
ZTNetHttpClientInfo record(const std::string& url, reports& r)
{
    ZTNetHttpClientInfo info;
    std::memset(&info, 0, sizeof info);
    info.url = url.c_str();
    info.callback = &reports::cb;
    info.user = &r;
    return info;
}

Json::Value parse(const std::string& text)
{
    Json::Value v;
    std::istringstream in(text);
    in >> v;
    return v;
}

// Sorted, so that the result can be compared with a fixed list whatever order the names come in.
std::vector<std::string> members(const Json::Value& v)
{
    auto names = v.getMemberNames();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The export: refuses what the session refuses, and otherwise runs the
// request and hands back a handle its stop frees.
TEST(HttpSession, StartExport)
{
    // Collects for the refused starts and has to stay empty.
    reports none;
    EXPECT_EQ(ZTNetStartHttpClient(nullptr), nullptr);
    ZTNetHttpClientInfo info = record("http://127.0.0.1:1/x", none);
    // Each record has one thing wrong and is otherwise complete, so a refusal can only be due to
    // that one thing.
    info.callback = nullptr;
    EXPECT_EQ(ZTNetStartHttpClient(&info), nullptr);
    info = record("", none);
    // Replaces the pointer that record() took from a temporary string before anything reads it.
    info.url = nullptr;
    EXPECT_EQ(ZTNetStartHttpClient(&info), nullptr);
    const std::string bad = "not a url";
    info = record(bad, none);
    EXPECT_EQ(ZTNetStartHttpClient(&info), nullptr);

    script_server srv([&](const std::string&, const std::string&, int) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    });
    reports rep;
    const std::string url = "http://127.0.0.1:" + std::to_string(srv.port()) + "/API/y";
    info = record(url, rep);
    void* h = ZTNetStartHttpClient(&info);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(rep.wait(1));
    ZTNetStopHttpClient(&h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(parse(rep.texts[0])["status"].asString(), "success");
    // Checked last, so a wrong report from a refused start has had the length of a whole request
    // to turn up.
    EXPECT_TRUE(none.texts.empty());
}

TEST(HttpSession, ResultTextPerReply)
{
    // body is the expected http_body, not the reply's: the 404 carries "not found" and expects an
    // empty text.
    struct row {
        std::string reply;
        std::string status;
        int code;
        std::string body;
        std::string token, cookie; // empty: both members absent
    } rows[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "unknown error", 200, "", "", ""},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", "fail", 404, "", "", ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", "success", 200, "{}", "", ""},
        {"HTTP/1.1 200 OK\r\nX-csrftoken: t1\r\nSet-Cookie: s=1; path=/\r\nContent-Length: 2\r\n\r\n{}", "success", 200,
         "{}", "t1", "s=1; path=/"},
        // A token without a cookie is no session.
        {"HTTP/1.1 200 OK\r\nX-csrftoken: t1\r\nContent-Length: 2\r\n\r\n{}", "success", 200, "{}", "", ""},
        // Session headers on a reply other than 200 are not taken.
        {"HTTP/1.1 500 Oops\r\nX-csrftoken: t1\r\nSet-Cookie: s=1\r\nContent-Length: 2\r\n\r\n{}", "fail", 500, "", "", ""},
    };
    for (auto& r : rows) {
        // A new server for each row, so heads() holds this row's requests alone and a count of one
        // shows that nothing was sent twice.
        script_server srv([&](const std::string&, const std::string&, int) { return r.reply; });
        reports rep;
        const std::string url = "http://127.0.0.1:" + std::to_string(srv.port()) + "/API/x?a=1";
        ZTNetHttpClientInfo info = record(url, rep);
        // Made with new because ZTNetStopHttpClient frees the object. The stop takes the address
        // of a void* so that it can null the handle, hence the separate h below.
        auto* s = new CHttpClient;
        ASSERT_TRUE(s->Start(&info));
        ASSERT_TRUE(rep.wait(1)) << r.reply;
        void* h = s;
        ZTNetStopHttpClient(&h);
        EXPECT_EQ(h, nullptr);
        // Counted after the stop, when no further report can follow: one request gives exactly one
        // report.
        ASSERT_EQ(rep.texts.size(), 1u);
        EXPECT_EQ(rep.users[0], &rep);
        Json::Value v = parse(rep.texts[0]);
        EXPECT_EQ(v["status"].asString(), r.status) << rep.texts[0];
        EXPECT_EQ(v["http_code"].asInt(), r.code);
        EXPECT_EQ(v["http_body"].asString(), r.body);
        // Comparing the full list of names rules out an empty token or cookie member as well as a
        // filled one.
        if (r.token.empty()) {
            EXPECT_EQ(members(v), (std::vector<std::string>{"http_body", "http_code", "status"})) << rep.texts[0];
        } else {
            EXPECT_EQ(v["token"].asString(), r.token);
            EXPECT_EQ(v["cookie"].asString(), r.cookie);
        }
        // GET without body, target with its query.
        ASSERT_EQ(srv.heads().size(), 1u);
        // rfind with position 0 can match at the very start only, so this is a test for a prefix.
        EXPECT_EQ(srv.heads()[0].rfind("GET /API/x?a=1 HTTP/1.1\r\n", 0), 0u) << srv.heads()[0];
    }
}

TEST(HttpSession, TransportFailures)
{
    // free_port() has already closed its socket, so nobody listens on this port and the connection
    // is refused.
    const std::string refused = "http://127.0.0.1:" + std::to_string(free_port()) + "/";
    for (auto& c : std::vector<std::pair<std::string, std::string>>{
             {"http://no-such-host.invalid/API/x", "resolve_err"}, {refused, "connect_err"}}) {
        reports rep;
        ZTNetHttpClientInfo info = record(c.first, rep);
        auto* s = new CHttpClient;
        ASSERT_TRUE(s->Start(&info));
        ASSERT_TRUE(rep.wait(1)) << c.first;
        void* h = s;
        ZTNetStopHttpClient(&h);
        Json::Value v = parse(rep.texts[0]);
        EXPECT_EQ(v["status"].asString(), c.second) << rep.texts[0];
        // A code of 0 marks a request that got no HTTP reply, unlike "fail", which comes with the
        // server's own code.
        EXPECT_EQ(v["http_code"].asInt(), 0);
        EXPECT_EQ(v["http_body"].asString(), "");
    }
}

// POST with the body; credentials answer a challenge, a device session is
// sent as its two headers instead.
TEST(HttpSession, PostCredentialsAndSession)
{
    // Challenges a request to /auth until it carries the Basic value for the user name and
    // password set below. Other paths are answered at once.
    script_server srv([&](const std::string& head, const std::string& body, int) -> std::string {
        if (head.find("/auth") != std::string::npos && header_value(head, "Authorization") != "Basic dTpw")
            return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n\r\n";
        // Sends the request body back, so http_body in the result shows that the POST body reached
        // the server.
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(srv.port());
    {
        reports rep;
        const std::string url = base + "/auth";
        ZTNetHttpClientInfo info = record(url, rep);
        info.post = 1;
        info.body = "{\"k\":1}";
        info.user_name = "u";
        info.password = "p";
        auto* s = new CHttpClient;
        ASSERT_TRUE(s->Start(&info));
        ASSERT_TRUE(rep.wait(1));
        void* h = s;
        ZTNetStopHttpClient(&h);
        Json::Value v = parse(rep.texts[0]);
        EXPECT_EQ(v["status"].asString(), "success") << rep.texts[0];
        EXPECT_EQ(v["http_body"].asString(), "{\"k\":1}");
    }
    {
        // Gives both credentials and a session. The info has no body, so the echoed 200 is empty,
        // and the checks look at the headers sent rather than at the result.
        reports rep;
        const std::string url = base + "/session";
        ZTNetHttpClientInfo info = record(url, rep);
        info.post = 1;
        info.user_name = "u";
        info.password = "p";
        info.cookie = "sid=9";
        info.csrf_token = "tok";
        auto* s = new CHttpClient;
        ASSERT_TRUE(s->Start(&info));
        ASSERT_TRUE(rep.wait(1));
        void* h = s;
        ZTNetStopHttpClient(&h);
    }
    auto heads = srv.heads();
    // Two requests for /auth, the challenged one and its repeat, and one for /session.
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(heads[0].rfind("POST /auth ", 0), 0u);
    EXPECT_EQ(header_value(heads[1], "Authorization"), "Basic dTpw");
    EXPECT_EQ(header_value(heads[2], "Cookie"), "sid=9");
    EXPECT_EQ(header_value(heads[2], "X-csrftoken"), "tok");
    EXPECT_EQ(header_value(heads[2], "Content-Length"), "0");
}

TEST(HttpSession, RefusedStartsAndSilentStop)
{
    // Shared by the refused starts and the stopped request, so the single wait near the end covers
    // them all.
    reports rep;
    // In turn: no URL, a port above 65535, an IPv6 bracket that is never closed, and port 0.
    for (std::string url : {"", "http://127.0.0.1:70000/", "http://[::1/", "http://127.0.0.1:0/"}) {
        ZTNetHttpClientInfo info = record(url, rep);
        // May stand on the stack because a refused session is not passed to the stop, which would
        // free it.
        CHttpClient s;
        EXPECT_FALSE(s.Start(&info)) << url;
    }
    const std::string plain = "http://127.0.0.1/";
    ZTNetHttpClientInfo no_cb = record(plain, rep);
    no_cb.callback = nullptr;
    CHttpClient s;
    EXPECT_FALSE(s.Start(&no_cb));
    EXPECT_FALSE(s.Start(nullptr));

    // A request still waiting when the session stops is never reported.
    script_server srv([](const std::string&, const std::string&, int) { return std::string("hang"); });
    const std::string url = "http://127.0.0.1:" + std::to_string(srv.port()) + "/";
    ZTNetHttpClientInfo info = record(url, rep);
    auto* hs = new CHttpClient;
    ASSERT_TRUE(hs->Start(&info));
    // Waits up to 100 times 20 ms, about 2 s, for the server to have read the request. The stop
    // then meets a session waiting for its reply and not one still connecting.
    for (int i = 0; i < 100 && srv.heads().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    void* h = hs;
    ZTNetStopHttpClient(&h);
    // Here running into the timeout is the good outcome, so this costs a full second.
    EXPECT_FALSE(rep.wait(1, 1));
    void* none = nullptr;
    // The stop accepts a handle that is already null, and a null pointer in place of the handle's
    // address.
    ZTNetStopHttpClient(&none);
    ZTNetStopHttpClient(nullptr);
}
