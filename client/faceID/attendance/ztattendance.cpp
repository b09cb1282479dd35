// The face attendance page: form, device switch, tree, group refresh, the
// row click with its time line, the event player and the detail dialog. The
// search and the export are in ztattendance_search.cpp, the choice of
// persons in ztattendance_choice.cpp.
#include "ztattendance.h"
#include "facerequests.h"

#include "alarmgrpwidget.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "faceoption.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_playback_fisheye.h"
#include "ztappsettings.h"
#include "ztattendancedelegate.h"
#include "ztattendancedetailtablemodel.h"
#include "ztattendancetabledelegate.h"
#include "ztattendancetablemodel.h"
#include "ztchanneldata.h"
#include "ztattendancecomparewidget.h"
#include "ztattendancedetail.h"
#include "ztattendancescroll.h"
#include "ztattendancetimeline.h"
#include "ztfacedevbtn.h"
#include "ztfaceplaybackwidget.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztwaitbox.h"
#include "ztxpcombobox.h"
#include "ztdevbase.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The busy box gives up on the device after this long.
constexpr int kWaitMs = 60000;
constexpr int kNoAnswerText = 1515;
constexpr int kFixedColumns = 7;
} // namespace

namespace {

template <class W>
W* withName(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

SSToolButton* stripToolButton(const char* name, QWidget* parent)
{
    return withName(new SSToolButton(parent, false), name);
}

} // namespace

// The choice of channels and persons on the left, the attendance table on the right.
void Ui::ZTAttendance::setupUi(QFrame* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ZTAttendance"));
    page->setWindowTitle(QCoreApplication::translate("ZTAttendance", "Frame"));
    page->resize(1035, 706);
    auto* top = withName(new QHBoxLayout(page), "horizontalLayout_19");
    top->setSpacing(0);
    frame_3 = withName(new QFrame(page), "frame_3");
    frame_2 = withName(new QFrame(page), "frame_2");
    for (QFrame* f : {frame_3, frame_2}) {
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Raised);
    }
    top->addWidget(frame_3, 1);
    top->addWidget(frame_2, 4);
    createChoiceColumn();
    createReportColumn();
}

// Filter, tree, choice of persons and the search.
void Ui::ZTAttendance::createChoiceColumn()
{
    auto* left = withName(new QVBoxLayout(frame_3), "verticalLayout");
    left->setContentsMargins(0, 0, 0, 0);
    auto* filterRow = withName(new QHBoxLayout, "horizontalLayout_20");
    m_FilterEdit = withName(new QLineEdit(frame_3), "m_FilterEdit");
    filterRow->addWidget(m_FilterEdit);
    left->addLayout(filterRow, 0);
    treeView = withName(new ZtTreeView(frame_3), "treeView");
    treeView->setMinimumHeight(220);
    left->addWidget(treeView, 2);
    auto* choice = withName(new QGridLayout, "gridLayout_4");
    choice->addLayout(createPersonModeRow(), 0, 0);
    choice->addWidget(createPersonStrip(), 1, 0);
    choice->addLayout(createStripPager(), 2, 0);
    choice->addLayout(createSearchBar(), 3, 0);
    left->addLayout(choice, 3);
}

// Persons by face group or by picture, and the period.
QHBoxLayout* Ui::ZTAttendance::createPersonModeRow()
{
    auto* modeRow = withName(new QHBoxLayout, "horizontalLayout_2");
    modeRow->setSpacing(0);
    auto* captions = withName(new QVBoxLayout, "verticalLayout_5");
    m_pLabSelectMode = withName(new QLabel(frame_3), "m_pLabSelectMode");
    m_pLabSetTime = withName(new QLabel(frame_3), "m_pLabSetTime");
    captions->addWidget(m_pLabSelectMode);
    captions->addWidget(m_pLabSetTime);
    auto* controls = withName(new QVBoxLayout, "verticalLayout_4");
    controls->setSpacing(6);
    auto* groupRow = withName(new QHBoxLayout, "horizontalLayout");
    groupRow->setSpacing(10);
    m_pComBoxGroup = withName(new ZTXPComboBox(frame_3), "m_pComBoxGroup");
    m_pComBoxGroup->setMinimumSize(90, 25);
    m_pBtnSelGroup = withName(new QPushButton(frame_3), "m_pBtnSelGroup");
    m_pBtnSelGroup->setMinimumHeight(25);
    m_pBtnSelGroup->setMaximumSize(30, 30);
    groupRow->addWidget(m_pComBoxGroup);
    groupRow->addWidget(m_pBtnSelGroup);
    controls->addLayout(groupRow);
    m_pBtnPopUpTime = withName(new QPushButton(frame_3), "m_pBtnPopUpTime");
    m_pBtnPopUpTime->setMinimumSize(90, 25);
    controls->addWidget(m_pBtnPopUpTime);
    modeRow->addLayout(captions);
    modeRow->addLayout(controls);
    return modeRow;
}

