// The AI alarm linkage settings of an AI recorder: per function and page
// type the linkage of every channel, and the face-attendance schedule.
#pragma once

#include <memory>
#include <string>

namespace zt_devsim {

class AlarmLinkage {
public:
    AlarmLinkage();
    ~AlarmLinkage();
    AlarmLinkage(const AlarmLinkage&) = delete;
    AlarmLinkage& operator=(const AlarmLinkage&) = delete;

    // Channels answered (4 unless set); stored settings start anew.
    void set_channels(int n);
    int channels() const;
    // Get answers carry "buzzer" as a JSON number instead of its text.
    void set_time_as_number(bool on);
    // The channel object stored for a function ("AttributeDetect", "PVD",
    // "PID", "LCD", "CrossCount") under a page type, as JSON text ("null"
    // when none was read or set yet).
    std::string stored(const std::string& function, const std::string& page_type, int channel) const;
    // The stored "fd_atd_info" as JSON text.
    std::string attendance() const;
    // After each write it keeps, the whole store ({"<function>|<page type>":
    // {channel: object}, "fd_atd_info": ...}) is written to this file.
    void set_store_file(const std::string& path);
    // How many Set requests were stored.
    int sets() const;

    // The answer to one request of these paths; false for other paths.
    // `refuse` answers "failed": a Set stores nothing, a read holds nothing.
    bool answer(const std::string& path, const std::string& body, bool refuse, std::string& out);

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

} // namespace zt_devsim
