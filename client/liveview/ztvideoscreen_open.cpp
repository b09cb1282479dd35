// Opening many channels into the grid, the saved view's bindings, drops
// from the channel tree and list, and stopping every tile.
#include "ztvideoscreen.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewmap.h"
#include "videocontrolbarmanager.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztgroupdata.h"
#include "ztlivestate.h"
#include "ztpreview.h"
#include "zttimescale.h"
#include "zttreemodel.h"
#include "ztvideoscreen_tile.h"
#include "ztvideoscreenlayout.h"
#include "ztview.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

namespace {

// Mime format that marks a drag as ours. The drag handlers test for it, and dropEvent reads the
// node from the data under it.
const QString kTreeDrag = QStringLiteral("grouptree-drag");
// The saved view pauses before every 8th binding, so that many streams do
// not all open at once.
constexpr int kViewBatch = 8;
constexpr int kViewPauseMs = 4000;

// Without a rights object the answer is no.
bool mayView(ztChannelData* channel)
{
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    return rights && rights->isPermissionChannelLiveview(channel);
}

// Status 0 and 3 both rule a channel out; sortForOpening reports such channels as offline.
bool unavailable(const ztChannelData* channel)
{
    return channel->m_nPreviewStatus == 0 || channel->m_nPreviewStatus == 3;
}

bool variantEdition()
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    return s && s->isVanticEdition();
}

// Sub stream for the maker's own devices when the setting asks for it.
qint64 defaultStream(ztChannelData* channel)
{
    DeviceIteminfo* device = channel->getDevice();
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    // Gives 1 only when the device, the vendor and the setting all agree; a missing device or
    // missing settings give 0.
    return device && device->m_FactoryType == VendorType_ZT && s && s->liveDefaultStream.value() == 1 ? 1 : 0;
}

// The node at that address among the tree's live nodes, or null; the
// address is compared, never followed, until it is found.
ztItemData* liveNode(ztItemData* node, quintptr address)
{
    if (!node)
        return nullptr;
    if (quintptr(node) == address)
        return node;
    for (ztItemData* child : node->m_children)
        if (ztItemData* found = liveNode(child, address))
            return found;
    return nullptr;
}

// The drag came from a widget of this process (a drag from another client
// has no source here).
bool fromThisProcess(const QDropEvent* event)
{
    return qobject_cast<QWidget*>(event->source()) != nullptr;
}

} // namespace

// Upper bound for tiles created on demand: 64 for login type 1 and for the variant edition,
// otherwise 128.
int ZTVideoScreen::tileLimit()
{
    if (Model_ServiceLocator::zt_nLoginType == 1)
        return 64;
    return variantEdition() ? 64 : 128;
}

// A channel may be playing in another grid too, so only videos whose grid is this one count.
bool ZTVideoScreen::isShownHere(ztChannelData* channel) const
{
    for (PreviewVideo* v : PreviewMap::getPreviewVideo(channel))
        if (v && ztgrid::grid(v) == this)
            return true;
    return false;
}

// Fills empty tiles in order with the channels not yet shown here, and adds tiles up to the limit.
// Tiles in use are left alone. With tiles A, empty, B and channels B, C, D, B is skipped, C goes
// into the empty tile and D into a new fourth one.
void ZTVideoScreen::openChannels(QList<ztChannelData*> channels, int layout, bool askLayout)
{
    const int n = channels.size();
    const int limit = tileLimit();
    // A grid without a single tile is not filled; new tiles are only added to existing ones.
    if (n > 0 && !m_videoList.isEmpty()) {
        int c = 0;
        int d = 0;
        while (c < n && d < m_videoList.size()) {
            while (c < n && isShownHere(channels.at(c)))
                ++c;
            if (c >= n)
                break;
            while (d < m_videoList.size() && ztgrid::channel(m_videoList.at(d)))
                ++d;
            // Channels left over at the limit are not opened, and no message tells of it.
            if (d >= limit)
                break;
            if (d == m_videoList.size())
                createTile(false);
            // Neither index of the tile is advanced here: the next round finds this tile holding a
            // channel and moves past it.
            m_videoList.at(d)->setChannel(channels.at(c), true);
            // Keeps the window responsive between tiles. Handlers may run here, so the loop reads
            // the tile list and the shown channels afresh each round.
            QCoreApplication::processEvents();
            ++c;
        }
    }
    updatePageInfo();
    if (!askLayout)
        return;
    ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
    int windows = 0;
    // A valid layout index asks for that layout's window count. Any other value, such as the -1
    // the callers here pass, asks for as many windows as there are tiles with a channel.
    if (manager && layout >= 0 && layout < manager->count()) {
        windows = manager->getLayout(layout)->count();
    } else {
        for (PreviewVideoFrame* tile : m_videoList)
            if (ztgrid::channel(tile))
                ++windows;
    }
    emit ChangeScreenLayoutRequest(windows);
}

