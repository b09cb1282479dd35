/*
 * Draws a load bar in three layers: the setters store the numbers and call update(), and
 * paintEvent() paints track, filled part and grid from them.
 */
#include "myprogressbar1.h"

#include <QLinearGradient>
#include <QPainter>

myProgressBar1::myProgressBar1(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("myProgressBar1"));
}

void myProgressBar1::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    update();
}

void myProgressBar1::setValue(double value)
{
    m_value = value;
    update();
}

void myProgressBar1::initVariables()
{
    m_min = 0;
    m_max = 100;
    m_value = 0;
    update();
}

void myProgressBar1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_track);
    p.drawRect(rect());

    const double span = m_max - m_min;
    // An empty or reversed range draws no bar and avoids a division by zero.
    if (span > 0) {
        // At width 70, range 0 to 100 and value 50 the bar is 35 wide.
        const double w = width() / span * m_value;
        QLinearGradient g(0, 0, w, 0);
        const QColor yellow(255, 210, 55);
        g.setColorAt(0, yellow);
        g.setColorAt(0.5, yellow);
        g.setColorAt(1, yellow);
        p.setBrush(g);
        p.drawRect(QRectF(0, 0, w, height()));
    }

    QPen grid(Qt::black);
    grid.setWidth(0);
    p.setPen(grid);
    const int step = width() / 10;
    // Below a width of 10 the step is 0, and the loop would not end.
    if (step <= 0)
        return;
    for (int x = step;; x += step) {
        p.drawLine(x, 0, x, height());
        if (x >= width())
            break;
    }
}
