// The strip as the extra face pictures of one library face: filling it,
// adding pictures from local files or device snapshots, deleting one, and
// the device's answers.
#include "ztpicselwidget.h"
#include "facerequests.h"

#include "addoptiondialog.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceengineflag.h"
#include "faceoperateobj.h"
#include "model_msghelper.h"
#include "resfun.h"
#include "ztwaitbox.h"
#include "ztboundedpicture.h"
#include "ztfiledialog.h"
#include "ztrepeatvisitorsfaceimage.h"
#include "ztrepeatselsnapedfacepicdialog.h"
#include "ztrepeatvisitorsobj.h"
#include "ztreplyresult.h"
#include "ztjsontext.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

namespace {

// The limit is inclusive: 30 files pass, 31 are refused.
constexpr int kMaxLocalFiles = 30;
// A local file is read no further than this, and sent only when it decodes
// as a JPEG or PNG within the face picture bound.
constexpr qint64 kMaxPictureFileBytes = 16LL * 1024 * 1024;
const zt::PictureBound kExtraPictureBound{7680, 4320, 7680LL * 4320, kMaxPictureFileBytes};
// Our own messages: a choice of no file or too many, and a file that is no picture.
constexpr int kTextChooseUpTo30 = 9100;
constexpr int kTextNotAPicture = 9101;

// How many of the `sent` pictures the device says it took: all of them for
// a scalar 0, the zero entries of an array; none for "failed" or a reply
// without "Result".
int picturesTaken(const QJsonObject& reply, int sent)
{
    // Tested before the entries are read, so a reply with the failure word counts as nothing taken
    // whatever else it holds.
    if (ReplyResult::failedWord(reply))
        return 0;
    const ReplyResult r = ReplyResult::readReply(reply);
    if (!r.isArray)
        return r.ok() ? sent : 0;
    // Sent 3 and answered [0, 5, 0] gives 2. Entries beyond the number sent are ignored, and
    // pictures a short array does not mention count as not taken.
    int taken = 0;
    for (int i = 0; i < qMin(sent, r.entries.size()); ++i)
        taken += r.entries[i] == 0 ? 1 : 0;
    return taken;
}

QByteArray addTilePicture()
{
    const QString url = ResFun::GetPngResUrlByName(QStringLiteral("emap/AddMap"), true);
    QPixmap pixmap(url);
    // Without the resource the add tile gets no picture but is still made and still answers a
    // click.
    if (pixmap.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Encoded again as PNG because the tile's constructor takes picture file bytes, not a pixmap.
    pixmap.save(&buf, "png");
    return bytes;
}

// A new extra picture of the library face `face`: its 64-bit id whole.
QJsonObject extraFaceRecord(const QJsonObject& face, const QJsonValue& image)
{
    // Id -1 marks a picture that has no number of its own yet; FaceId ties it to the face. A face
    // without an Id gives FaceId 0.
    return ztJsonWithId(QJsonObject{{QStringLiteral("Id"), -1}, {QStringLiteral("Image"), image}}, QStringLiteral("FaceId"),
                        face.value(QStringLiteral("Id")).toVariant().toLongLong());
}

} // namespace

QList<ZTRepeatVisitorsFaceImage*> ztPicSelwidget::extraTiles() const
{
    QList<ZTRepeatVisitorsFaceImage*> out;
    // Rows are walked instead of m_mapExtra, whose order is that of pointers. A hidden row is a
    // picture whose deletion was requested, so it is left out.
    for (int row = 0; row < m_pList->count(); ++row)
        if (auto* t = qobject_cast<ZTRepeatVisitorsFaceImage*>(m_pList->itemWidget(m_pList->item(row))))
            if (!m_pList->isRowHidden(row))
                out.append(t);
    return out;
}

ZTRepeatVisitorsFaceImage* ztPicSelwidget::makeExtraTile(const QByteArray& picture, const QJsonObject& record)
{
    auto* tile = new ZTRepeatVisitorsFaceImage(picture, this);
    auto* item = new QListWidgetItem(QString());
    item->setSizeHint(QSize(160, 200));
    m_pList->addItem(item);
    m_pList->setItemWidget(item, tile);
    // Both maps get the tile, the add tile included (with an empty record); DelAddPic relies on
    // finding every extra tile in m_mapExtra and its row in m_mapExtraItem.
    m_mapExtra.insert(tile, record);
    m_mapExtraItem.insert(tile, item);
    return tile;
}

void ztPicSelwidget::RepeatAddPicWidget(QList<QJsonObject> extraFaces, int mode, DeviceIteminfo* dev,
                                        ZTRepeatVisitorsObj* visitor)
{
    // The hub of the former device is let go first; otherwise its replies would still be taken for
    // answers about the face now shown.
    if (m_pDev)
        if (auto* hub = qobject_cast<FaceOperateObj*>(m_pDev->m_pFaceObj)) {
            disconnect(hub, &FaceOperateObj::Req_Failed, this, &ztPicSelwidget::On_Req_Failed_Slot);
            disconnect(hub, &FaceOperateObj::RepeatVisitor_rsp, this, &ztPicSelwidget::RepeatVisitor_rspSlot);
        }
    m_pDev = dev;
    if (dev)
        if (auto* hub = qobject_cast<FaceOperateObj*>(dev->m_pFaceObj)) {
            // The strip is refilled again and again, often for the same device. A second
            // connection would handle one reply twice: two messages and two finish signals.
            connect(hub, &FaceOperateObj::Req_Failed, this, &ztPicSelwidget::On_Req_Failed_Slot, Qt::UniqueConnection);
            connect(hub, &FaceOperateObj::RepeatVisitor_rsp, this, &ztPicSelwidget::RepeatVisitor_rspSlot,
                    Qt::UniqueConnection);
        }
    // Without a visitor the face of the previous fill stays in m_faceObj, and new pictures go on
    // being made for that face.
    if (visitor)
        m_faceObj = visitor->m_FaceInfo;
    // The argument means disable: with no extra pictures there is nothing to step through and the
    // arrows go grey.
    setBtn(extraFaces.isEmpty());
    // Clears every extra tile, the old add tile and hidden rows included, so the new fill starts
    // from an empty strip.
    DelAddPic(true);
    if (extraFaces.isEmpty()) {
        if (mode != 1)
            AdditionalPic(dev);
        return;
    }
    for (const QJsonObject& r : extraFaces) {
        const QByteArray picture = QByteArray::fromBase64(r.value(QStringLiteral("Image")).toString().toLatin1());
        ZTRepeatVisitorsFaceImage* tile = makeExtraTile(picture, r);
        tile->ShowBtn(mode != 1);
        tile->m_nPicId = r.value(QStringLiteral("Id")).toInt();
        // A picture tile does not answer clicks; only the add tile made by AdditionalPic does.
        tile->m_bClickable = false;
        connect(tile, &ZTRepeatVisitorsFaceImage::DelPicReq, this, &ztPicSelwidget::OnDelPicReq);
    }
    // Called after the loop because rows are appended: that is what keeps the add tile last.
    if (mode != 1)
        AdditionalPic(dev);
}

void ztPicSelwidget::FaceConfigAddEtrFace(QList<QJsonObject> extraFaces, DeviceIteminfo* dev, QJsonObject face)
{
    // Only a carrier for the face: RepeatAddPicWidget copies m_FaceInfo and does not keep the
    // pointer, so a local object is enough. Mode 2 makes the strip editable.
    ZTRepeatVisitorsObj visitor;
    visitor.m_FaceInfo = face;
    RepeatAddPicWidget(extraFaces, 2, dev, &visitor);
}

void ztPicSelwidget::AdditionalPic(DeviceIteminfo* dev)
{
    // Stores the device but connects nothing. The hub's signals are connected in
    // RepeatAddPicWidget alone, so the device given here has to be the one given there for the
    // answers to arrive.
    m_pDev = dev;
    ZTRepeatVisitorsFaceImage* tile = makeExtraTile(addTilePicture(), QJsonObject());
    tile->ShowBtn(false);
    tile->m_nPicId = -1;
    tile->m_bClickable = true;
    connect(tile, &ZTRepeatVisitorsFaceImage::RepeatPicIsClick, this, &ztPicSelwidget::OnPicIsClickReq);
    m_pAddTile = tile;
}

void ztPicSelwidget::DelAddPic(bool all)
{
    // A copy of the keys, since the loop removes entries from the map. With all false only the add
    // tile goes.
    const QList<ZTRepeatVisitorsFaceImage*> tiles = m_mapExtra.keys();
    for (ZTRepeatVisitorsFaceImage* tile : tiles) {
        if (!all && tile != m_pAddTile)
            continue;
        QListWidgetItem* item = m_mapExtraItem.take(tile);
        m_mapExtra.remove(tile);
        // Cleared before the tile goes, so that restoreAfterFailure never writes to a deleted one.
        if (tile == m_pAddTile)
            m_pAddTile = nullptr;
        if (item) {
            // The view deletes the tile itself, later from the event loop, which is why only a
            // tile without an item is deleted by hand below.
            m_pList->removeItemWidget(item);
            delete m_pList->takeItem(m_pList->row(item));
        } else {
            delete tile;
        }
    }
}

void ztPicSelwidget::OnPicIsClickReq(int)
{
    // exec runs its own event loop, in which the page and this strip can be destroyed. The guard
    // is tested before any member is touched again.
    QPointer<ztPicSelwidget> self(this);
    auto* choice = new AddOptionDialog(nullptr);
    Dialog_Base frame(choice, LoadStringFromID(628), nullptr, true, 0);
    frame.raise();
    frame.activateWindow();
    const int result = frame.exec();
    const int option = choice->m_nOption;
    if (!self || result != 1)
        return;
    QList<QJsonObject> records;
    if (option == 1) {
        if (!selPicByDevCapture(records, QJsonObject()))
            return;
    } else if (option == 0) {
        selPicByLocal(records, QJsonObject());
    }
    // selPicByLocal reports failure only by leaving the list empty, so this test covers a
    // cancelled choice, a refused file and a strip that has gone.
    if (self && !records.isEmpty())
        OnAddExtrPicJson(records);
}

void ztPicSelwidget::selPicByLocal(QList<QJsonObject>& out, QJsonObject)
{
    ZTFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_directory = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString filter;
    // Builds "*.jpg *.jpeg *.png " as the name filter; it only narrows what is listed, and the
    // content of each file is tested below.
    for (const char* suffix : {"jpg", "jpeg", "png"})
        filter += QStringLiteral("*.") + QLatin1String(suffix) + QLatin1Char(' ');
    dialog.m_nameFilter = filter;
    QPointer<ztPicSelwidget> self(this);
    dialog.showDialog();
    // The strip may have gone with its page while the dialog ran.
    if (!self)
        return;
    const QStringList files = dialog.m_selectedFiles;
    if (files.isEmpty() || files.size() > kMaxLocalFiles) {
        Msg().warning(LoadStringFromID(kTextChooseUpTo30));
        return;
    }
    // All or nothing: one file that is no picture stops the whole add.
    QList<QJsonObject> made;
    for (const QString& path : files) {
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(kMaxPictureFileBytes + 1);
        QImage image;
        // A file that could not be opened arrives here with no bytes and is refused like one that
        // is no picture. The decoded image serves only as the test; what is sent is the file's own
        // bytes.
        if (bytes.size() > kMaxPictureFileBytes ||
            !zt::decodeBoundedPicture(bytes, zt::PictureJpeg | zt::PicturePng, kExtraPictureBound, &image)) {
            Msg().error(LoadStringFromID(kTextNotAPicture).arg(QFileInfo(path).fileName()));
            return;
        }
        made.append(extraFaceRecord(m_faceObj, QString::fromLatin1(bytes.toBase64())));
    }
    // The caller's list is touched only now, after every file has passed.
    out += made;
}

void ztPicSelwidget::OnAddExtrPicJson(QList<QJsonObject> records)
{
    if (records.isEmpty())
        return;
    if (QMessageBox::information(this, LoadStringFromID(1386), LoadStringFromID(1388),
                                 QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    // No second add can start while this one waits. A refusal makes the add tile clickable again
    // in restoreAfterFailure; after a success the owner's refill brings a new one.
    for (ZTRepeatVisitorsFaceImage* tile : m_mapExtra.keys())
        tile->m_bClickable = false;
    // Must be set before sending: the reply names no pictures, and its handler takes the number
    // sent from this list.
    m_listAddExtraFaces = records;
    QJsonArray items;
    for (const QJsonObject& r : records)
        items.append(r);
    // The second name comes back as MsgId. RepeatVisitor_rspSlot and On_Req_Failed_Slot compare
    // with the same literal, so a change has to be made in all three places.
    sendExtraRequest(ZtFaceRequests::PickerExtraAdd,
                     FaceApiMessage::make(QStringLiteral("AI_addExtraFaces"), QStringLiteral("RepeatDetail_AddExtraFaces_VMS"),
                                          QJsonObject{{QStringLiteral("Count"), records.size()},
                                                      {QStringLiteral("ExtFaceInfo"), items}}));
}

void ztPicSelwidget::OnDelPicReq(ZTRepeatVisitorsFaceImage* tile)
{
    if (!m_mapExtra.contains(tile))
        return;
    // Copied before the question is asked, because the tile may be gone when the box closes.
    m_delExtraFace = m_mapExtra.value(tile);
    QPointer<ztPicSelwidget> self(this);
    if (QMessageBox::information(this, LoadStringFromID(1386), LoadStringFromID(1387),
                                 QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes ||
        !self)
        return;
    // Hidden, not destroyed: a refused delete shows it again.
    if (QListWidgetItem* item = m_mapExtraItem.value(tile))
        m_pList->setRowHidden(m_pList->row(item), true);
    // Remembered so that a refusal can find the hidden row. There is room for one pending deletion
    // only.
    m_pDeleting = tile;
    sendExtraRequest(ZtFaceRequests::PickerExtraRemove,
                     FaceApiMessage::make(QStringLiteral("AI_deleteExtraFaces"), QStringLiteral("Repeat_DeleteExtraFaces_VMS"),
                                          QJsonObject{{QStringLiteral("ExtFaceInfo"), QJsonArray{m_delExtraFace}}}));
    startWaitForDialg();
}

void ztPicSelwidget::sendExtraRequest(const ZtFaceRequest& request, const QJsonObject& body)
{
    if (!m_pDev)
        return;
    if (auto* hub = qobject_cast<FaceOperateObj*>(m_pDev->m_pFaceObj))
        hub->sendFaceRequest(m_pDev, QLatin1String(request.path), body, request.index);
}

void ztPicSelwidget::RepeatVisitor_rspSlot(QJsonObject reply)
{
    // The hub sends every reply of this group to all its listeners, the snapshot picker's among
    // them; the tag in data.MsgId picks out the strip's own two. The parsers get the whole reply,
    // since the result is read from there.
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId == QLatin1String("Repeat_DeleteExtraFaces_VMS"))
        parseRepeatDetailObj_DeleteExtraFaces(reply);
    else if (msgId == QLatin1String("RepeatDetail_AddExtraFaces_VMS"))
        parseRepeatDetailObj_AddExtraFaces(reply);
}

void ztPicSelwidget::parseRepeatDetailObj_DeleteExtraFaces(QJsonObject reply)
{
    if (picturesTaken(reply, 1) == 1) {
        // Forgotten first, so that a later failure of some other request does not bring the
        // deleted picture back.
        m_pDeleting.clear();
        Msg().success(LoadStringFromID(1428));
        emit DelPicFinish();
        return;
    }
    Msg().error(ReplyResult::refusalText(reply, LoadStringFromID(1427)));
    // The picture is still on the device: so is its tile.
    restoreAfterFailure();
    stopWaitForDialg();
}

void ztPicSelwidget::parseRepeatDetailObj_AddExtraFaces(QJsonObject reply)
{
    const int sent = m_listAddExtraFaces.size();
    const int taken = picturesTaken(reply, sent);
    // The test sent > 0 matters: with no add on record, 0 taken of 0 sent would otherwise pass as
    // a success. For 3 sent, 3 taken is a success, 1 or 2 a warning with a refill, 0 an error.
    if (sent > 0 && taken == sent) {
        Msg().success(LoadStringFromID(1429));
        emit AddPicFinish();
        return;
    }
    if (taken > 0) {
        // Some were taken (a device keeps so many a face): the strip is
        // filled again from the device, and the count says what was not.
        Msg().warning(LoadStringFromID(10460).arg(taken).arg(sent));
        emit AddPicFinish();
        return;
    }
    Msg().error(ReplyResult::refusalText(reply, LoadStringFromID(1430)));
    // Nothing was added, so the owner must not find these records as a confirmed add.
    m_listAddExtraFaces.clear();
    restoreAfterFailure();
    stopWaitForDialg();
}

void ztPicSelwidget::restoreAfterFailure()
{
    // Shared by a refused add, a refused delete and a failed request; for an add m_pDeleting is
    // normally null and this part is skipped.
    if (m_pDeleting) {
        if (QListWidgetItem* item = m_mapExtraItem.value(m_pDeleting))
            m_pList->setRowHidden(m_pList->row(item), false);
        m_pDeleting.clear();
    }
    // The add tile answers again.
    if (m_pAddTile)
        m_pAddTile->m_bClickable = true;
}

void ztPicSelwidget::startWaitForDialg()
{
    const QPoint at = mapToGlobal(pos());
    m_pWaitBox->openCentred(this, QPoint(at.x() + width() / 2, at.y() - height()));
}

void ztPicSelwidget::stopWaitForDialg()
{
    m_pWaitBox->close();
}

void ztPicSelwidget::On_Req_Failed_Slot(const QString& msgId)
{
    // Only the failure of its own add or delete (the hub carries others').
    if (msgId != QLatin1String("RepeatDetail_AddExtraFaces_VMS") && msgId != QLatin1String("Repeat_DeleteExtraFaces_VMS"))
        return;
    // A request the device refused deleted or added nothing.
    restoreAfterFailure();
    stopWaitForDialg();
}

bool ztPicSelwidget::selPicByDevCapture(QList<QJsonObject>& out, QJsonObject)
{
    // Before the picker is made: its first search carries the flag.
    FaceEngineFlag engine;
    QList<QJsonObject> picked;
    // Mode 2 lets the user take several snapshots at once; the picker's OK refuses more than one
    // in mode 1 only. False also comes back when this strip died while the picker ran.
    if (!ZTRepeatSelSnapedFacePicDialog::pick(m_pDev, 2, m_faceObj, true, this, picked))
        return false;
    if (picked.isEmpty()) {
        Msg().warning(LoadStringFromID(1280));
        return false;
    }
    for (const QJsonObject& r : picked) {
        const QJsonValue face = r.value(QStringLiteral("bFaceImage"));
        // Image1 is used only if bFaceImage is present and false; a record without the flag gives
        // its FaceImage.
        const QString key = !face.isUndefined() && !face.toBool() ? QStringLiteral("Image1") : QStringLiteral("FaceImage");
        out.append(extraFaceRecord(m_faceObj, r.value(key)));
    }
    return true;
}
