// A disk that fills up: writes and the finishing of a file report their
// failures, nothing crashes, and no file that is not complete is reported
// as finished.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "recordfile_test_util.h"
#include "zt_small_disk.h"

using namespace rf_test;

namespace {

// About 2 MB of frames: more than any writer buffers.
Frames big_recording()
{
    Frames out;
    for (int i = 0; i < 100; ++i) {
        uint64_t t = frame_time(i);
        out.push_back(synth_video(i % 5 == 0 ? 'I' : 'P', i, t, 20000 + size_t(i)));
        out.push_back(synth_audio(i, t));
    }
    return out;
}

} // namespace

TEST(RecordFileFullDisk, DevFull)
{
    ScratchDir dir;
    for (const char* ext : {"dat", "avi", "mp4"}) {
        SCOPED_TRACE(ext);
        std::string path = dir.path(std::string("full.") + ext);
        ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0);
        int failures = 0;
        EXPECT_EQ(write_record(path, big_recording(), &failures), -1) << "closing fails";
        EXPECT_GT(failures, 0) << "writing fails";
    }
}

TEST(RecordFileFullDisk, FileSizeLimit)
{
    ScratchDir dir;
    for (const char* ext : {"dat", "avi", "mp4"}) {
        SCOPED_TRACE(ext);
        std::string path = dir.path(std::string("limit.") + ext);
        Frames frames = big_recording();
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim = {300000, 300000};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            // Bit 4: the first failing write is the frame that crossed the
            // limit (no writer holds frames back).
            void* f = ZTPlayCreateRecordFile(path.c_str());
            if (!f)
                ::_exit(8);
            int failures = 0;
            long accepted = 0;
            bool prompt = false;
            for (const auto& fr : frames) {
                if (ZTPlayInputRecordFile(f, head(fr), int(fr.size())) == 0) {
                    if (!failures)
                        accepted += long(fr.size());
                } else if (!failures++) {
                    prompt = accepted <= 300000 && accepted + long(fr.size()) > 300000 - 8192;
                }
            }
            int closed = ZTPlayDestroyRecordFile(f);
            ::_exit((failures > 0 ? 1 : 0) | (closed == -1 ? 2 : 0) | (prompt ? 4 : 0));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "no crash";
        EXPECT_EQ(WEXITSTATUS(status) & 1, 1) << "a write failed";
        EXPECT_EQ(WEXITSTATUS(status) & 2, 2) << "closing failed";
        EXPECT_EQ(WEXITSTATUS(status) & 4, 4) << "the failure showed with the frame that did not fit";
        EXPECT_LE(file_size(path), 300000);
        // What reached the disk is still read as far as it goes, or
        // refused; never taken for a finished file.
        Reader r(path);
        if (std::string(ext) == "dat") {
            EXPECT_EQ(walk_bytes("private", path)["state"].asString(), "Data");
            ASSERT_TRUE(r.ok());
            Frames got = r.all();
            EXPECT_GT(got.size(), 10u);
            EXPECT_TRUE(same_frames(Frames(frames.begin(), frames.begin() + long(got.size())), got));
        } else if (std::string(ext) == "avi") {
            // A refused chunk leaves no trace; a smaller one after it may still fit.
            ASSERT_TRUE(r.ok());
            Frames got = r.all();
            EXPECT_GT(got.size(), 10u);
            size_t next = 0;
            for (const auto& g : got) {
                while (next < frames.size() && frames[next] != g)
                    ++next;
                ASSERT_LT(next, frames.size()) << "a frame that was not written";
                ++next;
            }
        } else {
            // The failed sample is cut off again, so the index may still
            // fit: then the file reads up to the failure, else it is refused.
            if (r.ok()) {
                Frames got = r.all();
                EXPECT_GT(got.size(), 10u);
                EXPECT_TRUE(same_frames(Frames(frames.begin(), frames.begin() + long(got.size())), got));
            } else {
                EXPECT_EQ(r.open_result, -1);
            }
        }
    }
}

