/*
 * Reads and writes the alarm linkage settings of one device over HTTP and shows them on three
 * pages: policies, shared functions and attendance. A click starts a numbered request;
 * HttpRespSlot accepts the one number awaited, stores the answer in the maps and refills the page,
 * sends the next step or reports. Editors write back to those maps or to the table's model, and a
 * Set body is built from them. Copying between devices runs the same requests from a queue that
 * getNextHttp advances after each answer. m_bRefresh, m_bSave and m_bCopy decide what an answer or
 * a failure leads to.
 */
#include "ztalarmwidget.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztaiconfirm.h"
#include "ztalarmconfigbtn.h"
#include "ztalarmcopywidget.h"
#include "ztalarmfddelegate.h"
#include "ztalarmfdmodel.h"
#include "ztalarmoutwidget.h"
#include "ztappsettings.h"
#include "ztaifunctions.h"
#include "ztequipmentmodel.h"
#include "ztfacedevbtn.h"
#include "ztgroupdata.h"
#include "ztlinkagetables.h"
#include "ztreplyresult.h"
#include "zttreemodel.h"
#include "ztwaitbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Holds the whole device id; the item type given to the list item's constructor is cut to int, so
// ids are read from this role.
constexpr int kDeviceIdRole = Qt::UserRole + 1;

// The tab's requests on the device's reply channel: Range, Get and Set of
// the linked functions 1 to 5 (three each, from 8), of the face attendance,
// and face detection's group policy read and written.
enum Step { RangeStep, GetStep, SetStep };
constexpr int kFirstLinkage = 8;
constexpr int kLastLinkage = 22;
constexpr int kAttendanceRange = 23;
constexpr int kAttendanceSet = 25;
constexpr int kPolicyGet = 26;
constexpr int kPolicyModify = 27;
// Not a request number but the mark behind the last write of a copy; reaching it is what makes
// getNextHttp report success to copyDevRes.
constexpr int kCopyEnd = -1;

// Function 2 and GetStep give 8 + 3 * 1 + 1 = 12. requestOf and HttpRespSlot undo this: (12 - 8) /
// 3 + 1 is function 2 and (12 - 8) % 3 is step 1, so the three must change together.
constexpr int linkageRequest(int function, Step step)
{
    return kFirstLinkage + 3 * (function - 1) + step;
}

// The page's functions are the AI function table's linked ones, in its
// order: the face-group policies, then those of the shared linkage editor,
// then the face attendance. The request numbers above follow that layout.
using ZtAiFunctions::onLinkage;
using ZtAiFunctions::onShared;
// Computed from the function table at compile time, so a place here is also the index into
// m_functionButtons and, for the shared functions, into m_range and m_values.
constexpr int kPolicyFunction = ZtAiFunctions::place(onLinkage, ZtAiFunctionKind::FaceDetection);
constexpr int kFirstShared = kPolicyFunction + 1;
constexpr int kLastShared = kPolicyFunction + ZtAiFunctions::count(onShared);
constexpr int kAttendanceFunction = ZtAiFunctions::place(onLinkage, ZtAiFunctionKind::FaceAttendance);

// A function's place by its kind.
constexpr int linked(ZtAiFunctionKind kind)
{
    return ZtAiFunctions::place(onLinkage, kind);
}

constexpr bool isShared(int function)
{
    return function >= kFirstShared && function <= kLastShared;
}

// Checks what the number arithmetic takes for granted: policies at place 0, the shared functions
// in one unbroken run after it, attendance right behind them and nothing further. A table in
// another order would send a function's settings under another one's request, so the build stops
// instead.
constexpr bool layoutHolds()
{
    if (kPolicyFunction != 0 || kAttendanceFunction != kLastShared + 1 ||
        ZtAiFunctions::count(onLinkage) != kAttendanceFunction + 1)
        return false;
    if (ZtAiFunctions::at(onLinkage, kPolicyFunction).linkage != ZtAiLinkage::Policies ||
        ZtAiFunctions::at(onLinkage, kAttendanceFunction).linkage != ZtAiLinkage::Attendance)
        return false;
    for (int f = kFirstShared; f <= kLastShared; ++f)
        if (ZtAiFunctions::at(onLinkage, f).linkage != ZtAiLinkage::Shared)
            return false;
    return true;
}
static_assert(layoutHolds(), "the linkage page takes the policies, the shared functions, then the attendance");
static_assert(linkageRequest(kLastShared, SetStep) == kLastLinkage,
              "the device routes 8 to 22 to the shared functions: five of them");

// Runs parallel to kSwitchTexts here and to labelNames and switchNames in buildPage1: entry i of
// all four belongs to one switch, so an addition or a reordering has to be made in each.
const char* const kSwitchKeys[] = {"send_email", "show_message", "full_screen", "ftp_picture_upload",
                                   "ftp_video_upload", "picture_to_cloud", "video_to_cloud", "record_enable"};
const int kSwitchTexts[] = {1574, 1585, 99, 1578, 1579, 1580, 1581, 1584};

using ZtLinkageTables::isSwitchKey;
using ZtLinkageTables::isTimeKey;
using ZtLinkageTables::textOf;

QStringList stringsOf(const QJsonArray& a)
{
    QStringList out;
    for (const QJsonValue& v : a)
        out << textOf(v);
    return out;
}

