/*
 * Keeps a flat list of tiles and shows one window-sized slice of it in the grid. The slice begins
 * at m_nStart, a multiple of the window count. setChannelVideo builds the tiles; paging and
 * selection move m_nStart, then call restoreLayout to rebuild the grid, then report page and page
 * count by signal. A layout has to be set before any of this places a tile. Display flags are kept
 * here as well as on the tiles, so tiles made later start in the same state.
 */
#include "ztaiscenescreen.h"

#include <QHash>

#include "ztchanneldata.h"
#include "ztdisplaynumbar.h"
#include "ztscenepreview.h"
#include "ztvideoscreenlayout.h"

#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QToolButton>
#include <QMap>

namespace {
const QString kSelected = QStringLiteral("border:2px solid #ffd237;");
const QString kUnselected = QStringLiteral("border:1px solid #3a3a3a;");
} // namespace

ztAISceneScreen::ztAISceneScreen(QWidget* parent) : QWidget(parent)
{
    m_pGrid = new QGridLayout(this);
    m_pGrid->setSpacing(0);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
}

// At least 1 even with no layout or an empty one, because the page arithmetic divides by it.
int ztAISceneScreen::windows() const
{
    return m_pLayout ? std::max(m_pLayout->count(), 1) : 1;
}

// The tile starts hidden and without a channel. The held flag goes in here, before setChannelVideo
// hands over the channel, so a held grid opens no stream.
ztScenePreview* ztAISceneScreen::newTile()
{
    auto* t = new ztScenePreview(this);
    t->m_bDisplayBar = m_bDisplayBar;
    t->m_bCompact = m_bCompact;
    t->setIsAttendance(m_bAttendance);
    if (!m_bAttendance)
        t->setCurInfoHide(m_bHideInfo);
    t->setHeld(m_bHeld);
    t->installEventFilter(this);
    t->hide();
    connect(t, &ztScenePreview::sendnumber, this, &ztAISceneScreen::sendnumberSig);
    connect(t, &ztScenePreview::toSetupWidget, this, &ztAISceneScreen::toSetupWidgetSig);
    m_tiles.append(t);
    return t;
}

void ztAISceneScreen::setLayout(ZTVideoScreenLayout& layout)
{
    // Only the address is kept, so the layout must outlive its use here.
    m_pLayout = &layout;
    m_nStart = 0;
    restoreLayout(0);
}

// Lays out the page that begins at tile index start and returns the index after the last tile
// placed, or start itself when there is no layout.
int ztAISceneScreen::restoreLayout(int start)
{
    if (!m_pLayout)
        return start;
    // takeAt gives up the layout item, not the widget: the tiles live on and are placed again
    // below.
    while (m_pGrid->count() > 0)
        delete m_pGrid->takeAt(0);
    for (ztScenePreview* t : m_tiles) {
        t->m_bPlaced = false;
        t->hide();
    }
    const int n = windows();
    // A last page with fewer channels than windows is filled with blank tiles. With 5 channels, 4
    // windows and start 4, the list grows to 8.
    while (m_tiles.size() < start + n)
        newTile();
    quint8 rows = 0, cols = 0;
    m_pLayout->dimension(rows, cols);
    // Cells in window order: standard layouts row by row, user layouts by
    // their window numbers.
    struct Cell {
        int row, col, rowSpan, colSpan;
    };
    // The map sorts by key, so user windows come out by number wherever they sit in the grid. Two
    // cells with the same number leave the one scanned last.
    QMap<int, Cell> cells;
    int order = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (m_pLayout->isCustom()) {
                const int v = m_pLayout->getScreenValue(r, c);
                if (v > 0)
                    cells.insert(v, {r, c, m_pLayout->getScreenRowSize(r, c), m_pLayout->getScreencolumnSize(r, c)});
            } else if (const int span = m_pLayout->cellSize(quint8(r), quint8(c))) {
                cells.insert(order++, {r, c, span, span});
            }
        }
    int i = start;
    for (const Cell& cell : cells) {
        if (i >= m_tiles.size())
            break;
        ztScenePreview* t = m_tiles.at(i++);
        m_pGrid->addWidget(t, cell.row, cell.col, std::max(cell.rowSpan, 1), std::max(cell.colSpan, 1));
        // A blank tile is shown but does not count as placed.
        t->m_bPlaced = t->getCurChannel() != nullptr;
        t->show();
    }
    for (int r = 0; r < rows; ++r)
        m_pGrid->setRowStretch(r, 1);
    for (int c = 0; c < cols; ++c)
        m_pGrid->setColumnStretch(c, 1);
    reMovesize();
    return i;
}

int ztAISceneScreen::screenPageCount() const
{
    const int n = windows();
    // Rounds up: 5 channels in 4 windows give (5 + 3) / 4 = 2 pages. No channels still make one
    // page.
    return std::max(1, (m_channels.size() + n - 1) / n);
}

int ztAISceneScreen::maxVideoIndex() const
{
    return std::max(0, m_channels.size() - 1);
}

int ztAISceneScreen::videoAtPage(ztScenePreview* tile) const
{
    // An unknown tile has index -1, which is raised to 0 and so gives the first page.
    return std::max(0, int(m_tiles.indexOf(tile))) / windows();
}

