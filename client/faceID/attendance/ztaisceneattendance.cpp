#include "ztaisceneattendance.h"
#include "ztattendancereplies.h"
#include "facerequests.h"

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
#include "ztaisceneattendancedata.h"
#include "ztaiscenescreen.h"
#include "ztaiscenewidgetshow.h"
#include "ztalarmoutwidget.h"
#include "ztappsettings.h"
#include "ztattendanceconfigtable.h"
#include "ztattendancetablemodel.h"
#include "ztattentdancescenetable.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztdebuglog.h"
#include "ztequipmentmodel.h"
#include "ztselectdevicelabel.h"
#include "zttimescale.h"
#include "zttreemodel.h"
#include "ztvideoscreenlayout.h"

#include <QElapsedTimer>
#include "ztjsontext.h"

#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPair>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int kPage = 50;
constexpr int kFaceIndex = ZtFaceRequests::AttendancePages.index;
constexpr int kNoDevice = 1846;
constexpr int kOffline = 1310;
constexpr qint64 kStepWatchdogMs = 30000;
// How long one slice of a cycle's end may hold the event loop.
constexpr qint64 kBuildSliceNs = 500000;
// New cards shown a turn: their first paint comes with each turn.
constexpr int kCardsPerTurn = 2;
// Pushed faces that wait for the board at most; more are left out and counted.
constexpr int kMaxQueuedPushes = 2000;
constexpr int kPushesDroppedText = 10525;
constexpr int kBoardDropNoticeMs = 60000;
constexpr int kBoardNotWholeCountText = 10605;
constexpr int kBoardNotWholeIdsText = 10606;

const char kGetFaceIds[] = "Attendance_GetAddedFacesId_VMS";
const char kSearch[] = "Attendance_SearchSnapedFaces_VMS";
const char kSnaps[] = "Attendance_GetSnapedFaces_VMS";
const char kFaces[] = "Attendance_GetAddedFacesById_VMS";
const char kNewFaces[] = "Attendance_NewGetAddedFacesById_VMS";

QString png(const char* name)
{
    return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("png"));
}

void setIcon(QPushButton* b, const char* name, int size)
{
    b->setIcon(QIcon(png(name)));
    b->setIconSize(QSize(size, size));
}

// Margins where -1 keeps the layout's own value for that side.
void setSomeMargins(QLayout* layout, int left, int top, int right, int bottom)
{
    int l, t, r, b;
    layout->getContentsMargins(&l, &t, &r, &b);
    layout->setContentsMargins(left < 0 ? l : left, top < 0 ? t : top, right < 0 ? r : right, bottom < 0 ? b : bottom);
}

QString joinIds(const QList<qint64>& ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char('-'));
}

bool loggedIn(const DeviceIteminfo* d)
{
    return d && d->isOnlineDev();
}

// The device's groups the board offers: all but id 4 and "Stranger".
bool offeredGroup(qint64 id, const QJsonObject& group)
{
    return id != 4 && group.value(QStringLiteral("Name")).toString() != QLatin1String("Stranger");
}

} // namespace

struct ztAISceneAttendance::CardBuild {
    // The inputs as the build started.
    QJsonArray allIds;
    QList<QPair<qint64, QJsonArray>> groups;
    QList<QJsonObject> faces;
    QList<qint64> persons;
    int allAt = 0, group = 0, groupAt = 0, faceAt = 0, personAt = 0;
    // What it has made so far.
    QSet<qint64> theme;
    QHash<qint64, QSet<qint64>> members;
    QHash<qint64, QJsonObject> records;
    QSet<qint64> counted;
    QHash<qint64, int> groupPresent;
    int present = 0;
    QList<AttendancePicInfo*> cards;
    QHash<qint64, AttendancePicInfo*> cardOf;
    // Persons whose faces were pushed meanwhile.
    QSet<qint64> touched;
    bool sorted = false;
    int decodedAt = 0;
    int stagedAt = 0;

    ~CardBuild() { qDeleteAll(cards); }
    // Whether the per-entry steps are done: each step after them is one of
    // its own turn (a sort, a card frame, a picture, the end).
    bool pastTables() const
    {
        return allAt >= allIds.size() && group >= groups.size() && faceAt >= faces.size() &&
               personAt >= persons.size();
    }
    // Empties its largest table left (thousands of entries each, too many to
    // free in one turn with the rest); false when nothing is left.
    bool shrink()
    {
        auto drop = [](auto& table) {
            if (table.isEmpty())
                return false;
            std::decay_t<decltype(table)>().swap(table);
            return true;
        };
        return drop(records) || drop(cardOf) || drop(counted) || drop(theme) || drop(members) || drop(faces) ||
               drop(persons) || drop(touched) || drop(groupPresent);
    }
};

ztAISceneAttendance::ztAISceneAttendance(QWidget* parent) : QWidget(parent)
{
    CreateWidget();
    init();
    CreateConnect();
}

ztAISceneAttendance::~ztAISceneAttendance()
{
    qDeleteAll(m_mapAttendanceObj);
    qDeleteAll(m_cycleObj);
    qDeleteAll(m_retiredObjs);
    qDeleteAll(m_mapGroupData);
    qDeleteAll(m_listPicInfo);
    qDeleteAll(m_retiredCards);
}

