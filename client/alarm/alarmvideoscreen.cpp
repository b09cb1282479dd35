/*
 * Shows the channels that alarm in a grid of video tiles. A channel takes the first free tile, and
 * when the grid is full the screen switches to the next larger layout and tries again. Tiles are
 * only ever appended to one list, and their index there decides both their cell and their page, so
 * rebuilding the grid moves no channel to another tile. The current layout differs from the normal
 * one only while a tile is maximised. Mouse events reach the screen through event filters on the
 * tiles and the widgets inside them.
 */
#include "alarmvideoscreen.h"

#include "previewvideo.h"
#include "ztchanneldata.h"
#include "ztappsettings.h"
#include "ztpreviewvideoforemap.h"
#include "ztvideoscreenlayout.h"

#include <QEvent>
#include <QInputEvent>
#include <QGridLayout>
#include <QPainter>

AlarmVideoScreen::AlarmVideoScreen(QWidget* parent) : Widget_DialogBase(parent)
{
    // Without a layout manager these pointers stay null, and the code that grows or maximises the
    // grid tests for that.
    if (ZTVideoScreenLayoutManager* layouts = ZTVideoScreenLayoutManager::instance()) {
        m_layout1 = layouts->getLayout(0);
        m_layout4 = layouts->getLayout(1);
        m_layout9 = layouts->getLayout(4);
        m_layout16 = layouts->getLayout(10);
    }
    resize(352, 288);
}

int AlarmVideoScreen::currentCount() const
{
    return m_currentLayout ? m_currentLayout->count() : 0;
}

int AlarmVideoScreen::normalCount() const
{
    return m_normalLayout ? m_normalLayout->count() : 0;
}

void AlarmVideoScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// Hides the QWidget function of the same name. Setting both pointers to the same layout also ends
// a maximised state.
void AlarmVideoScreen::setLayout(ZTVideoScreenLayout& layout)
{
    m_normalLayout = &layout;
    m_currentLayout = &layout;
    const int n = layout.count();
    if (n == 1)
        setFixedSize(352, 288);
    else if (n == 4)
        setFixedSize(704, 576);
    else if (n == 9)
        setFixedSize(750, 614);
    else
        setFixedSize(800, 655);
    m_pageStart = 0;
    restoreLayout(0);
    // isVisibleTo ignores whether the screen itself is shown yet. If a smaller grid hid the
    // selected tile, the selection moves to the first one.
    if (!m_tiles.isEmpty() && m_selected && !m_selected->isVisibleTo(this))
        setSelectVideo(m_tiles.first());
}

ZTPreviewVideoForEmap* AlarmVideoScreen::makeTile()
{
    auto* tile = new ZTPreviewVideoForEmap(nullptr, this, false, true);
    tile->hide();
    watch(tile);
    connect(this, &AlarmVideoScreen::longOutClosedChannel, tile, &ZTPreviewVideoForEmap::closeChannel);
    m_tiles.append(tile);
    return tile;
}

// May run repeatedly for one tile: Qt moves an already installed filter to the front and does not
// call it twice.
void AlarmVideoScreen::watch(ZTPreviewVideoForEmap* tile)
{
    tile->installEventFilter(this);
    // The window inside takes the clicks: they count for the tile too.
    if (PreviewVideo* v = tile->video()) {
        v->installEventFilter(this);
        for (QWidget* child : v->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
}

// Fills the grid with consecutive tiles from index start: with four cells and start 4, tiles 4 to
// 7 are placed. The others are hidden but keep their channels.
void AlarmVideoScreen::restoreLayout(int start)
{
    for (ZTPreviewVideoForEmap* t : qAsConst(m_tiles))
        t->hide();
    // QWidget refuses a second layout while one is set, so the old one goes first. Deleting it
    // leaves the tiles alive, as they are children of the screen.
    delete layout();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    QWidget::setLayout(grid);
    if (!m_currentLayout)
        return;
    quint8 rows = 0, columns = 0;
    m_currentLayout->dimension(rows, columns);
    const bool custom = m_currentLayout->isCustom();
    QList<ZTPreviewVideoForEmap*> placed;
    int index = start;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int value = custom ? m_currentLayout->getScreenValue(r, c) : m_currentLayout->cellSize(quint8(r), quint8(c));
            // Zero marks a cell that starts no tile of its own; it uses up no index.
            if (value == 0)
                continue;
            while (index >= m_tiles.size())
                makeTile();
            ZTPreviewVideoForEmap* tile = m_tiles.at(index++);
            if (custom)
                grid->addWidget(tile, r, c, m_currentLayout->getScreenRowSize(r, c),
                                m_currentLayout->getScreencolumnSize(r, c));
            else
                grid->addWidget(tile, r, c, value, value);
            placed << tile;
        }
    }
    for (ZTPreviewVideoForEmap* t : placed)
        t->show();
}

// Moves the coloured border from the old tile to the new one. Null just clears the selection.
void AlarmVideoScreen::setSelectVideo(ZTPreviewVideoForEmap* tile)
{
    if (tile == m_selected)
        return;
    if (m_selected)
        m_selected->setStyleSheet(QStringLiteral(".ZTPreviewVideoForEmap { border: 1px solid rgb(0, 0, 0); }"));
    m_selected = tile;
    if (!tile)
        return;
    const bool orange = ZTAppSettings::instance() && ZTAppSettings::instance()->orangeSelection;
    tile->setStyleSheet(orange ? QStringLiteral(".ZTPreviewVideoForEmap { border:1px solid rgb(255,153,0); }")
                               : QStringLiteral(".ZTPreviewVideoForEmap { border:1px solid rgb(255,255,0); }"));
}

