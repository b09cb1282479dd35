// Shared pieces of the record tests of the maker's backend: a simulated
// recorder logged in through the vendor dispatch, a collector of session
// texts, and the date and index arithmetic the tests check against.
#pragma once

#include "ztbackend_util.h"

#include "qt_sdk_wrapper.h"
#include "zt_device.h"
#include "zt_record_cache.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/profiles.h"
#include "zt_devsim/recordings.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zttest {

inline void record_sdk_init()
{
    static bool once = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)once;
}

inline DateTime date_time(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    return DateTime{uint16_t(y), uint8_t(mo), uint8_t(d), uint8_t(h), uint8_t(mi), uint8_t(s), 0};
}

inline uint64_t us_of(const std::string& text)
{
    const DateTime t = date_time(text);
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return uint64_t(timegm(&tm)) * 1000000ull;
}

inline DateTime date_time_of_us(uint64_t us)
{
    const std::time_t t = std::time_t(us / 1000000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return DateTime{uint16_t(tm.tm_year + 1900), uint8_t(tm.tm_mon + 1), uint8_t(tm.tm_mday), uint8_t(tm.tm_hour),
                    uint8_t(tm.tm_min), uint8_t(tm.tm_sec), 0};
}

inline std::string text_of_us(uint64_t us)
{
    const DateTime t = date_time_of_us(us);
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return b;
}

inline std::string span_of(const zt_devsim::RecordedFile& f)
{
    return text_of_us(f.begin_us) + " - " + text_of_us(f.end_us);
}

// The record index of an entry: MurmurHash3 over the entry, the address
// (64 bytes, zero padded), the channel and the media port.
inline uint32_t expected_index(const void* entry, size_t width, const std::string& address, uint32_t channel,
                               uint32_t port)
{
    std::vector<uint8_t> key(width + 64 + 8, 0);
    std::memcpy(key.data(), entry, width);
    std::memcpy(key.data() + width, address.data(), std::min<size_t>(address.size(), 64));
    std::memcpy(key.data() + width + 64, &channel, 4);
    std::memcpy(key.data() + width + 68, &port, 4);
    uint32_t seed;
    std::memcpy(&seed, "ZTFm", 4);
    return ztbackend::murmur3_32(key.data(), key.size(), seed);
}

// The texts one session sends, and its end marks (null texts).
struct Answer {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::optional<std::string>> raw;

    static void on_text(const char* text, void* user)
    {
        auto* a = static_cast<Answer*>(user);
        std::lock_guard<std::mutex> lk(a->mu);
        a->raw.push_back(text ? std::optional<std::string>(text) : std::nullopt);
        a->cv.notify_all();
    }
    bool wait_for(const std::function<bool()>& ready, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, timeout, ready);
    }
    bool wait_end(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return wait_for([&] {
            for (const auto& r : raw)
                if (!r)
                    return true;
            return false;
        }, timeout);
    }
    // Texts before the first end mark, parsed.
    std::vector<Json::Value> texts()
    {
        std::lock_guard<std::mutex> lk(mu);
        std::vector<Json::Value> out;
        for (const auto& r : raw) {
            if (!r)
                break;
            out.push_back(parse(*r));
        }
        return out;
    }
    std::vector<Json::Value> all()
    {
        std::lock_guard<std::mutex> lk(mu);
        std::vector<Json::Value> out;
        for (const auto& r : raw)
            if (r)
                out.push_back(parse(*r));
        return out;
    }
    int ends()
    {
        std::lock_guard<std::mutex> lk(mu);
        int n = 0;
        for (const auto& r : raw)
            n += r ? 0 : 1;
        return n;
    }
};

// A recorder of the simulator ("private": the private protocol; "http": the
// device HTTP API profile) and a backend device for it.
struct RecordDevice {
    std::unique_ptr<zt_devsim::Device> dev;
    void* device = nullptr;
    Recorder rec;
    bool http = false;

    explicit RecordDevice(const std::string& road, zt_devsim::DeviceConfig cfg = {})
    {
        record_sdk_init();
        http = road == "http";
        if (http) {
            zt_devsim::Profile p = zt_devsim::make_profile("http");
            p.config.media = cfg.media;
            dev = zt_devsim::start_profile_device(p);
        } else
            dev = std::make_unique<zt_devsim::Device>(cfg);
        device = qt_create_device(VendorType_ZT);
    }
    ~RecordDevice()
    {
        if (device)
            qt_destroy_device(VendorType_ZT, device);
    }
    std::string request() const
    {
        return R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) + R"(, "user": ")" +
               dev->config().user + R"(", "password": ")" + dev->config().password + "\"" +
               (http ? R"(, "enable_http_check": true)" : "") + "}";
    }
    bool login()
    {
        const std::string r = request();
        if (qt_device_login(VendorType_ZT, device, r.c_str(), &Recorder::on_status, &Recorder::on_report,
                            &Recorder::on_binary, &rec) != 0)
            return false;
        return rec.wait_status("success", std::chrono::seconds(30));
    }
    // A day search of one channel and day; the listed texts.
    std::vector<Json::Value> day(int channel, const std::string& date, const std::string& extra = "")
    {
        Answer a;
        const std::string r = R"({"channel": )" + std::to_string(channel) + R"(, "begin time": ")" + date +
                              R"( 00:00:00", "end time": ")" + date + R"( 23:59:59")" + extra + "}";
        void* h = qt_search_record_by_day(VendorType_ZT, device, r.c_str(), &Answer::on_text, &a);
        if (!h)
            return {};
        a.wait_end();
        qt_stop_search_record(VendorType_ZT, h);
        return a.texts();
    }
    CZTDevice* backend() const { return CZTDevice::get_device(device); }
    // The index the backend gives a file of the simulator's recording.
    uint32_t index_of(const zt_devsim::RecordedFile& f, int channel, bool wide) const
    {
        NewRecordDetailRsp e{};
        e.size = wide ? 48 : 28;
        e.begin = date_time_of_us(f.begin_us);
        e.end = date_time_of_us(f.end_us);
        e.record_type = f.record_type;
        e.file_size = uint32_t(f.size);
        if (wide) {
            e.record_id = f.record_id;
            e.disk_event_id = f.disk_event_id;
        }
        return expected_index(&e, wide ? 48 : 28, "127.0.0.1", uint32_t(channel), uint32_t(dev->port()));
    }
};

} // namespace zttest
