// The repeat-visitors page: form, conditions, search start, result pages and
// teardown. The request chain, the visits and their playback are in
// ztrepeatvisitors_chain.cpp.
#include "ztrepeatvisitors.h"
#include "facerequests.h"

#include "alarmgrpwidget.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztappsettings.h"
#include "ztattributeswidget.h"
#include "ztdatetimeedit.h"
#include "ztfacedevbtn.h"
#include "ztfaceplaybackwidget.h"
#include "ztrepeatvisitorsdelegate.h"
#include "ztfaceimagewidget.h"
#include "ztsearchpicwidget.h"
#include "zttimescale.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztwaitbox.h"
#include "ztxpcombobox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// Tiles on one page. The page count and the list slices are both reckoned from it: page p starts
// at entry kPageSize * (p - 1), so page 3 starts at entry 60.
constexpr int kPageSize = 30;

// Rounds up: 30 entries make 1 page, 31 make 2. No entries give 0, so an empty result is labelled
// "/0" and the readers of that label have to cope with a count of 0.
int pageCountOf(int n)
{
    return n / kPageSize + (n % kPageSize ? 1 : 0);
}
} // namespace

// Builds the widgets and layouts by hand. Each widget has the page or a container within it as
// parent, so Qt deletes them with the page and this struct only holds pointers. Texts, validators,
// icons and start values follow in init().
void Ui::ZTRepeatVisitors::setupUi(QFrame* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ZTRepeatVisitors"));
    page->resize(928, 703);
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto* top = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    left->setContentsMargins(0, 0, 0, 0);
    m_FilterEdit = new QLineEdit(page);
    named(m_FilterEdit, "m_FilterEdit");
    left->addWidget(m_FilterEdit);
    m_pDeviceTree = new ZtTreeView(page);
    named(m_pDeviceTree, "m_pDeviceTree");
    m_pDeviceTree->setMinimumWidth(330);
    left->addWidget(m_pDeviceTree, 1);
    auto* grid = new QGridLayout;
    m_pLabTime = new QLabel(page);
    named(m_pLabTime, "m_pLabTime");
    m_pDateStart = new ZtDateTimeEdit(page);
    named(m_pDateStart, "m_pDateStart");
    m_pDateEnd = new ZtDateTimeEdit(page);
    named(m_pDateEnd, "m_pDateEnd");
    for (ZtDateTimeEdit* e : {m_pDateStart, m_pDateEnd}) {
        e->setMinimumSize(180, 20);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    grid->addWidget(m_pLabTime, 0, 0);
    grid->addWidget(m_pDateStart, 0, 1, 1, 3);
    grid->addWidget(m_pDateEnd, 1, 1, 1, 3);
    m_pLabMinInterval = new QLabel(page);
    named(m_pLabMinInterval, "m_pLabMinInterval");
    m_pLineInterval = new QLineEdit(page);
    named(m_pLineInterval, "m_pLineInterval");
    m_pLineInterval->setMinimumWidth(40);
    m_pLineInterval->setMaximumWidth(60);
    m_pLabSec = new QLabel(QStringLiteral("s"), page);
    named(m_pLabSec, "m_pLabSec");
    m_pBtnAttributes = new QPushButton(page);
    named(m_pBtnAttributes, "m_pBtnAttributes");
    auto* interval = new QHBoxLayout;
    interval->addWidget(m_pLineInterval);
    interval->addWidget(m_pLabSec);
    grid->addWidget(m_pLabMinInterval, 2, 0, 1, 2);
    grid->addLayout(interval, 2, 2);
    grid->addWidget(m_pBtnAttributes, 2, 3);
    m_pLabSimilarity = new QLabel(page);
    named(m_pLabSimilarity, "m_pLabSimilarity");
    m_pLineSimilarity = new QLineEdit(page);
    named(m_pLineSimilarity, "m_pLineSimilarity");
    m_pLineSimilarity->setMaximumWidth(60);
    m_pLabPercent = new QLabel(QStringLiteral("%"), page);
    named(m_pLabPercent, "m_pLabPercent");
    m_pBtnGroup = new QPushButton(page);
    named(m_pBtnGroup, "m_pBtnGroup");
    auto* similarity = new QHBoxLayout;
    similarity->addWidget(m_pLineSimilarity);
    similarity->addWidget(m_pLabPercent);
    grid->addWidget(m_pLabSimilarity, 3, 0);
    grid->addLayout(similarity, 3, 1, 1, 2);
    grid->addWidget(m_pBtnGroup, 3, 3);
    left->addLayout(grid);
    m_pBtnSearch = new QPushButton(page);
    named(m_pBtnSearch, "m_pBtnSearch");
    m_pBtnSearch->setMinimumHeight(25);
    left->addWidget(m_pBtnSearch);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(10);
    m_pDevname = new ZTFaceDevBtn(page);
    named(m_pDevname, "m_pDevname");
    m_pDevname->setMinimumWidth(50);
    m_pLabSort = new QLabel(page);
    named(m_pLabSort, "m_pLabSort");
    m_pComboBox = new ZTXPComboBox(page);
    named(m_pComboBox, "m_pComboBox");
    m_pLabMinimum = new QLabel(page);
    named(m_pLabMinimum, "m_pLabMinimum");
    m_pLineOccurrences = new QLineEdit(page);
    named(m_pLineOccurrences, "m_pLineOccurrences");
    m_pLineOccurrences->setMaximumWidth(50);
    m_pBtnBackup = new QToolButton(page);
    m_pBtnBackup->setFixedHeight(24);
    // The list type is spelled out because the pointers are of different classes and a bare braced
    // list has no common type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pDevname, m_pLabSort, m_pComboBox, m_pLabMinimum, m_pLineOccurrences})
        tools->addWidget(w);
    tools->addStretch();
    tools->addWidget(m_pBtnBackup);
    right->addLayout(tools);
    m_PicWidget = new QStackedWidget(page);
    named(m_PicWidget, "m_PicWidget");
    m_PicWidget->setMinimumHeight(250);
    scrollArea = new QScrollArea(m_PicWidget);
    named(scrollArea, "scrollArea");
    scrollArea->setWidgetResizable(true);
    m_pWidPic = new ZTSearchPicWidget(scrollArea);
    named(m_pWidPic, "m_pWidPic");
    scrollArea->setWidget(m_pWidPic);
    scrollArea_2 = new QScrollArea(m_PicWidget);
    named(scrollArea_2, "scrollArea_2");
    scrollArea_2->setWidgetResizable(true);
    m_pDetail = new ZTSearchPicWidget(scrollArea_2);
    named(m_pDetail, "m_pDetail");
    scrollArea_2->setWidget(m_pDetail);
    // The order fixes the stack's indexes: 0 is the grid of visitors, which init() and
    // OnExitClick() select by that number, and 1 is the detail grid.
    m_PicWidget->addWidget(scrollArea);
    m_PicWidget->addWidget(scrollArea_2);
    right->addWidget(m_PicWidget, 2);

    auto* bottom = new QHBoxLayout;
    // The button pointer is taken by reference, so the helper fills the member itself as well as
    // naming and sizing the new button.
    auto tool = [&](SSToolButton*& b, const char* name, int w, int h) {
        b = new SSToolButton(page, false);
        named(b, name);
        b->setFixedSize(w, h);
    };
    tool(m_pBtnExit, "m_pBtnExit", 36, 36);
    m_pCheckAll = new QCheckBox(page);
    named(m_pCheckAll, "m_pCheckAll");
    tool(m_pBtnDownLoad, "m_pBtnDownLoad", 24, 24);
    bottom->addWidget(m_pBtnExit);
    bottom->addWidget(m_pCheckAll);
    bottom->addWidget(m_pBtnDownLoad);
    bottom->addStretch();
    tool(m_pBtnFirst, "m_pBtnFirst", 16, 16);
    tool(m_pBtnPrev, "m_pBtnPrev", 16, 16);
    m_pLinePage = new QLineEdit(page);
    named(m_pLinePage, "m_pLinePage");
    m_pLinePage->setFixedWidth(100);
    m_pLabPage = new QLabel(page);
    named(m_pLabPage, "m_pLabPage");
    tool(m_pBtnNext, "m_pBtnNext", 16, 16);
    tool(m_pBtnLast, "m_pBtnLast", 16, 16);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnFirst, m_pBtnPrev, m_pLinePage, m_pLabPage, m_pBtnNext, m_pBtnLast})
        bottom->addWidget(w);
    right->addLayout(bottom);
    m_pVideoAndInfo = new QFrame(page);
    named(m_pVideoAndInfo, "m_pVideoAndInfo");
    auto* row = new QHBoxLayout(m_pVideoAndInfo);
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    m_pSnapInfoTable = new QTableView(m_pVideoAndInfo);
    named(m_pSnapInfoTable, "m_pSnapInfoTable");
    m_pVideo = new ZTFacePlaybackWidget(m_pVideoAndInfo);
    named(m_pVideo, "m_pVideo");
    m_pVideo->setMinimumHeight(245);
    row->addWidget(m_pSnapInfoTable, 1);
    row->addWidget(m_pVideo, 1);
    right->addWidget(m_pVideoAndInfo, 1);

    top->addLayout(left, 1);
    top->addLayout(right, 2);
}

