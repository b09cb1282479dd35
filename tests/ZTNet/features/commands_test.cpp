// Remote tests, one-way commands, control requests and the device log
// against the simulator, in every login mode.
#include "feature_fixture.h"

#include <atomic>
#include <thread>

using namespace feattest;

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// Collects the callbacks of one or more remote tests. They may arrive while the test thread is
// waiting or reading, so m guards got and nulls. Requests hold its address as their user pointer,
// so it has to outlive their callbacks.
struct Answers {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<uint32_t, Bytes>> got;
    int nulls = 0;
    // Copies the data into got while holding the lock. A call with null data is counted in nulls
    // and also stored as an empty entry, so wait and size count it like an answer.
    static void on(uint32_t type, void* data, uint32_t len, void* user)
    {
        auto* a = static_cast<Answers*>(user);
        {
            std::lock_guard<std::mutex> lk(a->m);
            const uint8_t* p = static_cast<const uint8_t*>(data);
            if (!p)
                ++a->nulls;
            a->got.emplace_back(type, p ? Bytes(p, p + len) : Bytes());
        }
        // Notified after the lock is released, so the woken thread can take the mutex at once.
        a->cv.notify_all();
    }
    // Returns the number of answers held, not whether n was reached: fewer after a time-out,
    // possibly more if several came together. Answers that arrived before the call count too, so a
    // fast device causes no missed wake-up.
    size_t wait(size_t n, std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait_for(lk, t, [&] { return got.size() >= n; });
        return got.size();
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lk(m);
        return got.size();
    }
};

// Only pointers are stored, so both the data and the Answers must stay alive while the test is
// pending. For type 723 the length stays 0 because the input record carries its length in its
// first word.
ZTNetRemoteTestParam test_of(uint32_t type, Answers& a, void* data = nullptr, uint32_t len = 0)
{
    ZTNetRemoteTestParam p{};
    p.type = type;
    p.data = data;
    p.length = len;
    p.user = &a;
    p.callback = &Answers::on;
    return p;
}

class CommandModes : public ::testing::TestWithParam<LoginMode> {};

// The id is the sequence number the device saw; answers of the test types,
// 723 joined, 367 as its code record.
TEST_P(CommandModes, RemoteTestsAndTheirAnswers)
{
    Logged d(GetParam());
    ASSERT_TRUE(d.up());
    d.f().set_test_answer(301, Bytes{1, 2, 3});
    Answers a;
    Bytes data = {0xAA, 0xBB};
    ZTNetRemoteTestParam p = test_of(301, a, data.data(), 2);
    uint32_t id = ZTNetRemoteTestEx(d.conn, &p);
    ASSERT_NE(id, 0u);
    ASSERT_EQ(a.wait(1, 5s), 1u);
    zt_devsim::Message m = d.last(301);
    EXPECT_EQ(m.seq, id);
    EXPECT_EQ(m.sub, 0);
    EXPECT_EQ(m.payload, data);
    EXPECT_EQ(a.got[0].first, 301u);
    EXPECT_EQ(a.got[0].second, (Bytes{1, 2, 3}));
    EXPECT_EQ(ZTNetRemoteTest(d.conn, &p), 1) << "the plain form gives 1, not the id";
    // The second request reuses the same Answers, hence a total of two.
    EXPECT_EQ(a.wait(2, 5s), 2u);

    // 723: the items of the answer joined into one callback.
    d.f().set_723_items({record(10, 1), record(6, 2)});
    Answers list;
    Bytes input = record(8, 5);
    ZTNetRemoteTestParam lp = test_of(723, list, input.data());
    ASSERT_NE(ZTNetRemoteTestEx(d.conn, &lp), 0u);
    ASSERT_EQ(list.wait(1, 5s), 1u);
    EXPECT_EQ(list.got[0].first, 723u);
    Bytes joined = record(10, 1);
    Bytes second = record(6, 2);
    // Nothing separates the items: 10 and 6 bytes arrive as 16, and a reader splits them by the
    // length word that starts each record.
    joined.insert(joined.end(), second.begin(), second.end());
    EXPECT_EQ(list.got[0].second, joined);
    // Type 723 does not travel under its own number; it is the sub type of a 211 message.
    m = d.last(211);
    EXPECT_EQ(m.sub, 723);
    // A length word of 4 bytes and the 8-byte input record make 12.
    ASSERT_EQ(m.payload.size(), 12u);
    EXPECT_EQ(get32(m.payload.data()), 8u);

    // 367: the code as a 72-byte record.
    d.f().set_367_code(17);
    Answers code;
    ZTNetRemoteTestParam cp = test_of(367, code);
    ASSERT_NE(ZTNetRemoteTestEx(d.conn, &cp), 0u);
    ASSERT_EQ(code.wait(1, 5s), 1u);
    ASSERT_EQ(code.got[0].second.size(), 72u);
    // The first word repeats the record's own length and the second holds the code, so a caller
    // can read it like the other length-prefixed records.
    EXPECT_EQ(get32(code.got[0].second.data()), 72u);
    EXPECT_EQ(get32(code.got[0].second.data() + 4), 17u);
}

