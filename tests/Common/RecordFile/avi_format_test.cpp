// AVI record files: the header block, chunks with their trailers, idx1 and
// the frame-time table on disk; reading back, seeking, other writers'
// files, repair and the AVI layer's limits.
#include "RecordFile/ZTAVIRecordFile.h"
#include "RecordFile/avilib.h"
#include <fcntl.h>
#include <sys/file.h>

#include "recordfile_test_util.h"

using namespace rf_test;

// Pins the exact layout of a finished file, field by field, then checks that two independent ways
// of reading it agree on the frames.
TEST(AviRecordFile, BytesOnDisk)
{
    ScratchDir dir;
    std::string path = dir.path("rec.avi");
    // 30 video frames with a key frame every 10, each with an audio frame beside it, which gives
    // the 60 chunks below.
    Frames in = synth_stream(30, 10, true, {5});
    ASSERT_EQ(write_record(path, in), 0);
    Json::Value w = walk_bytes("avi", path);
    EXPECT_EQ(w["riff"].asString(), "RIFF");
    EXPECT_TRUE(w["riff_size_ok"].asBool());
    EXPECT_EQ(w["form"].asString(), "AVI ");
    EXPECT_EQ(w["hdrl_size"].asInt(), 300);
    // 40000 microseconds a frame is 25 frames a second, the same as the stream's rate over scale,
    // 1000000 / 40000.
    EXPECT_EQ(w["avih"]["us_per_frame"].asInt(), 40000);
    // The bit 0x10 is the one that says the file has its index; the repair test clears it to get
    // 0x10020.
    EXPECT_EQ(w["avih"]["flags"].asInt(), 0x10030);
    EXPECT_EQ(w["avih"]["frames"].asInt(), 30);
    EXPECT_EQ(w["avih"]["streams"].asInt(), 2);
    EXPECT_EQ(w["avih"]["width"].asInt(), 320);
    EXPECT_EQ(w["avih"]["height"].asInt(), 240);
    EXPECT_EQ(w["vids"]["type"].asString(), "vids");
    EXPECT_EQ(w["vids"]["handler"].asString(), "H264");
    EXPECT_EQ(w["vids"]["compression"].asString(), "H264");
    EXPECT_EQ(w["vids"]["scale"].asInt(), 40000);
    EXPECT_EQ(w["vids"]["rate"].asInt(), 1000000);
    EXPECT_EQ(w["vids"]["length"].asInt(), 30);
    EXPECT_EQ(w["vids"]["bit_count"].asInt(), 12);
    EXPECT_EQ(w["auds"]["format"].asInt(), 6) << "A-law";
    EXPECT_EQ(w["auds"]["channels"].asInt(), 1);
    EXPECT_EQ(w["auds"]["sample_rate"].asInt(), 8000);
    EXPECT_EQ(w["auds"]["bits"].asInt(), 8);
    // 160 bytes of 8-bit mono sound at 8000 samples a second last 20 ms.
    EXPECT_EQ(w["auds"]["block_align"].asInt(), 160);
    EXPECT_EQ(w["auds"]["rate"].asInt(), 8000);
    EXPECT_EQ(w["auds"]["length"].asInt(), 30);
    // The RIFF head takes 12 bytes and the list's tag and size 8, so a header list of 300 bytes
    // ends at 12 + 8 + 300 = 320.
    EXPECT_EQ(w["junk_at"].asInt(), 320);
    // 30 frames of 40 ms last 1.2 seconds; the field holds whole seconds.
    EXPECT_EQ(w["seconds"].asInt(), 1);
    // The four letters "movi" stand here, so the first chunk follows at 2048 and the list's size
    // field lies just before, at 2040.
    EXPECT_EQ(w["movi_at"].asInt(), 2044);
    EXPECT_TRUE(w["movi_size_ok"].asBool());
    ASSERT_EQ(w["chunks"].size(), 60u);
    EXPECT_EQ(w["chunks"][0]["offset"].asInt(), 2048);
    for (const auto& c : w["chunks"]) {
        EXPECT_TRUE(c["trailer_ok"].asBool());
        EXPECT_FALSE(c["trailer_chunk"].asBool()) << "the frame head right behind the payload";
        std::string kind = c["kind"].asString(), tag = c["tag"].asString();
        // The tag alone tells a key frame (00db) from other video (00dc) and from audio (01wb).
        EXPECT_EQ(tag, kind == "I" ? "00db" : kind == "A" ? "01wb" : "00dc");
    }
    ASSERT_EQ(w["idx1"].size(), 60u);
    EXPECT_TRUE(w["idx1_matches_chunks"].asBool());
    for (const auto& e : w["idx1"])
        EXPECT_EQ(e["flags"].asInt(), e["tag"].asString() == "00db" ? 0x10 : 0);
    ASSERT_EQ(w["frame_times"].size(), 30u);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(w["frame_times"][i].asUInt64(), frame_time(i));
    // The frame-time table is the last thing in the file; nothing may trail it.
    EXPECT_EQ(w["ends_at"].asInt64(), w["file_size"].asInt64());
    EXPECT_TRUE(same_frames(in, read_record(path)));
    // A reader of the chunk layout alone reads every frame, in order.
    const Json::Value f = walk_bytes("avi-frames", path);
    ASSERT_EQ(f["frames"].size(), 60u) << f["stopped"].asString();
    EXPECT_EQ(f["stopped"].asString(), "idx1");
    for (Json::ArrayIndex i = 0; i < f["frames"].size(); ++i)
        EXPECT_EQ(f["frames"][i]["offset"], w["chunks"][i]["offset"]) << i;
}

