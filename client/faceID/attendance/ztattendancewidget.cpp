/*
 * Builds the attendance settings page: a column of five buttons beside a stack of five pages,
 * where button and page share one index. The constructor creates the widgets, fills them from the
 * shared configuration store and connects the signals last. From then on a save request from the
 * basic or overtime page collects that page's fields into a record and hands it to the store,
 * while holidays and leave types go there together when the page closes. Results come back in
 * three ways: the overtime save returns its own, the basic rules report through a store signal,
 * and the closing save calls a function back. Without a store the loads and saves do nothing.
 */
#include "ztattendancewidget.h"

#include "attendance_basicsetupwidget.h"
#include "attendance_holidaysetupwidget.h"
#include "attendance_leavesetupwidget.h"
#include "attendance_personnelmanagementwidget.h"
#include "attendance_workovertimesetupwidget.h"
#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztattendanceconfigtable.h"
#include "ztfacedevbtn.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Text ids for the notice saveSQLData shows when a closing save fails: one line per half that
// failed, then the line common to both cases.
constexpr int kHolidaysNotSavedText = 10355;
constexpr int kLeaveTypesNotSavedText = 10356;
constexpr int kEditsKeptText = 10590;

// The order counts: entry i names button i, whose label is text 1742 + i and whose page is stack
// index i. Moving an entry means moving the page in CreateWidget and the slot in CreateConnection
// too.
const char* const kAttendanceButtonNames[5] = {"m_btnBasic", "m_btnWorkOverTime", "m_btnHoliday", "m_btnLeave",
                                     "m_btnPersonnel"};

} // namespace

// CreateWidget has to come first, as all later steps use the pointers it sets. Connecting last
// means that no signal sent while the fields are being filled can reach the save slots and write
// the loaded values back.
ztAttendanceWidget::ztAttendanceWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ztAttendanceWidget"));
    resize(939, 558);
    CreateWidget();
    CreateLayout();
    translateLanguage();
    showPage(0);
    getBasicRulesData();
    getWorkOvertimeData();
    if (ztAttendanceConfigTable* store = Model_ServiceLocator::getAttentanceConfigData()) {
        // A closing save that failed left the operator's entries with the
        // store: the tab starts from them, and saves them when it closes.
        const ztAttendanceConfigTable::UnsavedEdits& unsaved = store->unsavedEdits();
        // The two halves are chosen separately: if only the holidays failed to save, they come
        // from the unsaved entries while the leave types are read from the store as usual.
        m_pHoliday->setHolidayData(unsaved.hasHolidays ? unsaved.holidays : store->getholiday());
        QStringList groups = unsaved.groups;
        QMap<QString, QStringList> types = unsaved.types;
        // Groups and types are replaced as a pair, because the type lists are keyed by group name
        // and would not match groups from another source.
        if (!unsaved.hasLeave) {
            store->getGroupList(groups);
            store->getChirdMap(types);
        }
        m_pLeave->setLeaveTypeData(groups, types);
    }
    CreateConnection();
}