void ztAISceneAttendance::CreateWidget()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ztAISceneAttendance"));
    resize(1124, 743);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_6"));
    auto* halves = new QHBoxLayout;
    halves->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->addLayout(halves, 0, 0);
    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout"));
    left->setSpacing(9);
    halves->addLayout(left, 1);

    auto* header = new QHBoxLayout;
    header->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLabCustomName = new ztSelectDeviceLabel(this);
    m_pLabCustomName->setObjectName(QStringLiteral("m_pLabCustomName"));
    m_pLabStatus = new QLabel(this);
    m_pLabStatus->setObjectName(QStringLiteral("m_pLabStatus"));
    header->addWidget(m_pLabCustomName);
    header->addWidget(m_pLabStatus);
    header->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto makeButton = [this](const char* name, bool fixed) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        if (fixed)
            b->setFixedSize(40, 40);
        else
            b->setMinimumSize(40, 40);
        b->setIconSize(QSize(40, 40));
        return b;
    };
    m_pBtnRefresh = makeButton("m_pBtnRefresh", false);
    m_pBtnSearch = makeButton("m_pBtnSearch", false);
    m_pBtnSetup = makeButton("m_pBtnSetup", false);
    header->addWidget(m_pBtnRefresh);
    header->addWidget(m_pBtnSearch);
    header->addWidget(m_pBtnSetup);
    left->addLayout(header);

    auto* clock = new QGridLayout;
    clock->setObjectName(QStringLiteral("gridLayout"));
    clock->setSpacing(0);
    m_pLabTime = new QLabel(this);
    m_pLabTime->setObjectName(QStringLiteral("m_pLabTime"));
    m_pLabDate = new QLabel(this);
    m_pLabDate->setObjectName(QStringLiteral("m_pLabDate"));
    m_pLabWeek = new QLabel(this);
    m_pLabWeek->setObjectName(QStringLiteral("m_pLabWeek"));
    clock->addWidget(m_pLabTime, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    clock->addWidget(m_pLabDate, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    clock->addWidget(m_pLabWeek, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    clock->addItem(new QSpacerItem(198, 25, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2, 2, 1);
    m_pWidAllGroupdata = new ztAIsceneAttendancedata(this, QString());
    m_pWidAllGroupdata->setObjectName(QStringLiteral("m_pWidAllGroupdata"));
    clock->addWidget(m_pWidAllGroupdata, 0, 3, 2, 1);
    left->addLayout(clock);

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto* video = new QGridLayout(widget);
    video->setObjectName(QStringLiteral("gridLayout_2"));
    video->setVerticalSpacing(0);
    setSomeMargins(video, -1, 16, -1, 9);
    m_pWidPreview = new ztAISceneScreen(widget);
    m_pWidPreview->setObjectName(QStringLiteral("m_pWidPreview"));
    m_pWidPreview->setMinimumSize(0, 0);
    video->addWidget(m_pWidPreview, 0, 0);
    video->setRowStretch(0, 1);
    auto* videoButtons = new QHBoxLayout;
    videoButtons->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_pBtnRayout1 = makeButton("m_pBtnRayout1", false);
    m_pBtnRayout4 = makeButton("m_pBtnRayout4", false);
    m_pBtnSelectChn = makeButton("m_pBtnSelectChn", true);
    for (QPushButton* b : {m_pBtnRayout1, m_pBtnRayout4, m_pBtnSelectChn}) {
        b->setParent(widget);
        videoButtons->addWidget(b);
    }
    videoButtons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    video->addLayout(videoButtons, 1, 0);
    left->addWidget(widget, 5);

    widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    auto* groups = new QVBoxLayout(widget_2);
    groups->setObjectName(QStringLiteral("verticalLayout_2"));
    groups->setSpacing(0);
    setSomeMargins(groups, -1, 13, -1, 0);
    m_pWidGroup = new ztAISceneWidgetShow(widget_2);
    m_pWidGroup->setObjectName(QStringLiteral("m_pWidGroup"));
    groups->addWidget(m_pWidGroup, 1);
    auto* groupRow = new QHBoxLayout;
    groupRow->setObjectName(QStringLiteral("horizontalLayout_7"));
    auto* groupPaging = new QHBoxLayout;
    groupPaging->setObjectName(QStringLiteral("horizontalLayout_8"));
    groupPaging->setSpacing(3);
    auto makeArrow = [](QWidget* parent, const char* name, int size) {
        auto* b = new SSToolButton(parent, false);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(size, size);
        b->setIconSize(QSize(size, size));
        return b;
    };
    m_pBtnPrve_3 = makeArrow(widget_2, "m_pBtnPrve_3", 40);
    m_pBtnNext_3 = makeArrow(widget_2, "m_pBtnNext_3", 40);
    m_pBtnSelectGro = makeButton("m_pBtnSelectGro", true);
    m_pBtnSelectGro->setParent(widget_2);
    groupPaging->addWidget(m_pBtnPrve_3);
    groupPaging->addWidget(m_pBtnNext_3);
    groupPaging->addWidget(m_pBtnSelectGro);
    groupRow->addLayout(groupPaging);
    groupRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    groups->addLayout(groupRow);
    left->addWidget(widget_2, 3);

    widget_3 = new QWidget(this);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    auto* right = new QGridLayout(widget_3);
    right->setObjectName(QStringLiteral("gridLayout_5"));
    setSomeMargins(right, 30, -1, -1, 0);
    m_pWidFaceShow = new ztAISceneWidgetShow(widget_3);
    m_pWidFaceShow->setObjectName(QStringLiteral("m_pWidFaceShow"));
    right->addWidget(m_pWidFaceShow, 0, 0);
    right->setRowStretch(0, 1);
    auto* cardRow = new QHBoxLayout;
    cardRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    auto* cardPaging = new QHBoxLayout;
    cardPaging->setObjectName(QStringLiteral("horizontalLayout_5"));
    cardPaging->setSpacing(3);
    m_pBtnPrve_2 = makeArrow(widget_3, "m_pBtnPrve_2", 48);
    m_pEditPage_2 = new QLineEdit(widget_3);
    m_pEditPage_2->setObjectName(QStringLiteral("m_pEditPage_2"));
    m_pEditPage_2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pEditPage_2->setFixedWidth(36);
    m_pEditPage_2->setMinimumHeight(32);
    m_pEditPage_2->setMaxLength(3);
    m_pLabPage_2 = new QLabel(widget_3);
    m_pLabPage_2->setObjectName(QStringLiteral("m_pLabPage_2"));
    m_pBtnNext_2 = makeArrow(widget_3, "m_pBtnNext_2", 48);
    cardPaging->addWidget(m_pBtnPrve_2);
    cardPaging->addWidget(m_pEditPage_2);
    cardPaging->addWidget(m_pLabPage_2);
    cardPaging->addWidget(m_pBtnNext_2);
    cardRow->addLayout(cardPaging);
    cardRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    right->addLayout(cardRow, 1, 0);
    halves->addWidget(widget_3, 1);
}

void ztAISceneAttendance::init()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QString::fromLatin1(byLook("#f0f0f0", "#ffffff", "#182028"))));
    setPalette(pal);
    setAutoFillBackground(true);
    const QString plain = QString::fromLatin1(byLook("background-color: #f0f0f0; border:none",
                                                     "background-color: #ffffff; border:none",
                                                     "background-color: #182028; border:none"));
    for (QPushButton* b : {m_pBtnRayout1, m_pBtnRayout4, m_pBtnSearch, m_pBtnSetup, m_pBtnRefresh, m_pBtnSelectChn})
        b->setStyleSheet(plain);
    m_pBtnSelectGro->setStyleSheet(QString::fromLatin1(byLook("background-color: #2c3742; border:none",
                                                              "background-color: #D3E5DA; border:none",
                                                              "background-color: #2c3742; border:none")));
    m_pEditPage_2->setStyleSheet(QString::fromLatin1(
        byLook("background-color: #2b3741; font-size: 12px; color:#ffffff;",
               "background-color: #D3E5DA; font-size: 12px; color:#00b450;",
               "background-color: #2b3741; font-size: 12px; color:#ffffff;")));
    m_pLabTime->setStyleSheet(QString::fromLatin1(
        byLook("font-size: 50px; color:#fa4616;", "font-size: 50px; color:#00b450;", "font-size: 50px; color:#0f4cb2;")));
    m_pLabDate->setStyleSheet(QString::fromLatin1(
        byLook("font-size: 25px; color:#fa4616;", "font-size: 25px; color:#00b450;", "font-size: 25px; color:#0f4cb2;")));
    m_pLabWeek->setStyleSheet(QString::fromLatin1(
        byLook("font-size: 20px; color:#fa4616;", "font-size: 20px; color:#00b450;", "font-size: 25px; color:#0f4cb2;")));
    m_pLabCustomName->setStyleSheet(QString::fromLatin1(
        byLook("font-size: 30px; color:#878787;", "font-size: 30px; color:#00b450;", "font-size: 30px; color:#ffffff;")));
    m_pLabPage_2->setStyleSheet(QString::fromLatin1(
        byLook("font-size: 12px; color:#000000", "font-size: 12px; color:#00b450;", "font-size: 12px; color:#ffffff;")));
    reserveClockWidths();

    setIcon(m_pBtnSearch, "faceID/attendance_statistic_on", 40);
    setIcon(m_pBtnSetup, "faceID/attendance_setup_on", 40);
    setIcon(m_pBtnSelectGro, "faceID/attendance_group", 40);
    setIcon(m_pBtnSelectChn, "faceID/attendance_channel", 40);
    setIcon(m_pBtnRefresh, "faceID/attendance_refresh", 40);
    setLayoutIcons();
    const QString back = ResFun::GetPngResUrlByName(QStringLiteral("preview/action_back"), true, QStringLiteral("svg"));
    const QString forward =
        ResFun::GetPngResUrlByName(QStringLiteral("preview/action_forward"), true, QStringLiteral("svg"));
    m_pBtnPrve_2->setBorderImage(back, 3, 48, 6, 0);
    m_pBtnPrve_3->setBorderImage(back, 3, 48, 6, 0);
    m_pBtnNext_2->setBorderImage(forward, 3, 48, 6, 0);
    m_pBtnNext_3->setBorderImage(forward, 3, 48, 6, 0);
    m_pBtnPrve_2->setToolTip(LoadStringFromID(1052));
    m_pBtnNext_2->setToolTip(LoadStringFromID(1053));

    m_pWidPreview->setIsAtten(true);
    if (ZTVideoScreenLayoutManager* layouts = ZTVideoScreenLayoutManager::instance())
        if (ZTVideoScreenLayout* four = layouts->getLayout(1))
            m_pWidPreview->setLayout(*four);

    m_pClockTimer = new QTimer(this);
    m_pClockTimer->start(1000);
    m_pFaceInfoTimer = new QTimer(this);
    m_pFaceInfoTimer->setInterval(int(ZtTimeScale::ms(5000)));
    m_pStepWatchdog = new QTimer(this);
    m_pStepWatchdog->setSingleShot(true);
    m_pStepWatchdog->setInterval(int(ZtTimeScale::ms(kStepWatchdogMs)));
    m_pBuildTimer = new QTimer(this);
    m_pBuildTimer->setSingleShot(true);
    m_pBuildTimer->setInterval(0);
    m_pDisposeTimer = new QTimer(this);
    m_pDisposeTimer->setSingleShot(true);
    m_pDisposeTimer->setInterval(0);
    m_pPushTimer = new QTimer(this);
    m_pPushTimer->setSingleShot(true);
    m_pPushTimer->setInterval(0);
    m_pDropNoticeTimer = new QTimer(this);
    m_pDropNoticeTimer->setSingleShot(true);
    m_pDropNoticeTimer->setInterval(int(ZtTimeScale::ms(kBoardDropNoticeMs)));
    m_pEditPage_2->setText(QStringLiteral("1"));
    m_pEditPage_2->installEventFilter(this);
    m_pLabPage_2->setText(QStringLiteral("/1"));
    m_today = ZtClock::now().date();
    // The first page's card frames come with the page: the first of them
    // (styles, fonts) costs several milliseconds, too long inside a cycle.
    while (m_pWidFaceShow->prepareCard(m_nPicPageSize))
        ;
}

// The clock's texts change every second and the day's at midnight; in a
// proportional font their widths change with them, and the page's halves
// share its width by their contents' widths: a tick laid the whole page out
// again, resizing the video tiles (native windows, milliseconds each); the
// first tick fills labels that were empty. Each label takes the room of its
// widest reading once.
void ztAISceneAttendance::reserveClockWidths()
{
    auto reserve = [](QLabel* label, const QStringList& readings) {
        label->ensurePolished();
        const QString shown = label->text();
        QSize room;
        for (const QString& r : readings) {
            label->setText(r);
            room = room.expandedTo(label->sizeHint());
        }
        label->setText(shown);
        label->setFixedSize(room);
    };
    QStringList times, dates, days;
    for (QChar d = QLatin1Char('0'); d <= QLatin1Char('9'); d = QChar(d.unicode() + 1)) {
        const QString two(2, d);
        times.append(two + QLatin1Char(':') + two + QLatin1Char(':') + two);
        dates.append(two + two + QLatin1Char('-') + two + QLatin1Char('-') + two);
    }
    for (int text = 1702; text <= 1708; ++text)
        days.append(LoadStringFromID(text));
    reserve(m_pLabTime, times);
    reserve(m_pLabDate, dates);
    reserve(m_pLabWeek, days);
}

void ztAISceneAttendance::setLayoutIcons()
{
    setIcon(m_pBtnRayout1, m_bLayout4 ? "faceID/layout_1" : "faceID/layout_1-on", 40);
    setIcon(m_pBtnRayout4, m_bLayout4 ? "faceID/layout_4-on" : "faceID/layout_4", 40);
}

