// Every SOAP request the SDK sends, and every answer of the simulator,
// passes xmllint against the ONVIF schemas (the reference copy in
// ../shared/onvif-wsdl; skipped without it). A request with two elements
// swapped does not.
#include "ZTOnvif.h"
#include "event/ZTAlarm.h"
#include "event_support.h"
#include "onvif_sim.h"
#include "zt_media_fixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <sys/stat.h>

namespace {

// Statuses arrive through on_status while the test thread polls online(), so both take the mutex.
// The session keeps a raw pointer to this object as its user data, so it has to be stopped before
// the object goes out of scope.
struct Conn {
    std::mutex m;
    std::vector<uint32_t> statuses;
    static void on_status(uint32_t s, void* u)
    {
        auto* c = static_cast<Conn*>(u);
        std::lock_guard<std::mutex> l(c->m);
        c->statuses.push_back(s);
    }
    // The last status counts, not the history: a 101 followed by another status is offline again,
    // and so is a session that has reported nothing yet.
    bool online()
    {
        std::lock_guard<std::mutex> l(m);
        return !statuses.empty() && statuses.back() == 101;
    }
};

// Probes for one schema file that a usable copy must have. An empty result means there is no copy,
// which the test turns into a skip.
std::string wsdl_dir()
{
    std::string d = zt_test::source_dir() + "/../shared/onvif-wsdl";
    struct stat st;
    return ::stat((d + "/ver10/schema/onvif.xsd").c_str(), &st) == 0 ? d : std::string();
}

// Lists in directory order, which is unspecified, so callers may not rely on the sequence. A
// directory that cannot be opened gives an empty list. Names containing "-bad" are passed over, so
// a deliberately broken request is not gathered with the good ones.
std::vector<std::string> files(const std::string& dir, const std::string& suffix)
{
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                n.find("-bad") == std::string::npos)
                out.push_back(dir + "/" + n);
        }
        ::closedir(d);
    }
    return out;
}

// Runs the checker; its exit status, its lines in `out`.
int check(const std::vector<std::string>& paths, std::string& out)
{
    std::string cmd = "/usr/bin/python3 " + zt_test::shell_quote(zt_test::source_dir() + "/tests/ZTOnvifs/schema_check.py") +
                      " " + zt_test::shell_quote(wsdl_dir());
    for (const auto& p : paths)
        cmd += " " + zt_test::shell_quote(p);
    // command_output hands back text, so the shell prints the checker's exit status as a last
    // line. Error output is merged in, to be shown when an expectation fails.
    cmd += " 2>&1; echo \"exit $?\"";
    out = zt_test::command_output(cmd);
    // Searching from the end finds the echoed line even if the checker printed the same word
    // earlier. The offset 5 skips "exit ", so "exit 1" gives 1; without the marker the result is
    // -1, which no expectation here accepts.
    std::size_t e = out.rfind("exit ");
    return e == std::string::npos ? -1 : std::atoi(out.c_str() + e + 5);
}

// Polls every 10 ms, 1500 rounds for the default. The condition is evaluated once more for the
// result, so it has to stay true once met and must tolerate being repeated.
bool wait_for(const std::function<bool()>& cond, int ms = 15000)
{
    for (int i = 0; i < ms / 10 && !cond(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return cond();
}

void* login(OnvifSim& sim, Conn& c)
{
    ZTNetConnectionParam p{};
    p.address = "127.0.0.1";
    p.port = sim.port();
    p.user = "admin";
    p.password = "123456";
    p.user_data = &c;
    p.status_callback_old = &Conn::on_status;
    void* h = ZTOnvifConnectionStart(&p);
    // On a timeout the comma expression stops the session first and then yields null, so the
    // caller's Conn is no longer in use when the failed assertion leaves the test.
    return wait_for([&] { return c.online(); }) ? h : (ZTOnvifConnectionStop(&h), nullptr);
}

class Schema : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("ZT_TIME_SCALE", "20", 1); // subscription passes every 1.1 s
        ZTOnvifInit();
    }
    static void TearDownTestSuite() { ZTOnvifRelease(); }
};

} // namespace

