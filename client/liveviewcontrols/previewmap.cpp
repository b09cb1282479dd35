#include "previewmap.h"

#include "previewvideo.h"
#include "ztchanneldata.h"

#include <QHash>

namespace {
QHash<ztChannelData*, QList<PreviewVideo*>>& entries()
{
    static QHash<ztChannelData*, QList<PreviewVideo*>> map;
    return map;
}
} // namespace

void PreviewMap::mapChToVideo(ztChannelData* channel, PreviewVideo* video)
{
    if (!channel || !video)
        return;
    QList<PreviewVideo*>& list = entries()[channel];
    if (!list.contains(video))
        list << video;
}

void PreviewMap::breakChToVideoMap(ztChannelData* channel, PreviewVideo* video)
{
    auto it = entries().find(channel);
    if (it == entries().end())
        return;
    it->removeAll(video);
    if (it->isEmpty())
        entries().erase(it);
}

QList<PreviewVideo*> PreviewMap::getPreviewVideo(ztChannelData* channel)
{
    return channel ? entries().value(channel) : QList<PreviewVideo*>();
}

QList<PreviewVideo*> PreviewMap::getPreviewVideo(quint64 deviceId, qint64 channelNo)
{
    QList<PreviewVideo*> out;
    for (auto it = entries().cbegin(); it != entries().cend(); ++it)
        if (it.key()->m_deviceId == deviceId && it.key()->m_chNo == channelNo)
            out << it.value();
    return out;
}

void PreviewMap::addPreviewVideo(PreviewVideo* video)
{
    if (video)
        mapChToVideo(video->channel(), video);
}

void PreviewMap::removePreviewVideo(PreviewVideo* video)
{
    for (auto it = entries().begin(); it != entries().end();) {
        it->removeAll(video);
        if (it->isEmpty())
            it = entries().erase(it);
        else
            ++it;
    }
}
