// Which live windows show a channel: each window registers itself while it
// is bound to one; a channel may be shown in several windows. Asked by
// channel node (its identity) or by device id and channel number. Main
// thread only.
#pragma once

#include <QList>
#include <QMultiMap>
#include <QObject>

class PreviewVideo;
class ztChannelData;

struct devch_index {
    qint64 devId = 0;
    quint16 ch = 0;

    bool operator<(const devch_index& other) const
    {
        return devId < other.devId || (devId == other.devId && ch < other.ch);
    }
    bool operator==(const devch_index& other) const { return devId == other.devId && ch == other.ch; }
};

class PreviewMap : public QObject
{
    Q_OBJECT
public:
    PreviewMap() = delete;

    // Both maps keep the most recently registered window first.
    static QMultiMap<ztChannelData*, PreviewVideo*> channelToVideo;
    static QMultiMap<devch_index, PreviewVideo*> chToVideo;

    static void mapChToVideo(ztChannelData* channel, PreviewVideo* video);
    static void breakChToVideoMap(ztChannelData* channel, PreviewVideo* video);
    // The windows that show the channel, most recently registered first;
    // empty when none.
    static QList<PreviewVideo*> getPreviewVideo(ztChannelData* channel);
    static QList<PreviewVideo*> getPreviewVideo(devch_index& key);

    // A window that goes: takes it out of both maps whatever it was
    // registered under (a window deleted while bound must leave no pointer).
    static void removePreviewVideo(PreviewVideo* video);
};