void ztAISceneAttendance::CreateConnect()
{
    connect(m_pClockTimer, &QTimer::timeout, this, &ztAISceneAttendance::onClockTick);
    connect(m_pBtnRayout1, &QPushButton::clicked, this, &ztAISceneAttendance::switchScreenLayout1);
    connect(m_pBtnRayout4, &QPushButton::clicked, this, &ztAISceneAttendance::switchScreenLayout4);
    connect(m_pBtnPrve_2, &QToolButton::clicked, this, &ztAISceneAttendance::onPrveClicked);
    connect(m_pBtnNext_2, &QToolButton::clicked, this, &ztAISceneAttendance::onNextClicked);
    connect(m_pBtnPrve_3, &QToolButton::clicked, this, &ztAISceneAttendance::onDataPrveClicked);
    connect(m_pBtnNext_3, &QToolButton::clicked, this, &ztAISceneAttendance::onDataNextClicked);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &ztAISceneAttendance::onSearchClicked);
    connect(m_pBtnSetup, &QPushButton::clicked, this, &ztAISceneAttendance::onSetupClicked);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &ztAISceneAttendance::onRefreshClicked);
    connect(m_pFaceInfoTimer, &QTimer::timeout, this, &ztAISceneAttendance::onDeferredLookup);
    connect(m_pStepWatchdog, &QTimer::timeout, this, &ztAISceneAttendance::onStepFailed);
    connect(m_pBuildTimer, &QTimer::timeout, this, &ztAISceneAttendance::buildSlice);
    connect(m_pDisposeTimer, &QTimer::timeout, this, &ztAISceneAttendance::disposeSlice);
    connect(m_pPushTimer, &QTimer::timeout, this, &ztAISceneAttendance::drainPushes);
    connect(m_pDropNoticeTimer, &QTimer::timeout, this, &ztAISceneAttendance::sayDroppedPushes);
    connect(m_pBtnSelectChn, &QPushButton::clicked, this, &ztAISceneAttendance::onSelectChannel);
    connect(m_pBtnSelectGro, &QPushButton::clicked, this, &ztAISceneAttendance::onSelectGroup);
    connect(m_pLabCustomName, &ztSelectDeviceLabel::setCurDevice, this, &ztAISceneAttendance::curDeviceChange);
    connect(m_pLabCustomName, &ztSelectDeviceLabel::setCurDevStatus, this, &ztAISceneAttendance::setCurDeviceStatus);
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &ZTEquipmentModel::delDevForVMSOpReq, this, &ztAISceneAttendance::onDeviceDeleted);
    m_pLabCustomName->setFirstDevice();
}

void ztAISceneAttendance::setDisplaybar(bool show)
{
    m_pWidPreview->setdisplaybar(show);
}

void ztAISceneAttendance::windowBaseMoveRes()
{
    m_pWidPreview->reMovesize();
}

void ztAISceneAttendance::onClockTick()
{
    const QDateTime now = ZtClock::now();
    m_pLabDate->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    m_pLabTime->setText(now.time().toString(QStringLiteral("hh:mm:ss")));
    m_pLabWeek->setText(LoadStringFromID(1701 + now.date().dayOfWeek()));
    // A wall display runs past midnight: the new day starts with a new cycle.
    if (now.date() != m_today) {
        m_today = now.date();
        m_pushedToday.clear();
        if (loggedIn(m_pCurDevice))
            onRefreshClicked();
    }
}

// --- device ------------------------------------------------------------------------------

void ztAISceneAttendance::connectDevice(DeviceIteminfo* device, bool on)
{
    auto* hub = device ? qobject_cast<FaceOperateObj*>(device->m_pFaceObj) : nullptr;
    if (!hub)
        return;
    if (on) {
        connect(hub, &FaceOperateObj::Attendance_Req, this, &ztAISceneAttendance::Attendance_rspSlot,
                Qt::UniqueConnection);
        connect(hub, &FaceOperateObj::attendanceFacesPushed, this, &ztAISceneAttendance::takePushedFaces,
                Qt::UniqueConnection);
        // Only the failure of the step awaited ends the cycle; another page's
        // on the same device is not the board's.
        m_failConnection = connect(hub, &FaceOperateObj::Req_Failed, this, [this](const QString& msgId) {
            if (!m_waitingFor.isEmpty() && msgId == m_waitingFor)
                onStepFailed();
        });
    } else {
        disconnect(hub, &FaceOperateObj::Attendance_Req, this, &ztAISceneAttendance::Attendance_rspSlot);
        disconnect(hub, &FaceOperateObj::attendanceFacesPushed, this, &ztAISceneAttendance::takePushedFaces);
        disconnect(m_failConnection);
    }
}

void ztAISceneAttendance::applyStatus(bool on)
{
    if (on)
        m_pLabStatus->setStyleSheet(QString::fromLatin1(byLook(
            "font-size: 30px; color:#fa4616", "font-size: 30px; color:#00b450", "font-size: 30px; color:#0f4cb2;")));
    else
        m_pLabStatus->setStyleSheet(QString::fromLatin1(byLook(
            "font-size: 30px; color:#708090", "font-size: 30px; color:#708090", "font-size: 30px; color:#ff0000;")));
    m_pLabStatus->setText(LoadStringFromID(on ? 1840 : 1111));
}

void ztAISceneAttendance::clearCards()
{
    // The cards go: a page coming into view does not come back.
    m_bPlacing = false;
    cancelBuild();
    qDeleteAll(m_listPicInfo);
    m_listPicInfo.clear();
    m_cardOf.clear();
    m_nPicPage = 1;
    m_listGroupData.clear();
}

void ztAISceneAttendance::curDeviceChange(DeviceIteminfo* device)
{
    if (device == m_pCurDevice.data()) {
        if (!device)
            m_pLabCustomName->setText(LoadStringFromID(kNoDevice));
        return;
    }
    connectDevice(m_pCurDevice, false);
    // What the last device had outstanding is not answered to this one,
    // and nothing it saw counts for the next.
    m_waitingFor.clear();
    m_bRestartPending = false;
    m_pStepWatchdog->stop();
    retirePersons();
    m_saidNotWhole.clear();
    m_pCurDevice = device;
    if (!device)
        m_pLabCustomName->setText(LoadStringFromID(kNoDevice));
    else {
        m_pLabCustomName->setText(device->m_Name);
        m_pLabPage_2->setText(QStringLiteral("1"));
        m_pEditPage_2->setText(QStringLiteral("1"));
    }
    if (loggedIn(device)) {
        applyStatus(true);
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;
        if (ZTAppSettings* s = Model_ServiceLocator::getSettings())
            ZTAppSettingItemBase::settings()->setValue(s->sceneAttendanceDevice.key(), quint64(device->m_ID));
        connectDevice(device, true);
        clearCards();
        setcurGroupChannel(quint64(device->m_ID));
        m_bLayout4 = true;
        setLayoutIcons();
        return;
    }
    if (device)
        applyStatus(false);
    else {
        m_pLabStatus->clear();
    }
    m_pWidGroup->clearRayout();
    m_pWidFaceShow->clearRayout();
    m_pWidAllGroupdata->setCurData(0, 0, 0, -1);
    m_pWidPreview->setChannelVideo({});
    clearCards();
}

void ztAISceneAttendance::onDeviceDeleted(quint64 id)
{
    // A deleted device is let go as a logged-out one is; its pages stay empty.
    if (m_pCurDevice && quint64(m_pCurDevice->m_ID) == id) {
        DeviceIteminfo* gone = m_pCurDevice;
        connectDevice(gone, false);
        m_pCurDevice = nullptr;
        m_waitingFor.clear();
        m_pStepWatchdog->stop();
        retirePersons();
        m_listChannel.clear();
        m_pLabCustomName->setText(LoadStringFromID(kNoDevice));
        m_pLabStatus->clear();
        m_pWidGroup->clearRayout();
        m_pWidFaceShow->clearRayout();
        m_pWidAllGroupdata->setCurData(0, 0, 0, -1);
        clearCards();
        m_pLabCustomName->setFirstDevice();
    }
}

void ztAISceneAttendance::setCurDeviceStatus()
{
    if (m_pCurDevice)
        applyStatus(loggedIn(m_pCurDevice));
    else
        applyStatus(false);
}

// --- theme -------------------------------------------------------------------------------

void ztAISceneAttendance::setcurGroupChannel(quint64 deviceId)
{
    m_listGroupId.clear();
    m_listChannel.clear();
    m_pWidGroup->clearRayout();
    m_pWidFaceShow->clearRayout();
    m_pWidAllGroupdata->setCurData(0, 0, 0, -1);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QList<ztChannelData*> all = tree ? tree->getChannelbyDevID(deviceId) : QList<ztChannelData*>();
    std::unique_ptr<attendanceScene> theme;
    if (ztAttentdanceSceneTable* store = Model_ServiceLocator::getAttentanceSceneData())
        theme.reset(store->getAttendanceScene(deviceId));
    if (theme && !theme->ThemeName.isEmpty()) {
        if (!theme->ChannelIDList.isEmpty())
            for (const QString& part : theme->ChannelIDList.split(QLatin1Char('-'))) {
                const qint64 no = part.toLongLong();
                for (ztChannelData* ch : all)
                    if (ch->m_chNo == no)
                        m_listChannel.append(ch);
            }
        if (!theme->GroupIDList.isEmpty())
            for (const QString& part : theme->GroupIDList.split(QLatin1Char('-')))
                m_listGroupId.append(part.toLongLong());
    } else {
        m_listChannel = all;
        if (m_pCurDevice)
            for (auto it = m_pCurDevice->m_FaceGroups.cbegin(); it != m_pCurDevice->m_FaceGroups.cend(); ++it)
                if (offeredGroup(it.key(), it.value()))
                    m_listGroupId.append(it.key());
    }
    setCurCommuteTime();
    m_pWidPreview->setChannelVideo(m_listChannel);
    setcurGroupdata();
    startCycle();
}

