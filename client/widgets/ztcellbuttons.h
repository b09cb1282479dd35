// Geometry and look of the small buttons the tables draw in their
// cells: n squares of 25 pixels, 5 apart, centred in the cell.
#pragma once

#include <QRect>
#include <QStyle>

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

// Sets the pointing-hand cursor unless it is already set.
void pointingHand();
// Restores an override cursor other than the arrow; true when there was one.
bool restoreCursor();

} // namespace ztcell
