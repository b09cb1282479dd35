#include "ztattendancedetail.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztattendance.h"
#include "ztappsettings.h"
#include "ztattendancedetaildelegate.h"
#include "ztattendancedetailtablemodel.h"
#include "ztattendanceobj.h"
#include "ztattendancetablemodel.h"
#include "ztfacedevbtn.h"
#include "ztfacepicwidget.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

QLineEdit* detailReadOnlyLine(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

QString detailPngPath(const char* name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("PNG"));
}

QByteArray detailUnbase64(const QJsonValue& v)
{
    return QByteArray::fromBase64(v.toString().toLatin1());
}

// The calendar's language for the program's language bit; the country is open.
QLocale::Language detailCalendarLanguage(unsigned int bit)
{
    switch (bit) {
    case 2: return QLocale::Chinese;
    case 4: return QLocale::Russian;
    case 8: return QLocale::German;
    case 16: return QLocale::Ukrainian;
    case 32: return QLocale::Italian;
    case 64: return QLocale::Greek;
    case 128:
    case 1024: return QLocale::Polish;
    case 256: return QLocale::French;
    case 512: return QLocale::Spanish;
    case 2048: return QLocale::Korean;
    case 4096: return QLocale::Turkish;
    case 8192:
    case 16384: return QLocale::Portuguese;
    case 32768: return QLocale::Dutch;
    case 65536: return QLocale::Chinese;
    case 131072: return QLocale::Japanese;
    default: return QLocale::English;
    }
}

} // namespace

namespace {

struct DetailField {
    int text;
    const char* lab;
    QLabel** label;
    const char* lin;
    QLineEdit** line;
};

// A grid of captions beside read-only lines, the columns stretched a : b.
QGridLayout* detailFieldGrid(QWidget* page, std::initializer_list<DetailField> fields, int a, int b)
{
    auto* g = new QGridLayout;
    g->setColumnStretch(0, a);
    g->setColumnStretch(1, b);
    int r = 0;
    for (const DetailField& f : fields) {
        *f.label = new QLabel(LoadStringFromID(f.text), page);
        (*f.label)->setObjectName(QLatin1String(f.lab));
        *f.line = detailReadOnlyLine(page);
        (*f.line)->setObjectName(QLatin1String(f.lin));
        g->addWidget(*f.label, r, 0);
        g->addWidget(*f.line, r++, 1);
    }
    return g;
}

struct DutyBlock {
    QLabel** titleLab;
    QLabel** state;
    QLabel** stateLab;
    QLineEdit** stateLine;
    QLabel** timeLab;
    QLineEdit** timeLine;
    ZTFacePicWidget** pic;
};

// One duty's title and state, its state and time lines, and its snapped picture.
QGridLayout* dutyBlockGrid(QWidget* page, int title, const char* suffix, const DutyBlock& d)
{
    const QString s = QLatin1String(suffix);
    auto* g = new QGridLayout;
    *d.titleLab = new QLabel(LoadStringFromID(title), page);
    (*d.titleLab)->setObjectName(QStringLiteral("m_pLab") + (s == QLatin1String("On") ? "OnDuty" : "OffDuty"));
    *d.state = new QLabel(page);
    (*d.state)->setObjectName(QStringLiteral("m_pState") + s);
    (*d.state)->setMinimumWidth(54);
    (*d.state)->setMaximumHeight(22);
    g->addWidget(*d.titleLab, 0, 0);
    g->addWidget(*d.state, 0, 2);
    *d.stateLab = new QLabel(page);
    (*d.stateLab)->setObjectName(QStringLiteral("m_pLabState") + s);
    *d.stateLine = detailReadOnlyLine(page);
    (*d.stateLine)->setObjectName(QStringLiteral("m_pLineState") + s);
    (*d.stateLine)->setMinimumWidth(80);
    g->addWidget(*d.stateLab, 1, 0);
    g->addWidget(*d.stateLine, 1, 1, 1, 2);
    *d.timeLab = new QLabel(page);
    (*d.timeLab)->setObjectName(QStringLiteral("m_pLabTime") + s);
    *d.timeLine = detailReadOnlyLine(page);
    (*d.timeLine)->setObjectName(QStringLiteral("m_pLineTime") + s);
    (*d.timeLine)->setMinimumWidth(80);
    g->addWidget(*d.timeLab, 2, 0);
    g->addWidget(*d.timeLine, 2, 1, 1, 2);
    *d.pic = new ZTFacePicWidget(page);
    (*d.pic)->setObjectName(QStringLiteral("m_pFacePic") + s);
    (*d.pic)->setMinimumSize(120, 150);
    g->addWidget(*d.pic, 3, 0, 1, 3);
    return g;
}

} // namespace

