// Which live windows show a channel (least form until the live view
// controls are built: windows register themselves while they show one).
#pragma once

#include <QList>

class PreviewVideo;
class ztChannelData;

class PreviewMap
{
public:
    // The live windows that currently show the channel; empty when none.
    static QList<PreviewVideo*> getPreviewVideo(ztChannelData* channel);
    static QList<PreviewVideo*> getPreviewVideo(quint64 deviceId, qint64 channelNo);

    static void addPreviewVideo(PreviewVideo* video);
    static void removePreviewVideo(PreviewVideo* video);
};
