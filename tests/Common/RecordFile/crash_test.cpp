// Writers killed with SIGKILL in the middle of a recording, each a child
// process writing at 25 frames per second: the private format and AVI keep
// every complete frame (an AVI plays everywhere once the repair wrote its
// index), an unfinished MP4 plays in other players up to about its last
// second and is finished from its journal on open (every sample written;
// without its journal, what its interim index names), one still held by its
// writer reads from its journal as it grows, and a
// fragmented MP4 of ffmpeg's that was killed reads as far as its samples
// are in the file.
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "RecordFile/avilib.h"
#include "recordfile_test_util.h"

using namespace rf_test;
using zt_test::AudioCodec;
using zt_test::Codec;

namespace {

constexpr int kKillAfterMs = 2600;
// About kKillAfterMs of pictures: the child is killed once it has written
// these, however slowly a loaded machine lets it run.
constexpr int kKillAfterPictures = kKillAfterMs / 40;

// A child that writes `frames` through the record-file exports, one video
// frame each 40 ms, and is killed while writing, after `pictures`; `behind`:
// the file writes behind.
void record_and_kill(const std::string& path, const Frames& frames, int pictures = kKillAfterPictures,
                     bool behind = false)
{
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(progress[0]);
        void* f = ZTPlayCreateRecordFile(path.c_str());
        if (!f)
            ::_exit(3);
        if (behind)
            ZTPlaySetRecordFileWriteBehind(f, 1);
        for (const auto& fr : frames) {
            ZTPlayInputRecordFile(f, head(fr), int(fr.size()));
            if (head(fr)->FrameType != ZT_FRAME_KIND_A) {
                const char one = 1;
                (void)!::write(progress[1], &one, 1);
                ::usleep(40000);
            }
        }
        ::pause();
        ::_exit(0);
    }
    ::close(progress[1]);
    int written = 0;
    char buf[64];
    while (written < pictures) {
        const ssize_t n = ::read(progress[0], buf, sizeof buf);
        if (n <= 0)
            break;
        written += int(n);
    }
    ::close(progress[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_GE(written, pictures) << "the writer ended early";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed while writing";
}

// Pictures large enough that the MP4 writer's buffer has reached the disk
// by the time it is killed.
zt_test::MediaSpec recording_video() { return zt_test::media_spec(Codec::H264, 1280, 720, 150, 25); }

Frames recording()
{
    zt_test::MediaSpec v = recording_video();
    return standard_form(zt_test::av_frames(v, zt_test::audio_spec(AudioCodec::ALAW, 6.0), kBase));
}

// The frames read are the first ones written, and the bytes after them in
// the file cannot hold the next one: every complete frame, nothing more.
void expect_complete_prefix(const Frames& written, const Frames& got, long bytes_used, long file, long next_size)
{
    ASSERT_GE(got.size(), 60u) << "about two seconds were written";
    ASSERT_LT(got.size(), written.size());
    EXPECT_TRUE(same_frames(Frames(written.begin(), written.begin() + long(got.size())), got));
    EXPECT_LT(file - bytes_used, next_size) << "a complete frame was left out";
}

} // namespace

TEST(RecordFileCrash, PrivateFileKeepsEveryCompleteFrame)
{
    ScratchDir dir;
    std::string path = dir.path("killed.dat");
    Frames in = recording();
    record_and_kill(path, in);
    EXPECT_EQ(walk_bytes("private", path)["state"].asString(), "Data");
    Frames got = read_record(path);
    long used = 56;
    for (const auto& f : got)
        used += long(zt_stored_frame_length(head(f)->FrameSize));
    expect_complete_prefix(in, got, used, file_size(path), long(zt_stored_frame_length(head(in[got.size()])->FrameSize)));
}

// An AVI read by every reader once it is finished: one closed in order,
// one cut by a kill and finished as the start-up repair reads it (the
// player's file information, which gives it its index), and a finished one
// of an earlier version's layout (each frame head in a "JUNK" chunk of its
// own). ffprobe, mediainfo and GStreamer read every frame through the
// index; a reader of the chunk layout alone walks every frame of ours;
// our player reads every frame of all three.
TEST(RecordFileCrash, AnAviReadsEverywhereOnceFinished)
{
    enum class Made { Closed, KilledThenRepaired, EarlierLayout };
    const struct Case {
        const char* name;
        Made made;
    } cases[] = {
        {"closed in order", Made::Closed},
        {"killed, finished by the repair", Made::KilledThenRepaired},
        {"the earlier layout", Made::EarlierLayout},
    };
    const Frames in = recording();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path = dir.path("rec.avi");
        size_t written = in.size();
        if (c.made == Made::KilledThenRepaired) {
            record_and_kill(path, in);
            const long killed_size = file_size(path);
            EXPECT_EQ(walk_bytes("avi", path)["avih"]["flags"].asInt(), 0x10020) << "no index yet";
            // As the kill left it, a reader of the chunk layout walks it
            // to its last complete frame.
            const Json::Value cut = walk_bytes("avi-frames", path);
            ASSERT_GE(cut["video"].asInt(), kKillAfterPictures);
            EXPECT_TRUE(cut["stopped"] == "cut chunk" || cut["stopped"] == "end of file") << cut["stopped"].asString();
            long used = 2048;
            for (const auto& f : cut["frames"]) {
                const long payload = f["size"].asInt(), trailer = f["kind"].asString() == "A" ? 48 : 40;
                used += 8 + payload + trailer + ((payload + trailer) & 1);
            }
            const size_t got = cut["frames"].size();
            ASSERT_LT(got, in.size());
            const long next = long(head(in[got])->FrameSize);
            EXPECT_LT(killed_size - used, 8 + next + 48 + 1) << "a complete frame was left out";
            // The start-up repair reads its times; that finishes it.
            ZTPlayGetFileInfoParam info{};
            std::snprintf(info.path, sizeof info.path, "%s", path.c_str());
            ASSERT_EQ(ZTPlayGetFileInfo(&info), 0);
            EXPECT_EQ(info.begin, head(video_only(in).front())->Time);
            EXPECT_EQ(walk_bytes("avi", path)["avih"]["flags"].asInt(), 0x10030) << "its index written";
            written = got;
        } else {
            ASSERT_EQ(write_record(path, in), 0);
        }
        if (c.made == Made::EarlierLayout) {
            const std::string now = path;
            path = dir.path("earlier.avi");
            const std::string script = zt_test::source_dir() + "/tests/Common/RecordFile/record_bytes.py";
            ASSERT_TRUE(zt_test::run_command("python3 " + zt_test::shell_quote(script) + " avi-junk-layout " +
                                             zt_test::shell_quote(now) + " " + zt_test::shell_quote(path)));
            for (const auto& ch : walk_bytes("avi", path)["chunks"])
                ASSERT_TRUE(ch["trailer_chunk"].asBool());
        }
        const Frames want(in.begin(), in.begin() + long(written));
        const size_t video = video_only(want).size();

        Reader r(path);
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(same_frames(want, r.all())) << "our player";
        uint64_t begin = 0, end = 0;
        ASSERT_EQ(r.file->GetTimeRange(begin, end), 0);
        EXPECT_EQ(begin, head(video_only(want).front())->Time);
        EXPECT_EQ(end, head(video_only(want).back())->Time);
        ASSERT_EQ(r.file->SeekByTime(kBase + 1100000), 0);
        expect_next_video(r, {25, 26});

        const Json::Value walked = walk_bytes("avi-frames", path);
        if (c.made == Made::EarlierLayout) {
            EXPECT_LE(walked["video"].asInt(), 1) << "off the chunk layout";
        } else {
            EXPECT_EQ(walked["video"].asUInt(), video) << "the chunk layout, frame by frame";
            EXPECT_EQ(walked["audio"].asUInt(), want.size() - video);
            EXPECT_EQ(walked["stopped"].asString(), "idx1");
        }

        const Json::Value p = probe_stream(ffprobe(path, "-count_packets -show_streams"), "video");
        EXPECT_EQ(p["nb_read_packets"].asString(), std::to_string(video)) << "ffprobe";
        std::vector<std::string> source = framemd5("-f h264 -i " + zt_test::shell_quote(
                                                                       zt_test::make_elementary_stream(recording_video())));
        ASSERT_GE(source.size(), video);
        source.resize(video);
        EXPECT_EQ(framemd5("-i " + zt_test::shell_quote(path)), source) << "ffmpeg decodes them";
        EXPECT_EQ(mediainfo_track(path, "Video")["FrameCount"].asString(), std::to_string(video)) << "mediainfo";
        EXPECT_NEAR(discoverer_seconds(path), double(video) / 25, 0.1) << "GStreamer";
    }
}

