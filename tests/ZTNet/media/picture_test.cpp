// Device pictures against the simulator: one picture fetched with message
// 277 (the request as sent, the JPEG handed over, refusals retried), found
// pictures downloaded into files ffprobe opens as the JPEGs sent, and the
// search and deletion of stored pictures (111/104 and 111/105).
#include "media_fixture.h"
#include "zt_devsim/features.h"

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
    // The size doubles as the cache key, so "320x240" is kept as picture_320x240.jpg. ffmpeg runs
    // only when that file cannot be opened, and later calls read the stored bytes.
    const std::string path = zt_test::cache_dir() + "/picture_" + size + ".jpg";
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        const std::string cmd = "ffmpeg -y -v error -f lavfi -i testsrc=size=" + size + ":rate=1 -frames:v 1 '" +
                                path + "'";
        // A failing ffmpeg gives an empty picture instead of an exception, so a test that needs
        // real content checks for emptiness first.
        if (std::system(cmd.c_str()) != 0)
            return {};
    }
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collects what the two picture callbacks hand over. The callbacks write under m. The tests read
// the vectors without it, which is sound only after ZTNetStopGetPicture has returned and no
// callback can still be running.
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
        // The bytes are copied during the callback, so the later comparison does not depend on how
        // long the buffer behind data lives.
        p->got.emplace_back(d, d + i->length);
        // Adding the argument expected to be zero folds two checks into one: with type 5 and any
        // other value than 0 here, the sum is no longer the 5 the test compares with.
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
        // The predicate searches all statuses so far, so a code that came before the wait began
        // still counts. False means the time ran out.
        return cv.wait_for(lk, t, [&] { return std::count(statuses.begin(), statuses.end(), code) > 0; });
    }
};

// Downloads count pictures of channel 1 into targets until the download
// ends; codes: the statuses it reported.
void download_pictures(void* conn, const RecordDetailRsp* entries, const RecordFileTarget* targets, uint32_t count,
                       std::vector<uint32_t>& codes)
{
    // The callback reaches these locals through sink, so the download has to end before they go.
    // The guard is declared after them and is therefore destroyed first when an ASSERT returns
    // early.
    std::mutex m;
    std::condition_variable cv;
    struct Sink {
        std::mutex* m;
        std::condition_variable* cv;
        std::vector<uint32_t>* codes;
    } sink{&m, &cv, &codes};
    ZTNetDownloadRecordParamEx rec;
    // Fields not set below stay zero or null.
    std::memset(&rec, 0, sizeof rec);
    rec.channel = 1;
    rec.entries = entries;
    rec.targets = targets;
    rec.count = count;
    // A lambda without captures converts to a plain function pointer, so its state has to travel
    // through user.
    rec.status_callback = [](uint32_t code, uint32_t, uint32_t, void* user) {
        auto* s = static_cast<Sink*>(user);
        std::lock_guard<std::mutex> lk(*s->m);
        s->codes->push_back(code);
        s->cv->notify_all();
    };
    rec.user = &sink;
    void* h = ZTNetStartDownloadPictureEx(conn, &rec);
    StopGuard guard{&h, ZTNetStopDownloadPicture};
    // An ASSERT leaves only this helper, not the test. That is why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(h, nullptr);
    {
        std::unique_lock<std::mutex> lk(m);
        ASSERT_TRUE(cv.wait_for(lk, 20s, [&] {
            return std::count(codes.begin(), codes.end(), uint32_t(ZTNetMsgDownloadRecordClosed)) > 0;
        }));
    }
    // Stopped before returning, because the caller reads codes without a lock.
    ZTNetStopDownloadPicture(&h);
}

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
    // Each byte holds its own offset, so a byte in the sent payload shows where it was taken from:
    // offset 40 must still hold 40.
    for (size_t i = 0; i < sizeof req; ++i)
        req[i] = uint8_t(i);
    const uint32_t len = 80;
    std::memcpy(req, &len, 4);
    Pictures p;
    ZTNetGetPictureParam rec{req, &Pictures::on_data, &Pictures::on_status, &p};
    void* h = ZTNetStartGetPicture(conn.handle, &rec);
    // Covers the early returns of the ASSERTs below. The explicit stop further down sets h to null
    // on the normal path.
    StopGuard guard{&h, ZTNetStopGetPicture};
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(p.wait_status(ZTNetMsgRecordPlayClosed));
    ZTNetStopGetPicture(&h);
    EXPECT_EQ(h, nullptr);
    // The whole list is compared, so an extra status or a different order fails as well.
    EXPECT_EQ(p.statuses, (std::vector<uint32_t>{ZTNetMsgRecordPlayIFrameEnd, ZTNetMsgRecordPlayClosed}));
    ASSERT_EQ(p.got.size(), 1u);
    EXPECT_EQ(p.got[0], pic);
    EXPECT_EQ(p.types[0], 5u) << "JPEG";
    EXPECT_EQ(p.times[0], kBegin);
    auto s = sessions_of(dev, 277);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].open_payload.size(), 64u);
    // The length word goes out as the caller wrote it, 80, although the payload was cut to 64
    // bytes.
    EXPECT_EQ(u32(s[0].open_payload.data()), 80u);
    // Offset 32 held the bytes 32 to 35 of the pattern. The library replaces them with the session
    // word granted at the latest login.
    EXPECT_EQ(u32(s[0].open_payload.data() + 32), dev.logins().back().granted_session_word);
    EXPECT_EQ(s[0].open_payload[40], 40) << "the rest as the caller gave it";
}

