// Two-way talk against the simulator: each mode's open request, audio both
// ways byte for byte (packs, V1 frames, encrypted V1 frames), the
// half-duplex keep-alive, the busy refusal, frames handed in before the open (dropped),
// the stream protocol to the device and to a channel, and sending while the
// session ends.
#include "media_fixture.h"

#include "HttpAPI/Net/src/zt_time_scale.h"

using namespace mediatest;
using livetest::Connection;
using zt_devsim::Device;
using zt_devsim::LoginMode;
using zt_devsim::MediaFaults;

namespace {

struct Talker {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Bytes> frames;
    std::vector<uint32_t> statuses;
    std::vector<std::string> texts;

    static void on_data(void* f, uint32_t len, void* user)
    {
        auto* t = static_cast<Talker*>(user);
        std::lock_guard<std::mutex> lk(t->m);
        auto* p = static_cast<const uint8_t*>(f);
        t->frames.emplace_back(p, p + len);
        t->cv.notify_all();
    }
    static void on_status(uint32_t id, void* user)
    {
        auto* t = static_cast<Talker*>(user);
        std::lock_guard<std::mutex> lk(t->m);
        t->statuses.push_back(id);
        t->cv.notify_all();
    }
    static void on_text(const char* s, void* user)
    {
        auto* t = static_cast<Talker*>(user);
        std::lock_guard<std::mutex> lk(t->m);
        t->texts.push_back(s ? s : "");
        t->cv.notify_all();
    }
    ZTNetDualtalkParam record(uint8_t protocol, uint8_t full, uint8_t analogue, uint32_t channel)
    {
        ZTNetDualtalkParam p;
        std::memset(&p, 0, sizeof p);
        p.data_callback = &Talker::on_data;
        p.status_callback = &Talker::on_status;
        p.http_status_callback = &Talker::on_text;
        p.user = this;
        p.talk_protocol = protocol;
        p.full_duplex = full;
        p.analogue_audio = analogue;
        p.channel = channel;
        return p;
    }
    bool wait(const std::function<bool()>& ready, std::chrono::milliseconds t = 15s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, ready);
    }
    size_t frame_count()
    {
        std::lock_guard<std::mutex> lk(m);
        return frames.size();
    }
};

// One G.711 A-law talk frame of 160 samples, its bytes telling it apart.
Bytes audio_frame(int n)
{
    Bytes f(40 + 160, 0);
    std::memcpy(f.data(), "ZTFm", 4);
    f[4] = 'A';
    f[5] = 1;
    std::memcpy(f.data() + 8, &n, 4);
    uint32_t len = 160;
    std::memcpy(f.data() + 12, &len, 4);
    for (size_t i = 0; i < 160; ++i)
        f[40 + i] = uint8_t(n * 7 + i);
    return f;
}

struct Mode {
    const char* name;
    uint8_t protocol, full, analogue;
    uint16_t type;
    bool delivers;
};

const Mode kModes[] = {
    {"half duplex", 1, 0, 0, 142, false},
    {"full duplex", 1, 1, 0, 143, true},
    {"analogue audio", 0, 0, 1, 145, true},
    {"old mode", 0, 0, 0, 141, true},
};

class TalkModes : public ::testing::TestWithParam<LoginMode> {};

} // namespace

