#include "tableview.h"

#include "ztdevtablemodel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QWheelEvent>

TableView::TableView(QWidget* parent) : QTableView(parent)
{
    setMouseTracking(true);
    initStyle();
}

void TableView::initStyle()
{
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    setSortingEnabled(true);
    horizontalHeader()->setStretchLastSection(true);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
}

void TableView::updateRow(int viewRow)
{
    if (viewRow == m_hoveredRow || !ztDevTableModel::getProxySourceModel(model()))
        return;
    const int columns = model()->columnCount();
    for (int row : {m_hoveredRow, viewRow}) {
        if (row < 0)
            continue;
        for (int c = 0; c < columns; ++c)
            update(model()->index(row, c));
    }
    m_hoveredRow = viewRow;
}

void TableView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    m_pressed = indexAt(event->pos());
    if (!m_pressed.isValid()) {
        clearSelection();
        m_bDragArmed = false;
    } else {
        // Dragging rows is off in this client (no view enables it).
        m_bDragArmed = true;
    }
}

void TableView::mouseMoveEvent(QMouseEvent* event)
{
    updateRow(rowAt(event->pos().y()));
    QTableView::mouseMoveEvent(event);
}

void TableView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = QPersistentModelIndex();
    m_bDragArmed = false;
    QTableView::mouseReleaseEvent(event);
}

void TableView::wheelEvent(QWheelEvent* event)
{
    updateRow(rowAt(int(event->position().y())));
    QTableView::wheelEvent(event);
}

void TableView::leaveEvent(QEvent* event)
{
    updateRow(-1);
    m_bDragArmed = false;
    QTableView::leaveEvent(event);
}

bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader() && event->type() == QEvent::Leave)
        leaveEvent(event);
    return QTableView::eventFilter(watched, event);
}