TEST(RecordFileCrash, KilledMp4IsFinishedFromItsJournalUpToItsLastSecond)
{
    struct Case {
        zt_test::Codec codec;
        int pictures; // written when the writer is killed
        bool behind;  // writing behind: the journal names only what reached the file
    } cases[] = {
        {zt_test::Codec::H264, 10, false}, // within the first second
        {zt_test::Codec::H264, kKillAfterPictures, false},
        {zt_test::Codec::H265, 140, false},
        {zt_test::Codec::H264, 10, true},
        {zt_test::Codec::H264, kKillAfterPictures, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(zt_test::codec_name(c.codec)) + " killed after " + std::to_string(c.pictures) +
                     (c.behind ? ", writing behind" : ""));
        ScratchDir dir;
        std::string path = dir.path("killed.mp4");
        zt_test::MediaSpec v = zt_test::media_spec(c.codec, 640, 360, 150, 25);
        Frames in = standard_form(zt_test::av_frames(v, zt_test::audio_spec(AudioCodec::ALAW, 6.0), kBase));
        record_and_kill(path, in, c.pictures, c.behind);
        ASSERT_TRUE(zt_test::file_exists(path + ".journal")) << "the journal is left";
        // Opening repairs it; then it is an ordinary finished file.
        Reader r(path);
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(zt_test::file_exists(path + ".journal"));
        const Frames video = video_only(r.all());
        const Frames written = video_only(mp4_form(in));
        // Every picture journaled once it is written; writing behind, with
        // the first key frame at once, then at least every second of media.
        EXPECT_GE(int(video.size()), c.behind ? std::max(1, c.pictures - 26) : c.pictures);
        EXPECT_LE(int(video.size()), c.pictures + 1);
        EXPECT_TRUE(same_frames(Frames(written.begin(), written.begin() + long(video.size())), video));
        uint64_t begin = 0, end = 0;
        ASSERT_EQ(r.file->GetTimeRange(begin, end), 0);
        EXPECT_EQ(begin, kBase);

        // Outside tools read it too, picture for picture.
        Json::Value probe = ffprobe(path, "-count_packets -show_streams");
        EXPECT_EQ(probe_stream(probe, "video")["nb_read_packets"].asString(), std::to_string(video.size()));
        if (c.pictures > 25) {
            EXPECT_FALSE(probe_stream(probe, "audio").isNull()) << "the sound of the journaled seconds";
        }
        std::vector<std::string> source = framemd5(std::string("-f ") + zt_test::codec_name(c.codec) + " -i " +
                                                   zt_test::shell_quote(zt_test::make_elementary_stream(v)));
        ASSERT_GE(source.size(), video.size());
        source.resize(video.size());
        EXPECT_EQ(framemd5("-i " + zt_test::shell_quote(path)), source);
    }
}

