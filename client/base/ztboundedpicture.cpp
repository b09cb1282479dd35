#include "ztboundedpicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace zt {
namespace {

int formatOf(const QByteArray& name)
{
    if (name == "jpeg" || name == "jpg")
        return PictureJpeg;
    if (name == "png")
        return PicturePng;
    if (name == "bmp")
        return PictureBmp;
    return 0;
}

void say(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

quint32 le32(const QByteArray& d, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Qt's JPEG reader fills a cut-off picture with grey and reports success: the
// last scan must be followed by its end marker (entropy-coded bytes never hold
// FF D9, so one after the last scan start is the real end).
bool jpegComplete(const QByteArray& d)
{
    const int sos = d.lastIndexOf(QByteArray("\xFF\xDA", 2));
    return sos > 0 && d.indexOf(QByteArray("\xFF\xD9", 2), sos + 2) > sos;
}

// Qt's BMP reader stops at the end of the bytes and keeps what it read: an
// uncompressed picture must hold all its rows.
bool bmpComplete(const QByteArray& d, const QSize& size)
{
    if (d.size() < 54)
        return false;
    const quint32 offBits = le32(d, 10);
    const quint32 headerSize = le32(d, 14);
    if (headerSize < 40)
        return true;  // old OS/2 header: rare, left to the reader
    const quint32 bitCount = quint32(uchar(d[28])) | quint32(uchar(d[29])) << 8;
    const quint32 compression = le32(d, 30);
    if (compression != 0 && compression != 3)
        return true;  // run-length coded: no fixed size to compare with
    const qint64 stride = ((qint64(size.width()) * bitCount + 31) / 32) * 4;
    return qint64(offBits) + stride * size.height() <= d.size();
}

bool headerOf(QImageReader& reader, int formats, QSize* size, int* format)
{
    reader.setDecideFormatFromContent(true);
    const int f = formatOf(reader.format());
    if (!f || !(f & formats))
        return false;
    const QSize s = reader.size();
    if (!s.isValid() || s.isEmpty())
        return false;
    *size = s;
    *format = f;
    return true;
}

}  // namespace

QSize boundedPictureSize(const QByteArray& data, int formats)
{
    QByteArray copy = data;  // QBuffer wants a non-const array; the copy is shallow
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size;
    int format = 0;
    return headerOf(reader, formats, &size, &format) ? size : QSize();
}

QSize boundedPictureFileSize(const QString& path, int formats)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&file);
    QSize size;
    int format = 0;
    return headerOf(reader, formats, &size, &format) ? size : QSize();
}

bool decodeBoundedPicture(const QByteArray& data, int formats, const PictureBound& bound, QImage* out, QString* why)
{
    if (out)
        *out = QImage();
    if (data.isEmpty()) {
        say(why, QStringLiteral("empty picture"));
        return false;
    }
    if (bound.maxBytes > 0 && data.size() > bound.maxBytes) {
        say(why, QStringLiteral("picture of %1 bytes is over the limit of %2").arg(data.size()).arg(bound.maxBytes));
        return false;
    }
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size;
    int format = 0;
    if (!headerOf(reader, formats, &size, &format)) {
        say(why, QStringLiteral("not a picture of an accepted format"));
        return false;
    }
    if ((bound.maxWidth > 0 && size.width() > bound.maxWidth) || (bound.maxHeight > 0 && size.height() > bound.maxHeight)
        || (bound.maxPixels > 0 && qint64(size.width()) * size.height() > bound.maxPixels)) {
        say(why, QStringLiteral("picture of %1x%2 is over the limit").arg(size.width()).arg(size.height()));
        return false;
    }
    if ((format == PictureJpeg && !jpegComplete(data)) || (format == PictureBmp && !bmpComplete(data, size))) {
        say(why, QStringLiteral("truncated picture"));
        return false;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.size() != size) {
        say(why, QStringLiteral("undecodable picture: %1").arg(reader.errorString()));
        return false;
    }
    if (out)
        *out = image;
    return true;
}

bool decodeBoundedPictureFile(const QString& path, int formats, const PictureBound& bound, QImage* out, QString* why)
{
    if (out)
        *out = QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(why, QStringLiteral("cannot open %1").arg(path));
        return false;
    }
    const qint64 size = file.size();
    if (bound.maxBytes > 0 && size > bound.maxBytes) {
        say(why, QStringLiteral("picture of %1 bytes is over the limit of %2").arg(size).arg(bound.maxBytes));
        return false;
    }
    // One byte past the size seen: a file that grew meanwhile is still measured against the bound.
    const QByteArray data = file.read(size + 1);
    return decodeBoundedPicture(data, formats, bound, out, why);
}

}  // namespace zt
