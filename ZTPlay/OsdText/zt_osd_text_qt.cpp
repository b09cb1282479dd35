// The OSD text painter over QtGui: each entry's text in its font, size and
// colour painted with QPainter into a QImage that the plain view uploads as
// a texture. Linking this object installs it.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <atomic>
#include <cstring>

#include "Base/zt_play_log.h"
#include "Video/zt_osd_text.h"

namespace {

QString utf8(const char* text, size_t capacity) { return QString::fromUtf8(text, int(strnlen(text, capacity))); }

bool paint_with_qt(const __osd_info_t& entry, int width, int height, uint8_t* rgba)
{
    // QFont and QPainter's text need the font database of a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            ZTPLAY_LOG(0, nullptr, "OSD texts need a QGuiApplication in the process: no texts are drawn\n");
        return false;
    }
    QImage image(rgba, width, height, width * 4, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font(utf8(entry.font_name, sizeof entry.font_name));
    // The size is in points of a screen at one pixel per point.
    font.setPixelSize(entry.font_size > 0 ? entry.font_size : 12);
    painter.setFont(font);
    painter.setPen(QColor(entry.r, entry.g, entry.b));
    painter.drawText(QRect(0, 0, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     utf8(entry.text, sizeof entry.text));
    return true;
}

struct Install {
    Install() { zt_osd_set_text_painter(&paint_with_qt); }
    ~Install() { zt_osd_set_text_painter(nullptr); }
} install;

} // namespace
