#include "ztchangegroupface.h"
#include "facerequests.h"
#include "ztairequests.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "facereplyroute.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztapplytodevicedelegate.h"
#include "ztapplytodevicemodel.h"
#include "ztdebuglog.h"
#include "ztequipmentmodel.h"
#include "ztfaceconfigaddfacedialog.h"
#include "ztfaceconfigdevicedialog.h"
#include "ztfaceconfigwidget.h"
#include "ztfiledialog.h"
#include "ztpicselwidget.h"
#include "ztrepeatselsnapedfacepicdialog.h"
#include "ztsearchpicwidget.h"
#include "ztselectfacegroupdialog.h"
#include "ztwaitbox.h"
#include "ztreplyresult.h"
#include "ztjsontext.h"
#include "widget_confirmbox.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kEditorWatchdogMs = 90000;
constexpr int kFaceSearch = ZtAiRequests::EditorFaceSearch.index, kFaceByIndex = ZtAiRequests::EditorFaceList.index,
              kFaceById = ZtAiRequests::EditorFacePage.index, kFaceRemove = ZtAiRequests::EditorFaceRemove.index,
              kFaceMove = ZtAiRequests::EditorFaceMove.index;
// The extra-picture fetch numbers its "MsgId" before the "_VMS": only the
// answer to the fetch of the face shown fills the strip.
const char kEditorExtraMsgId[] = "FaceConfigImage_getExtraFaces_VMS";
const char kEditorAddGroupMsgId[] = "FaceConfigImage_addGroup_VMS";
const char kEditorFaceMsgId[] = "FaceConfigImage_modifyFaces_VMS";
// "Delete the face "%1" from %2?"
constexpr int kDeleteFaceQuestion = 10254;
const char kAddingState[] = "Adding face";
const char kEditingState[] = "Editing face";

// The device's answer to a write of one face says it was done: not
// "failed", and a "Result" of 0 or one entry 0 (none at all says nothing).
bool oneFaceDone(const QJsonObject& reply)
{
    if (ReplyResult::failedWord(reply))
        return false;
    const ReplyResult r = ReplyResult::readReply(reply);
    return r.ok() && (!r.isArray || r.allEntriesOk(1));
}

QJsonObject editorBody(const QJsonObject& data)
{
    return QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("version"), QStringLiteral("1.0")}};
}

QByteArray addTilePicture()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("emap/AddMap"), true)).save(&buffer, "png");
    return png;
}

void centreEditorFrame(Dialog_Base& frame)
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        frame.move(s->geometry().center() - frame.rect().center());
    frame.activateWindow();
}

QLabel* formLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumHeight(25);
    return l;
}

QLineEdit* formLine(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

SSToolButton* editorPageButton(QWidget* parent, const char* name)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(16, 16);
    return b;
}

} // namespace

ztChangeGroupFace::ztChangeGroupFace(QWidget* parent, DeviceIteminfo* device)
    : Widget_DialogBase(parent), ui(new Ui_ztChangeGroupFace), m_pDevice(device)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ztChangeGroupFace"));
    resize(1238, 895);
    buildForm();
    init();
    CreateConnect();
}

ztChangeGroupFace::~ztChangeGroupFace()
{
    if (m_pDevice)
        disconnect(m_pDevice, &DeviceIteminfo::sendHttpObjSigChangeGroup, this, &ztChangeGroupFace::recHttpResp);
    m_pWaitBox->close();
    delete ui;
}

// The group's faces on the left, the face edited on the right.
void ztChangeGroupFace::buildForm()
{
    QHBoxLayout* leftBox = createFaceList();
    QWidget* right = createFaceEditor();
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->addLayout(leftBox, 0, 0);
    grid->addWidget(right, 0, 1);
    grid->setColumnMinimumWidth(1, 1);

    ui->m_pBtnAdd->setText(QStringLiteral("Add"));
    ui->m_pChkAll->setText(QStringLiteral("All"));
    ui->m_pBtnRefresh->setText(QStringLiteral("Refresh"));
    ui->m_pBtnDelete->setText(QStringLiteral("delete"));
    ui->m_pBtnSave->setText(QStringLiteral("Save"));
}

