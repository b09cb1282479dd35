/*
 * Edits one map: a picture that can be zoomed and panned, with hotspots that can be dragged over
 * it. The visible part is the navigator's m_view, in units of its small frame rather than picture
 * pixels, and hotspot positions use the same units. Zoom changes go through the slider to m_zoom,
 * then to m_outRect, the area painted in the editor, and on to setInputParam, which keeps the view
 * in the frame. Its signal returns to updateEditEmapRes, which works out the source rectangle,
 * repaints and moves the hotspots. init must run before the other editing calls, as it makes the
 * panel and navigator they use.
 */
#include "zteditscenegroupemapwidget.h"

#include "resfun.h"
#include "widget_emap_movepanel.h"
#include "ztboundedpicture.h"
#include "ztscenegroupemap.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {

// The map picture comes from the device or a file: one bounded decode.
QPixmap decodeMap(const QByteArray& bytes)
{
    static const zt::PictureBound kBound{8192, 8192, 40LL * 1000 * 1000, 48LL * 1024 * 1024};
    QImage image;
    // Empty or undecodable bytes give a null pixmap, which the editor treats as having no picture:
    // fit rate 0 and nothing painted.
    if (bytes.isEmpty() ||
        !zt::decodeBoundedPicture(bytes, zt::PictureJpeg | zt::PicturePng | zt::PictureBmp, kBound, &image))
        return QPixmap();
    return QPixmap::fromImage(image);
}

bool fuzzyZero(double v, double eps)
{
    return v < eps && v > -eps;
}

} // namespace

// --- hotspot -----------------------------------------------------------------

ztEditScene_emap_Object::ztEditScene_emap_Object(ztEditSceneObject* data, QWidget* parent)
    : QWidget(parent), m_pData(data), m_strName(data ? data->m_name : QString())
{
    // The name was copied from the data above, so a later change of the data's name does not reach
    // this label.
    setFixedSize(60, 76);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_Emapobject = new QWidget(this);
    m_Emapobject->setObjectName(QStringLiteral("m_Emapobject"));
    m_Emapobject->setFixedSize(60, 76);
    m_Emapobject->setToolTip(m_strName);
    // The child fills the hotspot, and its painting is done by this object's event filter.
    m_Emapobject->installEventFilter(this);
    grid->addWidget(m_Emapobject, 0, 0);
}

QString ztEditScene_emap_Object::getObjectNameDrawText(const QString& name)
{
    // Names of up to 8 characters stay whole; from 9 on the first 5 are kept, so "Warehouse"
    // becomes "Wareh...".
    return name.size() < 9 ? name : name.left(5) + QStringLiteral("...");
}

void ztEditScene_emap_Object::mousePress()
{
    m_bSelected = true;
    m_Emapobject->update();
}

void ztEditScene_emap_Object::clearMousePress()
{
    m_bSelected = false;
    m_Emapobject->update();
}

bool ztEditScene_emap_Object::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Emapobject && (event->type() == QEvent::Paint || event->type() == QEvent::Show)) {
        if (event->type() == QEvent::Show) {
            m_Emapobject->update();
            // The show event goes on to the child; only its repaint is asked for here.
            return false;
        }
        QPainter p(m_Emapobject);
        p.setPen(m_textColor);
        if (m_bSelected) {
            const int w = m_Emapobject->width(), h = m_Emapobject->height();
            // Four small squares mark the selection; on the 60 by 76 child their corners are at x
            // 10 and 44, y 0 and 51.
            for (const QPoint& at : {QPoint(10, 0), QPoint(w - 16, 0), QPoint(10, h - 25), QPoint(w - 16, h - 25)})
                p.drawRect(QRect(at, QSize(5, 5)));
        }
        p.drawPixmap(QRect(8, 5, 44, 44), QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("emap/emap-hotspot_ball"), true)));
        const QRect strip(0, 55, 60, 20);
        p.fillRect(strip, m_labelColor);
        p.drawText(strip, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, getObjectNameDrawText(m_strName));
        // Paint is consumed, so the child's own painting does not run after this.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ztEditScene_emap_Object::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Accepted after the signal, so the press does not go on to the editor, whose own handler
        // would clear the selection just made.
        emit eMapObjectPress();
        event->accept();
        return;
    }
    event->ignore();
}

