#include "ztcellbuttondelegate.h"

#include <QMouseEvent>

QRect ztCellButtonDelegate::centredButton(const QRect& cell) const
{
    return QRect(cell.x() + (cell.width() - buttonSize.width()) / 2,
                 cell.y() + (cell.height() - buttonSize.height()) / 2, buttonSize.width(), buttonSize.height());
}

QStyle::State ztCellButtonDelegate::buttonLook(const QRect& drawn) const
{
    QStyle::State state = QStyle::State_Enabled;
    if (drawn.contains(mousePos)) {
        if (pressState == 1)
            state |= QStyle::State_Sunken;
        else if (pressState == 0)
            state |= QStyle::State_MouseOver;
    }
    return state;
}

bool ztCellButtonDelegate::buttonEvent(QEvent* event, const QRect& hit, const QModelIndex& index)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
        return eventResult;
    auto* e = static_cast<QMouseEvent*>(event);
    mousePos = e->localPos().toPoint();
    pressState = -1;
    const bool inside = hit.contains(mousePos);
    eventResult = true;
    if (t == QEvent::MouseButtonPress) {
        eventResult = false;
        if (e->button() == Qt::LeftButton && inside)
            pressState = 1;
    } else if (t == QEvent::MouseButtonRelease) {
        if (e->button() == Qt::LeftButton && inside)
            clicked(index.row());
    } else if (inside) {
        pressState = 0;
        hovered(e->globalPos());
    }
    return eventResult;
}
