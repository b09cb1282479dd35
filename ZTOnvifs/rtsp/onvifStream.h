// The live preview of one channel and stream of an ONVIF device over RTSP,
// with RTP interleaved on the RTSP connection. Frames get the player's
// 40-byte head and go to the preview record's data callback on the SDK's
// I/O thread; the RTSP work runs on the RTSP event loop's thread.
#pragma once

#include "ZTOnvif.h"
#include "device/onvif_types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class StreamEvent;
class streamClient;
class Authenticator;
class MediaSubsession;

class onvifStream : public std::enable_shared_from_this<onvifStream> {
public:
    static std::shared_ptr<StreamEvent> s_eventStream;

    static std::shared_ptr<onvifStream> start_stream(const ZTNetPreviewParam& preview, const ZTNetConnectParam& conn,
                                                     const streamInfo& info);
    // Blocks until the stream is stopped on the I/O thread; no status or
    // frame reaches the caller afterwards. On the I/O thread itself the stop
    // runs at once.
    static void stop_stream(std::shared_ptr<onvifStream>& owner);

    void set_mainReconn(std::function<void(int)> fn);
    void start_connect(bool unused);
    bool waiting_reconnect() const { return m_streamReconnect.load(); }
    ~onvifStream();

    // The frame building, reachable by tests: one delivered unit of a
    // subsession (codec name, medium, SDP picture values).
    // With an RTP time the unit's access unit is known by its time stamp;
    // `auEnd` is the marker bit of its packet (last unit of the access unit).
    struct Unit {
        const char* medium;
        const char* codec;
        unsigned sdpWidth, sdpHeight, sdpFps;
        bool hasRtpTime = false;
        uint32_t rtpTime = 0;
        bool auEnd = false;
    };
    void stream_callback(const Unit& sub, const uint8_t* bytes, unsigned size, uint64_t time_us);
    // One NAL unit of an H.264 (kind 0) or H.265 (kind 1) stream gathered
    // into the access unit under construction: 0 refused (too large),
    // 1 the access unit is complete, 2 keep gathering.
    int video_nalunit(const Unit& sub, const uint8_t* bytes, int size, int kind, uint64_t time_us);
    static bool fillaudioParams(const std::string& name, uint8_t& codec, uint32_t& rate, uint8_t& bits);
    // Frame state of a new attempt.
    void reset_frames();
    // Tests: the picture values the frames carry, and where frames go.
    void set_picture_values(int width, int height, int fps)
    {
        m_width = width;
        m_height = height;
        m_frameRate = fps;
    }
    using FrameSink = std::function<void(std::vector<uint8_t>&&)>;
    static std::shared_ptr<onvifStream> create_for_frames(FrameSink frames, std::function<void(int)> statuses);

private:
    onvifStream() = default;
    void set_params(const ZTNetPreviewParam& preview, const ZTNetConnectParam& conn, const streamInfo& info);
    void start();
    void get_stream(bool unused, bool haveValues, int width, int height, int fps);
    void open_session(bool haveValues, int width, int height, int fps);
    void stop();
    void stop_process();
    void close_stream(streamClient* client);
    void notify(int status, bool unused = false);
    void msgCallback(int status);
    void notifyData(std::shared_ptr<std::vector<uint8_t>> frame);
    void post_frame(const uint8_t* bytes, std::size_t length);
    bool grow(uint64_t gathered);
    // Hands out (or, before the first key frame, keeps) the gathered access
    // unit; false (with 203) when its key frame had no readable parameter set.
    bool finish_access_unit(const Unit& sub);
    void hand_out(const Unit& sub, uint64_t time_us, unsigned width, unsigned height);
    void reset_access_unit();

    void arm_answer_deadline(streamClient* client);
    void process_describe(streamClient* client, int result, const std::string& text);
    void next_subsession(streamClient* client);
    void process_setup(streamClient* client, int result, const std::string& text);
    void process_played(streamClient* client, int result, const std::string& text);
    void process_playing(streamClient* client, MediaSubsession* subsession);
    void process_mediaBye(streamClient* client, MediaSubsession* subsession);
    void stream_timerhandle(streamClient* client);
    void process_heart(streamClient* client, int result);

    std::atomic<uint32_t> m_funID{0};
    std::unique_ptr<Authenticator> m_authenticator;
    std::string m_serviceUrl, m_rtspUrl;
    Profile_info_s m_profile{};
    bool m_media2 = false;
    ZTNetPreviewParamOld m_previewParam{};
    ZTNetConnectParam m_connParam{};
    std::string m_address, m_user, m_password; // the stream's own copies

    // Frame state: the RTSP loop thread only.
    std::vector<uint8_t> m_frameBuf;
    uint32_t m_frameLen = 40;
    bool m_gotKeyFrame = false;
    int m_width = 0, m_height = 0, m_frameRate = 0;
    int32_t m_frameNo = 0;
    // The access unit being gathered.
    bool m_auVcl = false, m_auKey = false, m_auHasRtp = false;
    uint32_t m_auRtp = 0;
    uint64_t m_auTime = 0;

    std::atomic<bool> m_streamReconnect{false};
    std::atomic<bool> m_playedSteady{false}; // this attempt reached its first keep-alive
    // This attempt's PLAY was accepted; its media ended (every subsession's
    // source, or RTCP BYE). A stream that ends, stalls or fails says nothing
    // of the device's session: it opens itself again and leaves the device
    // online, unless the camera no longer answers its device service, which
    // asks the device session to log in again.
    std::atomic<bool> m_played{false};
    std::atomic<bool> m_mediaEnded{false};
    std::atomic<int64_t> m_playedAtMs{0};
    int m_shortEnds = 0; // the I/O thread only: ends in a row of short attempts
    std::atomic<bool> m_reopening{false}; // the next start follows such an end
    void reopen_after_end();
    // The device session logs in again and reopens the stream then.
    void ask_session_again();
    // The camera answers its device service (blocks up to a few seconds).
    bool camera_answers();
    std::atomic<bool> m_stop{false};
    std::mutex m_reconnMutex;
    std::function<void(int)> m_mainReconn;
    std::shared_ptr<streamClient> m_rtspClient; // the RTSP loop thread only
    std::atomic<streamClient*> m_clientSeen{nullptr}; // the same, for the I/O thread's log line
    FrameSink m_testSink;
    std::function<void(int)> m_testStatus;
};

static_assert(sizeof(ZTNetPreviewParamOld) == 56, "first-generation preview record");
static_assert(sizeof(ZTNetConnectParam) == 88, "first-generation connection record");
