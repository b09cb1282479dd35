#include "ztfaceconfigaddfacedialog.h"
#include "ztjsontext.h"
#include "facereplyroute.h"
#include "facerequests.h"

#include "addoptiondialog.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceengineflag.h"
#include "faceoperateobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztapplytodevicedelegate.h"
#include "ztapplytodevicemodel.h"
#include "ztboundedpicture.h"
#include "ztequipmentmodel.h"
#include "ztfacepicwidget.h"
#include "ztfiledialog.h"
#include "ztpicselwidget.h"
#include "ztrepeatselsnapedfacepicdialog.h"
#include "ztwaitbox.h"
#include "ztreplyresult.h"
#include "ztxpcombobox.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kSaveWaitMs = 60000;
const char kExtraMsgId[] = "FaceConfigAddFaceDialog_getExtraFaces_VMS";
const char kGroupMsgId[] = "FaceConfigAddFaceDialog_addGroup_VMS";
const char kFaceMsgId[] = "FaceConfigAddFaceDialog_modifyFaces_VMS";
const char kAdding[] = "Adding face";
const char kEditing[] = "Editing face";
const char kUnsupported[] = "Device unsupport";
const char kAddFailed[] = "Failed to add";
const char kEditFailed[] = "Failed to Edit";
const zt::PictureBound kHeadPictureBound{7680, 4320, 7680LL * 4320, 0};

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLabel* label(QWidget* parent, const char* name, int text)
{
    auto* l = new QLabel(LoadStringFromID(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

} // namespace

ZTFaceConfigAddFaceDialog::ZTFaceConfigAddFaceDialog(QWidget* parent, DeviceIteminfo* device)
    : Widget_DialogBase(parent), m_pDev(device)
{
    setObjectName(QStringLiteral("ZTFaceConfigAddFaceDialog"));
    resize(762, 755);
    CreateWidget();
    CreateLayout();
    translateLanguage();
    CreateConnection();
}

ZTFaceConfigAddFaceDialog::~ZTFaceConfigAddFaceDialog()
{
    m_pWaitBox->close();
    if (m_pApplyModel)
        m_pApplyModel->clearChk();
}

void ZTFaceConfigAddFaceDialog::CreateWidget()
{
    m_pWaitBox = new ZtWaitBox(this, kSaveWaitMs);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    m_pLabAddGroup = new QLabel(this);
    m_pLabAddGroup->setObjectName(QStringLiteral("m_pLabAddGroup"));
    m_pComboxGroup = new ZTXPComboBox(this);
    m_pComboxGroup->setObjectName(QStringLiteral("m_pComboxGroup"));
    m_EditPageWidget = new QWidget(this);
    m_EditPageWidget->setObjectName(QStringLiteral("m_EditPageWidget"));
    m_EditPageWidget->setMaximumSize(900, 750);
    QWidget* p = m_EditPageWidget;
    m_pLineNameEditPage = lineEdit(p, "m_pLineNameEditPage");
    m_pComboSexEditPage = new ZTXPComboBox(p);
    m_pComboSexEditPage->setObjectName(QStringLiteral("m_pComboSexEditPage"));
    m_pLineAgeEditPage = lineEdit(p, "m_pLineAgeEditPage");
    m_pLineCountryEditPage = lineEdit(p, "m_pLineCountryEditPage");
    m_pLineNationalityEditPage = lineEdit(p, "m_pLineNationalityEditPage");
    m_pLineNativePlaceEditPage = lineEdit(p, "m_pLineNativePlaceEditPage");
    m_pLineIdCodeEditPage = lineEdit(p, "m_pLineIdCodeEditPage");
    m_pLineOccupationEditPage = lineEdit(p, "m_pLineOccupationEditPage");
    m_pLinePhoneNumEditPage = lineEdit(p, "m_pLinePhoneNumEditPage");
    m_pLineEmailEditPage = lineEdit(p, "m_pLineEmailEditPage");
    m_pLineResidenceEditPage = lineEdit(p, "m_pLineResidenceEditPage");
    m_pLineRemarkEditPage = lineEdit(p, "m_pLineRemarkEditPage");
    m_PicWidEditPage = new ZTFacePicWidget(p);
    m_PicWidEditPage->setObjectName(QStringLiteral("m_PicWidEditPage"));
    m_PicWidEditPage->setFixedSize(150, 154);
    m_pBtnChangeHead = new QPushButton(p);
    m_pBtnChangeHead->setObjectName(QStringLiteral("m_pBtnChangeHead"));
    m_pBtnChangeHead->setMinimumSize(100, 25);
    m_pAddPicEditPage = new ztPicSelwidget(p);
    m_pAddPicEditPage->setObjectName(QStringLiteral("m_pAddPicEditPage"));
    m_pAddPicEditPage->setMinimumHeight(200);
    m_pAddPicEditPage->setMaximumHeight(215);
    m_pLabApply = new QLabel(QStringLiteral("Sync to Device"), this);
    m_pLabApply->setObjectName(QStringLiteral("m_pLabApply"));
    m_pTableDev = new QTableView(this);
    m_pTableDev->setObjectName(QStringLiteral("m_pTableDev"));
    m_pBtnSaveEditPage = new QPushButton(this);
    m_pBtnSaveEditPage->setObjectName(QStringLiteral("m_pBtnSaveEditPage"));
    m_pBtnSaveEditPage->setMinimumSize(100, 25);

    // Set-up: validators, choices, the strip's arrows off, the device table.
    m_pLineAgeEditPage->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("^([0-1][0-9][0-9])|([2][0-4][0-9])|([2][5][0-5])|([0-9][0-9])$")), m_pLineAgeEditPage));
    m_pLinePhoneNumEditPage->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), m_pLinePhoneNumEditPage));
    m_pLineIdCodeEditPage->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), m_pLineIdCodeEditPage));
    m_pAddPicEditPage->setBtn(true);
    m_pTableDev->setFocusPolicy(Qt::NoFocus);
    m_pTableDev->horizontalHeader()->setFixedHeight(30);
    m_pTableDev->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTableDev->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableDev->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableDev->verticalHeader()->hide();
    m_pApplyModel = Model_ServiceLocator::getApplyToDeviceModel();
    m_pTableDev->setModel(m_pApplyModel);
    m_pApplyDelegate = new ZTApplyToDeviceDelegate(m_pTableDev);
    m_pTableDev->setItemDelegate(m_pApplyDelegate);
    m_pTableDev->setColumnWidth(0, 100);
    // Narrower than the table's usual 100/300/300, so that the status column
    // shows inside the dialog without scrolling.
    m_pTableDev->setColumnWidth(1, 150);
    m_pTableDev->setColumnWidth(2, 100);
    m_pTableDev->setColumnWidth(3, 200);
    m_pTableDev->horizontalHeader()->setStretchLastSection(true);
    m_pApplyModel->m_strCurDevName = m_pDev ? m_pDev->m_Name : QString();
    m_pHeaderChk = new QCheckBox(m_pTableDev->horizontalHeader());
    m_pHeaderChk->setObjectName(QStringLiteral("m_pHeaderChk"));
    m_pHeaderChk->setTristate(true);
    m_pHeaderChk->setMinimumSize(20, 20);
    m_pHeaderChk->move(6, 6);

    // The groups by ascending id, without the strangers and the internal group.
    if (m_pDev) {
        for (auto it = m_pDev->m_FaceGroups.constBegin(); it != m_pDev->m_FaceGroups.constEnd(); ++it) {
            const QString name = it.value().value(QStringLiteral("Name")).toString();
            if (it.key() == 4 || name == QLatin1String("Stranger"))
                continue;
            m_pComboxGroup->addItem(name);
        }
    }
    if (!m_pDev || m_pDev->m_FaceGroups.isEmpty())
        Msg().warning(LoadStringFromID(1314));
}