// Frames an outside reader decodes from `path`, as MD5s, and the first
// `n` pictures of the source stream.
void expect_source_prefix(const std::string& path, const zt_test::MediaSpec& v, size_t n)
{
    std::vector<std::string> source = framemd5(std::string("-f ") + zt_test::codec_name(v.codec) + " -i " +
                                               zt_test::shell_quote(zt_test::make_elementary_stream(v)));
    ASSERT_GE(source.size(), n);
    source.resize(n);
    EXPECT_EQ(framemd5("-i " + zt_test::shell_quote(path)), source);
}

TEST(RecordFileCrash, KilledMp4PlaysInOtherPlayersUpToItsLastSecond)
{
    ScratchDir dir;
    std::string path = dir.path("killed.mp4"), copy = dir.path("evidence.mp4");
    Frames in = recording();
    record_and_kill(path, in);
    // The operator's copy, without the journal beside it.
    ASSERT_TRUE(zt_test::run_command("cp " + zt_test::shell_quote(path) + " " + zt_test::shell_quote(copy)));
    const Json::Value probe = ffprobe(copy, "-count_packets -show_streams");
    const Json::Value video = probe_stream(probe, "video");
    ASSERT_FALSE(video.isNull()) << "ffprobe opens the cut file";
    const int pictures = std::atoi(video["nb_read_packets"].asString().c_str());
    // Key frames each second: everything up to the last one at least.
    EXPECT_GE(pictures, kKillAfterPictures - 26);
    EXPECT_LE(pictures, kKillAfterPictures + 26);
    EXPECT_EQ(video["width"].asInt(), 1280);
    EXPECT_EQ(probe_stream(probe, "audio")["codec_name"].asString(), "pcm_alaw") << "its sound too";
    expect_source_prefix(copy, recording_video(), size_t(pictures));
    EXPECT_EQ(decode_errors(copy), "");
    EXPECT_EQ(mediainfo_track(copy, "Video")["FrameCount"].asString(), std::to_string(pictures));
    const double seconds = discoverer_seconds(copy);
    EXPECT_GT(seconds, (kKillAfterPictures - 27) * 0.04) << "GStreamer";
    EXPECT_LT(seconds, (kKillAfterPictures + 27) * 0.04);

    // Our reader still finishes the file from its journal, to today's layout.
    Reader r(path);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(zt_test::file_exists(path + ".journal"));
    const Frames got = video_only(r.all()), written = video_only(mp4_form(in));
    // Every whole frame the cut file holds, more than other players saw.
    EXPECT_GE(int(got.size()), std::max(pictures, kKillAfterPictures));
    ASSERT_LE(got.size(), written.size());
    EXPECT_TRUE(same_frames(Frames(written.begin(), written.begin() + long(got.size())), got));
    EXPECT_EQ(walk_bytes("mp4", path)["top"], json_of(R"(["ftyp","free","mdat","moov","free"])"));
    // The copy alone reads as other players read it.
    EXPECT_EQ(video_only(Reader(copy).all()).size(), size_t(pictures));
}

