#include "ztfacepicwidget.h"

#include "resfun.h"
#include "ztdebuglog.h"
#include "ztboundedpicture.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {

// Larger than any face or scene picture a device sends; a declared size past
// it is refused before a pixel is decoded.
const zt::PictureBound kPictureBound{7680, 4320, 7680LL * 4320, 16LL * 1024 * 1024};

const QColor kEmptyRecording(18, 27, 35);

} // namespace

ZTFacePicWidget::ZTFacePicWidget(QWidget* parent) : QWidget(parent), m_formats(zt::PictureJpeg | zt::PicturePng) {}

ZTFacePicWidget::~ZTFacePicWidget() = default;

bool ZTFacePicWidget::setPicData(const QByteArray& data)
{
    m_picData = data;
    decodeIfChanged();
    updateOpaque();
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
    updateOpaque();
}

void ZTFacePicWidget::setKeptSize(const QSize& size)
{
    m_keptSize = size;
    m_bDecoded = false;
    updateOpaque();
}

namespace {

// The cores this process may run on.
int usableCores()
{
#ifdef Q_OS_LINUX
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, QThread::idealThreadCount());
}

QImage decodeOne(const QByteArray& data, int formats)
{
    QImage image;
    QString why;
    if (!data.isEmpty() && !zt::decodeBoundedPicture(data, formats, kPictureBound, &image, &why)) {
        qCDebug(ztDebugLog) << "picture not shown:" << why;
        return QImage();
    }
    return image;
}

} // namespace

QVector<QImage> ZTFacePicWidget::decodeAll(const QList<QByteArray>& pictures)
{
    // Helpers on the pool's free threads take pictures as this thread does;
    // this thread never waits for one: a picture a helper still holds (its
    // thread maybe not even running on a busy machine) it decodes itself,
    // and whichever finishes first gives the picture.
    enum : int { Free, Taken, HelperDone, OwnerDone };
    struct Work {
        QList<QByteArray> in;
        std::vector<QImage> byHelper;
        std::unique_ptr<std::atomic<int>[]> state;
        std::atomic<int> next{0};
    };
    const int n = pictures.size();
    auto work = std::make_shared<Work>();
    work->in = pictures;
    work->byHelper.resize(size_t(n));
    work->state.reset(new std::atomic<int>[size_t(std::max(n, 1))]);
    for (int i = 0; i < n; ++i)
        work->state[size_t(i)] = Free;
    const int formats = zt::PictureJpeg | zt::PicturePng;
    QThreadPool* pool = QThreadPool::globalInstance();
    // About 0.05 ms a picture: a helper for every four or so, and no more
    // than the cores this process may run on besides this thread's (Qt's
    // count is the machine's): past them each helper started took this
    // thread's core, and the starting outlasted the decoding.
    for (int h = 0, want = std::min({n / 4, 7, usableCores() - 1}); h < want; ++h)
        if (!pool->tryStart([work, formats] {
                for (int i = work->next++; i < work->in.size(); i = work->next++) {
                    int free = Free;
                    if (!work->state[size_t(i)].compare_exchange_strong(free, Taken))
                        continue;
                    work->byHelper[size_t(i)] = decodeOne(work->in.at(i), formats);
                    int taken = Taken;
                    work->state[size_t(i)].compare_exchange_strong(taken, HelperDone, std::memory_order_acq_rel);
                }
            }))
            break;
    QVector<QImage> out(n);
    for (int i = work->next++; i < n; i = work->next++) {
        int free = Free;
        if (work->state[size_t(i)].compare_exchange_strong(free, OwnerDone))
            out[i] = decodeOne(work->in.at(i), formats);
    }
    for (int i = 0; i < n; ++i) {
        if (work->state[size_t(i)].load(std::memory_order_acquire) == HelperDone) {
            out[i] = work->byHelper[size_t(i)];
            continue;
        }
        if (work->state[size_t(i)].load() == OwnerDone)
            continue;
        QImage own = decodeOne(work->in.at(i), formats);
        int taken = Taken;
        if (work->state[size_t(i)].compare_exchange_strong(taken, OwnerDone, std::memory_order_acq_rel))
            out[i] = own;
        else
            out[i] = work->byHelper[size_t(i)];
    }
    return out;
}

void ZTFacePicWidget::setDecodedPicData(const QByteArray& data, const QImage& picture)
{
    m_picData = data;
    m_decodedFrom = data;
    m_bDecoded = m_formats == (zt::PictureJpeg | zt::PicturePng) && !m_keptSize.isValid();
    m_picture = m_bDecoded ? picture : QImage();
    if (m_bDecoded && !data.isEmpty())
        ++m_nDecodes;
    decodeIfChanged();
    updateOpaque();
}

void ZTFacePicWidget::setOpaqueWhenFilled(bool on)
{
    m_opaqueWhenFilled = on;
    updateOpaque();
}

void ZTFacePicWidget::updateOpaque()
{
    // A picture without alpha drawn over the whole rectangle leaves nothing
    // of what is behind it to see: the grid and tile under 30 pictures were
    // filled and drawn at every page for nothing.
    const bool opaque = m_opaqueWhenFilled && m_bDecoded && !m_picture.isNull() && !m_picture.hasAlphaChannel();
    if (testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void ZTFacePicWidget::decodeIfChanged()
{
    // Same buffer (the usual case: nothing was assigned since) or equal bytes:
    // the picture already decoded stands.
    if (m_bDecoded
        && ((m_picData.constData() == m_decodedFrom.constData() && m_picData.size() == m_decodedFrom.size())
            || m_picData == m_decodedFrom))
        return;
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
    if (m_keptSize.isValid() && !m_keptSize.isEmpty()
        && (image.width() > m_keptSize.width() || image.height() > m_keptSize.height()))
        image = image.scaled(m_keptSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_picture = image;
}

void ZTFacePicWidget::paintEvent(QPaintEvent*)
{
    decodeIfChanged();
    // Bytes assigned behind the setters: what is behind must show again.
    if (testAttribute(Qt::WA_OpaquePaintEvent) && (m_picture.isNull() || m_picture.hasAlphaChannel())) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        if (parentWidget())
            parentWidget()->update(geometry());
        else
            update();
        return;
    }
    if (m_picture.isNull() && !m_bPlayMark)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_picture.isNull())
        p.drawImage(rect(), m_picture);
    if (!m_bPlayMark)
        return;
    if (m_picData.isEmpty()) {
        p.fillRect(rect(), kEmptyRecording);
        return;
    }
    static const QImage mark(ResFun::GetPngResUrlByName(QStringLiteral("file/video_playBtn"), true));
    p.drawImage(QRect(width() / 2 - 19, height() / 2 - 19, 38, 38), mark);
}
