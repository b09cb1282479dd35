/*
 * Shows one month as a grid of 42 day cells, with the ends of its neighbours around it, and lets
 * the user pick a day or drag over several. Whatever changes the month, the selection or the
 * allowed range ends in showMonth(), which refills the cells from m_selected and m_current and
 * emits dateChanged(). The cells pass their mouse events to the calendar, which keeps the state of
 * the drag. Record marks live in the cells and not in a list by date, so they belong to the page
 * being shown. Two free functions at the end convert Gregorian dates to Persian solar ones.
 */
#include "ztcalendar.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztstylesheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

// --- day cell -------------------------------------------------------------------

ZtCalendarButton::ZtCalendarButton(int index, QWidget* parent) : QPushButton(parent), m_index(index)
{
    // Looked up once, at construction, so a cell has to be created somewhere below its calendar;
    // without one the mouse handlers leave out the drag.
    for (QWidget* w = parent; w; w = w->parentWidget()) {
        if (auto* c = qobject_cast<ZtCalendar*>(w)) {
            m_calendar = c;
            break;
        }
    }
}

void ZtCalendarButton::setDate(int year, int month, int day)
{
    m_date = QDate(year, month, day);
    setText(QString::number(day));
}

void ZtCalendarButton::select(ButtonStatus status)
{
    // Each redraw calls this for all the cells, and most keep their look; returning here saves
    // setting their style sheet again.
    if (m_status == int(status))
        return;
    m_status = int(status);
    if (ZTStyleSheet* s = Model_ServiceLocator::getWidgetStyleSheet())
        s->ZtCalendarButton_(QStringLiteral("select_true"), this, int(status));
    else
        setStyleSheet(ZTStyleSheet::calendarStyle(int(status)));
}

void ZtCalendarButton::setHasRecord(bool on)
{
    m_hasRecord = on;
    update();
}

void ZtCalendarButton::mousePressEvent(QMouseEvent* event)
{
    // The position is mapped to the calendar's coordinates, the ones dragTo() compares with the
    // cells' geometry.
    if (event->button() == Qt::LeftButton && m_calendar) {
        m_calendar->setStartPos(mapTo(m_calendar, event->localPos().toPoint()));
        m_calendar->setMouseStartPointButton(this);
    }
    QPushButton::mousePressEvent(event);
}

void ZtCalendarButton::mouseMoveEvent(QMouseEvent* event)
{
    // The pressed cell holds the mouse: the calendar follows the drag.
    if (m_calendar)
        m_calendar->dragTo(mapTo(m_calendar, event->localPos().toPoint()), event->buttons());
    QPushButton::mouseMoveEvent(event);
}

void ZtCalendarButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The drag ends before the base class handles the release, so it is over by the time clicked()
    // goes out. A button released outside itself does not click, so a drag ending on another cell
    // keeps its range.
    if (event->button() == Qt::LeftButton && m_calendar)
        m_calendar->setStartPos(0, 0);
    QPushButton::mouseReleaseEvent(event);
}

void ZtCalendarButton::paintEvent(QPaintEvent* event)
{
    // The button paints first so that the mark lies on top of it.
    QPushButton::paintEvent(event);
    if (!m_hasRecord)
        return;
    const QColor colour = ZTAppSettings::instance()->m_bGreenRecordMark ? QColor(102, 255, 0) : QColor(255, 85, 0);
    QPainter p(this);
    p.setPen(colour);
    p.setBrush(QBrush(colour, Qt::SolidPattern));
    const int w = width();
    const int h = height();
    // The lower right corner, a third of each side: a cell of 30x24 gets the points (30,24),
    // (20,24) and (30,16).
    const QPoint triangle[3] = {QPoint(w, h), QPoint(w - w / 3, h), QPoint(w, h - h / 3)};
    p.drawPolygon(triangle, 3);
}

// --- calendar -------------------------------------------------------------------

ZtCalendar::ZtCalendar(QWidget* parent) : QFrame(parent)
{
    build(QDate::currentDate());
}

ZtCalendar::ZtCalendar(const QDate& date, bool singleSelection, bool flag, QWidget* parent)
    : QFrame(parent), m_singleSelection(singleSelection), m_flag(flag)
{
    build(date);
}

// The order matters: showMonth() reads the selection, the cells and the month names, so all three
// have to be there before it. Its dateChanged() goes out inside the constructor, before an owner
// can connect.
void ZtCalendar::build(const QDate& date)
{
    m_selected.append(date);
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
    showMonth(date);
    m_pBosiTime->hide();
}