// Checks how codec numbers turn into the codes stored in the file: several numbers share one
// compressor name, and audio numbers map to format tags.
TEST(AviRecordFile, CompressorAndAudioFormatCodes)
{
    struct Case {
        int codec;
        const char* compressor;
    };
    const Case video[] = {{1, "H264"}, {2, "H264"}, {9, "H264"}, {7, "H265"}, {8, "H265"}, {10, "H265"}, {4, "MJPG"}, {5, "MJPG"}};
    ScratchDir dir;
    for (const Case& c : video) {
        SCOPED_TRACE(c.codec);
        std::string path = dir.path("c.avi");
        // One key frame is enough for the header to be written; the same path is used again for
        // each codec.
        ASSERT_EQ(write_record(path, {synth_video('I', 0, kBase, 301, uint8_t(c.codec))}), 0);
        EXPECT_EQ(walk_bytes("avi", path)["vids"]["handler"].asString(), c.compressor);
    }
    // The format tags other players know the audio by; AAC is ADTS AAC.
    const std::pair<int, int> audio[] = {{0, 1}, {1, 6}, {2, 7}, {3, 17}, {4, 100}, {7, 100}, {8, 0}, {9, 0},
                                         {10, 0x1600}, {35, 17}, {38, 6}, {99, 6}};
    // 99 gets 6, the A-law tag seen in BytesOnDisk, while 8 and 9 get 0.
    for (auto [codec, tag] : audio)
        EXPECT_EQ(zt_avi_audio_format(codec), tag) << codec;
}