// Creates the buttons and pages. Each page enters the stack in the order of its button: basic 0,
// overtime 1, holidays 2, leave 3, personnel 4.
void ztAttendanceWidget::CreateWidget()
{
    for (int i = 0; i < 5; ++i) {
        m_pButtons[i] = new ZTFaceDevBtn(this);
        m_pButtons[i]->setObjectName(QLatin1String(kAttendanceButtonNames[i]));
        // Equal minimum and maximum widths fix the button at 150 pixels, so long labels depend on
        // the word wrap set in translateLanguage.
        m_pButtons[i]->setMinimumSize(150, 25);
        m_pButtons[i]->setMaximumWidth(150);
    }
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));

    // Made without a parent; the stack takes ownership in addWidget, so nothing here has to delete
    // the page.
    auto* basicPage = new QWidget;
    basicPage->setObjectName(QStringLiteral("basicSetupPage"));
    auto* frame = new QFrame(basicPage);
    frame->setObjectName(QStringLiteral("frame_basic"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    m_pBasic = new Attendance_BasicSetupWidget(frame);
    m_pBasic->setObjectName(QStringLiteral("basicSetupwidget"));
    auto* frameBox = new QVBoxLayout(frame);
    frameBox->setContentsMargins(0, 0, 0, 0);
    frameBox->addWidget(m_pBasic);
    auto* basicBox = new QVBoxLayout(basicPage);
    basicBox->setContentsMargins(0, 0, 0, 0);
    basicBox->addWidget(frame);
    m_pStack->addWidget(basicPage);

    auto* overtimePage = new QWidget;
    overtimePage->setObjectName(QStringLiteral("workOverTimeSetupPage"));
    auto* scroll = new QScrollArea(overtimePage);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->resize(772, 555);
    auto* contentsBox = new QVBoxLayout(contents);
    contentsBox->setContentsMargins(0, 0, 0, 0);
    m_pOvertime = new Attendance_WorkOvertimeSetupWidget(contents);
    m_pOvertime->setObjectName(QStringLiteral("workOvertimeWidget"));
    contentsBox->addWidget(m_pOvertime);
    // The contents already have their layout at this point; a scroll area given its widget before
    // the layout exists may not show it.
    scroll->setWidget(contents);
    auto* overtimeBox = new QVBoxLayout(overtimePage);
    overtimeBox->setContentsMargins(0, 0, 0, 0);
    overtimeBox->addWidget(scroll);
    m_pStack->addWidget(overtimePage);

    auto* holidayPage = new QWidget;
    holidayPage->setObjectName(QStringLiteral("holidaySetupPage"));
    auto* holidayBox = new QVBoxLayout(holidayPage);
    holidayBox->setContentsMargins(0, 0, 0, 0);
    m_pHoliday = new Attendance_HolidaySetupWidget(holidayPage);
    m_pHoliday->setObjectName(QStringLiteral("holidaySetupWidget"));
    holidayBox->addWidget(m_pHoliday);
    m_pStack->addWidget(holidayPage);

    auto* leavePage = new QWidget;
    leavePage->setObjectName(QStringLiteral("leaveSetupPage"));
    auto* leaveBox = new QVBoxLayout(leavePage);
    leaveBox->setObjectName(QStringLiteral("verticalLayout_61"));
    leaveBox->setSpacing(0);
    leaveBox->setContentsMargins(0, 0, 0, 0);
    m_pLeave = new Attendance_LeaveSetupWidget(leavePage);
    m_pLeave->setObjectName(QStringLiteral("leaveSetupWidget"));
    leaveBox->addWidget(m_pLeave);
    m_pStack->addWidget(leavePage);

    // This widget is itself the page, with no wrapper around it, and belongs to the stack once
    // added.
    m_pPersonnel = new Attendance_PersonnelManagementWidget;
    m_pPersonnel->setObjectName(QStringLiteral("personnelManagementPage"));
    m_pStack->addWidget(m_pPersonnel);
}

void ztAttendanceWidget::CreateLayout()
{
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout_6"));
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        auto* line = new QHBoxLayout;
        // Gives "horizontalLayout" for i = 0, then "horizontalLayout_2" to "horizontalLayout_5";
        // the outer row has the name ending in 6, so no two are alike.
        line->setObjectName(i ? QStringLiteral("horizontalLayout_%1").arg(i + 1) : QStringLiteral("horizontalLayout"));
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(m_pButtons[i]);
        column->addLayout(line);
    }
    // The expanding spacer takes up the spare height and keeps the buttons together at the top.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(column);
    row->addWidget(m_pStack, 1);
}

// Sets the labels and look of the buttons. It also marks the first button as selected whatever
// page is showing, so showPage has to run after it, as it does in the constructor.
void ztAttendanceWidget::translateLanguage()
{
    for (int i = 0; i < 5; ++i) {
        ZTFaceDevBtn* b = m_pButtons[i];
        b->setName(LoadStringFromID(1742 + i));
        b->setSelectedEx(i == 0, false);
        b->hideClose();
        b->setWordWrap(true);
        b->setNameDirection(Qt::AlignRight | Qt::AlignVCenter);
    }
}

