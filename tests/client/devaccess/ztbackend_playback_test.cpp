// Remote playback of the maker's backend against the simulator: which play
// mode changes reopen the device's stream and with which speed code (the
// simulator keeps every playback open and control it gets), seeks, and
// reopenings while the player asks for data on its own tasks.
#include "ztbackend_record_util.h"

#include "zt_devsim/media_sessions.h"
#include "base_instance.h"
#include "zt_sdk_wrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using namespace zttest;

namespace {

constexpr uint16_t kPlayOpen = 121, kPlayControl = 124;

// A recorder whose login reply gives this playback capability and, with
// reverse, the reverse-playback bit of "ControlBit2".
std::unique_ptr<RecordDevice> playback_device(int capability, bool reverse)
{
    zt_devsim::DeviceConfig cfg;
    cfg.media = zt_devsim::MediaKind::H264;
    auto d = std::make_unique<RecordDevice>("private", cfg);
    zt_devsim::Faults f = d->dev->faults();
    f.info_rewrite = [capability, reverse](zt_devsim::Bytes& info) {
        if (info.size() > 504) {
            info[282] = uint8_t(capability);
            if (reverse)
                info[500] |= 0x02;
            else
                info[500] &= uint8_t(~0x02);
        }
    };
    d->dev->set_faults(f);
    d->dev->recordings().make_segments(0, {{us_of("2026-03-05 10:00:00"), 500, 1}, {us_of("2026-03-06 01:00:00"), 100, 1}});
    return d;
}

std::vector<zt_devsim::MediaSession> playbacks(const zt_devsim::Device& dev)
{
    std::vector<zt_devsim::MediaSession> out;
    for (auto& s : const_cast<zt_devsim::Device&>(dev).media_sessions().sessions())
        if (s.open_type == kPlayOpen)
            out.push_back(s);
    return out;
}

// The speed code a playback was opened with: the control that follows its open.
int opened_code(const zt_devsim::MediaSession& s)
{
    for (const auto& m : s.messages)
        if (m.first == kPlayControl)
            return m.second;
    return 0;
}

DateTime open_time(const zt_devsim::MediaSession& s, size_t at)
{
    DateTime t{};
    if (s.open_payload.size() >= at + 8)
        std::memcpy(&t, s.open_payload.data() + at, 8);
    return t;
}

void* start_playback(RecordDevice& d, Answer& a, const std::string& json)
{
    remote_playback_param p;
    std::memset(&p, 0, sizeof p);
    p.device = d.device;
    p.json = json.c_str();
    p.status_callback = &Answer::on_text;
    p.user = &a;
    return qt_start_remote_playback(VendorType_ZT, &p);
}

// Waits until the device has taken n playback opens.
bool opens_reach(RecordDevice& d, size_t n)
{
    return d.dev->media_sessions().wait(
        [&](const std::vector<zt_devsim::MediaSession>& all) {
            size_t k = 0;
            for (const auto& s : all)
                k += s.open_type == kPlayOpen;
            return k >= n;
        },
        30s);
}

// Waits until the device has taken the opens of `codes` and, for each one
// asked to play at another speed, the control that follows its open.
bool opens_with_codes(RecordDevice& d, const std::vector<int>& codes)
{
    return d.dev->media_sessions().wait(
        [&](const std::vector<zt_devsim::MediaSession>& all) {
            size_t k = 0;
            for (const auto& s : all) {
                if (s.open_type != kPlayOpen)
                    continue;
                if (k < codes.size() && codes[k] != 0 && opened_code(s) == 0)
                    return false;
                ++k;
            }
            return k >= codes.size();
        },
        30s);
}

const char* kSpan = R"({"channel": 0, "begin time": "2026-03-05 10:00:00", "end time": "2026-03-05 23:59:59"})";

} // namespace

// Capability x mode change: the simulator's log of opens is the list of
// reopenings, each with the speed code the device was asked for.
class ZtBackendRemotePlayModes : public ::testing::TestWithParam<int> {};

