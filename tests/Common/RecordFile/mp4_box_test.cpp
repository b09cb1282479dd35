// The MP4 box code on its own: header versions by duration, both 'mdat'
// size forms and 'co64' (without 4 GiB files), the sample tables in both
// directions, and the codec configuration records.
#include "RecordFile/mp4/src/atom_audio.h"
#include "RecordFile/mp4/src/atom_esds.h"
#include "RecordFile/mp4/src/atom_free.h"
#include "RecordFile/mp4/src/atom_mdat.h"
#include "RecordFile/mp4/src/atom_mdhd.h"
#include "RecordFile/mp4/src/atom_mvhd.h"
#include "RecordFile/mp4/src/atom_stco.h"
#include "RecordFile/mp4/src/atom_stsc.h"
#include "RecordFile/mp4/src/atom_stsd.h"
#include "RecordFile/mp4/src/atom_stss.h"
#include "RecordFile/mp4/src/atom_stsz.h"
#include "RecordFile/mp4/src/atom_stts.h"
#include "RecordFile/mp4/src/atom_tkhd.h"
#include "RecordFile/mp4/src/atom_trak.h"
#include "RecordFile/mp4/src/atom_video.h"
#include "RecordFile/mp4/src/mp4_muxer.h"
#include "RecordFile/mp4/src/zt_extra_data.h"
#include "recordfile_test_util.h"

using namespace rf_test;

namespace {

// Runs the box's write method and returns a copy of its buffer, so the bytes stay usable after the
// box or its track is gone. A box that leaves data_ null gives an empty vector, which then shows
// up as a size mismatch in the caller rather than as a null read.
std::vector<uint8_t> bytes_of(atom_basic& box)
{
    box.write();
    return box.data_ ? std::vector<uint8_t>(box.data_, box.data_ + box.data_size_) : std::vector<uint8_t>();
}

// Reads a big-endian number without any bounds check. A caller must know that b holds at least at
// + 4 bytes, which is why the tests compare box sizes before they look at fields, or stop their
// loops at size().
uint32_t be32(const std::vector<uint8_t>& b, size_t at) { return mp4_rb32(b.data() + at); }

// A track that is never written to a file.
struct LooseTrack {
    // The file is declared before the track because the track is built with a reference to it, and
    // members are built in the order of declaration. They are destroyed in reverse, so the file
    // also outlives the track. It is never opened, so the tests that use it must stay with
    // in-memory work unless they open it first.
    mp4file file;
    atom_trak trak;
    explicit LooseTrack(ZTTrakType type = ZT_TRAK_VIDEO, int codec = 1, unsigned timescale = 90000)
        : trak(file, type, codec, timescale, 320, 240, nullptr)
    {
    }
    // Boxes that a test creates with new and hands over through add_child are given up here, so
    // such a test does not delete them itself.
    ~LooseTrack() { trak.delete_child_atom(); }
};

// Runs a box's read method over a payload held in memory.
template <class Box> int read_payload(Box& box, const std::vector<uint8_t>& payload, atom_trak* trak,
                                      const std::string& path)
{
    // The payload starts right after the box's own size and type, so offset 0 of the scratch file
    // is where a parser would stand once it has read the eight header bytes. The file stays open
    // in box.file_ after the call, and an earlier file at the same path is overwritten.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(payload.data(), 1, payload.size(), f);
    std::fclose(f);
    box.file_.open(path.c_str(), true);
    return box.read((long long)payload.size(), trak);
}

} // namespace

// Pins the durations at which each header moves to its long form. Two times and the duration grow
// from four to eight bytes each, so a version 1 box is 12 bytes longer: 108 to 120, 92 to 104 and
// 32 to 44. The two track boxes change at 0x7FFFFFFF, while 'mvhd' stays short up to 0xFFFFFFFE.
TEST(Mp4Boxes, HeaderVersionsFollowTheDuration)
{
    ScratchDir dir;
    mp4_muxer muxer;
    ASSERT_EQ(muxer.open(dir.path("v.mp4").c_str()), 0);
    auto f = synth_video('I', 0, kBase);
    int n = int(f.size());
    // One video frame is enough to make the muxer create its first track. Without it
    // tracks().at(0) would throw, and the next track ID checked below would not be 2.
    ASSERT_EQ(muxer.WriteFrame(f.data(), n), 0);
    atom_trak* t = muxer.tracks().at(0);
    mp4file none;
    struct Case {
        int64_t duration; // in the track's units of 1/1000 s
        size_t mvhd, tkhd, mdhd;
    };
    const Case cases[] = {
        {0x7FFFFFFEll, 108, 92, 32},
        {0x7FFFFFFFll, 108, 104, 44},
        {0xFFFFFFFEll, 108, 104, 44},
        {0xFFFFFFFFll, 120, 104, 44},
    };
    // With a timescale of 1000 the duration put into the track reaches all three boxes as the same
    // number, so one table row can give the expected size of each. The loop changes only
    // duration_, and builds new boxes for every row.
    t->timescale_ = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        t->duration_ = c.duration;
        atom_mvhd mvhd(none, &muxer);
        atom_tkhd tkhd(none, t);
        atom_mdhd mdhd(none, t);
        std::vector<uint8_t> m = bytes_of(mvhd), k = bytes_of(tkhd), d = bytes_of(mdhd);
        EXPECT_EQ(m.size(), c.mvhd);
        EXPECT_EQ(k.size(), c.tkhd);
        EXPECT_EQ(d.size(), c.mdhd);
        // Byte 8 is the version, straight after the four size bytes and the four type bytes. The
        // next track ID is the last field in both versions, so it is read from the end of the box
        // and needs no version-dependent offset.
        EXPECT_EQ(m[8], c.mvhd == 120 ? 1 : 0);
        EXPECT_EQ(be32(m, m.size() - 4), 2u) << "next track ID";
    }
    // At 90 kHz, 'mdhd' needs version 1 after about 6.6 hours.
    t->timescale_ = 90000;
    t->duration_ = 0x7FFFFFFFll;
    atom_mdhd mdhd(none, t);
    EXPECT_EQ(bytes_of(mdhd).size(), 44u);
}

