/*
 * Builds a pop-up with two date fields and seven weekday boxes, and turns their present state into
 * a list of dates and a list of rest days. getAllDate() runs judgeDate(), which refreshes the rest
 * days and then lets sortDate() check the range and fill the dates. The helpers append to member
 * lists, so callers clear them first.
 */
#include "faceoption.h"

#include "cxmllanguage.h"
#include "ztdatetimeedit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kMostDates = 31;
}

FaceOption::FaceOption(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FaceOption"));
    setWindowTitle(QStringLiteral("Frame"));
    setWindowFlags(Qt::Popup);
    resize(258, 150);
    setMaximumSize(258, 200);

    // Taking the pointer by reference lets one lambda create the widget and fill the member.
    auto label = [this](QLabel*& l, const char* name, int text) {
        l = new QLabel(LoadStringFromID(text), this);
        l->setObjectName(QLatin1String(name));
    };
    label(m_pLabStartTime, "m_pLabStartTime", 829);
    label(m_pLabEndTime, "m_pLabEndTime", 830);
    label(m_pLabWorkingDay, "m_pLabWorkingDay", 1324);
    const QDate today = QDate::currentDate();
    auto dateEdit = [this, today](ZtDateTimeEdit*& e, const char* name, const QTime& time) {
        e = new ZtDateTimeEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setonlydate(true);
        e->setDateTime(QDateTime(today, time));
    };
    dateEdit(m_pDateStart, "m_pDateStart", QTime(0, 0));
    // The end carries 23:59:59, but getEndTime() hands out the date alone.
    dateEdit(m_pDateEnd, "m_pDateEnd", QTime(23, 59, 59));
    m_pDateStart->setCurrentSection(QDateTimeEdit::YearSection);

    auto box = [this](QCheckBox*& b, const char* name, int text, bool on) {
        b = new QCheckBox(LoadStringFromID(text), this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(on);
    };
    // With Saturday and Sunday unchecked at the start, getRestDays() first gives 6 and 7.
    box(m_pCheckSun, "m_pCheckSun", 1325, false);
    box(m_pCheckMon, "m_pCheckMon", 1326, true);
    box(m_pCheckTue, "m_pCheckTue", 1327, true);
    box(m_pCheckWed, "m_pCheckWed", 1328, true);
    box(m_pCheckThu, "m_pCheckThu", 1329, true);
    box(m_pCheckFri, "m_pCheckFri", 1330, true);
    box(m_pCheckSat, "m_pCheckSat", 1331, false);

    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(m_pLabStartTime, 0, 0);
    grid->addWidget(m_pDateStart, 0, 1);
    grid->addWidget(m_pLabEndTime, 1, 0);
    grid->addWidget(m_pDateEnd, 1, 1);
    auto* caption = new QHBoxLayout;
    caption->addWidget(m_pLabWorkingDay);
    caption->addStretch();
    grid->addLayout(caption, 2, 0, 1, 2);
    auto dayRow = [grid](int row, std::initializer_list<QCheckBox*> boxes) {
        auto* l = new QHBoxLayout;
        l->setSpacing(10);
        l->setContentsMargins(9, 0, 0, 0);
        for (QCheckBox* b : boxes)
            l->addWidget(b);
        l->addStretch();
        grid->addLayout(l, row, 0, 1, 2);
    };
    dayRow(3, {m_pCheckSun, m_pCheckMon, m_pCheckTue, m_pCheckWed});
    dayRow(4, {m_pCheckThu, m_pCheckFri, m_pCheckSat});
}

FaceOption::~FaceOption() = default;

QDate FaceOption::getStartTime() const
{
    return m_pDateStart->date();
}

QDate FaceOption::getEndTime() const
{
    return m_pDateEnd->date();
}

QList<QCheckBox*> FaceOption::dayBoxes() const
{
    // This order gives checkStatus() its numbers: index 0 is Monday, index 6 Sunday. The boxes on
    // screen start with Sunday, so the two orders must not be mixed.
    return {m_pCheckMon, m_pCheckTue, m_pCheckWed, m_pCheckThu, m_pCheckFri, m_pCheckSat, m_pCheckSun};
}

QList<QDate> FaceOption::getAllDate()
{
    // sortDate() returns without touching the list when it refuses a range; clearing here keeps
    // the previous dates from being returned.
    m_listAllDates.clear();
    judgeDate();
    return m_listAllDates;
}

QList<int> FaceOption::getRestDays()
{
    m_listRestDays.clear();
    checkStatus();
    return m_listRestDays;
}

void FaceOption::judgeDate()
{
    m_listRestDays.clear();
    checkStatus();
    sortDate(getStartTime(), getEndTime());
}

void FaceOption::checkStatus()
{
    const QList<QCheckBox*> boxes = dayBoxes();
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes.at(i)->checkState() == Qt::Unchecked)
            m_listRestDays.append(i + 1);
}

void FaceOption::sortDate(const QDate& start, const QDate& end)
{
    // Within one year, the day-of-year test also catches an end before the start in the same
    // month.
    if (!start.isValid() || !end.isValid() || start.year() != end.year() || start.month() > end.month()
        || start.dayOfYear() > end.dayOfYear())
        return;
    // 20 January to 15 February gives 31 - 20 + 15 = 26 and passes; 5 January to 10 February gives
    // 36 and is refused.
    if (start.month() != end.month()) {
        // Only into the month after the start, and no further than 31 days
        // on; a range beyond that month is refused like any other.
        if (end.month() != start.month() + 1 || start.daysInMonth() - start.day() + end.day() > kMostDates)
            return;
    }
    // A difference of 31 days spans 32 dates, so the size test is what holds the list to 31.
    for (QDate d = start; d <= end && m_listAllDates.size() < kMostDates; d = d.addDays(1))
        m_listAllDates.append(d);
}

void FaceOption::closeEvent(QCloseEvent* event)
{
    // An ignored close event stops Qt from closing the widget, so the chosen dates and days are
    // still there when it is shown again.
    event->ignore();
    hide();
}

bool FaceOption::event(QEvent* event)
{
    return QFrame::event(event);
}
