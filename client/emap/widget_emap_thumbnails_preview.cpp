/*
 * Shows a small picture of the map with a frame over the part in view, in a panel that can be
 * folded away. The shared state is m_rect, the frame in panel pixels. It is changed from outside
 * by setInputParam or by dragging in eventFilter, and both emit updateEditEmapRequest so that the
 * listener can follow. saveEmapobjectPos uses the frame's corner as the offset when it stores an
 * object's position.
 */
#include "widget_emap_thumbnails_preview.h"

#include "resfun.h"
#include "widget_emap_object.h"
#include "ztemap.h"
#include "ztemapobject.h"
#include "ztemapobjecttable.h"
#include "ztemappicture.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QToolButton>

#include <cmath>

widget_emap_thumbnails_preview::widget_emap_thumbnails_preview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("widget_emap_thumbnails_preview"));
    setFixedSize(230, 180);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer takes the free width, so the button moves to the right edge when the
    // panel is hidden.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pHideShowBtn = new QToolButton(this);
    m_pHideShowBtn->setObjectName(QStringLiteral("emapHideShowBtn"));
    m_pHideShowBtn->setFixedSize(15, 45);
    m_pHideShowBtn->setIconSize(QSize(15, 44));
    m_pHideShowBtn->setCheckable(true);
    m_pHideShowBtn->setChecked(true);
    m_pHideShowBtn->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/collapse"), true)));
    row->addWidget(m_pHideShowBtn);
    m_pFullwidget = new QWidget(this);
    m_pFullwidget->setObjectName(QStringLiteral("m_Fullwidget"));
    m_pFullwidget->setFixedSize(210, 180);
    row->addWidget(m_pFullwidget);
    // The panel is a plain widget; its painting and dragging are both done in eventFilter.
    m_pFullwidget->installEventFilter(this);
    connect(m_pHideShowBtn, &QToolButton::clicked, this, &widget_emap_thumbnails_preview::showPanel);
    m_rect = QRectF(rect());
}

// Frame sizes are panel pixels, 210 by 180. The panel has a fixed size, so they hold while it is
// hidden too.
double widget_emap_thumbnails_preview::frameWidth() const
{
    return m_pFullwidget->width();
}

double widget_emap_thumbnails_preview::frameHeight() const
{
    return m_pFullwidget->height();
}

// Switches to another map and forgets the old selection, frame and thumbnail.
void widget_emap_thumbnails_preview::init(ZTEmap* map, ZTEmapPicture* picture)
{
    m_pMap = map;
    m_pSelected = nullptr;
    m_rect = QRectF(rect());
    m_thumb = QPixmap();
    // Without this, a late signal from the previous picture would still arrive here, and repeated
    // calls with one picture would connect it several times.
    if (m_picture)
        disconnect(m_picture, nullptr, this, nullptr);
    m_picture = picture;
    if (picture) {
        connect(picture, &ZTEmapPicture::ready, this, &widget_emap_thumbnails_preview::pictureReady);
        // The picture may have been loaded before the connection was made, so its thumbnail is
        // fetched at once as well as on the signal.
        pictureReady();
    }
}

void widget_emap_thumbnails_preview::pictureReady()
{
    if (!m_picture)
        return;
    m_thumb = m_picture->thumbnail();
    m_pFullwidget->update();
}

// Sets the frame size to w by h, then shifts it by dx and dy, keeping it inside the panel. Zero
// for both w and h means the whole panel, and the shift is ignored. If just one of them is zero,
// or one is negative, the frame stays as it is, but the signal and repaint still follow.
void widget_emap_thumbnails_preview::setInputParam(double w, double h, double dx, double dy)
{
    const double FW = frameWidth();
    const double FH = frameHeight();
    if (std::fabs(w) < 1e-11 && std::fabs(h) < 1e-11) {
        m_rect = QRectF(0, 0, FW, FH);
    } else if (w > 1e-11 && h > 1e-11) {
        if (w != m_rect.width()) {
            // A frame that would pass the right edge is moved left first. With x 150 and w 80 the
            // end would be 230, beyond 209, so x becomes 129.
            if (m_rect.x() + w > FW - 1) {
                if (FW - 1 - w < 1e-11) {
                    // setX moves the left edge and so alters the width; setWidth has to come after
                    // it.
                    m_rect.setX(0);
                    m_rect.setWidth(FW);
                } else {
                    m_rect.moveLeft(FW - 1 - w);
                    m_rect.setWidth(w);
                }
            } else {
                m_rect.setWidth(w);
            }
        }
        if (h != m_rect.height()) {
            if (m_rect.y() + h > FH - 1) {
                if (FH - 1 - h < 1e-9) {
                    m_rect.setY(0);
                    m_rect.setHeight(FH);
                } else {
                    m_rect.moveTop(FH - 1 - h);
                    m_rect.setHeight(h);
                }
            } else {
                m_rect.setHeight(h);
            }
        }
        // The shift comes after the resize because its limit depends on the new width. With width
        // 80, x stops at 129; a full-width frame gives -1, which becomes 0.
        if (dx > 1e-9) {
            if (m_rect.x() + m_rect.width() + dx > FW - 1) {
                const double t = FW - 1 - m_rect.width();
                m_rect.moveLeft(t < 1e-7 ? 0 : t);
            } else {
                m_rect.moveLeft(m_rect.x() + dx);
            }
        } else if (dx < -1e-9) {
            // Moving left stops at the edge: x 10 with dx -25 gives -15, so 0 is used.
            const double t = m_rect.x() + dx;
            m_rect.moveLeft(t < 1e-8 ? 0 : t);
        }
        if (dy > 1e-8) {
            if (m_rect.y() + m_rect.height() + dy > FH - 1) {
                const double t = FH - 1 - m_rect.height();
                m_rect.moveTop(t < 1e-7 ? 0 : t);
            } else {
                m_rect.moveTop(m_rect.y() + dy);
            }
        } else if (dy < -1e-9 || dy > 1e-9) {
            const double t = m_rect.y() + dy;
            m_rect.moveTop(t < 0 ? 0 : t);
        }
    }
    emit updateEditEmapRequest();
    m_pFullwidget->update();
}