// Two tabs over two pages: the person's library record and the day's duty.
void Ui::ZTAttendanceDetail::setupUi(QWidget* w)
{
    w->resize(811, 616);
    auto* top = new QVBoxLayout(w);
    top->addLayout(createPageTabs(w));
    stackedWidget = new QStackedWidget(w);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    top->addWidget(stackedWidget);
    stackedWidget->addWidget(createPersonPage());
    stackedWidget->addWidget(createDutyPage());
}

QHBoxLayout* Ui::ZTAttendanceDetail::createPageTabs(QWidget* w)
{
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(10);
    tabs->setContentsMargins(10, 0, 0, 0);
    m_pWidInfo = new ZTFaceDevBtn(w);
    m_pWidInfo->setObjectName(QStringLiteral("m_pWidInfo"));
    m_pWidDuty = new ZTFaceDevBtn(w);
    m_pWidDuty->setObjectName(QStringLiteral("m_pWidDuty"));
    for (ZTFaceDevBtn* b : {m_pWidInfo, m_pWidDuty}) {
        b->setMinimumWidth(50);
        b->setFixedHeight(28);
        tabs->addWidget(b);
    }
    tabs->addStretch();
    return tabs;
}

// Page 0: the person's library fields.
QWidget* Ui::ZTAttendanceDetail::createPersonPage()
{
    m_Page1 = new QWidget;
    m_Page1->setObjectName(QStringLiteral("m_Page1"));
    auto* outer = new QHBoxLayout(m_Page1);
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* upper = new QHBoxLayout;
    upper->setSpacing(10);
    m_pFacePic = new ZTFacePicWidget(m_Page1);
    m_pFacePic->setObjectName(QStringLiteral("m_pFacePic"));
    m_pFacePic->setMinimumSize(180, 200);
    upper->addWidget(m_pFacePic);
    upper->addLayout(detailFieldGrid(
        m_Page1,
        {
            {1034, "m_pLabGroup", &m_pLabGroup, "m_pLineGroup", &m_pLineGroup},
            {761, "m_pLabName", &m_pLabName, "m_pLineName", &m_pLineName},
            {1036, "m_pLabAge", &m_pLabAge, "m_pLineAge", &m_pLineAge},
            {1035, "m_pLabSex", &m_pLabSex, "m_pLineSex", &m_pLineSex},
            {1037, "m_pLabCountry", &m_pLabCountry, "m_pLineCountry", &m_pLineCountry},
            {1038, "m_pLabNationlity", &m_pLabNationlity, "m_pLineNationality", &m_pLineNationality},
        },
        1, 3));
    column->addLayout(upper, 1);
    QGridLayout* lower = detailFieldGrid(
        m_Page1,
        {
            {1039, "m_pLabNativePlace", &m_pLabNativePlace, "m_pLineNative", &m_pLineNative},
            {1041, "m_pLabIDCode", &m_pLabIDCode, "m_pLineIDCode", &m_pLineIDCode},
            {1042, "m_pLabOccupation", &m_pLabOccupation, "m_pLineOccupa", &m_pLineOccupa},
            {1040, "m_pLabPhoneNum", &m_pLabPhoneNum, "m_pLinePhoneNum", &m_pLinePhoneNum},
            {907, "m_pLabEmail", &m_pLabEmail, "m_pLineEmail", &m_pLineEmail},
            {1346, "m_pLabResidence", &m_pLabResidence, "m_pLineResidence", &m_pLineResidence},
            {1044, "m_pLabRemark", &m_pLabRemark, "m_pLineRemark", &m_pLineRemark},
        },
        1, 4);
    lower->setVerticalSpacing(12);
    m_pLineResidence->setMaximumHeight(40);
    m_pLineRemark->setMaximumHeight(50);
    column->addLayout(lower, 2);
    outer->addLayout(column, 5);
    outer->addStretch(1);
    return m_Page1;
}