void ztAISceneScreen::updatePageInfo()
{
    if (!m_pLayout)
        return;
    const int n = windows();
    // The start can lie past the last channel after a jump. With 6 channels, 4 windows and start
    // 8, the last index 5 gives 5 / 4 * 4 = 4, the start of the last page, and the last channel is
    // selected.
    if (m_nStart > maxVideoIndex()) {
        m_nStart = (maxVideoIndex() / n) * n;
        restoreLayout(m_nStart);
        if (!m_channels.isEmpty())
            setSelectedVideo(m_tiles.value(maxVideoIndex()));
    }
    emit updatePageInfoRequest(m_nStart / n, screenPageCount());
}

void ztAISceneScreen::turnToPage(int page)
{
    if (!m_pLayout)
        return;
    // A negative page becomes the first; one past the end is brought back by updatePageInfo.
    m_nStart = std::max(page, 0) * windows();
    restoreLayout(m_nStart);
    updatePageInfo();
}

void ztAISceneScreen::nextScreenPage()
{
    if (!m_pLayout)
        return;
    const int n = windows();
    m_nStart += n;
    if (m_nStart >= m_channels.size())
        m_nStart = 0;
    restoreLayout(m_nStart);
    updatePageInfo();
}

// Goes one page back, not to the end; only from the first page does it wrap to the final one.
void ztAISceneScreen::lastScreenPage()
{
    if (!m_pLayout)
        return;
    const int n = windows();
    m_nStart -= n;
    if (m_nStart < 0)
        m_nStart = (screenPageCount() - 1) * n;
    restoreLayout(m_nStart);
    updatePageInfo();
}

// Null clears the selection. In attendance mode the selection is kept but no border is drawn.
void ztAISceneScreen::setSelectedVideo(ztScenePreview* tile)
{
    if (m_pSelected && !m_bAttendance)
        m_pSelected->setStyleSheet(kUnselected);
    m_pSelected = tile;
    if (!tile)
        return;
    if (!m_bAttendance)
        tile->setStyleSheet(kSelected);
    // A tile on another page brings its page up: index 6 with 4 windows starts at 4.
    if (!tile->isVisible() && m_pLayout) {
        const int n = windows();
        m_nStart = (m_tiles.indexOf(tile) / n) * n;
        restoreLayout(m_nStart);
        emit updatePageInfoRequest(m_nStart / n, screenPageCount());
    }
}

void ztAISceneScreen::setnumber(const QList<displayNumbar*>& records)
{
    // By channel: a reply or push names every channel, many times a second.
    QHash<quint64, const displayNumbar*> byChannel;
    for (const displayNumbar* r : records)
        if (r)
            byChannel.insert(r->ChnId, r); // the last of a channel listed twice wins
    for (ztScenePreview* t : m_tiles) {
        ztChannelData* ch = t->getCurChannel();
        if (!ch)
            continue;
        // A channel missing from the records keeps the counts it had.
        if (const displayNumbar* r = byChannel.value(quint64(ch->m_chNo)))
            t->countBar()->setNumber(r);
    }
}

void ztAISceneScreen::setChannelVideo(const QList<ztChannelData*>& channels)
{
    // An empty list leaves the present channels and tiles in place.
    if (channels.isEmpty())
        return;
    // Channel by channel: a group of the same size on the same device is
    // still another set of channels.
    if (channels == m_channels)
        return;
    m_channels = channels;
    // Dropped before the tiles are deleted, or the next selection would restyle a dead widget.
    m_pSelected = nullptr;
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (ztChannelData* ch : channels)
        newTile()->setCurChannel(ch);
    // A new set of channels goes back to layout 1; if that is not available the current layout
    // stays.
    if (ZTVideoScreenLayoutManager* layouts = ZTVideoScreenLayoutManager::instance())
        if (ZTVideoScreenLayout* four = layouts->getLayout(1))
            m_pLayout = four;
    m_nStart = 0;
    restoreLayout(0);
    updatePageInfo();
}

void ztAISceneScreen::setIsAtten(bool on)
{
    m_bAttendance = on;
    for (ztScenePreview* t : m_tiles)
        t->setIsAttendance(on);
}

void ztAISceneScreen::setHideInfo(bool hide)
{
    m_bHideInfo = hide;
    for (ztScenePreview* t : m_tiles)
        t->setCurInfoHide(hide);
}

void ztAISceneScreen::setdisplaybar(bool on)
{
    m_bDisplayBar = on;
    for (ztScenePreview* t : m_tiles) {
        t->m_bDisplayBar = on;
        if (on) {
            t->setpoint();
        } else {
            t->countBar()->hide();
            t->channelLabel()->hide();
        }
    }
}

void ztAISceneScreen::setHold(bool held)
{
    m_bHeld = held;
    for (ztScenePreview* t : m_tiles)
        t->setHeld(held);
}

void ztAISceneScreen::reMovesize()
{
    for (ztScenePreview* t : m_tiles)
        t->setpoint();
}

bool ztAISceneScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The press is only observed: the base filter lets it through, so the tile still handles it
    // itself.
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* t = qobject_cast<ztScenePreview*>(watched))
            setSelectedVideo(t);
    return QWidget::eventFilter(watched, event);
}

void ztAISceneScreen::resizeEvent(QResizeEvent* event)
{
    // Each tile the grid resizes lays its overlays out in its own resize:
    // doing it here too laid every tile's native overlays out twice.
    QWidget::resizeEvent(event);
    update();
}
