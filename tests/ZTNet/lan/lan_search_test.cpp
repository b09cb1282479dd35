// LAN device search against the simulator's LAN side: several identities
// answer a broadcast, faulty and hostile answers are dropped or bounded, a
// range search asks only the addresses it should, in blocks of ten.
#include "lan/lan_found.h"

#include "ZTNet.h"

#include "zt_devsim/lan.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern std::string g_lan_netns_error;

using namespace std::chrono_literals;
using zt_devsim::LanFaults;
using zt_devsim::LanIdentity;
using zt_devsim::LanSide;

namespace {

#define REQUIRE_LAN_NETNS() ASSERT_TRUE(g_lan_netns_error.empty()) << "no network namespace: " << g_lan_netns_error

struct Found {
    std::mutex m;
    std::condition_variable cv;
    std::vector<SearchDevRsp> records;
    int ends = 0;
    std::thread::id end_thread;
    static void on_device(SearchDevRsp* d, void* user)
    {
        auto* f = static_cast<Found*>(user);
        std::lock_guard<std::mutex> l(f->m);
        if (d) {
            f->records.push_back(*d);
        } else {
            ++f->ends;
            f->end_thread = std::this_thread::get_id();
        }
        f->cv.notify_all();
    }
    bool wait_end(std::chrono::milliseconds t = 30s)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, t, [&] { return ends > 0; });
    }
    std::vector<std::string> ips()
    {
        std::lock_guard<std::mutex> l(m);
        std::vector<std::string> out;
        for (const auto& r : records)
            out.emplace_back(r.ip, strnlen(r.ip, sizeof r.ip));
        std::sort(out.begin(), out.end());
        return out;
    }
};

ZTNetSearchDevParam search_record(Found& f, int8_t variant = 0)
{
    ZTNetSearchDevParam p{};
    p.callback = &Found::on_device;
    p.user = &f;
    p.oem_variant = variant;
    return p;
}

LanIdentity identity(int n)
{
    LanIdentity id;
    id.ip = "127.0.0." + std::to_string(n);
    char mac[32];
    std::snprintf(mac, sizeof mac, "00:11:22:33:44:%02X", n);
    id.mac = mac;
    id.name = "rec" + std::to_string(n);
    id.media_port = 9000 + n;
    id.web_port = 8000 + n;
    id.channels = n;
    id.p2p_id = "P2PSIM" + std::to_string(n);
    return id;
}

uint32_t ntohl_addr(const std::string& ip)
{
    in_addr a{};
    inet_pton(AF_INET, ip.c_str(), &a);
    return ntohl(a.s_addr);
}

std::string text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

} // namespace

TEST(LanSearch, SeveralIdentitiesAnswerOneBroadcast)
{
    REQUIRE_LAN_NETNS();
    LanSide lan;
    for (int n : {11, 12, 13})
        lan.add(identity(n));
    LanIdentity odd = identity(14);
    odd.mode = 0;
    odd.analog_channels = -1;
    odd.dns2 = "10.1.1.2";
    odd.device_type_number = 0x0123456789ABCDEFull;
    lan.add(odd);

    Found f;
    ZTNetSearchDevParam p = search_record(f);
    ZTNetSearchDev(&p);
    ASSERT_TRUE(f.wait_end());
    EXPECT_EQ(f.ends, 1);
    EXPECT_EQ(f.ips(), (std::vector<std::string>{"127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14"}));
    for (const SearchDevRsp& r : f.records) {
        const int n = std::stoi(text(r.ip, sizeof r.ip).substr(8));
        const LanIdentity want = n == 14 ? odd : identity(n);
        EXPECT_EQ(text(r.netmask, 16), want.netmask);
        EXPECT_EQ(text(r.gateway, 16), want.gateway);
        EXPECT_EQ(text(r.dns1, 16), want.dns1);
        EXPECT_EQ(text(r.dns2, 16), want.dns2);
        EXPECT_EQ(r.media_port, want.media_port);
        EXPECT_EQ(r.web_port, want.web_port);
        EXPECT_EQ(r.addressing_mode, want.mode);
        EXPECT_EQ(text(r.device_type, 28), want.device_type);
        const uint64_t type_number = r.device_type_number;
        EXPECT_EQ(type_number, want.device_type_number);
        EXPECT_EQ(text(r.firmware, 40), want.firmware);
        EXPECT_EQ(text(r.device_name, 36), want.name);
        EXPECT_EQ(text(r.mac, 36), want.mac);
        EXPECT_EQ(r.channels, want.channels);
        EXPECT_EQ(text(r.p2p_id, 72), want.p2p_id);
        EXPECT_EQ(int8_t(reinterpret_cast<const uint8_t*>(&r)[354]), want.analog_channels);
    }
    // One plain request to the broadcast address: head only, type 11.
    auto reqs = lan.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_TRUE(reqs[0].broadcast);
    EXPECT_EQ(reqs[0].to, "255.255.255.255");
    EXPECT_EQ(reqs[0].length, 16u);
    EXPECT_EQ(reqs[0].type, 11);
    EXPECT_EQ(reqs[0].size, 0u);
    EXPECT_NE(reqs[0].seq, 0u);
}

