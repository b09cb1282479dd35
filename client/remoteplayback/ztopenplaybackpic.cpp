#include "ztopenplaybackpic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

ztOpenPlayBackPic::ztOpenPlayBackPic(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ztOpenPlayBackPic"));
    resize(400, 300);
    auto* h = new QHBoxLayout(this);
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("m_pLabPic"));
    h->addWidget(m_pLabel);
}

void ztOpenPlayBackPic::showPic(const QByteArray& image)
{
    QPixmap p;
    p.loadFromData(image);
    m_pLabel->setPixmap(p);
    if (!p.isNull())
        m_pLabel->setFixedSize(p.size());
}
