#include "zteditemapwidget.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "widget_emap_movepanel.h"
#include "widget_emap_object.h"
#include "widget_emap_thumbnails_preview.h"
#include "ztemap.h"
#include "ztemapobject.h"
#include "ztemapobjecttable.h"
#include "ztemappicture.h"
#include "ztemaptable.h"

#include <QMetaType>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QWheelEvent>

#include <cmath>

namespace {

// The refusal of a map picture (not JPEG or PNG, beyond the bound, cut short).
constexpr int kPictureRefusedText = 9000;

bool nearly(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

ZTEditEmapWidget::ZTEditEmapWidget(QWidget* parent) : QWidget(parent)
{
    qRegisterMetaType<QList<quint64>>("QList<quint64>");
    m_pPicture = new ZTEmapPicture(this);
    m_pMovePanel = new Widget_emap_movePanel(this);
    m_pMovePanel->hide();
    m_pPreview = new widget_emap_thumbnails_preview(this);
    m_pPreview->hide();
    connect(m_pMovePanel, &Widget_emap_movePanel::forwordToLeft, this, &ZTEditEmapWidget::forwordToLeft);
    connect(m_pMovePanel, &Widget_emap_movePanel::forwordToUp, this, &ZTEditEmapWidget::forwordToUp);
    connect(m_pMovePanel, &Widget_emap_movePanel::forwordToRight, this, &ZTEditEmapWidget::forwordToRight);
    connect(m_pMovePanel, &Widget_emap_movePanel::forwordToDown, this, &ZTEditEmapWidget::forwordToDown);
    connect(m_pMovePanel, &Widget_emap_movePanel::fullScreen, this, &ZTEditEmapWidget::fullScreen);
    connect(m_pMovePanel, &Widget_emap_movePanel::larger, this, &ZTEditEmapWidget::largerres);
    connect(m_pMovePanel, &Widget_emap_movePanel::smaller, this, &ZTEditEmapWidget::smaller);
    connect(m_pMovePanel, &Widget_emap_movePanel::valueChangedReq, this, &ZTEditEmapWidget::valueChangedRes);
    connect(m_pPreview, &widget_emap_thumbnails_preview::updateEditEmapRequest, this,
            &ZTEditEmapWidget::updateEditEmapRes);
    connect(m_pPicture, &ZTEmapPicture::ready, this, qOverload<>(&QWidget::update));
    connect(m_pPicture, &ZTEmapPicture::failed, this, &ZTEditEmapWidget::pictureFailed);
    setAcceptDrops(true);
}

ZTEditEmapWidget::~ZTEditEmapWidget()
{
    // The object widgets point at the records: they go first.
    qDeleteAll(m_pPreview->m_objects);
    m_pPreview->m_objects.clear();
    qDeleteAll(m_objects);
}

double ZTEditEmapWidget::pictureWidth() const
{
    return m_pPicture->size().isValid() ? m_pPicture->size().width() : 0;
}

double ZTEditEmapWidget::pictureHeight() const
{
    return m_pPicture->size().isValid() ? m_pPicture->size().height() : 0;
}

void ZTEditEmapWidget::computeFitRate(int w, int h)
{
    const double W = w ? w : width();
    const double H = h ? h : height();
    const double pw = pictureWidth();
    const double ph = pictureHeight();
    // An empty picture has no fit: the zoom controls keep working on 1.
    m_fitRate = pw > 0 && ph > 0 ? std::min(W / pw, H / ph) : 1.0;
}

void ZTEditEmapWidget::init(ZTEmap* map, int w, int h)
{
    if (!map)
        return;
    m_pMap = map;
    const double z = map->ZoomRate;
    if (std::fabs(z) >= 1e-9)
        m_zoomRate = z > 1e-9 ? z : m_fitRate;
    m_bEditMode = true;
    m_pPreview->init(map, m_pPicture);
    if (!m_pPicture->load(map->Path))
        Msg() << LoadStringFromID(kPictureRefusedText);
    computeFitRate(w, h);
    m_pMovePanel->move(10, 10);
    m_pMovePanel->show();
    if (m_zoomRate > 1e-12) {
        m_pMovePanel->setSliderValue(m_zoomRate);
    } else {
        m_pMovePanel->setSliderValue(m_fitRate);
        m_zoomRate = m_fitRate;
    }
    m_pPreview->move(w - m_pPreview->width(), height() - m_pPreview->height());
    m_pPreview->show();
    setObjectName(QStringLiteral("Emap_edit"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (std::fabs(z) < 1e-9) {
        // Never saved: the zoom stays, but its objects are read all the
        // same (they block a second drop of their channels and must be seen
        // to be removed).
        caculateoutPutImageRect(w, h);
        loadObjects();
        placeObjects();
    } else {
        restoreEmapInitStateFromDb(w, h);
    }
    m_pPreview->raise();
    update();
}

void ZTEditEmapWidget::pictureFailed()
{
    Msg() << LoadStringFromID(kPictureRefusedText);
    if (!m_pMap)
        return;
    computeFitRate(0, 0);
    caculateoutPutImageRect(0, 0);
    update();
}

void ZTEditEmapWidget::loadObjects()
{
    qDeleteAll(m_pPreview->m_objects);
    m_pPreview->m_objects.clear();
    m_pPreview->m_pSelected = nullptr;
    qDeleteAll(m_objects);
    m_objects.clear();
    ZTEmapObjectTable().getEmapObjectsByEmapID(m_pMap->ID, m_objects, this);
    for (ZTEmapObject* o : m_objects) {
        auto* w = new Widget_emap_Object(o, this);
        w->show();
        m_pPreview->m_objects.append(w);
    }
}

void ZTEditEmapWidget::restoreEmapInitStateFromDb(int w, int h)
{
    m_zoomRate = m_pMap->ZoomRate > 0 ? m_pMap->ZoomRate : m_fitRate;
    loadObjects();
    m_pPreview->setViewRect(QRectF(m_pMap->CoordinateX, m_pMap->CoordinateY, m_pMap->Width, m_pMap->Height));
    caculateoutPutImageRect(w, h, false);
    m_pPreview->restorLastStatus();
}

void ZTEditEmapWidget::caculateoutPutImageRect(int w, int h, bool moveRect)
{
    if (!m_pMap)
        return;
    double W = w;
    double H = h;
    if (w == 0 && h == 0) {
        W = width();
        H = height();
    }
    const double sw = pictureWidth() * m_zoomRate;
    const double sh = pictureHeight() * m_zoomRate;
    const double FW = m_pPreview->frameWidth();
    const double FH = m_pPreview->frameHeight();
    bool whole = false;
    if (W >= sw && H >= sh) {
        m_outRect = QRectF((W - sw) / 2, (H - sh) / 2, sw, sh);
        whole = true;
    } else if (sw > W && sh > H) {
        m_outRect = QRectF(0, 0, W, H);
    } else if (W > sw) {
        m_outRect = QRectF((W - sw) / 2, 0, sw, height());
    } else if (H > sh) {
        m_outRect = QRectF(0, (H - sh) / 2, width(), sh);
    }
    if (!moveRect)
        return;
    if (whole)
        m_pPreview->setInputParam(0, 0, 0, 0);
    else
        m_pPreview->setInputParam(W * FW / sw, FH * H / sh, 0, 0);
}

void ZTEditEmapWidget::updateEditEmapRes()
{
    const QRectF R = m_pPreview->viewRect();
    const double FW = m_pPreview->frameWidth();
    const double FH = m_pPreview->frameHeight();
    const double pw = pictureWidth();
    const double ph = pictureHeight();
    if (nearly(R.x(), 0) && nearly(R.y(), 0) && nearly(R.width(), FW) && nearly(R.height(), FH))
        m_srcRect = QRectF(0, 0, pw, ph);
    else
        m_srcRect = QRectF(R.x() * pw / FW, R.y() * ph / FH, R.width() * pw / FW, R.height() * ph / FH);
    update();
    placeObjects();
}

void ZTEditEmapWidget::placeObjects()
{
    const QRectF R = m_pPreview->viewRect();
    if (R.width() <= 0 || R.height() <= 0)
        return;
    for (Widget_emap_Object* w : m_pPreview->m_objects) {
        if (w->isHidden())
            continue;
        const ZTEmapObject* o = w->getEmapObject();
        const double x = (o->CoordinateX - R.x()) * m_outRect.width() / R.width() - 20 + m_outRect.x();
        const double y = (o->CoordinateY - R.y()) * m_outRect.height() / R.height() - 20 + m_outRect.y();
        // Far outside the picture stays far outside, within what a widget
        // position can hold.
        w->move(int(std::trunc(qBound(-1e6, x, 1e6))), int(std::trunc(qBound(-1e6, y, 1e6))));
    }
}

void ZTEditEmapWidget::paintEvent(QPaintEvent*)
{
    if (!m_pMap || !m_pPicture->isReady())
        return;
    QPainter p(this);
    p.drawPixmap(m_outRect, m_pPicture->pixmap(), m_srcRect);
}

void ZTEditEmapWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_pMap)
        return;
    computeFitRate(0, 0);
    caculateoutPutImageRect(0, 0);
    m_pPreview->move(width() - m_pPreview->width(), height() - m_pPreview->height());
}

void ZTEditEmapWidget::forwordToLeft()
{
    const QRectF R = m_pPreview->viewRect();
    m_pPreview->setInputParam(R.width(), R.height(), -3, 0);
}

void ZTEditEmapWidget::forwordToUp()
{
    const QRectF R = m_pPreview->viewRect();
    m_pPreview->setInputParam(R.width(), R.height(), 0, -3);
}

void ZTEditEmapWidget::forwordToDown()
{
    const QRectF R = m_pPreview->viewRect();
    m_pPreview->setInputParam(R.width(), R.height(), 0, 3);
}

void ZTEditEmapWidget::forwordToRight()
{
    const QRectF R = m_pPreview->viewRect();
    m_pPreview->setInputParam(R.width(), R.height(), 3, 0);
}

void ZTEditEmapWidget::fullScreen()
{
    m_pMovePanel->getSlider()->setValue(int(std::trunc(m_fitRate * 100)));
}

void ZTEditEmapWidget::largerres()
{
    int a = int(std::trunc(1.07 * m_zoomRate * 100));
    if (a == int(std::trunc(m_zoomRate * 100)))
        a += 4;
    m_pMovePanel->getSlider()->setValue(a);
}

void ZTEditEmapWidget::smaller()
{
    m_pMovePanel->getSlider()->setValue(int(std::trunc(m_zoomRate / 1.07 * 100)));
}

void ZTEditEmapWidget::valueChangedRes(int value)
{
    m_zoomRate = value / 100.0;
    caculateoutPutImageRect(0, 0);
}

void ZTEditEmapWidget::wheelEvent(QWheelEvent* event)
{
    const double z = event->angleDelta().y() > 0 ? m_zoomRate * 1.1 : m_zoomRate / 1.1;
    m_pMovePanel->getSlider()->setValue(int(std::trunc(z * 100)));
    event->accept();
}

QRect ZTEditEmapWidget::overviewCorner() const
{
    const int FW = int(m_pPreview->frameWidth());
    const int FH = int(m_pPreview->frameHeight());
    return QRect(width() - FW, height() - FH, FW, FH);
}

void ZTEditEmapWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    if (Widget_emap_Object* selected = m_pPreview->m_pSelected) {
        selected->clearMousePress();
        m_pPreview->m_pSelected = nullptr;
    }
    emit showEditEmapObjectButton(m_bEditMode, -1);
    if (overviewCorner().contains(pos)) {
        m_startX = m_startY = -1;
        event->ignore();
        return;
    }
    m_startX = pos.x();
    m_startY = pos.y();
    event->accept();
}

void ZTEditEmapWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    if (m_pPreview->m_pSelected || !m_pMap)
        return;
    if (overviewCorner().contains(pos) || (m_startX == -1 && m_startY == -1) || std::fabs(m_fitRate) < 1e-10)
        return;
    const double sw = pictureWidth() * m_zoomRate;
    const double sh = pictureHeight() * m_zoomRate;
    if (width() > sw && height() > sh)
        return;
    if (!rect().contains(pos))
        return;
    const QRectF R = m_pPreview->viewRect();
    m_pPreview->setInputParam(R.width(), R.height(), (m_startX - pos.x()) * R.width() / width(),
                              (m_startY - pos.y()) * R.height() / height());
    m_startX = pos.x();
    m_startY = pos.y();
}

void ZTEditEmapWidget::saveStateToDB()
{
    if (!m_pMap)
        return;
    const QRectF R = m_pPreview->viewRect();
    m_pMap->ZoomRate = m_zoomRate;
    m_pMap->CoordinateX = R.x();
    m_pMap->CoordinateY = R.y();
    m_pMap->Width = R.width();
    m_pMap->Height = R.height();
    ZTEmapTable().modifyEmap(m_pMap);
    ZTEmapObjectTable table;
    for (Widget_emap_Object* w : m_pPreview->m_objects)
        table.modifyEmapObject(w->getEmapObject(), this);
}
