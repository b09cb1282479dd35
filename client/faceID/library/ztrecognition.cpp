/*
 * Drives the face recognition tab: a device list beside four stacked pages for models, groups,
 * database and library faces. Choosing a device or opening the model or group page sends a read
 * through postToCurrent. The answer comes back to recHttpResp, which takes it if it is awaited
 * from the current device and hands it by request index to the matching analyze method. The
 * database page works per table row and goes through the chosen device's face hub instead, with
 * its own remembered device. updataDevLogin ties this to the device registry: it rebuilds the list
 * and lets go of devices that have left it.
 */
#include "ztrecognition.h"
#include "facerequests.h"
#include "ztairequests.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "facereplyroute.h"
#include "httpobj.h"
#include "ztjsontext.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztalarmconfigbtn.h"
#include "ztchangegroupface.h"
#include "ztequipmentmodel.h"
#include "ztfaceconfigbackupdatabasedialog.h"
#include "ztfaceconfigdatabasedelegate.h"
#include "ztfaceconfigdatabasemodel.h"
#include "ztfaceconfigurationdelegate.h"
#include "ztfacegroupsconfigmodel.h"
#include "ztfacegroupsdelegate.h"
#include "ztfacemodelconfiguration.h"
#include "ztgroupdata.h"
#include "ztlibraryfacepage.h"
#include "zttreemodel.h"
#include "ztdebuglog.h"
#include "ztwaitbox.h"
#include "ztlibraryreplies.h"
#include "ztreplyresult.h"
#include "widget_confirmbox.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Sent with the backup's id query and compared in QueryFacePicslot and onHubFailed, since the
// hub's signals also carry what others asked for.
const char kRecognitionDbMsgId[] = "Recognition_QConfig_VMS";
constexpr int kRecognitionWatchdogMs = 90000;
// The index goes out with a request and comes back with its reply. As compile-time constants these
// can be the case labels in recHttpResp.
constexpr int kRecModelGet = ZtAiRequests::RecognitionModelGet.index;
constexpr int kRecModelSet = ZtAiRequests::RecognitionModelSet.index;
constexpr int kRecGroupGet = ZtAiRequests::RecognitionGroupGet.index;
constexpr int kRecGroupAdd = ZtAiRequests::RecognitionGroupAdd.index;
constexpr int kRecGroupSave = ZtAiRequests::RecognitionGroupSave.index;
constexpr int kRecGroupRemove = ZtAiRequests::RecognitionGroupRemove.index;
// The tool tip of the library face page's button.
constexpr int kRecognitionLibraryTip = 9200;
// "Delete group "%1" and all its faces from %2?"
constexpr int kDeleteGroupQuestion = 10253;
// "The device lists %1 face groups; the first %2 are shown and %3 are left out."
constexpr int kGroupsLeftText = 10635;

// In the order of the stacked pages, as the page number is the subscript. "_on" or "_off" is added
// to make the icon's full name.
const char* const kRecognitionPageIcons[] = {"faceID/modelConfig", "faceID/groDataBase", "faceID/dataBase", "faceID/libraryFace"};

// An empty data object is left out altogether, so the model read sends the version alone.
QJsonObject recognitionBody(const QJsonObject& data)
{
    QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")}};
    if (!data.isEmpty())
        body.insert(QStringLiteral("data"), data);
    return body;
}

// A write is done only when its "Result" says so (a scalar 0 or an array of
// zeros, one code per group); a read may come without one.
bool groupWriteRefused(const QJsonObject& reply)
{
    return !ReplyResult::readReply(reply).ok();
}

// Takes the reply's "data" object, where groupWriteRefused takes the whole reply.
bool groupReadRefused(const QJsonObject& data)
{
    const ReplyResult r = ReplyResult::read(data);
    return r.kind == ReplyResult::Refused || r.kind == ReplyResult::Malformed;
}

QPushButton* recognitionPageButton(QWidget* parent, int tip)
{
    auto* b = new QPushButton(parent);
    b->setFixedSize(48, 48);
    b->setIconSize(QSize(48, 48));
    b->setToolTip(LoadStringFromID(tip));
    return b;
}

QPushButton* recognitionTableButton(QWidget* parent, const char* formName)
{
    auto* b = new QPushButton(parent);
    // The button's own name goes into a property, because translateLanguage later gives these
    // buttons one shared object name.
    b->setProperty("formName", QLatin1String(formName));
    b->setMinimumSize(75, 25);
    return b;
}