TEST_P(ZtBackendRemotePlayModes, ReopenOrControlByCapability)
{
    const int cap = GetParam();
    auto d = playback_device(cap, true);
    ASSERT_TRUE(d->login());
    Answer a;
    void* h = start_playback(*d, a, kSpan);
    ASSERT_NE(h, nullptr);
    const struct {
        const char* request;
        int reopen_code[3]; // by capability 0, 1, 2; -1: no reopening
    } table[] = {
        {R"({"operation type": "4 times faster"})", {-1, 1, 2}},
        {R"({"operation type": "8 times faster"})", {-1, -1, 4}},
        {R"({"operation type": "pause"})", {-1, -1, -1}},
        {R"({"operation type": "normal"})", {-1, 0, 0}},
        {R"({"operation type": "single frame"})", {-1, -1, -1}},
        {R"({"operation type": "normal"})", {-1, -1, -1}},
        {R"({"operation type": "1 times reverse"})", {-1, 0, 20}},
        {R"({"operation type": "2 times reverse"})", {-1, -1, -1}},
        {R"({"operation type": "normal"})", {-1, 0, 0}},
        {R"({"operation type": "16 times faster", "isFeldin": true})", {-1, -1, -1}},
    };
    std::vector<int> expected{0}; // the first open
    ASSERT_TRUE(opens_reach(*d, 1));
    for (const auto& c : table) {
        EXPECT_EQ(qt_set_play_mode(VendorType_ZT, h, c.request), 0) << c.request;
        if (c.reopen_code[cap] >= 0) {
            expected.push_back(c.reopen_code[cap]);
            // The device takes this open before the next change closes it.
            ASSERT_TRUE(opens_with_codes(*d, expected)) << c.request;
        }
    }
    // A seek always reopens: once its open is in, every earlier one is too.
    EXPECT_EQ(qt_seek_by_time(VendorType_ZT, h, R"({"curDateTime": "2026-03-05 10:00:05"})"), 0);
    expected.push_back(cap == 2 ? 5 : cap == 1 ? 1 : 0); // at "16 times faster"
    ASSERT_TRUE(opens_with_codes(*d, expected));
    const auto opens = playbacks(*d->dev);
    std::vector<int> codes;
    for (const auto& s : opens)
        codes.push_back(opened_code(s));
    EXPECT_EQ(codes, expected) << "capability " << cap;
    EXPECT_EQ(qt_stop_playback(VendorType_ZT, h), 0);
}

INSTANTIATE_TEST_SUITE_P(Capabilities, ZtBackendRemotePlayModes, ::testing::Values(0, 1, 2));

TEST(ZtBackendRemotePlay, RefusalsAndReverseWithoutTheAbility)
{
    auto d = playback_device(2, false);
    ASSERT_TRUE(d->login());
    Answer a;
    // A time text without its clock does not start; both times empty start at zero times.
    EXPECT_EQ(start_playback(*d, a, R"({"channel": 0, "begin time": "2026-03-05", "end time": "2026-03-05 23:59:59"})"), nullptr);
    EXPECT_EQ(start_playback(*d, a, "not json"), nullptr);
    void* h = start_playback(*d, a, kSpan);
    ASSERT_NE(h, nullptr);
    const struct { const char* request; int result; } table[] = {
        {R"({"operation type": "1 times reverse"})", -19},
        {R"({"operation type": "32 times faster"})", -1},
        {"not json", -3},
        {R"({"operation type": "normal"})", 0},
    };
    for (const auto& c : table)
        EXPECT_EQ(qt_set_play_mode(VendorType_ZT, h, c.request), c.result) << c.request;
    EXPECT_EQ(qt_seek_by_time(VendorType_ZT, h, R"({"curDateTime": "2026-03-05"})"), -1);
    EXPECT_EQ(qt_seek_by_time(VendorType_ZT, h, "{"), -3);
    EXPECT_EQ(qt_stop_playback(VendorType_ZT, h), 0);
    EXPECT_EQ(qt_set_play_mode(VendorType_ZT, h, R"({"operation type": "normal"})"), -5) << "a stopped session";
}

// A seek to a later day than the stored end: the end moves to the end of
// that day, so the device has a span to send.
TEST(ZtBackendRemotePlay, SeekToALaterDayPlays)
{
    auto d = playback_device(0, false);
    ASSERT_TRUE(d->login());
    Answer a;
    void* h = start_playback(*d, a, kSpan);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(opens_reach(*d, 1));
    ASSERT_EQ(qt_seek_by_time(VendorType_ZT, h, R"({"curDateTime": "2026-03-06 01:00:01"})"), 0);
    ASSERT_TRUE(d->dev->media_sessions().wait(
        [&](const std::vector<zt_devsim::MediaSession>& all) {
            int n = 0;
            for (const auto& s : all) {
                if (s.open_type != kPlayOpen || ++n < 2)
                    continue;
                for (const auto& u : s.sent)
                    if (u.kind == 'I' || u.kind == 'P')
                        return true;
            }
            return false;
        },
        30s))
        << "the reopened playback sends frames of the later day";
    const auto opens = playbacks(*d->dev);
    ASSERT_GE(opens.size(), 2u);
    const DateTime b = open_time(opens[1], 12), e = open_time(opens[1], 20);
    EXPECT_EQ(b.day, 6);
    EXPECT_EQ(b.hour, 1);
    EXPECT_EQ(e.day, 6);
    EXPECT_EQ(e.hour, 23);
    EXPECT_EQ(e.second, 59);
    // A seek back keeps the later end.
    ASSERT_EQ(qt_seek_by_time(VendorType_ZT, h, R"({"curDateTime": "2026-03-05 10:00:02"})"), 0);
    ASSERT_TRUE(d->dev->media_sessions().wait(
        [&](const std::vector<zt_devsim::MediaSession>& all) {
            int n = 0;
            for (const auto& s : all)
                n += s.open_type == kPlayOpen;
            return n >= 3;
        },
        30s));
    const auto again = playbacks(*d->dev);
    EXPECT_EQ(open_time(again[2], 12).day, 5);
    EXPECT_EQ(open_time(again[2], 20).day, 6);
    EXPECT_EQ(qt_stop_playback(VendorType_ZT, h), 0);
}

