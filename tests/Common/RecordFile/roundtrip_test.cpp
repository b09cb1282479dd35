// The same recording through every format reads back with identical heads
// and payloads, with each format's time range and key-frame count; the
// container is chosen by the path's extension.
#include "RecordFile/ZTAVIRecordFile.h"
#include "RecordFile/ZTMP4RecordFile.h"
#include "RecordFile/ZTPrivateRecordFile.h"
#include "recordfile_test_util.h"

using namespace rf_test;
using zt_test::AudioCodec;
using zt_test::Codec;

namespace {

// Writes frames through the base class itself, with no container class chosen, then reads them
// back with the reader that read_record picks from the path's extension. A failed write is only
// recorded as an expectation, so the read still runs and the caller's comparison shows what was
// lost.
Frames write_raw(const std::string& path, const Frames& in)
{
    CBaseRecordFile raw;
    EXPECT_EQ(raw.Open(path.c_str(), false, nullptr, true, nullptr), 0);
    // The copy is deliberate: write_standard_record_frame takes a non-const head and a pointer to
    // the size, so the caller's frames stay as they were for later comparisons.
    for (auto f : in) {
        int n = int(f.size());
        EXPECT_EQ(write_standard_record_frame(&raw, reinterpret_cast<__ZT_FRAME_S__*>(f.data()), &n), 0);
    }
    // Closed before reading, so the reader opens a finished file.
    EXPECT_EQ(raw.Close(), 0);
    return read_record(path);
}

} // namespace

TEST(RecordFileRoundTrip, SameFramesThroughEveryFormat)
{
    struct Media {
        const char* name;
        Codec video;
        AudioCodec audio;
    };
    const Media media[] = {
        {"H.264 + A-law", Codec::H264, AudioCodec::ALAW},
        {"H.265 + AAC", Codec::H265, AudioCodec::AAC},
        {"MJPEG + A-law", Codec::MJPEG, AudioCodec::ALAW},
    };
    ScratchDir dir;
    for (const Media& m : media) {
        zt_test::MediaSpec v = zt_test::media_spec(m.video, 320, 240, 60, 20);
        Frames in = zt_test::av_frames(v, zt_test::audio_spec(m.audio, 3.0), kBase);
        // The original frames are what gets written, while the expectation is built separately
        // here, so the conversion on the write path is tested too.
        Frames want = standard_form(in);
        Frames video = video_only(want);
        int keys = 0;
        for (const auto& f : video)
            keys += head(f)->FrameType == ZT_FRAME_KIND_I;
        // Times are taken from video frames only; audio that starts earlier or ends later does not
        // move the expected range.
        uint64_t first = head(video.front())->Time, last = head(video.back())->Time, last_key = 0;
        for (const auto& f : video)
            if (head(f)->FrameType == ZT_FRAME_KIND_I)
                last_key = head(f)->Time;
        struct Format {
            const char* ext;
            uint64_t begin, end;
            int key_frames;
        };
        // The private format's range ends at its last key frame, not its last frame, and AVI gives
        // a key-frame count of 0 however many were written. MP4 reports both the last frame and
        // the real count.
        const Format formats[] = {
            {"dat", first, last_key, keys},
            {"avi", first, last, 0},
            {"mp4", first, last, keys},
        };
        for (const Format& f : formats) {
            SCOPED_TRACE(std::string(m.name) + " ." + f.ext);
            // Each medium reuses the same names, so creating a recording must replace the previous
            // file; leftover frames would fail the count comparison.
            std::string path = dir.path(std::string("rt.") + f.ext);
            ASSERT_EQ(write_record(path, in), 0);
            Reader r(path);
            // Must stop here on failure, since the calls below use r.file, which is null when the
            // factory made nothing.
            ASSERT_TRUE(r.ok());
            uint64_t begin = 0, end = 0;
            EXPECT_EQ(r.file->GetTimeRange(begin, end), 0);
            EXPECT_EQ(begin, f.begin);
            EXPECT_EQ(end, f.end);
            EXPECT_EQ(r.file->GetKeyFrameCount(), f.key_frames);
            // Reading starts after the range and count queries, so those must leave the read
            // position at the first frame.
            EXPECT_TRUE(same_frames(std::string(f.ext) == "mp4" ? mp4_form(in) : want, r.all()));
        }
        SCOPED_TRACE(std::string(m.name) + " raw");
        EXPECT_TRUE(same_frames(want, write_raw(dir.path("rt.raw"), in)));
    }
}

