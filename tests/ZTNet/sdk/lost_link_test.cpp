// Devices that fail slowly or oddly: every way a login or a session ends
// gives the application its final status. Runs with ZT_TIME_SCALE, so the
// time-outs of the SDK (15 s replies, 5 s heartbeats) pass in a tenth.
#include "http_login_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace http_login_test;
using namespace std::chrono_literals;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::HttpFaults;
using zt_devsim::HttpReplyFault;

namespace {

// The first request of an HTTP-API login ("/API/Login/Range") ends in
// transport (no answer in time, a reply over the limits, a closed
// connection): without a private-protocol attempt to follow, the login
// reports its failure and the close, once per round.
TEST(HttpLoginFirstRequest, TransportFailureReportsFinalStatus)
{
    struct Case {
        const char* name;
        HttpReplyFault fault;
        uint8_t mask;
    } cases[] = {
        {"never answers", HttpReplyFault::Silent, 2},
        {"closes", HttpReplyFault::Close, 2},
        {"100 MB body", HttpReplyFault::HugeBody, 2},
        {"1 MB header line", HttpReplyFault::HugeHeader, 2},
        {"1 MB challenge", HttpReplyFault::HugeChallenge, 2},
        {"trickles", HttpReplyFault::Trickle, 2},
        {"closes, over HTTPS", HttpReplyFault::Close, 4},
        {"never answers, either scheme", HttpReplyFault::Silent, 6},
    };
    const std::vector<uint32_t> expected = {ZTNetTypeNone,      ZTNetMsgConnectStart,  ZTNetMsgLoginFail,
                                            ZTNetMsgConnectClosed, ZTNetMsgConnectStart, ZTNetMsgLoginFail,
                                            ZTNetMsgConnectClosed};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device dev(DeviceConfig{});
        HttpFaults f;
        f.reply_faults["/API/Login/Range"] = c.fault;
        f.trickle_ms = 200;
        dev.set_http_faults(f);
        Recorder rec;
        void* h = start_connection(dev, c.mask, rec);
        ConnGuard guard(h);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(rec.wait([&] { return rec.statuses.size() >= expected.size(); }, 30s))
            << ::testing::PrintToString(rec.status_list());
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(rec.status_list(), expected);
        ZTNetConnectionStop(&h);
    }
}

} // namespace
