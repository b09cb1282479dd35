// The face search page's comparison side: the strip of comparison faces and
// its pager, loading the faces of picked groups, uploading pictures, the
// comparison requests, and what a click on a picture does.
#include "ztfaceid.h"
#include "facerequests.h"
#include "ztjsonnumber.h"
#include "ztjsontext.h"
#include "ztreplyresult.h"

#include "addoptiondialog.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceengineflag.h"
#include "faceoperateobj.h"
#include "model_msghelper.h"
#include "seldevfacepicdialog.h"
#include "sstoolbutton.h"
#include "widget_playback_fisheye.h"
#include "ztappsettings.h"
#include "ztattributeswidget.h"
#include "ztboundedpicture.h"
#include "ztchanneldata.h"
#include "ztcomparepicwidget.h"
#include "ztdatetimeedit.h"
#include "ztfacedevbtn.h"
#include "ztfacepicwidget.h"
#include "ztfaceplaybackwidget.h"
#include "ztfiledialog.h"
#include "ztxpcombobox.h"
#include "ztdevbase.h"
#include "ztsearchpicwidget.h"
#include "zttreemodel.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The strip shows eight faces at a time. Page p covers map positions (p - 1) * 8 up to p * 8 - 1,
// so page 2 is positions 8 to 15.
constexpr int kCompareStripPage = 8;
constexpr int kCompareResultPage = 30;
constexpr int kCompareMaxFiles = 30;
// The limit for one reply with face ids; entries after it are not taken, and the user is told so.
constexpr int kMaxGroupFaces = 10000;
// This text takes three arguments in order: the device name, the number of ids it sent and the
// number taken.
constexpr int kGroupFacesBounded = 10284;
// Texts of our own.
constexpr int kFileUnreadable = 9300;
// This text takes the file name and then the limit in whole kilobytes.
constexpr int kFileTooLarge = 9301;
constexpr int kFileNotPicture = 9302;
constexpr int kNoFaceToCompare = 9303;
constexpr int kUploadRefused = 9304;

const zt::PictureBound kComparePictureBound{7680, 4320, 7680LL * 4320, 0};

QString compareTimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A page number as typed, kept within 1..last: far past the last, or past
// what an int holds, it is the last.
qint64 typedPageNumber(const QString& text)
{
    // The number comes back as typed, not clamped: "12" gives 12, "-3" gives -3, and empty text or
    // letters give 0. Callers have to bring it into the range of their own pager before they
    // calculate with it.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (ok)
        return n;
    // Digits beyond what a 64-bit number holds are still a page past the last.
    const QString t = text.trimmed();
    bool digits = !t.isEmpty();
    for (QChar c : t)
        digits = digits && c.isDigit();
    // Twenty nines do not fit in 64 bits but are all digits, so they give the largest qint64,
    // which a caller then clamps to its last page. Anything else that did not parse gives 0.
    return digits ? std::numeric_limits<qint64>::max() : 0;
}

QString compareMd5Of(const QJsonObject& o)
{
    // A face without a digest gives an empty string. Callers test for that first, because two
    // missing digests do not mean two equal faces.
    return o.value(QStringLiteral("MD5")).toString();
}

// Library face ids are 64-bit: read whole, also past 2^53.
qint64 compareIdOf(const QJsonObject& o)
{
    qint64 id = -1;
    jsonId(o.value(QStringLiteral("Id")), &id);
    return id;
}

// A picture that failed to upload is kept under a key of its own below every id the device gives.
qint64 failedUploadKey(const QJsonObject& picture)
{
    // UIid 7 gives -1007 and UIid 8 gives -1008. QMap sorts by key, so uploads stand before the
    // library faces with their positive ids, and the newest upload comes first.
    return -1000 - qint64(picture.value(QStringLiteral("UIid")).toInt());
}

// Where a face stands in the strip. An uploaded picture, stored or refused,
// stands under the page's own number for it: each device numbers what it
// stores on its own, and two devices' face 5 are two faces.
qint64 stripKeyOf(const QJsonObject& face)
{
    // Only the presence of a boolean "bUpload" counts, not its value. A refused picture (false)
    // and the same picture stored later (true) therefore get one key, and the later entry can take
    // the place of the earlier one.
    if (face.value(QStringLiteral("bUpload")).isBool() && face.contains(QStringLiteral("UIid")))
        return failedUploadKey(face);
    return compareIdOf(face);
}

} // namespace

void ZTFaceID::CreateCompareConnect()
{
    // The four pager buttons share one slot, which tells them apart by sender(); it does nothing
    // useful when called directly.
    for (SSToolButton* b : {ui->m_pBtnFirst_3, ui->m_pBtnPrev_3, ui->m_pBtnNext_3, ui->m_pBtnLast_3})
        connect(b, &QToolButton::clicked, this, &ZTFaceID::OnFacePicPageBtnClick);
    connect(ui->m_pBtnAdd, &QToolButton::clicked, this, &ZTFaceID::OnAddBtnClick);
    connect(ui->m_pBtnDel, &QToolButton::clicked, this, &ZTFaceID::OnDelBtnClick);
    connect(ui->m_pBtnMCompare, &QPushButton::clicked, this, &ZTFaceID::OnMCompareBtnClick);
    connect(ui->m_pComparePic, &ZTComparePicWidget::picSelReq, this, &ZTFaceID::setSelAllChkBoxStatus);
    // A finished fill of the strip is what closes the wait box after a load, through
    // onStripFilled.
    connect(ui->m_pComparePic, &ZTComparePicWidget::addPicFinish, this, &ZTFaceID::onStripFilled);
    connect(ui->m_pComparePic, &ZTComparePicWidget::uploadPicReq, this, &ZTFaceID::onStripUploadReq);
    connect(ui->m_pComparePic, &ZTComparePicWidget::updataCurPicStatus, this, &ZTFaceID::onStripCheckChanged);
    connect(ui->m_pSearchPic, &ZTSearchPicWidget::quickCompareReq, this, &ZTFaceID::QuickCompareRsp);
    connect(ui->m_pSearchPic, &ZTSearchPicWidget::picClickReq, this, &ZTFaceID::picClickRsp);
    connect(ui->m_pVideo, &ZTFacePlaybackWidget::OnFullScreenReq, this, &ZTFaceID::OnFullScreenRsp);
    // Return and Enter in these three edits are handled in eventFilter, not through the edits' own
    // signals.
    for (QLineEdit* e : {ui->m_pEditSimilarity, ui->m_pEditPage, ui->m_pLinePage_2})
        e->installEventFilter(this);
}

