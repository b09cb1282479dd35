/*
 * Switches a native video surface between Qt's own painting and that of a player, with
 * m_bPlayerDraws as the one state that both paintEngine and paintEvent consult.
 */
#include "widget_video.h"
#include "ztdebuglog.h"

#include "ztappsettings.h"

#include <QDebug>
#include <QPaintEvent>
#include <QPainter>

Widget_Video::Widget_Video(QWidget* parent) : QWidget(parent)
{
    // Gives the widget a window handle of its own while its parents stay non-native.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
}

void Widget_Video::setPlayerDraws(bool on)
{
    m_bPlayerDraws = on;
    setAttribute(Qt::WA_PaintOnScreen, on);
    update();
}

void Widget_Video::setRender(bool on)
{
    qCDebug(ztDebugLog) << "set render:" << (on ? "true" : "false");
    m_bPlayerDraws = on;
    setAttribute(Qt::WA_PaintOnScreen, on);
    setAttribute(Qt::WA_NoSystemBackground, on);
    update();
}

QColor Widget_Video::fillColour()
{
    ZTAppSettings* s = ZTAppSettings::instance();
    return s && s->isAltLookEdition() ? QColor(0, 0, 0) : QColor(18, 27, 35);
}

QPaintEngine* Widget_Video::paintEngine() const
{
    // With WA_PaintOnScreen set, a null engine keeps Qt from drawing over the player's picture.
    return m_bPlayerDraws ? nullptr : QWidget::paintEngine();
}

void Widget_Video::paintEvent(QPaintEvent* event)
{
    if (m_bPlayerDraws)
        return;
    QPainter p(this);
    p.setBrush(fillColour());
    p.drawRect(0, 0, width(), height());
    event->accept();
}