// The order matters. init() needs the widgets, and CreateConnect() needs the models, delegates and
// timers that init() makes. Connecting last also keeps the start values set in init() from running
// slots such as OnOccurrencesChanged() and OnComboBoxChanged().
ZTRepeatVisitors::ZTRepeatVisitors(QWidget* parent) : QFrame(parent), ui(new Ui::ZTRepeatVisitors)
{
    ui->setupUi(this);
    init();
    CreateConnect();
}

void ZTRepeatVisitors::init()
{
    ui->m_FilterEdit->setPlaceholderText(LoadStringFromID(764));
    ui->m_FilterEdit->setClearButtonEnabled(true);
    m_pSearchAction = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true, QStringLiteral("svg"))),
                                  QString(), ui->m_FilterEdit);
    ui->m_FilterEdit->addAction(m_pSearchAction, QLineEdit::TrailingPosition);
    ui->m_pBtnAttributes->setText(LoadStringFromID(1482));
    m_pAttributesWidget = new ZTAttributesWidget(this);
    const QDate today = QDate::currentDate();
    // The search range starts out as the whole of today in local time, from 00:00:00 to 23:59:59.
    ui->m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    ui->m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    ui->m_pLabTime->setText(LoadStringFromID(493));
    ui->m_pLabMinInterval->setText(LoadStringFromID(1351));
    ui->m_pLabSimilarity->setText(LoadStringFromID(796));
    ui->m_pBtnGroup->setText(LoadStringFromID(1034));
    // 486 reads "Name" in our language table; the button searches.
    ui->m_pBtnSearch->setText(LoadStringFromID(764));
    ui->m_pLabSort->setText(LoadStringFromID(1352));
    ui->m_pLabMinimum->setText(LoadStringFromID(1353));
    ui->m_pCheckAll->setText(LoadStringFromID(230));
    // The pattern accepts 100 or two digits. A single digit is only an unfinished match to the
    // validator, so it can be typed and stays in the field, and text() returns it like a finished
    // value. The five-digit patterns below work the same way: at most 99999, with shorter numbers
    // left standing.
    ui->m_pLineSimilarity->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^100|([0-9]{2})$")), ui->m_pLineSimilarity));
    ui->m_pLineInterval->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^([0-9]{5})$")), ui->m_pLineInterval));
    ui->m_pLineOccurrences->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^([0-9]{5})$")), ui->m_pLineOccurrences));
    ui->m_pLineInterval->setText(QStringLiteral("0"));
    ui->m_pLineSimilarity->setText(QStringLiteral("50"));
    ui->m_pLineOccurrences->setText(QStringLiteral("1"));
    ui->m_pLabPage->setText(QStringLiteral("/1"));
    ui->m_pLinePage->setText(QStringLiteral("1"));
    // The position in the box is what Array_Sort() takes as its kind, so the four entries must
    // stay in the order of its cases. The start value 3 puts the visitors with the most faces
    // first.
    for (int i = 0; i < 4; ++i)
        ui->m_pComboBox->addItem(LoadStringFromID(1774 + i), i);
    ui->m_pComboBox->setCurrentIndex(3);
    ui->m_pDevname->hide();
    ui->m_pDevname->hideClose();
    m_nSortType = ui->m_pComboBox->currentIndex();
    m_nOccurrences = ui->m_pLineOccurrences->text().toInt();
    m_pGroupWidget = new AlarmGrpWidget(this);
    m_pGroupWidget->setObjectName(QStringLiteral("AlarmAttendance"));
    // As a popup the widget is a window of its own although it has a parent, which is why
    // OnBtnGroupClick() places it in screen coordinates.
    m_pGroupWidget->setWindowFlags(Qt::Popup);

    auto strip = [](SSToolButton* b, const char* name, const char* ext, int step) {
        b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(name), true, QLatin1String(ext)), 3, step, 6, 0);
    };
    strip(ui->m_pBtnExit, "emap/back", "svg", 48);
    strip(ui->m_pBtnDownLoad, "faceID/Download", "PNG", 48);
    strip(ui->m_pBtnFirst, "faceID/first", "svg", 16);
    strip(ui->m_pBtnPrev, "faceID/prev", "svg", 16);
    strip(ui->m_pBtnNext, "faceID/next", "svg", 16);
    strip(ui->m_pBtnLast, "faceID/last", "svg", 16);
    ui->m_pBtnBackup->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Export"), true, QStringLiteral("svg"))));
    ui->m_pBtnBackup->setObjectName(QStringLiteral("compareOPBtn"));
    ui->m_pBtnBackup->setToolTip(LoadStringFromID(1266));

    // The tree and table models come from the service locator and are not the page's to delete.
    // The destructor only takes the page's marks and rows out of them.
    m_pTreeModel = Model_ServiceLocator::getGroupModel();
    m_pTreeProxy = new ztTreeModelProxy(true, this);
    m_pTreeProxy->setRexType(5);
    m_pTreeProxy->setSourceModel(m_pTreeModel);
    m_pTreeProxy->setDynamicSortFilter(true);
    m_pTreeProxy->sort(0);
    ui->m_pDeviceTree->setFocusPolicy(Qt::NoFocus);
    ui->m_pDeviceTree->setHeaderHidden(true);
    ui->m_pDeviceTree->setModel(m_pTreeProxy);
    // This delegate has no parent, and a view doesn't take ownership of its delegate, so the
    // destructor deletes it. The table's delegate below belongs to the table and goes with it.
    m_pTreeDelegate = new ZTRepeatVisitorsDelegate(nullptr);
    ui->m_pDeviceTree->setItemDelegate(m_pTreeDelegate);

    m_pTableModel = Model_ServiceLocator::getZTRepeatVisitorsTableModel();
    m_pTableDelegate = new ZTRepeatVisitorsTableDelegate(ui->m_pSnapInfoTable);
    QTableView* t = ui->m_pSnapInfoTable;
    t->setFocusPolicy(Qt::NoFocus);
    t->horizontalHeader()->setFixedHeight(30);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setMouseTracking(true);
    t->setModel(m_pTableModel);
    t->setItemDelegate(m_pTableDelegate);

    ui->m_PicWidget->setCurrentIndex(0);
    if (ZTAppSettings* s = Model_ServiceLocator::getSettings())
        if (s->m_bDarkPalette)
            for (QScrollArea* a : {ui->scrollArea_2, ui->scrollArea}) {
                a->setBackgroundRole(QPalette::Window);
                a->setStyleSheet(QStringLiteral("background-color: #777777;"));
            }
    ui->m_pBtnExit->hide();
    ui->m_pBtnDownLoad->hide();
    ui->m_pBtnSearch->setEnabled(true);
    ui->m_pBtnGroup->setEnabled(true);
    // The conditions can be edited at once, but there are no results yet to page through.
    SetPageBtn(true, false);

    // The chain waits at most this long for one answer: the face-parameter
    // path has no time-out of its own.
    m_pWaitBox = new ZtWaitBox(this, 0);
    m_pWatchdog = new QTimer(this);
    m_pWatchdog->setSingleShot(true);
    m_pWatchdog->setInterval(int(ZtTimeScale::ms(30000)));
    // Fetching has a timer apart from the chain's, since each waits for a request with an id of
    // its own and giving up one must not end the other.
    m_pFetchWatchdog = new QTimer(this);
    m_pFetchWatchdog->setSingleShot(true);
    m_pFetchWatchdog->setInterval(int(ZtTimeScale::ms(30000)));
    // Visitors found while the chain runs are shown at most five times a second.
    m_pRefreshTimer = new QTimer(this);
    m_pRefreshTimer->setSingleShot(true);
    m_pRefreshTimer->setInterval(200);
}