QLabel* newLabel(QWidget* parent, const char* name, int text)
{
    auto* l = new QLabel(LoadStringFromID(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* newButton(QWidget* parent, const char* name, int text)
{
    auto* b = new QPushButton(LoadStringFromID(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(60, 25);
    return b;
}

QComboBox* newCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumSize(60, 23);
    return c;
}

QTimeEdit* newTime(QWidget* parent, const char* name)
{
    auto* t = new QTimeEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    t->setAlignment(Qt::AlignCenter);
    t->setCalendarPopup(false);
    return t;
}

} // namespace

// The pages come before init and createConnect: init hides their widgets, and the slots connected
// last read them. Since the widgets are connected at the very end, changes made while building run
// none of this class's slots.
ztAlarmWidget::ztAlarmWidget(QWidget* parent) : QWidget(parent), m_pWaitBox(new ZtWaitBox(this, 0))
{
    setObjectName(QStringLiteral("ztAlarmWidget"));
    resize(823, 621);
    setWindowTitle(QStringLiteral("Form"));

    auto* top = new QHBoxLayout(this);
    top->setObjectName(QStringLiteral("horizontalLayout_16"));
    top->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    m_pListGroup = new QListWidget(this);
    m_pListGroup->setObjectName(QStringLiteral("m_pListGroup"));
    m_pListGroup->setStyleSheet(QStringLiteral("border:1px solid #9cb7c4;"));
    left->addWidget(m_pListGroup);
    auto* copyRow = new QHBoxLayout;
    copyRow->setSpacing(6);
    copyRow->addStretch(1);
    m_pBtnCopyDev = newButton(this, "m_pBtnCopyDev", 756);
    m_pBtnCopyDev->setMinimumSize(70, 25);
    copyRow->addWidget(m_pBtnCopyDev);
    left->addLayout(copyRow);
    top->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    // The buttons in the AI function table's order, each named as the table
    // names its function.
    const struct {
        ZtAiFunctionKind kind;
        ZTFaceDevBtn** slot;
        const char* name;
    } fns[] = {{ZtAiFunctionKind::FaceDetection, &m_pBtnFaceDetection, "m_pBtnFaceDetection"},
               {ZtAiFunctionKind::AttributeDetection, &m_pBtnAttrDetection, "m_pBtnAttrDetection"},
               {ZtAiFunctionKind::PedestrianVehicle, &m_pBtnHVDetection, "m_pBtnHVDetection"},
               {ZtAiFunctionKind::Intrusion, &m_pBtnPID, "m_pBtnPID"},
               {ZtAiFunctionKind::LineCrossing, &m_pBtnLCD, "m_pBtnLCD"},
               {ZtAiFunctionKind::CrossCounting, &m_pBtnCrossCounting, "m_pBtnCrossCounting"},
               {ZtAiFunctionKind::FaceAttendance, &m_pBtnFaceAttendance, "m_pBtnFaceAttendance"}};
    static_assert(sizeof(fns) / sizeof(fns[0]) == size_t(ZtAiFunctions::count(onLinkage)), "a button per linked function");
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    const uint language = settings ? settings->languageCurrent.value() : 1u;
    for (int n = 0; n < ZtAiFunctions::count(onLinkage); ++n) {
        const ZtAiFunction& row = ZtAiFunctions::at(onLinkage, n);
        // f is used without a test for the end, so each linked kind needs its entry in fns; the
        // static_assert compares counts, not kinds.
        const auto* f = std::find_if(std::begin(fns), std::end(fns), [&](const auto& x) { return x.kind == row.kind; });
        auto* b = new ZTFaceDevBtn(this);
        b->setObjectName(QLatin1String(f->name));
        b->setName(ZtAiFunctions::name(row));
        b->setMinimumSize(75, 25);
        b->hideClose();
        b->setWordWrap(language == 4 || language == 32);
        *f->slot = b;
        m_functionButtons << b;
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    right->addLayout(buttons);
    StackedWidget = new QStackedWidget(this);
    StackedWidget->setObjectName(QStringLiteral("StackedWidget"));
    right->addWidget(StackedWidget, 1);
    top->addLayout(right, 1);

    // The order of these calls fixes the stack's indexes: 0 for policies, 1 for the shared
    // functions, 2 for attendance. setCurrentIndex is called with these numbers throughout.
    buildPage0();
    buildPage1();
    buildPage2();
    StackedWidget->setCurrentIndex(0);
    init();
    createConnect();
}

DeviceIteminfo* ztAlarmWidget::currentDevice() const
{
    return m_curDev;
}

ztAlarmWidget::~ztAlarmWidget()
{
    disconnect(m_replyConnection);
    disconnect(m_destroyConnection);
}

void ztAlarmWidget::buildPage0()
{
    auto* page = new QWidget(StackedWidget);
    page->setObjectName(QStringLiteral("Facedetection"));
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 1, 0, 0);
    m_FDwidget = new QWidget(page);
    m_FDwidget->setObjectName(QStringLiteral("m_FDwidget"));
    auto* inner = new QVBoxLayout(m_FDwidget);
    m_FDtabelView = new QTableView(m_FDwidget);
    m_FDtabelView->setObjectName(QStringLiteral("m_FDtabelView"));
    QStringList headers{QStringLiteral("  "), LoadStringFromID(722), LoadStringFromID(75), LoadStringFromID(1568),
                        LoadStringFromID(796), LoadStringFromID(1), LoadStringFromID(1558), LoadStringFromID(1557)};
    // A view does not take ownership of its model, so the page becomes the model's parent; the
    // delegate gets the view as its parent for the same reason.
    m_pFDModel = new ztalarmFDmodel(headers);
    m_pFDModel->setParent(this);
    m_pFDDelegate = new ztalarmFDdelegate(m_FDtabelView);
    m_FDtabelView->setModel(m_pFDModel);
    m_FDtabelView->setItemDelegate(m_pFDDelegate);
    m_FDtabelView->verticalHeader()->setDefaultSectionSize(40);
    m_FDtabelView->verticalHeader()->hide();
    m_FDtabelView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_FDtabelView->horizontalHeader()->setStretchLastSection(true);
    m_FDtabelView->setFocusPolicy(Qt::NoFocus);
    m_FDtabelView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_FDtabelView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double clicks and keys open no editor. The editors are the persistent ones from paintEditor,
    // and the icon cells are handled in the delegate's editorEvent.
    m_FDtabelView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_FDtabelView->setAlternatingRowColors(true);
    m_FDtabelView->setMouseTracking(true);
    m_FDtabelView->hide();
    m_pLaNopermission = newLabel(m_FDwidget, "m_pLaNopermission", 1147);
    m_pLaNopermission->setStyleSheet(QStringLiteral("padding: 25px 0px 10px 15px;"));
    m_pLaNopermission->hide();
    auto* row = new QHBoxLayout;
    m_pBtnFDSave = newButton(m_FDwidget, "m_pBtnFDSave", 757);
    m_pBtnFDRefresh = newButton(m_FDwidget, "m_pBtnFDRefresh", 1342);
    m_pBtnFDSave->hide();
    m_pBtnFDRefresh->hide();
    row->addWidget(m_pBtnFDSave);
    row->addWidget(m_pBtnFDRefresh);
    row->addStretch(1);
    inner->addWidget(m_pLaNopermission);
    inner->addWidget(m_FDtabelView);
    inner->addLayout(row);
    inner->addStretch(1);
    box->addWidget(m_FDwidget);
    StackedWidget->addWidget(page);
}

// A page of the stack whose content scrolls; content is made and named, the
// page is added to the stack by its caller once the content is laid out.
QWidget* ztAlarmWidget::newScrollPage(const QString& pageName, const QString& scrollName, const QString& contentName,
                                      QWidget*& content)
{
    auto* page = new QWidget(StackedWidget);
    page->setObjectName(pageName);
    auto* pageBox = new QVBoxLayout(page);
    pageBox->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    // Made without a parent: setWidget hands it to the scroll area, and the caller gets it through
    // the reference to fill it.
    content = new QWidget;
    content->setObjectName(contentName);
    scroll->setWidget(content);
    pageBox->addWidget(scroll);
    return page;
}

void ztAlarmWidget::buildPage1()
{
    QWidget* page = newScrollPage(QStringLiteral("sharedpage"), QStringLiteral("m_ScrollShared"),
                                  QStringLiteral("scrollArea_shared"), scrollArea_shared);
    QWidget* w = scrollArea_shared;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(20, 15, -1, 20);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(25);
    grid->setVerticalSpacing(20);

    auto comboRow = [&](int row, const char* key, QLabel*& label, const char* labelName, int text, QComboBox*& combo,
                        const char* comboName) {
        label = newLabel(w, labelName, text);
        combo = newCombo(w, comboName);
        auto* h = new QHBoxLayout;
        h->addWidget(combo);
        // Starts at zero size and is stored under the settings key, so updateSharedInterface can
        // widen it together with the combo of that key and hideWidget can collapse it.
        auto* s = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        h->addItem(s);
        m_sharedSpacers.insert(QLatin1String(key), s);
        grid->addWidget(label, row, 0);
        grid->addLayout(h, row, 2);
    };
    comboRow(0, "channel", m_pLaChannel, "m_pLaChannel", 808, m_pComboxChannel, "m_pComboxChannel");
    comboRow(1, "buzzer", m_pLaBuzzer, "m_pLaBuzzer", 1051, m_pComboxBuzzer, "m_pComboxBuzzer");
    comboRow(2, "latch_time", m_pLaLatchTime, "m_pLaLatchTime", 1575, m_pComboxLatchTime, "m_pComboxLatchTime");
    comboRow(3, "post_recording", m_pLaPostRecording, "m_pLaPostRecording", 1582, m_pComboxPostRecording,
             "m_pComboxPostRecording");
    comboRow(4, "alarm_type", m_pLaAlarmType, "m_pLaAlarmType", 12, m_pComboxAlarmType, "m_pComboxAlarmType");
    const char* labelNames[] = {"m_pLaSendEmail", "m_pLaShowMessage", "m_pLaFullScreen", "m_pLaFTPpicture",
                                "m_pLaFTPvideo", "m_pLaCloudPicture", "m_pLaCloudVideo", "m_pLaEnableRecord"};
    const char* switchNames[] = {"m_pBtnSendEmail", "m_pBtnShowMessage", "m_pBtnFullScreen", "m_pBtnFTPpicture",
                                 "m_pBtnFTPvideo", "m_pBtnCloudPicture", "m_pBtnCloudVideo", "m_pBtnEnableRecord"};
    // Rows 5 to 12 follow the five combo rows 0 to 4. Both maps use the device's key, which lets a
    // settings key lead straight to its switch and label.
    for (int i = 0; i < 8; ++i) {
        QLabel* l = newLabel(w, labelNames[i], kSwitchTexts[i]);
        auto* b = new ZTAlarmConfigBtn(w);
        b->setObjectName(QLatin1String(switchNames[i]));
        m_switches.insert(QLatin1String(kSwitchKeys[i]), b);
        m_switchLabels.insert(QLatin1String(kSwitchKeys[i]), l);
        grid->addWidget(l, 5 + i, 0);
        grid->addWidget(b, 5 + i, 2, Qt::AlignLeft);
    }
    m_pBtnEnableRecord = m_switches.value(QStringLiteral("record_enable"));
    m_pLaRecordChannel = newLabel(w, "m_pLaRecordChannel", 1559);
    m_pLaRecordChannel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* recRow = new QHBoxLayout;
    recRow->setSpacing(10);
    auto* allCol = new QVBoxLayout;
    m_pCboxAll = new QCheckBox(LoadStringFromID(729), w);
    m_pCboxAll->setObjectName(QStringLiteral("m_pCboxAll"));
    m_pCboxAll->setTristate(false);
    m_pCboxAll->setMinimumSize(60, 23);
    allCol->addWidget(m_pCboxAll);
    auto* colSpacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    allCol->addItem(colSpacer);
    m_sharedSpacers.insert(QStringLiteral("record_column"), colSpacer);
    recRow->addLayout(allCol);
    m_BtnLayout = new QGridLayout;
    m_BtnLayout->setObjectName(QStringLiteral("m_BtnLayout"));
    m_BtnLayout->setSpacing(2);
    recRow->addLayout(m_BtnLayout);
    auto* recSpacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    recRow->addItem(recSpacer);
    m_sharedSpacers.insert(QStringLiteral("record_channel"), recSpacer);
    grid->addWidget(m_pLaRecordChannel, 15, 0);
    grid->addLayout(recRow, 15, 2);
    v->addLayout(grid);

    auto* hint = new QHBoxLayout;
    m_pLaResHint = newLabel(w, "m_pLaResHint", 1147);
    hint->addWidget(m_pLaResHint);
    auto* hintSpacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    hint->addItem(hintSpacer);
    m_sharedSpacers.insert(QStringLiteral("hint"), hintSpacer);
    v->addLayout(hint);
    auto* row = new QHBoxLayout;
    m_pBtnSharedSave = newButton(w, "m_pBtnSharedSave", 757);
    m_pBtnSharedCopy = newButton(w, "m_pBtnSharedCopy", 756);
    m_pBtnSharedRefresh = newButton(w, "m_pBtnSharedRefresh", 1342);
    m_pBtnSharedAlarmOut = newButton(w, "m_pBtnSharedAlarmOut", 1562);
    for (QPushButton* b : {m_pBtnSharedSave, m_pBtnSharedCopy, m_pBtnSharedRefresh, m_pBtnSharedAlarmOut})
        row->addWidget(b);
    row->addStretch(1);
    v->addLayout(row);
    v->addStretch(1);
    StackedWidget->addWidget(page);
}

void ztAlarmWidget::buildPage2()
{
    QWidget* page = newScrollPage(QStringLiteral("faceAttendancePage"), QStringLiteral("m_ScrollFA"),
                                  QStringLiteral("scrollArea_FA"), scrollArea_FA);
    QWidget* w = scrollArea_FA;
    // The three select-all boxes are the first check boxes of the content.
    m_pCboxAllDays = new QCheckBox(LoadStringFromID(14), w);
    m_pCboxAllDays->setObjectName(QStringLiteral("m_pCboxAllDays"));
    m_pCboxAllChannel = new QCheckBox(LoadStringFromID(14), w);
    m_pCboxAllChannel->setObjectName(QStringLiteral("m_pCboxAllChannel"));
    m_pCboxAllGroup = new QCheckBox(LoadStringFromID(14), w);
    m_pCboxAllGroup->setObjectName(QStringLiteral("m_pCboxAllGroup"));
    for (QCheckBox* b : {m_pCboxAllDays, m_pCboxAllChannel, m_pCboxAllGroup})
        b->setTristate(false);

    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(20, 15, -1, 20);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setHorizontalSpacing(25);
    grid->setVerticalSpacing(20);
    // Collected in m_FASpacers so that hideWidget can collapse the gaps together with the widgets
    // beside them.
    auto spacer = [&](QLayout* into) {
        auto* s = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        into->addItem(s);
        m_FASpacers << s;
    };
    m_pLaEnable = newLabel(w, "m_pLaEnable", 75);
    m_pBtnEnable = new ZTAlarmConfigBtn(w);
    m_pBtnEnable->setObjectName(QStringLiteral("m_pBtnEnable"));
    grid->addWidget(m_pLaEnable, 1, 0);
    grid->addWidget(m_pBtnEnable, 1, 1, Qt::AlignLeft);
    m_pLaEmailTime = newLabel(w, "m_pLaEmailTime", 1574);
    m_pTeditSendEmail = newTime(w, "m_pTeditSendEmail");
    m_pLaOnWork = newLabel(w, "m_pLaOnWork", 1340);
    m_pTeditOnWork = newTime(w, "m_pTeditOnWork");
    m_pLaOffWork = newLabel(w, "m_pLaOffWork", 1341);
    m_pTeditOffWork = newTime(w, "m_pTeditOffWork");
    const struct {
        QLabel* l;
        QTimeEdit* t;
        int row;
    } times[] = {{m_pLaEmailTime, m_pTeditSendEmail, 3}, {m_pLaOnWork, m_pTeditOnWork, 4}, {m_pLaOffWork, m_pTeditOffWork, 5}};
    for (const auto& t : times) {
        auto* h = new QHBoxLayout;
        h->addWidget(t.t);
        spacer(h);
        grid->addWidget(t.l, t.row, 0);
        grid->addLayout(h, t.row, 1);
    }
    m_pLaMode = newLabel(w, "m_pLaMode", 9400);
    m_pComBoxMode = newCombo(w, "m_pComBoxMode");
    m_pComBoxSubMode = newCombo(w, "m_pComBoxSubMode");
    m_pComBoxMode->setFixedWidth(70);
    m_pComBoxSubMode->setFixedWidth(70);
    // currentModeChange and saveFAConfig tell the modes apart by these texts, not by index, so
    // they must use the same string numbers: 999 for Day, 1001 for Week, 1002 for Month.
    m_pComBoxMode->addItems({LoadStringFromID(999), LoadStringFromID(1001), LoadStringFromID(1002)});
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_pComBoxMode);
    modeRow->addWidget(m_pComBoxSubMode);
    spacer(modeRow);
    grid->addWidget(m_pLaMode, 6, 0);
    grid->addLayout(modeRow, 6, 1);

    m_pLaWorkingDays = newLabel(w, "m_pLaWorkingDays", 1324);
    m_pLaFAChannel = newLabel(w, "m_pLaFAChannel", 1572);
    m_pLaGroup = newLabel(w, "m_pLaGroup", 1034);
    m_DaysLayout = new QHBoxLayout;
    m_ChannelLayout = new QGridLayout;
    m_GroupLayout = new QHBoxLayout;
    const struct {
        QLabel* l;
        QCheckBox* all;
        QLayout* boxes;
        int row;
    } lists[] = {{m_pLaWorkingDays, m_pCboxAllDays, m_DaysLayout, 7},
                 {m_pLaFAChannel, m_pCboxAllChannel, m_ChannelLayout, 8},
                 {m_pLaGroup, m_pCboxAllGroup, m_GroupLayout, 9}};
    for (const auto& l : lists) {
        auto* col = new QVBoxLayout;
        col->addWidget(l.all);
        auto* h = new QHBoxLayout;
        h->addLayout(l.boxes);
        spacer(h);
        col->addLayout(h);
        l.l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(l.l, l.row, 0);
        grid->addLayout(col, l.row, 1);
    }
    v->addLayout(grid);
    auto* hint = new QHBoxLayout;
    m_pLaFAResHint = newLabel(w, "m_pLaFAResHint", 1147);
    hint->addWidget(m_pLaFAResHint);
    m_pFAHintSpacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    hint->addItem(m_pFAHintSpacer);
    m_FASpacers << m_pFAHintSpacer;
    v->addLayout(hint);
    auto* row = new QHBoxLayout;
    m_pBtnFASave = newButton(w, "m_pBtnFASave", 757);
    m_pBtnFARefresh = newButton(w, "m_pBtnFARefresh", 1342);
    row->addWidget(m_pBtnFASave);
    row->addWidget(m_pBtnFARefresh);
    row->addStretch(1);
    v->addLayout(row);
    v->addStretch(1);
    StackedWidget->addWidget(page);
}

void ztAlarmWidget::init()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    QColor background(214, 226, 236);
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
    StackedWidget->widget(0)->setAutoFillBackground(true);
    StackedWidget->widget(0)->setPalette(pal);

    // Maps the day shown to the device's spelling. It serves ticking and saving the day boxes, the
    // weekly sub-mode and telling day boxes from the others, so its keys must be the same strings
    // the boxes are made with.
    m_dayMap.insert(LoadStringFromID(1325), QStringLiteral("Sun."));
    m_dayMap.insert(LoadStringFromID(1331), QStringLiteral("Sat."));
    m_dayMap.insert(LoadStringFromID(1330), QStringLiteral("Fri."));
    m_dayMap.insert(LoadStringFromID(1329), QStringLiteral("Thu."));
    m_dayMap.insert(LoadStringFromID(1328), QStringLiteral("Wed."));
    m_dayMap.insert(LoadStringFromID(1327), QStringLiteral("Tue."));
    m_dayMap.insert(LoadStringFromID(1326), QStringLiteral("Mon."));

    // hideWidget works on whatever m_nFunction names, so the shared and the attendance page are
    // each hidden by naming a function of theirs first. It also shows their refresh button, which
    // is hidden again because no device is picked yet.
    m_nFunction = kFirstShared;
    hideWidget();
    m_pBtnSharedRefresh->hide();
    m_nFunction = kAttendanceFunction;
    hideWidget();
    m_pBtnFARefresh->hide();
    m_nFunction = -1;
    changeBtnState();
    m_pBtnFaceDetection->setSelectedEx(true, false);
    updataDevLogin();
    // updataDevLogin leaves the policy function selected when there is no device; -1 says that no
    // function is open until one is.
    m_nFunction = -1;
    m_pBtnFDRefresh->hide();
}

void ztAlarmWidget::createConnect()
{
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this, &ztAlarmWidget::updataDevLogin);
    if (ztTreeModel* groups = Model_ServiceLocator::getGroupModel())
        connect(groups, &ztTreeModel::UpdataConfig, this, &ztAlarmWidget::updataDevLogin);
    connect(m_pBtnCopyDev, &QPushButton::clicked, this, &ztAlarmWidget::copyDevToDevs);
    connect(m_pListGroup, &QListWidget::itemClicked, this, &ztAlarmWidget::OnSingleClicked);
    // Each button opens the function of its place in the table.
    for (int f = 0; f < m_functionButtons.size(); ++f)
        connect(m_functionButtons.at(f), &ZTFaceDevBtn::btnClicked, this, [this, f] { openFunction(f); });
    connect(m_pCboxAll, &QCheckBox::stateChanged, this, &ztAlarmWidget::OnCheckBoxAllChick);
    connect(m_pCboxAllDays, &QCheckBox::stateChanged, this, &ztAlarmWidget::OnCBoxAllDaysChick);
    connect(m_pCboxAllChannel, &QCheckBox::stateChanged, this, &ztAlarmWidget::OnCBoxAllChannelChick);
    connect(m_pCboxAllGroup, &QCheckBox::stateChanged, this, &ztAlarmWidget::OnCBoxAllGroupChick);
    // textActivated fires for the user's picks but not for changes made by code.
    // updateSharedInterface clears and refills this combo, and with currentTextChanged each refill
    // would run currentChannelChange again and save half-filled widgets.
    connect(m_pComboxChannel, &QComboBox::textActivated, this,
            &ztAlarmWidget::currentChannelChange);
    connect(m_pComBoxMode, &QComboBox::currentTextChanged, this,
            &ztAlarmWidget::currentModeChange);
    // Fires on refills from code as well, so currentSubModeChange stores whichever entry the
    // refill leaves selected, not just the user's picks.
    connect(m_pComBoxSubMode, &QComboBox::currentTextChanged, this,
            &ztAlarmWidget::currentSubModeChange);
    connect(m_pBtnSharedRefresh, &QPushButton::clicked, this, &ztAlarmWidget::OnSharedRefreshChick);
    connect(m_pBtnSharedAlarmOut, &QPushButton::clicked, this, &ztAlarmWidget::OnSharedAlarmOutChick);
    connect(m_pBtnSharedCopy, &QPushButton::clicked, this, &ztAlarmWidget::OnSharedCopyChick);
    connect(m_pBtnSharedSave, &QPushButton::clicked, this, &ztAlarmWidget::OnSharedSaveChick);
    connect(m_pBtnEnable, &ZTAlarmConfigBtn::statusChange, this, &ztAlarmWidget::setFAWidgetStatus);
    // With recording switched off the channel choice is locked but kept: the ticks stay and
    // saveChannelConfig still collects them.
    connect(m_pBtnEnableRecord, &ZTAlarmConfigBtn::statusChange, this, [this](bool on) {
        m_pCboxAll->setEnabled(on);
        for (QPushButton* b : m_recordButtons.keys())
            b->setEnabled(on);
    });
    connect(m_pBtnFDRefresh, &QPushButton::clicked, this, [this] { startRequest(kPolicyGet, false); });
    connect(m_pBtnFDSave, &QPushButton::clicked, this, [this] { startRequest(kPolicyModify, true); });
    // A save in a policy editor saves the whole table.
    connect(m_pFDDelegate, &ztalarmFDdelegate::SaveAlarm, m_pBtnFDSave, [this] { emit m_pBtnFDSave->clicked(); });
    connect(m_pFDDelegate, &ztalarmFDdelegate::SaveAlarmSchedule, m_pBtnFDSave, [this] { emit m_pBtnFDSave->clicked(); });
    connect(m_pFDDelegate, &ztalarmFDdelegate::ChangeSimilarityData, m_pFDModel, &ztalarmFDmodel::Setsimilaritydata);
    connect(m_pFDDelegate, &ztalarmFDdelegate::ChangeEnableData, m_pFDModel, &ztalarmFDmodel::SetEnabledata);
    connect(m_pBtnFARefresh, &QPushButton::clicked, this, [this] { startRequest(kAttendanceRange, false); });
    // saveFAConfig must run first: it moves the widgets' values into m_FAData, from which the
    // request body is built during startRequest.
    connect(m_pBtnFASave, &QPushButton::clicked, this, [this] {
        saveFAConfig();
        startRequest(kAttendanceSet, true);
    });
}

