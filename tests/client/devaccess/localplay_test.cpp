// Local record file playback: the vendor mapping, refusals of sessions that
// are not registered, synchronous sessions and the status check.
#include "devaccess_util.h"

#include "recording_backend.h"
#include "ztdevbase.h"

namespace rb = recording_backend;
using devtest::Receiver;
using devtest::waitFor;

namespace {

// A made-up session value that no start returned and nothing registered. It is only compared or
// passed along, so nothing may dereference it.
void* const kUnknown = reinterpret_cast<void*>(0x6060);

// Takes the dispatch's own mutex, so it must not be called by code that already holds that lock.
size_t localCount()
{
    std::lock_guard<std::mutex> l(devBase::s_devMutex);
    return devBase::m_preview_local.size();
}

class LocalPlayTest : public ::testing::Test
{
protected:
    // Recorded calls and scripted results outlive a test, so they are cleared on both sides of
    // each one.
    void SetUp() override { rb::reset(); }
    void TearDown() override
    {
        // The session table is static and would carry a leftover entry into the next test. This
        // also runs after a failed ASSERT, so every test has to stop what it started.
        EXPECT_EQ(localCount(), 0u);
        rb::reset();
    }

    // The caller's Receiver has to outlive the session. The user value 0x77 is only a marker that
    // StatusOnlyWhileRegistered looks for in the delivered event.
    _Stream_Params_ params(Receiver* r)
    {
        _Stream_Params_ p;
        p.receiver = r;
        p.user = reinterpret_cast<void*>(0x77);
        p.json = R"({"file name":"/tmp/a.zt"})";
        p.status_callback = devBase::localSessionStatus;
        return p;
    }
};

// Every checked operation, with the value it gives for a session that is not
// registered, and the backend function a registered one reaches.
struct Op {
    const char* name;
    // Empty for an operation that reaches no backend; VendorMapping skips those in its loop.
    const char* backend;
    // It is -1 for every entry but nextLocalFilePlay, which answers 0 whether the session is
    // registered or not.
    int refused;
    std::function<int(unsigned vendor, void* session)> call;
};

// Both table-driven tests walk this one list, so an operation added here is checked for refusal
// and for its backend function together.
std::vector<Op> ops()
{
    // Static, because the lambdas below capture nothing and run after this function has returned.
    static zt_rect rect{0, 0, 0.5f, 0.5f};
    static char buffer[64];
    return {
        {"startLocalRecord", "zt_start_record", -1, [](unsigned v, void* s) { return devBase::startLocalRecord(v, s, "{}"); }},
        {"stopLocalRecord", "zt_stop_record_ex", -1, [](unsigned v, void* s) { return devBase::stopLocalRecord(v, s); }},
        {"setLocalVolume", "zt_set_volume", -1, [](unsigned v, void* s) { return devBase::setLocalVolume(v, s, 3); }},
        {"setLocalPlayVolume", "zt_set_volume", -1, [](unsigned v, void* s) { return devBase::setLocalPlayVolume(v, s, 3); }},
        {"switchLocalPlayTime", "zt_seek_by_time", -1, [](unsigned v, void* s) { return devBase::switchLocalPlayTime(v, s, "{}"); }},
        {"setLoaclPlayZoomRect", "zt_adjust_render_frame_rect", -1,
         [](unsigned v, void* s) { return devBase::setLoaclPlayZoomRect(v, s, &rect); }},
        {"setLocalPlaySound on", "zt_open_sound", -1, [](unsigned v, void* s) { return devBase::setLocalPlaySound(v, s, true); }},
        {"setLocalPlaySound off", "zt_close_sound", -1, [](unsigned v, void* s) { return devBase::setLocalPlaySound(v, s, false); }},
        {"setLocalPlayMode", "zt_set_play_mode", -1, [](unsigned v, void* s) { return devBase::setLocalPlayMode(v, s, "{}"); }},
        {"getLocalPlayCapture", "zt_capture_picture", -1, [](unsigned v, void* s) { return devBase::getLocalPlayCapture(v, s, "{}"); }},
        {"setLocalmouseCtrFisheye", "zt_fisheye_mouse_control", -1,
         [](unsigned v, void* s) { return devBase::setLocalmouseCtrFisheye(v, s, "{}"); }},
        {"setLocalFisheyeMode", "zt_set_fishsye_mode", -1,
         [](unsigned v, void* s) { return devBase::setLocalFisheyeMode(v, s, ZT_FISHEYE_COMB_FIRST); }},
        {"getLocalCurTime", "zt_get_current_time", -1,
         [](unsigned v, void* s) { return devBase::getLocalCurTime(v, s, buffer, 64); }},
        {"nextLocalFilePlay", "", 0, [](unsigned v, void* s) { return devBase::nextLocalFilePlay(v, s); }},
    };
}

} // namespace

TEST_F(LocalPlayTest, UnregisteredSessionsAreRefusedWithoutBackendCall)
{
    devtest::LogCapture log;
    for (const Op& op : ops()) {
        SCOPED_TRACE(op.name);
        // Cleared for each operation, so a refusal logged by an earlier one cannot satisfy the
        // check below.
        log.clear();
        EXPECT_EQ(op.call(0, kUnknown), op.refused);
        EXPECT_EQ(op.call(3, nullptr), op.refused);
        EXPECT_TRUE(log.contains("local ssid not exist:"));
    }
    // The streamed name is evaluated only when the check fails, so last() is not asked while the
    // list is empty.
    EXPECT_TRUE(rb::calls().empty()) << rb::last().fn;

    // The zoom rectangle drawing checks nothing.
    zt_rect rect{0, 0, 1, 1};
    devBase::drawLoaclPlayZoomRect(3, kUnknown, zt_color{1, 0, 0}, &rect, 1);
    // An ASSERT, since the two lines below index the list: the colour has to be set before the
    // rectangle is drawn.
    ASSERT_EQ(rb::calls().size(), 2u);
    EXPECT_EQ(rb::calls()[0].fn, "zt_set_color");
    EXPECT_EQ(rb::calls()[1].fn, "zt_draw_rect");
}

