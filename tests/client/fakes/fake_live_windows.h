// Live windows that show channels without a stream (no device needed): each
// a real window frame of no grid with its tile bound to the channel, found
// where the live view controls look them up, its channel marked as shown.
// Removed again when the object goes.
#pragma once

#include <QList>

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
    // The windows whose frame still has its channel.
    int running() const;

private:
    QList<PreviewVideo*> m_windows;
    QList<PreviewVideoFrame*> m_frames;
};

} // namespace zt_fake
