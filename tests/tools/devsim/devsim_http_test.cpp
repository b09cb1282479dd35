// The simulated device's HTTP API checked with curl, a client that shares no
// code with ours: Digest MD5 and SHA-256, TLS on the device port, the
// session, GET with a body, the stream key service and the long poll.
#include <gtest/gtest.h>

#include "zt_command.h"
#include "zt_devsim/devsim.h"

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::DigestAlgorithm;

namespace {

struct Reply {
    int code = 0;
    std::string headers, body;
    std::string header(const std::string& name) const
    {
        std::istringstream in(headers);
        std::string line;
        std::string want = name + ":";
        while (std::getline(in, line)) {
            if (strncasecmp(line.c_str(), want.c_str(), want.size()) == 0) {
                std::string v = line.substr(want.size());
                while (!v.empty() && (v.back() == '\r' || v.back() == ' '))
                    v.pop_back();
                return v.substr(v.find_first_not_of(' '));
            }
        }
        return {};
    }
};

class Curl {
public:
    Curl()
    {
        char tmpl[] = "/tmp/devsim_http_XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    ~Curl() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // args are trusted test text; every value we pass is ours.
    Reply run(const std::string& args)
    {
        std::string cmd = "curl -s -k --max-time 10 -D '" + dir_ + "/h' -o '" + dir_ + "/b' -w '%{http_code}' " + args;
        Reply r;
        r.code = std::atoi(zt_test::command_output(cmd).c_str());
        r.headers = slurp(dir_ + "/h");
        r.body = slurp(dir_ + "/b");
        return r;
    }

private:
    static std::string slurp(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string dir_;
};

Json::Value parse(const std::string& text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errs;
    r->parse(text.data(), text.data() + text.size(), &v, &errs);
    return v;
}

std::string base(const Device& d, bool tls) { return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(d.port()); }

TEST(DevsimHttp, DigestLoginSessionAndKeysOverHttpAndHttps)
{
    for (DigestAlgorithm alg : {DigestAlgorithm::Md5, DigestAlgorithm::Sha256}) {
        for (bool tls : {false, true}) {
            SCOPED_TRACE(std::string(alg == DigestAlgorithm::Md5 ? "MD5" : "SHA-256") + (tls ? " https" : " http"));
            DeviceConfig cfg;
            cfg.http_digest = alg;
            Device dev(cfg);
            Curl curl;
            const std::string url = base(dev, tls);

            Reply range = curl.run("-X POST '" + url + "/API/Login/Range'");
            EXPECT_EQ(range.code, 200);
            EXPECT_EQ(parse(range.body)["data"]["default_username"], "admin");

            Reply wrong = curl.run("--digest -u admin:wrong -X POST '" + url + "/API/Web/Login'");
            EXPECT_EQ(wrong.code, 401);

            Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
            ASSERT_EQ(login.code, 200) << login.headers;
            std::string cookie = login.header("Set-Cookie");
            cookie = cookie.substr(0, cookie.find(';'));
            std::string token = login.header("X-csrftoken");
            ASSERT_FALSE(cookie.empty());
            ASSERT_FALSE(token.empty());

            // Inside the session only, and GET with a body is as good as POST.
            Reply none = curl.run("-X POST '" + url + "/API/Login/ChannelInfo/Get'");
            EXPECT_EQ(none.code, 401);
            const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + token + "' ";
            Reply ch = curl.run(session + "-X POST '" + url + "/API/Login/ChannelInfo/Get'");
            EXPECT_EQ(ch.code, 200);
            EXPECT_EQ(parse(ch.body)["data"]["channel_param"]["items"].size(), Json::ArrayIndex(cfg.channels));
            Reply key = curl.run(session + "-X GET -H 'Content-Type: application/json' --data '{\"number\":1}' '" + url +
                                 "/API/Web/Get_Private_Key'");
            ASSERT_EQ(key.code, 200);
            Json::Value k = parse(key.body)["id_keys"][0];
            ASSERT_TRUE(k["id"].isString());
            EXPECT_EQ(k["key"].asString().size(), 64u);
            // The stream protocol now knows the key.
            EXPECT_EQ(dev.config().stream_keys.count(k["id"].asString()), 1u);

            auto log = dev.http_requests();
            ASSERT_GE(log.size(), 7u);
            bool saw_algorithm = false;
            for (auto& r : log) {
                EXPECT_EQ(r.tls, tls);
                if (r.authorized)
                    saw_algorithm = r.digest_algorithm == (alg == DigestAlgorithm::Md5 ? "MD5" : "SHA-256");
            }
            EXPECT_TRUE(saw_algorithm);
            EXPECT_EQ(log.back().method, "GET");
            EXPECT_EQ(log.back().body, "{\"number\":1}");
        }
    }
}

TEST(DevsimHttp, EventCheckIsHeldUntilAnEventComes)
{
    DeviceConfig cfg;
    cfg.http_event_hold_ms = 1500;
    Device dev(cfg);
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
    const std::string poll = session + "--data '{\"version\":\"1.0\",\"data\":{}}' '" + url + "/API/Event/Check'";

    auto t0 = std::chrono::steady_clock::now();
    Reply quiet = curl.run(poll);
    auto held = std::chrono::steady_clock::now() - t0;
    ASSERT_EQ(quiet.code, 200);
    EXPECT_GE(held, 1400ms);
    Json::Value q = parse(quiet.body)["data"];
    EXPECT_TRUE(q.isMember("reader_id"));
    EXPECT_TRUE(q.isMember("sequence"));
    EXPECT_TRUE(q.isMember("lap_number"));
    EXPECT_EQ(q["alarm_list"].size(), 0u);

    std::thread pusher([&] {
        std::this_thread::sleep_for(200ms);
        dev.push_http_event("{\"alarm_type\":\"motion\"}");
    });
    Reply busy = curl.run(poll);
    pusher.join();
    ASSERT_EQ(busy.code, 200);
    Json::Value b = parse(busy.body)["data"];
    ASSERT_EQ(b["alarm_list"].size(), 1u);
    EXPECT_EQ(b["alarm_list"][0]["alarm_type"], "motion");
    EXPECT_GT(b["sequence"].asUInt64(), q["sequence"].asUInt64());
}

} // namespace