// ---- names and labels

QString ztAlarmWidget::channelName(const QString& key)
{
    return ZtLinkageTables::channelName(key);
}

QString ztAlarmWidget::channelKey(const QString& name)
{
    return ZtLinkageTables::channelKey(name);
}

// Swaps the device's word for the language's: CH1 becomes the string 1573 followed by 1. The first
// word found decides, and a name with neither is shown as it is.
QString ztAlarmWidget::outputShown(const QString& name)
{
    QString s = name;
    if (s.contains(QStringLiteral("CH")))
        return s.replace(QStringLiteral("CH"), LoadStringFromID(1573));
    if (s.contains(QStringLiteral("Local")))
        return s.replace(QStringLiteral("Local"), LoadStringFromID(1660));
    return s;
}

// The way back from outputShown. OnSharedAlarmOutChick sends its choice through here, so a word
// changed in one of the two must change in the other.
QString ztAlarmWidget::outputName(const QString& shown)
{
    QString s = shown;
    if (s.contains(LoadStringFromID(1573)))
        return s.replace(LoadStringFromID(1573), QStringLiteral("CH"));
    if (s.contains(LoadStringFromID(1660)))
        return s.replace(LoadStringFromID(1660), QStringLiteral("Local"));
    return s;
}

// Zero parts are left out: 90 gives 1 with the minute word and 30 with the second word, 120 gives
// the minutes alone, 45 the seconds alone. Text that is no number counts as 0 and gets the string
// for zero.
QString ztAlarmWidget::timeLabel(const QString& seconds)
{
    const int n = seconds.toInt();
    if (n == 0)
        return LoadStringFromID(9401);
    QString out;
    if (n >= 60)
        out += QStringLiteral("%1%2").arg(n / 60).arg(LoadStringFromID(1586));
    if (n % 60 != 0)
        out += QStringLiteral("%1%2").arg(n % 60).arg(LoadStringFromID(1587));
    return out;
}

// Reverses timeLabel. For 1 minute 30 seconds the part before the minute word gives 60, the search
// for the second word goes on behind it, and the 30 between them makes 90. A label with neither
// word gives 0.
int ztAlarmWidget::labelSeconds(const QString& t)
{
    const QString minutes = LoadStringFromID(1586);
    const QString seconds = LoadStringFromID(1587);
    int total = 0;
    int from = 0;
    const int p = t.indexOf(minutes);
    if (p >= 0) {
        total = t.left(p).toInt() * 60;
        from = p + minutes.size();
    }
    const int q = t.indexOf(seconds, from);
    if (q >= 0)
        total += t.mid(from, q - from).toInt();
    return total;
}

// Five rows need 40 * 5 + 32 = 232 pixels. Twenty would need 832 and are cut to the cap, 512 for a
// frame 500 high, with the rest reached by scrolling. A negative row count counts as 0.
int ztAlarmWidget::tableHeight(int h, int n)
{
    // Rows of 40 under a 32-pixel header, up to the frame's cap: one more
    // row never makes the table shorter.
    const int cap = h >= 601 ? 743 : (h >= 571 && h <= 599) ? 543 : 512;
    return qMin(40 * qMax(n, 0) + 32, cap);
}

// ---- device list

void ztAlarmWidget::updataDevLogin()
{
    // Rebuilds the list from the device model on each status or group change. The old items are
    // deleted here, so the current device is looked up by id among the new ones.
    m_pListGroup->clear();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    ztTreeModel* groups = Model_ServiceLocator::getGroupModel();
    if (devices) {
        for (DeviceIteminfo* d : devices->devices()) {
            // Listed are online devices that support face operations, are no IPC and whose
            // m_IsHttps is not 2. A copy picks its source and targets from this list, so the
            // filter also decides which devices can be written.
            if (!d || !d->m_SupportFaceOP || d->m_IsHttps == 2 || d->isIPCDevice() || !d->isOnlineDev())
                continue;
            auto* item = new QListWidgetItem(d->m_Name, m_pListGroup, int(d->m_ID));
            item->setData(kDeviceIdRole, d->m_ID);
            if (ztGroupData* g = groups ? groups->getGroupByGrpID(d->m_GroupID) : nullptr)
                item->setIcon(g->icon(364));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setSizeHint(QSize(0, 30));
        }
    }
    m_pBtnCopyDev->setEnabled(m_pListGroup->count() >= 2);
    if (m_curDev) {
        for (int i = 0; i < m_pListGroup->count(); ++i) {
            // setCurrentRow selects without emitting itemClicked, so a device that is still there
            // keeps its page and unsaved edits, and no request is sent.
            if (m_pListGroup->item(i)->data(kDeviceIdRole).toULongLong() == quint64(m_curDev->m_ID)) {
                m_pListGroup->setCurrentRow(i);
                return;
            }
        }
        // The current device has left the list, so its signals are cut before anything else.
        // During a copy copyDevRes closes the run and reports it; otherwise the page falls through
        // to the empty policy view.
        forgetDevice();
        if (m_bCopy) {
            // The run cannot go on without its device.
            copyDevRes(false);
            return;
        }
    }
    m_nFunction = kPolicyFunction;
    stopWaitDialog();
    hideWidget();
    changeBtnState();
    m_pBtnFDRefresh->hide();
    StackedWidget->setCurrentIndex(0);
}

// Cutting both connections keeps a late answer of the former device from being taken for one of
// the next, which uses the same request numbers.
void ztAlarmWidget::forgetDevice()
{
    disconnect(m_replyConnection);
    disconnect(m_destroyConnection);
    m_curDev = nullptr;
}

void ztAlarmWidget::onDeviceDestroyed()
{
    // Deleted while a request may wait: nothing will answer it.
    forgetDevice();
    if (m_bCopy) {
        m_bRefresh = m_bSave = false;
        copyDevRes(false);
        QTimer::singleShot(0, this, &ztAlarmWidget::updataDevLogin);
        return;
    }
    m_bRefresh = m_bSave = m_bCopy = false;
    m_nFunction = kPolicyFunction;
    stopWaitDialog();
    hideWidget();
    changeBtnState();
    m_pBtnFDRefresh->hide();
    StackedWidget->setCurrentIndex(0);
    // The list is rebuilt on the next turn of the event loop, not here, where the device is still
    // in the middle of its destruction and may still be found in the device model.
    QTimer::singleShot(0, this, &ztAlarmWidget::updataDevLogin);
}

// Drops what was cached from the device shown before, so no page can show or save its values for
// the new one. It then opens the policies, which sends the first request. Without a device behind
// the id, openFunction sends nothing.
void ztAlarmWidget::OnSingleClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    setCurrentDevice(devices ? devices->getDevItemByID(item->data(kDeviceIdRole).toULongLong()) : nullptr);
    m_bCopy = m_bRefresh = m_bSave = false;
    m_copyQueue.clear();
    m_policy.clear();
    for (int f = kFirstShared; f <= kLastShared; ++f) {
        m_range[f].clear();
        m_values[f].clear();
    }
    m_FARange.clear();
    m_FAData.clear();
    OnFaceDetectionChick();
}

