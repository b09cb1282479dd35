#include "rtsp/media_session.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

struct StaticType {
    unsigned pt;
    const char* name;
    unsigned clock;
    unsigned channels;
};
// RFC 3551 payload types that need no rtpmap line.
const StaticType kStatic[] = {{0, "PCMU", 8000, 1},   {3, "GSM", 8000, 1},    {4, "G723", 8000, 1},
                              {5, "DVI4", 8000, 1},   {6, "DVI4", 16000, 1},  {7, "LPC", 8000, 1},
                              {8, "PCMA", 8000, 1},   {9, "G722", 8000, 1},   {10, "L16", 44100, 2},
                              {11, "L16", 44100, 1},  {14, "MPA", 90000, 1},  {15, "G728", 8000, 1},
                              {18, "G729", 8000, 1},  {26, "JPEG", 90000, 1}, {32, "MPV", 90000, 1},
                              {33, "MP2T", 90000, 1}, {34, "H263", 90000, 1}};

std::string trim(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool starts_with(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

unsigned to_uint(const std::string& s)
{
    unsigned long v = std::strtoul(s.c_str(), nullptr, 10);
    return v > 0xFFFFFFFFul ? 0 : static_cast<unsigned>(v);
}

} // namespace

std::string MediaSubsession::fmtp(const std::string& key) const
{
    auto it = m_fmtp.find(key);
    return it == m_fmtp.end() ? std::string() : it->second;
}

bool MediaSubsession::initiate()
{
    if (m_source)
        return true;
    if (m_protocol.compare(0, 7, "RTP/AVP") != 0 || m_codec.empty())
        return false;
    m_source = RtpSource::create(m_codec, m_clock, m_fmtp);
    return m_source != nullptr;
}

std::unique_ptr<MediaSession> MediaSession::createNew(const std::string& sdp, std::string& error)
{
    if (sdp.find("v=") == std::string::npos) {
        error = "no SDP description";
        return nullptr;
    }
    std::unique_ptr<MediaSession> session(new MediaSession);
    std::istringstream in(sdp);
    std::string line;
    MediaSubsession* cur = nullptr;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.size() < 2 || line[1] != '=')
            continue;
        if (starts_with(line, "m=")) {
            std::istringstream m(line.substr(2));
            std::string medium, port, proto, fmt;
            if (!(m >> medium >> port >> proto >> fmt)) {
                error = "unreadable m= line: " + line;
                return nullptr;
            }
            session->m_subs.emplace_back(new MediaSubsession);
            cur = session->m_subs.back().get();
            cur->m_medium = lower(medium);
            cur->m_protocol = upper(proto);
            cur->m_payloadType = to_uint(fmt);
            for (const StaticType& t : kStatic)
                if (t.pt == cur->m_payloadType) {
                    cur->m_codec = t.name;
                    cur->m_clock = t.clock;
                    cur->m_channels = t.channels;
                }
            continue;
        }
        if (!starts_with(line, "a="))
            continue;
        std::string attr = line.substr(2);
        if (starts_with(attr, "control:")) {
            std::string v = trim(attr.substr(8));
            (cur ? cur->m_control : session->m_control) = v;
            continue;
        }
        if (!cur)
            continue;
        if (starts_with(attr, "rtpmap:")) {
            std::istringstream r(attr.substr(7));
            unsigned pt = 0;
            std::string enc;
            if (!(r >> pt >> enc) || pt != cur->m_payloadType)
                continue;
            std::size_t s1 = enc.find('/');
            cur->m_codec = upper(enc.substr(0, s1));
            if (s1 != std::string::npos) {
                std::size_t s2 = enc.find('/', s1 + 1);
                cur->m_clock = to_uint(enc.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1));
                cur->m_channels = s2 == std::string::npos ? 1 : to_uint(enc.substr(s2 + 1));
            }
        } else if (starts_with(attr, "fmtp:")) {
            std::string rest = attr.substr(5);
            std::size_t sp = rest.find(' ');
            if (sp == std::string::npos || to_uint(rest.substr(0, sp)) != cur->m_payloadType)
                continue;
            std::istringstream f(rest.substr(sp + 1));
            std::string kv;
            while (std::getline(f, kv, ';')) {
                kv = trim(kv);
                std::size_t eq = kv.find('=');
                if (eq == std::string::npos)
                    cur->m_fmtp[lower(kv)] = "";
                else
                    cur->m_fmtp[lower(trim(kv.substr(0, eq)))] = trim(kv.substr(eq + 1));
            }
        } else if (starts_with(attr, "framerate:") || starts_with(attr, "x-framerate:")) {
            double fps = std::atof(attr.substr(attr.find(':') + 1).c_str());
            cur->m_fps = fps > 0 && fps < 1000 ? static_cast<unsigned>(fps + 0.5) : 0;
        } else if (starts_with(attr, "x-dimensions:")) {
            unsigned w = 0, h = 0;
            if (std::sscanf(attr.c_str() + 13, "%u,%u", &w, &h) == 2) {
                cur->m_width = w;
                cur->m_height = h;
            }
        } else if (starts_with(attr, "framesize:")) {
            unsigned pt = 0, w = 0, h = 0;
            if (std::sscanf(attr.c_str() + 10, "%u %u-%u", &pt, &w, &h) == 3 && pt == cur->m_payloadType) {
                cur->m_width = w;
                cur->m_height = h;
            }
        }
    }
    return session;
}

streamSink* streamSink::createNew(MediaSubsession& subsession, const std::string& streamId)
{
    return new streamSink(subsession, streamId);
}

streamSink::~streamSink() { stopPlaying(); }

void streamSink::startPlaying(RtpSource& source, std::function<void()> afterPlaying)
{
    m_source = &source;
    source.set_frame_handler([this](const uint8_t* b, unsigned n, unsigned cut, uint64_t t) {
        afterGettingFrame(b, n, cut, t);
    });
    source.set_closure_handler(std::move(afterPlaying));
}

void streamSink::stopPlaying()
{
    if (m_source)
        m_source->stop_getting_frames();
    m_source = nullptr;
}

void streamSink::afterGettingFrame(const uint8_t* bytes, unsigned size, unsigned truncated, uint64_t time)
{
    m_streamTime = time;
    if (m_streamCall) {
        StreamCall f = m_streamCall; // the call may close this sink
        f(m_subsession, bytes, size, truncated, time);
    }
}
