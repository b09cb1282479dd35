// What a live stream writes to the log: its lines in the log file named by
// the ini and on stdout, nothing when its category is off, never the key.
#include "fake_device.h"
#include "zt_net_log.h"
#include "preview_sink.h"

#include "util/net_log.h"
#include "zt_test_env.h"

#include <zt_devsim/devsim.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Runs one stream to its end and returns what went to stdout.
std::string run_stream()
{
    zt_devsim::DeviceConfig cfg;
    cfg.stream_keys["dev-key-id"] = kTestKey;
    zt_devsim::Device dev(cfg);
    sink s;
    std::string json = std::string("{\"id\":\"dev-key-id\",\"key\":\"") + kTestKey +
                       "\",\"ip\":\"127.0.0.1\",\"media port\":" + std::to_string(dev.port()) +
                       ",\"version\":\"v0\",\"channel\":4,\"dbg_msg\":\"cam-log\",\"session_index\":2}";
    auto req = s.request(json);
    zt_test::capture_net_log();
    void* w = zt_net_start_preview(&req);
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(s.wait_frames(1));
    zt_net_stop_preview(w);
    // The io thread may still log the client's destruction.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return zt_test::captured_net_log();
}

void expect_no_key(const std::string& text)
{
    std::string lower = kTestKey, upper = kTestKey;
    for (auto& c : lower)
        c = char(std::tolower(c));
    for (auto& c : upper)
        c = char(std::toupper(c));
    EXPECT_EQ(text.find(kTestKey), std::string::npos);
    EXPECT_EQ(text.find(lower), std::string::npos);
    EXPECT_EQ(text.find(upper), std::string::npos);
    EXPECT_EQ(text.find(lower.substr(0, 16)), std::string::npos);
    EXPECT_EQ(text.find(fake::key_bytes(kTestKey)), std::string::npos);
}

} // namespace

TEST(LiveLog, LinesInFileAndStdoutWithoutKey)
{
    // An ini line holds at most 199 characters.
    std::string log = zt_test::short_temp_dir() + "/transport_live.log";
    std::remove(log.c_str());
    std::string ini = write_log_ini("transport_live", log, "gEnablePreviewStatus=1\ngEnableHttpStreamHeartBeatStatus=1\n");
    ASSERT_EQ(zt_net_log_load_ini(ini.c_str()), 0);
    std::string out = run_stream();
    zt_net_log_close_file();
    std::string file = slurp(log);

    const std::regex line(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[info\] \[live    \] \[cam-log ch:4 this:0x[0-9a-f]+\] )");
    // A stream of an earlier test in this process may still log its
    // client's end into the file while this one runs: its lines are not
    // this stream's.
    auto another_stream = [](const std::string& l) {
        return l.find("[cam-") != std::string::npos && l.find("[cam-log ") == std::string::npos;
    };
    size_t live_lines = 0;
    std::istringstream lines(file);
    for (std::string l; std::getline(lines, l);)
        if (l.find("[live    ]") != std::string::npos && !another_stream(l)) {
            ++live_lines;
            EXPECT_TRUE(std::regex_search(l, line) || l.find("[err ]") != std::string::npos ||
                        l.find("[warn]") != std::string::npos)
                << l;
        }
    EXPECT_GE(live_lines, 5u);
    EXPECT_NE(file.find("<handle_connect_status>, {\"status\":\"open stream success\",\"session_index\":2}"),
              std::string::npos);
    EXPECT_NE(file.find("<stop_sync> end"), std::string::npos);
    // Every line of the file also went to stdout.
    std::istringstream flines(file);
    for (std::string l; std::getline(flines, l);)
        if (!another_stream(l)) {
            EXPECT_NE(out.find(l), std::string::npos) << l;
        }
    expect_no_key(file);
    expect_no_key(out);
}

TEST(LiveLog, SwitchedOffWritesNothing)
{
    std::string log = zt_test::binary_dir() + "/transport_live_off.log";
    std::remove(log.c_str());
    ASSERT_EQ(zt_net_log_open_file(log.c_str()), 0);
    gEnablePreviewStatus = false;
    std::string out = run_stream();
    zt_net_log_close_file();
    EXPECT_EQ(out.find("[live    ]"), std::string::npos) << out;
    EXPECT_EQ(slurp(log).find("[live    ]"), std::string::npos);
    expect_no_key(out);
}
