// Reading MP4 files: our own record files (layout, frames as written,
// forward seeking, unfinished files), fragmented files of other writers
// (made by ffmpeg, and made by hand for the cases ffmpeg does not make),
// and the files we refuse.
#include "RecordFile/ZTMP4RecordFile.h"
#include "recordfile_test_util.h"

using namespace rf_test;
using Bytes = std::vector<uint8_t>;

namespace {

// --- a fragmented file made by hand ---------------------------------------------

void put32(Bytes& b, uint32_t v)
{
    // Most significant byte first, as everywhere in these boxes. The hand-made files are built
    // only from these small helpers and not from the muxer's box code, so the reader is not tested
    // against its own writer.
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}
void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// Takes exactly four characters and no terminator, so s must have at least four.
void put4(Bytes& b, const char* s) { b.insert(b.end(), s, s + 4); }
void add(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
Bytes zeros(size_t n) { return Bytes(n, 0); }

// The size field counts its own eight header bytes as well as the body. A box can therefore only
// be built after everything inside it, which is why the builders below work from the innermost box
// outwards.
Bytes box(const char* type, const Bytes& body)
{
    Bytes b;
    put32(b, uint32_t(8 + body.size()));
    put4(b, type);
    add(b, body);
    return b;
}
// Puts the version into the top byte and the flags into the lower 24 bits of one word in front of
// the body. Flags must stay below 0x1000000, or they would change the version.
Bytes full(const char* type, uint8_t version, uint32_t flags, const Bytes& body)
{
    Bytes b;
    put32(b, uint32_t(version) << 24 | flags);
    add(b, body);
    return box(type, b);
}

// Describes one track for trak_box. The id has to match the first argument of fragment, since that
// number is the only link between a fragment's samples and the track. entry_child is appended to
// the sample entry unchanged, so it must already be a complete box or empty.
struct FragTrack {
    uint32_t id;
    bool video;
    const char* code;   // sample entry code
    Bytes entry_child;  // e.g. an 'esds'
    uint32_t timescale;
};

// Builds an 'esds' in which only the object type varies; the 13 bytes of its decoder descriptor
// are that type, 0x11 and eleven zeros. There is no specific information, so a reader has to tell
// JPEG (0x6C) from MPEG-4 Visual (0x20) by this one byte.
Bytes esds_with_object(uint8_t object)
{
    Bytes b = {0x03, 0x80, 0x80, 0x80, 22, 0, 1, 0, 0x04, 0x80, 0x80, 0x80, 13, object, 0x11};
    add(b, zeros(11));
    add(b, {0x06, 0x80, 0x80, 0x80, 1, 2});
    return full("esds", 0, 0, b);
}

// Builds a complete track header with empty sample tables, as a fragmented file has it: the
// samples are described later, in the fragments. The runs of zeros stand for fields left at 0 and
// keep the others at their fixed offsets, so changing a length moves everything behind it.
Bytes trak_box(const FragTrack& t)
{
    Bytes tkhd = zeros(8);
    put32(tkhd, t.id);
    add(tkhd, zeros(68));
    Bytes mdhd = zeros(8);
    put32(mdhd, t.timescale);
    add(mdhd, zeros(8));
    Bytes hdlr = zeros(4);
    put4(hdlr, t.video ? "vide" : "soun");
    add(hdlr, zeros(13));
    // The entry is put together from its type code on, without a size. The size is added further
    // down as 4 + entry.size(), once the optional child is included. Video and audio entries share
    // the first eight bytes after the code and differ from there.
    Bytes entry;
    put4(entry, t.code);
    add(entry, zeros(6));
    put16(entry, 1);
    if (t.video) {
        add(entry, zeros(16));
        put16(entry, 320);
        put16(entry, 240);
        put32(entry, 0x00480000);
        put32(entry, 0x00480000);
        put32(entry, 0);
        put16(entry, 1);
        add(entry, zeros(32));
        put16(entry, 0x18);
        put16(entry, 0xFFFF);
    } else {
        add(entry, zeros(8));
        put16(entry, 1);
        put16(entry, 16);
        put32(entry, 0);
        // The rate is 16.16 fixed point, so the shift keeps it only up to 65535. The 8000 used
        // here becomes 0x1F400000.
        put32(entry, t.timescale << 16);
    }
    add(entry, t.entry_child);
    Bytes stsd;
    put32(stsd, 1);
    Bytes sized;
    put32(sized, uint32_t(4 + entry.size()));
    add(sized, entry);
    add(stsd, sized);
    Bytes stbl = full("stsd", 0, 0, stsd);
    // These four tables have an entry count of 0; 'stsz' needs eight zero bytes because a constant
    // size stands before its count.
    add(stbl, full("stts", 0, 0, zeros(4)));
    add(stbl, full("stsc", 0, 0, zeros(4)));
    add(stbl, full("stsz", 0, 0, zeros(8)));
    add(stbl, full("stco", 0, 0, zeros(4)));
    Bytes minf = box("stbl", stbl);
    Bytes mdia = full("mdhd", 0, 0, mdhd);
    add(mdia, full("hdlr", 0, 0, hdlr));
    add(mdia, box("minf", minf));
    Bytes trak = full("tkhd", 0, 3, tkhd);
    add(trak, box("mdia", mdia));
    return box("trak", trak);
}

// One sample as the fragment stores it. The duration is in units of the track's timescale, so 3600
// at 90 kHz is 40 ms. The key mark becomes the sample's flags word and has no influence on the
// data.
struct FragSample {
    Bytes data;
    uint32_t duration;
    bool key;
};

// One fragment: moof (tfhd with the default base at the moof, tfdt, one
// trun) and its mdat.
Bytes fragment(uint32_t track, uint64_t decode_time, const std::vector<FragSample>& samples)
{
    Bytes traf = full("tfhd", 0, 0x020000, [&] {
        Bytes b;
        put32(b, track);
        return b;
    }());
    Bytes tfdt;
    // Version 1 of 'tfdt' has a 64-bit time, written here as two halves with the upper one first.
    put32(tfdt, uint32_t(decode_time >> 32));
    put32(tfdt, uint32_t(decode_time));
    add(traf, full("tfdt", 1, 0, tfdt));
    Bytes trun;
    // The flags 0x000701 announce a data offset and, for each sample, duration, size and flags, so
    // the fields must be written in just this order. The offset depends on the finished 'moof' and
    // is first written as 0; offset_at remembers its place.
    put32(trun, uint32_t(samples.size()));
    size_t offset_at = trun.size();
    put32(trun, 0);
    for (const FragSample& s : samples) {
        put32(trun, s.duration);
        put32(trun, uint32_t(s.data.size()));
        put32(trun, s.key ? 0x02000000u : 0x01010000u);
    }
    Bytes trun_box = full("trun", 0, 0x000701, trun);
    add(traf, trun_box);
    Bytes mfhd;
    put32(mfhd, 1);
    Bytes moof_body = full("mfhd", 0, 0, mfhd);
    add(moof_body, box("traf", traf));
    Bytes moof = box("moof", moof_body);
    // The data offset counts from the moof to the first sample byte.
    uint32_t data_offset = uint32_t(moof.size() + 8);
    // The 'trun' is the last thing in the 'moof', so its start is found by subtracting its size
    // from the end. The 12 skips its header, version and flags. With five samples the 'moof' has
    // 148 bytes: the offset is 148 + 8 = 156, and it goes into bytes 84 to 87. Adding a box after
    // 'trun' would break this.
    size_t trun_in_moof = moof.size() - trun_box.size();
    for (int i = 0; i < 4; ++i)
        moof[trun_in_moof + 12 + offset_at + size_t(i)] = uint8_t(data_offset >> (24 - 8 * i));
    Bytes mdat;
    for (const FragSample& s : samples)
        add(mdat, s.data);
    add(moof, box("mdat", mdat));
    return moof;
}

// Joins file type, movie header and fragments, the latter in the order given. Each track gets a
// 'trex' with the same ID inside 'mvex', which marks the movie as continued in fragments. All
// defaults in it are 0, so the values for a sample must come from its run.
Bytes fragmented_file(const std::vector<FragTrack>& tracks, const std::vector<Bytes>& fragments)
{
    Bytes f = box("ftyp", [] {
        Bytes b;
        put4(b, "iso6");
        put32(b, 0);
        put4(b, "iso6");
        return b;
    }());
    Bytes moov = full("mvhd", 0, 0, zeros(96));
    Bytes mvex;
    for (const FragTrack& t : tracks) {
        add(moov, trak_box(t));
        Bytes trex;
        put32(trex, t.id);
        put32(trex, 1);
        put32(trex, 0);
        put32(trex, 0);
        put32(trex, 0);
        add(mvex, full("trex", 0, 0, trex));
    }
    add(moov, box("mvex", mvex));
    add(f, box("moov", moov));
    for (const Bytes& frag : fragments)
        add(f, frag);
    return f;
}

// An H.264 sample: length-prefixed units.
Bytes h264_sample(uint8_t nal_type, size_t len, uint8_t seed)
{
    // The length counts the unit's first byte but not the four length bytes, so the sample has len
    // + 4 bytes. The rest is a counting pattern that differs by seed and is not decodable video,
    // which is enough for tests of structure.
    Bytes b;
    put32(b, uint32_t(len));
    b.push_back(nal_type);
    for (size_t i = 1; i < len; ++i)
        b.push_back(uint8_t(seed + i));
    return b;
}

void write_bytes(const std::string& path, const Bytes& b)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// The usual video track of the hand-made files. Its ID of 1 is the one that the tests' video
// fragments use.
const FragTrack kVideo{1, true, "avc1", {}, 90000};

// A fragmented file of ffmpeg's with the fixture's video and AAC. Taken
// straight from ADTS, ffmpeg writes its 'moov' before it knows the AAC
// configuration; through an .m4a first, the configuration is there.
std::string ffmpeg_fragmented(const ScratchDir& dir, zt_test::Codec codec, const std::string& name, bool config = true)
{
    // Gives the path of the new file, or an empty string if an ffmpeg run fails, so callers must
    // check for that before opening it. The source has 50 frames at 25 per second with a key frame
    // every 25, and starting a fragment at each key frame gives more than one.
    zt_test::MediaSpec v = zt_test::media_spec(codec, 320, 240, 50, 25);
    std::string es = zt_test::make_elementary_stream(v);
    std::string aac = zt_test::make_audio_stream(zt_test::audio_spec(zt_test::AudioCodec::AAC, 2.0));
    std::string audio = aac, bsf = " -bsf:a aac_adtstoasc";
    if (config) {
        audio = dir.path("audio.m4a");
        bsf = "";
        if (!zt_test::run_command("ffmpeg -nostdin -v error -y -i " + zt_test::shell_quote(aac) + " -c copy " +
                                  zt_test::shell_quote(audio)))
            return std::string();
    }
    std::string path = dir.path(name);
    std::string cmd = "ffmpeg -nostdin -v error -y -f " + std::string(codec == zt_test::Codec::H264 ? "h264" : "hevc") +
                      " -framerate 25 -i " + zt_test::shell_quote(es) + " -i " + zt_test::shell_quote(audio) +
                      " -c copy" + bsf + (codec == zt_test::Codec::H265 ? " -tag:v hvc1" : "") +
                      " -movflags frag_keyframe+empty_moov -f mp4 " + zt_test::shell_quote(path);
    return zt_test::run_command(cmd) ? path : std::string();
}

} // namespace

// Compares the box tree on disk with the expected layout, then reads the file back. The Motion
// JPEG case has ten frames and no sound, which the test uses to tell it apart: more than ten
// frames means that an audio track is expected. All its pictures are key frames, so 'stss' is left
// out.
TEST(Mp4RecordFile, LayoutOnDisk)
{
    ScratchDir dir;
    struct Case {
        const char* name;
        Frames frames;
        int ftyp_size;
        std::string entry, entry_child;
        bool stss;
    };
    Frames mjpeg;
    for (int i = 0; i < 10; ++i)
        mjpeg.push_back(synth_video('I', i, frame_time(i), 400, ZT_VCODEC_JPEG));
    Frames h265 = synth_stream(30, 10, true);
    // The synthetic stream is made as H.264, and only the codec in the video frame headers is
    // changed. Audio frames have to be skipped, because the same field holds their own codec.
    for (auto& f : h265)
        if (head(f)->FrameType != ZT_FRAME_KIND_A)
            reinterpret_cast<__ZT_FRAME_S__*>(f.data())->Codec = ZT_VCODEC_H265;
    const Case cases[] = {
        {"H.264 + A-law", synth_stream(30, 10, true, {5}), 32, "avc1", "", true},
        {"H.265 + A-law", h265, 28, "hvc1", "", true},
        {"MJPEG", mjpeg, 32, "mp4v", "esds", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.path("layout.mp4");
        ASSERT_EQ(write_record(path, c.frames), 0);
        Json::Value w = walk_bytes("mp4", path);
        EXPECT_EQ(w["top"], json_of(R"(["ftyp","free","mdat","moov","free"])"));
        EXPECT_EQ(w["boxes"][0]["size"].asInt(), c.ftyp_size);
        EXPECT_EQ(w["mdat_header"].asInt(), 8);
        const Json::Value& moov = w["boxes"][3];
        const bool audio = c.frames.size() > 10;
        EXPECT_EQ(moov["children"].size(), audio ? 3u : 2u);
        EXPECT_EQ(moov["children"][0]["type"].asString(), "mvhd");
        for (Json::ArrayIndex k = 1; k < moov["children"].size(); ++k) {
            const Json::Value& trak = moov["children"][k];
            // Goes down by position: the second child of the track, then the third child twice.
            // The type is asserted right away, so a change in the order of boxes fails at this
            // point and not in the confusing checks after it.
            const Json::Value& stbl = trak["children"][1]["children"][2]["children"][2];
            ASSERT_EQ(stbl["type"].asString(), "stbl");
            std::string order;
            for (const auto& b : stbl["children"])
                order += b["type"].asString() + " ";
            bool video = k == 1;
            EXPECT_EQ(order, std::string("stsd stts ") + (video && c.stss ? "stss " : "") + "stsc stsz stco ");
            EXPECT_EQ(stbl["children"][0]["entries"][0].asString(), video ? c.entry : "alaw");
            if (video && !c.entry_child.empty()) {
                EXPECT_EQ(stbl["children"][0]["entry_children"][0].asString(), c.entry_child);
            }
        }
        const Json::Value& priv = w["private"];
        ASSERT_EQ(priv["entries"].size(), audio ? 2u : 1u);
        EXPECT_EQ(priv["entries"][0]["track"].asInt(), 1) << "video first";
        // The private entries lie in the last 'free' box, one per track, and each covers 48 bytes
        // per sample. They end exactly at the end of the file. Reading our own frames back depends
        // on these records, so the whole layout matters and not only the standard boxes.
        for (const auto& e : priv["entries"]) {
            EXPECT_TRUE(e["own_offset_ok"].asBool());
            EXPECT_TRUE(e["records_ok"].asBool());
            EXPECT_EQ(e["length"].asInt(), 48 * e["samples"].asInt());
        }
        EXPECT_TRUE(priv["ends_at_file_end"].asBool());
        EXPECT_TRUE(w["magic_in_last_64"].asBool());
        EXPECT_TRUE(same_frames(c.frames, read_record(path)));
    }
}

// Three kinds of sound go through the same path, each recording replacing the one before. The
// first two must come back byte for byte. For G.726 only the video is compared in full, because
// the sound is converted when it is written.
TEST(Mp4RecordFile, AudioComesBackAsItWasGiven)
{
    ScratchDir dir;
    std::string path = dir.path("audio.mp4");
    zt_test::MediaSpec v = zt_test::media_spec(zt_test::Codec::H264, 320, 240, 25, 25);
    // AAC keeps its ADTS headers in the frame records, block headers
    // likewise; G.726 is stored as A-law.
    Frames aac = mp4_form(zt_test::av_frames(v, zt_test::audio_spec(zt_test::AudioCodec::AAC, 1.0), kBase));
    ASSERT_EQ(write_record(path, aac), 0);
    EXPECT_TRUE(same_frames(aac, read_record(path)));

    Frames hdr = synth_stream(10, 5);
    // Puts one audio frame of 164 bytes with its block header behind the first video frame, so
    // this recording has both kinds of payload near its start.
    hdr.insert(hdr.begin() + 1, synth_audio(0, frame_time(0), 164, ZT_ACODEC_PCMA, true));
    ASSERT_EQ(write_record(path, hdr), 0);
    EXPECT_TRUE(same_frames(hdr, read_record(path)));

    Frames g726 = mp4_form(zt_test::av_frames(v, zt_test::audio_spec(zt_test::AudioCodec::G726_32, 1.0), kBase));
    ASSERT_EQ(write_record(path, g726), 0);
    Frames got = read_record(path);
    EXPECT_TRUE(same_frames(video_only(g726), video_only(got)));
    Frames want_audio = audio_only(g726), got_audio = audio_only(got);
    ASSERT_EQ(got_audio.size(), want_audio.size());
    for (size_t i = 0; i < got_audio.size(); ++i) {
        EXPECT_EQ(head(got_audio[i])->Codec, ZT_ACODEC_PCMA);
        // At 32 kbit/s G.726 packs two samples into each byte and A-law needs a byte for each, so
        // the payload doubles. The times must stay as they were, since the conversion changes the
        // size of a frame but not the span it covers.
        EXPECT_EQ(head(got_audio[i])->FrameSize, 2 * head(want_audio[i])->FrameSize) << "two A-law bytes per G.726 byte";
        EXPECT_EQ(head(got_audio[i])->AudioHead.PackLen, 160);
        EXPECT_EQ(head(got_audio[i])->Time, head(want_audio[i])->Time);
    }
}

TEST(Mp4RecordFile, SampleDurationsAreTheTimeToTheNextSample)
{
    ScratchDir dir;
    std::string path = dir.path("durations.mp4");
    Frames in;
    // Times are in microseconds: 40000 is 40 ms, or 3600 units at 90 kHz. The step from 80000 to
    // 5080000 is the long gap, and the frames after it are again 40 ms apart, so the gap must not
    // disturb their durations.
    const uint64_t times[] = {0, 40000, 80000, 5080000, 5120000, 5160000};
    for (int i = 0; i < 6; ++i)
        in.push_back(synth_video(i == 0 ? 'I' : 'P', i, kBase + times[i]));
    ASSERT_EQ(write_record(path, in), 0);
    Json::Value p = ffprobe(path, "-show_packets -show_entries packet=dts,duration");
    std::vector<int64_t> dts, dur;
    for (const auto& pk : p["packets"]) {
        dts.push_back(pk["dts"].asInt64());
        dur.push_back(pk["duration"].asInt64());
    }
    // 90 kHz; the 5 s jump counts as 40 ms, the last sample lasts as long as the one before.
    EXPECT_EQ(dts, (std::vector<int64_t>{0, 3600, 7200, 10800, 14400, 18000}));
    EXPECT_EQ(dur, (std::vector<int64_t>{3600, 3600, 3600, 3600, 3600, 3600}));
}

// The key frames are 0, 10, the refresh frame, 20, 30 and 40, which makes six. The refresh frame
// appears in the expected lists as -10, directly ahead of frame 15. A seek never goes back: a time
// between two key frames leads to the later one, and a time after the last one fails.
TEST(Mp4RecordFile, SeekingGoesForwardToTheNextKeyFrame)
{
    ScratchDir dir;
    std::string path = dir.path("seek.mp4");
    ASSERT_EQ(write_record(path, synth_stream(50, 10, true, {15})), 0);
    struct Case {
        const char* name;
        uint64_t time;
        // A value of -1 means that the case seeks by time; any other value is a key frame index
        // counted from 0, and the time is then ignored.
        int by_index;
        int result;
        std::vector<int> next;
    };
    const Case cases[] = {
        {"before the file", frame_time(0) - 1000000, -1, 0, {0, 1}},
        {"inside a group: on to the next key frame", frame_time(12), -1, 0, {-10, 15, 16}},
        {"exactly a key frame", frame_time(20), -1, 0, {20, 21}},
        {"after the refresh frame", frame_time(16), -1, 0, {20, 21}},
        {"past the last key frame", frame_time(41), -1, -1, {}},
        {"key frame index 2 is the refresh frame", 0, 2, 0, {-10, 15}},
        {"key frame index 5", 0, 5, 0, {40}},
        {"no key frame index 6", 0, 6, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader r(path);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.file->GetKeyFrameCount(), 6);
        // Reads a few frames before seeking, so that the seek starts in the middle of the file. A
        // reader that kept its old position or only worked from a fresh start would be caught
        // here.
        r.all(9);
        int rc = c.by_index >= 0 ? r.file->SeekByKeyFrameIndex(c.by_index) : r.file->SeekByTime(c.time);
        ASSERT_EQ(rc, c.result);
        expect_next_video(r, c.next);
    }
}

// A copy of a recording still being written (no journal beside it) reads
// the pictures its interim index names; the recording, closed, reads whole.
TEST(Mp4RecordFile, ACopyOfAnUnfinishedRecordingReadsWhatItsIndexNames)
{
    ScratchDir dir;
    std::string path = dir.path("open.mp4"), copy = dir.path("copy.mp4");
    CZTMP4RecordFile w;
    ASSERT_EQ(w.Open(path.c_str(), false, nullptr, true, nullptr), 0);
    // Enough to pass the write buffer, so part of it is on disk.
    for (auto& f : synth_stream(200, 25, true)) {
        // Video frames are replaced by larger ones with the same type, number and time, so the
        // order and the timing checked below still match the stream. Audio frames go in unchanged.
        std::vector<uint8_t> big = f;
        if (head(f)->FrameType != ZT_FRAME_KIND_A)
            big = synth_video(char(head(f)->FrameType), head(f)->FrameNo, head(f)->Time, 9000);
        int n = int(big.size());
        ASSERT_EQ(w.WriteFrame(big.data(), n), 0);
    }
    // The copy is made while the writer still has the file open, so it contains only what has
    // reached the disk so far. The reader then works on the copy alone and cannot disturb the
    // recording, which is closed afterwards.
    zt_test::run_command("cp " + zt_test::shell_quote(path) + " " + zt_test::shell_quote(copy));
    EXPECT_GT(file_size(copy), 0);
    {
        Reader r(copy);
        ASSERT_TRUE(r.ok());
        const Frames got = video_only(r.all());
        // How many pictures are readable depends on when the last interim index was written, so
        // only limits can be checked: at least 25 and no more than the 200 written. The start time
        // is exact in any case, because the first frame is in every index.
        EXPECT_GE(got.size(), 25u) << "up to its last interim index at least";
        EXPECT_LE(got.size(), 200u);
        uint64_t begin = 0, end = 0;
        ASSERT_EQ(r.file->GetTimeRange(begin, end), 0);
        EXPECT_EQ(begin, frame_time(0));
    }
    ASSERT_EQ(w.Close(), 0);
    EXPECT_EQ(Reader(path).open_result, 0);
}

// Each kind of refusal has its own result: -1 for a file whose frames we cannot find, -5 for the
// brand and -2 for a missing file. Offset 8 is the major brand, after the size and type of 'ftyp'.
// The same file gives -1 before the patch and -5 after it, so the brand is judged first.
TEST(Mp4RecordFile, OtherMakersFiles)
{
    ScratchDir dir;
    std::string es = zt_test::make_elementary_stream(zt_test::media_spec(zt_test::Codec::H264, 320, 240, 30, 10));
    std::string plain = dir.path("plain.mp4");
    ASSERT_TRUE(zt_test::run_command("ffmpeg -nostdin -v error -y -f h264 -framerate 25 -i " + zt_test::shell_quote(es) +
                                     " -c copy " + zt_test::shell_quote(plain)));
    EXPECT_EQ(Reader(plain).open_result, -1) << "not fragmented and without our frame records";
    patch_file(plain, 8, "IMKH", 4);
    EXPECT_EQ(Reader(plain).open_result, -5);
    EXPECT_EQ(Reader(dir.path("missing.mp4")).open_result, -2);
}

// Reads a fragmented file from start to end and compares it with its sources: frame headers with
// the known timing, AAC frames with the original ADTS stream, and pictures by the checksums of
// what they decode to. The reader r is kept for the seeks at the end, which therefore start at the
// end of the file.
TEST(Mp4Fragmented, FfmpegH264AndAac)
{
    ScratchDir dir;
    std::string path = ffmpeg_fragmented(dir, zt_test::Codec::H264, "frag.mp4");
    ASSERT_FALSE(path.empty());
    Reader r(path);
    ASSERT_TRUE(r.ok());
    // The start is preset to 1 because the expected answer is 0, so a call that left it untouched
    // would be noticed. The end is the time of the last picture, 49 x 40 ms, and not the moment at
    // which that picture stops being shown.
    uint64_t begin = 1, end = 0;
    ASSERT_EQ(r.file->GetTimeRange(begin, end), 0);
    EXPECT_EQ(begin, 0u);
    EXPECT_EQ(end, 49u * 40000);
    EXPECT_EQ(r.file->GetKeyFrameCount(), 2);
    Frames got = r.all();
    Frames video = video_only(got), audio = audio_only(got);
    ASSERT_EQ(video.size(), 50u);
    for (size_t i = 0; i < video.size(); ++i) {
        EXPECT_EQ(head(video[i])->FrameType, i % 25 == 0 ? 'I' : 'P');
        EXPECT_EQ(head(video[i])->Codec, ZT_VCODEC_H264_B);
        EXPECT_EQ(head(video[i])->Time, uint64_t(i) * 40000);
        EXPECT_EQ(head(video[i])->FrameNo, int32_t(i));
        EXPECT_EQ(head(video[i])->VideoHead.Width, 320);
        EXPECT_EQ(head(video[i])->VideoHead.FrameRate, 25);
    }
    // The ADTS headers made for the samples are those of the source.
    Frames source = zt_test::split_adts(zt_test::read_file(
        zt_test::make_audio_stream(zt_test::audio_spec(zt_test::AudioCodec::AAC, 2.0))));
    // The comparison loop stops at the shorter of the two lists, so without this lower limit it
    // could pass after comparing nothing.
    ASSERT_GT(audio.size(), 20u);
    for (size_t i = 0; i < audio.size() && i < source.size(); ++i) {
        EXPECT_EQ(head(audio[i])->Codec, ZT_ACODEC_AAC);
        EXPECT_EQ(head(audio[i])->AudioHead.SampleRate, 16000u);
        EXPECT_TRUE(std::equal(audio[i].begin() + ZT_FRAME_HEAD_LEN, audio[i].end(), source[i].begin(), source[i].end()))
            << "AAC frame " << i;
    }
    // Our frames decode to what ffmpeg decodes from the file.
    std::string h264 = dir.path("frames.h264");
    Bytes all;
    for (const auto& f : video)
        all.insert(all.end(), f.begin() + ZT_FRAME_HEAD_LEN, f.end());
    write_bytes(h264, all);
    EXPECT_EQ(framemd5("-f h264 -i " + zt_test::shell_quote(h264)), framemd5("-i " + zt_test::shell_quote(path)));

    // Without the configuration in the file, the headers come from the
    // sample entry: AAC LC at its rate, around the very same frames.
    std::string bare = ffmpeg_fragmented(dir, zt_test::Codec::H264, "bare.mp4", false);
    Reader b(bare);
    ASSERT_TRUE(b.ok());
    Frames bare_audio = audio_only(b.all());
    ASSERT_EQ(bare_audio.size(), audio.size());
    for (size_t i = 0; i < audio.size(); ++i) {
        const uint8_t* h = bare_audio[i].data() + ZT_FRAME_HEAD_LEN;
        // The shift drops the two lowest bits and keeps the two bits of profile and the four of
        // the sampling index. The headers are not compared as a whole, because other fields may
        // differ when the configuration is unknown. The data is compared from byte 7, after the
        // ADTS header.
        EXPECT_EQ(h[2] >> 2, audio[i][ZT_FRAME_HEAD_LEN + 2] >> 2) << "profile and sampling index";
        EXPECT_TRUE(std::equal(bare_audio[i].begin() + ZT_FRAME_HEAD_LEN + 7, bare_audio[i].end(),
                               audio[i].begin() + ZT_FRAME_HEAD_LEN + 7, audio[i].end()));
    }

    // Seeking goes forward to the next key sample.
    EXPECT_EQ(r.file->SeekByTime(5 * 40000), 0);
    // Sound may come before the picture after a seek, so a few frames are read and the first video
    // frame among them is taken. From frame 5 the next key sample is 25; from frame 26 there is
    // none, and the seek fails.
    EXPECT_EQ(head(video_only(r.all(3)).at(0))->FrameNo, 25);
    EXPECT_EQ(r.file->SeekByTime(26 * 40000), -1);
    EXPECT_EQ(r.file->SeekByKeyFrameIndex(0), 0);
    EXPECT_EQ(head(r.next())->FrameNo, 0);
}

// The same comparison for H.265, where the sample entry code decides the codec. The frames are
// written out as a plain stream and must decode to the same pictures as the file, which also shows
// that the parameter sets reach the output in a usable form.
TEST(Mp4Fragmented, FfmpegHvc1)
{
    ScratchDir dir;
    std::string path = ffmpeg_fragmented(dir, zt_test::Codec::H265, "hvc1.mp4");
    ASSERT_FALSE(path.empty());
    Reader r(path);
    ASSERT_TRUE(r.ok()) << "'hvc1' is H.265";
    Frames video = video_only(r.all());
    ASSERT_EQ(video.size(), 50u);
    EXPECT_EQ(head(video[0])->Codec, ZT_VCODEC_H265_B);
    std::string hevc = dir.path("frames.hevc");
    Bytes all;
    for (const auto& f : video)
        all.insert(all.end(), f.begin() + ZT_FRAME_HEAD_LEN, f.end());
    write_bytes(hevc, all);
    EXPECT_EQ(framemd5("-f hevc -i " + zt_test::shell_quote(hevc)), framemd5("-i " + zt_test::shell_quote(path)));
}

TEST(Mp4Fragmented, HandMadeFiles)
{
    ScratchDir dir;
    const FragTrack alaw{2, false, "alaw", {}, 8000};
    const FragTrack mjpeg{1, true, "mp4v", esds_with_object(0x6C), 90000};
    const FragTrack mpeg4{1, true, "mp4v", esds_with_object(0x20), 90000};
    const FragTrack hvc1{1, true, "hvc1", {}, 90000};
    // Makes one fragment of n samples, each 40 ms long, with only the first as a key sample.
    // Sample i has 4 + 50 + i bytes, so lengths differ and a wrong offset is likely to be noticed.
    // The time t0 is in 90 kHz units: 18000 continues after five samples.
    auto video = [](int n, uint64_t t0) {
        std::vector<FragSample> s;
        for (int i = 0; i < n; ++i)
            s.push_back({h264_sample(i == 0 ? 0x65 : 0x41, 50 + size_t(i), uint8_t(i)), 3600, i == 0});
        return fragment(1, t0, s);
    };
    struct Case {
        const char* name;
        Bytes file;
        long cut;          // bytes taken off the end
        int open;
        size_t video_frames;
        // The sample count divided by the time of the last sample, rounded down. Ten samples end
        // at 360 ms and give 27, four at 120 ms give 33, and two at 40 ms give 50. A single sample
        // at time 0 would mean a division by zero, so its rate is 0.
        int fps;           // samples per second of the last sample's time
        uint8_t codec;
    };
    Bytes jpeg_sample = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 0xFF, 0xD9};
    // In the cut file the last sample has 58 bytes and loses 20 of them, so it is dropped as a
    // whole and four remain. The file with a fragment for track 9 is refused because its only
    // samples belong to no known track, while an empty run beside good ones does no harm.
    const Case cases[] = {
        {"an empty run adds nothing, parsing goes on",
         fragmented_file({kVideo}, {fragment(1, 0, {}), video(5, 0), video(5, 18000)}), 0, 0, 10, 27, ZT_VCODEC_H264_B},
        {"samples past the end of the file are not there", fragmented_file({kVideo}, {video(5, 0)}), 20, 0, 4, 33,
         ZT_VCODEC_H264_B},
        {"a single sample at time 0: frame rate 0", fragmented_file({kVideo}, {video(1, 0)}), 0, 0, 1, 0,
         ZT_VCODEC_H264_B},
        {"audio other than AAC is left out", fragmented_file({kVideo, alaw}, {video(5, 0), fragment(2, 0, {{Bytes(160, 0xD5), 160, true}})}),
         0, 0, 5, 31, ZT_VCODEC_H264_B},
        {"Motion JPEG in 'mp4v'", fragmented_file({mjpeg}, {fragment(1, 0, {{jpeg_sample, 3600, true}, {jpeg_sample, 3600, true}})}),
         0, 0, 2, 50, ZT_VCODEC_JPEG},
        {"MPEG-4 Visual is refused", fragmented_file({mpeg4}, {fragment(1, 0, {{jpeg_sample, 3600, true}})}), 0, -1, 0, 0, 0},
        {"'hvc1'", fragmented_file({hvc1}, {video(3, 0)}), 0, 0, 3, 37, ZT_VCODEC_H265_B},
        {"a track the file does not have", fragmented_file({kVideo}, {fragment(9, 0, {{h264_sample(0x65, 9, 0), 3600, true}})}),
         0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.path("hand.mp4");
        write_bytes(path, Bytes(c.file.begin(), c.file.end() - c.cut));
        CZTMP4RecordFile f;
        ASSERT_EQ(f.Open(path.c_str(), true, nullptr, true, nullptr), c.open);
        if (c.open)
            continue;
        EXPECT_EQ(f.Demuxer().fps(), c.fps);
        Frames got;
        std::vector<uint8_t> buf(kReadBuffer);
        // The size goes in as the room in the buffer and comes out as the length of the frame. It
        // must be set back before every call, or the next frame would only be allowed the length
        // of the one before.
        for (int size = int(buf.size()); f.ReadFrame(buf.data(), size) == 0; size = int(buf.size()))
            got.emplace_back(buf.begin(), buf.begin() + size);
        EXPECT_EQ(got.size(), c.video_frames) << "audio frames included";
        for (const auto& fr : got) {
            EXPECT_EQ(head(fr)->Codec, c.codec);
            // A JPEG picture comes back exactly as stored. For the other two codecs the four
            // length bytes of the unit are replaced by a start code of the same width, so the
            // frame keeps its size.
            if (c.codec == ZT_VCODEC_JPEG) {
                EXPECT_EQ(Bytes(fr.begin() + ZT_FRAME_HEAD_LEN, fr.end()), jpeg_sample);
            } else {
                EXPECT_EQ(Bytes(fr.begin() + ZT_FRAME_HEAD_LEN, fr.begin() + ZT_FRAME_HEAD_LEN + 4), (Bytes{0, 0, 0, 1}));
            }
        }
    }
}

// Checks the result from both sides: ffmpeg must decode the file without errors to the pictures of
// the source stream, and our own reader must return the same units. A three-byte code left inside
// a sample would merge two units under one length and show up in either.
TEST(Mp4RecordFile, ThreeByteStartCodesByAnyPath)
{
    // Straight into the record file, without the player's conversion to
    // 4-byte start codes: every NAL unit is still a sample unit of its own,
    // and the configuration record is complete.
    ScratchDir dir;
    std::string path = dir.path("direct.mp4");
    zt_test::MediaSpec v = zt_test::media_spec(zt_test::Codec::H264, 320, 240, 30, 10);
    Frames in = zt_test::av_frames(v, zt_test::AudioSpec(), kBase);
    {
        CZTMP4RecordFile w;
        ASSERT_EQ(w.Open(path.c_str(), false, nullptr, true, nullptr), 0);
        // Each frame is copied because WriteFrame takes a changeable buffer and size. The
        // originals are needed again for the comparison at the end.
        for (auto f : in) {
            int n = int(f.size());
            ASSERT_EQ(w.WriteFrame(f.data(), n), 0);
        }
        ASSERT_EQ(w.Close(), 0);
    }
    EXPECT_EQ(decode_errors(path), "");
    std::string es = zt_test::make_elementary_stream(v);
    EXPECT_EQ(framemd5("-i " + zt_test::shell_quote(path)), framemd5("-f h264 -i " + zt_test::shell_quote(es)));
    Frames got = read_record(path);
    Frames want = mp4_form(in);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // The payload comes back with a 4-byte code before every unit.
        EXPECT_TRUE(std::equal(got[i].begin() + ZT_FRAME_HEAD_LEN, got[i].end(), want[i].begin() + ZT_FRAME_HEAD_LEN,
                               want[i].end()));
        // A frame with three-byte codes gets longer when they become four-byte codes, so the size
        // in its header has to grow too. It is therefore compared with the converted frame and not
        // with the one that was written.
        EXPECT_EQ(head(got[i])->FrameSize, head(want[i])->FrameSize);
    }
}

// A sound frame with a sample rate of 0 has no usable timescale, so it is turned away with -1
// while the recording stays open. It is sent after the second video frame, so the refusal falls
// into a running recording, and the video frames after it must still be accepted.
TEST(Mp4RecordFile, AudioWithoutSampleRateGetsNoTrack)
{
    ScratchDir dir;
    std::string path = dir.path("norate.mp4");
    Frames in = synth_stream(10, 5);
    auto silent = synth_audio(0, frame_time(0));
    reinterpret_cast<__ZT_FRAME_S__*>(silent.data())->AudioHead.SampleRate = 0;
    void* f = ZTPlayCreateRecordFile(path.c_str());
    ASSERT_TRUE(f);
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(ZTPlayInputRecordFile(f, head(in[i]), int(in[i].size())), 0);
        if (i == 1) {
            EXPECT_EQ(ZTPlayInputRecordFile(f, head(silent), int(silent.size())), -1);
        }
    }
    ASSERT_EQ(ZTPlayDestroyRecordFile(f), 0);
    EXPECT_TRUE(same_frames(in, read_record(path))) << "the video goes on";
    // The refused frame must leave no trace in the file: an audio track without samples could
    // confuse other players, so the probe must not find an audio stream at all.
    EXPECT_TRUE(probe_stream(ffprobe(path), "audio").isNull());
}
