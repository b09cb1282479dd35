// Sync play of local files: the group clock paces the members by their
// picture times, speeds scale its steps, single frames take turns, and
// members leave and join while it plays.
#include "localplay_fixture.h"

using namespace lp_test;

namespace {

// The destructor stops and destroys the instance before pics goes away, which matters because the
// callbacks hold a pointer to pics. Callbacks are attached before the file is opened.
struct Member {
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
    Pictures pics;
    explicit Member(const std::string& path)
    {
        pics.attach(h);
        EXPECT_EQ(ZTPlayOpenPlayFile(h, path.c_str()), 0) << path;
    }
    ~Member()
    {
        ZTPlayStopPlay(h);
        ZTPlayDestroyPlayInstance(h);
    }
    // When the picture of that time was first shown.
    bool shown_at(uint64_t time, std::chrono::steady_clock::time_point& at)
    {
        std::lock_guard<std::mutex> lock(pics.m);
        for (const Picture& p : pics.seen)
            if (p.time == time) {
                at = p.at;
                return true;
            }
        return false;
    }
};

// Takes only messages, since the pictures come from the members. Tests declare the group after its
// members, so it is destroyed first, while their handles still exist.
struct Group {
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_SYNC_PLAY);
    Pictures pics; // its messages
    Group() { ZTPlaySetCallbackMessageEx(h, &Pictures::message, &pics); }
    ~Group()
    {
        ZTPlayStopPlay(h);
        ZTPlayDestroyPlayInstance(h);
    }
};

// Pictures are 40 ms apart from base, so 200 frames cover 8 s and 75 cover 3 s.
std::string recorded(const ScratchDir& dir, const char* name, int frames, uint64_t base)
{
    zt_test::MediaSpec spec = zt_test::media_spec(zt_test::Codec::H264, 96, 64, frames, 25);
    const std::string path = dir.path(name);
    EXPECT_TRUE(write_file(path, stream_frames(spec, base)));
    return path;
}

double ms_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

TEST(SyncPlay, LaterMemberStartsAtItsOffsetOfTheGroupClock)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    ScratchDir dir;
    const uint64_t t0 = utc(2024, 7, 1, 6, 0, 0);
    // b begins 5 s into a, and both end on the same picture time: 199 * 40 ms and 5 s + 74 * 40 ms
    // are each 7.96 s.
    Member a(recorded(dir, "a.dat", 200, t0)), b(recorded(dir, "b.dat", 75, t0 + 5000000));
    Group g;
    EXPECT_EQ(ZTPlayStartPlay(g.h), -1) << "no members";
    ASSERT_EQ(ZTPlayAddSyncPlayInstance(g.h, a.h), 0);
    ASSERT_EQ(ZTPlayAddSyncPlayInstance(g.h, b.h), 0);
    // The two codes differ: -2 comes from a member held by its group, -1 from the group itself.
    EXPECT_EQ(ZTPlayInputNetFrame(b.h, nullptr, 0), -2) << "a member waits for the group";
    EXPECT_EQ(ZTPlayInputNetFrame(g.h, nullptr, 0), -1);
    ASSERT_EQ(ZTPlayStartPlay(g.h), 0);
    // Four times faster: every step of the clock a quarter of the picture gap.
    ASSERT_EQ(ZTPlaySetPlayModeEx(g.h, ZTPLAY_MODE_FAST4, 1), 0);
    EXPECT_EQ(ZTPlayGetPlayMode(g.h), ZTPLAY_MODE_FAST4);
    ASSERT_TRUE(g.pics.wait([&] { return !g.pics.messages.empty(); }, 20s)) << "the end of both";
    // Leaves time for a second end message to turn up, so the count of 1 means one for the whole
    // group and not one per member.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(g.pics.message_count(ZTPLAY_MSG_FILE_PLAY_END), 1);
    EXPECT_EQ(a.pics.count(), 200u);
    EXPECT_EQ(b.pics.count(), 75u);

    std::chrono::steady_clock::time_point a1, a5, b0, a7;
    ASSERT_TRUE(a.shown_at(t0 + 1000000, a1));
    ASSERT_TRUE(a.shown_at(t0 + 5000000, a5));
    ASSERT_TRUE(a.shown_at(t0 + 7000000, a7));
    ASSERT_TRUE(b.shown_at(t0 + 5000000, b0));
    // Measuring from the picture at 1 s keeps the stretch before the speed change out of the
    // figure. 4 s of picture time at four times the speed is 1000 ms, and the 2 s below are 500
    // ms.
    EXPECT_NEAR(ms_between(a1, a5), 1000.0, 120.0) << "4 s of pictures at four times the speed";
    EXPECT_NEAR(ms_between(a5, a7), 500.0, 80.0);
    EXPECT_NEAR(ms_between(a5, b0), 0.0, 50.0) << "b's first picture with a's picture of the same time";
    EXPECT_EQ(ZTPlayGetCurPlayedTime(g.h), t0 + 199 * 40000ull);
}

