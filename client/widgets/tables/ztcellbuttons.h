// Geometry and look of the small buttons the tables draw in their
// cells: n squares of 25 pixels, 5 apart, centred in the cell.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStyle>

class QEvent;
class QPainter;
class QStyleOptionViewItem;
class QWidget;
class SSPushButton;

namespace ztcell {

constexpr int kButton = 25;
constexpr int kSpacing = 5;

// The rectangle of button i of a group of n centred in cell.
inline QRect buttonRect(const QRect& cell, int n, int i)
{
    const int total = kButton * n + kSpacing * (n - 1);
    const int left = (cell.width() - total) / 2;
    const int top = (cell.height() - kButton) / 2;
    return QRect(cell.x() + left + (kButton + kSpacing) * i, cell.y() + top, kButton, kButton);
}

// Draws a push button on rect with source as style source. enabled false
// draws it off; otherwise hovered and pressed add their looks.
void drawButton(QPainter* painter, const QRect& rect, QWidget* source, bool enabled, bool hovered, bool pressed,
                const QIcon& icon = QIcon());

// The hidden button a delegate draws its cells from: the resource picture's
// four states as its border image.
SSPushButton* styledButton(const char* image);

// The pointer over the buttons a delegate draws in its cells, as the last
// mouse event the view handed over left it.
struct ButtonPointer {
    QPoint pos;
    // -1 none, 0 hover, 1 pressed.
    int state = -1;

    // The look of a button drawn on `drawn`: enabled, with the hover or press
    // look while the pointer is over it; off when not enabled.
    QStyle::State look(const QRect& drawn, bool enabled = true) const;
    // Follows a press, release or move over the buttons `hits` and returns
    // true (other events: false, nothing changes): pressed after a left press
    // inside a button, hover while a move is inside one, none otherwise.
    // `released` is the button a left release landed in, `over` the one a
    // move is inside; -1 for none.
    bool follow(QEvent* event, const QList<QRect>& hits, int* released, int* over);
};

// Sets the pointing-hand cursor unless it is already set.
void pointingHand();
// Restores an override cursor other than the arrow; true when there was one.
bool restoreCursor();

} // namespace ztcell
