/*
 * Keeps a horizontal row of tickable picture tiles in a QListWidget, one tile per record, and
 * hands the ticked records back to the owner. The fill methods here all end in addTile, which
 * enters the tile in m_mapPic (tile to record) and m_mapItem (tile to list item); removeTile takes
 * it out of both, so the two maps and the list must change together. The ticks live in the tiles
 * themselves, and getSelPic reads them row by row. The arrow buttons move the list's current row
 * and the highlight, which is separate from the ticks.
 */
#include "ztpicselwidget.h"

#include "faceoperateobj.h"
#include "resfun.h"
#include "zttimescale.h"
#include "ztwaitbox.h"
#include "ztfaceimagewidget.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

QToolButton* arrowButton(QWidget* parent, const char* name, const char* icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    b->setMinimumWidth(36);
    b->setIconSize(QSize(32, 32));
    b->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(icon), true)));
    return b;
}

QByteArray pictureOf(const QJsonObject& record, const char* key)
{
    // A missing key or a value that is no string gives an empty array, so the tile is still made,
    // only without picture bytes.
    return QByteArray::fromBase64(record.value(QLatin1String(key)).toString().toLatin1());
}

QString nameSuffix(const QJsonObject& record)
{
    // Goes through QVariant so that a numeric name also becomes text; QJsonValue::toString would
    // give an empty string for it.
    const QJsonValue name = record.value(QStringLiteral("Name"));
    return name.isUndefined() || name.isNull() ? QString() : name.toVariant().toString();
}

} // namespace

ztPicSelwidget::ztPicSelwidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ztPicSelwidget"));
    resize(582, 130);
    setWindowTitle(QStringLiteral("Form"));
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pBtnForward = arrowButton(this, "btn_forward", "faceID/left");
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("picwidget"));
    m_pList->setFrameShape(QFrame::NoFrame);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pList->setFlow(QListView::LeftToRight);
    m_pList->setResizeMode(QListView::Adjust);
    m_pList->setWrapping(false);
    m_pBtnBackward = arrowButton(this, "btn_backward", "faceID/right");
    m_pLayout->addWidget(m_pBtnForward);
    m_pLayout->addWidget(m_pList);
    m_pLayout->addWidget(m_pBtnBackward);
    connect(m_pBtnForward, &QToolButton::clicked, this, &ztPicSelwidget::on_btn_forward_clicked);
    connect(m_pBtnBackward, &QToolButton::clicked, this, &ztPicSelwidget::on_btn_backward_clicked);
    m_pWaitBox = new ZtWaitBox(this, 60000);
}

ztPicSelwidget::~ztPicSelwidget()
{
    m_pWaitBox->close();
}

bool ztPicSelwidget::shows(const QJsonObject& record) const
{
    // Whole records are compared, so two that differ in a single field count as different
    // pictures.
    return std::any_of(m_mapPic.cbegin(), m_mapPic.cend(), [&](const QJsonObject& r) { return r == record; });
}

ZTFaceImageWidget* ztPicSelwidget::addTile(const QJsonObject& record, const QByteArray& picture, int kind,
                                           int ordinal, const QString& title)
{
    auto* tile = new ZTFaceImageWidget(picture, kind, m_pList, false);
    tile->setChkState(true);
    tile->m_listRow = ordinal;
    tile->setTitleText(title);
    auto* item = new QListWidgetItem(QString());
    item->setSizeHint(QSize(160, 200));
    // The item has to be in the list before setItemWidget, which finds the tile's place by the
    // item's row.
    m_pList->addItem(item);
    m_pList->setItemWidget(item, tile);
    m_mapPic.insert(tile, record);
    m_mapItem.insert(tile, item);
    connect(tile, &ZTFaceImageWidget::LeftbtnClicked, this, [this, tile] { highlight(tile); });
    return tile;
}

void ztPicSelwidget::AddPicWidget(QList<QJsonObject> records, bool replace)
{
    if (replace)
        removeAll();
    for (const QJsonObject& r : records) {
        // Checked against the growing map, so a record that comes twice in one call gets one tile.
        if (shows(r))
            continue;
        const bool face = r.value(QStringLiteral("bFaceImage")).toBool();
        // Counted from the rows, so an ordinal can come back: with tiles 1 to 4, deleting 2 leaves
        // three rows and the next tile is number 4 again.
        const int n = m_pList->count() + 1;
        ZTFaceImageWidget* tile = addTile(r, pictureOf(r, face ? "FaceImage" : "Image1"), 0, n, QString::number(n));
        if (replace)
            connect(tile, &ZTFaceImageWidget::sendChkStatus, this, &ztPicSelwidget::CurPicSel);
    }
}

ZTFaceImageWidget* ztPicSelwidget::addHeadTile(const QJsonObject& record, int ordinal)
{
    // Presence decides, not content: an empty string in Image1 is still taken, and only a missing
    // or null one falls back to FaceImage.
    const QJsonValue image1 = record.value(QStringLiteral("Image1"));
    const QByteArray picture = pictureOf(record, image1.isUndefined() || image1.isNull() ? "FaceImage" : "Image1");
    // The engine type is a shared static read once here; the tile is built with the kind that
    // holds at this moment.
    const int kind = FaceOperateObj::s_EngineType != 0 ? 2 : 1;
    ZTFaceImageWidget* tile = addTile(record, picture, kind, ordinal, QString::number(ordinal) + nameSuffix(record));
    tile->m_picId = record.value(QStringLiteral("Id")).toVariant();
    tile->setSimilarityText(QString());
    connect(tile, &ZTFaceImageWidget::picIsClick, this, &ztPicSelwidget::HeadPicClickReq);
    return tile;
}