// --- the strip's pager

void ZTFaceID::OnFacePicPageBtnClick()
{
    // The label reads "/3", so the slash has to go before the total can be parsed.
    const qint64 total = typedPageNumber(ui->m_pLabPage_3->text().remove(QLatin1Char('/')));
    const qint64 current = typedPageNumber(ui->m_pLinePage_2->text());
    QObject* s = sender();
    if (s == ui->m_pBtnFirst_3) {
        ui->m_pLinePage_2->setText(QStringLiteral("1"));
    } else if (s == ui->m_pBtnLast_3) {
        ui->m_pLinePage_2->setText(QString::number(total));
    } else if (s == ui->m_pBtnPrev_3) {
        // With more than one page, going back from page 1 writes 0 into the edit; the check at the
        // end of the method puts it back to 1 without loading anything.
        if (total == 1)
            return;
        ui->m_pLinePage_2->setText(QString::number(current - 1));
    } else if (s == ui->m_pBtnNext_3) {
        if (current >= total)
            return;
        ui->m_pLinePage_2->setText(QString::number(current + 1));
    }
    // The edit is the only carrier of the wanted page: getPicReq reads it again instead of taking
    // a parameter.
    if (typedPageNumber(ui->m_pLinePage_2->text()) > 0)
        getPicReq();
    else
        ui->m_pLinePage_2->setText(QStringLiteral("1"));
}

void ZTFaceID::getPicReq()
{
    // Rebuilds the visible page from m_mapLibFace and fetches details only for its entries that
    // are still empty. The reply handler calls this method again, and that second pass finds the
    // page filled and draws it.
    m_mapLibFacePage.clear();
    const qint64 n = m_mapLibFace.size();
    qint64 p = std::max<qint64>(1, typedPageNumber(ui->m_pLinePage_2->text()));
    // With 20 faces there are (20 + 7) / 8 = 3 pages, so a typed 5 becomes 3; with no faces the
    // page is 1. The clamp has to come before the multiplications below, since a typed number can
    // be as large as a qint64 holds.
    if (p > (n + kCompareStripPage - 1) / kCompareStripPage) {
        p = n == 0 ? 1 : (n + kCompareStripPage - 1) / kCompareStripPage;
        ui->m_pLinePage_2->setText(QString::number(p));
    }
    QList<qint64> asked;
    qint64 pos = 0;
    for (auto it = m_mapLibFace.constBegin(); it != m_mapLibFace.constEnd(); ++it, ++pos) {
        if (pos < (p - 1) * kCompareStripPage)
            continue;
        if (pos >= p * kCompareStripPage)
            break;
        // The page map is a copy. Changes to a face go into m_mapLibFace and reach the page the
        // next time this method runs.
        m_mapLibFacePage.insert(it.key(), it.value());
        if (it.value().isEmpty())
            asked.append(it.key());
    }
    // Nothing is missing, so the page can be drawn at once without asking the device.
    if (asked.isEmpty()) {
        AdjustPage();
        return;
    }
    if (!m_pGrpDev)
        return;
    // Kept so that the reply handler can tell which of the requested faces the device did not send
    // and remove them.
    m_askedFaceIds = asked;
    Get_FaceInfo_ByFaceId(m_pGrpDev, ztJsonIds(asked));
    startWaitForDialg();
}

void ZTFaceID::AdjustPage()
{
    ui->m_pComparePic->AddPicWidget(m_mapLibFacePage.values(), true);
    // 17 faces give 17 / 8 = 2 full pages and one more for the remaining face, so "/3". An empty
    // strip still shows "/1", because the pager counts from 1.
    int pages = m_mapLibFace.size() / kCompareStripPage + (m_mapLibFace.size() % kCompareStripPage > 0 ? 1 : 0);
    if (pages == 0)
        pages = 1;
    ui->m_pLabPage_3->setText(QStringLiteral("/%1").arg(pages));
}

// --- the comparison