// Call this before setting column widths: it fits the columns to their contents, which would undo
// widths set earlier.
void setupRecognitionTable(QTableView* t)
{
    t->setFocusPolicy(Qt::NoFocus);
    t->horizontalHeader()->setFixedHeight(30);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    // Without tracking, mouse moves are reported only while a button is held, and the delegates
    // would get no plain hover moves.
    t->setMouseTracking(true);
    t->resizeColumnsToContents();
    t->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

// Each step uses what the one before made. updataDevLogin comes last because it reads the stacked
// widget, fills the list and refreshes the database model. No device is current yet, so it sends
// no page request.
ztRecognition::ztRecognition(QWidget* parent) : QWidget(parent), ui(new Ui_ztRecognition)
{
    setObjectName(QStringLiteral("ztRecognition"));
    resize(853, 671);
    m_pWaitBox = new ZtWaitBox(this, kRecognitionWatchdogMs);
    CreateWidget();
    CreateConnection();
    CreateLayout();
    translateLanguage();
    updataDevLogin();
}

ztRecognition::~ztRecognition()
{
    // The database model comes from the service locator and may live on, so the rows shown here
    // are taken out of it.
    m_pDataBaseModel->clearRows();
    if (DeviceIteminfo* d = m_pCurDev.data()) {
        const QJsonObject body = FaceApiMessage::make(QStringLiteral("AI_stopSearchSnapedFaces"), QStringLiteral("VMS"),
                                                      QJsonObject{{QStringLiteral("Engine"), QJsonArray{0, 1}}});
        // Through the device's hub, over whichever transport it has: its
        // answer is taken once, by this request, and a refusal is said.
        if (auto* hub = qobject_cast<FaceOperateObj*>(d->m_pFaceObj))
            hub->sendFaceRequest(d, QLatin1String(ZtFaceRequests::RecognitionStopSearch.path), body,
                                 ZtFaceRequests::RecognitionStopSearch.index);
    }
    // The rows belong to the shared model, which may outlive this tab.
    m_modelRows.clear();
    // This frees the struct that holds the pointers. The widgets are children of the tab and go
    // with it afterwards.
    delete ui;
}

DeviceIteminfo* ztRecognition::currentDevice() const { return m_pCurDev.data(); }

void ztRecognition::CreateWidget()
{
    ui->m_pBtnModelPage = recognitionPageButton(this, 1524);
    ui->m_pBtnGroupPage = recognitionPageButton(this, 1525);
    ui->m_pBtnUploadPage = recognitionPageButton(this, 1526);
    ui->m_pBtnLibraryPage = recognitionPageButton(this, kRecognitionLibraryTip);
    ui->m_pListGroup = new QListWidget(this);
    ui->m_pListGroup->setObjectName(QStringLiteral("m_pListGroup"));
    ui->m_pListGroup->setFixedWidth(200);
    ui->stackedWidget = new QStackedWidget(this);
    ui->stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

    // Page 0: recognition models.
    auto* page0 = new QWidget(ui->stackedWidget);
    page0->setObjectName(QStringLiteral("page"));
    ui->m_pBtnModelSave = recognitionTableButton(page0, "m_pBtnModelSave");
    ui->m_pBtnModelRefresh = recognitionTableButton(page0, "m_pBtnModelRefresh");
    ui->m_plabAutoSelect = new QLabel(page0);
    ui->m_plabAutoSelect->setObjectName(QStringLiteral("m_plabAutoSelect"));
    ui->m_plabAutoSelect->setMinimumWidth(200);
    ui->m_pBtnAutoSelect = new ZTAlarmConfigBtn(page0);
    ui->m_pBtnAutoSelect->setObjectName(QStringLiteral("m_pBtnAutoSelect"));
    ui->m_pBtnAutoSelect->setFrameShape(QFrame::StyledPanel);
    ui->m_pBtnAutoSelect->setFrameShadow(QFrame::Raised);
    // Hidden until a device's model reply carries "auto_select_enable". Whether the switch is
    // shown later decides whether the save sends that key.
    ui->m_plabAutoSelect->hide();
    ui->m_pBtnAutoSelect->hide();
    ui->m_pModelView = new QTableView(page0);
    ui->m_pModelView->setObjectName(QStringLiteral("m_pModelView"));
    // Taken from the service locator, like the database model, while the groups model further down
    // is made here and belongs to this tab.
    m_pModelConfig = Model_ServiceLocator::getFaceConfiguration();
    ui->m_pModelView->setModel(m_pModelConfig);
    m_pModelDelegate = new ztFaceConfigurationDelegate(ui->m_pModelView);
    ui->m_pModelView->setItemDelegate(m_pModelDelegate);
    ui->m_pModelView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setupRecognitionTable(ui->m_pModelView);
    for (int c = 0; c < 4; ++c)
        ui->m_pModelView->setColumnWidth(c, 200);

    // Page 1: face groups.
    auto* page1 = new QWidget(ui->stackedWidget);
    page1->setObjectName(QStringLiteral("page_2"));
    ui->m_pBtnAdd = recognitionTableButton(page1, "m_pBtnAdd");
    ui->m_pBtnSaveGroupInfo = recognitionTableButton(page1, "m_pBtnSaveGroupInfo");
    ui->m_pBtnRefresh = recognitionTableButton(page1, "m_pBtnRefresh");
    ui->m_pFaceView = new QTableView(page1);
    ui->m_pFaceView->setObjectName(QStringLiteral("m_pFaceView"));
    m_pGroupsModel = new ZTFaceGroupsConfigModel(this);
    ui->m_pFaceView->setModel(m_pGroupsModel);
    m_pGroupsDelegate = new ZTFaceGroupsDelegate(ui->m_pFaceView);
    ui->m_pFaceView->setItemDelegate(m_pGroupsDelegate);
    ui->m_pFaceView->setAlternatingRowColors(true);
    ui->m_pFaceView->setShowGrid(false);
    setupRecognitionTable(ui->m_pFaceView);
    ui->m_pFaceView->horizontalHeader()->setMouseTracking(true);
    const int groupWidths[] = {100, 400, 100, 100};
    for (int c = 0; c < 4; ++c)
        ui->m_pFaceView->setColumnWidth(c, groupWidths[c]);

    // Page 2: face database of every face device.
    auto* page2 = new QWidget(ui->stackedWidget);
    page2->setObjectName(QStringLiteral("page_3"));
    ui->m_pDataView = new QTableView(page2);
    ui->m_pDataView->setObjectName(QStringLiteral("m_pDataView"));
    m_pDataBaseModel = Model_ServiceLocator::getFaceConfigDataBaseModel();
    ui->m_pDataView->setModel(m_pDataBaseModel);
    m_pDataBaseDelegate = new ZTFaceConfigDataBaseDelegate(ui->m_pDataView);
    ui->m_pDataView->setItemDelegate(m_pDataBaseDelegate);
    ui->m_pDataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setupRecognitionTable(ui->m_pDataView);
    const int dbWidths[] = {100, 150, 300, 300};
    for (int c = 0; c < 4; ++c)
        ui->m_pDataView->setColumnWidth(c, dbWidths[c]);

    // Page 3: the current device's library faces.
    ui->m_pLibraryPage = new ZtLibraryFacePage(ui->stackedWidget);

    // The order of adding sets each page's index, so it must match the page constants, the icon
    // names and the button arrays in showPage and translateLanguage.
    for (QWidget* p : {page0, page1, page2, static_cast<QWidget*>(ui->m_pLibraryPage)})
        ui->stackedWidget->addWidget(p);
    ui->stackedWidget->setCurrentIndex(ModelPage);
    // The buttons stay off until a reply has been read, so there is nothing to save or add to
    // before that.
    setGroupButtons(false);
    setModelButtons(false);
}

void ztRecognition::CreateConnection()
{
    connect(ui->m_pBtnModelPage, &QPushButton::clicked, this, [this] { showPage(ModelPage); });
    connect(ui->m_pBtnGroupPage, &QPushButton::clicked, this, [this] { showPage(GroupPage); });
    connect(ui->m_pBtnUploadPage, &QPushButton::clicked, this, [this] { showPage(DataBasePage); });
    connect(ui->m_pBtnLibraryPage, &QPushButton::clicked, this, [this] { showPage(LibraryPage); });
    // itemClicked reports the user's clicks. updataDevLogin selects the current device's item in
    // code each time it rebuilds the list, and that must not send a new request.
    connect(ui->m_pListGroup, &QListWidget::itemClicked, this, &ztRecognition::OnSingleClicked);
    // Both models may be absent, so each is tested before it is connected. A change in either
    // rebuilds the device list.
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this, &ztRecognition::updataDevLogin);
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &ztTreeModel::UpdataConfig, this, &ztRecognition::updataDevLogin);

    connect(ui->m_pBtnModelRefresh, &QPushButton::clicked, this, &ztRecognition::StartAddInfo);
    connect(ui->m_pBtnModelSave, &QPushButton::clicked, this, &ztRecognition::OnBtnSaveClick);
    // The automatic switch acts on the delegate directly and does not write to the rows through
    // setModelData.
    connect(ui->m_pBtnAutoSelect, &ZTAlarmConfigBtn::statusChange, m_pModelDelegate,
            &ztFaceConfigurationDelegate::setAutoSelectmodel);
    connect(m_pModelDelegate, &ztFaceConfigurationDelegate::setModelDatesig, this, &ztRecognition::setModelData);

    connect(ui->m_pBtnRefresh, &QPushButton::clicked, this, &ztRecognition::GetFaceGroupsInfo);
    connect(ui->m_pBtnAdd, &QPushButton::clicked, this, &ztRecognition::AddFaceGroupforDev);
    connect(ui->m_pBtnSaveGroupInfo, &QPushButton::clicked, this, &ztRecognition::SaveFaceGroupInfo);
    connect(m_pGroupsDelegate, &ZTFaceGroupsDelegate::DeleteGroupFace, this, &ztRecognition::DeleteFaceGroupInfo);
    connect(m_pGroupsDelegate, &ZTFaceGroupsDelegate::EditFGroupFace, this, &ztRecognition::EditFGroupFace);
    connect(m_pGroupsDelegate, &ZTFaceGroupsDelegate::setModelDatesig, m_pGroupsModel,
            &ZTFaceGroupsConfigModel::setdataChange);

    connect(m_pDataBaseDelegate, &ZTFaceConfigDataBaseDelegate::uploadData, this, &ztRecognition::OnUploadData);
    connect(m_pDataBaseDelegate, &ZTFaceConfigDataBaseDelegate::downloadData, this, &ztRecognition::OnDownloadData);
}

