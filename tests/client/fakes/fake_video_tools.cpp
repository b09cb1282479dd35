/*
 * Fills two static hooks, itself as PreviewVideoTools::s_tools and a lambda as
 * VideoControlBarManager::s_zoom, and logs the calls of both in one list.
 */
#include "fake_video_tools.h"

#include "previewvideo.h"
#include "videocontrolbarmanager.h"

namespace zt_fake {

QList<QPair<QString, PreviewVideo*>> FakeVideoTools::s_calls;

FakeVideoTools::FakeVideoTools()
{
    s_calls.clear();
    PreviewVideoTools::s_tools = this;
    VideoControlBarManager::s_zoom = [](PreviewVideo* v) {
        v->m_bZoom = !v->m_bZoom;
        s_calls << qMakePair(QStringLiteral("zoom"), v);
    };
}

FakeVideoTools::~FakeVideoTools()
{
    // The hook holds a bare pointer to this object, which would dangle afterwards.
    PreviewVideoTools::s_tools = nullptr;
    VideoControlBarManager::s_zoom = nullptr;
}

void FakeVideoTools::record(PreviewVideo* tile)
{
    tile->m_bRecording = !tile->m_bRecording;
    s_calls << qMakePair(QStringLiteral("record"), tile);
}

} // namespace zt_fake