void ZtCalendar::CreateWidget()
{
    setObjectName(QStringLiteral("ZtCalendar"));
    resize(200, 200);
    setMinimumSize(183, 200);
    setMaximumHeight(250);
    setFont(QFont(QStringLiteral("System")));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    m_pTitle = new QWidget(this);
    m_pTitle->setObjectName(QStringLiteral("title"));
    m_pTitle->setFixedHeight(28);
    const auto navButton = [this](const char* name, const char* image, const QRect& g) {
        auto* b = new QToolButton(m_pTitle);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(g);
        // Flat: each button overlaps its label by a few pixels, and a
        // framed one would cut off the year's last digit.
        b->setAutoRaise(true);
        b->setIconSize(QSize(20, 20));
        b->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(image), true)));
        return b;
    };
    m_pMonthBack = navButton("toolButton_monB_2", "playback/left", QRect(5, 5, 20, 20));
    m_pMonthLabel = new QLabel(m_pTitle);
    m_pMonthLabel->setObjectName(QStringLiteral("label_mon_2"));
    m_pMonthLabel->setGeometry(20, 5, 90, 20);
    m_pMonthForward = navButton("toolButton_monT_3", "playback/right", QRect(100, 5, 20, 20));
    m_pYearBack = navButton("toolButton_yearB_2", "playback/left", QRect(115, 5, 20, 20));
    m_pYearLabel = new QLabel(m_pTitle);
    m_pYearLabel->setObjectName(QStringLiteral("label_year_2"));
    m_pYearLabel->setGeometry(130, 5, 35, 20);
    m_pYearForward = navButton("toolButton_yearT_2", "playback/right", QRect(160, 5, 20, 20));
    for (QLabel* l : {m_pMonthLabel, m_pYearLabel}) {
        l->setFont(QFont(QStringLiteral("微软雅黑"), 9));
        l->setAlignment(Qt::AlignCenter);
    }

    m_pBosiTime = new QLabel(this);
    m_pBosiTime->setObjectName(QStringLiteral("bosiTime"));
    m_pBosiTime->setFixedHeight(20);
    m_pWeekRow = new QFrame(this);
    m_pWeekRow->setObjectName(QStringLiteral("frame"));
    m_pWeekRow->setFrameShape(QFrame::StyledPanel);
    m_pWeekRow->setFrameShadow(QFrame::Raised);
    m_pWeekRow->setFixedHeight(25);
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(m_pWeekRow);
        l->setObjectName(QStringLiteral("ZtCalendar_WeekLabel"));
        l->setFont(QFont(QStringLiteral("Arial")));
        l->setAlignment(Qt::AlignCenter);
        m_weekLabels.append(l);
    }
    // Six weeks of seven days. The 1st falls in cell 1 to 7, so a month of 31 days ends in cell 37
    // at the latest and always fits. The index given to a cell is its place in m_cells, and the
    // calendar as parent puts its geometry in the coordinates dragTo() uses.
    for (int i = 0; i < 42; ++i) {
        auto* cell = new ZtCalendarButton(i, this);
        cell->setIconSize(QSize(16, 16));
        cell->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        m_cells.append(cell);
    }
    m_pBeginLabel = new QLabel(this);
    m_pEndLabel = new QLabel(this);
    m_pBeginTime = new QTimeEdit(QTime(0, 0, 0), this);
    m_pEndTime = new QTimeEdit(QTime(23, 59, 59), this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBeginLabel, m_pEndLabel, m_pBeginTime, m_pEndTime})
        w->hide();
}

void ZtCalendar::CreateConnection()
{
    connect(m_pMonthBack, &QToolButton::clicked, this, &ZtCalendar::backTOLastMonth);
    connect(m_pMonthForward, &QToolButton::clicked, this, &ZtCalendar::forwordToMonth);
    connect(m_pYearBack, &QToolButton::clicked, this, &ZtCalendar::backTolastyear);
    connect(m_pYearForward, &QToolButton::clicked, this, &ZtCalendar::forwordToyear);
    // The cells share one slot, which tells them apart by sender().
    for (ZtCalendarButton* cell : m_cells)
        connect(cell, &QPushButton::clicked, this, &ZtCalendar::currentDateChanged);
}

