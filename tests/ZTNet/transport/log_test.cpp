/*
 * Checks how the transport's log lines are built, filtered and delivered. Tests set the global
 * category switches, log a line and compare the captured output with the expected text, with the
 * log file or with what a callback received. Switches, log file and callback are shared by the
 * whole process, so each test sets the switches it depends on, and closes the file or removes the
 * callback it installed.
 */
#include <gtest/gtest.h>
#include "zt_net_log.h"

#include "HttpAPI/Net/src/zt_net_log.h"
#include "preview_sink.h"
#include "util/net_log.h"
#include "zt_test_env.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Goes through the table of pointers to the switches, so a switch added to that table is covered
// without a change here.
void all_switches(bool on)
{
    for (bool* s : zt_net_log_switches)
        *s = on;
}

// Returns what a single log call produced, or an empty string if it was filtered out. The message
// goes through "%s", so a percent sign in it stays as it is.
std::string capture(int level, int category, const char* msg)
{
    zt_test::capture_net_log();
    zt_net_log(level, category, "%s", msg);
    return zt_test::captured_net_log();
}

} // namespace

TEST(TransportLog, LineFormatPerLevelAndCategory)
{
    all_switches(true);
    // The last row uses a level and a category outside the named ones: such a line is still
    // written, with "unknown" in both places.
    struct Case {
        int level, category;
        const char* head;
    } cases[] = {
        {0, 1, "[dbg ] [wrapper ] "}, {1, 2, "[info] [live    ] "}, {2, 3, "[warn] [remote  ] "},
        {3, 4, "[err ] [local   ] "},   {1, 5, "[info] [download] "}, {1, 6, "[info] [talk    ] "},
        {1, 7, "[info] [play    ] "},   {1, 8, "[info] [lan     ] "}, {1, 9, "[info] [cert    ] "},
        {1, 10, "[info] [devconn ] "},  {1, 11, "[info] [http cli] "}, {7, 42, "[unknown] [unknown ] "},
    };
    const std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )");
    for (const Case& c : cases) {
        std::string out = capture(c.level, c.category, "hello");
        SCOPED_TRACE(c.head);
        EXPECT_TRUE(std::regex_search(out, stamp)) << out;
        // The stamp takes 22 characters: 19 for date and time, two brackets and a space.
        EXPECT_EQ(out.substr(22), std::string(c.head) + "hello\n");
    }
}

TEST(TransportLog, SwitchedOffCategoryWritesNothing)
{
    std::string path = zt_test::binary_dir() + "/transport_log_off.log";
    std::remove(path.c_str());
    ASSERT_EQ(zt_net_log_open_file(path.c_str()), 0);
    all_switches(false);
    // Even with all switches off, categories 1 and 9 and the unlisted 77 are still written.
    struct Case {
        int category;
        bool written;
    } cases[] = {{11, false}, {10, false}, {2, false}, {3, false}, {5, false}, {6, false},
                 {8, false},  {1, true},   {9, true},  {77, true}};
    std::string expected_file;
    for (const Case& c : cases) {
        std::string out = capture(1, c.category, "line");
        EXPECT_EQ(!out.empty(), c.written) << c.category;
        // Collects exactly what was captured, so the file must hold the same lines in the same
        // order and nothing of the hidden ones.
        expected_file += out;
    }
    zt_net_log_close_file();
    EXPECT_EQ(slurp(path), expected_file);
}

TEST(TransportLog, CutAt509AndOneLineFeed)
{
    all_switches(true);
    std::string longmsg(600, 'x');
    std::string out = capture(1, 1, longmsg.c_str());
    // The limit counts the head too: 22 characters of stamp and 18 of "[info] [wrapper ] " leave
    // room for 469 of the 600, and the line feed makes 510.
    EXPECT_EQ(out.size(), 510u);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out[508], 'x');

    out = capture(1, 1, "ends with feed\n");
    // The last 16 characters are the whole message with its own feed; a second feed would shift
    // them.
    EXPECT_EQ(out.substr(out.size() - 16), " ends with feed\n");

    out = capture(1, 1, "quality 100% reached");
    EXPECT_NE(out.find("quality 100% reached\n"), std::string::npos);

    // An empty message gives no line at all, not even a stamp.
    EXPECT_EQ(capture(1, 1, ""), "");
}

TEST(TransportLog, IniSetsSwitchesAndOpensLogFile)
{
    // An ini line holds at most 199 characters.
    std::string log = zt_test::short_temp_dir() + "/transport_ini.log";
    std::remove(log.c_str());
    std::string ini = write_log_ini("transport_ini_test", log, "gEnablePreviewStatus=true\ngEnableHttpStatus=0\n");
    // Set to the opposite of the ini's value, so that the false below can only come from loading
    // it.
    gEnableHttpStatus = true;
    ASSERT_EQ(zt_net_log_load_ini(ini.c_str()), 0);
    EXPECT_TRUE(gEnablePreviewStatus);
    EXPECT_FALSE(gEnableHttpStatus);
    EXPECT_FALSE(gEnableNetErr);
    ASSERT_NE(gZTNetLogFile, nullptr);
    zt_test::capture_net_log();
    zt_net_log(1, 2, "preview %d", 7);
    zt_net_log(1, 11, "http hidden");
    std::string out = zt_test::captured_net_log();
    zt_net_log_close_file();
    EXPECT_EQ(slurp(log), out);
    EXPECT_NE(out.find("[info] [live    ] preview 7\n"), std::string::npos);
    EXPECT_EQ(out.find("http hidden"), std::string::npos);

    EXPECT_EQ(zt_net_log_load_ini((zt_test::binary_dir() + "/no_such.ini").c_str()), -1);
}

namespace {
std::vector<std::pair<int, std::string>> g_lines;
// Stores a copy of the text, so the checks do not depend on how long the caller's buffer lives.
void keep_line(int level, const char* line, void*)
{
    g_lines.emplace_back(level, line);
}
} // namespace

// The transport's lines never reach the console; the callback gets those of
// its level and more urgent ones, at the SDK's levels (err 1 .. dbg 4).
TEST(TransportLog, LinesGoToTheLogCallbackOnlyByLevel)
{
    all_switches(true);
    struct Case {
        int callbackLevel;
        std::vector<int> passed;  // transport levels that arrive
    } cases[] = {{0, {}}, {1, {3}}, {2, {2, 3}}, {4, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callbackLevel);
        g_lines.clear();
        // Level 0 stands for no callback here, and then no line may arrive.
        ZTNetSetLogCallback(c.callbackLevel ? keep_line : nullptr, c.callbackLevel, nullptr);
        testing::internal::CaptureStdout();
        for (int level = 0; level <= 3; ++level)
            zt_net_log(level, 1, "line of level %d, 100%%", level);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        std::vector<int> got;
        for (const auto& l : g_lines) {
            // Reads the transport level back from the digit after "level ", which is 6 characters
            // long.
            got.push_back(l.second[l.second.find("level ") + 6] - '0');
            // The two scales run in opposite directions: transport level 3 arrives as 1, and 0 as
            // 4.
            EXPECT_EQ(l.first, 4 - got.back()) << l.second;
            EXPECT_NE(l.second.find("100%"), std::string::npos);
            EXPECT_NE(l.second.back(), '\n');
        }
        EXPECT_EQ(got, c.passed);
    }
    ZTNetSetLogCallback(nullptr, 0, nullptr);
}
