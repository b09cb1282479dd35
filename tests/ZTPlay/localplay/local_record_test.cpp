// Local recording of live instances: the simulator streams ffmpeg-made
// H.264 over the stream protocol into three live instances that record to
// MP4, AVI and the private format with a size limit; then switches, a
// second start and recording at decoding with frames fed directly.
#include "localplay_fixture.h"

#include <atomic>

#include <zt_devsim/devsim.h>

#include "HttpAPI/Net/src/zt_net_stream.h"
#include "zt_small_disk.h"

using namespace lp_test;

namespace {

const char* kKey = "00112233445566778899aabbccddeeff0123456789ABCDEFfedcba9876543210";

std::string suffix_of(uint64_t us)
{
    time_t s = time_t((us + 500000) / 1000000);
    struct tm tm;
    localtime_r(&s, &tm); // the parts are named in local time, as the client's files
    char t[64];
    std::snprintf(t, sizeof t, "_%04d-%02d-%02d-%02d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return t;
}

struct Recorder {
    ZTPLAY_HANDLE h = nullptr;
    Pictures pictures;
    std::atomic<int> cross_day{0};
    std::atomic<int> taken{0};
    ~Recorder()
    {
        if (h) {
            ZTPlayStopPlay(h);
            ZTPlayDestroyPlayInstance(h);
        }
    }
    static void on_cross_day(unsigned value, void* user)
    {
        auto* r = static_cast<Recorder*>(user);
        if (value == 0)
            ++r->cross_day;
    }
};

struct Feed {
    std::vector<Recorder*> recorders;
    std::mutex m;
    std::condition_variable cv;
    int fed = 0;
    int limit = 0;
    static bool on_data(const char* data, int length, void* user)
    {
        auto* f = static_cast<Feed*>(user);
        if (!data || length < ZT_FRAME_HEAD_LEN)
            return true;
        {
            std::lock_guard<std::mutex> l(f->m);
            if (f->fed >= f->limit) // the simulator plays its list in a loop
                return true;
            ++f->fed;
        }
        for (Recorder* r : f->recorders)
            if (ZTPlayInputNetFrame(r->h, reinterpret_cast<__ZT_FRAME_S__*>(const_cast<char*>(data)), length) == 0)
                ++r->taken;
        f->cv.notify_all();
        return true;
    }
    static void on_status(const char*, void*) {}
};

// Frame numbers of a record file's frames and the kinds of its first two.
struct FileFacts {
    std::string path;
    std::vector<int> numbers;
    std::string first_kinds;
    uint64_t first_time = 0;
    int64_t bytes_before_last_key = 0, bytes_before_previous_key = 0;
};

FileFacts facts(const std::string& path)
{
    FileFacts f;
    f.path = path;
    Frames frames = read_back(path);
    int64_t bytes = 0, at_last = 0, at_prev = 0;
    for (const auto& fr : frames) {
        const __ZT_FRAME_S__* h = head(fr);
        if (h->FrameType == ZT_FRAME_KIND_A)
            continue;
        if (f.numbers.empty())
            f.first_time = h->Time;
        if (f.first_kinds.size() < 2)
            f.first_kinds += char(h->FrameType);
        if (h->FrameType == ZT_FRAME_KIND_I && !f.numbers.empty()) {
            at_prev = at_last;
            at_last = bytes;
        }
        f.numbers.push_back(h->FrameNo);
        bytes += int64_t(h->FrameSize) + ZT_FRAME_HEAD_LEN;
    }
    f.bytes_before_last_key = at_last;
    f.bytes_before_previous_key = at_prev;
    return f;
}

} // namespace

TEST(LocalRecord, SimulatorStreamSplitsAtKeyFramesInEveryFormat)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    // Noise makes 28 KiB frames: 1 MiB is passed within two key-frame intervals.
    zt_test::MediaSpec spec = zt_test::media_spec(zt_test::Codec::H264, 320, 240, 150, 25, "", "noise=alls=40:allf=t");
    const uint64_t base = utc(2023, 12, 31, 23, 59, 57);
    // Key frame 75 (00:00:00) comes as a refresh frame.
    Frames frames = stream_frames(spec, base, {75});
    ASSERT_EQ(frames.size(), 150u);