// One audio frame may hold several blocks, and each whole block becomes a chunk of its own that
// reads back as a frame of its own.
TEST(AviRecordFile, AudioBlocksBecomeChunks)
{
    ScratchDir dir;
    std::string path = dir.path("audio.avi");
    // 2.5 blocks of 164 bytes with block headers: two chunks of 160 bytes,
    // the headers kept in the trailers; an AAC frame is stored whole.
    std::vector<uint8_t> blocks;
    for (int b = 0; b < 2; ++b) {
        auto one = synth_audio(b, 0, 164, ZT_ACODEC_PCMA, true);
        blocks.insert(blocks.end(), one.begin() + ZT_FRAME_HEAD_LEN, one.end());
    }
    // Half a block more: the payload is now 2 * 164 + 82 = 410 bytes, and the last 82 reach no
    // chunk.
    blocks.insert(blocks.end(), 82, 0x33);
    auto multi = zt_test::make_audio_frame(blocks, ZT_ACODEC_PCMA, 8000, 7, kBase + 1000);
    // PackLen states the block length, 164: a 4-byte block header and 160 bytes of sound.
    reinterpret_cast<__ZT_FRAME_S__*>(multi.data())->AudioHead.PackLen = 164;
    std::vector<uint8_t> adts = {0xFF, 0xF1, 0x60, 0x40, 0x0B, 0x7F, 0xFC, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    auto aac = zt_test::make_audio_frame(adts, ZT_ACODEC_AAC, 16000, 8, kBase + 2000);
    Frames in = {synth_video('I', 0, kBase), multi, aac, synth_video('P', 1, kBase + 40000)};
    ASSERT_EQ(write_record(path, in), 0);
    Json::Value w = walk_bytes("avi", path);
    // One key frame, two audio blocks, one AAC frame and one further video frame.
    ASSERT_EQ(w["chunks"].size(), 5u);
    EXPECT_EQ(w["chunks"][1]["size"].asInt(), 160);
    EXPECT_EQ(w["chunks"][2]["size"].asInt(), 160);
    EXPECT_EQ(w["chunks"][3]["size"].asInt(), int(adts.size())) << "the whole ADTS frame";
    std::vector<uint8_t> bytes = zt_test::read_file(path);
    // The 8 bytes skipped are the chunk's tag and size, so this is the first stored byte: the AAC
    // frame lost nothing at its front.
    EXPECT_EQ(bytes[w["chunks"][3]["offset"].asInt64() + 8], 0xFF);

    Frames got = read_record(path);
    ASSERT_EQ(got.size(), 5u);
    for (int b = 0; b < 2; ++b) {
        // 164 again, not the 160 stored: the reader puts the block header from the trailer back in
        // front of the sound.
        EXPECT_EQ(head(got[1 + b])->FrameSize, 164u);
        EXPECT_TRUE(std::equal(got[1 + b].begin() + ZT_FRAME_HEAD_LEN, got[1 + b].end(),
                               multi.begin() + ZT_FRAME_HEAD_LEN + 164 * b)) << "block " << b << " with its header";
    }
    EXPECT_EQ(got[3], aac);
    EXPECT_EQ(got[4], in[3]);
}

// The stream has key frames at 0, 10, 20, 30 and 40 and a refresh frame at 15. A seek behind 15
// gives key frame 10 for decoding only, leaves out 11 to 14 and goes on from 15.
TEST(AviRecordFile, Seeking)
{
    ScratchDir dir;
    std::string path = dir.path("seek.avi");
    ASSERT_EQ(write_record(path, synth_stream(50, 10, true, {15})), 0);
    struct Case {
        const char* name;
        uint64_t time;
        std::vector<int> next; // frame numbers; negative: flagged decode-only
    };
    // Back to the last key frame strictly before the time.
    const Case cases[] = {
        {"before the second frame", frame_time(0) + 20000, {0, 1}},
        {"inside a group", frame_time(12), {10, 11}},
        {"exactly a key frame: the one before", frame_time(20), {-10, 15, 16}},
        {"after a refresh frame: its key frame first", frame_time(17), {-10, 15}},
        {"after the last key frame", frame_time(49), {40, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader r(path);
        ASSERT_TRUE(r.ok());
        // Some frames are read first, so the seek does not start from a freshly opened file.
        r.all(7);
        ASSERT_EQ(r.file->SeekByTime(c.time), 0);
        expect_next_video(r, c.next);
    }
    Reader r(path);
    // This format offers no access by key-frame number: the count is 0 although the file has key
    // frames, and such a seek fails.
    EXPECT_EQ(r.file->GetKeyFrameCount(), 0);
    EXPECT_EQ(r.file->SeekByKeyFrameIndex(0), -1);
}

// A valid AVI without this writer's trailers must open and seek without an error, yet never hand
// out picture bytes as frames.
TEST(AviRecordFile, AnotherWritersFileGivesNoFrames)
{
    ScratchDir dir;
    std::string es = zt_test::make_elementary_stream(zt_test::media_spec(zt_test::Codec::H264, 320, 240, 30, 10));
    std::string path = dir.path("ffmpeg.avi");
    ASSERT_TRUE(zt_test::run_command("ffmpeg -nostdin -v error -y -f h264 -framerate 25 -i " + zt_test::shell_quote(es) +
                                     " -c copy " + zt_test::shell_quote(path)));
    Reader r(path);
    ASSERT_TRUE(r.ok()) << "it opens";
    // Both start at 1, so the zeros below prove that the call wrote them.
    uint64_t begin = 1, end = 1;
    EXPECT_EQ(r.file->GetTimeRange(begin, end), 0);
    EXPECT_EQ(begin, 0u);
    EXPECT_EQ(end, 0u);
    EXPECT_EQ(r.file->SeekByTime(kBase), 0);
    std::vector<uint8_t> buf(kReadBuffer);
    for (int i = 0; i < 40; ++i) {
        int size = int(buf.size());
        EXPECT_EQ(r.file->ReadFrame(buf.data(), size), -1) << "chunk " << i << " is picture bytes, not a frame";
    }
}

// A wrong trailer costs only its own frame; the reader must step over the chunk and stay in line
// with the next one.
TEST(AviRecordFile, DamagedTrailerIsAnErrorNotAFrame)
{
    ScratchDir dir;
    std::string path = dir.path("bad.avi");
    Frames in = synth_stream(10, 5);
    ASSERT_EQ(write_record(path, in), 0);
    Json::Value c = walk_bytes("avi", path)["chunks"][3];
    const uint32_t wrong = 12345;
    // Overwrites four bytes inside the trailer of the fourth chunk; payload, chunk size and index
    // stay as written.
    patch_file(path, long(c["trailer_at"].asInt64() + 12), &wrong, 4);
    Reader r(path);
    ASSERT_TRUE(r.ok());
    std::vector<uint8_t> buf(kReadBuffer);
    Frames got;
    int errors = 0;
    for (int i = 0; i < 10; ++i) {
        // Set again for each call: size goes in as the room in the buffer and comes back as the
        // frame's length.
        int size = int(buf.size());
        if (r.file->ReadFrame(buf.data(), size) == 0)
            got.emplace_back(buf.begin(), buf.begin() + size);
        else
            ++errors;
    }
    // Ten reads for ten frames: nine succeed and one fails, so the bad chunk uses up exactly one
    // call.
    EXPECT_EQ(errors, 1);
    Frames want = in;
    want.erase(want.begin() + 3);
    EXPECT_TRUE(same_frames(want, got)) << "reading goes on behind it";
}

// The frame-time table is used only if its length fits the frames. Tried with a table that is too
// short and one that claims to run far past the end of the file.
TEST(AviRecordFile, FrameTimeTableOfAnotherLength)
{
    ScratchDir dir;
    std::string path = dir.path("table.avi");
    ASSERT_EQ(write_record(path, synth_stream(30, 10)), 0);
    Json::Value w = walk_bytes("avi", path);
    // The table ends the file: 30 times of 8 bytes and a chunk head of 8, so it starts 248 bytes
    // before the end. Its size field is 4 bytes in.
    long table = long(w["ends_at"].asInt64() - 8 * 30 - 8);
    // Room for 12 times, though the file has 30 frames.
    const uint32_t shorter = 8 * 12;
    patch_file(path, table + 4, &shorter, 4);
    {
        Reader r(path);
        ASSERT_TRUE(r.ok());
        uint64_t begin, end;
        r.file->GetTimeRange(begin, end);
        EXPECT_EQ(end, frame_time(29)) << "the frames' own times, not a table that does not fit";
        EXPECT_EQ(r.file->SeekByTime(frame_time(25)), 0);
        // The last key frame before frame 25 is 20.
        EXPECT_EQ(head(r.next())->FrameNo, 20);
    }
    // Still a multiple of 8, so the length cannot be turned down just for holding a broken entry.
    const uint32_t longer = 0x7FFFFFF8u;
    patch_file(path, table + 4, &longer, 4);
    Reader r(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.all().size(), 30u);
}

// Follows one file through its states: complete, cut short while a writer holds it, repaired by a
// call, and cut again and repaired by opening it.
TEST(AviRecordFile, RepairGivesAnUnindexedFileItsIndex)
{
    ScratchDir dir;
    std::string path = dir.path("repair.avi");
    Frames in = synth_stream(40, 10, true);
    ASSERT_EQ(write_record(path, in), 0);
    std::vector<uint8_t> before = zt_test::read_file(path);
    EXPECT_EQ(AVI_repair(path.c_str()), 0);
    EXPECT_EQ(zt_test::read_file(path), before) << "a file with its index is left alone";

    // What a writer leaves when it stops after its chunks: a header from
    // the second frame on, no index.
    Json::Value w = walk_bytes("avi", path);
    // Leaves the last chunk its 8-byte head and 22 bytes more. That chunk is audio, so all 40
    // video frames survive and 79 of the 80 chunks are whole.
    const long cut_at = long(w["chunks"][w["chunks"].size() - 1]["offset"].asInt64() + 30);
    truncate_file(path, cut_at);
    const uint32_t no_index = 0x10020, one = 1, stale = 2100;
    // Offsets follow from the layout: the main header's data starts at 32, with the flags at 44
    // and the frame count at 48; the video stream header's data starts at 108, with its length at
    // 140. 2040 is the size of the movi list.
    patch_file(path, 44, &no_index, 4);
    patch_file(path, 48, &one, 4);
    patch_file(path, 140, &one, 4);
    patch_file(path, 2040, &stale, 4);
    {
        // While a writer holds the file, a reader leaves it as it is.
        const int held = ::open(path.c_str(), O_RDONLY);
        // A flock lock belongs to the open file, not to the process, so the reader and the repair,
        // which open the file anew, meet it even within this one test.
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        Reader unrepaired(path);
        ASSERT_TRUE(unrepaired.ok()) << "opens by walking its chunks";
        uint64_t begin = 0, end = 0;
        EXPECT_EQ(unrepaired.file->GetTimeRange(begin, end), 0);
        EXPECT_EQ(begin, frame_time(0));
        EXPECT_EQ(end, frame_time(39)) << "the times of its frames";
        // Without an index the frames are still found, all but the cut one.
        EXPECT_TRUE(same_frames(Frames(in.begin(), in.end() - 1), unrepaired.all()));
        EXPECT_EQ(AVI_repair(path.c_str()), -1) << "held by a writer";
        ::close(held);
        // The flags read as patched above, so neither the open nor the refused repair wrote to the
        // file.
        EXPECT_EQ(walk_bytes("avi", path)["avih"]["flags"].asInt(), 0x10020);
    }

    ASSERT_EQ(AVI_repair(path.c_str()), 0);
    w = walk_bytes("avi", path);
    EXPECT_EQ(w["avih"]["flags"].asInt(), 0x10030);
    EXPECT_EQ(w["avih"]["frames"].asInt(), 40);
    EXPECT_EQ(w["vids"]["length"].asInt(), 40);
    // 80 chunks less the cut one.
    EXPECT_EQ(w["idx1"].size(), 79u) << "the cut last chunk is not indexed";
    EXPECT_TRUE(w["riff_size_ok"].asBool());
    EXPECT_TRUE(w["movi_size_ok"].asBool());
    EXPECT_EQ(w["frame_times"].size(), 40u) << "the frame-time table of a finished file";
    // ffprobe counts the packets as well, so the new index is checked by a reader that shares no
    // code with this one.
    Json::Value probe = ffprobe(path, "-count_packets -show_streams");
    EXPECT_EQ(probe_stream(probe, "video")["nb_read_packets"].asString(), "40");
    EXPECT_TRUE(same_frames(Frames(in.begin(), in.end() - 1), read_record(path)));

    // Opening such a file repairs it.
    truncate_file(path, cut_at);
    patch_file(path, 44, &no_index, 4);
    patch_file(path, 48, &one, 4);
    // No one holds the file now, so the open itself may repair it; the header is looked at before
    // any frame is read.
    Reader r(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(walk_bytes("avi", path)["avih"]["frames"].asInt(), 40);
    EXPECT_TRUE(same_frames(Frames(in.begin(), in.end() - 1), r.all()));
}

// Files of an earlier version (each frame head in a "JUNK" chunk of its
// own after the padded payload) still read, seek, open cut and are
// repaired as before.
TEST(AviRecordFile, FilesOfTheEarlierLayoutStillRead)
{
    ScratchDir dir;
    const std::string now = dir.path("now.avi"), path = dir.path("old.avi");
    Frames in = synth_stream(40, 10, true, {15});
    ASSERT_EQ(write_record(now, in), 0);
    const std::string script = zt_test::source_dir() + "/tests/Common/RecordFile/record_bytes.py";
    // The script turns the new file into the earlier layout, so both files hold the same frames
    // and one list serves for comparison.
    ASSERT_TRUE(zt_test::run_command("python3 " + zt_test::shell_quote(script) + " avi-junk-layout " +
                                     zt_test::shell_quote(now) + " " + zt_test::shell_quote(path)));
    Json::Value w = walk_bytes("avi", path);
    // 40 video and 40 audio; the trailers, though chunks themselves here, are not counted.
    ASSERT_EQ(w["chunks"].size(), 80u);
    for (const auto& c : w["chunks"]) {
        EXPECT_TRUE(c["trailer_ok"].asBool());
        EXPECT_TRUE(c["trailer_chunk"].asBool());
    }
    EXPECT_TRUE(w["idx1_matches_chunks"].asBool());
    EXPECT_TRUE(same_frames(in, read_record(path)));
    {
        Reader r(path);
        ASSERT_TRUE(r.ok());
        // Same result as in the Seeking test: key frame 10 for decoding only, then the refresh
        // frame 15.
        ASSERT_EQ(r.file->SeekByTime(frame_time(17)), 0);
        expect_next_video(r, {-10, 15, 16});
    }
    // Cut, without its index: read by its chunks, then repaired.
    const long cut_at = long(w["chunks"][79]["offset"].asInt64() + 30);
    // Chunk 79 is the last, cut after 30 bytes; clearing the index flag below makes the file look
    // unfinished.
    truncate_file(path, cut_at);
    const uint32_t no_index = 0x10020;
    patch_file(path, 44, &no_index, 4);
    Reader r(path);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(same_frames(Frames(in.begin(), in.end() - 1), r.all()));
    // The index flag is back although AVI_repair was not called: opening did it.
    EXPECT_EQ(walk_bytes("avi", path)["avih"]["flags"].asInt(), 0x10030);
    EXPECT_TRUE(same_frames(Frames(in.begin(), in.end() - 1), read_record(path)));
}

// Recordings of every format are made as the user's umask says, like the
// pictures beside them: evidence another account may copy when the
// umask lets it.
TEST(AviRecordFile, EveryFormatIsCreatedByTheUmask)
{
    ScratchDir dir;
    const Frames in = synth_stream(10, 5, true);
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
        for (const char* ext : {"avi", "mp4", "dat"}) {
            SCOPED_TRACE(std::string(ext) + " umask " + std::to_string(mask));
            // The mask is printed in decimal, so 022 gives m18.avi. Each pair of mask and format
            // has its own name, so each file is newly created; an existing one would keep its old
            // mode.
            const std::string path = dir.path("m" + std::to_string(mask) + "." + ext);
            // The umask holds for the whole process. It is put back before the assertions, since a
            // failed ASSERT leaves the test at once.
            const mode_t before = ::umask(mask);
            const int rc = write_record(path, in);
            ::umask(before);
            ASSERT_EQ(rc, 0);
            struct stat st;
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            // 022 gives 0644, 027 gives 0640 and 077 gives 0600.
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        }
    }
}

// Drives the AVI layer directly, without the record file above it: first one context for writing,
// then one for reading the same file, then files that cannot be opened.
TEST(AviLayer, LimitsErrorsAndAccessByPosition)
{
    ScratchDir dir;
    std::string path = dir.path("layer.avi");
    AviContext* ctx = AVI_open_output_file(path.c_str());
    ASSERT_TRUE(ctx);
    AVI_set_video(ctx, 320, 240, 25, "H264");
    auto f = synth_video('I', 0, kBase);
    // The first 40 bytes of a record frame are its head; the rest goes in as the payload and the
    // head as the trailer.
    ASSERT_EQ(AVI_write_frame(ctx, f.data() + 40, uint32_t(f.size() - 40), true, f.data(), 40), 0);
    // The copy counts as a frame of its own and later reports the same size as the first.
    ASSERT_EQ(AVI_dup_frame(ctx), 0);
    EXPECT_EQ(AVI_video_frames(ctx), 2);
    EXPECT_GT(AVI_bytes_remain(ctx), 1999000000u);
    // At the size limit a chunk is refused.
    uint32_t saved = ctx->position;
    // Moving the position by hand reaches the limit without writing gigabytes; 200 bytes are too
    // few for this chunk. It must be put back before the next write, or that one would fail too.
    ctx->position = uint32_t(AVI_MAX_LEN - 200);
    EXPECT_EQ(AVI_write_frame(ctx, f.data() + 40, uint32_t(f.size() - 40), true, f.data(), 40), -1);
    EXPECT_EQ(AVI_errno, AVI_ERR_SIZELIM);
    EXPECT_STREQ(AVI_strerror(), "avilib - AVI file size limit reached");
    ctx->position = saved;
    AVI_set_audio(ctx, 1, 8000, 8, 100, 64000, 6);
    auto a = synth_audio(0, kBase, 100);
    ASSERT_EQ(AVI_write_audio(ctx, a.data() + 40, 100, a.data(), 40), 0);
    EXPECT_EQ(AVI_read_data(ctx, f.data(), int64_t(f.size())), 0) << "no reading while writing";
    ASSERT_EQ(AVI_close(ctx), 0);

    ctx = AVI_open_input_file(path.c_str(), true);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(AVI_video_frames(ctx), 2);
    EXPECT_EQ(AVI_video_width(ctx), 320);
    EXPECT_STREQ(AVI_video_compressor(ctx), "H264");
    EXPECT_DOUBLE_EQ(AVI_video_frame_rate(ctx), 25.0);
    EXPECT_EQ(AVI_audio_bytes(ctx), 100);
    EXPECT_EQ(AVI_frame_size(ctx, 1), long(f.size() - 40));
    std::vector<char> buf(4096);
    int key = 0;
    ASSERT_EQ(AVI_seek_start(ctx), 0);
    EXPECT_EQ(AVI_read_frame(ctx, buf.data(), long(buf.size()), &key), long(f.size() - 40));
    EXPECT_EQ(key, 1);
    EXPECT_EQ(std::memcmp(buf.data(), f.data() + 40, f.size() - 40), 0);
    ASSERT_EQ(AVI_set_audio_position(ctx, 40), 0);
    // The position counts bytes: from 40 of 100 only 60 are left, however many are asked for.
    EXPECT_EQ(AVI_read_audio(ctx, buf.data(), 1000), 60);
    // A context opened for input refuses to write.
    EXPECT_EQ(AVI_write_frame(ctx, f.data(), 10, true, f.data(), 40), -1);
    EXPECT_EQ(AVI_errno, AVI_ERR_NOT_PERM);
    AVI_close(ctx);

    EXPECT_FALSE(AVI_open_input_file(dir.path("missing.avi").c_str(), true));
    EXPECT_EQ(AVI_errno, AVI_ERR_OPEN);
    // Compares only the beginning, as what follows depends on the system's own error text.
    EXPECT_EQ(std::string(AVI_strerror()).rfind("avilib - Error opening AVI file - ", 0), 0u);
    std::string notavi = dir.path("not.avi");
    // The file exists and is long enough to read but holds only zeros, so it fails on its content
    // and not on opening.
    zt_test::run_command("head -c 4096 /dev/zero > " + zt_test::shell_quote(notavi));
    EXPECT_FALSE(AVI_open_input_file(notavi.c_str(), true));
    EXPECT_EQ(AVI_errno, AVI_ERR_NO_AVI);
    // A number without a message of its own gets the general text.
    AVI_errno = 42;
    EXPECT_STREQ(AVI_strerror(), "avilib - Unkown Error");
}
