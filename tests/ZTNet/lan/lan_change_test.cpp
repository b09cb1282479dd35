// Network-settings change against the simulator's LAN side: the right
// identity acknowledges and moves, a wrong account is refused, the short
// record goes out only for short accounts, the reply key is checked, and
// neither the log nor the wire carries more of the account than the record.
#include "lan/lan_found.h"

#include "ZTNet.h"
#include "util/net_log.h"

#include "zt_devsim/lan.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern std::string g_lan_netns_error;

using zt_devsim::LanFaults;
using zt_devsim::LanIdentity;
using zt_devsim::LanRequest;
using zt_devsim::LanSide;

namespace {

#define REQUIRE_LAN_NETNS() ASSERT_TRUE(g_lan_netns_error.empty()) << "no network namespace: " << g_lan_netns_error

void put_ip(uint8_t* field, const char* ip) { ASSERT_EQ(inet_pton(AF_INET, ip, field), 1) << ip; }

ZTNetNewDevInfoEx change_record(const std::string& user, const std::string& password, const LanIdentity& id,
                                bool point_to_point)
{
    ZTNetNewDevInfoEx r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.reply_key, "12", 2);
    std::memcpy(r.user, user.c_str(), std::min(std::strlen(user.c_str()), sizeof r.user - 1));
    std::memcpy(r.password, password.c_str(), std::min(std::strlen(password.c_str()), sizeof r.password - 1));
    put_ip(r.current_ip, id.ip.c_str());
    put_ip(r.new_ip, "127.0.0.77");
    put_ip(r.netmask, "255.255.255.0");
    put_ip(r.gateway, "127.0.0.254");
    put_ip(r.dns1, "127.0.0.53");
    std::memcpy(r.mac, id.mac.c_str(), std::min(std::strlen(id.mac.c_str()), sizeof r.mac - 1));
    r.device_type_number = id.device_type_number;
    r.media_port = 9777;
    r.web_port = 8777;
    r.addressing_mode = 2;
    r.marker1 = 1;
    r.point_to_point = point_to_point ? 1 : 0;
    return r;
}

LanIdentity identity(int n, const std::string& user = "admin", const std::string& password = "123456")
{
    LanIdentity id;
    id.ip = "127.0.0." + std::to_string(n);
    char mac[32];
    std::snprintf(mac, sizeof mac, "00:11:22:33:44:%02X", n);
    id.mac = mac;
    id.user = user;
    id.password = password;
    id.mode = 0;
    return id;
}

class LanChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        ztnet::lan_local_addresses_override = [] { return std::vector<std::string>{"127.0.0.1"}; };
    }
    void TearDown() override { ztnet::lan_local_addresses_override = nullptr; }
};