TEST_F(Schema, EveryRequestAndAnswerValidates)
{
    if (wsdl_dir().empty())
        GTEST_SKIP() << "no ../shared/onvif-wsdl";
    std::string jpeg = zt_test::cache_dir() + "/onvif_schema_snap.jpg";
    // The picture is generated once and reused by later runs; test -s also rejects an empty file
    // left behind.
    zt_test::run_command("test -s " + zt_test::shell_quote(jpeg) +
                         " || ffmpeg -v error -y -f lavfi -i testsrc=size=64x48 -frames:v 1 " + zt_test::shell_quote(jpeg));
    std::vector<std::string> dirs;
    std::set<std::string> ops;
    // One device with both media services, one with media2 alone and one recorder with a missing
    // channel. Their operations are pooled in `ops`, since no single device has to cause all of
    // them.
    const char* devices[] = {
        R"({"media2": true, "profiles": 3})",
        R"({"media": false, "media2": true})",
        R"({"kind": "recorder", "channels": [true, false, true], "caps_extension": false})",
    };
    std::vector<std::unique_ptr<OnvifSim>> sims;
    for (const char* d : devices) {
        std::string cfg = std::string(d);
        // Inserts before the closing brace: {"profiles": 3} becomes {"profiles": 3, "jpeg": "...",
        // "snapshot": {"auth": "none"}}. The configurations above must therefore end in the brace
        // and not be empty objects.
        cfg.insert(cfg.size() - 1, std::string(R"(, "jpeg": ")") + jpeg + R"(", "snapshot": {"auth": "none"})");
        sims.emplace_back(new OnvifSim(cfg));
        OnvifSim& sim = *sims.back();
        Conn c;
        void* h = login(sim, c);
        ASSERT_NE(h, nullptr) << d;
        // Results are not checked here; the point is that each request gets written to the
        // simulator's directory. Sending a command with arg1 0 and then 3 covers both of its
        // forms.
        for (int cmd : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 21, 51, 91, 92, 93}) {
            PTZControlReq req{};
            req.arg2 = 40;
            ZTOnvifPTZControl(h, cmd, &req);
            req.arg1 = 3; // the stops, the preset number, the tour's stop
            ZTOnvifPTZControl(h, cmd, &req);
        }
        ZTNetDevCaptureParam cap{};
        std::snprintf(cap.path, sizeof cap.path, "%s/snap.jpg", sim.dir().c_str());
        EXPECT_EQ(ZTOnvifAsyncCapture(h, &cap), 1);
        // The capture call returns before the picture is there. Waiting for the file keeps the
        // stop below from cutting the download short.
        EXPECT_TRUE(wait_for([&] { return zt_test::file_exists(cap.path); }));
        ZTOnvifConnectionStop(&h);
        // Keys are "service:operation". A Notify has no service, which reads as an empty string
        // and gives ":Notify" in the list checked further down.
        for (const Json::Value& r : sim.requests())
            if (r.isMember("op"))
                ops.insert(r["service"].asString() + ":" + r["op"].asString());
        dirs.push_back(sim.dir());
    }
    // Events on both roads: pull point, and Subscribe with Notify bodies.
    ZTAlarm::set_host_lookup([] { return std::vector<std::string>{"203.0.113.5"}; });
    for (const char* d : {R"({"pull_point": true})", R"({"pull_point": false})"}) {
        sims.emplace_back(new OnvifSim(d));
        OnvifSim& sim = *sims.back();
        Reports r;
        void* h = start_session(sim, r);
        ASSERT_NE(h, nullptr) << d;
        // Either operation shows that the subscription is up, whichever road the device offers.
        // Motion raised earlier could be missed.
        ASSERT_TRUE(wait_for([&] { return count_ops(sim, "SetSynchronizationPoint") + count_ops(sim, "PullMessages") > 0; }));
        sim_control(sim, R"({"motion": true, "notify": {"extra": 1}})");
        sim_control(sim, R"({"disk": "full", "pull_only": true})");
        EXPECT_TRUE(wait_for([&] { return r.size() >= 1; })) << d;
        sim_control(sim, R"({"renew_fail": 1})");
        // The first Renew is the one told to fail, so a second one shows that the session carries
        // on after the failure.
        EXPECT_TRUE(wait_for([&] { return count_ops(sim, "Renew") >= 2; })) << d;
        ZTOnvifConnectionStop(&h);
        EXPECT_TRUE(wait_for([&] { return count_ops(sim, "Unsubscribe") == 1; })) << d;
        for (const Json::Value& q : sim.requests())
            if (q.isMember("op"))
                ops.insert(q["service"].asString() + ":" + q["op"].asString());
        dirs.push_back(sim.dir());
    }
    ZTAlarm::set_host_lookup(nullptr);
    // Schema validation says nothing about requests that were never made. These two lists keep the
    // test from passing because an operation silently dropped out.
    for (const char* op : {"events:CreatePullPointSubscription", "events:PullMessages", "events:Renew",
                           "events:Unsubscribe", "events:Subscribe", "events:SetSynchronizationPoint", ":Notify"})
        EXPECT_TRUE(ops.count(op)) << op << " was not sent";
    for (const char* op : {"device:GetCapabilities", "device:GetServices", "device:GetSystemDateAndTime",
                           "media:GetProfiles", "media:GetStreamUri", "media:GetSnapshotUri", "media2:GetProfiles",
                           "media2:GetStreamUri", "media2:GetSnapshotUri", "ptz:ContinuousMove", "ptz:Stop",
                           "ptz:SetPreset", "ptz:RemovePreset", "ptz:GotoPreset", "ptz:GetPresetTours",
                           "ptz:OperatePresetTour", "imaging:Move", "imaging:Stop"})
        EXPECT_TRUE(ops.count(op)) << op << " was not sent";

    std::vector<std::string> requests, answers;
    for (const auto& d : dirs) {
        for (auto& f : files(d, ".xml"))
            requests.push_back(f);
        for (auto& f : files(d, ".answer"))
            answers.push_back(f);
    }
    // Guards the checks below against passing on a nearly empty set of files.
    ASSERT_GT(requests.size(), 40u);
    std::string out;
    EXPECT_EQ(check(requests, out), 0) << out;
    EXPECT_EQ(check(answers, out), 0) << out;

    // GetStreamUri with its two elements swapped: the check must see it.
    std::string stream;
    for (const auto& f : requests)
        if (f.find("GetStreamUri") != std::string::npos && stream.empty())
            stream = f;
    ASSERT_FALSE(stream.empty());
    std::vector<uint8_t> b = zt_test::read_file(stream);
    std::string text(b.begin(), b.end());
    std::size_t s1 = text.find("<trt:StreamSetup>"), e1 = text.find("</trt:StreamSetup>");
    std::size_t s2 = text.find("<trt:ProfileToken>"), e2 = text.find("</trt:ProfileToken>");
    // The order matters for the cutting below: with s1 behind s2 the length s2 - e1 would wrap
    // around.
    ASSERT_TRUE(s1 != std::string::npos && s2 != std::string::npos && s1 < s2) << text;
    // Moves both ends past their closing tags, so each element is the half-open range from s to e.
    e1 += std::strlen("</trt:StreamSetup>");
    e2 += std::strlen("</trt:ProfileToken>");
    // Head, second element, the text between, first element, tail: "A[setup]B[token]C" becomes
    // "A[token]B[setup]C". Nothing else changes, so the order is the one thing the schema can
    // object to.
    std::string swapped = text.substr(0, s1) + text.substr(s2, e2 - s2) + text.substr(e1, s2 - e1) +
                          text.substr(s1, e1 - s1) + text.substr(e2);
    std::string bad = dirs[0] + "/swapped-bad.xml";
    std::ofstream(bad) << swapped;
    // Python also exits with 1 on an uncaught exception, so the status alone does not prove a
    // schema error; the FAIL line expected next does.
    EXPECT_EQ(check({bad}, out), 1) << out;
    EXPECT_NE(out.find("FAIL"), std::string::npos) << out;
}