void ZtCalendar::CreateLayout()
{
    auto* v = new QVBoxLayout(this);
    v->setSpacing(0);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_pTitle);
    auto* block = new QVBoxLayout;
    block->setContentsMargins(3, 0, 3, 0);
    block->addWidget(m_pBosiTime);
    auto* week = new QHBoxLayout(m_pWeekRow);
    week->setContentsMargins(0, 0, 0, 0);
    for (QLabel* l : m_weekLabels)
        week->addWidget(l);
    block->addWidget(m_pWeekRow);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    for (int i = 0; i < 42; ++i)
        grid->addWidget(m_cells[i], i / 7, i % 7);
    block->addLayout(grid);
    v->addLayout(block);
    v->addSpacing(5);
    auto* begin = new QHBoxLayout;
    begin->addWidget(m_pBeginLabel);
    begin->addWidget(m_pBeginTime);
    v->addLayout(begin);
    auto* end = new QHBoxLayout;
    end->addWidget(m_pEndLabel);
    end->addWidget(m_pEndTime);
    v->addLayout(end);
}

void ZtCalendar::SetStyle() {}

void ZtCalendar::translateLanguage()
{
    // Emptied first, so a repeated call replaces the names instead of adding twelve more.
    // showMonth() is what puts a name on the label.
    m_monthNames.clear();
    for (int n = 521; n <= 532; ++n)
        m_monthNames.append(LoadStringFromID(n));
    for (int i = 0; i < 7; ++i)
        m_weekLabels[i]->setText(LoadStringFromID(533 + i));
    m_pBeginLabel->setText(LoadStringFromID(267) + QLatin1Char(':'));
    m_pEndLabel->setText(LoadStringFromID(77) + QLatin1Char(':'));
}

void ZtCalendar::applyLook(ZtCalendarButton* cell, ButtonStatus status)
{
    cell->select(status);
}

void ZtCalendar::showMonth(const QDate& date)
{
    m_pYearLabel->setText(QStringLiteral("%1").arg(date.year()));
    m_pMonthLabel->setText(m_monthNames.value(date.month() - 1));
    for (ZtCalendarButton* cell : m_cells) {
        cell->m_assigned = false;
        cell->setEnabled(true);
    }
    const QDate first(date.year(), date.month(), 1);
    // Monday is 1 and Sunday 7, and the 1st goes into cell F, so Sundays stand in column 0. At
    // least one day of the previous month is shown; when the 1st is a Sunday, the whole first row
    // is.
    const int F = first.dayOfWeek();
    const int N = first.daysInMonth();
    const QDate prev = first.addMonths(-1);
    const QDate next = first.addMonths(1);
    const int L = prev.daysInMonth();

    // The selection first, in the block its first date's month names.
    if (!m_selected.isEmpty()) {
        const QDate s0 = m_selected.first();
        const auto sameMonth = [](const QDate& a, const QDate& b) {
            return a.year() == b.year() && a.month() == b.month();
        };
        // May 2024 has F = 3, N = 31 and L = 30. 10 May goes to cell 3 + 10 - 1 = 12, 29 April to
        // 3 - 1 - (30 - 29) = 1 and 2 June to 31 + 3 - 1 + 2 = 35. Dates outside the first one's
        // month, or off the grid, are skipped.
        for (const QDate& s : m_selected) {
            int cell = -1;
            if (sameMonth(s0, first) && sameMonth(s, first))
                cell = F + s.day() - 1;
            else if (sameMonth(s0, prev) && sameMonth(s, prev) && L - s.day() < F)
                cell = F - 1 - (L - s.day());
            else if (sameMonth(s0, next) && sameMonth(s, next) && s.day() <= 42 - N - F)
                cell = N + F - 1 + s.day();
            if (cell < 0 || cell > 41)
                continue;
            ZtCalendarButton* c = m_cells[cell];
            c->setDate(s.year(), s.month(), s.day());
            applyLook(c, ButtonStatus_Selected);
            // Keeps the three loops below from painting over the selected look.
            c->m_assigned = true;
        }
    }
    for (int d = 1; d <= N; ++d) {
        ZtCalendarButton* c = m_cells[F + d - 1];
        if (c->m_assigned)
            continue;
        // The cell may hold another day now, so its old mark goes, here and in the next two loops.
        // Marks have to be set again after a redraw.
        c->setHasRecord(false);
        c->setDate(first.year(), first.month(), d);
        const int wd = QDate(first.year(), first.month(), d).dayOfWeek();
        applyLook(c, wd >= 6 ? ButtonStatus_Weekend : ButtonStatus_Workday);
        c->m_assigned = true;
    }
    for (int i = F - 1, d = L; i >= 0; --i, --d) {
        ZtCalendarButton* c = m_cells[i];
        if (c->m_assigned)
            continue;
        c->setHasRecord(false);
        c->setDate(prev.year(), prev.month(), d);
        applyLook(c, ButtonStatus_OtherMonth);
    }
    for (int i = N + F, d = 1; i < 42; ++i, ++d) {
        ZtCalendarButton* c = m_cells[i];
        if (c->m_assigned)
            continue;
        c->setHasRecord(false);
        c->setDate(next.year(), next.month(), d);
        applyLook(c, ButtonStatus_OtherMonth);
    }
    // Kept as the 1st, so that stepping by months or years never has to shorten the day, as going
    // from 31 March to February would.
    m_current = first;
    // Both ends must be valid for the limit to apply. The cells hold consecutive dates by now, so
    // the first and the last give the span of the page; if it misses the range altogether, every
    // cell stays disabled.
    if (m_rangeFirst.isValid() && m_rangeLast.isValid()) {
        for (ZtCalendarButton* c : m_cells)
            c->setEnabled(false);
        const QDate d0 = m_cells.first()->getDate();
        const QDate d41 = m_cells.last()->getDate();
        if (m_rangeLast >= d0 && d41 >= m_rangeFirst) {
            const QDate lo = qMax(m_rangeFirst, d0);
            const QDate hi = qMin(m_rangeLast, d41);
            for (ZtCalendarButton* c : m_cells)
                if (c->getDate() >= lo && c->getDate() <= hi)
                    c->setEnabled(true);
        }
    }
    // Sent at each redraw, even when the month stays the same. A slot that always calls back into
    // a method ending in showMonth() would recurse without end.
    emit dateChanged();
}

