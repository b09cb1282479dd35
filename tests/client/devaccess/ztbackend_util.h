// Shared pieces of the maker's backend tests: a recorder of the backend's
// callbacks and JSON comparison.
#pragma once

#include "qt_sdk_wrapper.h"

#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zttest {

// Text that does not parse comes back as a string value that quotes it, so a failed comparison
// shows what was received. Empty text gives "<not JSON: >".
inline Json::Value parse(const std::string& text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    if (!r->parse(text.data(), text.data() + text.size(), &v, &errors))
        return Json::Value("<not JSON: " + text + ">");
    return v;
}

// Writes a value on one line without spaces. JsonCpp keeps object keys sorted, so the order in
// which members were added does not show in the text.
inline std::string compact(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// What the backend called back with, in order.
struct Recorder {
    // Guards the three lists below. The callbacks write under it and then wake the waiters.
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Json::Value> statuses;
    std::vector<std::pair<std::string, Json::Value>> reports;
    std::vector<int> binary_kinds;

    static void on_status(const char* text, void* user)
    {
        auto* r = static_cast<Recorder*>(user);
        std::lock_guard<std::mutex> lk(r->mu);
        r->statuses.push_back(parse(text ? text : ""));
        r->cv.notify_all();
    }
    static void on_report(const char* kind, const char* json, void* user)
    {
        auto* r = static_cast<Recorder*>(user);
        std::lock_guard<std::mutex> lk(r->mu);
        r->reports.emplace_back(kind ? kind : "", parse(json ? json : ""));
        r->cv.notify_all();
    }
    // Only the kind is kept; the data is neither read nor copied.
    static void on_binary(int kind, void*, int, void* user)
    {
        auto* r = static_cast<Recorder*>(user);
        std::lock_guard<std::mutex> lk(r->mu);
        r->binary_kinds.push_back(kind);
        r->cv.notify_all();
    }
    // Returns at once if ready already holds, and false on timeout. ready runs with mu held, so it
    // has to read the lists directly: status_words, reports_named or clear would lock the same
    // mutex again.
    bool wait(const std::function<bool()>& ready, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, timeout, ready);
    }
    // Looks through all statuses since the last clear, so an earlier one with the same word
    // satisfies it. Call clear first to wait for a new one.
    bool wait_status(const std::string& word, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return wait([&] {
            for (const auto& s : statuses)
                if (s["status"].asString() == word)
                    return true;
            return false;
        }, timeout);
    }
    std::vector<std::string> status_words()
    {
        std::lock_guard<std::mutex> lk(mu);
        std::vector<std::string> w;
        for (const auto& s : statuses)
            w.push_back(s["status"].asString());
        return w;
    }
    // Returns copies, which stay valid while further reports come in.
    std::vector<Json::Value> reports_named(const std::string& name)
    {
        std::lock_guard<std::mutex> lk(mu);
        std::vector<Json::Value> out;
        for (const auto& r : reports)
            if (r.first == name)
                out.push_back(r.second);
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lk(mu);
        statuses.clear();
        reports.clear();
        binary_kinds.clear();
    }
};

} // namespace zttest
