// The network SDK's log with every switch on, for tests that look for what
// must never be written to it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "ZTNet.h"

namespace zt_test {

// Makes the folder dir names (mkdtemp's pattern, "XXXXXX" last; rewritten to
// the folder made) and logs everything into its ZTNet.log; the log's path, or
// empty where no folder could be made. The folder is the test's to remove.
inline std::string log_everything_into(char* dir)
{
    if (!mkdtemp(dir))
        return {};
    const std::string log_path = std::string(dir) + "/ZTNet.log";
    ZTNetLogParam lp{};
    snprintf(lp.log_file, sizeof lp.log_file, "%s", log_path.c_str());
    memset(lp.switches, 1, sizeof lp.switches);
    ZTNetInitLog(&lp);
    return log_path;
}

inline std::mutex& net_log_capture_mutex()
{
    static std::mutex m;
    return m;
}

inline std::string& net_log_capture_text()
{
    static std::string text;
    return text;
}

// From now on every line the SDK hands its log callback (all levels), each
// with its line end, and the standard output besides, until
// captured_net_log() gives both: the callback's lines, then whatever reached
// the standard output (the SDK prints nothing there).
inline void capture_net_log()
{
    {
        std::lock_guard<std::mutex> lock(net_log_capture_mutex());
        net_log_capture_text().clear();
    }
    ZTNetSetLogCallback(
        [](int, const char* line, void*) {
            std::lock_guard<std::mutex> lock(net_log_capture_mutex());
            net_log_capture_text() += line;
            net_log_capture_text() += '\n';
        },
        4, nullptr);
    ::testing::internal::CaptureStdout();
}

inline std::string captured_net_log()
{
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ZTNetSetLogCallback(nullptr, 0, nullptr);
    std::lock_guard<std::mutex> lock(net_log_capture_mutex());
    return net_log_capture_text() + printed;
}

} // namespace zt_test