TEST(RecordFileCrash, Mp4BeingWrittenReadsInOtherPlayersAsItGrows)
{
    // Noisy pictures, a key frame each second: the samples overtake the
    // room left before the interim index again and again, and it moves on
    // ahead of them.
    ScratchDir dir;
    std::string path = dir.path("growing.mp4"), copy = dir.path("copy.mp4");
    const zt_test::MediaSpec v = zt_test::media_spec(Codec::H264, 640, 360, 160, 25, "", "noise=alls=80:allf=t");
    const Frames in = standard_form(zt_test::av_frames(v, zt_test::audio_spec(AudioCodec::ALAW, 6.4), kBase));
    ASSERT_GT(file_size(zt_test::make_elementary_stream(v)), 4 * 1024 * 1024) << "pictures large enough";
    void* f = ZTPlayCreateRecordFile(path.c_str());
    ASSERT_NE(f, nullptr);
    struct Closer {
        void*& f;
        ~Closer()
        {
            if (f)
                ZTPlayDestroyRecordFile(f);
        }
    } closer{f};
    size_t at = 0;
    int pictures_in = 0;
    for (const int upto : {1, 30, 79, 160}) {
        SCOPED_TRACE("after " + std::to_string(upto) + " pictures");
        for (; at < in.size() && (pictures_in < upto || head(in[at])->FrameType == ZT_FRAME_KIND_A); ++at) {
            ASSERT_EQ(ZTPlayInputRecordFile(f, head(in[at]), int(in[at].size())), 0);
            if (head(in[at])->FrameType != ZT_FRAME_KIND_A)
                ++pictures_in;
        }
        ASSERT_TRUE(zt_test::run_command("cp " + zt_test::shell_quote(path) + " " + zt_test::shell_quote(copy)));
        const Json::Value probe = ffprobe(copy, "-count_packets -show_streams");
        const int pictures = std::atoi(probe_stream(probe, "video")["nb_read_packets"].asString().c_str());
        // From the last key frame on at least, what is written at most.
        EXPECT_GE(pictures, (upto - 1) / 25 * 25 + 1);
        EXPECT_LE(pictures, upto);
        expect_source_prefix(copy, v, size_t(pictures));
        // What the file claims beyond its samples (holes a plain copy
        // writes out): room for the samples of about a second and a half
        // before the interim index, and the index itself.
        uint64_t payload = 0, last_second = 0;
        for (size_t i = 0; i < at; ++i) {
            payload += head(in[i])->FrameSize;
            if (head(in[i])->Time + 1000000 > head(in[at - 1])->Time)
                last_second += head(in[i])->FrameSize;
        }
        const Json::Value top = walk_bytes("mp4", copy)["boxes"];
        uint64_t moov = 0;
        for (const auto& b : top)
            if (b["type"].asString() == "moov")
                moov = b["size"].asUInt64();
        const uint64_t size = uint64_t(file_size(path));
        RecordProperty("holes_" + std::to_string(upto), std::to_string(size - payload));
        EXPECT_LE(size, payload + last_second * 3 / 2 + moov + 64 * 1024 + 4096)
            << "payload " << payload << ", its last second " << last_second << ", index " << moov;
    }
    ASSERT_EQ(ZTPlayDestroyRecordFile(f), 0);
    f = nullptr;
    // Closed, the file is laid out as ever, with nothing behind its boxes.
    EXPECT_EQ(walk_bytes("mp4", path)["top"], json_of(R"(["ftyp","free","mdat","moov","free"])"));
    EXPECT_TRUE(same_frames(mp4_form(in), read_record(path)));
    expect_source_prefix(path, v, 160);
}

