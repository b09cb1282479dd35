// Every media session kind against the simulator: a handle handed to the
// stop or the calls of another kind is refused (the handle stays, the
// session goes on, nothing is taken for a class it is not; under ASan a
// wrong cast shows), and the session's own stop takes it.
#include "media_fixture.h"

using namespace mediatest;
using livetest::Connection;
using zt_devsim::Device;

namespace {

constexpr uint32_t kChannel = 0;

void quiet_status(uint32_t, void*) {}
void quiet_download(uint32_t, uint32_t, uint32_t, void*) {}
void quiet_text(const char*, void*) {}
int32_t quiet_frame(void*, uint32_t, void*) { return 0; } // holds the playback open
void quiet_talk(void*, uint32_t, void*) {}
void quiet_picture(const DevicePictureInfo*, void*, uint32_t, uint32_t) {}
void quiet_info(const char*, int32_t, const ZTReportHeadOut*, void*) {}
void quiet_param(const char*, int32_t, void*) {}
void quiet_state(int32_t, void*) {}

struct Kind {
    const char* name;
    void (*stop)(void**);
};

// Each kind's stop; two exports of one class (key-frame capture and
// playback, picture and record download by list) count as one kind.
const Kind kKinds[] = {
    {"playback", ZTNetStopRecordPlay},
    {"talk", ZTNetStopDualtalk},
    {"download by list", ZTNetStopDownloadRecord},
    {"download by time", ZTNetStopDownloadFile},
    {"device picture", ZTNetStopGetPicture},
    {"AI alarm information", ZTNetStopAlarmRequestInfo},
    {"AI alarm parameters", ZTNetStopAlarmParamInfo},
};

} // namespace

TEST(MediaSessionKinds, AHandleOfAnotherKindIsRefused)
{
    Device dev(sim());
    dev.recordings().make(kChannel, kBegin, 250, 1);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("session-kinds");

    void* handles[7] = {};
    ZTNetRecordPlayParamEx play;
    std::memset(&play, 0, sizeof play);
    play.channel = kChannel;
    play.record_type = 0xFF;
    play.begin = dt(kBegin);
    play.end = dt(kBegin + 60000000ull);
    play.data_callback = &quiet_frame;
    play.status_callback = &quiet_status;
    handles[0] = ZTNetStartRecordPlayEx(conn.handle, &play);

    ZTNetDualtalkParam talk;
    std::memset(&talk, 0, sizeof talk);
    talk.data_callback = &quiet_talk;
    talk.status_callback = &quiet_status;
    talk.talk_protocol = 1;
    talk.full_duplex = 1;
    talk.channel = 2;
    handles[1] = ZTNetStartDualtalk(conn.handle, &talk);

    const auto files = dev.recordings().files(kChannel);
    RecordDetailRsp entry{};
    entry.size = 28;
    entry.begin = dt(files[0].begin_us);
    entry.end = dt(files[0].end_us);
    entry.file_size = uint32_t(files[0].size);
    RecordFileTarget target{};
    std::snprintf(target.path, sizeof target.path, "%s/list.dat", dir.c_str());
    ZTNetDownloadRecordParamEx list;
    std::memset(&list, 0, sizeof list);
    list.channel = kChannel;
    list.entries = &entry;
    list.targets = &target;
    list.count = 1;
    list.status_callback = &quiet_download;
    handles[2] = ZTNetStartDownloadRecordEx(conn.handle, &list);

    ZTNetDownloadByTimeParam by_time;
    std::memset(&by_time, 0, sizeof by_time);
    by_time.channel = kChannel;
    by_time.record_type = 0xFF;
    by_time.begin = dt(kBegin);
    by_time.end = dt(kBegin + 9000000ull);
    std::snprintf(by_time.path, sizeof by_time.path, "%s/time.dat", dir.c_str());
    by_time.end_marks = 1;
    by_time.status_callback = &quiet_download;
    by_time.json_status_callback = &quiet_text;
    handles[3] = ZTNetStartDownloadByTime(conn.handle, &by_time);

    uint8_t req[64] = {64};
    ZTNetGetPictureParam picture{req, &quiet_picture, &quiet_status, nullptr};
    handles[4] = ZTNetStartGetPicture(conn.handle, &picture);

    ZTNetAlarmInfoParam info{};
    info.data_callback.info = &quiet_info;
    info.status_callback = &quiet_state;
    handles[5] = ZTNetStartAlarmRequestInfo(conn.handle, &info);
    ZTNetAlarmInfoParam param{};
    param.data_callback.param = &quiet_param;
    param.status_callback = &quiet_state;
    handles[6] = ZTNetStartAlarmParamInfo(conn.handle, &param);

    for (size_t i = 0; i < 7; ++i)
        ASSERT_NE(handles[i], nullptr) << kKinds[i].name;

    const Bytes frame = Bytes(40 + 160, 0);
    const ZTNetTimeRange range{dt(kBegin), dt(kBegin + 1000000ull)};
    const char text[] = "{}";
    const ZTNetAlarmParamJson json{text, 2};
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(kKinds[i].name);
        for (size_t k = 0; k < 7; ++k) {
            if (k == i)
                continue;
            void* h = handles[i];
            kKinds[k].stop(&h);
            EXPECT_EQ(h, handles[i]) << "taken by the stop of " << kKinds[k].name;
        }
        if (i != 0) {
            EXPECT_EQ(ZTNetPauseRecordPlay(handles[i]), -1);
            ZTNetReqRecordData(handles[i]);
            ZTNetReposRecordData(handles[i], &range);
            ZTNetReplayRecordData(handles[i]);
            ZTNetReqRecordPlayCtrol(handles[i], 1);
        }
        if (i != 1)
            ZTNetSendDualtalkData(handles[i], frame.data());
        if (i != 6)
            ZTNetSendAlarmParamJson(handles[i], &json);
    }
    // Each kind's own stop still finds its session whole.
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(kKinds[i].name);
        kKinds[i].stop(&handles[i]);
        EXPECT_EQ(handles[i], nullptr);
    }
}