// The list's buttons, the faces' grid and its pager.
QHBoxLayout* ztChangeGroupFace::createFaceList()
{
    QHBoxLayout* tools = createListButtons();
    ui->scrollArea = new QScrollArea(this);
    ui->scrollArea->setObjectName(QStringLiteral("scrollArea"));
    ui->scrollArea->setMinimumSize(790, 760);
    ui->scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->resize(789, 789);
    auto* inner = new QHBoxLayout(contents);
    inner->setObjectName(QStringLiteral("horizontalLayout_5"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    ui->picwidget = new ZTSearchPicWidget(contents);
    ui->picwidget->setObjectName(QStringLiteral("picwidget"));
    ui->picwidget->setMinimumSize(790, 750);
    ui->picwidget->setMaximumWidth(790);
    inner->addWidget(ui->picwidget);
    ui->scrollArea->setWidget(contents);
    QHBoxLayout* pager = createListPager();

    auto* leftColumn = new QVBoxLayout;
    leftColumn->setObjectName(QStringLiteral("verticalLayout"));
    leftColumn->addLayout(tools);
    leftColumn->addWidget(ui->scrollArea);
    leftColumn->addLayout(pager);
    auto* leftBox = new QHBoxLayout;
    leftBox->setObjectName(QStringLiteral("horizontalLayout"));
    leftBox->addLayout(leftColumn);
    return leftBox;
}

// Add, select all, refresh and delete.
QHBoxLayout* ztChangeGroupFace::createListButtons()
{
    ui->m_pBtnAdd = new QPushButton(this);
    ui->m_pBtnAdd->setProperty("formName", QStringLiteral("m_pBtnAdd"));
    ui->m_pChkAll = new QCheckBox(this);
    ui->m_pChkAll->setObjectName(QStringLiteral("m_pChkAll"));
    ui->m_pBtnRefresh = new QPushButton(this);
    ui->m_pBtnRefresh->setProperty("formName", QStringLiteral("m_pBtnRefresh"));
    ui->m_pBtnDelete = new QPushButton(this);
    ui->m_pBtnDelete->setProperty("formName", QStringLiteral("m_pBtnDelete"));
    auto* row1 = new QHBoxLayout;
    row1->setObjectName(QStringLiteral("horizontalLayout_3"));
    row1->addWidget(ui->m_pBtnAdd);
    row1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row1->addWidget(ui->m_pChkAll);
    row1->addWidget(ui->m_pBtnRefresh);
    row1->addWidget(ui->m_pBtnDelete);
    return row1;
}

QHBoxLayout* ztChangeGroupFace::createListPager()
{
    ui->m_pBtnFirst = editorPageButton(this, "m_pBtnFirst");
    ui->m_pBtnPrev = editorPageButton(this, "m_pBtnPrev");
    ui->m_pEditPage = formLine(this, "m_pEditPage");
    ui->m_pEditPage->setFixedWidth(100);
    ui->m_pEditPage->setMinimumHeight(23);
    // Shows the page; typing in it changes nothing.
    ui->m_pEditPage->setReadOnly(true);
    ui->m_pLabPage = formLabel(this, "m_pLabPage");
    ui->m_pLabPage->setText(QStringLiteral("/6"));
    ui->m_pBtnNext = editorPageButton(this, "m_pBtnNext");
    ui->m_pBtnLast = editorPageButton(this, "m_pBtnLast");
    auto* row3 = new QHBoxLayout;
    row3->setObjectName(QStringLiteral("horizontalLayout_7"));
    row3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QWidget* w : std::initializer_list<QWidget*>{ui->m_pBtnFirst, ui->m_pBtnPrev, ui->m_pEditPage, ui->m_pLabPage,
                                                      ui->m_pBtnNext, ui->m_pBtnLast})
        row3->addWidget(w);
    return row3;
}

// The face's group, fields, picture, extra pictures, the devices to sync to and Save.
QWidget* ztChangeGroupFace::createFaceEditor()
{
    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("widget"));
    right->setMinimumWidth(375);
    ui->m_labInformation = formLabel(right, "m_labInformation");
    ui->m_pLabGroup = new QLabel(right);
    ui->m_pLabGroup->setObjectName(QStringLiteral("m_pLabGroup"));
    ui->m_pComGroup = new QComboBox(right);
    ui->m_pComGroup->setObjectName(QStringLiteral("m_pComGroup"));
    ui->m_pLineName = formLine(right, "m_pLineName");
    ui->m_PicWidEditPage = new ztFaceConfigWidget(right);
    ui->m_PicWidEditPage->setObjectName(QStringLiteral("m_PicWidEditPage"));
    ui->m_PicWidEditPage->setMinimumWidth(160);
    ui->m_pComboSexEditPage = new QComboBox(right);
    ui->m_pComboSexEditPage->setObjectName(QStringLiteral("m_pComboSexEditPage"));
    ui->m_pLineAge = formLine(right, "m_pLineAge");
    ui->m_pLineCountry = formLine(right, "m_pLineCountry");
    ui->m_pLineNation = formLine(right, "m_pLineNation");
    ui->m_pLineNative = formLine(right, "m_pLineNative");
    ui->m_pLineIDcode = formLine(right, "m_pLineIDcode");
    ui->m_pLineOccupation = formLine(right, "m_pLineOccupation");
    ui->m_pLinePhone = formLine(right, "m_pLinePhone");
    ui->m_pLineEmail = formLine(right, "m_pLineEmail");
    ui->m_pLineResidence = formLine(right, "m_pLineResidence");
    ui->m_pTextRemark = new QTextEdit(right);
    ui->m_pTextRemark->setObjectName(QStringLiteral("m_pTextRemark"));
    ui->m_pTextRemark->setMaximumHeight(70);
    ui->m_pLabAddFace = new QLabel(right);
    ui->m_pLabAddFace->setObjectName(QStringLiteral("m_pLabAddFace"));
    ui->m_pAddPicEditPage = new ztPicSelwidget(right);
    ui->m_pAddPicEditPage->setObjectName(QStringLiteral("m_pAddPicEditPage"));
    ui->m_pAddPicEditPage->setMinimumHeight(220);
    ui->m_pLabSynctoDev = new QLabel(right);
    ui->m_pLabSynctoDev->setObjectName(QStringLiteral("m_pLabSynctoDev"));
    ui->m_pTableDev = new QTableView(right);
    ui->m_pTableDev->setObjectName(QStringLiteral("m_pTableDev"));
    ui->m_pBtnSave = new QPushButton(right);
    ui->m_pBtnSave->setProperty("formName", QStringLiteral("m_pBtnSave"));

    auto* v3 = new QVBoxLayout(right);
    v3->setObjectName(QStringLiteral("verticalLayout_3"));
    v3->setContentsMargins(0, 0, 0, 0);
    v3->addWidget(ui->m_labInformation);
    auto* groupRow = new QHBoxLayout;
    groupRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    groupRow->addWidget(ui->m_pLabGroup);
    groupRow->addWidget(ui->m_pComGroup);
    groupRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    v3->addLayout(groupRow);
    v3->addLayout(createEditorFields(right));
    v3->addItem(new QSpacerItem(20, 36, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return right;
}

// The fields' captions (made here, after the fields) in two grids, and Save.
QVBoxLayout* ztChangeGroupFace::createEditorFields(QWidget* right)
{
    auto* v2 = new QVBoxLayout;
    v2->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* g3 = new QGridLayout;
    g3->setObjectName(QStringLiteral("gridLayout_3"));
    struct Row {
        const char* label;
        QWidget* field;
    };
    const Row rows3[] = {{"m_labMname", ui->m_pLineName},       {"m_labMsex", ui->m_pComboSexEditPage},
                         {"m_labMage", ui->m_pLineAge},         {"m_labMcountry", ui->m_pLineCountry},
                         {"m_labMnation", ui->m_pLineNation},   {"m_labMnative", ui->m_pLineNative}};
    for (int r = 0; r < 6; ++r) {
        g3->addWidget(formLabel(right, rows3[r].label), r, 0);
        g3->addWidget(rows3[r].field, r, 1);
    }
    g3->addWidget(ui->m_PicWidEditPage, 0, 2, 6, 1);
    auto* g4 = new QGridLayout;
    g4->setObjectName(QStringLiteral("gridLayout_4"));
    g4->setVerticalSpacing(5);
    const Row rows4[] = {{"m_labMidcode", ui->m_pLineIDcode},   {"m_labMoccupation", ui->m_pLineOccupation},
                         {"m_labMphone", ui->m_pLinePhone},     {"m_labMemail", ui->m_pLineEmail},
                         {"m_labMresidence", ui->m_pLineResidence}};
    for (int r = 0; r < 5; ++r) {
        g4->addWidget(formLabel(right, rows4[r].label), r, 0);
        g4->addWidget(rows4[r].field, r, 1);
    }
    g4->addWidget(formLabel(right, "m_labMremark"), 5, 0, 1, 2);
    g4->addWidget(ui->m_pTextRemark, 6, 0, 1, 2);
    g4->addWidget(ui->m_pLabAddFace, 7, 0, 1, 2);
    g4->addWidget(ui->m_pAddPicEditPage, 8, 0, 1, 2);
    g4->addWidget(ui->m_pLabSynctoDev, 9, 0, 1, 2);
    g4->addWidget(ui->m_pTableDev, 10, 0, 1, 2);
    v2->addLayout(g3);
    v2->addLayout(g4);
    auto* saveRow = new QHBoxLayout;
    saveRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    saveRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    saveRow->addWidget(ui->m_pBtnSave);
    v2->addLayout(saveRow);
    return v2;
}

void ztChangeGroupFace::init()
{
    m_pWaitBox = new ZtWaitBox(this, kEditorWatchdogMs);
    const std::pair<SSToolButton*, const char*> pages[] = {{ui->m_pBtnFirst, "faceID/first"},
                                                           {ui->m_pBtnPrev, "faceID/prev"},
                                                           {ui->m_pBtnNext, "faceID/next"},
                                                           {ui->m_pBtnLast, "faceID/last"}};
    for (const auto& p : pages)
        p.first->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(p.second), true), 3, 16, 6, 0);
    ui->m_pBtnAdd->setText(LoadStringFromID(767));
    ui->m_pChkAll->setText(LoadStringFromID(1468));
    ui->m_pChkAll->setChecked(false);
    ui->m_pBtnRefresh->setText(LoadStringFromID(1342));
    ui->m_pBtnDelete->setText(LoadStringFromID(54));
    ui->m_pBtnSave->setText(LoadStringFromID(224));
    const std::pair<const char*, int> texts[] = {{"m_labMname", 761},    {"m_labMsex", 1035},     {"m_labMage", 1036},
                                                 {"m_labMcountry", 1037}, {"m_labMnation", 1038}, {"m_labMnative", 1039},
                                                 {"m_labMidcode", 1041}, {"m_labMoccupation", 1042},
                                                 {"m_labMphone", 1040},  {"m_labMemail", 907},
                                                 {"m_labMresidence", 1346}, {"m_labMremark", 1044}};
    for (const auto& t : texts)
        if (auto* l = findChild<QLabel*>(QLatin1String(t.first)))
            l->setText(LoadStringFromID(t.second));
    for (QPushButton* b : {ui->m_pBtnAdd, ui->m_pBtnSave, ui->m_pBtnDelete, ui->m_pBtnRefresh})
        b->setObjectName(QStringLiteral("tablebtn"));
    ui->m_pBtnAdd->hide();
    ui->m_pComboSexEditPage->addItem(LoadStringFromID(1017), 0);
    ui->m_pComboSexEditPage->addItem(LoadStringFromID(1018), 1);
    ui->m_pAddPicEditPage->setBtn(true);

    QTableView* t = ui->m_pTableDev;
    t->setFocusPolicy(Qt::NoFocus);
    t->horizontalHeader()->setFixedHeight(30);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    m_pApplyModel = Model_ServiceLocator::getApplyToDeviceModel();
    t->setModel(m_pApplyModel);
    m_pApplyDelegate = new ZTApplyToDeviceDelegate(t);
    t->setItemDelegate(m_pApplyDelegate);
    const int widths[] = {100, 100, 300, 300};
    for (int c = 0; c < 4; ++c)
        t->setColumnWidth(c, widths[c]);
    t->horizontalHeader()->setStretchLastSection(true);
    if (m_pDevice && !m_pDevice->m_Name.isEmpty())
        m_pApplyModel->m_strCurDevName = m_pDevice->m_Name;

    ui->m_pLineAge->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^([0-1][0-9][0-9])|([2][0-4][0-9])|([2][5][0-5])|([0-9][0-9])$")),
        ui->m_pLineAge));
    ui->m_pLabAddFace->setText(LoadStringFromID(1046));
    ui->m_pLabSynctoDev->setText(LoadStringFromID(1693));
    ui->m_pLabGroup->setText(LoadStringFromID(1031) + QLatin1Char(' ') + LoadStringFromID(1034));

    m_pHeaderChkBox = new QCheckBox(t->horizontalHeader()->viewport());
    m_pHeaderChkBox->setObjectName(QStringLiteral("headerCheckBox"));
    m_pHeaderChkBox->setTristate(true);
    m_pHeaderChkBox->setCheckState(Qt::Unchecked);
    m_pHeaderChkBox->setMinimumSize(20, 20);
    m_pHeaderChkBox->move(6, 6);

    // One page until the device says how many faces there are.
    ui->m_pLabPage->setText(QStringLiteral("/1"));
    ui->m_pEditPage->setText(QStringLiteral("1"));
    m_nEditMode = 0;
    ui->m_labInformation->setText(LoadStringFromID(1691));
    setVisibleAdd(false);

    const QMap<qint64, QJsonObject> groups = m_pDevice ? m_pDevice->m_FaceGroups : QMap<qint64, QJsonObject>();
    if (groups.isEmpty()) {
        Msg().warning(LoadStringFromID(1314));
    } else {
        int n = 0;
        for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
            const QString name = it.value().value(QStringLiteral("Name")).toString();
            if (it.key() == 4 || name == QLatin1String("Stranger"))
                continue;
            ui->m_pComGroup->addItem(name, n++);
        }
    }
}

