/*
 * Draws the item without its focus frame, then, if role 357 holds a value, a black line two pixels
 * wide along the row's top edge for true and its bottom edge for false.
 */
#include "treeviewlinedelegate.h"

#include <QPainter>

void TreeViewLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
    if (!index.isValid())
        return;
    const QVariant above = index.data(357);
    if (!above.isValid())
        return;
    const QPen old = painter->pen();
    painter->setPen(QPen(Qt::black, 2));
    const QRect r = option.rect;
    if (above.toBool())
        painter->drawLine(r.topLeft(), r.topRight());
    else
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->setPen(old);
}