// Filters the list in place. Null and unavailable channels drop out silently; refused grows only
// for a missing right and is not reset here, so the caller must start it at 0. The variant edition
// keeps unavailable channels.
void ZTVideoScreen::getCanPlayChs(QList<ztChannelData*>& channels, int& refused, bool)
{
    QList<ztChannelData*> kept;
    for (ztChannelData* channel : channels) {
        if (!channel)
            continue;
        channel->m_streamType = ZTPreview::s_streamType;
        const bool statusOk = variantEdition() || !unavailable(channel);
        if (!statusOk)
            continue;
        if (mayView(channel))
            kept << channel;
        else
            ++refused;
    }
    channels = kept;
}

namespace {

// Sorts the channels into playable and refused ones and shows one message
// for all refusals.
QList<ztChannelData*> sortForOpening(const QList<ztChannelData*>& channels, qint64 (*stream)(ztChannelData*))
{
    QList<ztChannelData*> playable;
    QList<ztChannelData*> refused;
    int noRight = 0;
    int offline = 0;
    for (ztChannelData* channel : channels) {
        channel->m_streamType = stream(channel);
        // Tested before the right, so a channel that fails on both counts is reported as offline.
        if (unavailable(channel)) {
            ++offline;
            refused << channel;
        } else if (!mayView(channel)) {
            ++noRight;
            refused << channel;
        } else {
            playable << channel;
        }
    }
    if (!refused.isEmpty()) {
        // A single refused channel is named in the message; several share a general opening.
        QString text = refused.size() == 1 ? LoadStringFromID(282) + refused.first()->itemName() + QLatin1Char(' ')
                                           : LoadStringFromID(254);
        // The ending depends on the mix: only missing rights, only offline, or both. Two offline
        // channels and one without the right give texts 254 and 182.
        if (offline == 0)
            text += LoadStringFromID(183);
        else if (noRight == 0)
            text += LoadStringFromID(37);
        else
            text += LoadStringFromID(182);
        Msg().error(text);
    }
    return playable;
}

// Has the signature sortForOpening expects but ignores the channel, so all channels get the same
// stream, unlike with defaultStream.
qint64 pageStream(ztChannelData*)
{
    return ZTPreview::s_streamType;
}

} // namespace

void ZTVideoScreen::openGroupRequest(ztItemData* node)
{
    // An explicit opening cancels the pending restore, as openAllPreview and dropEvent also do.
    m_restoreTimer->stop();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !node)
        return;
    openChannels(sortForOpening(tree->getAllChannel(node), defaultStream), -1, true);
}

// Each child is opened by itself, with its own message and layout request. The requests count all
// occupied tiles, so the last one covers the whole root: groups of 3 and 4 channels in an empty
// grid ask for 3, then 7.
void ZTVideoScreen::openRootRequest(ztItemData* root)
{
    if (!root)
        return;
    for (int i = 0; i < root->childCount(); ++i)
        openGroupRequest(root->childAt(i));
}

void ZTVideoScreen::openAllPreview()
{
    m_restoreTimer->stop();
    DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin();
    if (!device)
        return;
    openChannels(sortForOpening(device->m_Channels, pageStream), -1, true);
    // Only a camera logged into directly gets its first tile selected; otherwise the selection is
    // cleared.
    if (Model_ServiceLocator::zt_nLoginType == 1 && device->isIPCDevice() && !m_videoList.isEmpty())
        setSelectedVideo(m_videoList.first());
    else
        setSelectedVideo(nullptr);
}

// Ties channel i to tile i and replaces what the tile held, whereas openAllPreview looks for empty
// tiles. Channels that may not play are bound as well, with false as the second argument of
// setChannel.
void ZTVideoScreen::openDevAllPreview(bool, bool askLayout)
{
    DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin();
    if (!device || device->m_Channels.isEmpty() || !device->m_Channels.first()->getDevice())
        return;
    const QList<ztChannelData*> all = device->m_Channels;
    // Filtered separately, because the position in the full list decides the tile; taking channels
    // from the filtered list would shift them.
    QList<ztChannelData*> passed = all;
    int refused = 0;
    getCanPlayChs(passed, refused, false);
    if (refused > 0)
        Msg().error(LoadStringFromID(183));
    const int w = device->m_ChannelNum;
    const int limit = tileLimit();
    for (int g = 0; g < all.size(); ++g) {
        // Tiles are added only for indexes below both the device's channel number and the limit. A
        // channel past the last tile after that is left out.
        if (g < w && g < limit && g >= m_videoList.size()) {
            while (m_videoList.size() <= g)
                createTile(false);
        }
        if (g < m_videoList.size()) {
            qCDebug(ztDebugLog) << "open video ch:" << all.at(g)->itemName();
            m_videoList.at(g)->setChannel(all.at(g), passed.contains(all.at(g)));
        }
    }
    updatePageInfo();
    if (askLayout)
        emit ChangeScreenLayoutRequest(w == 8 && variantEdition() ? 9 : w);
    // Asks for as many windows as the device has channels, except that 8 channels in the variant
    // edition ask for 9.
    if (!m_videoList.isEmpty())
        setSelectedVideo(m_videoList.first());
}