// Wires up what lives as long as the page. The signals of a device's hub are not among them: they
// depend on the device searched, so OnSearchClick() connects and disconnects those.
void ZTRepeatVisitors::CreateConnect()
{
    // Groups picked earlier belong to the device chosen before, so they are dropped, and the next
    // search runs without groups unless new ones are picked. The similarity field is opened again
    // because getGroupId() may have locked it for those groups.
    connect(m_pTreeModel, &ztTreeModel::UpdataRepeatVisitors, this, [this](DeviceIteminfo* device) {
        ui->m_pDeviceTree->viewport()->update();
        m_pSelDevice = device;
        m_GroupIdList.clear();
        ui->m_pLineSimilarity->setEnabled(true);
    });
    connect(m_pTreeModel, &ztTreeModel::delDevByIDSig, this, &ZTRepeatVisitors::delDevByIDSlot);
    connect(ui->m_pComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZTRepeatVisitors::OnComboBoxChanged);
    connect(ui->m_pBtnExit, &QToolButton::clicked, this, &ZTRepeatVisitors::OnExitClick);
    connect(ui->m_pBtnSearch, &QPushButton::clicked, this, &ZTRepeatVisitors::OnSearchClick);
    connect(ui->m_pBtnGroup, &QPushButton::clicked, this, &ZTRepeatVisitors::OnBtnGroupClick);
    for (SSToolButton* b : {ui->m_pBtnFirst, ui->m_pBtnPrev, ui->m_pBtnNext, ui->m_pBtnLast})
        connect(b, &QToolButton::clicked, this, &ZTRepeatVisitors::OnPageBtnClick);
    // It listens to clicked, which Qt emits for the user's clicks and not for setCheckState().
    // setSelAllChkBoxStatus() can therefore set the box from the tiles without the box changing
    // the tiles in turn.
    connect(ui->m_pCheckAll, &QCheckBox::clicked, this, [this](bool checked) {
        (m_bDetailMode ? ui->m_pDetail : ui->m_pWidPic)->setAllPicChkStates(checked);
    });
    // The button follows the mode: in the visitor grid GetSelPicInfos() takes over, while in the
    // detail grid the ticked records are at hand and go straight to openExport(), or a warning is
    // shown when none is ticked.
    connect(ui->m_pBtnBackup, &QToolButton::clicked, this, [this] {
        if (!m_bDetailMode) {
            GetSelPicInfos();
            return;
        }
        QList<QJsonObject> records;
        ui->m_pDetail->getSelPic(records);
        if (records.isEmpty()) {
            Msg().warning(LoadStringFromID(1232));
            return;
        }
        openExport(records);
    });
    connect(ui->m_pDetail, &ZTSearchPicWidget::picClickReq, this, &ZTRepeatVisitors::OnDetailPicClickRsp);
    connect(ui->m_pDetail, &ZTSearchPicWidget::picSelReq, this, &ZTRepeatVisitors::setSelAllChkBoxStatus);
    // Clicks are dropped while m_bPicClickBusy is set, so a second picture can't start
    // OnPicClickRsp() on top of the first.
    connect(ui->m_pWidPic, &ZTSearchPicWidget::picClickReq, this, [this](QVariant id) {
        if (m_bPicClickBusy)
            return;
        m_bPicClickBusy = true;
        OnPicClickRsp(id);
    });
    connect(ui->m_pWidPic, &ZTSearchPicWidget::picDoubleClickReq, this, [this](QVariant id) {
        // Set ahead of the busy test on purpose: when a single click is already being handled, the
        // double click starts nothing new but still switches to detail mode.
        m_bDetailMode = true;
        if (m_bPicClickBusy)
            return;
        m_bPicClickBusy = true;
        if (OnPicClickRsp(id) && !m_pWaitBox->isOpen())
            startWaitForDialg(nullptr);
    });
    connect(ui->m_pWidPic, &ZTSearchPicWidget::OpenInfoPage, this, &ZTRepeatVisitors::OnOpenInfoPageReq);
    connect(ui->m_pWidPic, &ZTSearchPicWidget::picSelReq, this, &ZTRepeatVisitors::setSelAllChkBoxStatus);
    connect(ui->m_pWidPic, &ZTSearchPicWidget::addPicFinish, this, &ZTRepeatVisitors::stopWaitForDialg);
    connect(m_pGroupWidget, &AlarmGrpWidget::clickedGroup, this, &ZTRepeatVisitors::getGroupId);
    connect(ui->m_pVideo, &ZTFacePlaybackWidget::OnFullScreenReq, this, &ZTRepeatVisitors::OnFullScreenRsp);
    connect(m_pTableDelegate, &ZTRepeatVisitorsTableDelegate::playVideo, this, &ZTRepeatVisitors::OnPlayVideo);
    connect(ui->m_pLineOccurrences, &QLineEdit::textChanged, this, &ZTRepeatVisitors::OnOccurrencesChanged);
    // An emptied field becomes "0", so the conditions are never read from an empty text. setText()
    // runs this slot once more, but "0" is not empty and it ends there. The field is captured by
    // value, as e changes with each round of the loop.
    for (QLineEdit* e : {ui->m_pLineSimilarity, ui->m_pLineInterval})
        connect(e, &QLineEdit::textChanged, this, [e](const QString& text) {
            if (text.isEmpty())
                e->setText(QStringLiteral("0"));
        });
    connect(ui->m_pBtnAttributes, &QPushButton::clicked, this, &ZTRepeatVisitors::OnAttributeRes);
    connect(m_pSearchAction, &QAction::triggered, this, &ZTRepeatVisitors::SearchFilter);
    // Given up and said: the hub says nothing more of the request.
    connect(m_pWatchdog, &QTimer::timeout, this, [this] {
        // The request is forgotten before the chain is ended, while m_pCurDevice and m_chainTag
        // still name it. The test keeps a timer that fires with no chain running from reporting a
        // time-out.
        if (chainRunning()) {
            FaceOperateObj::forgetRequest(m_pCurDevice, m_chainTag);
            endChain(9751);
        }
    });
    connect(m_pFetchWatchdog, &QTimer::timeout, this, [this] {
        if (m_bFetchPending) {
            FaceOperateObj::forgetRequest(m_pCurDevice, m_fetchId);
            Msg().error(LoadStringFromID(9751));
            endFetch();
        }
    });
    connect(m_pRefreshTimer, &QTimer::timeout, this, [this] {
        // Without this test a tick after the end of the chain could draw the provisional first
        // page, without names, over the final result.
        if (chainRunning())
            refreshWhileSearching();
    });
}

