// The state behind zt_devsim/ai_alarm.h, shared with the device.
#pragma once
#include "zt_devsim/ai_alarm.h"
#include "features_io.h"

#include <condition_variable>
#include <functional>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace zt_devsim {

struct AiAlarm::Impl {
    Device::Impl* dev = nullptr;
    mutable std::mutex mu;
    mutable std::condition_variable cv;
    bool down = false;
    std::vector<AiFrame> frames;
    uint16_t open_result = 0;
    int frame_opens = 0, frame_refusals = 0;
    std::set<int> frame_conns; // connections streaming alarm information
    std::map<int, std::deque<AiFrame>> pushed; // by connection, not sent yet
    uint16_t param_open_result = 0;
    bool mute = false;
    int param_opens = 0, param_refusals = 0;
    std::set<int> param_conns;
    std::vector<Bytes> param_texts;
    std::vector<std::chrono::steady_clock::time_point> heartbeats;
    std::deque<AiHttpAnswer> answers;
    int hold_ms = 1000;
    int held = 0; // polls waiting in http_ai_alarm
    int asked = 0; // polls come in

    // Wakes a held poll for good (the device is going away).
    void shutdown();
};

// "/API/AI/processAlarm/Get"; nothing for other paths. The poll is held until
// an answer is queued, the hold passes or the client leaves (`gone`): a
// client that gave up on its poll takes no answer, which waits for its next.
std::optional<HttpFeatureAnswer> http_ai_alarm(AiAlarm& ai, const std::string& path, const std::function<bool()>& gone);

} // namespace zt_devsim