void ztChangeGroupFace::CreateConnect()
{
    if (m_pDevice)
        connect(m_pDevice, &DeviceIteminfo::sendHttpObjSigChangeGroup, this, &ztChangeGroupFace::recHttpResp,
                Qt::UniqueConnection);
    for (SSToolButton* b : {ui->m_pBtnFirst, ui->m_pBtnLast, ui->m_pBtnPrev, ui->m_pBtnNext})
        connect(b, &QAbstractButton::clicked, this, &ztChangeGroupFace::OnPageBtnClick);
    connect(ui->m_pBtnAdd, &QPushButton::clicked, this, &ztChangeGroupFace::OnAddBtnClick);
    connect(ui->m_pBtnDelete, &QPushButton::clicked, this, &ztChangeGroupFace::OnDeleteBtnClick);
    connect(ui->m_pBtnRefresh, &QPushButton::clicked, this, &ztChangeGroupFace::OnRefreshBtnClick);
    connect(ui->picwidget, &ZTSearchPicWidget::addPicFinish, this, &ztChangeGroupFace::stopWaitForDialg);
    connect(ui->picwidget, &ZTSearchPicWidget::selPicObj, this, &ztChangeGroupFace::chkPicObjSlot);
    connect(ui->picwidget, &ZTSearchPicWidget::showinfo, this, &ztChangeGroupFace::initDataByObj);
    connect(ui->picwidget, &ZTSearchPicWidget::ChangeFaceInfoSig, this, &ztChangeGroupFace::ChangeFaceInfoSlot);
    connect(ui->picwidget, &ZTSearchPicWidget::DeleteFaceInfoSig, this, &ztChangeGroupFace::DeleteFaceInfoSlot);
    connect(ui->picwidget, &ZTSearchPicWidget::MoveToFaceInfoSig, this, &ztChangeGroupFace::MoveToFaceInfoSlot);
    connect(ui->picwidget, &ZTSearchPicWidget::picSelReq, this, &ztChangeGroupFace::setSelAllChkBoxStatus);
    connect(ui->m_pChkAll, &QCheckBox::clicked, this, [this](bool checked) { ui->picwidget->setAllPicChkStates(checked); });
    connect(ui->m_PicWidEditPage, &ztFaceConfigWidget::getLocalPicture, this, &ztChangeGroupFace::getLocalPicSLOT);
    connect(ui->m_PicWidEditPage, &ztFaceConfigWidget::getRemotePicture, this, &ztChangeGroupFace::getRemotePicSLOT);
    connect(this, &ztChangeGroupFace::headerViewStateChange, m_pApplyModel, &ZTApplyToDeviceModel::headerViewStateToTable);
    connect(m_pHeaderChkBox, &QCheckBox::clicked, this, &ztChangeGroupFace::headerCheckBoxRsp);
    connect(ui->m_pAddPicEditPage, &ztPicSelwidget::AddPicFinish, this, &ztChangeGroupFace::OnAddPinFinish);
    connect(ui->m_pAddPicEditPage, &ztPicSelwidget::DelPicFinish, this, &ztChangeGroupFace::OnDelPicFinish);
    connect(ui->m_pBtnSave, &QPushButton::clicked, this, &ztChangeGroupFace::OnBtnSaveClick);
    connect(m_pApplyModel, &ZTApplyToDeviceModel::checkStateToHeaderView, this, &ztChangeGroupFace::tableItemChangedRsp);
    connect(ui->m_pComGroup, QOverload<int>::of(&QComboBox::activated), this, [this] { m_bGroupPicked = true; });
    if (m_pDevice)
        if (auto* hub = qobject_cast<FaceOperateObj*>(m_pDevice->m_pFaceObj)) {
            connect(hub, &FaceOperateObj::FaceConfigImage, this, &ztChangeGroupFace::FaceConfigAddFaceDialogSlot,
                    Qt::UniqueConnection);
            // The shown face's extra pictures could not be read (the hub
            // said why): the strip shows none rather than another face's.
            connect(hub, &FaceOperateObj::Req_Failed, this, [this](const QString& msgId) {
                if (!m_extraAsked.isEmpty() && msgId == m_extraAsked) {
                    m_extraAsked.clear();
                    OngetExtraFinish(QJsonObject());
                }
            });
            m_hubs << hub;
        }
    m_pApplyModel->init();
}

