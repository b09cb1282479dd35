/*
 * Draws table buttons through a style without a widget per cell, and keeps the hand cursor
 * balanced. pointingHand() and restoreCursor() work on the application's stack of override
 * cursors, so a delegate calls them as a pair.
 */
#include "ztcellbuttons.h"

#include "resfun.h"
#include "sspushbutton.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QStyleOptionButton>
#include <QWidget>

namespace ztcell {

void drawButton(QPainter* painter, const QRect& rect, QWidget* source, bool enabled, bool hovered, bool pressed,
                const QIcon& icon)
{
    QStyleOptionButton o;
    o.rect = rect;
    o.icon = icon;
    o.iconSize = QSize(kButton, kButton);
    o.state = enabled ? QStyle::State_Enabled : QStyle::State_Off;
    // Pressed wins over hovered, and a disabled button shows neither.
    if (enabled && pressed)
        o.state |= QStyle::State_Sunken;
    else if (enabled && hovered)
        o.state |= QStyle::State_MouseOver;
    QStyle* style = source ? source->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &o, painter, source);
}

void pointingHand()
{
    const QCursor* c = QApplication::overrideCursor();
    // Pushing only when the hand is not on top keeps repeated mouse moves from piling up entries
    // that one restoreCursor() could not undo.
    if (!c || c->shape() != Qt::PointingHandCursor)
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
}

bool restoreCursor()
{
    const QCursor* c = QApplication::overrideCursor();
    if (c && c->shape() != Qt::ArrowCursor) {
        QApplication::restoreOverrideCursor();
        return true;
    }
    return false;
}

SSPushButton* styledButton(const char* image)
{
    // Without a parent widget the button belongs to the caller.
    auto* b = new SSPushButton(nullptr);
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true), 3, 20, 6, 0);
    return b;
}

} // namespace ztcell