void ztAISceneAttendance::setCurCommuteTime()
{
    if (ztAttendanceConfigTable* rules = Model_ServiceLocator::getAttentanceConfigData()) {
        const basic b = rules->getbasic();
        m_OnDutyTime = b.On_duty_time;
        m_OffDutyTime = b.Off_duty_time;
    }
    qCDebug(ztDebugLog) << "attendance duty times" << m_OnDutyTime << m_OffDutyTime;
}

void ztAISceneAttendance::setcurGroupdata()
{
    qDeleteAll(m_mapGroupData);
    m_mapGroupData.clear();
    if (!m_pCurDevice)
        return;
    const QMap<qint64, QJsonObject>& groups = m_pCurDevice->m_FaceGroups;
    if (m_listGroupId.isEmpty()) {
        int position = 0;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            auto* g = new AttendanceStruct;
            g->name = it.value().value(QStringLiteral("Name")).toString();
            g->colourIndex = position++;
            m_mapGroupData.insert(it.key(), g);
        }
    } else {
        for (int i = 0; i < m_listGroupId.size(); ++i) {
            const qint64 id = m_listGroupId.at(i);
            if (m_mapGroupData.contains(id))
                continue;
            auto* g = new AttendanceStruct;
            g->name = groups.value(id).value(QStringLiteral("Name")).toString();
            g->colourIndex = i;
            m_mapGroupData.insert(id, g);
        }
    }
    refillGroupList();
}

void ztAISceneAttendance::refillGroupList()
{
    m_listGroupData = m_mapGroupData.values();
    if (!m_listGroupData.isEmpty()) {
        m_nGroupPageIndex = 0;
        showGroups(0, std::min(m_nGroupPageSize, int(m_listGroupData.size())));
    } else {
        m_pWidGroup->AddGroupData({});
    }
}

void ztAISceneAttendance::saveDeviceInfo()
{
    if (!m_pCurDevice)
        return;
    QList<qint64> channels, groups;
    for (ztChannelData* ch : m_listChannel)
        channels.append(ch->m_chNo);
    for (qint64 g : m_listGroupId)
        groups.append(g);
    attendanceScene scene;
    scene.DeviceID = qint64(m_pCurDevice->m_ID);
    scene.ThemeName = m_pCurDevice->m_Name;
    scene.ChannelIDList = joinIds(channels);
    scene.GroupIDList = joinIds(groups);
    ztAttentdanceSceneTable* store = Model_ServiceLocator::getAttentanceSceneData();
    if (!store)
        return;
    std::unique_ptr<attendanceScene> stored(store->getAttendanceScene(quint64(m_pCurDevice->m_ID)));
    if (stored && !stored->ThemeName.isEmpty()) {
        scene.ID = stored->ID;
        store->ModifyAttendanceScene(&scene);
    } else {
        store->addAttendanceScene(&scene);
    }
}

// A picker beside its button, lowered by a part of its own height. The frame
// is laid out first (before that its height is a default, not its own) and
// kept on the screen: the group button sits at the page's foot.
void ztAISceneAttendance::placePicker(QWidget& frame, QWidget* button, double drop)
{
    frame.adjustSize();
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    QPoint to(at.x() + button->width(), at.y() + int(frame.height() / drop));
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        to.setX(std::max(room.left(), std::min(to.x(), room.right() + 1 - frame.width())));
        to.setY(std::max(room.top(), std::min(to.y(), room.bottom() + 1 - frame.height())));
    }
    frame.move(to);
}

void ztAISceneAttendance::onSelectChannel()
{
    if (!m_pCurDevice)
        return;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QList<ztChannelData*> all = tree ? tree->getChannelbyDevID(quint64(m_pCurDevice->m_ID)) : QList<ztChannelData*>();
    auto itemText = [](ztChannelData* ch) { return LoadStringFromID(1573) + QString::number(ch->m_chNo + 1); };
    QStringList items, ticked;
    for (ztChannelData* ch : all)
        items.append(itemText(ch));
    for (ztChannelData* ch : m_listChannel)
        ticked.append(itemText(ch));
    auto* content = new ztAlarmOutWidget(items, ticked, true, nullptr);
    Dialog_Base frame(content, LoadStringFromID(1782), nullptr, true, 0);
    const ZTAppSettings* s = Model_ServiceLocator::getSettings();
    if (s && s->m_bGreenBoardColours)
        frame.setStyleSheet(QStringLiteral(".Dialog_Base{background-color: #ffffff; border:1px solid #00b450;}"));
    else if (s && s->m_bDarkFormColours)
        frame.setStyleSheet(QStringLiteral(".Dialog_Base{background-color: #ffffff; border:1px solid #414345;}"));
    else
        frame.setStyleSheet(QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #0f4cb2;}"));
    placePicker(frame, m_pBtnSelectChn, 4.0);
    const int result = frame.exec();
    if (result != 0 || !m_pCurDevice)
        return;
    const QStringList chosen = content->getSelectedItems();
    m_listChannel.clear();
    for (ztChannelData* ch : all)
        for (const QString& t : chosen)
            if (t == itemText(ch))
                m_listChannel.append(ch);
    saveDeviceInfo();
    m_pWidPreview->setChannelVideo(m_listChannel);
}

void ztAISceneAttendance::onSelectGroup()
{
    if (!m_pCurDevice)
        return;
    const QMap<qint64, QJsonObject> groups = m_pCurDevice->m_FaceGroups;
    QStringList items, ticked;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (!offeredGroup(it.key(), it.value()))
            continue;
        const QString name = it.value().value(QStringLiteral("Name")).toString();
        items.append(name);
        if (m_listGroupId.contains(it.key()))
            ticked.append(name);
    }
    auto* content = new ztAlarmOutWidget(items, ticked, true, nullptr);
    Dialog_Base frame(content, LoadStringFromID(1783), nullptr, true, 0);
    const ZTAppSettings* s = Model_ServiceLocator::getSettings();
    frame.setStyleSheet(s && s->m_bGreenBoardColours
                            ? QStringLiteral(".Dialog_Base{background-color: #ffffff; border:1px solid #00b450;}")
                            : QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #0f4cb2;}"));
    placePicker(frame, m_pBtnSelectGro, 1.5);
    const int result = frame.exec();
    if (result != 0 || !m_pCurDevice)
        return;
    const QStringList chosen = content->getSelectedItems();
    m_listGroupId.clear();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (!offeredGroup(it.key(), it.value()))
            continue;
        const QString name = it.value().value(QStringLiteral("Name")).toString();
        for (const QString& t : chosen)
            if (t == name) {
                m_listGroupId.append(it.key());
                break;
            }
    }
    saveDeviceInfo();
    setcurGroupChannel(quint64(m_pCurDevice->m_ID));
}

// --- video grid --------------------------------------------------------------------------

void ztAISceneAttendance::switchScreenLayout1()
{
    if (m_bLayout4) {
        m_bLayout4 = false;
        if (ZTVideoScreenLayoutManager* layouts = ZTVideoScreenLayoutManager::instance())
            if (ZTVideoScreenLayout* one = layouts->getLayout(0))
                m_pWidPreview->setLayout(*one);
        setLayoutIcons();
    } else {
        m_pWidPreview->nextScreenPage();
    }
}

void ztAISceneAttendance::switchScreenLayout4()
{
    if (!m_bLayout4) {
        m_bLayout4 = true;
        if (ZTVideoScreenLayoutManager* layouts = ZTVideoScreenLayoutManager::instance())
            if (ZTVideoScreenLayout* four = layouts->getLayout(1))
                m_pWidPreview->setLayout(*four);
        setLayoutIcons();
    } else {
        m_pWidPreview->nextScreenPage();
    }
}

void ztAISceneAttendance::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The card area's new height is the rule: lay the page out first.
    if (layout())
        layout()->activate();
    if (m_pWidFaceShow->height() >= 621) {
        m_nPicPageSize = 12;
        m_nGroupPageSize = 9;
    } else {
        m_nPicPageSize = 6;
        m_nGroupPageSize = 4;
    }
    const int n = m_listPicInfo.size();
    if (n > 0) {
        m_nPicPageCount = (n + m_nPicPageSize - 1) / m_nPicPageSize;
        // Pages of another size: the first one.
        m_nPicPage = 1;
        m_pEditPage_2->setText(QStringLiteral("1"));
        m_pLabPage_2->setText(QStringLiteral("/%1").arg(m_nPicPageCount));
        showCards(0, std::min(m_nPicPageSize, n));
    }
    if (!m_listGroupData.isEmpty()) {
        m_nGroupPageIndex = 0;
        showGroups(0, std::min(m_nGroupPageSize, int(m_listGroupData.size())));
    }
    update();
}

// --- requests ----------------------------------------------------------------------------

