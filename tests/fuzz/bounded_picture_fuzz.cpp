// Pictures a device or a file hands the face, AI and e-map pages, read by the
// bounded decoder. Whatever the bytes, a picture it decodes is within the
// bound it was given and of a format it was asked for, and one it refuses
// gives a reason.
//
// Input: u8 formats (JPEG 1, PNG 2, BMP 4), u16 width bound, u16 height
// bound, then the picture's bytes.
#include "ztboundedpicture.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5 || size > (2u << 20))
        return 0;
    const int formats = (data[0] & 7) ? (data[0] & 7) : 7;
    const int maxWidth = (data[1] | data[2] << 8) % 4097;
    const int maxHeight = (data[3] | data[4] << 8) % 4097;
    const zt::PictureBound bound{maxWidth, maxHeight, qint64(2048) * 2048, qint64(1) << 20};
    const QByteArray bytes(reinterpret_cast<const char*>(data + 5), int(size - 5));

    QImage image;
    QString why;
    const bool decoded = zt::decodeBoundedPicture(bytes, formats, bound, &image, &why);
    if (decoded) {
        if (image.isNull())
            std::abort();
        if ((maxWidth > 0 && image.width() > maxWidth) || (maxHeight > 0 && image.height() > maxHeight) ||
            qint64(image.width()) * image.height() > bound.maxPixels || bytes.size() > bound.maxBytes)
            std::abort();
        // What it decoded is one of the formats asked for, by its content.
        if (!zt::boundedPictureSize(bytes, formats).isValid())
            std::abort();
    }
    const QSize declared = zt::boundedPictureSize(bytes, formats);
    if (declared.isValid() && declared.isEmpty())
        std::abort();
    return 0;
}