// The strip of the chosen persons' pictures.
QScrollArea* Ui::ZTAttendance::createPersonStrip()
{
    scrollArea_2 = withName(new QScrollArea(frame_3), "scrollArea_2");
    scrollArea_2->setWidgetResizable(true);
    auto* stripContent = withName(new QWidget, "scrollAreaWidgetContents_2");
    auto* stripGrid = withName(new QGridLayout(stripContent), "gridLayout_2");
    stripGrid->setSpacing(0);
    stripGrid->setContentsMargins(0, 0, 0, 0);
    m_pComparePic = withName(new ztAttendanceCompareWidget(stripContent), "m_pComparePic");
    m_pComparePic->setMinimumHeight(265);
    stripGrid->addWidget(m_pComparePic);
    scrollArea_2->setWidget(stripContent);
    return scrollArea_2;
}

QHBoxLayout* Ui::ZTAttendance::createStripPager()
{
    auto* paging = withName(new QHBoxLayout, "horizontalLayout_16");
    paging->addStretch();
    m_pBtnFirst = stripToolButton("m_pBtnFirst", frame_3);
    m_pBtnPrev = stripToolButton("m_pBtnPrev", frame_3);
    m_pLinePage = withName(new QLineEdit(frame_3), "m_pLinePage");
    m_pLinePage->setMaximumWidth(40);
    m_pLabPage = withName(new QLabel(QStringLiteral("/6"), frame_3), "m_pLabPage");
    m_pBtnNext = stripToolButton("m_pBtnNext", frame_3);
    m_pBtnLast = stripToolButton("m_pBtnLast", frame_3);
    for (SSToolButton* b : {m_pBtnFirst, m_pBtnPrev, m_pBtnNext, m_pBtnLast})
        b->setMaximumSize(16, 16);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnFirst, m_pBtnPrev, m_pLinePage, m_pLabPage, m_pBtnNext,
                                                      m_pBtnLast})
        paging->addWidget(w);
    return paging;
}

// Select all and the similarity beside the strip's tools and the search.
QGridLayout* Ui::ZTAttendance::createSearchBar()
{
    auto* bottomGrid = withName(new QGridLayout, "gridLayout_3");
    auto* bottom = withName(new QHBoxLayout, "horizontalLayout_11");
    bottom->setSpacing(0);
    auto* columnA = withName(new QVBoxLayout, "verticalLayout_7");
    columnA->setContentsMargins(0, 10, 0, 0);
    m_pCheckAll = withName(new QCheckBox(frame_3), "m_pCheckAll");
    columnA->addWidget(m_pCheckAll);
    auto* similarity = withName(new QHBoxLayout, "horizontalLayout_5");
    similarity->setSpacing(6);
    m_pLabSimilarity = withName(new QLabel(frame_3), "m_pLabSimilarity");
    m_pEditSimilarity = withName(new QLineEdit(frame_3), "m_pEditSimilarity");
    m_pEditSimilarity->setMinimumHeight(23);
    m_pEditSimilarity->setMaximumWidth(50);
    m_pLabPercent = withName(new QLabel(QStringLiteral("%"), frame_3), "m_pLabPercent");
    similarity->addWidget(m_pLabSimilarity);
    similarity->addWidget(m_pEditSimilarity);
    similarity->addWidget(m_pLabPercent);
    columnA->addLayout(similarity);
    auto* columnB = withName(new QVBoxLayout, "verticalLayout_6");
    columnB->setSpacing(8);
    columnB->setContentsMargins(0, 0, 0, 5);
    auto* tools = withName(new QHBoxLayout, "horizontalLayout_3");
    tools->setSpacing(0);
    m_pBtnDeleteSel = stripToolButton("m_pBtnDeleteSel", frame_3);
    m_pBtnConfig = stripToolButton("m_pBtnConfig", frame_3);
    for (SSToolButton* b : {m_pBtnDeleteSel, m_pBtnConfig}) {
        b->setMinimumSize(24, 25);
        tools->addWidget(b);
    }
    columnB->addLayout(tools);
    m_pBtnSearch = withName(new QPushButton(frame_3), "m_pBtnSearch");
    m_pBtnSearch->setMinimumSize(90, 25);
    columnB->addWidget(m_pBtnSearch);
    bottom->addLayout(columnA);
    bottom->addLayout(columnB);
    bottomGrid->addLayout(bottom, 0, 0);
    return bottomGrid;
}