void ztAlarmWidget::setCurrentDevice(DeviceIteminfo* d)
{
    // Cuts the former device first, so answers from two devices do not arrive side by side.
    forgetDevice();
    m_curDev = d;
    if (d) {
        m_replyConnection = connect(d, &DeviceIteminfo::sendHttpObjSigAlarmWidget, this, &ztAlarmWidget::HttpRespSlot);
        m_destroyConnection = connect(d, &QObject::destroyed, this, &ztAlarmWidget::onDeviceDestroyed);
    }
}

void ztAlarmWidget::copyDevToDevs()
{
    QListWidgetItem* current = m_pListGroup->currentItem();
    if (!current && m_pListGroup->count() > 0)
        current = m_pListGroup->item(0);
    if (!current || m_pListGroup->count() < 2)
        return;
    // The dialog speaks in labels: two recorders of one name get their id
    // beside it, so each label stands for one row and so one device id.
    QStringList names, labels;
    QList<quint64> ids;
    for (int i = 0; i < m_pListGroup->count(); ++i) {
        names << m_pListGroup->item(i)->text();
        ids << m_pListGroup->item(i)->data(kDeviceIdRole).toULongLong();
    }
    // Two recorders named Lobby with ids 3 and 7 become Lobby (3) and Lobby (7). ztAlarmCopyWidget
    // matches its boxes by text, and labels.indexOf below needs one row per label.
    for (int i = 0; i < names.size(); ++i)
        labels << (names.count(names.at(i)) > 1 ? QStringLiteral("%1 (%2)").arg(names.at(i)).arg(ids.at(i)) : names.at(i));
    int sourceRow = -1;
    QList<int> targetRows;
    auto* copy = new ztAlarmCopyWidget;
    copy->setItems(labels, labels.value(m_pListGroup->row(current)), LoadStringFromID(1440));
    // Captures the locals by reference, which holds because the signal arrives while frame.exec
    // below is still running.
    connect(copy, &ztAlarmCopyWidget::copyRequest, this, [&](const QString& s, const QStringList& t) {
        sourceRow = labels.indexOf(s);
        for (const QString& label : t) {
            const int row = labels.indexOf(label);
            if (row >= 0 && row != sourceRow && !targetRows.contains(row))
                targetRows << row;
        }
        // Written in the list's order (by id), whatever order they were ticked in.
        std::sort(targetRows.begin(), targetRows.end());
    });
    {
        // frame gets its own block, so that it is gone before the confirmation opens.
        Dialog_Base frame(copy, LoadStringFromID(1577), this, true, 0);
        frame.exec();
    }
    if (sourceRow < 0 || targetRows.isEmpty())
        return;
    if (!confirmIrreversible(LoadStringFromID(10309)))
        return;
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* sourceDev = devices ? devices->getDevItemByID(ids.at(sourceRow)) : nullptr;
    if (!sourceDev)
        return;
    // Set before the first request, since the flag makes HttpRespSlot continue with the queue
    // instead of refreshing a page.
    m_bCopy = true;
    m_copyTargets.clear();
    m_copySkip.clear();
    m_copyNames.clear();
    m_copyOutcomes.clear();
    m_copyWriting = 0;
    // Only the listed recorders, each once, by its id: never another
    // device that shares a name, an offline or a non-AI one.
    for (int row : targetRows) {
        m_copyTargets << ids.at(row);
        m_copyNames.insert(ids.at(row), labels.at(row));
    }
    // The device on the page is remembered because setCurrentDevice replaces it first with the
    // source and later with each target; copyDevRes goes back to it.
    m_pPrevDev = m_curDev;
    setCurrentDevice(sourceDev);
    // The source's functions read (a Range answered asks its Get), then
    // each target's written, the first write switching to the target.
    // The shared functions in the order a copy always read them (line
    // crossing before intrusion), any other after them in the table's.
    m_copyQueue.clear();
    // Only the Range of each function is queued. HttpRespSlot sends the matching Get by itself
    // when the Range is answered, so queuing it here as well would ask twice.
    for (ZtAiFunctionKind k : {ZtAiFunctionKind::AttributeDetection, ZtAiFunctionKind::PedestrianVehicle,
                               ZtAiFunctionKind::LineCrossing, ZtAiFunctionKind::Intrusion,
                               ZtAiFunctionKind::CrossCounting})
        if (isShared(linked(k)))
            m_copyQueue << linkageRequest(linked(k), RangeStep);
    for (int f = kFirstShared; f <= kLastShared; ++f)
        if (!m_copyQueue.contains(linkageRequest(f, RangeStep)))
            m_copyQueue << linkageRequest(f, RangeStep);
    m_copyQueue << kAttendanceRange << kPolicyGet;
    // Each block must begin with the Set of function 1, which getNextHttp and skipCopyTarget take
    // as the start of a new target. With two targets the queue holds 7 reads, 14 writes and the
    // end mark, 22 entries.
    for (int i = 0; i < m_copyTargets.size(); ++i) {
        for (int f = kFirstShared; f <= kLastShared; ++f)
            m_copyQueue << linkageRequest(f, SetStep);
        m_copyQueue << kAttendanceSet << kPolicyModify;
    }
    m_copyQueue << kCopyEnd;
    getNextHttp();
    // A run that could not post ended already.
    if (m_bCopy)
        startWaitDialog();
}

namespace {

// A write of a copy by the name of its function.
QString writeName(int write)
{
    if (write == kPolicyModify)
        return ZtAiFunctions::name(ZtAiFunctions::at(onLinkage, kPolicyFunction));
    if (write == kAttendanceSet)
        return ZtAiFunctions::name(ZtAiFunctions::at(onLinkage, kAttendanceFunction));
    for (int f = kFirstShared; f <= kLastShared; ++f)
        if (write == linkageRequest(f, SetStep))
            return ZtAiFunctions::name(ZtAiFunctions::at(onLinkage, f));
    return QString::number(write);
}

// From 8 to 22 every third number from 10 on is a Set: 10, 13, 16, 19 and 22. With the attendance
// Set and the policy Modify these are the requests that change a device, where a lost answer
// leaves the result unknown.
bool isWrite(int index)
{
    return index == kAttendanceSet || index == kPolicyModify ||
           (index >= kFirstLinkage && index <= kLastLinkage && (index - kFirstLinkage) % 3 == SetStep);
}

} // namespace

// Notes go to the last outcome, which belongs to the target being written. While the source is
// still being read there is none, and nothing is noted.
void ztAlarmWidget::refuseWrite(int index, const QString& why)
{
    if (!m_copyOutcomes.isEmpty())
        m_copyOutcomes.last().refused << LoadStringFromID(10320).arg(writeName(index), why);
}

// Stops in front of the next target's first Set or the end mark and leaves that entry in the
// queue, so the run goes on from there.
void ztAlarmWidget::skipCopyTarget(const QString& why)
{
    // The rest of this target's writes, up to the next target's first.
    while (!m_copyQueue.isEmpty() && m_copyQueue.first() != linkageRequest(1, SetStep) && m_copyQueue.first() != kCopyEnd)
        refuseWrite(m_copyQueue.takeFirst(), why);
}

// Sends one request and returns; the answer calls this again, so one request is out at a time. The
// loop goes round for entries that need no sending: a target no longer listed, a function to skip,
// or a request that could not go out.
void ztAlarmWidget::getNextHttp()
{
    while (!m_copyQueue.isEmpty()) {
        const int index = m_copyQueue.takeFirst();
        if (index == kCopyEnd) {
            copyDevRes(true);
            return;
        }
        if (index == linkageRequest(1, SetStep)) {
            // A target's first write: its outcome begins, and only a
            // device still listed (online, with the HTTP API) is written.
            const quint64 id = m_copyTargets.isEmpty() ? 0 : m_copyTargets.takeFirst();
            m_copyWriting = id;
            // Appended before the checks, so that refuseWrite below has an outcome of this target
            // to write to.
            m_copyOutcomes.append(CopyOutcome{m_copyNames.value(id), {}, {}});
            ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
            DeviceIteminfo* d = devices ? devices->getDevItemByID(id) : nullptr;
            bool listed = false;
            for (int i = 0; d && i < m_pListGroup->count() && !listed; ++i)
                listed = m_pListGroup->item(i)->data(kDeviceIdRole).toULongLong() == id;
            if (!listed) {
                // This first write is already out of the queue and is named by itself;
                // skipCopyTarget then takes the others of the target.
                refuseWrite(index, LoadStringFromID(10318));
                skipCopyTarget(LoadStringFromID(10318));
                continue;
            }
            setCurrentDevice(d);
        }
        // A function the source could not give is not written: the
        // targets keep theirs.
        if (m_copySkip.contains(index)) {
            // m_copySkip is filled while the source is read and not reduced here, so an entry
            // counts for each target in turn.
            refuseWrite(index, LoadStringFromID(10495));
            continue;
        }
        if (sendHttpReq(index))
            return;
        // No outcome yet means the run is still reading. Without the source's values there is
        // nothing to write, so the run ends.
        if (m_copyOutcomes.isEmpty()) {
            // The source itself cannot be read.
            copyDevRes(false);
            return;
        }
        refuseWrite(index, LoadStringFromID(10318));
        skipCopyTarget(LoadStringFromID(10318));
    }
    // Reached when the queue empties without its end mark, which counts as a broken run.
    copyDevRes(false);
}

void ztAlarmWidget::copyDevRes(bool ok)
{
    // Per target, what was written and what not with its reason; a target
    // the run never reached is named with nothing written.
    QList<CopyOutcome> outcomes = m_copyOutcomes;
    // Targets leave m_copyTargets when their first write comes up, so those still in it were not
    // begun.
    for (quint64 id : m_copyTargets)
        outcomes.append(CopyOutcome{m_copyNames.value(id), {}, {}});
    if (outcomes.isEmpty() && !ok)
        for (const QString& name : m_copyNames)
            outcomes.append(CopyOutcome{name, {}, {}});
    bool complete = ok;
    QStringList lines;
    for (const CopyOutcome& o : outcomes) {
        QString line = LoadStringFromID(10314).arg(
            o.name, o.written.isEmpty() ? LoadStringFromID(10316) : o.written.join(QStringLiteral(", ")));
        if (!o.refused.isEmpty()) {
            // One refused write is enough to turn the closing message from success into a partial
            // one, even when the run itself got to its end.
            complete = false;
            line += QStringLiteral("; ") + LoadStringFromID(10315).arg(o.refused.join(QStringLiteral(", ")));
        }
        lines << line;
    }
    const QString report = lines.join(QLatin1Char('\n'));
    // The state of the run is cleared before the page device is opened again, because
    // OnSingleClicked sends a new request and its answer must not be read as part of the copy.
    m_copyTargets.clear();
    m_copyNames.clear();
    m_copyOutcomes.clear();
    m_copyQueue.clear();
    m_copyWriting = 0;
    m_awaited = 0;
    m_bCopy = false;
    stopWaitDialog();
    forgetDevice();
    if (m_pPrevDev) {
        // Read before the pointer is cleared; the item is then looked up by this id, as the list
        // may have been rebuilt during the run.
        const quint64 id = m_pPrevDev->m_ID;
        m_pPrevDev = nullptr;
        QListWidgetItem* found = nullptr;
        for (int i = 0; i < m_pListGroup->count() && !found; ++i)
            if (m_pListGroup->item(i)->data(kDeviceIdRole).toULongLong() == id)
                found = m_pListGroup->item(i);
        if (found) {
            m_pListGroup->setCurrentItem(found);
            // Goes through the click path to read the device afresh: the maps now hold the
            // source's settings, which must not stay on this device's page.
            OnSingleClicked(found);
        } else {
            m_nFunction = kPolicyFunction;
            hideWidget();
            changeBtnState();
            m_pBtnFDRefresh->hide();
            StackedWidget->setCurrentIndex(0);
        }
    }
    // Three endings: a run that broke off, one that wrote everything, and one that finished with
    // refusals, which is reported as an error too.
    if (!ok)
        Msg().error(LoadStringFromID(1565) + (report.isEmpty() ? QString() : QStringLiteral("\n") + report));
    else if (complete)
        Msg().success(LoadStringFromID(1564) + QStringLiteral("\n") + report);
    else
        Msg().error(LoadStringFromID(10321) + QStringLiteral("\n") + report);
}

