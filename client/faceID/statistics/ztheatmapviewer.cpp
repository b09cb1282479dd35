#include "ztheatmapviewer.h"

#include "cxmllanguage.h"
#include "ztappsettings.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kRampWidth = 200, kRampHeight = 10;
constexpr int kTransparentBelow = 13;
constexpr qint64 kDefaultMaxCells = 2048LL * 2048;

QImage makeRamp()
{
    QImage ramp(kRampWidth, kRampHeight, QImage::Format_ARGB32);
    const double step = 512.0 / kRampWidth;
    for (int x = 0; x < kRampWidth; ++x) {
        const int v = int(x * step);
        const int red = v > 254 ? v - 255 : 0;
        const int green = v < 256 ? v : 510 - v;
        const int blue = v < 256 ? 255 - v : 0;
        const QRgb c = qRgba(red, green, blue, 160);
        for (int y = 0; y < kRampHeight; ++y)
            ramp.setPixel(x, y, c);
    }
    return ramp;
}

} // namespace

ztHeatMapViewer::ztHeatMapViewer(QWidget* parent) : QWidget(parent)
{
    m_rampImage = makeRamp();
    m_ramp = QPixmap::fromImage(m_rampImage);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new QLabel(LoadStringFromID(1485), this));
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("L"), this));
    m_pBar = new QLabel(this);
    m_pBar->setObjectName(QStringLiteral("colourBar"));
    m_pBar->setPixmap(m_ramp);
    m_pBar->setScaledContents(true);
    m_pBar->setMinimumSize(260, 20);
    row->addWidget(m_pBar);
    row->addWidget(new QLabel(QStringLiteral("H"), this));
    row->addStretch(1);
    column->addLayout(row);
}

qint64 ztHeatMapViewer::maxGridCells()
{
    const qint64 v = ZTAppSettingItemBase::settings()
                         ? ZTAppSettingItemBase::settings()->value(QStringLiteral("HeatMap/MaxGridCells"), kDefaultMaxCells).toLongLong()
                         : kDefaultMaxCells;
    return v > 0 ? v : kDefaultMaxCells;
}

void ztHeatMapViewer::setBackgroundImage(const QPixmap& picture)
{
    if (picture.isNull())
        return;
    m_background = picture;
    update(m_area);
}

void ztHeatMapViewer::setHeatMapSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void ztHeatMapViewer::setHeatMapData(const QVector<char>& values)
{
    // The grid size comes from the device: checked in 64 bits and bounded
    // before an image of that size is made.
    const qint64 cells = qint64(m_width) * qint64(m_height);
    if (values.isEmpty() || m_width <= 0 || m_height <= 0 || cells > maxGridCells() || cells != values.size()) {
        m_heat = QPixmap();
        m_heatImage = QImage();
        update(m_area);
        return;
    }
    const QImage& ramp = m_rampImage;
    QImage layer(m_width, m_height, QImage::Format_ARGB32);
    for (int y = 0; y < m_height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < m_width; ++x) {
            const int v = quint8(values.at(y * m_width + x));
            line[x] = v < kTransparentBelow ? qRgba(0, 0, 0, 0) : ramp.pixel(int(kRampWidth * (v / 256.0)), 0);
        }
    }
    m_heatImage = layer;
    m_heat = QPixmap::fromImage(layer);
    update(m_area);
}

void ztHeatMapViewer::clear()
{
    m_background = QPixmap();
    m_heat = QPixmap();
    m_heatImage = QImage();
    update(m_area);
}

void ztHeatMapViewer::paintEvent(QPaintEvent*)
{
    if (m_area.isNull())
        return;
    QPainter p(this);
    if (m_background.isNull())
        p.fillRect(m_area, QColor(245, 247, 248));
    else
        p.drawPixmap(m_area, m_background);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!m_heat.isNull())
        p.drawPixmap(m_area, m_heat);
}

void ztHeatMapViewer::resizeEvent(QResizeEvent* event)
{
    m_area = QRect(QPoint(0, 2), QPoint(width() - 1, height() - 41));
    QWidget::resizeEvent(event);
}
