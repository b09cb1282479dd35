// Start-code normalisation and the record-file frame writer.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Frame/zt_frame_util.h"
#include "RecordFile/BaseRecordFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes make_frame(const Bytes& payload, uint8_t kind = 'I', uint8_t codec = ZT_VCODEC_H264)
{
    Bytes f(ZT_FRAME_HEAD_LEN + payload.size());
    auto* h = reinterpret_cast<__ZT_FRAME_S__*>(f.data());
    std::memcpy(h->Magic, ZT_FRAME_MAGIC, 4);
    h->FrameType = kind;
    h->Codec = codec;
    h->FrameSize = (uint32_t)payload.size();
    std::memcpy(f.data() + ZT_FRAME_HEAD_LEN, payload.data(), payload.size());
    return f;
}

const __ZT_FRAME_S__* head(const Bytes& f) { return reinterpret_cast<const __ZT_FRAME_S__*>(f.data()); }

// Plain byte-by-byte Annex B split: the form every NAL unit must come out in.
Bytes reference_standard(const Bytes& p)
{
    auto find = [&](size_t from) {
        for (size_t i = from; i + 3 <= p.size(); ++i)
            if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1)
                return (i > from && p[i - 1] == 0) ? i - 1 : i;
        return p.size();
    };
    Bytes out;
    size_t nal = find(0);
    for (;;) {
        while (nal < p.size() && p[nal++] == 0)
            ;
        if (nal == p.size())
            break;
        size_t end = find(nal);
        if (end > nal) { // an empty unit (a code right behind a code) carries nothing
            out.insert(out.end(), {0, 0, 0, 1});
            out.insert(out.end(), p.begin() + nal, p.begin() + end);
        }
        nal = end;
    }
    return out.empty() ? p : out;
}

Bytes convert(const Bytes& frame, int extra = 64)
{
    int target_len = (int)zt_standard_frame_length(head(frame), head(frame)->FrameSize) + extra;
    Bytes out(target_len, 0xEE);
    int used = convert_to_standard_frame(out.data(), target_len, head(frame));
    EXPECT_GT(used, 0);
    for (int i = used; i < target_len; ++i)
        EXPECT_EQ(out[i], 0) << "the tail is zero-filled";
    out.resize(used);
    return Bytes(out.begin() + ZT_FRAME_HEAD_LEN, out.end());
}

} // namespace

TEST(StartCode, ConversionTable)
{
    struct Case {
        const char* name;
        Bytes in;
        uint8_t kind, codec;
        bool needs;
        Bytes out;
    } cases[] = {
        {"3-byte codes", {0, 0, 1, 0x65, 0xAA, 0xBB, 0, 0, 1, 0x41, 0xCC}, 'I', 1, true,
         {0, 0, 0, 1, 0x65, 0xAA, 0xBB, 0, 0, 0, 1, 0x41, 0xCC}},
        {"already standard", {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x68, 3}, 'I', 1, false,
         {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x68, 3}},
        // What libx264/libx265 key frames look like: SPS behind a 4-byte
        // code, the following units behind 3-byte codes. A payload that
        // opens with a 4-byte code is taken as it is.
        {"4-byte first, 3-byte later", {0, 0, 0, 1, 0x67, 1, 0, 0, 1, 0x68, 2, 0, 0, 1, 0x65, 3}, 'I', 7, false,
         {0, 0, 0, 1, 0x67, 1, 0, 0, 1, 0x68, 2, 0, 0, 1, 0x65, 3}},
        {"no start code", {9, 8, 7, 6, 5}, 'P', 1, false, {9, 8, 7, 6, 5}},
        {"leading bytes dropped", {0, 0, 0, 0, 1, 0x41, 7}, 'P', 9, true, {0, 0, 0, 1, 0x41, 7}},
        // Empty units are dropped, so the result is standard and stays as it is.
        {"empty unit", {0, 0, 1, 0, 0, 1, 0x41, 7}, 'P', 1, true, {0, 0, 0, 1, 0x41, 7}},
        {"empty units at the end", {0, 0, 1, 0x41, 7, 0, 0, 1, 0, 0, 1}, 'P', 1, true, {0, 0, 0, 1, 0x41, 7}},
        {"4-byte empty units", {0, 0, 0, 1, 0, 0, 0, 1, 0x41, 7, 0, 0, 0, 1}, 'P', 1, false,
         {0, 0, 0, 1, 0, 0, 0, 1, 0x41, 7, 0, 0, 0, 1}},
        {"3-byte empty units behind a 4-byte code", {0, 0, 1, 0, 0, 0, 1, 0x41, 7}, 'P', 1, true, {0, 0, 0, 1, 0x41, 7}},
        {"only empty units", {0, 0, 1, 0, 0, 1}, 'P', 1, false, {0, 0, 1, 0, 0, 1}},
        {"jpeg untouched", {0, 0, 1, 0xFF, 0xD8}, 'I', 4, false, {0, 0, 1, 0xFF, 0xD8}},
        {"audio untouched", {0, 0, 1, 5, 6}, 'A', 1, false, {0, 0, 1, 5, 6}},
    };
    for (const Case& c : cases) {
        Bytes f = make_frame(c.in, c.kind, c.codec);
        EXPECT_EQ(zt_frame_needs_standard(head(f), c.in.size()), c.needs) << c.name;
        if (c.needs) {
            Bytes once = convert(f);
            EXPECT_EQ(once, c.out) << c.name;
            Bytes again = make_frame(once, c.kind, c.codec);
            EXPECT_FALSE(zt_frame_needs_standard(head(again), once.size())) << c.name << ": converted twice";
        }
    }
    Bytes f = make_frame(cases[0].in);
    Bytes out(64);
    convert_to_standard_frame(out.data(), (int)out.size(), head(f));
    EXPECT_EQ(head(out)->FrameSize, 13u) << "FrameSize grows by one per 3-byte code";
}