TEST(DevicePicture, RefusalsAreRetriedThreeTimes)
{
    Device dev(sim());
    dev.media_sessions().set_pictures(0, {{kBegin, jpeg("320x240")}});
    MediaFaults f;
    // The setting stays in force, so each new attempt is refused too.
    f.picture_result = 409;
    dev.media_sessions().set_faults(f);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    // Only the first byte is set. Read as a little-endian word, the first four bytes give the
    // length 64, and the rest of the request is zero.
    uint8_t req[64] = {64};
    Pictures p;
    ZTNetGetPictureParam rec{req, &Pictures::on_data, &Pictures::on_status, &p};
    void* h = ZTNetStartGetPicture(conn.handle, &rec);
    StopGuard guard{&h, ZTNetStopGetPicture};
    ASSERT_TRUE(p.wait_status(ZTNetMsgRecordPlayClosed));
    ZTNetStopGetPicture(&h);
    // Three attempts give two failure statuses: after the third refusal the closing status comes
    // in place of another failure.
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
    // The second picture lies 60,000,000 microseconds, one minute, after the first, so the begin
    // time of an entry is enough to tell them apart.
    dev.media_sessions().set_pictures(1, {{kBegin, a}, {kBegin + 60000000ull, b}});
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("pictures");
    // Zeroed first, so file_size stays 0: the download finds its picture without knowing the size.
    RecordDetailRsp entries[2] = {};
    RecordFileTarget targets[2] = {};
    for (int i = 0; i < 2; ++i) {
        entries[i].size = 28;
        entries[i].begin = dt(kBegin + uint64_t(i) * 60000000ull);
        // A picture is a moment rather than a span, so begin and end are equal.
        entries[i].end = entries[i].begin;
        std::snprintf(targets[i].path, sizeof targets[i].path, "%s/p%d.jpg", dir.c_str(), i);
    }
    std::vector<uint32_t> codes;
    ASSERT_NO_FATAL_FAILURE(download_pictures(conn.handle, entries, targets, 2, codes));
    // One OK for each picture in the request, then a single closing status.
    EXPECT_EQ(codes, (std::vector<uint32_t>{ZTNetMsgDownloadRecordOK, ZTNetMsgDownloadRecordOK,
                                            ZTNetMsgDownloadRecordClosed}));
    // Both pictures travel over one session instead of one session each.
    EXPECT_EQ(sessions_of(dev, 406).size(), 1u);
    const Bytes* want[2] = {&a, &b};
    const char* sizes[2] = {"320,240", "176,144"};
    for (int i = 0; i < 2; ++i) {
        std::ifstream in(targets[i].path, std::ios::binary);
        Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file may be longer than the JPEG because it is filled up to a multiple of 8. A
        // picture of 1001 bytes would give a file of 1008, so only the first 1001 are compared.
        ASSERT_GE(got.size(), want[i]->size());
        EXPECT_EQ(Bytes(got.begin(), got.begin() + long(want[i]->size())), *want[i]) << "the JPEG as sent";
        EXPECT_EQ(got.size() % 8, 0u) << "padded to 8 bytes";
        const std::string probe = zt_test::command_output(
            std::string("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '") +
            targets[i].path + "'");
        // ffprobe prints codec, width and height on one line, for example "mjpeg,320,240", which
        // shows that the padding does not keep the file from opening.
        EXPECT_EQ(probe, std::string("mjpeg,") + sizes[i] + "\n");
    }
}