// ----------------------------------------------------------- form helpers

QString ztChangeGroupFace::GetGroupName(DeviceIteminfo* device, qint64 groupId) const
{
    if (!device)
        return QString();
    for (auto it = device->m_FaceGroups.constBegin(); it != device->m_FaceGroups.constEnd(); ++it)
        if (it.key() == groupId)
            return it.value().value(QStringLiteral("Name")).toString();
    return QString();
}

void ztChangeGroupFace::setVisibleAdd(bool visible)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->m_pComGroup, ui->m_pLabGroup, ui->m_pLabAddFace,
                                                      ui->m_pAddPicEditPage})
        w->setVisible(visible);
}

void ztChangeGroupFace::initDataByObj(QJsonObject face)
{
    if (face.isEmpty()) {
        m_nEditMode = 0;
        ui->m_labInformation->setText(LoadStringFromID(1691));
        setVisibleAdd(false);
        ui->m_PicWidEditPage->setPicName(addTilePicture());
        m_newPicObj = QJsonObject();
    } else {
        m_nEditMode = 1;
        ui->m_labInformation->setText(LoadStringFromID(1692));
        setVisibleAdd(true);
    }
    m_curFaceObj = face;
    m_bGroupPicked = false;
    qint64 groupId = -1;
    const QString group =
        faceIdOf(face.value(QStringLiteral("GrpId")), &groupId) ? GetGroupName(m_pDevice, groupId) : QString();
    const int at = ui->m_pComGroup->findText(group);
    if (!group.isEmpty() && at >= 0)
        ui->m_pComGroup->setCurrentIndex(at);
    selPicObjSlot(face);
    ui->m_pComboSexEditPage->setCurrentIndex(qBound(0, face.value(QStringLiteral("Sex")).toInt(), 1));
    if (m_nEditMode == 1)
        ui->m_PicWidEditPage->setPicName(QByteArray::fromBase64(face.value(QStringLiteral("Image1")).toString().toLatin1()));
    // An earlier face's fetch still out fills nothing now.
    m_extraAsked.clear();
    if (m_curFaceObj.isEmpty()) {
        OngetExtraFinish(QJsonObject());
    } else if (m_pDevice && m_pDevice->m_IsHttps != 2) {
        // Through the hub, which takes its answer once, by this request, and
        // says a refusal or a time-out.
        if (auto* hub = qobject_cast<FaceOperateObj*>(m_pDevice->m_pFaceObj)) {
            QString msgId = QLatin1String(kEditorExtraMsgId);
            msgId.insert(msgId.size() - 4, QLatin1Char('_') + QString::number(++m_extraSerial));
            m_extraAsked = msgId;
            const QJsonObject body = FaceApiMessage::make(
                QStringLiteral("AI_getExtraFaces"), msgId,
                ztJsonWithId(QJsonObject{{QStringLiteral("WithImage"), 1}, {QStringLiteral("WithFeature"), 0}},
                             QStringLiteral("FaceId"), face.value(QStringLiteral("Id")).toVariant().toLongLong()));
            hub->sendFaceRequest(m_pDevice, QLatin1String(ZtFaceRequests::EditorExtraGet.path), body,
                                 ZtFaceRequests::EditorExtraGet.index);
        }
    }
    for (int r : m_pApplyModel->getChkLs())
        if (r >= 0 && r < m_pApplyModel->m_listDev.size())
            m_pApplyModel->m_listDev.at(r)->state.clear();
    ui->m_pTableDev->viewport()->update();
}

void ztChangeGroupFace::selPicObjSlot(QJsonObject face)
{
    auto text = [&](const char* key) { return face.value(QLatin1String(key)).toString(); };
    ui->m_pLineName->setText(text("Name"));
    ui->m_pComboSexEditPage->setCurrentIndex(face.value(QStringLiteral("Sex")).toInt() == 1 ? 1 : 0);
    qint64 age = 0; // none, or none readable: 0, as a new face starts
    faceIdOf(face.value(QStringLiteral("Age")), &age);
    ui->m_pLineAge->setText(QString::number(age));
    ui->m_pLineCountry->setText(text("Country"));
    ui->m_pLineNation->setText(text("Nation"));
    ui->m_pLineNative->setText(text("NativePlace"));
    ui->m_pLineIDcode->setText(text("IdCode"));
    ui->m_pLineOccupation->setText(text("Job"));
    ui->m_pLinePhone->setText(text("Phone"));
    ui->m_pLineEmail->setText(text("Email"));
    ui->m_pLineResidence->setText(text("Domicile"));
    ui->m_pTextRemark->setPlainText(text("Remark"));
}

void ztChangeGroupFace::tableItemChangedRsp(int state)
{
    const QSignalBlocker block(m_pHeaderChkBox);
    m_pHeaderChkBox->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::Checked : Qt::PartiallyChecked);
}

