// Live windows that show channels without a stream (no device needed): each
// a real window frame of no grid with its tile bound to the channel, found
// where the live view controls look them up, its channel marked as shown.
// Removed again when the object goes.
#pragma once

#include <QList>

class DeviceIteminfo;
class PreviewVideo;
class PreviewVideoFrame;
class ztChannelData;

namespace zt_fake {

class FakeLiveWindows
{
public:
    FakeLiveWindows() = default;
    ~FakeLiveWindows();
    FakeLiveWindows(const FakeLiveWindows&) = delete;
    FakeLiveWindows& operator=(const FakeLiveWindows&) = delete;

    PreviewVideo* open(ztChannelData* channel);
    // A window that also holds a live session on the device's facade (the
    // device must be logged in). Like the live view, it stops the session and
    // its frame when the device emits DevLogout.
    PreviewVideo* openStreaming(ztChannelData* channel, DeviceIteminfo* device);
    // Live sessions still open.
    int sessions() const { return m_sessions.size(); }
    // The windows whose frame still shows its channel.
    int running() const;

private:
    QList<PreviewVideo*> m_windows;
    QList<PreviewVideoFrame*> m_frames;
    struct Session {
        DeviceIteminfo* device;
        void* handle;
        PreviewVideoFrame* frame;
    };
    QList<Session> m_sessions;
};

} // namespace zt_fake
