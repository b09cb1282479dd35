// What the SDK tests share: one ZTNetInit per process, and a recorder of
// everything a connection reports through its callbacks.
#pragma once
#include "zt_command.h"
#include "ZTNet.h"
#include "zt_devsim/devsim.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace sdktest {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using clk = std::chrono::steady_clock;

class SdkEnv : public ::testing::Environment {
public:
    void SetUp() override { ZTNetInit(); }
    void TearDown() override { ZTNetRelease(); }
};

struct Report {
    uint16_t kind;
    Bytes data;
};

// Collects the statuses and reports of one connection.
class Recorder {
public:
    static void on_status(uint32_t id, void* info, void* user)
    {
        auto* r = static_cast<Recorder*>(user);
        {
            std::lock_guard<std::mutex> lk(r->m_);
            r->statuses_.push_back(id);
            r->status_times_.push_back(clk::now());
        }
        r->cv_.notify_all();
    }
    static void on_report(uint16_t kind, void* data, uint32_t len, void* user)
    {
        auto* r = static_cast<Recorder*>(user);
        {
            std::lock_guard<std::mutex> lk(r->m_);
            const uint8_t* p = static_cast<const uint8_t*>(data);
            r->reports_.push_back({kind, p ? Bytes(p, p + len) : Bytes()});
        }
        r->cv_.notify_all();
    }

    std::vector<uint32_t> statuses()
    {
        std::lock_guard<std::mutex> lk(m_);
        return statuses_;
    }
    std::vector<clk::time_point> status_times()
    {
        std::lock_guard<std::mutex> lk(m_);
        return status_times_;
    }
    std::vector<Report> reports()
    {
        std::lock_guard<std::mutex> lk(m_);
        return reports_;
    }
    int count(uint32_t id)
    {
        std::lock_guard<std::mutex> lk(m_);
        int n = 0;
        for (uint32_t s : statuses_)
            n += s == id;
        return n;
    }
    bool wait_status(uint32_t id, std::chrono::milliseconds timeout, int times = 1)
    {
        std::unique_lock<std::mutex> lk(m_);
        return cv_.wait_for(lk, timeout, [&] {
            int n = 0;
            for (uint32_t s : statuses_)
                n += s == id;
            return n >= times;
        });
    }
    bool wait_reports(size_t n, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lk(m_);
        return cv_.wait_for(lk, timeout, [&] { return reports_.size() >= n; });
    }
    // Waits until the status list stops growing for `quiet`.
    void settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
    {
        auto end = clk::now() + limit;
        std::unique_lock<std::mutex> lk(m_);
        size_t seen = statuses_.size();
        // Another notice (a report) wakes the wait too: only `quiet` without
        // a new status ends it.
        while (clk::now() < end) {
            if (!cv_.wait_for(lk, quiet, [&] { return statuses_.size() != seen; }))
                return;
            seen = statuses_.size();
        }
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<uint32_t> statuses_;
    std::vector<clk::time_point> status_times_;
    std::vector<Report> reports_;
};

struct ConnOptions {
    std::string user = "admin";
    std::string password = "123456";
    bool auto_reconnect = false;
    bool subscribe = true;
    uint8_t customer_type = 0;
};

// One connection to a device on loopback; stopped when it goes out of scope.
class Conn {
public:
    Conn(uint16_t port, Recorder& rec, const ConnOptions& o = ConnOptions()) : opt_(o)
    {
        ZTNetConnectionParam p{};
        p.address = "127.0.0.1";
        p.port = port;
        p.user = opt_.user.c_str();
        p.password = opt_.password.c_str();
        p.user_data = &rec;
        p.auto_reconnect = o.auto_reconnect ? 1 : 0;
        p.alarm_callback = &Recorder::on_report;
        p.subscribe_alarm = o.subscribe ? 1 : 0;
        p.customer_type = o.customer_type;
        p.status_callback = &Recorder::on_status;
        h_ = ZTNetConnectionStartV1(&p);
    }
    ~Conn() { stop(); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    void stop() { ZTNetConnectionStop(&h_); }
    void* handle() const { return h_; }

private:
    ConnOptions opt_;
    void* h_ = nullptr;
};

// One row of a table of cases run side by side: its own device (with the
// faults it starts with, if any), recorder and connection.
struct DeviceRun {
    std::unique_ptr<zt_devsim::Device> dev;
    std::unique_ptr<Recorder> rec;
    std::unique_ptr<Conn> conn;
};

inline DeviceRun start_device_run(const zt_devsim::DeviceConfig& cfg, const zt_devsim::Faults* faults,
                                  const ConnOptions& o)
{
    DeviceRun r;
    r.dev = std::make_unique<zt_devsim::Device>(cfg);
    if (faults)
        r.dev->set_faults(*faults);
    r.rec = std::make_unique<Recorder>();
    r.conn = std::make_unique<Conn>(r.dev->port(), *r.rec, o);
    return r;
}

inline std::string join(const std::vector<uint32_t>& v)
{
    std::ostringstream o;
    for (size_t i = 0; i < v.size(); ++i)
        o << (i ? "," : "") << v[i];
    return o.str();
}

inline std::string hex(const uint8_t* p, size_t n, bool upper)
{
    static const char* lo = "0123456789abcdef";
    static const char* up = "0123456789ABCDEF";
    const char* d = upper ? up : lo;
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Runs the independent SRP script and returns its one line of JSON.
inline std::string run_capture(const std::string& cmd) { return zt_test::command_output(cmd); }

} // namespace sdktest