void ZTFaceID::OnCompareReq(QList<QJsonObject> faces)
{
    // Starts one comparison search on each device that has checked channels and a hub, with the
    // same faces for all of them. Both the quick comparison and the one that follows a manual
    // upload end here.
    resetPanelAndDetails(true);
    FaceOperateObj::s_SearchType = 1;
    FaceOperateObj::s_EngineType = 0;
    const QList<ztChannelData*> checks = m_pGroupModel ? m_pGroupModel->faceSearchCheckLs() : QList<ztChannelData*>();
    if (checks.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    QList<DeviceIteminfo*> devices;
    Get_AllDeviceItemInfo(devices, 0);
    // Has to run before the requests go out, as it puts every tab back to its first page for the
    // new search.
    beginSearch();
    // Built once outside the loop, since the faces do not differ from device to device.
    QJsonArray info;
    for (const QJsonObject& f : faces)
        info.append(f);
    for (DeviceIteminfo* d : devices) {
        if (!hubOf(d))
            continue;
        const QDateTime start = ui->m_pDateStart->dateTime(), end = ui->m_pDateEnd->dateTime();
        // Only an end before the start is refused; equal times pass. The edits are the same for
        // every device, so the first device already decides.
        if (start.msecsTo(end) < 0) {
            Msg().error(LoadStringFromID(1349));
            return;
        }
        // Each device gets only its own checked channels, not the whole selection of the tree.
        QJsonArray chn;
        for (int c : channelsOf(checks, d))
            chn.append(c);
        QJsonObject data{{QStringLiteral("StartTime"), compareTimeText(start)},
                         {QStringLiteral("EndTime"), compareTimeText(end)},
                         {QStringLiteral("Chn"), chn},
                         {QStringLiteral("Similarity"), ui->m_pSliderSimilarity->value()},
                         {QStringLiteral("WithRecord"), 1},
                         {QStringLiteral("Engine"), 0},
                         {QStringLiteral("count"), faces.size()},
                         {QStringLiteral("FaceInfo"), info},
                         {QStringLiteral("AlarmGroup"), QJsonArray()}};
        QJsonArray gender, age, mask, glasses, expression;
        m_pAttributesWidget->getZTAttributesValue(gender, age, mask, glasses, expression);
        const QPair<const char*, QJsonArray> attrs[] = {{"Gender", gender}, {"fAttrAge", age}, {"MouthMask", mask},
                                                        {"GlassesType", glasses}, {"Expression", expression}};
        // A filter with nothing chosen is left out of the request altogether instead of going out
        // as an empty array.
        for (const auto& a : attrs)
            if (!a.second.isEmpty())
                data.insert(QLatin1String(a.first), a.second);
        sendRequest(d, ZtFaceRequests::FaceSearch,
                    FaceApiMessage::make(QStringLiteral("AI_searchSnapedFaces"), QStringLiteral("FaceID_SnapedFacesCompare_VMS"), data));
    }
    startWaitForDialg();
}

void ZTFaceID::QuickCompareRsp(QVariant uuid)
{
    // Compares one result picture directly, without putting it into the strip. The picture is
    // looked up among the records of the selected device's current page only.
    if (!hubOf(m_pCurDev))
        return;
    const QList<QJsonObject> candidates =
        m_bFaceSearch ? m_mapFaceResult.value(m_pCurDev).pageObjs : m_mapHVResult.value(m_pCurDev).pageObjs;
    QJsonObject picked;
    for (const QJsonObject& c : candidates)
        if (c.value(QStringLiteral("UUId")).toVariant() == uuid)
            picked = c;
    // A comparison with no face picture compares nothing: say so instead.
    const QString face = picked.value(QStringLiteral("FaceImage")).toString();
    // An id that is no longer on the page ends here too, because the picked object then stays
    // empty and has no picture.
    if (face.isEmpty()) {
        Msg().warning(LoadStringFromID(kNoFaceToCompare));
        return;
    }
    OnCompareReq({QJsonObject{{QStringLiteral("Id"), 0},
                              {QStringLiteral("Image1"), face},
                              {QStringLiteral("Feature"), picked.value(QStringLiteral("Feature"))}}});
}

void ZTFaceID::OnMCompareBtnClick()
{
    // Checked results are not compared straight away. They are uploaded to the current device
    // first, and parseFaceObj_Add_ComparePic starts the comparison with what was stored when it
    // sees the message id used here.
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return;
    }
    QList<QJsonObject> checked;
    ui->m_pSearchPic->getSelPic(checked);
    if (checked.isEmpty() || !m_pCurDev)
        return;
    QList<QJsonObject> pictures;
    for (const QJsonObject& r : checked) {
        // Only an explicit false selects "Image1". A record where the flag is true, missing or not
        // a boolean uses "FaceImage".
        const QJsonValue flag = r.value(QStringLiteral("bFaceImage"));
        const QString key = flag.isBool() && !flag.toBool() ? QStringLiteral("Image1") : QStringLiteral("FaceImage");
        // Each picture gets the next number of the static counter as its UIid, which later serves
        // as its key in the strip and links the answer to it.
        pictures.append(QJsonObject{{QStringLiteral("Id"), -1},
                                    {QStringLiteral("GrpId"), 1},
                                    {QStringLiteral("Image1"), r.value(key)},
                                    {QStringLiteral("Feature"), r.value(QStringLiteral("Feature"))},
                                    {QStringLiteral("FtVersion"), r.value(QStringLiteral("FtVersion"))},
                                    {QStringLiteral("UIid"), s_nUIid++}});
    }
    OnFillComparePicJson(pictures, {m_pCurDev}, true, QStringLiteral("FaceID_Add_ManualComparePic_VMS"));
}

void ZTFaceID::Get_AllFaceId_ByGrpId(DeviceIteminfo* device, QList<qint64> groups)
{
    // Asks for ids only, for all groups in one request. Pictures and details follow page by page,
    // so a large group does not load all its images at once.
    sendRequest(device, ZtFaceRequests::SearchGroupFaceIds,
                FaceApiMessage::make(QStringLiteral("AI_getAddedFacesId"), QStringLiteral("FaceID_GetAddedFacesId_VMS"),
                                     {{QStringLiteral("GrpId"), ztJsonIds(groups)}}));
    startWaitForDialg();
}

