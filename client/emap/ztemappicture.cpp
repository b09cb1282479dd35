/*
 * Checks a picture's declared size, then decodes it into a pixmap and a thumbnail, at once when
 * small and on a pool thread when large. Both ways end in finish(), which publishes the result on
 * the picture's side and emits one signal. A generation number ties a result to the load() that
 * asked for it, so a late decode cannot replace a newer picture.
 */
#include "ztemappicture.h"
#include "ztdebuglog.h"

#include "ztboundedpicture.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace {

constexpr int kFormats = zt::PictureJpeg | zt::PicturePng;

zt::PictureBound mapBound()
{
    return zt::PictureBound{ZTEmapPicture::kMaxSide, ZTEmapPicture::kMaxSide, ZTEmapPicture::kMaxPixels,
                            ZTEmapPicture::kMaxBytes};
}

bool decode(const QString& path, QImage* image, QImage* thumb)
{
    QString why;
    if (!zt::decodeBoundedPictureFile(path, kFormats, mapBound(), image, &why) || image->isNull()) {
        qCDebug(ztDebugLog) << "e-map picture refused:" << path << why;
        return false;
    }
    *thumb = image->scaled(ZTEmapPicture::kThumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}

} // namespace

ZTEmapPicture::ZTEmapPicture(QObject* parent) : QObject(parent) {}

bool ZTEmapPicture::load(const QString& path)
{
    // Load A takes 1 and load B takes 2; when A's pixels arrive late, 1 differs from 2 and
    // finish() drops them without a signal.
    const int generation = ++m_generation;
    m_pixmap = QPixmap();
    m_thumb = QPixmap();
    m_ready = false;
    m_failed = false;
    m_size = zt::boundedPictureFileSize(path, kFormats);
    // Widened before multiplying, since the sides are not checked yet and an int product could
    // overflow. 16384 x 4096 just meets the pixel bound, 16384 x 8192 exceeds it.
    const qint64 pixels = qint64(m_size.width()) * m_size.height();
    if (!m_size.isValid() || m_size.isEmpty() || m_size.width() > kMaxSide || m_size.height() > kMaxSide
        || pixels > kMaxPixels) {
        // A refusal at this point is told by the return value alone; failed() is not emitted.
        qCDebug(ztDebugLog) << "e-map picture refused:" << path << m_size;
        m_size = QSize();
        m_failed = true;
        return false;
    }
    // 2048 x 2048 is exactly the limit and decodes here, so ready() or failed() is emitted before
    // load() returns.
    if (pixels <= kInlinePixels) {
        QImage image, thumb;
        const bool ok = decode(path, &image, &thumb);
        finish(generation, std::move(image), std::move(thumb), ok);
        return ok;
    }
    QPointer<ZTEmapPicture> guard(this);
    QThreadPool::globalInstance()->start([guard, generation, path] {
        QImage image, thumb;
        const bool ok = decode(path, &image, &thumb);
        // The application object outlives every picture: the hand-over finds
        // a picture that went meanwhile gone and drops the pixels.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // QPixmap belongs to the GUI thread, so the pool thread makes only QImages and the guard
        // is first tested over there.
        QMetaObject::invokeMethod(app, [guard, generation, image, thumb, ok]() mutable {
            if (guard)
                guard->finish(generation, std::move(image), std::move(thumb), ok);
        }, Qt::QueuedConnection);
    });
    return true;
}

void ZTEmapPicture::finish(int generation, QImage image, QImage thumb, bool ok)
{
    if (generation != m_generation)
        return;
    if (!ok) {
        m_size = QSize();
        m_failed = true;
        emit failed();
        return;
    }
    // A plan can take hundreds of megabytes: handed over, not copied.
    m_pixmap = QPixmap::fromImage(std::move(image));
    m_thumb = QPixmap::fromImage(std::move(thumb));
    m_size = m_pixmap.size();
    // The state is complete before the signal, so a slot can read the pixmap straight away.
    m_ready = true;
    emit ready();
}