bool ztAISceneAttendance::sendRequest(const QString& msgType, const QString& msgId, const QJsonObject& data,
                                      bool step)
{
    DeviceIteminfo* d = m_pCurDevice;
    if (!d)
        return false;
    auto* hub = qobject_cast<FaceOperateObj*>(d->m_pFaceObj);
    if (d->m_IsHttps == 2 && !hub)
        return false;
    // A step's MsgId carries a request number before its "_VMS": replies carry
    // nothing else, and a step given up on (its watchdog) may still answer
    // while the next cycle waits for the same step.
    QString sentId = msgId;
    if (step) {
        sentId.insert(sentId.size() - 4, QLatin1Char('_') + QString::number(++m_nRequestNo));
        m_waitingFor = sentId;
        m_waitingStep = msgId;
        m_pStepWatchdog->start();
    }
    const QJsonObject body = FaceApiMessage::make(msgType, sentId, data);
    // Through the device's hub, which takes each answer once, by its request,
    // and names the step that failed.
    if (hub)
        hub->sendFaceRequest(d, FaceApiMessage::pathOf(msgType), body, kFaceIndex);
    else if (httpObj* http = d->httpClient())
        http->postAPI(FaceApiMessage::pathOf(msgType), body, kFaceIndex, 20, -1);
    return true;
}

void ztAISceneAttendance::stepAnswered()
{
    m_waitingFor.clear();
    m_pStepWatchdog->stop();
}

void ztAISceneAttendance::onStepFailed()
{
    if (m_waitingFor.isEmpty())
        return;
    qCDebug(ztDebugLog) << "attendance board: no answer to" << m_waitingFor;
    stepAnswered();
    clearCycle();
    // What shows stays; a refresh asked meanwhile starts now.
    if (m_bRestartPending) {
        m_bRestartPending = false;
        startCycle();
    } else {
        emit cycleFinished();
    }
}

void ztAISceneAttendance::startCycle()
{
    cancelBuild();
    clearCycle();
    m_nCurGroupId = 0;
    OnAttendanceGroupPicAdd();
}

void ztAISceneAttendance::clearCycle()
{
    m_retiredObjs += m_cycleObj.values();
    m_cycleObj.clear();
    m_cycleFaceInfo.clear();
    m_cycleAllFaceId = QJsonArray();
    m_cycleGroupFaceId.clear();
    if (!m_retiredObjs.isEmpty())
        m_pDisposeTimer->start();
}

void ztAISceneAttendance::retirePersons()
{
    clearCycle();
    m_retiredObjs += m_mapAttendanceObj.values();
    m_mapAttendanceObj.clear();
    m_listFaceInfo.clear();
    m_listKnownFaceId.clear();
    m_pushedToday.clear();
    m_pushQueue.clear();
    m_queuedPushes = 0;
    m_pPushTimer->stop();
    m_listNewFaceId.clear();
    m_pFaceInfoTimer->stop();
    if (!m_retiredObjs.isEmpty())
        m_pDisposeTimer->start();
}

void ztAISceneAttendance::OnAttendanceGroupPicAdd()
{
    // The deferred lookup keeps its pace through a cycle: faces pushed
    // meanwhile get their cards without waiting for the cycle's end.
    if (!m_pCurDevice) {
        Msg().error(LoadStringFromID(kNoDevice));
        return;
    }
    if (m_listGroupId.isEmpty())
        // The map is keyed by the groups' whole ids.
        for (auto it = m_pCurDevice->m_FaceGroups.cbegin(); it != m_pCurDevice->m_FaceGroups.cend(); ++it)
            m_listGroupId.append(it.key());
    if (m_listGroupId.isEmpty())
        return;
    if (m_nCurGroupId == 0)
        m_nCurGroupId = m_listGroupId.first();
    else {
        const int i = m_listGroupId.indexOf(m_nCurGroupId);
        if (i < 0 || i + 1 >= m_listGroupId.size())
            return;
        m_nCurGroupId = m_listGroupId.at(i + 1);
    }
    sendRequest(QStringLiteral("AI_getAddedFacesId"), QLatin1String(kGetFaceIds),
                QJsonObject{{QStringLiteral("GrpId"), ztJsonIds({m_nCurGroupId})}}, true);
}

void ztAISceneAttendance::OnAttendanceSearchReq()
{
    if (!m_pCurDevice)
        return;
    const QString today = ZtClock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    QJsonArray channels;
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        for (ztChannelData* ch : tree->getChannelbyDevID(quint64(m_pCurDevice->m_ID)))
            channels.append(double(ch->m_chNo));
    QJsonObject data{{QStringLiteral("StartTime"), today + QStringLiteral(" 00:00:00")},
                     {QStringLiteral("EndTime"), today + QStringLiteral(" 23:59:59")},
                     {QStringLiteral("Chn"), channels},
                     {QStringLiteral("Engine"), 0}};
    if (m_pCurDevice->m_IsHttps == 2) {
        QList<qint64> ids;
        for (const QJsonValue& v : m_arrAllFaceId)
            ids.append(v.toVariant().toLongLong());
        data.insert(QStringLiteral("FaceInfo"), ztJsonIdObjects(ids, QStringLiteral("Id")));
        data.insert(QStringLiteral("count"), m_arrAllFaceId.size());
    } else {
        data.insert(QStringLiteral("AlarmGroup"), ztJsonIds(m_listGroupId));
        data.insert(QStringLiteral("count"), 0);
    }
    sendRequest(QStringLiteral("AI_searchSnapedFaces"), QLatin1String(kSearch), data, true);
}

void ztAISceneAttendance::GetAttendanceSnapsByPage()
{
    qCDebug(ztDebugLog) << "total:" << m_nSnapRemain << " index:" << m_nSnapStartIndex;
    const int n = std::min(m_nSnapRemain, kPage);
    sendRequest(QStringLiteral("AI_getSnapedFaces"), QLatin1String(kSnaps),
                QJsonObject{{QStringLiteral("Engine"), 0},
                            {QStringLiteral("MatchedFaces"), 1},
                            {QStringLiteral("StartIndex"), m_nSnapStartIndex},
                            {QStringLiteral("Count"), n},
                            {QStringLiteral("SimpleInfo"), 0},
                            {QStringLiteral("WithFaceImage"), 0},
                            {QStringLiteral("WithBodyImage"), 0},
                            {QStringLiteral("WithBackgroud"), 0},
                            {QStringLiteral("WithFeature"), 0}},
                true);
}

void ztAISceneAttendance::setPicInfo(const QJsonArray& snapshots)
{
    // Each snapshot read once, for the cards and the shared attendance table.
    ZTAttendanceTableModel* table = Model_ServiceLocator::getAttendModel();
    const QString idKey = QStringLiteral("UUId");
    for (const QJsonValue& v : snapshots) {
        qint64 person = 0;
        ZTAttendanceObj::HumanType record;
        if (!ZTAttendanceObj::recordOf(v.toObject(), idKey, person, record))
            continue;
        if (table)
            table->addBoardRecord(person, record);
        ZTAttendanceObj*& o = m_cycleObj[person];
        if (!o) {
            o = new ZTAttendanceObj;
            o->personId = person;
        }
        o->addRecord(record);
    }
}

void ztAISceneAttendance::GetFaceInfoByPage()
{
    qCDebug(ztDebugLog) << "Faceidtotal:" << m_nFaceInfoRemain << " Faceidindex:" << m_nFaceInfoPageIndex;
    const int n = std::min(m_nFaceInfoRemain, kPage);
    m_nFaceInfoRemain -= n;
    FaceOperateObj::s_EngineType = 0;
    QList<qint64> page;
    for (int i = m_nFaceInfoPageIndex * kPage; i < m_nFaceInfoPageIndex * kPage + n && i < m_arrMatchedFaceId.size(); ++i)
        page.append(m_arrMatchedFaceId.at(i).toVariant().toLongLong());
    const QJsonArray ids = ztJsonIds(page);
    sendRequest(QStringLiteral("AI_getAddedFacesById"), QLatin1String(kFaces),
                QJsonObject{{QStringLiteral("FacesId"), ids},
                            {QStringLiteral("SimpleInfo"), 0},
                            {QStringLiteral("WithImage"), 1},
                            {QStringLiteral("WithFeature"), 0},
                            {QStringLiteral("NeedMD5"), 0}},
                true);
}

void ztAISceneAttendance::GetFaceInfoById(const QList<qint64>& list)
{
    const QJsonArray ids = ztJsonIds(list);
    sendRequest(QStringLiteral("AI_getAddedFacesById"), QLatin1String(kNewFaces),
                QJsonObject{{QStringLiteral("FacesId"), ids},
                            {QStringLiteral("SimpleInfo"), 0},
                            {QStringLiteral("WithImage"), 1},
                            {QStringLiteral("WithFeature"), 0},
                            {QStringLiteral("NeedMD5"), 0}},
                false);
}

void ztAISceneAttendance::onRefreshClicked()
{
    if (!m_pCurDevice) {
        Msg().error(LoadStringFromID(kNoDevice));
        return;
    }
    // One cycle at a time: the next starts once the outstanding request ends.
    if (cycleBusy()) {
        m_bRestartPending = true;
        return;
    }
    startCycle();
}

// --- replies -----------------------------------------------------------------------------

