// The logged-in session against the simulated device: heartbeat and loss,
// replies handed to their waiters and asynchronous requests by sequence,
// what a lost connection does to pending requests, and a hostile device.
// Runs with ZT_TIME_SCALE, so heartbeat periods and retry waits pass in a
// tenth.
#include "sdk_fixture.h"

#include "conn/dev_connection.h"
#include "HttpAPI/Net/src/zt_time_scale.h"

#include <atomic>
#include <memory>
#include <thread>

using namespace sdktest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::Faults;
using zt_devsim::HeartbeatFault;
using zt_devsim::Hostile;
using zt_devsim::LoginMode;

::testing::Environment* const sdk_env = ::testing::AddGlobalTestEnvironment(new SdkEnv);

namespace {

// Counts what the device has recorded since its last clear_records, so callers clear first when
// they want one phase only.
int count_type(const Device& dev, uint16_t type)
{
    int n = 0;
    for (const auto& m : dev.messages())
        n += m.type == type;
    return n;
}

// Everything an asynchronous reply callback was handed.
struct AsyncLog {
    std::mutex m;
    std::condition_variable cv;
    struct Call {
        uint32_t type;
        int ok;
        Bytes data;
        // Kept apart from data, because a null pointer and an empty reply both leave data empty,
        // and a lost connection is recognised by the null.
        bool null_data;
    };
    std::vector<Call> calls;
    void add(Call c)
    {
        {
            std::lock_guard<std::mutex> lk(m);
            calls.push_back(std::move(c));
        }
        cv.notify_all();
    }
    // Counts calls since the log was created, not since the last wait: after four calls, waiting
    // for one more means wait(5). More calls than n also satisfy it, so tests check the exact size
    // afterwards.
    bool wait(size_t n, std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] { return calls.size() >= n; });
    }
    // Returns a copy, so a test can walk the calls while callbacks are still adding to the log.
    std::vector<Call> get()
    {
        std::lock_guard<std::mutex> lk(m);
        return calls;
    }
};

// This callback form carries no success flag, so ok is recorded as -1. The bytes are copied, which
// keeps the log independent of the buffer once the callback returns.
void typed_cb(uint32_t type, const void* p, uint32_t n, void* user)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    static_cast<AsyncLog*>(user)->add({type, -1, b ? Bytes(b, b + n) : Bytes(), b == nullptr});
}

// This form is given no type, so 429 is filled in; it is registered only for requests of that
// type.
void json_cb(int ok, const void* p, uint32_t n, void* user)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    static_cast<AsyncLog*>(user)->add({429, ok, b ? Bytes(b, b + n) : Bytes(), b == nullptr});
}

// Builds a request whose head serves both to register it and to send it, since the reply is
// matched by the head's sequence number. The size is fixed at 4, so each send with this head must
// pass a four-byte body. The callback travels as a plain pointer, so kind and cb must agree: 0
// goes with typed_cb and 9 with json_cb. The log is held by address and must outlive the
// registration.
ZTNetAsyncRequest request(uint16_t type, uint16_t sub, uint32_t kind, void* cb, AsyncLog& log, uint8_t mode)
{
    ZTNetAsyncRequest r{};
    r.head = ztnet::make_head(type, sub, 4, mode);
    r.reply_kind = kind;
    r.reply_callback = cb;
    r.user = &log;
    r.single_reply = 1;
    return r;
}

// The four bytes are in the machine's own order. That is enough here, because the device's handler
// and the expected values are built with this same function.
Bytes word(uint32_t v)
{
    Bytes b(4);
    memcpy(b.data(), &v, 4);
    return b;
}

} // namespace

