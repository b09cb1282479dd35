// The group and channel tree of the e-map page: the drag source from which
// channels are placed on a map. A drag starts only for a channel that has no
// hotspot on the map being edited, and carries the node's identity in the
// format "DragChannel_emap": one 64-bit value, the node's address in this
// process. The drop side turns it back with channelFromDrag, which asks the
// tree model for a live node of that address and never casts the value.
#pragma once

#include <QPoint>
#include <QTreeView>

class QMimeData;
class QSortFilterProxyModel;
class ztChannelData;

class ZTEmapTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ZTEmapTreeView(QWidget* parent = nullptr);

    static constexpr const char* kDragFormat = "DragChannel_emap";

    void setProxyModel(QSortFilterProxyModel* proxy) { m_pProxy = proxy; }
    // The tree's channel node named by the drag's value; null when the value
    // names no channel of the tree (any more).
    static ztChannelData* channelFromDrag(const QMimeData* data);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_pressPos;
    QSortFilterProxyModel* m_pProxy = nullptr;
};