TEST(SyncPlay, SingleFramesTakeTurns)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    ScratchDir dir;
    const uint64_t t0 = utc(2024, 7, 2, 6, 0, 0);
    Member a(recorded(dir, "a.dat", 50, t0)), b(recorded(dir, "b.dat", 50, t0));
    Group g;
    ASSERT_EQ(ZTPlayAddSyncPlayInstance(g.h, a.h), 0);
    ASSERT_EQ(ZTPlayAddSyncPlayInstance(g.h, b.h), 0);
    // The call returns 0 even though the mode stays normal, so its result alone doesn't tell
    // whether the pause took hold.
    EXPECT_EQ(ZTPlaySetPlayMode(g.h, ZTPLAY_MODE_PAUSE), 0);
    EXPECT_EQ(ZTPlayGetPlayMode(g.h), ZTPLAY_MODE_NORMAL) << "no effect before the start";
    ASSERT_EQ(ZTPlayStartPlay(g.h), 0);
    ASSERT_EQ(ZTPlaySetPlayMode(g.h, ZTPLAY_MODE_PAUSE), 0);
    // Pictures already on their way when the pause is set still arrive. The base counts are taken
    // once these have settled.
    std::this_thread::sleep_for(300ms);
    size_t na = a.pics.count(), nb = b.pics.count();
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(ZTPlaySetPlayMode(g.h, ZTPLAY_MODE_SINGLE_FRAME), 0);
        // One step on the group has to bring one new picture from both members. The counts are
        // taken again after each step, so a surplus picture shows up in the step that caused it.
        ASSERT_TRUE(eventually([&] { return a.pics.count() > na && b.pics.count() > nb; }, 3000ms));
        std::this_thread::sleep_for(150ms); // no second picture each
        EXPECT_EQ(a.pics.count(), na + 1);
        EXPECT_EQ(b.pics.count(), nb + 1);
        na = a.pics.count();
        nb = b.pics.count();
    }
}

TEST(SyncPlay, MembersLeaveAndJoinWhilePlaying)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    ScratchDir dir;
    const uint64_t t0 = utc(2024, 7, 3, 6, 0, 0);
    // 250 pictures last 10 s at normal speed, long enough for the members to be removed before
    // their files end.
    Member a(recorded(dir, "a.dat", 250, t0)), b(recorded(dir, "b.dat", 250, t0)), c(recorded(dir, "c.dat", 250, t0));
    Group g;
    ASSERT_EQ(ZTPlayAddSyncPlayInstance(g.h, a.h), 0);
    ASSERT_EQ(ZTPlayAddSyncPlayInstance(g.h, b.h), 0);
    ASSERT_EQ(ZTPlayStartPlay(g.h), 0);
    ASSERT_TRUE(eventually([&] { return b.pics.count() > 5; }, 5000ms));

    ASSERT_EQ(ZTPlayDelSyncPlayInstance(g.h, b.h), 0);
    // The removal is reported to the member's own message callback, not to the group's.
    ASSERT_TRUE(b.pics.wait([&] { return !b.pics.messages.empty(); }, 3s));
    EXPECT_EQ(b.pics.message_count(ZTPLAY_MSG_SYNC_REMOVED), 1);
    // The others go on; the one that left is alone and no longer waits for the group.
    size_t na = a.pics.count();
    ASSERT_EQ(ZTPlayAddSyncPlayInstance(g.h, c.h), 0);
    ASSERT_TRUE(eventually([&] { return a.pics.count() > na + 5 && c.pics.count() > 5; }, 5000ms));
    // A start code and an IDR header byte are no full picture. Only the return value counts: 0
    // here, where a member of a group gets -2.
    std::vector<uint8_t> f = zt_test::make_frame({0, 0, 0, 1, 0x65}, ZT_VCODEC_H264, 'I', 1, 96, 64, t0);
    EXPECT_EQ(ZTPlayInputNetFrame(b.h, zt_test::as_frame(f), int(f.size())), 0);
    EXPECT_EQ(ZTPlayDelSyncPlayInstance(g.h, nullptr), -1);

    // Removing every member leaves the time line idling; the stop returns.
    ASSERT_EQ(ZTPlayDelSyncPlayInstance(g.h, a.h), 0);
    ASSERT_EQ(ZTPlayDelSyncPlayInstance(g.h, c.h), 0);
    ASSERT_TRUE(eventually([&] { return a.pics.message_count(ZTPLAY_MSG_SYNC_REMOVED) == 1 &&
                                        c.pics.message_count(ZTPLAY_MSG_SYNC_REMOVED) == 1; },
                           3000ms));
    // Lets the group run for a moment with no members, so the stop is timed against an idle time
    // line.
    std::this_thread::sleep_for(100ms);
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(ZTPlayStopPlay(g.h), 0);
    EXPECT_LT(ms_between(before, std::chrono::steady_clock::now()), 500.0);
    // Members that are removed don't count as having played to the end, so the group sends no end
    // message.
    EXPECT_EQ(g.pics.message_count(ZTPLAY_MSG_FILE_PLAY_END), 0);
}
