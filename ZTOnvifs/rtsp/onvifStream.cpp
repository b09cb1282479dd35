/*
 * Plays one camera stream over RTSP and hands out its frames, each behind a 40-byte header,
 * opening the stream again when it ends. Blocking SOAP queries run on a thread of their own, the
 * RTSP steps and frame gathering on the loop in s_eventStream, and user callbacks and reopen
 * decisions on the main service. The steps run DESCRIBE, one SETUP per track, then PLAY, each
 * under an answer deadline that a watchdog replaces once playing. A failure or end goes through
 * close_stream to msgCallback, which schedules the next attempt. m_stop and a zero m_funID make
 * queued jobs do nothing.
 */
#include "rtsp/onvifStream.h"

#include "comm/hl/hl.h"
#include "comm/onvif_util.h"
#include "params/CZTParamBase.h"
#include "rtsp/StreamEvent.h"
#include "rtsp/media_session.h"
#include "rtsp/sps.h"
#include "rtsp/streamClient.h"
#include "soap/onvif_wrap.h"
#include "soapDeviceBindingProxy.h"

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace zt_onvif;

// The loop shared by the streams. Methods copy the pointer first, so the loop cannot be destroyed
// while they use it; while it is null, get_stream reports an open failure.
std::shared_ptr<StreamEvent> onvifStream::s_eventStream;

namespace {

// Bytes of header in front of the payload. Both kinds hold the "ZTFm" mark at 0, frame type at 4,
// codec at 5, frame number at 8, payload length at 12 and the time at 16 and 24. From 32 on, video
// holds width, height and frame rate, and audio holds sample rate and bits.
constexpr uint32_t kHead = 40;
constexpr uint32_t kInitialBuffer = 1048576;
// Upper bound for one gathered frame, header and start codes included; a larger one is dropped and
// reported as an open failure.
constexpr uint64_t kMaxFrame = 4194304;
// Ticks (seconds) without a frame, or without an answer before PLAY, that end a stream.
constexpr uint32_t kWatchdogTicks = 4;
// Counts the keep-alives of all streams in the process, for the log line only.
std::atomic<uint32_t> g_keepAlives{0};

#define PLOG(...) log_write("ZTOnvifLog", "PreviewStatus", __VA_ARGS__)

// Stores the low 16 bits, lowest byte first whatever the host's byte order: 1920 (0x0780) becomes
// 80 07. put32 and put64 build on it, so the whole header is little-endian.
void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}
void put64(uint8_t* p, uint64_t v)
{
    put32(p, static_cast<uint32_t>(v));
    put32(p + 4, static_cast<uint32_t>(v >> 32));
}

} // namespace

onvifStream::~onvifStream() { PLOG("dev(%s:%d)~onvifStream \n", m_address.c_str(), m_connParam.port); }

// Returns at once, before anything is connected: the parameters are set and the connection begun
// by a job on the main service. Success or failure is therefore told only through the status
// callback.
std::shared_ptr<onvifStream> onvifStream::start_stream(const ZTNetPreviewParam& preview, const ZTNetConnectParam& conn,
                                                       const streamInfo& info)
{
    std::shared_ptr<onvifStream> self(new onvifStream);
    ZTNetPreviewParam p = preview;
    ZTNetConnectParam c = conn;
    // The texts are copied now: the caller's record may not outlive the call.
    auto address = std::make_shared<std::string>(conn.address ? conn.address : "");
    auto user = std::make_shared<std::string>(conn.user ? conn.user : "");
    auto password = std::make_shared<std::string>(conn.password ? conn.password : "");
    streamInfo i = info;
    hl::main_service().post([self, p, c, i, address, user, password]() mutable {
        self->m_address = *address;
        self->m_user = *user;
        self->m_password = *password;
        self->set_params(p, c, i);
    });
    return self;
}

// Clears the caller's pointer and, off the main service, waits until stop() has run there. Frames
// and statuses still queued then find m_stop set and are not handed over. The RTSP teardown itself
// happens later, in stop_process on the loop, which holds its own reference to the stream.
void onvifStream::stop_stream(std::shared_ptr<onvifStream>& owner)
{
    if (!owner)
        return;
    std::shared_ptr<onvifStream> self = owner;
    if (hl::main_service().running_in_this_thread()) {
        // Waiting here would wait for ourselves.
        self->stop();
    } else {
        auto done = std::make_shared<hl::event>(true, false);
        hl::main_service().post([self, done] {
            self->stop();
            done->set();
        });
        done->wait(0xFFFFFFFFu);
    }
    owner.reset();
    PLOG("222222stop_onvifStream  \n");
}

// May be called from another thread than the one that uses the function, so both sides take
// m_reconnMutex.
void onvifStream::set_mainReconn(std::function<void(int)> fn)
{
    std::lock_guard<std::mutex> lock(m_reconnMutex);
    m_mainReconn = std::move(fn);
}

// Needs m_address, m_user and m_password to be filled already, as the job in start_stream does,
// because the connection record and the authenticator are built from them.
void onvifStream::set_params(const ZTNetPreviewParam& preview, const ZTNetConnectParam& conn, const streamInfo& info)
{
    m_serviceUrl = info.serviceUrl;
    m_rtspUrl = info.rtspUrl;
    m_profile = info.profile;
    m_media2 = info.media2;
    std::memcpy(&m_previewParam, &preview, sizeof m_previewParam);
    std::memcpy(&m_connParam, &conn, sizeof m_connParam);
    // The copied record still points at the caller's texts. It is turned to the members here, so
    // these strings must not change while m_connParam is in use.
    m_connParam.address = m_address.c_str();
    m_connParam.user = m_user.c_str();
    m_connParam.password = m_password.c_str();
    m_authenticator.reset(new Authenticator(m_user, m_password));
    start_connect(false);
}

