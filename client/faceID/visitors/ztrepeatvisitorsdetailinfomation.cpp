#include "ztrepeatvisitorsdetailinfomation.h"
#include "facerequests.h"
#include "ztjsonnumber.h"
#include "ztjsontext.h"

#include "addoptiondialog.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceengineflag.h"
#include "faceoperateobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztboundedpicture.h"
#include "ztchanneldata.h"
#include "ztfacedevbtn.h"
#include "ztfacepicwidget.h"
#include "ztfiledialog.h"
#include "ztpicselwidget.h"
#include "ztrepeatselsnapedfacepicdialog.h"
#include "ztrepeatvisitorsaddgroupdialog.h"
#include "ztrepeatvisitorsobj.h"
#include "zttreemodel.h"
#include "ztwaitbox.h"
#include "ztxpcombobox.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopWidget>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char kExtraTag[] = "RepeatDetail_GetExtraFaces_VMS";
const char kModifyTag[] = "RepeatDetail_ModifyFaces_VMS";
const char kAddTag[] = "RepeatDetail_AddFaces_VMS";
// The extra-picture strip shows no more than this many pictures, whatever
// count a device reports.
constexpr int kMaxExtraFaces = 30;
// A local head picture is read no further than this and taken only when it
// decodes as a picture within the face picture bound.
constexpr qint64 kMaxHeadFileBytes = 16LL * 1024 * 1024;
const zt::PictureBound kHeadBound{7680, 4320, 7680LL * 4320, kMaxHeadFileBytes};
constexpr int kTextAllow = 9801;
constexpr int kTextDeny = 9802;
constexpr int kTextChangeHead = 9803;
constexpr int kTextChooseGroup = 9804;

int firstResult(const QJsonObject& data)
{
    const QJsonValue r = data.value(QStringLiteral("Result"));
    if (r.isArray())
        return r.toArray().isEmpty() ? -1 : r.toArray().at(0).toInt(-1);
    return r.toInt(-1);
}

QByteArray unbase64(const QJsonValue& v)
{
    return QByteArray::fromBase64(v.toString().toLatin1());
}

