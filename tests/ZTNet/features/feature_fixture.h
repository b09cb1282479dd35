// A connection logged in to a simulated device, in each of the device's
// login modes, for the tests of the feature calls.
#pragma once
#include "ZTNet.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace feattest {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using zt_devsim::LoginMode;

// Each test program registers one instance with gtest, which then owns it. SetUp runs before the
// first test and TearDown after the last, so the library is initialised for every connection in
// between.
class Env : public ::testing::Environment {
public:
    void SetUp() override { ZTNetInit(); }
    void TearDown() override { ZTNetRelease(); }
};

// A new mode also needs a branch in the suite naming of params_test.cpp: names unknown there
// become "Scrambled", and gtest rejects duplicate names.
inline const LoginMode kModes[] = {LoginMode::Plain, LoginMode::Scrambled, LoginMode::SrpOfb, LoginMode::SrpGcm};

// Statuses of one connection.
struct Status {
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> ids;
    static void on(uint32_t id, void*, void* user)
    {
        auto* s = static_cast<Status*>(user);
        {
            std::lock_guard<std::mutex> lk(s->m);
            s->ids.push_back(id);
        }
        s->cv.notify_all();
    }
    // HTTP-API logins report through the HTTP connection callback.
    static void on_http(uint32_t id, const char*, const char*, void* user) { on(id, nullptr, user); }
    // Searches every status since the start and removes none. A status that came before the call
    // is found, but waiting again for the same id returns at once and cannot detect a second
    // occurrence.
    bool wait(uint32_t id, std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] {
            for (uint32_t i : ids)
                if (i == id)
                    return true;
            return false;
        });
    }
};

// A device and a connection logged in to it.
struct Logged {
    // Declared first and so destroyed last: the device and status outlive the stop of the
    // connection in the destructor.
    std::unique_ptr<zt_devsim::Device> dev;
    Status status;
    void* conn = nullptr;
    bool http = false;
    std::string password_;

    explicit Logged(LoginMode mode, zt_devsim::DeviceConfig cfg = zt_devsim::DeviceConfig(), bool over_http = false,
                    const std::string& password = "123456")
        : http(over_http), password_(password)
    {
        // The mode argument wins over a login mode already set in cfg.
        cfg.login = mode;
        dev = std::make_unique<zt_devsim::Device>(cfg);
        ZTNetConnectionParam p{};
        p.address = "127.0.0.1";
        // The device has to exist by now, since its port is read from it.
        p.port = dev->port();
        p.user = "admin";
        p.password = password_.c_str();
        p.user_data = &status;
        p.status_callback = &Status::on;
        if (http) {
            p.protocol_mask = 2; // the device HTTP API
            p.http_callback = &Status::on_http;
        }
        conn = ZTNetConnectionStartV1(&p);
    }
    ~Logged() { ZTNetConnectionStop(&conn); }
    // A missing connection fails at once, but a refused login uses up the ten seconds; tests that
    // expect a refusal wait for its status instead.
    bool up() { return conn && status.wait(http ? ZTNetMsgHttpLoginSuccess : ZTNetMsgLoginSuccess, 10s); }
    zt_devsim::Features& f() { return dev->features(); }

    // The last message of this type the device received.
    zt_devsim::Message last(uint16_t type)
    {
        // Stays a default message if none matches, so a caller should first know that one has
        // arrived.
        zt_devsim::Message out;
        for (const auto& m : dev->messages())
            if (m.type == type)
                out = m;
        return out;
    }
    int count(uint16_t type)
    {
        int n = 0;
        for (const auto& m : dev->messages())
            n += m.type == type;
        return n;
    }
};

inline std::string mode_name(LoginMode m) { return zt_devsim::login_mode_name(m); }

// The length word overwrites the first four fill bytes, so len must be at least 4. On a
// little-endian host record(8, 5) is 08 00 00 00 05 05 05 05.
inline Bytes record(uint32_t len, uint8_t fill)
{
    Bytes b(len, fill);
    uint32_t l = len;
    std::memcpy(b.data(), &l, 4);
    return b;
}

inline void put32(Bytes& b, uint32_t v)
{
    uint8_t t[4];
    std::memcpy(t, &v, 4);
    b.insert(b.end(), t, t + 4);
}

// Copies instead of casting, because the pointer may lie unaligned inside a payload.
inline uint32_t get32(const void* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline Bytes read_all(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    Bytes out;
    if (!f)
        return out;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

} // namespace feattest