// Gives start() a thread of its own, since its SOAP calls can block for seconds and would hold up
// the main service. The captured pointer keeps the stream alive until that thread ends.
void onvifStream::start_connect(bool)
{
    auto self = shared_from_this();
    try {
        hl::thread::run([self] { self->start(); }, 1048576);
    } catch (const std::exception& e) {
        zt_onvif::log_print(zt::kLogDebug, "onvifStream: %s\n", e.what());
    }
}

void onvifStream::start()
{
    // The exchange uses the flag up, so only an attempt begun by reopen_after_end probes the
    // camera first; a first connection goes straight on.
    if (m_reopening.exchange(false) && !camera_answers()) {
        // Reopening after the camera ended a stream, and the camera no
        // longer answers its device service: it went away, which its device
        // session must learn (its media server may still be serving).
        auto self = shared_from_this();
        // The decision goes back to the main service, where m_shortEnds is also changed by
        // reopen_after_end. The stream may have been stopped during the probe, hence the checks
        // inside the job.
        hl::main_service().post([self] {
            if (!self->m_stop.load() && self->m_funID.load() != 0)
                self->ask_session_again();
        });
        return;
    }
    // Stays false for other stream types or when the query fails; open_session then leaves the
    // size and frame rate it already has.
    bool have = false;
    int width = 0, height = 0, fps = 0;
    if (m_previewParam.stream_type == 0 || m_previewParam.stream_type == 1) {
        std::unique_ptr<CZTParamBase> mapper =
            make_param(m_previewParam.stream_type == 0 ? ParamKind::MainStream : ParamKind::SubStream);
        if (mapper) {
            mapper->init(m_serviceUrl, m_address, m_connParam.port, m_user, m_password, m_profile, m_media2);
            mapper->QueryParam(nullptr);
            have = mapper->GetParams(width, height, fps);
        }
    }
    auto self = shared_from_this();
    hl::main_service().post([self, have, width, height, fps] { self->get_stream(false, have, width, height, fps); });
}

// Asks for the date and time, without credentials of its own, because even a refusal proves that
// the device service is running. The timeouts bound how long a silent camera can hold the worker
// thread.
bool onvifStream::camera_answers()
{
    // Any answer counts, a fault too; only a connection refused, closed
    // without an answer or timed out says the camera is gone.
    DeviceBindingProxy proxy;
    zt_onvif::set_soap_timeouts(proxy.soap, 5, 5, 5);
    const std::string url = "http://" + m_address + ":" + std::to_string(m_connParam.port) + "/onvif/device_service";
    _tds__GetSystemDateAndTime req;
    _tds__GetSystemDateAndTimeResponse resp;
    const int rc = proxy.GetSystemDateAndTime(url.c_str(), nullptr, &req, resp);
    return rc != SOAP_EOF && rc != SOAP_TCP_ERROR && rc != SOAP_SSL_ERROR;
}

// Makes sure the stream is registered with the loop, then hands the RTSP work over to it. The
// registered stop handler holds a shared pointer, so the loop co-owns the stream until
// stop_process runs.
void onvifStream::get_stream(bool, bool haveValues, int width, int height, int fps)
{
    if (m_stop.load())
        return;
    std::shared_ptr<StreamEvent> loop = s_eventStream;
    auto self = shared_from_this();
    // A reopened stream still has its id and is not registered twice. An id of 0 means not
    // registered.
    if (m_funID.load() == 0 && loop)
        m_funID = loop->regist_event([self] { self->stop_process(); });
    if (!loop || m_funID.load() == 0) {
        // Called directly instead of through notify, because msgCallback drops every status while
        // m_funID is 0.
        if (m_previewParam.status_callback)
            m_previewParam.status_callback(ZTNetMsgPreviewOpenStreamFail, m_previewParam.user);
        return;
    }
    uint32_t job = loop->regist_event([self, haveValues, width, height, fps] {
        self->open_session(haveValues, width, height, fps);
    });
    if (job)
        loop->notify_event(job, true);
}

// Starts a new attempt with no gathered bytes, frame numbers from the beginning and a wait for a
// new key frame. A buffer that grew earlier keeps its size; only its first 1048576 bytes, the
// header among them, are cleared.
void onvifStream::reset_frames()
{
    m_frameLen = kHead;
    m_gotKeyFrame = false;
    m_frameNo = 0;
    reset_access_unit();
    if (m_frameBuf.size() < kInitialBuffer)
        m_frameBuf.assign(kInitialBuffer, 0);
    else
        std::memset(m_frameBuf.data(), 0, kInitialBuffer);
}

