#include "previewvideoframe.h"

#include "ztchanneldata.h"
#include "ztlog.h"

void PreviewVideoFrame::stopPreview(bool forget)
{
    if (m_bPreviewing && m_pChannel) {
        if (ZTLog* log = ZTLog::instance())
            log->StopNetworkPreviewOperation(m_pChannel);
        // Online without an open window (offline, in alarm: likewise).
        if (m_pChannel->m_nPreviewStatus == 2)
            m_pChannel->setPreviewStatus(1);
        else if (m_pChannel->m_nPreviewStatus == 3)
            m_pChannel->setPreviewStatus(0);
        else if (m_pChannel->m_nPreviewStatus == 5)
            m_pChannel->setPreviewStatus(4);
    }
    m_bPreviewing = false;
    if (forget)
        m_pChannel = nullptr;
}
