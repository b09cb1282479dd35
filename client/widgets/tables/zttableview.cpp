#include "zttableview.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QWheelEvent>

ZtTableView::ZtTableView(QWidget* parent)
    : QTableView(parent)
{
    setMouseTracking(true);
    horizontalHeader()->setMouseTracking(true);
    horizontalHeader()->installEventFilter(this);
}

ZtTableModel* ZtTableView::hoverModel() const
{
    return qobject_cast<ZtTableModel*>(model());
}

void ZtTableView::updateRow(int row)
{
    ZtTableModel* m = hoverModel();
    if (row == m_nHoverRow || !m)
        return;
    m->m_nHoverRow = row;
    for (int c = m->columnCount() - 1; c >= 0; --c) {
        update(m->index(m_nHoverRow, c));
        update(m->index(row, c));
    }
    m_nHoverRow = row;
}

void ZtTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex i = indexAt(event->pos());
    // Below the last row the view keeps its highlight and sees no move.
    if (i.row() < 0)
        return;
    updateRow(i.row());
    QTableView::mouseMoveEvent(event);
}

void ZtTableView::wheelEvent(QWheelEvent* event)
{
    QTableView::wheelEvent(event);
    updateRow(indexAt(event->position().toPoint()).row());
}

void ZtTableView::clearHover()
{
    // The delegate of the LAN search table may have set a pointing hand.
    bool restored = false;
    if (itemDelegate() && itemDelegate()->metaObject()->indexOfMethod("restoreCursor()") >= 0)
        QMetaObject::invokeMethod(itemDelegate(), "restoreCursor", Q_RETURN_ARG(bool, restored));
    if (restored)
        viewport()->update();
    ZtTableModel* m = hoverModel();
    if (!m)
        return;
    m->m_nHoverRow = -1;
    for (int c = m->columnCount() - 1; c >= 0; --c)
        update(m->index(m_nHoverRow, c));
    m_nHoverRow = -1;
}

void ZtTableView::leaveEvent(QEvent* event)
{
    clearHover();
    QTableView::leaveEvent(event);
}

bool ZtTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader() && event->type() == QEvent::Enter)
        clearHover();
    return QTableView::eventFilter(watched, event);
}