// Reopenings on one thread while the stream runs and the player asks for
// data on its own tasks: every change returns, and the stop ends it all.
TEST(ZtBackendRemotePlay, ReopeningsWhileThePlayerAsksForData)
{
    auto d = playback_device(2, true);
    ASSERT_TRUE(d->login());
    Answer a;
    void* h = start_playback(*d, a, kSpan);
    ASSERT_NE(h, nullptr);
    const char* modes[] = {R"({"operation type": "4 times faster"})", R"({"operation type": "normal"})",
                           R"({"operation type": "8 times faster"})", R"({"operation type": "1 times reverse"})"};
    std::atomic<int> done{0};
    std::thread changer([&] {
        for (int i = 0; i < 24; ++i) {
            qt_set_play_mode(VendorType_ZT, h, modes[i % 4]);
            ++done;
        }
    });
    changer.join();
    EXPECT_EQ(done.load(), 24);
    EXPECT_EQ(qt_stop_playback(VendorType_ZT, h), 0);
    EXPECT_FALSE(d->backend()->is_session_exist(h));
}

// ---------------------------------------------------------------------------- synchronous playback

namespace {

size_t opens_of(RecordDevice& d)
{
    return playbacks(*d.dev).size();
}

bool opens_at_least(RecordDevice& d, size_t n) { return opens_reach(d, n); }

void* sync_member(RecordDevice& d, Answer& a)
{
    return start_playback(d, a, R"({"channel": 0, "begin time": "2026-03-05 10:00:00", "end time": "2026-03-05 23:59:59", "sync play": true})");
}

void* start_sync(std::vector<void*> members, Answer& a)
{
    sync_playback_param p;
    std::memset(&p, 0, sizeof p);
    p.sessions = members.data();
    p.count = int32_t(members.size());
    p.status_callback = &Answer::on_text;
    p.user = &a;
    return qt_start_sync_playback(VendorType_ZT, &p);
}

} // namespace

TEST(ZtBackendSyncPlay, FourMembersOnTwoDevicesGoOnAfterALogout)
{
    auto a = playback_device(0, false), b = playback_device(0, false);
    ASSERT_TRUE(a->login());
    ASSERT_TRUE(b->login());
    Answer ta, tb, tg;
    std::vector<void*> members{sync_member(*a, ta), sync_member(*b, tb), sync_member(*a, ta), sync_member(*b, tb)};
    for (void* m : members)
        ASSERT_NE(m, nullptr);
    EXPECT_EQ(opens_of(*a) + opens_of(*b), 0u) << "sync members open nothing by themselves";
    void* g = start_sync(members, tg);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(opens_at_least(*a, 2));
    ASSERT_TRUE(opens_at_least(*b, 2));
    // A seek goes to every member: each reopens.
    EXPECT_EQ(qt_seek_by_time(VendorType_ZT, g, R"({"curDateTime": "2026-03-05 10:00:05"})"), 0);
    ASSERT_TRUE(opens_at_least(*a, 4));
    ASSERT_TRUE(opens_at_least(*b, 4));
    EXPECT_EQ(qt_set_play_mode(VendorType_ZT, g, R"({"operation type": "2 times faster"})"), 0);
    // One device goes; the group keeps the other's members.
    EXPECT_EQ(qt_device_logout(VendorType_ZT, a->device), 0);
    EXPECT_EQ(qt_seek_by_time(VendorType_ZT, g, R"({"curDateTime": "2026-03-05 10:00:09"})"), 0);
    ASSERT_TRUE(opens_at_least(*b, 6));
    EXPECT_EQ(qt_stop_playback(VendorType_ZT, g), 0);
    for (void* m : members)
        EXPECT_FALSE(base_instance::alive(m)) << "the group deleted its members";
    EXPECT_FALSE(b->backend()->is_session_exist(members[1]));
}

TEST(ZtBackendSyncPlay, FailedStartLeavesTheMembersAndDeletingDownToOneFreesTheRest)
{
    auto a = playback_device(0, false);
    ASSERT_TRUE(a->login());
    Answer t, tg;
    void* m1 = sync_member(*a, t);
    void* m2 = sync_member(*a, t);
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(start_sync({m1, nullptr}, tg), nullptr);
    EXPECT_EQ(start_sync({}, tg), nullptr);
    EXPECT_TRUE(base_instance::alive(m1)) << "a failed start leaves its members to the caller";
    // The same handles join a group that starts.
    void* g = start_sync({m1, m2}, tg);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(opens_at_least(*a, 2));
    // A local playback has no device: it cannot join later.
    EXPECT_EQ(zt_sync_playback_add_session(g, g), -1);
    EXPECT_EQ(zt_sync_playback_del_session(g, m2), 0);
    EXPECT_EQ(zt_sync_playback_del_session(g, m1), 0); // the last one: the group stops, keeping them
    EXPECT_EQ(qt_stop_playback(VendorType_ZT, g), 0);
    EXPECT_FALSE(base_instance::alive(m1));
    EXPECT_FALSE(base_instance::alive(m2));
    EXPECT_FALSE(a->backend()->is_session_exist(m1));
}