ZTRepeatVisitors::~ZTRepeatVisitors()
{
    if (m_pTreeModel)
        m_pTreeModel->clearChkForRepeatVisitors();
    // m_pCurDevice is null once its device has been removed (see delDevByIDSlot), so the stop
    // order goes only to a device that is still known and on which a search was begun.
    if (m_pCurDevice && m_bSearchStarted) {
        const QJsonObject stop{{QStringLiteral("msgType"), QStringLiteral("AI_stopSearchSnapedFaces")},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("MsgId"), QStringLiteral("VMS")},
                                                                    {QStringLiteral("Engine"), QJsonArray{0, 1}}}}};
        send(ZtFaceRequests::VisitorStop, stop);
    }
    // The rows are taken out before forgetVisitors() deletes the visitors, so the table shows
    // nothing by the time they are gone.
    if (m_pTableModel && m_pTableModel->rowCount() > 0)
        m_pTableModel->ClearModel();
    m_pWaitBox->close();
    forgetVisitors();
    delete m_pTreeDelegate;
    // This frees only the struct of pointers. The widgets are children of the frame and are
    // deleted by Qt after this destructor.
    delete ui;
}

// Deletes the visitors of both maps and the old list. One visitor may be in more than one of them,
// so the pointers are gathered in a set first: a visitor in m_VisitorMap and in m_oldVisitors is
// deleted once. The containers are emptied before the delete and never hold a dead pointer.
void ZTRepeatVisitors::forgetVisitors()
{
    QSet<ZTRepeatVisitorsObj*> all(m_oldVisitors.begin(), m_oldVisitors.end());
    for (ZTRepeatVisitorsObj* v : m_VisitorMap)
        all.insert(v);
    for (ZTRepeatVisitorsObj* v : m_GrpVisitorMap)
        all.insert(v);
    m_VisitorMap.clear();
    m_GrpVisitorMap.clear();
    m_oldVisitors.clear();
    qDeleteAll(all);
}