// To be called once only: a second call would double every connection, and one save request would
// then write twice.
void ztAttendanceWidget::CreateConnection()
{
    connect(m_pButtons[0], &ZTFaceDevBtn::btnClicked, this, &ztAttendanceWidget::OnBasicPageClick);
    connect(m_pButtons[1], &ZTFaceDevBtn::btnClicked, this, &ztAttendanceWidget::OnWorkOverTimePageClick);
    connect(m_pButtons[2], &ZTFaceDevBtn::btnClicked, this, &ztAttendanceWidget::OnHolidayPageClick);
    connect(m_pButtons[3], &ZTFaceDevBtn::btnClicked, this, &ztAttendanceWidget::OnLeavePageClick);
    connect(m_pButtons[4], &ZTFaceDevBtn::btnClicked, this, &ztAttendanceWidget::OnPersonnelPageClick);
    connect(m_pBasic, &Attendance_BasicSetupWidget::saveDataReq, this, &ztAttendanceWidget::insertBasicRulesData);
    connect(m_pOvertime, &Attendance_WorkOvertimeSetupWidget::saveDataReq, this,
            &ztAttendanceWidget::insertWorkOvertimeData);
    // The signal covers several kinds of saved rules, so the others are filtered out here;
    // overtime, for one, is reported by insertWorkOvertimeData. With this page as context the
    // connection ends when the page is destroyed.
    if (ztAttendanceConfigTable* store = Model_ServiceLocator::getAttentanceConfigData())
        connect(store, &ztAttendanceConfigTable::rulesSaved, this,
                [](ztAttendanceConfigTable::SavedRules what, bool ok) {
                    // The basic rules are written by a queued job: its
                    // outcome is known only when it has run.
                    if (what == ztAttendanceConfigTable::BasicRules)
                        Msg().outcome(ok, LoadStringFromID(225), LoadStringFromID(9652));
                });
}

// Switches the page and the button highlight together, so the two can't disagree. The index must
// be 0 to 4; with any other the stack keeps its page but no button stays selected.
void ztAttendanceWidget::showPage(int index)
{
    m_pStack->setCurrentIndex(index);
    for (int i = 0; i < 5; ++i)
        m_pButtons[i]->setSelectedEx(i == index, false);
}

void ztAttendanceWidget::OnBasicPageClick()
{
    showPage(0);
}

void ztAttendanceWidget::OnWorkOverTimePageClick()
{
    showPage(1);
}

void ztAttendanceWidget::OnHolidayPageClick()
{
    showPage(2);
}

void ztAttendanceWidget::OnLeavePageClick()
{
    showPage(3);
}

void ztAttendanceWidget::OnPersonnelPageClick()
{
    showPage(4);
}

// Passes the device to the personnel page without bringing that page to the front.
void ztAttendanceWidget::setAttendanceDev(DeviceIteminfo* device)
{
    m_pPersonnel->quickOpenSelectDev(device);
}

// The counterpart of insertBasicRulesData: a field added to one has to be added to the other, or
// it will be shown but not saved, or the reverse.
void ztAttendanceWidget::getBasicRulesData()
{
    ztAttendanceConfigTable* store = Model_ServiceLocator::getAttentanceConfigData();
    if (!store)
        return;
    const basic b = store->getbasic();
    m_pBasic->setWeekConfig(b.Weekend_settings);
    m_pBasic->setLateMinute(b.Late);
    m_pBasic->setLeaveEarlyMinute(b.Leave_early);
    m_pBasic->setNoSignInRes(b.No_sign_in);
    m_pBasic->setNoSignOutRes(b.Not_signed_out);
    m_pBasic->setOnDutyTime(b.On_duty_time);
    m_pBasic->setOffDutyTime(b.Off_duty_time);
    m_pBasic->setOutEffectiveTime(b.Out_effective_start, b.Out_effective_end);
    m_pBasic->setInEffectiveTime(b.In_effective_start, b.In_effective_end);
}

// Fills the overtime page from the stored levels. The records are only read here and remain the
// store's.
void ztAttendanceWidget::getWorkOvertimeData()
{
    ztAttendanceConfigTable* store = Model_ServiceLocator::getAttentanceConfigData();
    if (!store)
        return;
    const QMap<int, schedule*> levels = store->getSchedule();
    bool flagged = false;
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
        const int k = it.key();
        const schedule* s = it.value();
        if (!s)
            continue;
        m_pOvertime->setGradeState(k, s->Level_state);
        for (int day = 1; day <= 7; ++day)
            m_pOvertime->setScheduleData(k, day, s->band(day));
        m_pOvertime->setGradeMagnification(k, s->Hour_ratio);
        // The calculation method is the number of a level whose flag is set. Keys come in
        // ascending order: if only level 2 is flagged, the method becomes 2 and level 3 leaves it
        // alone; if none is, level 3 sets it to 0.
        if (s->Weekend_overtime != 0) {
            m_pOvertime->setCalculationMethod(k);
            flagged = true;
        } else if (!flagged && k == 3) {
            m_pOvertime->setCalculationMethod(0);
        }
    }
}

