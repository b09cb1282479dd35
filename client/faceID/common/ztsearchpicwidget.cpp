/*
 * Turns JSON records and visitor objects into tiles, placing each tile in the flow layout, which
 * holds the display order, and in m_mapPic, which ties it to its record and is ordered by address.
 * Selection and deletion work from that map. Snapped pages come either decoded on the spot or
 * through a pool job whose result returns as a posted event; both ways end in fillSnapped, which
 * reuses shown tiles and hidden spares. m_fillTicket ties a pool result to the request that
 * started it, and m_snapKind and m_visitorKind tell the next fill whether the shown tiles can be
 * reused.
 */
#include "ztsearchpicwidget.h"
#include "ztjsonnumber.h"

#include "cxmllanguage.h"
#include "faceoperateobj.h"
#include "resfun.h"
#include "ztfaceimagewidget.h"
#include "ztfacepicwidget.h"
#include "ztflowlayout.h"
#include "ztpopmenuwidget.h"
#include "ztrepeatvisitorsobj.h"

#include <QAction>
#include <QBuffer>
#include <QDateTime>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QMutex>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>

namespace {

// A registered type lies in Qt's user range, so QObject::event hands it to customEvent.
const QEvent::Type kPageDecoded = QEvent::Type(QEvent::registerEventType());

// Carries a finished job's result to the grid's thread. Both lists run parallel to the records of
// the request that took this ticket.
struct PageDecodedEvent : QEvent {
    PageDecodedEvent(quint64 t, QList<QByteArray> p, QVector<QImage> d)
        : QEvent(kPageDecoded), ticket(t), pictures(std::move(p)), decoded(std::move(d))
    {
    }
    quint64 ticket;
    QList<QByteArray> pictures;
    QVector<QImage> decoded;
};

// Gives one entry per record in the same order. A record without FaceImage yields an empty array
// rather than being left out, so index i still means record i.
QList<QByteArray> facePictures(const QList<QJsonObject>& records)
{
    QList<QByteArray> pictures;
    for (const QJsonObject& r : records)
        pictures.append(QByteArray::fromBase64(r.value(QStringLiteral("FaceImage")).toString().toLatin1()));
    return pictures;
}

} // namespace

// Held by the grid and by each running job, so it outlives whichever ends first. The owner pointer
// is read and cleared only under the mutex.
struct ZTSearchPicWidget::DecodeGuard {
    QMutex mutex;
    ZTSearchPicWidget* owner = nullptr;
};

ZTSearchPicWidget::ZTSearchPicWidget(QWidget* parent) : QFrame(parent)
{
    qRegisterMetaType<QJsonObject>("QJsonObject");
    m_pLayout = new ZTFlowlayout(this);
    setLayout(m_pLayout);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pMenu = new ztPopMenuWidget(this);
    m_pActCompare = m_pMenu->addAction(LoadStringFromID(633));
    connect(m_pActCompare, &QAction::triggered, this, [this] {
        // Without a current tile (none yet, or gone with its page) nothing happens.
        if (m_pCurTile && m_mapPic.contains(m_pCurTile))
            emit quickCompareReq(m_pCurTile->m_picId);
    });
}

ZTSearchPicWidget::~ZTSearchPicWidget()
{
    // Taking the mutex waits for a job that is just posting its event; a later one finds no owner
    // and posts nothing. Events already queued go with the QObject itself.
    if (m_decodeGuard) {
        QMutexLocker lock(&m_decodeGuard->mutex);
        m_decodeGuard->owner = nullptr;
    }
}

// Never 0, so a kind field of 0 can mean that the shown tiles are not reusable.
int ZTSearchPicWidget::engineKind() const
{
    return FaceOperateObj::s_EngineType != 0 ? 2 : 1;
}