void ztChangeGroupFace::headerCheckBoxRsp()
{
    if (m_pHeaderChkBox->checkState() == Qt::PartiallyChecked) {
        m_pHeaderChkBox->setCheckState(Qt::Checked);
        emit headerViewStateChange(2);
        return;
    }
    emit headerViewStateChange(int(m_pHeaderChkBox->checkState()));
}

void ztChangeGroupFace::setSelAllChkBoxStatus(int state)
{
    m_nSelCount += state == 2 ? 1 : -1;
    const int tiles = ui->picwidget->faceTileCount();
    ui->m_pChkAll->setCheckState(m_nSelCount <= 0 ? Qt::Unchecked
                                 : m_nSelCount == tiles ? Qt::Checked
                                                        : Qt::PartiallyChecked);
}

// ---------------------------------------------------------- waiting dialog

void ztChangeGroupFace::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void ztChangeGroupFace::stopWaitForDialg()
{
    m_pWaitBox->close();
}

bool ztChangeGroupFace::post(const QString& path, const QJsonObject& body, int index)
{
    httpObj* http = m_pDevice ? m_pDevice->httpClient() : nullptr;
    if (!http)
        return false;
    http->postAPI(path, body, index, 20, -1);
    return true;
}

// ------------------------------------------------------- loading, paging

void ztChangeGroupFace::setGroupId(qint64 groupId)
{
    m_nGroupId = groupId;
    const QJsonObject data{{QStringLiteral("FaceInfo"), ztJsonIdObjects({groupId}, QStringLiteral("GrpId"))}};
    if (post(QLatin1String(ZtAiRequests::EditorFaceSearch.path), editorBody(data), kFaceSearch))
        startWaitForDialg(this);
}

void ztChangeGroupFace::recHttpResp(int index, QJsonObject reply, int status)
{
    // Never the reply itself: it carries pictures and features.
    qCDebug(ztDebugLog) << "recHttpResp" << index << status << reply.size();
    // Every failure ends the wait and is said: a time-out, a reply past the
    // reader's cap, no JSON.
    if (status != 0 || reply.isEmpty()) {
        stopWaitForDialg();
        if (status == httpObj::kReplyTooLarge)
            Msg().error(LoadStringFromID(10275).arg(m_pDevice ? m_pDevice->m_Name : QString()));
        else if (status == 2) // the HTTP client gave up waiting
            Msg().error(LoadStringFromID(1517));
        else
            Msg().error(LoadStringFromID(1515));
        return;
    }
    switch (index) {
    case kFaceSearch: analyzeSearchFaces(reply, status); break;
    case kFaceByIndex: analyzeGetByIndex(reply, status); break;
    case kFaceById: analyzeGetById(reply, status); break;
    case kFaceRemove: analyzeRemoveFace(reply); break;
    case kFaceMove: analyzeMoveToFace(reply); break;
    default: break;
    }
}

void ztChangeGroupFace::analyzeSearchFaces(QJsonObject reply, int status)
{
    m_nTotalFace = 0;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (status != 0 || data.value(QStringLiteral("Result")).toInt() != 0)
        Msg().error(LoadStringFromID(1515));
    m_nTotalFace = data.value(QStringLiteral("Count")).toInt(0);
    updatePageCountRsp(m_nTotalFace);
    if (m_nTotalFace < 1) {
        m_faceInfoList.clear();
        m_faceIdList.clear();
        AddPicSerach(m_faceInfoList, m_faceIdList);
    } else {
        getGrpAllFace();
    }
    stopWaitForDialg();
}

void ztChangeGroupFace::updatePageCountRsp(int total)
{
    m_nPageCount = total / kPageSize + (total % kPageSize ? 1 : 0);
    ui->m_pLabPage->setText(m_nPageCount > 0 ? QStringLiteral("/%1").arg(m_nPageCount) : QStringLiteral("/1"));
    m_nCurPage = 0;
    ui->m_pEditPage->setText(QStringLiteral("1"));
}

void ztChangeGroupFace::getGrpAllFace()
{
    const int start = m_nCurPage * kPageSize;
    const int count = start + kPageSize < m_nTotalFace ? kPageSize : m_nTotalFace - start;
    const QJsonObject data{{QStringLiteral("StartIndex"), start}, {QStringLiteral("Count"), count},
                           {QStringLiteral("SimpleInfo"), 1}, {QStringLiteral("WithImage"), 0},
                           {QStringLiteral("WithFeature"), 0}};
    if (post(QLatin1String(ZtAiRequests::EditorFaceList.path), editorBody(data), kFaceByIndex))
        startWaitForDialg(this);
}

void ztChangeGroupFace::analyzeGetByIndex(QJsonObject reply, int status)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (status != 0 || data.value(QStringLiteral("Result")).toInt() != 0)
        Msg().error(LoadStringFromID(1515));
    m_faceIdList.clear();
    // A face without a whole-number id is none the editor can fetch.
    for (const QJsonValue& f : data.value(QStringLiteral("FaceInfo")).toArray()) {
        qint64 id = 0;
        if (faceIdOf(f.toObject().value(QStringLiteral("Id")), &id))
            m_faceIdList << id;
    }
    stopWaitForDialg();
    if (!m_faceIdList.isEmpty())
        getFaceDetails();
}

void ztChangeGroupFace::getFaceDetails()
{
    const QJsonObject data{{QStringLiteral("FacesId"), ztJsonIds(m_faceIdList)}, {QStringLiteral("SimpleInfo"), 0},
                           {QStringLiteral("WithImage"), 1}, {QStringLiteral("WithFeature"), 1}};
    if (post(QLatin1String(ZtAiRequests::EditorFacePage.path), editorBody(data), kFaceById))
        startWaitForDialg(this);
}

void ztChangeGroupFace::analyzeGetById(QJsonObject reply, int status)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (status != 0 || data.value(QStringLiteral("Result")).toInt() != 0)
        Msg().error(LoadStringFromID(1515));
    m_faceInfoList.clear();
    for (const QJsonValue& f : data.value(QStringLiteral("FaceInfo")).toArray())
        m_faceInfoList << f.toObject();
    if (m_faceInfoList.size() > kPageSize)
        AddPicSerach(m_faceInfoList.mid(0, kPageSize), m_faceIdList.mid(0, kPageSize));
    else
        AddPicSerach(m_faceInfoList, m_faceIdList);
    stopWaitForDialg();
}

void ztChangeGroupFace::OnPageBtnClick()
{
    if (m_nPageCount < 2)
        return;
    QObject* from = sender();
    if (from == ui->m_pBtnFirst) {
        m_nCurPage = 0;
    } else if (from == ui->m_pBtnLast) {
        m_nCurPage = m_nPageCount - 1;
    } else if (from == ui->m_pBtnPrev) {
        if (m_nCurPage == 0)
            return;
        --m_nCurPage;
    } else if (from == ui->m_pBtnNext) {
        if (m_nCurPage >= m_nPageCount - 1)
            return;
        ++m_nCurPage;
    } else {
        return;
    }
    ui->m_pEditPage->setText(QString::number(m_nCurPage + 1));
    getGrpAllFace();
}

