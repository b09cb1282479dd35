#include "ztslider.h"

#include <QMouseEvent>

void ztSlider::mouseReleaseEvent(QMouseEvent* event)
{
    const int x = qRound(event->localPos().x());
    const int w = width();
    if (w <= 0)
        return;
    const float percent = float(x * 100.0 / w) + 0.5f;
    emit sliderClickSig(int(percent));
}