void ZTFaceID::Get_FaceInfo_ByFaceId(DeviceIteminfo* device, QJsonArray ids)
{
    // The images are requested because the strip draws them; features are not requested.
    const QJsonObject data{{QStringLiteral("FacesId"), ids},      {QStringLiteral("SimpleInfo"), 0},
                           {QStringLiteral("WithImage"), 1},      {QStringLiteral("WithFeature"), 0},
                           {QStringLiteral("NeedMD5"), 0}};
    sendRequest(device, ZtFaceRequests::SearchGroupFaces,
                FaceApiMessage::make(QStringLiteral("AI_getAddedFacesById"), QStringLiteral("FaceID_GetAddedFacesById_VMS"), data));
}

void ZTFaceID::parseFaceObj_GetAddedFacesId(QJsonObject data)
{
    // The wait box opened with the request has to be closed here, since no fill of the strip will
    // follow.
    if (!ReplyResult::read(data).ok()) {
        Msg().error(LoadStringFromID(1515));
        stopWaitForDialg();
        return;
    }
    DeviceIteminfo* device = Get_DeviceItemInfo(qobject_cast<FaceOperateObj*>(sender()), 0);
    if (!device)
        return;
    m_mapLibFacePage.clear();
    m_askedFaceIds.clear();
    // Faces already in the strip stay there; the ids of the new groups are added to them.
    const QJsonArray faceIds = data.value(QStringLiteral("FaceIds")).toArray();
    if (faceIds.size() > kMaxGroupFaces)
        Msg().warning(LoadStringFromID(kGroupFacesBounded).arg(device->m_Name).arg(faceIds.size()).arg(kMaxGroupFaces));
    int taken = 0;
    for (const QJsonValue& v : faceIds) {
        // The count goes up before the id is read, so unreadable entries use up places as well: of
        // 12000 entries the first 10000 are looked at, however many of them turn out to be valid.
        if (taken++ >= kMaxGroupFaces)
            break;
        qint64 id = 0;
        if (!jsonId(v, &id))
            continue;
        // The empty object marks a face whose details are still to come. An id already in the
        // strip loses its details this way and is loaded again when its page is shown.
        m_mapLibFace.insert(id, QJsonObject());
        // These are the first eight ids in the device's order, while the strip is sorted by id.
        // The two can differ; getPicReq then asks for whatever the visible page still lacks once
        // this reply is in.
        if (m_askedFaceIds.size() < kCompareStripPage) {
            m_mapLibFacePage.insert(id, QJsonObject());
            m_askedFaceIds.append(id);
        }
    }
    Get_FaceInfo_ByFaceId(device, ztJsonIds(m_askedFaceIds));
}

void ZTFaceID::parseFaceObj_GetAddedFacesById(QJsonObject data)
{
    if (!ReplyResult::read(data).ok()) {
        Msg().error(LoadStringFromID(1515));
        stopWaitForDialg();
        return;
    }
    DeviceIteminfo* device = Get_DeviceItemInfo(qobject_cast<FaceOperateObj*>(sender()), 0);
    if (!device)
        return;
    const QJsonArray list = data.value(QStringLiteral("FaceInfo")).toArray();
    // The smaller number wins: a "Count" of 8 with 5 records reads 5. Without a "Count" the value
    // is 0 and no record is taken.
    const int n = std::min(data.value(QStringLiteral("Count")).toInt(), list.size());
    for (int i = 0; i < n; ++i) {
        QJsonObject o = list.at(i).toObject();
        const qint64 id = compareIdOf(o);
        // The digest is compared with the whole strip, not just the visible page, so a face that
        // is in two groups or was uploaded earlier appears once.
        if (IsHaveFace(compareMd5Of(o))) {
            // A duplicate leaves no empty entry, or every load of its page would ask for it again.
            if (m_mapLibFace.value(id).isEmpty())
                m_mapLibFace.remove(id);
            continue;
        }
        // Loaded faces start out checked. The extra member also means that the stored object can
        // never be empty and be mistaken for one still waiting.
        o.insert(QStringLiteral("bSelOnUi"), true);
        m_mapLibFace.insert(id, o);
    }
    // Faces asked for that the device does not send are gone from it: asking again would never end.
    for (qint64 id : m_askedFaceIds)
        if (m_mapLibFace.contains(id) && m_mapLibFace.value(id).isEmpty())
            m_mapLibFace.remove(id);
    m_askedFaceIds.clear();
    // Removed entries let later faces move up into the page, which may need another request. The
    // chain ends because each round either fills or removes every id it asked for.
    getPicReq();
}

bool ZTFaceID::IsHaveFace(QString md5) const
{
    // Faces without a digest cannot be recognised as duplicates and count as new.
    if (md5.isEmpty())
        return false;
    for (const QJsonObject& o : m_mapLibFace)
        if (compareMd5Of(o) == md5)
            return true;
    return false;
}

void ZTFaceID::ClearCompareFaceInfo()
{
    // Empties the strip on the page only. The pictures last sent to each device, kept in
    // comparePics, stay as they are.
    m_mapLibFacePage.clear();
    m_mapLibFace.clear();
    ui->m_pComparePic->AddPicWidget({}, true);
    ui->m_pLinePage_2->setText(QStringLiteral("1"));
    ui->m_pLabPage_3->setText(QStringLiteral("/1"));
}

// --- uploads

