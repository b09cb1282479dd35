/*
 * Centres one button in a table cell and turns followed mouse events into calls of the subclass's
 * clicked and hovered.
 */
#include "ztcellbuttondelegate.h"

#include <QMouseEvent>

QRect ztCellButtonDelegate::centredButton(const QRect& cell) const
{
    // The halves round down: a 25 by 25 button in a 100 by 30 cell starts 37 right and 2 down.
    return QRect(cell.x() + (cell.width() - buttonSize.width()) / 2,
                 cell.y() + (cell.height() - buttonSize.height()) / 2, buttonSize.width(), buttonSize.height());
}

QStyle::State ztCellButtonDelegate::buttonLook(const QRect& drawn) const
{
    return pointer.look(drawn);
}

bool ztCellButtonDelegate::buttonEvent(QEvent* event, const QRect& hit, const QModelIndex& index)
{
    int released = -1, over = -1;
    if (!pointer.follow(event, {hit}, &released, &over))
        return eventResult;
    eventResult = event->type() != QEvent::MouseButtonPress;
    if (released == 0)
        clicked(index.row());
    else if (over == 0)
        hovered(static_cast<QMouseEvent*>(event)->globalPos());
    return eventResult;
}
