#include "ztswitchcontrol.h"

#include <QMouseEvent>
#include <QPainter>

ZTSwitchControl::ZTSwitchControl(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ZTSwitchControl::setChecked(bool on, bool emitSignal)
{
    if (m_bChecked == on)
        return;
    m_bChecked = on;
    update();
    if (emitSignal)
        emit checkedChanged(on);
}

void ZTSwitchControl::setImage(const QString& onImage, const QString& offImage)
{
    m_on = QPixmap(onImage);
    m_off = QPixmap(offImage);
    update();
}

void ZTSwitchControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& face = m_bChecked ? m_on : m_off;
    if (!face.isNull()) {
        p.drawPixmap(rect(), face);
        return;
    }
    // Without pictures a plain track and knob still show the state.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_bChecked ? QColor(16, 170, 16) : QColor(150, 150, 150));
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    p.setBrush(Qt::white);
    const int d = height() - 4;
    p.drawEllipse(m_bChecked ? width() - d - 2 : 2, 2, d, d);
}

void ZTSwitchControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        setChecked(!m_bChecked, true);
    QWidget::mouseReleaseEvent(event);
}
