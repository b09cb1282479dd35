#include "ztfacepicwidget.h"

#include <QPainter>

ZTFacePicWidget::ZTFacePicWidget(QWidget* parent) : QWidget(parent) {}

bool ZTFacePicWidget::setPicData(const QByteArray& data)
{
    QImage image;
    if (data.isEmpty() || !image.loadFromData(data)) {
        m_picture = QImage();
        return false;
    }
    m_picture = image;
    return true;
}

void ZTFacePicWidget::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_picture);
}
