// Live streams against the device simulator on 127.0.0.1: its own packing
// code on the device side, so a wrong byte on either side shows. Runs with
// ZT_TIME_SCALE: the read timer and the reconnect pause are shortened alike.
#include "fake_device.h" // make_frame only
#include "zt_net_log.h"
#include "preview_sink.h"

#include "HttpAPI/Net/src/zt_net_log.h"
#include "HttpAPI/Net/src/zt_time_scale.h"
#include "util/net_log.h"
#include "zt_test_env.h"

#include <zt_devsim/devsim.h>

#include <fstream>
#include <sstream>

using namespace std::chrono_literals;
using clk = std::chrono::steady_clock;

namespace {

// Ten frames, no two equal, so that comparing by position shows a lost, repeated or swapped one.
// make_frame puts 40 bytes in front of the data, which gives whole frames of 41 to 300040 bytes;
// those of 41 and 42 bytes are shorter than the 50 set as partial_bytes in sim_config.
std::vector<std::string> test_frames()
{
    std::vector<std::string> f;
    const size_t sizes[] = {1, 23, 100, 1400, 5000, 70000, 300000, 64, 2};
    int n = 0;
    for (size_t s : sizes) {
        f.push_back(fake::make_frame(n == 0 ? 'I' : 'P', n, 1700000000000000ull + n * 40000ull, s, unsigned(n)));
        ++n;
    }
    // Its time lies halfway between frames 0 and 1, though it is sent last: delivery must follow
    // the order sent, not the times.
    f.push_back(fake::make_frame('A', 0, 1700000000020000ull, 320, 99));
    return f;
}

std::vector<zt_devsim::Bytes> as_bytes(const std::vector<std::string>& frames)
{
    std::vector<zt_devsim::Bytes> out;
    for (const auto& f : frames)
        out.emplace_back(f.begin(), f.end());
    return out;
}

// The simulator knows kTestKey under "dev-key-id", the id the tests later expect in the first
// hello. Only the payload mode varies by argument; faults are set on the device afterwards.
zt_devsim::DeviceConfig sim_config(zt_devsim::StreamCrypt crypt = zt_devsim::StreamCrypt::Full)
{
    zt_devsim::DeviceConfig cfg;
    cfg.stream_keys["dev-key-id"] = kTestKey;
    cfg.stream_crypt = crypt;
    cfg.partial_bytes = 50;
    cfg.fps = 100;
    return cfg;
}

double seconds(clk::duration d) { return std::chrono::duration<double>(d).count(); }

// s seconds of the client's own timers, as scaled for this run.
double scaled_s(double s) { return s / zt::time_scale(); }

} // namespace

// One payload mode to run. crypt sets how the simulator treats media payloads. version goes into
// the client's request, where "v1" means message bodies in clear, so clear_v1 combines Full with
// clear bodies. relay adds login_type_zt_p2p to the request.
struct SimDeliveryCase {
    const char* name;
    zt_devsim::StreamCrypt crypt;
    const char* version;
    bool relay;
};

void PrintTo(const SimDeliveryCase& c, std::ostream* os) { *os << c.name; }

class SimLiveDelivery : public ::testing::TestWithParam<SimDeliveryCase> {};

// Every frame the simulator sends arrives byte for byte and in order, with
// the statuses in order; the hello carries the key id.
TEST_P(SimLiveDelivery, FramesAndStatuses)
{
    const SimDeliveryCase c = GetParam();
    const auto frames = test_frames();
    zt_devsim::Device dev(sim_config(c.crypt));
    dev.set_frames(as_bytes(frames));
    sink s;
    auto req = s.request(preview_json(dev.port(), c.relay ? ",\"login_type_zt_p2p\":true" : "", c.version));
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    // Twice round the device's loop.
    ASSERT_TRUE(s.wait_frames(2 * frames.size()));
    EXPECT_EQ(zt_net_stop_preview(w), 0);

    {
        std::lock_guard<std::mutex> l(s.m);
        // Frames may go on arriving between the wait and the stop, so the count is a lower bound
        // and the loop checks the extra ones too: with ten frames, number 23 must equal frame 3.
        ASSERT_GE(s.frames.size(), 2 * frames.size());
        for (size_t i = 0; i < s.frames.size(); ++i)
            ASSERT_TRUE(s.frames[i] == frames[i % frames.size()]) << "frame " << i << " differs";
        // The frame status comes once per connection, not once per frame: at least twenty frames
        // arrived, yet it stands here one time.
        std::vector<std::string> want = {status("start open stream", 7), status("open stream success", 7),
                                         status("network frame arrieved", 7), status("network closed", 7)};
        EXPECT_EQ(s.statuses, want);
    }
    auto st = dev.streams();
    ASSERT_EQ(st.size(), 1u);
    EXPECT_TRUE(st[0].hello_used_key_id);
    EXPECT_EQ(st[0].key_id, "dev-key-id");
    EXPECT_EQ(st[0].clear_bodies, std::string(c.version) == "v1");
    EXPECT_EQ(st[0].open_type, 1);
    EXPECT_EQ(st[0].open_result, 200);
    EXPECT_NE(st[0].open_body.find("Substream"), std::string::npos) << st[0].open_body;
    EXPECT_EQ(st[0].relay_tag, c.relay ? "preview_ch_3" : "");
}