void ztChangeGroupFace::OnRefreshBtnClick() { reload(); }

void ztChangeGroupFace::reload()
{
    m_nSelCount = 0;
    m_selFaceList.clear();
    ui->m_pChkAll->setCheckState(Qt::Unchecked);
    setGroupId(m_nGroupId);
}

void ztChangeGroupFace::OnSearchFail()
{
    Msg().error(LoadStringFromID(229));
    stopWaitForDialg();
}

void ztChangeGroupFace::OnFaceConfigFaceReq(QJsonObject data, QObject* device)
{
    // One face was sent: a scalar 0 or an array answering it 0 is done; a
    // missing or unreadable "Result" is not.
    const ReplyResult result = ReplyResult::read(data);
    const bool done = result.ok() && (!result.isArray || result.entryOk(0));
    OnAddFaceFinish(done ? 0 : 1, qobject_cast<DeviceIteminfo*>(device));
}

// ------------------------------------------------------- tiles, pictures

void ztChangeGroupFace::AddPicSerach(QList<QJsonObject> faces, QList<qint64> ids)
{
    m_nSelCount = 0;
    m_selFaceList.clear();
    ui->m_pChkAll->setCheckState(Qt::Unchecked);
    ui->picwidget->AddPicPersonSerach(faces, ids, true);
}

void ztChangeGroupFace::chkPicObjSlot(int ticked, QJsonObject face)
{
    if (ticked != 0)
        m_selFaceList << face;
    else
        m_selFaceList.removeOne(face);
}

void ztChangeGroupFace::getLocalPicSLOT()
{
    ZTFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_acceptMode = QFileDialog::AcceptOpen;
    dialog.m_directory = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString filter;
    for (const char* ext : {"jpg", "jpeg", "png"})
        filter += QStringLiteral("*.") + QLatin1String(ext) + QLatin1Char(' ');
    dialog.m_nameFilter = filter;
    dialog.showDialog();
    if (dialog.m_selectedFiles.size() != 1) {
        Msg().warning(LoadStringFromID(1280));
        return;
    }
    QFile file(dialog.m_selectedFiles.first());
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    const QString b64 = QString::fromLatin1(bytes.toBase64());
    takePicture(QJsonObject{{QStringLiteral("Image1"), b64.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(b64)}});
}

void ztChangeGroupFace::getRemotePicSLOT()
{
    FaceOperateObj::s_EngineType = 1;
    auto* picker = new ZTRepeatSelSnapedFacePicDialog(m_pDevice, nullptr);
    picker->m_nSelMode = 1;
    picker->hideChk(false);
    Dialog_Base frame(picker, LoadStringFromID(631), nullptr, true, 0);
    centreEditorFrame(frame);
    frame.raise();
    QList<QJsonObject> made;
    if (frame.exec() == 1) {
        QList<QJsonObject> picked;
        picker->getSelPic(picked);
        if (picked.size() != 1)
            Msg().warning(LoadStringFromID(1280));
        for (const QJsonObject& p : picked) {
            const bool inImage1 = p.contains(QStringLiteral("bFaceImage")) && !p.value(QStringLiteral("bFaceImage")).toBool();
            made << QJsonObject{{QStringLiteral("Image1"), p.value(inImage1 ? QStringLiteral("Image1")
                                                                            : QStringLiteral("FaceImage"))}};
        }
    }
    FaceOperateObj::s_EngineType = 0;
    if (made.size() == 1)
        takePicture(made.first());
}

void ztChangeGroupFace::takePicture(const QJsonObject& picture)
{
    const QJsonValue image = picture.value(QStringLiteral("Image1"));
    m_newPicObj.insert(QStringLiteral("Image1"), image);
    m_curFaceObj.insert(QStringLiteral("Image1"), image);
    ui->m_PicWidEditPage->setPicName(QByteArray::fromBase64(image.toString().toLatin1()));
}

void ztChangeGroupFace::FaceConfigAddFaceDialogSlot(QJsonObject reply, DeviceIteminfo* device)
{
    QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The word "failed" beside a "Result" of zeros: nothing says it was done.
    if (ReplyResult::failedWord(reply))
        data.remove(QStringLiteral("Result"));
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (!m_extraAsked.isEmpty() && msgId == m_extraAsked) {
        // Only the shown face's own device answers for its extra pictures.
        if (device == m_pDevice.data()) {
            m_extraAsked.clear();
            OngetExtraFinish(data);
        }
    } else if (msgId == QLatin1String(kEditorAddGroupMsgId)) {
        OnAddGroupFinish(data, device);
    } else if (msgId == QLatin1String(kEditorFaceMsgId)) {
        OnFaceConfigFaceReq(data, device);
    }
}

void ztChangeGroupFace::OngetExtraFinish(QJsonObject data)
{
    m_extraFaceList.clear();
    const QJsonArray extra = data.value(QStringLiteral("ExtFaceInfo")).toArray();
    // The count comes from the device: the array bounds it.
    const int count = qMin(data.value(QStringLiteral("Count")).toInt(), extra.size());
    for (int i = 0; i < count; ++i)
        m_extraFaceList << extra.at(i).toObject();
    ui->m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaceList, m_pDevice, m_curFaceObj);
}

void ztChangeGroupFace::OnAddPinFinish()
{
    m_extraFaceList << ui->m_pAddPicEditPage->m_listAddExtraFaces;
    ui->m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaceList, m_pDevice, m_curFaceObj);
    ui->m_pAddPicEditPage->m_listAddExtraFaces.clear();
    initDataByObj(m_curFaceObj);
}

void ztChangeGroupFace::OnDelPicFinish()
{
    m_extraFaceList.removeOne(ui->m_pAddPicEditPage->m_delExtraFace);
    ui->m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaceList, m_pDevice, m_curFaceObj);
    ui->m_pAddPicEditPage->stopWaitForDialg();
}

void ztChangeGroupFace::OnAddBtnClick()
{
    if (!m_pDevice) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    if (m_pDevice->m_FaceGroups.isEmpty()) {
        Msg().warning(LoadStringFromID(1314));
        return;
    }
    auto* content = new ZTFaceConfigAddFaceDialog(nullptr, m_pDevice);
    content->m_nMode = 0;
    Dialog_Base frame(content, LoadStringFromID(767), nullptr, true, 0);
    centreEditorFrame(frame);
    if (frame.exec() != 1)
        reload();
}

// ------------------------------------------------------------------ saving

void ztChangeGroupFace::getSelDevice(QList<ApplyToDevice*>& rows)
{
    for (int r : m_pApplyModel->getChkLs())
        if (r >= 0 && r < m_pApplyModel->m_listDev.size() && m_pApplyModel->m_listDev.at(r)->online)
            rows << m_pApplyModel->m_listDev.at(r);
}