    ScratchDir dir;
    const char* exts[] = {"mp4", "avi", "dat"};
    Recorder rec[3];
    Feed feed;
    feed.limit = int(frames.size());
    for (int i = 0; i < 3; ++i) {
        rec[i].h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        rec[i].pictures.attach(rec[i].h);
        ZTPlaySetCushionRange(rec[i].h, 1, 200);
        ZTPlaySetCrossDayCallbackMessageEx(rec[i].h, &Recorder::on_cross_day, &rec[i]);
        ASSERT_EQ(ZTPlayStartPlay(rec[i].h), 0);
        std::string path = dir.path(std::string(exts[i]) + "/rec." + exts[i]);
        std::string snap = dir.path(std::string(exts[i]) + "/snap.jpg");
        zt_test::run_command("mkdir -p " + zt_test::shell_quote(dir.path(exts[i])));
        ZTFILE_INFO_EX info{};
        info.path = path.c_str();
        info.picture_path = snap.c_str();
        info.max_file_size_mib = 1;
        ASSERT_EQ(ZTPlayStartlocalrecordFileEx(rec[i].h, &info), 0) << path;
        feed.recorders.push_back(&rec[i]);
    }

    ASSERT_EQ(zt_net_init(nullptr), 0);
    zt_devsim::DeviceConfig cfg;
    cfg.stream_keys["rec-id"] = kKey;
    cfg.fps = 100;
    zt_devsim::Device dev(cfg);
    dev.set_frames(frames);
    std::string json = std::string("{\"id\":\"rec-id\",\"key\":\"") + kKey +
                       "\",\"ip\":\"127.0.0.1\",\"media port\":" + std::to_string(dev.port()) +
                       ",\"version\":\"v0\",\"channel\":0,\"stream type\":\"main stream\"}";
    zt_net_stream_request req{};
    req.json = json.c_str();
    req.status_callback = &Feed::on_status;
    req.data_callback = &Feed::on_data;
    req.user = &feed;
    void* live = zt_net_start_preview(&req);
    ASSERT_NE(live, nullptr);
    {
        std::unique_lock<std::mutex> l(feed.m);
        ASSERT_TRUE(feed.cv.wait_for(l, 60s, [&] { return feed.fed >= feed.limit; })) << feed.fed << " frames";
    }
    EXPECT_EQ(zt_net_stop_preview(live), 0);
    EXPECT_EQ(zt_net_uninit(nullptr), 0);

    std::vector<int> starts_of_first_format;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(exts[i]);
        EXPECT_EQ(rec[i].taken.load(), 150);
        uint64_t b = 0, e = 0;
        EXPECT_EQ(ZTPlayStoplocalrecord(rec[i].h, &b, &e), 0);
        EXPECT_GT(e, b);
        ZTPlayStopPlay(rec[i].h);
        ZTPlayDestroyPlayInstance(rec[i].h);
        rec[i].h = nullptr;

        std::vector<std::string> names = list_dir(dir.path(exts[i]));
        std::vector<std::string> records, snaps;
        for (auto& n : names)
            (n.rfind("rec", 0) == 0 ? records : snaps).push_back(n);
        ASSERT_GE(records.size(), 3u) << "two splits at least";
        ASSERT_EQ(snaps.size(), records.size()) << "a snapshot per file";
        std::sort(records.begin(), records.end()); // "rec." first, then the splits by time
        ASSERT_EQ(records[0], std::string("rec.") + exts[i]);

