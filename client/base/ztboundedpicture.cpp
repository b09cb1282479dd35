#include "ztboundedpicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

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

// A colour JPEG (the face pictures of every page) decoded by the JPEG
// library straight into the 32-bit form the widgets paint: Qt's reader
// decodes to 24-bit rows and converts each (over half of a small picture's
// time), and finds its format plugin anew for every picture. Same decoder
// settings as Qt's, so the same pixels. Anything else, and any error, is
// left to Qt's reader.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr c)
{
    std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

bool isJpeg(const QByteArray& d)
{
    return d.size() > 3 && uchar(d[0]) == 0xFF && uchar(d[1]) == 0xD8 && uchar(d[2]) == 0xFF;
}

enum class Jpeg { Decoded, Refused, LeftToQt };

// The header's size is checked by `allowed` before a pixel is decoded.
template <class Allowed>
Jpeg decodeJpeg(const QByteArray& data, Allowed allowed, QImage* out)
{
#if defined(JCS_EXTENSIONS)
    // Only memory (never a local of this frame) changes between the jump's
    // set and a jump back.
    struct State {
        jpeg_decompress_struct info;
        JpegError err;
        QImage image;
        std::vector<unsigned char> scratch;
        bool created = false;
    };
    const std::unique_ptr<State> s(new State);
    s->info.err = jpeg_std_error(&s->err.mgr);
    s->err.mgr.error_exit = jpegFail;
    s->err.mgr.output_message = jpegQuiet;
    if (setjmp(s->err.jump)) {
        if (s->created)
            jpeg_destroy_decompress(&s->info);
        return Jpeg::LeftToQt;
    }
    jpeg_create_decompress(&s->info);
    s->created = true;
    jpeg_mem_src(&s->info, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&s->info, TRUE) != JPEG_HEADER_OK || s->info.num_components != 3
        || (s->info.jpeg_color_space != JCS_YCbCr && s->info.jpeg_color_space != JCS_RGB)) {
        jpeg_destroy_decompress(&s->info);
        return Jpeg::LeftToQt;
    }
    const QSize size(int(s->info.image_width), int(s->info.image_height));
    if (!allowed(size)) {
        jpeg_destroy_decompress(&s->info);
        return Jpeg::Refused;
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    s->info.out_color_space = JCS_EXT_BGRX;
#else
    s->info.out_color_space = JCS_EXT_XRGB;
#endif
    s->image = QImage(size, QImage::Format_RGB32);
    if (s->image.isNull()) {
        jpeg_destroy_decompress(&s->info);
        return Jpeg::LeftToQt;
    }
    jpeg_start_decompress(&s->info);
    if (int(s->info.output_width) != size.width() || int(s->info.output_height) != size.height()
        || s->info.output_components != 4) {
        jpeg_destroy_decompress(&s->info);
        return Jpeg::LeftToQt;
    }
    // Each row is decoded into a scratch row that is not 32-byte aligned,
    // then copied: into an aligned row (every second row of a face
    // picture) the library's colour conversion writes past the cache and
    // waits at the row's end for those writes to reach memory (about 40 %
    // of a face picture's decode), and the pass after it read them back
    // from memory. The same pixels.
    s->scratch.resize(size_t(size.width()) * 4 + 64);
    const auto base = reinterpret_cast<quintptr>(s->scratch.data());
    auto* const scratch = reinterpret_cast<quint32*>(s->scratch.data() + ((36 - base % 32) % 32));
    uchar* const bits = s->image.bits();
    const size_t stride = size_t(s->image.bytesPerLine());
    while (s->info.output_scanline < s->info.output_height) {
        const int y = int(s->info.output_scanline);
        JSAMPROW row = reinterpret_cast<JSAMPROW>(scratch);
        if (jpeg_read_scanlines(&s->info, &row, 1) != 1) {
            jpeg_destroy_decompress(&s->info);
            return Jpeg::LeftToQt;
        }
        // The unused byte as Qt's 32-bit form wants it, whatever the library wrote.
        auto* px = reinterpret_cast<quint32*>(bits + size_t(y) * stride);
        for (int x = 0; x < size.width(); ++x)
            px[x] = scratch[x] | 0xFF000000u;
    }
    jpeg_finish_decompress(&s->info);
    jpeg_destroy_decompress(&s->info);
    *out = s->image;
    return Jpeg::Decoded;
#else
    Q_UNUSED(data);
    Q_UNUSED(allowed);
    Q_UNUSED(out);
    return Jpeg::LeftToQt;
#endif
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
    auto withinBound = [&bound](const QSize& size) {
        return !((bound.maxWidth > 0 && size.width() > bound.maxWidth) || (bound.maxHeight > 0 && size.height() > bound.maxHeight)
                 || (bound.maxPixels > 0 && qint64(size.width()) * size.height() > bound.maxPixels));
    };
    if ((formats & PictureJpeg) && isJpeg(data)) {
        QSize declared;
        auto allowed = [&](const QSize& size) {
            declared = size;
            return size.isValid() && !size.isEmpty() && withinBound(size) && jpegComplete(data);
        };
        QImage image;
        switch (decodeJpeg(data, allowed, &image)) {
        case Jpeg::Decoded:
            if (out)
                *out = image;
            return true;
        case Jpeg::Refused:
            if (!declared.isValid() || declared.isEmpty())
                say(why, QStringLiteral("not a picture of an accepted format"));
            else if (!withinBound(declared))
                say(why, QStringLiteral("picture of %1x%2 is over the limit").arg(declared.width()).arg(declared.height()));
            else
                say(why, QStringLiteral("truncated picture"));
            return false;
        case Jpeg::LeftToQt: break;
        }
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
    if (!withinBound(size)) {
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