QString ZTSearchPicWidget::timeTitle(const QJsonObject& record)
{
    // The device's number of seconds, shown as UTC in every zone.
    const quint32 secs = quint32(jsonWhole(record.value(QStringLiteral("StartTime"))));
    // Widened to 64 bits first, so counts in the upper half of the unsigned range stay after 2038
    // instead of turning negative.
    return QDateTime::fromSecsSinceEpoch(qint64(secs), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Chn counts from 0 and the text from 1: Chn 0 with prefix "Ch" gives "Ch1". A missing Chn reads
// as 0 too.
QString ZTSearchPicWidget::channelText(const QString& prefix, const QJsonObject& record)
{
    return prefix + QString::number(record.value(QStringLiteral("Chn")).toInt() + 1);
}

// Destroys the tile at once and changes m_mapPic, so a caller must loop over a copy of the keys
// and not touch the pointer afterwards.
void ZTSearchPicWidget::removeTile(ZTFaceImageWidget* tile)
{
    m_pLayout->removeWidget(tile);
    m_mapPic.remove(tile);
    if (m_pCurTile == tile)
        m_pCurTile = nullptr;
    delete tile;
}

void ZTSearchPicWidget::spareTile(ZTFaceImageWidget* tile, int kind)
{
    // The spare list holds tiles of a single kind; the first spare of a new kind throws out the
    // old ones.
    if (m_spareKind != kind) {
        qDeleteAll(m_spareTiles);
        m_spareTiles.clear();
        m_spareKind = kind;
    }
    m_pLayout->removeWidget(tile);
    m_mapPic.remove(tile);
    if (m_pCurTile == tile)
        m_pCurTile = nullptr;
    // Unwired as a spare is: the fill that takes it wires it again.
    tile->removeEventFilter(this);
    // addTile connects without checking, so a connection left here would send each click and check
    // twice after reuse. The lambdas go as well, because this grid is their context object.
    disconnect(tile, nullptr, this, nullptr);
    tile->hide();
    m_spareTiles.append(tile);
}

void ZTSearchPicWidget::clearTiles()
{
    // A page still being decoded would otherwise fill the grid again after it was emptied.
    ++m_fillTicket;
    const QList<ZTFaceImageWidget*> all = m_mapPic.keys();
    for (ZTFaceImageWidget* tile : all)
        removeTile(tile);
    m_mapPic.clear();
    m_pCurTile = nullptr;
    // With both kinds at 0 the next fill cannot take the tiles of some other fill for its own.
    // Spares are left alone.
    m_snapKind = 0;
    m_visitorKind = 0;
}

// Makes or takes one tile, registers it under its record and wires it: checks and highlight in
// each case, clicks unless ChecksOnly, double click and info for Visitors. The tile is in the
// layout and the map before it can send a signal to this grid.
ZTFaceImageWidget* ZTSearchPicWidget::addTile(const QJsonObject& record, const QString& pictureKey, int kind,
                                              bool showInfo, Wiring wiring)
{
    // No key: the caller gives the picture.
    const QByteArray picture =
        pictureKey.isEmpty() ? QByteArray() : QByteArray::fromBase64(record.value(pictureKey).toString().toLatin1());
    // Spares are handed out by kind alone, so those of another kind are dropped here. m_spareKind
    // may stay as it was while the list is empty, since warmTiles and spareTile set it before they
    // add to it.
    if (!m_spareTiles.isEmpty() && m_spareKind != kind) {
        qDeleteAll(m_spareTiles);
        m_spareTiles.clear();
    }
    // A spare is what this would make: no picture yet, no info button.
    auto* tile = picture.isEmpty() && !showInfo && !m_spareTiles.isEmpty()
                     ? m_spareTiles.takeFirst()
                     : new ZTFaceImageWidget(picture, kind, this, showInfo);
    tile->installEventFilter(this);
    m_pLayout->addWidget(tile);
    m_mapPic.insert(tile, record);
    connect(tile, &ZTFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
    if (wiring != ChecksOnly)
        connect(tile, &ZTFaceImageWidget::picIsClick, this, &ZTSearchPicWidget::picClickReq);
    // Qt calls slots in the order they were connected, so picSelReq goes out before the selPicObj
    // that selPicStatus emits.
    connect(tile, &ZTFaceImageWidget::sendChkStatus, this, &ZTSearchPicWidget::picSelReq);
    connect(tile, &ZTFaceImageWidget::sendChkStatus, this, &ZTSearchPicWidget::selPicStatus);
    if (wiring == Visitors) {
        connect(tile, &ZTFaceImageWidget::DoubleClicked, this, &ZTSearchPicWidget::picDoubleClickReq);
        connect(tile, &ZTFaceImageWidget::OpenInfo, this, &ZTSearchPicWidget::OpenInfoPage);
    }
    tile->show();
    return tile;
}

// Makes one tile per call and queues itself again until the count is reached or a page is shown.
// With none spare, warmTiles(30) makes 30 tiles in 30 calls and the next call returns. The timer
// has this grid as context, so it dies with it.
void ZTSearchPicWidget::warmTiles(int count)
{
    const int kind = engineKind();
    if (m_spareKind != kind) {
        qDeleteAll(m_spareTiles);
        m_spareTiles.clear();
        m_spareKind = kind;
    }
    // Only while nothing is shown: once a page is there, its tiles are reused.
    if (count <= m_spareTiles.size() || !m_mapPic.isEmpty())
        return;
    auto* tile = new ZTFaceImageWidget(QByteArray(), kind, this, false);
    tile->hide();
    // Applies the style sheet now, while hidden; otherwise the first show would pay for it.
    tile->ensurePolished();
    m_spareTiles.append(tile);
    QTimer::singleShot(0, this, [this, count] { warmTiles(count); });
}

// Ends a fill: listeners first hear check state 0 for the new page, then that its tiles are in
// place.
void ZTSearchPicWidget::finishChecks()
{
    emit picSelReq(0);
    emit addPicFinish();
}

// Returns with the page filled, as decodeAll hands its images straight to fillSnapped. The raised
// ticket makes a page still decoding on the pool stale.
void ZTSearchPicWidget::AddPicWidget(QList<QJsonObject> records)
{
    ++m_fillTicket;
    // The page's pictures decoded together, over the pool's free threads.
    const QList<QByteArray> pictures = facePictures(records);
    fillSnapped(records, pictures, ZTFacePicWidget::decodeAll(pictures));
}

void ZTSearchPicWidget::AddPicWidgetDecoded(QList<QJsonObject> records, std::function<void()> shown)
{
    const quint64 ticket = ++m_fillTicket;
    // Records and callback wait here rather than in the event. A newer request overwrites them,
    // which does no harm because the older event then fails the ticket test before reading them.
    m_decodingRecords = records;
    m_decodedShown = std::move(shown);
    if (!m_decodeGuard) {
        m_decodeGuard = std::make_shared<DecodeGuard>();
        m_decodeGuard->owner = this;
    }
    // The job captures the guard, the records and the ticket but not the grid, which may be gone
    // before decoding ends.
    QThreadPool::globalInstance()->start([guard = m_decodeGuard, records, ticket] {
        QList<QByteArray> pictures = facePictures(records);
        QVector<QImage> decoded = ZTFacePicWidget::decodeAll(pictures);
        // Taken after decoding, so the destructor waits for no more than one post.
        QMutexLocker lock(&guard->mutex);
        if (guard->owner)
            QCoreApplication::postEvent(guard->owner, new PageDecodedEvent(ticket, std::move(pictures), std::move(decoded)));
    });
    // Meanwhile the titles are cut for the tiles the page lands on (half of
    // the fill's time, waiting for the pictures otherwise); none shows
    // before the fill.
    if (m_snapKind == engineKind()) {
        // The same kind test and the same tiles() order as in fillSnapped, so title i is prepared
        // on the tile that will take record i.
        const QList<ZTFaceImageWidget*> landing = tiles();
        for (int i = 0; i < records.size() && i < landing.size(); ++i)
            landing.at(i)->prepareTitle(timeTitle(records.at(i)));
    }
}

void ZTSearchPicWidget::customEvent(QEvent* event)
{
    if (event->type() != kPageDecoded)
        return;
    auto* e = static_cast<PageDecodedEvent*>(event);
    // Must come before the members are read: with an older ticket they may belong to a newer
    // request.
    if (e->ticket != m_fillTicket)
        return; // another fill came since
    // Copied out and cleared before the fill, because its signals or the callback may ask for
    // another page, which stores its own records and callback in these members.
    const QList<QJsonObject> records = m_decodingRecords;
    const std::function<void()> shown = m_decodedShown;
    m_decodingRecords.clear();
    m_decodedShown = nullptr;
    fillSnapped(records, e->pictures, e->decoded);
    if (shown)
        shown();
}

// The three lists must be equally long, as index i is read from each. Going from 30 tiles to 12
// records keeps the first 12 and hides 18 as spares; a following page of 30 takes those 12 and
// gets 18 back through addTile. With no records, all tiles become spares.
void ZTSearchPicWidget::fillSnapped(const QList<QJsonObject>& records, const QList<QByteArray>& pictures,
                                    const QVector<QImage>& decoded)
{
    const int kind = engineKind();
    // Making a page of tiles (widgets, style sheets, their pictures) cost
    // most of a page flip: the last page's tiles take the new records.
    QList<ZTFaceImageWidget*> kept;
    // The kinds match only when the shown tiles came from this method, so they already carry its
    // wiring and need no new connections.
    if (m_snapKind == kind)
        kept = tiles();
    else
        clearTiles();
    // A new search's count empties the page before its first page comes:
    // the tiles wait hidden for it rather than being made again then.
    while (kept.size() > records.size())
        spareTile(kept.takeLast(), kind);
    // A kept tile is about to stand for another record, and the compare action would otherwise use
    // the new picture for the old choice.
    m_pCurTile = nullptr;
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject& r = records.at(i);
        ZTFaceImageWidget* tile = nullptr;
        if (i < kept.size()) {
            tile = kept.at(i);
            // Inserting under an existing key replaces the record, so the tile drops its former
            // one.
            m_mapPic.insert(tile, r);
        } else {
            tile = addTile(r, QString(), kind, false, ClickAndChecks);
        }
        // Kept, spare and new tiles all get their picture here; addTile was given no key for that
        // reason.
        tile->reuse(pictures.at(i), &decoded.at(i));
        tile->setTitleText(timeTitle(r));
        tile->setChNameText(channelText(QStringLiteral("Ch"), r));
        tile->m_picId = r.value(QStringLiteral("UUId")).toVariant();
        // Up to six significant digits: 87.5 reads "87.5%", 87.1234567 reads "87.1235%". Without
        // the field the text is emptied, or a reused tile would go on showing the last record's
        // value.
        tile->setSimilarityText(r.contains(QStringLiteral("Similarity"))
                                    ? QStringLiteral("%1%").arg(QString::number(r.value(QStringLiteral("Similarity")).toDouble(), 'g', 6))
                                    : QString());
    }
    // Set even for an empty page, so the next one still goes the reuse way; clearTiles may have
    // zeroed it above.
    m_snapKind = kind;
    finishChecks();
}

void ZTSearchPicWidget::AddDoubleClickedPic(QList<QJsonObject>& records)
{
    // Sorts the caller's own list, so the caller sees the new order too.
    sortByRule(records);
    clearTiles();
    const int kind = engineKind();
    for (const QJsonObject& r : records) {
        ZTFaceImageWidget* tile = addTile(r, QStringLiteral("FaceImage"), kind, false, ClickAndChecks);
        tile->setTitleText(timeTitle(r));
        tile->setChNameText(channelText(QStringLiteral("Ch"), r));
        tile->m_picId = r.value(QStringLiteral("UUId")).toVariant();
        tile->setSimilarityText(QString());
    }
    finishChecks();
}

// Tiles of kind 4 get no quick-compare menu, as eventFilter opens it for kinds 1 and 2. Adding one
// also drops the face spares.
void ZTSearchPicWidget::AddHVPicWidget(QList<QJsonObject> records)
{
    clearTiles();
    for (const QJsonObject& r : records) {
        ZTFaceImageWidget* tile = addTile(r, QStringLiteral("ObjectImage"), 4, false, ClickAndChecks);
        tile->setTitleText(timeTitle(r));
        tile->setChNameText(channelText(QStringLiteral("CH"), r));
        tile->m_picId = r.value(QStringLiteral("UUId")).toVariant();
    }
    finishChecks();
}

// Gives the tile for place at: a new one past the end of kept, otherwise the kept one with its
// record replaced. Image1 is preferred to FaceImage as the picture.
ZTFaceImageWidget* ZTSearchPicWidget::visitorTile(ZTRepeatVisitorsObj* v, int at, const QList<ZTFaceImageWidget*>& kept)
{
    const QString key = v->m_SnapInfo.contains(QStringLiteral("Image1")) ? QStringLiteral("Image1") : QStringLiteral("FaceImage");
    if (at >= kept.size())
        return addTile(v->m_SnapInfo, key, engineKind(), true, Visitors);
    // A shown tile takes the visitor; its picture is decoded again only when
    // it is another one (a refresh mostly shows the same visitors).
    ZTFaceImageWidget* tile = kept.at(at);
    // Read before the insert below overwrites the old record. If that record lacked this key, the
    // values differ and the new picture is decoded from base64.
    const QJsonValue before = m_mapPic.value(tile).value(key);
    const QJsonValue now = v->m_SnapInfo.value(key);
    const QByteArray picture =
        before == now && !tile->picData().isEmpty() ? tile->picData() : QByteArray::fromBase64(now.toString().toLatin1());
    tile->reuse(picture);
    m_mapPic.insert(tile, v->m_SnapInfo);
    return tile;
}

// Serves both visitor fills. at counts placed tiles, not visitors, so skipped ones leave no gap:
// with minVisits 3 and visit counts 5, 2 and 4, the first and third visitors take places 0 and 1.
void ZTSearchPicWidget::fillVisitors(const QList<ZTRepeatVisitorsObj*>& visitors, bool showLabel, bool repeatFill, int minVisits)
{
    ++m_fillTicket;
    const int kind = engineKind();
    QList<ZTFaceImageWidget*> kept;
    if (m_visitorKind == kind)
        kept = tiles();
    else
        clearTiles();
    m_pCurTile = nullptr;
    int at = 0;
    for (ZTRepeatVisitorsObj* v : visitors) {
        if (!v || (repeatFill && v->m_UUIds.size() < minVisits))
            continue;
        QString title;
        bool setTitle = showLabel;
        QVariant id = v->m_UUId;
        if (repeatFill) {
            setTitle = true;
            // A repeat fill titles a face id of -1 with text 1009, a visitor with face info by its
            // name, and leaves others untitled whatever showLabel says.
            if (v->m_nFaceId == -1)
                title = LoadStringFromID(1009);
            else if (!v->m_FaceInfo.isEmpty())
                title = v->m_FaceInfo.value(QStringLiteral("Name")).toString();
            else
                setTitle = false;
            id = v->m_SnapInfo.value(QStringLiteral("UUId")).toVariant();
        } else {
            title = v->m_bStranger ? LoadStringFromID(1009) : v->m_FaceInfo.value(QStringLiteral("Name")).toString();
        }
        ZTFaceImageWidget* tile = visitorTile(v, at++, kept);
        // A kept tile shows no title unless this fill gives one.
        tile->setLabText(setTitle ? title : QString());
        tile->setChNameText(LoadStringFromID(1859) + QStringLiteral(":") + QString::number(v->m_UUIds.size()));
        tile->m_picId = id;
        // judgePic reads this: -1 makes it answer false.
        tile->m_objectId = v->m_nFaceId;
        tile->setSimilarityText(QString());
    }
    // Places from at on hold visitors of the last fill. They are deleted, not spared, because they
    // were made with the info button and spares have none.
    while (kept.size() > at)
        removeTile(kept.takeLast());
    m_visitorKind = kind;
    finishChecks();
}

void ZTSearchPicWidget::AddSearchPic(QList<ZTRepeatVisitorsObj*> visitors, bool showLabel)
{
    fillVisitors(visitors, showLabel, false, 0);
}

void ZTSearchPicWidget::AddRepeatVisitorsPic(QList<ZTRepeatVisitorsObj*>& visitors, bool, int, int minVisits)
{
    // The repeat fill sets the title rule itself, so the label flag passed here has no effect.
    fillVisitors(visitors, true, true, minVisits);
}

// Shows persons either for picking, with checkedIds ticked, or for managing, with an add tile in
// front and edit, delete and move signals. Neither kind field is set, so the next snapped or
// visitor fill clears these tiles.
void ZTSearchPicWidget::AddPicPersonSerach(QList<QJsonObject> faces, QList<qint64> checkedIds, bool manage)
{
    clearTiles();
    const int kind = manage ? 6 : engineKind();
    // Connected after SetSelPicEffect, so the highlight moves before showinfo goes out. Outside
    // manage mode the kind is not 6 and nothing is emitted.
    auto wireClick = [this](ZTFaceImageWidget* tile) {
        connect(tile, &ZTFaceImageWidget::LeftbtnClicked, this, [this, tile] {
            if (tile->kind() == 6)
                emit showinfo(m_mapPic.value(tile));
        });
    };
    if (manage) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("emap/AddMap"), true, QStringLiteral("png"))).save(&buffer, "png");
        auto* add = new ZTFaceImageWidget(png, 6, this, false);
        add->installEventFilter(this);
        add->setChkState(false);
        add->setChkVisible(false);
        m_pLayout->addWidget(add);
        // The empty record marks the add tile: getSelPic and faceTileCount pass over it, and
        // showinfo sends an empty object for it.
        m_mapPic.insert(add, QJsonObject());
        connect(add, &ZTFaceImageWidget::LeftbtnClicked, this, [this, add] { SetSelPicEffect(add); });
        wireClick(add);
        add->show();
    }
    for (const QJsonObject& r : faces) {
        const QByteArray picture = QByteArray::fromBase64(r.value(QStringLiteral("Image1")).toString().toLatin1());
        auto* tile = new ZTFaceImageWidget(picture, kind, this, false);
        tile->installEventFilter(this);
        const qint64 id = r.value(QStringLiteral("Id")).toVariant().toLongLong();
        // Ticked before any signal is connected, so no selPicObj goes out for it.
        if (!manage && checkedIds.contains(id))
            tile->setChkState(true);
        tile->setLabText(r.value(QStringLiteral("Name")).toString());
        tile->setChNameText(channelText(QStringLiteral("Ch"), r));
        m_pLayout->addWidget(tile);
        m_mapPic.insert(tile, r);
        connect(tile, &ZTFaceImageWidget::picIsClick, this, &ZTSearchPicWidget::picClickReq);
        connect(tile, &ZTFaceImageWidget::sendChkStatus, this, &ZTSearchPicWidget::picSelReq);
        connect(tile, &ZTFaceImageWidget::sendChkStatus, this, &ZTSearchPicWidget::selPicStatus);
        connect(tile, &ZTFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
        wireClick(tile);
        if (manage) {
            connect(tile, &ZTFaceImageWidget::setFaceInfoEdit, this, [this, tile] {
                // The tile is highlighted first; the record is then read from the map at the time
                // of the signal.
                SetSelPicEffect(tile);
                emit ChangeFaceInfoSig(m_mapPic.value(tile));
            });
            connect(tile, &ZTFaceImageWidget::setFaceInfoDelete, this, [this, tile] {
                SetSelPicEffect(tile);
                emit DeleteFaceInfoSig(m_mapPic.value(tile));
            });
            connect(tile, &ZTFaceImageWidget::setFaceInfoMoveTo, this, [this, tile] {
                SetSelPicEffect(tile);
                emit MoveToFaceInfoSig(m_mapPic.value(tile));
            });
        }
        tile->show();
    }
    if (!manage)
        emit picSelReq(0);
    emit addPicFinish();
}