// Gives null for a null device, for one without a face object and for an object of another class,
// so callers use it also as the test whether a device can be searched.
FaceOperateObj* ZTRepeatVisitors::hubOf(DeviceIteminfo* device) const
{
    return device ? qobject_cast<FaceOperateObj*>(device->m_pFaceObj) : nullptr;
}

// Two independent switches: one for the paging controls, one for the search conditions together
// with the buttons that act on the result. The visitor grid is in the second set, so it takes no
// clicks while the conditions are locked. The device tree and the detail grid are not touched.
void ZTRepeatVisitors::SetPageBtn(bool conditions, bool paging)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->m_pBtnFirst, ui->m_pBtnPrev, ui->m_pLinePage, ui->m_pLabPage,
                                                      ui->m_pBtnNext, ui->m_pBtnLast})
        w->setEnabled(paging);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->m_pBtnDownLoad, ui->m_pBtnBackup, ui->m_pLineOccurrences, ui->m_pComboBox, ui->m_pBtnGroup,
             ui->m_pBtnSearch, ui->m_pDateStart, ui->m_pDateEnd, ui->m_pCheckAll, ui->m_pLineSimilarity,
             ui->m_pLineInterval, ui->m_pWidPic, ui->m_pBtnAttributes})
        w->setEnabled(conditions);
}