namespace {

// One session that stops itself from the first of its callbacks.
struct SelfStop {
    std::mutex m;
    std::condition_variable cv;
    void (*stop)(void**) = nullptr;
    void* h = nullptr;
    bool published = false, stopping = false, done = false, cleared = false;
    int after = 0; // callbacks that began once the stop had returned
    std::chrono::steady_clock::duration took{};

    void hit()
    {
        std::unique_lock<std::mutex> lk(m);
        if (done) {
            ++after;
            return;
        }
        if (stopping)
            return;
        cv.wait_for(lk, 10s, [&] { return published; });
        stopping = true;
        void* local = h;
        lk.unlock();
        const auto t0 = std::chrono::steady_clock::now();
        stop(&local);
        const auto t = std::chrono::steady_clock::now() - t0;
        lk.lock();
        took = t;
        cleared = local == nullptr;
        done = true;
        cv.notify_all();
    }
    static SelfStop* of(void* u) { return static_cast<SelfStop*>(u); }
    static int32_t on_frame(void*, uint32_t, void* u)
    {
        of(u)->hit();
        return 1;
    }
    static void on_status(uint32_t, void* u) { of(u)->hit(); }
    static void on_talk(void*, uint32_t, void* u) { of(u)->hit(); }
    static void on_download(uint32_t, uint32_t, uint32_t, void* u) { of(u)->hit(); }
    static void on_text(const char*, void* u) { of(u)->hit(); }
    static void on_state(int32_t, void* u) { of(u)->hit(); }
    static void on_info(const char*, int32_t, const ZTReportHeadOut*, void* u) { of(u)->hit(); }
    static void on_param(const char*, int32_t, void* u) { of(u)->hit(); }
};

} // namespace

