/*
 * Paints a two-step progress strip entirely in paintEvent, from the widget's size and the step
 * held in m_step. setStep stores the step and asks for a repaint, so the marks, the middle dots
 * and the second caption follow it. Positions are scaled from a nominal width of 640.
 */
#include "widget_register_wizard.h"

#include "cxmllanguage.h"
#include "resfun.h"

#include <QPainter>
#include <QPixmap>

namespace {
const QColor kBackground(213, 230, 239);
const QColor kLine(94, 165, 210);
const QColor kPending(243, 246, 247);
const QColor kCaption(59, 146, 201);
const QColor kCaptionInactive(159, 195, 214);

QPixmap mark(const char* name)
{
    return QPixmap(ResFun::GetPngResUrlByName(QLatin1String(name), true));
}
} // namespace

Widget_Register_Wizard::Widget_Register_Wizard(QWidget* parent)
    : QWidget(parent)
{
}

void Widget_Register_Wizard::setStep(int step)
{
    m_step = step;
    update();
}

void Widget_Register_Wizard::paintEvent(QPaintEvent*)
{
    const int W = width();
    const int H = height();
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.fillRect(rect(), kBackground);

    // Dots of a segment of nominal length L.
    auto dots = [&](int x0, int L, const QColor& c) {
        // Dots lie six pixels apart, and at W = 640 the factor is 552 / 3312 = 1/6, so a length of
        // 140 gives 23 dots. At W of 88 or less n is not positive and nothing is drawn.
        const int n = L * (W - 88) / 3312;
        p.setPen(QPen(c, 2));
        // With H = 100 this is 44, the middle of a mark that starts at 28 and is 32 high.
        const double y = H * 44 / 100.0;
        for (int i = 0; i < n; ++i)
            p.drawPoint(QPointF(x0 + 6 * i, y));
    };
    const QRect mark1(W * 140 / 640, H * 28 / 100, 44, 32);
    const QRect mark2(W * 460 / 640, H * 28 / 100, 44, 32);
    const bool second = m_step == 1;
    dots(4, 140, kLine);
    dots(mark1.x() + 48, 272, second ? kLine : kPending);
    dots(mark2.x() + 48, 140, kPending);
    p.drawPixmap(mark1, mark(second ? "login/finished" : "login/ongoing"));
    p.drawPixmap(mark2, mark(second ? "login/ongoing" : "login/unfinished"));

    QFont f = font();
    f.setWeight(75);
    p.setFont(f);
    const int top = H * 60 / 100;
    const int h = H * 40 / 100;
    p.setPen(kCaption);
    p.drawText(QRect(0, top, W / 2, h), Qt::AlignCenter, LoadStringFromID(944));
    p.setPen(m_step == 0 ? kCaptionInactive : kCaption);
    p.drawText(QRect(W / 2 + 1, top, 2 * (W / 2) - W / 2, h), Qt::AlignCenter, LoadStringFromID(945));
}