void ZTRepeatVisitors::SearchFilter()
{
    // FixedString takes the typed text literally, so a dot or a bracket in a device name is no
    // pattern. The tree is expanded afterwards to bring matches out of closed branches.
    m_pTreeProxy->setRegExp(QRegExp(ui->m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pTreeProxy->update();
    ui->m_pDeviceTree->expandAll();
}

// Keeps track of whose groups m_GroupItems holds, comparing device names. The first name is just
// noted, the same name again clears the changed flag, and another name drops the cached items and
// sets the flag. For A, A, B the flag is left as it was, then false, then true.
void ZTRepeatVisitors::groupDeviceName(const QString& name)
{
    if (m_strGroupDevName.isEmpty()) {
        m_strGroupDevName = name;
    } else if (m_strGroupDevName == name) {
        m_bGroupListChanged = false;
    } else {
        m_GroupItems.clear();
        m_bGroupListChanged = true;
        m_strGroupDevName = name;
    }
}

void ZTRepeatVisitors::OnBtnGroupClick()
{
    if (!m_pSelDevice) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    // Must come before m_GroupItems is looked at below, because it empties that list when the
    // device is another one.
    groupDeviceName(m_pSelDevice->m_Name);
    const QPoint at = ui->m_pSnapInfoTable->mapToGlobal(QPoint(0, ui->m_pSnapInfoTable->height()));
    // The popup's lower left corner is put on the table's lower left corner, so it opens upwards:
    // with the table ending at y 900 and a popup 300 high, its top is at 600.
    m_pGroupWidget->move(at.x(), at.y() - m_pGroupWidget->height());
    if (m_pSelDevice->m_FaceGroups.isEmpty()) {
        Msg().warning(LoadStringFromID(1296));
        return;
    }
    if (hubOf(m_pSelDevice)) {
        // The items are built once for a device and kept. Later openings hand the same items back
        // instead of building them from the groups again.
        if (m_GroupItems.isEmpty()) {
            m_pGroupWidget->updateAlarmGrpItem(m_pSelDevice->m_FaceGroups, true, m_bGroupListChanged, false);
            m_GroupItems = m_pGroupWidget->getItems();
        } else {
            m_pGroupWidget->haveItemList(m_GroupItems);
        }
    }
    m_pGroupWidget->show();
}

// Rebuilds the list of group ids from the ticked items; 2 is Qt::Checked. An item carries only its
// name here, so the id is looked up in the selected device's groups, and groups sharing a name are
// all added. With nothing ticked the list stays empty, which means a search without groups.
void ZTRepeatVisitors::getGroupId(QList<QListWidgetItem*> items)
{
    m_GroupIdList.clear();
    for (QListWidgetItem* item : items) {
        if (!item || item->data(Qt::CheckStateRole).toInt() != 2 || !m_pSelDevice)
            continue;
        const QString name = item->text();
        for (auto it = m_pSelDevice->m_FaceGroups.cbegin(); it != m_pSelDevice->m_FaceGroups.cend(); ++it)
            if (it.value().value(QStringLiteral("Name")).toString() == name)
                m_GroupIdList << it.value().value(QStringLiteral("Id")).toVariant().toLongLong();
    }
    // The similarity is locked only when groups are picked on a device whose m_IsHttps is not 2.
    // With no group picked, or with 2, it can be edited.
    ui->m_pLineSimilarity->setEnabled(!(!m_GroupIdList.isEmpty() && m_pSelDevice && m_pSelDevice->m_IsHttps != 2));
}

// Answers only for the device being searched, not the one selected in the tree. The cached items
// are replaced by ones built from its present groups, so the next opening of the popup shows
// those.
void ZTRepeatVisitors::updateAlarmGrpInfo(quint64 deviceId)
{
    if (!m_pCurDevice || quint64(m_pCurDevice->m_ID) != deviceId)
        return;
    m_GroupItems.clear();
    m_pGroupWidget->updateAlarmGrpItem(m_pCurDevice->m_FaceGroups, true, m_bGroupListChanged, false);
    m_GroupItems = m_pGroupWidget->getItems();
}

void ZTRepeatVisitors::OnAttributeRes()
{
    // The popup's lower left corner goes to the button's lower right corner, so it stands beside
    // the button and reaches upwards.
    const QPoint at = ui->m_pBtnAttributes->mapToGlobal(QPoint(ui->m_pBtnAttributes->width(), ui->m_pBtnAttributes->height()));
    m_pAttributesWidget->move(at.x(), at.y() - m_pAttributesWidget->height());
    m_pAttributesWidget->show();
}

// Refuses a search with one message for the first condition that fails. OnSearchClick() relies on
// it: once it returns true, m_pSelDevice and its hub are not null and can be used without another
// test.
bool ZTRepeatVisitors::search_check()
{
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return false;
    }
    if (!m_pSelDevice) {
        Msg().warning(LoadStringFromID(626));
        return false;
    }
    if (!hubOf(m_pSelDevice)) {
        Msg().warning(LoadStringFromID(1092));
        return false;
    }
    if (m_pTreeModel->repeatVisitorCheckLs().isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return false;
    }
    // Negative only when the start is later than the end; equal times give 0 and are let through.
    if (ui->m_pDateStart->dateTime().msecsTo(ui->m_pDateEnd->dateTime()) < 0) {
        Msg().error(LoadStringFromID(1349));
        return false;
    }
    return true;
}

void ZTRepeatVisitors::OnSearchClick()
{
    if (!search_check())
        return;
    clearState();
    // The hub of the previous search is cut off first, so that its late answers can't be mixed
    // into the new one. When the same device is searched again, it is simply connected anew below.
    if (FaceOperateObj* old = hubOf(m_pCurDevice)) {
        disconnect(old, &FaceOperateObj::Req_Failed, this, &ZTRepeatVisitors::On_Req_Failed_Slot);
        disconnect(old, &FaceOperateObj::RepeatVisitor_rsp, this, &ZTRepeatVisitors::RepeatVisitor_rspSlot);
        disconnect(old, &FaceOperateObj::updateAlarmGrpReq, this, &ZTRepeatVisitors::updateAlarmGrpInfo);
    }
    // From here on the search keeps to m_pCurDevice. A choice in the tree changes only
    // m_pSelDevice, so another device can be selected while results of this one are still coming
    // in.
    m_pCurDevice = m_pSelDevice;
    FaceOperateObj* hub = hubOf(m_pCurDevice);
    connect(hub, &FaceOperateObj::Req_Failed, this, &ZTRepeatVisitors::On_Req_Failed_Slot, Qt::UniqueConnection);
    connect(hub, &FaceOperateObj::RepeatVisitor_rsp, this, &ZTRepeatVisitors::RepeatVisitor_rspSlot, Qt::UniqueConnection);
    connect(hub, &FaceOperateObj::updateAlarmGrpReq, this, &ZTRepeatVisitors::updateAlarmGrpInfo, Qt::UniqueConnection);
    ui->m_pDevname->setName(m_pCurDevice->m_Name);
    ui->m_pDevname->show();
    groupDeviceName(m_pCurDevice->m_Name);
    // Fixed for the whole search: it decides which map the result pages are read from, and
    // m_GroupIdList can be emptied by a new choice in the tree before those pages are turned.
    m_bGroupSearch = !m_GroupIdList.isEmpty();
    m_bSearchStarted = true;
    // With groups on a device whose m_IsHttps is 2, the faces of the groups are asked for first.
    // In the other cases the search starts directly.
    if (m_pCurDevice->m_IsHttps == 2 && m_bGroupSearch)
        GetGroupFaceIDs();
    else
        StartRepeatVisitorSearch();
}

// --- result pages

QList<ZTRepeatVisitorsObj*> ZTRepeatVisitors::GetCurInfoLs() const
{
    // values() makes a new list of the pointers, so callers can sort it and drop entries without
    // changing the map.
    return m_bGroupSearch ? m_GrpVisitorMap.values() : m_VisitorMap.values();
}

// Kinds 0 and 1 order by start time, earliest or latest first; 2 and 3 by number of faces, fewest
// or most first. Other values, such as the -1 of a combo box without a choice, leave the list
// alone. Entries are dereferenced unchecked, so dropBelow(), which removes null ones, has to run
// first.
void ZTRepeatVisitors::Array_Sort(int kind, QList<ZTRepeatVisitorsObj*>& v)
{
    if (kind < 0 || kind > 3)
        return;
    // Each place takes the best of those after it, swapping as it goes; the
    // order of equal keys is the one these swaps leave, so the swaps stay
    // and only the keys are read once (times compared as 32-bit wrapping
    // differences, as the device counts them).
    const int n = v.size();
    std::vector<quint32> key(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        key[size_t(i)] = kind < 2 ? quint32(v[i]->m_StartTime.toSecsSinceEpoch()) : quint32(v[i]->m_UUIds.size());
    // For example, kind 3 on A, B, C with 2, 2 and 3 faces swaps A with C and leaves C, B, A,
    // where a stable sort would give C, A, B.
    for (int c = 0; c + 1 < n; ++c)
        for (int j = c + 1; j < n; ++j) {
            const quint32 kc = key[size_t(c)], kj = key[size_t(j)];
            // The signed difference orders times across the 32-bit wrap: for 4294967290 and 5 it
            // is -11, so 5 counts as the later one.
            const bool swap = kind == 0   ? qint32(kc - kj) > 0
                              : kind == 1 ? qint32(kc - kj) < 0
                              : kind == 2 ? int(kc) > int(kj)
                                          : int(kc) < int(kj);
            if (swap) {
                v.swapItemsAt(c, j);
                // The keys move with the entries, so key[i] still belongs to v[i] in the next
                // comparison.
                std::swap(key[size_t(c)], key[size_t(j)]);
            }
        }
}

// Removes null entries and visitors with fewer faces than the minimum: with minimum 2, counts of
// 1, 2 and 5 leave 2 and 5. It runs backwards, because removeAt() shifts only entries already
// looked at.
static void dropBelow(QList<ZTRepeatVisitorsObj*>& v, int minimum)
{
    for (int i = v.size() - 1; i >= 0; --i)
        if (v[i] && v[i]->m_UUIds.size() < minimum)
            v.removeAt(i);
        else if (!v[i])
            v.removeAt(i);
}

// Shows a result from its first page. The list is a copy, so filtering and sorting it leave the
// caller's alone. Filtering comes before the page count, which must cover only what can be shown:
// 61 remaining visitors give "/3" and a first page of 30.
void ZTRepeatVisitors::setWidgetState(QList<ZTRepeatVisitorsObj*> visitors, bool showNames)
{
    dropBelow(visitors, ui->m_pLineOccurrences->text().toInt());
    Array_Sort(ui->m_pComboBox->currentIndex(), visitors);
    ui->m_pLabPage->setText(QStringLiteral("/%1").arg(pageCountOf(visitors.size())));
    ui->m_pLinePage->setText(QStringLiteral("1"));
    ui->m_pCheckAll->setEnabled(true);
    ui->m_pWidPic->AddSearchPic(visitors.mid(0, kPageSize), showNames);
}

// Redraws the first page from the visitors found so far, but only if it would look different, so
// the grid isn't rebuilt on each tick. It reads m_VisitorMap whatever m_bGroupSearch says, and
// leaves out the names.
void ZTRepeatVisitors::refreshWhileSearching()
{
    QList<ZTRepeatVisitorsObj*> visitors = m_VisitorMap.values();
    dropBelow(visitors, ui->m_pLineOccurrences->text().toInt());
    Array_Sort(ui->m_pComboBox->currentIndex(), visitors);
    const QList<ZTRepeatVisitorsObj*> first = visitors.mid(0, kPageSize);
    QList<QPair<ZTRepeatVisitorsObj*, int>> page;
    // Packs what is compared of a visitor into one number: the low bit says that m_SnapInfo is
    // filled, the next one m_bStranger, and the face count sits above them. Five faces with
    // m_SnapInfo filled and no stranger give 5 * 4 + 1 = 21; a sixth face makes it 25 and causes a
    // redraw.
    for (ZTRepeatVisitorsObj* v : first)
        page.append({v, v ? v->m_UUIds.size() * 4 + (v->m_SnapInfo.isEmpty() ? 0 : 1) + (v->m_bStranger ? 2 : 0) : 0});
    const int pages = pageCountOf(visitors.size());
    // What shows must still be that page: another path may have drawn the grid.
    const QList<ZTFaceImageWidget*> tiles = ui->m_pWidPic->tiles();
    bool same = page == m_shownPage && pages == m_shownPages && tiles.size() == first.size() &&
                ui->m_pLinePage->text() == QLatin1String("1");
    for (int i = 0; same && i < tiles.size(); ++i)
        same = first.at(i) && tiles.at(i)->m_picId == first.at(i)->m_UUId;
    if (same)
        return;
    m_shownPage = page;
    m_shownPages = pages;
    ui->m_pLabPage->setText(QStringLiteral("/%1").arg(pages));
    ui->m_pLinePage->setText(QStringLiteral("1"));
    ui->m_pCheckAll->setEnabled(true);
    ui->m_pWidPic->AddSearchPic(first, false);
}

void ZTRepeatVisitors::getPicByPage()
{
    m_nSortType = ui->m_pComboBox->currentIndex();
    // A page typed and never confirmed is brought into range first.
    const int count = ui->m_pLabPage->text().remove(QLatin1Char('/')).toInt();
    // An empty or unreadable page gives 0 and becomes 1; a 9 typed with "/4" becomes 4. With "/0"
    // the upper limit is still 1, so an empty result stands on page 1.
    int p = ui->m_pLinePage->text().toInt();
    if (p < 1 || p > std::max(1, count)) {
        p = std::min(std::max(p, 1), std::max(1, count));
        ui->m_pLinePage->setText(QString::number(p));
    }
    if (m_bDetailMode) {
        if (m_DetailPicList.isEmpty())
            return;
        // The length is cut for the last page: with 70 pictures, page 3 takes min(90, 70) - 60 =
        // 10.
        QList<QJsonObject> slice = m_DetailPicList.mid(kPageSize * (p - 1), std::min(kPageSize * p, m_nDetailPicCount) - kPageSize * (p - 1));
        ui->m_pDetail->AddDoubleClickedPic(slice);
        return;
    }
    QList<ZTRepeatVisitorsObj*> list = GetCurInfoLs();
    // The same filter and order as in setWidgetState() are applied again. They must agree, or the
    // pages wouldn't follow on from the first one and from the count shown.
    dropBelow(list, ui->m_pLineOccurrences->text().toInt());
    Array_Sort(ui->m_pComboBox->currentIndex(), list);
    ui->m_pWidPic->AddSearchPic(list.mid(kPageSize * (p - 1), kPageSize), true);
}

void ZTRepeatVisitors::OnPageBtnClick()
{
    QObject* s = sender();
    const int count = ui->m_pLabPage->text().remove(QLatin1Char('/')).toInt();
    int page = ui->m_pLinePage->text().toInt();
    // A typed page never confirmed and out of range: Prev and Next first
    // bring it into range and show that page.
    if (s == ui->m_pBtnPrev || s == ui->m_pBtnNext) {
        // With 7 typed and "/3" shown, either button goes to page 3 and stops there, rather than
        // stepping on from a page that doesn't exist. First and Last don't need this, as they
        // ignore the typed number.
        const int inRange = std::min(std::max(page, 1), std::max(1, count));
        if (inRange != page) {
            ui->m_pLinePage->setText(QString::number(inRange));
            getPicByPage();
            return;
        }
    }
    if (s == ui->m_pBtnFirst) {
        page = 1;
    } else if (s == ui->m_pBtnLast) {
        // With an empty result this is 0, which getPicByPage() turns into 1.
        page = count;
    } else if (s == ui->m_pBtnPrev) {
        if (page <= 1)
            return;
        --page;
    } else if (s == ui->m_pBtnNext) {
        if (page >= count)
            return;
        ++page;
    }
    ui->m_pLinePage->setText(QString::number(page));
    getPicByPage();
}

// Return and Enter confirm the typed page; other keys go to the base class. Unlike the page
// buttons, this refuses a number out of range with a message instead of adjusting it. With "/0"
// shown no page is accepted.
void ZTRepeatVisitors::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QFrame::keyPressEvent(event);
        return;
    }
    const int p = ui->m_pLinePage->text().toInt();
    const int t = ui->m_pLabPage->text().remove(QLatin1Char('/')).toInt();
    if (p <= 0 || p > t) {
        Msg().error(LoadStringFromID(195));
        return;
    }
    getPicByPage();
}