// The header takes 16 bytes in either form, so the samples never have to move. In the short form
// an empty 8-byte 'free' box stands before an 8-byte 'mdat' header; in the long form 'mdat' takes
// over those bytes for its 64-bit size.
TEST(Mp4Boxes, MdatHeaderKeepsOrAbsorbsTheFreeBox)
{
    ScratchDir dir;
    struct Case {
        unsigned long long samples;
        std::vector<uint8_t> head;
    };
    // The short size counts the samples plus 8. 0xFFFFFFF7 + 8 is 0xFFFFFFFF and just fits; one
    // byte more gives 0x100000000, so the size field becomes 1 and the 64-bit size counts 16
    // header bytes: 0xFFFFFFF8 + 16 = 0x100000008. For 1000 samples bytes the size is 1008, or
    // 0x3F0.
    const Case cases[] = {
        {0xFFFFFFF7ull, {0, 0, 0, 8, 'f', 'r', 'e', 'e', 0xFF, 0xFF, 0xFF, 0xFF, 'm', 'd', 'a', 't'}},
        {0xFFFFFFF8ull, {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 1, 0, 0, 0, 8}},
        {1000, {0, 0, 0, 8, 'f', 'r', 'e', 'e', 0, 0, 0x03, 0xF0, 'm', 'd', 'a', 't'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        std::string path = dir.path("mdat.bin");
        {
            // The inner scope ends the writer's life before the file is read back. Only seven
            // sample bytes are really written; the size comes from the number passed to
            // update_file_size, which is how sizes around 4 GiB can be tested with a file of 16 +
            // 7 = 23 bytes.
            mp4file f(path.c_str(), false);
            atom_mdat mdat(f);
            ASSERT_EQ(mdat.write_to_file(), 0);
            ASSERT_EQ(f.write("samples", 7), 7);
            // The header is patched in place after samples have been written, so the write
            // position has to return to the end. If it stayed behind the header, the next sample
            // would overwrite the first ones.
            ASSERT_EQ(mdat.update_file_size(c.samples), 0);
            EXPECT_EQ(f.ftell(), 23) << "the position is restored";
            ASSERT_EQ(f.close(), 0);
        }
        std::vector<uint8_t> b = zt_test::read_file(path);
        ASSERT_EQ(b.size(), 23u);
        EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 16), c.head);
    }
}

// The two tracks are laid out as if interleaved in one file, and only the video has an offset that
// needs more than 32 bits. No two samples of a track touch (100 + 1000 is 1100, not 4000), so the
// video gets three chunks and the audio two, each with an offset of its own.
TEST(Mp4SampleTables, Co64OnlyForTheTrackThatNeedsIt)
{
    LooseTrack video, audio(ZT_TRAK_AUDIO, 1, 8000);
    const uint64_t four_gib = 1ull << 32;
    video.trak.update_samle_info(100, 1000, 3600, true);
    video.trak.update_samle_info(4000, 1000, 3600, false);
    video.trak.update_samle_info(four_gib + 5, 1000, 3600, true);
    audio.trak.update_samle_info(1100, 160, 160, false);
    audio.trak.update_samle_info(5000, 160, 160, false);
    for (atom_trak* t : {&video.trak, &audio.trak})
        t->build_chunks_write();
    atom_stco vs(video.file, &video.trak), as(audio.file, &audio.trak);
    std::vector<uint8_t> v = bytes_of(vs), a = bytes_of(as);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(v.data()) + 4, 4), "co64");
    // Sixteen bytes come before the table: size, type, version with flags, and the entry count.
    // With 8-byte entries the third offset therefore starts at 16 + 16. The low part of 5 in it
    // shows that the lower half is kept along with the upper one.
    ASSERT_EQ(v.size(), 16u + 8 * 3);
    EXPECT_EQ(mp4_rb64(v.data() + 16 + 16), four_gib + 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a.data()) + 4, 4), "stco");
    EXPECT_EQ(a.size(), 16u + 4 * 2);
}