// Shows no message itself, since the write is only queued at this point; the handler in
// CreateConnection reports it.
void ztAttendanceWidget::insertBasicRulesData()
{
    ztAttendanceConfigTable* store = Model_ServiceLocator::getAttentanceConfigData();
    if (!store)
        return;
    basic b;
    b.Weekend_settings = m_pBasic->getWeekConfig();
    b.Late = m_pBasic->getLateMinute();
    b.Leave_early = m_pBasic->getLeaveEarlyMinute();
    b.No_sign_in = m_pBasic->getNoSignInRes();
    b.Not_signed_out = m_pBasic->getNoSignOutRes();
    b.On_duty_time = m_pBasic->getOnDutyTime();
    b.Off_duty_time = m_pBasic->getOffDutyTime();
    m_pBasic->getOutEffectiveTime(b.Out_effective_start, b.Out_effective_end);
    m_pBasic->getInEffectiveTime(b.In_effective_start, b.In_effective_end);
    store->insertBasicRulesData(b);
}

// Builds a new record for each of the levels 1 to 3 and offers them to the store, which keeps them
// if the write succeeds.
void ztAttendanceWidget::insertWorkOvertimeData()
{
    ztAttendanceConfigTable* store = Model_ServiceLocator::getAttentanceConfigData();
    if (!store)
        return;
    QMap<int, schedule*> levels;
    const int method = m_pOvertime->getCalculationMethod();
    for (int k = 1; k <= 3; ++k) {
        auto* s = new schedule;
        s->Level_state = m_pOvertime->getGradeState(k);
        // Maps day numbers to fields: day 1 is entry 0, Mon, and day 7 is entry 6, Sun.
        QString* days[7] = {&s->Mon, &s->Tue, &s->Wed, &s->Thu, &s->Fri, &s->Sat, &s->Sun};
        for (int day = 1; day <= 7; ++day)
            *days[day - 1] = m_pOvertime->getScheduleData(k, day);
        s->Hour_ratio = m_pOvertime->getGradeMagnification(k);
        s->Weekend_overtime = method;
        levels.insert(k, s);
    }
    const bool ok = store->insertWorkOvertimeData(levels);
    if (!ok) {
        // The store keeps only the records it holds after a failed write.
        const QMap<int, schedule*> held = store->getSchedule();
        // Compares pointers, not contents. If the store held only the record of level 1, those of
        // levels 2 and 3 would be deleted here; deleting a held one would leave the store with a
        // dangling pointer.
        for (schedule* s : qAsConst(levels))
            if (!held.values().contains(s))
                delete s;
    }
    Msg().outcome(ok, LoadStringFromID(225), LoadStringFromID(9653));
}

// Reads the entries from the pages now, while they still exist. The callback captures nothing, so
// it can run after this widget is gone.
void ztAttendanceWidget::saveSQLData()
{
    ztAttendanceConfigTable* store = Model_ServiceLocator::getAttentanceConfigData();
    if (!store)
        return;
    // The page goes right after this (its tab or the main window is
    // closing) and a locked database would hold a waiting write for its
    // whole time-out: the writes are queued and the store says the outcome.
    // Only a failure is said, in one notice for both halves that stays
    // until it is closed.
    store->saveOnClosing(m_pHoliday->getHolidayData(), m_pLeave->saveGroupData(), m_pLeave->saveChirdData(),
                         [](bool holidaysOk, bool leaveOk) {
                             // If only the holidays failed, the notice has two lines: the holiday
                             // text and the closing one. If both halves failed it has three.
                             if (holidaysOk && leaveOk)
                                 return;
                             QStringList lines;
                             if (!holidaysOk)
                                 lines << LoadStringFromID(kHolidaysNotSavedText);
                             if (!leaveOk)
                                 lines << LoadStringFromID(kLeaveTypesNotSavedText);
                             lines << LoadStringFromID(kEditsKeptText);
                             Msg().NoticeInfo(QString(), lines.join(QLatin1Char('\n')), 3, 0);
                         });
}

// Saves the leave types alone and returns the result without showing a message, which is left to
// the caller. False means either a failed write or no store.
bool ztAttendanceWidget::saveLeaveTypeData()
{
    ztAttendanceConfigTable* store = Model_ServiceLocator::getAttentanceConfigData();
    if (!store)
        return false;
    const QStringList groups = m_pLeave->saveGroupData();
    const QMap<QString, QStringList> types = m_pLeave->saveChirdData();
    // The old rows go and the new ones come in one transaction: a failed
    // statement leaves the stored leave types as they were (the page keeps
    // its edits for the next save).
    return store->saveLeaveData(groups, types);
}
