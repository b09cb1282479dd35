#include "faceoption.h"

#include "cxmllanguage.h"
#include "ztclock.h"
#include "ztdatetimeedit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kMostDates = 31;
constexpr int kTextEndFirst = 10350;
constexpr int kTextTooLong = 10351;
}

FaceOption::FaceOption(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FaceOption"));
    setWindowTitle(QStringLiteral("Frame"));
    setWindowFlags(Qt::Popup);
    resize(258, 150);
    setMaximumSize(258, 200);

    auto label = [this](QLabel*& l, const char* name, int text) {
        l = new QLabel(LoadStringFromID(text), this);
        l->setObjectName(QLatin1String(name));
    };
    label(m_pLabStartTime, "m_pLabStartTime", 829);
    label(m_pLabEndTime, "m_pLabEndTime", 830);
    label(m_pLabWorkingDay, "m_pLabWorkingDay", 1324);
    const QDate today = ZtClock::now().date();
    auto dateEdit = [this, today](ZtDateTimeEdit*& e, const char* name, const QTime& time) {
        e = new ZtDateTimeEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setonlydate(true);
        e->setDateTime(QDateTime(today, time));
    };
    dateEdit(m_pDateStart, "m_pDateStart", QTime(0, 0));
    dateEdit(m_pDateEnd, "m_pDateEnd", QTime(23, 59, 59));
    m_pDateStart->setCurrentSection(QDateTimeEdit::YearSection);
    m_pLabRangeError = new QLabel(this);
    m_pLabRangeError->setObjectName(QStringLiteral("m_pLabRangeError"));
    m_pLabRangeError->setStyleSheet(QStringLiteral("color: #fa4616;"));
    m_pLabRangeError->setWordWrap(true);
    m_pLabRangeError->hide();
    connect(m_pDateStart, &QDateTimeEdit::dateChanged, this, &FaceOption::showRangeError);
    connect(m_pDateEnd, &QDateTimeEdit::dateChanged, this, &FaceOption::showRangeError);

    auto box = [this](QCheckBox*& b, const char* name, int text, bool on) {
        b = new QCheckBox(LoadStringFromID(text), this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(on);
    };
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
    grid->addWidget(m_pLabRangeError, 2, 0, 1, 2);
    auto* caption = new QHBoxLayout;
    caption->addWidget(m_pLabWorkingDay);
    caption->addStretch();
    grid->addLayout(caption, 3, 0, 1, 2);
    auto dayRow = [grid](int row, std::initializer_list<QCheckBox*> boxes) {
        auto* l = new QHBoxLayout;
        l->setSpacing(10);
        l->setContentsMargins(9, 0, 0, 0);
        for (QCheckBox* b : boxes)
            l->addWidget(b);
        l->addStretch();
        grid->addLayout(l, row, 0, 1, 2);
    };
    dayRow(4, {m_pCheckSun, m_pCheckMon, m_pCheckTue, m_pCheckWed});
    dayRow(5, {m_pCheckThu, m_pCheckFri, m_pCheckSat});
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
    return {m_pCheckMon, m_pCheckTue, m_pCheckWed, m_pCheckThu, m_pCheckFri, m_pCheckSat, m_pCheckSun};
}

QList<QDate> FaceOption::getAllDate()
{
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
    // One day after another, over a month's or a year's end alike; a range
    // longer than the table's day columns is refused whole, never cut.
    if (!start.isValid() || !end.isValid() || end < start || start.daysTo(end) >= kMostDates)
        return;
    for (QDate d = start; d <= end; d = d.addDays(1))
        m_listAllDates.append(d);
}

QString FaceOption::rangeError() const
{
    const QDate start = getStartTime(), end = getEndTime();
    if (end < start)
        return LoadStringFromID(kTextEndFirst);
    if (start.daysTo(end) >= kMostDates)
        return LoadStringFromID(kTextTooLong).arg(kMostDates);
    return QString();
}

void FaceOption::showRangeError()
{
    const QString text = rangeError();
    m_pLabRangeError->setText(text);
    m_pLabRangeError->setVisible(!text.isEmpty());
    adjustSize();
}

void FaceOption::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

bool FaceOption::event(QEvent* event)
{
    return QFrame::event(event);
}