// Every case feeds samples to a fresh track, groups them into chunks and compares the raw table
// words. A chunk ends at a gap in the file or when it would pass 0xFFFFF bytes: 0x7FFFF + 0x80000
// is exactly 0xFFFFF and stays together, while 0x80001 in the second place makes 0x100000 and
// splits.
TEST(Mp4SampleTables, ChunksSizesDurationsAndKeyFrames)
{
    struct Sample {
        uint64_t offset;
        int size;
        long long duration;
        bool key;
    };
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        uint64_t chunks;
        std::vector<uint32_t> stsz; // constant size, count, table...
        std::vector<uint32_t> stts; // count, delta pairs
        std::vector<uint32_t> stss;
    };
    // A constant size of 0 in 'stsz' means that a table follows, so two empty samples cannot use
    // the constant form and come out as 0, 2, 0, 0. Three samples of 10 bytes need only 10, 3. In
    // the last case -100 is replaced by the 3600 before it, which gives the runs 2 x 3600 and 1 x
    // 1800.
    const Case cases[] = {
        {"contiguous up to 0xFFFFF bytes share a chunk",
         {{0, 0x7FFFF, 3600, true}, {0x7FFFF, 0x80000, 3600, false}}, 1, {0, 2, 0x7FFFF, 0x80000}, {2, 3600}, {1}},
        {"one byte more starts a chunk",
         {{0, 0x7FFFF, 3600, true}, {0x7FFFF, 0x80001, 3600, false}}, 2, {0, 2, 0x7FFFF, 0x80001}, {2, 3600}, {1}},
        {"a gap starts a chunk; equal sizes are one constant",
         {{0, 10, 3600, true}, {10, 10, 3600, false}, {50, 10, 1800, true}}, 2, {10, 3}, {2, 3600, 1, 1800}, {1, 3}},
        {"zero-byte samples get their table",
         {{0, 0, 3600, true}, {0, 0, 3600, false}}, 1, {0, 2, 0, 0}, {2, 3600}, {1}},
        {"a negative duration repeats the one before",
         {{0, 5, 3600, true}, {5, 6, -100, false}, {11, 7, 1800, false}}, 1, {0, 3, 5, 6, 7}, {2, 3600, 1, 1800}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LooseTrack t;
        for (const Sample& s : c.samples)
            t.trak.update_samle_info((long long)s.offset, s.size, s.duration, s.key);
        t.trak.build_chunks_write();
        EXPECT_EQ(t.trak.chunk_count_, c.chunks);
        atom_stsz stsz(t.file, &t.trak);
        atom_stts stts(t.file, &t.trak);
        atom_stss stss(t.file, &t.trak);
        std::vector<uint8_t> z = bytes_of(stsz), d = bytes_of(stts), k = bytes_of(stss);
        std::vector<uint32_t> zs, ds, ks;
        // The 'stsz' words are taken from offset 12 because the constant size and the count belong
        // to the expected list. The other two boxes are read from 16, past their entry count, so a
        // case lists only the pairs or the key frame numbers.
        for (size_t i = 12; i < z.size(); i += 4)
            zs.push_back(be32(z, i));
        for (size_t i = 16; i < d.size(); i += 4)
            ds.push_back(be32(d, i));
        for (size_t i = 16; i < k.size(); i += 4)
            ks.push_back(be32(k, i));
        EXPECT_EQ(zs, c.stsz);
        EXPECT_EQ(ds, c.stts);
        EXPECT_EQ(ks, c.stss);
    }
}

// The reading direction: hand-filled tables for five samples go in and one record per sample comes
// out. Both numberings of 'stss' must give the same key frames, so {1, 4} and {0, 3} each mark the
// first and the fourth sample. A track without that table depends on its type: video is all key
// frames, audio is marked with P.
TEST(Mp4SampleTables, ReadRecordsFromTheTables)
{
    ScratchDir dir;
    struct Case {
        const char* name;
        ZTTrakType type;
        std::vector<uint32_t> stss; // empty: no 'stss'
        std::string kinds;
    };
    const Case cases[] = {
        {"stss numbered from 1", ZT_TRAK_VIDEO, {1, 4}, "IPPIP"},
        {"stss numbered from 0", ZT_TRAK_VIDEO, {0, 3}, "IPPIP"},
        {"video without stss: all key frames", ZT_TRAK_VIDEO, {}, "IIIII"},
        {"audio without stss", ZT_TRAK_AUDIO, {}, "IIIII"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LooseTrack t(c.type);
        auto* stts = new atom_stts(t.file, &t.trak);
        stts->entries_ = {{4, 3600}, {1, 1800}};
        auto* stsc = new atom_stsc(t.file, &t.trak);
        // The entries mean that chunks from 1 on hold two samples and chunks from 3 on hold one,
        // which covers five samples in three chunks. An offset is the chunk's start plus the sizes
        // before it in that chunk: the second sample is at 1000 + 10 and the fourth at 2000 + 30.
        stsc->entries_ = {{1, 2}, {3, 1}};
        auto* stsz = new atom_stsz(t.file, &t.trak);
        stsz->sizes_ = {10, 20, 30, 40, 50};
        // The sizes are placed in the box directly and its read method never runs, so the track's
        // own sample count has to be set by hand to match. The boxes must also be children of the
        // track before build_chunks_read is called.
        t.trak.stsz_sample_count_ = 5;
        auto* stco = new atom_stco(t.file, &t.trak);
        stco->offsets_ = {1000, 2000, 3000};
        for (atom_basic* b : std::initializer_list<atom_basic*>{stts, stsc, stsz, stco})
            t.trak.add_child(b);
        if (!c.stss.empty()) {
            auto* stss = new atom_stss(t.file, &t.trak);
            stss->entries_ = c.stss;
            t.trak.add_child(stss);
        }
        t.trak.build_chunks_read();
        ASSERT_EQ(t.trak.read_samples_.size(), 5u);
        std::string kinds;
        for (const auto& r : t.trak.read_samples_)
            kinds += char(r.kind);
        EXPECT_EQ(kinds, c.kinds);
        const uint64_t offsets[] = {1000, 1010, 2000, 2030, 3000};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(t.trak.read_samples_[i].offset, offsets[i]);
            EXPECT_EQ(t.trak.read_samples_[i].size, int(10 * (i + 1)));
            EXPECT_EQ(t.trak.read_samples_[i].duration, i < 4 ? 3600 : 1800);
        }
    }

    // 'stts' read: one long last sample after at least 101 others counts
    // with their average duration.
    for (uint32_t before : {100u, 101u}) {
        // With 100 samples before it the long one counts in full: 100 x 3600 + 90000 = 450000.
        // With 101 before it, their average of 3600 is used instead: 101 x 3600 + 3600 = 367200.
        // The two runs sit on either side of the limit, so moving it by one fails the test.
        SCOPED_TRACE(before);
        LooseTrack t;
        atom_stts stts(t.file, &t.trak);
        // The payload opens with four bytes of version and flags and an entry count of 2. The loop
        // below appends the two count and delta pairs, most significant byte first.
        std::vector<uint8_t> p = {0, 0, 0, 0, 0, 0, 0, 2};
        for (uint32_t v : {before, 3600u, 1u, 90000u})
            for (int s = 24; s >= 0; s -= 8)
                p.push_back(uint8_t(v >> s));
        ASSERT_EQ(read_payload(stts, p, &t.trak, dir.path("stts")), 0);
        EXPECT_EQ(t.trak.stts_sample_count_, int(before + 1));
        EXPECT_EQ(t.trak.duration_, int64_t(before) * 3600 + (before >= 101 ? 3600 : 90000));
        EXPECT_EQ(stts.entries_.back().delta, 90000u) << "the table keeps the real delta";
    }
}