namespace {

// Found pictures and deletion results, in the order they came.
struct Found {
    std::mutex m;
    std::condition_variable cv;
    std::vector<RecordDetailRsp> entries;
    bool ended = false;
    static void on_entry(const RecordDetailRsp* e, void* user)
    {
        auto* f = static_cast<Found*>(user);
        std::lock_guard<std::mutex> lk(f->m);
        // A null entry marks the end of the search. A search without results therefore delivers
        // just that one call, and wait_end still succeeds with entries empty.
        if (e)
            f->entries.push_back(*e);
        else
            f->ended = true;
        f->cv.notify_all();
    }
    bool wait_end()
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, 20s, [&] { return ended; });
    }
};

// The deletion callback gets no user data.
struct Deleted {
    // One shared object for all deletions, so results left by an earlier request would satisfy a
    // later wait. The tests make sure the list is empty before they send a deletion.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<uint16_t, bool>> results; // code, payload given
    bool wait(size_t n)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, 20s, [&] { return results.size() >= n; });
    }
} deleted;

void on_deleted(uint16_t code, const void* payload)
{
    std::lock_guard<std::mutex> lk(deleted.m);
    // The payload is not read. Only whether one was given is kept, which tells a reply from the
    // device apart from a lost connection.
    deleted.results.emplace_back(code, payload != nullptr);
    deleted.cv.notify_all();
}

ZTNetQueryRecordParam picture_query(uint32_t type, uint32_t channel, uint64_t from, uint64_t to, Found* found)
{
    ZTNetQueryRecordParam q{};
    q.query_type = type;
    q.condition.channel = channel;
    q.condition.begin = dt(from);
    q.condition.end = dt(to);
    q.file_callback = &Found::on_entry;
    // on_deleted has another signature than the field, so the pointer passes through void (*)(),
    // the type compilers accept for such casts. It has to be called with the two arguments of
    // on_deleted. The field is filled for searches as well, where the results go to file_callback.
    q.outline_callback = reinterpret_cast<ZTNetRecordOutlineCallback>(reinterpret_cast<void (*)()>(&on_deleted)); // its deletion form
    q.user = found;
    return q;
}

std::vector<uint64_t> held_times(Device& dev, int channel)
{
    std::vector<uint64_t> t;
    // Keeps the times and drops the picture bytes, in the order the device returns them.
    for (const auto& p : dev.media_sessions().pictures(channel))
        t.push_back(p.first);
    return t;
}

constexpr uint64_t kMinute = 60000000ull;

std::vector<zt_devsim::Message> searches_of(Device& dev)
{
    std::vector<zt_devsim::Message> v;
    // Searches and deletions share type 111 and differ in sub, so the result holds both kinds.
    for (const auto& m : dev.messages())
        if (m.type == 111)
            v.push_back(m);
    return v;
}

} // namespace

