// The demo program of the README's first command, run as a program against
// a simulated device started here: it logs in, prints the status ids with
// their names, shows channel 0 live (in a window, or offscreen), reports
// frames and pictures once a second, and ends cleanly with status 0 on
// --seconds or Ctrl-C; a refused login ends it with status 1, a stream
// without a picture with status 3.
#include <gtest/gtest.h>

#include <zt_devsim/devsim.h>

#include "zt_test_env.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using clk = std::chrono::steady_clock;

namespace {

struct DemoRun {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out;
};

using Ready = std::function<bool(const std::string& out)>;

// Runs the demo with `args`; with `interrupt_when`, sends SIGINT once its
// output satisfies it. Gives up (SIGKILL) after `limit`.
DemoRun run_demo(const std::vector<std::string>& args, bool headless, const Ready& interrupt_when = nullptr,
                 std::chrono::seconds limit = 60s)
{
    const std::string exe = zt_test::binary_dir() + "/bin/zt_player_demo";
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        unsetenv("DISPLAY");
        // A window gets an X server of its own: on the shared one it could
        // cover the windows other tests read back.
        std::vector<const char*> argv;
        if (!headless)
            argv = {"xvfb-run", "-a", "-s", "-screen 0 800x600x24"};
        argv.push_back(exe.c_str());
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execvp(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(fds[1]);
    DemoRun r;
    bool interrupted = false;
    const auto end = clk::now() + limit;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (clk::now() >= end) {
            kill(pid, SIGKILL);
            break;
        }
        if (poll(&p, 1, 200) > 0) {
            char buf[4096];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            r.out.append(buf, size_t(n));
        }
        if (interrupt_when && !interrupted && interrupt_when(r.out)) {
            kill(pid, SIGINT);
            interrupted = true;
        }
    }
    close(fds[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    return r;
}

// The number in front of `what` on the last line that has it; -1 without one.
long long figure_before(const std::string& out, const std::string& what)
{
    size_t at = out.rfind(what);
    if (at == std::string::npos)
        return -1;
    size_t begin = out.rfind(' ', at - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    return std::atoll(out.substr(begin, at - begin).c_str());
}

// Whether every line appears, in this order.
bool in_order(const std::string& out, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& l : lines) {
        at = out.find(l, at);
        if (at == std::string::npos)
            return false;
        at += l.size();
    }
    return true;
}

} // namespace

// The private-protocol login of the simulator's plain device (the probe is
// refused as an unknown user and the classic login follows), then the live
// stream of ffmpeg-made H.264 decoded and drawn.
TEST(PlayerDemo, LogsInShowsPicturesAndEndsAfterItsSeconds)
{
    const bool have_xvfb = std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "in a window");
        if (!headless && !have_xvfb) {
            std::printf("no xvfb-run: the windowed run is left out\n");
            continue;
        }
        zt_devsim::DeviceConfig cfg;
        cfg.login = zt_devsim::LoginMode::Plain;
        cfg.media = zt_devsim::MediaKind::H264;
        zt_devsim::Device dev(cfg);
        const auto t0 = clk::now();
        DemoRun r = run_demo({"--port", std::to_string(dev.port()), "--seconds", "3"}, headless);
        const auto took = clk::now() - t0;
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(in_order(r.out, {"connection status 156 ZTNetTypeNone", "connection status 0 ZTNetMsgConnectStart",
                                     "connection status 1 ZTNetMsgConnectSuccess",
                                     "connection status 100 ZTNetMsgLoginRequest",
                                     "connection status 101 ZTNetMsgLoginSuccess", "zt_player_demo: logged in"}))
            << r.out;
        // The preview's statuses come from the SDK's threads: they may be
        // printed before or after the main thread's "logged in".
        EXPECT_TRUE(in_order(r.out, {"connection status 101 ZTNetMsgLoginSuccess",
                                     "preview status 201 ZTNetMsgPreviewOpenStream",
                                     "preview status 202 ZTNetMsgPreviewOpenStreamSuccess",
                                     "preview status 209 ZTNetMsgPreviewNetworkFrameArrive",
                                     "[  2s] logged in", "zt_player_demo: stopping", "zt_player_demo: done"}))
            << r.out;
        EXPECT_NE(r.out.find(headless ? "rendering offscreen" : "zt_player_demo: window 0x"), std::string::npos)
            << r.out;
        // The simulator sends 25 frames a second: the later seconds show most of them.
        EXPECT_GT(figure_before(r.out, " frames/s received"), 0) << r.out;
        EXPECT_GT(figure_before(r.out, " pictures/s shown"), 0) << r.out;
        EXPECT_NE(r.out.find("640x360"), std::string::npos) << r.out;
        EXPECT_GT(figure_before(r.out, " pictures shown"), 25) << r.out;
        // A picture drawn again (a pass without a new one) is not shown twice.
        EXPECT_LE(figure_before(r.out, " pictures shown"), figure_before(r.out, " frames received")) << r.out;
        EXPECT_GE(took, 3s);
        ASSERT_TRUE(dev.wait_for_logins(1, 5s));
        bool accepted = false;
        for (const auto& a : dev.logins())
            accepted = accepted || (a.result == 0 && a.user == "admin");
        EXPECT_TRUE(accepted);
        // The password reached the device, never the output.
        EXPECT_EQ(r.out.find(cfg.password), std::string::npos);
    }
}

