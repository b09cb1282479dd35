// ONVIF device search against the simulator's WS-Discovery responder, in a
// network namespace of the test's own (two IPv4 addresses on a multicast
// loopback): the probe, the record fields from XAddrs, endpoint and scopes,
// one probe per local address with one delivery, and a stop that silences.
#include "ZTOnvif.h"
#include "onvif_sim.h"
#include "search/SearchDev.h"
#include "zt_media_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>

namespace {

// Empty means the namespace is ready. It is set once in main before the tests run and only read
// afterwards, so it needs no lock.
std::string g_netns_error;

// Writes the text in a single call, which the kernel demands for uid_map and gid_map. The file
// must exist already, since nothing is created here, and a short write counts as a failure.
bool write_text(const char* path, const std::string& text)
{
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// A namespace of our own (as root, else through a user namespace like
// `unshare -rn`), lo up with multicast and two more addresses.
std::string enter_netns()
{
    // Works directly for a process with the privilege to make network namespaces; otherwise the
    // branch below goes through a user namespace.
    if (::unshare(CLONE_NEWNET) != 0) {
        // Saved at once because the calls that follow can overwrite errno, and the message reports
        // both failures.
        int first = errno;
        // The ids have to be read before the new user namespace exists: inside it, until the maps
        // are written, getuid and getgid return the overflow id instead of the real one.
        uid_t uid = ::getuid();
        gid_t gid = ::getgid();
        // With both flags in one call the kernel makes the user namespace first, so it owns the
        // network namespace and the process may configure it. CLONE_NEWUSER is refused in a
        // process with more than one thread.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return std::string("unshare: ") + std::strerror(first) + " / " + std::strerror(errno);
        // An unprivileged process may write gid_map only after setgroups is denied, so this goes
        // first. Its result is not checked, as the gid_map write below would then fail and be
        // reported.
        write_text("/proc/self/setgroups", "deny");
        // One line maps one id: for user 1000 the text is "0 1000 1", meaning root inside stands
        // for 1000 outside, for a range of one.
        if (!write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "cannot map the user into the user namespace";
    }
    // A new network namespace starts with lo down, and a route cannot be added through a device
    // that is down, so the order matters. The last command sends multicast, and with it the
    // probes, over lo.
    for (const char* cmd : {"ip link set lo up", "ip link set lo multicast on", "ip addr add 10.10.0.1/24 dev lo",
                            "ip addr add 10.20.0.1/24 dev lo", "ip route add 224.0.0.0/4 dev lo"}) {
        std::string c = std::string(cmd) + " 2>&1";
        if (std::system(c.c_str()) != 0)
            return std::string("failed: ") + cmd;
    }
    return "";
}

// GTEST_SKIP returns from the function it stands in, so this is a macro: inside a helper function
// it would leave only the helper and the test would run on.
#define REQUIRE_NETNS()                                                                            \
    do {                                                                                           \
        if (!g_netns_error.empty())                                                                \
            GTEST_SKIP() << "no network namespace here (" << g_netns_error << ")";                 \
    } while (0)

// Gathers what the search callback delivers. The callback runs while the test thread polls, so the
// members are touched under the mutex. The times get one entry per call, the end call included:
// two records and one end make three.
struct Found {
    std::mutex m;
    std::vector<SearchDevRsp> records;
    int ends = 0;
    std::vector<std::chrono::steady_clock::time_point> times;
    // The user pointer is the Found given in search(). The record is copied during the call, so
    // the pointer is not used after the callback returns.
    static void on_device(SearchDevRsp* d, void* user)
    {
        auto* f = static_cast<Found*>(user);
        std::lock_guard<std::mutex> l(f->m);
        f->times.push_back(std::chrono::steady_clock::now());
        // A null record is no device but the mark that the search has ended.
        if (d)
            f->records.push_back(*d);
        else
            ++f->ends;
    }
    int end_count()
    {
        std::lock_guard<std::mutex> l(m);
        return ends;
    }
};

// Polls about every 10 ms, so 10000 means up to 1000 sleeps. The condition is asked once more at
// the end, which catches a change during the last sleep; it must therefore stay true once it has
// become true. Below 10 ms there is a single check and no sleep.
bool wait_for(const std::function<bool()>& cond, int ms)
{
    for (int i = 0; i < ms / 10 && !cond(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return cond();
}

class Discovery : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ZTOnvifInit();
        ZTOnvifSetSeachTimeout(1, 1, 1); // a thread ends after 1 s without an answer
    }
    static void TearDownTestSuite() { ZTOnvifRelease(); }
    // Set anew before each test, so the two addresses that one test installs do not leak into the
    // next.
    void SetUp() override { SearchDev::s_localAddresses = [] { return std::vector<std::string>{"10.10.0.1"}; }; }

    // The parameter record lives only for this call, but the search goes on using the Found behind
    // the user pointer. The caller has to stop the handle before that object goes out of scope.
    void* search(Found& f)
    {
        ZTNetSearchDevParam p{};
        p.callback = &Found::on_device;
        p.user = &f;
        return ZTOnvifSearchDevStart(&p);
    }
};

// Picks the probes out of the simulator's request log and leaves out other requests.
std::vector<Json::Value> probes(const OnvifSim& sim)
{
    std::vector<Json::Value> out;
    for (const Json::Value& r : sim.requests())
        if (r.isMember("probe"))
            out.push_back(r);
    return out;
}

} // namespace

TEST_F(Discovery, RecordsFromXAddrsEndpointAndScopes)
{
    REQUIRE_NETNS();
    const std::string o = "onvif://www.onvif.org/";
    // The strings up to scopes feed the simulator, the rest is expected. The MAC is the last 12
    // digits of the endpoint: ab1234567890 gives ab-12-34-56-78-90, and an endpoint too short for
    // that gives an empty one.
    struct Case {
        const char* name;
        std::string xaddrs, endpoint, scopes;
        // expected
        std::string ip;
        // Both ports come from the first XAddrs entry, 80 if it names none. A mediaport scope
        // replaces only the media port: the last row expects 9000 and 80.
        int media, web;
        // The vendor and hardware scopes are expected in lower case, the name keeps its case and
        // has %20 decoded.
        std::string mac, vendor, onvifName, hardware;
        int noVendor, hik;
        // These default to empty so that rows without such scopes can leave them out.
        std::string firmware{}, type{}, gateway{}, netmask{}, dns{};
    } cases[] = {
        {"no port, no vendor", "http://192.168.1.64/onvif/device_service",
         "urn:uuid:4e8d3a2c-1111-2222-3333-ab1234567890", o + "name/IPCAM " + o + "hardware/DS-2CD2",
         "192.168.1.64", 80, 80, "ab-12-34-56-78-90", "IPC", "IPCAM", "ds-2cd2", 1, 0},
        {"port, two addresses", "http://192.168.1.65:8000/onvif/device_service http://[fe80::1]:8000/onvif/x",
         "urn:uuid:4e8d3a2c-1111-2222-3333-000000000065", o + "vender/Acme " + o + "name/Cam",
         "192.168.1.65", 8000, 8000, "00-00-00-00-00-65", "acme", "Cam", "", 0, 0},
        {"the vendor fallback", "http://192.168.1.66/onvif/device_service", "urn:uuid:short-id",
         o + "name/HIKVISION%20DS " + o + "type/video_encoder", "192.168.1.66", 80, 80, "", "HIK-IPC",
         "HIKVISION DS", "", 1, 1},
        {"the maker's device", "http://192.168.1.67:80/onvif/device_service",
         "urn:uuid:4e8d3a2c-1111-2222-3333-0a0b0c0d0e0f",
         o + "name/Zentor_NVR " + o + "software/V5.1.2 " + o + "devicetype/NVR16 " + o + "mediaport/9000 " + o +
             "gateway/192.168.1.1 " + o + "netmask/255.255.255.0 " + o + "netdns/8.8.8.8",
         "192.168.1.67", 9000, 80, "0a-0b-0c-0d-0e-0f", "Private", "Zentor_NVR", "", 1, 0, "v5.1.2", "nvr16",
         "192.168.1.1", "255.255.255.0", "8.8.8.8"},
    };
    Json::Value matches(Json::arrayValue);
    // The answers are spread 0.05 s apart (0, 0.05, 0.10, 0.15, then 0.20 for the one to be
    // dropped), so the records come in table order and can be compared by index below.
    double delay = 0;
    for (const Case& c : cases) {
        Json::Value m;
        m["xaddrs"] = c.xaddrs;
        m["endpoint"] = c.endpoint;
        m["scopes"] = c.scopes;
        m["delay"] = delay;
        m["second_match"] = true; // only a message's first match counts
        delay += 0.05;
        matches.append(m);
    }
    Json::Value noAddress; // an answer without XAddrs is dropped
    noAddress["xaddrs"] = Json::Value();
    noAddress["endpoint"] = "urn:uuid:x-111111111111";
    noAddress["delay"] = delay;
    matches.append(noAddress);
    Json::Value cfg;
    cfg["discovery"]["matches"] = matches;
    Json::StreamWriterBuilder w;
    OnvifSim sim(Json::writeString(w, cfg));
    ASSERT_GT(sim.port(), 0);

    Found f;
    void* h = search(f);
    ASSERT_NE(h, nullptr);
    // The end mark has to arrive before the stop, because a stopped search delivers nothing more.
    ASSERT_TRUE(wait_for([&] { return f.end_count() == 1; }, 10000));
    ZTOnvifSearchDevStop(&h);
    EXPECT_EQ(h, nullptr);

    auto p = probes(sim);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]["from"].asString(), "10.10.0.1");
    EXPECT_EQ(p[0]["to"].asString(), "urn:schemas-xmlsoap-org:ws:2005:04:discovery");
    EXPECT_EQ(p[0]["action"].asString(), "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe");
    EXPECT_EQ(p[0]["types"].asString(), "dn:NetworkVideoTransmitter");
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(p[0]["message_id"].asString().rfind("urn:uuid:", 0), 0u);
    // The probe is a valid WS-Discovery message too.
    std::string wsdl = zt_test::source_dir() + "/../shared/onvif-wsdl";
    struct stat st;
    // The schema check runs only where the WSDL directory exists; elsewhere it is passed over and
    // the test goes on.
    if (::stat(wsdl.c_str(), &st) == 0) {
        // The helper gives back output text, so the shell prints the exit status at its end and
        // the test looks for "exit 0" there.
        std::string out = zt_test::command_output(
            "/usr/bin/python3 " + zt_test::shell_quote(zt_test::source_dir() + "/tests/ZTOnvifs/schema_check.py") + " " +
            zt_test::shell_quote(wsdl) + " " + zt_test::shell_quote(sim.dir() + "/" + p[0]["file"].asString()) +
            "; echo exit $?");
        EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
    }

