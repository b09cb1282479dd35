// A simulated recorder with its parameter record store, logged in through
// the maker's backend, and the parameter requests of the bridge.
#pragma once

#include "ztbackend_util.h"

#include "param_page_registry.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/profiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using zttest::Recorder;
using Bytes = std::vector<uint8_t>;

void sdk_init()
{
    static const bool once = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)once;
}

std::string request(int page, int type)
{
    return R"({"message":)" + std::to_string(page) + R"(,"type":)" + std::to_string(type) + R"(,"data":""})";
}

inline uint32_t rd(const Bytes& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int k = 0; k < n; ++k)
        v |= uint32_t(b.at(at + size_t(k))) << (8 * k);
    return v;
}

// The offsets where two records differ.
inline std::vector<size_t> diff(const Bytes& a, const Bytes& b)
{
    std::vector<size_t> out;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k])
            out.push_back(k);
    return out;
}

inline std::vector<size_t> range(size_t from, size_t n)
{
    std::vector<size_t> out;
    for (size_t k = 0; k < n; ++k)
        out.push_back(from + k);
    return out;
}

// A simulated recorder with the record store, logged in.
struct Sim {
    std::unique_ptr<zt_devsim::Device> dev;
    void* device = nullptr;
    Recorder rec;
    explicit Sim(int channels = 4, int alarmOut = 4, uint32_t pageControl = 0, const char* profile = "nvr",
                 int uiType = -1)
    {
        sdk_init();
        zt_devsim::Profile p = zt_devsim::make_profile(profile);
        if (uiType >= 0)
            p.numbers["UiType"] = uint64_t(uiType);
        p.config.channels = channels;
        p.numbers["ChannelNum"] = uint64_t(channels);
        p.numbers["AlarmOutNum"] = uint64_t(alarmOut);
        p.numbers["VideoFormat"] = 1;
        p.numbers["PageControl"] = pageControl;
        dev = zt_devsim::start_profile_device(p);
        dev->features().records().enable(true);
        device = zt_create_device();
        const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                                R"(, "user": ")" + dev->config().user + R"(", "password": ")" +
                                dev->config().password + "\"}";
        EXPECT_EQ(zt_device_login(device, req.c_str(), &Recorder::on_status, &Recorder::on_report, &rec), 0);
        EXPECT_TRUE(rec.wait_status("success", 30s));
    }
    ~Sim() { zt_destroy_device(device); }
    zt_devsim::ParamRecords& store() { return dev->features().records(); }
    int query(int page, int type, std::string& answer)
    {
        std::vector<char> b(4 << 20);
        const int r = zt_query_param(device, request(page, type).c_str(), b.data(), int(b.size()));
        answer = r == 0 ? std::string(b.data()) : std::string();
        return r;
    }
    Json::Value all(int page)
    {
        std::string a;
        EXPECT_EQ(query(page, 1000, a), 0) << page;
        return zttest::parse(a);
    }
    int save(int page, const Json::Value& v) { return zt_set_param(device, request(page, 2000).c_str(), zttest::compact(v).c_str()); }
    int save_text(int page, const std::string& t) { return zt_set_param(device, request(page, 2000).c_str(), t.c_str()); }
    size_t sets()
    {
        size_t n = 0;
        for (const auto& m : dev->messages())
            if (m.type == 216)
                ++n;
        return n;
    }
};

} // namespace