// Answered heartbeats keep the session; muted ones end it after more than
// four unanswered periods (about 25 s, scaled); it logs in again at once and
// stays once the device answers again.
TEST(NetSession, HeartbeatAnsweredMutedLostThenReconnected)
{
    DeviceConfig cfg;
    cfg.login = LoginMode::SrpGcm;
    Device dev(cfg);
    Recorder rec;
    ConnOptions o;
    o.auto_reconnect = true;
    Conn conn(dev.port(), rec, o);
    ASSERT_TRUE(rec.wait_status(101, 10s));
    // Two heartbeats are needed to compare their sequence numbers below.
    ASSERT_TRUE(dev.wait_for_message(32, 12s, 2));
    std::vector<uint32_t> seqs;
    for (const auto& m : dev.messages())
        if (m.type == 32) {
            EXPECT_EQ(m.sub, 0);
            EXPECT_EQ(m.size, 0u);
            EXPECT_EQ(m.wire_mode, 4);
            seqs.push_back(m.seq);
        }
    ASSERT_GE(seqs.size(), 2u);
    EXPECT_LT(seqs[0], seqs[1]);
    EXPECT_EQ(rec.count(3), 0);

    // Away from the moment a heartbeat arrives, so the switch is clean.
    std::this_thread::sleep_for(zt::scaled(1000ms));
    Faults f;
    f.heartbeat = HeartbeatFault::Mute;
    dev.set_faults(f);
    // Forgets the answered heartbeats, so the count after the loss covers the muted period alone.
    dev.clear_records();
    auto muted_at = clk::now();
    ASSERT_TRUE(rec.wait_status(3, 40s));
    auto lost_after = clk::now() - muted_at;
    // With a period of about 5 s, heartbeats go out roughly 4, 9, 14 and 19 s after the switch,
    // and the loss comes when the fifth is due, near 24 s. Both bounds are scaled like the
    // periods: at a tenth they are 1.8 s and 3.2 s. The 40 s wait above is real time and only a
    // cap.
    EXPECT_GT(lost_after, zt::scaled(18000ms));
    EXPECT_LT(lost_after, zt::scaled(32000ms));
    EXPECT_EQ(count_type(dev, 32), 4) << "the fifth heartbeat is not sent";

    f.heartbeat = HeartbeatFault::Answer;
    dev.set_faults(f);
    // The first login's 101 is still in the list, so the second login is the second occurrence.
    ASSERT_TRUE(rec.wait_status(101, 10s, 2));
    auto st = rec.statuses();
    // The whole list is compared, so an extra failed attempt between the loss and the new login
    // would show. 156 comes once, while 0, 1, 100, 101 repeat for each login.
    EXPECT_EQ(st, (std::vector<uint32_t>{156, 0, 1, 100, 101, 3, 0, 1, 100, 101})) << join(st);
    auto t = rec.status_times();
    // Index 5 is the loss (3) and index 6 the start of the next attempt (0). The 2 s are real
    // time, not scaled.
    EXPECT_LT(t[6] - t[5], 2s) << "a lost session reconnects at once";
    // Without this, heartbeats recorded earlier could satisfy the next wait and prove nothing
    // about the new session.
    dev.clear_records();
    ASSERT_TRUE(dev.wait_for_message(32, 12s, 2));
    EXPECT_EQ(rec.count(3), 1);
}

// A device that closes the connection on a heartbeat is lost at once.
TEST(NetSession, HeartbeatClosedIsLostAtOnce)
{
    Device dev(DeviceConfig{});
    Recorder rec;
    Conn conn(dev.port(), rec);
    ASSERT_TRUE(rec.wait_status(101, 10s));
    Faults f;
    // Set after the login, so the next heartbeat is what triggers the close.
    f.heartbeat = HeartbeatFault::Close;
    dev.set_faults(f);
    ASSERT_TRUE(rec.wait_status(3, 10s));
    // Automatic reconnect is off by default in ConnOptions, so no second login may follow the
    // loss.
    EXPECT_EQ(rec.count(101), 1);
}