    std::lock_guard<std::mutex> l(f.m);
    ASSERT_EQ(f.records.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < f.records.size(); ++i) {
        const Case& c = cases[i];
        const SearchDevRsp& r = f.records[i];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(r.ip, c.ip.c_str());
        EXPECT_EQ(r.media_port, c.media);
        EXPECT_EQ(r.web_port, c.web);
        EXPECT_STREQ(r.mac, c.mac.c_str());
        EXPECT_STREQ(r.device_name, c.vendor.c_str());
        // Reads at most 32 bytes, so the comparison holds even if the name fills them without a
        // terminator.
        EXPECT_EQ(std::string(r.onvif_name, strnlen(r.onvif_name, 32)), c.onvifName);
        EXPECT_STREQ(r.hardware, c.hardware.c_str());
        EXPECT_EQ(r.no_vendor, c.noVendor);
        EXPECT_EQ(r.is_hikvision, c.hik);
        EXPECT_EQ(r.channels, 1);
        EXPECT_STREQ(r.firmware, c.firmware.c_str());
        EXPECT_STREQ(r.device_type, c.type.c_str());
        EXPECT_STREQ(r.gateway, c.gateway.c_str());
        EXPECT_STREQ(r.netmask, c.netmask.c_str());
        EXPECT_STREQ(r.dns1, c.dns.c_str());
        EXPECT_EQ(r.addressing_mode, 0);
    }
}

