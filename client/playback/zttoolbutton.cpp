/*
 * Stores the press position, then emits clicked with this button, without forwarding the press to
 * QToolButton.
 */
#include "zttoolbutton.h"

#include <QMouseEvent>

ZtToolButton::ZtToolButton(QWidget* parent) : QToolButton(parent), m_parent(parent)
{
    setStyleSheet(QStringLiteral("border:0px;"));
}

void ZtToolButton::clickResponse()
{
    emit clicked(this);
}

void ZtToolButton::mousePressEvent(QMouseEvent* event)
{
    m_lastPress = event->globalPos();
    emit clicked(this);
}
