/*
 * Collects a region of grid cells from mouse drags and takes channels dropped from a device tree.
 * resize() must give the overlay its size first, as the cell size stays zero until then and drags
 * mark nothing. A press, moves and a release then run through mousePress, mouseMove and
 * mouseRelease, which turn the dragged rectangle into bits of m_region that paintEvent draws. A
 * drop is a separate path: the payload is checked against the channel registry, the tree's marks
 * are moved and the channel is sent out by signal.
 */
#include "widget_playback_smartrect.h"

#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "zttreemodel.h"
#include "zttreeview.h"

#include <QAbstractProxyModel>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace {
const char kTreeDrag[] = "DragedIndex";
const char kWindowDrag[] = "plaback-video-drag";

// The tree model behind a view (through its proxy).
ztTreeModel* treeModelOf(const QAbstractItemView* view)
{
    // Walks down through stacked proxies to the model at the bottom. A null view, or a bottom
    // model of another type, falls back to the shared group model.
    QAbstractItemModel* m = view ? view->model() : nullptr;
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(m))
        m = proxy->sourceModel();
    if (auto* tree = qobject_cast<ztTreeModel*>(m))
        return tree;
    return Model_ServiceLocator::getGroupModel();
}

// The address names a channel node the registry holds now; a stale or forged
// address is never dereferenced.
ztChannelData* liveChannel(qint64 address)
{
    ztTreeModel* registry = Model_ServiceLocator::getGroupModel();
    if (!registry || !address)
        return nullptr;
    const QMap<quint64, ztChannelData*>& channels = registry->channels();
    for (ztChannelData* c : channels)
        if (qint64(reinterpret_cast<quintptr>(c)) == address)
            return c;
    return nullptr;
}

void setPlaybackMark(ztTreeModel* tree, ztChannelData* channel, int state)
{
    if (!tree || !channel)
        return;
    const QModelIndex i = tree->getModelIndex(channel);
    if (i.isValid())
        tree->setData(i, state, 373);
}
} // namespace

widget_playback_SmartRect::widget_playback_SmartRect(QWidget* window) : QFrame(window), m_window(window)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.7);
    setMouseTracking(true);
    setAcceptDrops(true);
    setObjectName(QStringLiteral("widget_playback_SmartRect"));
    // The class's own resize() hides the base one and only records the grid, so the widget itself
    // has to be sized through QFrame.
    QFrame::resize(400, 300);
    clearRect();
}

void widget_playback_SmartRect::resize(QSize size)
{
    m_size = size;
    const int w = size.width();
    const int h = size.height();
    // Whole-pixel cells, with the remainder going to the last column and row. For 400 x 300 the
    // cells are 18 x 20, m_extraW is 399 % 22 - 1 = 2 and m_extraH is 0 - 2 = -2. The outlines
    // therefore end at w - 2 and h - 2, inside the widget.
    m_cellW = (w - 1) / 22;
    m_extraW = ((w - 1) % 22) - 1;
    m_cellH = h / 15;
    m_extraH = (h % 15) - 2;
    m_pressPoint = m_curPoint = QPoint(0, 0);
}

QRect widget_playback_SmartRect::cellRect(int row, int column) const
{
    return QRect(column * m_cellW, row * m_cellH, m_cellW + (column == 21 ? m_extraW : 0),
                 m_cellH + (row == 14 ? m_extraH : 0));
}

void widget_playback_SmartRect::fullRect()
{
    // Sets the bits beyond column 21 and the words beyond row 14 as well; painting looks only at
    // the 22 x 15 cells.
    m_region.fill(0xFFFFFFFFu);
    update();
}

void widget_playback_SmartRect::clearRect()
{
    m_region.fill(0);
    update();
}

void widget_playback_SmartRect::mousePress(QPoint p)
{
    m_pressed = true;
    m_pressPoint = p;
}

void widget_playback_SmartRect::mouseMove(QPoint p)
{
    // A move of at most one pixel on both axes doesn't start a drag, so a slightly shaky click
    // still ends as a click in mouseRelease().
    if (qAbs(p.x() - m_pressPoint.x()) <= 1 && qAbs(p.y() - m_pressPoint.y()) <= 1)
        return;
    if (m_pressed) {
        const int w = qMax(0, m_size.width());
        const int h = qMax(0, m_size.height());
        // The end point is held within the overlay, so a drag that leaves it still marks cells up
        // to the edge.
        m_curPoint = QPoint(p.x() <= 0 ? 0 : qMin(p.x(), w), p.y() <= 0 ? 0 : qMin(p.y(), h));
        m_dragging = true;
    }
    update();
}

