/*
 * Keeps the encoded bytes beside the picture decoded from them and decodes again only when the
 * bytes or a setting changed. The setters for formats and kept size just mark the decode as stale;
 * setPicData(), picture() and painting all go through decodeIfChanged(), which does the work once.
 */
#include "ztfacepicwidget.h"

#include "resfun.h"
#include "ztdebuglog.h"
#include "ztboundedpicture.h"

#include <QPainter>

namespace {

// Larger than any face or scene picture a device sends; a declared size past
// it is refused before a pixel is decoded.
const zt::PictureBound kPictureBound{7680, 4320, 7680LL * 4320, 16LL * 1024 * 1024};

// Fills the widget when the play mark is on but there are no picture bytes.
const QColor kEmptyRecording(18, 27, 35);

} // namespace

ZTFacePicWidget::ZTFacePicWidget(QWidget* parent) : QWidget(parent), m_formats(zt::PictureJpeg | zt::PicturePng) {}

ZTFacePicWidget::~ZTFacePicWidget() = default;

bool ZTFacePicWidget::setPicData(const QByteArray& data)
{
    m_picData = data;
    decodeIfChanged();
    return !m_picture.isNull();
}

const QImage& ZTFacePicWidget::picture()
{
    decodeIfChanged();
    return m_picture;
}

void ZTFacePicWidget::setPictureFormats(int formats)
{
    m_formats = formats;
    m_bDecoded = false;
}

void ZTFacePicWidget::setKeptSize(const QSize& size)
{
    m_keptSize = size;
    m_bDecoded = false;
}

void ZTFacePicWidget::decodeIfChanged()
{
    // Same buffer (the usual case: nothing was assigned since) or equal bytes:
    // the picture already decoded stands.
    if (m_bDecoded
        && ((m_picData.constData() == m_decodedFrom.constData() && m_picData.size() == m_decodedFrom.size())
            || m_picData == m_decodedFrom))
        return;
    // Set before the attempt, so bytes that fail to decode are not tried again at each repaint.
    // Holding m_decodedFrom also keeps its buffer alive, which is what lets equal pointers above
    // stand for equal bytes.
    m_bDecoded = true;
    m_decodedFrom = m_picData;
    m_picture = QImage();
    if (m_picData.isEmpty())
        return;
    ++m_nDecodes;
    QImage image;
    QString why;
    if (!zt::decodeBoundedPicture(m_picData, m_formats, kPictureBound, &image, &why)) {
        qCDebug(ztDebugLog) << "picture not shown:" << why;
        return;
    }
    // Shrinks only: with a kept size of 400 x 400, a 1920 x 1080 picture becomes 400 x 225, and a
    // 300 x 200 one stays as it is.
    if (m_keptSize.isValid() && !m_keptSize.isEmpty()
        && (image.width() > m_keptSize.width() || image.height() > m_keptSize.height()))
        image = image.scaled(m_keptSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_picture = image;
}

void ZTFacePicWidget::paintEvent(QPaintEvent*)
{
    decodeIfChanged();
    if (m_picture.isNull() && !m_bPlayMark)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the widget's rectangle without regard to the picture's proportions.
    if (!m_picture.isNull())
        p.drawImage(rect(), m_picture);
    if (!m_bPlayMark)
        return;
    if (m_picData.isEmpty()) {
        p.fillRect(rect(), kEmptyRecording);
        return;
    }
    // Loaded at the first need and shared by all widgets. The 38 pixel mark is centred: in a width
    // of 200 it starts at 81.
    static const QImage mark(ResFun::GetPngResUrlByName(QStringLiteral("file/video_playBtn"), true));
    p.drawImage(QRect(width() / 2 - 19, height() / 2 - 19, 38, 38), mark);
}