// Device, duty times, the table, the legend, player and time line.
void Ui::ZTAttendance::createReportColumn()
{
    auto* right = withName(new QGridLayout(frame_2), "gridLayout");
    right->addLayout(createDutyBar(), 0, 0);

    scrollArea = withName(new QScrollArea(frame_2), "scrollArea");
    scrollArea->setWidgetResizable(true);
    auto* tableContent = withName(new QWidget, "scrollAreaWidgetContents");
    auto* tableRow = withName(new QHBoxLayout(tableContent), "horizontalLayout_18");
    tableRow->setSpacing(0);
    tableRow->setContentsMargins(0, 0, 0, 0);
    tableView = withName(new QTableView(tableContent), "tableView");
    tableRow->addWidget(tableView);
    scrollArea->setWidget(tableContent);
    right->addWidget(scrollArea, 1, 0);

    right->addLayout(createLegend(), 3, 0);
    right->addLayout(createPlayerRow(), 4, 0);
}

// The device's tab, the on- and off-duty times, refresh and export.
QHBoxLayout* Ui::ZTAttendance::createDutyBar()
{
    auto* head = withName(new QHBoxLayout, "horizontalLayout_15");
    m_pWidDevName = withName(new ZTFaceDevBtn(frame_2), "m_pWidDevName");
    m_pWidDevName->setMinimumWidth(50);
    head->addWidget(m_pWidDevName);
    head->addStretch();
    auto* duty = withName(new QHBoxLayout, "horizontalLayout_14");
    duty->setSpacing(10);
    duty->setContentsMargins(0, 0, 8, 0);
    auto timeRow = [&](QLabel*& label, QTimeEdit*& edit, const char* labelName, const char* editName,
                       const char* rowName) {
        auto* row = withName(new QHBoxLayout, rowName);
        label = withName(new QLabel(frame_2), labelName);
        edit = withName(new QTimeEdit(frame_2), editName);
        edit->setMinimumWidth(65);
        row->addWidget(label);
        row->addWidget(edit);
        duty->addLayout(row);
    };
    timeRow(On_Duty_Time, OnTime, "On_Duty_Time", "OnTime", "horizontalLayout_4");
    duty->addStretch();
    timeRow(Off_Duty_Time, OffTime, "Off_Duty_Time", "OffTime", "horizontalLayout_13");
    duty->addStretch();
    m_pBtnRefresh = withName(new QPushButton(frame_2), "m_pBtnRefresh");
    m_pBtnExport = withName(new QPushButton(frame_2), "m_pBtnExport");
    for (QPushButton* b : {m_pBtnRefresh, m_pBtnExport}) {
        b->setMinimumHeight(25);
        duty->addWidget(b);
    }
    head->addLayout(duty);
    return head;
}

// What each day's colour means.
QHBoxLayout* Ui::ZTAttendance::createLegend()
{
    auto* legendRow = withName(new QHBoxLayout, "horizontalLayout_12");
    legendRow->addStretch();
    auto* legend = withName(new QHBoxLayout, "horizontalLayout_10");
    legend->setContentsMargins(0, 0, 6, 0);
    auto pair = [&](QLabel*& icon, QLabel*& text, const char* iconName, const char* textName) {
        auto* row = new QHBoxLayout;
        icon = withName(new QLabel(frame_2), iconName);
        text = withName(new QLabel(frame_2), textName);
        row->addWidget(icon);
        row->addWidget(text);
        legend->addLayout(row);
    };
    pair(Icon1, m_pLabNormal, "Icon1", "m_pLabNormal");
    pair(Icon2, m_pLabLate, "Icon2", "m_pLabLate");
    pair(Icon3, m_pLabLeaveEarly, "Icon3", "m_pLabLeaveEarly");
    pair(Icon4, m_pLabAbsence, "Icon4", "m_pLabAbsence");
    // A rest day shows its word in grey, not a mark: the legend says so.
    pair(m_pLabRestSample, m_pLabRest, "m_pLabRestSample", "m_pLabRest");
    legendRow->addLayout(legend);
    return legendRow;
}

