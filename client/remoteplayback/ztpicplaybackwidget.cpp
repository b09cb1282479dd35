#include "ztpicplaybackwidget.h"

#include "ztflowlayout.h"
#include "ztplaybackimagewidget.h"

#include <QJsonArray>

ZTPicPlayBackWidget::ZTPicPlayBackWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_pSearchPlayBackPic"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pLayout = new ZTFlowlayout(this);
}

void ZTPicPlayBackWidget::clearTiles()
{
    while (QLayoutItem* item = m_pLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_tiles.clear();
    m_order.clear();
}

void ZTPicPlayBackWidget::addTile(ZTPlayBackImageWidget* tile, const QJsonObject& picture)
{
    connect(tile, &ZTPlayBackImageWidget::sendImageChkStatus, this, &ZTPicPlayBackWidget::picSelImageReq);
    m_pLayout->addWidget(tile);
    m_tiles.insert(tile, picture);
    m_order.append(tile);
}

void ZTPicPlayBackWidget::finish()
{
    if (!m_order.isEmpty())
        m_order.first()->DrawColorRect();
    emit addPicPlayBackFinish();
}

void ZTPicPlayBackWidget::AddPlayBackPicWidget(const QList<QJsonObject>& pictures)
{
    clearTiles();
    for (const QJsonObject& p : pictures) {
        const QByteArray image = QByteArray::fromBase64(p.value(QStringLiteral("Image")).toString().toLatin1());
        addTile(new ZTPlayBackImageWidget(image, p.value(QStringLiteral("Channel")).toInt(),
                                          p.value(QStringLiteral("Time")).toArray(), this),
                p);
    }
    finish();
}

void ZTPicPlayBackWidget::AddAPIPlayBackPicWidget(const QList<QJsonObject>& answers)
{
    clearTiles();
    for (const QJsonObject& a : answers) {
        const QJsonObject p = a.value(QStringLiteral("picture")).toObject();
        const QByteArray image = QByteArray::fromBase64(p.value(QStringLiteral("image")).toString().toLatin1());
        addTile(new ZTPlayBackImageWidget(image, p.value(QStringLiteral("channel")).toString(),
                                          p.value(QStringLiteral("time")).toString(), this),
                p);
    }
    finish();
}

void ZTPicPlayBackWidget::getSelPlayBackImage(QList<QJsonObject>& out) const
{
    // In display order, so that exported names follow the page.
    for (ZTPlayBackImageWidget* t : m_order)
        if (t->isSelPic())
            out.append(m_tiles.value(t));
}

void ZTPicPlayBackWidget::setAllImageChkStates(bool on)
{
    for (ZTPlayBackImageWidget* t : qAsConst(m_order))
        t->setChkState(on);
}
