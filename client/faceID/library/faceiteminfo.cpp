#include "faceiteminfo.h"
#include "facerequests.h"
#include "ztdebuglog.h"
#include "ztreplyresult.h"

#include "addfacetogrpwidget.h"
#include "addoptiondialog.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "facereplyroute.h"
#include "ztjsontext.h"
#include "model_msghelper.h"
#include "seldevfacepicdialog.h"
#include "ztappsettings.h"
#include "ztattendancefaceimagewidget.h"
#include "ztequipmentmodel.h"
#include "model_servicelocator.h"
#include "ztboundedpicture.h"
#include "ztcomparepicwidget.h"
#include "ztfacepicwidget.h"
#include "ztitemdelegate.h"
#include "ztxpcombobox.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A record's "Id" as the device wrote it, or -1 when it is no whole number
// (a fraction or a number past the range names no face or picture).
qint64 recordId(const QJsonObject& o, const char* key = "Id")
{
    qint64 id = -1;
    return faceIdOf(o.value(QLatin1String(key)), &id) ? id : -1;
}

const char kGetById[] = "FaceItemInfo_getAddedFacesById_VMS";
const char kAddFaces[] = "FaceItemInfo_addFaces_VMS";
const char kModifyFaces[] = "FaceItemInfo_modifyFaces_VMS";
const char kAddExtra[] = "FaceItemInfo_addExtraFaces_VMS";
const char kDelExtra[] = "FaceItemInfo_deleteExtraFaces_VMS";
const char kGetExtra[] = "FaceItemInfo_getExtraFaces_VMS";

// A local face picture larger than this in pixels is not decoded.
const zt::PictureBound kLocalPictureBound{7680, 4320, 7680LL * 4320, 0};

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QString unknownOr(const QJsonValue& v, const QString& text)
{
    return v.toInt() == -1 ? LoadStringFromID(10278) : text;
}

QByteArray picBytes(const QJsonValue& v)
{
    return QByteArray::fromBase64(v.toString().toLatin1());
}

void showPicture(ZTFacePicWidget* box, const QByteArray& bytes)
{
    box->setPicData(bytes);
    box->update();
}

} // namespace

FaceItemInfo::FaceItemInfo(int mode, DeviceIteminfo* device, const QJsonObject& record, QWidget* parent)
    : Widget_DialogBase(parent), m_record(record), m_pDevice(device), m_nMode(mode)
{
    setObjectName(QStringLiteral("FaceItemInfo"));
    buildForm();
    Init();
    CreatConnection();
}

FaceItemInfo::~FaceItemInfo() = default;

void FaceItemInfo::showEvent(QShowEvent* event)
{
    Widget_DialogBase::showEvent(event);
    // Adding or modifying, the person is named first; Enter saves.
    if ((m_nMode == ModifyMode || m_nMode == AddMode) && !event->spontaneous()) {
        // Only now in its frame: a default set before the frame took the
        // content is lost, and the frame would pick its first button.
        m_BtnOK->setDefault(true);
        QTimer::singleShot(0, m_EdtName, [edit = m_EdtName] { edit->setFocus(Qt::OtherFocusReason); });
    }
}