// ---- functions

bool ztAlarmWidget::hasCapability(int function) const
{
    if (!m_curDev)
        return false;
    if (function < 0 || function >= ZtAiFunctions::count(onLinkage))
        return false;
    // FaceDetection and PedestrianVehicle have no flag of their own and fall to the default, which
    // counts them as supported.
    switch (ZtAiFunctions::at(onLinkage, function).kind) {
    case ZtAiFunctionKind::AttributeDetection:
        return m_curDev->m_SupportFaceAttribute;
    case ZtAiFunctionKind::Intrusion:
    case ZtAiFunctionKind::LineCrossing:
        return m_curDev->m_SupportAiPidLcd;
    case ZtAiFunctionKind::CrossCounting:
        return m_curDev->m_SupportAiCC;
    case ZtAiFunctionKind::FaceAttendance:
        return m_curDev->m_SupportFaceAttendance;
    default:
        return true;
    }
}

void ztAlarmWidget::openFunction(int function)
{
    if (!m_curDev)
        return;
    m_nFunction = function;
    changeBtnState();
    // Nothing is asked of a device without the function. Its maps are emptied instead, so the page
    // update finds no range and shows the hint with string 1147.
    if (!hasCapability(function)) {
        if (isShared(function)) {
            m_range[function].clear();
            m_values[function].clear();
            updateSharedInterface(function, QString());
            StackedWidget->setCurrentIndex(1);
        } else {
            // Attendance is the one function left here: the shared ones are handled above and the
            // policies count as supported.
            m_FARange.clear();
            m_FAData.clear();
            updateFAInterface();
            StackedWidget->setCurrentIndex(2);
        }
        return;
    }
    // The policies are read in one request. The others begin with the Range, whose answer brings
    // the allowed values, and HttpRespSlot follows up with the Get.
    const int first = function == kPolicyFunction       ? kPolicyGet
                      : function == kAttendanceFunction ? kAttendanceRange
                                                        : linkageRequest(function, RangeStep);
    startRequest(first, false);
}

void ztAlarmWidget::OnFaceDetectionChick() { openFunction(linked(ZtAiFunctionKind::FaceDetection)); }
void ztAlarmWidget::OnAttrDetectionChick() { openFunction(linked(ZtAiFunctionKind::AttributeDetection)); }
void ztAlarmWidget::OnHVDetectionChick() { openFunction(linked(ZtAiFunctionKind::PedestrianVehicle)); }
void ztAlarmWidget::OnPIDChick() { openFunction(linked(ZtAiFunctionKind::Intrusion)); }
void ztAlarmWidget::OnLCDChick() { openFunction(linked(ZtAiFunctionKind::LineCrossing)); }
void ztAlarmWidget::OnCrossCountingChick() { openFunction(linked(ZtAiFunctionKind::CrossCounting)); }
void ztAlarmWidget::OnFaceAttendanceChick() { openFunction(linked(ZtAiFunctionKind::FaceAttendance)); }

void ztAlarmWidget::changeBtnState()
{
    for (ZTFaceDevBtn* b : m_functionButtons)
        b->setSelectedEx(false, false);
    // The bounds let -1, no function open, pass with no button selected.
    if (m_nFunction >= 0 && m_nFunction < m_functionButtons.size())
        m_functionButtons.at(m_nFunction)->setSelectedEx(true, false);
}

// ---- requests

bool ztAlarmWidget::requestOf(int index, QString& path, QJsonObject& body)
{
    static const char* const ops[] = {"Range", "Get", "Set"};
    if (index < kFirstLinkage || index > kPolicyModify)
        return false;
    body = QJsonObject{{"version", "1.0"}};
    if (index <= kLastLinkage) {
        // For 15 this gives (15 - 8) / 3 + 1 = 3, the third shared function, and (15 - 8) % 3 = 1,
        // Get. f serves directly as the place in the table because the policies take place 0.
        const int f = (index - kFirstLinkage) / 3 + 1;
        const int op = (index - kFirstLinkage) % 3;
        path = ZtAiFunctions::path(ZtAiFunctions::at(onLinkage, f), ops[op]);
        // A Set replaces the whole body, version included, with one built from the stored values;
        // Range and Get just name the page type.
        if (op == 2)
            body = getJsonObject(f);
        else
            body.insert("data", QJsonObject{{"page_type", "AlarmConfig"}});
    } else if (index <= kAttendanceSet) {
        path = ZtAiFunctions::path(ZtAiFunctions::at(onLinkage, kAttendanceFunction), ops[index - kAttendanceRange]);
        if (index == kAttendanceSet)
            body = getJsonObject(kAttendanceFunction);
        else
            body.insert("data", QJsonObject());
    } else if (index == kPolicyGet) {
        path = QStringLiteral("/API/AI/FDGroup/Get");
        body.insert("data", QJsonObject{{"TypeFlags", 1}, {"DefaultVal", 0}, {"WithInternal", 0}, {"SimpleInfo", 0}});
    } else {
        path = QStringLiteral("/API/AI/FDGroup/Modify");
        body = getJsonObject(kPolicyFunction);
    }
    return true;
}

bool ztAlarmWidget::sendHttpReq(int index)
{
    // False means nothing was posted and m_awaited is unchanged, so callers have to undo their
    // flag or end the run themselves; no answer will come.
    if (!m_curDev || !m_curDev->m_pHttp)
        return false;
    qCDebug(ztDebugLog) << "sendHttpReq: " << index << "m_curDev:" << m_curDev->m_Name;
    QString path;
    QJsonObject body;
    if (!requestOf(index, path, body))
        return false;
    m_curDev->m_pHttp->postAPI(path, body, index, 20, -1);
    // One number is awaited at a time. A further request takes its place, and the answer to the
    // earlier one is then dropped by HttpRespSlot unless it bears the same number.
    m_awaited = index;
    return true;
}

void ztAlarmWidget::startRequest(int index, bool save)
{
    // A reference to the member, so clearing flag below also clears m_bSave or m_bRefresh. The
    // last test opens the wait box only while the flag stands, as the answer paths that clear it
    // also close the box.
    bool& flag = save ? m_bSave : m_bRefresh;
    flag = true;
    if (!sendHttpReq(index)) {
        // Nothing went out: no wait box that nothing would close.
        flag = false;
        return;
    }
    if (flag)
        startWaitDialog();
}

void ztAlarmWidget::startWaitDialog()
{
    m_pWaitBox->openCentred(this, mapToGlobal(QPoint(width() / 2, height() / 2)));
}

void ztAlarmWidget::stopWaitDialog()
{
    m_pWaitBox->close();
}

QString ztAlarmWidget::refusalOf(const QJsonObject& reply)
{
    return ReplyResult::refusalText(reply, LoadStringFromID(1171));
}

bool ztAlarmWidget::writeSucceeded(const QJsonObject& reply)
{
    // "success", and a "Result" code where the device adds one that reads as done.
    const QJsonObject data = reply.value("data").toObject();
    // An absent Result is accepted here, unlike in modifySucceeded, where a missing one counts as
    // not saved.
    return reply.value("result").toString() == QLatin1String("success") &&
           (!data.contains(QStringLiteral("Result")) || ReplyResult::read(data).ok());
}

void ztAlarmWidget::HttpRespSlot(int index, QJsonObject reply, int status)
{
    qCDebug(ztDebugLog) << "HttpRespSlot" << index << status;
    // Only the answer awaited, once: a late one, another page's or a second
    // copy changes nothing.
    if (index < kFirstLinkage || index > kPolicyModify || index != m_awaited)
        return;
    // 0 lies below kFirstLinkage, so until the next request no number matches. It is cleared
    // before the branches below, since some of them send the next request and set it again.
    m_awaited = 0;
    if (status != 0 || reply.isEmpty()) {
        // An HTTP error is the device's refusal, said as such; no answer,
        // or one cut short, may still have been carried out.
        const int http = reply.value(QStringLiteral("htt_status")).toInt();
        const QString unread = http >= 400 ? LoadStringFromID(10555).arg(http) : QString();
        if (m_bRefresh)
            refreshTimeOut();
        if (m_bSave) {
            m_bSave = false;
            stopWaitDialog();
            Msg().error(http >= 400 ? unread : LoadStringFromID(378));
        }
        if (m_bCopy) {
            // A target's write that was not answered is named; the others go on.
            if (!m_copyOutcomes.isEmpty() && isWrite(index)) {
                refuseWrite(index, http >= 400 ? unread : LoadStringFromID(10496));
                getNextHttp();
            } else {
                // A read that failed is the source's, and without it the copy has nothing to
                // write, so the run ends.
                copyDevRes(false);
            }
        }
        return;
    }
    const bool refused = ReplyResult::readRefused(reply);
    if (index <= kAttendanceSet) {
        // Index 24 is attendance: 24 - 23 = 1, Get. Index 13 is shared: (13 - 8) % 3 = 2, Set, of
        // function (13 - 8) / 3 + 1 = 2.
        const int op = index <= kLastLinkage ? (index - kFirstLinkage) % 3 : index - kAttendanceRange;
        const int f = index <= kLastLinkage ? (index - kFirstLinkage) / 3 + kFirstShared : kAttendanceFunction;
        if (op == 0) {
            if (f == kAttendanceFunction)
                analysisFARange(reply);
            else
                analysisRange(m_range[f], reply);
            // index + 2 is the Set of the same function: a refused Range 11 blocks write 13. The
            // Get is still sent, so the chain of the copy stays the same.
            if (m_bCopy && refused)
                m_copySkip.insert(index + 2);
            // The Range alone does not fill a page, so a Get that cannot go out ends the refresh
            // or the copy here; otherwise the wait box would stay open.
            if (!sendHttpReq(index + 1)) {
                if (m_bRefresh)
                    refreshTimeOut();
                if (m_bCopy)
                    copyDevRes(false);
            }
            return;
        }
        if (op == 1) {
            if (f == kAttendanceFunction)
                analysisFAData(reply);
            else
                analysisData(m_values[f], reply);
            if (m_bCopy) {
                // From a Get the Set is one further, 12 to 13. The next queue entry follows even
                // after a refusal.
                if (refused)
                    m_copySkip.insert(index + 1);
                getNextHttp();
                return;
            }
            m_bRefresh = false;
            if (f == kAttendanceFunction) {
                updateFAInterface();
                StackedWidget->setCurrentIndex(2);
            } else {
                updateSharedInterface(m_nFunction, QString());
                StackedWidget->setCurrentIndex(1);
            }
            stopWaitDialog();
            // A read that works says nothing; a refused one says why.
            if (refused)
                Msg().error(LoadStringFromID(1527));
            return;
        }
        writeAnswered(index, writeSucceeded(reply), reply);
        return;
    }
    if (index == kPolicyGet) {
        // The group list is read whole or not at all: a refusal code in
        // "Result" says the list is not the device's.
        const bool policyRefused = refused || !ReplyResult::readReply(reply).ok();
        // Stored before the branch, since a copy writes these rows to each target later and the
        // page is filled from them.
        analysisValue(m_policy, reply);
        if (m_bCopy) {
            if (policyRefused)
                m_copySkip.insert(kPolicyModify);
            getNextHttp();
            return;
        }
        m_bRefresh = false;
        updateInterfacedetection(m_nFunction);
        StackedWidget->setCurrentIndex(0);
        stopWaitDialog();
        if (policyRefused)
            Msg().error(LoadStringFromID(1527));
        return;
    }
    writeAnswered(index, modifySucceeded(reply), reply);
}

void ztAlarmWidget::writeAnswered(int index, bool ok, const QJsonObject& reply)
{
    if (m_bCopy) {
        // Each function of each target is written or named with its
        // reason; a refusal does not end the copy.
        if (!m_copyOutcomes.isEmpty()) {
            if (ok)
                m_copyOutcomes.last().written << writeName(index);
            else
                refuseWrite(index, refusalOf(reply));
        }
        getNextHttp();
        return;
    }
    // Saving leaves the page as it is and does not read the device again; the flag and the wait
    // box go before the message.
    m_bSave = false;
    stopWaitDialog();
    if (ok)
        Msg().success(LoadStringFromID(225));
    else
        Msg().error(refusalOf(reply));
}