// A repeating test answers until its stop, which the device receives; after
// it no answer arrives.
TEST_P(CommandModes, RepeatingTestAnswersUntilTheStop)
{
    Logged d(GetParam());
    ASSERT_TRUE(d.up());
    d.f().set_repeat_ms(20);
    Answers a;
    ZTNetRemoteTestParam p = test_of(309, a);
    uint32_t id = ZTNetRemoteTestEx(d.conn, &p);
    ASSERT_NE(id, 0u);
    // Four answers prove the repetition; one alone would also come from a test that does not
    // repeat.
    ASSERT_GE(a.wait(4, 5s), 4u);
    EXPECT_EQ(ZTNetRemoteTestStopEx(d.conn, &p, id), 1);
    ASSERT_TRUE(d.dev->wait([&] { return !d.f().test_stops().empty(); }, 5s));
    // Sampled only once the device has the stop. At one answer every 20 ms, an ignored stop would
    // add about seven in the 150 ms below, well above the one that is tolerated.
    const size_t at_stop = a.size();
    std::this_thread::sleep_for(150ms);
    EXPECT_LE(a.size(), at_stop + 1) << "at most one answer already on its way";
    EXPECT_EQ(d.f().test_stops()[0].type, 309);
    // The start and the stop are both messages of type 309, so the device has seen two.
    EXPECT_EQ(d.count(309), 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, CommandModes, ::testing::ValuesIn(kModes), [](const auto& i) {
    std::string n = mode_name(i.param);
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
});

// Answers the device sends at once are never lost: the request is known
// before its message leaves.
TEST(Commands, InstantAnswersAreNeverLost)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    Answers a;
    ZTNetRemoteTestParam p = test_of(302, a);
    // The requests are sent without waiting between them, so many can be open at once. A single
    // lost answer leaves the count at 199 and the wait below runs its full ten seconds.
    const int n = 200;
    for (int i = 0; i < n; ++i)
        ASSERT_NE(ZTNetRemoteTestEx(d.conn, &p), 0u);
    EXPECT_EQ(a.wait(n, 10s), size_t(n));
}

// Hostile 723 answers: lengths beyond the payload or the items deliver
// nothing wrong and harm nothing (ASan watches).
TEST(Commands, HostileListAnswersHarmNothing)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    // Writes L and T as given and does not compute them, which lets a case state false lengths. An
    // honest T covers each item with its length word: two 8-byte records take 2 * (4 + 8) = 24.
    auto body = [](uint32_t L, uint32_t T, std::vector<std::pair<uint32_t, Bytes>> items) {
        Bytes b;
        put32(b, 0);
        put32(b, L);
        put32(b, 0);
        put32(b, T);
        for (auto& it : items) {
            put32(b, it.first);
            b.insert(b.end(), it.second.begin(), it.second.end());
        }
        return b;
    };
    struct Case {
        const char* name;
        Bytes payload;
        bool delivered;
        // Total bytes expected in the single callback. In "m beyond d" the first record claims 200
        // bytes, yet only the 8 its item holds are passed on, so the sum is 8 + 8 = 16.
        size_t joined;
    } cases[] = {
        {"L beyond", body(4000, 8, {}), false, 0},
        {"T zero", body(8, 0, {{8, record(8, 1)}}), false, 0},
        {"T beyond", body(8, 9000, {{8, record(8, 1)}}), true, 8},
        {"d beyond", body(8, 12, {{5000, record(8, 1)}}), false, 0},
        {"m beyond d", body(8, 24, {{8, Bytes{200, 0, 0, 0, 1, 1, 1, 1}}, {8, record(8, 2)}}), true, 16},
        {"d below 4", body(8, 8, {{2, Bytes{1, 2}}}), false, 0},
        {"two good", body(8, 24, {{8, record(8, 1)}, {8, record(8, 2)}}), true, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_devsim::Script s;
        s.payload = c.payload;
        d.f().script(211, s);
        Answers a;
        Bytes input = record(8, 0);
        ZTNetRemoteTestParam p = test_of(723, a, input.data());
        ASSERT_NE(ZTNetRemoteTestEx(d.conn, &p), 0u);
        ASSERT_TRUE(d.dev->wait_for_message(211, 2s, d.count(211)));
        // Absence can only be shown by letting time pass, so those cases use up the whole 300 ms.
        // The longer limit costs nothing when the answer comes, as the wait then ends early.
        size_t got = a.wait(1, c.delivered ? 3s : 300ms);
        EXPECT_EQ(got, c.delivered ? 1u : 0u);
        if (got) {
            EXPECT_EQ(a.got[0].second.size(), c.joined);
        }
    }
}