// Concurrent synchronous requests each get the reply with their own
// sequence; asynchronous requests get theirs by sequence; a request type
// that stays registered receives every reply with its sequence.
TEST(NetSession, RepliesGoToTheirWaitersAndRequestsBySequence)
{
    DeviceConfig cfg;
    cfg.login = LoginMode::SrpOfb;
    Device dev(cfg);
    // Echo the request's payload behind its sequence number.
    dev.set_request_handler([](const zt_devsim::Message& m) -> std::optional<zt_devsim::Reply> {
        if (m.sub == 999)
            return std::nullopt;
        zt_devsim::Reply r;
        // The sequence in front ties the reply to one request: a waiter handed someone else's
        // reply sees a mismatch even if the rest is alike.
        r.payload = word(m.seq);
        r.payload.insert(r.payload.end(), m.payload.begin(), m.payload.end());
        return r;
    });
    Recorder rec;
    Conn conn(dev.port(), rec);
    ASSERT_TRUE(rec.wait_status(101, 10s));
    // The public handle is the DevConnection itself, which lets the test reach the request methods
    // directly.
    auto* dc = static_cast<DevConnection*>(conn.handle());
    const uint8_t mode = dc->message_mode();

    std::atomic<int> good{0};
    std::vector<std::thread> th;
    for (int i = 0; i < 8; ++i)
        th.emplace_back([&, i] {
            for (int k = 0; k < 5; ++k) {
                Bytes body = word(uint32_t(i * 100 + k));
                // Eight threads share two subtypes, 10 and 11, so type and subtype can't tell the
                // waiters apart and only the sequence can. The bodies differ as well: thread 7 in
                // round 4 sends 704.
                MsgHeadWrap h = ztnet::make_head(211, uint16_t(10 + i % 2), 4, mode);
                auto reply = std::make_unique<MsgBuf>();
                // A failed exchange is skipped, not reported here; it shows as a total below 40,
                // which is 8 threads times 5 rounds.
                if (!dc->SendAndWait(h, body.data(), *reply, 10000))
                    continue;
                Bytes want = word(h.Seq);
                want.insert(want.end(), body.begin(), body.end());
                const uint8_t* p = reply->payload();
                if (reply->head.Seq == h.Seq && reply->head.MsgSubType == h.MsgSubType &&
                    Bytes(p, p + reply->payload_len()) == want)
                    ++good;
            }
        });
    // The threads use locals of this test by reference and add to good, so they are joined before
    // the total is read.
    for (auto& t : th)
        t.join();
    EXPECT_EQ(good.load(), 40);

    AsyncLog log;
    ZTNetAsyncRequest a301 = request(301, 0, 0, reinterpret_cast<void*>(&typed_cb), log, mode);
    ZTNetAsyncRequest a429 = request(429, 0, 9, reinterpret_cast<void*>(&json_cb), log, mode);
    ZTNetAsyncRequest a309 = request(309, 0, 0, reinterpret_cast<void*>(&typed_cb), log, mode);
    for (auto* r : {&a301, &a429, &a309})
        ASSERT_TRUE(dc->AddAsyncRequest(*r));
    EXPECT_FALSE(dc->AddAsyncRequest(a301)) << "an equal request is refused";
    EXPECT_TRUE(dc->AddAsyncRequest(a309)) << "309 replaces its twin";
    Bytes body = word(77);
    ASSERT_TRUE(dc->SendMsg(a301.head, body.data()));
    ASSERT_TRUE(dc->SendMsg(a429.head, body.data()));
    ASSERT_TRUE(dc->SendMsg(a309.head, body.data()));
    // The same head again, so the same sequence number: both 309 replies carry identical bytes,
    // and the one registration must receive each of them.
    ASSERT_TRUE(dc->SendMsg(a309.head, body.data()));
    ASSERT_TRUE(log.wait(4, 10s)) << log.get().size();
    auto calls = log.get();
    // Exactly four calls: had the second 309 registration been added beside the first, each 309
    // reply would have been delivered twice.
    ASSERT_EQ(calls.size(), 4u);
    // The expected data is eight bytes, the request's sequence followed by the echoed 77. The
    // indexes below rely on replies being delivered in the order the requests were sent.
    Bytes w301 = word(a301.head.Seq), w429 = word(a429.head.Seq), w309 = word(a309.head.Seq);
    for (Bytes* w : {&w301, &w429, &w309})
        w->insert(w->end(), body.begin(), body.end());
    EXPECT_EQ(calls[0].type, 301u);
    EXPECT_EQ(calls[0].data, w301);
    EXPECT_EQ(calls[1].ok, 1);
    EXPECT_EQ(calls[1].data, w429);
    EXPECT_EQ(calls[2].type, 309u);
    EXPECT_EQ(calls[2].data, w309);
    EXPECT_EQ(calls[3].data, w309);
    // 301 and the single-reply 429 are gone; a repeat is dropped. 309 stays
    // until its owner removes it.
    ASSERT_TRUE(dc->SendMsg(a301.head, body.data()));
    // request() sets single_reply for 309 too, yet this type stays registered after its replies.
    ASSERT_TRUE(dc->SendMsg(a309.head, body.data()));
    ASSERT_TRUE(log.wait(5, 5s));
    // Leaves time for a stray 301 call to turn up before the count is checked.
    std::this_thread::sleep_for(300ms);
    calls = log.get();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[4].type, 309u);
    // The log is declared after the connection and so is destroyed first; a 309 request still
    // registered would then point at a dead log.
    dc->RemoveAsyncRequest(a309.head.Seq, true);
}

