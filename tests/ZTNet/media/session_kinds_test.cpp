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
