// ZTNet.ini beside the executable: which log switches it sets and when it
// opens the log file. This binary lives in a folder of its own, so the ini
// it writes is seen by nobody else.
#include "ZTNet.h"
#include "util/net_config.h"
#include "util/net_log.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const std::string& p)
{
    struct stat st{};
    return stat(p.c_str(), &st) == 0;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

} // namespace

TEST(NetIni, SwitchesAndLogFileFromTheIni)
{
    const std::string ini = ztnet::exe_dir() + "/ZTNet.ini";
    // An ini line holds at most 199 characters, whatever the build folder.
    const std::string log = zt_test::short_temp_dir() + "/ini_test.log";
    const std::string other = zt_test::short_temp_dir() + "/ini_test_other.log";
    struct Case {
        const char* name;
        const char* text; // null: no ini at all
        bool file;
        std::set<int> on;
    } cases[] = {
        {"log path, every switch false", "[ZTNetLogConig]\nlog_path=%LOG%\ngEnableNetErr=false\n", false, {}},
        {"a switch on, no log path", "[ZTNetLogConig]\nlog_path=\ngEnableLoginStatus=true\n", false, {3}},
        {"syntax error", "[ZTNetLogConig\nlog_path=%LOG%\ngEnableNetErr=true\n", false, {}},
        {"other section", "[Other]\nlog_path=%LOG%\ngEnableNetErr=true\n", false, {}},
        {"boolean words", "[ZTNetLogConig]\nlog_path=%LOG%\ngEnableNetErr=yes\ngEnableP2PStatus=on\n"
                          "gEnableHttpStatus=1\ngEnableMsgStatus=nonsense\ngEnableHttpStreamHeartBeatStatus=TRUE\n",
         true, {0, 12, 13, 14}},
        {"no ini", nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < ztnet::kSwitchCount; ++i)
            *ztnet::log_switches()[i] = false;
        unlink(log.c_str());
        unlink(other.c_str());
        if (c.text) {
            std::ofstream(ini) << replace_all(c.text, "%LOG%", log);
        } else {
            unlink(ini.c_str());
        }
        EXPECT_EQ(ZTNetInit(), 1);
        EXPECT_EQ(exists(log), c.file);
        for (int i = 0; i < ztnet::kSwitchCount; ++i)
            EXPECT_EQ(*ztnet::log_switches()[i], c.on.count(i) == 1) << ztnet::log_switch_names()[i];
        if (c.file) {
            struct stat st{};
            ASSERT_EQ(stat(log.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            // With a file open, ZTNetInitLog changes nothing, not even the switches.
            ZTNetLogParam p{};
            snprintf(p.log_file, sizeof p.log_file, "%s", other.c_str());
            memset(p.switches, 1, sizeof p.switches);
            ZTNetInitLog(&p);
            EXPECT_FALSE(exists(other));
            EXPECT_FALSE(gEnableConnStatus);
        }
        ZTNetRelease();
    }
    unlink(ini.c_str());
    unlink(log.c_str());

    // ZTNetInitLog: no file without a switch on, or without a name.
    ZTNetInit();
    ZTNetLogParam p{};
    snprintf(p.log_file, sizeof p.log_file, "%s", other.c_str());
    ZTNetInitLog(&p);
    EXPECT_FALSE(exists(other));
    p.log_file[0] = 0;
    p.switches[3] = 1;
    ZTNetInitLog(&p);
    EXPECT_TRUE(gEnableLoginStatus);
    snprintf(p.log_file, sizeof p.log_file, "%s", other.c_str());
    ZTNetInitLog(&p);
    EXPECT_TRUE(exists(other));
    ZTNetInitLog(nullptr);
    ZTNetRelease();
    unlink(other.c_str());
}