void ZTFaceConfigAddFaceDialog::CreateLayout()
{
    auto* top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("verticalLayout"));
    auto* groupRow = new QHBoxLayout;
    groupRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->addWidget(m_pLabAddGroup);
    groupRow->addWidget(m_pComboxGroup);
    groupRow->addStretch(1);
    top->addLayout(groupRow);

    QWidget* p = m_EditPageWidget;
    auto* editBox = new QVBoxLayout(p);
    editBox->setObjectName(QStringLiteral("verticalLayout_7"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout_4"));
    grid->addWidget(label(p, "m_pLabNameEditPage", 761), 0, 0);
    grid->addWidget(m_pLineNameEditPage, 0, 1);
    grid->addWidget(label(p, "m_pLabSexEditPage", 1035), 0, 2);
    grid->addWidget(m_pComboSexEditPage, 0, 4);
    auto* picture = new QWidget(p);
    picture->setObjectName(QStringLiteral("m_EditHeadPic"));
    auto* picBox = new QVBoxLayout(picture);
    picBox->setObjectName(QStringLiteral("verticalLayout_3"));
    picBox->setSpacing(0);
    picBox->setContentsMargins(0, 0, 0, 0);
    picBox->addWidget(m_PicWidEditPage);
    picBox->addWidget(m_pBtnChangeHead);
    grid->addWidget(picture, 0, 5, 6, 1);
    grid->addWidget(label(p, "m_pLabAgeEditPage", 1036), 1, 0);
    grid->addWidget(m_pLineAgeEditPage, 1, 1);
    grid->addWidget(label(p, "m_pLabCountryEditPage", 1037), 1, 2);
    grid->addWidget(m_pLineCountryEditPage, 1, 4);
    grid->addWidget(label(p, "m_pLabNationalityEditPage", 1038), 2, 0);
    grid->addWidget(m_pLineNationalityEditPage, 2, 1);
    grid->addWidget(label(p, "m_pLabNativePlaceEditPage", 1039), 2, 2, 1, 2);
    grid->addWidget(m_pLineNativePlaceEditPage, 2, 4);
    grid->addWidget(label(p, "m_pLabIdCodeEditPage", 1041), 3, 0);
    grid->addWidget(m_pLineIdCodeEditPage, 3, 1, 1, 4);
    grid->addWidget(label(p, "m_pLabOccupationEditPage", 1042), 4, 0);
    grid->addWidget(m_pLineOccupationEditPage, 4, 1, 1, 4);
    grid->addWidget(label(p, "m_pLabPhoneNumEditPage", 1040), 5, 0);
    grid->addWidget(m_pLinePhoneNumEditPage, 5, 1);
    grid->addWidget(label(p, "m_pLabEmailEditPage", 907), 5, 2);
    grid->addWidget(m_pLineEmailEditPage, 5, 3, 1, 2);
    grid->addWidget(label(p, "m_pLabResidenceEditPage", 1346), 6, 0);
    grid->addWidget(m_pLineResidenceEditPage, 6, 1, 1, 5);
    grid->addWidget(label(p, "m_pLabRemarkEditPage", 1044), 7, 0);
    grid->addWidget(m_pLineRemarkEditPage, 7, 1, 1, 5);
    editBox->addLayout(grid);
    auto* extras = new QVBoxLayout;
    extras->setObjectName(QStringLiteral("verticalLayout_4"));
    auto* extrasTitle = new QHBoxLayout;
    extrasTitle->setObjectName(QStringLiteral("horizontalLayout_10"));
    extrasTitle->addWidget(label(p, "m_pLabAdditionalEditPage", 1046));
    extrasTitle->addStretch(1);
    extras->addLayout(extrasTitle);
    extras->addWidget(m_pAddPicEditPage);
    editBox->addLayout(extras);
    top->addWidget(m_EditPageWidget);

    auto* applyRow = new QHBoxLayout;
    applyRow->setObjectName(QStringLiteral("horizontalLayout"));
    applyRow->addWidget(m_pLabApply);
    applyRow->addStretch(1);
    top->addLayout(applyRow);
    top->addWidget(m_pTableDev);
    auto* saveRow = new QHBoxLayout;
    saveRow->setObjectName(QStringLiteral("horizontalLayout_11"));
    saveRow->addStretch(1);
    saveRow->addWidget(m_pBtnSaveEditPage);
    top->addLayout(saveRow);
}

void ZTFaceConfigAddFaceDialog::translateLanguage()
{
    m_pLabAddGroup->setText(LoadStringFromID(1031) + QLatin1Char(' ') + LoadStringFromID(1034));
    m_pComboSexEditPage->addItem(LoadStringFromID(1017));
    m_pComboSexEditPage->addItem(LoadStringFromID(1018));
    m_pBtnChangeHead->setText(LoadStringFromID(767));
    m_pBtnSaveEditPage->setText(LoadStringFromID(224));
}

void ZTFaceConfigAddFaceDialog::CreateConnection()
{
    connect(m_pAddPicEditPage, &ztPicSelwidget::AddPicFinish, this, &ZTFaceConfigAddFaceDialog::OnAddPinFinish);
    connect(m_pAddPicEditPage, &ztPicSelwidget::DelPicFinish, this, &ZTFaceConfigAddFaceDialog::OnDelPicFinish);
    connect(m_pBtnChangeHead, &QPushButton::clicked, this, &ZTFaceConfigAddFaceDialog::OnBtnChangeHeadClick);
    connect(m_pBtnSaveEditPage, &QPushButton::clicked, this, &ZTFaceConfigAddFaceDialog::OnBtnSaveClick);
    connect(this, &ZTFaceConfigAddFaceDialog::headerViewStateChange, m_pApplyModel,
            &ZTApplyToDeviceModel::headerViewStateToTable);
    connect(m_pHeaderChk, &QCheckBox::clicked, this, &ZTFaceConfigAddFaceDialog::headerCheckBoxRsp);
    connect(m_pApplyModel, &ZTApplyToDeviceModel::checkStateToHeaderView, this,
            &ZTFaceConfigAddFaceDialog::tableItemChangedRsp);
    if (auto* hub = m_pDev ? qobject_cast<FaceOperateObj*>(m_pDev->m_pFaceObj) : nullptr)
        connect(hub, &FaceOperateObj::FaceConfigAddFaceDialog, this,
                &ZTFaceConfigAddFaceDialog::FaceConfigAddFaceDialogSlot, Qt::UniqueConnection);
    m_pApplyModel->init();
}

void ZTFaceConfigAddFaceDialog::setTablehide()
{
    m_bTableHide = true;
    m_pTableDev->hide();
    m_pLabApply->hide();
}

QString ZTFaceConfigAddFaceDialog::GetGroupName(DeviceIteminfo* device, qint64 groupId)
{
    if (!device || !device->m_FaceGroups.contains(groupId))
        return QString();
    return device->m_FaceGroups.value(groupId).value(QStringLiteral("Name")).toString();
}

void ZTFaceConfigAddFaceDialog::send(DeviceIteminfo* device, const ZtFaceRequest& request, const QJsonObject& body)
{
    if (auto* hub = device ? qobject_cast<FaceOperateObj*>(device->m_pFaceObj) : nullptr)
        hub->sendFaceRequest(device, QLatin1String(request.path), body, request.index);
}

// --- the picture ---------------------------------------------------------------------------

void ZTFaceConfigAddFaceDialog::OnBtnChangeHeadClick()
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
    QList<QJsonObject> list;
    if (option == 1) {
        if (!selPicByDevCapture(list))
            return;
    } else if (option == 0) {
        if (!selPicByLocal(list))
            return;
    }
    if (list.size() != 1)
        return;
    const QString image = list.at(0).value(QStringLiteral("Image1")).toString();
    m_newFace.insert(QStringLiteral("Image1"), image);
    m_editFace.insert(QStringLiteral("Image1"), image);
    m_PicWidEditPage->m_picData = QByteArray::fromBase64(image.toLatin1());
    m_PicWidEditPage->update();
}

