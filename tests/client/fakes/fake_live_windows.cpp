#include "fake_live_windows.h"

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

int FakeLiveWindows::running() const
{
    int n = 0;
    for (const PreviewVideoFrame* f : m_frames)
        if (f->m_pChannel)
            ++n;
    return n;
}

} // namespace zt_fake
