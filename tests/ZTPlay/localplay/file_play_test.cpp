// Local file play with the real decoders: file lists, seeks by the rules of
// each format, kept sound and mode, protected files, file information,
// pictures of a file's first frame and conversions between formats.
#include "localplay_fixture.h"

#include <atomic>
#include <cstdlib>

#include "PlayInstance/NetStreamPlay.h"
#include "PlayInstance/PlayCounters.h"
#include "Video/VideoRenderWrapper.h"
#include "Video/apple/AppleRender.h"
#include "zt_av_fixture.h"
#include "zt_test_env.h"

using namespace lp_test;

namespace {

struct Player {
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
    Pictures pics;
    Player() { pics.attach(h); }
    ~Player()
    {
        ZTPlayStopPlay(h);
        ZTPlayDestroyPlayInstance(h);
    }
    PlayFileListEntryV1 entry(const std::string& path, uint64_t begin, uint64_t end)
    {
        PlayFileListEntryV1 e{};
        std::snprintf(e.path, sizeof e.path, "%s", path.c_str());
        e.begin = begin;
        e.end = end;
        return e;
    }
    int open_list(const std::vector<PlayFileListEntryV1>& entries)
    {
        ZTPlayNewOpenPlayFileListExParamV1 p{};
        p.entries = entries.data();
        p.count = uint32_t(entries.size());
        return ZTPlayNewOpenPlayFileListExV1(h, &p);
    }
    // The first picture shown after `mark` pictures whose time is not `old`.
    bool picture_after(size_t mark, uint64_t old, Picture& out)
    {
        bool ok = pics.wait(
            [&] {
                for (size_t i = mark; i < pics.seen.size(); ++i)
                    if (pics.seen[i].time != old) {
                        out = pics.seen[i];
                        return true;
                    }
                return false;
            },
            10000ms);
        return ok;
    }
};

struct Recording {
    zt_test::MediaSpec spec;
    std::string es;
    Frames frames;
    std::vector<std::vector<uint8_t>> ref; // ffmpeg's pictures, one per access unit
};

Recording recording(int frames, int gop, uint64_t base, const std::vector<int>& refresh = {}, int w = 160, int h = 120)
{
    Recording r;
    r.spec = zt_test::media_spec(zt_test::Codec::H264, w, h, frames, gop);
    r.es = zt_test::make_elementary_stream(r.spec);
    r.frames = stream_frames(r.spec, base, refresh);
    r.ref = reference_pictures(r.es, r.spec.codec, w, h);
    return r;
}

uint64_t frame_time(const Recording& r, int index) { return head(r.frames[size_t(index)])->Time; }

struct Progress {
    std::mutex m;
    std::vector<int> values;
    std::atomic<int> delay_ms{0};
    static int on_status(int status, void* user)
    {
        auto* p = static_cast<Progress*>(user);
        {
            std::lock_guard<std::mutex> lock(p->m);
            p->values.push_back(status);
        }
        if (p->delay_ms.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(p->delay_ms.load()));
        return 0;
    }
    std::vector<int> get()
    {
        std::lock_guard<std::mutex> lock(m);
        return values;
    }
};

} // namespace

TEST(FilePlay, ListSkipsTheFileThatDoesNotOpenAndEndsOnce)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const uint64_t t0 = utc(2024, 5, 1, 8, 0, 0);
    Recording a = recording(20, 10, t0), c = recording(20, 10, t0 + 10000000);
    ASSERT_EQ(a.ref.size(), 20u);
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.path("a.dat"), a.frames));
    ASSERT_TRUE(write_file(dir.path("c.mp4"), c.frames));

    Player p;
    std::vector<PlayFileListEntryV1> list = {p.entry(dir.path("a.dat"), t0, t0 + 800000),
                                             p.entry(dir.path("b.avi"), t0 + 5000000, t0 + 6000000),
                                             p.entry(dir.path("c.mp4"), t0 + 10000000, t0 + 10800000)};
    ASSERT_EQ(p.open_list(list), 0);
    ASSERT_EQ(ZTPlayStartPlay(p.h), 0);
    ASSERT_TRUE(p.pics.wait([&] { return std::count(p.pics.messages.begin(), p.pics.messages.end(), 11u) > 0; }, 20s));
    std::this_thread::sleep_for(300ms); // a repeated end would come now
    EXPECT_EQ(p.pics.message_count(ZTPLAY_MSG_FILE_PLAY_END), 1);
    std::lock_guard<std::mutex> lock(p.pics.m);
    ASSERT_EQ(p.pics.seen.size(), 40u);
    for (size_t i = 0; i < 40; ++i) {
        const Recording& r = i < 20 ? a : c;
        EXPECT_EQ(p.pics.seen[i].time, frame_time(r, int(i % 20))) << i;
        EXPECT_TRUE(p.pics.seen[i].yuv == r.ref[i % 20]) << "picture " << i;
    }
}