void FaceItemInfo::buildForm()
{
    resize(1047, 599);
    auto* main = new QHBoxLayout(this);

    // The alarm record.
    m_LeftWidget = new QWidget(this);
    m_LeftWidget->setObjectName(QStringLiteral("m_LeftWidget"));
    auto* left = new QVBoxLayout(m_LeftWidget);
    m_pSnapInfoLab = label(m_LeftWidget, "m_pSnapInfoLab");
    left->addWidget(m_pSnapInfoLab);
    auto* grid = new QGridLayout;
    m_LabSnapPic = new ZTFacePicWidget(m_LeftWidget);
    m_LabSnapPic->setObjectName(QStringLiteral("m_LabSnapPic"));
    m_LabSnapPic->setFixedSize(150, 130);
    grid->addWidget(m_LabSnapPic, 0, 0, 6, 2);
    struct Row {
        QLabel** caption;
        QLabel** value;
        const char* captionName;
        const char* valueName;
    };
    const Row rows[] = {
        {&m_pSnapDevLab, &m_LabSnapDev, "m_pSnapDevLab", "m_LabSnapDev"},
        {&m_pSnapChLab, &m_LabSnapCh, "m_pSnapChLab", "m_LabSnapCh"},
        {&m_pStartTimeLab, &m_LabSnapStartTime, "m_pStartTimeLab", "m_LabSnapStartTime"},
        {&m_pEndTimeLab, &m_LabSnapEndTime, "m_pEndTimeLab", "m_LabSnapEndTime"},
        {&m_pFaceId, &m_LabFaceId, "m_pFaceId", "m_LabFaceId"},
        {&m_pCapType, &m_LabCapType, "m_pCapType", "m_LabCapType"},
        {&m_LabGender, &m_LabSnapGender, "m_LabGender", "m_LabSnapGender"},
        {&m_AlarmPolicyLab, &m_LabAlarmPolicy, "m_AlarmPolicyLab", "m_LabAlarmPolicy"},
        {&m_LabAge, &m_LabSnapAge, "m_LabAge", "m_LabSnapAge"},
        {&m_SimilarityLab, &m_LabSimilarity, "m_SimilarityLab", "m_LabSimilarity"},
        {&m_LabGlasses, &m_LabSnapGlasses, "m_LabGlasses", "m_LabSnapGlasses"},
        {&m_LabMask, &m_LabSnapMask, "m_LabMask", "m_LabSnapMask"},
        {&m_LabExpression, &m_LabSnapExpression, "m_LabExpression", "m_LabSnapExpression"},
    };
    int r = 0;
    for (const Row& row : rows) {
        *row.caption = label(m_LeftWidget, row.captionName);
        *row.value = label(m_LeftWidget, row.valueName);
        grid->addWidget(*row.caption, r, 2);
        grid->addWidget(*row.value, r, 3);
        ++r;
    }
    left->addLayout(grid);
    m_LabBackPic = new ZTFacePicWidget(m_LeftWidget);
    m_LabBackPic->setObjectName(QStringLiteral("m_LabBackPic"));
    m_LabBackPic->setFixedSize(450, 230);
    left->addWidget(m_LabBackPic);
    auto* addRow = new QHBoxLayout;
    addRow->addStretch();
    m_BtnAddTo = button(m_LeftWidget, "m_BtnAddTo");
    m_BtnExitAdd = button(m_LeftWidget, "m_BtnExitAdd");
    addRow->addWidget(m_BtnAddTo);
    addRow->addWidget(m_BtnExitAdd);
    left->addLayout(addRow);
    left->addStretch();
    main->addWidget(m_LeftWidget);

    // The library face.
    m_RightWidget = new QWidget(this);
    m_RightWidget->setObjectName(QStringLiteral("m_RightWidget"));
    m_RightWidget->setMinimumWidth(520);
    auto* right = new QVBoxLayout(m_RightWidget);
    m_LabTitleTip = label(m_RightWidget, "m_LabTitleTip");
    right->addWidget(m_LabTitleTip);
    auto* form = new QGridLayout;
    m_Labgrp = label(m_RightWidget, "m_Labgrp");
    m_LabGroup = label(m_RightWidget, "m_LabGroup");
    form->addWidget(m_Labgrp, 0, 0);
    form->addWidget(m_LabGroup, 0, 1);
    m_pNameLab = label(m_RightWidget, "m_pNameLab");
    m_EdtName = edit(m_RightWidget, "m_EdtName");
    m_pSexLab = label(m_RightWidget, "m_pSexLab");
    m_ComSex = new ZTXPComboBox(m_RightWidget);
    m_ComSex->setObjectName(QStringLiteral("m_ComSex"));
    m_pAgeLab = label(m_RightWidget, "m_pAgeLab");
    m_EdtAge = edit(m_RightWidget, "m_EdtAge");
    m_pCountryLab = label(m_RightWidget, "m_pCountryLab");
    m_EdtCountry = edit(m_RightWidget, "m_EdtCountry");
    m_pNationLab = label(m_RightWidget, "m_pNationLab");
    m_EdtNation = edit(m_RightWidget, "m_EdtNation");
    m_pNativeLab = label(m_RightWidget, "m_pNativeLab");
    m_EdtNativePlace = edit(m_RightWidget, "m_EdtNativePlace");
    m_pPhoneLab = label(m_RightWidget, "m_pPhoneLab");
    m_EdtPhoneNum = edit(m_RightWidget, "m_EdtPhoneNum");
    m_pEmailLab = label(m_RightWidget, "m_pEmailLab");
    m_EdtEmail = edit(m_RightWidget, "m_EdtEmail");
    m_pIDCodeLab = label(m_RightWidget, "m_pIDCodeLab");
    m_EdtIdCode = edit(m_RightWidget, "m_EdtIdCode");
    m_pOccuLab = label(m_RightWidget, "m_pOccuLab");
    m_EdtOccupation = edit(m_RightWidget, "m_EdtOccupation");
    m_pDomiLab = label(m_RightWidget, "m_pDomiLab");
    m_EdtDomicile = edit(m_RightWidget, "m_EdtDomicile");
    m_pRemarkLab = label(m_RightWidget, "m_pRemarkLab");
    m_EdtRemark = edit(m_RightWidget, "m_EdtRemark");
    // Captions in even columns, fields beside them; the picture in column 4.
    auto pair = [form](QLabel* c, QWidget* f, int row, int col, int span) {
        form->addWidget(c, row, col);
        form->addWidget(f, row, col + 1, 1, span);
    };
    pair(m_pNameLab, m_EdtName, 1, 0, 1);
    pair(m_pSexLab, m_ComSex, 1, 2, 1);
    pair(m_pAgeLab, m_EdtAge, 2, 0, 1);
    pair(m_pCountryLab, m_EdtCountry, 2, 2, 1);
    pair(m_pNationLab, m_EdtNation, 3, 0, 1);
    pair(m_pNativeLab, m_EdtNativePlace, 3, 2, 1);
    pair(m_pPhoneLab, m_EdtPhoneNum, 4, 0, 1);
    pair(m_pEmailLab, m_EdtEmail, 4, 2, 1);
    pair(m_pIDCodeLab, m_EdtIdCode, 5, 0, 3);
    pair(m_pOccuLab, m_EdtOccupation, 6, 0, 3);
    pair(m_pDomiLab, m_EdtDomicile, 7, 0, 4);
    pair(m_pRemarkLab, m_EdtRemark, 8, 0, 4);
    m_LabMatchedPic = new ZTFacePicWidget(m_RightWidget);
    m_LabMatchedPic->setObjectName(QStringLiteral("m_LabMatchedPic"));
    m_LabMatchedPic->setFixedHeight(120);
    m_LabMatchedPic->setMinimumWidth(100);
    m_BtnBroswer = button(m_RightWidget, "m_BtnBroswer");
    auto* picColumn = new QVBoxLayout;
    picColumn->addWidget(m_LabMatchedPic);
    picColumn->addWidget(m_BtnBroswer);
    picColumn->addStretch();
    form->addLayout(picColumn, 1, 4, 6, 1);
    right->addLayout(form);
    m_AddImgLab = label(m_RightWidget, "m_AddImgLab");
    right->addWidget(m_AddImgLab);
    auto* strip = new QHBoxLayout;
    m_BtnAddImg = button(m_RightWidget, "m_BtnAddImg");
    m_BtnAddImg->setMinimumSize(120, 150);
    strip->addWidget(m_BtnAddImg);
    scrollArea = new QScrollArea(m_RightWidget);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setMinimumHeight(152);
    scrollArea->setWidgetResizable(true);
    m_WidgetImage = new ZTComparePicWidget;
    m_WidgetImage->setObjectName(QStringLiteral("m_WidgetImage"));
    m_WidgetImage->setMinimumHeight(150);
    scrollArea->setWidget(m_WidgetImage);
    strip->addWidget(scrollArea, 1);
    right->addLayout(strip, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_BtnRemove = button(m_RightWidget, "m_BtnRemove");
    m_BtnOK = button(m_RightWidget, "m_BtnOK");
    m_BtnModify = button(m_RightWidget, "m_BtnModify");
    m_BtnExitModify = button(m_RightWidget, "m_BtnExitModify");
    for (QPushButton* b : {m_BtnRemove, m_BtnOK, m_BtnModify, m_BtnExitModify})
        buttons->addWidget(b);
    right->addLayout(buttons);
    main->addWidget(m_RightWidget, 1);
}

void FaceItemInfo::Init()
{
    if (m_pDevice)
        m_pFaceObj = qobject_cast<FaceOperateObj*>(m_pDevice->m_pFaceObj);
    m_BtnRemove->hide();
    m_pFaceId->hide();
    m_LabFaceId->hide();
    m_EdtAge->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("^([0-1][0-9][0-9])|([2][0-4][0-9])|([2][5][0-5])|([0-9][0-9])$"), Qt::CaseSensitive,
                QRegExp::RegExp),
        m_EdtAge));
    translateLanguage();
    m_ComSex->setCurrentIndex(0);
    // The shared style sheet styles the dialog's buttons by this name.
    for (QPushButton* b : {m_BtnAddTo, m_BtnExitAdd, m_BtnBroswer, m_BtnAddImg, m_BtnRemove, m_BtnOK, m_BtnModify,
                           m_BtnExitModify})
        b->setObjectName(QStringLiteral("tablebtn"));
    if (m_nMode == ShowFaceMode)
        m_WidgetImage->setType(5);
}