// Runs on the loop and sends the first request, DESCRIBE; the other steps follow from the answers.
// The frame state and the played flags are reset before that, so nothing from the previous attempt
// counts towards this one.
void onvifStream::open_session(bool haveValues, int width, int height, int fps)
{
    if (m_stop.load())
        return;
    std::shared_ptr<StreamEvent> loop = s_eventStream;
    if (!loop || !loop->has_environment())
        return;
    if (haveValues) {
        m_width = width;
        m_height = height;
        m_frameRate = fps;
    }
    m_rtspClient = streamClient::createNew(loop->context(), m_rtspUrl, 0, "test", 0);
    // A raw copy for the log line in stop(), which runs on another thread than the one changing
    // m_rtspClient. It is printed there, not dereferenced.
    m_clientSeen = m_rtspClient.get();
    reset_frames();
    m_playedSteady = false;
    m_played = false;
    m_mediaEnded = false;
    notify(ZTNetMsgPreviewOpenStream);
    // While m_owner points here, the client's end is still to be reported. close_stream clears it,
    // and with any m_cmd other than 1 it reports the end.
    m_rtspClient->m_owner = this;
    m_rtspClient->m_cmd = 2;
    auto self = shared_from_this();
    std::shared_ptr<streamClient> client = m_rtspClient;
    client->sendDescribeCommand(
        [self](streamClient* c, int r, const std::string& t) { self->process_describe(c, r, t); },
        m_authenticator.get());
    arm_answer_deadline(client.get());
    PLOG("dev(%s:%d)onvifStream::createNew m_funID=%d  m_rtspClient:%p this:%p\n", m_address.c_str(),
         m_connParam.port, static_cast<int>(m_funID.load()), static_cast<void*>(m_rtspClient.get()),
         static_cast<void*>(this));
    // Lets the reopen timer act again: it stands down while a new login of the session is awaited.
    m_streamReconnect = false;
}

// ---------------------------------------------------------------- RTSP steps

void onvifStream::process_describe(streamClient* client, int result, const std::string& text)
{
    // The early exits in this step all go through close_stream, whose status leads to another
    // attempt after a pause, so a failed DESCRIBE is retried and not final.
    if (result != 0) {
        PLOG("Failed to get a SDP description: %s \n", text.c_str());
        close_stream(client);
        return;
    }
    PLOG("Got a SDP description:%s \n", text.c_str());
    std::string error;
    client->scs.session = MediaSession::createNew(text, error);
    if (!client->scs.session) {
        PLOG("Failed to create a MediaSession object from the SDP description: %s \n", error.c_str());
        close_stream(client);
        return;
    }
    if (!client->scs.session->hasSubsessions()) {
        PLOG("This session has no media subsessions (i.e., no \"m=\" lines)\n");
        close_stream(client);
        return;
    }
    client->scs.subsessionIter.reset(new MediaSubsessionIterator(*client->scs.session));
    next_subsession(client);
}

// Sends one SETUP and returns; process_setup calls it again for the next track. The position is
// kept in the client's iterator between the calls, and when the iterator is used up PLAY is sent.
void onvifStream::next_subsession(streamClient* client)
{
    ClientState& scs = client->scs;
    auto self = shared_from_this();
    while ((scs.subsession = scs.subsessionIter->next()) != nullptr) {
        MediaSubsession* sub = scs.subsession;
        if (!sub->initiate()) {
            PLOG("Failed to initiate the %s \n", sub->mediumName().c_str());
            // A track that cannot be initiated is skipped, and the others are still asked for.
            continue;
        }
        if (sub->rtcpIsMuxed())
            PLOG("client port :%d \n", sub->clientPortNum());
        else
            PLOG("client ports:%d  listen ports:%d \n", sub->clientPortNum(), sub->clientPortNum() + 1);
        client->sendSetupCommand(
            *sub, [self](streamClient* c, int r, const std::string& t) { self->process_setup(c, r, t); }, false,
            true, false, m_authenticator.get());
        arm_answer_deadline(client);
        return;
    }
    // Every subsession asked: play the session, whatever was set up.
    client->sendPlayCommand(
        *scs.session, [self](streamClient* c, int r, const std::string& t) { self->process_played(c, r, t); }, 0.0,
        -1.0, 1.0f, m_authenticator.get());
    arm_answer_deadline(client);
    // One tick per second for the watchdog. Setting the period to 0 is what keeps the timer from
    // being armed again.
    scs.timerPeriod = 1.0;
}

// Each request gets a fresh deadline: at a time scale of 1 that is 4000000 microseconds, at 10 it
// is 400000. It shares streamTimerTask with the watchdog, so only one of the two may be armed at a
// time, and the old task is cancelled first.
void onvifStream::arm_answer_deadline(streamClient* client)
{
    // A camera that does not answer is treated like one that stops sending:
    // the watchdog's four ticks, then the stream ends with 204.
    ClientState& scs = client->scs;
    client->unscheduleDelayedTask(scs.streamTimerTask);
    auto self = shared_from_this();
    int64_t us = static_cast<int64_t>(kWatchdogTicks * 1000000.0 / time_scale());
    // The task holds the client as a raw pointer; close_stream cancels it before letting the
    // client go.
    scs.streamTimerTask = client->scheduleDelayedTask(us, [self, client] {
        // This task has already fired, so its id is forgotten before close_stream tries to cancel
        // it.
        client->scs.streamTimerTask = 0;
        PLOG("dev(%s:%d)no RTSP answer in time m_rtspClient:%p\n", self->m_address.c_str(), self->m_connParam.port,
             static_cast<void*>(client));
        client->m_cmd = 2;
        client->scs.timerPeriod = 0;
        self->close_stream(client);
    });
}