// hideWidget comes before the hint is shown, because it hides the page's hint and, where there is
// a hint spacer, takes it back to zero. The refresh button stays visible, so the user can ask
// again.
void ztAlarmWidget::refreshTimeOut()
{
    m_bRefresh = false;
    stopWaitDialog();
    hideWidget();
    Msg().error(LoadStringFromID(10622).arg(m_curDev ? m_curDev->m_Name : QString()));
    if (isShared(m_nFunction)) {
        m_sharedSpacers.value(QStringLiteral("hint"))->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_pLaResHint->setText(LoadStringFromID(378));
        m_pLaResHint->show();
        StackedWidget->setCurrentIndex(1);
    } else if (m_nFunction == kAttendanceFunction) {
        m_pFAHintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_pLaFAResHint->setText(LoadStringFromID(378));
        m_pLaFAResHint->show();
        StackedWidget->setCurrentIndex(2);
    } else if (m_nFunction == kPolicyFunction) {
        m_pLaNopermission->setText(LoadStringFromID(378));
        m_pLaNopermission->show();
        StackedWidget->setCurrentIndex(0);
    }
}

// Touches the widgets of the page m_nFunction belongs to and no other; with -1 it just invalidates
// the layout. Callers that mean another page set m_nFunction first.
void ztAlarmWidget::hideWidget()
{
    if (m_nFunction == kPolicyFunction) {
        m_FDtabelView->hide();
        m_pBtnFDSave->hide();
        m_pLaNopermission->hide();
        m_pBtnFDRefresh->show();
    } else if (isShared(m_nFunction)) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_pLaChannel, m_pComboxChannel, m_pLaBuzzer, m_pComboxBuzzer,
                                                         m_pLaLatchTime, m_pComboxLatchTime, m_pLaPostRecording,
                                                         m_pComboxPostRecording, m_pLaAlarmType, m_pComboxAlarmType,
                                                         m_pLaRecordChannel, m_pCboxAll, m_pLaResHint, m_pBtnSharedSave,
                                                         m_pBtnSharedCopy, m_pBtnSharedAlarmOut})
            w->hide();
        for (ZTAlarmConfigBtn* b : m_switches)
            b->hide();
        for (QLabel* l : m_switchLabels)
            l->hide();
        for (QPushButton* b : m_recordButtons.keys())
            b->hide();
        for (QSpacerItem* s : m_sharedSpacers)
            s->changeSize(0, 0);
        m_pBtnSharedRefresh->show();
    } else if (m_nFunction == kAttendanceFunction) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_pLaEnable, m_pBtnEnable, m_pLaEmailTime, m_pTeditSendEmail,
                                                         m_pLaOnWork, m_pTeditOnWork, m_pLaOffWork, m_pTeditOffWork,
                                                         m_pLaMode, m_pComBoxMode, m_pComBoxSubMode, m_pLaWorkingDays,
                                                         m_pLaFAChannel, m_pLaGroup, m_pLaFAResHint, m_pBtnFASave})
            w->hide();
        for (QSpacerItem* s : m_FASpacers)
            s->changeSize(0, 0);
        // Includes the three select-all boxes and the ones made for days, channels and groups,
        // whatever their number.
        for (QCheckBox* b : scrollArea_FA->findChildren<QCheckBox*>())
            b->hide();
        m_pBtnFARefresh->show();
    }
    // A size given by QSpacerItem::changeSize takes effect once the layout is invalidated.
    if (layout())
        layout()->invalidate();
}

void ztAlarmWidget::setSpacer(QSpacerItem* s, bool expanding)
{
    // Expanding takes the free width to the right of the combo and pushes it to the left; zero and
    // fixed takes no room. A key without a spacer gives null and is ignored.
    if (s)
        s->changeSize(expanding ? 40 : 0, expanding ? 20 : 0,
                      expanding ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ztAlarmWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The frame's height is measured on each paint, so the table follows a resized window without
    // a resizeEvent handler.
    m_nFrameHeight = m_FDwidget->height();
    drowTable();
}

void ztAlarmWidget::drowTable()
{
    const int n = m_policy.size();
    if (n <= 0)
        return;
    const int h = tableHeight(m_nFrameHeight, n);
    // Setting a height starts a new layout and with it another paint, which comes back here.
    // Writing the limits only when they differ lets that settle instead of repeating.
    if (m_FDtabelView->minimumHeight() != h || m_FDtabelView->maximumHeight() != h) {
        m_FDtabelView->setMinimumHeight(h);
        m_FDtabelView->setMaximumHeight(h);
    }
}

// ---- shared functions: data

void ztAlarmWidget::analysisRange(RangeMap& range, const QJsonObject& reply)
{
    ZtLinkageTables::readRange(range, reply);
}

void ztAlarmWidget::analysisData(ValueMap& values, const QJsonObject& reply)
{
    ZtLinkageTables::readValues(values, reply);
}

// Builds the body of a Set from stored values, so the caller has to move the editors' content into
// them first. For a shared function the map of the whole function is handed over, channels not
// shown included.
QJsonObject ztAlarmWidget::getJsonObject(int kind)
{
    QJsonObject data;
    if (isShared(kind)) {
        data = ZtLinkageTables::setData(m_values[kind]);
    } else if (kind == kAttendanceFunction) {
        QJsonObject fa;
        for (auto it = m_FAData.begin(); it != m_FAData.end(); ++it) {
            // The types match what analysisFAData stored: a bool for enable, arrays for the three
            // lists, text for the rest.
            if (it.key() == QLatin1String("enable"))
                fa.insert(it.key(), it.value().toBool());
            else if (it.value().userType() == qMetaTypeId<QJsonArray>())
                fa.insert(it.key(), it.value().toJsonArray());
            else
                fa.insert(it.key(), it.value().toString());
        }
        data.insert("fd_atd_info", fa);
    } else {
        // policyBody already carries version and data, so it is returned as it is.
        return policyBody();
    }
    return QJsonObject{{"version", "1.0"}, {"data", data}};
}

// ---- shared functions: editor

void ztAlarmWidget::updateSharedInterface(int function, QString channel)
{
    if (!isShared(function))
        return;
    const RangeMap range = m_range[function];
    const ValueMap values = m_values[function];
    const int shown = m_nFunction;
    // hideWidget goes by m_nFunction, so the function passed in takes its place for the call and
    // the former value is put back.
    m_nFunction = function;
    hideWidget();
    m_nFunction = shown;
    if (range.isEmpty()) {
        m_pLaResHint->setText(LoadStringFromID(1147));
        m_sharedSpacers.value(QStringLiteral("hint"))->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_pLaResHint->show();
        return;
    }
    if (channel.isEmpty())
        channel = range.firstKey();
    const QMap<QString, QJsonObject> chRange = range.value(channel);
    const QMap<QString, QVariant> chValues = values.value(channel);
    // Remembered because the combo already shows the new channel when currentChannelChange runs;
    // the edits on screen still belong to this one.
    m_strCurChannel = channel;
    m_pLaChannel->show();
    m_pComboxChannel->clear();
    m_pComboxChannel->addItems(range.keys());
    m_pComboxChannel->setCurrentText(channel);
    m_pComboxChannel->show();
    setSpacer(m_sharedSpacers.value(QStringLiteral("channel")), true);
    m_pBtnSharedSave->show();
    m_pBtnSharedCopy->show();
    m_pBtnSharedAlarmOut->show();

    // Widgets appear for the settings the device lists in its range; the others stay hidden. A
    // listed setting without a stored value gets an empty one, which leaves a switch off.
    for (auto it = chRange.begin(); it != chRange.end(); ++it) {
        const QString key = it.key();
        const QVariant value = chValues.value(key);
        if (isTimeKey(key)) {
            QComboBox* combo = key == QLatin1String("buzzer")       ? m_pComboxBuzzer
                               : key == QLatin1String("latch_time") ? m_pComboxLatchTime
                                                                    : m_pComboxPostRecording;
            QLabel* label = key == QLatin1String("buzzer")       ? m_pLaBuzzer
                            : key == QLatin1String("latch_time") ? m_pLaLatchTime
                                                                 : m_pLaPostRecording;
            QStringList labels;
            // Stays 0, the first entry, when the stored value is not among the items.
            int selected = 0;
            const QJsonArray items = it.value().value("items").toArray();
            for (int i = 0; i < items.size(); ++i) {
                const QString item = textOf(items.at(i));
                labels << timeLabel(item);
                if (item == value.toString())
                    selected = i;
            }
            combo->clear();
            combo->addItems(labels);
            combo->setCurrentIndex(selected);
            label->show();
            combo->show();
            setSpacer(m_sharedSpacers.value(key), true);
        } else if (key == QLatin1String("alarm_type")) {
            m_pComboxAlarmType->clear();
            m_pComboxAlarmType->addItems({LoadStringFromID(42), LoadStringFromID(1588), LoadStringFromID(1589)});
            const QString v = value.toString();
            // The order must match saveChannelConfig, which turns entry 0 into Close, 1 into NO
            // Mask and 2 into Wear Mask.
            m_pComboxAlarmType->setCurrentIndex(v == QLatin1String("Close") ? 0 : v == QLatin1String("NO Mask") ? 1 : 2);
            m_pLaAlarmType->show();
            m_pComboxAlarmType->show();
            setSpacer(m_sharedSpacers.value(key), true);
        } else if (isSwitchKey(key)) {
            ZTAlarmConfigBtn* b = m_switches.value(key);
            b->setBtnStatus(value.toBool());
            b->show();
            m_switchLabels.value(key)->show();
        } else if (key == QLatin1String("record_channel")) {
            const QStringList checked = stringsOf(value.toJsonArray());
            // keys() returns a list of its own, so the loop does not depend on the map, whose keys
            // are dead pointers until it is emptied right after.
            for (QPushButton* b : m_recordButtons.keys())
                delete b;
            m_recordButtons.clear();
            // Reset before the buttons are made, because each setChecked(true) below runs
            // onRecordToggled, which counts it.
            m_nRecordTicked = 0;
            const QStringList items = stringsOf(it.value().value("items").toObject().value("items").toArray());
            static const QRegularExpression digits(QStringLiteral("\\d+"));
            for (int i = items.size() - 1; i >= 0; --i) {
                // The button shows the number alone, 12 for CH12, while the map keeps the full
                // name for saving.
                auto* b = new QPushButton(digits.match(items.at(i)).captured(0), scrollArea_shared);
                b->setObjectName(QStringLiteral("RecordButton"));
                b->setCheckable(true);
                b->setFixedSize(24, 24);
                m_recordButtons.insert(b, items.at(i));
                // Eight to a row: item 10 goes to row 1, column 2. Positions come from i, so
                // making them last to first does not change the order shown.
                m_BtnLayout->addWidget(b, i / 8, i % 8);
                connect(b, &QPushButton::toggled, this, &ztAlarmWidget::onRecordToggled);
                if (checked.contains(items.at(i)))
                    b->setChecked(true);
            }
            m_pCboxAll->blockSignals(true);
            // Worked out once more because a button added unticked runs no slot: with two items
            // and just the first button made ticked, select-all was ticked at 1 of 1. Signals are
            // blocked so that correcting it does not run OnCheckBoxAllChick.
            m_pCboxAll->setChecked(m_nRecordTicked == m_recordButtons.size());
            m_pCboxAll->blockSignals(false);
            m_pLaRecordChannel->show();
            m_pCboxAll->show();
            setSpacer(m_sharedSpacers.value(QStringLiteral("record_channel")), true);
        }
    }
}

void ztAlarmWidget::onRecordToggled(bool on)
{
    m_nRecordTicked += on ? 1 : -1;
    m_pCboxAll->setChecked(m_nRecordTicked == m_recordButtons.size());
}

void ztAlarmWidget::OnCheckBoxAllChick(int state)
{
    // Each button cleared lowers m_nRecordTicked through onRecordToggled, so the count is taken
    // beforehand. Clearing the box at 8 of 8 clears the buttons; when one was unticked by hand the
    // count is already 7 and the other seven stay.
    const int ticked = m_nRecordTicked;
    const int count = m_recordButtons.size();
    if (state == Qt::Checked) {
        for (QPushButton* b : m_recordButtons.keys())
            b->setChecked(true);
    } else if (state == Qt::Unchecked && ticked == count) {
        for (QPushButton* b : m_recordButtons.keys())
            b->setChecked(false);
    }
    update();
}

void ztAlarmWidget::saveChannelConfig(int function, const QString& channel)
{
    if (!isShared(function) || !m_values[function].contains(channel) ||
        m_values[function].value(channel).isEmpty())
        return;
    QMap<QString, QVariant> entry = m_values[function].value(channel);
    // Only settings already stored are rewritten, so a key the device did not send is not added.
    // Settings without a branch here, such as alarm_out, keep their value; OnSharedAlarmOutChick
    // stores that one.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("buzzer"))
            it.value() = QString::number(labelSeconds(m_pComboxBuzzer->currentText()));
        else if (key == QLatin1String("latch_time"))
            it.value() = QString::number(labelSeconds(m_pComboxLatchTime->currentText()));
        else if (key == QLatin1String("post_recording"))
            it.value() = QString::number(labelSeconds(m_pComboxPostRecording->currentText()));
        else if (key == QLatin1String("alarm_type"))
            it.value() = m_pComboxAlarmType->currentIndex() == 0   ? QStringLiteral("Close")
                         : m_pComboxAlarmType->currentIndex() == 1 ? QStringLiteral("NO Mask")
                                                                   : QStringLiteral("Wear Mask");
        else if (isSwitchKey(key))
            it.value() = m_switches.value(key)->getBtnStatus();
        else if (key == QLatin1String("record_channel")) {
            // Collects the full names kept with the ticked buttons, not the numbers they show.
            QJsonArray a;
            for (auto b = m_recordButtons.begin(); b != m_recordButtons.end(); ++b)
                if (b.key()->isChecked())
                    a.append(b.value());
            it.value() = a;
        }
    }
    m_values[function].insert(channel, entry);
}