void ZTFaceID::OnAddBtnClick()
{
    // Uploads go to the devices of the checked channels, so without a checked channel there is
    // nowhere to send a picture.
    const QList<ztChannelData*> checks = m_pGroupModel ? m_pGroupModel->faceSearchCheckLs() : QList<ztChannelData*>();
    if (checks.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    QList<DeviceIteminfo*> devices;
    Get_AllDeviceItemInfo(devices, 0);
    auto* choice = new AddOptionDialog;
    int option = -1;
    {
        // The inner block closes this dialog before the next picker opens, and the option is read
        // while the frame still exists.
        Dialog_Base frame(choice, LoadStringFromID(628), nullptr, true, 0);
        frame.raise();
        frame.activateWindow();
        if (frame.exec() != ResultType_Done)
            return;
        option = choice->m_nOption;
    }
    QList<QJsonObject> pictures;
    if (option == 0)
        selPicByLocal(pictures);
    else if (option == 1)
        selPicByDevCapture(pictures, m_pCurDev);
    // Captured pictures come from the current device only, but the upload goes to all devices of
    // the list. A cancelled or failed pick leaves the list empty, and the call then does nothing.
    OnFillComparePicJson(pictures, devices, true, QStringLiteral("FaceID_Add_ComparePic_VMS"));
}

void ZTFaceID::selPicByLocal(QList<QJsonObject>& pictures)
{
    QString filter;
    // Gives "*.jpg *.jpeg *.png ". The filter only narrows the dialog's view; whether a file is
    // accepted is decided by its content further down.
    for (const char* suffix : {"jpg", "jpeg", "png"})
        filter += QStringLiteral("*.") + QLatin1String(suffix) + QLatin1Char(' ');
    ZTFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_nameFilter = filter;
    dialog.m_directory = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    dialog.m_acceptMode = QFileDialog::AcceptOpen;
    dialog.showDialog();
    const QStringList files = dialog.m_selectedFiles;
    // Too many files refuse the whole selection instead of taking the first 30. An empty
    // selection, as after a cancel, gets the same message.
    if (files.isEmpty() || files.size() > kCompareMaxFiles) {
        Msg().warning(LoadStringFromID(1861));
        return;
    }
    // A file is read only up to the bound and taken only when it is a picture:
    // a null or foreign picture must never reach the devices as a face.
    const qint64 bound = std::max(1, ZTAppSettings::instance()->facePictureFileBytes.value());
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        // From here on a bad file is reported by name and skipped, and the remaining files still
        // go through.
        if (!file.open(QIODevice::ReadOnly)) {
            Msg().error(LoadStringFromID(kFileUnreadable).arg(name));
            continue;
        }
        if (file.size() > bound) {
            // The limit is rounded up to whole kilobytes: 1000000 bytes are shown as 977.
            Msg().error(LoadStringFromID(kFileTooLarge).arg(name).arg((bound + 1023) / 1024));
            continue;
        }
        // One byte more than allowed is requested, so that a file that grew after the size check
        // shows up as too long instead of being cut off unnoticed.
        const QByteArray bytes = file.read(bound + 1);
        if (bytes.isEmpty() || bytes.size() > bound) {
            Msg().error(LoadStringFromID(kFileUnreadable).arg(name));
            continue;
        }
        // The decoded image serves only as a test and is thrown away; the file's original bytes
        // are what is sent.
        QImage image;
        if (!zt::decodeBoundedPicture(bytes, zt::PictureJpeg | zt::PicturePng, kComparePictureBound, &image)) {
            Msg().error(LoadStringFromID(kFileNotPicture).arg(name));
            continue;
        }
        pictures.append(QJsonObject{{QStringLiteral("Id"), -1},
                                    {QStringLiteral("GrpId"), 1},
                                    {QStringLiteral("Image1"), QString::fromLatin1(bytes.toBase64())},
                                    {QStringLiteral("UIid"), s_nUIid++}});
    }
}

void ZTFaceID::selPicByDevCapture(QList<QJsonObject>& pictures, DeviceIteminfo* device)
{
    // Takes faces the user picks from the device's own captures. If there is no device or the
    // dialog is not confirmed, the list stays untouched.
    QList<QJsonObject> picked;
    if (!device || !SelDevFacePicDialog::pick(device, picked))
        return;
    for (const QJsonObject& p : picked) {
        // The choice of image is the same as in OnMCompareBtnClick: "Image1" only when the flag is
        // explicitly false.
        const QJsonValue flag = p.value(QStringLiteral("bFaceImage"));
        const QString key = flag.isBool() && !flag.toBool() ? QStringLiteral("Image1") : QStringLiteral("FaceImage");
        // The digest is passed along here, so even an upload that is refused carries an "MD5" in
        // the strip if the capture had one.
        pictures.append(QJsonObject{{QStringLiteral("Id"), -1},
                                    {QStringLiteral("GrpId"), 1},
                                    {QStringLiteral("Image1"), p.value(key)},
                                    {QStringLiteral("Feature"), p.value(QStringLiteral("Feature"))},
                                    {QStringLiteral("FtVersion"), p.value(QStringLiteral("FtVersion"))},
                                    {QStringLiteral("UIid"), s_nUIid++},
                                    {QStringLiteral("MD5"), p.value(QStringLiteral("MD5"))}});
    }
}

void ZTFaceID::OnFillComparePicJson(QList<QJsonObject> pictures, QList<DeviceIteminfo*> devices, bool showBusy,
                                    QString msgId)
{
    // All ways of uploading meet here: local files, captures, checked results and the retry from
    // the strip. The message id comes back in the reply and decides whether a comparison follows.
    if (pictures.isEmpty())
        return;
    QJsonArray info;
    for (const QJsonObject& p : pictures)
        info.append(p);
    const QJsonObject body =
        FaceApiMessage::make(QStringLiteral("AI_addCompareFaces"), msgId,
                             {{QStringLiteral("Count"), pictures.size()},
                              {QStringLiteral("WithImage"), 1},
                              {QStringLiteral("WithFeature"), 1},
                              {QStringLiteral("FaceInfo"), info}});
    for (DeviceIteminfo* d : devices) {
        if (!d)
            continue;
        // The sent pictures are kept per device because the reply is matched to them by position.
        // This has to happen before the request goes out, and another upload to the same device
        // replaces the list.
        m_mapFaceResult[d].comparePics = pictures;
        sendRequest(d, ZtFaceRequests::SearchCompareAdd, body);
    }
    if (showBusy)
        startWaitForDialg();
}