// The start-code search against a plain walk over every position: edge
// layouts as a table, then buffers dense with zero bytes.
TEST(Mp4CodecConfig, StartCodeSearchFindsWhatAPlainWalkFinds)
{
    // The reference search. It looks for 00 00 01 and steps back one byte if a zero comes before
    // it, so a four-byte code is reported at its first byte. The step back never goes below from:
    // in 00 00 00 01 a search from index 0 returns 0, and one from index 1 returns 1. No match
    // returns end.
    auto plain = [](const uint8_t* from, const uint8_t* end) {
        for (const uint8_t* p = from; end - p >= 3; ++p)
            if (p[0] == 0 && p[1] == 0 && p[2] == 1)
                return (p > from && p[-1] == 0) ? p - 1 : p;
        return end;
    };
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {0, 0},
        {0, 0, 1},
        {0, 0, 0, 1},
        {0, 0, 0, 0, 1, 7},
        {5, 0, 0, 1, 9},
        {5, 0, 0},
        {5, 0, 0, 2, 0, 0, 1},
        {0, 1, 0, 0, 1},
        {1, 1, 0, 0, 0},
        {0, 0, 3, 0, 0, 0, 3, 1},
    };
    for (const auto& c : cases) {
        // Starting at every index, including the size itself, also covers an empty range, ranges
        // shorter than a start code and starts in the middle of one. These are the places where a
        // search that looks at several bytes at once could read too far or step back too far.
        for (size_t from = 0; from <= c.size(); ++from) {
            const uint8_t* b = c.data();
            EXPECT_EQ(zt_find_start_code(b + from, b + c.size()) - b, plain(b + from, b + c.size()) - b)
                << ::testing::PrintToString(c) << " from " << from;
        }
    }
    // The fixed seed gives the same buffers on every run, so a reported round can be repeated.
    // About a third of the bytes are 0 and a third are 1, which makes start codes and near misses
    // frequent. Lengths run from 1 to 598 in steps of three, so the end falls at varying
    // alignments.
    uint32_t seed = 7;
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> buf(size_t(1 + round * 3));
        for (auto& x : buf) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t r = seed >> 16;
            x = r % 3 == 0 ? 0 : r % 3 == 1 ? 1 : uint8_t(r);
        }
        const uint8_t* end = buf.data() + buf.size();
        for (size_t i = 0; i < buf.size();) {
            const uint8_t* want = plain(buf.data() + i, end);
            ASSERT_EQ(zt_find_start_code(buf.data() + i, end), want) << "round " << round;
            // The search goes on one byte after the hit, not after the whole code. A four-byte
            // code is therefore found twice, first with its leading zero and then as a three-byte
            // code, and both answers are compared.
            i = want == end ? buf.size() : size_t(want - buf.data()) + 1;
        }
    }
}