// Page 1: the day's on- and off-duty records beside the day's table.
QWidget* Ui::ZTAttendanceDetail::createDutyPage()
{
    m_Page2 = new QWidget;
    m_Page2->setObjectName(QStringLiteral("m_Page2"));
    auto* row = new QHBoxLayout(m_Page2);
    row->setSpacing(5);
    auto* left = new QVBoxLayout;
    left->addLayout(dutyBlockGrid(m_Page2, 1340, "On",
                                  {&m_pLabOnDuty, &m_pStateOn, &m_pLabStateOn, &m_pLineStateOn, &m_pLabTimeOn,
                                   &m_pLineTimeOn, &m_pFacePicOn}));
    left->addLayout(dutyBlockGrid(m_Page2, 1341, "Off",
                                  {&m_pLabOffDuty, &m_pStateOff, &m_pLabStateOff, &m_pLineStateOff, &m_pLabTimeOff,
                                   &m_pLineTimeOff, &m_pFacePicOff}));
    row->addLayout(left, 2);
    row->addLayout(createDayRecords(), 7);
    return m_Page2;
}

// The day picked, its neighbours and the download over the day's records.
QVBoxLayout* Ui::ZTAttendanceDetail::createDayRecords()
{
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->setContentsMargins(0, 0, 0, 5);
    auto* dateRow = new QHBoxLayout;
    dateRow->setContentsMargins(15, 0, 0, 0);
    m_pLabDate = new QLabel(m_Page2);
    m_pLabDate->setObjectName(QStringLiteral("m_pLabDate"));
    dateRow->addWidget(m_pLabDate);
    m_pDateTime = new QDateEdit(m_Page2);
    m_pDateTime->setObjectName(QStringLiteral("m_pDateTime"));
    dateRow->addWidget(m_pDateTime);
    m_pBtnPrevDay = new SSToolButton(m_Page2, false);
    m_pBtnPrevDay->setObjectName(QStringLiteral("m_pBtnPrevDay"));
    m_pBtnNextDay = new SSToolButton(m_Page2, false);
    m_pBtnNextDay->setObjectName(QStringLiteral("m_pBtnNextDay"));
    for (SSToolButton* b : {m_pBtnPrevDay, m_pBtnNextDay}) {
        b->setMaximumSize(36, 36);
        dateRow->addWidget(b);
    }
    dateRow->addStretch();
    m_pBtnDownLoad = new SSToolButton(m_Page2, false);
    m_pBtnDownLoad->setObjectName(QStringLiteral("m_pBtnDownLoad"));
    dateRow->addWidget(m_pBtnDownLoad);
    right->addLayout(dateRow);
    tableView = new QTableView(m_Page2);
    tableView->setObjectName(QStringLiteral("tableView"));
    right->addWidget(tableView);
    return right;
}

ZTAttendanceDetail::ZTAttendanceDetail(QWidget* parent) : Widget_DialogBase(parent), ui(new Ui::ZTAttendanceDetail)
{
    ui->setupUi(this);
    init();
    CreateConnect();
}

ZTAttendanceDetail::~ZTAttendanceDetail()
{
    delete ui;
}

