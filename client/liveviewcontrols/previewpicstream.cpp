#include "previewpicstream.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QtEndian>

#include <cstring>

PreviewPicStream::PreviewPicStream(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PreviewPicStream"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    m_pNameLab = new QLabel(this);
    m_pNameLab->setObjectName(QStringLiteral("m_pNameLab"));
    m_pNameLab->setStyleSheet(QStringLiteral("color: red"));
    m_pNameLab->move(0, 0);
    m_pNameLab->adjustSize();
    m_pTimeLab = new QLabel(this);
    m_pTimeLab->setObjectName(QStringLiteral("m_pTimeLab"));
    m_pTimeLab->setStyleSheet(QStringLiteral("color: red"));
    m_pTimeLab->move(0, 0);
    setTimeText(QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")));
    // Presses on the labels belong to the picture, which drags them.
    m_pNameLab->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pTimeLab->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nameRect = m_pNameLab->geometry();
    m_timeRect = m_pTimeLab->geometry();
}

QImage PreviewPicStream::decode(const unsigned char* data, int length)
{
    if (!data || length <= 0)
        return QImage();
    if (length > 54 && data[0] == 'B' && data[1] == 'M') {
        auto i32 = [data](int at) { return qFromLittleEndian<qint32>(data + at); };
        const qint32 offset = i32(10), width = i32(18), rawHeight = i32(22);
        const quint16 bits = qFromLittleEndian<quint16>(data + 28);
        const qint64 height = rawHeight < 0 ? -qint64(rawHeight) : rawHeight;
        if (bits == 24 && width > 0 && height > 0 && width <= 16384 && height <= 16384 && offset >= 54) {
            const qint64 packed = qint64(width) * 3;
            const qint64 padded = (packed + 3) / 4 * 4;
            // Packed rows when the data is too short for padded ones.
            const qint64 stride = offset + padded * height <= length ? padded : packed;
            if (offset + stride * height <= length) {
                QImage out(width, int(height), QImage::Format_RGB888);
                for (int y = 0; y < height; ++y) {
                    const int src = rawHeight < 0 ? y : int(height) - 1 - y;
                    const unsigned char* row = data + offset + stride * src;
                    uchar* dst = out.scanLine(y);
                    for (int x = 0; x < width; ++x) {
                        dst[3 * x] = row[3 * x + 2];
                        dst[3 * x + 1] = row[3 * x + 1];
                        dst[3 * x + 2] = row[3 * x];
                    }
                }
                return out;
            }
        }
    }
    QImage image;
    image.loadFromData(data, length);
    return image;
}

void PreviewPicStream::drawPic(const unsigned char* data, int length)
{
    QImage image = decode(data, length);
    if (image.isNull())
        return;
    m_image = image;
    update();
}

void PreviewPicStream::drawPic(QImage image)
{
    m_image = image.copy();
    update();
}

QPoint PreviewPicStream::ModifyPoint(QPoint p, QSize label, QSize area)
{
    if (p.x() < 0)
        p.setX(0);
    if (p.y() < 0)
        p.setY(0);
    if (p.x() > area.width() - label.width())
        p.setX(area.width() - label.width());
    if (p.y() > area.height() - label.height())
        p.setY(area.height() - label.height());
    return p;
}

void PreviewPicStream::InitPos(QString name, QPoint namePos, QPoint timePos)
{
    m_pNameLab->setText(name);
    m_pNameLab->adjustSize();
    m_namePos = ModifyPoint(namePos, m_pNameLab->size(), size());
    m_timePos = ModifyPoint(timePos, m_pTimeLab->size(), size());
    m_pNameLab->move(m_namePos);
    m_pTimeLab->move(m_timePos);
    m_nameRect = m_pNameLab->geometry();
    m_timeRect = m_pTimeLab->geometry();
}

void PreviewPicStream::SetChnName(QString name)
{
    m_pNameLab->setText(name);
    m_pNameLab->adjustSize();
    m_namePos = ModifyPoint(m_pNameLab->pos(), m_pNameLab->size(), size());
    m_pNameLab->move(m_namePos);
    m_nameRect = m_pNameLab->geometry();
}

void PreviewPicStream::InitFormat(int dateIndex, int clock)
{
    m_nDateIndex = dateIndex;
    m_nClock = clock;
}

void PreviewPicStream::SetApiTimeFormat(int clock, QString dateFormatName)
{
    m_bNameMode = true;
    m_nClock = clock;
    m_strDateFormat = dateFormatName;
}

void PreviewPicStream::setTimeText(const QString& text)
{
    m_pTimeLab->setText(text);
    m_pTimeLab->adjustSize();
    m_timePos = ModifyPoint(m_pTimeLab->pos(), m_pTimeLab->size(), size());
    m_pTimeLab->move(m_timePos);
    m_timeRect = m_pTimeLab->geometry();
}

void PreviewPicStream::UpdataTime(QDateTime time)
{
    QString pattern;
    if (m_bNameMode) {
        QString date = QStringLiteral("MM-dd-yyyy");
        if (m_strDateFormat == QLatin1String("YYYY-MM-DD"))
            date = QStringLiteral("yyyy-MM-dd");
        else if (m_strDateFormat == QLatin1String("DD/MM/YYYY"))
            date = QStringLiteral("dd-MM-yyyy");
        pattern = QStringLiteral("%1 hh:mm:ss").arg(date);
    } else {
        static const char* const kPatterns[] = {"MM-dd-yyyy HH:mm:ss", "yyyy-MM-dd HH:mm:ss", "dd-MM-yyyy HH:mm:ss"};
        if (m_nDateIndex >= 0 && m_nDateIndex < 3)
            pattern = QLatin1String(kPatterns[m_nDateIndex]);
    }
    if (m_nClock == 1)
        pattern += QLatin1String(" AP");
    setTimeText(time.toString(pattern));
}

void PreviewPicStream::UpdataTimeEx(QDateTime time)
{
    static const char* const kDates[] = {"MM/dd/yyyy", "yyyy-MM-dd", "dd/MM/yyyy", "yyyy/MM/dd"};
    if (m_nDateIndex < 0 || m_nDateIndex > 3 || (m_nClock != 0 && m_nClock != 1))
        return;
    const QString pattern = QLatin1String(kDates[m_nDateIndex]) +
                            QLatin1String(m_nClock == 0 ? " HH:mm:ss" : " hh:mm:ss ap");
    setTimeText(time.toString(pattern));
}

void PreviewPicStream::HideName(bool visible)
{
    m_pNameLab->setVisible(visible);
}

void PreviewPicStream::HideTime(bool visible)
{
    m_pTimeLab->setVisible(visible);
}

void PreviewPicStream::HideOrShowLab(bool visible)
{
    HideName(visible);
    HideTime(visible);
}

void PreviewPicStream::setPreviewID(devBase* device, void* session)
{
    m_pDev = device;
    m_pSession = session;
}

bool PreviewPicStream::event(QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        m_bDrag = false;
        m_nWhich = -1;
        m_lastPos = me->pos();
        if (m_nameRect.contains(me->pos())) {
            m_bDrag = true;
            m_nWhich = 0;
        } else if (m_timeRect.contains(me->pos())) {
            m_bDrag = true;
            m_nWhich = 1;
        }
    } else if (e->type() == QEvent::MouseMove && m_bDrag) {
        auto* me = static_cast<QMouseEvent*>(e);
        QLabel* label = m_nWhich == 0 ? m_pNameLab : m_pTimeLab;
        const QPoint next = label->pos() + me->pos() - m_lastPos;
        if (next.x() < 0 || next.y() < 0 || next.x() > width() - label->width() ||
            next.y() > height() - label->height())
            return false;
        label->move(next);
        if (m_nWhich == 0) {
            m_namePos = next;
            m_nameRect = label->geometry();
        } else {
            m_timePos = next;
            m_timeRect = label->geometry();
        }
        m_lastPos = me->pos();
    }
    return QWidget::event(e);
}

void PreviewPicStream::paintEvent(QPaintEvent* e)
{
    if (!m_image.isNull()) {
        QPainter p(this);
        p.drawImage(QRect(0, 0, width(), height()), m_image, m_image.rect());
    }
    QWidget::paintEvent(e);
}