        std::vector<int> seen, starts;
        for (size_t k = 0; k < records.size(); ++k) {
            SCOPED_TRACE(records[k]);
            const std::string path = dir.path(std::string(exts[i]) + "/" + records[k]);
            FileFacts f = facts(path);
            ASSERT_FALSE(f.numbers.empty());
            EXPECT_TRUE(f.first_kinds[0] == 'I') << f.first_kinds;
            starts.push_back(f.numbers.front());
            if (k > 0) {
                // Named from the record path and the split frame's time; the
                // split frame also closed the previous file.
                EXPECT_EQ(records[k], "rec" + suffix_of(f.first_time) + "." + exts[i]);
                EXPECT_EQ(seen.back(), f.numbers.front());
                seen.pop_back();
                std::string snap = dir.path(std::string(exts[i]) + "/snap" + suffix_of(f.first_time) + ".jpg");
                EXPECT_TRUE(zt_test::file_exists(snap)) << snap;
            }
            seen.insert(seen.end(), f.numbers.begin(), f.numbers.end());
            if (std::string(exts[i]) == "dat" && k + 1 < records.size()) {
                // The split came at the first key frame after the limit.
                EXPECT_GT(f.bytes_before_last_key, 1048576);
                EXPECT_LE(f.bytes_before_previous_key, 1048576);
            }
            // Every file plays clean in ffmpeg (the private format through
            // its elementary stream).
            if (std::string(exts[i]) == "dat") {
                std::string es = path + ".h264";
                ASSERT_TRUE(write_bytes(es, elementary(read_back(path))));
                EXPECT_EQ(ffmpeg_errors(es, "h264"), "");
            } else {
                EXPECT_EQ(ffmpeg_errors(path), "");
                EXPECT_EQ(ffprobe_frames(path), int(f.numbers.size()));
            }
            if (std::string(exts[i]) == "avi") {
                // A reader of the chunk layout alone (tag, payload size,
                // payload, the frame head behind it, a pad byte when both
                // are odd) walks every frame.
                const std::string script = zt_test::source_dir() + "/tests/Common/RecordFile/record_bytes.py";
                const std::string walked = zt_test::command_output(
                    "python3 " + zt_test::shell_quote(script) + " avi-frames " + zt_test::shell_quote(path) +
                    " | python3 -c 'import json,sys; print(json.load(sys.stdin)[\"video\"])'");
                EXPECT_EQ(std::atoi(walked.c_str()), int(f.numbers.size())) << "frame by frame";
            }
        }
        std::vector<int> want;
        for (int n = 1; n <= 150; ++n)
            want.push_back(n);
        EXPECT_EQ(seen, want) << "every frame the instance took, once";
        if (i == 0)
            starts_of_first_format = starts;
        else
            EXPECT_EQ(starts, starts_of_first_format) << "the same splits in every format";
        std::string snap = dir.path(std::string(exts[i]) + "/snap.jpg");
        std::string probe = zt_test::command_output("ffprobe -v error -show_entries stream=width,height -of csv=p=0 " +
                                                    zt_test::shell_quote(snap));
        EXPECT_EQ(probe, "320,240\n");
    }
}

TEST(LocalRecord, SwitchSecondStartAndRecordingAtDecoding)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    zt_test::MediaSpec spec = zt_test::media_spec(zt_test::Codec::H264, 320, 240, 100, 25);
    const uint64_t base = utc(2024, 3, 7, 10, 0, 0);
    // Key frame 50 comes as a refresh frame referring to key frame 25.
    Frames frames = stream_frames(spec, base, {50});
    ASSERT_EQ(frames.size(), 100u);
    ScratchDir dir;
    const std::string a = dir.path("a.dat"), b = dir.path("b.avi"), c = dir.path("c.mp4"), snap = dir.path("a.png");

    Recorder live, decoding;
    for (Recorder* r : {&live, &decoding}) {
        r->h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        r->pictures.attach(r->h);
        ASSERT_EQ(ZTPlayStartPlay(r->h), 0);
    }
    ZTFILE_INFO_EX info{};
    info.path = "no-extension";
    EXPECT_EQ(ZTPlayStartlocalrecordFileEx(live.h, &info), -1);
    EXPECT_EQ(ZTPlayStartlocalrecord(live.h, "", 0, 0), -1);
    info.path = a.c_str();
    info.picture_path = snap.c_str();
    ASSERT_EQ(ZTPlayStartlocalrecordFileEx(live.h, &info), 0);
    const std::string d = dir.path("d.dat");
    ASSERT_EQ(ZTPlayStartlocalrecord(decoding.h, d.c_str(), 0, 1), 0);

    for (int i = 0; i < 100; ++i) {
        if (i == 40) {
            // A second start changes nothing; one switch may be pending.
            ZTFILE_INFO_EX other{};
            other.path = b.c_str();
            other.max_file_size_mib = 1;
            EXPECT_EQ(ZTPlayStartlocalrecordFileEx(live.h, &other), 0);
            EXPECT_EQ(ZTPlaySwitchRecordFile(live.h, c.c_str(), 7), 0);
            EXPECT_EQ(ZTPlaySwitchRecordFile(live.h, b.c_str(), 8), -1);
        }
        std::vector<uint8_t> f = frames[size_t(i)];
        ASSERT_EQ(ZTPlayInputNetFrame(live.h, zt_test::as_frame(f), int(f.size())), 0);
        ASSERT_EQ(ZTPlayInputNetFrame(decoding.h, zt_test::as_frame(f), int(f.size())), 0);
        // Each frame has its turn at the decoder before the next one comes.
        ASSERT_TRUE(eventually([&] { return ZTPlayGetNetPlayBufNum(decoding.h) == 0; }, 5000ms));
    }
    EXPECT_FALSE(zt_test::file_exists(b)) << "the second start opened a file";
    // A live instance answers -1 for files, with the open recording's range.
    uint64_t rb = 0, re = 0;
    EXPECT_EQ(ZTPlayGetPlayFileTimeRange(live.h, &rb, &re), -1);
    EXPECT_EQ(rb, base + 25 * 40000ull);

    uint64_t begin = 0, end = 0;
    EXPECT_EQ(ZTPlayStoplocalrecord(live.h, &begin, &end), 0);
    EXPECT_EQ(begin, base + 25 * 40000ull) << "the switched file begins with the key frame of its refresh frame";
    EXPECT_EQ(end, base + 99 * 40000ull);
    EXPECT_EQ(ZTPlayStoplocalrecord(decoding.h, &begin, &end), 0);
    for (Recorder* r : {&live, &decoding}) {
        ZTPlayStopPlay(r->h);
        ZTPlayDestroyPlayInstance(r->h);
        r->h = nullptr;
    }

    FileFacts fa = facts(a), fc = facts(c), fd = facts(d);
    ASSERT_EQ(fa.numbers.size(), 50u) << "frames 1..50 before the switch";
    EXPECT_EQ(fa.numbers.front(), 1);
    EXPECT_EQ(fa.numbers.back(), 50);
    EXPECT_EQ(fc.first_kinds, "IV");
    ASSERT_EQ(fc.numbers.size(), 51u);
    EXPECT_EQ(fc.numbers[0], 26);
    EXPECT_EQ(fc.numbers[1], 51);
    EXPECT_EQ(fc.numbers.back(), 100);
    EXPECT_EQ(ffmpeg_errors(c), "");
    EXPECT_EQ(ffprobe_frames(c), 51);
    EXPECT_TRUE(zt_test::file_exists(snap)) << "the first file's snapshot";
    EXPECT_EQ(fd.numbers.size(), 100u) << "every frame the decode pass took";
}