// CreateWidget must have run, since the page layouts are attached to the widgets found in the
// stack by page number. The library page is left out here because it lays itself out.
void ztRecognition::CreateLayout()
{
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_5"));
    auto* left = new QHBoxLayout;
    left->setObjectName(QStringLiteral("horizontalLayout"));
    auto* buttons = new QVBoxLayout;
    buttons->setObjectName(QStringLiteral("verticalLayout"));
    for (QPushButton* b : {ui->m_pBtnModelPage, ui->m_pBtnGroupPage, ui->m_pBtnUploadPage, ui->m_pBtnLibraryPage})
        buttons->addWidget(b);
    buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    left->addLayout(buttons);
    left->addWidget(ui->m_pListGroup);
    row->addLayout(left);
    row->addWidget(ui->stackedWidget);
    // The stack takes the spare width, while the page buttons and the device list keep their fixed
    // sizes.
    row->setStretch(1, 1);
    outer->addLayout(row, 0, 0);

    auto* g0 = new QGridLayout(ui->stackedWidget->widget(ModelPage));
    g0->setObjectName(QStringLiteral("gridLayout_3"));
    g0->setContentsMargins(0, 0, 0, 0);
    g0->setSpacing(0);
    auto* bar0 = new QHBoxLayout;
    bar0->setObjectName(QStringLiteral("horizontalLayout_3"));
    bar0->setSpacing(10);
    bar0->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar0->addWidget(ui->m_pBtnModelSave);
    bar0->addWidget(ui->m_pBtnModelRefresh);
    auto* autoRow = new QHBoxLayout;
    autoRow->setObjectName(QStringLiteral("horizontalLayout_6"));
    autoRow->setContentsMargins(0, 6, 0, 6);
    autoRow->addWidget(ui->m_plabAutoSelect);
    autoRow->addWidget(ui->m_pBtnAutoSelect);
    autoRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    g0->addLayout(bar0, 0, 0);
    g0->addLayout(autoRow, 1, 0);
    g0->addWidget(ui->m_pModelView, 2, 0);

    auto* g1 = new QGridLayout(ui->stackedWidget->widget(GroupPage));
    g1->setObjectName(QStringLiteral("gridLayout"));
    g1->setContentsMargins(0, 0, 0, 0);
    g1->setSpacing(0);
    auto* v1 = new QVBoxLayout;
    v1->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* bar1 = new QHBoxLayout;
    bar1->setObjectName(QStringLiteral("horizontalLayout_4"));
    bar1->setSpacing(10);
    bar1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar1->addWidget(ui->m_pBtnAdd);
    bar1->addWidget(ui->m_pBtnSaveGroupInfo);
    bar1->addWidget(ui->m_pBtnRefresh);
    v1->addLayout(bar1);
    v1->addWidget(ui->m_pFaceView);
    g1->addLayout(v1, 0, 0);

    auto* g2 = new QGridLayout(ui->stackedWidget->widget(DataBasePage));
    g2->setObjectName(QStringLiteral("gridLayout_4"));
    g2->setContentsMargins(0, 0, 0, 0);
    g2->setSpacing(0);
    g2->addWidget(ui->m_pDataView, 0, 0);
}

