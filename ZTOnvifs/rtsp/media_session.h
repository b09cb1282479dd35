// A media session built from an SDP description: one subsession per "m="
// line with its codec, clock, control path, format parameters and picture
// values, and, once initiated, its RTP receiver and the sink it feeds.
#pragma once

#include "rtsp/rtp_source.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class streamSink;
class streamClient;

class MediaSubsession {
public:
    const std::string& mediumName() const { return m_medium; }
    const std::string& codecName() const { return m_codec; }
    const std::string& protocolName() const { return m_protocol; }
    const std::string& controlPath() const { return m_control; }
    unsigned rtpPayloadFormat() const { return m_payloadType; }
    unsigned rtpTimestampFrequency() const { return m_clock; }
    unsigned numChannels() const { return m_channels; }
    unsigned videoWidth() const { return m_width; }
    unsigned videoHeight() const { return m_height; }
    unsigned videoFPS() const { return m_fps; }
    // Format parameter by lower-case name; empty when absent.
    std::string fmtp(const std::string& key) const;
    const std::map<std::string, std::string>& fmtps() const { return m_fmtp; }

    // Creates the RTP receiver; false for a subsession we cannot receive.
    bool initiate();
    RtpSource* readSource() const { return m_source.get(); }
    // Over RTSP's TCP connection there are no client ports; kept for the logs.
    unsigned clientPortNum() const { return 0; }
    bool rtcpIsMuxed() const { return false; }
    bool hasRtcp() const { return m_source != nullptr; }

    streamSink* sink = nullptr;
    streamClient* miscPtr = nullptr;
    // Interleaved channels from the SETUP answer; -1 before.
    int rtpChannel = -1;
    int rtcpChannel = -1;
    std::string sessionId;
    std::function<void()> byeHandler;

private:
    friend class MediaSession;
    std::string m_medium, m_codec, m_protocol, m_control;
    unsigned m_payloadType = 0, m_clock = 0, m_channels = 1;
    unsigned m_width = 0, m_height = 0, m_fps = 0;
    std::map<std::string, std::string> m_fmtp;
    std::unique_ptr<RtpSource> m_source;
};

class MediaSession {
public:
    // Null when the text holds no SDP ("v=" missing or an unreadable m= line).
    static std::unique_ptr<MediaSession> createNew(const std::string& sdp, std::string& error);
    const std::string& controlPath() const { return m_control; }
    std::vector<std::unique_ptr<MediaSubsession>>& subsessions() { return m_subs; }
    bool hasSubsessions() const { return !m_subs.empty(); }

private:
    std::string m_control;
    std::vector<std::unique_ptr<MediaSubsession>> m_subs;
};

class MediaSubsessionIterator {
public:
    explicit MediaSubsessionIterator(MediaSession& s) : m_session(s) {}
    MediaSubsession* next()
    {
        auto& v = m_session.subsessions();
        return m_pos < v.size() ? v[m_pos++].get() : nullptr;
    }
    void reset() { m_pos = 0; }

private:
    MediaSession& m_session;
    std::size_t m_pos = 0;
};

// Feeds every delivered unit to one function; the preview stream's sink.
class streamSink {
public:
    using StreamCall = std::function<void(MediaSubsession*, const uint8_t*, unsigned, unsigned, uint64_t)>;
    static streamSink* createNew(MediaSubsession& subsession, const std::string& streamId);
    ~streamSink();
    void set_streamCall(StreamCall f) { m_streamCall = std::move(f); }
    uint64_t getStreamTime() const { return m_streamTime; }
    // Starts taking frames from the source; `afterPlaying` runs when the
    // source closes.
    void startPlaying(RtpSource& source, std::function<void()> afterPlaying);
    void stopPlaying();

private:
    streamSink(MediaSubsession& s, const std::string& id) : m_subsession(&s), m_streamId(id) {}
    void afterGettingFrame(const uint8_t* bytes, unsigned size, unsigned truncated, uint64_t time);
    MediaSubsession* m_subsession;
    std::string m_streamId;
    StreamCall m_streamCall;
    uint64_t m_streamTime = 0;
    RtpSource* m_source = nullptr;
};