void ZTAttendanceDetail::init()
{
    setFixedSize(700, 570);
    m_pAttendance = qobject_cast<ZTAttendance*>(parentWidget());
    m_pDetailModel = Model_ServiceLocator::getAttendanceDetailModel();
    m_pDelegate = new ZTAttendanceDetailDelegate(ui->tableView);

    ui->m_pWidInfo->setName(LoadStringFromID(1367));
    ui->m_pWidDuty->setName(LoadStringFromID(1368));
    ui->m_pWidInfo->hideClose();
    ui->m_pWidDuty->hideClose();
    for (QLabel* l : {ui->m_pLabStateOn, ui->m_pLabStateOff})
        l->setText(LoadStringFromID(1343));
    for (QLabel* l : {ui->m_pLabTimeOn, ui->m_pLabTimeOff})
        l->setText(LoadStringFromID(1344));
    ui->m_pLabDate->setText(LoadStringFromID(1345));
    ui->m_pBtnPrevDay->setBorderImage(detailPngPath("faceID/left"), 0, 0, 0, 0);
    ui->m_pBtnPrevDay->setToolTip(LoadStringFromID(1366));
    ui->m_pBtnNextDay->setBorderImage(detailPngPath("faceID/right"), 0, 0, 0, 0);
    ui->m_pBtnNextDay->setToolTip(LoadStringFromID(1365));
    ui->m_pBtnDownLoad->setBorderImage(detailPngPath("faceID/Download"), 3, 48, 6, 0);
    ui->m_pBtnDownLoad->setToolTip(LoadStringFromID(833));
    ui->m_pDateTime->setCalendarPopup(true);
    // The full year, as the other attendance dates show it, and a typed date
    // counts once it is finished: each digit on its way is no day change.
    ui->m_pDateTime->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    ui->m_pDateTime->setKeyboardTracking(false);

    QTableView* t = ui->tableView;
    t->setFocusPolicy(Qt::NoFocus);
    t->horizontalHeader()->setFixedHeight(30);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    // The play button's hover look and tool tip follow the mouse.
    t->setMouseTracking(true);
    t->setModel(m_pDetailModel);
    t->setItemDelegate(m_pDelegate);
    const int widths[] = {100, 100, 160, 160, 80};
    for (int c = 0; c < 5; ++c)
        t->setColumnWidth(c, widths[c]);
    t->horizontalHeader()->setStretchLastSection(true);
    QHeaderView* header = t->horizontalHeader();
    QWidget* corner = header->childAt(0, 0);
    m_pHeaderChk = new QCheckBox(corner ? corner : header->viewport());
    m_pHeaderChk->setObjectName(QStringLiteral("m_pHeaderChk"));
    m_pHeaderChk->setTristate(true);
    m_pHeaderChk->setCheckState(Qt::Unchecked);
    m_pHeaderChk->setMinimumSize(20, 20);
    m_pHeaderChk->move(6, 6);

    ui->stackedWidget->setCurrentIndex(0);
    ui->m_pWidInfo->setSelectedEx(true, false);
    ui->m_pWidDuty->setSelectedEx(false, false);
    ui->m_pBtnDownLoad->hide();
    setCalendarLanguage();
}

void ZTAttendanceDetail::setCalendarLanguage()
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    const unsigned int bit = s ? s->languageCurrent.value() : 1u;
    ui->m_pDateTime->calendarWidget()->setLocale(QLocale(detailCalendarLanguage(bit), QLocale::AnyCountry));
}

void ZTAttendanceDetail::CreateConnect()
{
    connect(ui->m_pWidInfo, &ZTFaceDevBtn::btnClicked, this, &ZTAttendanceDetail::openInfo);
    connect(ui->m_pWidDuty, &ZTFaceDevBtn::btnClicked, this, &ZTAttendanceDetail::openDuty);
    connect(m_pDelegate, &ZTAttendanceDetailDelegate::playVideo, this, &ZTAttendanceDetail::OnPlayVideo);
    connect(this, &ZTAttendanceDetail::headerViewStateChange, m_pDetailModel,
            &ZTAttendanceDetailTableModel::headerViewStateToTable);
    connect(m_pDetailModel, &ZTAttendanceDetailTableModel::checkStateToHeaderView, this,
            &ZTAttendanceDetail::tableItemChangedRsp);
    connect(m_pHeaderChk, &QCheckBox::clicked, this, &ZTAttendanceDetail::headerCheckBoxRsp);
    connect(ui->m_pBtnDownLoad, &SSToolButton::clicked, this, &ZTAttendanceDetail::DownLoadVideo);
    connect(ui->m_pBtnPrevDay, &SSToolButton::clicked, this, &ZTAttendanceDetail::on_m_pBtnPrevDay_clicked);
    connect(ui->m_pBtnNextDay, &SSToolButton::clicked, this, &ZTAttendanceDetail::on_m_pBtnNextDay_clicked);
    connect(ui->m_pDateTime, &QDateEdit::dateChanged, this, &ZTAttendanceDetail::on_m_pDateTime_dateChanged);
}

QJsonObject ZTAttendanceDetail::getObject(QList<QJsonObject> list, qint64 id)
{
    for (const QJsonObject& o : list)
        if (o.value(QStringLiteral("Id")).toVariant().toLongLong() == id)
            return o;
    return QJsonObject();
}

QJsonObject ZTAttendanceDetail::getPicObj(QList<QJsonObject> list, QVariant id)
{
    for (const QJsonObject& o : list)
        if (o.value(QStringLiteral("UUId")).toVariant() == id)
            return o;
    return QJsonObject();
}

void ZTAttendanceDetail::showPicture(ZTFacePicWidget* w, const QByteArray& bytes)
{
    w->setPicData(bytes);
    w->update();
}

