// Stand-in of the embedded web client's report callback (the device's web
// messages, zt_cms_register_callback): every message kept with its text.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct WebReports {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::pair<uint32_t, std::string>> got;

    static void on_message(uint32_t message, const char* json, void* user)
    {
        auto* r = static_cast<WebReports*>(user);
        std::lock_guard<std::mutex> lk(r->mu);
        r->got.emplace_back(message, json ? json : "");
        r->cv.notify_all();
    }
    // The text of report `n` (0 the first), once it came.
    bool wait(size_t n, std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lk(mu);
        if (!cv.wait_for(lk, limit, [&] { return got.size() > n; }))
            return false;
        text = got[n].second;
        return true;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lk(mu);
        return got.size();
    }
};
