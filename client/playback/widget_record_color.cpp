/*
 * Paints a fixed-size frame with a solid rectangle of the stored colour whenever Qt repaints the
 * widget.
 */
#include "widget_record_color.h"

#include <QPainter>

Widget_Record_color::Widget_Record_color(QWidget* parent) : QFrame(parent)
{
    setFixedSize(400, 250);
}

void Widget_Record_color::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setBrush(QBrush(m_colour, Qt::SolidPattern));
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
}