TEST(FilePlay, SeeksShowThePictureTheFormatsRulePicks)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const uint64_t t0 = utc(2024, 5, 2, 9, 0, 0);
    // Key frames every 10 frames; 20 and 50 are refresh frames.
    Recording r = recording(60, 10, t0, {20, 50});
    ASSERT_EQ(r.ref.size(), 60u);
    ScratchDir dir;
    for (const char* ext : {"dat", "mp4"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.path(std::string("seek.") + ext);
        ASSERT_TRUE(write_file(path, r.frames));
        Player p;
        ASSERT_EQ(ZTPlayOpenPlayFile(p.h, path.c_str()), 0);
        if (std::string(ext) == "dat") {
            EXPECT_EQ(ZTPlayGetKeyFrameCount(p.h), 6) << "refresh frames in the index";
        }
        ASSERT_EQ(ZTPlayStartPlay(p.h), 0);
        ZTPlaySetPlayMode(p.h, ZTPLAY_MODE_PAUSE);
        ASSERT_TRUE(p.pics.wait([&] { return !p.pics.seen.empty(); }, 5s));
        // The private format seeks to the last key frame not after the
        // time, MP4 to the first key frame not before it.
        const bool dat = std::string(ext) == "dat";
        struct Seek {
            const char* name;
            int at;   // frame whose time is sought
            int want; // frame shown first
        } seeks[] = {
            {"into a group of pictures", 15, dat ? 10 : 20},
            {"onto a refresh frame", 20, 20},
            {"into the group after a refresh frame", 27, dat ? 20 : 30},
            {"past the last key frame of a group", 41, dat ? 40 : 50},
            {"the first frame", 0, 0},
        };
        for (const Seek& s : seeks) {
            SCOPED_TRACE(s.name);
            size_t mark = p.pics.count();
            uint64_t old = ZTPlayGetCurPlayedTime(p.h);
            ASSERT_EQ(ZTPlaySetCurPlayedTime(p.h, frame_time(r, s.at)), 0);
            ZTPlaySetPlayMode(p.h, ZTPLAY_MODE_SINGLE_FRAME);
            Picture got;
            if (old == frame_time(r, s.want))
                continue; // already shown
            ASSERT_TRUE(p.picture_after(mark, old, got));
            EXPECT_EQ(got.time, frame_time(r, s.want));
            EXPECT_TRUE(got.yuv == r.ref[size_t(s.want)]);
        }
    }
}

TEST(FilePlay, SeekInAListKeepsSoundVolumeAndMode)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    setenv("ZT_AUDIO_DEVICE", "null", 1);
    const uint64_t t0 = utc(2024, 5, 3, 10, 0, 0);
    zt_test::MediaSpec v = zt_test::media_spec(zt_test::Codec::H264, 160, 120, 50, 10);
    Frames first = zt_test::av_frames(v, zt_test::audio_spec(zt_test::AudioCodec::ALAW, 2.0), t0);
    Recording second = recording(30, 10, t0 + 20000000);
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.path("one.avi"), first));
    ASSERT_TRUE(write_file(dir.path("two.dat"), second.frames));

    Player p;
    std::vector<PlayFileListEntryV1> list = {p.entry(dir.path("one.avi"), t0, t0 + 2000000),
                                             p.entry(dir.path("two.dat"), t0 + 20000000, t0 + 21200000)};
    ASSERT_EQ(p.open_list(list), 0);
    ASSERT_EQ(ZTPlayStartPlay(p.h), 0);
    ASSERT_EQ(ZTPlayOpenSound(p.h), 0);
    ZTPlaySetPlayVolume_s(p.h, 30);
    ZTPlaySetMute_s(p.h, true);
    ASSERT_EQ(ZTPlaySetPlayModeEx(p.h, ZTPLAY_MODE_SLOW2, 1), 0);
    ASSERT_TRUE(p.pics.wait([&] { return !p.pics.seen.empty(); }, 5s));

    // Into the gap between the entries: the later one from its beginning.
    size_t mark = p.pics.count();
    uint64_t old = ZTPlayGetCurPlayedTime(p.h);
    ASSERT_EQ(ZTPlaySetCurPlayedTimeEX(p.h, t0 + 10000000), 0);
    Picture got;
    ASSERT_TRUE(p.picture_after(mark, old, got));
    EXPECT_EQ(got.time, t0 + 20000000);
    EXPECT_TRUE(got.yuv == second.ref[0]);
    EXPECT_EQ(ZTPlayGetPlayMode(p.h), ZTPLAY_MODE_SLOW2);
    EXPECT_EQ(ZTPlayGetPlayVolume_s(p.h), 30);
    EXPECT_EQ(ZTPlayGetMute_s(p.h), 1);
    uint64_t b = 0, e = 0;
    EXPECT_EQ(ZTPlayGetPlayFileTimeRange(p.h, &b, &e), 0);
    EXPECT_EQ(b, t0 + 20000000);

    // Past the last entry: stopped, without a file.
    ASSERT_EQ(ZTPlaySetCurPlayedTimeEX(p.h, t0 + 30000000), 0);
    EXPECT_EQ(ZTPlayGetPlayFileTimeRange(p.h, &b, &e), -1);
    size_t after = p.pics.count();
    std::this_thread::sleep_for(200ms);
    EXPECT_LE(p.pics.count(), after + 1);
}

