// Rectangles over the picture, kept in the device's frame of coordinates.
// A drag on an empty place draws the selected rectangle anew, a drag that
// starts inside a rectangle moves it; rectangles never leave the frame.
#pragma once

#include <QImage>
#include <QRect>
#include <QVector>
#include <QWidget>

class ZtRectAreaEditor : public QWidget
{
    Q_OBJECT
public:
    ZtRectAreaEditor(QSize frame, QWidget* parent);

    void setRects(const QVector<QRect>& rects);
    QVector<QRect> rects() const { return m_rects; }
    // Whether rectangle i was drawn or moved since setRects.
    bool changed(int i) const { return m_changed.value(i); }
    void setEnabledAreas(const QVector<bool>& on);
    void setArea(int i, bool on);
    void select(int i);
    int selected() const { return m_selected; }
    void clearSelected();
    void setPicture(const QImage& picture);
    QSize frame() const { return m_frame; }
    // Where a point of the device's frame is on the widget.
    QPoint toWidget(QPoint framePoint) const;

    QSize sizeHint() const override { return QSize(360, 360 * m_frame.height() / qMax(1, m_frame.width())); }

signals:
    void selectedChanged(int i);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QRectF picture() const;
    QPoint toFrame(QPointF widgetPoint) const;
    QRect inFrame(QRect r) const;

    QSize m_frame;
    QVector<QRect> m_rects;
    QVector<bool> m_changed, m_on;
    QImage m_picture;
    int m_selected = 0;
    enum { None, Draw, Move } m_drag = None;
    QPoint m_start;
    QRect m_startRect;
};
