// RTP receivers of one subsession: sequence and timing bookkeeping for the
// RTCP receiver reports, presentation times (from the first packet, then
// from the sender reports), and the payload formats turned back into one
// unit per delivery: an H.264/H.265 NAL unit without start code, a whole
// JPEG picture with its headers rebuilt, one AAC access unit, or one audio
// packet. Lengths announced by the peer are checked against what arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The largest unit a source hands on (the sink's buffer).
constexpr unsigned kMaxFrameSize = 1048576;

class RtpSource {
public:
    // bytes, size, bytes cut off, presentation time in microseconds
    using FrameHandler = std::function<void(const uint8_t*, unsigned, unsigned, uint64_t)>;

    // `codec` upper case as in the SDP; `fmtp` keys lower case.
    static std::unique_ptr<RtpSource> create(const std::string& codec, unsigned clockRate,
                                             const std::map<std::string, std::string>& fmtp);
    virtual ~RtpSource() = default;

    void set_frame_handler(FrameHandler h) { m_onFrame = std::move(h); }
    void set_closure_handler(std::function<void()> h) { m_onClosure = std::move(h); }
    void stop_getting_frames() { m_onFrame = nullptr; m_onClosure = nullptr; }
    // The source ended (connection gone): its closure handler runs once.
    void handle_closure();

    // One RTP packet; false when it is not a valid RTP packet.
    bool on_rtp(const uint8_t* packet, std::size_t length, uint64_t now_us);
    void on_sender_report(uint32_t ntpSec, uint32_t ntpFrac, uint32_t rtpTime, uint64_t now_us);

    // Receiver report block for this source (24 bytes), false before any packet.
    bool report_block(uint8_t out[24], uint64_t now_us);
    bool have_packets() const { return m_received > 0; }
    uint32_t ssrc() const { return m_ssrc; }
    uint64_t packets() const { return m_received; }
    bool synchronized() const { return m_haveSR; }
    // Of the unit being delivered: its RTP time stamp, and whether it ends
    // its access unit (the marker bit of its packet, on the packet's last unit).
    uint32_t unit_rtp_time() const { return m_unitRtpTime; }
    bool unit_ends_access_unit() const { return m_unitEnds; }

protected:
    explicit RtpSource(unsigned clockRate) : m_clock(clockRate ? clockRate : 90000) {}
    // `lost` is true when packets are missing before this one.
    virtual void depacketize(const uint8_t* payload, std::size_t length, bool marker, bool lost, uint64_t pts) = 0;
    // `last`: no further unit of the packet follows this one.
    void deliver(const uint8_t* bytes, std::size_t size, uint64_t pts, bool last = true);

private:
    uint64_t presentation_time(uint32_t rtpTime, uint64_t now_us);

    FrameHandler m_onFrame;
    uint32_t m_unitRtpTime = 0;
    bool m_packetMarker = false;
    bool m_unitEnds = false;
    std::function<void()> m_onClosure;
    unsigned m_clock;
    // sequence bookkeeping (RFC 3550 appendix A)
    bool m_started = false;
    uint32_t m_ssrc = 0;
    uint16_t m_maxSeq = 0;
    uint32_t m_cycles = 0;
    uint32_t m_baseSeq = 0;
    uint64_t m_received = 0;
    uint64_t m_expectedPrior = 0, m_receivedPrior = 0;
    double m_jitter = 0;
    int64_t m_lastTransit = 0;
    bool m_haveTransit = false;
    // timing
    bool m_haveBase = false;
    uint32_t m_baseRtp = 0;
    uint64_t m_baseUs = 0;
    bool m_haveSR = false;
    uint32_t m_srRtp = 0;
    uint64_t m_srUs = 0;
    uint32_t m_lsr = 0;        // middle 32 bits of the last report's NTP time
    uint64_t m_lsrArrival = 0; // when it arrived, microseconds
};

// Builds the receiver report (with SDES CNAME) of our sources; `bye` adds a
// BYE. Returns the compound packet.
std::vector<uint8_t> rtcp_receiver_report(uint32_t ourSsrc, RtpSource* source, uint64_t now_us, bool bye,
                                          const std::string& cname);

// What one RTCP compound packet said.
struct RtcpInfo {
    bool senderReport = false;
    uint32_t ntpSec = 0, ntpFrac = 0, rtpTime = 0;
    bool bye = false;
};
bool rtcp_parse(const uint8_t* data, std::size_t length, RtcpInfo& info);

// The JPEG headers (SOI to SOS) of RFC 2435 for a picture in 8-pixel units.
std::vector<uint8_t> jpeg_headers(unsigned type, unsigned width8, unsigned height8, const uint8_t* qtables,
                                  unsigned qtableLength, unsigned precision, unsigned restartInterval);
// The quantisation tables (luma then chroma, zig-zag order) of a Q factor.
void jpeg_make_tables(int q, uint8_t out[128]);
