// The PIR detection polygon drawn over the picture: six corners of the
// record's eight points, in the device's 704 x 576 frame. A drag moves the
// corner nearest to the press; corners never leave the frame.
#pragma once

#include <QJsonArray>
#include <QPoint>
#include <QVector>
#include <QWidget>

class ZtPolygonEditor : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrameW = 704, kFrameH = 576, kCorners = 6;

    // `points` is the record's "DetectArea": objects {"x", "y"}.
    ZtPolygonEditor(const QJsonArray& points, QWidget* parent);
    // The points with the edited corners; the others as the device sent them.
    QJsonArray value() const;
    bool changed() const { return m_changed; }
    QPoint corner(int k) const { return m_corners.value(k); }
    // Where a point of the device's frame is on the widget.
    QPoint toWidget(QPoint framePoint) const;

    QSize sizeHint() const override { return QSize(360, 360 * kFrameH / kFrameW); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QRectF picture() const;
    QPoint toFrame(QPointF widgetPoint) const;

    QJsonArray m_points;
    QVector<QPoint> m_corners;
    bool m_changed = false;
    int m_drag = -1;
};
