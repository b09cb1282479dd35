// Runs test cases of this test program in a child process on a private X
// server (see x_server.h): the child gets DISPLAY and the X platform, the
// parent waits for it. The child is told apart by an environment variable.
#pragma once

#include <QString>

namespace zt_fake {

struct XChildRun {
    bool started = false;
    bool finished = false;
    bool normalExit = false;
    int exitCode = -1;
};

// childVar is set to "1" in the child; filter is its --gtest_filter.
XChildRun runOnOwnXServer(const char* childVar, const QString& filter, int width = 1280, int height = 800,
                          int screens = 1, int timeoutMs = 240000);

} // namespace zt_fake