// Finds the parameter sets of a real key frame with its own simple walk, then checks the record
// byte by byte against them. The pointers in sps and pps point into the frame, so the units'
// storage must stay alive and unchanged through the comparisons.
TEST(Mp4CodecConfig, AvcRecordFromAKeyFrameWithThreeByteStartCodes)
{
    auto units = zt_test::access_units(zt_test::media_spec(zt_test::Codec::H264, 320, 240, 5, 5));
    ASSERT_FALSE(units.empty());
    const std::vector<uint8_t>& key = units[0].data;
    // libx264 puts its SEI and slice behind 3-byte start codes.
    std::vector<const uint8_t*> sps, pps;
    size_t three = 0;
    for (size_t i = 0; i + 3 < key.size(); ++i) {
        if (key[i] || key[i + 1] || key[i + 2] != 1)
            continue;
        // Counts start codes that have no zero before them. The assertion below needs at least
        // one, since otherwise the test would pass without having met the three-byte form at all.
        three += !(i > 0 && key[i - 1] == 0);
        if ((key[i + 3] & 0x1F) == 7)
            sps.push_back(&key[i + 3]);
        if ((key[i + 3] & 0x1F) == 8)
            pps.push_back(&key[i + 3]);
    }
    ASSERT_GT(three, 0u);
    ASSERT_EQ(sps.size(), 1u);
    ASSERT_EQ(pps.size(), 1u);
    uint8_t rec[1024];
    // The builder sees at most the first 1024 bytes, and the flag tells it whether the frame was
    // cut there. A unit that reaches the end of a cut window may be incomplete, which is different
    // from one that ends with the frame.
    int n = zt_extra_data_h264(key.data(), std::min<size_t>(key.size(), 1024), key.size() > 1024, rec, sizeof rec);
    // Eleven bytes are fixed: eight up to the SPS data, one PPS count and two bytes of PPS length.
    // Profile and level are copied from the SPS. The low bits of 0xFF say that sample units carry
    // four-byte lengths, and those of 0xE1 that one SPS follows.
    ASSERT_GT(n, 11);
    EXPECT_EQ(rec[0], 1);
    EXPECT_EQ(rec[1], sps[0][1]);
    EXPECT_EQ(rec[3], sps[0][3]);
    EXPECT_EQ(rec[4], 0xFF);
    EXPECT_EQ(rec[5], 0xE1);
    size_t sps_len = size_t(rec[6] << 8 | rec[7]);
    EXPECT_EQ(std::memcmp(rec + 8, sps[0], sps_len), 0);
    EXPECT_EQ(rec[8 + sps_len], 1);
    size_t pps_len = size_t(rec[9 + sps_len] << 8 | rec[10 + sps_len]);
    EXPECT_EQ(std::memcmp(rec + 11 + sps_len, pps[0], pps_len), 0);
    EXPECT_EQ(size_t(n), 11 + sps_len + pps_len);
    EXPECT_EQ(pps[0][pps_len], 0) << "the PPS ends where the next start code begins";

    // The last SPS of the window wins; no SPS or no PPS gives no record.
    std::vector<uint8_t> two = {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1E, 0xAA, 0, 0, 1, 0x67, 0x64, 0x00, 0x28, 0xBB,
                                0, 0, 1, 0x68, 0xCE, 0x38, 0x80, 0, 0, 1, 0x65, 0x88};
    n = zt_extra_data_h264(two.data(), two.size(), false, rec, sizeof rec);
    ASSERT_GT(n, 0);
    EXPECT_EQ(rec[1], 0x64);
    // The first 17 bytes are the two SPS units with their start codes, 9 + 8, and so no PPS. The
    // next case drops only the first start code: a later SPS and a PPS are still there behind
    // codes of their own, yet data that does not begin with a start code gives no record.
    std::vector<uint8_t> no_pps(two.begin(), two.begin() + 17);
    EXPECT_EQ(zt_extra_data_h264(no_pps.data(), no_pps.size(), false, rec, sizeof rec), 0);
    std::vector<uint8_t> no_code(two.begin() + 4, two.end());
    EXPECT_EQ(zt_extra_data_h264(no_code.data(), no_code.size(), false, rec, sizeof rec), 0);
}

// Walks the record as a reader would. After 23 fixed bytes come rec[22] arrays, each with a type
// byte, a two-byte unit count and units behind two-byte lengths. Ending exactly at n shows that
// the counts and lengths agree with the size returned. The parameter sets have to come first, in
// the order VPS, SPS, PPS.
TEST(Mp4CodecConfig, HevcRecordFromAKeyFrame)
{
    auto units = zt_test::access_units(zt_test::media_spec(zt_test::Codec::H265, 320, 240, 5, 5));
    ASSERT_FALSE(units.empty());
    const std::vector<uint8_t>& key = units[0].data;
    const bool cut = key.size() > 1024;
    uint8_t rec[1024];
    int n = zt_extra_data_h265(key.data(), std::min<size_t>(key.size(), 1024), cut, rec, sizeof rec);
    ASSERT_GT(n, 23);
    EXPECT_EQ(rec[0], 1);
    EXPECT_EQ(rec[1] & 0x1F, 1) << "Main profile";
    EXPECT_EQ(rec[21] & 3, 3) << "4-byte lengths";
    std::vector<int> types;
    size_t pos = 23;
    for (int a = 0; a < rec[22]; ++a) {
        types.push_back(rec[pos] & 0x3F);
        EXPECT_EQ(rec[pos] >> 7, (rec[pos] & 0x3F) <= 34 ? 1 : 0) << "parameter sets complete, SEI not";
        int count = rec[pos + 1] << 8 | rec[pos + 2];
        pos += 3;
        for (int u = 0; u < count; ++u)
            pos += 2 + size_t(rec[pos] << 8 | rec[pos + 1]);
    }
    EXPECT_EQ(pos, size_t(n));
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 3), (std::vector<int>{32, 33, 34}));
    if (cut) {
        EXPECT_EQ(types.size(), 3u) << "the SEI cut off by the 1024-byte window is left out";
    }
    // Without a VPS there is no record.
    std::vector<uint8_t> no_vps;
    bool skipping = false;
    // Copies the frame without its VPS. A unit's type decides at its 00 00 01 whether copying
    // stops or resumes, so a VPS is dropped up to the next such code. The extra zero of a
    // four-byte code lies before that point and follows the state of the previous unit, which
    // leaves valid start codes either way.
    for (size_t i = 0; i < key.size(); ++i) {
        if (i + 4 < key.size() && key[i] == 0 && key[i + 1] == 0 && key[i + 2] == 1)
            skipping = ((key[i + 3] >> 1) & 0x3F) == 32;
        if (!skipping)
            no_vps.push_back(key[i]);
    }
    EXPECT_EQ(zt_extra_data_h265(no_vps.data(), std::min<size_t>(no_vps.size(), 1024), true, rec, sizeof rec), 0);
}