void ztPicSelwidget::AddHeadPicByMore(QList<QJsonObject> records)
{
    // An empty list therefore just clears the strip. Unlike the other fills, this one does not
    // look for duplicates.
    if (!m_mapPic.isEmpty())
        removeAll();
    int i = 0;
    for (const QJsonObject& r : records)
        addHeadTile(r, ++i);
}

void ztPicSelwidget::AddHeadPicBySingle(QList<QJsonObject> records)
{
    if (records.isEmpty())
        return;
    const QJsonObject r = records.size() == 1 ? records.first() : records.at(1);
    if (shows(r))
        return;
    ZTFaceImageWidget* tile = addHeadTile(r, m_mapPic.size() + 1);
    connect(tile, &ZTFaceImageWidget::sendChkStatus, this, &ztPicSelwidget::HeadPicSelReq);
}

void ztPicSelwidget::selPic(bool checked)
{
    for (ZTFaceImageWidget* tile : m_mapPic.keys())
        tile->setChkState(checked);
}

void ztPicSelwidget::setChkStatus(QVariant id)
{
    for (ZTFaceImageWidget* tile : m_mapPic.keys()) {
        if (tile->m_picId == id) {
            tile->setChkState(!tile->isSel());
            // Emitted here because the toggle came by id and not from a click on the check box; an
            // owner's select-all box follows this signal.
            emit HeadPicSelReq(0);
            return;
        }
    }
}

void ztPicSelwidget::getSelPic(QList<QJsonObject>& out) const
{
    // Row order first, then a stable sort by ordinal: ordinals repeat after a
    // removal and an addition, and every ticked tile must come back.
    QList<ZTFaceImageWidget*> ticked;
    for (int row = 0; row < m_pList->count(); ++row) {
        auto* tile = qobject_cast<ZTFaceImageWidget*>(m_pList->itemWidget(m_pList->item(row)));
        if (tile && m_mapPic.contains(tile) && tile->isSel() && tile->m_listRow != 0)
            ticked.append(tile);
    }
    std::stable_sort(ticked.begin(), ticked.end(),
                     [](const ZTFaceImageWidget* a, const ZTFaceImageWidget* b) { return a->m_listRow < b->m_listRow; });
    out.clear();
    for (ZTFaceImageWidget* tile : ticked)
        out.append(m_mapPic.value(tile));
}

void ztPicSelwidget::delPicById(QJsonObject record)
{
    const QJsonValue id = record.value(QStringLiteral("Id"));
    // A record with an Id is looked up by Id alone, one without by SnapId.
    const bool byId = !id.isUndefined() && !id.isNull();
    const QString key = byId ? QStringLiteral("Id") : QStringLiteral("SnapId");
    const QJsonValue wanted = byId ? id : record.value(key);
    for (auto it = m_mapPic.cbegin(); it != m_mapPic.cend(); ++it) {
        if (it.value().value(key) == wanted) {
            // Removal changes m_mapPic and invalidates the iterator, so the loop must end here.
            removeTile(it.key());
            return;
        }
    }
}

void ztPicSelwidget::delSelPic(QJsonObject record)
{
    for (auto it = m_mapPic.cbegin(); it != m_mapPic.cend(); ++it) {
        if (it.value() == record) {
            removeTile(it.key());
            return;
        }
    }
}

void ztPicSelwidget::delSelPic()
{
    // keys() is a copy, which lets removeTile shrink the map while the loop runs.
    for (ZTFaceImageWidget* tile : m_mapPic.keys())
        if (tile->isSel())
            removeTile(tile);
}

void ztPicSelwidget::setBtn(bool disable)
{
    m_pBtnForward->setEnabled(!disable);
    m_pBtnBackward->setEnabled(!disable);
}

void ztPicSelwidget::removeTile(ZTFaceImageWidget* tile)
{
    QListWidgetItem* item = m_mapItem.take(tile);
    m_mapPic.remove(tile);
    if (item) {
        m_pList->removeItemWidget(item);
        delete m_pList->takeItem(m_pList->row(item));
    }
    // removeItemWidget only schedules the tile's deletion; this ends it at once and cancels the
    // pending one. Callers must not touch the tile after removeTile returns.
    delete tile;
}

void ztPicSelwidget::removeAll()
{
    for (ZTFaceImageWidget* tile : m_mapPic.keys())
        removeTile(tile);
}

void ztPicSelwidget::highlight(ZTFaceImageWidget* tile)
{
    if (!tile || tile->m_bCurrent)
        return;
    // Every tile is cleared before one is set, so no more than one stays highlighted.
    for (int row = 0; row < m_pList->count(); ++row)
        if (auto* t = qobject_cast<ZTFaceImageWidget*>(m_pList->itemWidget(m_pList->item(row))))
            t->setSelectRes(false);
    tile->setSelectRes(true);
}

void ztPicSelwidget::on_btn_forward_clicked()
{
    const int row = m_pList->currentRow();
    if (row > 0) {
        m_pList->setCurrentRow(row - 1);
        highlight(qobject_cast<ZTFaceImageWidget*>(m_pList->itemWidget(m_pList->item(row - 1))));
    }
}

void ztPicSelwidget::on_btn_backward_clicked()
{
    // currentRow is -1 while nothing is current: with three tiles the first click then goes to row
    // 0, and in an empty list -1 < -1 fails and nothing happens.
    const int row = m_pList->currentRow();
    if (row < m_pList->count() - 1) {
        m_pList->setCurrentRow(row + 1);
        highlight(qobject_cast<ZTFaceImageWidget*>(m_pList->itemWidget(m_pList->item(row + 1))));
    }
}
