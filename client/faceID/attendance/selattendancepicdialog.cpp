#include "selattendancepicdialog.h"
#include "facerequests.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "facereplyroute.h"
#include "model_msghelper.h"
#include "sstoolbutton.h"
#include "ztfaceimagewidget.h"
#include "ztjsontext.h"
#include "ztpicselwidget.h"
#include "ztsearchpicwidget.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

namespace {

constexpr int kPickerHttpIndex = ZtFaceRequests::AttendancePages.index;
constexpr int kPickerWatchdogMs = 15000;

const QString kPickerFaceIdsMsgId = QStringLiteral("AttendanceDialog_GetAddedFacesId_VMS");
const QString kPickerFacesMsgId = QStringLiteral("AttendanceDialog_GetAddedFacesById_VMS");

constexpr int kPickerNotWholeIdsText = 10606;

// The records kept here carry whole ids (the replies are read so).
qint64 pickedFaceId(const QJsonObject& record)
{
    qint64 id = 0;
    faceIdOf(record.value(QStringLiteral("Id")), &id);
    return id;
}

} // namespace

SelAttendancePicDialog::SelAttendancePicDialog(DeviceIteminfo* device, QWidget* parent)
    : FacePickerDialog(parent, kPickerWatchdogMs), m_pDevice(device)
{
    buildForm();
    Init();
    CreateConnect();
    InitGrpList();
}

SelAttendancePicDialog::~SelAttendancePicDialog()
{
    stopWaitForDialg();
}

void SelAttendancePicDialog::buildForm()
{
    setObjectName(QStringLiteral("SelAttendancePicDialog"));
    setWindowTitle(QStringLiteral("Form"));
    m_pListGrp = new QListWidget(this);
    m_pListGrp->setObjectName(QStringLiteral("m_pListGrp"));
    buildLower(buildUpper(m_pListGrp, 0));
}

void SelAttendancePicDialog::Init()
{
    initShared(1360);
    // The style sheet draws both bottom buttons as table buttons.
    m_pBtnOK->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
}

void SelAttendancePicDialog::CreateConnect()
{
    connect(m_pListGrp, &QListWidget::currentRowChanged, this, &SelAttendancePicDialog::OnSearchBtnClick);
    for (SSToolButton* b : {m_pBtnFirst, m_pBtnLast, m_pBtnPrev, m_pBtnNext})
        connect(b, &QToolButton::clicked, this, &SelAttendancePicDialog::OnPageBtnClick);
    connectShared();
    connect(facePicWidget, &ztPicSelwidget::CurPicSel, this, &SelAttendancePicDialog::JudgeChkSelAllState);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &SelAttendancePicDialog::OnRemoveClicked);
    if (auto* hub = m_pDevice ? qobject_cast<FaceOperateObj*>(m_pDevice->m_pFaceObj) : nullptr) {
        connect(hub, &FaceOperateObj::Req_Failed, this, &SelAttendancePicDialog::On_Req_Failed_Slot);
        connect(hub, &FaceOperateObj::Attendance_Req, this, &SelAttendancePicDialog::Attendance_rspSlot);
    }
}

void SelAttendancePicDialog::InitGrpList()
{
    if (!m_pDevice)
        return;
    {
        const QSignalBlocker block(m_pListGrp);
        const QMap<qint64, QJsonObject> groups = m_pDevice->m_FaceGroups;
        for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
            const QJsonObject& g = it.value();
            const QString name = g.value(QStringLiteral("Name")).toString();
            if (g.value(QStringLiteral("Policy")).toInt() == 2 || it.key() == 4 || name == QLatin1String("Stranger"))
                continue;
            auto* item = new QListWidgetItem(name, m_pListGrp);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setSizeHint(QSize(item->sizeHint().width(), 30));
            m_mapItemGrpId.insert(item, it.key());
        }
    }
    if (m_pListGrp->count() == 0)
        return;
    if (m_pListGrp->currentRow() == 0)
        OnSearchBtnClick();
    else
        m_pListGrp->setCurrentRow(0);
}