INSTANTIATE_TEST_SUITE_P(Payloads, SimLiveDelivery,
                         ::testing::Values(SimDeliveryCase{"full", zt_devsim::StreamCrypt::Full, "v0", false},
                                           SimDeliveryCase{"partial", zt_devsim::StreamCrypt::Partial, "v0", false},
                                           SimDeliveryCase{"clear_payload", zt_devsim::StreamCrypt::None, "v0", false},
                                           SimDeliveryCase{"clear_v1", zt_devsim::StreamCrypt::Full, "v1", false},
                                           SimDeliveryCase{"relayed", zt_devsim::StreamCrypt::Full, "v0", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One fault and what it must leave behind. statuses holds the bare texts, wrapped by status() in
// the test, and must be complete, since the comparison is exact.
struct SimFailureCase {
    const char* name;
    zt_devsim::Faults faults;
    std::vector<std::string> statuses;
    const char* log_text; // expected in the log
};

void PrintTo(const SimFailureCase& c, std::ostream* os) { *os << c.name; }

class SimLiveFailure : public ::testing::TestWithParam<SimFailureCase> {};

// A device fault ends the connection with its statuses, in order.
TEST_P(SimLiveFailure, EndsConnection)
{
    const SimFailureCase& c = GetParam();
    FailureLog log(std::string("transport_sim_failure_") + c.name);
    zt_devsim::Device dev(sim_config());
    dev.set_faults(c.faults);
    sink s;
    // Reconnection is off, so the status list stays finite and connections_accepted() must stay at
    // 1.
    auto req = s.request(preview_json(dev.port(), ",\"auto connect\":0"));
    zt_test::capture_net_log();
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(s.wait_status("network closed"));
    // Leaves time for a late status or a second connection to show up; without it the exact checks
    // below could pass too early.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(zt_net_stop_preview(w), 0);
    zt_test::captured_net_log();
    log.close();
    EXPECT_NE(log.text().find(c.log_text), std::string::npos) << log.text();
    std::vector<std::string> want;
    for (const auto& t : c.statuses)
        want.push_back(status(t, 7));
    EXPECT_EQ(s.snapshot(), want);
    // None of these faults may let a frame through, not even wrong_tag and oversize_prefix, where
    // the open itself succeeds.
    EXPECT_TRUE(s.frames.empty());
    EXPECT_EQ(dev.connections_accepted(), 1);
}

namespace {
zt_devsim::Faults bad_tag()
{
    zt_devsim::Faults f;
    f.stream_bad_tag = true;
    return f;
}
zt_devsim::Faults open_result(int r)
{
    zt_devsim::Faults f;
    f.stream_open_result = r;
    return f;
}
zt_devsim::Faults oversize()
{
    zt_devsim::Faults f;
    f.stream_oversize_prefix = true;
    return f;
}
} // namespace

// The open reply decides the statuses: a wrong tag or an oversized prefix strikes after "open
// stream success", while result 401 gives two statuses, "open stream failed" and "id not found",
// before the close.
INSTANTIATE_TEST_SUITE_P(
    DeviceFaults, SimLiveFailure,
    ::testing::Values(
        SimFailureCase{"wrong_tag", bad_tag(),
                       {"start open stream", "open stream success", "network closed"},
                       "decript_error"},
        SimFailureCase{"result_401", open_result(401),
                       {"start open stream", "open stream failed", "id not found", "network closed"},
                       "result(401) is not equal to 200"},
        SimFailureCase{"oversize_prefix", oversize(), {"start open stream", "open stream success", "network closed"},
                       "head_size_too_big"}),
    [](const auto& info) { return std::string(info.param.name); });

// A simulator that goes silent after its open reply is dropped by the read
// timer; the client reconnects every 5 s and greets with the session id.
TEST(SimReconnect, SilentAfterOpenDroppedThenReconnectsWithSessionId)
{
    zt_devsim::Device dev(sim_config());
    zt_devsim::Faults mute;
    mute.stream_silent_after_open = true;
    dev.set_faults(mute);
    sink s;
    auto req = s.request(preview_json(dev.port()));
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(s.wait_status("network closed", 1, 45s));
    // Talk again: the next connection streams, then is cut once more.
    dev.set_faults(zt_devsim::Faults());
    // The faults have to be cleared within the reconnect pause: a second connection that still
    // went silent would add statuses that want does not list.
    ASSERT_TRUE(s.wait_frames(1, 20s));
    dev.drop_connections();
    // Counts run over the whole test. The third "start open stream" and the second "network frame
    // arrieved" both belong to the third connection, as the silent first one gave no frame.
    ASSERT_TRUE(s.wait_status("start open stream", 3, 20s));
    ASSERT_TRUE(s.wait_status("network frame arrieved", 2, 20s));
    zt_net_stop_preview(w);

    std::vector<std::string> st;
    std::vector<clk::time_point> at;
    {
        // Texts and times are copied under one lock, so that at[i] is the time of st[i].
        std::lock_guard<std::mutex> l(s.m);
        st = s.statuses;
        at = s.status_times;
    }
    std::vector<std::string> want = {status("start open stream", 7),      status("open stream success", 7),
                                     status("network closed", 7),         status("start open stream", 7),
                                     status("open stream success", 7),    status("network frame arrieved", 7),
                                     status("network closed", 7),         status("start open stream", 7),
                                     status("open stream success", 7),    status("network frame arrieved", 7)};
    // Stopping adds a further "network closed", so only the first ten entries are compared. The
    // length check also guards the indexing below, which reaches at[7].
    ASSERT_GE(st.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(st.begin(), st.begin() + long(want.size())), want);
    // Silent from the open reply until the read timer's check.
    const double silent = seconds(at[2] - at[1]);
    // With a time scale of 10, the bounds of 14 and 36 s become 1.4 and 3.6 s.
    EXPECT_GE(silent, scaled_s(14.0));
    EXPECT_LE(silent, scaled_s(36.0));
    // Entries 2 and 6 of want are the two "network closed" statuses, and the entry after each is
    // the next "start open stream". The difference is the reconnect pause, first after the read
    // timer's drop, then after the cut by drop_connections.
    for (size_t closed : {size_t(2), size_t(6)}) {
        const double wait = seconds(at[closed + 1] - at[closed]);
        EXPECT_GE(wait, scaled_s(4.5)) << closed;
        EXPECT_LE(wait, scaled_s(8.0)) << closed;
    }

    auto streams = dev.streams();
    ASSERT_GE(streams.size(), 3u);
    EXPECT_TRUE(streams[0].hello_used_key_id);
    EXPECT_EQ(streams[0].key_id, "dev-key-id");
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_FALSE(streams[i].hello_used_key_id) << i;
        EXPECT_EQ(streams[i].key_id, "") << i;
        EXPECT_EQ(streams[i].session_id.rfind("sim-session-", 0), 0u) << streams[i].session_id;
        EXPECT_EQ(streams[i].session_id, streams[1].session_id) << i;
        EXPECT_EQ(streams[i].open_result, 200) << i;
    }
    // Heartbeats went out while the simulator was silent.
    EXPECT_GE(streams[0].heartbeats, 2);
}

// Whatever a step of the connection throws ends that connection, never the
// process; with reconnection on the stream comes back.
TEST(SimLiveClient, ThrowInsideAHandlerEndsOnlyTheConnection)
{
    zt_devsim::Device dev(sim_config());
    // Behaves as sink except that the first data callback throws. calls runs on across
    // connections, so the reconnected stream is delivered normally.
    struct thrower : sink {
        std::atomic<int> calls{0};
        static bool on_data(const char* data, int length, void* user)
        {
            auto* self = static_cast<thrower*>(user);
            if (self->calls++ == 0)
                throw std::runtime_error("owner failed");
            return sink::on_data(data, length, user);
        }
    } s;
    auto req = s.request(preview_json(dev.port()));
    // Only the callback is replaced; the user pointer stays as request() set it, and both
    // thrower::on_data and sink::on_data work on it.
    req.data_callback = &thrower::on_data;
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(s.wait_status("network closed"));
    ASSERT_TRUE(s.wait_frames(1, 20s)); // the reconnected stream delivers
    EXPECT_EQ(zt_net_stop_preview(w), 0);
    auto st = s.snapshot();
    // The frame status is sent before the frame reaches the owner, so it appears although the
    // callback threw. More statuses may follow the fifth, hence the comparison of the front only.
    std::vector<std::string> want = {status("start open stream", 7), status("open stream success", 7),
                                     status("network frame arrieved", 7), status("network closed", 7),
                                     status("start open stream", 7)};
    ASSERT_GE(st.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(st.begin(), st.begin() + long(want.size())), want);
    EXPECT_GE(dev.connections_accepted(), 2);
}

// A pause ends the stream and keeps the wrapper; a resume greets with the
// session id of the paused stream.
TEST(SimLiveClient, PauseAndResumeKeepTheSession)
{
    zt_devsim::Device dev(sim_config());
    sink s;
    const std::string json = preview_json(dev.port());
    auto req = s.request(json);
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(s.wait_frames(1));
    EXPECT_EQ(zt_net_pause_preview(w), 0);
    EXPECT_EQ(zt_net_pause_preview(w), -1); // no client any more
    // The close has been reported by the time pause returns, and the refused second pause adds no
    // other.
    EXPECT_EQ(s.count_locked("network closed"), 1u);
    // A null wrapper gives -5 and leaves the real one alone: the next call resumes it with the
    // same request.
    EXPECT_EQ(zt_net_resume_preview(nullptr, &req), -5);
    EXPECT_EQ(zt_net_resume_preview(w, &req), 0);
    ASSERT_TRUE(s.wait_status("network frame arrieved", 2));
    EXPECT_EQ(zt_net_stop_preview(w), 0);

    auto st = dev.streams();
    // Pause and resume make two streams on the device: the first hello uses the key id, the second
    // the session id in its place.
    ASSERT_EQ(st.size(), 2u);
    EXPECT_TRUE(st[0].hello_used_key_id);
    EXPECT_FALSE(st[1].hello_used_key_id);
    EXPECT_EQ(st[1].session_id.rfind("sim-session-", 0), 0u) << st[1].session_id;
    EXPECT_EQ(st[1].open_result, 200);
    EXPECT_EQ(s.snapshot().back(), status("network closed", 7));
}

// A simulator that accepts but never answers the hello is dropped by the
// read timer; "auto connect" false makes no new attempt.
TEST(SimReconnect, HelloNeverAnsweredIsDroppedByReadTimer)
{
    zt_devsim::Device dev(sim_config());
    zt_devsim::Faults mute;
    mute.stream_mute_hello = true;
    dev.set_faults(mute);
    sink s;
    auto req = s.request(preview_json(dev.port(), ",\"auto connect\":false"));
    clk::time_point started = clk::now();
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(s.wait_status("network closed", 1, 30s));
    const double after = seconds(clk::now() - started);
    EXPECT_GE(after, scaled_s(14.0));
    EXPECT_LE(after, scaled_s(24.0));
    // Longer than the 5 s reconnect pause and scaled like it, so that an unwanted second attempt
    // would be counted below.
    std::this_thread::sleep_for(zt::scaled(6000ms));
    EXPECT_EQ(dev.connections_accepted(), 1);
    zt_net_stop_preview(w);
    // No "open stream success" here: without an answer to its hello the client gets no stream
    // open.
    EXPECT_EQ(s.snapshot(), (std::vector<std::string>{status("start open stream", 7), status("network closed", 7)}));
    ASSERT_EQ(dev.streams().size(), 1u);
    EXPECT_TRUE(dev.streams()[0].hello_used_key_id);
}
