#include "ztfacepicwidget.h"
#include "ztdebuglog.h"

#include "ztboundedpicture.h"

#include <QDebug>
#include <QPainter>

namespace {

// Larger than any face or scene picture a device sends; a declared size past
// it is refused before a pixel is decoded.
const zt::PictureBound kPictureBound{7680, 4320, 7680LL * 4320, 16LL * 1024 * 1024};

} // namespace

ZTFacePicWidget::ZTFacePicWidget(QWidget* parent) : QWidget(parent), m_formats(zt::PictureJpeg | zt::PicturePng) {}

bool ZTFacePicWidget::setPicData(const QByteArray& data)
{
    m_picture = QImage();
    if (data.isEmpty())
        return false;
    QImage image;
    QString why;
    if (!zt::decodeBoundedPicture(data, m_formats, kPictureBound, &image, &why)) {
        qCDebug(ztDebugLog) << "picture not shown:" << why;
        return false;
    }
    if (m_keptSize.isValid() && !m_keptSize.isEmpty()
        && (image.width() > m_keptSize.width() || image.height() > m_keptSize.height()))
        image = image.scaled(m_keptSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