void ztChangeGroupFace::getSelDeviceInfoByTable(QList<DeviceIteminfo*>& devices)
{
    QList<ApplyToDevice*> rows;
    getSelDevice(rows);
    ZTEquipmentModel* registry = Model_ServiceLocator::getDevicesModel();
    if (!registry)
        return;
    // By the rows' ids: a device that only shares a name is never written.
    for (const ApplyToDevice* r : rows)
        if (DeviceIteminfo* d = registry->getDevItemByID(r->id))
            if (d->isOnlineDev() && !devices.contains(d))
                devices << d;
}

bool ztChangeGroupFace::ownGroupListed() const
{
    const QString own = GetGroupName(m_pDevice, m_nGroupId);
    return m_nGroupId != 4 && own != QLatin1String("Stranger") && ui->m_pComGroup->findText(own) >= 0;
}

QString ztChangeGroupFace::targetGroupName() const
{
    if (!ownGroupListed() && !m_bGroupPicked)
        return GetGroupName(m_pDevice, m_nGroupId);
    return ui->m_pComGroup->currentText();
}

qint64 ztChangeGroupFace::IsHaveGroup(QMap<qint64, QJsonObject>& groups)
{
    if (!ui->m_pComGroup->isVisibleTo(this))
        return m_nGroupId;
    const QString name = targetGroupName();
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        if (it.value().value(QStringLiteral("Name")).toString() == name)
            return it.key();
    return -1;
}

void ztChangeGroupFace::AddGroupReq(DeviceIteminfo* device)
{
    auto* hub = device ? qobject_cast<FaceOperateObj*>(device->m_pFaceObj) : nullptr;
    if (!hub)
        return;
    const QJsonObject body = FaceApiMessage::make(
        QStringLiteral("AI_addGroup"), QLatin1String(kEditorAddGroupMsgId),
        QJsonObject{{QStringLiteral("Group"), QJsonArray{QJsonObject{{QStringLiteral("Name"), targetGroupName()},
                                                                     {QStringLiteral("DetectType"), 0},
                                                                     {QStringLiteral("Id"), -1}}}}});
    // Over the device's HTTP API or its face session, whichever it has.
    hub->sendFaceRequest(device, QLatin1String(ZtFaceRequests::EditorGroupAdd.path), body,
                         ZtFaceRequests::EditorGroupAdd.index);
}

void ztChangeGroupFace::AddFaceInfoReq(DeviceIteminfo* device, qint64 groupId)
{
    const QJsonObject& source = m_nEditMode == 1 ? m_curFaceObj : m_newPicObj;
    const bool change = m_nEditMode == 1 && device == m_pDevice.data() && groupId == m_nGroupId;
    QJsonObject face;
    face.insert(QStringLiteral("Name"), ui->m_pLineName->text());
    face.insert(QStringLiteral("Age"), ui->m_pLineAge->text().toInt());
    face.insert(QStringLiteral("Nation"), ui->m_pLineNation->text());
    face.insert(QStringLiteral("Phone"), ui->m_pLinePhone->text());
    face.insert(QStringLiteral("Sex"), ui->m_pComboSexEditPage->currentIndex());
    face.insert(QStringLiteral("Country"), ui->m_pLineCountry->text());
    face.insert(QStringLiteral("NativePlace"), ui->m_pLineNative->text());
    face.insert(QStringLiteral("IdCode"), ui->m_pLineIDcode->text());
    face.insert(QStringLiteral("Job"), ui->m_pLineOccupation->text());
    face.insert(QStringLiteral("Domicile"), ui->m_pLineResidence->text());
    face.insert(QStringLiteral("Remark"), ui->m_pTextRemark->toPlainText());
    face.insert(QStringLiteral("Email"), ui->m_pLineEmail->text());
    face.insert(QStringLiteral("Image1"), source.value(QStringLiteral("Image1")));
    // Ids are 64-bit: put in whole.
    face = ztJsonWithId(face, QStringLiteral("GrpId"), groupId);
    if (change)
        face = ztJsonWithId(face, QStringLiteral("Id"), m_curFaceObj.value(QStringLiteral("Id")).toVariant().toLongLong());
    const QJsonObject body = FaceApiMessage::make(change ? QStringLiteral("AI_modifyFaces") : QStringLiteral("AI_addFaces"),
                                                  QLatin1String(kEditorFaceMsgId),
                                                  QJsonObject{{QStringLiteral("FaceInfo"), QJsonArray{face}}});
    m_newPicObj = QJsonDocument::fromJson(ztJsonText(face)).object();
    auto* hub = device ? qobject_cast<FaceOperateObj*>(device->m_pFaceObj) : nullptr;
    if (!hub)
        return;
    // Only the shown face on its own device is edited; a copy adds it.
    m_pApplyModel->setRowState(device, QLatin1String(change ? kEditingState : kAddingState));
    // Over the device's HTTP API or its face session, whichever it has.
    const ZtFaceRequest& request = change ? ZtFaceRequests::EditorFaceModify : ZtFaceRequests::EditorFaceAdd;
    hub->sendFaceRequest(device, QLatin1String(request.path), body, request.index);
    ui->m_pTableDev->viewport()->update();
}

void ztChangeGroupFace::connectHub(DeviceIteminfo* device)
{
    auto* hub = qobject_cast<FaceOperateObj*>(device->m_pFaceObj);
    if (!hub)
        return;
    // The hub gave up the editor's group or face write on this device: its
    // row ends failed (another page's failure on the hub is not its).
    disconnect(m_hubFailures.take(hub));
    QPointer<DeviceIteminfo> guard(device);
    m_hubFailures.insert(hub, connect(hub, &FaceOperateObj::Req_Failed, this, [this, guard](const QString& msgId) {
        if (guard && (msgId == QLatin1String(kEditorAddGroupMsgId) || msgId == QLatin1String(kEditorFaceMsgId)))
            OnAddFaceFinish(-1, guard.data());
    }));
    connect(hub, &FaceOperateObj::FaceConfigImage, this, &ztChangeGroupFace::FaceConfigAddFaceDialogSlot,
            Qt::UniqueConnection);
}

