// The private record format: its bytes on disk, reading it back, the index
// and its rebuild, seeking, the day change, and files whose writer did not
// finish them.
#include "RecordFile/ZTPrivateRecordFile.h"
#include "recordfile_test_util.h"

using namespace rf_test;

namespace {

// A copy of a finished file as its writer would have left it had it died:
// state "Data", no info, no index, the last frame cut in half.
void as_if_writer_died(const std::string& path, bool keep_info)
{
    Json::Value w = walk_bytes("private", path);
    ASSERT_EQ(w["state"].asString(), "Full");
    const Json::Value& last = w["frames"][w["frames"].size() - 1];
    truncate_file(path, last["offset"].asInt64() + last["stored"].asInt64() / 2);
    patch_file(path, 12, "Data", 4);
    if (!keep_info) {
        const uint8_t zeros[24] = {0};
        patch_file(path, 16, zeros, 8);
        patch_file(path, 40, zeros, 16);
    }
}

} // namespace

TEST(PrivateRecordFile, BytesOnDisk)
{
    ScratchDir dir;
    std::string path = dir.path("rec.dat");
    Frames in = synth_stream(30, 10, true, {5});
    ASSERT_EQ(write_record(path, in), 0);
    Json::Value w = walk_bytes("private", path);
    EXPECT_EQ(w["magic"].asString(), "ALZTFile");
    EXPECT_EQ(w["info_len"].asInt(), 16);
    EXPECT_EQ(w["state"].asString(), "Full");
    EXPECT_EQ(w["begin"].asUInt64(), frame_time(0));
    EXPECT_EQ(w["end"].asUInt64(), frame_time(20)) << "the last key frame";
    ASSERT_EQ(w["frames"].size(), in.size());
    EXPECT_EQ(w["frames"][0]["offset"].asInt(), 56);
    for (const auto& f : w["frames"])
        EXPECT_TRUE(f["pad_ok"].asBool());
    EXPECT_EQ(w["index_tag"].asString(), std::string("ListIdx\0", 8));
    EXPECT_EQ(w["entry_size"].asInt(), 16);
    EXPECT_EQ(w["index"].size(), 4u) << "I0, V5, I10, I20";
    EXPECT_TRUE(w["index_matches_frames"].asBool());
    EXPECT_FALSE(w["backup"].asBool());
    EXPECT_TRUE(w["ends_at_file_end"].asBool());
    EXPECT_TRUE(same_frames(in, read_record(path)));
}

TEST(PrivateRecordFile, BackupBlockIsStoredAndReturned)
{
    ScratchDir dir;
    std::string path = dir.path("rec.dat");
    backupspecialinfo_t b;
    std::memset(&b, 0, sizeof b);
    std::memcpy(b.data1, "caller data", 11);
    b.data2[383] = 0x5A;
    CZTPrivateRecordFile w;
    ASSERT_EQ(w.Open(path.c_str(), false, nullptr, true, &b), 0);
    for (auto& f : synth_stream(20, 10)) {
        head(f);
        reinterpret_cast<__ZT_FRAME_S__*>(f.data())->Channel = 0x80 | 5;
        int n = int(f.size());
        ASSERT_EQ(w.WriteFrame(f.data(), n), 0);
    }
    ASSERT_EQ(w.Close(), 0);
    Json::Value bytes = walk_bytes("private", path);
    ASSERT_TRUE(bytes["backup"].asBool());
    EXPECT_EQ(bytes["backup_times"][0].asUInt64(), frame_time(0));
    EXPECT_EQ(bytes["backup_times"][1].asUInt64(), frame_time(10));
    EXPECT_EQ(bytes["backup_channel"].asInt(), 5) << "bits 0..6 of the first key frame's channel";

    CZTPrivateRecordFile r;
    ASSERT_EQ(r.Open(path.c_str(), true, nullptr, true, nullptr), 0);
    ASSERT_TRUE(r.HasBackupInfo());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.BackupInfo().data1)), "caller data");
    EXPECT_EQ(r.BackupInfo().data2[383], 0x5A);
}