bool SelAttendancePicDialog::send(const QString& msgType, const QString& msgId, const QJsonObject& data)
{
    auto* hub = m_pDevice ? qobject_cast<FaceOperateObj*>(m_pDevice->m_pFaceObj) : nullptr;
    if (!hub)
        return false;
    hub->sendFaceRequest(m_pDevice, FaceApiMessage::pathOf(msgType), FaceApiMessage::make(msgType, msgId, data),
                         kPickerHttpIndex);
    return true;
}

void SelAttendancePicDialog::OnSearchBtnClick()
{
    m_pRightStack->setCurrentWidget(m_pGrpFacePage);
    QListWidgetItem* item = m_pListGrp->currentItem();
    const qint64 group = item ? m_mapItemGrpId.value(item, -1) : -1;
    FaceOperateObj::s_EngineType = 1;
    if (send(QStringLiteral("AI_getAddedFacesId"), kPickerFaceIdsMsgId,
             QJsonObject{{QStringLiteral("GrpId"), ztJsonIds({group})}}))
        startWaitForDialg();
}

int SelAttendancePicDialog::pageCount() const
{
    return (m_faceIds.size() + kPageSize - 1) / kPageSize;
}

void SelAttendancePicDialog::getPicReq()
{
    FaceOperateObj::s_EngineType = 1;
    const int page = m_pEditPage->text().toInt();
    QList<qint64> pageIds;
    for (int i = kPageSize * (page - 1); i >= 0 && i < qMin(kPageSize * page, m_faceIds.size()); ++i) {
        qint64 id = 0;
        if (faceIdOf(m_faceIds.at(i), &id))
            pageIds << id;
    }
    const QJsonArray ids = ztJsonIds(pageIds);
    if (ids.isEmpty())
        return;
    m_nShownPage = page;
    if (send(QStringLiteral("AI_getAddedFacesById"), kPickerFacesMsgId,
             QJsonObject{{QStringLiteral("FacesId"), ids},
                         {QStringLiteral("SimpleInfo"), 0},
                         {QStringLiteral("WithImage"), 1},
                         {QStringLiteral("WithFeature"), 0},
                         {QStringLiteral("NeedMD5"), 0}}))
        startWaitForDialg();
}

void SelAttendancePicDialog::Attendance_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId == kPickerFaceIdsMsgId)
        parseAttendanceDialogObj_GetAddedFacesId(data);
    else if (msgId == kPickerFacesMsgId)
        parseAttendanceDialogObj_GetAddedFacesById(data);
}

void SelAttendancePicDialog::parseAttendanceDialogObj_GetAddedFacesId(const QJsonObject& data)
{
    // 7.5 is no face, and not face 8: such entries are left out and said.
    m_faceIds = QJsonArray();
    int refused = 0;
    for (const QJsonValue& v : data.value(QStringLiteral("FaceIds")).toArray()) {
        qint64 id = 0;
        if (faceIdOf(v, &id))
            m_faceIds.append(v);
        else
            ++refused;
    }
    if (refused > 0)
        Msg().warning(LoadStringFromID(kPickerNotWholeIdsText).arg(refused));
    if (m_faceIds.isEmpty()) {
        Msg().error(LoadStringFromID(1312));
        stopWaitForDialg();
        return;
    }
    m_pLabPage->setText(QStringLiteral("/%1").arg(pageCount()));
    m_pEditPage->setText(QStringLiteral("1"));
    getPicReq();
}

void SelAttendancePicDialog::parseAttendanceDialogObj_GetAddedFacesById(const QJsonObject& data)
{
    QList<QJsonObject> faces;
    int refused = 0;
    for (const QJsonValue& v : data.value(QStringLiteral("FaceInfo")).toArray()) {
        qint64 id = 0;
        if (!v.isObject())
            continue;
        if (faceIdOf(v.toObject().value(QStringLiteral("Id")), &id))
            faces << v.toObject();
        else
            ++refused;
    }
    if (refused > 0)
        Msg().warning(LoadStringFromID(kPickerNotWholeIdsText).arg(refused));
    m_pSearchPic->AddPicPersonSerach(faces, m_selFaceIds, false);
    m_pChkAll->show();
    OnNameEditTextChange(m_pEditName->text());
    JudgeChkAllState();
}