void ztAISceneAttendance::Attendance_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId == QLatin1String(kNewFaces)) {
        for (const QJsonObject& f : wholeIdRecords(data.value(QStringLiteral("FaceInfo")).toArray()))
            m_listFaceInfo.append(f);
        OnSearchOk();
        return;
    }
    // Only the reply to the request outstanding counts: any other is a late
    // one of a request given up on.
    if (msgId.isEmpty() || msgId != m_waitingFor)
        return;
    const QString step = m_waitingStep;
    stepAnswered();
    if (m_bRestartPending) {
        m_bRestartPending = false;
        startCycle();
        return;
    }

    if (step == QLatin1String(kGetFaceIds)) {
        const QJsonArray ids = wholeIds(data.value(QStringLiteral("FaceIds")).toArray());
        for (const QJsonValue& v : ids)
            m_cycleAllFaceId.append(v);
        m_cycleGroupFaceId.insert(m_nCurGroupId, ids);
        if (!m_listGroupId.isEmpty() && m_nCurGroupId != m_listGroupId.last()) {
            OnAttendanceGroupPicAdd();
            return;
        }
        // The theme's members as the device has them now.
        m_arrAllFaceId = std::exchange(m_cycleAllFaceId, QJsonArray());
        m_mapGroupFaceId = std::exchange(m_cycleGroupFaceId, {});
        if (m_arrAllFaceId.isEmpty()) {
            emit cycleFinished();
            return;
        }
        for (AttendanceStruct* g : m_mapGroupData)
            g->total = g->present = g->absent = 0;
        for (auto it = m_mapGroupFaceId.cbegin(); it != m_mapGroupFaceId.cend(); ++it)
            if (AttendanceStruct* g = m_mapGroupData.value(it.key())) {
                g->total = it.value().size();
                g->absent = g->total;
            }
        refillGroupList();
        const int n = themeFaceIds().size();
        m_pWidAllGroupdata->setCurData(n, 0, n, -1);
        m_listKnownFaceId.clear();
        m_cycleFaceInfo.clear();
        OnAttendanceSearchReq();
    } else if (step == QLatin1String(kSearch)) {
        // 7.5 or 3e9 is no count: said, and the cycle ends without sightings.
        int found = 0;
        if (!ZtAttendanceReplies::boardCount(data, &found))
            sayNotWhole(kBoardNotWholeCountText, 0);
        m_nSnapRemain = found;
        m_retiredObjs += m_cycleObj.values();
        m_cycleObj.clear();
        if (m_nSnapRemain < 1) {
            pagingDone();
            return;
        }
        m_nSnapStartIndex = 0;
        GetAttendanceSnapsByPage();
    } else if (step == QLatin1String(kSnaps)) {
        const QJsonArray page = data.value(QStringLiteral("SnapedFaceInfo")).toArray();
        // What remains falls by what arrived; an empty page ends the paging.
        const int got = page.size();
        m_nSnapStartIndex += got;
        m_nSnapRemain = got > 0 ? std::max(0, m_nSnapRemain - got) : 0;
        setPicInfo(page);
        if (m_nSnapRemain != 0) {
            GetAttendanceSnapsByPage();
            return;
        }
        pagingDone();
    } else if (step == QLatin1String(kFaces)) {
        // The first record of a person counts, page by page.
        for (const QJsonObject& f : wholeIdRecords(data.value(QStringLiteral("FaceInfo")).toArray())) {
            const qint64 id = f.value(QStringLiteral("Id")).toVariant().toLongLong();
            if (isHave(id))
                continue;
            m_listKnownFaceId.insert(id);
            m_cycleFaceInfo.append(f);
        }
        if (m_nFaceInfoRemain > 0) {
            ++m_nFaceInfoPageIndex;
            GetFaceInfoByPage();
            return;
        }
        // Without library records the cards still rebuild: everyone seen
        // today is counted, no one gets a card.
        finishCycle();
    }
}

void ztAISceneAttendance::pagingDone()
{
    keepPushed(true);
    if (m_cycleObj.isEmpty()) {
        finishCycle();
        return;
    }
    m_nFaceInfoRemain = m_cycleObj.size();
    m_nFaceInfoPageIndex = 0;
    m_arrMatchedFaceId = ztJsonIds(m_cycleObj.keys());
    GetFaceInfoByPage();
}

// Today's pushed sightings join the cycle's persons, but for those the
// device's search gave back (the same start, to the second): with `confirm`
// (the search's own records alone in the cycle) those are let go of.
void ztAISceneAttendance::keepPushed(bool confirm)
{
    for (auto it = m_pushedToday.begin(); it != m_pushedToday.end();) {
        QList<ZTAttendanceObj::HumanType>& records = it.value();
        ZTAttendanceObj* o = m_cycleObj.value(it.key());
        for (int i = 0; i < records.size();) {
            const ZTAttendanceObj::HumanType& r = records.at(i);
            if (r.startDateTime.date() != m_today) {
                records.removeAt(i);
                continue;
            }
            bool given = false;
            if (o)
                for (auto d = o->dayRecords.constFind(m_today); d != o->dayRecords.cend() && d.key() == m_today; ++d)
                    if (d->startDateTime == r.startDateTime) {
                        given = true;
                        break;
                    }
            if (given && confirm) {
                records.removeAt(i);
                continue;
            }
            // A sighting kept counts beside the person's records (cardTimes).
            if (!given && !o) {
                o = new ZTAttendanceObj;
                o->personId = it.key();
                m_cycleObj.insert(it.key(), o);
            }
            ++i;
        }
        if (records.isEmpty())
            it = m_pushedToday.erase(it);
        else
            ++it;
    }
}

// The cycle has all it asks for: its persons and records become what shows.
void ztAISceneAttendance::finishCycle()
{
    keepPushed(false);
    // Records the deferred lookup brought meanwhile, of persons this cycle
    // did not ask for, stay.
    for (const QJsonObject& f : qAsConst(m_listFaceInfo)) {
        const qint64 id = f.value(QStringLiteral("Id")).toVariant().toLongLong();
        if (m_cycleObj.contains(id) && !m_listKnownFaceId.contains(id)) {
            m_listKnownFaceId.insert(id);
            m_cycleFaceInfo.append(f);
        }
    }
    m_listFaceInfo = std::exchange(m_cycleFaceInfo, {});
    m_retiredObjs += m_mapAttendanceObj.values();
    m_mapAttendanceObj = std::exchange(m_cycleObj, {});
    if (!m_retiredObjs.isEmpty())
        m_pDisposeTimer->start();
    OnSearchOk();
}

QSet<qint64> ztAISceneAttendance::themeFaceIds() const
{
    QSet<qint64> ids;
    for (const QJsonValue& v : m_arrAllFaceId)
        ids.insert(v.toVariant().toLongLong());
    return ids;
}

QList<ZTAttendanceObj::HumanType> ztAISceneAttendance::todaysSightings(const ZTAttendanceObj* o) const
{
    // The pushed sightings the device has not given back yet count beside
    // the cycle's records.
    QList<ZTAttendanceObj::HumanType> records = o ? o->dayRecords.values(m_today) : QList<ZTAttendanceObj::HumanType>();
    const auto pushed = o ? m_pushedToday.constFind(o->personId) : m_pushedToday.cend();
    if (pushed != m_pushedToday.cend())
        for (const ZTAttendanceObj::HumanType& p : pushed.value()) {
            bool held = false;
            for (const ZTAttendanceObj::HumanType& r : qAsConst(records))
                held = held || r.startDateTime == p.startDateTime;
            if (!held)
                records.append(p);
        }
    return records;
}

int ztAISceneAttendance::sightingsOf(qint64 person) const
{
    return todaysSightings(m_mapAttendanceObj.value(person)).size();
}

void ztAISceneAttendance::cardTimes(const ZTAttendanceObj* o, QTime& on, QTime& off) const
{
    // Today's earliest start and latest end, whatever order the records came in;
    // a person seen once has one time.
    QList<ZTAttendanceObj::HumanType> records = todaysSightings(o);
    if (records.isEmpty())
        records = o->dayRecords.values();
    QDateTime first, last;
    for (const ZTAttendanceObj::HumanType& r : qAsConst(records)) {
        if (!first.isValid() || r.startDateTime < first)
            first = r.startDateTime;
        const QDateTime end = records.size() == 1 ? r.startDateTime : std::max(r.startDateTime, r.endDateTime);
        if (!last.isValid() || end > last)
            last = end;
    }
    on = first.time();
    off = last.time();
}

void ztAISceneAttendance::OnSearchOk()
{
    // Thousands of persons take tens of milliseconds: the work goes in short
    // slices, and a build asked again starts over from what is known now.
    cancelBuild();
    m_build = std::make_unique<CardBuild>();
    CardBuild& b = *m_build;
    b.allIds = m_arrAllFaceId;
    for (auto it = m_mapGroupFaceId.cbegin(); it != m_mapGroupFaceId.cend(); ++it)
        b.groups.append({it.key(), it.value()});
    b.faces = m_listFaceInfo;
    b.persons = m_mapAttendanceObj.keys();
    m_pBuildTimer->start();
}