void ztRecognition::translateLanguage()
{
    // Shared object names let one style sheet rule cover a whole set of buttons, so these buttons
    // cannot be told apart by objectName afterwards.
    for (QPushButton* b : {ui->m_pBtnModelPage, ui->m_pBtnGroupPage, ui->m_pBtnUploadPage, ui->m_pBtnLibraryPage})
        b->setObjectName(QStringLiteral("tabbutton"));
    for (QPushButton* b : {ui->m_pBtnModelSave, ui->m_pBtnModelRefresh, ui->m_pBtnAdd, ui->m_pBtnSaveGroupInfo,
                           ui->m_pBtnRefresh})
        b->setObjectName(QStringLiteral("tablebtn"));
    ui->m_pBtnModelSave->setText(LoadStringFromID(224));
    ui->m_pBtnModelRefresh->setText(LoadStringFromID(1342));
    ui->m_plabAutoSelect->setText(LoadStringFromID(1788));
    ui->m_pBtnAdd->setText(LoadStringFromID(767));
    ui->m_pBtnSaveGroupInfo->setText(LoadStringFromID(224));
    ui->m_pBtnRefresh->setText(LoadStringFromID(1342));
    const QPushButton* const pages[] = {ui->m_pBtnModelPage, ui->m_pBtnGroupPage, ui->m_pBtnUploadPage,
                                        ui->m_pBtnLibraryPage};
    for (int i = 0; i < 4; ++i) {
        auto* b = const_cast<QPushButton*>(pages[i]);
        // Starts with the model page lit, matching the index CreateWidget gave the stack.
        const bool on = i == ModelPage;
        b->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(kRecognitionPageIcons[i]) + (on ? "_on" : "_off"), true)));
        setbuttonUpdata(b, on);
    }
}

