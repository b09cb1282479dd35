#include "attendance_personnelmanagementwidget.h"
#include "facerequests.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "facereplyroute.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztaiattendancefillcheck.h"
#include "ztattendancedevices.h"
#include "ztcheckboxheaderview.h"
#include "ztequipmentmodel.h"
#include "ztfaceconfigaddfacedialog.h"
#include "ztpersonmanagementmodel.h"
#include "ztpersonnelmanagementdelegate.h"
#include "ztpersonnelmanagementtable.h"
#include "ztstatisticstab.h"
#include "zttreemodel.h"
#include "ztwaitbox.h"
#include "ztxlsxdocument.h"
#include "ztdebuglog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char kPersonnelIdsMsgId[] = "PersonnelManagement_GetAddedFacesId_VMS";
const char kPersonnelFacesMsgId[] = "PersonnelManagement_GetAddedFaces_VMS";
const char kPersonnelFaceMsgId[] = "PersonnelManagement_GetAddedFace_VMS";
const char kPersonnelRemoveMsgId[] = "PersonnelManagement_RemoveFace_VMS";
constexpr int kPersonnelRequestIndex = ZtFaceRequests::AttendancePages.index;
constexpr int kPersonnelWatchdogMs = 60000;
constexpr int kPersonNotChangedText = 10527;
constexpr int kPersonnelNotWholeIdsText = 10606;
constexpr int kPersonnelObtainText = 1860;
constexpr int kPersonnelExportText = 9702;

} // namespace

Attendance_PersonnelManagementWidget::Attendance_PersonnelManagementWidget(QWidget* parent) : QWidget(parent)
{
    CreateWidget();
    Init();
    Createconnect();
}

// Out of line: the pointer's cast needs the whole device class.
DeviceIteminfo* Attendance_PersonnelManagementWidget::currentDevice() const
{
    return m_pCurDev.data();
}

Attendance_PersonnelManagementWidget::~Attendance_PersonnelManagementWidget() = default;

void Attendance_PersonnelManagementWidget::CreateWidget()
{
    setObjectName(QStringLiteral("Attendance_PersonnelManagementWidget"));
    resize(698, 415);
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(30);
    comDevList = new QComboBox(this);
    comDevList->setObjectName(QStringLiteral("comDevList"));
    comDevList->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    comDevList->setMinimumSize(140, 32);
    btnObtain = new QPushButton(this);
    btnObtain->setObjectName(QStringLiteral("btnObtain"));
    btnObtain->setMinimumSize(75, 25);
    btnExport = new QPushButton(this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setMinimumSize(75, 25);
    row->addWidget(comDevList);
    row->addWidget(btnObtain);
    row->addWidget(btnExport);
    row->addItem(new QSpacerItem(206, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(row);
    PersonTable = new QTableView(this);
    PersonTable->setObjectName(QStringLiteral("PersonTable"));
    column->addWidget(PersonTable);
    btnObtain->setText(LoadStringFromID(kPersonnelObtainText));
    btnExport->setText(LoadStringFromID(kPersonnelExportText));
}

void Attendance_PersonnelManagementWidget::Init()
{
    m_pModel = Model_ServiceLocator::getPersonModel();
    m_pHeader = new ZtCheckBoxHeaderView(0, Qt::Horizontal, this);
    m_pDelegate = new ZTPersonnelManagementDelegate(this);
    m_pWaitBox = new ZtWaitBox(this, kPersonnelWatchdogMs);
    PersonTable->setHorizontalHeader(m_pHeader);
    m_pHeader->setStretchLastSection(true);
    PersonTable->verticalHeader()->hide();
    PersonTable->setMouseTracking(true);
    m_pHeader->setMouseTracking(true);
    PersonTable->setFocusPolicy(Qt::NoFocus);
    PersonTable->setSelectionMode(QAbstractItemView::SingleSelection);
    PersonTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    PersonTable->setAlternatingRowColors(true);
    PersonTable->setShowGrid(false);
    PersonTable->setModel(m_pModel);
    PersonTable->setItemDelegate(m_pDelegate);
    PersonTable->resizeColumnsToContents();
    ztattendance::fillFaceDeviceBox(comDevList);
}

void Attendance_PersonnelManagementWidget::Createconnect()
{
    connect(btnObtain, &QPushButton::clicked, this, &Attendance_PersonnelManagementWidget::RecvDevFaceInfo);
    connect(btnExport, &QPushButton::clicked, this, &Attendance_PersonnelManagementWidget::exportFaceInfo);
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this,
                &Attendance_PersonnelManagementWidget::updataDevLogin);
        connect(devices, &ZTEquipmentModel::delDevForVMSOpReq, this,
                &Attendance_PersonnelManagementWidget::forgetDevice);
    }
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &ztTreeModel::UpdataConfig, this, &Attendance_PersonnelManagementWidget::updataDevLogin);
    if (m_pModel) {
        connect(m_pModel, &ZTPersonManagementModel::checkstatetoheadview, m_pHeader,
                &ZtCheckBoxHeaderView::setCheckState);
        connect(m_pModel, &ZTPersonManagementModel::SaveFaceInfoFinished, this,
                &Attendance_PersonnelManagementWidget::stopWaitForDialg);
        connect(m_pHeader, &ZtCheckBoxHeaderView::checkStateChange, m_pModel,
                &ZTPersonManagementModel::oncheckstatechange);
    }
    connect(m_pDelegate, &ZTPersonnelManagementDelegate::ModifyInfo, this,
            &Attendance_PersonnelManagementWidget::ModifyInfo);
    connect(m_pDelegate, &ZTPersonnelManagementDelegate::deleteInfo, this,
            &Attendance_PersonnelManagementWidget::deleteInfo);
    connect(m_pDelegate, &ZTPersonnelManagementDelegate::RemoteInfo, this,
            &Attendance_PersonnelManagementWidget::FillCheckSetting);
    connect(comDevList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Attendance_PersonnelManagementWidget::OnSwitchDevslot);
}