bool ztAISceneAttendance::buildStep(CardBuild& b)
{
    if (b.allAt < b.allIds.size()) {
        b.theme.insert(b.allIds.at(b.allAt++).toVariant().toLongLong());
        return true;
    }
    if (b.group < b.groups.size()) {
        const QPair<qint64, QJsonArray>& g = b.groups.at(b.group);
        if (b.groupAt < g.second.size())
            b.members[g.first].insert(g.second.at(b.groupAt++).toVariant().toLongLong());
        else {
            ++b.group;
            b.groupAt = 0;
        }
        return true;
    }
    if (b.faceAt < b.faces.size()) {
        // The library records by person (the first of an id, as the list's order gives it).
        const QJsonObject& f = b.faces.at(b.faceAt++);
        const qint64 id = f.value(QStringLiteral("Id")).toVariant().toLongLong();
        if (!b.records.contains(id))
            b.records.insert(id, f);
        return true;
    }
    if (b.personAt < b.persons.size()) {
        countPerson(b, b.persons.at(b.personAt++));
        return true;
    }
    // The page the operator is on (the first after a change of device).
    const int pageFrom = pageStart(b.cards.size());
    const int firstPage = std::min(m_nPicPageSize, int(b.cards.size()) - pageFrom);
    if (!b.sorted) {
        std::stable_sort(b.cards.begin(), b.cards.end(), caseInsensitiveLessThan);
        b.sorted = true;
        return true;
    }
    // The card frames of the first page (a new one costs about a millisecond).
    if (m_pWidFaceShow->prepareCard(firstPage))
        return true;
    // Its pictures.
    if (b.decodedAt < firstPage) {
        AttendancePicInfo* card = b.cards.at(pageFrom + b.decodedAt++);
        if (!card->picture.isEmpty())
            decodeCardPicture(card->picture, &card->image);
        card->decoded = true;
        return true;
    }
    // The spare frames that will show them take them ahead, out of the view.
    if (b.stagedAt < firstPage) {
        m_pWidFaceShow->stageCard(b.stagedAt, b.cards.at(pageFrom + b.stagedAt));
        ++b.stagedAt;
        return true;
    }
    return false;
}

void ztAISceneAttendance::countPerson(CardBuild& b, qint64 id)
{
    const ZTAttendanceObj* o = m_mapAttendanceObj.value(id);
    if (!o || b.counted.contains(id))
        return;
    b.counted.insert(id);
    if (b.theme.contains(id))
        ++b.present;
    // A group counts its own members only (its total caps it when shown).
    for (auto g = b.members.cbegin(); g != b.members.cend(); ++g)
        if (g.value().contains(id))
            ++b.groupPresent[g.key()];
    const auto record = b.records.constFind(id);
    if (record == b.records.cend())
        return;
    auto* card = new AttendancePicInfo;
    card->faceId = id;
    cardTimes(o, card->onDutyTime, card->offDutyTime);
    card->groupId = record->value(QStringLiteral("GrpId")).toVariant().toLongLong();
    card->name = record->value(QStringLiteral("Name")).toString();
    card->picture = QByteArray::fromBase64(record->value(QStringLiteral("Image1")).toString().toLatin1());
    if (m_pCurDevice)
        card->groupName = m_pCurDevice->m_FaceGroups.value(card->groupId).value(QStringLiteral("Name")).toString();
    b.cards.append(card);
    b.cardOf.insert(id, card);
}

void ztAISceneAttendance::buildSlice()
{
    if (!m_build) {
        placeSlice();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (int steps = 0;; ++steps) {
        const bool own = m_build->pastTables();
        if (steps > 0 && (own || clock.nsecsElapsed() >= kBuildSliceNs))
            break;
        if (!buildStep(*m_build)) {
            finishBuild();
            return;
        }
        if (own)
            break;
    }
    m_pBuildTimer->start();
}

void ztAISceneAttendance::finishBuild()
{
    std::unique_ptr<CardBuild> done = std::move(m_build);
    CardBuild& b = *done;
    // Faces pushed while the build ran: a person new to it is counted now, a
    // card made before the push takes the new times.
    for (qint64 id : b.touched) {
        if (AttendancePicInfo* card = b.cardOf.value(id)) {
            if (const ZTAttendanceObj* o = m_mapAttendanceObj.value(id))
                cardTimes(o, card->onDutyTime, card->offDutyTime);
        } else {
            countPerson(b, id);
        }
    }
    for (auto g = m_mapGroupData.begin(); g != m_mapGroupData.end(); ++g) {
        g.value()->present = std::min(b.groupPresent.value(g.key()), g.value()->total);
        g.value()->absent = g.value()->total - g.value()->present;
    }
    m_retiredCards += m_listPicInfo;
    m_listPicInfo = b.cards;
    m_cardOf = b.cardOf;
    b.cards.clear();
    const int t = b.theme.size();
    m_pWidAllGroupdata->setCurData(t, b.present, t - b.present, -1);
    refillGroupList();
    if (!b.touched.isEmpty())
        std::stable_sort(m_listPicInfo.begin(), m_listPicInfo.end(), caseInsensitiveLessThan);
    // The build's tables and the last cards' records are freed a piece a
    // turn; the new cards show a few a turn from the next one.
    m_spentBuilds.push_back(std::move(done));
    m_pDisposeTimer->start();
    m_nCardsPlaced = 0;
    m_bPlacing = true;
    m_pBuildTimer->start();
}

void ztAISceneAttendance::placeSlice()
{
    if (!m_bPlacing)
        return;
    if (m_nCardsPlaced == 0) {
        showPageCount();
        m_pWidFaceShow->curdutyTimeChange(m_OnDutyTime, m_OffDutyTime);
    }
    const QList<AttendancePicInfo*> page = m_listPicInfo.mid(pageStart(m_listPicInfo.size()), m_nPicPageSize);
    const int n = page.size();
    const int to = std::min(n, m_nCardsPlaced + kCardsPerTurn);
    m_pWidFaceShow->placeCards(page, m_nCardsPlaced, to);
    m_nCardsPlaced = to;
    if (to < n) {
        m_pBuildTimer->start();
        return;
    }
    // The page is shown: the cards past it go.
    m_pWidFaceShow->retireCardsFrom(n);
    m_bPlacing = false;
    emit cycleFinished();
}

void ztAISceneAttendance::disposeSlice()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < kBuildSliceNs) {
        if (!m_retiredCards.isEmpty()) {
            delete m_retiredCards.takeLast();
            continue;
        }
        if (!m_retiredObjs.isEmpty()) {
            delete m_retiredObjs.takeLast();
            continue;
        }
        if (m_spentBuilds.empty())
            return;
        if (!m_spentBuilds.back()->shrink())
            m_spentBuilds.pop_back();
        // A table of thousands is a turn of its own.
        break;
    }
    m_pDisposeTimer->start();
}

void ztAISceneAttendance::cancelBuild()
{
    if (m_pBuildTimer)
        m_pBuildTimer->stop();
    m_build.reset();
    // Cards half shown are shown whole: what shows is one cycle's.
    if (std::exchange(m_bPlacing, false))
        showShownPage();
}

bool ztAISceneAttendance::caseInsensitiveLessThan(AttendancePicInfo* a, AttendancePicInfo* b)
{
    auto ms = [](const QTime& t) { return t.isValid() ? t.msecsSinceStartOfDay() : -1; };
    return ms(a->offDutyTime) > ms(b->offDutyTime);
}

int ztAISceneAttendance::pageStart(int cards) const
{
    const int pages = std::max(1, (cards + m_nPicPageSize - 1) / m_nPicPageSize);
    return (std::max(1, std::min(m_nPicPage, pages)) - 1) * m_nPicPageSize;
}

void ztAISceneAttendance::showPageCount()
{
    const int n = m_listPicInfo.size();
    m_nPicPageCount = n / m_nPicPageSize + (n % m_nPicPageSize ? 1 : 0);
    // The operator's page stays while cards come and go; a page that no
    // longer exists becomes the last one.
    m_nPicPage = pageStart(n) / m_nPicPageSize + 1;
    m_pEditPage_2->setText(QString::number(m_nPicPage));
    m_pLabPage_2->setText(n > 0 ? QStringLiteral("/%1").arg(m_nPicPageCount) : QStringLiteral("1"));
}

void ztAISceneAttendance::showShownPage()
{
    showPageCount();
    const int from = pageStart(m_listPicInfo.size());
    showCards(from, std::min(from + m_nPicPageSize, int(m_listPicInfo.size())));
}

// --- pushed faces ------------------------------------------------------------------------

void ztAISceneAttendance::curDeviceattendanceChange(QJsonObject face)
{
    if (!face.isEmpty())
        takePushedFaces(QJsonArray{face});
}

void ztAISceneAttendance::takePushedFaces(QJsonArray faces)
{
    // A recorder may push thousands of faces at once and again every few
    // seconds: they wait in a bounded queue and are read a slice a turn;
    // what does not fit is left out, counted and said, as the hub does.
    const int room = std::max(0, kMaxQueuedPushes - m_queuedPushes);
    const int take = std::min(room, int(faces.size()));
    if (take > 0) {
        m_pushQueue.append({faces, 0, take});
        m_queuedPushes += take;
    }
    if (take < faces.size()) {
        m_droppedPushes += faces.size() - take;
        m_droppedPushTotal += faces.size() - take;
        // Said now, not once the queue has emptied: a storm's every record
        // moves its card, and a storm that goes on never lets it empty.
        if (!m_pDropNoticeTimer->isActive())
            sayDroppedPushes();
    }
    // The first slice now: a face or two shows at once.
    if (!m_pPushTimer->isActive())
        drainPushes();
}

void ztAISceneAttendance::drainPushes()
{
    QElapsedTimer clock;
    clock.start();
    bool moved = false;
    while (!m_pushQueue.isEmpty() && clock.nsecsElapsed() < kBuildSliceNs) {
        PushBatch& batch = m_pushQueue.first();
        for (int n = 0; batch.at < batch.end && n < 64; ++n) {
            moved |= takeFace(batch.faces.at(batch.at++).toObject());
            --m_queuedPushes;
        }
        if (batch.at >= batch.end)
            m_pushQueue.removeFirst();
    }
    if (moved)
        showShownPage();
    if (!m_pushQueue.isEmpty())
        m_pPushTimer->start();
}