// Writing behind: the same bytes as a file written frame by frame; a write
// that fails (a full device, the file size limit) fails the file, whose
// close then reports it unfinished.
TEST(RecordFileFullDisk, WritingBehindGivesTheSameFileAndFailsAsAWhole)
{
    ScratchDir dir;
    const Frames frames = big_recording();
    auto write = [&](const std::string& path, bool behind, int* failures) {
        void* f = ZTPlayCreateRecordFile(path.c_str());
        if (!f)
            return -2;
        if (behind) {
            EXPECT_EQ(ZTPlaySetRecordFileWriteBehind(f, 1), 0);
        }
        *failures = 0;
        for (const auto& fr : frames)
            if (ZTPlayInputRecordFile(f, head(fr), int(fr.size())) != 0)
                ++*failures;
        return ZTPlayDestroyRecordFile(f);
    };
    EXPECT_EQ(ZTPlaySetRecordFileWriteBehind(nullptr, 1), -1);
    int failures = -1;
    const std::string plain = dir.path("plain.mp4"), behind = dir.path("behind.mp4");
    ASSERT_EQ(write(plain, false, &failures), 0);
    ASSERT_EQ(write(behind, true, &failures), 0);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(std::system(("cmp -s " + zt_test::shell_quote(plain) + " " + zt_test::shell_quote(behind)).c_str()), 0) << "the same bytes";
    EXPECT_FALSE(zt_test::file_exists(behind + ".journal"));
    EXPECT_TRUE(same_frames(mp4_form(frames), read_record(behind)));

    const std::string full = dir.path("full.mp4");
    ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
    EXPECT_EQ(write(full, true, &failures), -1) << "closing fails";
    EXPECT_GT(failures, 0) << "writing fails";

    const std::string limited = dir.path("limit.mp4");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {300000, 300000};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        int n = 0;
        const int closed = write(limited, true, &n);
        ::_exit((n > 0 ? 1 : 0) | (closed == -1 ? 2 : 0));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "no crash";
    EXPECT_EQ(WEXITSTATUS(status), 3) << "writes failed and the close too";
    EXPECT_LE(file_size(limited), 300000);
}