void widget_playback_SmartRect::mouseRelease()
{
    if (!m_dragging) {
        emit systree();
    } else if (!(m_pressPoint == QPoint(0, 0) && m_curPoint == QPoint(0, 0)) && m_cellW > 0 && m_cellH > 0) {
        // Without a grid (an overlay too small for a cell) a drag marks nothing.
        const int x0 = qMin(m_pressPoint.x(), m_curPoint.x());
        const int x1 = qMax(m_pressPoint.x(), m_curPoint.x());
        const int y0 = qMin(m_pressPoint.y(), m_curPoint.y());
        const int y1 = qMax(m_pressPoint.y(), m_curPoint.y());
        // With 18 x 20 cells a drag from (10, 10) to (50, 45) covers columns 0 to 2 and rows 0 to
        // 2. The upper limits matter at the edge: x = 400 gives 400 / 18 = 22, one past the last
        // column. Bits are only ORed in, so drags add up until clearRect().
        const int c0 = qMax(0, x0 / m_cellW);
        const int c1 = qMin(21, x1 / m_cellW);
        const int r0 = qMax(0, y0 / m_cellH);
        const int r1 = qMin(14, y1 / m_cellH);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_region[size_t(r)] |= 1u << c;
    }
    endPress();
}

void widget_playback_SmartRect::endPress()
{
    m_pressed = m_dragging = false;
    m_pressPoint = m_curPoint = QPoint(0, 0);
    update();
}

void widget_playback_SmartRect::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before the base class paints, since a widget can have
        // only one active painter at a time.
        QPainter p(this);
        QPen pen(QColor(255, 0, 0, 255), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (int r = 0; r < 15; ++r)
            for (int c = 0; c < 22; ++c)
                if (m_region[size_t(r)] & (1u << c))
                    p.drawRect(cellRect(r, c));
        if (m_dragging && m_pressPoint != QPoint(0, 0) && m_curPoint != QPoint(0, 0)) {
            p.setBrush(QColor(255, 0, 0, 255));
            p.drawRect(QRect(qMin(m_pressPoint.x(), m_curPoint.x()), qMin(m_pressPoint.y(), m_curPoint.y()),
                             qAbs(m_pressPoint.x() - m_curPoint.x()), qAbs(m_pressPoint.y() - m_curPoint.y())));
        }
    }
    QFrame::paintEvent(event);
}

void widget_playback_SmartRect::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_drawMode && isVisible())
        mousePress(event->localPos().toPoint());
}

void widget_playback_SmartRect::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking delivers moves without a button held too; mouseMove() then changes no point
    // and just repaints.
    if (m_drawMode && isVisible())
        mouseMove(event->localPos().toPoint());
}

void widget_playback_SmartRect::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drawMode && isVisible() && event->type() == QEvent::MouseButtonRelease)
        mouseRelease();
}

void widget_playback_SmartRect::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* d = event->mimeData();
    if (d && (d->hasFormat(QLatin1String(kWindowDrag)) || d->hasFormat(QLatin1String(kTreeDrag)))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void widget_playback_SmartRect::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* d = event->mimeData();
    if (d && (d->hasFormat(QLatin1String(kWindowDrag)) || d->hasFormat(QLatin1String(kTreeDrag)))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void widget_playback_SmartRect::dropEvent(QDropEvent* event)
{
    const QMimeData* d = event->mimeData();
    // Window drags are accepted on entry but end here, because a drop needs both the tree format
    // and a ZtTreeView as its source.
    auto* tree = qobject_cast<ZtTreeView*>(event->source());
    if (!d || !d->hasFormat(QLatin1String(kTreeDrag)) || !tree) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    QDataStream in(d->data(QLatin1String(kTreeDrag)));
    qint32 kind = 0;
    qint64 address = 0;
    in >> kind >> address;
    // The drop is already accepted at this point, so a short payload or another kind simply has no
    // effect.
    if (in.status() != QDataStream::Ok || kind != 3)
        return;
    ztChannelData* channel = liveChannel(address);
    if (!channel)
        return;
    auto* host = dynamic_cast<SmartRectHost*>(m_window);
    if (host)
        host->setSelected(true);
    ztTreeModel* model = treeModelOf(tree);
    // The window's previous channel loses its mark before the new one gets it. Dropping the
    // channel the window already shows skips the clearing. The signal comes last, so the old
    // channel is read before listeners react to the drop.
    if (host && host->channelOfWindow() && host->channelOfWindow() != channel)
        setPlaybackMark(model, host->channelOfWindow(), 0);
    setPlaybackMark(model, channel, 2);
    emit SendSearchVideoSig(channel);
}
