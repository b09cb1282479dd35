#include "ztrepeatvisitorsfaceimage.h"

#include "resfun.h"
#include "ztfacepicwidget.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

ZTRepeatVisitorsFaceImage::ZTRepeatVisitorsFaceImage(QByteArray picture, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ZTRepeatVisitorsFaceImage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pPic = new ZTFacePicWidget(this);
    m_pPic->setObjectName(QStringLiteral("m_pPic"));
    // The strip shows small tiles: no full-size picture kept per tile.
    m_pPic->setKeptSize(QSize(320, 400));
    m_pPic->setPicData(picture);
    // Presses on the picture reach the tile.
    m_pPic->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_pPic);
    m_pBtnDel = new QPushButton(this);
    m_pBtnDel->setObjectName(QStringLiteral("m_pBtnDel"));
    m_pBtnDel->setFixedSize(20, 20);
    m_pBtnDel->setFlat(true);
    m_pBtnDel->setIconSize(QSize(20, 20));
    m_pBtnDel->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/delete"), true)));
    m_pBtnDel->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    m_pBtnDel->raise();
    connect(m_pBtnDel, &QPushButton::clicked, this, [this] { emit DelPicReq(this); });
}

ZTRepeatVisitorsFaceImage::~ZTRepeatVisitorsFaceImage() = default;

void ZTRepeatVisitorsFaceImage::ShowBtn(bool show) { m_pBtnDel->setVisible(show); }

void ZTRepeatVisitorsFaceImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bAdd)
        emit RepeatPicIsClick(m_nId);
    QFrame::mousePressEvent(event);
}

void ZTRepeatVisitorsFaceImage::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_pBtnDel->move(width() - m_pBtnDel->width() - 2, 2);
}
