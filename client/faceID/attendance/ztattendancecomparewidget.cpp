#include "ztattendancecomparewidget.h"

#include "ztattendancefaceimagewidget.h"
#include "ztflowlayout.h"

#include <map>

ztAttendanceCompareWidget::ztAttendanceCompareWidget(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ztAttendanceCompareWidget"));
    qRegisterMetaType<QJsonObject>("QJsonObject");
    m_pLayout = new ZTFlowlayout(this, -1, -1, -1);
    setLayout(m_pLayout);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ztAttendanceCompareWidget::~ztAttendanceCompareWidget() = default;

void ztAttendanceCompareWidget::removeTile(ztAttendanceFaceImageWidget* tile)
{
    m_pLayout->removeWidget(tile);
    m_tileMap.remove(tile);
    delete tile;
}

void ztAttendanceCompareWidget::AddPicWidget(QList<QJsonObject> records)
{
    delAllPic();
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject& r = records.at(i);
        const QByteArray bytes = QByteArray::fromBase64(r.value(QStringLiteral("Image1")).toString().toLatin1());
        auto* tile = new ztAttendanceFaceImageWidget(bytes, m_nTileType, this);
        // Before the strip listens: a tile that starts checked reports nothing.
        tile->setChkState(r.value(QStringLiteral("bSelOnUi")).toBool());
        connect(tile, &ztAttendanceFaceImageWidget::sendChkStatus, this, [this, tile](int state) {
            emit picChecked(m_tileMap.value(tile), tile->isSel());
            emit picSelReq(state);
        });
        tile->setTitleText(QString::number(i + 1));
        tile->m_nIndex = i;
        m_pLayout->addWidget(tile);
        m_tileMap.insert(tile, r);
        tile->show();
    }
    emit picSelReq(0);
    emit addPicFinish();
}

void ztAttendanceCompareWidget::getSelPic(QList<QJsonObject>& out, bool onlyChecked) const
{
    std::map<int, QJsonObject> byIndex;
    for (auto it = m_tileMap.constBegin(); it != m_tileMap.constEnd(); ++it)
        if (!onlyChecked || it.key()->isSel())
            byIndex.emplace(it.key()->m_nIndex, it.value());
    out.clear();
    for (const auto& e : byIndex)
        out.append(e.second);
}

void ztAttendanceCompareWidget::setAllPicChkStates(bool checked)
{
    const QList<ztAttendanceFaceImageWidget*> all = m_tileMap.keys();
    for (ztAttendanceFaceImageWidget* tile : all)
        tile->setChkState(checked);
}

void ztAttendanceCompareWidget::delSelPic(QList<QJsonObject>& out)
{
    const QList<ztAttendanceFaceImageWidget*> all = m_tileMap.keys();
    for (ztAttendanceFaceImageWidget* tile : all)
        if (tile->isSel()) {
            out.append(m_tileMap.value(tile));
            removeTile(tile);
        }
}

void ztAttendanceCompareWidget::delAllPic()
{
    const QList<ztAttendanceFaceImageWidget*> all = m_tileMap.keys();
    for (ztAttendanceFaceImageWidget* tile : all)
        removeTile(tile);
}

QList<ztAttendanceFaceImageWidget*> ztAttendanceCompareWidget::tiles() const
{
    QList<ztAttendanceFaceImageWidget*> out;
    for (int i = 0; i < m_pLayout->count(); ++i)
        if (auto* tile = qobject_cast<ztAttendanceFaceImageWidget*>(m_pLayout->itemAt(i)->widget()))
            out.append(tile);
    return out;
}
