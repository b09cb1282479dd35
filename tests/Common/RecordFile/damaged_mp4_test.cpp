// MP4 files of ours that did not end well: the private 'free' box cut
// short (a copy that stopped, a disk that filled while the file was
// finished) still opens from its sample tables with its time range, as
// other players play it; a sample table whose numbers overflow is refused
// cleanly; a write that fails is reported with the frame it belongs to.
#include "RecordFile/ZTMP4RecordFile.h"
#include "recordfile_test_util.h"
#include "zt_small_disk.h"

using namespace rf_test;
using zt_test::AudioCodec;
using zt_test::Codec;

namespace {

uint32_t rb32(const std::vector<uint8_t>& d, size_t at)
{
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

struct Box {
    size_t at = 0, size = 0;
};

// The outermost box of this type (the last one when there are several).
Box top_box(const std::vector<uint8_t>& d, const char* type)
{
    Box found;
    for (size_t at = 0; at + 8 <= d.size();) {
        size_t size = rb32(d, at);
        if (size < 8)
            break;
        if (std::memcmp(&d[at + 4], type, 4) == 0)
            found = Box{at, size};
        at += size;
    }
    return found;
}

// Offsets of every box of this type inside `in`, by its type bytes.
std::vector<size_t> boxes_in(const std::vector<uint8_t>& d, const Box& in, const char* type)
{
    std::vector<size_t> out;
    for (size_t at = in.at + 8; at + 8 <= in.at + in.size; ++at)
        if (std::memcmp(&d[at + 4], type, 4) == 0 && rb32(d, at) >= 16 && rb32(d, at) <= in.size)
            out.push_back(at);
    return out;
}

} // namespace

TEST(Mp4Damaged, CutPrivateBoxOpensFromTheSampleTables)
{
    ScratchDir dir;
    const int pictures = 50;
    zt_test::MediaSpec v = zt_test::media_spec(Codec::H264, 320, 240, pictures, 25);
    const Frames in = zt_test::av_frames(v, zt_test::audio_spec(AudioCodec::ALAW, 2.0), kBase);
    const std::string whole = dir.path("whole.mp4");
    ASSERT_EQ(write_record(whole, in), 0);
    const std::vector<uint8_t> bytes = zt_test::read_file(whole);
    const Box free_box = top_box(bytes, "free"), moov = top_box(bytes, "moov");
    ASSERT_GT(free_box.size, 1000u);
    ASSERT_EQ(free_box.at + free_box.size, bytes.size()) << "the private box ends the file";
    const Frames want = mp4_form(in);
    const Frames want_video = video_only(want);
    const size_t video_records = want_video.size(), audio_records = audio_only(want).size();
    const size_t video_entry = free_box.at + 16, audio_entry = video_entry + 24 + 48 * video_records;
    const uint64_t first = head(want_video.front())->Time, last = head(want_video.back())->Time;

    struct Cut {
        const char* name;
        size_t keep;            // bytes of the file kept
        size_t video_heads;     // video frames whose heads are the written ones
        bool audio;             // the sound is still read
        uint64_t begin, end;
    };
    const Cut cuts[] = {
        {"one byte short", bytes.size() - 1, video_records, true, first, last},
        {"inside the sound records", audio_entry + 24 + 48 * 10 + 5, video_records, true, first, last},
        {"inside the video records", video_entry + 24 + 48 * 20 + 30, 20, false, first, last},
        // No head left at all: the times start at 0.
        {"after the box head", free_box.at + 16, 0, false, 0, last - first},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path("cut.mp4");
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(c.keep));
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(part.data(), 1, part.size(), f);
        std::fclose(f);

        // Other players play it whole.
        Json::Value probe = ffprobe(path, "-count_frames -show_streams");
        EXPECT_EQ(std::stoi(probe_stream(probe, "video")["nb_read_frames"].asString()), pictures);
        EXPECT_EQ(decode_errors(path), "");
        EXPECT_NEAR(discoverer_seconds(path), pictures / 25.0, 0.07);

        Reader r(path);
        ASSERT_TRUE(r.ok()) << r.open_result;
        uint64_t begin = 1, end = 0;
        EXPECT_EQ(r.file->GetTimeRange(begin, end), 0);
        EXPECT_EQ(begin, c.begin);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(r.file->GetKeyFrameCount(), 2);
        Frames got = r.all();
        Frames video = video_only(got);
        ASSERT_EQ(video.size(), video_records);
        for (size_t i = 0; i < video.size(); ++i) {
            const std::vector<uint8_t>& w = want_video[i];
            if (i < c.video_heads) {
                ASSERT_EQ(video[i], w) << "frame " << i;
                continue;
            }
            // Made from the tables: kind, number, time, size and payload.
            EXPECT_EQ(head(video[i])->FrameType, head(w)->FrameType) << i;
            EXPECT_EQ(head(video[i])->Time - c.begin, head(w)->Time - first) << i;
            EXPECT_EQ(head(video[i])->FrameNo, head(w)->FrameNo) << i;
            EXPECT_EQ(head(video[i])->Codec, ZT_VCODEC_H264);
            EXPECT_EQ(head(video[i])->VideoHead.Width, 320);
            EXPECT_TRUE(std::equal(video[i].begin() + ZT_FRAME_HEAD_LEN, video[i].end(), w.begin() + ZT_FRAME_HEAD_LEN,
                                   w.end()))
                << i;
        }
        EXPECT_EQ(audio_only(got).size(), c.audio ? audio_records : 0u);
        // Seeking works on the index made from the tables.
        ASSERT_EQ(r.file->SeekByKeyFrameIndex(1), 0);
        expect_next_video(r, {25, 26});
    }