// Leaves the frame unchanged and announces it again, so that the listener can apply it once more.
void widget_emap_thumbnails_preview::restorLastStatus()
{
    emit updateEditEmapRequest();
    m_pFullwidget->update();
}

// Stores the widget's position, given relative to the frame, as a position on the whole panel: dx
// 50 with the frame at x 20 gives 70. The result is false when the table call reports failure.
// True can also mean that nothing was stored: no object, both offsets zero, or a negative one.
bool widget_emap_thumbnails_preview::saveEmapobjectPos(double dx, double dy, Widget_emap_Object* widget)
{
    if (!widget || !widget->getEmapObject())
        return true;
    if (std::fabs(dx) < 1e-14 && std::fabs(dy) < 1e-14)
        return true;
    if (dx < -1e-14 || dy < -1e-14)
        return true;
    ZTEmapObject* o = widget->getEmapObject();
    // The object is changed before the table call, so it holds the new position even when that
    // call returns false.
    o->CoordinateX = dx + m_rect.x();
    o->CoordinateY = dy + m_rect.y();
    return ZTEmapObjectTable().modifyEmapObject(o, this);
}

// The button's checked state is ignored; the panel's visibility decides. The icon shows what the
// next click will do.
void widget_emap_thumbnails_preview::showPanel(bool)
{
    if (m_pFullwidget->isVisible()) {
        m_pFullwidget->hide();
        m_pHideShowBtn->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/expand"), true)));
    } else {
        m_pFullwidget->show();
        m_pFullwidget->update();
        m_pHideShowBtn->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/collapse"), true)));
    }
}

// Must run during the panel's paint event, as Qt requires for painting on a widget. The thumbnail
// goes first, so the translucent frame and the border lie over it.
void widget_emap_thumbnails_preview::paintFrame()
{
    QPainter p(m_pFullwidget);
    const int FW = m_pFullwidget->width();
    const int FH = m_pFullwidget->height();
    if (!m_thumb.isNull())
        p.drawPixmap(QRect(0, 0, FW, FH), m_thumb);
    QPen pen(Qt::black);
    pen.setWidth(5);
    p.setPen(pen);
    p.setBrush(QColor(137, 52, 242, 76));
    p.drawRect(m_rect);
    // The five pixel pen is centred on these edge lines, so the part outside the panel is clipped.
    p.drawLine(0, 0, FW - 1, 0);
    p.drawLine(FW - 1, FH - 1, FW - 1, 0);
    p.drawLine(FW - 1, FH - 1, 0, FH - 1);
    p.drawLine(0, 0, 0, FH - 1);
}

bool widget_emap_thumbnails_preview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pFullwidget)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        paintFrame();
        return true;
    case QEvent::MouseButtonPress: {
        // The event was sent to the panel, so its position is in the same coordinates as m_rect.
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint pos = e->localPos().toPoint();
        // A press inside the frame records where the drag starts; one outside is passed on and
        // does not move the frame.
        if (m_rect.contains(pos)) {
            m_lastX = pos.x();
            m_lastY = pos.y();
            e->accept();
            return true;
        }
        break;
    }
    // Without mouse tracking, which Qt leaves off by default, moves arrive only while a button is
    // held.
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint pos = e->localPos().toPoint();
        if (!m_rect.contains(pos))
            break;
        const double FW = frameWidth();
        const double FH = frameHeight();
        double dx = pos.x() - m_lastX;
        double dy = pos.y() - m_lastY;
        // A step that would cross an edge is dropped whole.
        if ((dx > 0 && m_rect.x() + dx + m_rect.width() > FW) || (dx < 0 && m_rect.x() + dx < 0))
            dx = 0;
        // The axes are tested separately, so a frame stopped at one edge can still slide along it.
        // With x 100, width 100 and dx 15 the end would be 215, over 210, so dx becomes 0 while dy
        // still counts.
        if ((dy > 0 && m_rect.y() + dy + m_rect.height() > FH) || (dy < 0 && m_rect.y() + dy < 0))
            dy = 0;
        m_rect.translate(dx, dy);
        m_pFullwidget->update();
        emit updateEditEmapRequest();
        // Updated even after a dropped step, so the next step is measured from where the pointer
        // is now.
        m_lastX = pos.x();
        m_lastY = pos.y();
        e->accept();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