// Attaches a sink to the track just set up, starts it and moves on. Only one SETUP is outstanding
// at a time, so scs.subsession is still the track this answer belongs to. A refused track is
// passed over without ending the stream.
void onvifStream::process_setup(streamClient* client, int result, const std::string& text)
{
    ClientState& scs = client->scs;
    MediaSubsession* sub = scs.subsession;
    if (result != 0 || !sub) {
        PLOG("Failed to set up the subsession: %s \n", text.c_str());
        next_subsession(client);
        return;
    }
    if (sub->rtcpIsMuxed())
        PLOG("client port %d \n", sub->clientPortNum());
    else
        PLOG("client ports %d listen port %d \n", sub->clientPortNum(), sub->clientPortNum() + 1);
    // The sink is owned through this raw pointer. process_playing and close_stream delete it and
    // set it to null at once, so it is freed once, and a null sink means the track is not running.
    sub->sink = streamSink::createNew(*sub, client->url());
    if (client->m_owner) {
        std::shared_ptr<onvifStream> self = shared_from_this();
        sub->sink->set_streamCall(
            [self](MediaSubsession* s, const uint8_t* b, unsigned n, unsigned, uint64_t t) {
                Unit u{s->mediumName().c_str(), s->codecName().c_str(), s->videoWidth(), s->videoHeight(),
                       s->videoFPS()};
                // The RTP time and the end mark let video_nalunit tell pictures apart. Without a
                // source it has only the NAL headers to go by.
                if (RtpSource* src = s->readSource()) {
                    u.hasRtpTime = true;
                    u.rtpTime = src->unit_rtp_time();
                    u.auEnd = src->unit_ends_access_unit();
                }
                self->stream_callback(u, b, n, t);
            });
    }
    sub->miscPtr = client;
    auto self = shared_from_this();
    sub->sink->startPlaying(*sub->readSource(), [self, client, sub] { self->process_playing(client, sub); });
    if (sub->hasRtcp())
        sub->byeHandler = [self, client, sub] { self->process_mediaBye(client, sub); };
    next_subsession(client);
}

// Swaps the answer deadline for the watchdog and reports success.
void onvifStream::process_played(streamClient* client, int result, const std::string& text)
{
    if (result != 0) {
        PLOG("Failed to start playing session: %s \n", text.c_str());
        close_stream(client);
        return;
    }
    ClientState& scs = client->scs;
    // Must come before streamTimerTask is overwritten below: the deadline would otherwise still
    // fire and close a stream that is playing.
    client->unscheduleDelayedTask(scs.streamTimerTask); // the answer deadline
    auto self = shared_from_this();
    int64_t us = static_cast<int64_t>(scs.timerPeriod * 1000000.0 / time_scale());
    scs.streamTimerTask = client->scheduleDelayedTask(us, [self, client] { self->stream_timerhandle(client); });
    PLOG("create stream_timerhandle =%0x \n", static_cast<unsigned>(scs.streamTimerTask));
    if (client->m_owner) {
        // The time is stored before m_played, because reopen_after_end reads both on another
        // thread and must not see the flag with an old time.
        m_playedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
        m_played = true;
        notify(ZTNetMsgPreviewOpenStreamSuccess);
    }
}

// One track has ended. Its sink is freed, and the stream is closed only when no other track has
// one: with video and audio, the end of audio leaves video running, and the end of video then
// closes the stream.
void onvifStream::process_playing(streamClient* client, MediaSubsession* subsession)
{
    if (subsession->sink) {
        subsession->sink->stopPlaying();
        delete subsession->sink;
        subsession->sink = nullptr;
    }
    MediaSession* session = client->scs.session.get();
    if (!session)
        return;
    for (auto& s : session->subsessions())
        if (s->sink)
            return;
    if (client->m_owner == this)
        m_mediaEnded = true;
    close_stream(client);
}

void onvifStream::process_mediaBye(streamClient* client, MediaSubsession* subsession)
{
    PLOG("Received RTCP BYE \n");
    process_playing(client, subsession);
}

// The watchdog's tick. It compares the first track's stream time with the last one seen: no
// progress counts towards a stall, progress counts towards the next keep-alive. At the end it arms
// itself again while timerPeriod is above 0.
void onvifStream::stream_timerhandle(streamClient* client)
{
    ClientState& scs = client->scs;
    scs.streamTimerTask = 0;
    MediaSession* session = scs.session.get();
    MediaSubsession* first = (session && session->hasSubsessions()) ? session->subsessions()[0].get() : nullptr;
    if (first && first->sink) {
        int64_t t = static_cast<int64_t>(first->sink->getStreamTime());
        if (t == client->m_lastStreamTime) {
            // The count is compared before it is raised: still ticks one to three see 0, 1 and 2,
            // and the fourth sees 3 and closes the stream.
            if (client->m_stillCount++ >= kWatchdogTicks - 1) {
                // Four ticks without a frame: the camera stalled.
                client->m_stillCount = 0;
                client->m_heartCount = 0;
                client->m_cmd = 2;
                scs.timerPeriod = 0;
                close_stream(client);
                // Leaves without arming the timer again, as the client has just been closed.
                return;
            }
        } else {
            client->m_lastStreamTime = t;
            client->m_stillCount = 0;
            // After 20 ticks with progress, about 20 seconds, an empty SET_PARAMETER keeps the
            // RTSP session from timing out. Reaching this point also marks the attempt as having
            // played steadily, which ask_session_again passes on.
            if (++client->m_heartCount >= 20) {
                client->m_heartCount = 0;
                m_playedSteady = true;
                auto self = shared_from_this();
                unsigned r = client->sendSetParameterCommand(
                    *session, [self](streamClient* c, int res, const std::string&) { self->process_heart(c, res); },
                    "", "", m_authenticator.get());
                PLOG("send msg r:%d count:%d\n", static_cast<int>(r), static_cast<int>(++g_keepAlives));
            }
        }
    }
    if (scs.timerPeriod > 0) {
        auto self = shared_from_this();
        int64_t us = static_cast<int64_t>(scs.timerPeriod * 1000000.0 / time_scale());
        scs.streamTimerTask = client->scheduleDelayedTask(us, [self, client] { self->stream_timerhandle(client); });
    }
}

// The result is only logged. A camera that rejects the keep-alive goes on streaming, and the
// watchdog decides whether the stream is dead.
void onvifStream::process_heart(streamClient* client, int result)
{
    PLOG("process_heart resultCode=%d rtspClient=%p\n", result, static_cast<void*>(client));
}