// A sequence number already taken by a pending request of another type is
// refused: the first request keeps it and gets its reply.
TEST(NetSession, ATakenSequenceIsRefusedAndTheFirstRequestKept)
{
    Device dev(DeviceConfig{});
    dev.set_request_handler([](const zt_devsim::Message& m) -> std::optional<zt_devsim::Reply> {
        zt_devsim::Reply r;
        r.payload = word(m.seq);
        return r;
    });
    Recorder rec;
    Conn conn(dev.port(), rec);
    ASSERT_TRUE(rec.wait_status(101, 10s));
    auto* dc = static_cast<DevConnection*>(conn.handle());
    const uint8_t mode = dc->message_mode();
    AsyncLog log;
    ZTNetAsyncRequest first = request(301, 0, 0, reinterpret_cast<void*>(&typed_cb), log, mode);
    ZTNetAsyncRequest other = request(367, 0, 0, reinterpret_cast<void*>(&typed_cb), log, mode);
    // Each head comes with its own sequence number, so the clash has to be forced.
    other.head.Seq = first.head.Seq;
    ASSERT_TRUE(dc->AddAsyncRequest(first));
    EXPECT_FALSE(dc->AddAsyncRequest(other)) << "not stored, so not reported as stored";
    // Four zero bytes, matching the size request() put into the head.
    ASSERT_TRUE(dc->SendMsg(first.head, "\0\0\0\0"));
    ASSERT_TRUE(log.wait(1, 10s));
    // One call is already in; the pause gives a wrong second one time to arrive.
    std::this_thread::sleep_for(200ms);
    auto calls = log.get();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].type, 301u);
    EXPECT_EQ(calls[0].data, word(first.head.Seq));
}

// A lost connection completes pending requests as failures, never as
// success, and wakes synchronous waiters at once.
TEST(NetSession, LostConnectionFailsPendingRequestsAndWaiters)
{
    DeviceConfig cfg;
    cfg.login = LoginMode::SrpGcm;
    Device dev(cfg);
    // The device takes requests but never replies, so they are all still pending when the
    // connection drops.
    dev.set_request_handler([](const zt_devsim::Message&) -> std::optional<zt_devsim::Reply> { return std::nullopt; });
    Recorder rec;
    Conn conn(dev.port(), rec);
    ASSERT_TRUE(rec.wait_status(101, 10s));
    auto* dc = static_cast<DevConnection*>(conn.handle());
    const uint8_t mode = dc->message_mode();

    AsyncLog log;
    // Three types, because each reports the loss in its own way: 429 with ok 0 and no data, 367
    // with a full-size answer holding an error code, 301 with a null pointer.
    ZTNetAsyncRequest r429 = request(429, 0, 9, reinterpret_cast<void*>(&json_cb), log, mode);
    ZTNetAsyncRequest r367 = request(367, 0, 0, reinterpret_cast<void*>(&typed_cb), log, mode);
    ZTNetAsyncRequest r301 = request(301, 0, 0, reinterpret_cast<void*>(&typed_cb), log, mode);
    for (auto* r : {&r429, &r367, &r301}) {
        ASSERT_TRUE(dc->AddAsyncRequest(*r));
        ASSERT_TRUE(dc->SendMsg(r->head, "\0\0\0\0"));
    }
    // result starts as true, so the check below passes only if SendAndWait really returned false.
    std::atomic<bool> waited{false}, result{true};
    std::thread waiter([&] {
        MsgHeadWrap h = ztnet::make_head(211, 999, 0, mode);
        auto reply = std::make_unique<MsgBuf>();
        // The 20 s timeout is well above the 5 s limit checked after the join, so running into the
        // timeout can't pass for being woken by the loss.
        result = dc->SendAndWait(h, nullptr, *reply, 20000);
        waited = true;
    });
    // Once the device has this request the waiter's message is out, and the three asynchronous
    // ones were sent before its thread started. Dropping earlier could fail the send and leave the
    // wait untested.
    ASSERT_TRUE(dev.wait_for_message(211, 5s));
    auto t0 = clk::now();
    dev.drop_connections();
    ASSERT_TRUE(log.wait(3, 10s));
    waiter.join();
    EXPECT_LT(clk::now() - t0, 5s);
    EXPECT_FALSE(result.load());
    for (const auto& c : log.get()) {
        SCOPED_TRACE(c.type);
        if (c.type == 429) {
            EXPECT_EQ(c.ok, 0);
            EXPECT_TRUE(c.null_data);
        } else if (c.type == 367) {
            ASSERT_EQ(c.data.size(), 72u);
            // The code is in bytes 4 to 7 of the answer, copied out because a byte buffer promises
            // no alignment for a 32-bit read.
            uint32_t code;
            memcpy(&code, c.data.data() + 4, 4);
            EXPECT_NE(code, 0u) << "a lost connection is not a successful answer";
        } else {
            EXPECT_EQ(c.type, 301u);
            EXPECT_TRUE(c.null_data);
        }
    }
    EXPECT_TRUE(rec.wait_status(3, 5s));
}

