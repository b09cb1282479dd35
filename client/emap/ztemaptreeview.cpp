/*
 * Starts a channel drag from the tree and, on the drop side, turns the dragged value back into a
 * node. A press records its position, and a later move tests the node under that position, not the
 * one under the cursor. Both ends take the tree model from the service locator and do without it
 * when it is null. A move that starts no drag goes on to the stock view.
 */
#include "ztemaptreeview.h"

#include "model_servicelocator.h"
#include "resfun.h"
#include "ztchanneldata.h"
#include "ztemapsmodel.h"
#include "zttreemodel.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

ZTEmapTreeView::ZTEmapTreeView(QWidget* parent) : QTreeView(parent)
{
    header()->hide();
    // The column is as wide as the tree, so that a name longer than that is
    // drawn cut with an ellipsis, not run on past the edge.
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setIconSize(QSize(21, 21));
}

void ZTEmapTreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->localPos().toPoint();
    QTreeView::mousePressEvent(event);
}

void ZTEmapTreeView::mouseMoveEvent(QMouseEvent* event)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QPoint pos = event->localPos().toPoint();
    // The way is measured from the press as the sum of both axes: with a start distance of 10, a
    // move of 6 right and 4 down begins the drag.
    if ((event->buttons() & Qt::LeftButton) && tree
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // With a proxy in place the view's indexes belong to the proxy. They must be mapped back
        // first, or the model test below fails and the internal pointer is not the node's.
        QModelIndex index = indexAt(m_pressPos);
        if (m_pProxy && index.model() == m_pProxy)
            index = m_pProxy->mapToSource(index);
        if (index.isValid() && index.model() == tree && tree->objectTypeFromIndex(index) == 3) {
            auto* channel = qobject_cast<ztChannelData*>(tree->objectPointFromIndex(index));
            ZTEMapsModel* maps = Model_ServiceLocator::getEmapmodel();
            if (channel && !(maps && maps->isExistCurChannel(int(channel->m_id)))) {
                QByteArray bytes;
                QDataStream out(&bytes, QIODevice::WriteOnly);
                out << qint64(quintptr(index.internalPointer()));
                auto* data = new QMimeData;
                data->setData(QLatin1String(kDragFormat), bytes);
                auto* drag = new QDrag(this);
                drag->setMimeData(data);
                const char* picture = channel->m_nShape != 0 ? "emap/emap-hotspot_ball" : "emap/emap-hotspot";
                drag->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QLatin1String(picture), true))
                                    .scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                drag->exec(Qt::MoveAction);
                // The button went up inside the drag: the gesture is over,
                // and the view's own drag must not start from it.
                setState(NoState);
                return;
            }
        }
    }
    QTreeView::mouseMoveEvent(event);
}

ztChannelData* ZTEmapTreeView::channelFromDrag(const QMimeData* data)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QByteArray bytes = data ? data->data(QLatin1String(kDragFormat)) : QByteArray();
    // QDataStream writes a qint64 as 8 bytes, so data of another length, such as the empty array
    // for a missing format, is turned down before it is read.
    if (!tree || bytes.size() != 8)
        return nullptr;
    qint64 value = 0;
    QDataStream in(bytes);
    in >> value;
    if (value == 0)
        return nullptr;
    // The node addresses are turned into numbers for the comparison; a value that matches none of
    // them ends in null.
    const QMap<quint64, ztChannelData*> channels = tree->getmChannel();
    for (ztChannelData* c : channels)
        if (qint64(quintptr(c)) == value)
            return c;
    return nullptr;
}
