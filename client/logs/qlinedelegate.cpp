#include "qlinedelegate.h"

#include <QPainter>
#include <QStyle>
#include <QTableView>

QLineDelegate::QLineDelegate(QTableView* view) : QStyledItemDelegate(view), m_pView(view)
{
    QStyleOptionViewItem o;
    const int colour = view->style()->styleHint(QStyle::SH_Table_GridLineColor, &o, view);
    m_pen = QPen(QColor::fromRgba(static_cast<QRgb>(colour)), 0, view->gridStyle(), Qt::SquareCap, Qt::BevelJoin);
}

void QLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
    const QRect& r = option.rect;
    if (m_pen.style() == Qt::SolidLine) {
        // The same pixels as the line, at a fraction of its cost: the lines
        // were most of the time a page of rows took to draw.
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), m_pen.color());
        return;
    }
    const QPen old = painter->pen();
    painter->setPen(m_pen);
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->setPen(old);
}