TEST_P(TalkModes, EachModeOpensAndCarriesAudioBothWays)
{
    Device dev(sim(GetParam()));
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const uint32_t word = dev.logins().back().granted_session_word;
    size_t seen = 0;
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        Talker t;
        // A channel per mode: the device may still be closing the last talk.
        const uint32_t channel = uint32_t(2 + seen);
        ZTNetDualtalkParam rec = t.record(m.protocol, m.full, m.analogue, channel);
        void* h = ZTNetStartDualtalk(conn.handle, &rec);
        StopGuard guard{&h, ZTNetStopDualtalk};
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(wait_sessions(dev, m.type, 1));
        auto s = sessions_of(dev, m.type).back();
        ASSERT_EQ(s.result, 0);
        if (m.type == 141) {
            ASSERT_EQ(s.open_payload.size(), 4u);
            EXPECT_EQ(u32(s.open_payload.data()), word);
        } else {
            ASSERT_EQ(s.open_payload.size(), 16u);
            EXPECT_EQ(u32(s.open_payload.data()), 16u);
            EXPECT_EQ(u32(s.open_payload.data() + 4), word);
            EXPECT_EQ(u32(s.open_payload.data() + 8), channel);
        }
        // The opened flag is set just after the reply: give it a moment.
        std::this_thread::sleep_for(100ms);
        std::vector<Bytes> sent;
        for (int i = 0; i < 5; ++i) {
            sent.push_back(audio_frame(i));
            EXPECT_EQ(ZTNetSendDualtalkData(h, sent.back().data()), 0);
        }
        ASSERT_TRUE(dev.media_sessions().wait(
            [&](const auto& v) {
                for (auto& x : v)
                    if (x.open_type == m.type && x.audio_received.size() >= 5)
                        return true;
                return false;
            },
            10s));
        if (m.delivers) {
            ASSERT_TRUE(t.wait([&] { return t.frames.size() >= 5; })) << "the device's audio arrives";
        } else {
            // Half duplex: the keep-alive (every 5 s, scaled) and no audio.
            ASSERT_TRUE(dev.media_sessions().wait(
                [&](const auto& v) {
                    for (auto& x : v)
                        if (x.open_type == m.type && x.keepalives_received >= 1)
                            return true;
                    return false;
                },
                10s));
        }
        ZTNetStopDualtalk(&h);
        EXPECT_EQ(h, nullptr);
        if (m.delivers) {
            // The simulator records a unit once it is written: the last one
            // received may be recorded a moment later.
            size_t received = 0;
            {
                std::lock_guard<std::mutex> lk(t.m);
                received = t.frames.size();
            }
            EXPECT_TRUE(dev.media_sessions().wait(
                [&](const auto& v) {
                    const zt_devsim::MediaSession* last = nullptr;
                    for (auto& x : v)
                        if (x.open_type == m.type)
                            last = &x;
                    return last && last->sent.size() >= received;
                },
                10s));
        }
        s = sessions_of(dev, m.type).back();
        ASSERT_GE(s.audio_received.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(s.audio_received[i], sent[i]) << "frame " << i << " byte for byte";
        EXPECT_EQ(s.v1, GetParam() == LoginMode::SrpGcm);
        EXPECT_FALSE(s.audio_was_encrypted) << "clear unless the device asks";
        std::lock_guard<std::mutex> lk(t.m);
        if (m.delivers) {
            auto sent_units = s.sent;
            ASSERT_GE(sent_units.size(), t.frames.size());
            for (size_t i = 0; i < t.frames.size(); ++i)
                EXPECT_EQ(zt_devsim::payload_digest(t.frames[i].data() + 40, t.frames[i].size() - 40),
                          sent_units[i].digest);
        } else {
            EXPECT_TRUE(t.frames.empty()) << "half duplex delivers nothing";
        }
        EXPECT_EQ(t.statuses.back(), uint32_t(ZTNetMsgDualtalkClosed));
        ++seen;
    }
    EXPECT_EQ(seen, 4u);
}

INSTANTIATE_TEST_SUITE_P(Logins, TalkModes, ::testing::Values(LoginMode::Plain, LoginMode::SrpGcm),
                         [](const auto& i) { return std::string(i.param == LoginMode::Plain ? "Plain" : "SrpGcm"); });

TEST(Talk, EncryptedV1AudioWhenTheDeviceAsks)
{
    Device dev(sim(LoginMode::SrpGcm));
    MediaFaults f;
    f.talk_encrypt_frames = true;
    dev.media_sessions().set_faults(f);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    Talker t;
    ZTNetDualtalkParam rec = t.record(1, 1, 0, 0);
    void* h = ZTNetStartDualtalk(conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopDualtalk};
    ASSERT_TRUE(wait_sessions(dev, 143, 1));
    std::this_thread::sleep_for(100ms);
    Bytes a = audio_frame(9);
    ZTNetSendDualtalkData(h, a.data());
    ASSERT_TRUE(dev.media_sessions().wait(
        [&](const auto& v) { return !v.empty() && !v.back().audio_received.empty(); }, 10s));
    ZTNetStopDualtalk(&h);
    auto s = sessions_of(dev, 143).back();
    EXPECT_TRUE(s.audio_was_encrypted);
    EXPECT_EQ(s.audio_received[0], a);
}