// The common end of a client, whether it failed, stalled, ended or was stopped. It frees the
// sinks, tells the camera if any were running, reports the end once and cancels the timer.
void onvifStream::close_stream(streamClient* client)
{
    // Resetting m_rtspClient below may drop the last other reference, so this one keeps the client
    // alive to the end of the method.
    std::shared_ptr<streamClient> keep = client->shared_from_this();
    MediaSession* session = client->scs.session.get();
    if (session) {
        bool closed = false;
        for (auto& sub : session->subsessions()) {
            if (sub->sink) {
                sub->sink->stopPlaying();
                delete sub->sink;
                sub->sink = nullptr;
                closed = true;
            }
            // The handler holds a shared pointer to this stream, which owns the client and its
            // session. Clearing it breaks that circle and keeps a late BYE from coming back here.
            sub->byeHandler = nullptr;
        }
        if (closed) {
            client->send_bye();
            client->sendTeardownCommand(*session, nullptr, m_authenticator.get());
        }
    }
    if (client->m_owner == this) {
        if (m_rtspClient.get() == client) {
            m_rtspClient.reset();
            m_clientSeen = nullptr;
        }
        if (client->m_cmd != 1)
            notify(ZTNetMsgPreviewStreamClosed);
        PLOG("dev(%s:%d)Closing the stream.:%p m_cmd=%d\n", m_address.c_str(), m_connParam.port,
             static_cast<void*>(client), static_cast<int>(client->m_cmd));
    }
    // A second call for the same client then skips the block above and reports nothing.
    client->m_owner = nullptr;
    client->unscheduleDelayedTask(client->scs.streamTimerTask);
    streamClient::close(keep);
}

// ---------------------------------------------------------------- stop

void onvifStream::stop()
{
    // Set before the loop is woken, so that frames and statuses already queued are dropped from
    // now on.
    m_stop = true;
    PLOG("stop_onvifStream m_funID=%d m_streamReconnect=%d m_rtspClient=%p \n", static_cast<int>(m_funID.load()),
         m_streamReconnect.load() ? 1 : 0, static_cast<void*>(m_clientSeen.load()));
    // Also a stream waiting for its device drops its registration now, and
    // with it the loop's owner of the stream.
    std::shared_ptr<StreamEvent> loop = s_eventStream;
    // Read once, since stop_process may set it to 0 on the loop in the meantime.
    uint32_t id = m_funID.load();
    if (loop && id != 0)
        loop->notify_event(id, true);
}

// The handler registered in get_stream; it runs on the loop, where the client may be touched.
void onvifStream::stop_process()
{
    // Cleared first, so that the closed status posted by close_stream is refused in msgCallback
    // and does not open the stream again.
    m_funID = 0;
    PLOG("dev(%s:%d)stop_process m_rtspClient=%p \n", m_address.c_str(), m_connParam.port,
         static_cast<void*>(m_rtspClient.get()));
    if (!m_rtspClient)
        return;
    // close_stream resets m_rtspClient, and the client is still needed after it.
    std::shared_ptr<streamClient> client = m_rtspClient;
    PLOG("dev(%s:%d) stop_process the stream delete streamTimerTask =%p \n", m_address.c_str(), m_connParam.port,
         reinterpret_cast<void*>(static_cast<uintptr_t>(client->scs.streamTimerTask)));
    client->unscheduleDelayedTask(client->scs.streamTimerTask);
    client->clear_data();
    close_stream(client.get());
    PLOG("dev(%s:%d)tear down the sink m_rtspClient:%p \n", m_address.c_str(), m_connParam.port,
         static_cast<void*>(client.get()));
    m_rtspClient.reset();
    m_clientSeen = nullptr;
}

// ---------------------------------------------------------------- statuses

void onvifStream::notify(int status, bool)
{
    // With a test function set, the status is given at once on the calling thread; otherwise it is
    // posted, so user code does not run on the RTSP loop.
    if (m_testStatus) {
        m_testStatus(status);
        return;
    }
    auto self = shared_from_this();
    hl::main_service().post([self, status] { self->msgCallback(status); });
}

// Runs on the main service. Statuses below 200 are only logged, the others reach the user.
void onvifStream::msgCallback(int status)
{
    if (m_funID.load() == 0 || m_stop.load())
        return;
    zt_onvif::log_print(zt::kLogDebug, "dev(%s,%u) %s ch:%d \n", m_address.c_str(), static_cast<unsigned>(m_connParam.port), "code",
                static_cast<int>(m_previewParam.channel));
    // The user may call stop_stream from inside this callback. It then takes the branch that does
    // not wait, and the reopen timer started below finds m_stop set.
    if (status >= 200 && m_previewParam.status_callback)
        m_previewParam.status_callback(static_cast<uint32_t>(status), m_previewParam.user);
    // A stream that ended, stalled or failed says nothing of the device's
    // session: the stream alone opens again, and only a camera that no
    // longer answers its device service makes the session log in again
    // (its pull point and its other streams stay while it answers).
    if (status == ZTNetMsgPreviewStreamClosed) {
        m_mediaEnded = false;
        reopen_after_end();
    }
}

void onvifStream::ask_session_again()
{
    m_shortEnds = 0;
    std::function<void(int)> reconn;
    {
        // The function is copied under the lock and called after it is released, so it may itself
        // call set_mainReconn without a deadlock.
        std::lock_guard<std::mutex> lock(m_reconnMutex);
        reconn = m_mainReconn;
    }
    if (reconn) {
        // Makes a pending reopen timer stand down, leaving the restart to the session;
        // open_session clears it.
        m_streamReconnect = true;
        // 1: the attempt failed before it played steadily; the session backs off.
        reconn(m_playedSteady.load() ? 0 : 1);
    }
}