void ZTAttendanceDetail::setStatus(QLabel* icon, QLineEdit* line, Status status)
{
    static const std::pair<const char*, int> looks[] = {{"faceID/attendance_normal", 159},
                                                        {"faceID/attendance_late", 1337},
                                                        {"faceID/attendance_leaveearly", 1338},
                                                        {"faceID/attendance_absence", 1339}};
    const auto& look = looks[int(status)];
    icon->setPixmap(QPixmap(detailPngPath(look.first)));
    line->setText(LoadStringFromID(look.second));
}

void ZTAttendanceDetail::updateData()
{
    if (m_DateList.isEmpty())
        return;
    m_nCurDayIndex = qBound(0, m_nCurDayIndex, m_DateList.size() - 1);
    const QDate date = m_DateList.at(m_nCurDayIndex);
    {
        // The shown date itself is no change of day.
        const QSignalBlocker quiet(ui->m_pDateTime);
        ui->m_pDateTime->setDate(date);
    }

    // Any piece of input that is missing (the person's record, the library
    // picture, a snapped picture) leaves its own fields empty; the day's
    // records and statuses are shown all the same.
    const QJsonObject person = getObject(m_PersonList, m_nPersonId);
    ZTAttendanceTableModel* table = Model_ServiceLocator::getAttendModel();
    const ZTAttendanceObj* attendance = table ? table->attendances.value(m_nPersonId) : nullptr;
    if (attendance) {
        ui->m_pLineGroup->setText(attendance->groupName);
        ui->m_pLineName->setText(attendance->name);
    }
    if (!person.isEmpty()) {
        ui->m_pLineAge->setText(QString::number(person.value(QStringLiteral("Age")).toInt()));
        const QJsonValue sex = person.value(QStringLiteral("Sex"));
        if (sex.isDouble() && sex.toInt() == 1)
            ui->m_pLineSex->setText(LoadStringFromID(1018));
        else if (sex.isDouble() && sex.toInt() == 0)
            ui->m_pLineSex->setText(LoadStringFromID(1017));
        const std::pair<const char*, QLineEdit*> texts[] = {
            {"Country", ui->m_pLineCountry},   {"Nation", ui->m_pLineNationality}, {"NativePlace", ui->m_pLineNative},
            {"IdCode", ui->m_pLineIDCode},     {"Job", ui->m_pLineOccupa},         {"Phone", ui->m_pLinePhoneNum},
            {"Email", ui->m_pLineEmail},       {"Domicile", ui->m_pLineResidence}, {"Remark", ui->m_pLineRemark},
        };
        for (const auto& t : texts)
            t.second->setText(person.value(QLatin1String(t.first)).toString());
    }
    const QJsonObject libPic = getObject(m_LibPicList, m_nPersonId);
    showPicture(ui->m_pFacePic, detailUnbase64(libPic.value(QStringLiteral("Image1"))));

    m_pDetailModel->setInfo(m_nPersonId, date, m_pDevice);
    // The model starts each day without checks: the box follows.
    m_pDetailModel->updateHeaderView();
    const QList<ZTAttendanceDetailObj*>& rows = m_pDetailModel->rows;
    if (rows.isEmpty()) {
        cleanWid();
        ui->tableView->update();
        return;
    }

    // Rows follow the order the device sent the records in, newest first or
    // oldest first: the on-duty record is the one that starts earliest.
    const ZTAttendanceDetailObj* on = rows.first();
    for (const ZTAttendanceDetailObj* r : rows)
        if (r->startDateTime < on->startDateTime)
            on = r;
    ui->m_pLineTimeOn->setText(on->startDateTime.toString(QStringLiteral("hh:mm:ss")));
    showPicture(ui->m_pFacePicOn, detailUnbase64(getPicObj(m_SnapPicList, on->snapId).value(QStringLiteral("Background"))));
    const int onDuty = table ? table->onDutyTime.msecsSinceStartOfDay() : 0;
    setStatus(ui->m_pStateOn, ui->m_pLineStateOn,
              on->startDateTime.time().msecsSinceStartOfDay() > onDuty ? Status::Late : Status::Normal);

    if (rows.size() == 1) {
        setStatus(ui->m_pStateOff, ui->m_pLineStateOff, Status::Absence);
        ui->m_pLineTimeOff->clear();
        showPicture(ui->m_pFacePicOff, QByteArray());
        return;
    }

    // The off-duty record is the one that ends latest. A row shows its end on
    // the shown date; a record that ran past midnight ended later than that.
    const QList<ZTAttendanceObj::HumanType> records =
        attendance ? attendance->dayRecords.values(date) : QList<ZTAttendanceObj::HumanType>();
    auto trueEnd = [&](const ZTAttendanceDetailObj* r) {
        for (const ZTAttendanceObj::HumanType& h : records)
            if (h.snapId == r->snapId && h.startTime == r->startDateTime.time() && h.endDateTime.isValid() &&
                h.endDateTime.date() > date)
                return QDateTime(h.endDateTime.date(), r->endDateTime.time(), Qt::UTC);
        return r->endDateTime;
    };
    const ZTAttendanceDetailObj* off = rows.first();
    QDateTime offEnd = trueEnd(off);
    for (const ZTAttendanceDetailObj* r : rows) {
        const QDateTime end = trueEnd(r);
        if (end > offEnd) {
            off = r;
            offEnd = end;
        }
    }
    ui->m_pLineTimeOff->setText(off->endDateTime.toString(QStringLiteral("hh:mm:ss")));
    showPicture(ui->m_pFacePicOff,
                detailUnbase64(getPicObj(m_SnapPicList, off->snapId).value(QStringLiteral("Background"))));
    const QDateTime offDuty(date, table ? table->offDutyTime : QTime(0, 0), Qt::UTC);
    setStatus(ui->m_pStateOff, ui->m_pLineStateOff, offEnd < offDuty ? Status::LeaveEarly : Status::Normal);
}