bool ZTFaceConfigAddFaceDialog::selPicByLocal(QList<QJsonObject>& out)
{
    QString filter;
    for (const char* suffix : {"jpg", "jpeg", "png"})
        filter += QStringLiteral("*.") + QLatin1String(suffix) + QLatin1Char(' ');
    ZTFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_directory = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    dialog.m_nameFilter = filter;
    dialog.showDialog();
    if (dialog.m_selectedFiles.size() != 1) {
        Msg().warning(LoadStringFromID(1280));
        return false;
    }
    // A file is read only up to the bound, and taken only when it decodes
    // as a picture: an empty or foreign picture must not pass for a face.
    const QString path = dialog.m_selectedFiles.at(0);
    const qint64 bound = qMax(1, ZTAppSettings::instance()->facePictureFileBytes.value());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Msg().error(LoadStringFromID(9158));
        return false;
    }
    if (file.size() > bound) {
        Msg().error(LoadStringFromID(9159).arg((bound + 1023) / 1024));
        return false;
    }
    const QByteArray bytes = file.read(bound + 1);
    if (bytes.isEmpty() || bytes.size() > bound) {
        Msg().error(LoadStringFromID(9158));
        return false;
    }
    QImage image;
    if (!zt::decodeBoundedPicture(bytes, zt::PictureJpeg | zt::PicturePng, kHeadPictureBound, &image)) {
        Msg().error(LoadStringFromID(9160));
        return false;
    }
    out.append(QJsonObject{{QStringLiteral("Image1"), QString::fromLatin1(bytes.toBase64())}});
    return true;
}