void ZtCalendar::setSelectDate(const QDate& date)
{
    m_selected = {date};
    // Turns the page too when the date lies in another month, as it does for a click on a day of a
    // neighbouring one.
    showMonth(date);
}

void ZtCalendar::setSelectDates(QList<QDate> dates)
{
    m_selected = dates;
    // An empty list clears the selection and stays on the current month.
    showMonth(dates.isEmpty() ? m_current : dates.first());
}

void ZtCalendar::setRecordFlag(QDate date)
{
    // Only dates on the page can be marked; any other is ignored. A date stands in one cell at
    // most, so the search stops at the first match.
    for (ZtCalendarButton* c : m_cells) {
        if (c->getDate() == date) {
            c->setHasRecord(true);
            return;
        }
    }
}

void ZtCalendar::clearRecordFlag(QDate date)
{
    for (ZtCalendarButton* c : m_cells) {
        if (c->getDate() == date) {
            c->setHasRecord(false);
            return;
        }
    }
}

void ZtCalendar::clearAllRecordFlag()
{
    for (ZtCalendarButton* c : m_cells)
        c->setHasRecord(false);
}

bool ZtCalendar::curMonthHasRecord() const
{
    // Looks at the whole grid, so marked days of the neighbouring months count as well.
    for (ZtCalendarButton* c : m_cells)
        if (c->hasRecord())
            return true;
    return false;
}

bool ZtCalendar::curDateHasRecord() const
{
    const QDate d = getSelectDate();
    for (ZtCalendarButton* c : m_cells)
        if (c->getDate() == d && c->hasRecord())
            return true;
    return false;
}

void ZtCalendar::setDateRange(const QDate& first, const QDate& last)
{
    m_rangeFirst = first;
    m_rangeLast = last;
    // An invalid date at either end lifts the limit. The selection is left as it is, even where it
    // falls outside the range.
    showMonth(m_current);
}

void ZtCalendar::getTime(QTime& begin, QTime& end) const
{
    // The edits keep their values while hidden; until one is changed, the pair spans 00:00:00 to
    // 23:59:59.
    begin = m_pBeginTime->time();
    end = m_pEndTime->time();
}

void ZtCalendar::backTOLastMonth()
{
    // The four arrows keep the page between January 2000 and December 2036; setSelectDate()
    // applies no such limit.
    if (m_current.year() == 2000 && m_current.month() == 1)
        return;
    showMonth(m_current.addMonths(-1));
}