// The event player beside the picked row's time line.
QHBoxLayout* Ui::ZTAttendance::createPlayerRow()
{
    auto* playRow = withName(new QHBoxLayout, "horizontalLayout_17");
    frame = withName(new QFrame(frame_2), "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* player = withName(new QVBoxLayout(frame), "verticalLayout_3");
    player->setSpacing(0);
    player->setContentsMargins(0, 30, 0, 0);
    m_pVideo = withName(new ZTFacePlaybackWidget(frame), "m_pVideo");
    player->addWidget(m_pVideo);
    m_pChart = withName(new ZTAttendanceScroll(frame_2), "m_pChart");
    m_pChart->setMinimumHeight(300);
    playRow->addWidget(frame, 1);
    playRow->addWidget(m_pChart, 2);
    return playRow;
}

ZTAttendance::ZTAttendance(QWidget* parent) : QFrame(parent), ui(new Ui::ZTAttendance)
{
    ui->setupUi(this);
    init();
    CreateConnect();
}

DeviceIteminfo* ZTAttendance::currentDevice() const { return m_pCurDevice; }

ZTAttendance::~ZTAttendance()
{
    if (m_pGroupModel)
        m_pGroupModel->clearChkForAttendance();
    m_pWaitBox->close();
    delete ui;
    delete m_pTempTimer;
    delete m_pProxyModel;
    delete m_pTreeDelegate;
}

void ZTAttendance::init()
{
    setAutoFillBackground(true);
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    const QColor background = settings && settings->m_bDarkFormColours ? QColor(119, 119, 119)
                              : settings && settings->m_bGreyFormColours ? QColor(185, 185, 185)
                                                                      : QColor(214, 226, 236);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, background);
    setPalette(pal);

    m_pFaceOption = new FaceOption(this);
    m_pFaceOption->hide();
    pageBtnShow(false);
    m_pTempTimer = new QTimer;
    m_pTempTimer->setInterval(300);

    ui->m_pBtnConfig->hide();
    ui->m_pBtnDeleteSel->setEnabled(false);
    ui->m_pCheckAll->setEnabled(false);
    ui->m_pEditSimilarity->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^100|([0-9]{2})$"), Qt::CaseSensitive), ui->m_pEditSimilarity));
    ui->m_pEditSimilarity->setText(QStringLiteral("70"));

    ui->m_pLabSelectMode->setText(LoadStringFromID(1332));
    ui->m_pLabSetTime->setText(LoadStringFromID(493));
    ui->m_pComBoxGroup->addItem(LoadStringFromID(1333));
    ui->m_pComBoxGroup->addItem(LoadStringFromID(1334));
    ui->m_pBtnPopUpTime->setText(LoadStringFromID(1335));
    ui->m_pCheckAll->setText(LoadStringFromID(1336));
    ui->m_pLabSimilarity->setText(LoadStringFromID(796));
    ui->m_pBtnSearch->setText(LoadStringFromID(781));
    ui->m_pLabNormal->setText(LoadStringFromID(159));
    ui->m_pLabLate->setText(LoadStringFromID(1337));
    ui->m_pLabLeaveEarly->setText(LoadStringFromID(1338));
    ui->m_pLabAbsence->setText(LoadStringFromID(1339));
    ui->m_pLabRestSample->setText(LoadStringFromID(9519));
    ui->m_pLabRestSample->setStyleSheet(QStringLiteral("color: #999999;"));
    ui->m_pLabRestSample->setMinimumSize(50, 50);
    ui->m_pLabRestSample->setAlignment(Qt::AlignCenter);
    ui->m_pLabRest->setText(LoadStringFromID(10528));
    ui->On_Duty_Time->setText(LoadStringFromID(1340));
    ui->Off_Duty_Time->setText(LoadStringFromID(1341));
    ui->m_pBtnRefresh->setText(LoadStringFromID(1342));
    ui->m_pBtnExport->setText(LoadStringFromID(1266));
    ui->m_FilterEdit->setPlaceholderText(LoadStringFromID(764));
    ui->m_FilterEdit->setClearButtonEnabled(true);

    m_pSearchAction = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true,
                                                                   QStringLiteral("svg"))),
                                  QString(), ui->m_FilterEdit);
    ui->m_FilterEdit->addAction(m_pSearchAction, QLineEdit::TrailingPosition);

    // The style sheet paints the legend's icons by these names.
    const char* iconNames[] = {"MyIconNormal", "MyIconLate", "MyIconLeaveEarly", "MyIconAbsence"};
    const char* iconImages[] = {"faceID/attendance_normal", "faceID/attendance_late", "faceID/attendance_leaveearly",
                                "faceID/attendance_absence"};
    QLabel* icons[] = {ui->Icon1, ui->Icon2, ui->Icon3, ui->Icon4};
    for (int i = 0; i < 4; ++i) {
        icons[i]->setObjectName(QLatin1String(iconNames[i]));
        icons[i]->setMinimumSize(50, 50);
        icons[i]->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QLatin1String(iconImages[i]), true, QStringLiteral("png"))));
        icons[i]->setAlignment(Qt::AlignCenter);
    }

    auto image = [](SSToolButton* b, const char* name, const char* ext, int step) {
        b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(name), true, QLatin1String(ext)), 3, step, 6, 0);
    };
    image(ui->m_pBtnFirst, "faceID/first", "svg", 16);
    image(ui->m_pBtnPrev, "faceID/prev", "svg", 16);
    image(ui->m_pBtnNext, "faceID/next", "svg", 16);
    image(ui->m_pBtnLast, "faceID/last", "svg", 16);
    image(ui->m_pBtnDeleteSel, "faceID/delete", "PNG", 20);
    // The configuration button stays hidden for good: it has no picture.
    // The group-or-person button shows the face groups' own picture.
    ui->m_pBtnSelGroup->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendance_group"), true,
                                                                 QStringLiteral("PNG"))));

    m_groupItems.clear();
    ui->m_pWidDevName->hide();
    ui->m_pWidDevName->hideClose();

    m_pGroupModel = Model_ServiceLocator::getGroupModel();
    m_pProxyModel = new ztTreeModelProxy(true, nullptr);
    m_pProxyModel->setRexType(5);
    m_pProxyModel->setSourceModel(m_pGroupModel);
    m_pProxyModel->setDynamicSortFilter(true);
    m_pProxyModel->sort(0);
    ui->treeView->setModel(m_pProxyModel);
    ui->treeView->setFocusPolicy(Qt::NoFocus);
    ui->treeView->setHeaderHidden(true);
    m_pTreeDelegate = new ZTAttendanceDelegate;
    ui->treeView->setItemDelegate(m_pTreeDelegate);

    m_pWaitBox = new ZtWaitBox(this, kWaitMs);
    m_pGroupWidget = new AlarmGrpWidget(this);
    m_pGroupWidget->setObjectName(QStringLiteral("AlarmAttendance"));
    m_pGroupWidget->setWindowFlags(Qt::Popup);
    m_pGroupWidget->setItemStatus(true);

    for (QTimeEdit* e : {ui->OnTime, ui->OffTime}) {
        e->setDisplayFormat(QStringLiteral("hh:mm"));
        e->setCalendarPopup(true);
    }
    ui->OnTime->setTime(QTime(8, 30));
    ui->OffTime->setTime(QTime(17, 30));
    m_onDutyTime = ui->OnTime->time();
    m_offDutyTime = ui->OffTime->time();

    m_pTableModel = Model_ServiceLocator::getAttendModel();
    m_pTableModel->clearAttendances();
    m_pTableModel->personIds.clear();
    m_pTableModel->headerList.clear();
    m_pTableModel->setHorizontalHeaderList();
    m_pTableDelegate = new ZTAttendanceTableDelegate(ui->tableView);
    QTableView* t = ui->tableView;
    t->setModel(m_pTableModel);
    t->setItemDelegate(m_pTableDelegate);
    t->setShowGrid(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setAlternatingRowColors(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setDefaultSectionSize(28);
    t->verticalHeader()->hide();
    t->setMouseTracking(true);
    t->setColumnWidth(0, 50);
    // The details column: its button, and its heading whole.
    t->setColumnWidth(3, qMax(50, t->horizontalHeader()->sectionSizeHint(3)));
    SetWidth(0);
}

void ZTAttendance::CreateConnect()
{
    connect(ui->m_pBtnPopUpTime, &QPushButton::clicked, this, &ZTAttendance::openTimeConfig);
    connect(m_pGroupModel, &ztTreeModel::UpdataAttendance, this, &ZTAttendance::switchDevice);
    connect(ui->m_pBtnSelGroup, &QPushButton::clicked, this, &ZTAttendance::JudgeGroupOrPerson);
    connect(m_pGroupWidget, &AlarmGrpWidget::clickedGroup, this, &ZTAttendance::showGroup);
    connect(m_pGroupWidget, &AlarmGrpWidget::updateGroup, this, &ZTAttendance::OnupdateGroup);
    connect(ui->m_pCheckAll, &QCheckBox::clicked, this, [this](bool checked) {
        // All persons of the choice, not only the page shown.
        m_checkedIds.clear();
        if (checked)
            for (qint64 id : chosenIds())
                m_checkedIds.insert(id);
        ui->m_pComparePic->setAllPicChkStates(checked);
        setSelAllChkBoxStatus(0);
    });
    connect(ui->m_pComparePic, &ztAttendanceCompareWidget::picChecked, this,
            [this](const QJsonObject& record, bool checked) {
                const qint64 id = record.value(QStringLiteral("Id")).toVariant().toLongLong();
                if (checked)
                    m_checkedIds.insert(id);
                else
                    m_checkedIds.remove(id);
            });
    connect(m_pWaitBox, &ZtWaitBox::timedOut, this, [this] {
        // A late record of a fetch given up on starts no search.
        m_fetchQueue.clear();
        m_fetchWaitingFor.clear();
        m_searchWaitingFor.clear();
        // Said: an empty table alone would read as nobody seen.
        Msg().error(LoadStringFromID(kNoAnswerText));
    });
    connect(ui->m_pComparePic, &ztAttendanceCompareWidget::picSelReq, this, &ZTAttendance::setSelAllChkBoxStatus);
    connect(ui->m_pBtnDeleteSel, &QToolButton::clicked, this, &ZTAttendance::OnDelBtnClick);
    connect(ui->m_pComparePic, &ztAttendanceCompareWidget::addPicFinish, this, &ZTAttendance::stopWaitForDialg);
    for (SSToolButton* b : {ui->m_pBtnFirst, ui->m_pBtnPrev, ui->m_pBtnNext, ui->m_pBtnLast})
        connect(b, &QToolButton::clicked, this, &ZTAttendance::OnPageBtnClick);
    connect(ui->m_pBtnSearch, &QPushButton::clicked, this, &ZTAttendance::OnBtnSearchReq);
    connect(ui->m_pBtnRefresh, &QPushButton::clicked, this, &ZTAttendance::OnBtnRefreshClick);
    connect(ui->m_pBtnExport, &QPushButton::clicked, this, &ZTAttendance::OnBtnExportClick);
    connect(ui->tableView, &QTableView::clicked, this, &ZTAttendance::OnTableClicked);
    connect(ui->m_pVideo, &ZTFacePlaybackWidget::OnFullScreenReq, this, &ZTAttendance::OnFullScreenRsp);
    connect(m_pTempTimer, &QTimer::timeout, this, &ZTAttendance::OntempTimerOut);
    connect(ui->m_pEditSimilarity, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            ui->m_pEditSimilarity->setText(QStringLiteral("0"));
    });
    connect(m_pSearchAction, &QAction::triggered, this, &ZTAttendance::SearchFilter);
    connect(m_pTableDelegate, &ZTAttendanceTableDelegate::openDetail, this, &ZTAttendance::openDetail);
}