// A long recording of small pictures (its index soon larger than a second
// of samples): the interim index still follows the samples within about a
// second, for a copy taken at any time.
TEST(RecordFileCrash, Mp4InterimIndexFollowsItsSamplesWithinASecond)
{
    ScratchDir dir;
    const std::string path = dir.path("long.mp4"), copy = dir.path("copy.mp4");
    const zt_test::MediaSpec v = zt_test::media_spec(Codec::H264, 160, 120, 1500, 25);
    const Frames in = standard_form(zt_test::av_frames(v, zt_test::audio_spec(AudioCodec::ALAW, 60.0), kBase));
    void* f = ZTPlayCreateRecordFile(path.c_str());
    ASSERT_NE(f, nullptr);
    size_t at = 0;
    int pictures_in = 0;
    for (const int upto : {750, 1500}) {
        SCOPED_TRACE("after " + std::to_string(upto) + " pictures");
        for (; at < in.size() && (pictures_in < upto || head(in[at])->FrameType == ZT_FRAME_KIND_A); ++at) {
            ASSERT_EQ(ZTPlayInputRecordFile(f, head(in[at]), int(in[at].size())), 0);
            if (head(in[at])->FrameType != ZT_FRAME_KIND_A)
                ++pictures_in;
        }
        ASSERT_TRUE(zt_test::run_command("cp " + zt_test::shell_quote(path) + " " + zt_test::shell_quote(copy)));
        const Json::Value probe = ffprobe(copy, "-count_packets -show_streams");
        const int pictures = std::atoi(probe_stream(probe, "video")["nb_read_packets"].asString().c_str());
        EXPECT_GE(pictures, upto - 26) << "a second behind at most";
        EXPECT_LE(pictures, upto);
    }
    EXPECT_EQ(ZTPlayDestroyRecordFile(f), 0);
    EXPECT_TRUE(same_frames(mp4_form(in), read_record(path)));
}

