/*
 * Paints one person's picture over a scaled drawing. The drawing lives in the palette's window
 * brush and is made again at each resize, while the picture is decoded once in setImage and only
 * drawn in paintEvent.
 */
#include "ztaisceneattendancepic.h"

#include "resfun.h"
#include "ztboundedpicture.h"
#include "ztdebuglog.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

const zt::PictureBound kBound{4096, 4096, 4096LL * 4096, 8LL * 1024 * 1024};

} // namespace

// A drawing scaled to a size, without keeping its proportions.
QPixmap boardBackground(const QString& name, const QSize& size)
{
    // An empty size becomes 1 x 1, because a painter cannot work on a null pixmap.
    QPixmap p(size.isEmpty() ? QSize(1, 1) : size);
    p.fill(Qt::transparent);
    QSvgRenderer svg(ResFun::GetSvgResUrlByName(name, true));
    if (svg.isValid()) {
        QPainter painter(&p);
        svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(p.size())));
    }
    return p;
}

ztAISceneAttendancepic::ztAISceneAttendancepic(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    // The size is fixed before setBackground, which scales the drawing to size().
    setFixedSize(117, 130);
    setBackground();
}

void ztAISceneAttendancepic::setBackground()
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(boardBackground(QStringLiteral("faceID/attendance_facePic"), size())));
    setPalette(pal);
}

void ztAISceneAttendancepic::resizeEvent(QResizeEvent* event)
{
    setBackground();
    QWidget::resizeEvent(event);
}

void ztAISceneAttendancepic::setImage(QByteArray picture)
{
    // A card given the same person again keeps its decoded picture.
    if (m_bPictureSet && picture == m_picture)
        return;
    m_bPictureSet = true;
    // The encoded bytes are kept even when decoding fails, so the same bad picture is not decoded
    // again.
    m_picture = picture;
    m_image = QImage();
    if (!picture.isEmpty()) {
        ++m_nDecodes;
        QString why;
        if (!zt::decodeBoundedPicture(picture, zt::PictureJpeg | zt::PicturePng | zt::PictureBmp, kBound, &m_image,
                                      &why)) {
            qCDebug(ztDebugLog) << "card picture not shown:" << why;
            // A failed decode leaves a null image, and paintEvent then shows the background alone.
            m_image = QImage();
        }
    }
    update();
}

void ztAISceneAttendancepic::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    // Leaves a margin of 10 on each side: a 117 x 130 card gives the picture 97 x 110, stretched
    // to fit.
    p.drawImage(QRect(10, 10, width() - 20, height() - 20), m_image);
}
