// The live preview of one channel and stream of an ONVIF device over RTSP,
// with RTP interleaved on the RTSP connection. Frames get the player's
// 40-byte head and go to the preview record's data callback.
#pragma once

#include "ZTOnvif.h"
#include "device/onvif_types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class StreamEvent;

class onvifStream : public std::enable_shared_from_this<onvifStream> {
public:
    static std::shared_ptr<StreamEvent> s_eventStream;

    static std::shared_ptr<onvifStream> start_stream(const ZTNetPreviewParam& preview, const ZTNetConnectParam& conn,
                                                     const streamInfo& info);
    // Blocks until the stream is stopped on the I/O thread; no status or
    // frame reaches the caller afterwards. Not on the I/O thread.
    static void stop_stream(std::shared_ptr<onvifStream>& owner);

    void set_mainReconn(std::function<void(int)> fn) { m_mainReconn = std::move(fn); }
    void start_connect(bool unused);
    bool waiting_reconnect() const { return m_streamReconnect.load(); }
    ~onvifStream();

private:
    onvifStream() = default;
    std::atomic<bool> m_streamReconnect{false};
    std::function<void(int)> m_mainReconn;
};