// Malformed lengths from the device, at login and in a running session: the
// SDK fails the exchange, reports it, and stays sound (this runs under
// AddressSanitizer and UndefinedBehaviorSanitizer).
TEST(NetSession, HostileDeviceNeverCrashesTheSdk)
{
    struct Case {
        LoginMode mode;
        Hostile hostile;
        bool at_login;
    };
    std::vector<Case> cases;
    // Three faults in four modes, each at login and in session, make 24 cases. EnvelopeBlockLength
    // is tried in the two SRP modes only and adds 4, so 28 in all.
    for (Hostile h : {Hostile::OversizeMessage, Hostile::TruncatedMessage, Hostile::OversizeExtension,
                      Hostile::EnvelopeBlockLength})
        for (LoginMode m : {LoginMode::Plain, LoginMode::Scrambled, LoginMode::SrpOfb, LoginMode::SrpGcm})
            for (bool at_login : {true, false})
                if (h != Hostile::EnvelopeBlockLength || m == LoginMode::SrpOfb || m == LoginMode::SrpGcm)
                    cases.push_back({m, h, at_login});
    using Run = DeviceRun;
    // The connections all start before the first wait, so their delays overlap. Each run holds its
    // recorder through a pointer, so growth of the vector moves the runs but not the recorder
    // whose address the callbacks were given.
    std::vector<Run> runs;
    for (const Case& c : cases) {
        DeviceConfig cfg;
        cfg.login = c.mode;
        Faults f;
        f.hostile = c.hostile;
        ConnOptions o;
        // Needed for the last loop, which expects each connection to log in by itself once its
        // device behaves.
        o.auto_reconnect = true;
        // Faults passed here are set before the connection starts, so even its first login meets
        // them; a null pointer leaves the device healthy for now.
        runs.push_back(start_device_run(cfg, c.at_login ? &f : nullptr, o));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Run& r = runs[i];
        SCOPED_TRACE(std::string(zt_devsim::login_mode_name(c.mode)) + " hostile " + std::to_string(int(c.hostile)) +
                     (c.at_login ? " at login" : " in session"));
        if (c.at_login) {
            EXPECT_TRUE(r.rec->wait_status(105, 30s)) << join(r.rec->statuses());
            // A malformed login exchange must not be taken for a success at any attempt.
            EXPECT_EQ(r.rec->count(101), 0);
        } else {
            // The session must be up before the fault is set, or the case would turn into a login
            // case. After the loss the fault stays on, so reconnecting can't succeed until it is
            // cleared below.
            ASSERT_TRUE(r.rec->wait_status(101, 10s)) << join(r.rec->statuses());
            Faults f;
            f.hostile = c.hostile;
            r.dev->set_faults(f);
            // The next heartbeat's answer is malformed.
            EXPECT_TRUE(r.rec->wait_status(3, 30s)) << join(r.rec->statuses());
        }
    }
    // Healthy again: the connections that kept trying log in.
    for (auto& r : runs)
        r.dev->set_faults(Faults{});
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // A case that failed at login needs its first 101. One that failed in session already has
        // a 101 from before the fault, so it must reach two.
        EXPECT_TRUE(runs[i].rec->wait_status(101, 30s, cases[i].at_login ? 1 : 2)) << join(runs[i].rec->statuses());
    }
}
