#include "ztfaceconfigwidget.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "ztboundedpicture.h"
#include "ztpopmenuwidget.h"

#include <QBuffer>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
// Pictures come from devices and files: decoded only within this bound.
const zt::PictureBound kFaceConfigPictureBound{7680, 4320, 7680LL * 4320, 16LL * 1024 * 1024};
}

ztFaceConfigWidget::ztFaceConfigWidget(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ztFaceConfigWidget"));
    resize(134, 173);
    setWindowTitle(QStringLiteral("Form"));
    QBuffer buffer(&m_picture);
    buffer.open(QIODevice::WriteOnly);
    QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("emap/AddMap"), true)).save(&buffer, "png");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, QColor(245, 247, 248));
    setPalette(p);
    m_pMenu = new ztPopMenuWidget(this);
    QAction* local = m_pMenu->addAction(LoadStringFromID(791));
    local->setData(1);
    QAction* remote = m_pMenu->addAction(LoadStringFromID(792));
    remote->setData(2);
    connect(local, &QAction::triggered, this, &ztFaceConfigWidget::getLocalPicture);
    connect(remote, &QAction::triggered, this, &ztFaceConfigWidget::getRemotePicture);
}

void ztFaceConfigWidget::setPicName(QByteArray bytes)
{
    m_picture = bytes;
    update();
}

void ztFaceConfigWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        m_pMenu->move(QCursor::pos());
        m_pMenu->show();
    }
}

void ztFaceConfigWidget::paintEvent(QPaintEvent*)
{
    QImage image;
    if (m_picture.isEmpty() ||
        !zt::decodeBoundedPicture(m_picture, zt::PictureJpeg | zt::PicturePng | zt::PictureBmp, kFaceConfigPictureBound, &image))
        return;
    QPainter painter(this);
    painter.drawImage(rect(), image);
}
