#include "tableview.h"

#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztdevtablemodel.h"
#include "zttreemodel.h"

#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QWheelEvent>

const char* const TableView::kDragFormat = "table-item-drag";

ztChannelData* TableView::droppedChannel(const QDropEvent* event)
{
    return event ? droppedChannel(event->mimeData(), event->source()) : nullptr;
}

ztChannelData* TableView::droppedChannel(const QMimeData* data, const QObject* source)
{
    if (!data || !qobject_cast<const TableView*>(source))
        return nullptr;
    const QByteArray raw = data->data(QLatin1String(kDragFormat));
    if (raw.size() != int(sizeof(void*)))
        return nullptr;
    void* pointer = nullptr;
    QDataStream in(raw);
    in.readRawData(reinterpret_cast<char*>(&pointer), int(sizeof(pointer)));
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !pointer)
        return nullptr;
    // Compared, never dereferenced, until the tree names it.
    for (ztChannelData* c : tree->channels())
        if (static_cast<void*>(c) == pointer)
            return c;
    return nullptr;
}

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
        m_bDragArmed = true;
    }
}

void TableView::mouseMoveEvent(QMouseEvent* event)
{
    updateRow(rowAt(event->pos().y()));
    ztDevTableModel* source = ztDevTableModel::getProxySourceModel(model());
    if (m_bDragArmed && dragEnabled() && source) {
        if (auto* channel = qobject_cast<ztChannelData*>(source->objectPointFromIndex(currentIndex()))) {
            m_bDragArmed = false;
            auto* data = new QMimeData;
            QByteArray raw;
            QDataStream out(&raw, QIODevice::WriteOnly);
            out.writeRawData(reinterpret_cast<const char*>(&channel), int(sizeof(channel)));
            data->setData(QLatin1String(kDragFormat), raw);
            auto* drag = new QDrag(this);
            drag->setMimeData(data);
            const QRect row = visualRect(currentIndex());
            drag->setPixmap(grab(QRect(0, row.top() + 27, width(), 27)));
            drag->setHotSpot(QPoint(20, 13));
            drag->exec(Qt::MoveAction);
            setState(QAbstractItemView::NoState);
        }
    }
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