bool ZTFaceConfigAddFaceDialog::selPicByDevCapture(QList<QJsonObject>& out)
{
    // Set before the picker is made (its first search carries it), 0 again
    // whichever way the picker ends.
    FaceEngineFlag engine;
    auto* picker = new ZTRepeatSelSnapedFacePicDialog(m_pDev, nullptr);
    picker->m_nSelMode = 1;
    picker->hideChk(false);
    Dialog_Base frame(picker, LoadStringFromID(631), nullptr, true, 0);
    frame.activateWindow();
    if (QScreen* s = QGuiApplication::primaryScreen())
        frame.move(s->availableGeometry().center() - frame.rect().center());
    frame.raise();
    if (frame.exec() != 1)
        return true;
    QList<QJsonObject> picked;
    picker->getSelPic(picked);
    if (picked.size() != 1) {
        Msg().warning(LoadStringFromID(1280));
        return false;
    }
    const QJsonObject& r = picked.at(0);
    const QJsonValue face = r.value(QStringLiteral("bFaceImage"));
    const QString key = !face.isUndefined() && !face.toBool() ? QStringLiteral("Image1") : QStringLiteral("FaceImage");
    // The picture is the device's: taken only when it decodes.
    const QByteArray bytes = QByteArray::fromBase64(r.value(key).toString().toLatin1());
    QImage image;
    if (!zt::decodeBoundedPicture(bytes, zt::PictureJpeg | zt::PicturePng, kHeadPictureBound, &image)) {
        Msg().error(LoadStringFromID(9160));
        return false;
    }
    out.append(QJsonObject{{QStringLiteral("Image1"), r.value(key)}});
    return true;
}

