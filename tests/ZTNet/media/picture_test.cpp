// Device pictures against the simulator: one picture fetched with message
// 277 (the request as sent, the JPEG handed over, refusals retried), and
// found pictures downloaded into files ffprobe opens as the JPEGs sent.
#include "media_fixture.h"

#include <fstream>
#include <iterator>

using namespace mediatest;
using livetest::Connection;
using zt_devsim::Device;
using zt_devsim::LoginMode;
using zt_devsim::MediaFaults;

namespace {

// A JPEG made by ffmpeg (cached).
Bytes jpeg(const std::string& size)
{
    const std::string path = zt_test::cache_dir() + "/picture_" + size + ".jpg";
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        const std::string cmd = "ffmpeg -y -v error -f lavfi -i testsrc=size=" + size + ":rate=1 -frames:v 1 '" +
                                path + "'";
        if (std::system(cmd.c_str()) != 0)
            return {};
    }
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Pictures {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Bytes> got;
    std::vector<uint32_t> types;
    std::vector<uint64_t> times;
    std::vector<uint32_t> statuses;
    static void on_data(const DevicePictureInfo* i, void* user, uint32_t zero, uint32_t type)
    {
        auto* p = static_cast<Pictures*>(user);
        std::lock_guard<std::mutex> lk(p->m);
        auto* d = static_cast<const uint8_t*>(i->data);
        p->got.emplace_back(d, d + i->length);
        p->types.push_back(type + zero);
        p->times.push_back(i->time_us);
        p->cv.notify_all();
    }
    static void on_status(uint32_t code, void* user)
    {
        auto* p = static_cast<Pictures*>(user);
        std::lock_guard<std::mutex> lk(p->m);
        p->statuses.push_back(code);
        p->cv.notify_all();
    }
    bool wait_status(uint32_t code, std::chrono::milliseconds t = 20s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] { return std::count(statuses.begin(), statuses.end(), code) > 0; });
    }
};

} // namespace

TEST(DevicePicture, FetchesThePictureTheDeviceHolds)
{
    Device dev(sim(LoginMode::SrpGcm));
    const Bytes pic = jpeg("320x240");
    ASSERT_FALSE(pic.empty());
    dev.media_sessions().set_pictures(0, {{kBegin, pic}});
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    // A request whose length word says 80: only 64 bytes go out.
    uint8_t req[80];
    for (size_t i = 0; i < sizeof req; ++i)
        req[i] = uint8_t(i);
    const uint32_t len = 80;
    std::memcpy(req, &len, 4);
    Pictures p;
    ZTNetGetPictureParam rec{req, &Pictures::on_data, &Pictures::on_status, &p};
    void* h = ZTNetStartGetPicture(conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopGetPicture};
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(p.wait_status(ZTNetMsgRecordPlayClosed));
    ZTNetStopGetPicture(&h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(p.statuses, (std::vector<uint32_t>{ZTNetMsgRecordPlayIFrameEnd, ZTNetMsgRecordPlayClosed}));
    ASSERT_EQ(p.got.size(), 1u);
    EXPECT_EQ(p.got[0], pic);
    EXPECT_EQ(p.types[0], 5u) << "JPEG";
    EXPECT_EQ(p.times[0], kBegin);
    auto s = sessions_of(dev, 277);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].open_payload.size(), 64u);
    EXPECT_EQ(u32(s[0].open_payload.data()), 80u);
    EXPECT_EQ(u32(s[0].open_payload.data() + 32), dev.logins().back().granted_session_word);
    EXPECT_EQ(s[0].open_payload[40], 40) << "the rest as the caller gave it";
}

TEST(DevicePicture, RefusalsAreRetriedThreeTimes)
{
    Device dev(sim());
    dev.media_sessions().set_pictures(0, {{kBegin, jpeg("320x240")}});
    MediaFaults f;
    f.picture_result = 409;
    dev.media_sessions().set_faults(f);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    uint8_t req[64] = {64};
    Pictures p;
    ZTNetGetPictureParam rec{req, &Pictures::on_data, &Pictures::on_status, &p};
    void* h = ZTNetStartGetPicture(conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopGetPicture};
    ASSERT_TRUE(p.wait_status(ZTNetMsgRecordPlayClosed));
    ZTNetStopGetPicture(&h);
    EXPECT_EQ(p.statuses, (std::vector<uint32_t>{ZTMetMsgPreviewActivateFaile, ZTMetMsgPreviewActivateFaile,
                                                 ZTNetMsgRecordPlayClosed}));
    EXPECT_EQ(sessions_of(dev, 277).size(), 3u);
    EXPECT_TRUE(p.got.empty());
    EXPECT_EQ(ZTNetStartGetPicture(nullptr, &rec), nullptr);
}

TEST(DevicePicture, DownloadsFoundPicturesAsTheirJpegs)
{
    Device dev(sim(LoginMode::SrpOfb));
    const Bytes a = jpeg("320x240"), b = jpeg("176x144");
    dev.media_sessions().set_pictures(1, {{kBegin, a}, {kBegin + 60000000ull, b}});
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("pictures");
    RecordDetailRsp entries[2] = {};
    RecordFileTarget targets[2] = {};
    for (int i = 0; i < 2; ++i) {
        entries[i].size = 28;
        entries[i].begin = dt(kBegin + uint64_t(i) * 60000000ull);
        entries[i].end = entries[i].begin;
        std::snprintf(targets[i].path, sizeof targets[i].path, "%s/p%d.jpg", dir.c_str(), i);
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> codes;
    struct Sink {
        std::mutex* m;
        std::condition_variable* cv;
        std::vector<uint32_t>* codes;
    } sink{&m, &cv, &codes};
    ZTNetDownloadRecordParamEx rec;
    std::memset(&rec, 0, sizeof rec);
    rec.channel = 1;
    rec.entries = entries;
    rec.targets = targets;
    rec.count = 2;
    rec.status_callback = [](uint32_t code, uint32_t, uint32_t, void* user) {
        auto* s = static_cast<Sink*>(user);
        std::lock_guard<std::mutex> lk(*s->m);
        s->codes->push_back(code);
        s->cv->notify_all();
    };
    rec.user = &sink;
    void* h = ZTNetStartDownloadPictureEx(conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopDownloadPicture};
    ASSERT_NE(h, nullptr);
    {
        std::unique_lock<std::mutex> lk(m);
        ASSERT_TRUE(cv.wait_for(lk, 20s, [&] {
            return std::count(codes.begin(), codes.end(), uint32_t(ZTNetMsgDownloadRecordClosed)) > 0;
        }));
    }
    ZTNetStopDownloadPicture(&h);
    EXPECT_EQ(codes, (std::vector<uint32_t>{ZTNetMsgDownloadRecordOK, ZTNetMsgDownloadRecordOK,
                                            ZTNetMsgDownloadRecordClosed}));
    EXPECT_EQ(sessions_of(dev, 406).size(), 1u);
    const Bytes* want[2] = {&a, &b};
    const char* sizes[2] = {"320,240", "176,144"};
    for (int i = 0; i < 2; ++i) {
        std::ifstream in(targets[i].path, std::ios::binary);
        Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(got.size(), want[i]->size());
        EXPECT_EQ(Bytes(got.begin(), got.begin() + long(want[i]->size())), *want[i]) << "the JPEG as sent";
        EXPECT_EQ(got.size() % 8, 0u) << "padded to 8 bytes";
        const std::string probe = zt_test::command_output(
            std::string("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '") +
            targets[i].path + "'");
        EXPECT_EQ(probe, std::string("mjpeg,") + sizes[i] + "\n");
    }
}