// Vendor 3 files are the maker's format: every operation, the two fisheye
// ones included, goes to the maker's backend. Vendors 1 and 2 reach their
// adapters, which open nothing.
TEST_F(LocalPlayTest, VendorMapping)
{
    Receiver r;
    for (unsigned vendor : {0u, 3u}) {
        SCOPED_TRACE(vendor);
        rb::reset();
        void* session = devBase::startLocalPlay(vendor, DevEvent_LocalPlayback, params(&r));
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(rb::last().fn, "zt_start_local_playback");
        for (const Op& op : ops()) {
            if (!*op.backend)
                continue;
            SCOPED_TRACE(op.name);
            // 12 is neither refusal value (-1 or 0), so getting it back shows that the backend's
            // own result was passed through.
            rb::script(op.backend, 12);
            EXPECT_EQ(op.call(vendor, session), 12);
            EXPECT_EQ(rb::last().fn, op.backend);
        }
        // Comparing the call count before and after shows that the 0 below did not come from a
        // backend.
        const size_t before = rb::calls().size();
        EXPECT_EQ(devBase::nextLocalFilePlay(vendor, session), 0); // no backend has a next file
        EXPECT_EQ(rb::calls().size(), before);
        char range[64];
        // Works on a path and not on a session, so it needs no registered entry, only a vendor
        // that maps to a backend.
        devBase::getLocalPlayTime(vendor, "/tmp/a.zt", range, 64);
        EXPECT_EQ(rb::last().fn, "zt_get_file_time");
        devBase::stopLocalPlay(vendor, session);
        EXPECT_EQ(rb::last().fn, "zt_stop_playback");
    }
    // Drops the calls of the loop above, so the empty check below covers only the refused vendors.
    rb::reset();
    for (unsigned vendor : {1u, 2u, 7u})
        EXPECT_EQ(devBase::startLocalPlay(vendor, DevEvent_LocalPlayback, params(&r)), nullptr);
    char range[64];
    EXPECT_EQ(devBase::getLocalPlayTime(7, "/tmp/a.zt", range, 64), -1);
    EXPECT_TRUE(rb::calls().empty());
    EXPECT_EQ(localCount(), 0u);
}

TEST_F(LocalPlayTest, SynchronousSessionOnlyAfterInsert)
{
    // Stands for a session that startLocalPlay did not create: the same call is refused before
    // insertSynPlayID and accepted after it.
    void* sync = reinterpret_cast<void*>(0x5a5);
    EXPECT_EQ(devBase::setLocalPlayMode(0, sync, R"({"speed":2})"), -1);
    devBase::insertSynPlayID(sync);
    EXPECT_TRUE(devBase::isLocalSessionExist(sync));
    // A scripted 0 can be told apart from the -1 of a refusal.
    rb::script("zt_set_play_mode", 0);
    EXPECT_EQ(devBase::setLocalPlayMode(0, sync, R"({"speed":2})"), 0);
    // The ordinary stop also takes an inserted session out of the table, so no separate removal is
    // needed.
    devBase::stopLocalPlay(0, sync);
    EXPECT_FALSE(devBase::isLocalSessionExist(sync));
    EXPECT_EQ(devBase::setLocalPlayMode(0, sync, "{}"), -1);
}

// The status check: statuses before the start returned and after the stop
// are dropped.
TEST_F(LocalPlayTest, StatusOnlyWhileRegistered)
{
    Receiver r;
    // The hook fires from inside the backend's start, when the dispatch does not know the session
    // yet. If "before" got through, it would be event 0 and the checks below would fail.
    rb::onCall("zt_start_local_playback", [](const rb::Call&, void* s) { rb::fireSession(s, "before"); });
    void* session = devBase::startLocalPlay(0, DevEvent_LocalPlayback, params(&r));
    ASSERT_TRUE(rb::fireSession(session, R"({"status":"file play end"})"));
    // Polls instead of checking once, because the event need not have arrived when fireSession
    // returns.
    ASSERT_TRUE(waitFor([&] { return r.count() == 1; }));
    EXPECT_EQ(r.events()[0].type, DevEvent_LocalPlayback);
    EXPECT_EQ(r.events()[0].data, R"({"status":"file play end"})");
    EXPECT_EQ(r.events()[0].user, reinterpret_cast<void*>(0x77));
    devBase::stopLocalPlay(0, session);
    EXPECT_FALSE(rb::fireSession(session, "after"));
    // A missing event cannot be waited for, so this leaves a late one time to show up before the
    // count is taken.
    devtest::settle();
    EXPECT_EQ(r.count(), 1u);
}

TEST_F(LocalPlayTest, FailedStartLeavesNothing)
{
    Receiver r;
    // A scripted 0 comes back as a null session, which must neither be registered nor returned as
    // a handle.
    rb::script("zt_start_local_playback", 0);
    EXPECT_EQ(devBase::startLocalPlay(0, DevEvent_LocalPlayback, params(&r)), nullptr);
    EXPECT_EQ(localCount(), 0u);
}
