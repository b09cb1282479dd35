// A connection of the SDK against the simulator, recording what its
// callbacks hand out.
#pragma once
#include "ZTNet.h"
#include "zt_devsim/devsim.h"

#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace http_login_test {

// The SDK runtime (the HTTP client's I/O threads), once per test program.
inline void sdk_init()
{
    // A static inside an inline function is one object for the whole program, so every source file
    // including this header shares the flag.
    static std::once_flag once;
    std::call_once(once, [] { ZTNetInit(); });
}

// mu guards all four lists, and each callback signals cv after adding its entry.
struct Recorder {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<uint32_t> statuses;
    struct Login {
        uint32_t status;
        std::string dev, ch;
    };
    std::vector<Login> logins;
    std::vector<std::string> events;
    std::vector<uint16_t> event_kinds;

    // ready runs with mu held, so it reads the lists directly; calling status_list() from it would
    // lock the same mutex twice. False means the timeout passed with ready still false.
    template <class F> bool wait(F ready, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, timeout, [&] { return ready(); });
    }
    std::vector<uint32_t> status_list()
    {
        std::lock_guard<std::mutex> lk(mu);
        return statuses;
    }

    static void on_status(uint32_t s, void*, void* u)
    {
        auto* r = static_cast<Recorder*>(u);
        std::lock_guard<std::mutex> lk(r->mu);
        r->statuses.push_back(s);
        r->cv.notify_all();
    }
    static void on_http(uint32_t s, const char* dev, const char* ch, void* u)
    {
        auto* r = static_cast<Recorder*>(u);
        std::lock_guard<std::mutex> lk(r->mu);
        // Null texts become empty strings, as a std::string must not be built from a null pointer.
        r->logins.push_back({s, dev ? dev : "", ch ? ch : ""});
        r->cv.notify_all();
    }
    static void on_alarm(uint16_t kind, void* data, uint32_t len, void* u)
    {
        auto* r = static_cast<Recorder*>(u);
        std::lock_guard<std::mutex> lk(r->mu);
        r->event_kinds.push_back(kind);
        // Taken by length, so the text can be compared byte for byte with the simulator's reply.
        r->events.emplace_back(static_cast<const char*>(data), len);
        r->cv.notify_all();
    }
};

// The callbacks receive &rec, so rec must outlive the connection. Tests declare it before the
// ConnGuard; destruction runs in reverse, so the guard stops the connection first.
inline void* start_connection(const zt_devsim::Device& dev, uint8_t mask, Recorder& rec, uint8_t auto_reconnect = 0,
                              const char* password = nullptr,
                              const std::function<void(ZTNetConnectionParam&)>& tweak = {})
{
    sdk_init();
    ZTNetConnectionParam p;
    std::memset(&p, 0, sizeof p);
    p.address = "127.0.0.1";
    p.port = dev.port();
    p.user = dev.config().user.c_str();
    p.password = password ? password : dev.config().password.c_str();
    p.user_data = &rec;
    p.auto_reconnect = auto_reconnect;
    p.alarm_callback = &Recorder::on_alarm;
    p.protocol_mask = mask;
    p.http_callback = &Recorder::on_http;
    p.status_callback = &Recorder::on_status;
    // Runs last, so it can override any field set above; fields left alone stay zero from the
    // memset.
    if (tweak)
        tweak(p);
    return ZTNetConnectionStartV1(&p);
}

// Stops the connection when a test leaves early.
struct ConnGuard {
    // A reference, so the guard sees the null that a test's own stop leaves behind and does not
    // stop twice.
    void*& h;
    explicit ConnGuard(void*& handle) : h(handle) {}
    ~ConnGuard()
    {
        if (h)
            ZTNetConnectionStop(&h);
    }
};

inline std::vector<zt_devsim::HttpRequestRecord> requests_to(const zt_devsim::Device& dev, const std::string& target)
{
    std::vector<zt_devsim::HttpRequestRecord> out;
    for (auto& r : dev.http_requests())
        if (r.target == target)
            out.push_back(r);
    return out;
}

inline Json::Value parse(const std::string& text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errs;
    // Text that does not parse gives a null value, which fails a caller's isObject() check.
    if (!r->parse(text.data(), text.data() + text.size(), &v, &errs))
        return Json::Value();
    return v;
}

} // namespace http_login_test