void ZTFaceID::parseFaceObj_Add_ComparePic(QJsonObject data, QString msgId)
{
    auto* hub = qobject_cast<FaceOperateObj*>(sender());
    if (!hub)
        return;
    DeviceIteminfo* device = Get_DeviceItemInfo(hub, 0);
    // Contains the pictures in the order in which they were sent; picture i belongs to result i
    // and to record i of the reply. For an unknown device the list is empty, and nothing is added.
    const QList<QJsonObject> sent =
        device && m_mapFaceResult.contains(device) ? m_mapFaceResult.value(device).comparePics : QList<QJsonObject>();
    const ReplyResult results = ReplyResult::read(data);
    const QJsonArray info = data.value(QStringLiteral("FaceInfo")).toArray();
    QList<QJsonObject> stored, refused;
    // Every picture sent ends stored or refused: one the answer says nothing
    // of (no per-picture "Result", a shorter array, no record) was not stored.
    for (int i = 0; i < sent.size(); ++i) {
        const QJsonObject& picture = sent.at(i);
        if (!results.entryOk(i) || i >= info.size() || !info.at(i).isObject()) {
            // Refused: shown failed, with its menu to upload again, and in no comparison.
            QJsonObject failed = picture;
            failed.insert(QStringLiteral("bUpload"), false);
            failed.insert(QStringLiteral("bSelOnUi"), false);
            refused.append(failed);
            continue;
        }
        // The device's record is the base, as it carries what the device assigned. The page's own
        // number and, if the reply has none, the picture are added from what was sent.
        QJsonObject o = info.at(i).toObject();
        if (picture.contains(QStringLiteral("UIid")))
            o.insert(QStringLiteral("UIid"), picture.value(QStringLiteral("UIid")).toInt());
        if (!o.contains(QStringLiteral("Image1")))
            o.insert(QStringLiteral("Image1"), picture.value(QStringLiteral("Image1")));
        o.insert(QStringLiteral("bUpload"), true);
        o.insert(QStringLiteral("bSelOnUi"), true);
        stored.append(o);
    }
    if (!m_pCurDev)
        return;
    QList<QJsonObject> added;
    // The failed entry has to go before the digest check. It can carry the same "MD5" as the
    // stored picture, which would otherwise count as a duplicate of its own failed attempt and
    // disappear.
    for (const QJsonObject& o : stored) {
        // Stored now: its failed entry of an earlier upload goes.
        m_mapLibFace.remove(failedUploadKey(o));
        if (IsHaveFace(compareMd5Of(o)))
            continue;
        // Only pictures new to the strip are collected. With several devices, the first reply adds
        // the picture and later ones with the same digest are skipped.
        added.append(o);
        m_mapLibFace.insert(stripKeyOf(o), o);
    }
    for (const QJsonObject& f : refused)
        m_mapLibFace.insert(failedUploadKey(f), f);
    getPicReq();
    if (!refused.isEmpty())
        Msg().error(LoadStringFromID(kUploadRefused).arg(refused.size()));
    // Only the manual comparison continues with a search, and only with newly added pictures; if
    // all were refused or already in the strip, no search starts.
    if (msgId == QLatin1String("FaceID_Add_ManualComparePic_VMS") && !added.isEmpty())
        OnCompareReq(added);
}

void ZTFaceID::DelFaceByMD5(QList<QJsonObject> faces)
{
    // The map is keyed by id or upload number, so removal by digest has to go through all entries,
    // and it takes out every face with that digest.
    for (const QJsonObject& f : faces) {
        const QString md5 = compareMd5Of(f);
        if (md5.isEmpty()) {
            // No digest (a library face the device sent without one): its id names it.
            m_mapLibFace.remove(stripKeyOf(f));
            continue;
        }
        // erase already returns the following entry, so the loop header must not advance the
        // iterator itself.
        for (auto it = m_mapLibFace.begin(); it != m_mapLibFace.end();)
            it = compareMd5Of(it.value()) == md5 ? m_mapLibFace.erase(it) : std::next(it);
    }
    // Faces of later pages move up into the gaps. If the last page disappears, for example when
    // one of nine faces is deleted on page 2, getPicReq goes back to page 1.
    getPicReq();
}

void ZTFaceID::onStripUploadReq(const QJsonObject& picture)
{
    // Sends a refused picture again, to the current device only and without the wait box. The
    // picture keeps its UIid, so a success replaces its failed entry.
    FaceOperateObj* hub = hubOf(m_pCurDev);
    if (!hub)
        return;
    hub->delSelComparePic({picture});
    OnFillComparePicJson({picture}, {m_pCurDev}, false, QStringLiteral("FaceID_Add_ComparePic_VMS"));
}

void ZTFaceID::onStripCheckChanged(const QJsonObject& face)
{
    // The check state has to be written back to m_mapLibFace, since the tiles are rebuilt from it
    // at each page turn.
    const QString md5 = compareMd5Of(face);
    if (md5.isEmpty()) {
        const qint64 key = stripKeyOf(face);
        // A face that has left the strip in the meantime must not be put back by a late check
        // change.
        if (m_mapLibFace.contains(key))
            m_mapLibFace.insert(key, face);
        return;
    }
    for (auto it = m_mapLibFace.begin(); it != m_mapLibFace.end(); ++it)
        if (compareMd5Of(it.value()) == md5) {
            it.value() = face;
            return;
        }
}

