#pragma once
// Pictures that come from devices and files are untrusted: a header may declare
// a picture far larger than its bytes, and Qt 5 sets no allocation limit on a
// decode. Every face, AI and e-map page reads such pictures through these calls,
// which pick the decoder from the content (never the name), accept only the
// formats the caller names, and compare the declared size with the caller's
// bound before a pixel is decoded.
#include <QImage>
#include <QSize>
#include <QString>
#include <QByteArray>

namespace zt {

enum PictureFormat { PictureJpeg = 1, PicturePng = 2, PictureBmp = 4 };

// A limit of 0 (or less) leaves that measure unchecked.
struct PictureBound {
    int maxWidth;
    int maxHeight;
    qint64 maxPixels;
    qint64 maxBytes;
};

// The size the header declares, read without decoding a pixel; invalid QSize if the content is not one of `formats`.
QSize boundedPictureSize(const QByteArray& data, int formats);
QSize boundedPictureFileSize(const QString& path, int formats);
// Decodes only formats in `formats` chosen by content, never by name; refuses (false, `why` set) before any pixel
// is decoded when the bytes or the declared size pass the bound; truncated or undecodable: false.
bool decodeBoundedPicture(const QByteArray& data, int formats, const PictureBound& bound, QImage* out, QString* why = nullptr);
bool decodeBoundedPictureFile(const QString& path, int formats, const PictureBound& bound, QImage* out, QString* why = nullptr);

}  // namespace zt
