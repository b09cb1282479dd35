#include "ztcomparepicwidget.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztattendancefaceimagewidget.h"
#include "ztflowlayout.h"
#include "ztpopmenuwidget.h"

#include <QAction>
#include <QMouseEvent>

ZTComparePicWidget::ZTComparePicWidget(QWidget* parent) : QFrame(parent)
{
    qRegisterMetaType<QJsonObject>("QJsonObject");
    m_pLayout = new ZTFlowlayout(this, -1, -1, -1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setLayout(m_pLayout);
    m_pMenu = new ztPopMenuWidget(this);
    m_pActUpload = m_pMenu->addAction(LoadStringFromID(1235));
    connect(m_pActUpload, &QAction::triggered, this, [this] {
        if (!m_pMenuTile)
            return;
        emit uploadPicReq(m_tileMap.value(static_cast<ztAttendanceFaceImageWidget*>(m_pMenuTile)));
    });
}

ZTComparePicWidget::~ZTComparePicWidget() = default;

QString ZTComparePicWidget::pictureKey(const QJsonObject& face)
{
    const auto present = [&face](const char* key) {
        const QJsonValue v = face.value(QLatin1String(key));
        return !v.isNull() && !v.isUndefined();
    };
    if (present("FaceImage"))
        return QStringLiteral("FaceImage");
    if (present("Image1"))
        return QStringLiteral("Image1");
    return QStringLiteral("Image");
}

void ZTComparePicWidget::removeTile(ztAttendanceFaceImageWidget* tile)
{
    m_pLayout->removeWidget(tile);
    m_tileMap.remove(tile);
    if (m_pMenuTile == tile)
        m_pMenuTile = nullptr;
    delete tile;
}

void ZTComparePicWidget::AddPicWidget(const QList<QJsonObject>& faces, bool clear)
{
    if (clear) {
        const QList<ztAttendanceFaceImageWidget*> all = m_tileMap.keys();
        for (ztAttendanceFaceImageWidget* tile : all)
            removeTile(tile);
        m_tileMap.clear();
    }
    for (const QJsonObject& face : faces) {
        if (m_tileMap.size() >= kMaxTiles) {
            emit addPicFinish();
            Msg().warning(LoadStringFromID(1419));
            return;
        }
        const QByteArray bytes = QByteArray::fromBase64(face.value(pictureKey(face)).toString().toLatin1());
        auto* tile = new ztAttendanceFaceImageWidget(bytes, m_nTileType, this);
        const QJsonValue upload = face.value(QStringLiteral("bUpload"));
        if (!upload.isNull() && !upload.isUndefined())
            tile->setUploadSuccess(upload.toBool());
        if (!upload.toBool())
            tile->installEventFilter(this);
        // Set before the strip listens, so it reaches neither signal.
        tile->setChkState(face.value(QStringLiteral("bSelOnUi")).toBool());
        connect(tile, &ztAttendanceFaceImageWidget::sendChkStatus, this, &ZTComparePicWidget::picSelReq);
        connect(tile, &ztAttendanceFaceImageWidget::sendChkStatus, this, [this, tile](int state) {
            QJsonObject copy = m_tileMap.value(tile);
            copy.insert(QStringLiteral("bSelOnUi"), state != 0);
            emit updataCurPicStatus(copy);
        });
        connect(tile, &ztAttendanceFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
        tile->setTitleText(QString::number(m_tileMap.size() + 1));
        m_pLayout->addWidget(tile);
        m_tileMap.insert(tile, face);
        tile->show();
    }
    emit picSelReq(0);
    emit addPicFinish();
}

void ZTComparePicWidget::SetSelPicEffect(ztAttendanceFaceImageWidget* tile)
{
    if (!tile || tile->selectRes())
        return;
    for (auto it = m_tileMap.keyBegin(); it != m_tileMap.keyEnd(); ++it)
        (*it)->setSelectRes(false);
    tile->setSelectRes(true);
}

void ZTComparePicWidget::getSelPic(QList<QJsonObject>& list, bool checkedOnly) const
{
    for (auto it = m_tileMap.constBegin(); it != m_tileMap.constEnd(); ++it)
        if (!checkedOnly || it.key()->isSel())
            list.append(it.value());
}

void ZTComparePicWidget::getAllPic(QList<QJsonObject>& list) const
{
    getSelPic(list, false);
}

void ZTComparePicWidget::setAllPicChkStates(bool checked)
{
    const QList<ztAttendanceFaceImageWidget*> all = m_tileMap.keys();
    for (ztAttendanceFaceImageWidget* tile : all)
        tile->setChkState(checked);
}

void ZTComparePicWidget::delSelPic(QList<QJsonObject>& list)
{
    for (;;) {
        ztAttendanceFaceImageWidget* found = nullptr;
        for (auto it = m_tileMap.constBegin(); it != m_tileMap.constEnd(); ++it)
            if (it.key()->isSel()) {
                found = it.key();
                list.append(it.value());
                break;
            }
        if (!found)
            return;
        removeTile(found);
    }
}

void ZTComparePicWidget::SortPic()
{
    for (auto it = m_tileMap.keyBegin(); it != m_tileMap.keyEnd(); ++it)
        (*it)->setTitleText(QString::number(m_pLayout->indexOf(*it) + 1));
}

QList<ztAttendanceFaceImageWidget*> ZTComparePicWidget::tiles() const
{
    QList<ztAttendanceFaceImageWidget*> out;
    for (int i = 0; i < m_pLayout->count(); ++i)
        if (auto* tile = qobject_cast<ztAttendanceFaceImageWidget*>(m_pLayout->itemAt(i)->widget()))
            out.append(tile);
    return out;
}

bool ZTComparePicWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only tiles not yet uploaded are watched: a right press offers the upload again.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* tile = qobject_cast<ztAttendanceFaceImageWidget*>(watched);
        if (tile && me->button() == Qt::RightButton) {
            m_pMenuTile = tile;
            m_pMenu->popup(tile->mapToGlobal(me->pos() + QPoint(2, 2)));
        }
    }
    return false;
}