TEST(FilePlay, LongFileEveryFramePlaysThroughReaderRestarts)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    // Far more frames than the queue takes at once: the reader stops at
    // 200 queued frames and starts again each time 99 remain.
    Recording r = recording(900, 25, utc(2024, 5, 4, 0, 0, 0), {}, 64, 48);
    ASSERT_EQ(r.ref.size(), 900u);
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.path("long.dat"), r.frames));
    Player p;
    ASSERT_EQ(ZTPlayOpenPlayFile(p.h, dir.path("long.dat").c_str()), 0);
    ASSERT_EQ(ZTPlayStartPlay(p.h), 0);
    ASSERT_EQ(ZTPlaySetPlayModeEx(p.h, ZTPLAY_MODE_FAST16, 1), 0);
    ASSERT_TRUE(p.pics.wait([&] { return std::count(p.pics.messages.begin(), p.pics.messages.end(), 11u) > 0; }, 60s))
        << p.pics.count() << " pictures";
    // The end comes when the decoder reaches it; the last pictures follow.
    p.pics.wait([&] { return p.pics.seen.size() >= 900; }, 2s);
    std::lock_guard<std::mutex> lock(p.pics.m);
    std::vector<int> missing;
    for (int n = 1, k = 0; n <= 900; ++n) {
        if (k < int(p.pics.seen.size()) && p.pics.seen[size_t(k)].no == n)
            ++k;
        else
            missing.push_back(n);
    }
    EXPECT_TRUE(missing.empty()) << "first missing " << (missing.empty() ? 0 : missing[0]) << " of " << missing.size();
    ASSERT_EQ(p.pics.seen.size(), 900u);
    for (size_t i = 0; i < 900; i += 97)
        EXPECT_TRUE(p.pics.seen[i].yuv == r.ref[i]) << i;
}

