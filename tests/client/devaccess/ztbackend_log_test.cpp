// The backend's log lines go to the installed callback only, and neither
// they, the SDKs' log files nor standard output and error carry the
// password, the HTTP-API token or its cookie.
#include "ztbackend_util.h"

#include "qt_sdk_wrapper.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/profiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using zttest::Recorder;

namespace {

std::mutex g_lines_mutex;
std::vector<std::string> g_lines;

void collect(const char* line, int value)
{
    std::lock_guard<std::mutex> lk(g_lines_mutex);
    g_lines.push_back(std::string(line ? line : "") + (value != 0 ? "<value not 0>" : ""));
}

std::string slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Standard output and error into files for the scope.
struct Capture {
    std::string out, err;
    int saved_out = dup(1), saved_err = dup(2);
    Capture(const std::string& dir)
        : out(dir + "/stdout.txt")
        , err(dir + "/stderr.txt")
    {
        fflush(stdout);
        fflush(stderr);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        close(o);
        close(e);
    }
    ~Capture() { restore(); }
    void restore()
    {
        if (saved_out < 0)
            return;
        fflush(stdout);
        fflush(stderr);
        dup2(saved_out, 1);
        dup2(saved_err, 2);
        close(saved_out);
        close(saved_err);
        saved_out = saved_err = -1;
    }
};

} // namespace