void ztEditScene_emap_Object::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click reaches the editor, like a press.
    event->ignore();
}

void ztEditScene_emap_Object::mouseMoveEvent(QMouseEvent* event)
{
    // Ignored moves go up to the editor with the position mapped to its coordinates, and the
    // dragging is done there.
    event->ignore();
}

void ztEditScene_emap_Object::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

// --- navigator ---------------------------------------------------------------

ztEditScene_thumbnails_preview::ztEditScene_thumbnails_preview(QWidget* parent) : QWidget(parent)
{
    // The 15 wide button and the 320 wide frame leave 5 pixels, which the spacer takes on the
    // left.
    setFixedSize(340, 180);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    emapHideShowBtn = new QToolButton(this);
    emapHideShowBtn->setObjectName(QStringLiteral("emapHideShowBtn"));
    emapHideShowBtn->setFixedSize(15, 45);
    emapHideShowBtn->setIconSize(QSize(15, 44));
    emapHideShowBtn->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/collapse"), true)));
    row->addWidget(emapHideShowBtn);
    m_Fullwidget = new QWidget(this);
    m_Fullwidget->setObjectName(QStringLiteral("m_Fullwidget"));
    m_Fullwidget->setFixedSize(320, 180);
    row->addWidget(m_Fullwidget);
    m_view = QRectF(0, 0, 320, 180);
    connect(emapHideShowBtn, &QToolButton::clicked, this, &ztEditScene_thumbnails_preview::showPanel);
}

void ztEditScene_thumbnails_preview::showPanel()
{
    m_bExpanded = !m_bExpanded;
    // Only the frame is folded away; the button stays so that it can be opened again.
    m_Fullwidget->setVisible(m_bExpanded);
    emapHideShowBtn->setIcon(QIcon(
        ResFun::GetPngResUrlByName(m_bExpanded ? QStringLiteral("emap/collapse") : QStringLiteral("emap/expand"), true)));
}

void ztEditScene_thumbnails_preview::InitWidget(ztSceneSingleEmap* map)
{
    // Cleared before the hotspots are deleted, as it may point to one of them. The navigator's
    // list is what removes the old map's hotspots, so each new one must be added to it.
    m_pSelected = nullptr;
    qDeleteAll(m_listObjects);
    m_listObjects.clear();
    m_pMap = map;
    m_overview = map ? decodeMap(map->m_byteImage) : QPixmap();
    // The whole frame, until the editor puts in the view saved with the map.
    m_view = QRectF(0, 0, frameWidth(), frameHeight());
}

void ztEditScene_thumbnails_preview::ChangeBackImage(const QByteArray& bytes)
{
    // Besides storing the bytes, this marks the map's image as changed, which AddEmapImage does
    // not do itself.
    if (m_pMap) {
        m_pMap->setImage(bytes);
        m_pMap->m_bImageChanged = true;
    }
    m_overview = decodeMap(bytes);
    m_Fullwidget->update();
}

// Takes a wanted view size and a shift, both in frame units. Two zero sizes ask for the whole
// frame. The size is settled before the shift, because the shift is limited by the width and
// height that result. The signal goes out even when nothing moved, since the editor relies on it
// to refresh.
void ztEditScene_thumbnails_preview::setInputParam(double w, double h, double dx, double dy)
{
    const double fw = frameWidth(), fh = frameHeight();
    double vx = m_view.x(), vy = m_view.y(), vw = m_view.width(), vh = m_view.height();
    if (std::fabs(w) < 1e-11 && std::fabs(h) < 1e-11) {
        m_view = QRectF(0, 0, fw, fh);
        emit updateEditEmapRequest();
        return;
    }
    if (w > 1e-11 && h > 1e-11) {
        if (w != vw) {
            if (w == fw) {
                // A view that would pass the right edge is pushed left rather than cut. In a frame
                // 320 wide, x 200 and width 160 would end at 360, so x becomes 319 - 160 = 159.
                vx = 0;
            } else if (vx + w > fw - 1) {
                // No room is left beside a view this wide, so it takes the full frame. This also
                // caps widths above the frame, asked for when the picture is narrower than the
                // editor but taller.
                if (fw - 1 - w < 1e-11) {
                    vx = 0;
                    vw = fw;
                } else {
                    vx = fw - 1 - w;
                    vw = w;
                }
            } else {
                vw = w;
            }
        }
        if (h != vh) {
            if (h == fh) {
                vy = 0;
            } else if (vy + h > fh - 1) {
                if (fh - 1 - h < 1e-9) {
                    vy = 0;
                    vh = fh;
                } else {
                    vy = fh - 1 - h;
                    vh = h;
                }
            } else {
                vh = h;
            }
        }
        if (dx > 1e-9) {
            // Stops at the right edge. With the full width in view the limit is 319 - 320 = -1,
            // which is raised to 0, so the view stays put.
            if (vx + vw + dx > fw - 1) {
                vx = fw - 1 - vw;
                if (vx < 1e-7)
                    vx = 0;
            } else {
                vx += dx;
            }
        } else if (dx < -1e-9) {
            vx += dx;
            // The left edge is 0, and tiny remainders are rounded to it so that the test for a
            // whole view still holds.
            if (vx < 1e-8)
                vx = 0;
        }
        if (dy > 1e-8) {
            if (vy + vh + dy > fh - 1) {
                vy = fh - 1 - vh;
                if (vy < 1e-7)
                    vy = 0;
            } else {
                vy += dy;
            }
        } else if (dy < -1e-9) {
            vy += dy;
            if (vy < 0)
                vy = 0;
        }
        m_view = QRectF(vx, vy, vw, vh);
    }
    emit updateEditEmapRequest();
}