void ztAlarmWidget::currentChannelChange(const QString& channel)
{
    // Order matters: the widgets still hold the settings of the channel being left, and
    // updateSharedInterface overwrites them.
    saveChannelConfig(m_nFunction, m_strCurChannel);
    updateSharedInterface(m_nFunction, channel);
}

void ztAlarmWidget::OnSharedSaveChick()
{
    const QString channel = m_pComboxChannel->currentText();
    if (channel.isEmpty() || !isShared(m_nFunction))
        return;
    // Only the channel shown has edits still in the widgets; the others were stored when the user
    // left them. The request then carries the function's whole map.
    saveChannelConfig(m_nFunction, channel);
    startRequest(linkageRequest(m_nFunction, SetStep), true);
}

void ztAlarmWidget::OnSharedRefreshChick()
{
    if (!isShared(m_nFunction))
        return;
    startRequest(linkageRequest(m_nFunction, RangeStep), false);
}

void ztAlarmWidget::OnSharedAlarmOutChick()
{
    const QString channel = m_pComboxChannel->currentText();
    if (channel.isEmpty() || !isShared(m_nFunction))
        return;
    // Kept because the dialog runs an event loop, during which a device that goes away can change
    // m_nFunction.
    const int function = m_nFunction;
    const QJsonObject range = m_range[function].value(channel).value(QStringLiteral("alarm_out"));
    QMap<QString, QVariant> entry = m_values[function].value(channel);
    QStringList all, ticked;
    for (const QString& s : stringsOf(range.value("items").toObject().value("items").toArray()))
        all << outputShown(s);
    for (const QString& s : stringsOf(entry.value(QStringLiteral("alarm_out")).toJsonArray()))
        ticked << outputShown(s);
    auto* chooser = new ztAlarmOutWidget(all, ticked, false);
    Dialog_Base frame(chooser, LoadStringFromID(1562), this, true, 0);
    // The choice is turned back to the device's names and kept in memory; it reaches the device
    // with the next Save. Closed otherwise, the stored outputs stay.
    if (frame.exec() == 0) {
        QJsonArray out;
        for (const QString& s : chooser->getSelectedItems())
            out.append(outputName(s));
        entry.insert(QStringLiteral("alarm_out"), out);
    }
    m_values[function].insert(channel, entry);
}

void ztAlarmWidget::OnSharedCopyChick()
{
    if (!isShared(m_nFunction))
        return;
    auto* copy = new ztAlarmCopyWidget;
    copy->setItems(m_range[m_nFunction].keys(), m_pComboxChannel->currentText(), LoadStringFromID(808));
    Dialog_Base frame(copy, LoadStringFromID(1576), this, true, 0);
    // Connected before exec, as the signal comes while the dialog runs.
    connect(copy, &ztAlarmCopyWidget::copyRequest, this, &ztAlarmWidget::copyChannels);
    frame.exec();
}

void ztAlarmWidget::copyChannels(const QString& source, const QStringList& targets)
{
    if (targets.isEmpty() || source.isEmpty() || !isShared(m_nFunction))
        return;
    // The target takes over the range as well as the values, so the choices its combos offer fit
    // what they have to show. Whole entries are replaced, alarm_out and record_channel included,
    // and nothing is sent until Save.
    for (const QString& t : targets) {
        m_range[m_nFunction].insert(t, m_range[m_nFunction].value(source));
        m_values[m_nFunction].insert(t, m_values[m_nFunction].value(source));
    }
    updateSharedInterface(m_nFunction, m_pComboxChannel->currentText());
}

// ---- face attendance

QStringList ztAlarmWidget::allowed(const QString& key) const
{
    // The choices sit two levels deep, items within items; a key that is missing gives an empty
    // list.
    return stringsOf(m_FARange.value(key).value("items").toObject().value("items").toArray());
}

QList<QCheckBox*> ztAlarmWidget::faBoxes() const
{
    // Direct children only: days, channels, groups and the three select-all boxes in one list.
    // Callers sort out their own by text.
    return scrollArea_FA->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
}

void ztAlarmWidget::analysisFARange(const QJsonObject& reply)
{
    // An empty reply keeps the former range, while an answer without the expected members empties
    // it, and the page then shows the hint.
    if (reply.isEmpty())
        return;
    m_FARange.clear();
    const QJsonObject items = reply.value("data").toObject().value("fd_atd_info").toObject().value("items").toObject();
    for (auto it = items.begin(); it != items.end(); ++it)
        m_FARange.insert(it.key(), it.value().toObject());
}

void ztAlarmWidget::analysisFAData(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_FAData.clear();
    const QJsonObject info = reply.value("data").toObject().value("fd_atd_info").toObject();
    // Keys outside these branches are dropped and so not sent back by a Set. The stored types
    // steer getJsonObject later.
    for (auto it = info.begin(); it != info.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("enable"))
            m_FAData.insert(key, it.value().toBool());
        else if (key == QLatin1String("working_days") || key == QLatin1String("channel") || key == QLatin1String("group"))
            m_FAData.insert(key, it.value().toArray());
        else if (key == QLatin1String("mode") || key == QLatin1String("mode_week") ||
                 key == QLatin1String("mode_month_day") || key == QLatin1String("send_email") ||
                 key == QLatin1String("on_duty_time") || key == QLatin1String("off_duty_time"))
            m_FAData.insert(key, textOf(it.value()));
    }
}

void ztAlarmWidget::updateFAInterface()
{
    if (m_nFunction != kAttendanceFunction)
        return;
    hideWidget();
    if (m_FARange.isEmpty()) {
        m_pLaFAResHint->setText(LoadStringFromID(1147));
        m_pFAHintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_pLaFAResHint->show();
        return;
    }
    m_pBtnFASave->show();
    const QString all = LoadStringFromID(14);
    // The boxes of the last fill are deleted; the three select-all boxes survive because they
    // carry string 14, so no day, channel or group may be labelled with the same text.
    for (QCheckBox* b : faBoxes())
        if (b->text() != all)
            delete b;
    for (auto it = m_FARange.begin(); it != m_FARange.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("mode")) {
            const QString mode = m_FAData.value(key).toString();
            const int text = mode == QLatin1String("Day") ? 999 : mode == QLatin1String("Week") ? 1001
                             : mode == QLatin1String("Month")                                 ? 1002
                                                                                              : 0;
            // An unknown or missing mode gives 0 and leaves the combo as it was.
            if (text)
                m_pComBoxMode->setCurrentText(LoadStringFromID(text));
            m_pLaMode->show();
            m_pComBoxMode->show();
            // Called directly, since setCurrentText emits nothing when the mode is unchanged and
            // the sub-mode would keep its old list.
            currentModeChange(m_pComBoxMode->currentText());
        } else if (key == QLatin1String("send_email") || key == QLatin1String("on_duty_time") ||
                   key == QLatin1String("off_duty_time")) {
            QLabel* l = key == QLatin1String("send_email") ? m_pLaEmailTime : key == QLatin1String("on_duty_time") ? m_pLaOnWork : m_pLaOffWork;
            QTimeEdit* t = key == QLatin1String("send_email")     ? m_pTeditSendEmail
                           : key == QLatin1String("on_duty_time") ? m_pTeditOnWork
                                                                  : m_pTeditOffWork;
            l->show();
            const QTime time = QTime::fromString(m_FAData.value(key).toString(), QStringLiteral("HH:mm:ss"));
            // A time that does not parse leaves the field's former value.
            if (time.isValid())
                t->setTime(time);
            t->show();
        } else if (key == QLatin1String("working_days")) {
            // Zeroed before the boxes exist: each setChecked(true) counts itself through
            // onDayState.
            m_nDays = 0;
            const QStringList days = stringsOf(m_FAData.value(key).toJsonArray());
            // Sunday first and Monday last, each put in front of the others, so the row reads
            // Monday to Sunday.
            for (int text : {1325, 1331, 1330, 1329, 1328, 1327, 1326}) {
                auto* b = new QCheckBox(LoadStringFromID(text), scrollArea_FA);
                b->setTristate(false);
                m_DaysLayout->insertWidget(0, b);
                connect(b, &QCheckBox::stateChanged, this, &ztAlarmWidget::onDayState);
                if (days.contains(m_dayMap.value(b->text())))
                    b->setChecked(true);
            }
            m_pCboxAllDays->blockSignals(true);
            // Set with signals blocked: the box follows the count here, and its slot must not tick
            // or clear the days in turn.
            m_pCboxAllDays->setChecked(m_nDays == allowed(key).size());
            m_pCboxAllDays->blockSignals(false);
            m_pLaWorkingDays->show();
            m_pCboxAllDays->show();
        } else if (key == QLatin1String("channel")) {
            m_nChannels = 0;
            const QStringList ticked = stringsOf(m_FAData.value(key).toJsonArray());
            const QStringList values = allowed(key);
            for (int i = values.size() - 1; i >= 0; --i) {
                auto* b = new QCheckBox(channelName(values.at(i)), scrollArea_FA);
                b->setTristate(false);
                m_ChannelLayout->addWidget(b, i / 8, i % 8);
                connect(b, &QCheckBox::stateChanged, this, &ztAlarmWidget::onChannelState);
                if (ticked.contains(values.at(i)))
                    b->setChecked(true);
            }
            m_pCboxAllChannel->blockSignals(true);
            m_pCboxAllChannel->setChecked(m_nChannels == values.size());
            m_pCboxAllChannel->blockSignals(false);
            m_pLaFAChannel->show();
            m_pCboxAllChannel->show();
        } else if (key == QLatin1String("group")) {
            m_nGroups = 0;
            const QStringList ticked = stringsOf(m_FAData.value(key).toJsonArray());
            const QStringList values = allowed(key);
            for (int i = values.size() - 1; i >= 0; --i) {
                auto* b = new QCheckBox(values.at(i), scrollArea_FA);
                b->setTristate(false);
                m_GroupLayout->insertWidget(0, b);
                connect(b, &QCheckBox::stateChanged, this, &ztAlarmWidget::onGroupState);
                if (ticked.contains(values.at(i))) {
                    b->setChecked(true);
                } else if (values.at(i) == QLatin1String("3")) {
                    // Group 3 cannot be ticked by the user when the device left it out, so it is
                    // counted as if ticked. With groups 1, 2 and 3 and the first two ticked this
                    // gives 3 of 3, and select-all shows ticked.
                    ++m_nGroups;
                    b->setEnabled(false);
                }
            }
            m_pCboxAllGroup->blockSignals(true);
            m_pCboxAllGroup->setChecked(m_nGroups == values.size());
            m_pCboxAllGroup->blockSignals(false);
            m_pLaGroup->show();
            m_pCboxAllGroup->show();
        }
    }
    for (QCheckBox* b : faBoxes())
        if (b->text() != all || b == m_pCboxAllDays || b == m_pCboxAllChannel || b == m_pCboxAllGroup)
            if (b->text() != all)
                b->show();
    m_pLaEnable->show();
    m_pBtnEnable->show();
    m_pBtnEnable->setBtnStatus(m_FAData.value(QStringLiteral("enable")).toBool());
}