void ZTAttendanceDetail::cleanWid()
{
    showPicture(ui->m_pFacePicOn, QByteArray());
    showPicture(ui->m_pFacePicOff, QByteArray());
    ui->m_pLineTimeOn->clear();
    ui->m_pLineTimeOff->clear();
    ZTAttendanceTableModel* table = Model_ServiceLocator::getAttendModel();
    const QDate date = m_DateList.value(m_nCurDayIndex);
    const Status s = table && !table->isWorkDay(date) ? Status::Normal : Status::Absence;
    setStatus(ui->m_pStateOn, ui->m_pLineStateOn, s);
    setStatus(ui->m_pStateOff, ui->m_pLineStateOff, s);
}

void ZTAttendanceDetail::openInfo()
{
    ui->stackedWidget->setCurrentIndex(0);
    ui->m_pWidInfo->setSelectedEx(true, false);
    ui->m_pWidDuty->setSelectedEx(false, false);
}

void ZTAttendanceDetail::openDuty()
{
    ui->stackedWidget->setCurrentIndex(1);
    ui->m_pWidDuty->setSelectedEx(true, false);
    ui->m_pWidInfo->setSelectedEx(false, false);
}

void ZTAttendanceDetail::on_m_pBtnPrevDay_clicked()
{
    if (m_nCurDayIndex <= 0)
        return;
    --m_nCurDayIndex;
    updateData();
}

void ZTAttendanceDetail::on_m_pBtnNextDay_clicked()
{
    if (m_nCurDayIndex + 1 >= m_DateList.size())
        return;
    ++m_nCurDayIndex;
    updateData();
}

void ZTAttendanceDetail::on_m_pDateTime_dateChanged(const QDate& date)
{
    const int i = m_DateList.indexOf(date);
    if (i >= 0)
        m_nCurDayIndex = i;
    else
        Msg().warning(LoadStringFromID(9890)); // a date outside the searched range
    // Outside the range this puts the edit back on the shown date.
    updateData();
}

void ZTAttendanceDetail::headerCheckBoxRsp()
{
    Qt::CheckState s = m_pHeaderChk->checkState();
    if (s == Qt::PartiallyChecked) {
        m_pHeaderChk->setCheckState(Qt::Checked);
        s = Qt::Checked;
    }
    emit headerViewStateChange(int(s));
}

void ZTAttendanceDetail::tableItemChangedRsp(int state)
{
    const QSignalBlocker quiet(m_pHeaderChk);
    m_pHeaderChk->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::Checked : Qt::PartiallyChecked);
}

void ZTAttendanceDetail::OnPlayVideo(int row)
{
    ZTAttendanceDetailObj* r = m_pDetailModel->rows.value(row, nullptr);
    if (!r || !m_pAttendance)
        return;
    m_pAttendance->playVideo(r);
}

void ZTAttendanceDetail::DownLoadVideo()
{
    qCDebug(ztDebugLog) << "ready download";
}
