#include "previewmap.h"

#include "previewvideo.h"
#include "ztchanneldata.h"

namespace {
QList<PreviewVideo*>& windows()
{
    static QList<PreviewVideo*> list;
    return list;
}
} // namespace

QList<PreviewVideo*> PreviewMap::getPreviewVideo(ztChannelData* channel)
{
    QList<PreviewVideo*> out;
    if (!channel)
        return out;
    for (PreviewVideo* v : windows())
        if (v->channel() == channel)
            out << v;
    return out;
}

QList<PreviewVideo*> PreviewMap::getPreviewVideo(quint64 deviceId, qint64 channelNo)
{
    QList<PreviewVideo*> out;
    for (PreviewVideo* v : windows())
        if (const ztChannelData* c = v->channel())
            if (c->m_deviceId == deviceId && c->m_chNo == channelNo)
                out << v;
    return out;
}

void PreviewMap::addPreviewVideo(PreviewVideo* video)
{
    if (video && !windows().contains(video))
        windows() << video;
}

void PreviewMap::removePreviewVideo(PreviewVideo* video)
{
    windows().removeAll(video);
}
