// The simulated camera as an outside ONVIF client sees it: the npm "onvif"
// package (pinned in npm-onvif/package-lock.json, installed once into the
// test cache) connects, reads profiles and addresses, moves PTZ, and is
// refused with a wrong password. Skipped without node and npm.
#include "onvif_sim.h"
#include "zt_media_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The folder holding node_modules/onvif, or empty with the reason in `why`.
std::string client_dir(std::string& why)
{
    if (!zt_test::run_command("command -v node >/dev/null && command -v npm >/dev/null")) {
        why = "node or npm is not installed";
        return {};
    }
    std::string src = zt_test::source_dir() + "/tests/ZTOnvifs/npm-onvif";
    std::string dir = zt_test::cache_dir() + "/npm-onvif";
    // Installed again whenever the pinned lock file changes.
    std::string stamp = dir + "/node_modules/.zt-lock";
    auto same = [&] {
        return zt_test::file_exists(stamp) &&
               zt_test::read_file(stamp) == zt_test::read_file(src + "/package-lock.json");
    };
    if (!same()) {
        std::string tmp = dir + ".tmp" + std::to_string(::getpid());
        std::string cmd = "rm -rf " + zt_test::shell_quote(tmp) + " && mkdir -p " + zt_test::shell_quote(tmp) +
                          " && cp " + zt_test::shell_quote(src) + "/package.json " + zt_test::shell_quote(src) +
                          "/package-lock.json " + zt_test::shell_quote(tmp) + " && cd " + zt_test::shell_quote(tmp) +
                          " && npm ci --no-audit --no-fund --loglevel=error >/dev/null 2>&1 && cp package-lock.json "
                          "node_modules/.zt-lock && rm -rf " +
                          zt_test::shell_quote(dir) + " && mv " + zt_test::shell_quote(tmp) + " " +
                          zt_test::shell_quote(dir);
        if (!zt_test::run_command(cmd)) {
            zt_test::run_command("rm -rf " + zt_test::shell_quote(tmp));
            why = "npm ci of the pinned onvif client failed";
            return {};
        }
    }
    return dir;
}

Json::Value run_client(const std::string& dir, int port, const char* password)
{
    std::string cmd = "cd " + zt_test::shell_quote(dir) + " && NODE_PATH=node_modules node " +
                      zt_test::shell_quote(zt_test::source_dir() + "/tests/ZTOnvifs/npm-onvif/check.js") +
                      " 127.0.0.1 " + std::to_string(port) + " admin " + password;
    std::string out = zt_test::command_output(cmd);
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string err;
    std::istringstream in(out);
    if (!Json::parseFromStream(b, in, &v, &err))
        v["unreadable"] = out;
    return v;
}

} // namespace

TEST(NpmOnvifClient, ConnectsReadsMovesAndIsRefused)
{
    std::string why;
    std::string dir = client_dir(why);
    if (dir.empty())
        GTEST_SKIP() << why;
    struct Case {
        const char* name;
        const char* device;
        std::vector<std::string> profiles;
        std::string stream;
    } cases[] = {
        {"media", R"({"profiles": 2})", {"profile_1", "profile_2"}, "rtsp://127.0.0.1:8554/stream1"},
        {"media2", R"({"profiles": 2, "media2": true})", {"m2_profile_1", "m2_profile_2"},
         "rtsp://127.0.0.1:8554/stream1?m2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnvifSim sim(c.device);
        ASSERT_GT(sim.port(), 0);
        Json::Value ok = run_client(dir, sim.port(), "123456");
        ASSERT_TRUE(ok["connected"].asBool()) << ok.toStyledString();
        std::vector<std::string> profiles;
        for (const auto& p : ok["profiles"])
            profiles.push_back(p.asString());
        EXPECT_EQ(profiles, c.profiles);
        EXPECT_EQ(ok["stream"].asString(), c.stream);
        EXPECT_EQ(ok["snapshot"].asString(),
                  "http://127.0.0.1:" + std::to_string(sim.snap_port()) + "/Snap/Picture.JPG");
        EXPECT_TRUE(ok["move"].asBool()) << ok["moveError"].asString();
        EXPECT_TRUE(ok["stop"].asBool());
        EXPECT_EQ(ok["warnings"].size(), 0u) << ok.toStyledString();
        bool moved = false;
        for (const Json::Value& r : sim.requests())
            moved = moved || (r["op"].asString() == "ContinuousMove" && r["auth"].asBool());
        EXPECT_TRUE(moved);

        Json::Value bad = run_client(dir, sim.port(), "wrong");
        EXPECT_EQ(bad["profiles"].size(), 0u) << bad.toStyledString();
        EXPECT_FALSE(bad["move"].asBool());
        // A real camera refuses a wrong account on every operation, the
        // client's first ones included: it never connects.
        EXPECT_FALSE(bad["connected"].asBool()) << bad.toStyledString();
        EXPECT_NE(bad["error"].asString().find("not Authorized"), std::string::npos) << bad.toStyledString();
    }
}
