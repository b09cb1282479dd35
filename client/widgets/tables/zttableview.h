// A table whose model draws the highlight of the row under the mouse: the
// view keeps the model's hovered row up to date while the mouse moves, the
// wheel scrolls or the mouse leaves, and repaints exactly the rows whose
// highlight changes.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

class ZtTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZtTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    int m_nHoverRow = -1;
};

class ZtTableView : public QTableView
{
    Q_OBJECT
public:
    explicit ZtTableView(QWidget* parent = nullptr);
    void updateRow(int row);
    int hoverRow() const { return m_nHoverRow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ZtTableModel* hoverModel() const;
    void clearHover();
    int m_nHoverRow = -1;
};
