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
    std::vector<bool> ends;       // the unit ends its access unit
    std::vector<uint32_t> stamps; // its RTP time stamp
};

std::unique_ptr<RtpSource> source(const std::string& codec, Delivered& out, unsigned clock = 90000,
                                  std::map<std::string, std::string> fmtp = {})
{
    auto s = RtpSource::create(codec, clock, fmtp);
    RtpSource* raw = s.get();
    s->set_frame_handler([&out, raw](const uint8_t* b, unsigned n, unsigned, uint64_t t) {
        out.units.emplace_back(b, b + n);
        out.times.push_back(t);
        out.ends.push_back(raw->unit_ends_access_unit());
        out.stamps.push_back(raw->unit_rtp_time());
    });
    return s;
}

Bytes rtp(uint16_t seq, uint32_t ts, const Bytes& payload, bool marker = false, uint8_t pt = 96)
{
    Bytes p = {0x80, static_cast<uint8_t>((marker ? 0x80 : 0) | pt), static_cast<uint8_t>(seq >> 8),
               static_cast<uint8_t>(seq), static_cast<uint8_t>(ts >> 24), static_cast<uint8_t>(ts >> 16),
               static_cast<uint8_t>(ts >> 8), static_cast<uint8_t>(ts), 0x12, 0x34, 0x56, 0x78};
    p.reserve(p.size() + payload.size());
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
    // The marker bit ends the access unit on the last unit of its packet only.
    EXPECT_EQ(d.ends, (std::vector<bool>{false, false, true, true, false}));
    EXPECT_EQ(d.stamps, (std::vector<uint32_t>{0, 0, 0, 7200, 7200}));
    Bytes marked = rtp(seq++, 10800, cat({{0x18}, be16(sps.size()), sps, be16(pps.size()), pps}), true);
    s->on_rtp(marked.data(), marked.size(), now);
    ASSERT_EQ(d.units.size(), 7u);
    EXPECT_FALSE(d.ends[5]);
    EXPECT_TRUE(d.ends[6]);
    EXPECT_EQ(d.stamps[6], 10800u);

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
    EXPECT_EQ(d.ends, (std::vector<bool>{false, false, true}));
    // An aggregation packet with the marker: its last unit ends the access unit.
    Bytes marked = rtp(4, 3000, cat({{0x60, 0x01}, be16(vps.size()), vps, be16(sps.size()), sps}), true);
    s->on_rtp(marked.data(), marked.size(), 1);
    ASSERT_EQ(d.units.size(), 5u);
    EXPECT_EQ(d.ends, (std::vector<bool>{false, false, true, false, true}));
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
    // A unit as the RTP receiver hands it on: with its time stamp and the
    // marker of its packet (the time in microseconds follows the stamp).
    void rtp_unit(const char* codec, const Bytes& u, uint32_t stamp, bool marker, unsigned w = 0, unsigned h = 0,
                  unsigned fps = 0)
    {
        onvifStream::Unit sub{"video", codec, w, h, fps};
        sub.hasRtpTime = true;
        sub.rtpTime = stamp;
        sub.auEnd = marker;
        stream->stream_callback(sub, u.data(), static_cast<unsigned>(u.size()), 1000 + uint64_t(stamp) * 100 / 9);
    }
    std::string types() const
    {
        std::string t;
        for (const Bytes& f : frames)
            t += static_cast<char>(f[4]);
        return t;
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
    // A picture before the first key frame is not handed out alone.
    f.rtp_unit("H264", slices[0], 0, true);
    EXPECT_TRUE(f.frames.empty());
    f.rtp_unit("H264", sps[0], 3600, false);
    f.rtp_unit("H264", pps[0], 3600, false);
    f.rtp_unit("H264", idr[0], 3600, true);
    f.rtp_unit("H264", slices[0], 7200, true);
    f.unit("audio", "PCMU", Bytes(160, 0x7F), 3500);
    f.rtp_unit("H264", sps[0], 10800, false);  // gathered in front of the next slice,
    f.unit("audio", "PCMA", Bytes(80, 0x55)); // and an audio frame between does not lose it
    f.rtp_unit("H264", slices[1], 10800, true);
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
    EXPECT_EQ(i.Time, 41000u) << "the time of the key frame's own stamp";
    EXPECT_EQ(i.Pts, 41000u);
    EXPECT_EQ(i.FrameSize, f.frames[0].size() - 40);
    auto p = head(f.frames[1]);
    EXPECT_EQ(p.FrameType, 'P');
    EXPECT_EQ(p.FrameNo, 2);
    EXPECT_EQ(p.Time, 81000u);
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

namespace {

// A slice unit of `type` whose header begins with first_mb_in_slice 0 (or not).
Bytes slice(uint8_t header, bool first, uint8_t fill, size_t size = 40)
{
    Bytes n(size, fill);
    n[0] = header;
    n[1] = first ? 0x88 : 0x1C;
    return n;
}

Bytes h265_slice(uint8_t kind, bool first, uint8_t fill, size_t size = 40)
{
    Bytes n(size, fill);
    n[0] = static_cast<uint8_t>(kind << 1);
    n[1] = 0x01;
    n[2] = first ? 0xAF : 0x2F;
    return n;
}

// The parameter sets of an encoder's stream: H.264 SPS and PPS, or H.265 VPS, SPS and PPS.
std::vector<Bytes> parameter_sets(zt_test::Codec c, int w, int h)
{
    std::string es = zt_test::make_elementary_stream(zt_test::media_spec(c, w, h, 1, 1));
    std::vector<uint8_t> b = zt_test::read_file(es);
    std::vector<Bytes> out;
    auto nals = zt_test::find_nals(b);
    for (size_t i = 0; i < nals.size(); ++i) {
        size_t end = i + 1 < nals.size() ? nals[i + 1].start : b.size();
        Bytes u(b.begin() + static_cast<std::ptrdiff_t>(nals[i].payload), b.begin() + static_cast<std::ptrdiff_t>(end));
        int t = c == zt_test::Codec::H264 ? (u[0] & 0x1F) : ((u[0] >> 1) & 0x3F);
        if (c == zt_test::Codec::H264 ? (t == 7 || t == 8) : (t >= 32 && t <= 34))
            out.push_back(u);
    }
    return out;
}

} // namespace

// One frame per access unit whichever way the camera marks its end: the
// marker bit, a new time stamp, or (with neither) a unit that begins a new
// access unit or the first slice of a new picture.
TEST(PreviewFrames, OneFramePerAccessUnit)
{
    std::vector<Bytes> avc = parameter_sets(zt_test::Codec::H264, 640, 360);
    std::vector<Bytes> hevc = parameter_sets(zt_test::Codec::H265, 640, 360);
    ASSERT_EQ(avc.size(), 2u);
    ASSERT_EQ(hevc.size(), 3u);
    struct Step {
        Bytes unit;
        uint32_t stamp; // 0xFFFFFFFF: no RTP time (and no marker)
        bool marker;
    };
    const uint32_t none = 0xFFFFFFFFu;
    struct Case {
        const char* name;
        const char* codec;
        std::vector<Step> steps;
        const char* types;          // frame kinds handed out, in order
        std::vector<size_t> units;  // start-coded units per frame
    } cases[] = {
        {"four slices of a key picture, marker on the last", "H264",
         {{avc[0], 0, false}, {avc[1], 0, false}, {slice(0x65, true, 1), 0, false}, {slice(0x65, false, 2), 0, false},
          {slice(0x65, false, 3), 0, false}, {slice(0x65, false, 4), 0, true}, {slice(0x41, true, 5), 3600, false},
          {slice(0x41, false, 6), 3600, false}, {slice(0x41, false, 7), 3600, true}},
         "IP", {6, 3}},
        {"no marker: the next time stamp ends the picture", "H264",
         {{avc[0], 0, false}, {avc[1], 0, false}, {slice(0x65, true, 1), 0, false}, {slice(0x65, false, 2), 0, false},
          {slice(0x41, true, 3), 3600, false}, {slice(0x41, false, 4), 3600, false},
          {slice(0x41, true, 5), 7200, false}},
         "IP", {4, 2}},
        {"parameter sets between the slices of one picture", "H264",
         {{avc[0], 0, false}, {avc[1], 0, false}, {slice(0x65, true, 1), 0, false}, {avc[0], 0, false},
          {avc[1], 0, false}, {slice(0x65, false, 2), 0, true}},
         "I", {6}},
        {"no RTP time: a delimiter, an SEI or a first slice begins the next", "H264",
         {{avc[0], none, false}, {avc[1], none, false}, {slice(0x65, true, 1), none, false},
          {slice(0x65, false, 2), none, false}, {slice(0x41, true, 3), none, false},
          {slice(0x41, false, 4), none, false}, {{0x09, 0x10}, none, false}, {slice(0x41, true, 5), none, false},
          {{0x06, 0x05, 0x01, 0x00, 0x80}, none, false}},
         "IPP", {4, 2, 2}},
        {"H.265 IDR_N_LP in two slices, a suffix SEI, then CRA and trailing pictures", "H265",
         {{hevc[0], 0, false}, {hevc[1], 0, false}, {hevc[2], 0, false}, {h265_slice(20, true, 1), 0, false},
          {h265_slice(20, false, 2), 0, false}, {{0x50, 0x01, 0x05}, 0, true}, {h265_slice(1, true, 3), 3600, true},
          {{0x46, 0x01, 0x50}, 7200, false}, {h265_slice(21, true, 4), 7200, true},
          {h265_slice(8, true, 5), 10800, true},
          {h265_slice(0, true, 6), 14400, true}},
         "IPIPP", {6, 1, 2, 1, 1}},
        {"H.265 BLA and IDR_W_RADL are key frames too", "H265",
         {{hevc[0], 0, false}, {hevc[1], 0, false}, {hevc[2], 0, false}, {h265_slice(19, true, 1), 0, true},
          {h265_slice(16, true, 2), 3600, true}, {h265_slice(18, true, 3), 7200, true}},
         "III", {4, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames f;
        for (const Step& s : c.steps) {
            if (s.stamp == none)
                f.unit("video", c.codec, s.unit);
            else
                f.rtp_unit(c.codec, s.unit, s.stamp, s.marker);
        }
        EXPECT_EQ(f.types(), c.types);
        ASSERT_EQ(f.frames.size(), c.units.size());
        for (size_t k = 0; k < f.frames.size(); ++k) {
            auto h = head(f.frames[k]);
            EXPECT_EQ(start_codes(f.frames[k]), c.units[k]) << "frame " << k;
            EXPECT_EQ(h.FrameNo, static_cast<int32_t>(k + 1));
            EXPECT_EQ(h.VideoHead.Width, 640);
            EXPECT_EQ(h.VideoHead.Height, 360) << "the cropped size";
            EXPECT_EQ(h.FrameSize, f.frames[k].size() - 40);
        }
        EXPECT_TRUE(f.statuses.empty());
    }
}

TEST(PreviewFrames, PictureValuesAudioCodecsAndRefusals)
{
    std::vector<Bytes> units = x264_units(1920, 1080, 1, 1);
    {
        SCOPED_TRACE("1080p: 1088 coded reads as 1080; SDP frame rate");
        Frames f;
        for (size_t k = 0; k < units.size(); ++k)
            f.rtp_unit("H264", units[k], 0, k + 1 == units.size(), 0, 0, 30);
        ASSERT_FALSE(f.frames.empty());
        EXPECT_EQ(head(f.frames[0]).VideoHead.Height, 1080);
        EXPECT_EQ(head(f.frames[0]).VideoHead.FrameRate, 30);
    }
    {
        SCOPED_TRACE("no frame rate in the SDP: the query's, else 25");
        Frames f;
        f.stream->set_picture_values(0, 0, 15);
        for (size_t k = 0; k < units.size(); ++k)
            f.rtp_unit("H264", units[k], 0, k + 1 == units.size());
        ASSERT_FALSE(f.frames.empty());
        EXPECT_EQ(head(f.frames[0]).VideoHead.FrameRate, 15);
    }
    {
        SCOPED_TRACE("a key frame without a parameter set is dropped with 203");
        Frames f;
        for (const Bytes& u : units)
            if ((u[0] & 0x1F) == 5)
                f.rtp_unit("H264", u, 0, true);
        EXPECT_TRUE(f.frames.empty());
        EXPECT_EQ(f.statuses, std::vector<int>{203});
    }
    {
        SCOPED_TRACE("JPEG: the size of the picture's own frame header");
        Frames f;
        f.stream->set_picture_values(1920, 1080, 0);
        uint8_t tables[128];
        jpeg_make_tables(50, tables);
        Bytes jpeg = jpeg_headers(0, 80, 45, tables, 128, 0, 0);
        jpeg.insert(jpeg.end(), {0x12, 0x34, 0xFF, 0xD9});
        f.unit("video", "JPEG", jpeg, 1, 320, 240);
        ASSERT_EQ(f.frames.size(), 1u);
        EXPECT_EQ(head(f.frames[0]).VideoHead.Width, 640);
        EXPECT_EQ(head(f.frames[0]).VideoHead.Height, 360);
    }
    {
        SCOPED_TRACE("JPEG pictures are key frames; SDP size when the picture has no frame header");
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
        SCOPED_TRACE("an H.265 key frame without parameter sets is dropped with 203; unspecified kinds are skipped");
        Frames f;
        f.rtp_unit("H265", {0x28, 0x01, 0xAF}, 0, true); // IDR_N_LP alone
        f.rtp_unit("H265", {0x60, 0x01, 0x00}, 3600, false); // kind 48: not a unit of the stream
        EXPECT_TRUE(f.frames.empty());
        EXPECT_EQ(f.statuses, (std::vector<int>{203}));
    }
    {
        SCOPED_TRACE("a frame beyond 4 MiB is dropped; gathering starts again");
        Frames f;
        for (size_t k = 0; k < units.size(); ++k)
            f.rtp_unit("H264", units[k], 0, k + 1 == units.size());
        size_t before = f.frames.size();
        Bytes sei = nal(0x06, 1048576 - 100, 0x01);
        for (int k = 0; k < 5; ++k) // the fifth passes 4 MiB
            f.rtp_unit("H264", sei, 3600, false);
        EXPECT_EQ(f.statuses, std::vector<int>{203});
        Bytes slice = nal(0x41, 100, 0x9A);
        f.rtp_unit("H264", slice, 3600, true);
        ASSERT_EQ(f.frames.size(), before + 1);
        EXPECT_EQ(f.frames.back().size(), 40u + 4 + 100)
            << "only the slice behind the dropped units";
    }
}