TEST(FilePlay, ProtectedFileRefusedButItsInformationReadable)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const uint64_t t0 = utc(2024, 5, 5, 0, 0, 0);
    Recording r = recording(20, 10, t0);
    ScratchDir dir;

    // A private recording with its backup block, made by a live instance.
    backupspecialinfo_t backup{};
    std::memcpy(backup.magic, "BackInfo", 8);
    backup.size = 512;
    for (int i = 0; i < 96; ++i)
        backup.data1[i] = uint8_t(i + 1);
    const std::string rec = dir.path("backup.dat");
    {
        ZTPLAY_HANDLE live = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        ZTFILE_INFO_EX info{};
        info.path = rec.c_str();
        info.backup_info = &backup;
        ASSERT_EQ(ZTPlayStartlocalrecordFileEx(live, &info), 0);
        for (auto f : r.frames) {
            zt_test::as_frame(f)->Channel = 5;
            ZTPlayInputNetFrame(live, zt_test::as_frame(f), int(f.size()));
        }
        uint64_t b, e;
        ZTPlayStoplocalrecord(live, &b, &e);
        ZTPlayDestroyPlayInstance(live);
    }
    const std::string kelp = dir.path("kelp.dat");
    ASSERT_TRUE(write_file(kelp, r.frames));
    {
        FILE* f = std::fopen(kelp.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fwrite("KELPFile", 1, 8, f);
        std::fclose(f);
    }
    ASSERT_TRUE(write_file(dir.path("plain.avi"), r.frames));
    ASSERT_TRUE(write_file(dir.path("plain.mp4"), r.frames));

    Player p;
    EXPECT_EQ(ZTPlayOpenPlayFile(p.h, kelp.c_str()), -4);
    EXPECT_EQ(ZTPlayOpenPlayFile(p.h, dir.path("none.mp4").c_str()), -2);
    EXPECT_EQ(ZTPlayOpenPlayFile(p.h, "no-extension"), -1);

    struct Case {
        std::string path;
        uint32_t channel;
        bool backup;
    } cases[] = {{kelp, 0, false}, {rec, 5, true}, {dir.path("plain.avi"), 0, false}, {dir.path("plain.mp4"), 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ZTPlayGetFileInfoParam info;
        std::memset(&info, 0xEE, sizeof info);
        std::snprintf(info.path, sizeof info.path, "%s", c.path.c_str());
        ASSERT_EQ(ZTPlayGetFileInfo(&info), 0);
        EXPECT_EQ(info.begin, t0);
        // The private format's range ends at its last key frame.
        EXPECT_EQ(info.end, frame_time(r, c.path.find(".dat") != std::string::npos ? 10 : 19));
        EXPECT_EQ(info.channel, c.channel);
        for (int i = 0; i < 96; ++i)
            ASSERT_EQ(info.backup_info[i], c.backup ? uint8_t(i + 1) : 0) << i;
    }
    ZTPlayGetFileInfoParam none{};
    std::snprintf(none.path, sizeof none.path, "%s", dir.path("none.mp4").c_str());
    EXPECT_NE(ZTPlayGetFileInfo(&none), 0);
}

TEST(FilePlay, PictureOfAFilesFirstFrame)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    Recording r = recording(10, 5, utc(2024, 5, 6, 0, 0, 0));
    ScratchDir dir;
    Player p;
    for (const char* ext : {"dat", "avi", "mp4"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.path(std::string("first.") + ext), pic = dir.path(std::string(ext) + ".yuv420");
        ASSERT_TRUE(write_file(path, r.frames));
        ZTFILE_INFOEx info{path.c_str(), pic.c_str()};
        ASSERT_EQ(ZTPlayCreatePicbylocalFile(p.h, &info), 0);
        EXPECT_TRUE(zt_test::read_file(pic) == r.ref[0]);
    }
    std::string none = dir.path("none.dat"), png = dir.path("x.png");
    ZTFILE_INFOEx missing{none.c_str(), png.c_str()};
    EXPECT_EQ(ZTPlayCreatePicbylocalFile(p.h, &missing), -1);
    std::string dat = dir.path("first.dat"), bad = dir.path("no/such/dir.png");
    ZTFILE_INFOEx unwritable{dat.c_str(), bad.c_str()};
    EXPECT_EQ(ZTPlayCreatePicbylocalFile(p.h, &unwritable), -1) << "a picture that was not written";
}

TEST(FilePlay, ConversionMeetingADamagedFrameFails)
{
    // A frame in the middle of the source that cannot be read: the
    // conversion reports -1 and never 100; the same source undamaged ends
    // with 100. Each container tells its end from damage.
    ZTPlayInitPlayLib(4, 0, nullptr);
    Recording r = recording(60, 10, utc(2024, 5, 8, 0, 0, 0), {}, 160, 120);
    ScratchDir dir;
    const uint8_t junk[4] = {'J', 'U', 'N', 'K'};
    struct Case {
        const char* ext;
        std::function<void(const std::string&)> damage;
    };
    const Case cases[] = {
        {"dat",
         [&](const std::string& path) {
             // The head of a predicted frame: the index (key frames) still holds.
             Json::Value w = rf_test::walk_bytes("private", path);
             rf_test::patch_file(path, long(w["frames"][35]["offset"].asInt64()), junk, 4);
         }},
        {"avi",
         [&](const std::string& path) {
             // The frame head of a predicted frame.
             Json::Value c = rf_test::walk_bytes("avi", path)["chunks"][35];
             rf_test::patch_file(path, long(c["trailer_at"].asInt64()), junk, 4);
         }},
        {"mp4",
         [&](const std::string& path) {
             // A NAL length that runs past its sample.
             Json::Value p = rf_test::ffprobe(path, "-select_streams v:0 -show_packets -show_entries packet=pos");
             const uint8_t len[4] = {0x7F, 0xFF, 0xFF, 0xFF};
             rf_test::patch_file(path, std::stol(p["packets"][35]["pos"].asString()), len, 4);
         }},
    };
    for (const Case& c : cases) {
        for (const bool damaged : {false, true}) {
            SCOPED_TRACE(std::string(c.ext) + (damaged ? " damaged" : " whole"));
            const std::string source = dir.path(std::string("src.") + c.ext), target = dir.path("out.mp4");
            ASSERT_TRUE(write_file(source, r.frames));
            if (damaged)
                c.damage(source);
            ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
            Progress progress;
            ASSERT_EQ(ZTPlayConvertFileStart(h, source.c_str(), target.c_str(), &progress, &Progress::on_status), 0);
            ASSERT_TRUE(eventually(
                [&] { return !progress.get().empty() && (progress.get().back() == 100 || progress.get().back() < 0); },
                20s));
            ZTPlayConvertFileStop(h);
            ZTPlayDestroyPlayInstance(h);
            std::vector<int> v = progress.get();
            EXPECT_EQ(std::count(v.begin(), v.end(), 100), damaged ? 0 : 1);
            EXPECT_EQ(std::count(v.begin(), v.end(), -1), damaged ? 1 : 0);
        }
    }
}

TEST(FilePlay, ConversionReportsTenthsAndOneHundredOnceWhenComplete)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    // P frames after the last key frame lie past the private file's range.
    Recording r = recording(105, 10, utc(2024, 5, 7, 0, 0, 0), {30}, 160, 120);
    ScratchDir dir;
    const std::string source = dir.path("source.dat");
    ASSERT_TRUE(write_file(source, r.frames));

    for (const char* ext : {"mp4", "avi"}) {
        SCOPED_TRACE(ext);
        const std::string target = dir.path(std::string("out.") + ext);
        ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
        Progress progress;
        progress.delay_ms = 30; // long enough for the second start to meet the first
        ASSERT_EQ(ZTPlayConvertFileStart(h, source.c_str(), target.c_str(), &progress, &Progress::on_status), 0);
        EXPECT_EQ(ZTPlayConvertFileStart(h, source.c_str(), target.c_str(), &progress, &Progress::on_status), -1)
            << "one conversion at a time";
        ASSERT_TRUE(eventually([&] { return !progress.get().empty() && progress.get().back() == 100; }, 20s));
        std::this_thread::sleep_for(100ms);
        ZTPlayConvertFileStop(h);
        ZTPlayDestroyPlayInstance(h);
        std::vector<int> v = progress.get();
        EXPECT_EQ(std::count(v.begin(), v.end(), 100), 1);
        for (size_t i = 1; i < v.size(); ++i)
            EXPECT_GT(v[i], v[i - 1]) << "rising";
        EXPECT_GE(v.size(), 8u) << "tenths of the range";
        EXPECT_EQ(ffmpeg_errors(target), "");
        EXPECT_EQ(ffprobe_frames(target), 105);
    }

    // Stopped midway: no 100.
    {
        ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
        Progress progress;
        progress.delay_ms = 100;
        ASSERT_EQ(ZTPlayConvertFileStart(h, source.c_str(), dir.path("stopped.mp4").c_str(), &progress,
                                         &Progress::on_status),
                  0);
        ASSERT_TRUE(eventually([&] { return !progress.get().empty(); }, 10s));
        EXPECT_EQ(ZTPlayConvertFileStop(h), 0);
        ZTPlayDestroyPlayInstance(h);
        std::vector<int> v = progress.get();
        EXPECT_EQ(std::count(v.begin(), v.end(), 100), 0);
        EXPECT_LT(v.size(), 10u);
    }

    // A target that cannot be written: -1, never 100.
    {
        const std::string full = dir.path("full.mp4");
        ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
        ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
        Progress progress;
        ASSERT_EQ(ZTPlayConvertFileStart(h, source.c_str(), full.c_str(), &progress, &Progress::on_status), 0);
        ASSERT_TRUE(eventually([&] { return !progress.get().empty() && progress.get().back() < 0; }, 20s));
        ZTPlayConvertFileStop(h);
        ZTPlayDestroyPlayInstance(h);
        std::vector<int> v = progress.get();
        EXPECT_EQ(std::count(v.begin(), v.end(), 100), 0);
        EXPECT_EQ(std::count(v.begin(), v.end(), -1), 1);
    }
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
    Progress progress;
    EXPECT_EQ(ZTPlayConvertFileStart(h, source.c_str(), "no-extension", &progress, &Progress::on_status), -1);
    EXPECT_EQ(ZTPlayConvertFileStart(h, dir.path("none.dat").c_str(), dir.path("x.mp4").c_str(), &progress,
                                     &Progress::on_status),
              -1);
    ZTPlayDestroyPlayInstance(h);
}