// --- loading a face and its extra pictures ---------------------------------------------------

void ZTFaceConfigAddFaceDialog::initDataByObj(QJsonObject face)
{
    m_editFace = face;
    qint64 groupId = -1;
    const QString group = faceIdOf(face.value(QStringLiteral("GrpId")), &groupId) ? GetGroupName(m_pDev, groupId) : QString();
    const int at = m_pComboxGroup->findText(group);
    if (!group.isEmpty() && at >= 0)
        m_pComboxGroup->setCurrentIndex(at);
    m_pLineNameEditPage->setText(face.value(QStringLiteral("Name")).toString());
    m_pLineAgeEditPage->setText(QString::number(face.value(QStringLiteral("Age")).toInt()));
    m_pComboSexEditPage->setCurrentIndex(face.value(QStringLiteral("Sex")).toInt());
    m_pLineCountryEditPage->setText(face.value(QStringLiteral("Country")).toString());
    m_pLineNationalityEditPage->setText(face.value(QStringLiteral("Nation")).toString());
    m_pLineNativePlaceEditPage->setText(face.value(QStringLiteral("NativePlace")).toString());
    m_pLineIdCodeEditPage->setText(face.value(QStringLiteral("IdCode")).toString());
    m_pLineOccupationEditPage->setText(face.value(QStringLiteral("Job")).toString());
    m_pLinePhoneNumEditPage->setText(face.value(QStringLiteral("Phone")).toString());
    m_pLineEmailEditPage->setText(face.value(QStringLiteral("Email")).toString());
    m_pLineRemarkEditPage->setText(face.value(QStringLiteral("Remark")).toString());
    m_pLineResidenceEditPage->setText(face.value(QStringLiteral("Domicile")).toString());
    m_PicWidEditPage->m_picData = QByteArray::fromBase64(face.value(QStringLiteral("Image1")).toString().toLatin1());
    m_PicWidEditPage->update();
    askExtraFaces();
}

void ZTFaceConfigAddFaceDialog::askExtraFaces()
{
    send(m_pDev, ZtFaceRequests::AddFaceExtraGet,
         FaceApiMessage::make(QStringLiteral("AI_getExtraFaces"), QLatin1String(kExtraMsgId),
                              ztJsonWithId(QJsonObject{{QStringLiteral("WithImage"), 1}, {QStringLiteral("WithFeature"), 0}},
                                           QStringLiteral("FaceId"),
                                           m_editFace.value(QStringLiteral("Id")).toVariant().toLongLong())));
}