ZTPreviewVideoForEmap* AlarmVideoScreen::tileOf(ztChannelData* channel) const
{
    // The test of channel keeps a null argument from matching a tile that has no channel.
    for (ZTPreviewVideoForEmap* t : m_tiles)
        if (channel && t->channel() == channel)
            return t;
    return nullptr;
}

bool AlarmVideoScreen::placeIn(int count, ztChannelData* channel, alarm_modelitem* alarm)
{
    for (int i = 0; i < count && i < m_tiles.size(); ++i) {
        ZTPreviewVideoForEmap* t = m_tiles.at(i);
        if (!t->channel()) {
            t->setChannel(channel);
            // Installs the filters again, so that widgets setChannel may have added inside the
            // tile are covered as well.
            watch(t);
            t->setAlarmToolTip(alarm);
            return true;
        }
    }
    return false;
}

// A channel already on a tile only gets the new alarm's tooltip. Otherwise, with tiles 0 to 3 busy
// in a grid of four, the switch to nine creates tiles 4 to 8 and the second placeIn takes tile 4.
// A maximised screen does not grow.
void AlarmVideoScreen::setChannlePreview(ztChannelData* channel, alarm_modelitem* alarm)
{
    if (!channel)
        return;
    if (ZTPreviewVideoForEmap* shown = tileOf(channel)) {
        shown->setAlarmToolTip(alarm);
        return;
    }
    if (placeIn(currentCount(), channel, alarm) || isMaximized())
        return;
    if (m_currentLayout == m_layout4 && m_layout9)
        setLayout(*m_layout9);
    else if (m_currentLayout == m_layout9 && m_layout16)
        setLayout(*m_layout16);
    else
        return; // every tile busy: the channel is not shown
    placeIn(currentCount(), channel, alarm);
}

void AlarmVideoScreen::stopChPreview(ztChannelData* channel)
{
    for (ZTPreviewVideoForEmap* t : qAsConst(m_tiles))
        if (channel && t->channel() == channel)
            t->stopPreview();
    if (isMaximized()) {
        m_currentLayout = m_normalLayout;
        const int n = normalCount();
        const int at = m_selected ? m_tiles.indexOf(m_selected) : 0;
        // Integer division finds the first tile of the page holding the selected one: index 6 with
        // four tiles per page gives 6 / 4 * 4 = 4.
        restoreLayout(n > 0 ? at / n * n : 0);
    }
    IsAllPreviewStop();
}

void AlarmVideoScreen::stopAllPreview()
{
    for (ZTPreviewVideoForEmap* t : qAsConst(m_tiles))
        if (t->channel())
            t->stopPreview();
    IsAllPreviewStop();
}

// Also emits when no tile had a channel to begin with, so a receiver may get the signal more than
// once in a row.
void AlarmVideoScreen::IsAllPreviewStop()
{
    for (ZTPreviewVideoForEmap* t : qAsConst(m_tiles))
        if (t->channel())
            return;
    emit allPreviewStop();
}

void AlarmVideoScreen::maxmizeOrRestoreVideo()
{
    if (!m_selected || !m_currentLayout)
        return;
    const int at = m_tiles.indexOf(m_selected);
    if (!isMaximized()) {
        // A tile without a channel is not maximised.
        if (!m_selected->channel() || !m_layout1)
            return;
        m_currentLayout = m_layout1;
        // Starting at the selected tile's own index puts just that tile into the single cell.
        restoreLayout(at);
        return;
    }
    m_currentLayout = m_normalLayout;
    const int n = normalCount();
    restoreLayout(n > 0 ? at / n * n : 0);
}

// Pages count from 0 and depend on the layout on screen: index 4 is on page 1 with four tiles and
// on page 0 with nine.
int AlarmVideoScreen::videoAtPage(ZTPreviewVideoForEmap* tile) const
{
    const int n = currentCount();
    return n > 0 ? m_tiles.indexOf(tile) / n : 0;
}

void AlarmVideoScreen::turnToPage(int page)
{
    m_pageStart = page * currentCount();
}

// Climbs from the clicked widget through its parents to the nearest tile, and accepts it only if
// this screen made it.
ZTPreviewVideoForEmap* AlarmVideoScreen::tileOfObject(QObject* o) const
{
    for (; o; o = o->parent())
        if (auto* t = qobject_cast<ZTPreviewVideoForEmap*>(o))
            return m_tiles.contains(t) ? t : nullptr;
    return nullptr;
}

bool AlarmVideoScreen::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (press || event->type() == QEvent::MouseButtonDblClick) {
        // A click the window ignores reaches its tile as well: it counts once.
        const ulong stamp = static_cast<QInputEvent*>(event)->timestamp();
        // The address alone would not do, since a later event can reuse it; time stamp and type
        // must match too. The stored pointer is only compared, never followed.
        const bool again = event == m_lastEvent && stamp == m_lastStamp && event->type() == m_lastType;
        m_lastEvent = event;
        m_lastStamp = stamp;
        m_lastType = event->type();
        ZTPreviewVideoForEmap* tile = again ? nullptr : tileOfObject(watched);
        if (tile) {
            if (event->type() == QEvent::MouseButtonPress) {
                setSelectVideo(tile);
                tile->setFocus();
            } else {
                // Selected first, because the call below acts on the selected tile.
                setSelectVideo(tile);
                maxmizeOrRestoreVideo();
            }
        }
    }
    // The event is not swallowed here, so the widget clicked can still handle it unless the base
    // class filters it.
    return Widget_DialogBase::eventFilter(watched, event);
}