TEST(RecordFileRoundTrip, FileBeginningWithAReferenceOnlyKeyFrame)
{
    // A key frame followed by a refresh frame of it: the file begins at the
    // refresh frame, and the key frame comes back flagged decode-only.
    ScratchDir dir;
    // 40 frames: 20 video, each followed by audio. Keys are at 0 and 10, and frame 1 is a 'V'
    // frame with reference distance 1 - 0 = 1.
    Frames in = synth_stream(20, 10, true, {1});
    // The private file ends at key frame 10, kBase + 400000; the others end at frame 19, kBase +
    // 760000.
    const std::pair<const char*, uint64_t> formats[] = {{"dat", frame_time(10)}, {"avi", frame_time(19)}, {"mp4", frame_time(19)}};
    for (const auto& [ext, end_time] : formats) {
        SCOPED_TRACE(ext);
        std::string path = dir.path(std::string("ref.") + ext);
        ASSERT_EQ(write_record(path, in), 0);
        Reader r(path);
        ASSERT_TRUE(r.ok());
        uint64_t begin = 0, end = 0;
        EXPECT_EQ(r.file->GetTimeRange(begin, end), 0);
        EXPECT_EQ(begin, frame_time(1));
        EXPECT_EQ(end, end_time);
        Frames got = r.all();
        ASSERT_EQ(got.size(), in.size());
        EXPECT_TRUE(head(got[0])->Flags & ZT_FRAME_FLAG_DECODE_ONLY);
        // The comparison covers whole heads, flags included. Clearing the bit on the first frame
        // alone means any other frame flagged decode-only still fails.
        reinterpret_cast<__ZT_FRAME_S__*>(got[0].data())->Flags &= uint8_t(~ZT_FRAME_FLAG_DECODE_ONLY);
        // No standard_form or mp4_form is needed: the synthetic payloads already begin with a
        // 4-byte start code, and their filler bytes run from 1 to 251, so no second code can
        // appear.
        EXPECT_TRUE(same_frames(in, got)) << "nothing else flagged or changed";
    }
}

TEST(RecordFileRoundTrip, ContainerByExtension)
{
    struct Case {
        const char* path;
        ZTRecordFileKind kind;
    };
    // The match is case-sensitive and accepts longer extensions that begin with avi or mp4. Any
    // other extension, even an empty one after the dot, means the private format; only a path
    // without a dot has no kind.
    const Case cases[] = {
        {"a.avi", ZT_RECORD_AVI},   {"a.avix", ZT_RECORD_AVI},    {"a.AVI", ZT_RECORD_PRIVATE},
        {"a.mp4", ZT_RECORD_MP4},   {"a.mp4v", ZT_RECORD_MP4},    {"a.MP4", ZT_RECORD_PRIVATE},
        {"a.dat", ZT_RECORD_PRIVATE}, {"a.", ZT_RECORD_PRIVATE},
        {"noext", ZT_RECORD_NONE},  {"", ZT_RECORD_NONE},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(zt_record_file_kind(c.path), c.kind);
        std::unique_ptr<CBaseRecordFile> made(zt_new_record_file(c.path));
        switch (c.kind) {
        case ZT_RECORD_AVI: EXPECT_TRUE(dynamic_cast<CZTAVIRecordFile*>(made.get())); break;
        case ZT_RECORD_MP4: EXPECT_TRUE(dynamic_cast<CZTMP4RecordFile*>(made.get())); break;
        case ZT_RECORD_PRIVATE: EXPECT_TRUE(dynamic_cast<CZTPrivateRecordFile*>(made.get())); break;
        default: EXPECT_FALSE(made); break;
        }
        if (c.kind == ZT_RECORD_NONE)
            continue;
        // Destroyed without a single frame written: an empty recording must still close with 0 in
        // every format.
        void* f = ZTPlayCreateRecordFile(dir.path(c.path).c_str());
        ASSERT_TRUE(f);
        EXPECT_EQ(ZTPlayDestroyRecordFile(f), 0);
    }
    EXPECT_EQ(zt_record_file_kind(nullptr), ZT_RECORD_NONE);
    EXPECT_EQ(ZTPlayCreateRecordFile(nullptr), nullptr);
    EXPECT_EQ(ZTPlayCreateRecordFile("no_extension"), nullptr);
    // The extension is valid here, so the null result comes from the absent folder, not from the
    // choice of container.
    EXPECT_EQ(ZTPlayCreateRecordFile(dir.path("missing/rec.mp4").c_str()), nullptr) << "cannot be created";
    EXPECT_EQ(ZTPlayDestroyRecordFile(nullptr), 0);

    void* f = ZTPlayCreateRecordFile(dir.path("args.dat").c_str());
    ASSERT_TRUE(f);
    auto frame = synth_video('I', 0, kBase);
    EXPECT_EQ(ZTPlayInputRecordFile(nullptr, head(frame), int(frame.size())), -1);
    EXPECT_EQ(ZTPlayInputRecordFile(f, nullptr, int(frame.size())), -1);
    EXPECT_EQ(ZTPlayInputRecordFile(f, head(frame), 0), -1);
    EXPECT_EQ(ZTPlayInputRecordFile(f, head(frame), 20), -1) << "shorter than a head";
    EXPECT_EQ(ZTPlayInputRecordFile(f, head(frame), int(frame.size()) - 1), -1) << "shorter than its payload";
    // The same handle takes a valid frame after the refusals, so a rejected call must leave the
    // recording usable.
    EXPECT_EQ(ZTPlayInputRecordFile(f, head(frame), int(frame.size())), 0);
    EXPECT_EQ(ZTPlayDestroyRecordFile(f), 0);
}
