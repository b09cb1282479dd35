// What the attendance table's and the detail table's delegates share: one
// painted button per cell of a column, centred, whose hover and press look
// follows the last mouse event the view handed over. A press is not taken
// (the view still selects the row); other events than press, release and
// move give the last result again.
#pragma once

#include "ztcellbuttons.h"

#include <QSize>
#include <QStyle>
#include <QStyledItemDelegate>

class ztCellButtonDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ztCellButtonDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    ztcell::ButtonPointer pointer;
    int spacing = 5;
    QSize buttonSize{25, 25};
    bool eventResult = false;

protected:
    // The button's square centred in a cell: where the mouse hits it.
    QRect centredButton(const QRect& cell) const;
    // The look of a button drawn on `drawn`: enabled, with hover or press
    // when the pointer is over it.
    QStyle::State buttonLook(const QRect& drawn) const;
    // A left release inside `hit` calls clicked(row), a move inside it
    // hovered(global position).
    bool buttonEvent(QEvent* event, const QRect& hit, const QModelIndex& index);
    virtual void clicked(int row) = 0;
    virtual void hovered(const QPoint&) {}
};
