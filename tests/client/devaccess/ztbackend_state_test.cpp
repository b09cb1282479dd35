// The connection context of the maker's devices on its own, its SDK calls
// given as hooks: whole copies for readers while reconnections rewrite the
// login reply and reports replace the remote channel status, and rules the
// simulator cannot easily provoke.
#include "ztbackend_util.h"

#include "zt_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using zttest::parse;
using zttest::Recorder;

namespace {

struct Context {
    ztbackend::connection c;
    Recorder rec;
    uint8_t block[ztbackend::kDevInfoSize] = {};
    std::vector<uint32_t> commands;
    Context(uint8_t kind, uint8_t channels, uint8_t analog = 0)
    {
        block[5] = kind;
        block[166] = channels;
        block[245] = analog;
        c.hooks.get_dev_info = [this](void* b, int n) {
            std::memcpy(b, block, std::min<size_t>(size_t(n), sizeof block));
            return true;
        };
        c.hooks.get_http_dev_info = [](void*, int) { return false; };
        c.hooks.simple_cmd = [this](uint32_t, uint32_t sub) { commands.push_back(sub); };
        c.status_callback = &Recorder::on_status;
        c.json_report_callback = &Recorder::on_report;
        c.binary_report_callback = &Recorder::on_binary;
        c.user = &rec;
        c.logged_in = true;
    }
};

} // namespace