void ZTRepeatVisitors::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    QTableView* t = ui->m_pSnapInfoTable;
    const int widths[4] = {20, 100, 160, 160};
    for (int c = 0; c < 4; ++c)
        t->setColumnWidth(c, widths[c]);
    // The four columns before it take 20 + 100 + 160 + 160 = 440, and this one gets the rest: 460
    // in a table 900 wide. In a table of 480 or less it is set to 50.
    t->setColumnWidth(4, t->width() > 480 ? t->width() - 440 : 50);
}

void ZTRepeatVisitors::OnComboBoxChanged(int index)
{
    const QList<ZTRepeatVisitorsObj*> list = GetCurInfoLs();
    if (list.isEmpty())
        return;
    m_nSortType = index;
    m_nOccurrences = ui->m_pLineOccurrences->text().toInt();
    // A new order means other visitors on each page, so the display goes back to page 1.
    setWidgetState(list, true);
}

void ZTRepeatVisitors::OnOccurrencesChanged(QString)
{
    const QString text = ui->m_pLineOccurrences->text();
    if (text.isEmpty()) {
        // setText() calls this slot again with "1", and that inner call stores the minimum and
        // redraws; the outer one has nothing left to do.
        ui->m_pLineOccurrences->setText(QStringLiteral("1"));
        return;
    }
    const int value = text.toInt();
    // Zero, or a text that is no number, is replaced by the last minimum accepted: after 3, typing
    // 0 brings the 3 back.
    if (value == 0) {
        ui->m_pLineOccurrences->setText(QString::number(m_nOccurrences));
        return;
    }
    m_nOccurrences = value;
    setWidgetState(GetCurInfoLs(), true);
}