TEST(DevicePicture, SearchAndDeletionAsTheDeviceHoldsThem)
{
    const Bytes a = jpeg("320x240"), b = jpeg("176x144");
    ASSERT_FALSE(a.empty());
    for (LoginMode mode : {LoginMode::Plain, LoginMode::SrpOfb, LoginMode::SrpGcm}) {
        SCOPED_TRACE(int(mode));
        // A new device for each login mode, so the message counts and the stored pictures start
        // afresh.
        Device dev(sim(mode));
        dev.media_sessions().set_pictures(1, {{kBegin, a}, {kBegin + kMinute, b}, {kBegin + 2 * kMinute, a}});
        dev.media_sessions().set_pictures(0, {{kBegin, b}});
        Connection conn(dev.port());
        ASSERT_TRUE(conn.wait_login());

        // The first two of channel 1, as the device lists them.
        Found found;
        // The end of the range is the time of the second picture, and that picture is expected:
        // the range includes its end. The third, a minute later, stays out.
        ZTNetQueryRecordParam q = picture_query(104, 1, kBegin, kBegin + kMinute, &found);
        ASSERT_NE(ZTNetQueryOrDelPicture(conn.handle, &q), 0u);
        ASSERT_TRUE(found.wait_end());
        ASSERT_EQ(found.entries.size(), 2u);
        const Bytes* sizes[2] = {&a, &b};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(found.entries[i].size, 28u);
            EXPECT_EQ(us_of(reinterpret_cast<const uint8_t*>(&found.entries[i].begin)), kBegin + i * kMinute);
            // The listed size is that of the JPEG itself, without the padding a downloaded file
            // gets.
            EXPECT_EQ(found.entries[i].file_size, sizes[i]->size());
        }
        const auto asked = searches_of(dev);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].sub, 104);
        ASSERT_EQ(asked[0].payload.size(), 136u);
        EXPECT_EQ(u32(asked[0].payload.data()), 1u);
        EXPECT_EQ(us_of(asked[0].payload.data() + 12), kBegin + kMinute);

        // One found picture downloaded: 291, then 290, and the file is the JPEG.
        const std::string dir = temp_dir("found");
        RecordFileTarget target{};
        std::snprintf(target.path, sizeof target.path, "%s/found.jpg", dir.c_str());
        std::vector<uint32_t> codes;
        // The entry goes into the download exactly as the search returned it, so the two calls
        // must agree on its layout.
        ASSERT_NO_FATAL_FAILURE(download_pictures(conn.handle, &found.entries[0], &target, 1, codes));
        EXPECT_EQ(codes, (std::vector<uint32_t>{ZTNetMsgDownloadRecordOK, ZTNetMsgDownloadRecordClosed}));
        {
            std::ifstream in(target.path, std::ios::binary);
            Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_GE(got.size(), a.size());
            EXPECT_EQ(Bytes(got.begin(), got.begin() + long(a.size())), a);
        }

        // The middle one deleted: the device holds the other two.
        deleted.results.clear();
        // From half a minute to one and a half minutes after kBegin: of the pictures at 0, 1 and 2
        // minutes only the one at 1 falls inside.
        q = picture_query(105, 1, kBegin + kMinute / 2, kBegin + 3 * kMinute / 2, nullptr);
        ASSERT_NE(ZTNetQueryOrDelPicture(conn.handle, &q), 0u);
        ASSERT_TRUE(deleted.wait(1));
        EXPECT_EQ(deleted.results[0].first, 0u);
        EXPECT_EQ(held_times(dev, 1), (std::vector<uint64_t>{kBegin, kBegin + 2 * kMinute}));
        EXPECT_EQ(held_times(dev, 0), (std::vector<uint64_t>{kBegin})) << "other channels are untouched";
    }
}

