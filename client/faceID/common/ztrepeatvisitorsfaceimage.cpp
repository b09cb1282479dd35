#include "ztrepeatvisitorsfaceimage.h"

#include "resfun.h"
#include "sstoolbutton.h"
#include "ztfacepicwidget.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

ZTRepeatVisitorsFaceImage::ZTRepeatVisitorsFaceImage(QByteArray picture, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ZTRepeatVisitorsFaceImage"));
    resize(154, 177);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(0, 0, 10, 0);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnDel = new SSToolButton(this, false);
    m_pBtnDel->setObjectName(QStringLiteral("m_pBtnDel"));
    m_pBtnDel->setFixedSize(20, 20);
    m_pBtnDel->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("faceID/delete"), true, QStringLiteral("png")), 3, 20,
                              6, 0);
    row->addWidget(m_pBtnDel);
    layout->addLayout(row);
    m_FacePic = new ZTFacePicWidget(this);
    m_FacePic->setObjectName(QStringLiteral("m_FacePic"));
    m_FacePic->setFixedSize(154, 150);
    // The strip shows small tiles: no full-size picture kept per tile.
    m_FacePic->setKeptSize(QSize(320, 400));
    m_FacePic->setPicData(picture);
    // Presses on the picture reach the tile.
    m_FacePic->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_FacePic);
    m_FacePic->update();
    connect(m_pBtnDel, &QToolButton::clicked, this, &ZTRepeatVisitorsFaceImage::OnDelBtnClick);
    for (const char* p : {"hover", "pressed", "selected"})
        setProperty(p, false);
}

ZTRepeatVisitorsFaceImage::~ZTRepeatVisitorsFaceImage() = default;

void ZTRepeatVisitorsFaceImage::ShowBtn(bool show) { m_pBtnDel->setVisible(show); }

void ZTRepeatVisitorsFaceImage::OnDelBtnClick() { emit DelPicReq(this); }

void ZTRepeatVisitorsFaceImage::setLook(const char* property, bool on)
{
    setProperty(property, on);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ZTRepeatVisitorsFaceImage::setSelectRes(bool selected)
{
    m_bSelected = selected;
    if (property("selected").toBool() != selected)
        setLook("selected", selected);
}

void ZTRepeatVisitorsFaceImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || property("pressed").toBool())
        return;
    m_bPressing = true;
    setLook("pressed", true);
    QFrame::mousePressEvent(event);
    if (!m_bClickable)
        return;
    // With the press, not the release.
    QPointer<ZTRepeatVisitorsFaceImage> self(this);
    emit RepeatPicIsClick(m_nPicId);
    // A dialog the click opened took the release: the press is over, or
    // the tile would refuse every later press.
    if (self && property("pressed").toBool() && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        setLook("pressed", false);
        m_bPressing = false;
    }
}

void ZTRepeatVisitorsFaceImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !property("pressed").toBool())
        return;
    setLook("pressed", false);
    QFrame::mouseReleaseEvent(event);
    m_bPressing = false;
}

void ZTRepeatVisitorsFaceImage::enterEvent(QEvent* event)
{
    if (!property("hover").toBool())
        setLook("hover", true);
    QFrame::enterEvent(event);
}

void ZTRepeatVisitorsFaceImage::leaveEvent(QEvent* event)
{
    if (property("hover").toBool())
        setLook("hover", false);
    QFrame::leaveEvent(event);
}
