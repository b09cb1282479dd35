#include "ztrulegeometry.h"

#include <cmath>
#include <limits>

namespace ZtRuleGeometry {

namespace {

// A result outside int (corners at the 32-bit edge) is held at the edge
// rather than converted out of range.
int clampInt(double v)
{
    if (!(v > -2147483648.0))
        return std::numeric_limits<int>::min();
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    return int(v);
}

// Strictly on opposite sides of the line through a and b.
bool opposite(QPoint a, QPoint b, QPoint c, QPoint d)
{
    if (a.x() == b.x())
        return (c.x() > a.x() && d.x() < a.x()) || (c.x() < a.x() && d.x() > a.x());
    // Wide: a device may send any 32-bit corner, and the products overflow int.
    const double dx = double(b.x()) - a.x();
    const double k = (double(b.y()) - a.y()) / dx;
    const qint64 num = qint64(a.y()) * b.x() - qint64(b.y()) * a.x();
    const double m = double(num) / dx;
    const double lc = k * c.x() + m;
    const double ld = k * d.x() + m;
    return (c.y() > lc && d.y() < ld) || (c.y() < lc && d.y() > ld);
}

QPoint mid(QPoint a, QPoint b)
{
    return QPoint(int((qint64(a.x()) + b.x()) / 2), int((qint64(a.y()) + b.y()) / 2));
}

void lineFrame(QPoint a, QPoint b, float& c, float& s)
{
    float t;
    if (a.x() == b.x())
        t = 1.57075f;
    else if (a.y() == b.y())
        t = 0.0f;
    else
        t = std::atan(float(double(a.y()) - b.y()) / float(double(a.x()) - b.x()));
    c = std::cos(t);
    s = std::sin(t);
}

} // namespace

int toPicture(int device, int extent, int size)
{
    if (extent <= 0 || size <= 0)
        return 0;
    // Wider than the device's 32 bits so an absurd device value cannot overflow.
    return int(qint64(device) * size / extent);
}

int toDevice(int picture, int extent, int size)
{
    if (extent <= 0 || size <= 0)
        return 0;
    return int(qint64(picture) * extent / size);
}

bool judgeRuleRect(QPoint p1, QPoint p2, QPoint p3, QPoint p4)
{
    return opposite(p1, p3, p2, p4) && opposite(p2, p4, p1, p3);
}

bool judgeIfMove(QPoint p, QPoint q1, QPoint q2, QPoint q3, QPoint q4)
{
    const QPoint q[4] = {q1, q2, q3, q4};
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const QPoint a = q[i];
        const QPoint b = q[(i + 1) % 4];
        if (a.y() == b.y())
            continue;
        if (p.y() < std::min(a.y(), b.y()) || p.y() > std::max(a.y(), b.y()))
            continue;
        const double x = a.x() + (double(b.x()) - a.x()) * (double(p.y()) - a.y()) / (double(b.y()) - a.y());
        if (x > p.x())
            ++count;
    }
    return count % 2 == 1;
}

void getVerline(QPoint a, QPoint b, QPoint& first, QPoint& second)
{
    const QPoint m = mid(a, b);
    if (a.x() == b.x()) {
        first = QPoint(clampInt(double(m.x()) + 30), m.y());
        second = QPoint(clampInt(double(m.x()) - 30), m.y());
    } else if (a.y() == b.y()) {
        first = QPoint(m.x(), clampInt(double(m.y()) - 30));
        second = QPoint(m.x(), clampInt(double(m.y()) + 30));
    } else {
        const float t = std::atan2(float(a.y()) - float(b.y()), float(a.x()) - float(b.x()));
        const float s = std::sin(t);
        const float c = std::cos(t);
        first = QPoint(clampInt(float(m.x()) + 30.0f * s), clampInt(float(m.y()) - 30.0f * c));
        second = QPoint(clampInt(float(m.x()) - 30.0f * s), clampInt(float(m.y()) + 30.0f * c));
    }
}

void PointRotate(QPoint p, QPoint c, double angle, QPoint& out)
{
    const double r = angle * 3.1415 / 180.0;
    const double dx = double(p.x()) - c.x();
    const double dy = double(p.y()) - c.y();
    const double s = std::sin(r);
    const double co = std::cos(r);
    out = QPoint(clampInt(c.x() + (s * dy + co * dx)), clampInt(c.y() + (co * dy - s * dx)));
}

void toMidLineCoordinate(QPoint a, QPoint b, QPoint p, QPoint& out)
{
    const QPoint m = mid(a, b);
    float c, s;
    lineFrame(a, b, c, s);
    const int mu = clampInt(float(m.x()) * c + float(m.y()) * s);
    const int mv = clampInt(float(m.y()) * c - float(m.x()) * s);
    out = QPoint(clampInt(float(p.x()) * c + float(p.y()) * s - float(mu)), clampInt(float(p.y()) * c - float(p.x()) * s - float(mv)));
}

void toMFCCoordinate(QPoint a, QPoint b, QPoint q, QPoint& out)
{
    const QPoint m = mid(a, b);
    float c, s;
    lineFrame(a, b, c, s);
    out = QPoint(clampInt(float(m.x()) + float(q.x()) * c - float(q.y()) * s),
                 clampInt(float(m.y()) + float(q.x()) * s + float(q.y()) * c));
}

} // namespace ZtRuleGeometry
