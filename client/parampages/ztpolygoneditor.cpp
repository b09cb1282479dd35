/*
 * Turns the record's points into six draggable corners and back. The corners are kept in frame
 * coordinates, and toWidget and toFrame convert through picture(), so resizing the widget alters
 * nothing stored. A press picks a corner, moves write it and the release ends the drag. value()
 * lays the corners over a copy of the points received.
 */
#include "ztpolygoneditor.h"

#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

ZtPolygonEditor::ZtPolygonEditor(const QJsonArray& points, QWidget* parent) : QWidget(parent), m_points(points)
{
    setObjectName(QStringLiteral("paramPolygon"));
    setMinimumSize(sizeHint());
    bool any = false;
    for (int k = 0; k < kCorners; ++k) {
        // A list shorter than six gives empty objects here, which read as (0, 0), so there are
        // always six corners.
        const QJsonObject p = points.at(k).toObject();
        const QPoint c(qBound(0, p.value(QStringLiteral("x")).toInt(), kFrameW),
                       qBound(0, p.value(QStringLiteral("y")).toInt(), kFrameH));
        // Only corners that are all at (0, 0) count as no polygon.
        any = any || !c.isNull();
        m_corners << c;
    }
    if (!any) {
        // A device without a polygon yet: a hexagon over the middle to start from,
        // written only once a corner is moved.
        for (int k = 0; k < kCorners; ++k) {
            // Corners stand 60 degrees apart: k = 0 gives (528, 288), k = 1 gives (440, 454).
            const double a = M_PI / 3 * k;
            m_corners[k] = QPoint(qRound(kFrameW / 2 + kFrameW / 4 * std::cos(a)), qRound(kFrameH / 2 + kFrameH / 3 * std::sin(a)));
        }
    }
}

// Writes the corners even when changed() is false, the starting hexagon included, so ask changed()
// first.
QJsonArray ZtPolygonEditor::value() const
{
    QJsonArray out = m_points;
    // A short array is not extended, and a point's other members stay.
    for (int k = 0; k < kCorners && k < out.size(); ++k) {
        QJsonObject p = out.at(k).toObject();
        p[QStringLiteral("x")] = m_corners.at(k).x();
        p[QStringLiteral("y")] = m_corners.at(k).y();
        out[k] = p;
    }
    return out;
}

QRectF ZtPolygonEditor::picture() const
{
    // The smaller scale keeps the proportions and centres the picture: a 704 x 704 widget leaves
    // 64 pixels free above and below.
    const double s = qMin(double(width()) / kFrameW, double(height()) / kFrameH);
    const double w = kFrameW * s, h = kFrameH * s;
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

QPoint ZtPolygonEditor::toFrame(QPointF p) const
{
    const QRectF pic = picture();
    // The lower limit of 1 avoids a division by zero when the widget has no size.
    const double x = (p.x() - pic.left()) * kFrameW / qMax(1.0, pic.width());
    const double y = (p.y() - pic.top()) * kFrameH / qMax(1.0, pic.height());
    return QPoint(qBound(0, qRound(x), kFrameW), qBound(0, qRound(y), kFrameH));
}

QPoint ZtPolygonEditor::toWidget(QPoint f) const
{
    const QRectF pic = picture();
    return QPoint(qRound(pic.left() + f.x() * pic.width() / kFrameW), qRound(pic.top() + f.y() * pic.height() / kFrameH));
}

void ZtPolygonEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.fillRect(picture(), QColor(40, 44, 52));
    QPolygonF poly;
    for (const QPoint& c : m_corners)
        poly << toWidget(c);
    p.setPen(QPen(QColor(230, 60, 60), 2));
    p.setBrush(QColor(230, 60, 60, 90));
    p.drawPolygon(poly);
    p.setBrush(Qt::white);
    for (int k = 0; k < m_corners.size(); ++k)
        p.drawEllipse(QPointF(toWidget(m_corners.at(k))), k == m_drag ? 6 : 4, k == m_drag ? 6 : 4);
}

void ZtPolygonEditor::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The corner nearest to the press, if it is near enough to mean it.
    int best = -1, bestD = 15 * 15;
    // Compares squared distances in widget pixels: an offset of (9, 12) gives 225 and still
    // counts. On a tie the later corner wins.
    for (int k = 0; k < m_corners.size(); ++k) {
        const QPoint d = toWidget(m_corners.at(k)) - e->pos();
        const int dd = d.x() * d.x() + d.y() * d.y();
        if (dd <= bestD) {
            best = k;
            bestD = dd;
        }
    }
    m_drag = best;
    update();
}

void ZtPolygonEditor::mouseMoveEvent(QMouseEvent* e)
{
    if (m_drag < 0)
        return;
    const QPoint at = toFrame(e->pos());
    if (at == m_corners.at(m_drag))
        return;
    m_corners[m_drag] = at;
    m_changed = true;
    update();
}

void ZtPolygonEditor::mouseReleaseEvent(QMouseEvent* e)
{
    // Takes the release position as the last move; this must precede clearing m_drag, or the move
    // would be ignored.
    mouseMoveEvent(e);
    m_drag = -1;
    update();
}