    // A cut inside the sample tables: the file cannot be read as a whole.
    const std::string broken = dir.path("broken.mp4");
    {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(moov.at + moov.size / 2));
        FILE* f = std::fopen(broken.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(part.data(), 1, part.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(Reader(broken).open_result, -1);
}

TEST(Mp4Damaged, SampleTableNumbersThatOverflow)
{
    // Counts and durations of 2^32 - 1 in every time-to-sample entry: their
    // products and sums overflow 64-bit signed numbers (UBSan reports it).
    ScratchDir dir;
    const std::string path = dir.path("stts.mp4");
    ASSERT_EQ(write_record(path, synth_stream(30, 10, true)), 0);
    std::vector<uint8_t> bytes = zt_test::read_file(path);
    const Box moov = top_box(bytes, "moov");
    std::vector<size_t> stts = boxes_in(bytes, moov, "stts");
    ASSERT_EQ(stts.size(), 2u);
    for (size_t at : stts) {
        const uint32_t entries = rb32(bytes, at + 12);
        ASSERT_GE(entries, 1u);
        for (size_t i = 0; i < entries; ++i)
            std::memset(&bytes[at + 16 + 8 * i], 0xFF, 8);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    Reader r(path);
    // The frames carry their own times: the file still reads.
    if (r.ok()) {
        EXPECT_EQ(r.all().size(), 60u);
    }
}

TEST(Mp4Damaged, FailingWriteIsReportedWithItsFrame)
{
    // 256 KiB of disk and frames of about 20 KB: the first write that
    // does not fit fails, not one half a megabyte later; what was written
    // before it is a complete file once the disk has room again.
    constexpr size_t kRoom = 256 * 1024;
    zt_test::SmallDisk disk(4 * kRoom);
    if (!disk.ok())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    disk.fill(kRoom);
    const std::string path = disk.path("full.mp4");
    Frames frames;
    for (int i = 0; i < 40; ++i)
        frames.push_back(synth_video(i % 10 == 0 ? 'I' : 'P', i, frame_time(i), 20000 + size_t(i)));
    CZTMP4RecordFile w;
    ASSERT_EQ(w.Open(path.c_str(), false, nullptr, true, nullptr), 0);
    int first_failure = -1;
    size_t accepted = 0;
    for (int i = 0; i < int(frames.size()); ++i) {
        int n = int(frames[size_t(i)].size());
        if (w.WriteFrame(frames[size_t(i)].data(), n) != 0) {
            first_failure = i;
            break;
        }
        accepted += frames[size_t(i)].size() - ZT_FRAME_HEAD_LEN;
    }
    ASSERT_GE(first_failure, 1);
    EXPECT_LE(accepted, kRoom);
    EXPECT_GT(accepted + frames[size_t(first_failure)].size(), kRoom - 8192)
        << "the failure shows with the frame that does not fit";
    // The interim index stays: other players read the file on the full disk.
    Json::Value cut = walk_bytes("mp4", path);
    EXPECT_EQ(cut["top"], json_of("[\"ftyp\",\"free\",\"mdat\",\"moov\",\"free\"]"))
        << "the interim index stays past the samples on the full disk";
    int n = int(frames[first_failure].size());
    EXPECT_EQ(w.WriteFrame(frames[first_failure].data(), n), -1) << "the file takes nothing after a failure";
    // Room again before the close: the index is written, the close still
    // reports that frames were lost, and the file reads up to the failure.
    disk.release();
    EXPECT_EQ(w.Close(), -1);
    EXPECT_FALSE(zt_test::file_exists(path + ".journal")) << "finished by its close";
    EXPECT_TRUE(same_frames(mp4_form(Frames(frames.begin(), frames.begin() + first_failure)), read_record(path)));
}