// At normal speed a file plays at the pace of its frames' times: two
// seconds of pictures take about two seconds to reach the end.
TEST(FilePlay, NormalSpeedPlaysAtTheFramesPace)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    Recording r = recording(50, 25, utc(2024, 5, 4, 0, 0, 0), {}, 64, 48);
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.path("pace.dat"), r.frames));
    for (bool list : {false, true}) {
        SCOPED_TRACE(list ? "opened as a list" : "opened as a file");
        Player p;
        if (list)
            ASSERT_EQ(p.open_list({p.entry(dir.path("pace.dat"), 0, 0)}), 0);
        else
            ASSERT_EQ(ZTPlayOpenPlayFile(p.h, dir.path("pace.dat").c_str()), 0);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(ZTPlayStartPlay(p.h), 0);
        ASSERT_TRUE(p.pics.wait([&] { return std::count(p.pics.messages.begin(), p.pics.messages.end(), 11u) > 0; }, 30s));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_GE(took.count(), 1500) << "the end came after " << took.count() << " ms";
    }
}

// A file's pictures are decoded a few at a time ahead of their show time.
// Whatever waits decoded, the shown time, a snapshot and the next single
// frame are of the picture on screen, and a seek discards what was decoded
// ahead of the old position.
TEST(FilePlay, PicturesDecodedAheadNeverStandForTheShownOne)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const uint64_t t0 = utc(2024, 5, 5, 7, 0, 0);
    Recording r = recording(100, 25, t0);
    ASSERT_EQ(r.ref.size(), 100u);
    ScratchDir dir;
    const std::string path = dir.path("ahead.mp4");
    ASSERT_TRUE(write_file(path, r.frames));
    const zt_play_counters::Counts c0 = zt_play_counters::read();
    // Pictures decoded and neither shown nor discarded yet.
    auto ahead = [&] {
        const zt_play_counters::Counts c = zt_play_counters::read();
        return int64_t(c.decoded - c0.decoded) - int64_t(c.shown - c0.shown) - int64_t(c.discarded - c0.discarded);
    };
    Player p;
    auto last_shown = [&] {
        std::lock_guard<std::mutex> lock(p.pics.m);
        return p.pics.seen.empty() ? Picture() : p.pics.seen.back();
    };
    auto snapshot = [&](const char* name) {
        const std::string shot = dir.path(name);
        EXPECT_EQ(ZTPlayCapturePicture(p.h, shot.c_str()), 0);
        return zt_test::read_file(shot);
    };

    ASSERT_EQ(ZTPlayOpenPlayFile(p.h, path.c_str()), 0);
    ASSERT_EQ(ZTPlayStartPlay(p.h), 0);
    int64_t most = 0;
    ASSERT_TRUE(eventually(
        [&] {
            most = std::max(most, ahead());
            return p.pics.count() >= 40;
        },
        20s));
    EXPECT_GT(most, 9) << "decoded ahead in bursts of more than eight";
    // Sixteen waiting, and the one a render pass has taken but not yet
    // counted as shown.
    EXPECT_LE(most, 17) << "no more than the pictures kept ahead";

    ZTPlaySetPlayMode(p.h, ZTPLAY_MODE_PAUSE);
    // Paused with pictures decoded ahead: the time shown is the last
    // picture drawn, every picture up to it drawn once in order.
    ASSERT_TRUE(eventually([&] { return ahead() >= 2 && ZTPlayGetCurPlayedTime(p.h) == last_shown().time; }, 10s))
        << ahead() << " ahead";
    Picture shown = last_shown();
    {
        std::lock_guard<std::mutex> lock(p.pics.m);
        for (size_t i = 0; i < p.pics.seen.size(); ++i)
            ASSERT_EQ(p.pics.seen[i].time, frame_time(r, int(i))) << i;
    }
    const int k = int(p.pics.count()) - 1;
    EXPECT_EQ(shown.time, frame_time(r, k));
    EXPECT_TRUE(snapshot("paused.yuv420") == r.ref[size_t(k)]) << "the snapshot is of picture " << k;

    auto index_of = [&](uint64_t time) {
        for (int i = 0; i < int(r.frames.size()); ++i)
            if (frame_time(r, i) == time)
                return i;
        return -1;
    };
    struct Step {
        const char* name;
        uint64_t seek; // 0: none
        int want;      // the frame shown next; -1: the one after the shown one
    } steps[] = {
        {"one frame on", 0, -1},
        {"another", 0, -1},
        // MP4 seeks to the first key frame not before the time.
        {"after a seek", frame_time(r, 70), 75},
        {"one frame on after the seek", 0, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(eventually([&] { return ahead() >= 1; }, 10s));
        const int64_t before = ahead();
        const uint64_t discarded = zt_play_counters::read().discarded;
        const int want = s.want >= 0 ? s.want : index_of(last_shown().time) + 1;
        const size_t mark = p.pics.count();
        if (s.seek) {
            ASSERT_EQ(ZTPlaySetCurPlayedTime(p.h, s.seek), 0);
            EXPECT_GE(int64_t(zt_play_counters::read().discarded - discarded), before)
                << "the pictures decoded ahead of the old position are gone";
        }
        ZTPlaySetPlayMode(p.h, ZTPLAY_MODE_SINGLE_FRAME);
        ASSERT_TRUE(p.pics.wait([&] { return p.pics.seen.size() > mark; }, 10s));
        ASSERT_TRUE(eventually([&] { return ZTPlayGetPlayMode(p.h) == ZTPLAY_MODE_PAUSE; }, 10s));
        {
            std::lock_guard<std::mutex> lock(p.pics.m);
            EXPECT_EQ(p.pics.seen[mark].time, frame_time(r, want)) << "the next picture, none skipped";
            // A seek while paused may show its first picture before the
            // single frame shows the one after it.
            EXPECT_LE(p.pics.seen.size(), mark + (s.seek ? 2 : 1));
            for (size_t i = mark + 1; i < p.pics.seen.size(); ++i)
                EXPECT_EQ(p.pics.seen[i].time, frame_time(r, want + int(i - mark)));
        }
        shown = last_shown();
        const int at = index_of(shown.time);
        ASSERT_GE(at, 0);
        EXPECT_EQ(ZTPlayGetCurPlayedTime(p.h), shown.time);
        EXPECT_TRUE(snapshot("step.yuv420") == r.ref[size_t(at)]) << "the snapshot is of picture " << at;
    }

    // Played on: the end comes once the last picture is on screen, not
    // when the decoder meets it with pictures still ahead.
    ZTPlaySetPlayMode(p.h, ZTPLAY_MODE_NORMAL);
    ASSERT_TRUE(p.pics.wait([&] { return std::count(p.pics.messages.begin(), p.pics.messages.end(), 11u) > 0; }, 20s));
    std::lock_guard<std::mutex> lock(p.pics.m);
    EXPECT_EQ(p.pics.seen.back().time, frame_time(r, 99)) << "the last picture before the end";
}