void Attendance_PersonnelManagementWidget::forgetDevice(quint64 id)
{
    // A device taken out of the registry gets no more calls from this page.
    if (m_pCurDev && quint64(m_pCurDev->m_ID) == id) {
        if (auto* hub = qobject_cast<FaceOperateObj*>(m_pCurDev->m_pFaceObj))
            disconnect(hub, &FaceOperateObj::OnPersonnelManagementReq, this,
                       &Attendance_PersonnelManagementWidget::Personnel_rspSlot);
        m_pCurDev = nullptr;
    }
}

void Attendance_PersonnelManagementWidget::updataDevLogin()
{
    ztattendance::fillFaceDeviceBox(comDevList);
    int entry = ztattendance::entryOf(comDevList, m_selDeviceId);
    if (entry < 0 && m_pCurDev)
        entry = ztattendance::entryOf(comDevList, quint64(m_pCurDev->m_ID));
    if (entry >= 0)
        comDevList->setCurrentIndex(entry);
}

void Attendance_PersonnelManagementWidget::OnSwitchDevslot(int index)
{
    m_selDeviceId = comDevList->itemData(index).toULongLong();
}

void Attendance_PersonnelManagementWidget::listenTo(DeviceIteminfo* device)
{
    if (m_pCurDev)
        if (auto* hub = qobject_cast<FaceOperateObj*>(m_pCurDev->m_pFaceObj))
            disconnect(hub, &FaceOperateObj::OnPersonnelManagementReq, this,
                       &Attendance_PersonnelManagementWidget::Personnel_rspSlot);
    m_pCurDev = device;
    if (device)
        if (auto* hub = qobject_cast<FaceOperateObj*>(device->m_pFaceObj))
            connect(hub, &FaceOperateObj::OnPersonnelManagementReq, this,
                    &Attendance_PersonnelManagementWidget::Personnel_rspSlot, Qt::UniqueConnection);
    if (m_pModel)
        m_pModel->setCurDevice(device);
}

bool Attendance_PersonnelManagementWidget::sendToCurrent(const QString& path, const QJsonObject& body)
{
    return ztattendance::send(m_pCurDev.data(), path, body, kPersonnelRequestIndex);
}

void Attendance_PersonnelManagementWidget::sendFaceIds(DeviceIteminfo* device)
{
    sendToCurrent(QStringLiteral("/API/AI/AddedFaces/GetId"),
                  ztattendance::faceIdsRequest(device, QLatin1String(kPersonnelIdsMsgId)));
}

void Attendance_PersonnelManagementWidget::quickOpenSelectDev(DeviceIteminfo* device)
{
    updataDevLogin();
    if (!device)
        return;
    const int entry = comDevList->findText(device->m_Name);
    if (entry >= 0)
        comDevList->setCurrentIndex(entry);
    listenTo(device);
    if (!Model_ServiceLocator::s_IsGetPersonnelManagement) {
        Model_ServiceLocator::s_IsGetPersonnelManagement = true;
        sendFaceIds(device);
        startWaitForDialg(nullptr);
    }
}