// Faulty answers: what reaches the callback.
TEST(LanSearch, FaultyAnswersAreDroppedOrReportedOnce)
{
    REQUIRE_LAN_NETNS();
    struct Case {
        const char* name;
        std::vector<std::pair<LanIdentity, LanFaults>> devices;
        std::vector<std::string> reported;
    };
    LanFaults twice, late, wrong_seq, silent;
    twice.twice = true;
    late.late_ms = 1500; // long after the 250 ms of silence that end the collection
    wrong_seq.wrong_sequence = true;
    silent.silent = true;
    LanIdentity same_mac = identity(22);
    same_mac.mac = identity(21).mac;
    const std::vector<Case> cases = {
        {"an answer sent twice is reported once", {{identity(21), twice}}, {"127.0.0.21"}},
        {"two devices with one MAC are reported once", {{identity(21), {}}, {same_mac, {}}}, {"one of 21 and 22"}},
        {"a late answer is dropped", {{identity(21), late}, {identity(23), {}}}, {"127.0.0.23"}},
        {"an answer with another sequence is dropped", {{identity(21), wrong_seq}, {identity(23), {}}}, {"127.0.0.23"}},
        {"a silent device is not reported", {{identity(21), silent}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanSide lan;
        for (const auto& [id, faults] : c.devices)
            lan.set_faults(lan.add(id), faults);
        Found f;
        ZTNetSearchDevParam p = search_record(f);
        ZTNetSearchDev(&p);
        ASSERT_TRUE(f.wait_end());
        EXPECT_EQ(f.ends, 1);
        std::vector<std::string> got = f.ips();
        if (c.reported == std::vector<std::string>{"one of 21 and 22"}) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_TRUE(got[0] == "127.0.0.21" || got[0] == "127.0.0.22") << got[0];
        } else {
            EXPECT_EQ(got, c.reported);
        }
    }
}

// Hostile answers harm nothing (the ASan build reads every text as a C
// string): texts without a terminator end within their field, short
// payloads leave the rest zero, and MACs compare within their field.
TEST(LanSearch, HostileAnswersAreBoundedToTheirFields)
{
    REQUIRE_LAN_NETNS();
    struct Case {
        const char* name;
        LanFaults faults;
        size_t ip_len;      // what strlen of the reported "ip" gives
        int media_port;     // as reported
        bool rest_zero;     // bytes from 116 on are zero
    };
    LanFaults unterminated, short60, short10, short0;
    unterminated.unterminated = true;
    short60.short_payload = 60;
    short10.short_payload = 10;
    short0.short_payload = 0;
    const std::vector<Case> cases = {
        {"unterminated texts", unterminated, 51, 9031, false},
        {"a 60-byte payload", short60, 10, 0, true},
        {"a 10-byte payload", short10, 10, 0, true},
        {"an empty payload", short0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanSide lan;
        lan.set_faults(lan.add(identity(31)), c.faults);
        Found f;
        ZTNetSearchDevParam p = search_record(f);
        ZTNetSearchDev(&p);
        ASSERT_TRUE(f.wait_end());
        ASSERT_EQ(f.records.size(), 1u);
        const SearchDevRsp& r = f.records[0];
        EXPECT_EQ(std::strlen(r.ip), c.ip_len);
        for (const char* t : {r.netmask, r.gateway, r.dns1, r.dns2})
            EXPECT_LT(std::strlen(t), 16u);
        EXPECT_LT(std::strlen(r.device_type), sizeof r.device_type);
        EXPECT_LT(std::strlen(r.firmware), sizeof r.firmware);
        EXPECT_LT(std::strlen(r.device_name), sizeof r.device_name);
        EXPECT_LT(std::strlen(r.mac), sizeof r.mac);
        EXPECT_LT(std::strlen(r.p2p_id), 72u);
        EXPECT_EQ(r.media_port, c.media_port);
        if (c.rest_zero) {
            const auto* b = reinterpret_cast<const uint8_t*>(&r);
            EXPECT_TRUE(std::all_of(b + 116, b + sizeof r, [](uint8_t v) { return v == 0; }));
        }
    }
    // Two devices whose MACs fill the field and differ only past it are one
    // device to the comparison, and the comparison reads nothing beyond.
    LanSide lan;
    LanIdentity a = identity(32), b = identity(33);
    a.mac = std::string(36, 'M') + "A";
    b.mac = std::string(36, 'M') + "B";
    lan.set_faults(lan.add(a), unterminated);
    lan.set_faults(lan.add(b), unterminated);
    Found f;
    ZTNetSearchDevParam p = search_record(f);
    ZTNetSearchDev(&p);
    ASSERT_TRUE(f.wait_end());
    EXPECT_EQ(f.records.size(), 1u);
}

TEST(LanSearch, OemVariantChoosesTheSearchType)
{
    REQUIRE_LAN_NETNS();
    const std::map<int, uint16_t> table = {{-1, 631}, {0, 11}, {1, 618}, {2, 11}, {3, 620}, {4, 623},
                                           {5, 11},   {6, 625}, {7, 628}, {8, 630}, {9, 11}, {-2, 11}};
    for (const auto& [variant, type] : table) {
        SCOPED_TRACE(variant);
        LanSide lan;
        LanIdentity id = identity(41);
        id.search_type = type;
        lan.add(id);
        LanIdentity other = identity(42); // answers type 11 only
        lan.add(other);
        Found f;
        ZTNetSearchDevParam p = search_record(f, int8_t(variant));
        ZTNetSearchDev(&p);
        ASSERT_TRUE(f.wait_end());
        auto reqs = lan.requests();
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].type, type);
        const std::vector<std::string> want =
            type == 11 ? std::vector<std::string>{"127.0.0.41", "127.0.0.42"} : std::vector<std::string>{"127.0.0.41"};
        EXPECT_EQ(f.ips(), want);
    }
}