// Writes the descriptor box from the first AAC frame, then reads those bytes into an empty track.
// The ADTS bytes 0x60 0x40 hold profile 1, sampling index 8 and one channel; the specific
// information stores object type 2, index 8 and channel 1 in 5, 4 and 4 bits, which makes 0x14
// 0x08.
TEST(Mp4CodecConfig, EsdsWriteAndRead)
{
    ScratchDir dir;
    LooseTrack t(ZT_TRAK_AUDIO, 10, 16000);
    t.trak.track_id_ = 7;
    // AAC LC, 16 kHz, mono.
    t.trak.first_frame_ = {0xFF, 0xF1, 0x60, 0x40, 0x0B, 0x7F, 0xFC, 0x21};
    atom_esds with(t.file, &t.trak);
    std::vector<uint8_t> b = bytes_of(with);
    ASSERT_EQ(b.size(), 51u);
    // Each descriptor has a tag and a four-byte length. The ES ID is therefore at 8 + 4 + 1 + 4 =
    // 17. The specific information takes 1 + 4 + 2 = 7 bytes, the difference between this box of
    // 51 bytes and the one of 44 bytes further down.
    EXPECT_EQ(be32(b, 0), 51u);
    EXPECT_EQ(mp4_rb16(b.data() + 17), 7) << "ES ID is the track ID";
    EXPECT_EQ(b[b.size() - 13], 0x05) << "decoder-specific information";
    EXPECT_EQ(b[b.size() - 8], 0x14) << "AAC LC, 16 kHz";
    EXPECT_EQ(b[b.size() - 7], 0x08) << "mono";
    EXPECT_EQ(b[b.size() - 6], 0x06) << "SL configuration";

    LooseTrack r(ZT_TRAK_AUDIO);
    atom_esds reader(r.file, &r.trak);
    std::vector<uint8_t> payload(b.begin() + 8, b.end());
    ASSERT_EQ(read_payload(reader, payload, &r.trak, dir.path("esds")), 0);
    EXPECT_EQ(r.trak.codec_id_, MP4_CODEC_AAC);
    EXPECT_EQ(r.trak.aac_profile_, 1u);
    EXPECT_EQ(r.trak.sampling_index_, 8u);
    EXPECT_EQ(r.trak.sample_rate_, 16000u);
    EXPECT_EQ(r.trak.channel_config_, 1u);
    EXPECT_EQ(r.trak.audio_channels_, 1u);

    t.trak.first_frame_ = {0x21, 0x10, 0x04};
    atom_esds without(t.file, &t.trak);
    EXPECT_EQ(bytes_of(without).size(), 44u) << "no ADTS header: no decoder-specific information";

    // Object type 0x6B leaves the audio fields alone; JPEG is told apart.
    payload[4 + 1 + 4 + 3 + 1 + 4] = 0x6B;
    // The payload now has another object type, whose byte lies behind the version, two tags with
    // lengths and the three bytes of ID and flags. The rate of 1234 is a marker: it would change
    // if the parser still took the specific information for AAC. The object type comes back as the
    // result.
    LooseTrack m(ZT_TRAK_AUDIO);
    m.trak.sample_rate_ = 1234;
    atom_esds mp3(m.file, &m.trak);
    EXPECT_EQ(mp3.parse(payload.data(), payload.size(), &m.trak), 0x6B);
    EXPECT_EQ(m.trak.sample_rate_, 1234u);
    EXPECT_EQ(m.trak.codec_id_, MP4_CODEC_UNKNOWN);
    atom_esds jpeg(t.file, &t.trak, MP4_OBJECT_JPEG);
    std::vector<uint8_t> j = bytes_of(jpeg);
    EXPECT_EQ(jpeg.parse(j.data() + 8, j.size() - 8, nullptr), 0x6C);
}

// Checks the four-character code for each codec number. Codes with a zero byte in them are built
// with an explicit length, because a plain literal would end at that zero. Codecs 5 and 27 have no
// code here and give four zero bytes, while the entry keeps its 36 bytes.
TEST(Mp4Boxes, AudioSampleEntry)
{
    mp4file none;
    const std::pair<int, std::string> codes[] = {{0, std::string("ms\0\1", 4)}, {1, "alaw"}, {2, "ulaw"},
                                                 {3, std::string("ms\0a", 4)}, {10, "mp4a"},
                                                 {5, std::string(4, '\0')}, {27, std::string(4, '\0')}};
    for (const auto& [codec, code] : codes) {
        LooseTrack t(ZT_TRAK_AUDIO, codec, 96000);
        atom_audio a(none, &t.trak);
        std::vector<uint8_t> b = bytes_of(a);
        ASSERT_EQ(b.size(), 36u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data()) + 4, 4), code) << codec;
        // The entry holds the rate as 16.16 fixed point, so whole rates above 65535 cannot be
        // stored and the field is 0. The real 96000 is still in the file as the timescale of
        // 'mdhd', at 8 + 4 + 4 + 4 = 20.
        EXPECT_EQ(be32(b, 32), 0u) << "96 kHz does not fit 16.16";
        atom_mdhd mdhd(none, &t.trak);
        std::vector<uint8_t> d = bytes_of(mdhd);
        EXPECT_EQ(be32(d, 20), 96000u);
    }
}