void ZTVideoScreen::openChannelsForView(const QMap<ztChannelData*, qint64>& view)
{
    // A newer view replaces the bindings of one still under way.
    m_viewTimer->stop();
    m_viewQueue.clear();
    m_nViewBound = 0;
    // Entries without a channel or with a tile index outside the grid are dropped; a view does not
    // create tiles.
    for (auto it = view.cbegin(); it != view.cend(); ++it) {
        if (!it.key() || it.value() < 0 || it.value() >= m_videoList.size())
            continue;
        // The id is stored beside the channel because the queue outlives the timer pauses;
        // bindNextViewChannel uses it to check that the tree still holds the same channel.
        m_viewQueue << ViewBinding{it.key(), it.key()->m_id, int(it.value())};
    }
    bindNextViewChannel();
}

// Works the queue down until it is empty or a pause is due, and is entered again when the timer
// fires. Dropped entries do not count towards the pause.
void ZTVideoScreen::bindNextViewChannel()
{
    while (!m_viewQueue.isEmpty()) {
        const ViewBinding next = m_viewQueue.first();
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        ztChannelData* channel = next.channel.data();
        if (channel && tree && tree->getChForID(next.id) != channel)
            channel = nullptr; // taken out of the tree meanwhile
        // Checked at this point and not when queueing, since rights and the number of tiles may
        // change during a pause.
        if (!channel || !mayView(channel) || next.tile >= m_videoList.size()) {
            m_viewQueue.removeFirst();
            continue;
        }
        // The pause comes before the 8th, 16th ... binding; the timer runs
        // it without blocking the event loop.
        if ((m_nViewBound + 1) % kViewBatch == 0 && !m_viewTimer->property("paused").toBool()) {
            m_viewTimer->setProperty("paused", true);
            m_viewTimer->start(int(ZtTimeScale::ms(kViewPauseMs)));
            return;
        }
        m_viewTimer->setProperty("paused", false);
        m_viewQueue.removeFirst();
        ++m_nViewBound;
        m_videoList.at(next.tile)->setChannel(channel, true);
    }
}

// Records what the first tiles of the layout show, keyed by tile index, the same numbers
// openChannelsForView takes as targets. Entries already in the map stay unless their key is
// written again.
void ZTVideoScreen::getOpenChAndVideoIndex(QMap<qint64, ViewChInfo>& view) const
{
    const int n = m_curLayout ? m_curLayout->count() : 0;
    for (int i = 0; i < n && i < m_videoList.size(); ++i) {
        if (ztChannelData* channel = ztgrid::channel(m_videoList.at(i))) {
            ViewChInfo info;
            info.ChID = channel->m_id;
            info.ViewChStream = quint64(channel->m_streamType);
            view[i] = info;
        }
    }
}

void ZTVideoScreen::stopAllPreview()
{
    // Must come first: processEvents below could otherwise let the timer bind further channels to
    // tiles already stopped.
    m_viewTimer->stop();
    m_viewQueue.clear();
    // Login type 1 marks the videos as lost and does not go through stopPreview.
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        for (PreviewVideoFrame* tile : m_videoList)
            if (ztgrid::channel(tile) && ztgrid::video(tile))
                ztgrid::video(tile)->videoLostForVideoScreen(true);
    } else {
        // Copied: the event loop runs between tiles.
        const QList<PreviewVideoFrame*> tiles = m_videoList;
        for (PreviewVideoFrame* tile : tiles) {
            if (!ztgrid::channel(tile))
                continue;
            tile->stopPreview(true);
            QCoreApplication::processEvents();
        }
    }
    m_pControlBar->hideControlBar();
    updatePageInfo();
}

// --- drag and drop ------------------------------------------------------------------------