// A killed MP4 copied out without its journal: our player reads the
// pictures its interim index names (as other players do), dated from its
// first frame; beside it the file with its journal, finished from it with
// every journaled frame, and a closed one, which leaves no journal.
TEST(RecordFileCrash, KilledMp4WithoutItsJournalReadsWhatItsIndexNames)
{
    enum class Made { Closed, KilledWithJournal, KilledWithoutJournal };
    const struct Case {
        const char* name;
        Made made;
    } cases[] = {
        {"closed in order", Made::Closed},
        {"killed, with its journal", Made::KilledWithJournal},
        {"killed, without its journal", Made::KilledWithoutJournal},
    };
    const Frames in = recording();
    const Frames written = video_only(mp4_form(in));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir.path("rec.mp4");
        int outside = int(written.size());
        if (c.made == Made::Closed) {
            ASSERT_EQ(write_record(path, in), 0);
            EXPECT_FALSE(zt_test::file_exists(path + ".journal"));
        } else {
            record_and_kill(path, in);
            ASSERT_TRUE(zt_test::file_exists(path + ".journal"));
            outside = std::atoi(
                probe_stream(ffprobe(path, "-count_packets -show_streams"), "video")["nb_read_packets"].asString().c_str());
            EXPECT_GE(outside, kKillAfterPictures - 26) << "other players read up to the last key frame";
            if (c.made == Made::KilledWithoutJournal) {
                ASSERT_EQ(::unlink((path + ".journal").c_str()), 0);
            }
        }
        // The start-up repair's question: the file's times.
        ZTPlayGetFileInfoParam info{};
        std::snprintf(info.path, sizeof info.path, "%s", path.c_str());
        ASSERT_EQ(ZTPlayGetFileInfo(&info), 0);
        EXPECT_EQ(info.begin, head(written.front())->Time);
        EXPECT_FALSE(zt_test::file_exists(path + ".journal"));
        Reader r(path);
        ASSERT_TRUE(r.ok());
        const Frames got = video_only(r.all());
        ASSERT_LE(got.size(), written.size());
        if (c.made == Made::KilledWithoutJournal) {
            // The pictures the index names, at their times (to the tick of
            // its tables), each its kind.
            ASSERT_EQ(int(got.size()), outside);
            for (size_t i = 0; i < got.size(); ++i) {
                const __ZT_FRAME_S__* g = head(got[i]);
                const __ZT_FRAME_S__* w = head(written[i]);
                ASSERT_EQ(g->FrameSize, w->FrameSize) << i;
                EXPECT_EQ(std::memcmp(got[i].data() + ZT_FRAME_HEAD_LEN, written[i].data() + ZT_FRAME_HEAD_LEN,
                                      g->FrameSize),
                          0)
                    << i;
                EXPECT_NEAR(double(g->Time), double(w->Time), 1000.0) << i;
                EXPECT_EQ(g->FrameType == ZT_FRAME_KIND_I, w->FrameType == ZT_FRAME_KIND_I) << i;
            }
            EXPECT_EQ(info.end, head(got.back())->Time);
        } else {
            EXPECT_GE(int(got.size()), c.made == Made::Closed ? int(written.size()) : kKillAfterPictures);
            EXPECT_TRUE(same_frames(Frames(written.begin(), written.begin() + long(got.size())), got));
        }
        EXPECT_EQ(probe_stream(ffprobe(path, "-count_packets -show_streams"), "video")["nb_read_packets"].asString(),
                  std::to_string(got.size()))
            << "ffprobe reads the same pictures";
    }
}

// A file its writer still holds reads from its journal as far as it is
// journaled (never repaired: nothing of it or its journal changes), and a
// reader at its end reads on once the writer added more, also once the
// writer closed it.
TEST(RecordFileCrash, Mp4HeldByItsWriterReadsAsItGrowsAndIsNotRepaired)
{
    ScratchDir dir;
    std::string path = dir.path("open.mp4");
    const Frames in = recording();
    const Frames want = mp4_form(in);
    void* f = ZTPlayCreateRecordFile(path.c_str());
    ASSERT_NE(f, nullptr);
    struct Closer {
        void*& f;
        ~Closer()
        {
            if (f)
                ZTPlayDestroyRecordFile(f);
        }
    } closer{f};
    size_t at = 0;
    const auto write_up_to = [&](size_t n) {
        for (; at < n && at < in.size(); ++at)
            ASSERT_EQ(ZTPlayInputRecordFile(f, head(in[at]), int(in[at].size())), 0);
    };
    write_up_to(200);
    const long size = file_size(path), journal = file_size(path + ".journal");
    Reader r(path);
    ASSERT_TRUE(r.ok()) << "being written, open " << r.open_result;
    EXPECT_EQ(file_size(path), size);
    EXPECT_EQ(file_size(path + ".journal"), journal);
    uint64_t begin = 0, end = 0;
    ASSERT_EQ(r.file->GetTimeRange(begin, end), 0);
    EXPECT_EQ(begin, head(in[0])->Time);
    const uint64_t last_written = head(video_only(Frames(in.begin(), in.begin() + 200)).back())->Time;
    EXPECT_LE(end, last_written);
    EXPECT_GE(end + 1000000, last_written) << "all but the last second";
    Frames got = r.all();
    ASSERT_GE(got.size(), 100u);
    ASSERT_LE(got.size(), 200u);
    EXPECT_TRUE(same_frames(Frames(want.begin(), want.begin() + long(got.size())), got));
    // The writer goes on: the same reader reads on from where it ended.
    write_up_to(400);
    Frames more = r.all();
    EXPECT_GE(got.size() + more.size(), 300u);
    got.insert(got.end(), more.begin(), more.end());
    ASSERT_LE(got.size(), 400u);
    EXPECT_TRUE(same_frames(Frames(want.begin(), want.begin() + long(got.size())), got));
    // Seeking back in the grown file.
    EXPECT_EQ(r.file->SeekByTime(begin), 0);
    EXPECT_TRUE(same_frames(Frames(want.begin(), want.begin() + 3), r.all(3)));
    // Read to its end again, then closed: the reader reads the rest.
    const Frames again = r.all();
    ASSERT_EQ(again.size() + 3, got.size());
    write_up_to(in.size());
    EXPECT_EQ(ZTPlayDestroyRecordFile(f), 0);
    f = nullptr;
    EXPECT_FALSE(zt_test::file_exists(path + ".journal"));
    more = r.all();
    ASSERT_EQ(got.size() + more.size(), want.size()) << "read on after the close";
    EXPECT_TRUE(same_frames(Frames(want.begin() + long(got.size()), want.end()), more));
    EXPECT_TRUE(same_frames(want, Reader(path).all()));
}