TEST(LocalRecord, CrossDayCallbackOnceInEveryFormat)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    // A key frame every other frame: the private format and AVI look at the
    // day on every fifth key frame, MP4 on every fifth frame.
    zt_test::MediaSpec spec = zt_test::media_spec(zt_test::Codec::H264, 160, 120, 60, 2);
    Frames frames = stream_frames(spec, utc(2024, 2, 29, 23, 59, 59));
    ASSERT_EQ(frames.size(), 60u);
    ScratchDir dir;
    for (const char* ext : {"mp4", "avi", "dat"}) {
        SCOPED_TRACE(ext);
        Recorder r;
        r.h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        ZTPlaySetCrossDayCallbackMessageEx(r.h, &Recorder::on_cross_day, &r);
        const std::string path = dir.path(std::string("day.") + ext);
        ZTFILE_INFO info{};
        info.path = path.c_str();
        ASSERT_EQ(ZTPlayStartlocalrecordFile(r.h, &info), 0);
        // Without a view or callback the frames only go into the file.
        for (auto f : frames)
            ASSERT_EQ(ZTPlayInputNetFrame(r.h, zt_test::as_frame(f), int(f.size())), 0);
        EXPECT_EQ(ZTPlayGetNetPlayBufNum(r.h), 0);
        uint64_t b = 0, e = 0;
        EXPECT_EQ(ZTPlayStoplocalrecord(r.h, &b, &e), 0);
        EXPECT_EQ(r.cross_day.load(), 1);
        EXPECT_EQ(facts(path).numbers.size(), 60u);
    }
}