void ztChangeGroupFace::OnBtnSaveClick()
{
    const bool picture = m_nEditMode == 1 ? (m_curFaceObj.contains(QStringLiteral("Image1")) &&
                                             !m_curFaceObj.value(QStringLiteral("Image1")).isNull())
                                          : !m_newPicObj.isEmpty();
    if (!picture) {
        Msg().warning(LoadStringFromID(1315));
        return;
    }
    if (ui->m_pLineName->text().isEmpty() || ui->m_pLineAge->text().isEmpty()) {
        Msg().warning(LoadStringFromID(1316));
        return;
    }
    QList<DeviceIteminfo*> targets;
    getSelDeviceInfoByTable(targets);
    for (int i = targets.size() - 1; i >= 0; --i)
        if (!qobject_cast<FaceOperateObj*>(targets.at(i)->m_pFaceObj))
            targets.removeAt(i);
    // Every ticked row ends in a result: those nothing can go to say so now.
    for (int r : m_pApplyModel->getChkLs())
        if (r >= 0 && r < m_pApplyModel->m_listDev.size()) {
            ApplyToDevice* row = m_pApplyModel->m_listDev.at(r);
            bool target = false;
            for (DeviceIteminfo* d : targets)
                target = target || quint64(d->m_ID) == row->id;
            if (!target)
                row->state = QStringLiteral("Device unsupport");
        }
    ui->m_pTableDev->viewport()->update();
    if (targets.isEmpty()) {
        Msg().warning(LoadStringFromID(485));
        return;
    }
    // A device without the group gets the face added once the group is made.
    const QString waiting = QLatin1String(kAddingState);
    for (DeviceIteminfo* d : targets) {
        connectHub(d);
        QMap<qint64, QJsonObject> groups = d->m_FaceGroups;
        const qint64 id = IsHaveGroup(groups);
        if (id == -1) {
            m_pApplyDevs.insert(d);
            // The row waits from the group's creation on.
            m_pApplyModel->setRowState(d, waiting);
            AddGroupReq(d);
        } else {
            AddFaceInfoReq(d, id);
        }
    }
    if (m_pApplyModel->anyWaiting({QLatin1String(kAddingState), QLatin1String(kEditingState)}))
        startWaitForDialg(nullptr);
    // The wait is over, answered or given up: no row stays waiting.
    m_pApplyDevs.clear();
    m_pApplyModel->failWaiting({{QLatin1String(kAddingState), QStringLiteral("Failed to add")},
                                {QLatin1String(kEditingState), QStringLiteral("Failed to Edit")}});
    ui->m_pTableDev->viewport()->update();
    reload();
}

void ztChangeGroupFace::OnAddGroupFinish(QJsonObject data, DeviceIteminfo* device)
{
    if (!device)
        return;
    const QMap<qint64, QJsonObject> listed = faceGroupsOf(data);
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
        device->m_FaceGroups.insert(it.key(), it.value());
    const ReplyResult made = ReplyResult::read(data);
    // Each answering device gets its face once, and only when it was asked.
    const bool asked = m_pApplyDevs.remove(device);
    if (!asked)
        return;
    if (!made.ok() || (made.isArray && !made.entryOk(0))) {
        // In the device's own words where it gives them.
        Msg().error(ReplyResult::refusalText(QJsonObject{{QStringLiteral("data"), data}}, LoadStringFromID(1283)));
        // The face was never sent: its row ends failed.
        OnAddFaceFinish(-1, device);
        return;
    }
    QMap<qint64, QJsonObject> groups = device->m_FaceGroups;
    const qint64 group = IsHaveGroup(groups);
    if (group == -1) {
        OnAddFaceFinish(-1, device);
        return;
    }
    AddFaceInfoReq(device, group);
}

void ztChangeGroupFace::OnAddFaceFinish(int result, DeviceIteminfo* device)
{
    // Only rows still waiting: a late or repeated answer changes nothing.
    const bool added = m_pApplyModel->settleRow(device, QLatin1String(kAddingState),
                                                result != 0 ? QStringLiteral("Failed to add") : LoadStringFromID(1847));
    const bool edited = m_pApplyModel->settleRow(device, QLatin1String(kEditingState),
                                                 result != 0 ? QStringLiteral("Failed to Edit") : LoadStringFromID(1847));
    if (!added && !edited)
        return;
    ui->m_pTableDev->viewport()->update();
    // The group is read again once every device answered (OnBtnSaveClick).
    if (!m_pApplyModel->anyWaiting({QLatin1String(kAddingState), QLatin1String(kEditingState)}))
        stopWaitForDialg();
}

// ------------------------------------------------- change, remove, move

void ztChangeGroupFace::ChangeFaceInfoSlot(QJsonObject face)
{
    if (!m_pDevice) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    auto* content = new ZTFaceConfigAddFaceDialog(nullptr, m_pDevice);
    content->initDataByObj(face);
    content->m_nMode = 1;
    Dialog_Base frame(content, LoadStringFromID(1010), nullptr, true, 0);
    centreEditorFrame(frame);
    if (frame.exec() == 0)
        reload();
}

void ztChangeGroupFace::DeleteFaceInfoSlot(QJsonObject face)
{
    QPointer<DeviceIteminfo> device = m_pDevice.data();
    if (!device) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    // A face removed from the device cannot be brought back: asked first.
    if (!Widget_ConfirmBox::ask(LoadStringFromID(54), LoadStringFromID(kDeleteFaceQuestion)
                                                          .arg(face.value(QStringLiteral("Name")).toString(), device->m_Name)))
        return;
    if (!device)
        return;
    const QJsonObject data{{QStringLiteral("FaceInfo"), QJsonArray{face}}, {QStringLiteral("Count"), 1}};
    if (post(QLatin1String(ZtAiRequests::EditorFaceRemove.path), editorBody(data), kFaceRemove))
        startWaitForDialg(this);
}

void ztChangeGroupFace::analyzeRemoveFace(QJsonObject reply)
{
    stopWaitForDialg();
    if (!oneFaceDone(reply)) {
        Msg().error(ReplyResult::refusalText(reply, LoadStringFromID(1549)));
        return;
    }
    initDataByObj(QJsonObject());
    reload();
}

void ztChangeGroupFace::MoveToFaceInfoSlot(QJsonObject face)
{
    if (!m_pDevice) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    auto* picker = new ZTSelectFaceGroupDialog(nullptr, m_pDevice);
    Dialog_Base frame(picker, LoadStringFromID(1551), nullptr, true, 0);
    centreEditorFrame(frame);
    if (frame.exec() != 1)
        return;
    const QJsonObject data = ztJsonWithId(
        QJsonObject{{QStringLiteral("FaceInfo"), QJsonArray{face}}, {QStringLiteral("Count"), 1}}, QStringLiteral("Group"),
        picker->m_nGroupId);
    if (post(QLatin1String(ZtAiRequests::EditorFaceMove.path), editorBody(data), kFaceMove))
        startWaitForDialg(this);
}

void ztChangeGroupFace::analyzeMoveToFace(QJsonObject reply)
{
    stopWaitForDialg();
    if (!oneFaceDone(reply)) {
        Msg().error(ReplyResult::refusalText(reply, LoadStringFromID(1550)));
        return;
    }
    initDataByObj(QJsonObject());
    reload();
}

void ztChangeGroupFace::OnDeleteBtnClick()
{
    if (m_selFaceList.isEmpty()) {
        Msg().warning(LoadStringFromID(1311));
        return;
    }
    auto* content = new ZTFaceConfigDeviceDialog(nullptr, m_pDevice);
    content->faces = m_selFaceList;
    Dialog_Base frame(content, LoadStringFromID(54), nullptr, true, 0);
    centreEditorFrame(frame);
    if (frame.exec() != 1) {
        initDataByObj(QJsonObject());
        reload();
    }
}
