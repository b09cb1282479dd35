/*
 * Opens real preview frames outside a grid and marks their channels as shown, optionally with a
 * live session on the device's facade. The frames are owned here, and the destructor resets their
 * channels' status before deleting them, so channels must outlive this object.
 */
#include "fake_live_windows.h"

#include "deviceiteminfo.h"
#include "ztdevbase.h"

#include "previewmap.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "ztchanneldata.h"

namespace zt_fake {

FakeLiveWindows::~FakeLiveWindows()
{
    // Channels whose window is gone are no longer shown (no log: the
    // window was never really open).
    for (PreviewVideoFrame* f : m_frames)
        if (f->m_pChannel)
            f->m_pChannel->setPreviewStatus(1);
    qDeleteAll(m_frames);
}

PreviewVideo* FakeLiveWindows::open(ztChannelData* channel)
{
    // A frame of no grid: its channel binds without a stream.
    auto* frame = new PreviewVideoFrame(nullptr, false);
    frame->setChannel(channel, false);
    if (channel)
        channel->setPreviewStatus(2);
    m_frames << frame;
    m_windows << frame->video();
    return frame->video();
}

PreviewVideo* FakeLiveWindows::openStreaming(ztChannelData* channel, DeviceIteminfo* device)
{
    PreviewVideo* video = open(channel);
    // The window is returned even when no session could be started; sessions() tells the two cases
    // apart.
    if (!device || !device->facade())
        return video;
    _Stream_Params_ p;
    p.json = "{\"channel\":0,\"stream type\":1}";
    void* handle = device->facade()->startPreview(p);
    if (!handle)
        return video;
    PreviewVideoFrame* frame = m_frames.last();
    m_sessions.append({device, handle, frame});
    // The frame is the connection's context, so the connection ends when the frame is deleted.
    // With several windows on one device, the first call clears all of its sessions and the later
    // ones find none.
    QObject::connect(device, &DeviceIteminfo::DevLogout, frame, [this, device](qint64, qint64) {
        for (int i = m_sessions.size() - 1; i >= 0; --i) {
            const Session s = m_sessions.at(i);
            if (s.device != device)
                continue;
            // The facade may already be gone at logout; the window is still marked as stopped.
            if (device->facade())
                device->facade()->stopPreview(s.handle);
            if (PreviewVideo* v = s.frame->video())
                v->m_bPlaying = false;
            if (s.frame->m_pChannel)
                s.frame->m_pChannel->setPreviewStatus(1);
            m_sessions.removeAt(i);
        }
    });
    return video;
}

int FakeLiveWindows::running() const
{
    // Counts frames with a bound channel, whether or not they hold a session, so windows from
    // open() count as well.
    int n = 0;
    for (const PreviewVideoFrame* f : m_frames)
        if (f->m_pChannel)
            ++n;
    return n;
}

} // namespace zt_fake