void onvifStream::reopen_after_end()
{
    // A second after the end; a camera that ends or fails each stream soon
    // after it began is asked again less and less often (up to 16 s).
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    // An attempt that never played counts as short.
    const bool longPlay = m_played.load() && now - m_playedAtMs.load() >= 10000;
    // Short attempts in a row wait 1, 2, 4, 8 and then 16 seconds: the count stops at 5, and 1000
    // << 4 is 16000. One attempt that played for 10 seconds sets the count to 0, which gives 1000
    // ms again.
    m_shortEnds = longPlay ? 0 : std::min(m_shortEnds + 1, 5);
    const int waitMs = 1000 << std::max(0, m_shortEnds - 1);
    PLOG("dev(%s:%d) the stream ended, opened again in %d ms\n", m_address.c_str(), m_connParam.port, waitMs);
    auto timer = std::make_shared<boost::asio::steady_timer>(hl::main_service().context());
    timer->expires_after(std::chrono::microseconds(static_cast<int64_t>(waitMs * 1000.0 / time_scale())));
    // A weak pointer, so a waiting timer does not keep alive a stream that everyone else has let
    // go. The timer itself lives on because its own handler holds it.
    std::weak_ptr<onvifStream> weak = shared_from_this();
    timer->async_wait([timer, weak](const boost::system::error_code& ec) {
        auto self = weak.lock();
        // A stream stopped meanwhile, or restarted by its device's new
        // login, is left alone.
        if (ec || !self || self->m_stop.load() || self->m_funID.load() == 0 || self->m_streamReconnect.load())
            return;
        // Tells start() to check that the camera still answers before opening.
        self->m_reopening = true;
        self->start_connect(false);
    });
}

// ---------------------------------------------------------------- frames

std::shared_ptr<onvifStream> onvifStream::create_for_frames(FrameSink frames, std::function<void(int)> statuses)
{
    // Builds a stream with no loop, client or camera behind it: frames and statuses go straight to
    // the two functions on the caller's thread, and a made-up id marks it as registered.
    std::shared_ptr<onvifStream> s(new onvifStream);
    s->m_testSink = std::move(frames);
    s->m_testStatus = std::move(statuses);
    s->m_funID = 1;
    s->reset_frames();
    return s;
}

// Looks the codec name up by exact, case-sensitive match. Rate and bits are 8000 and 16 in every
// case. An unknown name gives codec 10 and false, and stream_callback still passes such audio on
// with that number.
bool onvifStream::fillaudioParams(const std::string& name, uint8_t& codec, uint32_t& rate, uint8_t& bits)
{
    static const struct {
        const char* name;
        uint8_t codec;
    } table[] = {{"PCMA", 1},    {"PCMU", 2},    {"DVI4", 3}, {"G726-16", 4}, {"G726-24", 5},
                 {"G726-32", 6}, {"G726-40", 7}, {"GSM", 27}, {"G722", 30}};
    rate = 8000;
    bits = 16;
    codec = 10;
    for (const auto& t : table)
        if (name == t.name) {
            codec = t.codec;
            return true;
        }
    return false;
}

// Copies the bytes, because the caller goes on to reuse its buffer while the copy waits for the
// main service.
void onvifStream::post_frame(const uint8_t* bytes, std::size_t length)
{
    auto frame = std::make_shared<std::vector<uint8_t>>(bytes, bytes + length);
    if (m_testSink) {
        m_testSink(std::move(*frame));
        return;
    }
    auto self = shared_from_this();
    hl::main_service().post([self, frame] { self->notifyData(frame); });
}

// The bytes live only as long as this job, so a data callback that wants to keep them must copy
// them.
void onvifStream::notifyData(std::shared_ptr<std::vector<uint8_t>> frame)
{
    if (!m_stop.load() && m_previewParam.data_callback)
        m_previewParam.data_callback(frame->data(), static_cast<uint32_t>(frame->size()), m_previewParam.user);
    frame.reset();
}

// Makes room for a total of that many bytes, header included, and returns false when growing would
// pass the limit. Bytes already gathered are kept, but the storage may move, so pointers into the
// buffer must be fetched again. The extra 20480 spares a resize for each small unit that follows:
// 1100000 bytes give a buffer of 1120480.
bool onvifStream::grow(uint64_t gathered)
{
    if (gathered <= m_frameBuf.size())
        return true;
    if (gathered > kMaxFrame - 1)
        return false;
    m_frameBuf.resize(gathered + 20480, 0);
    return true;
}