// A refusal ends the program at once with status 1 and the refusal's name;
// a bad option with status 2; frames that never make a picture (the
// simulator's made-up ones) with status 3.
TEST(PlayerDemo, FailuresEndWithTheirStatus)
{
    zt_devsim::DeviceConfig cfg;
    cfg.login = zt_devsim::LoginMode::SrpGcm;
    zt_devsim::Device dev(cfg);
    const auto t0 = clk::now();
    DemoRun r = run_demo({"--port", std::to_string(dev.port()), "--password", "not-the-password"}, true);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(in_order(r.out, {"connection status 104 ZTNetMsgLoginPasswordError",
                                 "zt_player_demo: the device refused the login", "zt_player_demo: stopping"}))
        << r.out;
    EXPECT_EQ(r.out.find("status 101"), std::string::npos) << r.out;
    EXPECT_LT(clk::now() - t0, 15s);

    DemoRun bad = run_demo({"--port", "70000"}, true);
    EXPECT_EQ(bad.status, 2) << bad.out;

    zt_devsim::DeviceConfig junk_cfg;
    junk_cfg.media = zt_devsim::MediaKind::Synthetic;
    zt_devsim::Device junk(junk_cfg);
    DemoRun none = run_demo({"--port", std::to_string(junk.port()), "--seconds", "2"}, true);
    EXPECT_EQ(none.status, 3) << none.out;
    EXPECT_GT(figure_before(none.out, " frames received"), 0) << none.out;
    EXPECT_NE(none.out.find("0 pictures shown"), std::string::npos) << none.out;
    EXPECT_NE(none.out.find("ended without a picture"), std::string::npos) << none.out;
}

// Ctrl-C once pictures are shown: the preview and the connection are
// stopped and the program ends with status 0.
TEST(PlayerDemo, InterruptEndsCleanly)
{
    zt_devsim::DeviceConfig cfg;
    cfg.login = zt_devsim::LoginMode::SrpOfb;
    cfg.media = zt_devsim::MediaKind::H264;
    zt_devsim::Device dev(cfg);
    const auto t0 = clk::now();
    DemoRun r = run_demo({"--port", std::to_string(dev.port())}, true,
                         [](const std::string& out) { return figure_before(out, " pictures/s shown") > 0; });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(in_order(r.out, {"zt_player_demo: logged in", "zt_player_demo: stopping", "zt_player_demo: done"}))
        << r.out;
    EXPECT_LT(clk::now() - t0, 20s);
    EXPECT_TRUE(dev.wait([&] { return dev.open_connections() == 0; }, 5s)) << "the connection was left open";
}