TEST(LocalRecord, FullDiskIsReportedAndRecordingResumesInANewFile)
{
    // The disk fills up after 50 frames and gets its room back at frame
    // 100: the writes that fail are reported (message 32), nothing more goes
    // into the file that filled up, the recording goes on in a new file
    // from the next key frame, and the stop returns the failure.
    ZTPlayInitPlayLib(4, 0, nullptr);
    zt_test::MediaSpec spec = zt_test::media_spec(zt_test::Codec::H264, 640, 480, 150, 25);
    const uint64_t base = utc(2024, 4, 9, 8, 0, 0);
    Frames frames = stream_frames(spec, base);
    ASSERT_EQ(frames.size(), 150u);
    for (const char* ext : {"mp4", "avi", "dat"}) {
        SCOPED_TRACE(ext);
        zt_test::SmallDisk disk(24u << 20);
        if (!disk.ok())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        Recorder r;
        r.h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        std::mutex m;
        std::vector<unsigned> messages;
        auto on_message = [](unsigned msg, void* user) {
            auto* self = static_cast<std::pair<std::mutex*, std::vector<unsigned>*>*>(user);
            std::lock_guard<std::mutex> l(*self->first);
            self->second->push_back(msg);
        };
        std::pair<std::mutex*, std::vector<unsigned>*> sink{&m, &messages};
        ZTPlaySetCallbackMessageEx(r.h, on_message, &sink);
        const std::string path = disk.path(std::string("rec.") + ext);
        ZTFILE_INFO info{};
        info.path = path.c_str();
        ASSERT_EQ(ZTPlayStartlocalrecordFile(r.h, &info), 0);
        for (size_t i = 0; i < frames.size(); ++i) {
            if (i == 50)
                disk.fill(16 * 1024);
            if (i == 100)
                disk.release();
            std::vector<uint8_t> f = frames[i];
            ASSERT_EQ(ZTPlayInputNetFrame(r.h, zt_test::as_frame(f), int(f.size())), 0);
        }
        uint64_t begin = 0, end = 0;
        EXPECT_EQ(ZTPlayStoplocalrecord(r.h, &begin, &end), -1) << "frames were lost";
        EXPECT_EQ(begin, base + 100 * 40000ull) << "the range of the file recording ended in";
        // (The private format's range ends at its last key frame.)
        EXPECT_EQ(end, base + (std::string(ext) == "dat" ? 125 : 149) * 40000ull);
        EXPECT_TRUE(eventually(
            [&] {
                std::lock_guard<std::mutex> l(m);
                return std::count(messages.begin(), messages.end(), unsigned(ZTPLAY_MSG_FILE_WRITE_FAILED)) >= 1;
            },
            5000ms));
        // The file that filled up holds the frames from the start up to
        // the failure, finished once there was room again.
        FileFacts first = facts(path);
        ASSERT_GE(first.numbers.size(), 40u);
        ASSERT_LT(first.numbers.size(), 100u);
        for (size_t k = 0; k < first.numbers.size(); ++k)
            ASSERT_EQ(first.numbers[k], int(k) + 1);
        if (std::string(ext) != "dat") {
            EXPECT_EQ(ffmpeg_errors(path), "");
            EXPECT_EQ(ffprobe_frames(path), int(first.numbers.size()));
        }
        EXPECT_FALSE(zt_test::file_exists(path + ".journal")) << "finished when room came back, not at the next start";
        // The new file: named like a split file, from key frame 100 on.
        const std::string resumed = disk.path("rec" + suffix_of(base + 100 * 40000ull) + "." + ext);
        ASSERT_TRUE(zt_test::file_exists(resumed)) << resumed;
        FileFacts next = facts(resumed);
        ASSERT_EQ(next.numbers.size(), 50u);
        EXPECT_EQ(next.numbers.front(), 101);
        EXPECT_EQ(next.numbers.back(), 150);
        EXPECT_EQ(next.first_kinds.substr(0, 1), "I");
        if (std::string(ext) != "dat") {
            EXPECT_EQ(ffmpeg_errors(resumed), "");
            EXPECT_EQ(ffprobe_frames(resumed), 50);
        }
        ZTPlayDestroyPlayInstance(r.h);
        r.h = nullptr;
    }
}

// A recording begun on a disk that is full gets no frame: it leaves no file
// (nor journal) that no player opens.
TEST(LocalRecord, AFileBegunOnAFullDiskIsNotLeftBehind)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const Frames frames = stream_frames(zt_test::media_spec(zt_test::Codec::H264, 320, 240, 30, 25),
                                        utc(2024, 4, 9, 8, 0, 0));
    for (const char* ext : {"mp4", "avi", "dat"}) {
        SCOPED_TRACE(ext);
        zt_test::SmallDisk disk(4u << 20);
        if (!disk.ok())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        disk.fill(0);
        Recorder r;
        r.h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        const std::string path = disk.path(std::string("full.") + ext);
        ZTFILE_INFO info{};
        info.path = path.c_str();
        ASSERT_EQ(ZTPlayStartlocalrecordFile(r.h, &info), 0);
        for (const auto& fr : frames) {
            std::vector<uint8_t> f = fr;
            ASSERT_EQ(ZTPlayInputNetFrame(r.h, zt_test::as_frame(f), int(f.size())), 0);
        }
        uint64_t begin = 0, end = 0;
        EXPECT_EQ(ZTPlayStoplocalrecord(r.h, &begin, &end), -1) << "frames were lost";
        EXPECT_FALSE(zt_test::file_exists(path));
        EXPECT_FALSE(zt_test::file_exists(path + ".journal"));
        ZTPlayDestroyPlayInstance(r.h);
        r.h = nullptr;
    }
}

