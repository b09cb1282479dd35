/*
 * Tells a node's level from how many valid parents its index has, and turns left-button moves into
 * drags of those nodes. A press stores its point, a move measures its distance from that point,
 * and once it is far enough the node under the press is dragged if the switch for its level is on.
 * The three switches start off, so the view drags nothing until its owner sets one.
 */
#include "zttreeview.h"

#include "resfun.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

ZtTreeView::ZtTreeView(QWidget* parent) : QTreeView(parent)
{
    setAnimated(true);
    header()->hide();
    // A stretched last section would override ResizeToContents for that section.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

bool ZtTreeView::isGroup(const QModelIndex& index)
{
    // An index without a model counts as a group too, so callers that need a real node check
    // validity first, as mouseMoveEvent does.
    return !index.model() || !index.parent().isValid();
}

bool ZtTreeView::isDevice(const QModelIndex& index)
{
    return index.model() && index.parent().isValid() && !index.parent().parent().isValid();
}

bool ZtTreeView::isChannel(const QModelIndex& index)
{
    return index.model() && index.parent().isValid() && index.parent().parent().isValid() &&
           !index.parent().parent().parent().isValid();
}

QByteArray ZtTreeView::dragPayload(qint32 kind, qint64 node)
{
    QByteArray bytes;
    // QDataStream writes big-endian by default: 4 bytes of kind, then 8 of node, 12 in all. A
    // reader must take them in this order and with these widths.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kind << node;
    return bytes;
}

void ZtTreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->localPos().toPoint();
    QTreeView::mousePressEvent(event);
}

void ZtTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // Manhattan length adds both axes: 6 pixels right and 4 down count as 10.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->localPos().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // The node is looked up where the button went down; by now the pointer may be over another
        // row.
        const QModelIndex index = indexAt(m_pressPos);
        if (index.isValid() && index.model()) {
            if (index.parent().isValid()) {
                if (isDevice(index)) {
                    if (m_deviceDrag)
                        startNodeDrag(index, 2);
                } else if (m_channelDrag) {
                    // Whatever lies below the device level is dragged as a channel, deeper nodes
                    // included.
                    startNodeDrag(index, 3);
                }
            } else if (m_groupDrag) {
                startNodeDrag(index, 1);
            }
        }
    }
    QTreeView::mouseMoveEvent(event);
}

void ZtTreeView::startNodeDrag(const QModelIndex& index, int kind)
{
    // Devices and channels name the tree model's node, not the proxy's.
    const QModelIndex source = (kind != 1 && m_proxy) ? m_proxy->mapToSource(index) : index;
    // The drag object takes ownership of the mime data in setMimeData.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("DragedIndex"),
                  dragPayload(kind, qint64(reinterpret_cast<quintptr>(source.internalPointer()))));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    QPixmap picture(
        ResFun::GetPngResUrlByName(QLatin1String(kind == 1 ? "model/grp_online" : "model/ch_online"), true));
    if (!picture.isNull()) {
        picture = picture.scaledToWidth(20, Qt::FastTransformation);
        if (kind == 3)
            picture = picture.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        drag->setPixmap(picture);
    }
    // Blocks until the drop or the cancel; the base class sees the move only after that.
    drag->exec(Qt::MoveAction);
}

void ZtTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The page or the parent handles the menus.
    event->ignore();
}