void ZTRepeatVisitors::setSelAllChkBoxStatus(int)
{
    ZTSearchPicWidget* grid = m_bDetailMode ? ui->m_pDetail : ui->m_pWidPic;
    QList<QJsonObject> sel;
    grid->getSelPic(sel);
    const int all = grid->tiles().size();
    // The empty selection is tested first, since in a grid without tiles 0 >= 0 would show the box
    // as checked. With 3 of 30 ticked it is partially checked.
    ui->m_pCheckAll->setCheckState(sel.isEmpty() ? Qt::Unchecked : sel.size() >= all ? Qt::Checked : Qt::PartiallyChecked);
}

// Both grids share the page fields, so the visitor grid's page and count are put back from the
// values saved for it. Clearing the mode flag makes getPicByPage() turn visitor pages again.
void ZTRepeatVisitors::OnExitClick()
{
    m_bDetailMode = false;
    ui->m_pLinePage->setText(QString::number(m_nSavedPage));
    ui->m_pLabPage->setText(QStringLiteral("/") + QString::number(m_nSavedPageCount));
    ui->m_pLineOccurrences->setEnabled(true);
    ui->m_pComboBox->setEnabled(true);
    ui->m_PicWidget->setCurrentIndex(0);
    ui->m_pBtnExit->hide();
}

void ZTRepeatVisitors::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void ZTRepeatVisitors::stopWaitForDialg()
{
    m_pWaitBox->close();
}

// The removed device can be the one searched, the one selected, both or neither, and each role is
// dealt with separately. The running chain and fetch are ended while m_pCurDevice is still set.
// The grid, the table and the playback are reset only when the selected device goes.
void ZTRepeatVisitors::delDevByIDSlot(quint64 deviceId)
{
    // The search device is forgotten too: nothing more reaches it.
    if (m_pCurDevice && quint64(m_pCurDevice->m_ID) == deviceId) {
        if (chainRunning())
            endChain(0);
        if (m_bFetchPending)
            endFetch();
        m_pCurDevice = nullptr;
    }
    if (!m_pSelDevice || quint64(m_pSelDevice->m_ID) != deviceId)
        return;
    m_pTreeModel->removeRepeatvisitorsChForDev(deviceId);
    QList<ZTRepeatVisitorsObj*> none;
    ui->m_pWidPic->AddRepeatVisitorsPic(none, m_bGroupSearch, m_nSortType, m_nOccurrences);
    if (m_pTableModel->rowCount() > 0)
        m_pTableModel->ClearModel();
    if (ui->m_pVideo->isPlaying())
        ui->m_pVideo->OnStopBtnClick();
    // Cleared last, so that no pointer to the removed device is kept; search_check() then refuses
    // to search until another one is chosen.
    m_pSelDevice = nullptr;
}

// Values go out as signed 32-bit numbers: up to 2147483647 they are unchanged, above it they turn
// negative, so 4294967295 is written as -1. Whoever compares them with the unsigned ids has to
// convert back. Order and duplicates are kept.
QJsonArray ZTRepeatVisitors::ListToArray(QList<unsigned int>& values)
{
    QJsonArray out;
    for (unsigned int v : values)
        out.append(qint32(v));
    return out;
}