TEST(StartCode, MatchesByteByByteScanOnRandomPayloads)
{
    // Payloads dense in zeros and ones hit every position of the word scan.
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        Bytes p(rng() % 200 + 1);
        for (auto& b : p) {
            unsigned r = rng() % 8;
            b = r < 4 ? 0 : r < 6 ? 1 : (uint8_t)rng();
        }
        Bytes f = make_frame(p, 'P', ZT_VCODEC_H265);
        Bytes expected = reference_standard(p);
        ASSERT_EQ(zt_standard_frame_length(head(f), p.size()), ZT_FRAME_HEAD_LEN + expected.size());
        if (zt_frame_needs_standard(head(f), p.size())) {
            Bytes once = convert(f, 3);
            ASSERT_EQ(once, expected) << "round " << round;
            // What the conversion writes is standard: the same again.
            Bytes g = make_frame(once, 'P', ZT_VCODEC_H265);
            ASSERT_FALSE(zt_frame_needs_standard(head(g), once.size())) << "round " << round;
            ASSERT_EQ(zt_standard_frame_length(head(g), once.size()), g.size()) << "round " << round;
        } else {
            const bool opens_standard = p.size() >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1;
            if (!opens_standard) {
                ASSERT_EQ(expected, p) << "round " << round;
            }
        }
    }
}

TEST(StartCode, ConversionIsBoundedByItsTarget)
{
    // 5000 one-byte NAL units behind 3-byte codes: the standard form is
    // 5000 bytes longer than the frame itself.
    Bytes p;
    for (int i = 0; i < 5000; ++i)
        p.insert(p.end(), {0, 0, 1, 0x41});
    Bytes f = make_frame(p, 'P');
    size_t need = zt_standard_frame_length(head(f), p.size());
    EXPECT_EQ(need, ZT_FRAME_HEAD_LEN + p.size() + 5000);

    // One byte short: refused, and not one byte written past the target.
    Bytes out(need + 16, 0xEE);
    EXPECT_EQ(zt_convert_to_standard_frame(out.data(), need - 1, head(f), p.size()), -1);
    for (size_t i = need - 1; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xEE);
    EXPECT_EQ(zt_convert_to_standard_frame(out.data(), need, head(f), p.size()), (int)need);
}

namespace {
class MemoryRecordFile : public CBaseRecordFile {
public:
    int WriteFrame(void* frame, int& size) override
    {
        const uint8_t* b = static_cast<const uint8_t*>(frame);
        written.assign(b, b + size);
        return 0;
    }
    Bytes written;
};
} // namespace

TEST(RecordFrame, WritesStandardFormEvenAboveTwoMiB)
{
    MemoryRecordFile file;
    Bytes small = make_frame({0, 0, 1, 0x65, 1, 2});
    int len = (int)small.size();
    EXPECT_EQ(write_standard_record_frame(&file, reinterpret_cast<__ZT_FRAME_S__*>(small.data()), &len), 0);
    EXPECT_EQ(len, ZT_FRAME_HEAD_LEN + 7);
    EXPECT_EQ(Bytes(file.written.begin() + ZT_FRAME_HEAD_LEN, file.written.end()), (Bytes{0, 0, 0, 1, 0x65, 1, 2}));

    // A 3 MiB key frame with 3-byte codes: larger than the 2 MiB work
    // buffer, written whole instead of overrunning it.
    Bytes big{0, 0, 1, 0x65};
    big.resize(3 * 1024 * 1024, 0x55);
    big.insert(big.end(), {0, 0, 1, 0x41, 9});
    Bytes f = make_frame(big);
    len = (int)f.size();
    EXPECT_EQ(write_standard_record_frame(&file, reinterpret_cast<__ZT_FRAME_S__*>(f.data()), &len), 0);
    EXPECT_EQ((size_t)len, f.size() + 2);
    EXPECT_EQ(file.written.size(), f.size() + 2);
    EXPECT_EQ(head(file.written)->FrameSize, big.size() + 2);

    Bytes jpeg = make_frame({0xFF, 0xD8, 0, 0, 1}, 'I', ZT_VCODEC_JPEG);
    len = (int)jpeg.size();
    EXPECT_EQ(write_standard_record_frame(&file, reinterpret_cast<__ZT_FRAME_S__*>(jpeg.data()), &len), 0);
    EXPECT_EQ(file.written, jpeg);
}

TEST(Picture, FreeNullAndOwned)
{
    ZTFreePicture(nullptr);
    auto* p = static_cast<__ZT_PICTURE_S__*>(std::calloc(1, ZT_PICTURE_ALLOC_EXTRA + 16 * 16 * 3 / 2));
    ZTFreePicture(p); // ASan checks the block goes back whole
}