// A file played into a raster view: its pictures are scaled for the view
// while they wait decoded ahead, and the view shows what a view scaling the
// shown picture draws, paused, a single frame on, and after a resize or a
// zoom that came while pictures waited scaled for the old geometry.
TEST(FilePlay, PicturesScaledAheadFollowTheViewsSizeAndZoom)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const uint64_t t0 = utc(2024, 5, 5, 8, 0, 0);
    Recording r = recording(100, 25, t0);
    ASSERT_EQ(r.ref.size(), 100u);
    ScratchDir dir;
    const std::string path = dir.path("scaled.mp4");
    ASSERT_TRUE(write_file(path, r.frames));

    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_LOCAL_FILE);
    ASSERT_NE(h, nullptr);
    struct Destroy {
        ZTPLAY_HANDLE h;
        ~Destroy()
        {
            ZTPlayStopPlay(h);
            ZTPlayDestroyPlayInstance(h);
        }
    } destroy{h};
    ZTPlayWndExParam options{};
    ASSERT_EQ(ZTPlaySetPlayWndEx(h, zt_test::no_such_window(), &options), 0);
    auto* play = static_cast<CNetStreamPlay*>(static_cast<CPlayInstance*>(h));
    auto* render = dynamic_cast<CAppleRender*>(play->RenderWrapperForTest()->GetRender());
    ASSERT_NE(render, nullptr);
    MacRenderImplView* view = render->GetImplView();
    if (!view->DrawsRaster())
        GTEST_SKIP() << "views draw with GL here";
    // A view that scales every picture when it is shown, from ffmpeg's.
    CAppleRender plain(nullptr, false, nullptr, nullptr, MacRenderImplView::Draw::Raster);
    for (MacRenderImplView* v : {view, plain.GetImplView()}) {
        v->SetFrameSize(120, 70);
        v->reshape();
        v->EnableReadBack(true);
    }
    auto index_of = [&](uint64_t time) {
        for (int i = 0; i < int(r.frames.size()); ++i)
            if (frame_time(r, i) == time)
                return i;
        return -1;
    };
    auto expected = [&](int k) {
        const int w = 160, hh = 120;
        std::vector<uint8_t> mem(ZT_PICTURE_HEAD_LEN + r.ref[size_t(k)].size());
        auto* pic = reinterpret_cast<__ZT_PICTURE_S__*>(mem.data());
        pic->Head.FrameNo = k + 1;
        pic->Dec.Width = w;
        pic->Dec.Height = hh;
        pic->Dec.PitchY = w;
        pic->Dec.PitchUV = w / 2;
        pic->Dec.pY = mem.data() + ZT_PICTURE_HEAD_LEN;
        std::memcpy(pic->Dec.pY, r.ref[size_t(k)].data(), r.ref[size_t(k)].size());
        pic->Dec.pU = pic->Dec.pY + w * hh;
        pic->Dec.pV = pic->Dec.pU + (w / 2) * (hh / 2);
        bool rendered = false;
        plain.Update(pic, rendered, nullptr);
        std::vector<uint8_t> rgba;
        int fw = 0, fh = 0;
        plain.GetImplView()->ReadLastFrame(rgba, fw, fh);
        return rgba;
    };
    // The view's frame is that of the picture whose time is shown.
    auto shows_its_picture = [&] {
        int k = -1;
        std::vector<uint8_t> got;
        const bool same = eventually(
            [&] {
                k = index_of(ZTPlayGetCurPlayedTime(h));
                int fw = 0, fh = 0;
                return k >= 0 && view->ReadLastFrame(got, fw, fh) && got == expected(k);
            },
            10s);
        return same ? testing::AssertionSuccess() : testing::AssertionFailure() << "not the frame of picture " << k;
    };

    ASSERT_EQ(ZTPlayOpenPlayFile(h, path.c_str()), 0);
    ASSERT_EQ(ZTPlayStartPlay(h), 0);
    ASSERT_TRUE(eventually([&] { return view->FramesFromPrepared() >= 20; }, 20s))
        << view->FramesFromPrepared() << " pictures shown as scaled ahead";
    ZTPlaySetPlayMode(h, ZTPLAY_MODE_PAUSE);
    EXPECT_TRUE(shows_its_picture()) << "paused";

    struct Step {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"one frame on", [] {}},
        {"resized with pictures waiting",
         [&] {
             view->SetFrameSize(97, 61);
             plain.GetImplView()->SetFrameSize(97, 61);
         }},
        {"zoomed with pictures waiting",
         [&] {
             ZTPlayAdjustViewArea(h, 20, 140, 10, 100);
             plain.AdjustViewArea(20, 140, 10, 100);
         }},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        const uint64_t before = ZTPlayGetCurPlayedTime(h);
        st.change();
        ZTPlaySetPlayMode(h, ZTPLAY_MODE_SINGLE_FRAME);
        ASSERT_TRUE(eventually(
            [&] { return ZTPlayGetPlayMode(h) == ZTPLAY_MODE_PAUSE && ZTPlayGetCurPlayedTime(h) != before; }, 10s));
        EXPECT_EQ(index_of(ZTPlayGetCurPlayedTime(h)), index_of(before) + 1) << "the next picture";
        EXPECT_TRUE(shows_its_picture());
    }
    // Played on at the new size and zoom: scaled ahead again.
    const int ahead = view->FramesFromPrepared();
    ZTPlaySetPlayMode(h, ZTPLAY_MODE_NORMAL);
    EXPECT_TRUE(eventually([&] { return view->FramesFromPrepared() >= ahead + 10; }, 20s));
}