TEST(DevicePicture, RefusalsCancelsAndALostConnection)
{
    Device dev(sim());
    const Bytes a = jpeg("320x240");
    dev.media_sessions().set_pictures(0, {{kBegin, a}});
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());

    // Refused for lack of rights: the search ends empty, the deletion hands
    // the code and the device keeps its picture.
    zt_devsim::Script refuse;
    refuse.ack = 50;
    // The script answers both requests that follow, the search and the deletion, until another one
    // replaces it.
    dev.features().script(111, refuse);
    Found found;
    ZTNetQueryRecordParam q = picture_query(104, 0, kBegin, kBegin, &found);
    ASSERT_NE(ZTNetQueryOrDelPicture(conn.handle, &q), 0u);
    ASSERT_TRUE(found.wait_end());
    // A search has no way to hand over the refusal code here. The caller sees only the end marker.
    EXPECT_TRUE(found.entries.empty());
    deleted.results.clear();
    q = picture_query(105, 0, kBegin, kBegin, nullptr);
    ASSERT_NE(ZTNetQueryOrDelPicture(conn.handle, &q), 0u);
    ASSERT_TRUE(deleted.wait(1));
    EXPECT_EQ(deleted.results[0].first, 50u);
    EXPECT_EQ(held_times(dev, 0).size(), 1u);

    // A cancelled request: no callback follows its late reply (the device
    // still deletes).
    zt_devsim::Script late;
    // The reply comes 300 ms late, which leaves time to cancel before it. The 700 ms sleep below
    // outlasts both replies even if they come one after the other (600 ms).
    late.delay_ms = 300;
    dev.features().script(111, late);
    deleted.results.clear();
    Found cancelled;
    q = picture_query(104, 0, kBegin, kBegin, &cancelled);
    uint32_t id = ZTNetQueryOrDelPicture(conn.handle, &q);
    ASSERT_NE(id, 0u);
    ZTNetQueryOrDelPictureStop(conn.handle, id);
    q = picture_query(105, 0, kBegin, kBegin, nullptr);
    id = ZTNetQueryOrDelPicture(conn.handle, &q);
    ASSERT_NE(id, 0u);
    ZTNetQueryOrDelPictureStop(conn.handle, id);
    ZTNetQueryOrDelPictureStop(conn.handle, id); // not pending: nothing
    std::this_thread::sleep_for(700ms);
    EXPECT_FALSE(cancelled.ended);
    EXPECT_TRUE(cancelled.entries.empty());
    EXPECT_TRUE(deleted.results.empty());

    // Other query types, null records and connections send nothing.
    const size_t sent = searches_of(dev).size();
    // Type 101 is neither the search (104) nor the deletion (105), so the call returns 0, the
    // value for no request.
    q = picture_query(101, 0, kBegin, kBegin, &found);
    EXPECT_EQ(ZTNetQueryOrDelPicture(conn.handle, &q), 0u);
    EXPECT_EQ(ZTNetQueryOrDelPicture(conn.handle, nullptr), 0u);
    EXPECT_EQ(ZTNetQueryOrDelPicture(nullptr, &q), 0u);
    ZTNetQueryOrDelPictureStop(nullptr, 1);
    EXPECT_EQ(searches_of(dev).size(), sent);

    // The connection lost while a deletion waits: the callback hears of it
    // once, not as a success.
    zt_devsim::Script close;
    close.close = true;
    dev.features().script(111, close);
    q = picture_query(105, 0, kBegin, kBegin, nullptr);
    ASSERT_NE(ZTNetQueryOrDelPicture(conn.handle, &q), 0u);
    // No clear() is needed before this wait: results was found empty after the cancelled requests,
    // and nothing has been deleted since.
    ASSERT_TRUE(deleted.wait(1));
    // 0xFFFF without a payload stands for the lost connection. A completed deletion reports 0.
    EXPECT_EQ(deleted.results[0], std::make_pair(uint16_t(0xFFFF), false));
}