FaceOperateObj* ZTAttendance::hubOf(DeviceIteminfo* device) const
{
    return device ? qobject_cast<FaceOperateObj*>(device->m_pFaceObj) : nullptr;
}

void ZTAttendance::switchDevice(DeviceIteminfo* device)
{
    ui->treeView->viewport()->update();
    m_pSelDevice = device;
    if (device && device->m_Name != ui->m_pWidDevName->name()) {
        m_groupItems.clear();
        ui->m_pWidDevName->setName(device->m_Name);
        ui->m_pWidDevName->show();
    } else if (!device) {
        ui->m_pWidDevName->hide();
    }
    if (!m_pSelDevice)
        return;
    if (FaceOperateObj* old = hubOf(m_pCurDevice)) {
        disconnect(old, &FaceOperateObj::Req_Failed, this, &ZTAttendance::On_Req_Failed_Slot);
        disconnect(old, &FaceOperateObj::Attendance_Req, this, &ZTAttendance::Attendance_rspSlot);
        disconnect(old, &FaceOperateObj::updateAlarmGrpReq, this, &ZTAttendance::OnupdateAlarmGrpReq);
        disconnect(old, &FaceOperateObj::attendanceGroupPicsReady, this, &ZTAttendance::OnAddGroupPicFinish);
    }
    m_pCurDevice = m_pSelDevice;
    if (FaceOperateObj* hub = hubOf(m_pCurDevice)) {
        connect(hub, &FaceOperateObj::Req_Failed, this, &ZTAttendance::On_Req_Failed_Slot, Qt::UniqueConnection);
        connect(hub, &FaceOperateObj::Attendance_Req, this, &ZTAttendance::Attendance_rspSlot, Qt::UniqueConnection);
        connect(hub, &FaceOperateObj::updateAlarmGrpReq, this, &ZTAttendance::OnupdateAlarmGrpReq,
                Qt::UniqueConnection);
        connect(hub, &FaceOperateObj::attendanceGroupPicsReady, this, &ZTAttendance::OnAddGroupPicFinish,
                Qt::UniqueConnection);
    }
    ui->tableView->setShowGrid(false);
    ui->tableView->viewport()->update();
    SetWidth(0);
    resetChecks();
    ui->m_pCheckAll->setCheckState(Qt::Unchecked);
    ui->m_pComparePic->delAllPic();
    pageBtnShow(false);
    ZTAttendanceTimeLine* line = ui->m_pChart->m_pTimeLine;
    line->m_RecordMap.clear();
    line->update();
    ui->m_pChart->update();
}

