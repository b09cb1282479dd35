// Collects what a stream wrapper hands to its owner: status texts and
// frames, with waits for the tests.
#pragma once

#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/Net/src/io_service_pool.h"
#include "util/net_log.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

struct sink {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> statuses;
    std::vector<std::chrono::steady_clock::time_point> status_times;
    std::vector<std::string> frames;

    static void on_status(const char* json, void* user)
    {
        auto* s = static_cast<sink*>(user);
        std::lock_guard<std::mutex> l(s->m);
        s->statuses.push_back(json);
        s->status_times.push_back(std::chrono::steady_clock::now());
        s->cv.notify_all();
    }
    static bool on_data(const char* data, int length, void* user)
    {
        auto* s = static_cast<sink*>(user);
        std::lock_guard<std::mutex> l(s->m);
        s->frames.emplace_back(data ? std::string(data, size_t(length)) : std::string());
        s->cv.notify_all();
        return true;
    }

    zt_net_stream_request request(const std::string& json)
    {
        json_ = json;
        zt_net_stream_request r{};
        r.json = json_.c_str();
        r.status_callback = &sink::on_status;
        r.data_callback = &sink::on_data;
        r.user = this;
        return r;
    }

    bool wait_frames(size_t n, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, limit, [&] { return frames.size() >= n; });
    }
    // Waits until `text` has been reported `count` times.
    bool wait_status(const std::string& text, size_t count = 1,
                     std::chrono::seconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, limit, [&] { return count_locked(text) >= count; });
    }
    size_t count_locked(const std::string& text)
    {
        return size_t(std::count_if(statuses.begin(), statuses.end(),
                                    [&](const std::string& s) { return s.find("\"" + text + "\"") != std::string::npos; }));
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> l(m);
        return statuses;
    }

private:
    std::string json_;
};

// Starts the transport's threads once per test process.
class transport_env : public ::testing::Environment {
public:
    void SetUp() override { zt_net_init(nullptr); }
    void TearDown() override { zt_net_uninit(nullptr); }
};

inline const char* kTestKey = "00112233445566778899aabbccddeeff0123456789ABCDEFfedcba9876543210";

inline std::string status(const std::string& text, int index = 0)
{
    if (index)
        return "{\"status\":\"" + text + "\",\"session_index\":" + std::to_string(index) + "}";
    return "{\"status\":\"" + text + "\"}";
}

// A preview request for the device on 127.0.0.1:port, channel 3 sub stream.
inline std::string preview_json(int port, const std::string& extra = "", const char* version = "v0")
{
    return std::string("{\"id\":\"dev-key-id\",\"key\":\"") + kTestKey + "\",\"ip\":\"127.0.0.1\",\"media port\":" +
           std::to_string(port) + ",\"version\":\"" + version +
           "\",\"channel\":3,\"stream type\":\"sub stream\",\"session_index\":7,\"dbg_msg\":\"cam-test\"" + extra + "}";
}

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An SDK ini of the build folder, name.ini: the log section naming the log
// file, then the switch lines given ("key=value\n" each). Returns its path.
inline std::string write_log_ini(const std::string& name, const std::string& log, const std::string& switches)
{
    const std::string ini = zt_test::binary_dir() + "/" + name + ".ini";
    std::ofstream out(ini);
    out << "[ZTNetLogConig]\nlog_path=" << log << "\n" << switches;
    return ini;
}

// The SDK log file of one failure case: a fresh file under the build folder
// opened as the log, the preview switch on; closed by close() or at the end.
class FailureLog {
public:
    explicit FailureLog(const std::string& name) : path_(zt_test::binary_dir() + "/" + name + ".log")
    {
        std::remove(path_.c_str());
        gEnablePreviewStatus = true;
        zt_net_log_open_file(path_.c_str());
    }
    ~FailureLog() { close(); }
    FailureLog(const FailureLog&) = delete;
    FailureLog& operator=(const FailureLog&) = delete;
    void close() { zt_net_log_close_file(); }
    std::string text() const { return slurp(path_); }

private:
    std::string path_;
};