namespace {

// The fields stand in the order in which they are read from the drag data and take 4 + 4 + 8 + 8 =
// 24 bytes, the minimum length readTreeDragIndex demands.
struct TreeDragPayload {
    qint32 row = -1;
    qint32 column = -1;
    quint64 internalId = 0;
    quint64 model = 0;
};

// The index of a live node, asked of the tree row by row from the top.
QModelIndex nodeIndex(ztTreeModel* tree, ztItemData* node)
{
    // Climbs to the root and builds the index on the way back. For a channel in a top-level group,
    // the group's index is made first and then serves as parent for the channel's row. The root
    // itself, or a node without a parent item, gives an invalid index.
    auto* parent = qobject_cast<ztItemData*>(node ? node->parent() : nullptr);
    if (!node || !parent || node == tree->getRoot())
        return QModelIndex();
    const QModelIndex up = parent == tree->getRoot() ? QModelIndex() : nodeIndex(tree, parent);
    return tree->index(parent->indexOf(node), 0, up);
}

} // namespace

QModelIndex ZTVideoScreen::readTreeDragIndex(const QMimeData* data, const QString& format)
{
    // The payload names a node by its address in this process; it counts
    // only when it names the group tree and one of its live nodes, and the
    // index handed on is the tree's own.
    const QByteArray bytes = data ? data->data(format) : QByteArray();
    if (bytes.size() < 24)
        return QModelIndex();
    TreeDragPayload p;
    QDataStream in(bytes);
    // The stream would read big-endian by default, while the numbers are expected in this
    // machine's own byte order.
    in.setByteOrder(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QDataStream::LittleEndian
                                                                   : QDataStream::BigEndian);
    in >> p.row >> p.column >> p.internalId >> p.model;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // The address must be that of the current group tree, so a drag from another model ends here.
    if (!tree || p.model != quint64(quintptr(tree)))
        return QModelIndex();
    ztItemData* node = liveNode(tree->getRoot(), quintptr(p.internalId));
    return node ? nodeIndex(tree, node) : QModelIndex();
}

namespace {

// The saved-view editor of the controls below reads a drag as the grid does.
[[maybe_unused]] const bool kTreeDragShared = (ZTLiveState::treeDragIndex = &ZTVideoScreen::readTreeDragIndex, true);

} // namespace

namespace {

// Drags of tree nodes and channels are taken as moves; others are not ours.
void acceptTreeDrag(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(kTreeDrag)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace

// Enter and move share one check, because Qt asks again while the drag moves over the grid.
void ZTVideoScreen::dragEnterEvent(QDragEnterEvent* event)
{
    acceptTreeDrag(event);
}

void ZTVideoScreen::dragMoveEvent(QDragMoveEvent* event)
{
    acceptTreeDrag(event);
}

// Tests the cursor's present position in each tile's own coordinates. Hidden tiles are skipped, as
// their rectangles could still contain the point.
PreviewVideoFrame* ZTVideoScreen::tileUnderCursor() const
{
    for (PreviewVideoFrame* tile : m_videoList) {
        if (!tile->isVisible())
            continue;
        if (tile->rect().contains(tile->mapFromGlobal(QCursor::pos())))
            return tile;
    }
    return nullptr;
}

void ZTVideoScreen::openDroppedChannel(ztChannelData* channel)
{
    // The tile under the cursor becomes the selected one before the channel is opened. With no
    // tile there, the selection stays and the channel is opened all the same.
    if (PreviewVideoFrame* tile = tileUnderCursor())
        setSelectedVideo(tile);
    openChannel(channel);
    emit curVideoStatusChanged(m_curVideo);
}

void ZTVideoScreen::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(kTreeDrag)) {
        event->ignore();
        return;
    }
    m_restoreTimer->stop();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // An address from another process means nothing here, so such a drop is accepted but opens
    // nothing.
    if (!fromThisProcess(event))
        return;

    if (Model_ServiceLocator::zt_nLoginType == 1) {
        DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin();
        bool ok = false;
        // For login type 1 the drag's text is the channel's position in the device's list; text
        // that is no number, or a number outside the list, is dropped.
        const int index = event->mimeData()->text().toInt(&ok);
        if (!device || !ok || index < 0 || index >= device->m_Channels.size())
            return;
        openDroppedChannel(device->m_Channels.at(index));
        return;
    }

    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QModelIndex index = readTreeDragIndex(event->mimeData(), kTreeDrag);
    ztItemData* node = tree && index.isValid() ? tree->objectPointFromIndex(index) : nullptr;
    if (!node)
        return;
    switch (tree->objectTypeFromIndex(index)) {
    case 1:
        // A dropped root replaces what the grid shows, so everything is stopped first. A group,
        // below, is added to the tiles already in use.
        stopAllPreview();
        openRootRequest(node);
        setSelectedVideo(nullptr);
        break;
    case 2:
        openGroupRequest(node);
        setSelectedVideo(nullptr);
        break;
    case 3: {
        // The cast relies on object type 3 standing for a channel node.
        auto* channel = static_cast<ztChannelData*>(node);
        if (channel->getDevice())
            openDroppedChannel(channel);
        break;
    }
    default:
        break;
    }
}