void ztAlarmWidget::onDayState(int state)
{
    m_nDays += state == Qt::Checked ? 1 : state == Qt::Unchecked ? -1 : 0;
    // The count is compared with the number of values the device allows, not with the boxes made.
    m_pCboxAllDays->setChecked(m_nDays == allowed(QStringLiteral("working_days")).size());
}

void ztAlarmWidget::onChannelState(int state)
{
    m_nChannels += state == Qt::Checked ? 1 : state == Qt::Unchecked ? -1 : 0;
    m_pCboxAllChannel->setChecked(m_nChannels == allowed(QStringLiteral("channel")).size());
}

void ztAlarmWidget::onGroupState(int state)
{
    m_nGroups += state == Qt::Checked ? 1 : state == Qt::Unchecked ? -1 : 0;
    m_pCboxAllGroup->setChecked(m_nGroups == allowed(QStringLiteral("group")).size());
}

void ztAlarmWidget::OnCBoxAllDaysChick(int state)
{
    // Same rule as for the record buttons: the count from before the loop tells a cleared
    // select-all, 7 of 7, from a single day unticked by hand, 6 of 7, where the other days stay.
    const int counted = m_nDays;
    for (QCheckBox* b : faBoxes()) {
        // Keeps to the day boxes, whose texts are the keys of m_dayMap; the other boxes are passed
        // over.
        if (!m_dayMap.contains(b->text()))
            continue;
        if (state == Qt::Checked)
            b->setChecked(true);
        else if (state == Qt::Unchecked && counted == m_dayMap.size())
            b->setChecked(false);
    }
}

void ztAlarmWidget::OnCBoxAllChannelChick(int state)
{
    const int counted = m_nChannels;
    const QStringList values = allowed(QStringLiteral("channel"));
    for (QCheckBox* b : faBoxes()) {
        // The box shows the channel's name in the language, so it is turned back to the device's
        // key before it is looked up.
        if (b == m_pCboxAllChannel || !values.contains(channelKey(b->text())))
            continue;
        if (state == Qt::Checked)
            b->setChecked(true);
        else if (state == Qt::Unchecked && counted == values.size())
            b->setChecked(false);
    }
}

void ztAlarmWidget::OnCBoxAllGroupChick(int state)
{
    const int counted = m_nGroups;
    const QStringList values = allowed(QStringLiteral("group"));
    for (QCheckBox* b : faBoxes()) {
        // Disabled boxes are passed over, which leaves group 3 as the device set it. It still has
        // its place in m_nGroups, so the count can reach the full number.
        if (b == m_pCboxAllGroup || !b->isEnabled() || !values.contains(b->text()))
            continue;
        if (state == Qt::Checked)
            b->setChecked(true);
        else if (state == Qt::Unchecked && counted == values.size())
            b->setChecked(false);
    }
}

void ztAlarmWidget::setFAWidgetStatus(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTeditSendEmail, m_pTeditOnWork, m_pTeditOffWork, m_pComBoxMode,
                                                     m_pComBoxSubMode})
        w->setEnabled(on);
    // This takes in the select-all boxes too. Group 3 stays disabled even when the switch is on.
    for (QCheckBox* b : faBoxes())
        b->setEnabled(on && b->text() != QLatin1String("3"));
}

void ztAlarmWidget::currentModeChange(const QString& text)
{
    QStringList week;
    for (int t : {1326, 1327, 1328, 1329, 1330, 1331, 1325})
        week << LoadStringFromID(t);
    // Unlike the lists read by allowed, the days of the month sit directly in items.
    const QStringList month = stringsOf(m_FARange.value(QStringLiteral("mode_month_day")).value("items").toArray());
    if (text == LoadStringFromID(999)) {
        m_pComBoxSubMode->hide();
    } else if (text == LoadStringFromID(1001)) {
        // Read before the combo is refilled: addItems selects the first entry, and
        // currentSubModeChange then stores Mon. in m_FAData. With Wed. read beforehand,
        // setCurrentText at the end selects it and so stores it again.
        const QString w = m_FAData.value(QStringLiteral("mode_week")).toString();
        static const char* const names[] = {"Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat."};
        // Sunday is the fallback. Wed. is names[2] and gives 1326 + 2 = 1328, so the strings 1326
        // to 1331 must follow the order of names.
        int chosen = 1325;
        for (int i = 0; i < 6; ++i)
            if (w == QLatin1String(names[i]))
                chosen = 1326 + i;
        m_pComBoxSubMode->clear();
        m_pComBoxSubMode->addItems(week);
        m_pComBoxSubMode->show();
        m_pComBoxSubMode->setCurrentText(LoadStringFromID(chosen));
    } else if (text == LoadStringFromID(1002)) {
        // Taken out first for the same reason as the week day: refilling stores the first day of
        // the list.
        const QString day = m_FAData.value(QStringLiteral("mode_month_day")).toString();
        m_pComBoxSubMode->clear();
        m_pComBoxSubMode->addItems(month);
        m_pComBoxSubMode->show();
        m_pComBoxSubMode->setCurrentText(day);
    }
}

void ztAlarmWidget::currentSubModeChange(const QString& text)
{
    // clear() empties the combo's text; without this test the stored day would be overwritten on
    // each refill.
    if (text.isEmpty())
        return;
    if (m_pComBoxMode->currentText() == LoadStringFromID(1001)) {
        const QString v = m_dayMap.value(text);
        m_FAData.insert(QStringLiteral("mode_week"), v.isEmpty() ? QStringLiteral("Sun.") : v);
    } else if (m_pComBoxMode->currentText() == LoadStringFromID(1002)) {
        m_FAData.insert(QStringLiteral("mode_month_day"), text);
    }
}

void ztAlarmWidget::saveFAConfig()
{
    if (m_nFunction != kAttendanceFunction)
        return;
    // With the switch off every box is disabled: the lists stay as last read.
    const bool on = m_pBtnEnable->getBtnStatus();
    // Walks the keys the device sent, so none is added. mode_week and mode_month_day have no
    // branch because currentSubModeChange stores them as soon as they change.
    for (auto it = m_FAData.begin(); it != m_FAData.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("enable")) {
            it.value() = on;
        } else if (key == QLatin1String("mode")) {
            const QString t = m_pComBoxMode->currentText();
            it.value() = t == LoadStringFromID(999)    ? QStringLiteral("Day")
                         : t == LoadStringFromID(1001) ? QStringLiteral("Week")
                                                       : QStringLiteral("Month");
        } else if (key == QLatin1String("send_email")) {
            // The field's text is in its display format HH:mm:ss, the one updateFAInterface
            // parses.
            it.value() = m_pTeditSendEmail->text();
        } else if (key == QLatin1String("on_duty_time")) {
            it.value() = m_pTeditOnWork->text();
        } else if (key == QLatin1String("off_duty_time")) {
            it.value() = m_pTeditOffWork->text();
        } else if (on && (key == QLatin1String("working_days") || key == QLatin1String("channel") ||
                          key == QLatin1String("group"))) {
            const QStringList values = allowed(key);
            const QString channelWord = LoadStringFromID(1573);
            QJsonArray out;
            // The list as stored, taken before it is replaced, to tell whether the device had
            // group 3.
            const QStringList read = stringsOf(it.value().toJsonArray());
            for (QCheckBox* b : faBoxes()) {
                // Group "3" is never the operator's to change: it goes back
                // as the device listed it.
                if (key == QLatin1String("group") && b->text() == QLatin1String("3") && !b->isEnabled()) {
                    if (read.contains(b->text()) && values.contains(b->text()))
                        out.append(b->text());
                    continue;
                }
                if (!b->isEnabled() || !b->isChecked())
                    continue;
                QString v = b->text();
                // Boxes of all three lists pass through here for each key. Their text is turned
                // into the device's spelling and kept only when the key allows it: for channel,
                // the channel word followed by 3 becomes CH3, while a select-all box finds no
                // match and drops out.
                if (v.contains(channelWord))
                    v.replace(channelWord, QStringLiteral("CH"));
                else if (key == QLatin1String("working_days"))
                    v = m_dayMap.value(v);
                if (values.contains(v))
                    out.append(v);
            }
            it.value() = out;
        }
    }
}

// ---- face detection: the face groups' alarm policies

void ztAlarmWidget::analysisValue(PolicyRows& rows, const QJsonObject& reply)
{
    // Cleared first, so a reply without groups leaves no rows and the page shows its hint.
    rows.clear();
    const QJsonArray groups = reply.value("data").toObject().value("Group").toArray();
    for (int i = 0; i < groups.size(); ++i) {
        const QJsonObject g = groups.at(i).toObject();
        QMap<QString, QVariant> row;
        // Members the page does not edit go back as they came.
        for (auto m = g.begin(); m != g.end(); ++m)
            row.insert(m.key(), QVariant::fromValue(m.value()));
        // These seven overwrite the raw values just stored with plain ints, 0 where the member is
        // missing. policyBody later goes by the stored type to see which members are ints and
        // which go back raw.
        for (const char* k : {"Id", "Policy", "DetectType", "Similarity", "CanDel", "Enabled", "EnableAlarm"})
            row.insert(QLatin1String(k), g.value(QLatin1String(k)).toInt());
        row.insert(QStringLiteral("Name"), g.value("Name").toString());
        row.insert(QStringLiteral("PolicyConfigs"), g.value("PolicyConfigs").toArray());
        row.insert(QStringLiteral("EnableChnAlarm"), g.value("EnableChnAlarm").toArray());
        row.insert(QStringLiteral("AlarmOut"), g.value("AlarmOut").toObject());
        // The key is the row number from 0, so lastKey is the last row for paintEditor.
        rows.insert(i, row);
    }
}

void ztAlarmWidget::updateInterfacedetection(int function)
{
    if (function != 0)
        return;
    m_FDtabelView->hide();
    m_pBtnFDSave->hide();
    m_pLaNopermission->hide();
    m_pBtnFDRefresh->show();
    if (m_policy.isEmpty()) {
        m_pLaNopermission->setText(LoadStringFromID(1147));
        m_pLaNopermission->show();
        return;
    }
    // The model gets the rows before paintEditor, which opens editors on its indexes and stops at
    // its rowCount.
    m_pFDModel->setAlarmInfo(m_policy);
    paintEditor(m_policy.lastKey());
    m_FDtabelView->show();
    m_pBtnFDSave->show();
    drowTable();
}

bool ztAlarmWidget::modifySucceeded(const QJsonObject& reply)
{
    // A refusal in "result" is a refusal whatever "Result" says.
    const QJsonValue result = reply.value("result");
    // A result that is missing or not a string is passed over, and Result alone decides.
    if (result.isString() && result.toString() != QLatin1String("success"))
        return false;
    // A scalar code, a failing entry, a missing or unreadable "Result": not saved.
    return ReplyResult::read(reply.value("data").toObject()).ok();
}

void ztAlarmWidget::paintEditor(int lastRow)
{
    for (int row = 0; row <= lastRow && row < m_pFDModel->rowCount(); ++row) {
        // Name, alarm switch and similarity can be edited in each row; the policy combo starts
        // with row 3, matching the delegate, where a press on the status icon changes nothing
        // above that row.
        for (int column : {1, 2, 4})
            m_FDtabelView->openPersistentEditor(m_pFDModel->index(row, column));
        if (row >= 3)
            m_FDtabelView->openPersistentEditor(m_pFDModel->index(row, 3));
    }
}

QJsonObject ztAlarmWidget::policyBody() const
{
    // A copy writes what the source answered, not what the table shows.
    const PolicyRows& rows = m_bCopy ? m_policy : m_pFDModel->rows();
    QJsonArray groups;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        QJsonObject g;
        // Each member goes back in the JSON type it is stored for. A value still held as
        // QJsonValue is one analysisValue kept raw, and toInt would lose text or objects in it.
        for (auto k = it.value().begin(); k != it.value().end(); ++k) {
            const QString& key = k.key();
            if (key == QLatin1String("Name"))
                g.insert(key, k.value().toString());
            else if (key == QLatin1String("PolicyConfigs") || key == QLatin1String("EnableChnAlarm"))
                g.insert(key, k.value().toJsonArray());
            else if (key == QLatin1String("AlarmOut"))
                g.insert(key, k.value().toJsonObject());
            else if (k.value().userType() == qMetaTypeId<QJsonValue>())
                g.insert(key, k.value().toJsonValue());
            else
                g.insert(key, k.value().toInt());
        }
        groups.append(g);
    }
    return QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"Group", groups}}}};
}