void ZTFaceConfigAddFaceDialog::OngetExtraFinish(QJsonObject data)
{
    m_extraFaces.clear();
    // "Count" is the device's word: never more than the array holds.
    const QJsonArray list = data.value(QStringLiteral("ExtFaceInfo")).toArray();
    const int count = qBound(0, data.value(QStringLiteral("Count")).toInt(), list.size());
    for (int i = 0; i < count; ++i)
        m_extraFaces.append(list.at(i).toObject());
    m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaces, m_pDev, m_editFace);
}

void ZTFaceConfigAddFaceDialog::OnAddPinFinish()
{
    m_extraFaces += m_pAddPicEditPage->m_listAddExtraFaces;
    m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaces, m_pDev, m_editFace);
    m_pAddPicEditPage->m_listAddExtraFaces.clear();
    // Only the strip is refreshed from the device: what was typed stays.
    askExtraFaces();
}

void ZTFaceConfigAddFaceDialog::OnDelPicFinish()
{
    m_extraFaces.removeOne(m_pAddPicEditPage->m_delExtraFace);
    m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaces, m_pDev, m_editFace);
    m_pAddPicEditPage->stopWaitForDialg();
}

// --- Save ---------------------------------------------------------------------------------

void ZTFaceConfigAddFaceDialog::OnBtnSaveClick()
{
    const bool pictured = m_nMode != 0
                              ? !m_editFace.value(QStringLiteral("Image1")).toString().isEmpty()
                              : !m_newFace.value(QStringLiteral("Image1")).toString().isEmpty();
    if (!pictured) {
        Msg().warning(LoadStringFromID(1315));
        return;
    }
    if (m_pLineNameEditPage->text().isEmpty() || m_pLineAgeEditPage->text().isEmpty()) {
        Msg().warning(LoadStringFromID(1316));
        return;
    }
    QList<DeviceIteminfo*> targets;
    getSelDeviceInfoByTable(targets);
    bool sent = false;
    for (DeviceIteminfo* d : targets) {
        auto* hub = qobject_cast<FaceOperateObj*>(d->m_pFaceObj);
        if (!hub)
            continue;
        disconnect(hub, nullptr, this, nullptr);
        // The hub gave up this dialog's group or face write on this device:
        // its row ends failed (another page's failure on the hub is not its).
        QPointer<DeviceIteminfo> guard(d);
        connect(hub, &FaceOperateObj::Req_Failed, this, [this, guard](const QString& msgId) {
            if (guard && (msgId == QLatin1String(kGroupMsgId) || msgId == QLatin1String(kFaceMsgId)))
                OnAddFaceFinish(-1, guard.data(), true);
        });
        connect(hub, &FaceOperateObj::FaceConfigAddFaceDialog, this,
                &ZTFaceConfigAddFaceDialog::FaceConfigAddFaceDialogSlot);
        const qint64 id = IsHaveGroup(d->m_FaceGroups);
        if (id == -1) {
            // The row waits from the group's creation on.
            m_pApplyModel->setRowState(d, QLatin1String(m_nMode != 0 ? kEditing : kAdding));
            AddGroupReq(d);
        } else {
            AddFaceInfoReq(d, id);
        }
        sent = true;
    }
    // Ticked rows nothing could go to say so.
    for (int r : m_pApplyModel->getChkLs())
        if (r >= 0 && r < m_pApplyModel->m_listDev.size()) {
            ApplyToDevice* row = m_pApplyModel->m_listDev.at(r);
            if (!row->device || !targets.contains(row->device.data()))
                row->state = QLatin1String(kUnsupported);
        }
    m_pTableDev->viewport()->update();
    // Nothing went out: say so instead of waiting for answers that cannot come.
    if (!sent) {
        Msg().warning(LoadStringFromID(485));
        return;
    }
    if (m_pApplyModel->anyWaiting(waitingTexts()))
        startWaitForDialg(nullptr);
    // The wait is over, answered or given up: no row stays waiting.
    m_pApplyModel->failWaiting({{QLatin1String(kAdding), QLatin1String(kAddFailed)},
                                {QLatin1String(kEditing), QLatin1String(kEditFailed)}});
    m_pTableDev->viewport()->update();
}

