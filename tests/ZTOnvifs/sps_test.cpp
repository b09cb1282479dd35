// The sequence parameter set reader over libx264/libx265 parameter sets at
// the sizes cameras use, and over malformed ones written bit by bit.
#include "rtsp/sps.h"
#include "zt_media_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Writes syntax elements and turns them into an SPS unit with start codes.
class Bits {
public:
    void u(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bit((v >> i) & 1);
    }
    void ue(uint32_t v)
    {
        uint64_t x = uint64_t(v) + 1;
        int len = 0;
        while ((x >> len) > 1)
            ++len;
        u(0, len);
        for (int i = len; i >= 0; --i)
            bit(static_cast<int>((x >> i) & 1));
    }
    void se(int v) { ue(v > 0 ? uint32_t(2 * v - 1) : uint32_t(-2 * v)); }
    // Start code, header byte(s), escaped payload with its stop bit, and a
    // following start code unless `last`.
    std::vector<uint8_t> unit(std::vector<uint8_t> header, bool last = false) const
    {
        Bits b = *this;
        b.bit(1);
        while (b.m_n % 8)
            b.bit(0);
        std::vector<uint8_t> out = {0, 0, 0, 1};
        // Room for the escapes and the next start code.
        out.reserve(4 + header.size() + b.m_bytes.size() * 3 / 2 + 4);
        out.insert(out.end(), header.begin(), header.end());
        int zeros = 0;
        for (uint8_t byte : b.m_bytes) {
            if (zeros == 2 && byte <= 3) {
                out.push_back(3);
                zeros = 0;
            }
            out.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        if (!last)
            out.insert(out.end(), {0, 0, 0, 1, 0x68, 0xCE, 0x38, 0x80});
        return out;
    }

private:
    void bit(int v)
    {
        if (m_n % 8 == 0)
            m_bytes.push_back(0);
        if (v)
            m_bytes.back() |= static_cast<uint8_t>(0x80 >> (m_n % 8));
        ++m_n;
    }
    std::vector<uint8_t> m_bytes;
    int m_n = 0;
};

// A baseline SPS up to the VUI flag.
Bits baseline(unsigned wmbs, unsigned hunits, int pocType = 2)
{
    Bits b;
    b.u(66, 8);
    b.u(0, 8);
    b.u(30, 8);
    b.ue(0);       // sps id
    b.ue(0);       // log2_max_frame_num_minus4
    b.ue(pocType); // pic_order_cnt_type
    if (pocType == 0)
        b.ue(2);
    b.ue(1);       // max_num_ref_frames
    b.u(0, 1);
    b.ue(wmbs - 1);
    b.ue(hunits - 1);
    b.u(1, 1); // frame_mbs_only
    b.u(1, 1); // direct_8x8
    b.u(0, 1); // cropping
    return b;
}

int parse(const std::vector<uint8_t>& data, int& w, int& h, int kind)
{
    return ParseStreamInfo(data.data(), static_cast<int>(data.size()), w, h, kind);
}

} // namespace