// Writes a video entry, wraps it as an 'stsd' payload and parses it into a second track. Letter
// case in the code does not matter. For 'mp4v' the code alone is not enough: without a descriptor
// it is MPEG-4, and with the JPEG object type it is Motion JPEG.
TEST(Mp4Boxes, ReadingSampleEntriesAndTheFreeBox)
{
    ScratchDir dir;
    struct Case {
        const char* code;
        bool jpeg_esds;
        int codec;
    };
    const Case cases[] = {{"avc1", false, MP4_CODEC_H264}, {"AVC1", false, MP4_CODEC_H264},
                          {"hvc1", false, MP4_CODEC_H265}, {"HEV1", false, MP4_CODEC_H265},
                          {"hevc", false, MP4_CODEC_H265}, {"mp4v", false, MP4_CODEC_MPEG4},
                          {"MP4V", true, MP4_CODEC_MJPEG}, {"xyz1", false, MP4_CODEC_UNKNOWN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LooseTrack w;
        atom_video entry(w.file, &w.trak, c.code);
        if (c.jpeg_esds)
            entry.add_child(new atom_esds(w.file, &w.trak, MP4_OBJECT_JPEG));
        // The child has to be attached before write, and update_size has to come after it, so that
        // the entry's size field covers the 'esds' too. Entry and child keep separate buffers,
        // which is why they are joined by hand below. The children may be deleted only after that
        // copy.
        entry.write();
        entry.update_size();
        std::vector<uint8_t> payload = {0, 0, 0, 0, 0, 0, 0, 1};
        payload.insert(payload.end(), entry.data_, entry.data_ + entry.data_size_);
        for (atom_basic* ch : entry.children_)
            payload.insert(payload.end(), ch->data_, ch->data_ + ch->data_size_);
        entry.delete_child_atom();
        LooseTrack r;
        atom_stsd stsd(r.file, &r.trak);
        EXPECT_EQ(stsd.parse(payload.data(), payload.size(), &r.trak), 0);
        stsd.delete_child_atom();
        EXPECT_EQ(r.trak.codec_id_, c.codec);
        if (c.codec != MP4_CODEC_UNKNOWN) {
            EXPECT_EQ(r.trak.video_width_, 320u);
            EXPECT_EQ(r.trak.video_height_, 240u);
        }
    }
    // A 'free' box below 80 bytes holds no frame records.
    atom_free small(*new mp4file);
    std::vector<uint8_t> p(72, 0);
    p[3] = 1;
    EXPECT_EQ(read_payload(small, p, nullptr, dir.path("free")), 0);
    EXPECT_TRUE(small.entries_.empty());
    delete &small.file_;

    // size() leaves the position at the start.
    mp4file f(dir.path("free").c_str(), true);
    char c;
    // One byte is read first to move the position away from 0. Otherwise the check after size()
    // would hold even if size() did not touch the position.
    f.read(&c, 1);
    EXPECT_EQ(f.size(), 72);
    EXPECT_EQ(f.ftell(), 0);
}

// The writer keeps its tables between indexes and appends only the new
// samples: after every sample, with the newest one's duration still a
// guess (as in an interim index) and then set, the boxes must name every
// sample so far as they are, decoded the way a reader does.
TEST(Mp4SampleTables, KeptTablesNameEverySampleAtEveryIndex)
{
    struct Sample {
        uint64_t offset;
        uint32_t size;
        uint32_t duration;
        bool key;
    };
    struct Decoded {
        std::vector<uint64_t> offsets;
        std::vector<uint32_t> sizes, durations, keys;
        std::string stco_type;
    };
    const auto box = [](atom_basic& b) { return bytes_of(b); };
    // Builds all five boxes anew from the track and expands them into plain lists per sample. Only
    // the track carries state from one call to the next, so a table that it extended wrongly shows
    // up as a wrong list here.
    const auto decode = [&](LooseTrack& t) {
        Decoded d;
        atom_stts stts(t.file, &t.trak);
        atom_stsz stsz(t.file, &t.trak);
        atom_stsc stsc(t.file, &t.trak);
        atom_stco stco(t.file, &t.trak);
        atom_stss stss(t.file, &t.trak);
        const std::vector<uint8_t> a = box(stts), z = box(stsz), c = box(stsc), o = box(stco), k = box(stss);
        // The loops below index the boxes without bounds checks, so sizes and counts have to agree
        // first. An entry takes 8 bytes in 'stts', 12 in 'stsc' and 4 in the others, doubled if
        // the type ends in '4' as in 'co64'. 'stsz' is left out of the count rule because its
        // constant form has no table.
        for (const auto* b : {&a, &z, &c, &o, &k})
            if (b->size() < 20 || be32(*b, 0) != b->size() ||
                (b != &z && b->size() != 16 + be32(*b, 12) * (b == &a ? 8 : b == &c ? 12 : 4) * (b == &o && o[7] == '4' ? 2 : 1))) {
                ADD_FAILURE() << "box size " << b->size();
                return d;
            }
        for (uint32_t i = 0, n = be32(a, 12); i < n; ++i)
            for (uint32_t j = 0; j < be32(a, 16 + 8 * i); ++j)
                d.durations.push_back(be32(a, 20 + 8 * i));
        const uint32_t constant = be32(z, 12), count = be32(z, 16);
        EXPECT_EQ(z.size(), constant ? 20u : 20u + 4 * count);
        for (uint32_t i = 0; i < count; ++i)
            d.sizes.push_back(constant ? constant : be32(z, 20 + 4 * i));
        d.stco_type.assign(reinterpret_cast<const char*>(o.data()) + 4, 4);
        const bool wide = d.stco_type == "co64";
        const uint32_t chunks = be32(o, 12), entries = be32(c, 12);
        EXPECT_EQ(o.size(), 16u + (wide ? 8 : 4) * chunks);
        // Walks chunks and 'stsc' entries together. Entry e holds until the next entry's first
        // chunk number, which counts from 1 and is therefore compared with i + 1. Within a chunk
        // each sample starts where the one before ended, so the offset grows by the sizes already
        // decoded.
        for (uint32_t i = 0, e = 0, s = 0; i < chunks; ++i) {
            while (e + 1 < entries && be32(c, 16 + 12 * (e + 1)) == i + 1)
                ++e;
            uint64_t at = wide ? mp4_rb64(o.data() + 16 + 8 * i) : be32(o, 16 + 4 * i);
            for (uint32_t j = 0; j < be32(c, 20 + 12 * e) && s < d.sizes.size(); ++j, ++s) {
                d.offsets.push_back(at);
                at += d.sizes[s];
            }
        }
        for (uint32_t i = 0, n = be32(k, 12); i < n; ++i)
            d.keys.push_back(be32(k, 16 + 4 * i));
        return d;
    };
    // Two runs of equal sizes and durations, gaps, a chunk at its most
    // bytes, a duration that comes back, and offsets past 4 GiB.
    std::vector<Sample> in;
    uint64_t at = 48;
    for (int i = 0; i < 60; ++i) {
        // Sample 20 has 0xFFFF0 bytes, which leaves 15 up to the chunk limit of 0xFFFFF. Every
        // other sample has at least 100, so it cannot share a chunk with a neighbour even though
        // their bytes touch.
        const uint32_t size = i < 8 ? 500 : (i == 20 ? 0xFFFF0 : uint32_t(100 + (i * 37) % 900));
        const uint32_t duration = i < 12 ? 3600 : (i % 7 == 0 ? 1800 : 3600);
        if (i % 11 == 5)
            at += 64; // another track's sample between
        if (i == 40)
            at = (1ull << 32) - 300; // a chunk that begins before 4 GiB and runs past it
        in.push_back({at, size, duration, i % 10 == 0 || i == 13});
        at += size;
    }
    LooseTrack t;
    for (size_t i = 0; i < in.size(); ++i) {
        SCOPED_TRACE("after sample " + std::to_string(i));
        // The sample before gets its true duration only now, as a writer learns it when the next
        // sample arrives. Each new sample is added with 0 and then tried with two values: first
        // the previous sample's duration as the guess, or 3600 for the very first, and then its
        // own.
        if (i)
            t.trak.set_last_duration(in[i - 1].duration);
        t.trak.update_samle_info((long long)in[i].offset, int(in[i].size), 0, in[i].key);
        for (const uint32_t last : {i ? in[i - 1].duration : 3600u, in[i].duration}) {
            t.trak.set_last_duration(last);
            const Decoded d = decode(t);
            std::vector<Sample> want(in.begin(), in.begin() + long(i) + 1);
            want.back().duration = last;
            std::vector<uint64_t> offsets;
            std::vector<uint32_t> sizes, durations, keys;
            for (size_t j = 0; j < want.size(); ++j) {
                offsets.push_back(want[j].offset);
                sizes.push_back(want[j].size);
                durations.push_back(want[j].duration);
                if (want[j].key)
                    keys.push_back(uint32_t(j + 1));
            }
            EXPECT_EQ(d.offsets, offsets);
            EXPECT_EQ(d.sizes, sizes);
            EXPECT_EQ(d.durations, durations);
            EXPECT_EQ(d.keys, keys);
            // Sample 40 starts 300 bytes before 4 GiB and has 680 bytes, so sample 41 starts 380
            // past it in a row that began below. The wide form is expected from sample 41 on,
            // which means that the choice follows the sample's offset and not just the start of
            // its chunk.
            EXPECT_EQ(d.stco_type, want.back().offset >= (1ull << 32) ? "co64" : "stco");
        }
        // Leaves a wrong duration behind on purpose. The next round must replace it completely, so
        // a table that had already fixed the last sample's run would fail there.
        t.trak.set_last_duration(0);
    }

    // Uncompressed sound: a chunk per frame, its sound samples as the
    // chunk's table samples (a byte per channel), and one constant duration.
    mp4file sound_file;
    // Two channels of 8 bits make one table sample of two bytes. A frame of 160 bytes thus counts
    // as 80 samples, and after the third frame the total of 640 bytes gives 320 in both 'stts' and
    // 'stsz'.
    atom_trak stereo(sound_file, ZT_TRAK_AUDIO, 1, 8000, 2, 8, nullptr);
    const uint32_t frames[] = {160, 160, 320, 160, 80};
    uint64_t pos = 1000, total = 0;
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("sound frame " + std::to_string(i));
        stereo.update_samle_info((long long)pos, int(frames[i]), 0, false);
        total += frames[i];
        pos += frames[i];
        atom_stts stts(sound_file, &stereo);
        atom_stsz stsz(sound_file, &stereo);
        atom_stsc stsc(sound_file, &stereo);
        atom_stco stco(sound_file, &stereo);
        const std::vector<uint8_t> a = box(stts), z = box(stsz), c = box(stsc), o = box(stco);
        ASSERT_EQ(a.size(), 24u);
        ASSERT_EQ(z.size(), 20u);
        ASSERT_EQ(o.size(), 16 + 4 * (i + 1));
        ASSERT_EQ(c.size(), 16 + 12 * be32(c, 12));
        EXPECT_EQ(be32(a, 16), total / 2);
        EXPECT_EQ(be32(z, 12), 2u);
        EXPECT_EQ(be32(z, 16), total / 2);
        ASSERT_EQ(be32(o, 12), i + 1) << "a chunk per frame";
        std::vector<uint32_t> per_chunk;
        // Frames that follow each other without a gap still get chunks of their own. Neighbouring
        // chunks with the same number of samples may share one 'stsc' entry, so the entries are
        // expanded per chunk before the comparison: 80, 80, 160, 80, 40.
        for (uint32_t e = 0, n = be32(c, 12), chunk = 1; chunk <= i + 1; ++chunk) {
            while (e + 1 < n && be32(c, 16 + 12 * (e + 1)) == chunk)
                ++e;
            per_chunk.push_back(be32(c, 20 + 12 * e));
        }
        std::vector<uint32_t> want;
        for (size_t j = 0; j <= i; ++j)
            want.push_back(frames[j] / 2);
        EXPECT_EQ(per_chunk, want);
    }
}