void ZTAttendance::pageBtnShow(bool show)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->m_pBtnFirst, ui->m_pBtnPrev, ui->m_pBtnNext, ui->m_pBtnLast,
                                                      ui->m_pLinePage, ui->m_pLabPage})
        w->setVisible(show);
}

void ZTAttendance::SetWidth(int n)
{
    for (int j = 0; j < kFixedColumns + 31; ++j)
        ui->tableView->setColumnHidden(j, j > n + 6);
}

void ZTAttendance::SearchFilter()
{
    m_pProxyModel->setRegExp(QRegExp(ui->m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxyModel->update();
    ui->treeView->expandAll();
}

void ZTAttendance::OnupdateGroup()
{
    m_pGroupWidget->setLabText(LoadStringFromID(1347));
    if (FaceOperateObj* hub = hubOf(m_pCurDevice))
        hub->getGroupInfo(m_pCurDevice, QStringLiteral("FDGroup_getGroupConfig_VMS"), ZtFaceRequests::SharedGroupQuery.index);
}

void ZTAttendance::OnupdateAlarmGrpReq(quint64 deviceId)
{
    if (!m_pCurDevice || quint64(m_pCurDevice->m_ID) != deviceId)
        return;
    m_groupItems.clear();
    m_pGroupWidget->updateAlarmGrpItem(m_pCurDevice->m_FaceGroups, true, false, false);
    m_groupItems = m_pGroupWidget->getItems();
    m_pGroupWidget->setLabText(LoadStringFromID(1348));
}

void ZTAttendance::setSelAllChkBoxStatus(int)
{
    const int checked = checkedIds().size();
    const int all = chosenIds().size();
    ui->m_pBtnDeleteSel->setEnabled(checked > 0);
    ui->m_pCheckAll->setCheckState(checked == 0 ? Qt::Unchecked : checked == all ? Qt::Checked : Qt::PartiallyChecked);
}

void ZTAttendance::OnTableClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return;
    }
    if (!hubOf(m_pCurDevice))
        return;
    const QList<qint64> keys = m_pTableModel->rowKeys();
    if (index.row() >= keys.size())
        return;
    ZTAttendanceScroll* chart = ui->m_pChart;
    chart->m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    chart->m_pTimeLine->updateData(keys.at(index.row()), m_pFaceOption->getAllDate(), ui->OnTime->time(),
                                   ui->OffTime->time());
    chart->m_pTimeLine->update();
    chart->update();
    connect(chart->m_pTimeLine, &ZTAttendanceTimeLine::readyPlay, this, &ZTAttendance::OnReadyPlay,
            Qt::UniqueConnection);
}

