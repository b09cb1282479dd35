// RTP payload formats back to units (aggregates, fragments, losses, peer
// lengths), and units gathered into frames with the player's heads.
#include "rtsp/onvifStream.h"
#include "rtsp/rtp_source.h"
#include "zt_frame.h"
#include "zt_media_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

struct Delivered {
    std::vector<Bytes> units;
    std::vector<uint64_t> times;
};

std::unique_ptr<RtpSource> source(const std::string& codec, Delivered& out, unsigned clock = 90000,
                                  std::map<std::string, std::string> fmtp = {})
{
    auto s = RtpSource::create(codec, clock, fmtp);
    s->set_frame_handler([&out](const uint8_t* b, unsigned n, unsigned, uint64_t t) {
        out.units.emplace_back(b, b + n);
        out.times.push_back(t);
    });
    return s;
}

Bytes rtp(uint16_t seq, uint32_t ts, const Bytes& payload, bool marker = false, uint8_t pt = 96)
{
    Bytes p = {0x80, static_cast<uint8_t>((marker ? 0x80 : 0) | pt), static_cast<uint8_t>(seq >> 8),
               static_cast<uint8_t>(seq), static_cast<uint8_t>(ts >> 24), static_cast<uint8_t>(ts >> 16),
               static_cast<uint8_t>(ts >> 8), static_cast<uint8_t>(ts), 0x12, 0x34, 0x56, 0x78};
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

Bytes nal(uint8_t header, size_t size, uint8_t fill)
{
    Bytes n(size, fill);
    n[0] = header;
    return n;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes be16(size_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

} // namespace

TEST(RtpPayloads, H264AggregatesFragmentsAndLosses)
{
    Delivered d;
    auto s = source("H264", d);
    const uint64_t now = 1000000000000ull;
    Bytes sps = nal(0x67, 12, 0x11), pps = nal(0x68, 5, 0x22), idr = nal(0x65, 4000, 0x33), p = nal(0x41, 300, 0x44);
    uint16_t seq = 100;
    // STAP-A with SPS and PPS
    EXPECT_TRUE(s->on_rtp(rtp(seq++, 0, cat({{0x18}, be16(sps.size()), sps, be16(pps.size()), pps})).data(), 0 + 12 +
                              1 + 2 + sps.size() + 2 + pps.size(), now));
    // FU-A in three parts
    Bytes body(idr.begin() + 1, idr.end());
    for (int i = 0; i < 3; ++i) {
        size_t a = i * body.size() / 3, b = (i + 1) * body.size() / 3;
        uint8_t fu = static_cast<uint8_t>((i == 0 ? 0x80 : 0) | (i == 2 ? 0x40 : 0) | 5);
        Bytes part = cat({{static_cast<uint8_t>(0x60 | 28), fu}, Bytes(body.begin() + a, body.begin() + b)});
        Bytes pkt = rtp(seq++, 0, part, i == 2);
        EXPECT_TRUE(s->on_rtp(pkt.data(), pkt.size(), now));
    }
    // A fragmented unit that loses its middle part is dropped; the next unit arrives.
    for (int i : {0, 2}) {
        uint8_t fu = static_cast<uint8_t>((i == 0 ? 0x80 : 0) | (i == 2 ? 0x40 : 0) | 1);
        Bytes pkt = rtp(static_cast<uint16_t>(seq + i), 3600, cat({{0x5C, fu}, Bytes(200, 0x55)}));
        s->on_rtp(pkt.data(), pkt.size(), now);
    }
    seq += 3;
    Bytes single = rtp(seq++, 7200, p, true);
    s->on_rtp(single.data(), single.size(), now);
    // An aggregate announcing more than it carries stops at that unit.
    Bytes bad = rtp(seq++, 7200, cat({{0x18}, be16(pps.size()), pps, be16(500), Bytes(20, 0x66)}));
    s->on_rtp(bad.data(), bad.size(), now);

    ASSERT_EQ(d.units.size(), 5u);
    EXPECT_EQ(d.units[0], sps);
    EXPECT_EQ(d.units[1], pps);
    EXPECT_EQ(d.units[2], idr);
    EXPECT_EQ(d.units[3], p);
    EXPECT_EQ(d.units[4], pps);
    // Times: the first packet's arrival, then the RTP clock (3600 ticks at 90 kHz = 40 ms).
    EXPECT_EQ(d.times[0], now);
    EXPECT_EQ(d.times[3], now + 80000);

    // Not RTP: wrong version, an extension beyond the packet, padding beyond it.
    Bytes v1 = rtp(1, 0, p);
    v1[0] = 0x40;
    EXPECT_FALSE(s->on_rtp(v1.data(), v1.size(), now));
    Bytes ext = rtp(seq, 0, {0, 0, 0, 200});
    ext[0] |= 0x10;
    EXPECT_FALSE(s->on_rtp(ext.data(), ext.size(), now));
    Bytes pad = rtp(seq, 0, {0x41, 1, 2, 60});
    pad[0] |= 0x20;
    EXPECT_FALSE(s->on_rtp(pad.data(), pad.size(), now));
    EXPECT_FALSE(s->on_rtp(pad.data(), 8, now));
    // A packet with a contributing source, an extension and padding carries its unit.
    Bytes full = {0xB1, 0x60, 0x10, 0x00, 0, 0, 0x1C, 0x20, 1, 2, 3, 4, 9, 9, 9, 9, 0xBE, 0xDE, 0, 1, 7, 7, 7, 7};
    Bytes withPad = cat({full, p, {0, 0, 3}});
    withPad[2] = static_cast<uint8_t>((seq + 5) >> 8);
    withPad[3] = static_cast<uint8_t>(seq + 5);
    ASSERT_TRUE(s->on_rtp(withPad.data(), withPad.size(), now));
    EXPECT_EQ(d.units.back(), p);
}

TEST(RtpPayloads, H265AggregatesAndFragments)
{
    Delivered d;
    auto s = source("H265", d);
    Bytes vps = {0x40, 0x01, 0x0C, 0x01}, sps = {0x42, 0x01, 0x01, 0x01, 0x60};
    Bytes idr = nal(0x26, 3000, 0x77);
    idr[1] = 0x01;
    Bytes ap = rtp(1, 0, cat({{0x60, 0x01}, be16(vps.size()), vps, be16(sps.size()), sps}));
    s->on_rtp(ap.data(), ap.size(), 1);
    Bytes body(idr.begin() + 2, idr.end());
    for (int i = 0; i < 2; ++i) {
        size_t a = i * body.size() / 2, b = (i + 1) * body.size() / 2;
        uint8_t fu = static_cast<uint8_t>((i == 0 ? 0x80 : 0x40) | 19);
        Bytes pkt = rtp(static_cast<uint16_t>(2 + i), 0,
                        cat({{static_cast<uint8_t>(49 << 1), 0x01, fu}, Bytes(body.begin() + a, body.begin() + b)}),
                        i == 1);
        s->on_rtp(pkt.data(), pkt.size(), 1);
    }
    ASSERT_EQ(d.units.size(), 3u);
    EXPECT_EQ(d.units[0], vps);
    EXPECT_EQ(d.units[1], sps);
    EXPECT_EQ(d.units[2], idr);
}

TEST(RtpPayloads, AacAccessUnitsAndSimpleAudio)
{
    std::map<std::string, std::string> fmtp = {{"sizelength", "13"}, {"indexlength", "3"}, {"indexdeltalength", "3"}};
    Delivered d;
    auto s = source("MPEG4-GENERIC", d, 16000, fmtp);
    Bytes a1(200, 0xA1), a2(150, 0xA2), big(3000, 0xB0);
    auto header = [](size_t size) { return be16(size << 3); };
    // Two access units behind two AU headers (32 bits of headers).
    Bytes two = rtp(1, 0, cat({be16(32), header(a1.size()), header(a2.size()), a1, a2}), true);
    s->on_rtp(two.data(), two.size(), 5);
    // One access unit over two packets.
    Bytes f1 = rtp(2, 1024, cat({be16(16), header(big.size()), Bytes(big.begin(), big.begin() + 1400)}));
    Bytes f2 = rtp(3, 1024, cat({be16(16), header(big.size()), Bytes(big.begin() + 1400, big.end())}), true);
    s->on_rtp(f1.data(), f1.size(), 5);
    s->on_rtp(f2.data(), f2.size(), 5);
    // A header announcing more than the last packet holds: nothing.
    Bytes lie = rtp(4, 2048, cat({be16(16), header(900), Bytes(100, 0xCC)}), true);
    s->on_rtp(lie.data(), lie.size(), 5);
    // Headers longer than the packet: nothing.
    Bytes lie2 = rtp(5, 3072, cat({be16(4000), Bytes(10, 0xCC)}), true);
    s->on_rtp(lie2.data(), lie2.size(), 5);
    ASSERT_EQ(d.units.size(), 3u);
    EXPECT_EQ(d.units[0], a1);
    EXPECT_EQ(d.units[1], a2);
    EXPECT_EQ(d.units[2], big);
    EXPECT_EQ(d.times[2], 5u + 64000); // 1024 samples at 16 kHz

    Delivered g;
    auto g726 = source("G726-32", g, 8000);
    Bytes pkt = rtp(9, 0, Bytes(80, 0x5A), false, 97);
    g726->on_rtp(pkt.data(), pkt.size(), 1);
    ASSERT_EQ(g.units.size(), 1u);
    EXPECT_EQ(g.units[0], Bytes(80, 0x5A));
}

TEST(RtpPayloads, RtcpReportsAndTimesFromSenderReports)
{
    Delivered d;
    auto s = source("PCMU", d, 8000);
    for (uint16_t seq : {10, 11, 13, 14}) { // 12 lost
        Bytes pkt = rtp(seq, seq * 160u, Bytes(160, 0xFF), false, 0);
        s->on_rtp(pkt.data(), pkt.size(), 2000000);
    }
    // Sender report: NTP 2208988800 + 100 s at RTP time 0.
    s->on_sender_report(2208988800u + 100, 0x80000000u, 0, 3000000);
    Bytes after = rtp(15, 8000, Bytes(160, 0xFF), false, 0);
    s->on_rtp(after.data(), after.size(), 3000000);
    EXPECT_EQ(d.times.back(), 101500000u) << "100.5 s plus one second of samples";
    std::vector<uint8_t> rr = rtcp_receiver_report(0xCAFE, s.get(), 3500000, true, "zt@test");
    RtcpInfo info;
    ASSERT_TRUE(rtcp_parse(rr.data(), rr.size(), info));
    EXPECT_TRUE(info.bye);
    EXPECT_FALSE(info.senderReport);
    ASSERT_GE(rr.size(), 32u);
    EXPECT_EQ(rr[1], 201);
    EXPECT_EQ(rr[0] & 0x1F, 1);
    const uint8_t* block = rr.data() + 8;
    EXPECT_EQ((block[4] << 24 | block[5] << 16 | block[6] << 8 | block[7]) & 0xFFFFFF, 1) << "one lost";
    EXPECT_EQ(block[10] << 8 | block[11], 15) << "highest sequence";
    EXPECT_EQ(block[18], 0x80) << "middle of the report's NTP time";
    uint32_t dlsr = uint32_t(block[20] << 24 | block[21] << 16 | block[22] << 8 | block[23]);
    EXPECT_EQ(dlsr, 32768u) << "half a second in 1/65536 s";
}

TEST(RtpPayloads, JpegTablesFromTheQuality)
{
    uint8_t t[128];
    jpeg_make_tables(50, t);
    EXPECT_EQ(t[0], 16);
    EXPECT_EQ(t[63], 99);
    EXPECT_EQ(t[64], 17);
    jpeg_make_tables(90, t);
    EXPECT_EQ(t[0], 3); // (16 * 20 + 50) / 100
    std::vector<uint8_t> h = jpeg_headers(1, 40, 30, t, 128, 0, 0);
    // SOI, two DQT, SOF0 with 320 x 240 and 2x2 luma sampling, four DHT, SOS.
    ASSERT_GT(h.size(), 600u);
    EXPECT_EQ(h[0], 0xFF);
    EXPECT_EQ(h[1], 0xD8);
    size_t sof = 0;
    for (size_t k = 0; k + 12 < h.size() && !sof; ++k)
        if (h[k] == 0xFF && h[k + 1] == 0xC0)
            sof = k;
    ASSERT_GT(sof, 0u);
    EXPECT_EQ(h[sof + 5] << 8 | h[sof + 6], 240);
    EXPECT_EQ(h[sof + 7] << 8 | h[sof + 8], 320);
    EXPECT_EQ(h[sof + 11], 0x22);
    EXPECT_EQ(h[h.size() - 14], 0xFF);
    EXPECT_EQ(h[h.size() - 13], 0xDA);
}

// --- frames ---------------------------------------------------------------

namespace {

struct Frames {
    std::vector<Bytes> frames;
    std::vector<int> statuses;
    std::shared_ptr<onvifStream> stream;
    Frames()
    {
        stream = onvifStream::create_for_frames([this](Bytes&& f) { frames.push_back(std::move(f)); },
                                                [this](int s) { statuses.push_back(s); });
    }
    void unit(const char* medium, const char* codec, const Bytes& u, uint64_t t = 1000, unsigned w = 0,
              unsigned h = 0, unsigned fps = 0)
    {
        onvifStream::Unit sub{medium, codec, w, h, fps};
        stream->stream_callback(sub, u.data(), static_cast<unsigned>(u.size()), t);
    }
};

__ZT_FRAME_S__ head(const Bytes& f)
{
    __ZT_FRAME_S__ h;
    std::memcpy(&h, f.data(), 40);
    return h;
}

size_t start_codes(const Bytes& f)
{
    size_t n = 0;
    for (size_t i = 40; i + 4 <= f.size(); ++i)
        if (f[i] == 0 && f[i + 1] == 0 && f[i + 2] == 0 && f[i + 3] == 1)
            ++n;
    return n;
}

// The NAL units (without start codes) of an x264 stream.
std::vector<Bytes> x264_units(int w, int h, int frames, int gop)
{
    std::string es = zt_test::make_elementary_stream(zt_test::media_spec(zt_test::Codec::H264, w, h, frames, gop));
    std::vector<uint8_t> b = zt_test::read_file(es);
    std::vector<Bytes> out;
    auto nals = zt_test::find_nals(b);
    for (size_t i = 0; i < nals.size(); ++i) {
        size_t end = i + 1 < nals.size() ? nals[i + 1].start : b.size();
        out.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(nals[i].payload),
                         b.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return out;
}

} // namespace

TEST(PreviewFrames, H264UnitsGatherIntoNumberedFrames)
{
    std::vector<Bytes> units = x264_units(320, 240, 3, 3);
    std::vector<Bytes> sps, pps, idr, slices;
    for (const Bytes& u : units) {
        int t = u[0] & 0x1F;
        (t == 7 ? sps : t == 8 ? pps : t == 5 ? idr : t == 1 ? slices : sps).push_back(u);
    }
    ASSERT_GE(slices.size(), 2u);
    Frames f;
    f.stream->set_picture_values(704, 576, 0);
    // A slice before the first key frame is not handed out alone.
    f.unit("video", "H264", slices[0]);
    EXPECT_TRUE(f.frames.empty());
    f.unit("video", "H264", sps[0]);
    f.unit("video", "H264", pps[0]);
    f.unit("video", "H264", idr[0], 2000);
    f.unit("video", "H264", slices[0], 3000);
    f.unit("audio", "PCMU", Bytes(160, 0x7F), 3500);
    f.unit("video", "H264", sps[0], 4000);   // gathered in front of the next slice,
    f.unit("audio", "PCMA", Bytes(80, 0x55)); // and an audio frame between does not lose it
    f.unit("video", "H264", slices[1], 4000);
    ASSERT_EQ(f.frames.size(), 5u);
    auto i = head(f.frames[0]);
    EXPECT_EQ(i.FrameType, 'I');
    EXPECT_EQ(i.Codec, ZT_VCODEC_H264);
    EXPECT_EQ(i.FrameNo, 1);
    EXPECT_EQ(start_codes(f.frames[0]), 4u);
    EXPECT_EQ(i.VideoHead.Width, 320) << "the key frame's parameter set replaces the query's size";
    EXPECT_EQ(i.VideoHead.Height, 240);
    EXPECT_EQ(i.VideoHead.FrameRate, 25);
    EXPECT_EQ(i.VideoHead.Reserved, 1);
    EXPECT_EQ(i.Time, 2000u);
    EXPECT_EQ(i.Pts, 2000u);
    EXPECT_EQ(i.FrameSize, f.frames[0].size() - 40);
    auto p = head(f.frames[1]);
    EXPECT_EQ(p.FrameType, 'P');
    EXPECT_EQ(p.FrameNo, 2);
    EXPECT_EQ(start_codes(f.frames[1]), 1u);
    auto a = head(f.frames[2]);
    EXPECT_EQ(a.FrameType, 'A');
    EXPECT_EQ(a.Codec, ZT_ACODEC_PCMU);
    EXPECT_EQ(a.FrameSize, 160u);
    EXPECT_EQ(a.AudioHead.SampleRate, 8000u);
    EXPECT_EQ(a.AudioHead.Channels, 1);
    EXPECT_EQ(a.AudioHead.BitsPerSample, 16);
    EXPECT_EQ(a.AudioHead.PackLen, 160);
    EXPECT_EQ(a.FrameNo, 2) << "the last video number";
    EXPECT_EQ(head(f.frames[3]).Codec, ZT_ACODEC_PCMA);
    auto p2 = head(f.frames[4]);
    EXPECT_EQ(p2.FrameNo, 3);
    EXPECT_EQ(start_codes(f.frames[4]), 2u);
    EXPECT_TRUE(f.statuses.empty());
}

TEST(PreviewFrames, PictureValuesAudioCodecsAndRefusals)
{
    std::vector<Bytes> units = x264_units(1920, 1080, 1, 1);
    {
        SCOPED_TRACE("1080p: 1088 coded reads as 1080; SDP frame rate");
        Frames f;
        for (const Bytes& u : units)
            f.unit("video", "H264", u, 1, 0, 0, 30);
        ASSERT_FALSE(f.frames.empty());
        EXPECT_EQ(head(f.frames[0]).VideoHead.Height, 1080);
        EXPECT_EQ(head(f.frames[0]).VideoHead.FrameRate, 30);
    }
    {
        SCOPED_TRACE("no frame rate in the SDP: the query's, else 25");
        Frames f;
        f.stream->set_picture_values(0, 0, 15);
        for (const Bytes& u : units)
            f.unit("video", "H264", u);
        ASSERT_FALSE(f.frames.empty());
        EXPECT_EQ(head(f.frames[0]).VideoHead.FrameRate, 15);
    }
    {
        SCOPED_TRACE("a key frame without a parameter set is dropped with 203");
        Frames f;
        for (const Bytes& u : units)
            if ((u[0] & 0x1F) == 5)
                f.unit("video", "H264", u);
        EXPECT_TRUE(f.frames.empty());
        EXPECT_EQ(f.statuses, std::vector<int>{203});
    }
    {
        SCOPED_TRACE("JPEG pictures are key frames; SDP size");
        Frames f;
        Bytes jpeg = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
        f.unit("video", "JPEG", jpeg, 1, 320, 240);
        f.unit("video", "JPEG", jpeg, 2, 320, 240);
        ASSERT_EQ(f.frames.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            auto h = head(f.frames[k]);
            EXPECT_EQ(h.FrameType, 'I');
            EXPECT_EQ(h.Codec, ZT_VCODEC_JPEG_RTP);
            EXPECT_EQ(h.FrameNo, k + 1);
            EXPECT_EQ(h.VideoHead.Width, 320);
            EXPECT_EQ(Bytes(f.frames[k].begin() + 40, f.frames[k].end()), jpeg);
        }
    }
    {
        SCOPED_TRACE("audio codec names");
        struct Name {
            const char* codec;
            int number;
        } names[] = {{"PCMA", 1}, {"PCMU", 2}, {"DVI4", 3}, {"G726-16", 4}, {"G726-24", 5}, {"G726-32", 6},
                     {"G726-40", 7}, {"GSM", 27}, {"G722", 30}, {"MPEG4-GENERIC", 10}, {"L16", 10}};
        Frames f;
        for (const Name& n : names)
            f.unit("audio", n.codec, Bytes(20, 1));
        ASSERT_EQ(f.frames.size(), sizeof names / sizeof names[0]);
        for (size_t k = 0; k < f.frames.size(); ++k) {
            EXPECT_EQ(head(f.frames[k]).Codec, names[k].number) << names[k].codec;
            EXPECT_EQ(head(f.frames[k]).AudioHead.SampleRate, 8000u);
        }
        f.unit("application", "VND.ONVIF.METADATA", Bytes(20, 1));
        f.unit("video", "MP4V-ES", Bytes(20, 1));
        EXPECT_EQ(f.frames.size(), sizeof names / sizeof names[0]);
    }
    {
        SCOPED_TRACE("H.265 kinds outside the accepted ones drop what was gathered");
        Frames f;
        f.unit("video", "H265", {0x40, 0x01, 0x0C}); // VPS, gathered
        f.unit("video", "H265", {0x28, 0x01, 0xAF}); // IDR_N_LP
        f.unit("video", "H265", {0x46, 0x01, 0x50}); // access unit delimiter
        EXPECT_TRUE(f.frames.empty());
        EXPECT_EQ(f.statuses, (std::vector<int>{203, 203}));
    }
    {
        SCOPED_TRACE("a frame beyond 4 MiB is dropped; gathering starts again");
        Frames f;
        for (const Bytes& u : units)
            f.unit("video", "H264", u);
        size_t before = f.frames.size();
        Bytes sei = nal(0x06, 1048576 - 100, 0x01);
        for (int k = 0; k < 5; ++k) // the fifth passes 4 MiB
            f.unit("video", "H264", sei);
        EXPECT_EQ(f.statuses, std::vector<int>{203});
        Bytes slice = nal(0x41, 100, 0x9A);
        f.unit("video", "H264", slice);
        ASSERT_EQ(f.frames.size(), before + 1);
        EXPECT_EQ(f.frames.back().size(), 40u + 4 + 100)
            << "only the slice behind the dropped units";
    }
}
