#include "ztaisceneattendancepic.h"

#include "resfun.h"
#include "ztboundedpicture.h"
#include "ztdebuglog.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {

const zt::PictureBound kBound{4096, 4096, 4096LL * 4096, 8LL * 1024 * 1024};

} // namespace

// A drawing scaled to a size, without keeping its proportions. Every card
// and panel of a size shares one: reading and drawing the file is the most
// of a new card's cost, and the page paints its panels on every update.
QPixmap boardBackground(const QString& name, const QSize& size)
{
    const QString file = ResFun::GetSvgResUrlByName(name, true);
    const QSize s = size.isEmpty() ? QSize(1, 1) : size;
    const QString key = QStringLiteral("board|") + file + QLatin1Char('|') + QString::number(s.width()) +
                        QLatin1Char('x') + QString::number(s.height());
    QPixmap p;
    if (QPixmapCache::find(key, &p))
        return p;
    p = QPixmap(s);
    p.fill(Qt::transparent);
    QSvgRenderer svg(file);
    if (svg.isValid()) {
        QPainter painter(&p);
        svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(p.size())));
    }
    QPixmapCache::insert(key, p);
    return p;
}

ztAISceneAttendancepic::ztAISceneAttendancepic(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setFixedSize(117, 130);
    setBackground();
}

void ztAISceneAttendancepic::setBackground()
{
    // A new palette restyles the whole card: only a new size needs one.
    if (size() == m_backgroundSize)
        return;
    m_backgroundSize = size();
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(boardBackground(QStringLiteral("faceID/attendance_facePic"), size())));
    setPalette(pal);
}

void ztAISceneAttendancepic::resizeEvent(QResizeEvent* event)
{
    setBackground();
    QWidget::resizeEvent(event);
}

bool decodeCardPicture(const QByteArray& picture, QImage* image)
{
    QString why;
    if (zt::decodeBoundedPicture(picture, zt::PictureJpeg | zt::PicturePng | zt::PictureBmp, kBound, image, &why))
        return true;
    qCDebug(ztDebugLog) << "card picture not shown:" << why;
    *image = QImage();
    return false;
}

void ztAISceneAttendancepic::setImage(QByteArray picture, const QImage* decoded)
{
    // A card given the same person again keeps its decoded picture.
    if (m_bPictureSet && picture == m_picture)
        return;
    m_bPictureSet = true;
    m_picture = picture;
    m_image = QImage();
    if (decoded) {
        m_image = *decoded;
    } else if (!picture.isEmpty()) {
        ++m_nDecodes;
        decodeCardPicture(picture, &m_image);
    }
    update();
}

void ztAISceneAttendancepic::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.drawImage(QRect(10, 10, width() - 20, height() - 20), m_image);
}