std::vector<uint16_t> types_of(const std::vector<LanRequest>& reqs)
{
    std::vector<uint16_t> out;
    for (const auto& r : reqs)
        out.push_back(r.type);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_F(LanChange, RightIdentityAcknowledgesWrongAccountIsRefused)
{
    REQUIRE_LAN_NETNS();
    struct Case {
        const char* name;
        std::string device_user, device_password; // the target identity's account
        std::string user, password;               // what the change carries
        bool point_to_point;
        LanFaults faults;
        int result;
        std::vector<uint16_t> types; // records the LAN side received
        bool moved;
    };
    LanFaults wrong_key, refuse;
    wrong_key.wrong_reply_key = true;
    refuse.refuse_change = true;
    const std::vector<Case> cases = {
        {"short account by broadcast: both records", "admin", "123456", "admin", "123456", false, {}, 1, {12, 13}, true},
        {"short account by unicast", "admin", "123456", "admin", "123456", true, {}, 1, {12, 13}, true},
        {"wrong password", "admin", "123456", "admin", "654321", false, {}, 0, {12, 13}, false},
        {"wrong user", "admin", "123456", "root", "123456", true, {}, 0, {12, 13}, false},
        {"long account: the long record only", "administrator", "a-long-password-20ch", "administrator",
         "a-long-password-20ch", false, {}, 1, {13}, true},
        {"long user, short password: both", "administrator", "123456", "administrator", "123456", false, {}, 1,
         {12, 13}, true},
        {"another reply key is no acknowledgement", "admin", "123456", "admin", "123456", false, wrong_key, 0,
         {12, 13}, true},
        {"the device refuses", "admin", "123456", "admin", "123456", false, refuse, 0, {12, 13}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanSide lan;
        const int other = lan.add(identity(20)); // another device, same account
        const LanIdentity target = identity(21, c.device_user, c.device_password);
        const int t = lan.add(target);
        lan.set_faults(t, c.faults);
        ZTNetNewDevInfoEx rec = change_record(c.user, c.password, target, c.point_to_point);
        const ZTNetNewDevInfoEx before = rec;
        EXPECT_EQ(ZTNetSetNewDevInfoEx(&rec), c.result);
        EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0) << "the caller's record stays as it was";
        const auto reqs = lan.requests();
        EXPECT_EQ(types_of(reqs), c.types);
        for (const LanRequest& r : reqs) {
            ASSERT_TRUE(r.is_change);
            EXPECT_EQ(r.broadcast, !c.point_to_point);
            EXPECT_EQ(r.to, c.point_to_point ? target.ip : "255.255.255.255");
            EXPECT_EQ(r.from.substr(0, 10), "127.0.0.1:");
            EXPECT_EQ(r.answered_by, std::vector<int>{t}) << "only the identity with that MAC answers";
            EXPECT_EQ(r.size, r.type == 13 ? 744u : 116u);
            EXPECT_EQ(r.length, 16u + r.size);
        }
        const LanIdentity now = lan.identity(t);
        if (c.moved) {
            EXPECT_EQ(now.ip, "127.0.0.77");
            EXPECT_EQ(now.netmask, "255.255.255.0");
            EXPECT_EQ(now.gateway, "127.0.0.254");
            EXPECT_EQ(now.dns1, "127.0.0.53");
            EXPECT_EQ(now.dns2, "");
            EXPECT_EQ(now.media_port, 9777);
            EXPECT_EQ(now.web_port, 8777);
            EXPECT_EQ(now.mode, 2);
        } else {
            EXPECT_EQ(now.ip, target.ip);
            EXPECT_EQ(now.media_port, target.media_port);
        }
        EXPECT_EQ(lan.identity(other).ip, "127.0.0.20");
    }
}

// Both records as the device decodes them.
TEST_F(LanChange, RecordsCarryEveryFieldInTheirLayout)
{
    REQUIRE_LAN_NETNS();
    LanSide lan;
    const LanIdentity target = identity(31);
    lan.add(target);
    ZTNetNewDevInfoEx rec = change_record("admin", "123456", target, false);
    put_ip(rec.dns2, "127.0.0.54");
    rec.device_type_number = 0x1122334455667788ull;
    ASSERT_EQ(ZTNetSetNewDevInfoEx(&rec), 1);
    auto reqs = lan.requests();
    ASSERT_EQ(reqs.size(), 2u);
    for (const LanRequest& r : reqs) {
        SCOPED_TRACE(r.type);
        const LanRequest::Change& c = r.change;
        EXPECT_EQ(c.short_record, r.type == 12);
        EXPECT_EQ(c.key, "12");
        EXPECT_EQ(c.user, "admin");
        EXPECT_EQ(c.password, "123456");
        EXPECT_EQ(c.current_ip, "127.0.0.31");
        EXPECT_EQ(c.new_ip, "127.0.0.77");
        EXPECT_EQ(c.netmask, "255.255.255.0");
        EXPECT_EQ(c.gateway, "127.0.0.254");
        EXPECT_EQ(c.dns1, "127.0.0.53");
        EXPECT_EQ(c.dns2, "127.0.0.54");
        EXPECT_EQ(c.mac, target.mac);
        EXPECT_EQ(c.device_type_number, 0x1122334455667788ull);
        EXPECT_EQ(c.media_port, 9777u);
        EXPECT_EQ(c.web_port, 8777u);
        EXPECT_EQ(c.mode, 2);
        EXPECT_EQ(c.marker1, 1);
        EXPECT_EQ(c.marker2, 0);
        EXPECT_EQ(r.payload[71 * (r.type == 12)], r.type == 12 ? 0 : '1') << "byte 71 of the short record is 0";
    }
}

// The first-generation record: each text only as far as its own field.
TEST_F(LanChange, FirstGenerationRecordIsWidened)
{
    REQUIRE_LAN_NETNS();
    struct Case {
        std::string user, password;
    };
    const std::vector<Case> cases = {{"admin", "123456"}, {"tenletters", "pw"}, {"admin", "fourteen-chars"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + "/" + c.password);
        LanSide lan;
        const LanIdentity target = identity(41, c.user, c.password);
        lan.add(target);
        ZTNetNewDevInfo old;
        std::memset(&old, 0, sizeof old);
        std::memcpy(old.reply_key, "12", 2);
        std::memcpy(old.user, c.user.data(), std::min(c.user.size(), sizeof old.user));
        std::memcpy(old.password, c.password.data(), std::min(c.password.size(), sizeof old.password));
        put_ip(old.current_ip, "127.0.0.41");
        put_ip(old.new_ip, "127.0.0.78");
        put_ip(old.netmask, "255.0.0.0");
        old.media_port = 9100;
        old.web_port = 8100;
        old.addressing_mode = 2;
        old.marker1 = 1;
        std::memcpy(old.mac, target.mac.c_str(), std::min(std::strlen(target.mac.c_str()), sizeof old.mac - 1));
        EXPECT_EQ(ZTNetSetNewDevInfo(&old), 1);
        bool saw_long = false;
        for (const LanRequest& r : lan.requests()) {
            if (r.type != 13)
                continue;
            saw_long = true;
            EXPECT_EQ(r.change.user, c.user);
            EXPECT_EQ(r.change.password, c.password);
            EXPECT_EQ(r.change.media_port, 9100u);
            EXPECT_EQ(r.change.web_port, 8100u);
            EXPECT_EQ(r.change.new_ip, "127.0.0.78");
        }
        EXPECT_TRUE(saw_long);
        EXPECT_EQ(lan.identity(0).ip, "127.0.0.78");
    }
}

// With every log switch on, the SDK log names the change but never its password.
TEST_F(LanChange, PasswordNeverReachesTheLog)
{
    REQUIRE_LAN_NETNS();
    const std::string path = ::testing::TempDir() + "lan_change_log.txt";
    std::remove(path.c_str());
    ASSERT_TRUE(ztnet::open_log_file(path.c_str()));
    for (int i = 0; i < ztnet::kSwitchCount; ++i)
        *ztnet::log_switches()[i] = true;
    LanSide lan;
    const LanIdentity target = identity(51, "admin", "s3cret-Pass");
    lan.add(target);
    ZTNetNewDevInfoEx rec = change_record("admin", "s3cret-Pass", target, false);
    EXPECT_EQ(ZTNetSetNewDevInfoEx(&rec), 1);
    ZTNetNewDevInfoEx wrong = change_record("admin", "wr0ng-Pass", target, true);
    EXPECT_EQ(ZTNetSetNewDevInfoEx(&wrong), 0);
    for (int i = 0; i < ztnet::kSwitchCount; ++i)
        *ztnet::log_switches()[i] = false;
    ztnet::close_log_file();
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_FALSE(all.str().empty()) << "the log was written";
    EXPECT_EQ(all.str().find("s3cret"), std::string::npos);
    EXPECT_EQ(all.str().find("wr0ng"), std::string::npos);
}

TEST(LanChangeAddresses, LocalAddressesAreDottedIpv4)
{
    for (const std::string& a : ztnet::lan_local_addresses()) {
        in_addr x{};
        EXPECT_EQ(inet_pton(AF_INET, a.c_str(), &x), 1) << a;
    }
    EXPECT_FALSE(ztnet::lan_local_addresses().empty());
}