// Files a recorder wrote from cameras whose clocks were off (two hours
// ahead, three behind) listed at the recorder's times: a time of the list
// shows the frame written then, the played time and the file's range are the
// list's, and a file whose stamps agree with its entry within seconds plays
// on its stamps as before.
TEST(FilePlay, AListAtTheRecordersTimesReachesTheFramesOfCamerasOffClock)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const uint64_t t0 = utc(2024, 5, 3, 10, 0, 0);
    const uint64_t hour = 3600ull * 1000000;
    struct Case {
        const char* name;
        uint64_t list_begin; // the recorder's time of the first frame
        uint64_t stamps;     // the camera's stamp of it
    };
    const Case cases[] = {{"ahead.dat", t0, t0 + 2 * hour},
                          {"behind.dat", t0 + 60000000, t0 + 60000000 - 3 * hour},
                          {"agrees.dat", t0 + 120000000, t0 + 120000000 + 800000}};
    ScratchDir dir;
    std::vector<Recording> recs;
    std::vector<PlayFileListEntryV1> list;
    for (const Case& c : cases) {
        recs.push_back(recording(40, 10, c.stamps));
        ASSERT_TRUE(write_file(dir.path(c.name), recs.back().frames));
        const uint64_t span = frame_time(recs.back(), 39) - frame_time(recs.back(), 0);
        list.push_back(Player().entry(dir.path(c.name), c.list_begin, c.list_begin + span));
    }
    for (size_t i = 0; i < recs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Recording& r = recs[i];
        const int64_t shift = i == 2 ? 0 : int64_t(cases[i].list_begin) - int64_t(frame_time(r, 0));
        // The list from this entry on: the file opened is this one.
        Player p;
        ASSERT_EQ(p.open_list(std::vector<PlayFileListEntryV1>(list.begin() + long(i), list.end())), 0);
        uint64_t b = 0, e = 0;
        ASSERT_EQ(ZTPlayGetPlayFileTimeRange(p.h, &b, &e), 0);
        EXPECT_EQ(int64_t(b), int64_t(frame_time(r, 0)) + shift);
        EXPECT_EQ(int64_t(e) - int64_t(b), int64_t(frame_time(r, 30)) - int64_t(frame_time(r, 0))) << "to its last key frame";
        ASSERT_EQ(ZTPlayStartPlay(p.h), 0);
        ASSERT_EQ(ZTPlaySetPlayModeEx(p.h, ZTPLAY_MODE_SLOW2, 1), 0);
        ASSERT_TRUE(p.pics.wait([&] { return !p.pics.seen.empty(); }, 5s));
        const uint64_t at = uint64_t(int64_t(frame_time(r, 20)) + shift); // a key frame
        size_t mark = p.pics.count();
        uint64_t old = ZTPlayGetCurPlayedTime(p.h);
        ASSERT_EQ(ZTPlaySetCurPlayedTimeEX(p.h, at), 0);
        Picture got;
        ASSERT_TRUE(p.picture_after(mark, old, got));
        EXPECT_EQ(got.time, at) << "the list's time of the frame";
        EXPECT_TRUE(got.yuv == r.ref[20]) << "the frame written then";
    }
}
