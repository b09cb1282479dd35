// PTZ commands against the simulator, at the SDK's real time scale.
#include "feature_fixture.h"

#include <thread>

using namespace feattest;

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

PTZControlReq req(uint32_t channel, uint32_t a1, uint32_t a2)
{
    PTZControlReq r{};
    r.channel = channel;
    r.arg1 = a1;
    r.arg2 = a2;
    for (int i = 0; i < 32; ++i)
        r.area[i] = uint8_t(i + 1);
    return r;
}

class PtzModes : public ::testing::TestWithParam<LoginMode> {};

// One table of commands: each goes out as 101 / command with the record as
// decoded by the device, and its answer sets the result.
TEST_P(PtzModes, CommandsAndTheirResults)
{
    Logged d(GetParam());
    ASSERT_TRUE(d.up());
    struct Case {
        int command;
        PTZControlReq rec;
        uint16_t code;
        int result;
    } cases[] = {
        {1, req(0, 0, 50), 0, 1},   {4, req(1, 1, 100), 0, 1}, {93, req(2, 5, 3), 0, 1},
        {103, req(3, 2, 7), 0, 1},  {53, req(0, 1, 0x00320A04), 0, 1},
        {91, req(0, 1, 0), 50, 2},  {92, req(0, 1, 0), 6, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        d.f().clear_scripts();
        if (c.code) {
            zt_devsim::Script s;
            s.ack = c.code;
            d.f().script(101, s);
        }
        EXPECT_EQ(ZTNetPTZControl(d.conn, c.command, &c.rec), c.result);
        zt_devsim::Message m = d.last(101);
        EXPECT_EQ(m.sub, c.command);
        EXPECT_EQ(m.payload, Bytes(reinterpret_cast<uint8_t*>(&c.rec), reinterpret_cast<uint8_t*>(&c.rec) + 44));
    }
    d.f().clear_scripts();
    // No record: no payload, and the call still waits for its answer.
    EXPECT_EQ(ZTNetPTZControl(d.conn, 2, nullptr), 1);
    EXPECT_EQ(d.last(101).size, 0u);
    // The query copies at most 32 bytes of its answer from arg1 on; with no
    // record it copies nothing.
    Bytes answer(40);
    for (size_t i = 0; i < answer.size(); ++i)
        answer[i] = uint8_t(0xA0 + i);
    d.f().set_ptz_query_answer(answer);
    PTZControlReq q = req(7, 0, 0);
    EXPECT_EQ(ZTNetPTZControl(d.conn, 52, &q), 1);
    EXPECT_EQ(q.channel, 7u);
    EXPECT_EQ(Bytes(reinterpret_cast<uint8_t*>(&q) + 4, reinterpret_cast<uint8_t*>(&q) + 36),
              Bytes(answer.begin(), answer.begin() + 32));
    EXPECT_EQ(q.area[24], 25) << "bytes behind the 32 stay";
    EXPECT_EQ(ZTNetPTZControl(d.conn, 52, nullptr), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, PtzModes, ::testing::ValuesIn(kModes), [](const auto& i) {
    std::string n = mode_name(i.param);
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
});

// Eight threads steering at once each get their own answer while the
// device answers the last request first.
TEST(Ptz, ConcurrentCallersGetTheirOwnAnswers)
{
    Logged d(LoginMode::SrpGcm);
    ASSERT_TRUE(d.up());
    d.f().hold_ptz(8);
    std::vector<std::thread> ts;
    std::vector<int> results(8, -1);
    std::vector<uint32_t> answers(8, 0);
    for (int i = 0; i < 8; ++i)
        ts.emplace_back([&, i] {
            PTZControlReq r = req(uint32_t(100 + i), 0, 0);
            results[size_t(i)] = ZTNetPTZControl(d.conn, 52, &r);
            answers[size_t(i)] = r.arg1;
        });
    for (auto& t : ts)
        t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(results[size_t(i)], 1) << i;
        EXPECT_EQ(answers[size_t(i)], uint32_t(100 + i)) << i;
    }
}

// Silence: the real wait of 5 s, then 0. An HTTP-API connection gives 0 at
// once and sends nothing.
TEST(Ptz, SilenceAndHttpConnections)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    zt_devsim::Script silent;
    silent.silent = true;
    d.f().script(101, silent);
    PTZControlReq r = req(0, 0, 10);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ZTNetPTZControl(d.conn, 1, &r), 0);
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, 4900ms);
    EXPECT_LT(waited, 7000ms);

    Logged h(LoginMode::Plain, zt_devsim::DeviceConfig(), true);
    ASSERT_TRUE(h.up());
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ZTNetPTZControl(h.conn, 1, &r), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 200ms);
    EXPECT_EQ(h.count(101), 0);
    EXPECT_EQ(ZTNetPTZControl(nullptr, 1, &r), 0);
}

} // namespace