// A disk that another process keeps full to the end: an MP4 cut by it
// still plays in other players up to about its last second (by its
// interim index), an AVI holds every frame in its chunks, whether its
// writer closes it on the full disk or dies there; once there is room,
// our reader finishes it with every frame it took, and other players read
// them all. A file the full disk
// gave no frame is not left behind.
TEST(RecordFileFullDisk, AFileOnADiskKeptFullPlaysInOtherPlayers)
{
    zt_test::SmallDisk disk(3 << 20);
    if (!disk.ok())
        GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
    // Ten seconds of camera-like H.264 (ffmpeg-made) with A-law sound.
    const zt_test::MediaSpec v = zt_test::media_spec(zt_test::Codec::H264, 640, 480, 250, 25);
    const Frames frames = zt_test::av_frames(v, zt_test::audio_spec(zt_test::AudioCodec::ALAW, 10.0), kBase);
    ASSERT_FALSE(frames.empty());
    size_t half = 0;
    for (int video = 0; half < frames.size() && video < 150; ++half)
        video += head(frames[half])->FrameType != ZT_FRAME_KIND_A;

    for (const std::string ext : {"mp4", "avi"})
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(ext + (killed ? ": the writer dies on the full disk" : ": closed on the full disk"));
        disk.release();
        const std::string path = disk.path((killed ? "killed." : "closed.") + ext);
        const std::string empty = disk.path((killed ? "empty2." : "empty.") + ext);
        int pipes[2];
        ASSERT_EQ(::pipe(pipes), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipes[0]);
            // Six seconds with room, then the disk is full for good.
            void* f = ZTPlayCreateRecordFile(path.c_str());
            if (!f)
                ::_exit(8);
            uint32_t video = 0, failed = 0;
            double last = 0;
            for (size_t i = 0; i < half; ++i) {
                if (ZTPlayInputRecordFile(f, head(frames[i]), int(frames[i].size())) != 0)
                    ::_exit(9);
                if (head(frames[i])->FrameType != ZT_FRAME_KIND_A) {
                    ++video;
                    last = double(head(frames[i])->Time - kBase) / 1e6;
                }
            }
            if (!disk.keep_full())
                ::_exit(10);
            for (size_t i = half; i < frames.size(); ++i)
                failed += ZTPlayInputRecordFile(f, head(frames[i]), int(frames[i].size())) != 0;
            // A file begun on the full disk gets no frame.
            void* e = ZTPlayCreateRecordFile(empty.c_str());
            for (size_t i = 0; e && i < 10; ++i)
                ZTPlayInputRecordFile(e, head(frames[i]), int(frames[i].size()));
            const int empty_closed = e ? ZTPlayDestroyRecordFile(e) : 0;
            const int closed = killed ? 0 : ZTPlayDestroyRecordFile(f);
            const uint32_t report[4] = {video, failed, uint32_t(closed), uint32_t(empty_closed)};
            (void)!::write(pipes[1], report, sizeof report);
            (void)!::write(pipes[1], &last, sizeof last);
            if (killed)
                ::kill(::getpid(), SIGKILL);
            disk.stop_keeping();
            ::_exit(0);
        }
        ::close(pipes[1]);
        uint32_t report[4] = {0, 0, 0, 0};
        double last = 0;
        const bool told = ::read(pipes[0], report, sizeof report) == sizeof report &&
                          ::read(pipes[0], &last, sizeof last) == sizeof last;
        ::close(pipes[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(told) << "writer exit " << WEXITSTATUS(status) << " signal " << WTERMSIG(status);
        if (killed)
            ASSERT_TRUE(WIFSIGNALED(status));
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The filler of the writer's own dies with it: the disk stays full.
        if (!disk.keep_full())
            FAIL() << "the disk could not be filled again";
        EXPECT_EQ(report[0], 150u);
        EXPECT_GT(report[1], 0u) << "writes failed on the full disk";
        if (!killed) {
            EXPECT_EQ(int32_t(report[2]), -1) << "closing reports the lost frames";
        }
        EXPECT_FALSE(zt_test::file_exists(empty)) << "a file without a frame is removed";
        EXPECT_FALSE(zt_test::file_exists(empty + ".journal"));

        if (ext == "mp4") {
            // Read as it is, the disk still full: its interim index is there.
            Json::Value p = ffprobe(path, "-count_frames -show_streams");
            Json::Value vs = probe_stream(p, "video");
            ASSERT_FALSE(vs.isNull()) << zt_test::command_output(quiet("ffprobe -v error " + zt_test::shell_quote(path)));
            const int read = std::stoi(vs.get("nb_read_frames", "0").asString());
            EXPECT_GE(read, int(report[0]) - 30) << "ffprobe decodes up to about the last second";
            EXPECT_LE(read, int(report[0]));
            EXPECT_EQ(decode_errors(path), "");
            const double seconds = discoverer_seconds(path);
            EXPECT_GE(seconds, last - 1.2) << "GStreamer";
            EXPECT_LE(seconds, last + 0.1);
        } else {
            // No room for its index: its chunks hold every frame it took.
            EXPECT_EQ(walk_bytes("avi-frames", path)["video"].asUInt(), report[0]);
        }

        // Room again: our reader finishes it with every frame it took, and
        // other players read them all.
        disk.release();
        Reader r(path);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(video_only(r.all()).size(), size_t(report[0]));
        EXPECT_FALSE(zt_test::file_exists(path + ".journal"));
        Json::Value after = probe_stream(ffprobe(path, "-count_frames -show_streams"), "video");
        EXPECT_EQ(after.get("nb_read_frames", "0").asString(), std::to_string(report[0]));
        // (The longer of its streams: sound taken after the last picture.)
        const double seconds = discoverer_seconds(path);
        EXPECT_GE(seconds, last) << "GStreamer";
        EXPECT_LE(seconds, last + 0.5) << "GStreamer";
    }
}
