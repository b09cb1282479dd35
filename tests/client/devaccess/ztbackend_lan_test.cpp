// LAN search and network-settings change of the maker's backend against the
// simulator's LAN side, through zt_search_device / zt_modify_device and
// through the facade (event 1001), in a network namespace of the test's own:
// broadcasts stay on its lo.
#include "ztbackend_util.h"

#include "zt_sdk_wrapper.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevsearch.h"

#include "lan/lan_found.h"
#include "ZTNet.h"

#include "zt_command.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/lan.h"
#include "zt_lan_netns.h"
#include "zt_test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <thread>

// Handed to posix_spawn in the last LAN test so that the simulator program gets this process's
// environment; POSIX expects a program to declare environ itself.
extern char** environ;

using namespace std::chrono_literals;
using zt_devsim::LanIdentity;
using zt_devsim::LanRequest;
using zt_devsim::LanSide;

namespace {

// Written once by main before the tests run and only read afterwards. Empty means the process sits
// in its own network namespace; otherwise it holds the reason why not.
std::string g_netns_error;

// ASSERT_TRUE returns from the function it stands in, so this belongs in the test body itself,
// before the first LanSide or search: without the namespace a broadcast would go out on the real
// network. A machine that cannot make the namespace therefore fails the LAN tests instead of
// skipping them.
#define REQUIRE_LAN_NETNS() ASSERT_TRUE(g_netns_error.empty()) << "no network namespace: " << g_netns_error

LanIdentity identity(int n)
{
    LanIdentity id = zt_test::lan_identity(n);
    id.channels = 8;
    id.p2p_id = "P2P" + std::to_string(n);
    return id;
}

// Results of one search as the backend's callback hands them over.
struct Results {
    // Guards found and ends while the callback may still be running on a thread of the backend.
    // by_ip and the tests read both without it, so read the rows only once wait_end has returned
    // true.
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Json::Value> found;
    int ends = 0;
    // Static because the backend takes a plain function pointer; the Results object travels as the
    // user pointer and so has to outlive the search. A null text marks the end, while a row is
    // parsed at once and kept as JSON.
    static void on_text(const char* text, void* user)
    {
        auto* r = static_cast<Results*>(user);
        std::lock_guard<std::mutex> lk(r->mu);
        if (text)
            r->found.push_back(zttest::parse(text));
        else
            ++r->ends;
        r->cv.notify_all();
    }
    // The predicate makes an end that came before this call count too, so a fast search is not
    // missed. Gives false after 30 seconds without an end.
    bool wait_end()
    {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, 30s, [&] { return ends > 0; });
    }
    // Gives a null value when no row has the address; a field looked up in it is null again, so a
    // missing device shows up as a failed comparison and not as a crash.
    Json::Value by_ip(const std::string& ip)
    {
        for (const auto& v : found)
            if (v["ip"].asString() == ip)
                return v;
        return Json::Value();
    }
};

// The returned string is a temporary: its c_str() is good for the call it is written in, not for a
// pointer kept in a variable.
std::string request(const Json::Value& v) { return zttest::compact(v); }

// Puts a fixed list of local addresses in place for each LAN test. The hook is a global of the
// network library, so TearDown has to clear it or it would leak into tests outside this fixture.
class ZtBackendLan : public ::testing::Test {
protected:
    void SetUp() override
    {
        ztnet::lan_local_addresses_override = [] { return std::vector<std::string>{"127.0.0.1"}; };
    }
    void TearDown() override { ztnet::lan_local_addresses_override = nullptr; }
};

} // namespace

