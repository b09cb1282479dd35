#include "previewvideo.h"

#include "previewvideoframe.h"

ztChannelData* PreviewVideo::channel() const
{
    return m_pFrame ? m_pFrame->m_pChannel : nullptr;
}