TEST(PrivateRecordFile, WhatIsWrittenAndWhatIsDropped)
{
    ScratchDir dir;
    // Frames before the first key frame, and a refresh frame whose key
    // frame is not in the file, never reach it; the next key frame resumes.
    Frames in;
    in.push_back(synth_audio(0, frame_time(0)));
    in.push_back(synth_video('P', 1, frame_time(1)));
    in.push_back(synth_video('I', 2, frame_time(2)));
    in.push_back(synth_video('P', 3, frame_time(3)));
    in.push_back(synth_video('V', 9, frame_time(4), 301, ZT_VCODEC_H264, 1)); // refers to 8
    in.push_back(synth_video('P', 10, frame_time(5)));
    in.push_back(synth_audio(1, frame_time(5)));
    in.push_back(synth_video('I', 11, frame_time(6)));
    in.push_back(synth_video('P', 12, frame_time(7)));
    std::string path = dir.path("drop.dat");
    ASSERT_EQ(write_record(path, in), 0);
    Frames want = {in[2], in[3], in[7], in[8]};
    EXPECT_TRUE(same_frames(want, read_record(path)));
}

TEST(PrivateRecordFile, ClosedBeforeTheFirstKeyFrame)
{
    ScratchDir dir;
    std::string path = dir.path("empty.dat");
    ASSERT_EQ(write_record(path, {synth_video('P', 1, frame_time(1))}), 0);
    EXPECT_EQ(file_size(path), 56);
    Json::Value w = walk_bytes("private", path);
    EXPECT_EQ(w["state"].asString(), "Data");
    EXPECT_EQ(w["begin"].asUInt64(), 0u);
    EXPECT_EQ(Reader(path).open_result, -1);
}

TEST(PrivateRecordFile, UnfinishedFilesOpenByScanning)
{
    struct Case {
        const char* name;
        bool keep_info; // killed while closing: times and index offset already written
    };
    for (Case c : {Case{"writer died", false}, Case{"writer died while closing", true}}) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path = dir.path("cut.dat");
        Frames in = synth_stream(40, 10, true, {13});
        ASSERT_EQ(write_record(path, in), 0);
        as_if_writer_died(path, c.keep_info);
        Reader r(path);
        ASSERT_TRUE(r.ok());
        uint64_t begin = 0, end = 0;
        EXPECT_EQ(r.file->GetTimeRange(begin, end), 0);
        EXPECT_EQ(begin, frame_time(0));
        EXPECT_EQ(end, frame_time(30)) << "the last key frame found";
        EXPECT_EQ(r.file->GetKeyFrameCount(), 5);
        // Every complete frame, and not the one cut off.
        Frames want(in.begin(), in.end() - 1);
        EXPECT_TRUE(same_frames(want, r.all()));
    }
}

TEST(PrivateRecordFile, IndexThatCannotBeUsedIsRebuilt)
{
    struct Case {
        const char* name;
        long offset_from_index; // where to patch, relative to the index block
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"entries of 32 bytes", 10, {32, 0}},
        {"index length beyond the file", 12, {0xF0, 0xFF, 0xFF, 0x7F}},
        {"entry pointing into a payload", 24, {0x00, 0x01, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path = dir.path("idx.dat");
        Frames in = synth_stream(30, 10, true);
        ASSERT_EQ(write_record(path, in), 0);
        long index = walk_bytes("private", path)["index_pos"].asInt64();
        patch_file(path, index + c.offset_from_index, c.bytes.data(), c.bytes.size());
        Reader r(path);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.file->GetKeyFrameCount(), 3);
        EXPECT_TRUE(same_frames(in, r.all()));
    }
}

TEST(PrivateRecordFile, RawFrameFileOpensThroughThePrivateReader)
{
    ScratchDir dir;
    std::string path = dir.path("raw.frames");
    Frames in = synth_stream(25, 10, true);
    {
        CBaseRecordFile raw;
        ASSERT_EQ(raw.Open(path.c_str(), false, nullptr, true, nullptr), 0);
        for (auto f : in) {
            int n = int(f.size());
            ASSERT_EQ(raw.WriteFrame(f.data(), n), 0);
            EXPECT_EQ(n % 8, 0) << "padded to 8 bytes";
        }
        ASSERT_EQ(raw.Close(), 0);
    }
    EXPECT_TRUE(same_frames(in, read_record(path)));
    Reader r(path);
    EXPECT_EQ(r.file->GetKeyFrameCount(), 3);
    // And the raw reader itself.
    CBaseRecordFile raw;
    ASSERT_EQ(raw.Open(path.c_str(), true, nullptr, true, nullptr), 0);
    Frames got;
    std::vector<uint8_t> buf(kReadBuffer);
    for (int size = int(buf.size()); raw.ReadFrame(buf.data(), size) == 0; size = int(buf.size()))
        got.emplace_back(buf.begin(), buf.begin() + ZT_FRAME_HEAD_LEN + head(buf)->FrameSize);
    EXPECT_TRUE(same_frames(in, got));
}