void ZTFaceID::onStripFilled()
{
    // Delete becomes available only when something is checked and at least one tile is there.
    if (ui->m_pChkAll->checkState() != Qt::Unchecked && ui->m_pComparePic->tileCount() > 0)
        ui->m_pBtnDel->setEnabled(true);
    stopWaitForDialg();
}

// --- picture actions

QJsonObject ZTFaceID::GetPicObjByUUId(QVariant id, int mode) const
{
    // Searches only the records of the selected device's current page. An id from another page or
    // device gives an empty object, which callers take as not found.
    const QList<QJsonObject> objs =
        mode == 0 ? m_mapFaceResult.value(m_pCurDev).pageObjs : m_mapHVResult.value(m_pCurDev).pageObjs;
    for (const QJsonObject& o : objs)
        if (o.value(QStringLiteral("UUId")).toVariant() == id)
            return o;
    return QJsonObject();
}

ztChannelData* ZTFaceID::getChByPicID(QVariant id, int mode) const
{
    if (!m_pGroupModel || !m_pCurDev)
        return nullptr;
    const int c = GetPicObjByUUId(id, mode).value(QStringLiteral("Chn")).toInt();
    QList<ztChannelData*> found;
    m_pGroupModel->getChsForDev(quint64(m_pCurDev->m_ID), found, c);
    return found.isEmpty() ? nullptr : found.first();
}

void ZTFaceID::picClickRsp(QVariant id)
{
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return;
    }
    // Page 0 of the stack is the face search; the mode decides which result map is searched and
    // which details panel is filled.
    const int mode = ui->stackedWidget->currentIndex() == 0 ? 0 : 1;
    const QJsonObject obj = GetPicObjByUUId(id, mode);
    if (!hubOf(m_pCurDev) || obj.isEmpty())
        return;
    // The picture id and the two times are kept for OnFullScreenRsp, which opens the recording of
    // the picture clicked last.
    m_curPicId = id;
    const QByteArray scene = QByteArray::fromBase64(obj.value(QStringLiteral("Background")).toString().toLatin1());
    // The device's numbers are its wall clock: shown and searched as their UTC rendering.
    const QDateTime begin =
        QDateTime::fromSecsSinceEpoch(jsonWhole(obj.value(QStringLiteral("StartTime"))), Qt::UTC);
    // An "EndTime" of 3600 therefore reads 01:00:00 whatever time zone the computer is set to.
    const QDateTime end = QDateTime::fromSecsSinceEpoch(jsonWhole(obj.value(QStringLiteral("EndTime"))), Qt::UTC);
    m_picBeginTime = begin;
    m_picEndTime = end;
    // The device counts channels from 0 and the page from 1, so "Chn" 0 is shown as CH1.
    const QString channel = QStringLiteral("CH%1").arg(obj.value(QStringLiteral("Chn")).toInt() + 1);
    ui->m_pVideo->setPlaybackParam(getChByPicID(id, mode), begin, end, scene);
    if (mode == 1) {
        ui->m_pHVPicWidget->setPicData(scene);
        ui->m_pHVPicWidget->update();
        ui->m_pEditCh->setText(channel);
        ui->m_pEditStart->setText(begin.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // A 64-bit id: shown whole, never as the double nearest to it.
        qint64 snapId = 0;
        jsonId(obj.value(QStringLiteral("SnapId")), &snapId);
        ui->m_pEditID->setText(QString::number(snapId));
        // Text ids by object type: type 2 uses 1007. A missing type becomes -1 and, like anything
        // above 6, shows a blank.
        static const int types[] = {1431, 1006, 1007, 1414, 1413, 1415, 1416};
        const int type = obj.value(QStringLiteral("Type")).toInt(-1);
        ui->m_pEditType->setText(type >= 0 && type < 7 ? LoadStringFromID(types[type]) : QStringLiteral(" "));
        ui->m_pEditDevName->setText(m_pCurDev->m_Name);
        return;
    }
    ui->m_pEditChEx->setText(channel);
    ui->m_pEditStartEx->setText(begin.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ui->m_pEditDevNameEx->setText(m_pCurDev->m_Name);
    // A plain search's record has no similarity: blank, as on its tile.
    ui->m_pEditSimi->setText(obj.contains(QStringLiteral("Similarity"))
                                 ? QStringLiteral("%1%").arg(QString::number(obj.value(QStringLiteral("Similarity")).toDouble(), 'g', 6))
                                 : QString());
    ui->m_pFacePicWidget->setPicData(QByteArray::fromBase64(obj.value(QStringLiteral("FaceImage")).toString().toLatin1()));
    ui->m_pFacePicWidget->update();
}

void ZTFaceID::OnFullScreenRsp()
{
    // Only one full-screen player may exist at a time; the counter covers the search for the
    // recording as well as the open dialog.
    if (m_nFullScreenCount > 0) {
        Msg().warning(LoadStringFromID(1377));
        return;
    }
    if (!hubOf(m_pCurDev))
        return;
    const int mode = ui->stackedWidget->currentIndex() == 0 ? 0 : 1;
    ztChannelData* channel = GetChByPicID(m_curPicId, mode);
    if (!channel)
        return;
    // An invalid time means that no position is known, as when nothing is playing in the small
    // panel.
    m_curPlayTime = QTime();
    ZTFacePlaybackWidget* panel = ui->m_pVideo;
    if (panel->m_pDev && panel->m_pPlayHandle) {
        char buffer[64] = {};
        panel->m_pDev->getRemotePlayTime(panel->m_pPlayHandle, buffer, int(sizeof(buffer)));
        // The text is read up to its terminator but never past the 64 bytes of the buffer. If it
        // does not match the format, the time stays invalid.
        const QString text = QString::fromLatin1(buffer, int(qstrnlen(buffer, sizeof(buffer))));
        m_curPlayTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss")).time();
    }
    // The position has to be read before this stop, while the panel still has its play handle.
    if (panel->isPlaying())
        panel->OnStopBtnClick();
    auto* player = new Widget_Playback_Fisheye(nullptr, 1);
    player->setFixedSize(1027, 768);
    ++m_nFullScreenCount;
    // The dialog's exec() runs an event loop of its own in which the page can be destroyed. The
    // guarded pointer is tested afterwards, before the counter is touched.
    QPointer<ZTFaceID> self(this);
    connect(player, &Widget_Playback_Fisheye::getRecSuccess, this, [this, self, player](bool found) {
        if (!found) {
            --m_nFullScreenCount;
            // The player is the sender of the signal being handled, so it is deleted later and not
            // on the spot.
            player->deleteLater();
            return;
        }
        player->setCurPlayTime(m_curPlayTime);
        player->SetDisableLayout();
        Dialog_Base frame(player, LoadStringFromID(427), nullptr, true, 0);
        frame.show();
        frame.activateWindow();
        frame.raise();
        frame.exec();
        if (self)
            --m_nFullScreenCount;
    });
    // Started only after the connection is in place, so that the result cannot arrive unheard.
    // Until then the player stays hidden.
    player->searchRecFile(channel, 0, m_picBeginTime, m_picEndTime);
}

bool ZTFaceID::onPageEditEnter()
{
    // The result goes straight back to Qt from eventFilter: true swallows the key, false lets the
    // edit handle it as well.
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return true;
    }
    // Far past the last page (or past an int) is the last page.
    qint64 typed = std::max<qint64>(1, typedPageNumber(ui->m_pEditPage->text()));
    // Without results the page count is 0, and the largest allowed page is still 1.
    if (typed > std::max(1, m_nPageCount)) {
        typed = std::max(1, m_nPageCount);
        ui->m_pEditPage->setText(QString::number(typed));
    }
    // The cast cannot lose anything, since the value now lies between 1 and an int page count.
    m_nCurPage = int(typed);
    setBeforeSwitchPage();
    FaceOperateObj* hub = hubOf(m_pCurDev);
    if (!hub)
        return true;
    const int order = ui->m_pSortComboBox->currentIndex();
    if (ui->stackedWidget->currentIndex() == 0) {
        // The order is set on the hub before the page is requested. Faces and objects keep
        // separate orders.
        hub->m_facePageOrder = order;
        // The request takes a position in the list, not a page number: page 3 starts at (3 - 1) *
        // 30 = 60.
        Get_PicInfo_By_Page(m_pCurDev, (m_nCurPage - 1) * kCompareResultPage);
    } else {
        hub->m_hvPageOrder = order;
        Get_HVPicInfo_By_Page(m_pCurDev, (m_nCurPage - 1) * kCompareResultPage);
    }
    startWaitForDialg();
    return false;
}