QStringList ZTFaceConfigAddFaceDialog::waitingTexts()
{
    return {QLatin1String(kAdding), QLatin1String(kEditing)};
}

void ZTFaceConfigAddFaceDialog::getSelDevice(QList<ApplyToDevice*>& rows)
{
    for (int r : m_pApplyModel->getChkLs())
        if (r >= 0 && r < m_pApplyModel->m_listDev.size() && m_pApplyModel->m_listDev.at(r)->online != 0)
            rows.append(m_pApplyModel->m_listDev.at(r));
}

void ZTFaceConfigAddFaceDialog::getSelDeviceInfoByTable(QList<DeviceIteminfo*>& devices)
{
    QList<ApplyToDevice*> rows;
    getSelDevice(rows);
    // By the rows' ids: a device that only shares a name is never written.
    if (ZTEquipmentModel* list = Model_ServiceLocator::getDevicesModel())
        for (ApplyToDevice* r : rows)
            if (DeviceIteminfo* d = list->getDevItemByID(r->id))
                if (d->isOnlineDev() && !devices.contains(d))
                    devices.append(d);
}

qint64 ZTFaceConfigAddFaceDialog::IsHaveGroup(QMap<qint64, QJsonObject>& groups)
{
    const QString name = m_pComboxGroup->currentText();
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        if (it.value().value(QStringLiteral("Name")).toString() == name)
            return it.key();
    return -1;
}

void ZTFaceConfigAddFaceDialog::AddGroupReq(DeviceIteminfo* device)
{
    const QJsonArray group{QJsonObject{{QStringLiteral("Name"), m_pComboxGroup->currentText()},
                                       {QStringLiteral("DetectType"), 0},
                                       {QStringLiteral("Id"), -1}}};
    send(device, ZtFaceRequests::AddFaceGroupAdd,
         FaceApiMessage::make(QStringLiteral("AI_addGroup"), QLatin1String(kGroupMsgId),
                              QJsonObject{{QStringLiteral("Group"), group}}));
}

QJsonObject ZTFaceConfigAddFaceDialog::faceRecord(qint64 groupId, bool withId) const
{
    const QJsonObject& source = m_nMode != 0 ? m_editFace : m_newFace;
    QJsonObject r{{QStringLiteral("Name"), m_pLineNameEditPage->text()},
                  {QStringLiteral("Age"), m_pLineAgeEditPage->text().toInt()},
                  {QStringLiteral("Nation"), m_pLineNationalityEditPage->text()},
                  {QStringLiteral("Phone"), m_pLinePhoneNumEditPage->text()},
                  {QStringLiteral("Sex"), m_pComboSexEditPage->currentIndex()},
                  {QStringLiteral("Country"), m_pLineCountryEditPage->text()},
                  {QStringLiteral("NativePlace"), m_pLineNativePlaceEditPage->text()},
                  {QStringLiteral("IdCode"), m_pLineIdCodeEditPage->text()},
                  {QStringLiteral("Job"), m_pLineOccupationEditPage->text()},
                  {QStringLiteral("Domicile"), m_pLineResidenceEditPage->text()},
                  {QStringLiteral("Remark"), m_pLineRemarkEditPage->text()},
                  {QStringLiteral("Email"), m_pLineEmailEditPage->text()},
                  {QStringLiteral("Image1"), source.value(QStringLiteral("Image1"))}};
    // Face and group ids are 64-bit: put in whole.
    r = ztJsonWithId(r, QStringLiteral("GrpId"), groupId);
    if (withId)
        r = ztJsonCopied(r, m_editFace, {QStringLiteral("Id")});
    return r;
}

void ZTFaceConfigAddFaceDialog::AddFaceInfoReq(DeviceIteminfo* device, qint64 groupId)
{
    const bool modify = m_nMode != 0 && device == m_pDev;
    const QJsonObject record = faceRecord(groupId, modify);
    m_faceObj = record;
    m_newFace = record;
    m_pApplyModel->setRowState(device, QLatin1String(m_nMode != 0 ? kEditing : kAdding));
    send(device, modify ? ZtFaceRequests::AddFaceModify : ZtFaceRequests::AddFaceAdd,
         FaceApiMessage::make(modify ? QStringLiteral("AI_modifyFaces") : QStringLiteral("AI_addFaces"),
                              QLatin1String(kFaceMsgId), QJsonObject{{QStringLiteral("FaceInfo"), QJsonArray{record}}}));
    m_pTableDev->viewport()->update();
}