TEST(ZtBackendLog, NoSecretInAnyLog)
{
    char tmpl[] = "/tmp/ztbackend_log_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr);
    // Every switch of the network SDK's log.
    ZTNetLogParam net;
    std::memset(&net, 0, sizeof net);
    std::snprintf(net.log_file, sizeof net.log_file, "%s/ZTNetLog.txt", dir.c_str());
    std::memset(net.switches, 1, sizeof net.switches);
    ZTNetInitLog(&net);
    const std::string settings = R"({"directory": ")" + dir +
                                 R"(", "enable net log": true, "enable main loop log": true, "enable p2p log": true})";
    init_log_ex_param lp{settings.c_str(), &collect};
    ASSERT_EQ(zt_init_log_ex(&lp), 0);

    const std::string password = "Pw-7d1f-secret";
    std::string token, cookie;
    {
        Capture capture(dir);
        zt_devsim::DeviceConfig cfg;
        cfg.password = password;
        zt_devsim::Device dev(cfg);
        zt_devsim::Profile http = zt_devsim::make_profile("http");
        http.config.password = password;
        auto hdev = zt_devsim::start_profile_device(http);
        for (auto* d : {&dev, hdev.get()}) {
            void* device = zt_create_device();
            Recorder rec;
            const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(d->port()) +
                                    R"(, "user": "admin", "password": ")" + password + "\"" +
                                    (d == hdev.get() ? R"(, "enable_http_check": true)" : "") + "}";
            EXPECT_EQ(zt_device_login(device, req.c_str(), &Recorder::on_status, &Recorder::on_report, &rec), 0);
            EXPECT_TRUE(rec.wait_status("success", 30s));
            _preview_param_ pp;
            std::memset(&pp, 0, sizeof pp);
            pp.device = device;
            pp.json = R"({"channel": 0})";
            pp.status_callback = &Recorder::on_status;
            pp.user = &rec;
            void* s = zt_start_preview(&pp);
            EXPECT_NE(s, nullptr);
            std::this_thread::sleep_for(300ms);
            zt_stop_preview(s);
            {
                std::lock_guard<std::mutex> lk(rec.mu);
                for (const auto& st : rec.statuses)
                    if (st.isMember("info")) {
                        token = st["info"]["token"].asString();
                        cookie = st["info"]["cookie"].asString();
                    }
            }
            zt_destroy_device(device);
        }
        capture.restore();
        std::vector<std::pair<std::string, std::string>> texts = {
            {"stdout", slurp(capture.out)}, {"stderr", slurp(capture.err)},
            {"ZTNetLog.txt", slurp(dir + "/ZTNetLog.txt")}, {"ZTPlayLog.txt", slurp(dir + "/ZTPlayLog.txt")}};
        {
            std::lock_guard<std::mutex> lk(g_lines_mutex);
            std::string all;
            for (const auto& l : g_lines)
                all += l;
            texts.emplace_back("log callback", all);
            EXPECT_FALSE(g_lines.empty());
            bool login_line = false;
            for (const auto& l : g_lines) {
                EXPECT_LE(l.size(), 255u);
                EXPECT_EQ(l.find("<value not 0>"), std::string::npos);
                login_line = login_line || l.find("call <connection login> result:success") != std::string::npos;
            }
            EXPECT_TRUE(login_line);
        }
        ASSERT_FALSE(token.empty());
        ASSERT_FALSE(cookie.empty());
        const std::string cookie_value = cookie.substr(cookie.find('=') + 1);
        for (const auto& t : texts) {
            SCOPED_TRACE(t.first);
            EXPECT_EQ(t.second.find(password), std::string::npos);
            EXPECT_EQ(t.second.find(token), std::string::npos);
            EXPECT_EQ(t.second.find(cookie_value), std::string::npos);
        }
        EXPECT_FALSE(texts[2].second.empty()) << "the network SDK wrote no log";
    }
    init_log_ex_param off{nullptr, nullptr};
    EXPECT_EQ(zt_init_log_ex(&off), -1); // no text, but the callback is taken away
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// Remote-test requests carry mail, DDNS, FTP and wireless passwords and an
// HTTP client body may carry credentials: neither reaches a log line,
// standard output or error; the backend's lines name the device, the
// command and the outcome only.
TEST(ZtBackendLog, NoRemoteTestPayloadOrHttpBodyInAnyLog)
{
    char tmpl[] = "/tmp/ztbackend_log_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr);
    init_log_ex_param lp{nullptr, &collect};
    zt_init_log_ex(&lp);
    {
        std::lock_guard<std::mutex> lk(g_lines_mutex);
        g_lines.clear();
    }
    const std::vector<std::pair<unsigned, std::string>> tests = {
        {301, R"({"SMTP": "smtp.x", "SendEmailPW": "Mail-Secret-1"})"},
        {427, R"({"SMTP": "smtp.x", "SendEmailPW": "Mail-Secret-2"})"},
        {302, R"({"HostName": "h", "UserPW": "Ddns-Secret-3"})"},
        {323, R"({"FtpIpAddr": "10.0.0.1", "FtpLoginPwd": "Ftp-Secret-4"})"},
        {421, R"({"ssid": "net", "pskValue": "Wifi-Secret-5"})"},
    };
    const std::string body_secret = "Body-Secret-6";
    {
        Capture capture(dir);
        zt_devsim::Device dev(zt_devsim::DeviceConfig{});
        zt_devsim::HttpScriptedAnswer a;
        a.body = R"({"ok": true})";
        dev.set_http_answer("/plain", a);
        void* device = zt_create_device();
        Recorder rec;
        const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev.port()) +
                                R"(, "user": "admin", "password": "123456"})";
        EXPECT_EQ(zt_device_login(device, req.c_str(), &Recorder::on_status, &Recorder::on_report, &rec), 0);
        EXPECT_TRUE(rec.wait_status("success", 30s));
        for (const auto& t : tests) {
            EXPECT_EQ(zt_remote_test(device, t.first, t.second.c_str(), nullptr, nullptr), 0) << t.first;
            EXPECT_TRUE(dev.wait_for_message(uint16_t(t.first), 10s)) << t.first;
        }
        Recorder http;
        const std::string hreq = R"({"http_method": "post", "url": "http://127.0.0.1:)" + std::to_string(dev.port()) +
                                 R"(/plain", "post_data": "{\"password\": \")" + body_secret + R"(\"}"})";
        http_client_param hp{hreq.c_str(), &Recorder::on_status, &http};
        void* h = zt_start_http_client(&hp);
        EXPECT_NE(h, nullptr);
        EXPECT_TRUE(http.wait([&] { return !http.statuses.empty(); }, 15s));
        EXPECT_EQ(zt_stop_http_client(h), 0);
        zt_destroy_device(device);
        capture.restore();
        std::string all;
        {
            std::lock_guard<std::mutex> lk(g_lines_mutex);
            for (const auto& l : g_lines)
                all += l;
        }
        EXPECT_NE(all.find("call <remote_test 301> result:success"), std::string::npos) << all;
        std::vector<std::pair<std::string, std::string>> texts = {
            {"stdout", slurp(capture.out)}, {"stderr", slurp(capture.err)}, {"log callback", all}};
        for (const auto& t : texts) {
            SCOPED_TRACE(t.first);
            // Every password sent holds this word; none may show.
            EXPECT_EQ(t.second.find("-Secret-"), std::string::npos);
            EXPECT_EQ(t.second.find(body_secret), std::string::npos);
        }
    }
    init_log_ex_param off{nullptr, nullptr};
    zt_init_log_ex(&off);
    std::system(("rm -rf '" + dir + "'").c_str());
}