void Attendance_PersonnelManagementWidget::RecvDevFaceInfo()
{
    if (m_pModel)
        m_pModel->ClearAllFaceInfo();
    DeviceIteminfo* d = ztattendance::deviceById(comDevList->currentData().toULongLong());
    if (comDevList->currentIndex() < 0 || !d || !d->isOnlineDev())
        return;
    listenTo(d);
    sendFaceIds(d);
    startWaitForDialg(nullptr);
}

void Attendance_PersonnelManagementWidget::GetFaceInfos(const QJsonArray& faceIds)
{
    sendToCurrent(QStringLiteral("/API/AI/AddedFaces/GetById"),
                  ztattendance::facesRequest(faceIds, QLatin1String(kPersonnelFacesMsgId), false, false));
}

void Attendance_PersonnelManagementWidget::GetFaceInfo(qint64 faceId)
{
    sendToCurrent(QStringLiteral("/API/AI/AddedFaces/GetById"),
                  ztattendance::facesRequest(QJsonArray{QJsonValue(faceId)}, QLatin1String(kPersonnelFaceMsgId), true,
                                             true));
}

void Attendance_PersonnelManagementWidget::Personnel_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId == QLatin1String(kPersonnelIdsMsgId))
        ParsePersonnelObj_GetAddedFacesId(data);
    else if (msgId == QLatin1String(kPersonnelFacesMsgId))
        ParsePersonnelObj_GetAddedFacesById(data);
    else if (msgId == QLatin1String(kPersonnelFaceMsgId))
        ParsePersonnelObj_GetAddedFaceById(data);
    else if (msgId == QLatin1String(kPersonnelRemoveMsgId))
        ParsePersonnelObj_RemoveFace(data);
}

void Attendance_PersonnelManagementWidget::ParsePersonnelObj_GetAddedFacesId(QJsonObject data)
{
    m_faceIds = ztattendance::takeFaceIds(data);
    if (m_faceIds.isEmpty()) {
        stopWaitForDialg();
        return;
    }
    GetFaceInfos(m_faceIds);
}

void Attendance_PersonnelManagementWidget::ParsePersonnelObj_GetAddedFacesById(QJsonObject data)
{
    if (!ztattendance::addPersons(m_pModel, m_pCurDev.data(), data))
        stopWaitForDialg();
}

void Attendance_PersonnelManagementWidget::ModifyInfo(int row)
{
    ZTPersonData* p = m_pModel ? m_pModel->getRowPersonInfo(row) : nullptr;
    if (!p)
        return;
    GetFaceInfo(p->faceId);
}

void Attendance_PersonnelManagementWidget::ParsePersonnelObj_GetAddedFaceById(QJsonObject data)
{
    const QJsonArray faces = data.value(QStringLiteral("FaceInfo")).toArray();
    if (faces.isEmpty()) {
        stopWaitForDialg();
        return;
    }
    const QJsonObject face = faces.first().toObject();
    // 7.5 is no person, and not face 8.
    qint64 faceId = 0;
    if (!faceIdOf(face.value(QStringLiteral("Id")), &faceId)) {
        stopWaitForDialg();
        Msg().warning(LoadStringFromID(kPersonnelNotWholeIdsText).arg(1));
        return;
    }
    ZTPersonData* p = m_pModel ? m_pModel->getPersonInfo(faceId) : nullptr;
    if (!p || !m_pCurDev)
        return;
    auto* content = new ZTFaceConfigAddFaceDialog(this, m_pCurDev.data());
    content->setTablehide();
    content->initDataByObj(face);
    content->m_nMode = 1;
    Dialog_Base frame(content, LoadStringFromID(1010), nullptr, true, 0);
    frame.activateWindow();
    ztattendance::centreOnScreen(&frame);
    const int result = frame.exec();
    if (result != ResultType_Done) {
        // The dialog ends confirmed without Done when the device did not take
        // the edit: say that, with the device's code where it sent one.
        const ReplyResult& answer = content->m_editReply;
        if (result == ResultType_Confirm && !content->m_editFailureSaid) {
            QString text = LoadStringFromID(kPersonNotChangedText);
            if (answer.kind == ReplyResult::Refused && answer.code != 0) {
                if (text.endsWith(QLatin1Char('.')))
                    text.chop(1);
                text += QStringLiteral(": ") + LoadStringFromID(10036).arg(answer.code) + QLatin1Char('.');
            }
            Msg().error(text);
        }
        return;
    }
    const QJsonObject edited = content->getFaceObject();
    // The person may have gone with a reload while the dialog was open.
    p = m_pModel->getPersonInfo(faceId);
    if (edited.isEmpty() || !p)
        return;
    p->age = edited.value(QStringLiteral("Age")).toInt();
    p->sex = edited.value(QStringLiteral("Sex")).toInt();
    p->phone = edited.value(QStringLiteral("Phone")).toString();
    p->idCode = edited.value(QStringLiteral("IdCode")).toString();
    p->name = edited.value(QStringLiteral("Name")).toString();
    qint64 groupId = 0;
    if (faceIdOf(edited.value(QStringLiteral("GrpId")), &groupId))
        p->groupId = groupId;
    // The feature stays the device's until the next load: the edit carries a
    // picture, not a feature.
    ZTPersonnelManagementTable store;
    store.modifyPersonnel(p);
    m_pModel->setCurRowChange(p);
    Msg().success(LoadStringFromID(1847));
}