TEST(Talk, BusyThenClosed)
{
    Device dev(sim());
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    Talker first, second;
    ZTNetDualtalkParam r1 = first.record(1, 1, 0, 3);
    void* h1 = ZTNetStartDualtalk(conn.handle, &r1);
    StopGuard g1{&h1, ZTNetStopDualtalk};
    ASSERT_TRUE(first.wait([&] { return first.frames.size() >= 2; }));
    ZTNetDualtalkParam r2 = second.record(1, 1, 0, 3);
    void* h2 = ZTNetStartDualtalk(conn.handle, &r2);
    StopGuard g2{&h2, ZTNetStopDualtalk};
    ASSERT_TRUE(second.wait([&] { return second.statuses.size() >= 2; }));
    EXPECT_EQ(second.statuses, (std::vector<uint32_t>{ZTNetEDualtalkBusy, ZTNetMsgDualtalkClosed}));
    Bytes a = audio_frame(1);
    EXPECT_EQ(ZTNetSendDualtalkData(h2, a.data()), 0) << "dropped: never opened";
    ZTNetStopDualtalk(&h2);
    ZTNetStopDualtalk(&h1);
    auto s = sessions_of(dev, 143);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].result, 20);
}

// Audio handed in before the talk is open is dropped (here the session is
// started before the login); what follows the open reaches the device in
// the order handed in, and nothing else does, on either protocol.
TEST(Talk, OnlyFramesAfterTheOpenReachTheDeviceInOrder)
{
    struct Case {
        const char* name;
        uint8_t mask; // 2: the device speaks the HTTP API
        int before;   // frames handed in before the login
    };
    const Case cases[] = {
        {"private protocol, frames before the open", 0, 3},
        {"private protocol, frames after the open only", 0, 0},
        {"HTTP API, frames before the open", 2, 3},
        {"HTTP API, frames after the open only", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device dev(sim());
        Connection conn(dev.port(), c.mask);
        Talker t;
        ZTNetDualtalkParam rec = t.record(1, 1, 0, 2);
        void* h = ZTNetStartDualtalk(conn.handle, &rec);
        StopGuard guard{&h, ZTNetStopDualtalk};
        ASSERT_NE(h, nullptr);
        for (int i = 0; i < c.before; ++i) {
            Bytes a = audio_frame(100 + i);
            EXPECT_EQ(ZTNetSendDualtalkData(h, a.data()), 0) << "dropped, still 0";
        }
        ASSERT_TRUE(conn.wait_login());
        // The device's audio arriving tells the talk is open.
        ASSERT_TRUE(t.wait([&] { return !t.frames.empty(); }));
        std::vector<Bytes> sent;
        for (int i = 0; i < 4; ++i) {
            sent.push_back(audio_frame(i));
            EXPECT_EQ(ZTNetSendDualtalkData(h, sent.back().data()), 0);
        }
        auto received = [&] {
            if (c.mask == 2) {
                auto talks = dev.recordings().talks();
                return talks.empty() ? std::vector<Bytes>{} : talks.back().frames;
            }
            auto s = sessions_of(dev, 143);
            return s.empty() ? std::vector<Bytes>{} : s.back().audio_received;
        };
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (received().size() < sent.size() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        // Whatever else was on its way has arrived too by now.
        std::this_thread::sleep_for(300ms);
        ZTNetStopDualtalk(&h);
        const std::vector<Bytes> got = received();
        ASSERT_EQ(got.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(got[i], sent[i]) << "frame " << i;
    }
    Bytes a = audio_frame(7);
    void* none = nullptr;
    ZTNetStopDualtalk(&none);
    ZTNetStopDualtalk(nullptr);
    EXPECT_EQ(ZTNetSendDualtalkData(nullptr, a.data()), 0);
}

TEST(Talk, OverTheStreamProtocolToTheDeviceAndToAChannel)
{
    Device dev(sim());
    Connection conn(dev.port(), 2);
    ASSERT_TRUE(conn.wait_login());
    struct Case {
        uint8_t protocol;
        int channel; // as the device records it
    };
    const Case cases[] = {{0, -1}, {1, 2}};
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        Talker t;
        ZTNetDualtalkParam rec = t.record(c.protocol, 1, 0, 2);
        void* h = ZTNetStartDualtalk(conn.handle, &rec);
        StopGuard guard{&h, ZTNetStopDualtalk};
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(t.wait([&] { return t.frames.size() >= 3; })) << "the device's tone arrives";
        std::vector<Bytes> sent;
        for (int i = 0; i < 4; ++i) {
            sent.push_back(audio_frame(i));
            // Sending is allowed once the stream's first frame arrived.
            EXPECT_EQ(ZTNetSendDualtalkData(h, sent.back().data()), 0);
        }
        ASSERT_TRUE(dev.recordings().wait(
            [&] {
                auto talks = dev.recordings().talks();
                return talks.size() > n && talks[n].frames.size() >= 4;
            },
            10s));
        ZTNetStopDualtalk(&h);
        auto talks = dev.recordings().talks();
        EXPECT_EQ(talks[n].channel, c.channel);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(talks[n].frames[i], sent[i]) << i;
        ++n;
    }
}

TEST(Talk, SendingWhileTheSessionEnds)
{
    for (uint8_t mask : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(int(mask));
        Device dev(sim());
        Connection conn(dev.port(), mask);
        ASSERT_TRUE(conn.wait_login());
        for (int cycle = 0; cycle < 4; ++cycle) {
            Talker t;
            ZTNetDualtalkParam rec = t.record(1, 1, 0, 1);
            void* h = ZTNetStartDualtalk(conn.handle, &rec);
            ASSERT_NE(h, nullptr);
            std::atomic<bool> go{true};
            std::thread sender([&] {
                Bytes a = audio_frame(cycle);
                // Twenty times the rate of real audio (20 ms frames).
                while (go) {
                    ZTNetSendDualtalkData(h, a.data());
                    std::this_thread::sleep_for(1ms);
                }
            });
            t.wait([&] { return t.frames.size() >= 2; }, 5s);
            // The device ends the talk while audio is being handed in: the
            // session frees its client then, under the sender's feet.
            if (cycle % 2)
                dev.drop_connections();
            std::this_thread::sleep_for(std::chrono::milliseconds(20 * (cycle % 3)));
            go = false;
            sender.join();
            ZTNetStopDualtalk(&h);
            if (cycle % 2) {
                ASSERT_TRUE(conn.wait_login());
            }
        }
    }
}

// Half duplex: the keep-alive keeps its own period whatever the audio does,
// while the operator talks and when the talk stops mid-period.
TEST(Talk, HalfDuplexKeepAliveKeepsItsPeriod)
{
    Device dev(sim());
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const Mode& m = kModes[0];
    Talker t;
    ZTNetDualtalkParam rec = t.record(m.protocol, m.full, m.analogue, 1);
    void* h = ZTNetStartDualtalk(conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopDualtalk};
    ASSERT_NE(h, nullptr);
    const auto period = std::chrono::milliseconds(zt::scaled_ms(5000));
    auto keepalives = [&] {
        std::vector<std::chrono::steady_clock::time_point> at;
        for (auto& x : dev.media_sessions().sessions())
            if (x.open_type == m.type)
                at = x.keepalive_times;
        return at;
    };
    auto wait_keepalives = [&](size_t n) {
        return dev.media_sessions().wait(
            [&](const auto& v) {
                for (auto& x : v)
                    if (x.open_type == m.type && x.keepalive_times.size() >= n)
                        return true;
                return false;
            },
            period * 10);
    };
    ASSERT_TRUE(wait_keepalives(1));
    // Audio every 40 ms from the first keep-alive until 0.6 periods after
    // the second one.
    const auto first = keepalives().front();
    const auto audio_end = first + period + period * 6 / 10;
    int n = 0;
    while (std::chrono::steady_clock::now() < audio_end) {
        Bytes f = audio_frame(n++);
        EXPECT_EQ(ZTNetSendDualtalkData(h, f.data()), 0);
        std::this_thread::sleep_for(40ms);
    }
    ASSERT_TRUE(wait_keepalives(4));
    ZTNetStopDualtalk(&h);
    const auto at = keepalives();
    for (size_t i = 1; i < 4; ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(at[i] - at[i - 1]);
        EXPECT_GE(gap.count(), (period * 3 / 4).count()) << "keep-alive " << i << ", ms";
        EXPECT_LE(gap.count(), (period * 135 / 100).count()) << "keep-alive " << i << ", ms";
    }
    auto s = sessions_of(dev, m.type).back();
    EXPECT_GE(s.audio_received.size(), size_t(n) * 9 / 10);
}
