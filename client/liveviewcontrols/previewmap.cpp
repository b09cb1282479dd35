#include "previewmap.h"
#include "ztdebuglog.h"

#include "deviceiteminfo.h"
#include "ztchanneldata.h"

#include <QDebug>

QMultiMap<ztChannelData*, PreviewVideo*> PreviewMap::channelToVideo;
QMultiMap<devch_index, PreviewVideo*> PreviewMap::chToVideo;

namespace {
devch_index keyOf(const ztChannelData* channel)
{
    devch_index key;
    key.devId = qint64(channel->m_deviceId);
    key.ch = quint16(channel->m_chNo);
    return key;
}

template <typename Key>
void eraseWindow(QMultiMap<Key, PreviewVideo*>& map, const Key& key, PreviewVideo* video)
{
    auto it = map.find(key);
    while (it != map.end() && it.key() == key) {
        if (it.value() == video)
            it = map.erase(it);
        else
            ++it;
    }
}
} // namespace

void PreviewMap::mapChToVideo(ztChannelData* channel, PreviewVideo* video)
{
    if (!channel || !video)
        return;
    if (channelToVideo.contains(channel, video))
        return;
    // QMultiMap puts a new value in front of those under the same key.
    channelToVideo.insert(channel, video);
    if (channel->getDevice() && qint64(channel->m_deviceId) != -1)
        chToVideo.insert(keyOf(channel), video);
}

void PreviewMap::breakChToVideoMap(ztChannelData* channel, PreviewVideo* video)
{
    if (!channel)
        return;
    eraseWindow(channelToVideo, channel, video);
    const devch_index key = keyOf(channel);
    eraseWindow(chToVideo, key, video);
    qCDebug(ztDebugLog) << Q_FUNC_INFO << __LINE__ << "delete id:" << key.devId << "ch:" << key.ch << "size:" << chToVideo.size();
}

QList<PreviewVideo*> PreviewMap::getPreviewVideo(ztChannelData* channel)
{
    return channelToVideo.values(channel);
}

QList<PreviewVideo*> PreviewMap::getPreviewVideo(devch_index& key)
{
    return chToVideo.values(key);
}

void PreviewMap::removePreviewVideo(PreviewVideo* video)
{
    for (auto it = channelToVideo.begin(); it != channelToVideo.end();)
        it = it.value() == video ? channelToVideo.erase(it) : std::next(it);
    for (auto it = chToVideo.begin(); it != chToVideo.end();)
        it = it.value() == video ? chToVideo.erase(it) : std::next(it);
}
