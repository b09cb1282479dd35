#include "ptzpushbutton.h"
#include "ztdebuglog.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

#include <cmath>

bool PTZPushButton::s_bCenterToggle = true;

namespace {
const char* const kNames[10] = {"",
                                "Ptz_Cmd_Up",
                                "Ptz_Cmd_UpRight",
                                "Ptz_Cmd_Right",
                                "Ptz_Cmd_DownRight",
                                "Ptz_Cmd_CircleCenter",
                                "Ptz_Cmd_Down",
                                "Ptz_Cmd_DownLeft",
                                "Ptz_Cmd_Left",
                                "Ptz_Cmd_UpLeft"};
} // namespace

PTZPushButton::PTZPushButton(QWidget* parent) : QWidget(parent) {}

QString PTZPushButton::commandName(int code)
{
    return code >= 1 && code <= 9 ? QString::fromLatin1(kNames[code]) : QString();
}

void PTZPushButton::setBorderImage(const QString& path, int cell)
{
    const QPixmap picture(path);
    m_imagePath = path;
    m_slices.clear();
    const int h = picture.height(), w = picture.width();
    qCDebug(ztDebugLog) << "height = " << h << "width =" << w;
    if (cell > 0)
        for (int c = 0; c < h / cell; ++c)
            for (int d = 0; d < w / cell; ++d)
                m_slices << QStringLiteral("%1 %2 %3 %4")
                                .arg(cell * c)
                                .arg(w - cell * (d + 1))
                                .arg(h - cell * (c + 1))
                                .arg(cell * d);
    showCell(0);
}

void PTZPushButton::showCell(int cell)
{
    m_shownCell = cell;
    if (cell >= 0 && cell < m_slices.size())
        setStyleSheet(QStringLiteral("QWidget{border-image:url(%1) %2;}").arg(m_imagePath, m_slices.at(cell)));
}

int PTZPushButton::codeAt(const QPoint& p) const
{
    const double cx = width() / 2.0, cy = height() / 2.0;
    const double dx = std::fabs(p.x() - cx), dy = std::fabs(p.y() - cy);
    const double t = dx * dx + dy * dy;
    if (t < 400)
        return 5;
    if (!((cx - 25) * (cy - 25) < t && t < width() * height() / 4.0))
        return 0;
    const double s = dy / std::sqrt(t);
    const double lo = std::sin(0.375), hi = std::sin(1.125);
    const double x = p.x(), y = p.y();
    const bool mid = lo < s && s < hi;
    if (x > cx && s < lo)
        return 3;
    if (y < cy && mid && x > cx)
        return 2;
    if (y < cy && s > hi)
        return 1;
    if (y < cy && mid && x < cx)
        return 9;
    if (x < cx && s < lo)
        return 8;
    if (y > cy && mid && x < cx)
        return 7;
    if (y > cy && s > hi)
        return 6;
    if (y > cy && mid && x > cx)
        return 4;
    return 0;
}

void PTZPushButton::discPTZCtrl(const QPoint& point, bool pressed)
{
    const int code = codeAt(point);
    if (pressed) {
        if (code == 0)
            return;
        showCell(code);
        if (code == 5) {
            emit posPtzCurise(5, s_bCenterToggle, commandName(5));
        } else {
            m_pressedCode = code;
            emit posPtzCurise(code, true, commandName(code));
        }
        s_bCenterToggle = !s_bCenterToggle;
        return;
    }
    // Every release stops the move its press started, wherever the pointer
    // is let go: a release off the ring or on another sector would
    // otherwise leave the camera moving.
    const int owed = m_pressedCode;
    m_pressedCode = 0;
    const int stop = owed != 0 ? owed : (code != 5 ? code : 0);
    showCell(0);
    if (stop == 0)
        return;
    emit posPtzCurise(stop, false, commandName(stop));
    s_bCenterToggle = !s_bCenterToggle;
}

void PTZPushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        discPTZCtrl(event->localPos().toPoint(), true);
    QWidget::mousePressEvent(event);
}

void PTZPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        discPTZCtrl(event->localPos().toPoint(), false);
    QWidget::mouseReleaseEvent(event);
}

void PTZPushButton::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
