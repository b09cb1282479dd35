// Our RTSP 1.0 client: DESCRIBE (one more try after a 401, Basic or Digest),
// SETUP with RTP interleaved on the RTSP connection, PLAY, SET_PARAMETER,
// TEARDOWN, and RTCP (sender reports read for times, receiver reports sent,
// BYE passed on). It lives on the RTSP event loop's thread only; every
// handler runs there. Boost.Asio stays inside the .cpp.
#pragma once

#include "rtsp/media_session.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace boost { namespace asio { class io_context; } }

class onvifStream;

// The credentials and the last challenge of one stream.
class Authenticator {
public:
    Authenticator(const std::string& user, const std::string& password) : m_user(user), m_password(password) {}
    bool has_credentials() const { return !m_user.empty() || !m_password.empty(); }
    // Takes the WWW-Authenticate values of a 401; false when none is usable
    // or it is the challenge already answered.
    bool take_challenge(const std::vector<std::string>& values);
    // The Authorization header line for one request, empty before a challenge.
    std::string header(const std::string& method, const std::string& uri);
    bool answered() const { return m_scheme != None; }

private:
    enum Scheme { None, Basic, Digest };
    std::string m_user, m_password;
    Scheme m_scheme = None;
    std::string m_realm, m_nonce, m_opaque;
    bool m_qopAuth = false;
    unsigned m_nc = 0;
};

struct ClientState {
    ClientState() = default;
    ~ClientState();
    std::unique_ptr<MediaSubsessionIterator> subsessionIter;
    std::unique_ptr<MediaSession> session;
    MediaSubsession* subsession = nullptr;
    uint64_t streamTimerTask = 0; // 0: none
    double timerPeriod = 0;
};

class streamClient : public std::enable_shared_from_this<streamClient> {
public:
    // result 0 for success (text: the body), an RTSP status (text: the
    // status line) or a negative number for a network failure.
    using responseHandler = std::function<void(streamClient*, int, const std::string&)>;

    static std::shared_ptr<streamClient> createNew(boost::asio::io_context& env, const std::string& url,
                                                   int verbosity, const char* applicationName,
                                                   unsigned tunnelOverHTTPPort);
    ~streamClient();

    unsigned sendDescribeCommand(responseHandler handler, Authenticator* auth);
    unsigned sendSetupCommand(MediaSubsession& subsession, responseHandler handler, bool streamOutgoing,
                              bool streamUsingTCP, bool forceMulticast, Authenticator* auth);
    unsigned sendPlayCommand(MediaSession& session, responseHandler handler, double start, double end, float scale,
                             Authenticator* auth);
    unsigned sendSetParameterCommand(MediaSession& session, responseHandler handler, const char* name,
                                     const char* value, Authenticator* auth);
    unsigned sendTeardownCommand(MediaSession& session, responseHandler handler, Authenticator* auth);

    // Closes the client: pending handlers are dropped, requests already
    // queued (a TEARDOWN) are still written, then the connection closes.
    static void close(std::shared_ptr<streamClient>& client);
    // Closes every client at once (the loop is stopping).
    static void close_all();
    // Receiver reports with a BYE for every subsession (before a TEARDOWN).
    void send_bye() { send_reports(true); }

    uint64_t scheduleDelayedTask(int64_t microseconds, std::function<void()> task);
    void unscheduleDelayedTask(uint64_t& token);

    const std::string& url() const { return m_url; }
    unsigned lastSequence() const { return m_cseq; }
    void clear_data()
    {
        m_stillCount = 0;
        m_heartCount = 0;
        m_cmd = 1;
        m_owner = nullptr;
    }

    ClientState scs;
    int64_t m_lastStreamTime = 0;
    uint32_t m_stillCount = 0;
    uint32_t m_heartCount = 0;
    uint32_t m_cmd = 1;
    onvifStream* m_owner = nullptr;

private:
    struct Net;
    struct Request;
    streamClient(boost::asio::io_context& env, const std::string& url);
    unsigned send_request(const std::string& method, const std::string& uri, const std::string& extraHeaders,
                          responseHandler handler, Authenticator* auth, MediaSubsession* setupOf);
    void write_request(Request& r);
    void start_connect();
    void start_read();
    void start_write();
    void queue_bytes(std::string bytes);
    void process_input();
    bool handle_response(const std::string& head, const std::string& body);
    void handle_interleaved(unsigned channel, const uint8_t* data, std::size_t length);
    void fail_all(int code, const std::string& text);
    void connection_lost(int code, const std::string& text);
    void send_reports(bool bye);
    void schedule_reports();
    void report_tick(int64_t delay);
    void drop_writes();
    void do_close(bool graceful);
    std::string session_url(MediaSession& session) const;
    std::string subsession_url(MediaSubsession& subsession) const;

    std::unique_ptr<Net> m_net;
    std::string m_url;  // as requested, without user information
    std::string m_host;
    unsigned m_port = 554;
    std::string m_baseUrl;
    std::string m_sessionId;
    unsigned m_cseq = 0;
    int m_nextChannel = 0;
    bool m_closed = false;
    bool m_connected = false;
    bool m_connecting = false;
    uint32_t m_ssrc = 0;
    uint64_t m_reportTask = 0;
    uint64_t m_nextTask = 0;
    std::map<unsigned, std::unique_ptr<Request>> m_pending; // by CSeq
};
