// Cells of the log table: a thin line under each row instead of a grid.
#pragma once

#include <QPen>
#include <QStyledItemDelegate>

class QTableView;

class QLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QLineDelegate(QTableView* view);
    QPen pen() const { return m_pen; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPen m_pen;
    QTableView* m_pView = nullptr;
};