// Reconnections rewrite the login reply and reports replace the remote
// channel status while other threads read: every copy is whole.
TEST(ZtBackendState, ReadersGetWholeCopies)
{
    Context x(3, 8);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, copies{0};
    std::thread reader([&] {
        while (!stop) {
            uint8_t b[ztbackend::kDevInfoSize];
            x.c.copy_dev_info(b);
            // Bytes 0 to 4 and 6 on are one fill value per block; byte 5 is the kind.
            for (size_t i = 600; i < sizeof b; ++i)
                if (b[i] != b[600])
                    ++torn;
            ztbackend::RemoteChnStatusRpt r;
            x.c.copy_channel_status(3, r);
            for (size_t i = 0; i < sizeof r.bytes; ++i)
                if (r.bytes[i] != r.bytes[0])
                    ++torn;
            ++copies;
        }
    });
    for (int round = 0; round < 400; ++round) {
        const uint8_t fill = round % 2 ? 0x55 : 0xAA;
        std::memset(x.block + 600, fill, sizeof x.block - 600);
        x.c.on_status(101, nullptr, nullptr, nullptr);
        std::vector<uint8_t> rpt(4 + 8 * 312, fill);
        const uint32_t size = 312;
        std::memcpy(rpt.data(), &size, 4);
        x.c.on_report(611, rpt.data(), uint32_t(rpt.size()));
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(copies.load(), 0);
}

TEST(ZtBackendState, StatusesWithoutWordsAndIgnoredStates)
{
    Context x(4, 2);
    for (uint32_t id : {1u, 5u, 100u, 105u, 109u, 123u, 150u, 158u, 200u})
        x.c.on_status(id, nullptr, nullptr, nullptr);
    EXPECT_TRUE(x.rec.status_words().empty());
    // Not logged in: nothing at all, no refresh.
    x.c.logged_in = false;
    x.c.on_status(101, nullptr, nullptr, nullptr);
    x.c.on_report(187, nullptr, 0);
    EXPECT_TRUE(x.rec.status_words().empty());
    EXPECT_TRUE(x.rec.binary_kinds.empty());
    EXPECT_TRUE(x.commands.empty());
    // A P2P id with vid, pid and gid all 0: the mode message has the status only.
    x.c.logged_in = true;
    uint8_t info[136] = {};
    x.c.on_status(121, info, nullptr, nullptr);
    x.c.on_status(101, nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> lk(x.rec.mu);
    ASSERT_EQ(x.rec.statuses.size(), 2u);
    EXPECT_EQ(x.rec.statuses[1], parse(R"({"status":"p2p mode"})"));
}

TEST(ZtBackendState, ReportRules)
{
    // "ZTSDKAlarmStatus" of a private-protocol device: channel 0's disk state everywhere.
    {
        Context x(4, 3);
        x.c.on_status(101, nullptr, nullptr, nullptr);
        x.rec.clear();
        uint8_t hdd[44] = {0};
        x.c.on_report(213, hdd, sizeof hdd);
        const auto alarms = x.rec.reports_named("ZTSDKAlarmStatus");
        ASSERT_EQ(alarms.size(), 1u);
        for (const Json::Value& row : alarms[0])
            EXPECT_EQ(row["hdd"].asInt(), 2);
    }
    // HTTP channel information with three items on a device of four channels.
    {
        Context x(4, 4);
        x.c.on_status(101, nullptr, nullptr, nullptr);
        x.rec.clear();
        const std::string first =
            R"({"data":{"channel_param":{"items":[{"channel":"CH1","connect_status":"Online"},{"channel":"CH2","connect_status":"Online"},{"channel":"CH3","connect_status":"Online"},{"channel":"CH4","connect_status":"Sleep"}]}}})";
        x.c.on_report(65501, first.data(), uint32_t(first.size()));
        const std::string three =
            R"({"data":{"channel_param":{"items":[{"channel":"CH1","connect_status":"Offline"},{"channel":"CH2","connect_status":"Connect"},{"channel":"CH3","connect_status":"NotConfigured"}]}}})";
        x.c.on_report(65501, three.data(), uint32_t(three.size()));
        const auto ex = x.rec.reports_named("ZTSDKChannelStatusEx");
        ASSERT_EQ(ex.size(), 2u);
        EXPECT_EQ(ex[1], parse(R"([{"online":0},{"online":4},{"online":-1},{"online":3}])"));
        // Not JSON: nothing.
        x.c.on_report(65502, "{", 1);
        EXPECT_EQ(x.rec.reports.size(), 2u);
    }
    // The JSON alarm text: nothing for an empty payload; the binary form always.
    {
        Context x(3, 1);
        x.c.on_status(101, nullptr, nullptr, nullptr);
        x.rec.clear();
        x.c.on_report(287, nullptr, 0);
        x.c.on_report(275, "abc", 3);
        EXPECT_TRUE(x.rec.reports.empty());
        EXPECT_EQ(x.rec.binary_kinds, (std::vector<int>{287, 275}));
    }
    // A remote channel status shorter than its records: the missing ones zero.
    {
        Context x(3, 4);
        x.c.on_status(101, nullptr, nullptr, nullptr);
        std::vector<uint8_t> rpt(4 + 312 + 100, 0x22);
        const uint32_t size = 312;
        std::memcpy(rpt.data(), &size, 4);
        x.c.on_report(611, rpt.data(), uint32_t(rpt.size()));
        ztbackend::RemoteChnStatusRpt r;
        x.c.copy_channel_status(1, r);
        EXPECT_EQ(r.bytes[99], 0x22);
        EXPECT_EQ(r.bytes[100], 0);
        x.c.copy_channel_status(2, r);
        EXPECT_EQ(r.bytes[0], 0);
        x.c.copy_channel_status(4, r); // beyond the channels
        EXPECT_EQ(r.bytes[0], 0);
    }
}

// The per-channel tables hold the channels of the device's count: each
// login (a channel count change comes with one) starts them anew, and the
// reports list exactly the device's channels, the unwritten ones as zero.
TEST(ZtBackendState, ChannelTablesFollowTheChannelCount)
{
    Context x(4, 4);
    const struct Step {
        uint8_t channels;
    } steps[] = {{4}, {64}, {2}, {255}, {1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.channels));
        x.block[166] = s.channels;
        x.rec.clear();
        x.c.on_status(101, nullptr, nullptr, nullptr);
        const auto online = x.rec.reports_named("ZTSDKChannelStatus");
        ASSERT_EQ(online.size(), 1u);
        ASSERT_EQ(online[0].size(), s.channels);
        for (const Json::Value& row : online[0])
            EXPECT_TRUE(row["online"].asBool());
        // A disk report: channel 0's disk state in every row, nothing else set.
        uint8_t hdd[44] = {0};
        x.c.on_report(213, hdd, sizeof hdd);
        const auto alarms = x.rec.reports_named("ZTSDKAlarmStatus");
        ASSERT_EQ(alarms.size(), 1u);
        ASSERT_EQ(alarms[0].size(), s.channels);
        for (const Json::Value& row : alarms[0])
            for (const std::string& key : row.getMemberNames())
                EXPECT_EQ(row[key].asInt(), key == "hdd" ? 2 : 0) << key;
        // A channel status for a channel the device does not have is refused.
        const std::string beyond = R"({"Channel":)" + std::to_string(int(s.channels)) + R"(,"Status":2})";
        x.rec.clear();
        x.c.on_report(190, beyond.data(), uint32_t(beyond.size()));
        EXPECT_TRUE(x.rec.reports_named("ZTSDKChannelStatusEx").empty());
        EXPECT_LE(x.c.channel_table_size(), size_t(s.channels));
    }
}
