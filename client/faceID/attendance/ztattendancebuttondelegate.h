// What the attendance tables' delegates share: a check box in column 0 that a
// press on its indicator toggles (every event there is taken), no focus
// frame, and painted buttons in one column whose look follows one hover and
// press state for the whole delegate. Each table says where its buttons are,
// what draws them and what a click on them does.
#pragma once

#include "ztcellbuttons.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>

class ztAttendanceButtonDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ztAttendanceButtonDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // -1 none, 0 hover, 1 pressed.
    int buttonState() const { return m_pointer.state; }
    QPoint mousePos() const { return m_pointer.pos; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

    // The column of the buttons (-1 none) and their rectangles in a cell.
    virtual int buttonColumn() const = 0;
    virtual QList<QRect> buttonRects(const QRect& cell) const = 0;
    virtual QWidget* buttonSource(int button) const = 0;
    // Whether the shared look shows on a button the pointer is not over.
    virtual bool lookOnEveryButton() const { return false; }
    // The button column's mouse events; returns whether the event is taken.
    virtual bool buttonEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index) = 0;

    // The usual handling: press (not taken; left inside a button: pressed),
    // release (left inside button i: clicked(i, row)), move inside a button
    // (pointing hand, hover; hovered(i, global position)).
    bool handleButtons(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);
    virtual void clicked(int button, int row) = 0;
    virtual void hovered(int, const QPoint&) {}

    ztcell::ButtonPointer m_pointer;
    bool m_handled = false;
};
