// The client's common table look with a repaint of the row under the mouse.
#pragma once

#include <QMimeData>
#include <QPersistentModelIndex>
#include <QTableView>

class QDropEvent;
class ztChannelData;

class TableView : public QTableView
{
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    void initStyle();
    void updateRow(int viewRow);
    int hoveredRow() const { return m_hoveredRow; }

    // The format of a dragged channel row: the node pointer's raw bytes.
    static const char* const kDragFormat;
    // The channel a drop carries: only from a table view of this process
    // and only a channel node the tree still holds; null otherwise.
    static ztChannelData* droppedChannel(const QDropEvent* event);
    static ztChannelData* droppedChannel(const QMimeData* data, const QObject* source);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    int m_hoveredRow = -1;
    bool m_bDragArmed = false;
    QPersistentModelIndex m_pressed;
    bool m_bDelete = false;
    int m_value = -1;
};