TEST(Commands, StopWithoutRecordOnlyForgets)
{
    Logged d(LoginMode::Scrambled);
    ASSERT_TRUE(d.up());
    zt_devsim::Script silent;
    // An unanswered test stays pending, so the stop below has something to forget.
    silent.silent = true;
    d.f().script(303, silent);
    Answers a;
    ZTNetRemoteTestParam p = test_of(303, a);
    uint32_t id = ZTNetRemoteTestEx(d.conn, &p);
    ASSERT_NE(id, 0u);
    // The result is 0 although the id is real: without the record no stop command can be sent, but
    // the pending test is dropped all the same.
    EXPECT_EQ(ZTNetRemoteTestStopEx(d.conn, nullptr, id), 0);
    EXPECT_EQ(ZTNetRemoteTestStopEx(d.conn, &p, 0), 0);
    EXPECT_EQ(ZTNetRemoteTestStopEx(nullptr, &p, id), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(d.count(303), 1) << "no stop command without a record";
    // A forgotten test is not completed when the connection ends.
    ZTNetConnectionStop(&d.conn);
    // Null callbacks are stored as entries too, so zero rules out a failure report as well as a
    // late answer.
    EXPECT_EQ(a.size(), 0u);
}

// A one-way command carries its input behind its length; a control request
// copies at most the capacity.
TEST(Commands, SimpleCommandAndControlRequest)
{
    Logged d(LoginMode::SrpOfb);
    ASSERT_TRUE(d.up());
    Bytes input = record(12, 0x77);
    ZTNetSimpleCmdParam s{};
    s.main_type = 700;
    s.sub_type = 3;
    // No length is passed beside the input; it is taken from the record's first word, here 12, and
    // sent in front of it, giving the 16 bytes checked below.
    s.input = input.data();
    EXPECT_EQ(ZTNetSimpleCmd(d.conn, &s), 1);
    ASSERT_TRUE(d.dev->wait_for_message(700, 2s));
    zt_devsim::Message m = d.last(700);
    EXPECT_EQ(m.sub, 3);
    ASSERT_EQ(m.payload.size(), 16u);
    EXPECT_EQ(get32(m.payload.data()), 12u);

    Bytes answer(40);
    for (size_t i = 0; i < answer.size(); ++i)
        answer[i] = uint8_t(i);
    // The handler holds answer by reference, so the vector must live as long as requests can
    // arrive. Type 803 matches no branch and serves as the unanswered request.
    d.dev->set_request_handler([&](const zt_devsim::Message& r) -> std::optional<zt_devsim::Reply> {
        if (r.type == 800)
            return zt_devsim::Reply{0, answer};
        if (r.type == 801)
            return zt_devsim::Reply{50, {}};
        if (r.type == 802)
            return zt_devsim::Reply{0, {}};
        return std::nullopt;
    });
    uint8_t out[24];
    // The fill marks untouched bytes: the answer has 40 bytes, the stated capacity is 16 and the
    // buffer has 24, so a copy that ignores the capacity changes out[16].
    std::memset(out, 0xCC, sizeof out);
    Bytes raw = {5, 6, 7};
    ZTNetReqControlParam c{};
    c.main_type = 800;
    c.input = raw.data();
    c.input_length = 3;
    c.output = out;
    c.output_capacity = 16;
    EXPECT_EQ(ZTNetReqControl(d.conn, &c), 1);
    EXPECT_EQ(Bytes(out, out + 16), Bytes(answer.begin(), answer.begin() + 16));
    EXPECT_EQ(out[16], 0xCC);
    // Unlike the one-way command, a control request sends its input as it is, without a length
    // word: three bytes in, three bytes out.
    EXPECT_EQ(d.last(800).payload, raw);
    c.main_type = 801;
    EXPECT_EQ(ZTNetReqControl(d.conn, &c), 0) << "a refusal is a failure here";
    c.main_type = 802;
    // An accepted request with an empty answer is still a success.
    EXPECT_EQ(ZTNetReqControl(d.conn, &c), 1);
    c.main_type = 803;
    c.timeout_ms = 200;
    EXPECT_EQ(ZTNetReqControl(d.conn, &c), 0) << "no answer";
}

// Has no lock because the tests read it right after ZTNetQueryLog returns, expecting the callback
// to be over by then. Each call with data replaces the earlier data, so calls is what reveals a
// delivery in several pieces.
struct LogSeen {
    Bytes data;
    int calls = 0;
    static void on(const void* p, uint32_t n, void* u)
    {
        auto* s = static_cast<LogSeen*>(u);
        ++s->calls;
        if (p)
            s->data.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    }
};

class LogModes : public ::testing::TestWithParam<LoginMode> {};

// The log query opens one connection of its own, with the session word and
// the condition, and hands the records as sent.
TEST_P(LogModes, QueryLogOnASideConnection)
{
    Logged d(GetParam());
    ASSERT_TRUE(d.up());
    Bytes records(3000);
    // The values wrap at 256 (index 37 gives 259, stored as 3), and neighbours differ, so lost or
    // shifted bytes break the comparison.
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = uint8_t(i * 7);
    d.f().set_log_records(records);
    ZTNetLogCondition cond{};
    const uint8_t start[8] = {0, 1, 2, 3, 4, 5, 0xEA, 0x07};
    const uint8_t end[8] = {0, 59, 59, 23, 28, 2, 0xEA, 0x07};
    std::memcpy(cond.start, start, 8);
    std::memcpy(cond.end, end, 8);
    cond.main_type = 3;
    cond.sub_type = 9;
    LogSeen seen;
    ZTNetQueryLogParam q{&cond, &seen, &LogSeen::on};
    const int before = d.dev->connections_accepted();
    ASSERT_EQ(ZTNetQueryLog(d.conn, &q), 1);
    EXPECT_EQ(d.dev->connections_accepted(), before + 1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.data, records);
    auto qs = d.f().log_queries();
    ASSERT_EQ(qs.size(), 1u);
    EXPECT_FALSE(qs[0].main);
    EXPECT_TRUE(qs[0].word_known);
    // The side connection has no login of its own; it must present the word granted to the login
    // on the main connection.
    EXPECT_EQ(qs[0].session_word, d.dev->logins().back().granted_session_word);
    // Compares the raw 24 bytes, so a swapped start and end or a changed unset byte would show.
    EXPECT_EQ(qs[0].condition, Bytes(reinterpret_cast<uint8_t*>(&cond), reinterpret_cast<uint8_t*>(&cond) + 24));
}

INSTANTIATE_TEST_SUITE_P(Modes, LogModes, ::testing::ValuesIn(kModes), [](const auto& i) {
    std::string n = mode_name(i.param);
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
});

// One LogSeen serves the failing calls, so a single check of its count shows that neither a
// refusal nor a closed connection reached the callback.
TEST(Commands, QueryLogFailures)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    ZTNetLogCondition cond{};
    LogSeen seen;
    ZTNetQueryLogParam q{&cond, &seen, &LogSeen::on};
    zt_devsim::Script refuse;
    refuse.ack = 6;
    d.f().script(328, refuse);
    EXPECT_EQ(ZTNetQueryLog(d.conn, &q), 0);
    d.f().script(328, zt_devsim::Script{0, 0, false, true, std::nullopt});
    EXPECT_EQ(ZTNetQueryLog(d.conn, &q), 0) << "closed without answer";
    // Without this the missing callback could seem to fail only because the device was still
    // scripted to close.
    d.f().clear_scripts();
    ZTNetQueryLogParam no_cb{&cond, &seen, nullptr};
    EXPECT_EQ(ZTNetQueryLog(d.conn, &no_cb), 0);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(ZTNetQueryLog(nullptr, &q), 0);
    EXPECT_EQ(ZTNetQueryLog(d.conn, nullptr), 0);

    // Not logged in: nothing opened.
    zt_devsim::DeviceConfig cfg;
    cfg.password = "other";
    Logged off(LoginMode::Plain, cfg);
    ASSERT_TRUE(off.status.wait(ZTNetMsgLoginPasswordError, 10s));
    // Taken after the failed login, whose own connection must not be counted.
    const int opened = off.dev->connections_accepted();
    EXPECT_EQ(ZTNetQueryLog(off.conn, &q), 0);
    EXPECT_EQ(off.dev->connections_accepted(), opened);
}

} // namespace