// A range search asks each address of the range by unicast, except those
// ending in .0, .1 and .255, in blocks of ten that run side by side.
TEST(LanSearch, RangeSearchAsksOnlyItsAddressesInBlocksOfTen)
{
    REQUIRE_LAN_NETNS();
    struct Case {
        const char* first;
        const char* last;
        std::vector<std::string> asked;       // in address order
        std::vector<std::vector<int>> blocks; // indexes into asked, block by block
    };
    auto addresses = [](const char* prefix, int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i)
            v.push_back(prefix + std::to_string(i));
        return v;
    };
    std::vector<std::string> across = addresses("127.0.0.", 250, 254);
    across.push_back("127.0.1.2");
    const std::vector<Case> cases = {
        // .1 is in the first block but never asked.
        {"127.0.0.1", "127.0.0.20", addresses("127.0.0.", 2, 20), {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18}}},
        {"127.0.0.5", "127.0.0.7", addresses("127.0.0.", 5, 7), {{0, 1, 2}}},
        {"127.0.0.250", "127.0.1.2", across, {{0, 1, 2, 3, 4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " to " + c.last);
        LanSide lan;
        lan.add(identity(5));
        lan.add(identity(15));
        lan.add(identity(30)); // outside every range
        Found f;
        ZTNetSearchDevParam p = search_record(f);
        std::snprintf(p.first_ip, sizeof p.first_ip, "%s", c.first);
        std::snprintf(p.last_ip, sizeof p.last_ip, "%s", c.last);
        ZTNetSearchDevPoint2Point(&p);
        ASSERT_TRUE(f.wait_end());
        EXPECT_EQ(f.ends, 1);

        auto reqs = lan.requests();
        std::vector<std::string> asked;
        std::map<std::string, std::chrono::steady_clock::time_point> at;
        for (const auto& r : reqs) {
            EXPECT_FALSE(r.broadcast) << r.to;
            asked.push_back(r.to);
            at[r.to] = r.at;
        }
        std::sort(asked.begin(), asked.end(), [](const std::string& x, const std::string& y) {
            return ntohl_addr(x) < ntohl_addr(y);
        });
        EXPECT_EQ(asked, c.asked);
        // Within a block one address after the other; a block does not wait
        // for the one before it (which spends 250 ms on each silent address).
        for (size_t b = 0; b < c.blocks.size() && asked == c.asked; ++b) {
            for (size_t k = 1; k < c.blocks[b].size(); ++k) {
                EXPECT_LT(at[c.asked[c.blocks[b][k - 1]]], at[c.asked[c.blocks[b][k]]]);
            }
            if (b > 0) {
                EXPECT_LT(at[c.asked[c.blocks[b].front()]], at[c.asked[c.blocks[b - 1].back()]]);
            }
        }
        std::vector<std::string> want;
        for (const char* ip : {"127.0.0.5", "127.0.0.15"})
            if (std::find(c.asked.begin(), c.asked.end(), ip) != c.asked.end())
                want.push_back(ip);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(f.ips(), want);
    }
}