TEST(SpsReader, EncoderParameterSetsAtCameraSizes)
{
    using zt_test::Codec;
    struct Case {
        Codec codec;
        int width, height, want_w, want_h;
    } cases[] = {
        {Codec::H264, 1920, 1080, 1920, 1080}, // 68 map units: 1088 reads as 1080
        {Codec::H264, 704, 576, 704, 576},
        {Codec::H264, 640, 360, 640, 360},     // coded as 640x368, cropped
        {Codec::H264, 960, 608, 960, 600},
        {Codec::H265, 2560, 1440, 2560, 1440},
        {Codec::H265, 3840, 2160, 3840, 2160},
        {Codec::H265, 1920, 1080, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string es = zt_test::make_elementary_stream(zt_test::media_spec(c.codec, c.width, c.height, 1, 1));
        ASSERT_FALSE(es.empty());
        std::vector<uint8_t> data = zt_test::read_file(es);
        std::vector<uint8_t> before = data;
        int w = 0, h = 0;
        EXPECT_EQ(parse(data, w, h, c.codec == Codec::H264 ? 0 : 1), 0);
        EXPECT_EQ(w, c.want_w);
        EXPECT_EQ(h, c.want_h);
        EXPECT_EQ(data, before) << "the reader changed the frame";
        // The same set behind 300 other bytes is measured from its own place.
        std::vector<uint8_t> later(300, 0xAA);
        later.insert(later.end(), data.begin(), data.end());
        w = h = 0;
        EXPECT_EQ(parse(later, w, h, c.codec == Codec::H264 ? 0 : 1), 0);
        EXPECT_EQ(w, c.want_w);
        EXPECT_EQ(h, c.want_h);
    }
}

TEST(SpsReader, WrittenParameterSets)
{
    Bits fhd = baseline(120, 68);
    fhd.u(0, 1);

    Bits high; // scaling lists and a 4:2:0 chroma format
    high.u(100, 8);
    high.u(0, 8);
    high.u(40, 8);
    high.ue(0);
    high.ue(1); // chroma_format_idc
    high.ue(0);
    high.ue(0);
    high.u(0, 1);
    high.u(1, 1); // seq_scaling_matrix_present
    for (int i = 0; i < 8; ++i) {
        high.u(i == 0 || i == 6, 1);
        if (i == 0)
            for (int j = 0; j < 16; ++j)
                high.se(j % 2 ? 3 : -2);
        if (i == 6)
            high.se(-8); // next scale 0: the default matrix
    }
    high.ue(0);
    high.ue(0);
    high.ue(3);
    high.ue(1);
    high.u(0, 1);
    high.ue(43); // 704
    high.ue(35); // 576
    high.u(1, 1);
    high.u(1, 1);
    high.u(0, 1);
    high.u(0, 1);

    Bits vui = baseline(40, 30); // VUI with timing and one HRD
    vui.u(1, 1);
    vui.u(1, 1);
    vui.u(255, 8);
    vui.u(4, 16);
    vui.u(3, 16);
    vui.u(0, 1);
    vui.u(1, 1);
    vui.u(5, 3);
    vui.u(0, 1);
    vui.u(1, 1);
    vui.u(1, 8);
    vui.u(1, 8);
    vui.u(1, 8);
    vui.u(0, 1);
    vui.u(1, 1);
    vui.u(1000, 32);
    vui.u(50000, 32);
    vui.u(1, 1);
    vui.u(1, 1); // NAL HRD
    vui.ue(1);
    vui.u(4, 4);
    vui.u(6, 4);
    for (int i = 0; i < 2; ++i) {
        vui.ue(2000);
        vui.ue(4000);
        vui.u(1, 1);
    }
    vui.u(23, 5);
    vui.u(23, 5);
    vui.u(23, 5);
    vui.u(24, 5);
    vui.u(0, 1);
    vui.u(1, 1);
    vui.u(0, 1);
    vui.u(0, 1);

    Bits hrdTooMany = baseline(40, 30);
    hrdTooMany.u(1, 1);
    for (int i = 0; i < 5; ++i)
        hrdTooMany.u(0, 1);
    hrdTooMany.u(1, 1); // NAL HRD
    hrdTooMany.ue(40);  // 41 coded picture buffers: more than there is room for
    hrdTooMany.u(0, 8);

    Bits cycle = baseline(40, 30, 1);
    {
        // pic order type 1 with 300 offsets in the cycle: beyond the record.
        Bits b;
        b.u(66, 8);
        b.u(0, 8);
        b.u(30, 8);
        b.ue(0);
        b.ue(0);
        b.ue(1);
        b.u(0, 1);
        b.se(1);
        b.se(-1);
        b.ue(300);
        for (int i = 0; i < 300; ++i)
            b.se(2);
        b.ue(1);
        b.u(0, 1);
        b.ue(39);
        b.ue(29);
        b.u(1, 1);
        b.u(1, 1);
        b.u(0, 1);
        b.u(0, 1);
        cycle = b;
    }

    // Large values put 00 00 0x runs into the payload: they reach the reader escaped.
    Bits escaped = baseline(1, 1);
    {
        Bits b;
        b.u(66, 8);
        b.u(0, 8);
        b.u(0, 8);
        b.ue(0);
        b.ue(0);
        b.ue(2);
        b.ue(0x1FFFFF); // max_num_ref_frames, 21 leading zeros: 00 00 02 in the payload
        b.u(0, 1);
        b.ue(39);
        b.ue(29);
        b.u(1, 1);
        b.u(1, 1);
        b.u(0, 1);
        b.u(0, 1);
        escaped = b;
    }

    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int kind, result, want_w, want_h;
    } cases[] = {
        {"1920x1088 coded", fhd.unit({0x67}), 0, 0, 1920, 1080},
        {"high profile with scaling lists", high.unit({0x67}), 0, 0, 704, 576},
        {"VUI with timing and HRD", vui.unit({0x67}), 0, 0, 640, 480},
        {"HRD with 41 coded picture buffers", hrdTooMany.unit({0x67}), 0, -1, 0, 0},
        {"pic order cycle of 300", cycle.unit({0x67}), 0, -1, 0, 0},
        {"escaped payload", escaped.unit({0x67}), 0, 0, 640, 480},
        {"last unit of the buffer", fhd.unit({0x67}, true), 0, -1, 0, 0},
        {"00 00 03 followed by 05", {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1E, 0x00, 0x00, 0x03, 0x05, 0x80, 0, 0, 1, 0x68},
         0, -1, 0, 0},
        {"a header without payload", {0, 0, 1, 0x67, 0, 0, 0, 1, 0x68}, 0, -1, 0, 0},
        {"no parameter set", {0, 0, 0, 1, 0x65, 0x88, 0x84, 0, 0, 1, 0x41}, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> before = c.data;
        int w = 0, h = 0;
        EXPECT_EQ(ParseStreamInfo(c.data.data(), static_cast<int>(c.data.size()), w, h, c.kind), c.result);
        EXPECT_EQ(w, c.want_w);
        EXPECT_EQ(h, c.want_h);
        EXPECT_EQ(c.data, before);
    }

    std::vector<uint8_t> e = escaped.unit({0x67});
    const uint8_t emulation[] = {0, 0, 3, 2};
    EXPECT_NE(std::search(e.begin(), e.end(), emulation, emulation + 4), e.end());

    // The scaling list read back as written (zig-zag order), default flag on list 6.
    seq_parameter_set_rbsp_t* sps = AllocSPS();
    std::vector<uint8_t> h264 = high.unit({0x67});
    ASSERT_EQ(ParseSPS(h264.data(), static_cast<int>(h264.size()), sps, 0), 0);
    EXPECT_EQ(sps->ScalingList4x4[0][0], 6);
    EXPECT_EQ(sps->ScalingList4x4[0][1], 9);
    EXPECT_EQ(sps->UseDefaultScalingMatrix8x8Flag[0], 1);
    EXPECT_EQ(sps->vui_seq_parameters.matrix_coefficients, 2);
    FreeSPS(sps);
    sps = AllocSPS();
    std::vector<uint8_t> v = vui.unit({0x67});
    ASSERT_EQ(ParseSPS(v.data(), static_cast<int>(v.size()), sps, 0), 0);
    EXPECT_EQ(sps->vui_seq_parameters.sar_width, 4);
    EXPECT_EQ(sps->vui_seq_parameters.time_scale, 50000u);
    EXPECT_EQ(sps->vui_seq_parameters.hrd_parameters.cpb_cnt_minus1, 1);
    EXPECT_EQ(sps->vui_seq_parameters.hrd_parameters.time_offset_length, 24);
    EXPECT_EQ(sps->vui_seq_parameters.bitstream_restriction_flag, 0);
    FreeSPS(sps);
}

TEST(SpsReader, H265FailureKeepsAKnownWidth)
{
    // A VPS where the SPS should be, and no SPS at all.
    std::vector<uint8_t> none = {0, 0, 0, 1, 0x40, 0x01, 0x0C, 0x01, 0, 0, 0, 1, 0x26, 0x01, 0xAF};
    int w = 1920, h = 1080;
    EXPECT_EQ(ParseStreamInfo(none.data(), static_cast<int>(none.size()), w, h, 1), 0);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    w = h = 0;
    EXPECT_EQ(ParseStreamInfo(none.data(), static_cast<int>(none.size()), w, h, 1), -1);
    EXPECT_EQ(w, 0);
    // Another kind changes nothing and succeeds.
    w = 5;
    EXPECT_EQ(ParseStreamInfo(none.data(), static_cast<int>(none.size()), w, h, 2), 0);
    EXPECT_EQ(w, 5);
}

TEST(SpsReader, BitReaders)
{
    const uint8_t bytes[] = {0xA6, 0x42, 0x98, 0xE2, 0x04};
    SpsBits b{bytes, sizeof bytes, sizeof bytes};
    unsigned pos = 0;
    // 1 | 010 | 011 | 00100 | 00101 | 0011 0001 1 ... : ue 0, 1, 2, 3, 4
    EXPECT_EQ(Ue(b, pos), 0u);
    EXPECT_EQ(Ue(b, pos), 1u);
    EXPECT_EQ(Ue(b, pos), 2u);
    EXPECT_EQ(Ue(b, pos), 3u);
    EXPECT_EQ(Ue(b, pos), 4u);
    pos = 1;
    EXPECT_EQ(Se(b, pos), 1);
    EXPECT_EQ(Se(b, pos), -1);
    // Beyond the parameter set: exp-Golomb reads give 0, bits past the buffer 0.
    SpsBits shortSet{bytes, 1, sizeof bytes};
    pos = 8;
    EXPECT_EQ(Ue(shortSet, pos), 0u);
    pos = 36;
    EXPECT_EQ(u(8, b, pos), 0x40u);
}

namespace {

// An H.265 parameter set up to its conformance window (one layer, 8 bits).
Bits h265_sps(uint32_t width, uint32_t height, uint32_t chroma, std::vector<uint32_t> window)
{
    Bits b;
    b.u(0, 4);  // vps id
    b.u(0, 3);  // max_sub_layers_minus1
    b.u(1, 1);  // temporal_id_nesting
    b.u(0, 2);  // profile space
    b.u(0, 1);  // tier
    b.u(1, 5);  // Main
    b.u(0x60000000, 32);
    b.u(0x9000, 16);
    b.u(0, 32);
    b.u(93, 8); // level 3.1
    b.ue(0);    // sps id
    b.ue(chroma);
    if (chroma == 3)
        b.u(0, 1);
    b.ue(width);
    b.ue(height);
    b.u(window.empty() ? 0 : 1, 1);
    for (uint32_t w : window)
        b.ue(w);
    b.ue(0); // bit depths: the rest is not read
    return b;
}

// A baseline set with the cropping window, frame or field coded.
Bits cropped(unsigned wmbs, unsigned hunits, bool frameMbsOnly, std::vector<uint32_t> crop)
{
    Bits b;
    b.u(66, 8);
    b.u(0, 8);
    b.u(30, 8);
    b.ue(0);
    b.ue(0);
    b.ue(2);
    b.ue(1);
    b.u(0, 1);
    b.ue(wmbs - 1);
    b.ue(hunits - 1);
    b.u(frameMbsOnly ? 1 : 0, 1);
    if (!frameMbsOnly)
        b.u(1, 1); // mb_adaptive_frame_field
    b.u(1, 1);
    b.u(crop.empty() ? 0 : 1, 1);
    for (uint32_t c : crop)
        b.ue(c);
    b.u(0, 1);
    return b;
}

} // namespace

// Displayed sizes: the cropping and conformance windows, field-coded frames,
// and values from a camera that would overflow the size arithmetic (these
// stop the program under the undefined-behaviour checker when unguarded).
TEST(SpsReader, WindowsAndOutOfRangeValues)
{
    // High profile whose first scaling delta is 2^31 - 1.
    Bits hugeDelta;
    hugeDelta.u(100, 8);
    hugeDelta.u(0, 8);
    hugeDelta.u(40, 8);
    hugeDelta.ue(0);
    hugeDelta.ue(1);
    hugeDelta.ue(0);
    hugeDelta.ue(0);
    hugeDelta.u(0, 1);
    hugeDelta.u(1, 1);
    for (int i = 0; i < 8; ++i) {
        hugeDelta.u(i == 0, 1);
        if (i == 0) {
            hugeDelta.ue(0xFFFFFFFDu); // se(v) = 2147483647
            for (int j = 1; j < 16; ++j)
                hugeDelta.se(1);
        }
    }
    hugeDelta.ue(0);
    hugeDelta.ue(2);
    hugeDelta.ue(1);
    hugeDelta.u(0, 1);
    hugeDelta.ue(43);
    hugeDelta.ue(35);
    hugeDelta.u(1, 1);
    hugeDelta.u(1, 1);
    hugeDelta.u(0, 1);
    hugeDelta.u(0, 1);

    // High 4:4:4 Predictive carries its chroma format too.
    Bits p444;
    p444.u(244, 8);
    p444.u(0, 8);
    p444.u(40, 8);
    p444.ue(0);
    p444.ue(3); // chroma_format_idc 4:4:4
    p444.u(0, 1);
    p444.ue(0);
    p444.ue(0);
    p444.u(0, 1);
    p444.u(0, 1);
    p444.ue(0);
    p444.ue(2);
    p444.ue(1);
    p444.u(0, 1);
    p444.ue(39);
    p444.ue(22);
    p444.u(1, 1);
    p444.u(1, 1);
    p444.u(1, 1); // cropping in luma samples for 4:4:4
    p444.ue(0);
    p444.ue(0);
    p444.ue(0);
    p444.ue(8);
    p444.u(0, 1);

    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int kind, result, want_w, want_h;
    } cases[] = {
        {"640x368 cropped to 640x360", cropped(40, 23, true, {0, 0, 0, 4}).unit({0x67}), 0, 0, 640, 360},
        {"field coded 1920x1080", cropped(120, 34, false, {0, 0, 0, 2}).unit({0x67}), 0, 0, 1920, 1080},
        {"field coded without cropping", cropped(45, 18, false, {}).unit({0x67}), 0, 0, 720, 576},
        {"cropped on every side", cropped(22, 18, true, {4, 4, 2, 2}).unit({0x67}), 0, 0, 336, 280},
        {"4:4:4 crops in single samples", p444.unit({0x67}), 0, 0, 640, 360},
        {"scaling delta of 2^31 - 1", hugeDelta.unit({0x67}), 0, 0, 704, 576},
        {"width in macroblocks 2^31", baseline(0x80000000u, 30).unit({0x67}), 0, -1, 0, 0},
        {"width in macroblocks 2^28 + 1", baseline(0x10000001u, 30).unit({0x67}), 0, -1, 0, 0},
        {"height in map units 2^32 - 1", baseline(40, 0xFFFFFFFFu).unit({0x67}), 0, -1, 0, 0},
        {"cropping wider than the picture", cropped(40, 23, true, {0xFFFFFFF0u, 0xFFFFFFF0u, 0, 0}).unit({0x67}), 0,
         -1, 0, 0},
        {"H.265 1920x1088 with a window to 1080", h265_sps(1920, 1088, 1, {0, 0, 0, 4}).unit({0x42, 0x01}), 1, 0,
         1920, 1080},
        {"H.265 4:2:2 window", h265_sps(1280, 736, 2, {0, 0, 0, 16}).unit({0x42, 0x01}), 1, 0, 1280, 720},
        {"H.265 without a window", h265_sps(2560, 1440, 1, {}).unit({0x42, 0x01}), 1, 0, 2560, 1440},
        {"H.265 width 2^32 - 2", h265_sps(0xFFFFFFFEu, 1080, 1, {}).unit({0x42, 0x01}), 1, -1, 0, 0},
        {"H.265 window beyond the picture", h265_sps(640, 480, 1, {0x7FFFFFFF, 0x7FFFFFFF, 0, 0}).unit({0x42, 0x01}),
         1, -1, 0, 0},
        {"H.265 chroma format 7", h265_sps(640, 480, 7, {}).unit({0x42, 0x01}), 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        EXPECT_EQ(ParseStreamInfo(c.data.data(), static_cast<int>(c.data.size()), w, h, c.kind), c.result);
        EXPECT_EQ(w, c.want_w);
        EXPECT_EQ(h, c.want_h);
    }
}