void ZTFaceConfigAddFaceDialog::FaceConfigAddFaceDialogSlot(QJsonObject reply, DeviceIteminfo* device)
{
    QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The word "failed" beside a "Result" of zeros: nothing says it was done.
    if (ReplyResult::failedWord(reply))
        data.remove(QStringLiteral("Result"));
    const QString id = data.value(QStringLiteral("MsgId")).toString();
    if (id == QLatin1String(kExtraMsgId))
        OngetExtraFinish(data);
    else if (id == QLatin1String(kGroupMsgId))
        OnAddGroupFinish(data, device);
    else if (id == QLatin1String(kFaceMsgId))
        OnFaceConfigFaceReq(data, device);
}

void ZTFaceConfigAddFaceDialog::OnAddGroupFinish(QJsonObject data, DeviceIteminfo* device)
{
    if (!device)
        return;
    // Only groups with a whole-number id: no other is one the device keeps.
    const QMap<qint64, QJsonObject> listed = faceGroupsOf(data);
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
        device->m_FaceGroups.insert(it.key(), it.value());
    const ReplyResult made = ReplyResult::read(data);
    if (!made.ok() || (made.isArray && !made.entryOk(0))) {
        Msg().error(LoadStringFromID(1283));
        // The face was never sent: its row ends failed.
        OnAddFaceFinish(-1, device, true);
        return;
    }
    const qint64 group = IsHaveGroup(device->m_FaceGroups);
    if (group == -1) {
        OnAddFaceFinish(-1, device);
        return;
    }
    AddFaceInfoReq(device, group);
}

void ZTFaceConfigAddFaceDialog::OnFaceConfigFaceReq(QJsonObject data, QObject* device)
{
    // A reply that does not say how it went is no success; one face was sent.
    const ReplyResult result = ReplyResult::read(data);
    const int code = result.ok() && (!result.isArray || result.allEntriesOk(1)) ? 0 : int(result.code ? result.code : 1);
    if (m_bTableHide) {
        m_editReply = result;
        stopWaitForDialg();
        emit doneRequest(code == 0 ? ResultType_Done : ResultType_Confirm, nullptr);
        return;
    }
    OnAddFaceFinish(code, qobject_cast<DeviceIteminfo*>(device));
}

void ZTFaceConfigAddFaceDialog::OnAddFaceFinish(int result, DeviceIteminfo* device, bool said)
{
    if (m_bTableHide) {
        // A hidden-table edit has no row to end: the dialog ends, its caller
        // saying the failure unless it was said already.
        if (device != m_pDev)
            return;
        m_editFailureSaid = said;
        stopWaitForDialg();
        emit doneRequest(result == 0 ? ResultType_Done : ResultType_Confirm, nullptr);
        return;
    }
    // Only rows still waiting: a late or repeated answer changes nothing.
    m_pApplyModel->settleRow(device, QLatin1String(kAdding), result != 0 ? QLatin1String(kAddFailed) : LoadStringFromID(1847));
    m_pApplyModel->settleRow(device, QLatin1String(kEditing), result != 0 ? QLatin1String(kEditFailed) : LoadStringFromID(1847));
    m_pTableDev->viewport()->update();
    if (!m_pApplyModel->anyWaiting(waitingTexts()))
        stopWaitForDialg();
}

void ZTFaceConfigAddFaceDialog::OnSearchFail()
{
    stopWaitForDialg();
}

void ZTFaceConfigAddFaceDialog::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void ZTFaceConfigAddFaceDialog::stopWaitForDialg()
{
    m_pWaitBox->close();
}

void ZTFaceConfigAddFaceDialog::headerCheckBoxRsp()
{
    if (m_pHeaderChk->checkState() == Qt::PartiallyChecked) {
        m_pHeaderChk->setCheckState(Qt::Checked);
        emit headerViewStateChange(2);
    } else {
        emit headerViewStateChange(int(m_pHeaderChk->checkState()));
    }
}

void ZTFaceConfigAddFaceDialog::tableItemChangedRsp(int state)
{
    const QSignalBlocker block(m_pHeaderChk);
    m_pHeaderChk->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::Checked : Qt::PartiallyChecked);
}