// For each media session kind: a stop from inside the session's own
// callback returns at once with the handle cleared, and no callback of that
// session follows; the connection's stop then frees what is left (LSan sees
// no leak, ASan no use after free).
TEST(MediaSessionKinds, AStopFromTheSessionsOwnCallbackReturnsAtOnce)
{
    Device dev(sim());
    dev.recordings().make(kChannel, kBegin, 250, 1);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("self-stop");
    const auto files = dev.recordings().files(kChannel);

    SelfStop s[7];
    const char* names[7];
    for (size_t i = 0; i < 7; ++i) {
        s[i].stop = kKinds[i].stop;
        names[i] = kKinds[i].name;
    }
    void* h[7] = {};

    ZTNetRecordPlayParamEx play;
    std::memset(&play, 0, sizeof play);
    play.channel = kChannel;
    play.record_type = 0xFF;
    play.begin = dt(kBegin);
    play.end = dt(kBegin + 60000000ull);
    play.data_callback = &SelfStop::on_frame;
    play.status_callback = &SelfStop::on_status;
    play.user = &s[0];
    h[0] = ZTNetStartRecordPlayEx(conn.handle, &play);

    ZTNetDualtalkParam talk;
    std::memset(&talk, 0, sizeof talk);
    talk.data_callback = &SelfStop::on_talk;
    talk.status_callback = &SelfStop::on_status;
    talk.user = &s[1];
    talk.talk_protocol = 1;
    talk.full_duplex = 1;
    talk.channel = 2;
    h[1] = ZTNetStartDualtalk(conn.handle, &talk);

    RecordDetailRsp entry{};
    entry.size = 28;
    entry.begin = dt(files[0].begin_us);
    entry.end = dt(files[0].end_us);
    entry.file_size = uint32_t(files[0].size);
    RecordFileTarget target{};
    std::snprintf(target.path, sizeof target.path, "%s/list.dat", dir.c_str());
    ZTNetDownloadRecordParamEx list;
    std::memset(&list, 0, sizeof list);
    list.channel = kChannel;
    list.entries = &entry;
    list.targets = &target;
    list.count = 1;
    list.status_callback = &SelfStop::on_download;
    list.user = &s[2];
    h[2] = ZTNetStartDownloadRecordEx(conn.handle, &list);

    ZTNetDownloadByTimeParam by_time;
    std::memset(&by_time, 0, sizeof by_time);
    by_time.channel = kChannel;
    by_time.record_type = 0xFF;
    by_time.begin = dt(kBegin);
    by_time.end = dt(kBegin + 9000000ull);
    std::snprintf(by_time.path, sizeof by_time.path, "%s/time.dat", dir.c_str());
    by_time.end_marks = 1;
    by_time.status_callback = &SelfStop::on_download;
    by_time.json_status_callback = &SelfStop::on_text;
    by_time.user = &s[3];
    h[3] = ZTNetStartDownloadByTime(conn.handle, &by_time);

    uint8_t req[64] = {64};
    ZTNetGetPictureParam picture{req, nullptr, &SelfStop::on_status, &s[4]};
    h[4] = ZTNetStartGetPicture(conn.handle, &picture);

    ZTNetAlarmInfoParam info{};
    info.data_callback.info = &SelfStop::on_info;
    info.status_callback = &SelfStop::on_state;
    info.user = &s[5];
    h[5] = ZTNetStartAlarmRequestInfo(conn.handle, &info);
    ZTNetAlarmInfoParam param{};
    param.data_callback.param = &SelfStop::on_param;
    param.status_callback = &SelfStop::on_state;
    param.user = &s[6];
    h[6] = ZTNetStartAlarmParamInfo(conn.handle, &param);

    for (size_t i = 0; i < 7; ++i) {
        ASSERT_NE(h[i], nullptr) << names[i];
        std::lock_guard<std::mutex> lk(s[i].m);
        s[i].h = h[i];
        s[i].published = true;
        s[i].cv.notify_all();
    }
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        std::unique_lock<std::mutex> lk(s[i].m);
        ASSERT_TRUE(s[i].cv.wait_for(lk, 30s, [&] { return s[i].done; })) << "the stop from the callback never returned";
        EXPECT_LT(s[i].took, 2s);
        EXPECT_TRUE(s[i].cleared) << "the handle is cleared";
    }
    // Long enough for the sessions to run on if they had not been stopped.
    std::this_thread::sleep_for(500ms);
    for (size_t i = 0; i < 7; ++i) {
        std::lock_guard<std::mutex> lk(s[i].m);
        EXPECT_EQ(s[i].after, 0) << names[i] << ": a callback after its stop";
    }
    ZTNetConnectionStop(&conn.handle);
}
