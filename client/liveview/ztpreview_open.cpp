// Opening channels from the tree and the channel list, keeping the panes in
// step with the grid, page turning, leaving and returning to the page, and
// the grid's state for the status file.
#include "ztpreview.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewdevlist.h"
#include "previewmap.h"
#include "previewtree.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "videocontrolbarmanager.h"
#include "widget_status.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "ztvideoscreen.h"
#include "ztvideoscreenlayout.h"
#include "ztvolumewidget.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegExp>
#include <QShowEvent>
#include <QTimer>

void ZTPreview::openOrMaximise(ztChannelData* channel, bool anyGrid)
{
    for (PreviewVideo* v : PreviewMap::getPreviewVideo(channel)) {
        if (!v || (!anyGrid && v->m_pVideoScreenGrid != m_pVideoScreen))
            continue;
        if (v->isPlaying()) {
            ZTVideoScreen* grid = v->m_pVideoScreenGrid ? v->m_pVideoScreenGrid : m_pVideoScreen;
            grid->controlBarManager()->hideControlBar();
            grid->maxmizeOrRestoreVideo();
            return;
        }
        break;
    }
    m_pVideoScreen->openChannel(channel);
    const QList<PreviewVideo*> now = PreviewMap::getPreviewVideo(channel);
    if (!now.isEmpty() && now.first())
        doCurVideoStatusChanged(m_pVideoScreen->curVideo());
}

void ZTPreview::OnTreeItemDbClick(const QModelIndex& index)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree)
        return;
    const QModelIndex source = m_pProxy ? m_pProxy->mapToSource(index) : index;
    if (tree->objectTypeFromIndex(source) != 3)
        return;
    auto* channel = static_cast<ztChannelData*>(tree->objectPointFromIndex(source));
    if (channel)
        openOrMaximise(channel, false);
}

void ZTPreview::OnChListItemDbClick(QListWidgetItem* item)
{
    if (ztChannelData* channel = item ? listChannel(m_pListCh->row(item)) : nullptr)
        openOrMaximise(channel, true);
}

void ZTPreview::OnChListItemClick(QListWidgetItem* item)
{
    if (ztChannelData* channel = item ? listChannel(m_pListCh->row(item)) : nullptr)
        selectShowing(channel);
}

void ZTPreview::SearchFilter()
{
    if (!m_pProxy)
        return;
    // Fixed text: what the operator typed has no wildcard meaning.
    m_pProxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxy->update();
    m_pGroupTree->expandAll();
}

void ZTPreview::onSyncGroupTreeRequest(const QModelIndex& sourceIndex)
{
    if (!sourceIndex.isValid() || !sourceIndex.model() || !m_pProxy) {
        m_pGroupTree->clearSelection();
        return;
    }
    const QModelIndex index = m_pProxy->mapFromSource(sourceIndex);
    m_pGroupTree->setCurrentIndex(index);
    m_pGroupTree->scrollTo(index);
}

void ZTPreview::onSyncChannelReq(int row)
{
    if (row >= 0 && row < m_pListCh->count())
        m_pListCh->setCurrentRow(row);
}

void ZTPreview::onChangeScreenLayoutRequest(int windows)
{
    int index = 0;
    while (index < m_layoutCounts.size() && m_layoutCounts.at(index) < windows)
        ++index;
    const int limit = devLogin() || variantEdition() ? 64 : 128;
    if (windows > limit)
        return;
    switchScreenLayout(index);
}

void ZTPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->ignore();
        return;
    }
    bool ok = false;
    const int n = m_pEditPage->text().toInt(&ok, 10);
    if (!ok || n == 0) {
        Msg().error(LoadStringFromID(195));
        return;
    }
    m_pVideoScreen->turnToPage(n - 1);
    event->ignore();
}

void ZTPreview::onOpenPreviewForDevLogin(int value)
{
    if (value != -1 || m_bLoginChannelsOpened)
        return;
    // A device that logs in fast (over its HTTP API) reports its channels
    // once, before the main window shows: they open when this page does.
    if (!window()->isVisible()) {
        m_bLoginOpenPending = true;
        return;
    }
    m_bLoginOpenPending = false;
    m_bLoginChannelsOpened = true;
    m_pVideoScreen->openDevAllPreview(true, true);
}

void ZTPreview::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (m_bLoginOpenPending)
        QTimer::singleShot(0, this, [this] {
            if (m_bLoginOpenPending)
                onOpenPreviewForDevLogin(-1);
        });
}

void ZTPreview::openOrClosePreviewForPageChange(bool hidden)
{
    m_bPageHidden = hidden;
    for (PreviewVideoFrame* tile : m_pVideoScreen->videoList()) {
        PreviewVideo* v = tile->video();
        if (!v || !v->channel())
            continue;
        if (hidden && v->isPlaying()) {
            v->pausePlayer();
            v->m_bPausedByPage = true;
        } else if (v->m_bPausedByPage) {
            v->m_bPausedByPage = false;
            v->startPreview();
        }
    }
}

void ZTPreview::openOrCloseSoundForPageChange(bool hidden)
{
    PreviewVideoFrame* tile = m_pVideoScreen->curVideo();
    if (!tile || !tile->channel() || !m_volWid->isOn())
        return;
    tile->openOrCloseSound(!hidden);
}

void ZTPreview::getLastStatus(MainViewStatus& status)
{
    status.screenIndex = m_nCurLayout;
    m_pVideoScreen->getLastStatus(status);
}

void ZTPreview::restoreLastStatus(MainViewStatus& status)
{
    // The file is outside input: a layout number the list lacks keeps the
    // page's start layout rather than handing the grid no layout. Every
    // layout of the list comes back, the user slots too (the user layouts
    // were installed into them at start).
    ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
    const bool known = manager && manager->getLayout(status.screenIndex);
    if (!known)
        status.screenIndex = 1;
    switchScreenLayout(status.screenIndex);
    m_pVideoScreen->restoreLayoutStatus(status);
}