void ZtCalendar::forwordToMonth()
{
    if (m_current.year() == 2036 && m_current.month() == 12)
        return;
    showMonth(m_current.addMonths(1));
}

void ZtCalendar::backTolastyear()
{
    if (m_current.year() <= 2000)
        return;
    showMonth(m_current.addYears(-1));
}

void ZtCalendar::forwordToyear()
{
    if (m_current.year() >= 2036)
        return;
    showMonth(m_current.addYears(1));
}

void ZtCalendar::currentDateChanged()
{
    // sender() names the cell only when a signal calls this slot; in a direct call it is null and
    // nothing happens.
    auto* cell = qobject_cast<ZtCalendarButton*>(sender());
    if (!cell || !cell->getDate().isValid())
        return;
    setSelectDate(cell->getDate());
}

// Extends the selection from the pressed cell to the one under the mouse. A start of (0, 0) means
// that no drag is under way.
void ZtCalendar::dragTo(const QPoint& pos, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton) || m_singleSelection || m_dragStart == QPoint(0, 0) || !m_dragButton)
        return;
    ZtCalendarButton* hovered = nullptr;
    for (ZtCalendarButton* c : m_cells) {
        if (c->geometry().contains(pos)) {
            hovered = c;
            break;
        }
    }
    // In the gaps between cells nothing changes, and moves within one cell do not redraw the page
    // again and again.
    if (!hovered || hovered == m_lastHovered)
        return;
    m_lastHovered = hovered;
    const QDate a = m_dragButton->getDate();
    const QDate b = hovered->getDate();
    // Both ends must share a month, since showMonth() drops dates outside the first one's. The
    // cells between them then share it too.
    if (a.year() != b.year() || a.month() != b.month())
        return;
    const int lo = qMin(m_dragButton->index(), hovered->index());
    const int hi = qMax(m_dragButton->index(), hovered->index());
    QList<QDate> dates;
    // Going by cell index gives ascending dates whichever way the mouse went: in May 2024, a drag
    // from the 12th (cell 14) back to the 9th (cell 11) selects the 9th to the 12th.
    for (int i = lo; i <= hi; ++i)
        dates.append(m_cells[i]->getDate());
    m_selected = dates;
    // Stays on the page shown, so dragging over days of a neighbouring month does not turn it.
    showMonth(m_current);
}

void ZtCalendar::mouseMoveEvent(QMouseEvent* event)
{
    // The position is already in the calendar's own coordinates, so unlike in the cells it needs
    // no mapping.
    dragTo(event->localPos().toPoint(), event->buttons());
    QFrame::mouseMoveEvent(event);
}

void ZtCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragStart = QPoint(0, 0);
    QFrame::mouseReleaseEvent(event);
}

// --- Persian solar dates ----------------------------------------------------------

bool MiladiIsLeap(int year)
{
    // 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Converts in place: the arguments hold the Gregorian date on entry and the Persian one on return.
// The result is always true, and the date is not checked.
bool MiladiToShamsi(int& month, int& day, int& year)
{
    static const int common[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    static const int leap[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    const int y = year;
    const int* before = MiladiIsLeap(y) ? leap : common;
    // The day of the year, from 1. A month outside 1 to 12 is taken as the nearest valid one,
    // which keeps the index inside the table.
    const int n = day + before[qBound(0, month - 1, 11)];
    const int g = MiladiIsLeap(y - 1) ? 11 : 10;
    // Up to day 79 the date still belongs to the Persian year begun the spring before, in its
    // months 10 to 12. 1 January is day 11 of month 10, or day 12 after a Gregorian leap year: 1
    // January 2023 gives 1401/10/11 and 1 January 2025 gives 1403/10/12.
    if (n < 80) {
        const int x = n + g;
        year = y - 622;
        month = 10 + (x - 1) / 30;
        day = (x - 1) % 30 + 1;
    } else {
        const int m = n - 79;
        year = y - 621;
        // The first six months have 31 days, 186 in all, and the later ones are counted in
        // thirties. 21 March 2023 is day 80, so m = 1 and the result is 1402/1/1; 23 September
        // 2023 is day 266, so m = 187, x = 1 and the result is 1402/7/1.
        if (m <= 186) {
            month = 1 + (m - 1) / 31;
            day = (m - 1) % 31 + 1;
        } else {
            const int x = m - 186;
            month = 7 + (x - 1) / 30;
            day = (x - 1) % 30 + 1;
        }
    }
    return true;
}