// --- editor ------------------------------------------------------------------

ztEditSceneGroupEmapWidget::ztEditSceneGroupEmapWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// May be called again for another map, or with null for none: panel and navigator are made once
// and reused. The steps at the end depend on each other: the fit rate needs the picture, the
// slider needs the fit rate, and the restore comes last.
void ztEditSceneGroupEmapWidget::init(ztSceneSingleEmap* map)
{
    m_pMap = map;
    if (!m_pPanel) {
        m_pPanel = new Widget_emap_movePanel(this);
        // The slider counts percent, so zoom runs from 0.2 to 2. The range is set before
        // connecting, so a value change it causes does not reach the editor.
        m_pPanel->getSlider()->setMaximum(200);
        m_pPanel->getSlider()->setMinimum(20);
        connect(m_pPanel, &Widget_emap_movePanel::forwordToLeft, this, &ztEditSceneGroupEmapWidget::forwordToLeft);
        connect(m_pPanel, &Widget_emap_movePanel::forwordToUp, this, &ztEditSceneGroupEmapWidget::forwordToUp);
        connect(m_pPanel, &Widget_emap_movePanel::forwordToDown, this, &ztEditSceneGroupEmapWidget::forwordToDown);
        connect(m_pPanel, &Widget_emap_movePanel::forwordToRight, this, &ztEditSceneGroupEmapWidget::forwordToRight);
        connect(m_pPanel, &Widget_emap_movePanel::fullScreen, this, &ztEditSceneGroupEmapWidget::fullScreen);
        connect(m_pPanel, &Widget_emap_movePanel::larger, this, &ztEditSceneGroupEmapWidget::largerres);
        connect(m_pPanel, &Widget_emap_movePanel::smaller, this, &ztEditSceneGroupEmapWidget::smaller);
        connect(m_pPanel, &Widget_emap_movePanel::valueChangedReq, this, &ztEditSceneGroupEmapWidget::valueChangedRes);
    }
    if (!m_pNavigator) {
        m_pNavigator = new ztEditScene_thumbnails_preview(this);
        connect(m_pNavigator, &ztEditScene_thumbnails_preview::updateEditEmapRequest, this,
                &ztEditSceneGroupEmapWidget::updateEditEmapRes);
    }
    m_pNavigator->InitWidget(map);
    // Even hidden, the navigator holds the view and the hotspot list.
    m_pNavigator->hide();
    m_pPanel->setVisible(map && map->isImageSet());
    loadPicture(map ? map->m_byteImage : QByteArray());
    caculateComparedRate();
    createWidget();
    restoreEmapInitStateFromDb();
    update();
}

void ztEditSceneGroupEmapWidget::loadPicture(const QByteArray& bytes)
{
    m_picture = decodeMap(bytes);
    // The whole picture is the source until the view narrows it.
    m_srcRect = QRectF(0, 0, m_picture.width(), m_picture.height());
}