namespace {

// A live instance fed with a 6 s stream (key frames at 0, 25, 50 ...) and
// files recorded on it: each file's range and frames are checked against the
// frame it must begin with.
struct QueueRecording {
    explicit QueueRecording(uint64_t base_time, bool playing) : base(base_time)
    {
        ZTPlayInitPlayLib(4, 0, nullptr);
        frames = stream_frames(zt_test::media_spec(zt_test::Codec::H264, 320, 240, 150, 25), base);
        r.h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        if (playing)
            EXPECT_EQ(ZTPlayStartPlay(r.h), 0); // playing, with no output at all
        else
            r.pictures.attach(r.h);
    }
    void feedTo(int to)
    {
        for (; fed < to; ++fed) {
            std::vector<uint8_t> f = frames[size_t(fed)];
            ZTPlayInputNetFrame(r.h, zt_test::as_frame(f), int(f.size()));
        }
    }
    void record(const char* file, int recordedTo, int firstIndex)
    {
        SCOPED_TRACE(file);
        const std::string path = dir.path(file);
        ZTFILE_INFO_EX info{};
        info.path = path.c_str();
        ASSERT_EQ(ZTPlayStartlocalrecordFileEx(r.h, &info), 0);
        feedTo(recordedTo);
        uint64_t begin = 0, end = 0;
        EXPECT_EQ(ZTPlayStoplocalrecord(r.h, &begin, &end), 0);
        EXPECT_EQ(begin, base + uint64_t(firstIndex) * 40000ull);
        EXPECT_EQ(end, base + uint64_t(recordedTo - 1) * 40000ull);
        FileFacts f = facts(path);
        ASSERT_FALSE(f.numbers.empty());
        EXPECT_EQ(f.numbers.front(), firstIndex + 1);
        EXPECT_EQ(f.numbers.back(), recordedTo);
        for (size_t k = 1; k < f.numbers.size(); ++k)
            ASSERT_EQ(f.numbers[k], f.numbers[k - 1] + 1) << "in order, none twice";
        EXPECT_EQ(ffmpeg_errors(path), "");
    }

    const uint64_t base;
    Frames frames;
    ScratchDir dir;
    Recorder r;
    int fed = 0;
};

} // namespace

// A live instance whose decoding does not run (not started: the queue only
// fills) begins each new file at the newest 'I' frame it holds: before, every
// file began with the whole old queue, at the same first time.
TEST(LocalRecord, FilesBegunOnAStalledQueueStartAtItsNewestKeyFrame)
{
    QueueRecording q(utc(2024, 3, 7, 10, 0, 0), false);
    ASSERT_EQ(q.frames.size(), 150u);
    // Each file starts on a queue of several key frames.
    struct Case {
        const char* file;
        int queuedTo, recordedTo;
        int firstIndex; // the frame the file begins with
    } cases[] = {
        {"a.mp4", 60, 70, 50},
        {"b.mp4", 130, 150, 125},
    };
    for (const Case& c : cases) {
        q.feedTo(c.queuedTo);
        ASSERT_GE(ZTPlayGetNetPlayBufNum(q.r.h), 50) << "the frames wait in the queue";
        q.record(c.file, c.recordedTo, c.firstIndex);
    }
}

// Without an output, frames that arrive while recording go only into the file
// and are not queued: the queue keeps what came before. A file begun after
// such a one must not begin with that old queue again (its start would be the
// old key frame's, long before the file began), but at the next key frame.
TEST(LocalRecord, AFileBegunAfterFramesWentOnlyIntoTheLastDoesNotRepeatTheOldQueue)
{
    QueueRecording q(utc(2024, 3, 7, 11, 0, 0), true);
    ASSERT_EQ(q.frames.size(), 150u);
    q.feedTo(60);
    q.record("first.mp4", 110, 50);  // begun on the queue of frames 0 to 59
    q.record("second.mp4", 150, 125); // begun at 110: the queue still ends at 59
}
