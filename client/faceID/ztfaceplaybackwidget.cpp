#include "ztfaceplaybackwidget.h"

#include "cxmllanguage.h"
#include "ztfacepicwidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ZTFacePlaybackWidget::ZTFacePlaybackWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZTFacePlaybackWidget"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_pPic = new ZTFacePicWidget(this);
    m_pPic->setObjectName(QStringLiteral("m_pPicWidget"));
    v->addWidget(m_pPic, 1);
    auto* row = new QHBoxLayout;
    m_pBtnPlay = new QPushButton(this);
    m_pBtnPlay->setObjectName(QStringLiteral("m_pBtnPlay"));
    m_pBtnFull = new QPushButton(this);
    m_pBtnFull->setObjectName(QStringLiteral("m_pBtnFullScreen"));
    row->addWidget(m_pBtnPlay);
    row->addStretch(1);
    row->addWidget(m_pBtnFull);
    v->addLayout(row);
    m_pBtnPlay->setEnabled(false);
    m_pBtnFull->setEnabled(false);
}

void ZTFacePlaybackWidget::setPlaybackParam(ztChannelData* channel, QDateTime begin, QDateTime end, QByteArray picture)
{
    m_pChannel = channel;
    m_begin = begin;
    m_end = end.isValid() && begin.isValid() && begin.secsTo(end) < 30 ? begin.addSecs(30) : end;
    m_pPic->m_bPlayMark = !picture.isEmpty();
    m_pPic->m_picData = picture;
    m_pPic->update();
}

void ZTFacePlaybackWidget::OnStopBtnClick()
{
    m_bPlaying = false;
}