void FaceItemInfo::translateLanguage()
{
    m_pSnapInfoLab->setText(LoadStringFromID(1026));
    m_pSnapDevLab->setText(LoadStringFromID(1027));
    m_pSnapChLab->setText(LoadStringFromID(1028));
    m_pStartTimeLab->setText(LoadStringFromID(1029));
    m_pEndTimeLab->setText(LoadStringFromID(1417));
    m_pCapType->setText(LoadStringFromID(1418));
    m_LabGender->setText(LoadStringFromID(1463));
    m_AlarmPolicyLab->setText(LoadStringFromID(1030));
    m_LabAge->setText(LoadStringFromID(1464));
    m_SimilarityLab->setText(LoadStringFromID(796));
    m_LabGlasses->setText(LoadStringFromID(1466));
    m_LabMask->setText(LoadStringFromID(1465));
    m_LabExpression->setText(LoadStringFromID(1467));
    m_BtnAddTo->setText(LoadStringFromID(1031));
    m_BtnExitAdd->setText(LoadStringFromID(1032));
    m_LabTitleTip->setText(LoadStringFromID(1033));
    m_Labgrp->setText(LoadStringFromID(1034));
    m_pNameLab->setText(LoadStringFromID(761));
    m_pSexLab->setText(LoadStringFromID(1035));
    m_pAgeLab->setText(LoadStringFromID(1036));
    m_pCountryLab->setText(LoadStringFromID(1037));
    m_pNationLab->setText(LoadStringFromID(1038));
    m_pNativeLab->setText(LoadStringFromID(1039));
    m_pPhoneLab->setText(LoadStringFromID(1040));
    m_pEmailLab->setText(LoadStringFromID(907));
    m_pIDCodeLab->setText(LoadStringFromID(1041));
    m_pOccuLab->setText(LoadStringFromID(1042));
    m_pDomiLab->setText(LoadStringFromID(1043));
    m_pRemarkLab->setText(LoadStringFromID(1044));
    m_ComSex->clear();
    m_ComSex->addItem(LoadStringFromID(1017));
    m_ComSex->addItem(LoadStringFromID(1018));
    m_BtnBroswer->setText(LoadStringFromID(1045));
    m_AddImgLab->setText(LoadStringFromID(1046));
    m_BtnAddImg->setText(LoadStringFromID(767));
    m_BtnRemove->setText(LoadStringFromID(1047));
    m_BtnOK->setText(LoadStringFromID(754));
    m_BtnModify->setText(LoadStringFromID(140));
    m_BtnExitModify->setText(LoadStringFromID(m_nMode == ModifyMode ? 755 : 1032));
}