// Only the records in chosen are read, never its tile keys, since clearTiles may just have deleted
// those tiles. A face is ticked when its Id equals that of a chosen record, before its signals are
// connected.
void ZTSearchPicWidget::AddGrpFacePic(QList<QJsonObject> faces, QMap<ZTFaceImageWidget*, QJsonObject> chosen)
{
    clearTiles();
    for (const QJsonObject& r : faces) {
        const QByteArray picture = QByteArray::fromBase64(r.value(QStringLiteral("Image1")).toString().toLatin1());
        auto* tile = new ZTFaceImageWidget(picture, 3, this, false);
        tile->installEventFilter(this);
        const QJsonValue id = r.value(QStringLiteral("Id"));
        for (const QJsonObject& c : chosen)
            if (c.value(QStringLiteral("Id")) == id) {
                tile->setChkState(true);
                break;
            }
        tile->setTitleText(r.value(QStringLiteral("Name")).toString());
        m_pLayout->addWidget(tile);
        m_mapPic.insert(tile, r);
        connect(tile, &ZTFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
        connect(tile, &ZTFaceImageWidget::sendChkStatus, this, &ZTSearchPicWidget::picSelReq);
        connect(tile, &ZTFaceImageWidget::sendChkStatus, this, &ZTSearchPicWidget::selPicStatus);
        tile->show();
    }
    emit addPicFinish();
}

// Puts the earliest StartTime first by comparing each pair, so the work grows with the square of
// the count. Records of equal time may change places.
void ZTSearchPicWidget::sortByRule(QList<QJsonObject>& records)
{
    for (int p = 0; p + 1 < records.size(); ++p)
        for (int q = p + 1; q < records.size(); ++q) {
            const quint32 a = quint32(jsonWhole(records[p].value(QStringLiteral("StartTime"))));
            const quint32 b = quint32(jsonWhole(records[q].value(QStringLiteral("StartTime"))));
            // The signed difference orders times across the 32-bit wrap: for a = 10 and b =
            // 4294967290, a - b is 16, so b goes first. This holds while the times lie less than
            // 2^31 seconds apart.
            if (qint32(a - b) > 0)
                records.swapItemsAt(p, q);
        }
}

// Finds its tile through sender(), so it works as a slot; a plain call outside a signal does
// nothing.
void ZTSearchPicWidget::selPicStatus(int state)
{
    auto* tile = qobject_cast<ZTFaceImageWidget*>(sender());
    if (!sender())
        return;
    QJsonObject copy = m_mapPic.value(tile);
    // Added to a copy, so the registered record stays as it came, which setOnePicChkStates relies
    // on when comparing whole records.
    copy.insert(QStringLiteral("bFaceImage"), copy.contains(QStringLiteral("FaceImage")));
    emit selPicObj(state, copy);
}

// Appends to out without emptying it first.
void ZTSearchPicWidget::getSelPic(QList<QJsonObject>& out) const
{
    // In tile order (the registry is ordered by address).
    for (ZTFaceImageWidget* tile : tiles()) {
        const auto it = m_mapPic.constFind(tile);
        if (it != m_mapPic.constEnd() && tile->isSel() && !it.value().isEmpty())
            out.append(it.value());
    }
}

// Reaches tiles hidden by compareName as well, since they stay registered.
void ZTSearchPicWidget::setAllPicChkStates(bool checked)
{
    for (auto it = m_mapPic.constBegin(); it != m_mapPic.constEnd(); ++it)
        it.key()->setChkState(checked);
}

// Ticks one tile whose record equals this one in every field; of equal records, the first by
// address is taken.
void ZTSearchPicWidget::setOnePicChkStates(QJsonObject record)
{
    for (auto it = m_mapPic.constBegin(); it != m_mapPic.constEnd(); ++it)
        if (it.value() == record) {
            it.key()->setChkState(true);
            return;
        }
}

// Flips the check of the first tile with this id; an unknown id changes nothing.
void ZTSearchPicWidget::setChkStatus(QVariant id)
{
    for (auto it = m_mapPic.constBegin(); it != m_mapPic.constEnd(); ++it)
        if (it.key()->m_picId == id) {
            it.key()->setChkState(!it.key()->isSel());
            return;
        }
}

void ZTSearchPicWidget::setUnChecked(qint64 id)
{
    const QVariant want(id);
    for (auto it = m_mapPic.constBegin(); it != m_mapPic.constEnd(); ++it)
        if (it.key()->m_picId == want) {
            it.key()->setChkState(false);
            return;
        }
}

// False only when the first tile with this id has m_objectId -1; an id not on the page gives true.
bool ZTSearchPicWidget::judgePic(QVariant id) const
{
    for (auto it = m_mapPic.constBegin(); it != m_mapPic.constEnd(); ++it)
        if (it.key()->m_picId == id)
            return it.key()->m_objectId != -1;
    return true;
}

void ZTSearchPicWidget::SetSelPicEffect(ZTFaceImageWidget* tile)
{
    if (!tile || tile->m_bCurrent)
        return;
    // Every tile is cleared before the chosen one is set, so a single highlight remains.
    for (auto it = m_mapPic.constBegin(); it != m_mapPic.constEnd(); ++it)
        it.key()->setSelectRes(false);
    tile->setSelectRes(true);
}

void ZTSearchPicWidget::compareName(QString text)
{
    // An empty text is contained in every title, so it shows all tiles again.
    for (auto it = m_mapPic.constBegin(); it != m_mapPic.constEnd(); ++it)
        it.key()->setVisible(it.key()->getTitleText().contains(text, Qt::CaseInsensitive));
    update();
}

// Raises the ticket, or a page being decoded would land after the deletion. The tiles left keep
// their kind fields and can still be reused.
void ZTSearchPicWidget::DelSelPic()
{
    ++m_fillTicket;
    const QList<ZTFaceImageWidget*> all = m_mapPic.keys();
    for (ZTFaceImageWidget* tile : all)
        if (tile->isSel())
            removeTile(tile);
}

void ZTSearchPicWidget::DelAllPic()
{
    clearTiles();
}

// Lists what the layout holds, in its order; spares are outside it and do not appear.
QList<ZTFaceImageWidget*> ZTSearchPicWidget::tiles() const
{
    QList<ZTFaceImageWidget*> out;
    for (int i = 0; i < m_pLayout->count(); ++i)
        if (auto* t = qobject_cast<ZTFaceImageWidget*>(m_pLayout->itemAt(i)->widget()))
            out.append(t);
    return out;
}

int ZTSearchPicWidget::faceTileCount() const
{
    int n = 0;
    for (auto it = m_mapPic.constBegin(); it != m_mapPic.constEnd(); ++it)
        n += it.value().isEmpty() ? 0 : 1;
    return n;
}

// Returns false in every case, so the tile still handles the press itself.
bool ZTSearchPicWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A right press on a snapped-face tile makes it current and opens the quick-compare menu.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* tile = qobject_cast<ZTFaceImageWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(event);
        if (tile && me->button() == Qt::RightButton && m_mapPic.contains(tile) && (tile->kind() == 1 || tile->kind() == 2)) {
            // Set before the menu opens, because the compare action takes its picture id from
            // here.
            m_pCurTile = tile;
            m_pMenu->popup(me->globalPos() + QPoint(2, 2));
        }
    }
    return false;
}