namespace {

struct NalInfo {
    bool vcl = false;          // a slice of a picture
    bool key = false;          // IDR, or an H.265 random access point
    bool firstSlice = false;   // the first slice of its picture
    bool startsAccessUnit = false; // may only begin an access unit
    // False for kinds that do not belong in a frame; video_nalunit drops them.
    bool known = true;
};

// Reads the kind from the NAL header, H.264 for kind 0 and H.265 otherwise. The caller must pass
// at least one byte. For example, H.264 byte 0x65 gives 5, an IDR slice, and H.265 byte 0x26 gives
// 19, also an IDR slice.
NalInfo classify(const uint8_t* b, unsigned n, int kind)
{
    NalInfo i;
    if (kind == 0) {
        unsigned t = b[0] & 0x1F;
        i.vcl = t >= 1 && t <= 5;
        i.key = t == 5;
        // first_mb_in_slice is ue(v): 0 is the single bit 1.
        i.firstSlice = i.vcl && n > 1 && (b[1] & 0x80);
        // Parameter sets may also sit between the slices of one picture: only
        // SEI, delimiters and the prefix kinds cannot follow its slices.
        i.startsAccessUnit = t == 6 || t == 9 || t == 14 || (t >= 16 && t <= 18);
        // From 24 on, the numbers are used by RTP for aggregated and fragmented packets, which are
        // not NAL units to be stored as they are.
        i.known = t != 0 && t < 24;
        return i;
    }
    unsigned t = (b[0] >> 1) & 0x3F;
    i.vcl = t <= 31;
    i.key = t >= 16 && t <= 23; // BLA, IDR, CRA and the reserved random access kinds
    i.firstSlice = i.vcl && n > 2 && (b[2] & 0x80); // first_slice_segment_in_pic_flag
    i.startsAccessUnit = t == 35; // the delimiter; parameter sets and prefix SEI may sit between slices
    i.known = t <= 40;
    return i;
}

// Picture size from a JPEG's frame header (SOFn); false when none is found.
bool jpeg_size(const uint8_t* b, unsigned n, unsigned& width, unsigned& height)
{
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    // Starts behind the two-byte SOI marker and walks from segment to segment. The loop condition
    // keeps the marker and its length field inside the buffer.
    unsigned i = 2;
    while (i + 4 <= n) {
        if (b[i] != 0xFF)
            return false;
        uint8_t m = b[i + 1];
        if (m == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { // no length
            i += 2;
            continue;
        }
        unsigned len = (unsigned(b[i + 2]) << 8) | b[i + 3];
        if (len < 2)
            return false;
        // C4, C8 and CC lie in the SOF range but are other segments, without a picture size. In a
        // real frame header such as FF C0 00 11 08 04 38 07 80, the height is 0x0438 = 1080 and
        // the width 0x0780 = 1920.
        bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            if (len < 7 || i + 9 > n)
                return false;
            height = (unsigned(b[i + 5]) << 8) | b[i + 6];
            width = (unsigned(b[i + 7]) << 8) | b[i + 8];
            return width != 0 && height != 0;
        }
        // At the start of scan or the end of image no frame header can follow in segment form, so
        // the search ends.
        if (m == 0xDA || m == 0xD9)
            return false;
        // The length counts its own two bytes but not the marker, hence 2 more.
        i += 2 + len;
    }
    return false;
}

} // namespace

// Forgets what is known of the current picture but leaves the gathered bytes; m_frameLen is reset
// separately by those who drop or hand out a frame.
void onvifStream::reset_access_unit()
{
    m_auVcl = false;
    m_auKey = false;
    m_auHasRtp = false;
    m_auRtp = 0;
    m_auTime = 0;
}

// Adds one NAL unit to the frame being gathered, first closing the previous picture if this unit
// begins a new one. Returns 0 when the frame gets too large, and the caller must then drop it; 1
// when this unit completed a picture; 2 otherwise, also for a skipped kind.
int onvifStream::video_nalunit(const Unit& sub, const uint8_t* bytes, int size, int kind, uint64_t time_us)
{
    NalInfo info = classify(bytes, static_cast<unsigned>(size), kind);
    if (!info.known) {
        PLOG(kind == 0 ? "unprocess h264 type :%d \n" : "unprocess h265 type :%d \n",
             kind == 0 ? bytes[0] & 0x1F : (bytes[0] >> 1) & 0x3F);
        return 2;
    }
    // A new access unit begins: a new time stamp, a unit that only begins
    // one, or the first slice of a new picture.
    if (m_auVcl && ((sub.hasRtpTime && m_auHasRtp && sub.rtpTime != m_auRtp) || info.startsAccessUnit ||
                    info.firstSlice))
        finish_access_unit(sub);
    // Computed after the call above, which may have set m_frameLen back to the header size. In 64
    // bits the sum cannot wrap; the 4 is the start code, so 1000 bytes in an empty frame give
    // 1044.
    uint64_t gathered = uint64_t(m_frameLen) + 4 + static_cast<uint64_t>(size);
    if (gathered > kMaxFrame || !grow(gathered)) {
        PLOG("recv data errno :tempsize :%u \n", static_cast<unsigned>(gathered));
        reset_access_unit();
        return 0;
    }
    static const uint8_t sc[4] = {0, 0, 0, 1};
    std::memcpy(m_frameBuf.data() + m_frameLen, sc, 4);
    std::memcpy(m_frameBuf.data() + m_frameLen + 4, bytes, static_cast<std::size_t>(size));
    m_frameLen += static_cast<uint32_t>(size) + 4;
    if (info.vcl) {
        // The frame carries the time of its first slice, not of parameter sets before it or slices
        // after it.
        if (!m_auVcl)
            m_auTime = time_us;
        m_auVcl = true;
        m_auKey = m_auKey || info.key;
    }
    m_auHasRtp = sub.hasRtpTime;
    m_auRtp = sub.rtpTime;
    // The source says that the picture is complete, so it goes out now without waiting for the
    // next unit to show it.
    if (sub.auEnd && m_auVcl && finish_access_unit(sub))
        return 1;
    return 2;
}

