// The device's playback tags over the HTTP API: searched by span, channels
// and keyword, added, renamed and deleted, kept for as long as the device runs.
#pragma once
#include "zt_devsim/devsim.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zt_devsim {

class HttpTags {
public:
    static bool serves(const std::string& path);
    // Status and body of "/API/Playback/Tag/Get" or "/Set".
    std::pair<int, std::string> handle(const std::string& path, const std::string& body);

    void set(const std::vector<RecordTag>& tags);
    std::vector<RecordTag> tags() const;
    std::vector<std::string> log() const;
    void set_delay_ms(int ms);
    // Sees every "/Set" body first; true refuses it unchanged.
    void set_on_set(std::function<bool(const std::string& body)> f);
    int delay_ms() const;

private:
    mutable std::mutex mu_;
    std::vector<RecordTag> tags_;
    std::vector<std::string> log_;
    int next_label_ = 1000;
    int delay_ms_ = 0;
    std::function<bool(const std::string&)> on_set_;
};

} // namespace zt_devsim