QString utcText(const QJsonValue& v)
{
    const quint32 secs = quint32(jsonWhole(v));
    return QDateTime::fromSecsSinceEpoch(qint64(secs), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The device's figure where it compared the face with something; a plain
// search's record has none, and shows none rather than 0.
QString similarityText(const QJsonObject& record)
{
    for (const QString& key : {QStringLiteral("Similarity"), QStringLiteral("Score")}) {
        const QJsonValue v = record.value(key);
        if (v.isDouble())
            return QStringLiteral("%1%").arg(QString::number(v.toDouble(), 'g', 6));
    }
    return QString();
}

QLineEdit* readOnlyField(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

QLabel* caption(int text, QWidget* parent)
{
    auto* l = new QLabel(LoadStringFromID(text), parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

void setLook(ZTFaceDevBtn* selected, ZTFaceDevBtn* other)
{
    selected->setSelectedEx(true, false);
    other->setSelectedEx(false, false);
}

} // namespace

namespace {

using CaptionedField = std::pair<int, QLineEdit**>;

// A caption and a field a row, from row *r on; each field made before its caption.
void addCaptionedFields(QGridLayout* g, int* r, QWidget* parent, std::initializer_list<CaptionedField> rows,
                        bool readOnly)
{
    for (const CaptionedField& p : rows) {
        *p.second = readOnly ? readOnlyField(parent) : new QLineEdit(parent);
        g->addWidget(caption(p.first, parent), *r, 0);
        g->addWidget(*p.second, (*r)++, 1);
    }
}

// A record's title, then its face picture beside its read-only fields.
ZTFacePicWidget* addRecordHead(QVBoxLayout* column, QWidget* parent, int title, QLabel** titleLabel,
                               std::initializer_list<CaptionedField> rows)
{
    *titleLabel = caption(title, parent);
    column->addWidget(*titleLabel);
    auto* row = new QHBoxLayout;
    auto* pic = new ZTFacePicWidget(parent);
    row->addWidget(pic);
    auto* g = new QGridLayout;
    int r = 0;
    addCaptionedFields(g, &r, parent, rows, true);
    row->addLayout(g);
    column->addLayout(row);
    return pic;
}

} // namespace

// The two tabs over their pages: the record shown, and the library face edited.
void Ui::ZTRepeatVisitorsDetailInfomation::setupUi(QWidget* w)
{
    auto* top = new QVBoxLayout(w);
    top->addLayout(createPageTabs(w));
    m_StackDetailAndEdit = new QStackedWidget(w);
    top->addWidget(m_StackDetailAndEdit);
    m_StackDetailAndEdit->addWidget(createDetailPage());
    m_StackDetailAndEdit->addWidget(createEditPage());
}

QHBoxLayout* Ui::ZTRepeatVisitorsDetailInfomation::createPageTabs(QWidget* w)
{
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(10);
    tabs->setContentsMargins(10, 0, 0, 0);
    m_DetailPage = new ZTFaceDevBtn(w);
    m_EditPage = new ZTFaceDevBtn(w);
    for (ZTFaceDevBtn* b : {m_DetailPage, m_EditPage}) {
        b->setMinimumWidth(50);
        b->setFixedHeight(28);
        tabs->addWidget(b);
    }
    tabs->addStretch();
    return tabs;
}

// Page 0: the matched visitor (snapped beside library record) or the stranger.
QWidget* Ui::ZTRepeatVisitorsDetailInfomation::createDetailPage()
{
    auto* pageDetail = new QWidget;
    auto* pdl = new QVBoxLayout(pageDetail);
    pdl->setContentsMargins(0, 0, 0, 0);
    m_StackMatchedAndSnaped = new QStackedWidget(pageDetail);
    pdl->addWidget(m_StackMatchedAndSnaped);

    auto* detail = new QWidget;
    auto* halves = new QHBoxLayout(detail);
    halves->addWidget(createSnappedRecord(detail));
    halves->addWidget(createLibraryRecord(detail));
    m_StackMatchedAndSnaped->addWidget(detail);
    m_StackMatchedAndSnaped->addWidget(createStrangerRecord());
    return pageDetail;
}

QWidget* Ui::ZTRepeatVisitorsDetailInfomation::createSnappedRecord(QWidget* detail)
{
    auto* left = new QWidget(detail);
    auto* ll = new QVBoxLayout(left);
    m_PicSnaped = addRecordHead(ll, left, 1355, &m_pLabSnapedInfo,
                                {{808, &m_pLineChannel},
                                 {267, &m_pLineStartTime},
                                 {77, &m_pLineEndTime},
                                 {1358, &m_pLineFaceId},
                                 {1356, &m_pLineScore},
                                 {1030, &m_pLineAlarm}});
    m_PicSnaped->setMaximumSize(154, 150);
    m_PicSnaped->setMinimumSize(120, 120);
    m_PicSnapedBody = new ZTFacePicWidget(left);
    m_PicSnapedBody->setMaximumSize(380, 260);
    m_PicSnapedBody->setMinimumSize(200, 140);
    ll->addWidget(m_PicSnapedBody);
    ll->addStretch();
    return left;
}

QWidget* Ui::ZTRepeatVisitorsDetailInfomation::createLibraryRecord(QWidget* detail)
{
    auto* right = new QWidget(detail);
    auto* rl = new QVBoxLayout(right);
    m_PicMatched = addRecordHead(rl, right, 1357, &m_pLabMatchedInfo,
                                 {{1034, &m_pLineGroup},
                                  {761, &m_pLineName},
                                  {1036, &m_pLineAge},
                                  {1035, &m_pLineSex},
                                  {1037, &m_pLineCountry},
                                  {1038, &m_pLineNationality}});
    m_PicMatched->setMaximumSize(154, 150);
    m_PicMatched->setMinimumSize(120, 120);
    auto* g2 = new QGridLayout;
    int r = 0;
    addCaptionedFields(g2, &r, right,
                       {{1039, &m_pLineNativePlace},
                        {1041, &m_pLineIdCode},
                        {1042, &m_pLineOccupation},
                        {1040, &m_pLinePhoneNum},
                        {907, &m_pLineEmail},
                        {1346, &m_pLineResidence},
                        {1044, &m_pLineRemark}},
                       true);
    m_pLineResidence->setMinimumHeight(20);
    m_pLineRemark->setMinimumHeight(20);
    rl->addLayout(g2);
    rl->addWidget(caption(1359, right));
    m_AddPic = new ztPicSelwidget(right);
    m_AddPic->setMaximumHeight(200);
    rl->addWidget(m_AddPic);
    return right;
}

// A visitor the library does not know: the snapped record and the way to add it.
QWidget* Ui::ZTRepeatVisitorsDetailInfomation::createStrangerRecord()
{
    auto* stranger = new QWidget;
    auto* sl = new QVBoxLayout(stranger);
    auto* box = new QWidget(stranger);
    box->setMinimumWidth(400);
    auto* bl = new QVBoxLayout(box);
    m_PicSnapedStrangerPage = addRecordHead(bl, box, 1355, &m_pLabSnapedInfoStrangerPage,
                                            {{808, &m_pLineChannelSnaped},
                                             {267, &m_pLineStartTimeSnaped},
                                             {77, &m_pLineEndTimeSnaped},
                                             {1356, &m_pLineScoreSnaped}});
    m_PicSnapedStrangerPage->setFixedSize(154, 150);
    m_PicSnapedBodyStrangerPage = new ZTFacePicWidget(box);
    m_PicSnapedBodyStrangerPage->setMaximumSize(380, 260);
    m_PicSnapedBodyStrangerPage->setMinimumSize(200, 140);
    bl->addWidget(m_PicSnapedBodyStrangerPage);
    m_pBtnModifyStrangerPage = new QPushButton(box);
    m_pBtnModifyStrangerPage->setMinimumSize(100, 25);
    bl->addWidget(m_pBtnModifyStrangerPage, 0, Qt::AlignHCenter);
    bl->addStretch();
    sl->addWidget(box);
    return stranger;
}

// Page 1: editing the library face (or the new one of a stranger).
QWidget* Ui::ZTRepeatVisitorsDetailInfomation::createEditPage()
{
    auto* pageEdit = new QWidget;
    auto* el = new QVBoxLayout(pageEdit);
    auto* eg = new QGridLayout;
    int r = 0;
    addCaptionedFields(eg, &r, pageEdit, {{761, &m_pLineNameEditPage}, {1036, &m_pLineAgeEditPage}}, false);
    m_pComboSexEditPage = new ZTXPComboBox(pageEdit);
    eg->addWidget(caption(1035, pageEdit), r, 0);
    eg->addWidget(m_pComboSexEditPage, r++, 1);
    addCaptionedFields(eg, &r, pageEdit,
                       {{1037, &m_pLineCountryEditPage},
                        {1038, &m_pLineNationalityEditPage},
                        {1039, &m_pLineNativePlaceEditPage},
                        {1041, &m_pLineIdCodeEditPage},
                        {1042, &m_pLineOccupationEditPage},
                        {1040, &m_pLinePhoneNumEditPage},
                        {907, &m_pLineEmailEditPage},
                        {1346, &m_pLineResidenceEditPage},
                        {1044, &m_pLineRemarkEditPage}},
                       false);
    auto* head = new QWidget(pageEdit);
    auto* hl = new QVBoxLayout(head);
    m_PicWidEditPage = new ZTFacePicWidget(head);
    m_PicWidEditPage->setFixedSize(150, 154);
    hl->addWidget(m_PicWidEditPage);
    m_pBtnChangeHead = new QPushButton(head);
    m_pBtnChangeHead->setMinimumSize(100, 25);
    hl->addWidget(m_pBtnChangeHead);
    eg->addWidget(head, 0, 2, 6, 1);
    el->addLayout(eg);
    el->addWidget(caption(1359, pageEdit));
    m_pAddPicEditPage = new ztPicSelwidget(pageEdit);
    m_pAddPicEditPage->setFixedHeight(200);
    el->addWidget(m_pAddPicEditPage);
    m_pBtnSaveEditPage = new QPushButton(pageEdit);
    m_pBtnSaveEditPage->setMinimumSize(100, 25);
    el->addWidget(m_pBtnSaveEditPage, 0, Qt::AlignHCenter);
    return pageEdit;
}

ZTRepeatVisitorsDetailInfomation::ZTRepeatVisitorsDetailInfomation(QWidget* parent)
    : Widget_DialogBase(parent), ui(new Ui::ZTRepeatVisitorsDetailInfomation)
{
    ui->setupUi(this);
    init();
    CreateConnect();
}

ZTRepeatVisitorsDetailInfomation::~ZTRepeatVisitorsDetailInfomation()
{
    m_pWaitBox->close();
    delete ui;
}

void ZTRepeatVisitorsDetailInfomation::init()
{
    setFixedSize(900, 750);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    m_pWaitBox = new ZtWaitBox(this, 60000);
    ui->m_pComboSexEditPage->addItem(LoadStringFromID(1017));
    ui->m_pComboSexEditPage->addItem(LoadStringFromID(1018));
    ui->m_pBtnModifyStrangerPage->setText(LoadStringFromID(815));
    ui->m_pBtnChangeHead->setText(LoadStringFromID(kTextChangeHead));
    ui->m_pBtnSaveEditPage->setText(LoadStringFromID(224));
    ui->m_DetailPage->setName(LoadStringFromID(494));
    ui->m_DetailPage->setObjectName(QStringLiteral("DetailPage"));
    ui->m_EditPage->setName(LoadStringFromID(1010));
    ui->m_EditPage->setObjectName(QStringLiteral("EditPage"));
    ui->m_DetailPage->hideClose();
    ui->m_EditPage->hideClose();
    ui->m_pLineAgeEditPage->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("^([0-1][0-9][0-9])|([2][0-4][0-9])|([2][5][0-5])|([0-9][0-9])$")),
        ui->m_pLineAgeEditPage));
    ui->m_StackDetailAndEdit->setCurrentIndex(0);
    setLook(ui->m_DetailPage, ui->m_EditPage);
    ui->m_StackMatchedAndSnaped->setCurrentIndex(0);
}

void ZTRepeatVisitorsDetailInfomation::CreateConnect()
{
    connect(ui->m_DetailPage, &ZTFaceDevBtn::btnClicked, this, &ZTRepeatVisitorsDetailInfomation::OnDetailPageClick);
    connect(ui->m_EditPage, &ZTFaceDevBtn::btnClicked, this, &ZTRepeatVisitorsDetailInfomation::OnEditPageClick);
    connect(ui->m_pBtnModifyStrangerPage, &QPushButton::clicked, this,
            &ZTRepeatVisitorsDetailInfomation::OnBtnModifyStrangerClick);
    connect(ui->m_pBtnChangeHead, &QPushButton::clicked, this, &ZTRepeatVisitorsDetailInfomation::OnBtnChangeHeadClick);
    connect(ui->m_pBtnSaveEditPage, &QPushButton::clicked, this, &ZTRepeatVisitorsDetailInfomation::OnBtnSaveClick);
    connect(ui->m_pAddPicEditPage, &ztPicSelwidget::AddPicFinish, this, &ZTRepeatVisitorsDetailInfomation::OnAddPinFinish);
    connect(ui->m_pAddPicEditPage, &ztPicSelwidget::DelPicFinish, this, &ZTRepeatVisitorsDetailInfomation::OnDelPicFinish);
}

void ZTRepeatVisitorsDetailInfomation::updateInfo(ZTRepeatVisitorsObj* visitor, DeviceIteminfo* device, bool matched)
{
    if (!visitor || !device)
        return;
    setFixedSize(900, 750);
    if (m_pDevice)
        if (auto* hub = qobject_cast<FaceOperateObj*>(m_pDevice->m_pFaceObj)) {
            disconnect(hub, &FaceOperateObj::Req_Failed, this, &ZTRepeatVisitorsDetailInfomation::On_Req_Failed_Slot);
            disconnect(hub, &FaceOperateObj::RepeatVisitor_rsp, this,
                       &ZTRepeatVisitorsDetailInfomation::RepeatVisitor_rspSlot);
        }
    m_pDevice = device;
    m_pVisitor = visitor;
    if (auto* hub = qobject_cast<FaceOperateObj*>(device->m_pFaceObj)) {
        connect(hub, &FaceOperateObj::Req_Failed, this, &ZTRepeatVisitorsDetailInfomation::On_Req_Failed_Slot,
                Qt::UniqueConnection);
        connect(hub, &FaceOperateObj::RepeatVisitor_rsp, this, &ZTRepeatVisitorsDetailInfomation::RepeatVisitor_rspSlot,
                Qt::UniqueConnection);
    }
    m_EditFaceInfo = visitor->m_FaceInfo;
    m_CurSnapInfo = visitor->m_SnapInfo;
    ui->m_StackMatchedAndSnaped->setCurrentIndex(matched ? 0 : 1);
    if (matched) {
        setSnapedFaceInfo(m_CurSnapInfo);
        setMatchedFaceInfo(m_EditFaceInfo);
        getExtraFaces(visitor);
    } else {
        ui->m_EditPage->hide();
        setFixedSize(440, 750);
        setSnapedFaceInfo(m_CurSnapInfo);
    }
}

ztChannelData* ZTRepeatVisitorsDetailInfomation::GetChByObj(QJsonObject record)
{
    if (!m_pDevice)
        return nullptr;
    QList<ztChannelData*> chs;
    Model_ServiceLocator::getGroupModel()->getChsForDev(quint64(m_pDevice->m_ID), chs,
                                                       record.value(QStringLiteral("Chn")).toInt());
    return chs.isEmpty() ? nullptr : chs.first();
}

void ZTRepeatVisitorsDetailInfomation::setSnapedFaceInfo(QJsonObject record)
{
    // A channel no longer in the tree has no name to show: the field stays empty.
    ztChannelData* ch = GetChByObj(record);
    const QString chName = ch ? Model_ServiceLocator::getChName(ch) : QString();
    ui->m_pLineChannel->setText(chName);
    ui->m_pLineChannelSnaped->setText(chName);
    const QString start = utcText(record.value(QStringLiteral("StartTime")));
    const QString end = utcText(record.value(QStringLiteral("EndTime")));
    ui->m_pLineStartTime->setText(start);
    ui->m_pLineStartTimeSnaped->setText(start);
    ui->m_pLineEndTime->setText(end);
    ui->m_pLineEndTimeSnaped->setText(end);
    const QString score = similarityText(record);
    ui->m_pLineScore->setText(score);
    ui->m_pLineScoreSnaped->setText(score);
    if (m_pVisitor) {
        ui->m_pLineFaceId->setText(QString::number(m_pVisitor->m_nSnapId));
        ui->m_pLineAlarm->setText(LoadStringFromID(m_pVisitor->m_nListType == 0 ? kTextAllow : kTextDeny));
    }
    const QByteArray face = unbase64(record.value(QStringLiteral("FaceImage")));
    const QByteArray scene = unbase64(record.value(QStringLiteral("Background")));
    for (ZTFacePicWidget* w : {ui->m_PicSnaped, ui->m_PicSnapedStrangerPage}) {
        w->setPicData(face);
        w->update();
    }
    for (ZTFacePicWidget* w : {ui->m_PicSnapedBody, ui->m_PicSnapedBodyStrangerPage}) {
        w->setPicData(scene);
        w->update();
    }
}

void ZTRepeatVisitorsDetailInfomation::setMatchedFaceInfo(QJsonObject record)
{
    // All 64 bits: a double would take a large group id for its neighbour.
    qint64 grp = -1;
    if (jsonId(record.value(QStringLiteral("GrpId")), &grp) && m_pDevice && m_pDevice->m_FaceGroups.contains(grp))
        ui->m_pLineGroup->setText(m_pDevice->m_FaceGroups.value(grp).value(QStringLiteral("Name")).toString());
    else
        ui->m_pLineGroup->clear();
    const struct {
        const char* key;
        QLineEdit* detail;
        QLineEdit* edit;
    } texts[] = {
        {"Name", ui->m_pLineName, ui->m_pLineNameEditPage},
        {"Country", ui->m_pLineCountry, ui->m_pLineCountryEditPage},
        {"Nation", ui->m_pLineNationality, ui->m_pLineNationalityEditPage},
        {"NativePlace", ui->m_pLineNativePlace, ui->m_pLineNativePlaceEditPage},
        {"IdCode", ui->m_pLineIdCode, ui->m_pLineIdCodeEditPage},
        {"Job", ui->m_pLineOccupation, ui->m_pLineOccupationEditPage},
        {"Phone", ui->m_pLinePhoneNum, ui->m_pLinePhoneNumEditPage},
        {"Email", ui->m_pLineEmail, ui->m_pLineEmailEditPage},
        {"Domicile", ui->m_pLineResidence, ui->m_pLineResidenceEditPage},
        {"Remark", ui->m_pLineRemark, ui->m_pLineRemarkEditPage},
    };
    for (const auto& t : texts) {
        const QString v = record.value(QLatin1String(t.key)).toString();
        t.detail->setText(v);
        t.edit->setText(v);
    }
    const QString age = QString::number(record.value(QStringLiteral("Age")).toInt());
    ui->m_pLineAge->setText(age);
    ui->m_pLineAgeEditPage->setText(age);
    const QByteArray head = unbase64(record.value(QStringLiteral("Image1")));
    for (ZTFacePicWidget* w : {ui->m_PicMatched, ui->m_PicWidEditPage}) {
        w->setPicData(head);
        w->update();
    }
    const QJsonValue sex = record.value(QStringLiteral("Sex"));
    if (sex.isDouble() && (sex.toInt() == 0 || sex.toInt() == 1)) {
        ui->m_pLineSex->setText(LoadStringFromID(sex.toInt() == 0 ? 1017 : 1018));
        ui->m_pComboSexEditPage->setCurrentIndex(sex.toInt());
    }
}

void ZTRepeatVisitorsDetailInfomation::send(const ZtFaceRequest& kind, const QJsonObject& request)
{
    DeviceIteminfo* d = m_pDevice;
    if (!d)
        return;
    if (auto* hub = qobject_cast<FaceOperateObj*>(d->m_pFaceObj))
        hub->sendFaceRequest(d, QLatin1String(kind.path), request, kind.index);
}

void ZTRepeatVisitorsDetailInfomation::getExtraFaces(ZTRepeatVisitorsObj* visitor)
{
    if (!visitor)
        return;
    send(ZtFaceRequests::VisitorDetailExtraGet,
         FaceApiMessage::make(QStringLiteral("AI_getExtraFaces"), QLatin1String(kExtraTag),
                              ztJsonWithId(QJsonObject{{QStringLiteral("WithImage"), 1}, {QStringLiteral("WithFeature"), 0}},
                                           QStringLiteral("FaceId"), visitor->m_nFaceId)));
}

void ZTRepeatVisitorsDetailInfomation::showExtraFaces()
{
    ui->m_AddPic->RepeatAddPicWidget(m_ExtraFaces, 1, m_pDevice, nullptr);
    ui->m_pAddPicEditPage->RepeatAddPicWidget(m_ExtraFaces, 2, m_pDevice, m_pVisitor);
}

void ZTRepeatVisitorsDetailInfomation::parseRepeatDetailObj_GetExtraFaces(QJsonObject data)
{
    // The count sizes the list (missing entries show as empty tiles), but
    // never beyond what the strip can hold.
    const int n = qMin(data.value(QStringLiteral("Count")).toInt(), kMaxExtraFaces);
    const QJsonArray items = data.value(QStringLiteral("ExtFaceInfo")).toArray();
    QList<QJsonObject> list;
    for (int i = 0; i < n; ++i)
        list << (i < items.size() ? items.at(i).toObject() : QJsonObject());
    m_ExtraFaces = list;
    showExtraFaces();
}

void ZTRepeatVisitorsDetailInfomation::OnAddPinFinish()
{
    m_ExtraFaces += ui->m_pAddPicEditPage->m_listAddExtraFaces;
    showExtraFaces();
    ui->m_pAddPicEditPage->m_listAddExtraFaces.clear();
    getExtraFaces(m_pVisitor);
}

void ZTRepeatVisitorsDetailInfomation::OnDelPicFinish()
{
    const int i = m_ExtraFaces.indexOf(ui->m_pAddPicEditPage->m_delExtraFace);
    if (i >= 0)
        m_ExtraFaces.removeAt(i);
    showExtraFaces();
    ui->m_pAddPicEditPage->stopWaitForDialg();
}

void ZTRepeatVisitorsDetailInfomation::OnDetailPageClick()
{
    if (m_bMatched)
        setFixedSize(900, 750);
    ui->m_StackDetailAndEdit->setCurrentIndex(0);
    setLook(ui->m_DetailPage, ui->m_EditPage);
}

void ZTRepeatVisitorsDetailInfomation::OnEditPageClick()
{
    if (m_bMatched)
        setFixedSize(800, 600);
    ui->m_StackDetailAndEdit->setCurrentIndex(1);
    setLook(ui->m_EditPage, ui->m_DetailPage);
}

void ZTRepeatVisitorsDetailInfomation::OnBtnChangeHeadClick()
{
    QPointer<ZTRepeatVisitorsDetailInfomation> self(this);
    auto* choice = new AddOptionDialog(nullptr);
    Dialog_Base frame(choice, LoadStringFromID(628), nullptr, true, 0);
    frame.activateWindow();
    frame.raise();
    const int result = frame.exec();
    const int option = choice->m_nOption;
    if (!self || result != 1)
        return;
    QList<QJsonObject> pictures;
    if (option == 0)
        selPicByLocal(pictures);
    else if (option == 1) {
        if (!selPicByDevCapture(pictures))
            return;
    } else
        return;
    if (!self || pictures.size() != 1)
        return;
    // Only the edited record takes the picture; the visitor's library record
    // follows when the device has accepted the modify.
    const QString image = pictures.first().value(QStringLiteral("Image1")).toString();
    m_EditFaceInfo.insert(QStringLiteral("Image1"), image);
    ui->m_PicWidEditPage->setPicData(QByteArray::fromBase64(image.toLatin1()));
    ui->m_PicWidEditPage->update();
}

void ZTRepeatVisitorsDetailInfomation::selPicByLocal(QList<QJsonObject>& out)
{
    ZTFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_directory = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString filter;
    for (const char* suffix : {"jpg", "jpeg", "png"})
        filter += QStringLiteral("*.") + QLatin1String(suffix) + QLatin1Char(' ');
    dialog.m_nameFilter = filter;
    QPointer<ZTRepeatVisitorsDetailInfomation> self(this);
    dialog.showDialog();
    if (!self)
        return;
    if (dialog.m_selectedFiles.size() != 1) {
        Msg().warning(LoadStringFromID(1280));
        return;
    }
    QFile file(dialog.m_selectedFiles.first());
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(kMaxHeadFileBytes + 1);
    QImage image;
    if (bytes.size() > kMaxHeadFileBytes ||
        !zt::decodeBoundedPicture(bytes, zt::PictureJpeg | zt::PicturePng, kHeadBound, &image)) {
        Msg().warning(LoadStringFromID(1280));
        return;
    }
    out.append(QJsonObject{{QStringLiteral("Image1"), QString::fromLatin1(bytes.toBase64())}});
}

bool ZTRepeatVisitorsDetailInfomation::selPicByDevCapture(QList<QJsonObject>& out)
{
    FaceEngineFlag engine;
    QList<QJsonObject> picked;
    if (!ZTRepeatSelSnapedFacePicDialog::pick(m_pDevice, 1, m_EditFaceInfo, false, this, picked))
        return true;
    if (picked.size() != 1) {
        Msg().warning(LoadStringFromID(1280));
        return false;
    }
    const QJsonObject& r = picked.first();
    const QJsonValue isFace = r.value(QStringLiteral("bFaceImage"));
    const bool image1 = isFace.isBool() && !isFace.toBool();
    out.append(QJsonObject{{QStringLiteral("Image1"), r.value(image1 ? QStringLiteral("Image1") : QStringLiteral("FaceImage"))}});
    return true;
}

void ZTRepeatVisitorsDetailInfomation::OnBtnModifyStrangerClick()
{
    auto* groups = new ZTRepeatVisitorsAddGroupDialog(m_pDevice, this);
    Dialog_Base frame(groups, LoadStringFromID(kTextChooseGroup), nullptr, true, 0);
    frame.activateWindow();
    QPointer<ZTRepeatVisitorsAddGroupDialog> g(groups);
    if (frame.exec() == 1 && g && g->m_nChoice == 1)
        m_nGroupId = g->m_nSelGroupId;
    if (m_nGroupId == -1)
        return;
    ui->m_PicWidEditPage->setPicData(unbase64(m_CurSnapInfo.value(QStringLiteral("FaceImage"))));
    ui->m_PicWidEditPage->update();
    setFixedSize(800, 550);
    ui->m_StackDetailAndEdit->setCurrentIndex(1);
    setLook(ui->m_EditPage, ui->m_DetailPage);
    ui->m_pBtnChangeHead->setEnabled(false);
    ui->m_pAddPicEditPage->setBtn(true);
    ui->m_DetailPage->hide();
    ui->m_EditPage->hide();
    m_nSaveMode = 1;
}

QJsonObject ZTRepeatVisitorsDetailInfomation::editFields() const
{
    QJsonObject o;
    o.insert(QStringLiteral("Name"), ui->m_pLineNameEditPage->text());
    o.insert(QStringLiteral("Age"), ui->m_pLineAgeEditPage->text().toInt());
    o.insert(QStringLiteral("Sex"), ui->m_pComboSexEditPage->currentIndex());
    o.insert(QStringLiteral("Country"), ui->m_pLineCountryEditPage->text());
    o.insert(QStringLiteral("Nation"), ui->m_pLineNationalityEditPage->text());
    o.insert(QStringLiteral("NativePlace"), ui->m_pLineNativePlaceEditPage->text());
    o.insert(QStringLiteral("IdCode"), ui->m_pLineIdCodeEditPage->text());
    o.insert(QStringLiteral("Job"), ui->m_pLineOccupationEditPage->text());
    o.insert(QStringLiteral("Phone"), ui->m_pLinePhoneNumEditPage->text());
    o.insert(QStringLiteral("Email"), ui->m_pLineEmailEditPage->text());
    o.insert(QStringLiteral("Domicile"), ui->m_pLineResidenceEditPage->text());
    o.insert(QStringLiteral("Remark"), ui->m_pLineRemarkEditPage->text());
    return o;
}

void ZTRepeatVisitorsDetailInfomation::OnBtnSaveClick()
{
    if (m_nSaveMode == 1) {
        OnAddFaceReq();
        return;
    }
    // Taken from the record itself, not copied member by member: a 64-bit
    // id copied into another Qt 5 object is kept only as a double.
    QJsonObject rec = m_EditFaceInfo;
    QStringList carried{QStringLiteral("GrpId"), QStringLiteral("Chn"), QStringLiteral("Id"), QStringLiteral("Image1")};
    if (m_EditFaceInfo.contains(QStringLiteral("Feature")))
        carried << QStringLiteral("Feature") << QStringLiteral("FtVersion");
    for (const QString& key : m_EditFaceInfo.keys())
        if (!carried.contains(key))
            rec.remove(key);
    for (int i = 0; i < 4; ++i)
        if (!rec.contains(carried.at(i)))
            rec.insert(carried.at(i), QJsonValue(QJsonValue::Null));
    const QJsonObject fields = editFields();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        rec.insert(it.key(), it.value());
    m_EditFaceInfo = rec;
    send(ZtFaceRequests::VisitorDetailFaceModify,
         FaceApiMessage::make(QStringLiteral("AI_modifyFaces"), QLatin1String(kModifyTag),
                              QJsonObject{{QStringLiteral("FaceInfo"), QJsonArray{rec}}}));
    startWaitForDialg(nullptr);
}

void ZTRepeatVisitorsDetailInfomation::OnAddFaceReq()
{
    QJsonObject rec = ztJsonWithId(editFields(), QStringLiteral("GrpId"), m_nGroupId);
    rec.insert(QStringLiteral("Image1"), m_CurSnapInfo.value(QStringLiteral("FaceImage")).toString());
    m_EditFaceInfo = rec;
    send(ZtFaceRequests::VisitorDetailFaceAdd,
         FaceApiMessage::make(QStringLiteral("AI_addFaces"), QLatin1String(kAddTag),
                              QJsonObject{{QStringLiteral("FaceInfo"), QJsonArray{rec}}}));
    startWaitForDialg(nullptr);
}

void ZTRepeatVisitorsDetailInfomation::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void ZTRepeatVisitorsDetailInfomation::stopWaitForDialg()
{
    m_pWaitBox->close();
}

void ZTRepeatVisitorsDetailInfomation::On_Req_Failed_Slot(const QString& msgId)
{
    // Only a failure of its own requests ends its wait (the hub carries others').
    if (msgId != QLatin1String(kExtraTag) && msgId != QLatin1String(kModifyTag) && msgId != QLatin1String(kAddTag))
        return;
    stopWaitForDialg();
}

void ZTRepeatVisitorsDetailInfomation::closeDialogSlot()
{
    emit doneRequest(ResultType_Done, nullptr);
    stopWaitForDialg();
}

void ZTRepeatVisitorsDetailInfomation::RepeatVisitor_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString tag = data.value(QStringLiteral("MsgId")).toString();
    if (tag == QLatin1String(kExtraTag))
        parseRepeatDetailObj_GetExtraFaces(data);
    else if (tag == QLatin1String(kModifyTag))
        parseRepeatDetailObj_ModifyFaces(data);
    else if (tag == QLatin1String(kAddTag))
        parseRepeatDetailObj_AddFaces(data);
}