TEST_F(Discovery, TwoAddressesTwoProbesOneDelivery)
{
    REQUIRE_NETNS();
    // The search must see this list when it starts, so it is replaced before search() is called.
    SearchDev::s_localAddresses = [] { return std::vector<std::string>{"10.10.0.1", "10.20.0.1"}; };
    OnvifSim sim(R"({"discovery": {"matches": [{"xaddrs": "http://10.20.0.9/onvif/device_service",
                     "endpoint": "urn:uuid:a-0000000000aa", "scopes": "onvif://www.onvif.org/name/cam",
                     "delay_from": {"10.20.0.1": 0.4}}]}})");
    Found f;
    auto start = std::chrono::steady_clock::now();
    void* h = search(f);
    ASSERT_TRUE(wait_for([&] { return f.end_count() == 1; }, 10000));
    // Leaves time for a second end mark to turn up; without the pause the check for exactly one
    // end would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ZTOnvifSearchDevStop(&h);
    auto p = probes(sim);
    ASSERT_EQ(p.size(), 2u);
    // A set, since the order in which the two probes go out is not fixed.
    std::set<std::string> from = {p[0]["from"].asString(), p[1]["from"].asString()};
    EXPECT_EQ(from, (std::set<std::string>{"10.10.0.1", "10.20.0.1"}));
    std::lock_guard<std::mutex> l(f.m);
    EXPECT_EQ(f.ends, 1);
    ASSERT_EQ(f.records.size(), 2u) << "the same device from both interfaces, not merged";
    EXPECT_STREQ(f.records[0].ip, "10.20.0.9");
    EXPECT_STREQ(f.records[1].ip, "10.20.0.9");
    // Nothing is delivered before the slower interface's thread has ended:
    // its answer came 0.4 s late and its receive then waited 1 s more.
    ASSERT_EQ(f.times.size(), 3u);
    // The slower thread needs about 0.4 + 1 = 1.4 s; 1.3 s leaves 100 ms of slack. The first
    // callback is measured, so a record handed over early would fail here.
    EXPECT_GE(f.times[0] - start, std::chrono::milliseconds(1300));
}

