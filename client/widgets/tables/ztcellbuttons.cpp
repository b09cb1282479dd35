#include "ztcellbuttons.h"

#include "resfun.h"
#include "sspushbutton.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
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
    if (enabled && pressed)
        o.state |= QStyle::State_Sunken;
    else if (enabled && hovered)
        o.state |= QStyle::State_MouseOver;
    QStyle* style = source ? source->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &o, painter, source);
}

QStyle::State ButtonPointer::look(const QRect& drawn, bool enabled) const
{
    if (!enabled)
        return QStyle::State_Off;
    QStyle::State s = QStyle::State_Enabled;
    if (drawn.contains(pos)) {
        if (state == 1)
            s |= QStyle::State_Sunken;
        else if (state == 0)
            s |= QStyle::State_MouseOver;
    }
    return s;
}

bool ButtonPointer::follow(QEvent* event, const QList<QRect>& hits, int* released, int* over)
{
    *released = *over = -1;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    pos = e->pos();
    state = -1;
    int inside = -1;
    for (int i = 0; i < hits.size() && inside < 0; ++i)
        if (hits[i].contains(pos))
            inside = i;
    if (inside < 0)
        return true;
    if (t == QEvent::MouseButtonPress) {
        if (e->button() == Qt::LeftButton)
            state = 1;
    } else if (t == QEvent::MouseButtonRelease) {
        if (e->button() == Qt::LeftButton)
            *released = inside;
    } else {
        state = 0;
        *over = inside;
    }
    return true;
}

void pointingHand()
{
    const QCursor* c = QApplication::overrideCursor();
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
    auto* b = new SSPushButton(nullptr);
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true), 3, 20, 6, 0);
    return b;
}

} // namespace ztcell