// Closes the gathered picture and hands it out once a key frame has been seen. Returns false only
// when the first key frame could not be parsed; its bytes are then discarded.
bool onvifStream::finish_access_unit(const Unit& sub)
{
    if (!m_auVcl)
        return true;
    bool key = m_auKey;
    uint64_t time = m_auTime;
    reset_access_unit();
    m_frameBuf[4] = key ? 'I' : 'P';
    if (key && !m_gotKeyFrame) {
        // Byte 5 was set by stream_callback for this codec: 7 is H.265, 1 is H.264.
        int kind = m_frameBuf[5] == 7 ? 1 : 0;
        int ret = ParseStreamInfo(m_frameBuf.data() + kHead, static_cast<int>(m_frameLen - kHead), m_width, m_height,
                                  kind);
        if (ret != 0) {
            // Dropped; the next key frame tries again.
            m_frameLen = kHead;
            notify(ZTNetMsgPreviewOpenStreamFail);
            return false;
        }
        m_gotKeyFrame = true;
        PLOG("ret :%d \n", ret);
    }
    // Before the first key frame the units stay and lead the key frame.
    if (!m_gotKeyFrame)
        return true;
    unsigned w = sub.sdpWidth & 0xFFFF, h = sub.sdpHeight & 0xFFFF;
    // The stored size wins over the one from the SDP, but only when both of its values are known.
    if (m_width != 0 && m_height != 0) {
        w = static_cast<unsigned>(m_width) & 0xFFFF;
        h = static_cast<unsigned>(m_height) & 0xFFFF;
    }
    hand_out(sub, time, w, h);
    return true;
}

// Completes the header in front of the gathered payload, posts the whole and empties the frame.
// The mark, type and codec in bytes 0 to 5 must already be in place.
void onvifStream::hand_out(const Unit& sub, uint64_t time_us, unsigned width, unsigned height)
{
    uint8_t* h = m_frameBuf.data();
    ++m_frameNo;
    put32(h + 8, static_cast<uint32_t>(m_frameNo));
    h[6] = static_cast<uint8_t>(h[6] & 0x80);
    put64(h + 16, time_us);
    put64(h + 24, time_us);
    // The payload alone: a frame of 1044 bytes in the buffer is written as 1004.
    put32(h + 12, m_frameLen - kHead);
    put16(h + 32, width);
    put16(h + 34, height);
    unsigned fps = sub.sdpFps & 0xFF;
    // The SDP's frame rate comes first, then the one queried from the device, then 25.
    if (fps == 0)
        fps = m_frameRate != 0 ? static_cast<unsigned>(m_frameRate) & 0xFF : 25;
    h[36] = static_cast<uint8_t>(fps);
    h[37] = 1;
    put16(h + 38, 0);
    post_frame(h, m_frameLen);
    // Possible right away because post_frame has made its own copy.
    m_frameLen = kHead;
}

void onvifStream::stream_callback(const Unit& sub, const uint8_t* bytes, unsigned size, uint64_t time_us)
{
    if (m_stop.load() || size == 0)
        return;
    // Written on each call, since reset_frames clears the header.
    std::memcpy(m_frameBuf.data(), "ZTFm", 4);
    std::string medium = sub.medium;
    if (medium == "audio") {
        // Audio has a buffer of its own, so a video frame being gathered survives it.
        std::vector<uint8_t> a(kHead + size, 0);
        uint8_t codec = 10, bits = 16;
        uint32_t rate = 8000;
        fillaudioParams(sub.codec, codec, rate, bits);
        std::memcpy(a.data(), "ZTFm", 4);
        a[4] = 'A';
        a[5] = codec;
        a[6] = static_cast<uint8_t>(m_frameBuf[6] & 0x80);
        // Audio does not advance the number; it carries that of the last video frame handed out.
        put32(&a[8], static_cast<uint32_t>(m_frameNo));
        put32(&a[12], size);
        put64(&a[16], time_us);
        put64(&a[24], time_us);
        put32(&a[32], rate);
        a[36] = 1;
        a[37] = bits;
        put16(&a[38], size);
        std::memcpy(a.data() + kHead, bytes, size);
        post_frame(a.data(), a.size());
        return;
    }
    if (medium != "video")
        return;
    std::string codec = sub.codec;
    if (codec == "H264" || codec == "H265") {
        int kind = codec == "H264" ? 0 : 1;
        if (kind == 1 && size < 2)
            return; // shorter than its own header
        // Must be set before video_nalunit, because finish_access_unit reads it to choose the
        // parser.
        m_frameBuf[5] = kind == 0 ? 1 : 7;
        if (video_nalunit(sub, bytes, static_cast<int>(size), kind, time_us) == 0) {
            // The units gathered so far are given up, and the next one starts directly behind the
            // header.
            m_frameLen = kHead;
            notify(ZTNetMsgPreviewOpenStreamFail);
        }
        return;
    }
    if (codec != "JPEG") {
        PLOG("unprocess type :%s \n", codec.c_str());
        return;
    }
    // Every JPEG picture is a key frame of its own.
    m_frameBuf[5] = 5;
    // A JPEG needs no parameter sets, so the wait for a parsed key frame does not apply.
    m_gotKeyFrame = true;
    m_frameBuf[4] = 'I';
    m_frameLen = kHead;
    if (!grow(uint64_t(kHead) + size)) {
        PLOG("recv data errno :tempsize :%u \n", static_cast<unsigned>(kHead + size));
        notify(ZTNetMsgPreviewOpenStreamFail);
        return;
    }
    std::memcpy(m_frameBuf.data() + kHead, bytes, size);
    m_frameLen = kHead + size;
    unsigned w = 0, h = 0;
    // The size in the picture itself is preferred, so it stays right when the camera changes
    // resolution in mid-stream. The SDP's or the stored size serves only when no frame header is
    // found.
    if (!jpeg_size(bytes, size, w, h)) {
        w = sub.sdpWidth & 0xFFFF;
        h = sub.sdpHeight & 0xFFFF;
        if (m_width != 0 && m_height != 0) {
            w = static_cast<unsigned>(m_width) & 0xFFFF;
            h = static_cast<unsigned>(m_height) & 0xFFFF;
        }
    }
    hand_out(sub, time_us, w, h);
}