void SelAttendancePicDialog::OnPageBtnClick()
{
    const int count = pageCount();
    if (count == 0)
        return;
    // An empty or out-of-range page box is first brought into range.
    const int page = qBound(1, m_pEditPage->text().toInt(), count);
    QObject* b = sender();
    int target = page;
    if (b == m_pBtnFirst)
        target = 1;
    else if (b == m_pBtnLast)
        target = count;
    else if (b == m_pBtnPrev && page > 1)
        target = page - 1;
    else if (b == m_pBtnNext && page < count)
        target = page + 1;
    else if (page == m_nShownPage && m_pEditPage->text() == QString::number(page))
        return; // previous on the first page, next on the last
    m_pEditPage->setText(QString::number(target));
    getPicReq();
}

void SelAttendancePicDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->ignore();
        return;
    }
    event->accept();
    const int page = m_pEditPage->text().toInt();
    if (page <= 0 || page > pageCount()) {
        Msg().error(LoadStringFromID(195));
        return;
    }
    getPicReq();
}

void SelAttendancePicDialog::selPicObjSlot(int state, QJsonObject record)
{
    const qint64 id = pickedFaceId(record);
    if (state != 0) {
        // A face shown again checked on a later visit is not chosen twice.
        if (!m_selFaceIds.contains(id)) {
            m_selFaces.append(record);
            m_selFaceIds.append(id);
        }
        facePicWidget->AddPicWidget(m_selFaces, true);
    } else {
        for (int i = 0; i < m_selFaces.size(); ++i)
            if (pickedFaceId(m_selFaces.at(i)) == id) {
                m_selFaces.removeAt(i);
                break;
            }
        m_selFaceIds.removeAll(id);
        facePicWidget->delPicById(record);
    }
    JudgeChkAllState();
    JudgeChkSelAllState();
}

void SelAttendancePicDialog::JudgeChkAllState()
{
    // The page's own pictures: choices on other pages or groups do not count here.
    QList<QJsonObject> ticked;
    m_pSearchPic->getSelPic(ticked);
    const int tiles = m_pSearchPic->faceTileCount();
    const QSignalBlocker block(m_pChkAll);
    m_pChkAll->setCheckState(ticked.isEmpty()          ? Qt::Unchecked
                             : ticked.size() == tiles ? Qt::Checked
                                                      : Qt::PartiallyChecked);
}

void SelAttendancePicDialog::JudgeChkSelAllState()
{
    QList<QJsonObject> ticked;
    facePicWidget->getSelPic(ticked);
    const QSignalBlocker block(m_pChkSelAll);
    m_pChkSelAll->setCheckState(ticked.isEmpty()                    ? Qt::Unchecked
                                : ticked.size() == m_selFaces.size() ? Qt::Checked
                                                                     : Qt::PartiallyChecked);
}

void SelAttendancePicDialog::OnRemoveClicked()
{
    QList<QJsonObject> ticked;
    facePicWidget->getSelPic(ticked);
    if (ticked.isEmpty())
        return;
    // Removed persons leave the choice too, or the next tick would bring them back.
    QList<qint64> gone;
    for (const QJsonObject& r : ticked)
        gone << pickedFaceId(r);
    for (int i = m_selFaces.size() - 1; i >= 0; --i)
        if (gone.contains(pickedFaceId(m_selFaces.at(i))))
            m_selFaces.removeAt(i);
    for (qint64 id : gone)
        m_selFaceIds.removeAll(id);
    facePicWidget->delSelPic();
    const QMap<ZTFaceImageWidget*, QJsonObject> page = m_pSearchPic->picMap();
    for (auto it = page.constBegin(); it != page.constEnd(); ++it)
        if (!it.value().isEmpty() && gone.contains(pickedFaceId(it.value())))
            it.key()->setChkState(false);
    JudgeChkAllState();
    JudgeChkSelAllState();
}

void SelAttendancePicDialog::getSelPic(QList<QJsonObject>& out)
{
    facePicWidget->getSelPic(out);
}