TEST(PrivateRecordFile, Seeking)
{
    ScratchDir dir;
    std::string path = dir.path("seek.dat");
    // Key frames I0 I10 V15 I20 I30 I40.
    ASSERT_EQ(write_record(path, synth_stream(50, 10, true, {15})), 0);
    struct Case {
        const char* name;
        uint64_t time;         // 0: before the file
        int by_index;          // instead of time when >= 0
        int result;
        std::vector<int> next; // frame numbers read next; negative: flagged decode-only
    };
    const Case cases[] = {
        {"before the first key frame", 0, -1, 0, {0, 1}},
        {"inside a group: back to its key frame", frame_time(12), -1, 0, {10, 11}},
        {"exactly a key frame", frame_time(20), -1, 0, {20, 21}},
        {"into a refresh frame: its key frame first", frame_time(17), -1, 0, {-10, 15, 16}},
        {"after the last key frame", frame_time(49), -1, 0, {40, 41}},
        {"key frame index 2 is the refresh frame", 0, 2, 0, {-10, 15}},
        {"key frame index 4", 0, 4, 0, {30, 31}},
        {"the last key frame cannot be chosen", 0, 5, -1, {}},
        {"negative index", 0, -2, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader r(path);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.file->GetKeyFrameCount(), 6);
        int rc = c.by_index != -1 ? r.file->SeekByKeyFrameIndex(c.by_index)
                                  : r.file->SeekByTime(c.time ? c.time : frame_time(0) - 5000000);
        ASSERT_EQ(rc, c.result);
        expect_next_video(r, c.next);
    }
}

TEST(PrivateRecordFile, SingleKeyFrameFileHasNoKeyFrameToSeekTo)
{
    ScratchDir dir;
    std::string path = dir.path("one.dat");
    ASSERT_EQ(write_record(path, synth_stream(5, 10)), 0);
    Reader r(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.file->GetKeyFrameCount(), 1);
    EXPECT_EQ(r.file->SeekByKeyFrameIndex(0), -1);
}

TEST(PrivateRecordFile, MidnightIsReportedOnceWithinFiveKeyFrames)
{
    ScratchDir dir;
    std::string path = dir.path("midnight.dat");
    const uint64_t midnight = 1700006400ull * 1000000ull; // 2023-11-15 00:00:00 UTC
    CZTPrivateRecordFile w;
    ASSERT_EQ(w.Open(path.c_str(), false, nullptr, true, nullptr), 0);
    std::vector<int> crossings; // key frame indexes after midnight that gave 2
    int after = 0;
    for (int i = 0; i < 40; ++i) {
        uint64_t t = midnight - 10000000 + uint64_t(i) * 500000;
        auto f = synth_video('I', i, t);
        int n = int(f.size());
        int rc = w.WriteFrame(f.data(), n);
        ASSERT_NE(rc, -1);
        if (t >= midnight) {
            if (rc == 2)
                crossings.push_back(after);
            ++after;
        } else {
            EXPECT_EQ(rc, 0);
        }
    }
    ASSERT_EQ(crossings.size(), 1u);
    EXPECT_LT(crossings[0], 5);
}

TEST(PrivateRecordFile, ProtectedFilesAreRefusedWhenAsked)
{
    ScratchDir dir;
    std::string path = dir.path("kelp.dat");
    Frames in = synth_stream(20, 10);
    ASSERT_EQ(write_record(path, in), 0);
    patch_file(path, 0, "KELPFile", 8);
    EXPECT_EQ(Reader(path, true).open_result, -4);
    Reader r(path, false);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(same_frames(in, r.all()));
}

TEST(PrivateRecordFile, DamagedFramesEndTheReadingCleanly)
{
    ScratchDir dir;
    std::string path = dir.path("bad.dat");
    Frames in = synth_stream(30, 10);
    ASSERT_EQ(write_record(path, in), 0);
    Json::Value w = walk_bytes("private", path);
    // A head in the middle claims a payload of almost 4 GiB.
    const uint32_t huge = 0xFFFFFFF0u;
    long at = w["frames"][25]["offset"].asInt64();
    patch_file(path, at + 12, &huge, 4);
    as_if_writer_died(path, false);
    Reader r(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.file->GetKeyFrameCount(), 3);
    Frames got = r.all();
    EXPECT_TRUE(same_frames(Frames(in.begin(), in.begin() + 25), got));
    // A buffer too small for the next frame: -1, no write behind it.
    Reader small(path);
    std::vector<uint8_t> buf(100);
    int size = int(buf.size());
    EXPECT_EQ(small.file->ReadFrame(buf.data(), size), -1);
}
