// The client's common table look with a repaint of the row under the mouse.
#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

class TableView : public QTableView
{
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    void initStyle();
    void updateRow(int viewRow);
    int hoveredRow() const { return m_hoveredRow; }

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