TEST_F(ZtBackendLan, FoundDevicesBecomeResultTexts)
{
    REQUIRE_LAN_NETNS();
    // Declared before the search starts and destroyed after wait_end, so the simulated devices are
    // there for as long as the search can ask them.
    LanSide lan;
    LanIdentity plain = identity(11);
    LanIdentity odd = identity(12);
    // The values here sit at the edges of the conversion: mode 3 has no name and is reported as
    // "unknown", -1 has to survive as a negative number, and the device type has all 64 bits set,
    // which a detour through double or a signed type would change.
    odd.mode = 3;
    odd.analog_channels = -1;
    odd.p2p_id = "";
    odd.device_type_number = 0xFFFFFFFFFFFFFFFFull;
    odd.dns2 = "127.0.0.9";
    LanIdentity dashed = identity(13);
    // An id that begins with a dash is delivered as an empty string, the same as a device without
    // one; the row itself still arrives.
    dashed.p2p_id = "-not-an-id";
    dashed.mode = 0;
    lan.add(plain);
    lan.add(odd);
    lan.add(dashed);

    Results r;
    // A request without addresses is a broadcast, so the three devices answer one question and may
    // arrive in any order; rows are therefore looked up by address.
    ASSERT_EQ(zt_search_device("{}", &Results::on_text, &r), 0);
    ASSERT_TRUE(r.wait_end());
    EXPECT_EQ(r.ends, 1);
    ASSERT_EQ(r.found.size(), 3u);

    Json::Value want(Json::objectValue);
    want["ip"] = "127.0.0.11";
    want["netmask"] = plain.netmask;
    want["gateway"] = plain.gateway;
    want["dns1"] = plain.dns1;
    want["dns2"] = "";
    want["media port"] = 9011;
    want["web port"] = 8011;
    want["network mode"] = "static";
    want["device type"] = plain.device_type;
    want["device type ull"] = Json::UInt64(plain.device_type_number);
    want["device version"] = plain.firmware;
    want["device name"] = "rec11";
    want["mac addr"] = plain.mac;
    want["channel number"] = 8;
    want["analogy channel number"] = 0;
    want["p2p id"] = "P2P11";
    // Comparing the whole text also catches a key too many or too few. jsoncpp keeps object keys
    // sorted, so the order of the assignments above does not matter, and as text 9011 is the same
    // whether it was stored signed or unsigned.
    EXPECT_EQ(zttest::compact(r.by_ip("127.0.0.11")), zttest::compact(want));

    struct Row {
        const char* ip;
        const char* key;
        Json::Value value;
    };
    // These are compared as Json::Value, where jsoncpp looks at the type as well as the number.
    // The parser makes an unsigned 64-bit value of anything above the signed range, so the
    // expected device type must be a Json::UInt64 as well.
    const std::vector<Row> rows = {
        {"127.0.0.12", "network mode", "unknown"},
        {"127.0.0.12", "analogy channel number", -1},
        {"127.0.0.12", "p2p id", ""},
        {"127.0.0.12", "device type ull", Json::UInt64(0xFFFFFFFFFFFFFFFFull)},
        {"127.0.0.12", "dns2", "127.0.0.9"},
        {"127.0.0.13", "p2p id", ""},
        {"127.0.0.13", "network mode", "dhcp"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(r.by_ip(row.ip)[row.key], row.value) << row.ip << " " << row.key;
}

// An answer whose address is not plain dotted IPv4 never becomes a device
// row (nor a probe address).
TEST_F(ZtBackendLan, AnswersWithoutDottedAddressAreDropped)
{
    REQUIRE_LAN_NETNS();
    // Each entry breaks the address in another way: empty, a word, a part above 255, three parts,
    // and a good address with a path, a port, a space or a scheme around it. The last four would
    // pass a check that stops after the leading digits and dots or searches for an address inside
    // the text.
    const std::vector<std::string> bad = {"",           "not-an-ip",   "127.0.0.300", "127.0.0",
                                          "127.0.0.5/x", "127.0.0.5:80", "127.0.0.5 ", "http://127.0.0.5/"};
    LanSide lan;
    // The eight bad addresses use up 20 to 27 and the unterminated one 28, which leaves 40 clear
    // for the good device.
    int n = 20;
    for (const std::string& ip : bad) {
        LanIdentity id = identity(n++);
        id.ip = ip;
        lan.add(id);
    }
    zt_devsim::LanFaults unterminated;
    unterminated.unterminated = true;
    // The value add returns selects the device that set_faults changes, so the fault touches this
    // identity alone.
    lan.set_faults(lan.add(identity(n++)), unterminated); // "127.0.0.NNXXXX...": no address either
    // The control: since this device must be found, an empty result from a search that did not
    // work cannot pass for correct dropping.
    lan.add(identity(40));
    Results r;
    ASSERT_EQ(zt_search_device("{\"oem type\": \"default\"}", &Results::on_text, &r), 0);
    ASSERT_TRUE(r.wait_end());
    EXPECT_EQ(r.ends, 1);
    ASSERT_EQ(r.found.size(), 1u);
    EXPECT_EQ(r.found[0]["ip"].asString(), "127.0.0.40");
}

TEST_F(ZtBackendLan, RangeOrBroadcastByTheRequest)
{
    REQUIRE_LAN_NETNS();
    struct Case {
        const char* name;
        Json::Value req;
        bool broadcast;
        std::vector<std::string> found;
    };
    Json::Value range(Json::objectValue), half(Json::objectValue), none(Json::objectValue);
    // Both ends belong to the range: 10 to 12 asks three addresses. Device 11 lies inside and 30
    // outside, so the found list alone already tells a range from a broadcast.
    range["start ip"] = "127.0.0.10";
    range["stop ip"] = "127.0.0.12";
    // An empty stop address counts as none, and the start address is then ignored: device 30 is
    // expected as well.
    half["start ip"] = "127.0.0.10";
    half["stop ip"] = "";
    const std::vector<Case> cases = {
        {"both addresses: range", range, false, {"127.0.0.11"}},
        {"no stop address: broadcast", half, true, {"127.0.0.11", "127.0.0.30"}},
        {"no addresses: broadcast", none, true, {"127.0.0.11", "127.0.0.30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new LAN side per case, so that the requests counted below belong to this search only.
        LanSide lan;
        lan.add(identity(11));
        lan.add(identity(30));
        Results r;
        ASSERT_EQ(zt_search_device(request(c.req).c_str(), &Results::on_text, &r), 0);
        ASSERT_TRUE(r.wait_end());
        std::vector<std::string> ips;
        for (const auto& v : r.found)
            ips.push_back(v["ip"].asString());
        std::sort(ips.begin(), ips.end());
        EXPECT_EQ(ips, c.found);
        // Sorted because the order of asking is not part of the expectation. The lists must match
        // exactly, so an address asked twice fails just like one left out.
        std::vector<std::string> asked;
        for (const LanRequest& q : lan.requests()) {
            EXPECT_EQ(q.broadcast, c.broadcast);
            asked.push_back(q.to);
        }
        std::sort(asked.begin(), asked.end());
        if (c.broadcast)
            EXPECT_EQ(asked, std::vector<std::string>{"255.255.255.255"});
        else
            EXPECT_EQ(asked, (std::vector<std::string>{"127.0.0.10", "127.0.0.11", "127.0.0.12"}));
    }
    // Without a client callback nothing is delivered, and the search's
    // context still goes at its end (LeakSanitizer checks at exit).
    EXPECT_EQ(zt_search_device(R"({"start ip": "127.0.0.9", "stop ip": "127.0.0.5"})", nullptr, nullptr), 0);
    Results r;
    // A refused request returns -3 and calls nothing back, not even the end; a caller must not
    // wait for one after a non-zero result.
    EXPECT_EQ(zt_search_device("not json", &Results::on_text, &r), -3);
    EXPECT_EQ(zt_search_device(nullptr, &Results::on_text, &r), -3);
    EXPECT_EQ(r.ends, 0);
}

namespace {

// Also counts "." and "..", and for /proc/self/fd the descriptor opendir itself holds. Both the
// baseline and the peak carry these extras, so they cancel out when compared. Gives 0 if the
// directory cannot be opened.
size_t entries(const char* dir)
{
    size_t n = 0;
    if (DIR* d = opendir(dir)) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// The most threads and open files of the process while it runs.
struct ProcPeak {
    // Has to stay above sampler: members are initialised in the order of declaration, and the
    // thread reads these as soon as it starts.
    std::atomic<bool> done{false};
    // Raising the maximum is a load followed by a store, which is enough because the sampler
    // thread is the only writer.
    std::atomic<size_t> threads{0}, files{0};
    // Looks every 10 ms, so a shorter spike can go unseen; the peak is a lower bound of the true
    // one.
    std::thread sampler{[this] {
        while (!done) {
            threads = std::max(threads.load(), entries("/proc/self/task"));
            files = std::max(files.load(), entries("/proc/self/fd"));
            std::this_thread::sleep_for(10ms);
        }
    }};
    // Covers a test that leaves early through an ASSERT: destroying a std::thread that is still
    // joinable would terminate the process.
    ~ProcPeak() { stop(); }
    // May be called twice, by the test and then by the destructor; the joinable check makes the
    // second call do nothing. After the join the peaks no longer change.
    void stop()
    {
        done = true;
        if (sampler.joinable())
            sampler.join();
    }
};

Json::Value range_request(const char* start, const char* stop)
{
    Json::Value v(Json::objectValue);
    v["start ip"] = start;
    v["stop ip"] = stop;
    return v;
}

} // namespace

// A wide range is asked a few blocks at a time: threads and sockets stay
// bounded while it finds identities far apart; a longer range than the
// limit is refused, and a stop ends a running one early.
TEST_F(ZtBackendLan, WideRangeSearchIsBoundedAndStops)
{
    REQUIRE_LAN_NETNS();
    LanSide lan;
    LanIdentity near = identity(11), far = identity(12);
    near.ip = "127.0.1.50";
    far.ip = "127.0.3.200";
    lan.add(near);
    lan.add(far);
    {
        // Taken before the sampler and the search exist, so that both count towards the allowance
        // and not the baseline.
        const size_t baseThreads = entries("/proc/self/task"), baseFiles = entries("/proc/self/fd");
        ProcPeak peak;
        Results r;
        ASSERT_EQ(zt_search_device(request(range_request("127.0.0.0", "127.0.3.255")).c_str(), &Results::on_text, &r), 0);
        ASSERT_TRUE(r.wait_end());
        // Joined before the peaks are read, so the sampler cannot raise them between the two
        // checks.
        peak.stop();
        EXPECT_EQ(r.ends, 1);
        std::vector<std::string> ips;
        for (const auto& v : r.found)
            ips.push_back(v["ip"].asString());
        std::sort(ips.begin(), ips.end());
        EXPECT_EQ(ips, (std::vector<std::string>{"127.0.1.50", "127.0.3.200"}));
        // 32 blocks in flight, one socket each, the feeder and the sampler;
        // threads: also a few of ended blocks, which report their end just
        // before they exit and linger on a busy machine (an unbounded search
        // would run all 103 blocks at once).
        EXPECT_LE(peak.threads.load(), baseThreads + 32 + 4 + 8);
        EXPECT_LE(peak.files.load(), baseFiles + 32 + 4);
    }
    {
        lan.clear_requests();
        Results r;
        EXPECT_EQ(zt_search_device(request(range_request("127.0.0.0", "127.0.16.0")).c_str(), &Results::on_text, &r), -3);
        // The whole IPv4 space has 2^32 addresses, a count that wraps to 0 in 32 bits; it must be
        // refused as too long and not slip through as empty.
        EXPECT_EQ(zt_search_device(request(range_request("0.0.0.0", "255.255.255.255")).c_str(), &Results::on_text, &r), -3);
        std::this_thread::sleep_for(300ms); // nothing may come
        EXPECT_EQ(r.ends, 0);
        EXPECT_TRUE(lan.requests().empty());
    }
    {
        lan.clear_requests();
        Results r;
        ASSERT_EQ(zt_search_device(request(range_request("127.0.0.0", "127.0.15.255")).c_str(), &Results::on_text, &r), 0);
        // Waits until the search is well under way, so that the stop meets blocks in flight and
        // blocks not yet started.
        ASSERT_TRUE(lan.wait_for_requests(64, 10s));
        QElapsedTimer t;
        t.start();
        // Counted before the stop, so requests that go out between the two lines fall under the
        // allowance below: 32 blocks of ten addresses, at most 320 more. The full range would ask
        // 4096.
        const size_t atStop = lan.requests().size();
        // Takes no handle and does not replace the end callback: the end still arrives afterwards,
        // and r has to live until then.
        EXPECT_EQ(zt_search_device_stop(), 0);
        ASSERT_TRUE(r.wait_end());
        // The blocks in flight finish (at most ten quiet addresses each); no others start.
        EXPECT_LT(t.elapsed(), 6000);
        EXPECT_LE(lan.requests().size(), atStop + 32u * 10u);
        EXPECT_EQ(r.ends, 1);
    }
}

// The modify request becomes the records the device decodes; requests that
// would take a device off the network are refused with -3 and send nothing.
TEST_F(ZtBackendLan, ModifyRequestsAsTheDeviceDecodesThem)
{
    REQUIRE_LAN_NETNS();
    const LanIdentity target = identity(21);
    // Builds a complete valid request anew on each call, so that a case's edit changes one thing
    // and does not carry over into the next case.
    auto base = [&] {
        Json::Value v(Json::objectValue);
        v["user"] = "admin";
        v["password"] = "123456";
        v["original ip"] = target.ip;
        v["change ip"] = "127.0.0.71";
        v["netmask"] = "255.255.0.0";
        v["gateway"] = "127.0.0.254";
        v["dns1"] = "127.0.0.53";
        v["dns2"] = "127.0.0.54";
        v["mac addr"] = target.mac;
        // Above the signed 64-bit range, so a conversion to a signed number on the way to the
        // device would show.
        v["device type ull"] = Json::UInt64(0xF00DF00DF00DF00Dull);
        v["media port"] = 9501;
        v["web port"] = 8501;
        v["network mode"] = "static";
        return v;
    };
    // The result and sent are separate because a failure can come from either side: a wrong
    // password is sent and returns -1, while an invalid field returns -3 before anything leaves. A
    // null check means the decoded fields are not looked at.
    struct Case {
        const char* name;
        std::function<void(Json::Value&)> edit;
        int result;
        bool sent;
        std::function<void(const LanRequest::Change&)> check;
    };
    const std::vector<Case> cases = {
        {"every field", [](Json::Value&) {}, 0, true,
         [&](const LanRequest::Change& c) {
             EXPECT_EQ(c.key, "12");
             EXPECT_EQ(c.user, "admin");
             EXPECT_EQ(c.password, "123456");
             EXPECT_EQ(c.current_ip, target.ip);
             EXPECT_EQ(c.new_ip, "127.0.0.71");
             EXPECT_EQ(c.netmask, "255.255.0.0");
             EXPECT_EQ(c.gateway, "127.0.0.254");
             EXPECT_EQ(c.dns1, "127.0.0.53");
             EXPECT_EQ(c.dns2, "127.0.0.54");
             EXPECT_EQ(c.mac, target.mac);
             EXPECT_EQ(c.device_type_number, 0xF00DF00DF00DF00Dull);
             EXPECT_EQ(c.media_port, 9501u);
             EXPECT_EQ(c.web_port, 8501u);
             // The modes as the device decodes them: "dhcp" is 0, "pppoe" 1 and "static" 2. The
             // words must match exactly; "Static", a number or a missing mode is refused further
             // down.
             EXPECT_EQ(c.mode, 2);
             EXPECT_EQ(c.marker1, 1);
             EXPECT_EQ(c.marker2, 0);
             EXPECT_EQ(c.point_to_point, 0); // the short record has no such byte: decoded as 0
         }},
        {"dhcp", [](Json::Value& v) { v["network mode"] = "dhcp"; }, 0, true,
         [](const LanRequest::Change& c) { EXPECT_EQ(c.mode, 0); }},
        {"pppoe", [](Json::Value& v) { v["network mode"] = "pppoe"; }, 0, true,
         [](const LanRequest::Change& c) { EXPECT_EQ(c.mode, 1); }},
        {"point to point", [](Json::Value& v) { v["point to point"] = true; }, 0, true,
         [](const LanRequest::Change& c) {
             // The check runs on both records of a change. The short one has no place for the flag
             // and decodes as 0, so only the other can show the 1.
             EXPECT_EQ(c.point_to_point, c.short_record ? 0 : 1);
         }},
        {"empty gateway and DNS stay 0",
         [](Json::Value& v) {
             // For gateway and DNS an empty string and a missing key mean the same, "not set". The
             // new address is stricter: there an empty string is refused.
             v["gateway"] = "";
             v.removeMember("dns1");
             v["dns2"] = "";
         },
         0, true,
         [](const LanRequest::Change& c) {
             EXPECT_EQ(c.gateway, "0.0.0.0");
             EXPECT_EQ(c.dns1, "0.0.0.0");
             EXPECT_EQ(c.dns2, "0.0.0.0");
         }},
        {"wrong password: not acknowledged", [](Json::Value& v) { v["password"] = "654321"; }, -1, true, nullptr},
        {"original address with a part of 300", [](Json::Value& v) { v["original ip"] = "127.0.0.300"; }, -3, false,
         nullptr},
        {"new address with three parts", [](Json::Value& v) { v["change ip"] = "127.0.71"; }, -3, false, nullptr},
        {"empty new address", [](Json::Value& v) { v["change ip"] = ""; }, -3, false, nullptr},
        {"netmask that is a word", [](Json::Value& v) { v["netmask"] = "mask"; }, -3, false, nullptr},
        {"gateway with a trailing space", [](Json::Value& v) { v["gateway"] = "127.0.0.254 "; }, -3, false, nullptr},
        {"DNS with a leading zero part", [](Json::Value& v) { v["dns1"] = "127.0.0.053"; }, -3, false, nullptr},
        {"capitalised mode", [](Json::Value& v) { v["network mode"] = "Static"; }, -3, false, nullptr},
        {"no mode", [](Json::Value& v) { v.removeMember("network mode"); }, -3, false, nullptr},
        {"mode of another type", [](Json::Value& v) { v["network mode"] = 2; }, -3, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanSide lan;
        lan.add(target);
        Json::Value v = base();
        c.edit(v);
        // The call returns with the outcome known, so the requests and the device's state can be
        // read right after it without waiting.
        EXPECT_EQ(zt_modify_device(request(v).c_str()), c.result);
        const auto reqs = lan.requests();
        if (!c.sent) {
            // Checks both sides of a refusal: no datagram went out, and the device kept its
            // address.
            EXPECT_TRUE(reqs.empty());
            EXPECT_EQ(lan.identity(0).ip, target.ip);
            continue;
        }
        std::vector<uint16_t> types;
        for (const LanRequest& q : reqs) {
            ASSERT_TRUE(q.is_change);
            types.push_back(q.type);
            if (c.check)
                c.check(q.change);
        }
        std::sort(types.begin(), types.end());
        // One change goes out as exactly two records, type 12 and type 13, in either order. A
        // missing or repeated record fails here.
        EXPECT_EQ(types, (std::vector<uint16_t>{12, 13}));
        // The device moves only when it acknowledged the change; after the wrong password it must
        // still be at its old address.
        EXPECT_EQ(lan.identity(0).ip, c.result == 0 ? "127.0.0.71" : target.ip);
    }
    EXPECT_EQ(zt_modify_device("{not json"), -3);
    EXPECT_EQ(zt_modify_device(nullptr), -3);
}

namespace {
// Log lines may come from the backend's own threads while the test thread is busy, so g_log is
// touched only under this lock.
std::mutex g_log_mu;
std::vector<std::string> g_log;
// Copies the line, so nothing depends on how long the backend's buffer lives. A null line is kept
// as an empty one.
void collect_log(const char* line, int)
{
    std::lock_guard<std::mutex> lk(g_log_mu);
    g_log.emplace_back(line ? line : "");
}
} // namespace

// The backend's log lines name every search and change and its outcome,
// never the password.
TEST_F(ZtBackendLan, LogLinesNameTheOutcomeNeverThePassword)
{
    REQUIRE_LAN_NETNS();
    init_log_ex_param lp{"{}", &collect_log};
    ASSERT_EQ(zt_init_log_ex(&lp), 0);
    LanSide lan;
    const LanIdentity target = identity(25);
    lan.add(target);
    Json::Value v(Json::objectValue);
    v["user"] = "admin";
    v["password"] = "123456";
    v["original ip"] = target.ip;
    v["change ip"] = "127.0.0.75";
    v["netmask"] = "255.0.0.0";
    v["mac addr"] = target.mac;
    v["network mode"] = "static";
    Json::Value wrong = v;
    // The first change has by then moved the device to 127.0.0.75. Addressing it there leaves the
    // password as the only reason for the failure, so the order of the calls below matters.
    wrong["original ip"] = "127.0.0.75";
    wrong["password"] = "wr0ng-Secret";
    Json::Value invalid = v;
    // Each request has a password of its own, so that a leak can be told apart by the path it came
    // from: success, refusal by the device, or refusal before sending.
    invalid["password"] = "inval1d-Secret";
    invalid["netmask"] = "255.0.0";
    EXPECT_EQ(zt_modify_device(request(v).c_str()), 0);
    EXPECT_EQ(zt_modify_device(request(wrong).c_str()), -1);
    EXPECT_EQ(zt_modify_device(request(invalid).c_str()), -3);
    EXPECT_EQ(zt_modify_device("{"), -3);
    Results r;
    EXPECT_EQ(zt_search_device("{}", &Results::on_text, &r), 0);
    ASSERT_TRUE(r.wait_end());
    // The callback is taken out before the lock is held; a line delivered while the test holds
    // g_log_mu would block in collect_log.
    init_log_ex_param off{nullptr, nullptr};
    zt_init_log_ex(&off);
    std::lock_guard<std::mutex> lk(g_log_mu);
    // In the order of the five calls above. "searh_device" is the spelling the backend writes; the
    // filter below has to use the same one, or the line would be missing from got.
    const std::vector<std::string> want = {
        "[:] call <modify_device> result:success\n", "[:] call <modify_device> result:fail\n",
        "[:] call <modify_device> error:zt_invalid_address_or_mode\n", "[:] call <modify_device> error:zt_parse_json_error\n",
        "[:] call <searh_device normal> result:success\n"};
    std::vector<std::string> got;
    for (const std::string& line : g_log) {
        // Looks for a part of each password, so a cut-off one is caught too, and does so in every
        // collected line, not just in those compared below.
        EXPECT_EQ(line.find("wr0ng"), std::string::npos) << line;
        EXPECT_EQ(line.find("inval1d"), std::string::npos) << line;
        EXPECT_EQ(line.find("123456"), std::string::npos) << line;
        if (line.find("modify_device") != std::string::npos || line.find("searh_device") != std::string::npos)
            got.push_back(line);
    }
    EXPECT_EQ(got, want);
}

namespace {

// The facade's search events as a page gets them.
class SearchReceiver : public QObject {
public:
    std::vector<QByteArray> results;
    int ends = 0;
    void* user = nullptr;
    // Qt calls this on the receiver's thread while events are processed, so the members need no
    // lock. The type is checked before the cast, since other custom events are not a
    // QDevDataEvent. The payload is copied because Qt deletes a posted event after delivery.
    void customEvent(QEvent* e) override
    {
        if (int(e->type()) != DevEvent_SearchDevice)
            return;
        auto* d = static_cast<QDevDataEvent*>(e);
        user = d->GetUser();
        if (d->GetData())
            results.push_back(QByteArray(d->GetData()));
        else
            ++ends;
    }
    // Posted events arrive only while this thread processes them; waiting on a condition variable
    // as Results does would never see the end. Gives up after 30 seconds.
    bool pump_until_end()
    {
        QElapsedTimer t;
        t.start();
        while (ends == 0 && t.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(5ms);
        }
        return ends > 0;
    }
};

} // namespace

// Through the facade with the real backend: event 1001 per device, one
// without payload at the end, then a change through the same search handle
// and the found device's probe address.
TEST_F(ZtBackendLan, FacadeSearchPostsEvent1001AndModifies)
{
    REQUIRE_LAN_NETNS();
    LanSide lan;
    lan.add(identity(11));
    lan.add(identity(12));
    SearchReceiver receiver;
    // Only its address matters: it goes in as the user pointer and must come back unchanged in the
    // events.
    int tag = 0;
    _Search_Params_ params;
    params.vendor = VendorType_ZT;
    params.receiver = &receiver;
    params.user = &tag;
    params.json = "{}";
    void* search = devBase::searchDev(&params);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(receiver.pump_until_end());
    EXPECT_EQ(receiver.ends, 1);
    EXPECT_EQ(receiver.user, &tag);
    ASSERT_EQ(receiver.results.size(), 2u);
    std::vector<std::string> urls;
    for (const QByteArray& r : receiver.results)
        urls.push_back(searchBase::loginRangeUrl(r).toString().toStdString());
    std::sort(urls.begin(), urls.end());
    // Shows that the probe uses the web port of the row, 8011 for device 11, and not its media
    // port 9011.
    EXPECT_EQ(urls, (std::vector<std::string>{"http://127.0.0.11:8011/API/Login/Range",
                                              "http://127.0.0.12:8012/API/Login/Range"}));

    Json::Value v(Json::objectValue);
    v["user"] = "admin";
    v["password"] = "123456";
    v["original ip"] = "127.0.0.12";
    v["change ip"] = "127.0.0.72";
    v["netmask"] = "255.0.0.0";
    v["mac addr"] = identity(12).mac;
    v["media port"] = 9600;
    v["web port"] = 8600;
    v["network mode"] = "static";
    v["point to point"] = true;
    // The search has already ended, but its handle is still open and carries the change;
    // searchDevStop must therefore come after this call.
    EXPECT_EQ(devBase::modifyDev(search, request(v).c_str()), 0);
    EXPECT_EQ(lan.identity(1).ip, "127.0.0.72");
    EXPECT_EQ(lan.identity(1).web_port, 8600);
    // The neighbour found by the same search must be untouched: the change is for the device with
    // the given address and MAC.
    EXPECT_EQ(lan.identity(0).ip, "127.0.0.11");
    // Takes the address of the handle and sets it to null, so the variable cannot be used again by
    // mistake.
    devBase::searchDevStop(&search);
    EXPECT_EQ(search, nullptr);
}

// The probe address comes from the parsed fields only.
TEST(LanProbeUrl, BuiltFromParsedAddressAndPort)
{
    struct Case {
        const char* result;
        const char* url; // empty: no probe
    };
    // Ports are accepted from 1 to 65535 and only as whole JSON numbers: 0, 65536, "80" and 80.5
    // give no probe. An address with anything around it is refused as a whole, not trimmed,
    // because a path, an "@" or a second port would change what the rest of the URL means.
    const std::vector<Case> cases = {
        {R"({"ip": "192.168.1.20", "web port": 80})", "http://192.168.1.20:80/API/Login/Range"},
        {R"({"ip": "10.0.0.5", "web port": 65535})", "http://10.0.0.5:65535/API/Login/Range"},
        {R"({"ip": "10.0.0.5/evil?x=", "web port": 80})", ""},
        {R"({"ip": "evil.example@10.0.0.5", "web port": 80})", ""},
        {R"({"ip": "10.0.0.5:8080", "web port": 80})", ""},
        {R"({"ip": "10.0.0.5 ", "web port": 80})", ""},
        {R"({"ip": "10.0.0.256", "web port": 80})", ""},
        {R"({"ip": "10.0.0.5", "web port": 0})", ""},
        {R"({"ip": "10.0.0.5", "web port": 65536})", ""},
        {R"({"ip": "10.0.0.5", "web port": "80"})", ""},
        {R"({"ip": "10.0.0.5", "web port": 80.5})", ""},
        {R"({"ip": "10.0.0.5"})", ""},
        {R"(not json)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        const QUrl url = searchBase::loginRangeUrl(QByteArray(c.result));
        // A refused result comes back as an invalid QUrl, which is turned into the empty string
        // the table uses for "no probe".
        EXPECT_EQ(url.isValid() ? url.toString().toStdString() : std::string(), c.url);
    }
}

namespace {

// POSTs the probe with curl (a client of its own); "000" when nothing answered in time.
std::pair<std::string, std::string> post_probe(const QUrl& url)
{
    // The -w option prints a line break and the status after the body, for example
    // {"result":"failed"}, a line break, then 200.
    const std::string out = zt_test::command_output("curl -s --max-time 2 -X POST -w '\\n%{http_code}' '" +
                                                    url.toString(QUrl::FullyEncoded).toStdString() + "'");
    // The last line break is the one added by curl; searching from the end keeps a body that has
    // line breaks itself in one piece.
    const size_t nl = out.rfind('\n');
    return {nl == std::string::npos ? out : out.substr(nl + 1), nl == std::string::npos ? "" : out.substr(0, nl)};
}

// Runs one search to its end and gives the rows as text again, the form loginRangeUrl takes. Uses
// EXPECT because gtest's ASSERT macros cannot return from a function with a result.
std::vector<QByteArray> search_texts(const Json::Value& req)
{
    Results r;
    EXPECT_EQ(zt_search_device(request(req).c_str(), &Results::on_text, &r), 0);
    EXPECT_TRUE(r.wait_end());
    std::vector<QByteArray> out;
    for (const auto& v : r.found)
        out.push_back(QByteArray::fromStdString(zttest::compact(v)));
    return out;
}

} // namespace

// Found recorders of the simulator answer the probe a device management page
// sends: success, another answer, or nothing.
TEST_F(ZtBackendLan, ProbeOfFoundRecordersReachesTheirHttpApi)
{
    REQUIRE_LAN_NETNS();
    struct Case {
        const char* name;
        std::function<void(zt_devsim::HttpFaults&)> fault;
        std::string code;
        std::string result; // "result" of the answer's JSON, if any
    };
    // The status and the body are checked separately: a device may answer 200 and still report
    // "failed". In the silent case curl gives up after its two seconds and prints 000 as the
    // status.
    const std::vector<Case> cases = {
        {"success", [](zt_devsim::HttpFaults&) {}, "200", "success"},
        {"another answer", [](zt_devsim::HttpFaults& f) { f.bodies["/API/Login/Range"] = "{\"result\":\"failed\"}"; }, "200",
         "failed"},
        {"not found", [](zt_devsim::HttpFaults& f) { f.range_not_found = true; }, "404", ""},
        {"silence", [](zt_devsim::HttpFaults& f) { f.reply_faults["/API/Login/Range"] = zt_devsim::HttpReplyFault::Silent; },
         "000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_devsim::DeviceConfig cfg;
        cfg.bind_address = "127.0.0.33";
        cfg.mac = "00:11:22:33:44:33";
        zt_devsim::Device dev(cfg);
        zt_devsim::HttpFaults f;
        c.fault(f);
        dev.set_http_faults(f);
        LanSide lan;
        // The identity is taken from the running device, so the web port the search reports is the
        // one its HTTP side really listens on.
        lan.add(zt_devsim::lan_identity_of(dev));
        Json::Value req(Json::objectValue);
        req["start ip"] = "127.0.0.30";
        req["stop ip"] = "127.0.0.35";
        const std::vector<QByteArray> found = search_texts(req);
        ASSERT_EQ(found.size(), 1u);
        const QUrl url = searchBase::loginRangeUrl(found[0]);
        EXPECT_EQ(url.toString().toStdString(), "http://127.0.0.33:" + std::to_string(dev.port()) + "/API/Login/Range");
        const auto [code, body] = post_probe(url);
        EXPECT_EQ(code, c.code);
        // Without an expected result the body is left alone; it may be empty or no JSON at all.
        if (!c.result.empty()) {
            EXPECT_EQ(zttest::parse(body)["result"].asString(), c.result);
        }
    }
}

// What scripts/start runs: the simulator program with a spare recorder that
// a loopback range search finds, waiting for its first password.
TEST_F(ZtBackendLan, ProgramSpareRecorderAnswersRangeSearch)
{
    REQUIRE_LAN_NETNS();
    const std::string exe = zt_test::app_dir() + "/zt_devsim";
    std::vector<std::string> args = {exe, "--port", "0", "--count", "1", "--lan-spare", "127.0.0.20",
                                     "--lan-spare-first-login"};
    // posix_spawn wants writable char pointers with a null at the end. They point into the strings
    // of args, which must not change or go away before the call.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The child inherits the network namespace, which is why a search from this process can reach
    // it on 127.0.0.20. posix_spawn returns the error number itself and does not use errno.
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    Json::Value req(Json::objectValue);
    req["start ip"] = "127.0.0.15";
    req["stop ip"] = "127.0.0.25";
    std::vector<QByteArray> found;
    // Each round is a complete search that waits for its own end, so the searches themselves pace
    // the loop. It stops at the first answer or after 100 rounds.
    for (int i = 0; i < 100 && found.empty(); ++i) // until the program listens
        found = search_texts(req);
    ASSERT_EQ(found.size(), 1u);
    const Json::Value spare = zttest::parse(found[0].toStdString());
    EXPECT_EQ(spare["ip"].asString(), "127.0.0.20");
    EXPECT_EQ(spare["device name"].asString(), "spare");
    const auto [code, body] = post_probe(searchBase::loginRangeUrl(found[0]));
    EXPECT_EQ(code, "200");
    EXPECT_TRUE(zttest::parse(body)["data"]["first_login_flag"].asBool());
    // A broadcast does not reach it: it listens on its own address only.
    EXPECT_TRUE(search_texts(Json::Value(Json::objectValue)).empty());
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// A main of its own because the order counts: namespace, Qt application, network library, tests. A
// namespace error is only stored, so tests that need no LAN still run and the others report the
// reason.
int main(int argc, char** argv)
{
    // Before any thread exists: every later thread inherits the namespace.
    g_netns_error = zt_test::enter_lan_netns();
    // Needed for the facade test, whose receiver gets its events through Qt's event processing.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Brackets the whole run, not single tests, so the library stays initialised from the first
    // test to the last.
    ZTNetInit();
    const int rc = RUN_ALL_TESTS();
    ZTNetRelease();
    return rc;
}