void ZTAttendance::OnReadyPlay(ZTAttendanceObj::HumanType segment)
{
    // From the chosen time of the shown date to the record's end, on the
    // record's own end date: a record past midnight ends the next day.
    const QDate day = ui->m_pChart->m_pTimeLine->m_SelectedDate;
    const QDate endDay = segment.endDateTime.isValid() ? segment.endDateTime.date() : day;
    playSpan(segment.snapId, QDateTime(day, segment.startTime, Qt::UTC), QDateTime(endDay, segment.endTime, Qt::UTC));
}

void ZTAttendance::playVideo(ZTAttendanceDetailObj* record)
{
    if (record)
        playSpan(record->snapId, record->startDateTime, record->endDateTime);
}

void ZTAttendance::playSpan(const QVariant& picId, const QDateTime& begin, const QDateTime& end)
{
    ZTFacePlaybackWidget* player = ui->m_pVideo;
    if (player->isPlaying())
        player->OnStopBtnClick();
    m_curPicId = picId;
    ztChannelData* channel = getChByPicID(m_curPicId);
    player->setAttendancePlaybackParam(channel, begin, end, true);
    player->m_attendStart = begin;
    player->m_attendEnd = end;
    m_startTime = begin;
    m_endTime = end;
    player->OnPlayBtnClick();
}

