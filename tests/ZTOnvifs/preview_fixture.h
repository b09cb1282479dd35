// A logged-in simulated camera whose first profile streams from an RTSP
// server, and a recorder of what one preview hands to its callbacks.
#pragma once

#include "ZTOnvif.h"
#include "onvif_sim.h"
#include "zt_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace onvif_test {

// Collects what the SDK's callbacks deliver, so that a test thread can wait for it and check it
// afterwards. The static callbacks get their recorder back from the user pointer and append under
// its mutex; the preview's also wake the condition variable that wait sleeps on. A test starts a
// preview with the block that param fills, and the recorder must outlive that preview. login polls
// the connection recorder until status 101 arrives, and that recorder must outlive the device
// session.
struct Frame {
    __ZT_FRAME_S__ head;
    std::vector<uint8_t> payload;
    uint32_t length; // as handed to the callback
};

struct PreviewRecorder {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Frame> frames;
    std::vector<uint32_t> statuses;
    std::function<void(void*, uint32_t)> also; // e.g. feed a play instance
    std::function<void(uint32_t)> alsoStatus;   // on the SDK's thread, as it comes

    static void on_data(void* frame, uint32_t length, void* user)
    {
        auto* r = static_cast<PreviewRecorder*>(user);
        Frame f{};
        // Anything shorter than the 40-byte head is still recorded, with a zeroed head and no
        // payload. A length of 100 leaves 60 payload bytes.
        if (length >= 40) {
            std::memcpy(&f.head, frame, 40);
            f.payload.assign(static_cast<uint8_t*>(frame) + 40, static_cast<uint8_t*>(frame) + length);
        }
        f.length = length;
        // Called before the mutex is taken, so the hook may use the locking methods, and a waiter
        // that sees the frame knows its hook has finished.
        if (r->also)
            r->also(frame, length);
        std::lock_guard<std::mutex> l(r->m);
        r->frames.push_back(std::move(f));
        r->cv.notify_all();
    }
    static void on_status(uint32_t status, void* user)
    {
        auto* r = static_cast<PreviewRecorder*>(user);
        if (r->alsoStatus)
            r->alsoStatus(status);
        std::lock_guard<std::mutex> l(r->m);
        r->statuses.push_back(status);
        r->cv.notify_all();
    }
    // The condition runs with the mutex held: it may read the vectors and call video_count, but
    // status_copy would lock the same mutex again.
    bool wait(const std::function<bool()>& cond, int ms)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(ms), cond);
    }
    // Takes no lock, so call it from a wait condition or with m held.
    size_t video_count()
    {
        size_t n = 0;
        for (auto& f : frames)
            n += f.head.FrameType != 'A';
        return n;
    }
    std::vector<uint32_t> status_copy()
    {
        std::lock_guard<std::mutex> l(m);
        return statuses;
    }
    ZTNetPreviewParam param(uint8_t stream_type = 0)
    {
        ZTNetPreviewParam p{};
        p.stream_type = stream_type;
        p.data_callback = &PreviewRecorder::on_data;
        p.status_callback = &PreviewRecorder::on_status;
        p.user = this;
        return p;
    }
};

struct ConnRecorder {
    std::mutex m;
    std::vector<uint32_t> statuses;
    std::vector<std::chrono::steady_clock::time_point> times;  // of each status
    static void on_status(uint32_t status, void* user)
    {
        auto* r = static_cast<ConnRecorder*>(user);
        std::lock_guard<std::mutex> l(r->m);
        r->statuses.push_back(status);
        r->times.push_back(std::chrono::steady_clock::now());
    }
    std::vector<uint32_t> copy()
    {
        std::lock_guard<std::mutex> l(m);
        return statuses;
    }
    size_t count(uint32_t s)
    {
        size_t n = 0;
        for (uint32_t v : copy())
            n += v == s;
        return n;
    }
};

inline bool wait_until(const std::function<bool()>& cond, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last look after the deadline, for a condition that came true during the final sleep.
    return cond();
}

// Logs in to the simulator; null when it did not come online.
inline void* login(OnvifSim& sim, ConnRecorder& conn)
{
    ZTNetConnectionParam p{};
    p.address = "127.0.0.1";
    p.port = sim.port();
    p.user = "admin";
    p.password = "123456";
    p.user_data = &conn;
    p.status_callback_old = &ConnRecorder::on_status;
    void* h = ZTOnvifConnectionStart(&p);
    if (!h)
        return nullptr;
    if (!wait_until([&] { return conn.count(101) > 0; }, 20000)) {
        // The caller gets no handle on this path, so the session has to end here, while its
        // recorder still exists.
        ZTOnvifConnectionStop(&h);
        return nullptr;
    }
    return h;
}

} // namespace onvif_test