void FaceItemInfo::CreatConnection()
{
    connect(m_BtnOK, &QPushButton::clicked, this, &FaceItemInfo::OnBtnOKClicked);
    connect(m_BtnModify, &QPushButton::clicked, this, &FaceItemInfo::OnBtnModifyClicked);
    connect(m_BtnExitModify, &QPushButton::clicked, this, &FaceItemInfo::OnBtnExitClicked);
    connect(m_BtnExitAdd, &QPushButton::clicked, this, &FaceItemInfo::OnBtnExitClicked);
    connect(m_BtnAddTo, &QPushButton::clicked, this, &FaceItemInfo::OnBtnAddToClicked);
    connect(m_BtnRemove, &QPushButton::clicked, this, &FaceItemInfo::OnBtnRemoveClicked);
    connect(m_BtnAddImg, &QPushButton::clicked, this, &FaceItemInfo::OnBtnAddImgClicked);
    connect(m_BtnBroswer, &QPushButton::clicked, this, &FaceItemInfo::OnBtnBrowserClicked);
    if (m_pFaceObj)
        connect(m_pFaceObj, &FaceOperateObj::FaceItemInfo_Req, this, &FaceItemInfo::FaceItemInfoDialogSlot);
    // The dialog's device deleted: nothing of it may be used any more.
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
        const quint64 id = m_pDevice ? quint64(m_pDevice->m_ID) : 0;
        connect(devices, &ZTEquipmentModel::delDevForVMSOpReq, this, [this, id](quint64 gone) {
            if (gone != id)
                return;
            if (m_pFaceObj)
                disconnect(m_pFaceObj, nullptr, this, nullptr);
            m_pFaceObj = nullptr;
            m_pDevice = nullptr;
            emit doneRequest(ResultType_Cancel, nullptr);
        });
    }
}

QList<QWidget*> FaceItemInfo::personFields() const
{
    return {m_EdtName,   m_ComSex,    m_EdtAge,        m_EdtCountry,  m_EdtNation,   m_EdtNativePlace,
            m_EdtPhoneNum, m_EdtEmail, m_EdtIdCode, m_EdtOccupation, m_EdtDomicile, m_EdtRemark};
}

// --- transport and replies ---------------------------------------------------------------

void FaceItemInfo::send(const QString& msgType, const QString& msgId, const ZtFaceRequest& request,
                        const QJsonObject& data)
{
    // The hub's one transport rule: HTTP API where the device has it, else
    // its face-parameter session.
    if (!m_pDevice || !m_pFaceObj)
        return;
    m_pFaceObj->sendFaceRequest(m_pDevice, QLatin1String(request.path),
                                FaceApiMessage::makeTopLevelId(msgType, msgId, data), request.index);
}

void FaceItemInfo::FaceItemInfoDialogSlot(const QJsonObject& reply, DeviceIteminfo* device)
{
    Q_UNUSED(device)
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    qCDebug(ztDebugLog) << "face item reply" << msgId << "result" << ReplyResult::read(data).code;
    if (msgId == QLatin1String(kGetById)) {
        InitdetailsInfo(data);
    } else if (msgId == QLatin1String(kAddFaces) || msgId == QLatin1String(kModifyFaces)) {
        // One face was sent: "failed", no "Result" or a code other than 0 for it is no success.
        const ReplyResult result = ReplyResult::read(data);
        if (!ReplyResult::failedWord(reply) && result.ok() && (!result.isArray || result.entryOk(0))) {
            emit doneRequest(ResultType_Done, nullptr);
            return;
        }
        Msg().error(ReplyResult::refusalText(reply, LoadStringFromID(msgId == QLatin1String(kAddFaces) ? 1019 : 1020)));
    } else if (msgId == QLatin1String(kAddExtra)) {
        AddExtraResp(data);
    } else if (msgId == QLatin1String(kDelExtra)) {
        DelExtraResp(data);
    } else if (msgId == QLatin1String(kGetExtra)) {
        QList<QJsonObject> faces;
        for (const QJsonValue& v : data.value(QStringLiteral("ExtFaceInfo")).toArray())
            faces.append(v.toObject());
        FillExtraFaceResp(faces);
    }
}

// --- modes ---------------------------------------------------------------------------------

void FaceItemInfo::InitModifyWidget()
{
    m_LeftWidget->hide();
    m_BtnModify->hide();
    m_LabGroup->hide();
    m_LabTitleTip->hide();
    m_Labgrp->hide();
    m_BtnExitModify->setText(LoadStringFromID(755));
    GetFaceInfoById(recordId(m_record));
    GetExtraFace();
}

void FaceItemInfo::InitAddToWidget(int groupId)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_LeftWidget, m_LabGroup, m_Labgrp, m_BtnAddImg, m_AddImgLab,
                                                      m_LabTitleTip, scrollArea, m_BtnModify})
        w->hide();
    m_record.insert(QStringLiteral("GrpId"), groupId);
    showPicture(m_LabMatchedPic, picBytes(m_record.value(QStringLiteral("Image2"))));
}

QString FaceItemInfo::timeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString FaceItemInfo::similarityText(double value)
{
    return QStringLiteral("%1%").arg(value, 0, 'f', 2);
}

void FaceItemInfo::CapType(int type)
{
    static const int texts[] = {1431, 1006, 1007, 1414, 1413, 1415, 1416};
    m_pCapType->show();
    m_LabCapType->show();
    m_LabCapType->setText(type >= 0 && type <= 6 ? LoadStringFromID(texts[type]) : QString());
}

