#include "selattendancepicdialog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "facepickerform.h"
#include "model_msghelper.h"
#include "sstoolbutton.h"
#include "waitingdialog.h"
#include "ztfaceimagewidget.h"
#include "ztpicselwidget.h"
#include "ztsearchpicwidget.h"
#include "zttimescale.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPickerHttpIndex = 76;
constexpr int kPickerWatchdogMs = 15000;

const QString kPickerFaceIdsMsgId = QStringLiteral("AttendanceDialog_GetAddedFacesId_VMS");
const QString kPickerFacesMsgId = QStringLiteral("AttendanceDialog_GetAddedFacesById_VMS");

qint64 pickedFaceId(const QJsonObject& record)
{
    return record.value(QStringLiteral("Id")).toVariant().toLongLong();
}

} // namespace

SelAttendancePicDialog::SelAttendancePicDialog(DeviceIteminfo* device, QWidget* parent)
    : Widget_DialogBase(parent), m_pDevice(device)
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
    resize(1130, 760);
    setMinimumSize(1024, 728);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(10);
    upper->setContentsMargins(10, -1, -1, 6);
    m_pListGrp = new QListWidget(this);
    m_pListGrp->setObjectName(QStringLiteral("m_pListGrp"));
    upper->addWidget(m_pListGrp);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    upper->addLayout(right, 3);

    m_pRightStack = new QStackedWidget(this);
    m_pRightStack->setObjectName(QStringLiteral("m_pRightStack"));
    m_pRightStack->setMinimumHeight(40);
    m_pGrpFacePage = new QWidget;
    m_pGrpFacePage->setObjectName(QStringLiteral("m_pGrpFacePage"));
    auto* grp = new QHBoxLayout(m_pGrpFacePage);
    grp->setSpacing(4);
    grp->setContentsMargins(20, 0, 0, 0);
    m_pLabName = new QLabel(m_pGrpFacePage);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pLabName->setMinimumWidth(80);
    m_pEditName = new QLineEdit(m_pGrpFacePage);
    m_pEditName->setObjectName(QStringLiteral("m_pEditName"));
    m_pEditName->setMinimumHeight(25);
    m_pEditName->setMaximumSize(200, 30);
    grp->addWidget(m_pLabName);
    grp->addWidget(m_pEditName);
    grp->addStretch();
    m_pRightStack->addWidget(m_pGrpFacePage);
    right->addWidget(m_pRightStack);

    auto* gridArea = new QScrollArea(this);
    gridArea->setObjectName(QStringLiteral("scrollArea_2"));
    gridArea->setWidgetResizable(true);
    auto* gridContents = new QWidget;
    auto* gridLayout = new QVBoxLayout(gridContents);
    m_pSearchPic = new ZTSearchPicWidget(gridContents);
    m_pSearchPic->setObjectName(QStringLiteral("m_pSearchPic"));
    m_pSearchPic->setStyleSheet(QString());
    gridLayout->addWidget(m_pSearchPic);
    gridArea->setWidget(gridContents);
    right->addWidget(gridArea, 1);

    const FacePickerForm::PageBar bar = FacePickerForm::pageBar(this);
    m_pPageBtnFrame = bar.frame;
    m_pChkAll = bar.checkAll;
    m_pBtnFirst = bar.first;
    m_pBtnPrev = bar.prev;
    m_pEditPage = bar.page;
    m_pLabPage = bar.count;
    m_pBtnNext = bar.next;
    m_pBtnLast = bar.last;
    right->addWidget(m_pPageBtnFrame);
    outer->addLayout(upper, 2);

    auto* lower = new QVBoxLayout;
    lower->setSpacing(0);
    lower->setContentsMargins(-1, 0, -1, 0);
    const FacePickerForm::ChosenBlock chosen = FacePickerForm::chosenBlock(this, lower);
    m_pLabSelPic = chosen.caption;
    m_pChkSelAll = chosen.checkAll;
    m_pBtnCancel = chosen.remove;
    m_pBtnOK = chosen.ok;
    facePicWidget = chosen.strip;
    outer->addLayout(lower, 1);
}