// Style sheet rules that depend on a property are worked out when a widget is polished. Setting
// the property alone would leave the old look, so the style is taken off and put on again.
void ztRecognition::setbuttonUpdata(QWidget* button, bool selected)
{
    button->setProperty("selected", selected);
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

void ztRecognition::showPage(int page)
{
    if (page < ModelPage || page > LibraryPage)
        return;
    // The stack is switched first, because updataDevLogin reads its current index to decide which
    // devices to list.
    ui->stackedWidget->setCurrentIndex(page);
    QPushButton* const pages[] = {ui->m_pBtnModelPage, ui->m_pBtnGroupPage, ui->m_pBtnUploadPage, ui->m_pBtnLibraryPage};
    for (int i = 0; i < 4; ++i) {
        setbuttonUpdata(pages[i], i == page);
        pages[i]->setIcon(
            QIcon(ResFun::GetPngResUrlByName(QLatin1String(kRecognitionPageIcons[i]) + (i == page ? "_on" : "_off"), true)));
    }
    // "listedFor" holds the page shown before this one; unset, it reads as 0. Going from models to
    // library or back rebuilds the list, going from models to groups does not.
    const int before = ui->stackedWidget->property("listedFor").toInt();
    // The database page shows its devices in its own table, so the list beside it is hidden.
    ui->m_pListGroup->setVisible(page != DataBasePage);
    // The library page lists more devices than the others.
    if ((before == LibraryPage) != (page == LibraryPage))
        updataDevLogin();
    ui->stackedWidget->setProperty("listedFor", page);
    // Models and groups are read again at each visit. The library page is told only when the
    // device has changed, so coming back to it keeps its page and rows.
    if (page == ModelPage)
        StartAddInfo();
    else if (page == GroupPage)
        GetFaceGroupsInfo();
    else if (page == LibraryPage && ui->m_pLibraryPage->device() != m_pCurDev.data())
        ui->m_pLibraryPage->setDevice(m_pCurDev.data());
}

// ---------------------------------------------------------------- devices

void ztRecognition::updataDevLogin()
{
    ui->m_pListGroup->clear();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    // The map holds raw pointers owned elsewhere, so it is fetched anew at each pass instead of
    // being kept up to date.
    m_devMap = devices ? devices->devices() : QMap<quint64, DeviceIteminfo*>();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    bool currentKnown = false;
    bool currentDropped = false;
    for (auto it = m_devMap.constBegin(); it != m_devMap.constEnd(); ++it) {
        DeviceIteminfo* d = it.value();
        if (!d)
            continue;
        // Noted before any of the filters below, so a current device that is merely offline or not
        // listed on this page still counts as known and stays current.
        if (d == m_pCurDev.data())
            currentKnown = true;
        // The library faces go through the device's face hub, so that page
        // also lists the devices without an HTTP API; the other pages need one.
        const bool libraryShown = ui->stackedWidget->currentIndex() == LibraryPage;
        if (!d->m_SupportFaceOP || (d->m_IsHttps == 2 && !libraryShown))
            continue;
        if (d->isOnlineDev() && !d->isIPCDevice()) {
            auto* item = new QListWidgetItem(d->m_Name, ui->m_pListGroup);
            // The icon comes from the device's group. Without a group tree, or without that group
            // in it, the entry is listed with its name alone.
            if (ztGroupData* g = tree ? tree->getGroupByGrpID(d->m_GroupID) : nullptr)
                item->setIcon(g->icon(364));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setSizeHint(QSize(item->sizeHint().width(), 30));
            if (d == m_pCurDev.data())
                item->setSelected(true);
        } else if (d == m_pCurDev.data()) {
            // The device is still in the registry but does not qualify for the list. Its page is
            // read again after the loop; if it is offline, that empties the table and says so.
            currentDropped = true;
        }
    }
    // A device the registry no longer holds is let go: nothing is sent to it
    // and none of its replies is read any more.
    if (m_pCurDev && !currentKnown)
        setCurrentDevice(nullptr);
    // The backup's device is held apart from the current one, so it needs its own test against the
    // registry.
    if (m_pBackupDev && !m_devMap.values().contains(m_pBackupDev.data()))
        releaseBackupDevice();
    // Left until the registry checks are done, since StartAddInfo and GetFaceGroupsInfo work on
    // whichever device is current by then. The library page is not read again here.
    if (currentDropped) {
        if (ui->stackedWidget->currentIndex() == ModelPage)
            StartAddInfo();
        else if (ui->stackedWidget->currentIndex() == GroupPage)
            GetFaceGroupsInfo();
    }
    m_pDataBaseModel->initData();
}

// Sends nothing by itself: callers decide which page to read next. Null lets the current device
// go.
void ztRecognition::setCurrentDevice(DeviceIteminfo* device)
{
    // Taken off the old device first, so its signal no longer reaches this tab. A device already
    // destroyed reads as null here, and Qt has dropped its connections itself.
    if (DeviceIteminfo* old = m_pCurDev.data())
        disconnect(old, &DeviceIteminfo::sendHttpObjSigCognition, this, &ztRecognition::recHttpResp);
    m_pCurDev = device;
    // What was still awaited belongs to the earlier choice and is forgotten. Clearing
    // m_bModelsRead also keeps the rows of one device from being saved to another before its own
    // have been read.
    m_awaitedReplies.clear();
    m_bModelsRead = false;
    ui->m_plabAutoSelect->hide();
    ui->m_pBtnAutoSelect->hide();
    if (device)
        connect(device, &DeviceIteminfo::sendHttpObjSigCognition, this, &ztRecognition::recHttpResp, Qt::UniqueConnection);
    // The library page is emptied here only when there is no device any more. A new device is
    // passed to it by OnSingleClicked or showPage, when that page is the one in use.
    if (!device && ui->m_pLibraryPage->device())
        ui->m_pLibraryPage->setDevice(nullptr);
}

void ztRecognition::OnSingleClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    for (auto it = m_devMap.constBegin(); it != m_devMap.constEnd(); ++it) {
        if (it.value() && it.value()->m_Name == item->text()) {
            setCurrentDevice(it.value());
            break;
        }
    }
    switch (ui->stackedWidget->currentIndex()) {
    case ModelPage:
        StartAddInfo();
        break;
    case GroupPage:
        GetFaceGroupsInfo();
        break;
    case LibraryPage:
        // A different device starts the library at its first page, while a click on the same one
        // reads it again and keeps the page number.
        if (ui->m_pLibraryPage->device() != m_pCurDev.data())
            ui->m_pLibraryPage->setDevice(m_pCurDev.data());
        else
            ui->m_pLibraryPage->reload();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------- waiting dialog

void ztRecognition::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void ztRecognition::stopWaitForDialg()
{
    m_pWaitBox->close();
}

// Tells whether a request really went out. Callers open the wait box only on true, as otherwise no
// reply would come to close it.
bool ztRecognition::postToCurrent(const QString& path, const QJsonObject& body, int index)
{
    DeviceIteminfo* d = m_pCurDev.data();
    // A device without an HTTP API (the library page lists those too) has no client to ask.
    httpObj* http = d && d->m_IsHttps != 2 ? d->httpClient() : nullptr;
    if (!http)
        return false;
    http->postAPI(path, body, index, 20, -1);
    // Counted per index, so two refreshes in a row await two replies. The subscript starts a
    // missing entry at 0.
    ++m_awaitedReplies[index];
    return true;
}

void ztRecognition::recHttpResp(int index, QJsonObject reply, int kind)
{
    // A reply of a device that is no longer current is not this tab's.
    if (sender() && sender() != m_pCurDev.data())
        return;
    // Each request's reply is taken once: a second copy repeats nothing.
    auto waiting = m_awaitedReplies.find(index);
    // With one request out, the first reply brings the count from 1 to 0 and removes the entry, so
    // a second finds nothing and is dropped. Failures are counted too, as this comes before they
    // are told apart.
    if (waiting == m_awaitedReplies.end() || *waiting <= 0)
        return;
    if (--*waiting == 0)
        m_awaitedReplies.erase(waiting);
    qCDebug(ztDebugLog) << "recHttpResp" << index << kind << reply.size();
    // No answer to read: no JSON, a time-out, or one past the reader's cap.
    if (kind != 0 || reply.isEmpty()) {
        stopWaitForDialg();
        if (kind == httpObj::kReplyTooLarge)
            Msg().error(LoadStringFromID(10275).arg(m_pCurDev ? m_pCurDev->m_Name : QString()));
        else
            Msg().error(LoadStringFromID(1515));
        return;
    }
    // From here each handler looks after the wait box itself, because some replies lead straight
    // to another request.
    switch (index) {
    case kRecModelGet: analyzeGetFaceModel(reply); break;
    case kRecModelSet: analyzeSetFaceModel(reply); break;
    case kRecGroupGet: analyzeGetFaceGroups(reply); break;
    case kRecGroupAdd: analyzeAddFaceGroups(reply); break;
    case kRecGroupSave: analyzeSaveFaceGroups(reply); break;
    case kRecGroupRemove: analyzeDelFaceGroups(reply); break;
    default: break;
    }
}

// ------------------------------------------------------ recognition models

void ztRecognition::setModelButtons(bool enabled)
{
    ui->m_pBtnModelRefresh->setEnabled(enabled);
    ui->m_pBtnModelSave->setEnabled(enabled);
}

// Starts a fresh read of the models: buttons off, rows gone, and m_bModelsRead false so that a
// save is refused until analyzeGetFaceModel has taken a good reply.
void ztRecognition::StartAddInfo()
{
    setModelButtons(false);
    m_bModelsRead = false;
    // These are pointers to rows the model holds, so they are dropped before the model is given
    // its empty list.
    m_modelRows.clear();
    m_pModelDelegate->m_BtnList.clear();
    m_pModelConfig->initData(QList<Configuration*>());
    DeviceIteminfo* d = m_pCurDev.data();
    // Tested after the table has been emptied, so rows of an earlier device do not stay on show
    // beside the message.
    if (!d) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    if (!d->isOnlineDev()) {
        Msg().error(LoadStringFromID(1310));
        return;
    }
    if (postToCurrent(QLatin1String(ZtAiRequests::RecognitionModelGet.path), recognitionBody(QJsonObject()), kRecModelGet))
        startWaitForDialg(this);
}

void ztRecognition::analyzeGetFaceModel(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // A reply without its rows is no reading of them.
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("success") ||
        !data.value(QStringLiteral("rows")).isArray()) {
        stopWaitForDialg();
        Msg().error(LoadStringFromID(1527));
        return;
    }
    const QJsonArray rows = data.value(QStringLiteral("rows")).toArray();
    // A numbered channel is a whole number: a fraction or one past the
    // integer range names no channel, and the save sends every row back, so
    // such a reply is no reading of them either.
    for (const QJsonValue& v : rows) {
        const QJsonValue channel = v.toObject().value(QStringLiteral("channel"));
        qint64 number = 0;
        if (!v.isObject() || (channel.isDouble() && !faceIdOf(channel, &number))) {
            stopWaitForDialg();
            Msg().error(LoadStringFromID(1527));
            return;
        }
    }
    setModelButtons(true);
    m_bModelsRead = true;
    m_pModelDelegate->m_BtnList.clear();
    const QJsonValue automatic = data.value(QStringLiteral("auto_select_enable"));
    // A missing or null key means the device does not offer automatic selection: the switch is
    // hidden, and the save then leaves the key out. A false value still shows it, switched off.
    const bool offered = !automatic.isUndefined() && !automatic.isNull();
    ui->m_plabAutoSelect->setVisible(offered);
    ui->m_pBtnAutoSelect->setVisible(offered);
    if (offered)
        ui->m_pBtnAutoSelect->setBtnStatus(automatic.toBool());
    m_modelRows.clear();
    for (const QJsonValue& v : rows) {
        const QJsonObject o = v.toObject();
        // Made here and handed to the model with initData below. m_modelRows keeps the same
        // pointers without owning them.
        auto* c = new Configuration;
        const QJsonValue channel = o.value(QStringLiteral("channel"));
        if (channel.isDouble()) {
            // Shown as its decimal text, saved back as the number.
            qint64 number = 0;
            faceIdOf(channel, &number); // whole, as checked above
            c->channel = QString::number(number);
            // Remembers the type the channel came in, as the text alone would not show whether the
            // device sent 7 or "7".
            c->channelIsNumber = true;
        } else {
            c->channel = channel.toString();
        }
        c->face_recognition = o.value(QStringLiteral("face_recognition")).toString();
        c->face_detection = o.value(QStringLiteral("face_detection")).toString();
        c->enable_face_recognition = o.value(QStringLiteral("enable_face_recognition")).toBool(false);
        m_modelRows << c;
    }
    stopWaitForDialg();
    m_pModelConfig->initData(m_modelRows);
    // The view's edit triggers are off, so the switch in column 3 is there only if its editor is
    // opened here for each row.
    for (int r = 0; r < m_pModelConfig->rowCount(); ++r)
        ui->m_pModelView->openPersistentEditor(m_pModelConfig->index(r, 3));
    m_pModelDelegate->setCurBtndata(m_modelRows);
    // isVisibleTo(this) asks about the switch relative to this tab, so the answer does not depend
    // on whether the tab itself is on the screen.
    if (ui->m_pBtnAutoSelect->isVisibleTo(this))
        m_pModelDelegate->setAutoSelectmodel(ui->m_pBtnAutoSelect->getBtnStatus());
}

// Carries a row's switch into its record. The records are shared by pointer, so OnBtnSaveClick
// finds the change without another step; nothing is sent from here.
void ztRecognition::setModelData(ZTAlarmConfigBtn* sw)
{
    if (!sw)
        return;
    const int row = sw->m_nRow;
    const QList<Configuration*> rows = m_pModelConfig->rows();
    // The row number was stored in the switch, so it is held against the model's present size
    // before use.
    if (row < 0 || row >= m_pModelConfig->rowCount() || row >= rows.size())
        return;
    rows.at(row)->enable_face_recognition = sw->getBtnStatus();
}

void ztRecognition::OnBtnSaveClick()
{
    if (!m_pCurDev)
        return;
    // Nothing is written that was not read: an empty list would clear the
    // device's settings.
    if (!m_bModelsRead) {
        Msg().error(LoadStringFromID(1527));
        return;
    }
    // Differs from the case above: the device was read and listed no channel, so there is nothing
    // to send.
    if (m_pModelConfig->rowCount() == 0) {
        Msg().warning(LoadStringFromID(1553));
        return;
    }
    m_modelRows = m_pModelConfig->rows();
    QJsonArray rows;
    // All rows are sent, changed or not, in the order of the table and under the key names
    // analyzeGetFaceModel reads.
    for (const Configuration* c : m_modelRows) {
        QJsonObject o;
        // A channel goes back in the type it came in: the number 7 was kept as "7" and is sent as
        // 7, while a text "7" is sent as text.
        if (c->channelIsNumber)
            // Kept whole, so a channel past 2^53 goes back as it came.
            o = ztJsonIdObjects({c->channel.toLongLong()}, QStringLiteral("channel")).at(0).toObject();
        else
            o.insert(QStringLiteral("channel"), c->channel);
        o.insert(QStringLiteral("face_recognition"), c->face_recognition);
        o.insert(QStringLiteral("face_detection"), c->face_detection);
        o.insert(QStringLiteral("enable_face_recognition"), c->enable_face_recognition);
        rows.append(o);
    }
    QJsonObject data{{QStringLiteral("rows"), rows}};
    // Tied to the switch being shown, so a device that did not report the setting is not sent one.
    if (ui->m_pBtnAutoSelect->isVisibleTo(this))
        data.insert(QStringLiteral("auto_select_enable"), ui->m_pBtnAutoSelect->getBtnStatus());
    if (postToCurrent(QLatin1String(ZtAiRequests::RecognitionModelSet.path), recognitionBody(data), kRecModelSet))
        startWaitForDialg(this);
}

void ztRecognition::analyzeSetFaceModel(QJsonObject reply)
{
    stopWaitForDialg();
    // The model calls answer with a "result" text, unlike the group calls, whose codes are read
    // through ReplyResult.
    if (reply.value(QStringLiteral("result")).toString() == QLatin1String("success"))
        Msg().success(LoadStringFromID(1281));
    else
        Msg().error(LoadStringFromID(1171));
}

// ------------------------------------------------------------- face groups

void ztRecognition::setGroupButtons(bool enabled)
{
    ui->m_pBtnAdd->setEnabled(enabled);
    ui->m_pBtnRefresh->setEnabled(enabled);
    ui->m_pBtnSaveGroupInfo->setEnabled(enabled);
}

// Reads the groups of the current device. The table is emptied before the device is looked at, so
// no groups of another device stay behind when there is none or it is offline.
void ztRecognition::GetFaceGroupsInfo()
{
    setGroupButtons(false);
    m_groupList.clear();
    m_pGroupsModel->initData(m_groupList);
    DeviceIteminfo* d = m_pCurDev.data();
    if (!d) {
        Msg().warning(LoadStringFromID(485));
        return;
    }
    if (!d->isOnlineDev()) {
        Msg().error(LoadStringFromID(1310));
        return;
    }
    const QJsonObject data{{QStringLiteral("TypeFlags"), 1}, {QStringLiteral("DefaultVal"), 0},
                           {QStringLiteral("WithInternal"), 0}, {QStringLiteral("SimpleInfo"), 0}};
    if (postToCurrent(QLatin1String(ZtAiRequests::RecognitionGroupGet.path), recognitionBody(data), kRecGroupGet))
        startWaitForDialg(nullptr);
}

void ztRecognition::analyzeGetFaceGroups(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // An empty "data" is taken as a failure, not as a device without groups. The buttons then stay
    // as GetFaceGroupsInfo left them.
    if (data.isEmpty() || groupReadRefused(data)) {
        stopWaitForDialg();
        Msg().error(LoadStringFromID(1527));
        return;
    }
    setGroupButtons(true);
    const ZtLibraryReplies::Groups groups = ZtLibraryReplies::groups(data);
    if (DeviceIteminfo* d = m_pCurDev.data()) {
        // By id as the hub keeps them: a group without a whole-number id is
        // not kept under 0, nor one past 2^53 under its neighbour's.
        d->m_FaceGroups = groups.byId;
        d->m_bFaceGroupsKnown = true;
    }
    // As many rows, each with its two editors, as the add button lets a
    // device hold: a list of thousands would freeze the tab opening them.
    const int shown = ZTFaceGroupsConfigModel::kMaxGroups + 1;
    const int listed = groups.listed.size();
    // The cut affects the table alone: the device's m_FaceGroups, set above, keeps all the groups
    // that were read by id.
    m_groupList = groups.listed.mid(0, shown);
    m_pGroupsModel->initData(m_groupList);
    for (int r = 0; r < m_pGroupsModel->rowCount(); ++r) {
        // Column 1 is the name editor and column 4 the other cell that needs its editor open all
        // the time. The rows must be in the model first, as the editors belong to their indexes.
        ui->m_pFaceView->openPersistentEditor(m_pGroupsModel->index(r, 1));
        ui->m_pFaceView->openPersistentEditor(m_pGroupsModel->index(r, 4));
    }
    stopWaitForDialg();
    // The full count was kept before the cut for this message: 20 listed with room for 17 would
    // report 3 left out.
    if (listed > shown)
        Msg().warning(LoadStringFromID(kGroupsLeftText).arg(listed).arg(shown).arg(listed - shown));
}

// Adds a group under a made-up free name; the device gives it its id. The count is tested first,
// before a name is looked for.
void ztRecognition::AddFaceGroupforDev()
{
    const int n = m_pGroupsModel->getGroupinfoCout();
    if (n > ZTFaceGroupsConfigModel::kMaxGroups) {
        Msg().error(LoadStringFromID(1552));
        return;
    }
    // The first number from n + 1 on (wrapping after 16) that no "Group N" holds.
    int k = n + 1;
    // Each clash moves k on and starts the rows again, because an earlier row may hold the new
    // number. With "Group 1", "Group 4" and "Group 5", n is 3 and k starts at 4, goes to 5, then
    // to 6, and "Group 6" is sent.
    for (bool taken = true; taken;) {
        taken = false;
        for (int r = 0; r < n; ++r) {
            QString name = m_pGroupsModel->index(r, 1).data(Qt::EditRole).toString();
            if (!name.contains(QLatin1String("Group")))
                continue;
            // What is left after "Group " is read as a number. "Group A" reads as 0, which k
            // cannot be, so such a name blocks nothing.
            if (name.remove(QStringLiteral("Group ")).toInt() == k) {
                k = k == 16 ? 1 : k + 1;
                taken = true;
                break;
            }
        }
    }
    const QJsonObject data{{QStringLiteral("Group"),
                            QJsonArray{QJsonObject{{QStringLiteral("DetectType"), 0},
                                                   {QStringLiteral("Name"), QStringLiteral("Group %1").arg(k)}}}}};
    if (postToCurrent(QLatin1String(ZtAiRequests::RecognitionGroupAdd.path), recognitionBody(data), kRecGroupAdd))
        startWaitForDialg(nullptr);
}

void ztRecognition::analyzeAddFaceGroups(QJsonObject reply)
{
    if (groupWriteRefused(reply)) {
        stopWaitForDialg();
        Msg().error(LoadStringFromID(1529));
        return;
    }
    // The reply is not searched for the new group. The whole list is read again, so its id and
    // place come from the device.
    GetFaceGroupsInfo();
}

void ztRecognition::SaveFaceGroupInfo()
{
    QJsonArray groups;
    m_pGroupsModel->GetCurGroupsInfo(groups);
    // The reply may hold one code per group, so the number sent is kept for analyzeSaveFaceGroups
    // to check against.
    m_nSavedGroups = groups.size();
    if (postToCurrent(QLatin1String(ZtAiRequests::RecognitionGroupSave.path),
                      recognitionBody(QJsonObject{{QStringLiteral("Group"), groups}}), kRecGroupSave))
        startWaitForDialg(nullptr);
}

void ztRecognition::analyzeSaveFaceGroups(QJsonObject reply)
{
    // One code per group sent, each 0; or one 0 for them all.
    const ReplyResult result = ReplyResult::readReply(reply);
    // Unlike groupWriteRefused, this hands on how many codes are due, so a list of codes is judged
    // against the number of groups sent.
    const bool ok = result.isArray ? result.allEntriesOk(m_nSavedGroups) : result.ok();
    if (ok)
        Msg().success(LoadStringFromID(1281));
    else
        Msg().error(LoadStringFromID(1171));
    stopWaitForDialg();
}

void ztRecognition::DeleteFaceGroupInfo(qint64 id)
{
    // A guarded copy, not the member: while the question is open the current device may be changed
    // or deleted, and the copy shows which of these happened.
    QPointer<DeviceIteminfo> device = m_pCurDev;
    if (!device)
        return;
    QString name;
    // The signal brings the id alone, so the name for the question is looked up in the groups last
    // read. Ids are compared as whole 64-bit numbers; if none matches, the name stays empty.
    for (const QJsonObject& g : m_groupList)
    {
        qint64 listed = 0;
        if (faceIdOf(g.value(QStringLiteral("Id")), &listed) && listed == id)
            name = g.value(QStringLiteral("Name")).toString();
    }
    // The group and every face in it go for good: asked first.
    if (!Widget_ConfirmBox::ask(LoadStringFromID(54), LoadStringFromID(kDeleteGroupQuestion).arg(name, device->m_Name)))
        return;
    // Another device chosen, or this one gone, while the question was up.
    if (!device || device != m_pCurDev)
        return;
    // Group ids are 64-bit: sent whole.
    const QJsonObject data{{QStringLiteral("Group"), ztJsonIdObjects({id}, QStringLiteral("Id"))}};
    if (postToCurrent(QLatin1String(ZtAiRequests::RecognitionGroupRemove.path), recognitionBody(data), kRecGroupRemove))
        startWaitForDialg(nullptr);
}

void ztRecognition::analyzeDelFaceGroups(QJsonObject reply)
{
    if (groupWriteRefused(reply)) {
        stopWaitForDialg();
        Msg().error(LoadStringFromID(1528));
        return;
    }
    // Reading again also renews the device's m_FaceGroups, which the library page and the backup
    // use to choose the groups they ask about.
    GetFaceGroupsInfo();
}

// Opens the group's face editor under the group's name. exec() holds the call until the dialog
// closes, and the group id must be set before that.
void ztRecognition::EditFGroupFace(qint64 id, QString name)
{
    DeviceIteminfo* d = m_pCurDev.data();
    if (!d)
        return;
    auto* editor = new ztChangeGroupFace(nullptr, d);
    editor->setGroupId(id);
    Dialog_Base frame(editor, name, nullptr, true, 0);
    frame.activateWindow();
    frame.raise();
    frame.exec();
}

// -------------------------------------------------------- backup and import

DeviceIteminfo* ztRecognition::getSelDeviceInfo(int row)
{
    const DataBaseDevice* r = m_pDataBaseModel->row(row);
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    m_devMap = devices ? devices->devices() : QMap<quint64, DeviceIteminfo*>();
    if (!r)
        return nullptr;
    // The map was fetched again just above, so no pointer from an earlier pass is looked at here.
    for (DeviceIteminfo* d : m_devMap)
        if (d && d->isOnlineDev() && d->m_Name == r->name)
            return d;
    return nullptr;
}

void ztRecognition::OnUploadData(int row)
{
    DeviceIteminfo* d = getSelDeviceInfo(row);
    if (!d || !d->m_pFaceObj) {
        Msg().error(LoadStringFromID(1310));
        return;
    }
    auto* content = new ZTFaceConfigBackupDataBaseDialog(d, nullptr);
    // Mode 2 is the import and mode 1, set in QueryFacePicslot, the backup. Both use the same
    // dialog, and a result of 1 is the one that brings the success message.
    content->setOperateModel(2);
    Dialog_Base frame(content, LoadStringFromID(1361), nullptr, true, 0);
    if (frame.exec() == 1)
        Msg().success(LoadStringFromID(1309));
}

// Takes this tab off the backup hub's two signals and forgets both pointers. It is called before
// another backup starts and when the device leaves the registry, and does no harm when nothing is
// held.
void ztRecognition::releaseBackupDevice()
{
    if (m_pBackupHub) {
        disconnect(m_pBackupHub, &FaceOperateObj::QueryFacePicRes, this, &ztRecognition::QueryFacePicslot);
        disconnect(m_pBackupHub, &FaceOperateObj::Req_Failed, this, &ztRecognition::onHubFailed);
    }
    m_pBackupHub = nullptr;
    m_pBackupDev = nullptr;
}

// Does not start the backup yet. It first asks for the ids of the faces in the device's groups,
// and QueryFacePicslot opens the dialog only if there are some.
void ztRecognition::OnDownloadData(int row)
{
    DeviceIteminfo* d = getSelDeviceInfo(row);
    auto* h = d ? qobject_cast<FaceOperateObj*>(d->m_pFaceObj) : nullptr;
    if (!h) {
        Msg().error(LoadStringFromID(1310));
        return;
    }
    // One backup device is followed at a time: the last one's connections go before the new one is
    // stored, or replies from both hubs would come in.
    releaseBackupDevice();
    // Stored before the request is sent, because QueryFacePicslot reads m_pBackupDev when the
    // answer comes.
    m_pBackupDev = d;
    m_pBackupHub = h;
    connect(h, &FaceOperateObj::QueryFacePicRes, this, &ztRecognition::QueryFacePicslot, Qt::UniqueConnection);
    // The query failed: its wait ends at once (another page's failure on
    // this hub is not its).
    connect(h, &FaceOperateObj::Req_Failed, this, &ztRecognition::onHubFailed, Qt::UniqueConnection);
    QList<qint64> groups;
    // The same choice of groups as on the library page, so both ask about the same faces.
    for (auto it = d->m_FaceGroups.constBegin(); it != d->m_FaceGroups.constEnd(); ++it)
        if (it.key() != 4 && it.value().value(QStringLiteral("Name")).toString() != QLatin1String("Stranger"))
            groups << it.key();
    h->sendFaceRequest(d, QLatin1String(ZtFaceRequests::RecognitionDbIds.path),
                       FaceApiMessage::make(QStringLiteral("AI_getAddedFacesId"), QLatin1String(kRecognitionDbMsgId),
                                            QJsonObject{{QStringLiteral("GrpId"), ztJsonIds(groups)}}),
                       ZtFaceRequests::RecognitionDbIds.index);
    startWaitForDialg(this);
}

void ztRecognition::onHubFailed(const QString& msgId)
{
    // Closes the wait box and shows no message of its own.
    if (msgId == QLatin1String(kRecognitionDbMsgId))
        stopWaitForDialg();
}

void ztRecognition::QueryFacePicslot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The hub passes on replies to other pages as well; without this test one of them would close
    // the wait box and could open the backup dialog.
    if (data.value(QStringLiteral("MsgId")).toString() != QLatin1String(kRecognitionDbMsgId))
        return;
    stopWaitForDialg();
    // Only whether there is anything to back up matters here, so the ids themselves are not read.
    // A device that has gone in the meantime ends with the same message.
    if (data.value(QStringLiteral("FaceIds")).toArray().isEmpty() || !m_pBackupDev) {
        Msg().warning(LoadStringFromID(1458));
        return;
    }
    // Run after the hub's signal has returned: the backup's own replies come
    // through the same hub.
    QPointer<DeviceIteminfo> device = m_pBackupDev;
    QTimer::singleShot(0, this, [device] {
        if (!device)
            return;
        auto* content = new ZTFaceConfigBackupDataBaseDialog(device, nullptr);
        content->setOperateModel(1);
        Dialog_Base frame(content, LoadStringFromID(1362), nullptr, true, 0);
        if (frame.exec() == 1)
            Msg().success(LoadStringFromID(1308));
    });
}