void FaceItemInfo::InitShowInfoWidget(bool withMatch)
{
    for (QWidget* w : personFields())
        w->setEnabled(false);
    const QJsonObject& r = m_record;
    const int type = r.value(QStringLiteral("Type")).toInt();
    CapType(type);
    struct Attr {
        const char* key;
        QLabel* caption;
        QLabel* value;
    };
    const Attr attrs[] = {{"Gender", m_LabGender, m_LabSnapGender},
                          {"fAttrAge", m_LabAge, m_LabSnapAge},
                          {"GlassesType", m_LabGlasses, m_LabSnapGlasses},
                          {"MouthMask", m_LabMask, m_LabSnapMask},
                          {"Expression", m_LabExpression, m_LabSnapExpression}};
    if (type != 0)
        for (const Attr& a : attrs) {
            a.caption->hide();
            a.value->hide();
        }
    const bool object = m_nMode == ShowObjectMode;
    showPicture(m_LabSnapPic, picBytes(r.value(QLatin1String(object ? "ObjectImage" : "Image2"))));
    showPicture(m_LabBackPic, picBytes(r.value(QLatin1String(object ? "Background" : "Image4"))));
    m_LabSnapDev->setText(r.value(QStringLiteral("DeviceName")).toString());
    m_LabSnapCh->setText(QStringLiteral("CH%1").arg(r.value(QStringLiteral("Chn")).toInt() + 1));
    m_LabSnapStartTime->setText(timeText(qint64(r.value(QStringLiteral("StartTime")).toVariant().toULongLong())));
    m_LabSnapEndTime->setText(timeText(qint64(r.value(QStringLiteral("EndTime")).toVariant().toULongLong())));
    for (const Attr& a : attrs) {
        const QJsonValue v = r.value(QLatin1String(a.key));
        if (v.isUndefined() || v.isNull()) {
            a.caption->hide();
            a.value->hide();
            continue;
        }
        const int n = v.toInt();
        const QString key = QLatin1String(a.key);
        QString text;
        if (key == QLatin1String("Gender"))
            text = n == 0 ? LoadStringFromID(1469) : unknownOr(v, LoadStringFromID(1470));
        else if (key == QLatin1String("fAttrAge"))
            text = unknownOr(v, QString::number(n));
        else if (key == QLatin1String("Expression"))
            text = n == 0 ? LoadStringFromID(1479) : n == 1 ? LoadStringFromID(1480) : unknownOr(v, LoadStringFromID(1481));
        else
            text = n == 0 ? LoadStringFromID(158) : unknownOr(v, LoadStringFromID(1478));
        a.value->setText(text);
    }
    m_LabFaceId->hide();
    if (type != 0 || withMatch) {
        m_BtnAddTo->hide();
        m_BtnExitAdd->hide();
    }
    if (withMatch) {
        m_BtnOK->hide();
        m_BtnAddImg->hide();
        m_BtnBroswer->hide();
        const qint64 group = recordId(r, "GrpId");
        const QJsonObject g = m_pDevice ? m_pDevice->m_FaceGroups.value(group) : QJsonObject();
        m_LabSimilarity->setText(similarityText(r.value(QStringLiteral("Similarity")).toDouble()));
        const QJsonValue policy = g.value(QStringLiteral("Policy"));
        const int p = policy.isDouble() ? policy.toInt() : -1;
        m_LabAlarmPolicy->setText(p >= 0 && p <= 2 ? LoadStringFromID(1021 + p) : QString());
        m_LabGroup->setText(g.value(QStringLiteral("Name")).toString());
        m_BtnModify->show();
        GetExtraFace();
        GetFaceInfoById(recordId(r));
    } else {
        m_RightWidget->hide();
        m_AlarmPolicyLab->hide();
        m_SimilarityLab->hide();
        m_LabAlarmPolicy->hide();
        m_LabSimilarity->hide();
    }
    if (m_nMode == ShowFaceMode && withMatch) {
        m_BtnAddImg->hide();
        m_BtnRemove->hide();
    }
}

// --- the library face ---------------------------------------------------------------------

void FaceItemInfo::GetFaceInfoById(qint64 id)
{
    send(QStringLiteral("AI_getAddedFacesById"), QLatin1String(kGetById), ZtFaceRequests::ItemFaceGet,
         QJsonObject{{QStringLiteral("FacesId"), ztJsonIds({id})}, // every digit of an id past 2^53
                     {QStringLiteral("SimpleInfo"), 0},
                     {QStringLiteral("WithImage"), 1},
                     {QStringLiteral("WithFeature"), 1}});
}

void FaceItemInfo::InitdetailsInfo(const QJsonObject& data)
{
    const QJsonArray faces = data.value(QStringLiteral("FaceInfo")).toArray();
    if (faces.isEmpty())
        return;
    m_libraryRecords.clear();
    for (const QJsonValue& v : faces)
        m_libraryRecords.append(v.toObject());
    const QJsonObject& f = m_libraryRecords.first();
    m_EdtName->setText(f.value(QStringLiteral("Name")).toString());
    m_EdtCountry->setText(f.value(QStringLiteral("Country")).toString());
    m_EdtNation->setText(f.value(QStringLiteral("Nation")).toString());
    m_EdtNativePlace->setText(f.value(QStringLiteral("NativePlace")).toString());
    m_EdtPhoneNum->setText(f.value(QStringLiteral("Phone")).toString());
    m_EdtEmail->setText(f.value(QStringLiteral("Email")).toString());
    m_EdtIdCode->setText(f.value(QStringLiteral("IdCode")).toString());
    m_EdtOccupation->setText(f.value(QStringLiteral("Job")).toString());
    m_EdtDomicile->setText(f.value(QStringLiteral("Domicile")).toString());
    m_EdtRemark->setText(f.value(QStringLiteral("Remark")).toString());
    m_EdtAge->setText(QString::number(f.value(QStringLiteral("Age")).toInt()));
    m_ComSex->setCurrentIndex(qBound(0, f.value(QStringLiteral("Sex")).toInt(), m_ComSex->count() - 1));
    const QJsonValue image = f.value(QStringLiteral("Image1"));
    showPicture(m_LabMatchedPic, picBytes(image.isNull() || image.isUndefined() ? f.value(QStringLiteral("FaceImage")) : image));
}