void SelAttendancePicDialog::Init()
{
    m_pLabName->setText(LoadStringFromID(486));
    m_pChkAll->setText(LoadStringFromID(795));
    m_pLabSelPic->setText(LoadStringFromID(1360));
    m_pChkSelAll->setText(LoadStringFromID(795));
    m_pBtnCancel->setText(LoadStringFromID(54));
    m_pBtnOK->setText(LoadStringFromID(224));
    // The style sheet draws both bottom buttons as table buttons.
    m_pBtnOK->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
    m_pLabPage->setText(QStringLiteral("/999999"));
    m_pEditPage->setValidator(new QIntValidator(1, 666666666, m_pEditPage));
    m_pChkAll->hide();
    m_pWaitTimer = new QTimer(this);
    m_pWaitTimer->setSingleShot(true);
}

void SelAttendancePicDialog::CreateConnect()
{
    connect(m_pListGrp, &QListWidget::currentRowChanged, this, &SelAttendancePicDialog::OnSearchBtnClick);
    for (SSToolButton* b : {m_pBtnFirst, m_pBtnLast, m_pBtnPrev, m_pBtnNext})
        connect(b, &QToolButton::clicked, this, &SelAttendancePicDialog::OnPageBtnClick);
    connect(m_pEditName, &QLineEdit::textChanged, this, &SelAttendancePicDialog::OnNameEditTextChange);
    // A click on a partly checked box lands on checked or unchecked alike:
    // whatever it shows after the click is applied to the page.
    connect(m_pChkAll, &QCheckBox::clicked, this,
            [this] { m_pSearchPic->setAllPicChkStates(m_pChkAll->checkState() != Qt::Unchecked); });
    connect(m_pChkSelAll, &QCheckBox::clicked, this,
            [this] { facePicWidget->selPic(m_pChkSelAll->checkState() != Qt::Unchecked); });
    connect(m_pSearchPic, &ZTSearchPicWidget::addPicFinish, this, &SelAttendancePicDialog::stopWaitForDialg);
    connect(m_pSearchPic, &ZTSearchPicWidget::selPicObj, this, &SelAttendancePicDialog::selPicObjSlot);
    connect(facePicWidget, &ztPicSelwidget::CurPicSel, this, &SelAttendancePicDialog::JudgeChkSelAllState);
    connect(m_pBtnOK, &QPushButton::clicked, this, &SelAttendancePicDialog::OnOkClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &SelAttendancePicDialog::OnRemoveClicked);
    connect(m_pWaitTimer, &QTimer::timeout, this, &SelAttendancePicDialog::stopWaitForDialg);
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
             QJsonObject{{QStringLiteral("GrpId"), QJsonArray{double(group)}}}))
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
    QJsonArray ids;
    for (int i = kPageSize * (page - 1); i >= 0 && i < qMin(kPageSize * page, m_faceIds.size()); ++i)
        ids.append(double(m_faceIds.at(i).toVariant().toLongLong()));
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
    m_faceIds = data.value(QStringLiteral("FaceIds")).toArray();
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
    for (const QJsonValue& v : data.value(QStringLiteral("FaceInfo")).toArray())
        if (v.isObject())
            faces << v.toObject();
    m_pSearchPic->AddPicPersonSerach(faces, m_selFaceIds, false);
    m_pChkAll->show();
    OnNameEditTextChange(m_pEditName->text());
    JudgeChkAllState();
}

void SelAttendancePicDialog::OnNameEditTextChange(QString text)
{
    m_pSearchPic->compareName(text);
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

void SelAttendancePicDialog::OnOkClicked()
{
    QList<QJsonObject> ticked;
    facePicWidget->getSelPic(ticked);
    if (!ticked.isEmpty())
        emit doneRequest(ResultType_Done, nullptr);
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

void SelAttendancePicDialog::startWaitForDialg(QWidget* parent)
{
    if (m_pWaitDialog)
        return;
    m_pWaitTimer->start(int(ZtTimeScale::ms(kPickerWatchdogMs)));
    m_pWaitDialog = new WaitingDialog(parent, 1);
    m_pWaitDialog->Start();
    m_pWaitDialog->exec();
}

void SelAttendancePicDialog::stopWaitForDialg()
{
    if (!m_pWaitDialog)
        return;
    m_pWaitTimer->stop();
    WaitingDialog::finish(m_pWaitDialog);
}

void SelAttendancePicDialog::On_Req_Failed_Slot()
{
    stopWaitForDialg();
}
