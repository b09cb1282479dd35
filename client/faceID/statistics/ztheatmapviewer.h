// The space heat map: the scene picture a device sent, its grid of heat
// values stretched smoothly over it in a blue-green-red ramp, and a legend
// bar from "L" to "H" below.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QVector>
#include <QWidget>

class QLabel;

class ztHeatMapViewer : public QWidget
{
public:
    explicit ztHeatMapViewer(QWidget* parent = nullptr);

    // A null picture keeps the former background.
    void setBackgroundImage(const QPixmap& picture);
    // The grid size for the next setHeatMapData.
    void setHeatMapSize(int width, int height);
    // One value per grid cell, row by row; any other count, or a grid that
    // is empty, negative or above the configured cell bound, drops the layer.
    void setHeatMapData(const QVector<char>& values);
    void clear();

    const QPixmap& colourRamp() const { return m_ramp; }
    const QPixmap& heatLayer() const { return m_heat; }
    // The ramp and the layer with their colours as made (not premultiplied).
    const QImage& rampImage() const { return m_rampImage; }
    const QImage& heatImage() const { return m_heatImage; }
    const QPixmap& background() const { return m_background; }
    QRect drawingArea() const { return m_area; }
    // The largest grid (width times height) taken; "HeatMap/MaxGridCells".
    static qint64 maxGridCells();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_rampImage;
    QImage m_heatImage;
    QPixmap m_ramp;
    QPixmap m_heat;
    QPixmap m_background;
    QRect m_area;
    QLabel* m_pBar = nullptr;
    int m_width = 0;
    int m_height = 0;
};