void FaceItemInfo::OnFillMatchedPic(QList<QJsonObject>& pictures)
{
    for (const QJsonObject& p : qAsConst(pictures)) {
        const QJsonValue image = p.value(QStringLiteral("Image1"));
        showPicture(m_LabMatchedPic,
                    picBytes(image.isNull() || image.isUndefined() ? p.value(QStringLiteral("FaceImage")) : image));
    }
}

void FaceItemInfo::OnBtnBrowserClicked()
{
    // A cancelled pick keeps the earlier choice: the box goes on showing
    // what OK saves.
    QList<QJsonObject> picked;
    selPictrues(picked);
    if (picked.isEmpty())
        return;
    m_chosenPics = {picked.first()};
    OnFillMatchedPic(m_chosenPics);
}

void FaceItemInfo::selPictrues(QList<QJsonObject>& out)
{
    auto* content = new AddOptionDialog;
    int option = -1;
    {
        Dialog_Base frame(content, LoadStringFromID(628), nullptr, true, 0);
        frame.activateWindow();
        frame.raise();
        if (frame.exec() != 1)
            return;
        option = content->m_nOption;
    }
    if (option == 0)
        selPicFromLocal(out);
    else if (option == 1 && m_pDevice)
        selPicFromSnap(out, m_pDevice);
}

QJsonObject FaceItemInfo::localPicture(const QString& path, QString* why)
{
    // Read only below the bound and taken only when it decodes: an
    // unreadable file must never become an empty picture sent over a face's.
    const qint64 bound = qMax(1, ZTAppSettings::instance()->facePictureFileBytes.value());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = LoadStringFromID(9158);
        return QJsonObject();
    }
    if (file.size() > bound) {
        *why = LoadStringFromID(9159).arg((bound + 1023) / 1024);
        return QJsonObject();
    }
    const QByteArray bytes = file.read(bound + 1);
    QImage image;
    if (bytes.isEmpty() || bytes.size() > bound
        || !zt::decodeBoundedPicture(bytes, zt::PictureJpeg | zt::PicturePng, kLocalPictureBound, &image)) {
        *why = LoadStringFromID(9160);
        return QJsonObject();
    }
    // Re-encoded in the format its name says, as the device expects it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char* format = suffix == QLatin1String("png") ? "PNG" : "JPG";
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format) || encoded.isEmpty()) {
        *why = LoadStringFromID(9160);
        return QJsonObject();
    }
    return QJsonObject{{QStringLiteral("Id"), -1}, {QStringLiteral("Image1"), QString::fromLatin1(encoded.toBase64())}};
}

void FaceItemInfo::selPicFromLocal(QList<QJsonObject>& out)
{
    QString filter;
    for (const char* suffix : {"jpg", "jpeg", "png"})
        filter += QStringLiteral("*.") + QLatin1String(suffix) + QLatin1Char(' ');
    auto* dialog = new QFileDialog(this);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setItemDelegate(new ZtItemDelegate);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QStringList files = accepted ? dialog->selectedFiles() : QStringList();
    delete dialog;
    if (!accepted)
        return;
    if (files.isEmpty() || files.size() > 30) {
        Msg().warning(LoadStringFromID(1024));
        return;
    }
    QList<QJsonObject> pictures;
    for (const QString& path : files) {
        QString why;
        const QJsonObject p = localPicture(path, &why);
        if (p.isEmpty()) {
            Msg().error(why);
            return;
        }
        pictures.append(p);
    }
    out += pictures;
}

void FaceItemInfo::selPicFromSnap(QList<QJsonObject>& out, DeviceIteminfo* device)
{
    // The picker sets the engine flag for its life and back afterwards.
    QList<QJsonObject> picked;
    if (!SelDevFacePicDialog::pick(device, picked))
        return;
    // Device pictures are shown and sent only when they decode.
    for (const QJsonObject& p : qAsConst(picked)) {
        const bool face = p.value(QStringLiteral("bFaceImage")).toBool();
        const QByteArray bytes = picBytes(p.value(QLatin1String(face ? "FaceImage" : "Image1")));
        QImage image;
        if (!zt::decodeBoundedPicture(bytes, zt::PictureJpeg | zt::PicturePng, kLocalPictureBound, &image)) {
            Msg().error(LoadStringFromID(9160));
            continue;
        }
        out.append(p);
    }
}

// --- add and modify ----------------------------------------------------------------------

