// zt_paramprobe: logs in to one device, runs one parameter query or set and
// prints the result number and the answer. For looking at what a page
// answers and what a save does, against the simulator.
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

const char* const kUsage = R"(usage: zt_paramprobe --port N --page ID --type T [options]
  --address A      device address (default 127.0.0.1)
  --port N         the device's port
  --user U         account (default admin)
  --password-env V read the password from environment variable V
                   (default ZT_PROBE_PASSWORD; unset: 123456)
  --page ID        page id ("message")
  --type T         operation ("type"): 1000 query, 1200 defaults, 0-254 one
                   channel, 2000 save ...
  --set            a set with the data below (default: a query); the page
                   is read first (type 1000), since a save applies to the
                   records of the last read of the same device
  --data TEXT      the set's data text, or a type 900 query's "data"
  --data-file F    the same from a file
The result number goes to the first line, the answer (queries) after it.
)";

struct Login {
    std::mutex mu;
    std::condition_variable cv;
    std::string status;
};

void on_status(const char* text, void* user)
{
    auto* l = static_cast<Login*>(user);
    std::lock_guard<std::mutex> lk(l->mu);
    const std::string t = text ? text : "";
    if (t.find("\"success\"") != std::string::npos)
        l->status = "success";
    else if (l->status.empty() && t.find("\"status\"") != std::string::npos && t.find("connecting") == std::string::npos)
        l->status = t;
    l->cv.notify_all();
}

void on_report(const char*, const char*, void*) {}

// JSON string escaping of the data text for the request.
std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv)
{
    std::string address = "127.0.0.1", user = "admin", passwordEnv = "ZT_PROBE_PASSWORD", data;
    int port = 0, page = -1, type = -100000;
    bool set = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (a == "--address")
            ok = next(address);
        else if (a == "--port" && (ok = next(v)))
            port = std::atoi(v.c_str());
        else if (a == "--user")
            ok = next(user);
        else if (a == "--password-env")
            ok = next(passwordEnv);
        else if (a == "--page" && (ok = next(v)))
            page = std::atoi(v.c_str());
        else if (a == "--type" && (ok = next(v)))
            type = std::atoi(v.c_str());
        else if (a == "--set")
            set = true;
        else if (a == "--data")
            ok = next(data);
        else if (a == "--data-file" && (ok = next(v))) {
            std::ifstream in(v, std::ios::binary);
            ok = bool(in);
            data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else
            ok = false;
        if (!ok) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (port <= 0 || port > 65535 || page < 0 || type == -100000) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* pw = std::getenv(passwordEnv.c_str());
    const std::string password = pw ? pw : "123456";

    ZTNetInit();
    ZTPlayInitPlayLib(1, 0, nullptr);
    void* device = zt_create_device();
    Login login;
    const std::string req = "{\"ip or id\": " + quoted(address) + ", \"media port\": " + std::to_string(port) +
                            ", \"user\": " + quoted(user) + ", \"password\": " + quoted(password) + "}";
    int rc = 1;
    if (zt_device_login(device, req.c_str(), &on_status, &on_report, &login) == 0) {
        std::unique_lock<std::mutex> lk(login.mu);
        login.cv.wait_for(lk, std::chrono::seconds(30), [&] { return !login.status.empty(); });
    }
    if (login.status != "success") {
        std::fprintf(stderr, "zt_paramprobe: no login (%s)\n", login.status.empty() ? "no answer" : "refused");
    } else {
        const std::string request = "{\"message\":" + std::to_string(page) + ",\"type\":" + std::to_string(type) +
                                    ",\"data\":" + quoted(set ? std::string() : data) + "}";
        if (set) {
            std::vector<char> scratch(4 << 20);
            const std::string read = "{\"message\":" + std::to_string(page) + ",\"type\":1000,\"data\":\"\"}";
            zt_query_param(device, read.c_str(), scratch.data(), int(scratch.size()));
            const int r = zt_set_param(device, request.c_str(), data.c_str());
            std::printf("%d\n", r);
            rc = r == 0 ? 0 : 1;
        } else {
            std::vector<char> answer(4 << 20);
            const int r = zt_query_param(device, request.c_str(), answer.data(), int(answer.size()));
            std::printf("%d\n", r);
            if (r == 0)
                std::printf("%s", answer.data());
            rc = r == 0 ? 0 : 1;
        }
    }
    zt_destroy_device(device);
    return rc;
}