void ztEditSceneGroupEmapWidget::caculateComparedRate()
{
    // Avoids dividing by a zero size.
    if (m_picture.isNull()) {
        m_fitRate = 0;
        return;
    }
    // The tighter side decides: a 1600 by 900 picture in an 800 by 600 editor gives min(0.5, 0.67)
    // = 0.5.
    m_fitRate = qMin(double(width()) / m_picture.width(), double(height()) / m_picture.height());
}

// Drops the fraction of a percent. Qt limits the value to the slider's range and reports no change
// when it stays the same.
void ztEditSceneGroupEmapWidget::setSlider(double percent)
{
    m_pPanel->getSlider()->setValue(int(std::trunc(percent)));
}

void ztEditSceneGroupEmapWidget::createWidget()
{
    // A zoom saved with the map wins over the fit rate; zero or less counts as not saved.
    m_zoom = m_pMap && m_pMap->m_dZoomRate > 0 ? m_pMap->m_dZoomRate : m_fitRate;
    if (m_zoom > 1e-12) {
        setSlider(m_zoom * 100);
    } else {
        setSlider(m_fitRate * 100);
        m_zoom = m_fitRate;
    }
    m_pNavigator->move(width() - m_pNavigator->width(), height() - m_pNavigator->height());
}

void ztEditSceneGroupEmapWidget::restoreEmapInitStateFromDb()
{
    // Set again because moving the slider in createWidget can come back through valueChangedRes
    // and leave a zoom cut to whole percent.
    m_zoom = m_pMap && m_pMap->m_dZoomRate > 0 ? m_pMap->m_dZoomRate : m_fitRate;
    if (m_pMap) {
        for (ztEditSceneObject* data : m_pMap->m_listObject) {
            auto* spot = new ztEditScene_emap_Object(data, this);
            spot->show();
            m_pNavigator->m_listObjects.append(spot);
            connect(spot, &ztEditScene_emap_Object::eMapObjectPress, this,
                    &ztEditSceneGroupEmapWidget::ProcessEmapObjectPress);
        }
        // Put in after the slider has moved, since a zoom change would resize the view and lose
        // the saved one.
        m_pNavigator->m_view = QRectF(m_pMap->m_dViewX, m_pMap->m_dViewY, m_pMap->m_dViewWidth, m_pMap->m_dViewHeight);
    }
    caculateoutPutImageRectForRestore();
}

// Along a side where the scaled picture is smaller than the editor it is centred; where it is
// larger, the editor's full side is used. In an 800 by 600 editor a scaled size of 400 by 300
// gives (200, 150, 400, 300), and 1000 by 400 gives (0, 100, 800, 400).
void ztEditSceneGroupEmapWidget::computeOutput()
{
    const double a = width(), b = height();
    const double sw = m_picture.width() * m_zoom, sh = m_picture.height() * m_zoom;
    if (sw <= a && sh <= b)
        m_outRect = QRectF((a - sw) / 2, (b - sh) / 2, sw, sh);
    else if (sw > a && sh > b)
        m_outRect = QRectF(0, 0, a, b);
    else if (sw < a)
        m_outRect = QRectF((a - sw) / 2, 0, sw, b);
    else if (sh < b)
        m_outRect = QRectF(0, (b - sh) / 2, a, sh);
}

void ztEditSceneGroupEmapWidget::caculateoutPutImageRect()
{
    const double a = width(), b = height();
    const double sw = m_picture.width() * m_zoom, sh = m_picture.height() * m_zoom;
    // Comes first: setInputParam signals back at once, and the hotspots are then placed by
    // m_outRect.
    computeOutput();
    if (!m_pNavigator)
        return;
    if (sw <= a && sh <= b)
        m_pNavigator->setInputParam(0, 0, 0, 0);
    else
        m_pNavigator->setInputParam(a * m_pNavigator->frameWidth() / sw, b * m_pNavigator->frameHeight() / sh, 0, 0);
}

// Unlike caculateoutPutImageRect, this does not work out a new view size, so the saved view is
// kept.
void ztEditSceneGroupEmapWidget::caculateoutPutImageRectForRestore()
{
    computeOutput();
    m_pNavigator->restorLastStatus();
}