// Any host can answer a search: one answer nested 5 000 levels deep (a 35 KB
// datagram) is dropped, the good answers around it still arrive.
TEST_F(Discovery, DeeplyNestedAnswerIsDropped)
{
    REQUIRE_NETNS();
    OnvifSim sim(R"({"discovery": {"matches": [
                     {"xaddrs": "http://10.10.0.7/onvif/device_service", "endpoint": "urn:uuid:a-000000000007"},
                     {"xaddrs": "http://10.10.0.8/onvif/device_service", "endpoint": "urn:uuid:a-000000000008",
                      "deep": 5000, "delay": 0.1},
                     {"xaddrs": "http://10.10.0.9/onvif/device_service", "endpoint": "urn:uuid:a-000000000009",
                      "delay": 0.2}]}})");
    Found f;
    void* h = search(f);
    ASSERT_TRUE(wait_for([&] { return f.end_count() == 1; }, 10000));
    ZTOnvifSearchDevStop(&h);
    std::lock_guard<std::mutex> l(f.m);
    std::set<std::string> ips;
    for (const auto& r : f.records)
        ips.insert(r.ip);
    EXPECT_EQ(ips, (std::set<std::string>{"10.10.0.7", "10.10.0.9"}));
}

TEST_F(Discovery, StopBeforeTheAnswersMeansNoCallback)
{
    REQUIRE_NETNS();
    OnvifSim sim(R"({"discovery": {"matches": [{"xaddrs": "http://10.10.0.9/onvif/device_service",
                     "endpoint": "urn:uuid:a-0000000000aa", "delay": 0.2}]}})");
    Found f;
    void* h = search(f);
    ASSERT_NE(h, nullptr);
    ZTOnvifSearchDevStop(&h);
    // The answer would come at 0.2 s and the receive would end about 1 s later, so 2 s covers both
    // the record and the end mark.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_EQ(probes(sim).size(), 1u) << "the probe still went out";
    std::lock_guard<std::mutex> l(f.m);
    // The times also count end calls, so this rules out the closing null record as well as a
    // device.
    EXPECT_TRUE(f.times.empty()) << "a callback after the stop";
}

int main(int argc, char** argv)
{
    // Before any thread exists: every later thread and child inherits it.
    g_netns_error = enter_netns();
    ::testing::InitGoogleTest(&argc, argv);
    // A failed namespace setup does not stop the program: the tests still start and skip
    // themselves with the stored reason.
    return RUN_ALL_TESTS();
}