void Attendance_PersonnelManagementWidget::FillCheckSetting(int row)
{
    ZTPersonData* p = m_pModel ? m_pModel->getRowPersonInfo(row) : nullptr;
    if (!p)
        return;
    auto* editor = new ztAIAttendanceFillCheck(nullptr);
    editor->getPersonFillCheckInfo(p->rowId);
    Dialog_Base frame(editor, LoadStringFromID(1786), nullptr, true, 0);
    frame.activateWindow();
    ztattendance::centreOnScreen(&frame);
    frame.exec();
}

void Attendance_PersonnelManagementWidget::deleteInfo(int row)
{
    ZTPersonData* p = m_pModel ? m_pModel->getRowPersonInfo(row) : nullptr;
    if (!p || !m_pCurDev)
        return;
    const QJsonObject face = m_pModel->getFaceInfo(p->faceId);
    sendToCurrent(QStringLiteral("/API/AI/Faces/Remove"),
                  ztattendance::request(QStringLiteral("AI_deleteFaces"), QLatin1String(kPersonnelRemoveMsgId),
                                        QJsonObject{{QStringLiteral("FaceInfo"), QJsonArray{face}},
                                                    {QStringLiteral("Count"), 1}},
                                        true));
    startWaitForDialg(this);
}

void Attendance_PersonnelManagementWidget::ParsePersonnelObj_RemoveFace(QJsonObject data)
{
    for (const QJsonValue& v : data.value(QStringLiteral("Result")).toArray())
        if (v.toInt() != 0) {
            Msg().error(LoadStringFromID(1549));
            return;
        }
    stopWaitForDialg();
    RecvDevFaceInfo();
}

void Attendance_PersonnelManagementWidget::exportFaceInfo()
{
    const QList<ZTPersonData*> persons = m_pModel ? m_pModel->getCheckPersonInfo() : QList<ZTPersonData*>();
    if (persons.isEmpty()) {
        Msg().warning(LoadStringFromID(1765));
        return;
    }
    const QString chosen = ztStatisticsTab::chooseExportFile();
    if (chosen.isEmpty())
        return;
    const QString path = ZtXlsxDocument::exportPath(chosen);
    ZtXlsxDocument doc;
    const int headers[] = {157, 761, 1752, 1035, 1036, 1041, 1040};
    for (int c = 0; c < 7; ++c)
        doc.write(1, c + 1, LoadStringFromID(headers[c]));
    int n = 0;
    for (const ZTPersonData* p : persons) {
        ++n;
        const QString cells[] = {QString::number(n),   p->name,  QString::number(p->groupId),
                                 LoadStringFromID(p->sex == 0 ? 1017 : 1018), QString::number(p->age),
                                 p->idCode,            p->phone};
        for (int c = 0; c < 7; ++c)
            doc.write(n + 1, c + 1, cells[c]);
    }
    ztStatisticsTab::saveWorkbook(doc, path);
}

void Attendance_PersonnelManagementWidget::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void Attendance_PersonnelManagementWidget::stopWaitForDialg()
{
    m_pWaitBox->close();
}

void Attendance_PersonnelManagementWidget::resizeEvent(QResizeEvent*)
{
    const int w = PersonTable->width() - 1;
    const int n = m_pHeader->count();
    if (n < 3)
        return;
    PersonTable->setColumnWidth(0, 20);
    PersonTable->setColumnWidth(1, 30);
    PersonTable->setColumnWidth(2, 100);
    for (int c = 3; c < n; ++c)
        PersonTable->setColumnWidth(c, (w - 149) / (n - 2));
}
