// The grid's state for the status file, and its delayed replay.
#include "ztvideoscreen.h"

#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "zttreemodel.h"
#include "ztvideoscreen_tile.h"
#include "ztvideoscreenlayout.h"
#include "ztdebuglog.h"

#include <QTimer>
#include <QtDebug>

namespace {

constexpr int kRestoreTickMs = 600;

} // namespace

// Appends one entry for each tile that has a channel and stores the tile's position as videoIndex,
// so empty tiles leave gaps: channels in tiles 0 and 3 give two entries, 0 and 3. The list in
// status isn't cleared first.
void ZTVideoScreen::getLastStatus(MainViewStatus& status) const
{
    status.isFullScreen = m_bFullScreen;
    status.screenBeginIndex = m_nBeginIndex;
    // A grid whose chosen layout is already the one-window layout is not saved as enlarged.
    status.isScreenEnlarge = m_curLayout && m_curLayout == m_oneLayout && m_layout != m_oneLayout ? 1 : 0;
    for (int i = 0; i < m_videoList.size(); ++i) {
        PreviewVideoFrame* tile = m_videoList.at(i);
        ztChannelData* channel = ztgrid::channel(tile);
        if (!channel)
            continue;
        StreamStatus entry;
        entry.groupChannelID = qint64(channel->m_id);
        entry.videoIndex = i;
        entry.isCurSelected = tile == m_curVideo ? 1 : 0;
        const PreviewVideo* video = ztgrid::video(tile);
        entry.isSoundOn = video && video->soundWanted() ? 1 : 0;
        status.streams << entry;
    }
}

// Nothing is applied here: the entries and the other fields are stored apart, and a further call
// before the replay replaces both and restarts the timer.
void ZTVideoScreen::restoreLayoutStatus(MainViewStatus& status)
{
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    if (settings && !settings->liveViewStatus.value())
        return;
    m_restoreStatus = status;
    m_restoreStatus.streams.clear();
    m_restoreStreams = status.streams;
    m_restoreTimer->start(kRestoreTickMs);
}

bool ZTVideoScreen::isRestorePending() const
{
    return m_restoreTimer->isActive();
}

int ZTVideoScreen::restoreChannelStatus(StreamStatus& entry)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ztChannelData* channel = tree ? tree->getChForID(quint64(entry.groupChannelID)) : nullptr;
    if (!channel) {
        qCDebug(ztDebugLog) << "ZTVideoScreen:openChannelInVideo: ch == NULL";
        return 1;
    }
    if (!channel->getDevice())
        return 1;
    // The file is outside input: an index past the grid's limit would make
    // that many tiles.
    if (entry.videoIndex < 0 || entry.videoIndex >= tileLimit()) {
        qCDebug(ztDebugLog) << "restore: window index" << entry.videoIndex << "skipped";
        return 1;
    }
    // Needs createTile to lengthen m_videoList at each pass: with 4 tiles and videoIndex 6 it runs
    // three times. Position in the list is what ties an entry to its tile.
    while (entry.videoIndex >= m_videoList.size())
        createTile(false);
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    if (channel->m_nPreviewStatus == 0 || channel->m_nPreviewStatus == 6 || !rights ||
        !rights->isPermissionChannelLiveview(channel))
        return 1;
    PreviewVideoFrame* tile = m_videoList.at(entry.videoIndex);
    tile->setChannel(channel, true);
    if (entry.isSoundOn)
        tile->openOrCloseSound(true);
    if (entry.isCurSelected)
        setSelectedVideo(tile);
    return 1;
}

void ZTVideoScreen::doRestorePreview()
{
    // While the grid is hidden the timer keeps running and the stored entries stay, so
    // isRestorePending remains true.
    if (!isVisible())
        return;
    QList<StreamStatus> entries = m_restoreStreams;
    for (StreamStatus& entry : entries)
        restoreChannelStatus(entry);
    const int begin = m_restoreStatus.screenBeginIndex;
    // Checked after the entries are replayed, because they may have added tiles; a begin index
    // outside the list becomes 0.
    m_nBeginIndex = begin >= 0 && begin < m_videoList.size() ? begin : 0;
    restoreLayout(m_nBeginIndex);
    if (m_restoreStatus.isScreenEnlarge && m_nBeginIndex < m_videoList.size()) {
        setSelectedVideo(m_videoList.at(m_nBeginIndex));
        maxmizeOrRestoreVideo();
    }
    // The layout may have hidden the selected tile, so the selection moves to the first one.
    if (!m_videoList.isEmpty() && m_curVideo && !m_curVideo->isVisible())
        setSelectedVideo(m_videoList.first());
    m_restoreTimer->stop();
    m_restoreStreams.clear();
    if (m_restoreStatus.isFullScreen)
        dofullOrRestoreScreen();
}
