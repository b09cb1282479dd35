#include "fake_live_windows.h"

#include "previewmap.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "ztchanneldata.h"

namespace zt_fake {

FakeLiveWindows::~FakeLiveWindows()
{
    for (PreviewVideo* v : m_windows) {
        PreviewMap::removePreviewVideo(v);
        delete v;
    }
    // Channels whose window is gone are no longer shown (no log: the
    // window was never really open).
    for (PreviewVideoFrame* f : m_frames)
        if (f->isPreviewing() && f->m_pChannel)
            f->m_pChannel->setPreviewStatus(1);
    qDeleteAll(m_frames);
}

PreviewVideo* FakeLiveWindows::open(ztChannelData* channel)
{
    auto* frame = new PreviewVideoFrame;
    frame->m_pChannel = channel;
    frame->m_bPreviewing = true;
    auto* video = new PreviewVideo(frame);
    PreviewMap::addPreviewVideo(video);
    if (channel)
        channel->setPreviewStatus(2);
    m_frames << frame;
    m_windows << video;
    return video;
}

int FakeLiveWindows::running() const
{
    int n = 0;
    for (const PreviewVideoFrame* f : m_frames)
        if (f->isPreviewing())
            ++n;
    return n;
}

} // namespace zt_fake