QJsonObject FaceItemInfo::faceElement(const QJsonObject& source, const QJsonObject* chosen) const
{
    QJsonObject e;
    e.insert(QStringLiteral("Name"), m_EdtName->text());
    e.insert(QStringLiteral("Age"), m_EdtAge->text().toInt());
    e.insert(QStringLiteral("Nation"), m_EdtNation->text());
    e.insert(QStringLiteral("Phone"), m_EdtPhoneNum->text());
    e.insert(QStringLiteral("Sex"), m_ComSex->currentIndex());
    e.insert(QStringLiteral("Country"), m_EdtCountry->text());
    e.insert(QStringLiteral("NativePlace"), m_EdtNativePlace->text());
    e.insert(QStringLiteral("IdCode"), m_EdtIdCode->text());
    e.insert(QStringLiteral("Job"), m_EdtOccupation->text());
    e.insert(QStringLiteral("Domicile"), m_EdtDomicile->text());
    e.insert(QStringLiteral("Remark"), m_EdtRemark->text());
    e.insert(QStringLiteral("Email"), m_EdtEmail->text());
    // Face and group ids are 64-bit: copied whole.
    e = ztJsonCopied(e, source, {QStringLiteral("GrpId"), QStringLiteral("Chn"), QStringLiteral("Id")});
    auto nonNull = [](const QJsonObject& o, const char* a, const char* b) {
        const QJsonValue v = o.value(QLatin1String(a));
        return v.isNull() || v.isUndefined() ? o.value(QLatin1String(b)) : v;
    };
    const QJsonObject* featureFrom = chosen ? chosen : &source;
    if (m_nMode == AddMode)
        e.insert(QStringLiteral("Image1"), chosen ? nonNull(*chosen, "FaceImage", "Image1") : source.value(QStringLiteral("Image2")));
    else
        e.insert(QStringLiteral("Image1"), nonNull(chosen ? *chosen : source, "Image1", "FaceImage"));
    if (featureFrom->contains(QStringLiteral("Feature"))) {
        e.insert(QStringLiteral("Feature"), featureFrom->value(QStringLiteral("Feature")));
        e.insert(QStringLiteral("FtVersion"), featureFrom->value(QStringLiteral("FtVersion")));
    }
    return e;
}

void FaceItemInfo::OnBtnOKClicked()
{
    if (m_EdtName->text().isEmpty()) {
        Msg().error(LoadStringFromID(287));
        return;
    }
    const QJsonObject* chosen = m_chosenPics.isEmpty() ? nullptr : &m_chosenPics.first();
    if (m_nMode == AddMode) {
        send(QStringLiteral("AI_addFaces"), QLatin1String(kAddFaces), ZtFaceRequests::ItemFaceAdd,
             QJsonObject{{QStringLiteral("FaceInfo"), QJsonArray{faceElement(m_record, chosen)}}});
    } else if (m_nMode == ModifyMode) {
        if (m_libraryRecords.isEmpty())
            return;
        send(QStringLiteral("AI_modifyFaces"), QLatin1String(kModifyFaces), ZtFaceRequests::ItemFaceModify,
             QJsonObject{{QStringLiteral("FaceInfo"), QJsonArray{faceElement(m_libraryRecords.first(), chosen)}},
                         {QStringLiteral("count"), 1}});
    }
}

// --- extra pictures ----------------------------------------------------------------------

void FaceItemInfo::GetExtraFace()
{
    send(QStringLiteral("AI_getExtraFaces"), QLatin1String(kGetExtra), ZtFaceRequests::ItemExtraGet,
         ztJsonWithId(QJsonObject{{QStringLiteral("WithImage"), 1}, {QStringLiteral("WithFeature"), 0}},
                      QStringLiteral("FaceId"), m_record.value(QStringLiteral("Id")).toVariant().toLongLong()));
}

void FaceItemInfo::FillExtraFaceResp(const QList<QJsonObject>& faces)
{
    m_extraFaces = faces;
    OnFillAdditionPic(m_extraFaces);
}

void FaceItemInfo::OnFillAdditionPic(QList<QJsonObject>& faces)
{
    m_WidgetImage->AddPicWidget(faces, true);
    updateRemoveButton();
}

void FaceItemInfo::updateRemoveButton()
{
    m_BtnRemove->setVisible(m_nMode == ModifyMode && m_WidgetImage->tileCount() > 0);
}

void FaceItemInfo::OnBtnAddImgClicked()
{
    m_addPics.clear();
    selPictrues(m_addPics);
    QJsonArray elements;
    for (const QJsonObject& p : qAsConst(m_addPics)) {
        const QJsonValue face = p.value(QStringLiteral("bFaceImage"));
        const bool fromImage1 = p.contains(QStringLiteral("Image1")) || (!face.isUndefined() && !face.toBool());
        const QJsonObject element{{QStringLiteral("Id"), -1},
                                  {QStringLiteral("Image"), p.value(QLatin1String(fromImage1 ? "Image1" : "FaceImage"))}};
        elements.append(
            ztJsonWithId(element, QStringLiteral("FaceId"), m_record.value(QStringLiteral("Id")).toVariant().toLongLong()));
    }
    send(QStringLiteral("AI_addExtraFaces"), QLatin1String(kAddExtra), ZtFaceRequests::ItemExtraAdd,
         QJsonObject{{QStringLiteral("Count"), m_addPics.size()}, {QStringLiteral("ExtFaceInfo"), elements}});
}