ztChannelData* ZTAttendance::getChByPicID(const QVariant& id) const
{
    QJsonObject found;
    for (const QJsonObject& r : m_snapList)
        if (r.value(QStringLiteral("UUId")).toVariant() == id)
            found = r;
    if (!m_pCurDevice)
        return nullptr;
    QList<ztChannelData*> chs;
    m_pGroupModel->getChsForDev(quint64(m_pCurDevice->m_ID), chs, found.value(QStringLiteral("Chn")).toInt());
    return chs.isEmpty() ? nullptr : chs.first();
}

void ZTAttendance::OnFullScreenRsp()
{
    if (!hubOf(m_pCurDevice))
        return;
    auto* player = new Widget_Playback_Fisheye(nullptr, 1);
    ztChannelData* channel = getChByPicID(m_curPicId);
    ZTFacePlaybackWidget* panel = ui->m_pVideo;
    m_fullScreenTime = QTime();
    if (panel->m_pDev && panel->m_pPlayHandle) {
        char buffer[64] = {};
        panel->m_pDev->getRemotePlayTime(panel->m_pPlayHandle, buffer, int(sizeof(buffer)));
        const QString text = QString::fromLatin1(buffer, int(qstrnlen(buffer, sizeof(buffer))));
        m_fullScreenTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss")).time();
    }
    if (panel->isPlaying())
        panel->OnStopBtnClick();
    player->setFixedSize(1027, 768);
    connect(player, &Widget_Playback_Fisheye::getRecSuccess, this, [this, player](bool found) {
        if (!found) {
            player->deleteLater();
            return;
        }
        player->setCurPlayTime(m_fullScreenTime);
        Dialog_Base frame(player, LoadStringFromID(427), nullptr, true, 0);
        frame.show();
        frame.activateWindow();
        frame.raise();
        frame.exec();
    });
    player->searchRecFile(channel, 0, m_startTime, m_endTime);
}

void ZTAttendance::openDetail(int row)
{
    const QList<qint64> keys = m_pTableModel->rowKeys();
    const QList<QDate> dates = m_pFaceOption->getAllDate();
    // The dialog shows one of the searched dates at a time: none, nothing to show.
    if (row < 0 || row >= keys.size() || dates.isEmpty())
        return;
    ui->tableView->blockSignals(true);
    // The shared detail rows of an earlier person go first.
    if (ZTAttendanceDetailTableModel* details = Model_ServiceLocator::getAttendanceDetailModel())
        details->setInfo(-1, QDate(), nullptr);
    // The searched persons' own records, whichever page the strip shows.
    const QList<QJsonObject> pictures = m_searchFaces;
    auto* detail = new ZTAttendanceDetail(this);
    detail->m_DateList = dates;
    detail->m_nPersonId = keys.at(row);
    detail->m_pDevice = m_pCurDevice;
    detail->m_PersonList = m_searchFaces;
    detail->m_LibPicList = pictures;
    detail->m_SnapPicList = m_snapList;
    detail->updateData();
    {
        Dialog_Base frame(detail, LoadStringFromID(1011), nullptr, true, 0);
        frame.activateWindow();
        frame.exec();
    }
    m_pTempTimer->start();
}

void ZTAttendance::OntempTimerOut()
{
    ui->tableView->blockSignals(false);
}
