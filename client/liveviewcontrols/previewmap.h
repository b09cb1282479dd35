// Which live windows show a channel: each window registers itself while it
// is bound to one, a channel may have several.
#pragma once

#include <QList>

class PreviewVideo;
class ztChannelData;

class PreviewMap
{
public:
    static void mapChToVideo(ztChannelData* channel, PreviewVideo* video);
    static void breakChToVideoMap(ztChannelData* channel, PreviewVideo* video);
    // The live windows that currently show the channel; empty when none.
    static QList<PreviewVideo*> getPreviewVideo(ztChannelData* channel);
    static QList<PreviewVideo*> getPreviewVideo(quint64 deviceId, qint64 channelNo);

    // Registers a window under the channel it shows; removes it everywhere.
    static void addPreviewVideo(PreviewVideo* video);
    static void removePreviewVideo(PreviewVideo* video);
};