void ztEditSceneGroupEmapWidget::updateEditEmapRes()
{
    const QRectF& v = m_pNavigator->m_view;
    const double fw = m_pNavigator->frameWidth(), fh = m_pNavigator->frameHeight();
    const double pw = m_picture.width(), ph = m_picture.height();
    // qFuzzyCompare is of no use against 0, so the offsets are compared as 1 + x with 1.
    const bool whole = qFuzzyCompare(1 + v.x(), 1.0) && qFuzzyCompare(1 + v.y(), 1.0) && qFuzzyCompare(v.width(), fw) &&
                       qFuzzyCompare(v.height(), fh);
    if (whole)
        m_srcRect = QRectF(0, 0, pw, ph);
    else
        m_srcRect = QRectF(v.x() * pw / fw, v.y() * ph / fh, v.width() * pw / fw, v.height() * ph / fh);
    update();
    updateEmapObjectsShow();
}

void ztEditSceneGroupEmapWidget::updateEmapObjectsShow()
{
    if (!m_pNavigator)
        return;
    const QRectF& v = m_pNavigator->m_view;
    // Both sizes are divisors below.
    if (v.width() <= 0 || v.height() <= 0)
        return;
    for (ztEditScene_emap_Object* spot : m_pNavigator->m_listObjects) {
        ztEditSceneObject* d = spot->getEmapObject();
        if (!d || spot->isHidden())
            continue;
        // From frame units to editor pixels. With m_x 160, a view from 80 of width 160 and an
        // output 800 wide at 0, the point lies at 400 and the widget at 380. The 20 is the same
        // offset the drag uses, so a dropped hotspot does not jump.
        const double x = (d->m_x - v.x()) * m_outRect.width() / v.width() - 20 + m_outRect.x();
        const double y = (d->m_y - v.y()) * m_outRect.height() / v.height() - 20 + m_outRect.y();
        spot->move(int(std::trunc(x)), int(std::trunc(y)));
    }
}

void ztEditSceneGroupEmapWidget::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(m_outRect, m_picture, m_srcRect);
}

void ztEditSceneGroupEmapWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize can come before init has made the navigator.
    if (!m_pNavigator)
        return;
    // The zoom itself is kept on a resize; only the fit rate, the output area and the view follow
    // the new size.
    caculateComparedRate();
    caculateoutPutImageRect();
    m_pNavigator->move(width() - m_pNavigator->width(), height() - m_pNavigator->height());
}

void ztEditSceneGroupEmapWidget::AddEmapImage(const QByteArray& bytes)
{
    loadPicture(bytes);
    caculateComparedRate();
    createWidget();
    if (m_pMap)
        m_pMap->setImage(bytes);
    m_pPanel->show();
    // loadPicture reset the source to the whole picture; this cuts it to the current view again.
    updateEditEmapRes();
    m_pNavigator->ChangeBackImage(bytes);
}

void ztEditSceneGroupEmapWidget::valueChangedRes(int value)
{
    // The slider value 150 becomes a zoom of 1.5.
    m_zoom = value / 100.0;
    caculateoutPutImageRect();
}

void ztEditSceneGroupEmapWidget::fullScreen()
{
    // Goes through the slider, so a picture that would need less than 20 percent to fit stays at
    // 20.
    setSlider(m_fitRate * 100);
}

void ztEditSceneGroupEmapWidget::largerres()
{
    // From zoom 0.5 the slider gets 53.5, cut to 53.
    setSlider(1.07 * m_zoom * 100);
}

void ztEditSceneGroupEmapWidget::smaller()
{
    setSlider(m_zoom / 1.07 * 100);
}

void ztEditSceneGroupEmapWidget::wheelEvent(QWheelEvent* event)
{
    if (!m_pPanel)
        return;
    // Rolling up enlarges by a tenth, anything else shrinks: zoom 0.5 becomes 0.55 or 0.45.
    setSlider(event->angleDelta().y() > 0 ? m_zoom * 1.1 * 100 : m_zoom / 1.1 * 100);
}

void ztEditSceneGroupEmapWidget::forwordToLeft()
{
    // Passing the current size leaves the zoom alone; the view moves by 3 frame units and
    // setInputParam stops it at the edge.
    m_pNavigator->setInputParam(m_pNavigator->m_view.width(), m_pNavigator->m_view.height(), -3, 0);
}

void ztEditSceneGroupEmapWidget::forwordToRight()
{
    m_pNavigator->setInputParam(m_pNavigator->m_view.width(), m_pNavigator->m_view.height(), 3, 0);
}