void ZTRepeatVisitorsDetailInfomation::parseRepeatDetailObj_ModifyFaces(QJsonObject data)
{
    if (firstResult(data) != 0) {
        Msg().error(LoadStringFromID(1020));
    } else {
        Msg().success(LoadStringFromID(1281));
        if (m_pVisitor)
            m_pVisitor->m_FaceInfo = m_EditFaceInfo;
        setSnapedFaceInfo(m_CurSnapInfo);
        setMatchedFaceInfo(m_EditFaceInfo);
    }
    stopWaitForDialg();
}

void ZTRepeatVisitorsDetailInfomation::parseRepeatDetailObj_AddFaces(QJsonObject data)
{
    QPointer<ZTRepeatVisitorsDetailInfomation> self(this);
    if (firstResult(data) != 0) {
        Msg().error(LoadStringFromID(1283));
        stopWaitForDialg();
        return;
    }
    Msg().success(LoadStringFromID(1282));
    m_nSaveMode = -1;
    setSnapedFaceInfo(m_CurSnapInfo);
    setMatchedFaceInfo(m_EditFaceInfo);
    // All 64 bits: a library face id above 2^31 stays this face's.
    QJsonValue idv = data.value(QStringLiteral("Id")).toArray().at(0);
    if (idv.isUndefined())
        idv = data.value(QStringLiteral("FaceInfo")).toArray().at(0).toObject().value(QStringLiteral("Id"));
    qint64 id = -1;
    jsonId(idv, &id);
    m_EditFaceInfo = ztJsonWithId(m_EditFaceInfo, QStringLiteral("Id"), id);
    if (m_pVisitor) {
        m_pVisitor->m_nFaceId = id;
        m_pVisitor->m_bStranger = false;
        m_pVisitor->m_FaceInfo = m_EditFaceInfo;
        m_pVisitor->m_SnapInfo = m_CurSnapInfo;
        emit SaveFinshed(m_pVisitor);
    }
    if (self)
        stopWaitForDialg();
}