bool ZTFaceID::onStripPageEditEnter()
{
    if (typedPageNumber(ui->m_pLabPage_3->text().remove(QLatin1Char('/'))) == 0)
        return true;
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return true;
    }
    // Only numbers below 1 and text that is no number are refused here; a page past the last one
    // is brought back by getPicReq.
    if (typedPageNumber(ui->m_pLinePage_2->text()) < 1) {
        Msg().error(LoadStringFromID(195));
        return true;
    }
    setBeforeSwitchPage();
    FaceOperateObj* hub = hubOf(m_pCurDev);
    if (!hub)
        return true;
    hub->m_facePageOrder = ui->m_pSortComboBox->currentIndex();
    getPicReq();
    return false;
}

bool ZTFaceID::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->m_pEditSimilarity) {
                // Text that is no number becomes 0, and the slider itself keeps the value within
                // its range.
                ui->m_pSliderSimilarity->setValue(ui->m_pEditSimilarity->text().toInt());
                return true;
            }
            if (watched == ui->m_pEditPage)
                return onPageEditEnter();
            if (watched == ui->m_pLinePage_2)
                return onStripPageEditEnter();
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ZTFaceID::keyPressEvent(QKeyEvent* event)
{
    // Accepting each key stops it here, so that it does not travel on to the parent window.
    event->accept();
}

void ZTFaceID::OnDelBtnClick()
{
    QList<QJsonObject> removed;
    ui->m_pComparePic->delSelPic(removed);
    ui->m_pComparePic->SortPic();
    // The tiles are gone already, but the strip is rebuilt from the map, so the faces have to
    // leave it too or they would come back with the next redraw.
    DelFaceByMD5(removed);
    setSelAllChkBoxStatus();
}

void ZTFaceID::setSelAllChkBoxStatus(int)
{
    // The argument is ignored; the state is worked out anew from the tiles, so the slot can be
    // called after any change.
    QList<QJsonObject> all, checked;
    ui->m_pComparePic->getAllPic(all);
    ui->m_pComparePic->getSelPic(checked, true);
    if (checked.isEmpty()) {
        ui->m_pChkAll->setCheckState(Qt::Unchecked);
        ui->m_pBtnDel->setEnabled(false);
    } else {
        // With 8 tiles and 3 checked the box is partially checked; with all 8 it is checked.
        ui->m_pChkAll->setCheckState(checked.size() == all.size() ? Qt::Checked : Qt::PartiallyChecked);
        ui->m_pBtnDel->setEnabled(true);
    }
    // The hubs of all open tabs learn the new selection, not just that of the selected one. Tabs
    // without a device or hub are skipped.
    for (DevBtnInfo* info : m_devBtnMap)
        if (FaceOperateObj* hub = hubOf(info ? info->pDev : nullptr))
            hub->switchComparePicSel(checked);
}