void ztEditSceneGroupEmapWidget::forwordToUp()
{
    m_pNavigator->setInputParam(m_pNavigator->m_view.width(), m_pNavigator->m_view.height(), 0, -3);
}

void ztEditSceneGroupEmapWidget::forwordToDown()
{
    m_pNavigator->setInputParam(m_pNavigator->m_view.width(), m_pNavigator->m_view.height(), 0, 3);
}

void ztEditSceneGroupEmapWidget::ProcessEmapObjectPress()
{
    auto* spot = qobject_cast<ztEditScene_emap_Object*>(sender());
    // The sender must still be in the current list, as its pointer is kept as the selection.
    if (!spot || !m_pNavigator->m_listObjects.contains(spot))
        return;
    if (m_pNavigator->m_pSelected)
        m_pNavigator->m_pSelected->clearMousePress();
    m_pNavigator->m_pSelected = spot;
    spot->raise();
    // Raised after the hotspot, so the navigator stays on top of it.
    m_pNavigator->raise();
    spot->mousePress();
}

void ztEditSceneGroupEmapWidget::clearSelection()
{
    if (m_pNavigator && m_pNavigator->m_pSelected) {
        m_pNavigator->m_pSelected->clearMousePress();
        m_pNavigator->m_pSelected = nullptr;
    }
}

QRectF ztEditSceneGroupEmapWidget::navigatorArea() const
{
    const double fw = m_pNavigator ? m_pNavigator->frameWidth() : 320;
    const double fh = m_pNavigator ? m_pNavigator->frameHeight() : 180;
    // The bottom right corner, as large as the frame without the fold button beside it.
    return QRectF(width() - fw, height() - fh, fw, fh);
}

void ztEditSceneGroupEmapWidget::mousePressEvent(QMouseEvent* event)
{
    // A left press on a hotspot is accepted there, so a left press arriving here was beside the
    // hotspots and ends the selection.
    clearSelection();
    const QPoint p = event->pos();
    if (navigatorArea().contains(p)) {
        // A drag that starts over the navigator must not pan the map from an older anchor.
        m_bAnchor = false;
        event->ignore();
        return;
    }
    if (rect().contains(p)) {
        m_anchor = p;
        m_bAnchor = true;
        event->accept();
    }
}

void ztEditSceneGroupEmapWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pNavigator)
        return;
    const QPoint p = event->pos();
    ztEditScene_emap_Object* spot = m_pNavigator->m_pSelected;
    if (spot) {
        // Outside edit mode a selected hotspot neither moves nor lets the map be panned.
        if (!m_bEditMode)
            return;
        // Kept inside the picture: outside it the hotspot stays where it was.
        if (!m_outRect.contains(p) || m_outRect.width() <= 0 || m_outRect.height() <= 0)
            return;
        spot->move(p.x() - 20, p.y() - 20);
        if (ztEditSceneObject* d = spot->getEmapObject()) {
            const QRectF& v = m_pNavigator->m_view;
            // The reverse of updateEmapObjectsShow: pointer 400 in an output 800 wide, with a view
            // from 80 of width 160, gives 400 * 160 / 800 + 80 = 160. The data is written at each
            // move, not at the release.
            d->m_x = std::trunc(p.x() - m_outRect.x()) * v.width() / m_outRect.width() + v.x();
            d->m_y = std::trunc(p.y() - m_outRect.y()) * v.height() / m_outRect.height() + v.y();
        }
        return;
    }
    if (navigatorArea().contains(p) || !m_bAnchor || fuzzyZero(m_fitRate, 1e-10))
        return;
    // The picture is smaller than the editor both ways, so there is nothing to pan.
    if (width() > m_picture.width() * m_zoom && height() > m_picture.height() * m_zoom)
        return;
    if (!rect().contains(p))
        return;
    const QRectF& v = m_pNavigator->m_view;
    // The view moves against the pointer, so the picture follows it. Dragging 100 pixels left in
    // an editor 800 wide with a view of 160 shifts the view 20 units right.
    m_pNavigator->setInputParam(v.width(), v.height(), (m_anchor.x() - p.x()) * v.width() / width(),
                                (m_anchor.y() - p.y()) * v.height() / height());
    // The next move is measured from here; keeping the first anchor would add the same distance
    // again.
    m_anchor = p;
}

void ztEditSceneGroupEmapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