TEST(RecordFileCrash, KilledFragmentedMp4ReadsItsCompleteSamples)
{
    ScratchDir dir;
    zt_test::MediaSpec v = zt_test::media_spec(Codec::H264, 320, 240, 150, 25);
    std::string es = zt_test::make_elementary_stream(v);
    std::string aac = zt_test::make_audio_stream(zt_test::audio_spec(AudioCodec::AAC, 6.0));
    // A source with time stamps, so that ffmpeg cuts a fragment at each key frame.
    std::string ts = es + ".aac.ts";
    ASSERT_TRUE(zt_test::cached_file(ts, [&](const std::string& tmp) {
        return zt_test::run_command("ffmpeg -nostdin -v error -y -f h264 -framerate 25 -i " + zt_test::shell_quote(es) +
                                    " -i " + zt_test::shell_quote(aac) + " -c copy -f mpegts " + zt_test::shell_quote(tmp));
    }));
    std::string path = dir.path("killed_frag.mp4");
    std::string cmd = "exec ffmpeg -nostdin -v quiet -y -re -i " + zt_test::shell_quote(ts) +
                      " -c copy -bsf:a aac_adtstoasc -movflags frag_keyframe+empty_moov -flush_packets 1 -f mp4 " +
                      zt_test::shell_quote(path);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::usleep(kKillAfterMs * 1000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_FALSE(probe_stream(ffprobe(path), "video").isNull()) << "ffprobe opens it";
    Json::Value complete = walk_bytes("fragments", path)["complete"];
    Reader r(path);
    ASSERT_TRUE(r.ok());
    Frames got = r.all();
    Frames video = video_only(got);
    EXPECT_GE(video.size(), 25u);
    EXPECT_EQ(video.size(), size_t(complete["1"].asInt()));
    EXPECT_EQ(audio_only(got).size(), size_t(complete["2"].asInt()));

    std::string h264 = dir.path("frames.h264");
    {
        FILE* f = std::fopen(h264.c_str(), "wb");
        for (const auto& fr : video)
            std::fwrite(fr.data() + ZT_FRAME_HEAD_LEN, 1, fr.size() - ZT_FRAME_HEAD_LEN, f);
        std::fclose(f);
    }
    std::vector<std::string> ours = framemd5("-f h264 -i " + zt_test::shell_quote(h264));
    std::vector<std::string> theirs = framemd5("-i " + zt_test::shell_quote(path));
    ASSERT_EQ(ours.size(), video.size());
    // ffmpeg may also hand out a sample cut off by the end of the file.
    ASSERT_GE(theirs.size(), ours.size());
    EXPECT_LE(theirs.size(), ours.size() + 1);
    theirs.resize(ours.size());
    EXPECT_EQ(ours, theirs);
}