// An empty or unreadable range asks nobody and ends at once, on the caller's thread.
TEST(LanSearch, EmptyRangeEndsAtOnceOnTheCallersThread)
{
    REQUIRE_LAN_NETNS();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"127.0.0.20", "127.0.0.10"}, {"", "127.0.0.10"}, {"127.0.0.300", "127.0.0.310"}, {"127.0.0.5", "host"}};
    for (const auto& [first, last] : cases) {
        SCOPED_TRACE(std::string(first) + " to " + last);
        LanSide lan;
        lan.add(identity(10));
        Found f;
        ZTNetSearchDevParam p = search_record(f);
        std::snprintf(p.first_ip, sizeof p.first_ip, "%s", first);
        std::snprintf(p.last_ip, sizeof p.last_ip, "%s", last);
        ZTNetSearchDevPoint2Point(&p);
        EXPECT_EQ(f.ends, 1);
        EXPECT_EQ(f.end_thread, std::this_thread::get_id());
        EXPECT_TRUE(f.records.empty());
    }
}

// Range fields that fill all 64 bytes are read within them.
TEST(LanSearch, RangeFieldsWithoutTerminatorAreReadWithinTheirField)
{
    REQUIRE_LAN_NETNS();
    Found f;
    ZTNetSearchDevParam p = search_record(f);
    std::memset(p.first_ip, '1', sizeof p.first_ip);
    std::memset(p.last_ip, '2', sizeof p.last_ip);
    ZTNetSearchDevPoint2Point(&p);
    EXPECT_EQ(f.ends, 1);
}
