// The AI rule settings of an AI recorder as its HTTP API serves them under
// the "ChannelConfig" page type ("/API/AI/Setup/<function>/Range|Get|Set")
// and its AI week schedules ("/API/Schedules/AI/Range|Get|Set"): Range
// with the value ranges of every channel, Get with the current settings
// (an offline channel answers only "reason"), Set stored for the next Get.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zt_devsim {

class AiSetup {
public:
    AiSetup();
    ~AiSetup();
    AiSetup(const AiSetup&) = delete;
    AiSetup& operator=(const AiSetup&) = delete;

    // Channels answered (4 unless set); stored settings start anew.
    void set_channels(int n);
    // Channels (1-based) answered as offline ("reason") by every Get.
    void set_offline(std::vector<int> channels);
    // A Set of the function ("FD", "PVD", "PID", "LCD", "CrossCount",
    // "HeatMap", "Schedules") is refused naming these conflicting functions
    // in "ch_error_code"; an empty list takes the refusal away.
    void set_conflict(const std::string& function, std::vector<std::string> functions);
    // The channel object stored for a function, as JSON text ("null" when none).
    std::string stored(const std::string& function, int channel) const;
    // How the schedule Get answers: 0 as stored; 1 with a kind, a day and
    // two half hours per day more than usual; 2 with 24 half hours a day.
    void set_schedule_shape(int shape);
    // How many Set requests were stored.
    int sets() const;
    // How often a cross-counting Set asked channel (1-based) to reset its
    // counts; the flag itself is never stored.
    int resets(int channel) const;
    // The channels whose reset the last answers asked for, once each.
    std::vector<int> take_resets();

    // The answer to one request of these paths; false for other paths.
    // `refuse` answers a Set with "failed" (no conflict named) and stores nothing.
    bool answer(const std::string& path, const std::string& body, bool refuse, std::string& out);

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

} // namespace zt_devsim