void FaceItemInfo::AddExtraResp(const QJsonObject& data)
{
    // "failed" or no "Result" took nothing; a scalar 0 took them all; an
    // array says picture by picture, in the order sent.
    const ReplyResult result = ReplyResult::read(data);
    const QJsonObject reply{{QStringLiteral("data"), data}};
    if (!result.isArray) {
        if (result.ok())
            GetExtraFace();
        else
            Msg().error(ReplyResult::refusalText(reply, LoadStringFromID(1430)));
        return;
    }
    const QJsonArray ids = data.value(QStringLiteral("Id")).toArray();
    const int count = data.value(QStringLiteral("Count")).toInt();
    int taken = 0;
    for (int i = 0; i < m_addPics.size(); ++i)
        taken += result.entryOk(i) ? 1 : 0;
    if (taken == m_addPics.size() || (taken > 0 && count != m_addPics.size())) {
        // All taken, or ids that cannot be paired with the pictures: the device's list is read again.
        if (taken < m_addPics.size())
            Msg().warning(LoadStringFromID(10460).arg(taken).arg(m_addPics.size()));
        GetExtraFace();
        return;
    }
    for (int i = 0; i < m_addPics.size(); ++i) {
        if (!result.entryOk(i))
            continue;
        QJsonObject p = m_addPics.at(i);
        p.insert(QStringLiteral("Id"), QJsonValue(ids.at(i).toVariant().toLongLong()));
        m_extraFaces.append(p);
    }
    if (taken == 0)
        Msg().error(ReplyResult::refusalText(reply, LoadStringFromID(1430)));
    else
        Msg().warning(LoadStringFromID(10460).arg(taken).arg(m_addPics.size()));
}

void FaceItemInfo::OnBtnRemoveClicked()
{
    m_removePics.clear();
    m_WidgetImage->getSelPic(m_removePics, true);
    QJsonArray elements;
    m_removeSent.clear();
    for (const QJsonObject& p : qAsConst(m_removePics)) {
        const QJsonValue image = p.value(QStringLiteral("Image1"));
        for (int i = 0; i < m_extraFaces.size(); ++i) {
            // Kept in the list until the device says it removed it.
            if (m_extraFaces.at(i).value(QStringLiteral("Image1")) == image) {
                elements.append(QJsonObject{{QStringLiteral("Id"), p.value(QStringLiteral("Id"))}});
                m_removeSent.append(p);
                break;
            }
        }
    }
    send(QStringLiteral("AI_deleteExtraFaces"), QLatin1String(kDelExtra), ZtFaceRequests::ItemExtraRemove,
         QJsonObject{{QStringLiteral("Count"), m_removePics.size()}, {QStringLiteral("ExtFaceInfo"), elements}});
}

void FaceItemInfo::DelExtraResp(const QJsonObject& data)
{
    // Only a picture whose own entry answers 0 is gone: one the device
    // refused, or one its answer says nothing of (no "Result", a scalar, a
    // shorter array), stays in the strip and the list, with a message.
    // The results stand in the order of the pictures sent.
    const ReplyResult result = ReplyResult::read(data);
    QSet<qint64> refused;
    QSet<qint64> gone;
    for (int i = 0; i < m_removeSent.size(); ++i) {
        const qint64 id = recordId(m_removeSent.at(i));
        if (result.entryOk(i) && id != -1)
            gone.insert(id);
        else
            refused.insert(id);
    }
    m_removeSent.clear();
    for (int i = m_extraFaces.size() - 1; i >= 0; --i)
        if (gone.contains(recordId(m_extraFaces.at(i))))
            m_extraFaces.removeAt(i);
    // Only the tiles of pictures gone stay ticked, so that delSelPic takes those.
    for (auto* tile : m_WidgetImage->tiles())
        if (!gone.contains(recordId(m_WidgetImage->pictureOf(tile))))
            tile->setChkState(false);
    if (!refused.isEmpty())
        Msg().error(LoadStringFromID(9350).arg(refused.size()));
    QList<QJsonObject> removed;
    m_WidgetImage->delSelPic(removed);
    updateRemoveButton();
}

// --- nested flows --------------------------------------------------------------------------

void FaceItemInfo::OnBtnAddToClicked()
{
    if (!m_pDevice)
        return;
    auto* picker = new AddFaceToGrpWidget(m_pDevice, nullptr);
    int group = -1;
    {
        Dialog_Base frame(picker, LoadStringFromID(767), nullptr, true, 0);
        frame.activateWindow();
        frame.raise();
        if (frame.exec() != 1)
            return;
        group = picker->getGrpId();
    }
    if (!m_pDevice)
        return;
    auto* add = new FaceItemInfo(AddMode, m_pDevice, m_record, nullptr);
    add->InitAddToWidget(group);
    Dialog_Base frame(add, QString(), nullptr, true, 0);
    frame.activateWindow();
    frame.raise();
    if (frame.exec() == 1)
        Msg().success(LoadStringFromID(1014));
}

void FaceItemInfo::OnBtnModifyClicked()
{
    if (!m_pDevice)
        return;
    QPointer<FaceItemInfo> self(this);
    {
        auto* modify = new FaceItemInfo(ModifyMode, m_pDevice, m_record, nullptr);
        modify->InitModifyWidget();
        Dialog_Base frame(modify, LoadStringFromID(768), nullptr, true, 0);
        frame.activateWindow();
        frame.raise();
        if (frame.exec() == 1)
            Msg().success(LoadStringFromID(1013));
    }
    // A success of the nested dialog also ended this one's frame.
    if (!self)
        return;
    GetExtraFace();
    GetFaceInfoById(recordId(m_record));
}

void FaceItemInfo::OnBtnExitClicked()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}
