/*
 * Draws a setting button inside a table cell without a real widget there, and turns mouse events
 * into its pressed and hover look. paintButton and buttonEvent share buttonRect, so the drawn area
 * and the clickable area stay the same. Both read mousePoint, which has to be current before
 * either is called.
 */
#include "ztscenebuttondelegate.h"

#include "sspushbutton.h"
#include "ztcellbuttons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionButton>

ztSceneButtonDelegate::ztSceneButtonDelegate() : setupButton(ztcell::styledButton("Equipmentmanagement/Setting")) {}

ztSceneButtonDelegate::~ztSceneButtonDelegate()
{
    // The override cursor belongs to the application and would outlast this delegate.
    restoreCursor();
    delete setupButton;
}

// Centres the button in whole pixels: a 100 by 30 cell at 0,0 gives a 25 by 25 button at 37,2.
QRect ztSceneButtonDelegate::buttonRect(const QRect& cell) const
{
    return QRect(cell.left() + (cell.width() - buttonWidth) / 2, cell.top() + (cell.height() - buttonHeight) / 2,
                 buttonWidth, buttonHeight);
}

void ztSceneButtonDelegate::paintButton(QPainter* painter, const QRect& cell, bool active) const
{
    QStyleOptionButton opt;
    opt.rect = buttonRect(cell);
    opt.state = ztcell::ButtonPointer{mousePoint, pressState}.look(opt.rect, active);
    QApplication::style()->drawControl(QStyle::CE_PushButton, &opt, painter, setupButton);
}

// The hit test uses mousePoint, not the event's own position. A release ends the press wherever it
// happens, while a move outside the button leaves both pressState and the cursor as they were.
bool ztSceneButtonDelegate::buttonEvent(QEvent* event, const QRect& cell, bool active)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool inside = buttonRect(cell).contains(mousePoint);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton && inside)
            pressState = 1;
        break;
    case QEvent::MouseButtonRelease:
        pressState = 2;
        return mouse->button() == Qt::LeftButton && inside && active;
    case QEvent::MouseMove:
        if (inside) {
            if (active)
                setHandCursor();
            pressState = (mouse->buttons() & Qt::LeftButton) ? 1 : 0;
        }
        break;
    default:
        break;
    }
    return false;
}

void ztSceneButtonDelegate::restoreCursor()
{
    if (!m_cursorSet)
        return;
    m_cursorSet = false;
    QGuiApplication::restoreOverrideCursor();
}

void ztSceneButtonDelegate::setHandCursor()
{
    // Override cursors stack, so repeated moves must push just one for restoreCursor to pop.
    if (m_cursorSet)
        return;
    m_cursorSet = true;
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
}

QSpinBox* ztSceneButtonDelegate::capacityEditor(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    box->setFixedSize(80, 20);
    box->setStyleSheet(QStringLiteral("QSpinBox::up-button,QSpinBox::down-button{width: 0px;}"));
    box->setRange(1, 65535);
    box->setToolTip(QStringLiteral("Range: 1~65535"));
    // The editors are persistent and open together: one taking the focus
    // from the next would commit a value nobody entered.
    return box;
}