QJsonArray ztAISceneAttendance::wholeIds(const QJsonArray& ids)
{
    int refused = 0;
    const QJsonArray out = ZtAttendanceReplies::wholeIds(ids, &refused);
    sayNotWhole(kBoardNotWholeIdsText, refused);
    return out;
}

QList<QJsonObject> ztAISceneAttendance::wholeIdRecords(const QJsonArray& records)
{
    int refused = 0;
    const QList<QJsonObject> out = ZtAttendanceReplies::wholeIdRecords(records, &refused);
    sayNotWhole(kBoardNotWholeIdsText, refused);
    return out;
}

void ztAISceneAttendance::sayNotWhole(int text, int n)
{
    // Once a device: the cycle asks again every few seconds.
    if (m_saidNotWhole.contains(text) || (text == kBoardNotWholeIdsText && n <= 0))
        return;
    m_saidNotWhole.insert(text);
    Msg().warning(text == kBoardNotWholeIdsText ? LoadStringFromID(text).arg(n) : LoadStringFromID(text));
}

void ztAISceneAttendance::sayDroppedPushes()
{
    // On the board's own page only: what was left out meanwhile is said
    // when it is shown again.
    if (m_droppedPushes <= 0 || !isVisible() || m_pDropNoticeTimer->isActive())
        return;
    Msg().warning(LoadStringFromID(kPushesDroppedText).arg(std::exchange(m_droppedPushes, 0)));
    m_pDropNoticeTimer->start();
}

void ztAISceneAttendance::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    sayDroppedPushes();
}

bool ztAISceneAttendance::keepPushedSighting(QList<ZTAttendanceObj::HumanType>& kept,
                                             const ZTAttendanceObj::HumanType& r)
{
    // A card shows the day's first and last time only: of a person's pushed
    // sightings the earliest and the latest are kept, whatever comes.
    for (const ZTAttendanceObj::HumanType& k : qAsConst(kept))
        if (k.startDateTime == r.startDateTime && k.endDateTime == r.endDateTime)
            return false;
    if (kept.size() < 2) {
        kept.append(r);
        return true;
    }
    auto end = [](const ZTAttendanceObj::HumanType& h) { return std::max(h.startDateTime, h.endDateTime); };
    const int earliest = kept.at(0).startDateTime <= kept.at(1).startDateTime ? 0 : 1;
    const int latest = 1 - earliest;
    if (r.startDateTime < kept.at(earliest).startDateTime) {
        kept[earliest] = r;
        return true;
    }
    if (end(r) > end(kept.at(latest))) {
        kept[latest] = r;
        return true;
    }
    return false;
}

bool ztAISceneAttendance::takeFace(const QJsonObject& face)
{
    qint64 id = 0;
    if (!faceIdOf(face.value(QStringLiteral("Id")), &id)) {
        sayNotWhole(kBoardNotWholeIdsText, 1);
        return false;
    }
    if (id == -1 || id == 0)
        return false;
    ZTAttendanceObj::HumanType record;
    record.startDateTime = ZTAttendanceObj::deviceTime(face.value(QStringLiteral("StartTime")));
    // The cards are of today: a face of another day changes nothing.
    if (record.startDateTime.date() != m_today)
        return false;
    record.endDateTime = ZTAttendanceObj::deviceTime(face.value(QStringLiteral("EndTime")));
    record.startTime = record.startDateTime.time();
    record.endTime = record.endDateTime.time();
    record.channel = face.value(QStringLiteral("Chn")).toVariant().toInt();
    if (face.contains(QStringLiteral("SnapId")))
        record.snapId = face.value(QStringLiteral("SnapId")).toVariant();
    ZTAttendanceObj*& o = m_mapAttendanceObj[id];
    if (!o) {
        o = new ZTAttendanceObj;
        o->personId = id;
    }
    // A sighting between the day's first and last changes no card.
    if (!keepPushedSighting(m_pushedToday[id], record))
        return false;
    if (m_build)
        m_build->touched.insert(id);
    if (AttendancePicInfo* card = m_cardOf.value(id)) {
        cardTimes(o, card->onDutyTime, card->offDutyTime);
        moveCard(card);
        return true;
    }
    if (!m_pFaceInfoTimer->isActive())
        m_pFaceInfoTimer->start();
    if (!m_listNewFaceId.contains(id))
        m_listNewFaceId.append(id);
    return false;
}

void ztAISceneAttendance::moveCard(AttendancePicInfo* card)
{
    // The cards stay in order by their latest time: the one card whose
    // times changed takes its new place (the others keep theirs).
    const int at = m_listPicInfo.indexOf(card);
    if (at < 0)
        return;
    m_listPicInfo.removeAt(at);
    const auto place = std::upper_bound(m_listPicInfo.begin(), m_listPicInfo.end(), card, caseInsensitiveLessThan);
    m_listPicInfo.insert(place, card);
}

void ztAISceneAttendance::onDeferredLookup()
{
    if (m_listNewFaceId.isEmpty() || !m_pCurDevice) {
        // Nothing waits: the next new person's face starts it again.
        m_pFaceInfoTimer->stop();
        return;
    }
    GetFaceInfoById(m_listNewFaceId);
    m_listNewFaceId.clear();
}

// --- paging ------------------------------------------------------------------------------

void ztAISceneAttendance::showCards(int from, int to)
{
    // A page shown whole (paged, resized, a pushed face) ends a first page
    // coming into view, and with it the cycle.
    const bool placing = std::exchange(m_bPlacing, false);
    m_pWidFaceShow->AddImagePic(m_listPicInfo.mid(from, std::max(0, to - from)));
    m_pWidFaceShow->curdutyTimeChange(m_OnDutyTime, m_OffDutyTime);
    if (placing)
        emit cycleFinished();
}

void ztAISceneAttendance::showGroups(int from, int to)
{
    m_pWidGroup->AddGroupData(m_listGroupData.mid(from, std::max(0, to - from)));
}

int ztAISceneAttendance::pageNumber() const
{
    bool ok = false;
    const int p = m_pEditPage_2->text().toInt(&ok);
    return ok ? p : 0;
}

void ztAISceneAttendance::onNextClicked()
{
    const int s = m_nPicPageSize, n = m_listPicInfo.size(), P = m_nPicPageCount;
    int p = pageNumber();
    if (p > P)
        p = P - 1;
    if (P == 0 || p == P || p <= 0)
        return;
    showCards(p * s, std::min((p + 1) * s, n));
    m_nPicPage = p + 1;
    m_pEditPage_2->setText(QString::number(p + 1));
}

void ztAISceneAttendance::onPrveClicked()
{
    const int s = m_nPicPageSize, n = m_listPicInfo.size(), P = m_nPicPageCount;
    const int p = pageNumber();
    if (p < 2 || n == 0)
        return;
    const int t = std::min(p - 1, P);
    showCards((t - 1) * s, std::min(t * s, n));
    m_nPicPage = t;
    m_pEditPage_2->setText(QString::number(t));
}

void ztAISceneAttendance::onDataPrveClicked()
{
    const int g = m_nGroupPageSize, m = m_listGroupData.size();
    if (m_nGroupPageIndex == 0 || m == 0)
        return;
    --m_nGroupPageIndex;
    const int h = std::min(g, m);
    showGroups(m_nGroupPageIndex * h, (m_nGroupPageIndex + 1) * h);
}

void ztAISceneAttendance::onDataNextClicked()
{
    const int g = m_nGroupPageSize, m = m_listGroupData.size();
    if (g * (m_nGroupPageIndex + 1) >= m)
        return;
    ++m_nGroupPageIndex;
    showGroups(m_nGroupPageIndex * g, std::min((m_nGroupPageIndex + 1) * g, m));
}

bool ztAISceneAttendance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pEditPage_2 && event->type() == QEvent::KeyPress && m_nPicPageCount != 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            int p = pageNumber();
            p = std::max(1, std::min(p, m_nPicPageCount));
            m_nPicPage = p;
            m_pEditPage_2->setText(QString::number(p));
            showCards((p - 1) * m_nPicPageSize, std::min(p * m_nPicPageSize, int(m_listPicInfo.size())));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- header buttons and painting ---------------------------------------------------------

void ztAISceneAttendance::onSearchClicked()
{
    if (!m_pCurDevice) {
        Msg().error(LoadStringFromID(kNoDevice));
        return;
    }
    if (!loggedIn(m_pCurDevice)) {
        Msg().error(LoadStringFromID(kOffline));
        return;
    }
    emit toSearchWidget(m_pCurDevice);
}

void ztAISceneAttendance::onSetupClicked()
{
    if (!m_pCurDevice) {
        Msg().error(LoadStringFromID(kNoDevice));
        return;
    }
    if (!loggedIn(m_pCurDevice)) {
        Msg().error(LoadStringFromID(kOffline));
        return;
    }
    emit toSetupWidget(m_pCurDevice);
}

void ztAISceneAttendance::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Each panel's drawing at the panel's own place on the page.
    const struct {
        const char* name;
        QWidget* panel;
    } panels[] = {{"faceID/attendance_table", widget_2},
                  {"faceID/attendance_preview", widget},
                  {"faceID/attendance_picShow", widget_3}};
    for (const auto& panel : panels)
        p.drawPixmap(panel.panel->mapTo(this, QPoint(0, 0)),
                     boardBackground(QString::fromLatin1(panel.name), panel.panel->size()));
    QWidget::paintEvent(event);
}
